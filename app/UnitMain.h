#pragma once
// The reading window. It is built entirely from the global state (the catalogue's index trees, the
// stored searches, the settings, the edition's features, the bookmarks) and shown modally by the
// front page, which sets Tag before every showing: the list row to open, or -1.
//
// This unit builds the window as a whole: its controls, the view record of each item kind, the
// control panel and its 18 buttons, the panes that can be hidden, the edition's switches applied
// to menus and buttons, resizing, hiding and destruction. The brand column (BrandColumn), the item
// list's grid (ItemList), the page index (PageIndex) and the search page (SearchPanel) are panes of
// their own that the window composes through their hooks. The index column (IndexColumn), the list
// page (ListPage), the reader pages (ReaderPages) and the page images (PageImages) each keep their
// own state and work on the window's controls, which the window builds and lays out.

#include "app/ListView.h"
#include "foundation/Chinese.h"
#include "foundation/ParamFiles.h"
#include "foundation/StructureTables.h"
#include "foundation/StructureRecords.h"
#include "foundation/StructureTrees.h"

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollArea;
class QSlider;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QTabWidget;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TBrandColumn;
class TPageIndex;
class TItemList;
class TSearchPanel;
class TSettingsCommands;
class TMusicMenus;
class TShownItemCommands;
class TIndexColumn;
class TReaderPages;
class TListPage;
class TPageImages;
class TTORVAViewor;
class TWebServer;
class QWebEngineView;
class TWebRequest;
class TWebResponse;
struct TItemRef;
class QPainter;
class QImage;

// Elements of EditionFeatures that the window follows besides the item kinds (0 to 4).
enum TWindowFeature : int {
  efPageImages = 5,   // 版图: page images as pictures
  efPageLayouts = 6,  // 版式: page images as PDF layouts
  efDownload = 7,     // 下载
  efPrint = 8,        // 打印
  efExport = 10,      // 导出
  efData = 11,        // 数据
  efStatistics = 12,  // 统计
  efHistory = 13,     // 历史
  efReturn = 18,      // 返回
  efRevert = 19,      // 还原
  efMenu = 20,        // 菜单
  efRights = 22,      // 版权
  efPublish = 26,     // 发布
  efFormat = 32,      // 格式
  efFullScreen = 35,  // 全屏
};

// Bits of TSystemParam.WindowParts.
enum TWindowPart : int {
  wpControlPanel = 0,
  wpIndexColumn = 1,
  wpBrandColumn = 2,
  wpSearchConditions = 3,
  wpPageIndex = 4,
  wpFloatingAdverts = 5,
};

inline constexpr int PanelButtonCount = 18;
inline constexpr int StatusPanelCount = 5;

// The view state of one item kind.
struct TKindView {
  QWidget* Panel = nullptr;          // host of the kind's viewer
  TTORVAViewor* Viewer = nullptr;    // made on first use by the reader pages
  int32_t GroupId = 0;
  int32_t ItemNo = -1;               // the kind's current item, -1 none
  int32_t HitCount = 0;              // its hits in the search it came from, 0 none
  int32_t ListRow = -1;              // its row in the list, -1 none
  QWidget* Page = nullptr;           // the kind's page of pcViewer
  std::function<void()> ShowItem;    // the kind's display routine, set by the reader pages
  QAction* BrowseMenuItem = nullptr;
  QAction* DateMenuItem = nullptr;
  QTreeWidget* DateTree = nullptr;
  QTreeWidget* ColumnTree = nullptr;
};

class TfrmMain : public QMainWindow {
  Q_OBJECT

 public:
  // Creates the window hidden and runs FormCreate.
  explicit TfrmMain(QWidget* owner = nullptr);
  ~TfrmMain() override;

  // ---- Controls ----
  QMenuBar* mbMenuBar;
  QMenu *miOperate, *miNavigate, *miArticles, *miFunction, *miBookmark, *miLocation, *miMainbord,
      *miWindow, *miHelp;
  // 文件
  QMenu *miParamFile, *miArticleFile, *miSystemData, *miResult;
  QAction *miSaveParam, *miReadParam, *miSaveAs, *miPreview, *miPrint, *miAppendNote, *miMainCustom,
      *miDataManager, *miExport, *miRevert, *miFormatText, *miPublish, *miSaveResult, *miReadResult,
      *miEditResult, *miHistory, *miExit;
  // 导航
  QMenu *miDateIndex, *miIndex, *miBrowse;
  QAction *miTreeItem, *miSearchIndex, *miBrowseList;
  // 文章
  QAction *miBackward, *miForward, *miSpArticle1, *miFirstArticle, *miPrevArticle, *miNextArticle,
      *miLastArticle;
  QMenu *miWhole, *miPicture, *miYXTable, *miWXTable, *miFormatSection;
  QAction *miTextZoomIn, *miTextZoomOut, *miActualSize, *miPictureWidth, *miYXWidth, *miWXWidth,
      *miTransparent, *miPureText, *miFormatFile;
  // 功能
  QMenu *miChinese, *miViewerState, *miAutoScroll, *miBackMusic, *miSearch;
  QAction *miParams, *miJianTiFont, *miFanTiFont, *miChinList, *miViewerMove, *miTextSelect,
      *miStopScroll, *miNoMusic, *miOrderMusic, *miRandomMusic, *miStatistics, *miSizeCount;
  QMenu* miSingleMusic;
  // 书签, 定位
  QAction *miSetBookmark, *miSaveBookmark, *miReadBookmark, *miEditBookmark;
  QMenu *miLocateBookmark, *miGotoMatch;
  // 面板: the show items by button bit; 窗口; 帮助
  std::array<QAction*, PanelButtonCount> ShowItems{};
  QAction *miShowBackward, *miShowForward, *miSpBord1, *miShowData, *miShowSaveAs, *miShowPrint,
      *miShowStatistics, *miShowHelp, *miShowExit;
  QAction *miToolColumn, *miIndexColumn, *miSearchColumn, *miFormatIndex, *miAdvertColumn,
      *miPopupAdvert;
  QAction *miTopic, *miAbout;

  // Control panel.
  QWidget* tbMainTools;
  QToolButton *btnBackward, *btnForward, *btnBackMusic, *btnAutoScroll, *btnSearch, *btnBookmark,
      *btnParameters, *btnSystemData, *btnFirstArticle, *btnPrevArticle, *btnNextArticle,
      *btnLastArticle, *btnPrint, *btnFullScreen, *btnExit, *btnStatistics, *btnHelp, *btnSaveAs;
  QFrame* btnDivider1;
  QMenu *pmBackward, *pmForward, *pmBackMusic, *pmAutoScroll, *pmSearch, *pmBookmark,
      *pmParameters, *pmSystemData;
  QAction *pmiDataManager, *pmiDerive, *pmiRevert2Text, *pmiPublish, *pmiFormatText;


  // Index column.
  QSplitter* spLeftIndex;
  QTabWidget* pcTreeList;
  QWidget *tsDateList, *tsTreeItem;
  QStackedWidget *stDateTrees, *stColumnTrees;
  QTreeWidget *tvRiQiArticle, *tvRiQiPicture, *tvRiQiTable, *tvRiQiAdvert, *tvRiQiFormat;
  QTreeWidget *tvItemArticle, *tvItemPicture, *tvItemTable, *tvItemAdvert, *tvItemFormat;

  // Reader area.
  QTabWidget* pcViewer;
  QWidget *tsListView, *tsArticle, *tsPicture, *tsTable, *tsAdvert, *tsFormat;
  QSplitter* spListView;
  QWidget *pnlListView, *pnlDescription;
  QWidget *pnlArticle, *pnlPicture, *pnlTable, *pnlAdvert, *pnlFormat;
  // Host of the page-image browser, which the page images create in it on first use.
  QWidget* webFormat;
  QSplitter* spFormatIndex;
  TPageIndex* PageIndex = nullptr;

  // Tool panels floating over the top right of pcViewer.
  QWidget* pnlListTools;
  QLabel* lblGotoLine;
  QLineEdit* edtGotoLine;
  QWidget* pnlTextTools;
  QToolButton *btnJianTiFont, *btnTextSelect, *btnFanTiFont, *btnViewerMove, *btnZoomOut, *btnZoomIn;
  QSlider* tkbAutoScroll;
  QLineEdit* edtShowScale;
  QWidget* pnlFormatTools;
  QWidget* tbFormatTools;
  QToolButton *btnArticles, *btnJPGFormat, *btnPDFFormat;
  QLabel* lblGotoPage;
  QLineEdit* edtGotoPage;

  QStatusBar* sbStatus;
  std::array<QLabel*, StatusPanelCount> StatusPanels{};

  // Popup menus.
  QMenu *pmContent, *pmList, *pmThumbnail, *pmArticles;
  QAction *miSelectAll, *miBlockCopy, *miWZCopy, *miWZPrint, *pmiWXWidth, *pmiYXWidth,
      *pmiPictureWidth, *pmiTransparent, *pmiTextZoomIn, *pmiTextZoomOut, *pmiPureText, *pmiFormatFile;
  QMenu *pmiPicture, *pmiGotoMatch;
  QAction *pmiBatchPrint, *pmiBatchCopy, *pmiExport, *pmiRevert;

  // ---- State ----
  std::function<void()> OnMainShow;
  std::function<void()> OnNextBackMusic;
  std::array<TKindView, ItemKindCount> KindViews;
  std::array<QToolButton*, PanelButtonCount> PanelButtons{};
  TBrandColumn* Brand = nullptr;
  std::string ItemFileName;
  bool FirstShowPending = true;
  // Set by the front page before each showing: the list row to open (0 or more) or -1.
  int32_t Tag = -1;

  // The kind's view record (the kind taken modulo 128); none for a value that names no kind.
  TKindView* KindView(int kind);
  // Shows or hides a page's tab of the reader area.
  void ShowViewerTab(QWidget* page, bool shown);

  // ---- Creation and showing ----
  void FormCreate();
  void FormShow();
  // The start row of a showing: none (Tag below 0) or the list row to show.
  void ShowWithoutStartRow();
  void ShowAtStartRow(int row);
  void FormResize();
  void FormHide();
  void FormClose();
  void FormDestroy();
  void HideMissingKinds();
  void ApplyEditionFeatures();
  void BindPanelButton(QAction* item, QToolButton* button, int bit);
  void UpdateControlPanel();
  void ShowApplicationHint(const QString& hint);

  // ---- Panes that keep their own state and drive the window's controls ----
  // The index column: trees, the listed kind, steps, history and bookmarks.
  TIndexColumn* Index = nullptr;
  // The reader pages, and the page images with the local server.
  TReaderPages* Reader = nullptr;
  TPageImages* Images = nullptr;

  // ---- The item list (ItemList) and what its rows do (ListPage) ----
  TItemList* List = nullptr;
  TListPage* ListPage = nullptr;

  // ---- Pane commands: each toggles its bit of SystemParam.WindowParts and applies it ----
  void miToolColumnClick();
  void miIndexColumnClick();
  void miAdvertColumnClick();
  void miSearchColumnClick();
  void miFormatIndexClick();
  void miPopupAdvertClick();
  void miFullScreenClick();
  void miShowMainbordButtonClick(QAction* item);
  void seSkinFormMinimize();

  // The script switch of the reader pages.
  void btnJianTiFontClick();
  void btnFanTiFontClick();

  // The tool panels of the page shown: the list's with more than one row, the text tools on a
  // viewer's page, the page tools on the page images'.
  void ShowPageTools();
  // Whether a pane of the window is switched on (a bit of the settings' window parts).
  bool PartOn(int bit) const;

  // ---- The search page of the index column (SearchPanel) ----
  TSearchPanel* Search = nullptr;
  void ConnectSearchPanel();

  // ---- The settings dialog from 参数 and its pages (SettingsCommand) ----
  TSettingsCommands* Settings = nullptr;
  // ---- The background-music menus and button (MusicMenus) ----
  TMusicMenus* Music = nullptr;

  // ---- Printing, previewing and saving the shown item, help, about, exit (ShownItemCommands) ----
  TShownItemCommands* Shown = nullptr;

  // ---- Publishing the archive as a static web site (UnitMainWebSite.cpp) ----
  void miPublishClick();
  // ---- end of the web-site block ----

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void BuildControlPanel();
  void BuildIndexColumn();
  void BuildReaderArea();
  void BuildToolPanels();
  void BuildStatusBar();
  void BuildPopupMenus();
  void FillKindViews();
  void FillIndexTrees();

  void PlaceToolPanels();
  void LayOutFormatTools();
  void ShrinkFormatTools();
  void CloseUpTextTools();
  void SetChineseScript(TChineseScript script);
  void ApplyPart(int bit, QWidget* pane, QAction* item);
  void TogglePart(int bit);
  QAction* AddItem(QMenu* menu, const char* name, const char* caption);
  QMenu* AddMenu(QMenu* parent, const char* name, const char* caption);
  QToolButton* AddButton(const char* name, const char* caption, QMenu* menu = nullptr);
  // Designed captions (before conversion) of the per-kind items whose accelerators the kind names
  // keep.
  std::array<QString, ItemKindCount> designedDateCaptions_;
  std::array<QString, ItemKindCount> designedSearchCaptions_;

  // ---- The data commands: export into a new data group, the data manager (UnitMainExport.cpp) ----
 public:
  // 导出 from the menus: the current node's items of the list's kind, or its ticked rows, with
  // the items related to them, into a new data group.
  void miExportClick();
  void miRevertClick();
  void miFormatTextClick();
  // 管理: the data manager. After a change the list is saved, the catalogue rebuilt and the window
  // closes with 1, so that the front page opens a new one on the new trees.
  void miDataManagerClick();

 private:
  void ConnectExportCommands();
};
