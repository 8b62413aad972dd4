#pragma once
// The reading window. It is built entirely from the global state (the catalogue's index trees, the
// stored searches, the settings, the edition's features, the bookmarks) and shown modally by the
// front page, which sets Tag before every showing: the list row to open, or -1.
//
// This unit builds the window as a whole: its controls, the view record of each item kind, the
// control panel and its 18 buttons, the panes that can be hidden, the edition's switches applied
// to menus and buttons, resizing, hiding and destruction. The brand column (BrandColumn), the item
// list's grid (ItemList), the page index (PageIndex) and the search page (SearchPanel) are panes of
// their own that the window composes through their hooks; navigation, what a list row does, the
// commands, the reader pages and the page images work on the window's controls from their own
// units.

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

// The program carries help data: help commands are shown only then. Set by the program start.
extern bool HelpAvailable;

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
  TArticleState SearchState = asArticle;
  std::function<void()> OnMainShow;
  std::function<void()> OnNextBackMusic;
  QTreeWidgetItem* CurrentTreeNode = nullptr;
  TIndexTreeNode* CurrentIndexNode = nullptr;
  const TSearchList* ShownSearchList = nullptr;
  std::array<TKindView, ItemKindCount> KindViews;
  std::array<QToolButton*, PanelButtonCount> PanelButtons{};
  TBrandColumn* Brand = nullptr;
  std::string ItemFileName;
  bool FirstShowPending = true;
  // Set by the front page before each showing: the list row to open (0 or more) or -1.
  int32_t Tag = -1;

  // The kind's view record (the kind taken modulo 128); none for a value that names no kind.
  TKindView* KindView(int kind);

  // ---- Creation and showing ----
  void FormCreate();
  void FormShow();
  // The start row of a showing: none (Tag below 0) or the list row to show.
  void ShowWithoutStartRow();
  void ShowAtStartRow(int row);
  // Tree-leaf mode: the current index node gets leaves down to the kind's list row, which is selected.
  void SelectListRowLeaf(TKindView& view);
  void FormResize();
  void FormHide();
  void FormClose();
  void FormDestroy();
  void HideMissingKinds();
  void ApplyEditionFeatures();
  void BindPanelButton(QAction* item, QToolButton* button, int bit);
  void UpdateControlPanel();
  void ShowApplicationHint(const QString& hint);

  // ---- Navigation (index trees, steps, history, bookmarks) ----
  // Roles of an item leaf (its list row) and of a contents anchor (its scroll position).
  static constexpr int ListRowRole = Qt::UserRole + 3;
  static constexpr int LeafBatch = 40;  // tree-leaf mode adds item leaves this many at a time
  static constexpr int AnchorRole = Qt::UserRole + 4;
  // Step targets: list rows, -1 none.
  int FirstStep = -1, PrevStep = -1, NextStep = -1, LastStep = -1;
  // Runs instead of a real showing of an item (the reader pages install ShowItem per kind).
  TArticleState CurrentKind() const;
  QTreeWidget* ActiveTree() const;
  int TreeNodeType(const QTreeWidgetItem* node) const;
  void tvTreeNodeChanging(QTreeWidget* tree, QTreeWidgetItem* node);
  void tvTreeNodeChange(QTreeWidget* tree, QTreeWidgetItem* node);
  void tvTreeViewCustomDrawItem(QTreeWidget* tree, QTreeWidgetItem* node);
  void tvTreeMouseMove(QTreeWidget* tree, QTreeWidgetItem* node);
  void SetSearchState(TArticleState kind);
  void SwitchKind(TArticleState kind);
  void pcTreeListChange();
  void miDateIndexClick(int kind);
  void miBrowseClick(int page);
  void DropItemLeaves();
  void LeaveTreeNode();
  // Adds leaves for rows from firstRow on that have none yet, at most count (0: no limit), as the
  // last children of node or, with asChildren false, before node.
  void FillTreeWithItems(QTreeWidgetItem* node, int firstRow, int count, bool asChildren);
  // The leaves under the current tree node (its parent when it is a leaf).
  QTreeWidgetItem* LeafParent() const;
  void SelectRowLeaf(int row);
  bool UpdateArticleSteps();
  void StepToItem(int row);
  void btnFirstArticleClick();
  void btnPrevArticleClick();
  void btnNextArticleClick();
  void btnLastArticleClick();
  void UpdateStepCaptions();
  bool ReaderPageActive() const;
  void AddHistoryEntry();
  void BuildHistoryMenus();
  void HistoryMenuItemClick(QAction* item);
  void miForwardClick();
  void miBackwardClick();
  bool GoToEntry(TBookMark& entry);
  // A list entry of the history names its tree node by a number that only the window that made it
  // knows; in any other window the entry leads nowhere.
  QTreeWidgetItem* HistoryNode(const TBookMark& entry) const;
  std::map<int32_t, QTreeWidgetItem*> HistoryNodes;
  void miSetBookmarkClick();
  void BuildBookmarkMenus();
  void BookmarkMenuItemClick(QAction* item);

  // ---- The item list (ItemList; what its rows do in UnitMainList) ----
  TItemList* List = nullptr;
  void BuildList(int row);
  bool sgListViewSelectCell(int column, int gridRow);
  void SelectListCell(int column, int gridRow);
  void ShowRowStatus(int row);
  void OpenListRow(int row);
  void sgListViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& position);
  void edtGotoLineDblClick();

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

  // ---- Reader pages (UnitMainRead) ----
  // The kind's viewer, made in the kind's host panel on first use.
  TTORVAViewor* KindViewer(int kind);
  // Opens an item in its reader page: the kind view takes it and the kind's display routine runs.
  // The list opens its rows through it.
  void OpenKindItem(TArticleState kind, int32_t groupId, int32_t itemNo, int32_t hitCount);
  void ShowArticleItem();
  void ShowPictureItem();
  void ShowTableItem();
  void ShowAdvertItem();
  void ShowPageImageItem();
  void ShowJpgPage();
  void ShowPdfPage();
  void btnJPGFormatClick();
  void btnPDFFormatClick();
  void OpenLinkedItem(TArticleState kind);
  void OpenItemByPath(const std::string& path, TArticleState kind);
  void GoToAnchorPath(TArticleState kind, const std::string& path);
  void FollowArticleLink(uint8_t linkType, uint8_t linkKind, int32_t number, const std::string& text);
  void ViewerAfterDisplay(TTORVAViewor& viewer);
  void ViewerBlockChanged(TTORVAViewor& viewer);
  void ViewerNextArticle(TTORVAViewor& viewer);
  void ViewerFocusDblClick(TTORVAViewor& viewer, int zone);
  void StartLocalServer(TTORVAViewor& viewer, std::string& localHost);
  // The local server's handler: a plain file name of the work folder is answered with the file;
  // anything else is an article link, opened in the page image's group.
  void ServeLocalRequest(TWebRequest& request, TWebResponse& response);
  void btnZoomInClick();
  void btnZoomOutClick();
  void miActualSizeClick();
  void edtShowScaleDblClick();
  void btnTextSelectClick();
  void btnViewerMoveClick();
  void miSelectAllClick();
  void miBlockCopyClick();
  void miGotoMatchClick(int tag);
  void miAutoScrollClick(QAction* item);
  void miStopScrollClick();
  void btnAutoScrollClick();
  void tkbAutoScrollChange();
  // The rows before and after an item in the list, filled by the list when it is there; without it
  // the viewer shows no previous/next table.
  std::function<void(TArticleState kind, TItemRef& previous, TItemRef& next)> FindItemSteps;
  int32_t CurrentArticle = -1;
  std::string ItemKey;
  std::string LocalHost;
  std::array<QAction*, 2> SpeedItem{};

  // ---- Reader pages, continued (UnitMainRead, UnitMainPages): zones, element scales, tab pages,
  // the page index, item keys ----
  // Windows the hot zones open. The picture viewer is the real one unless a test replaces it; the
  // note viewer and the link-folder HTML window are installed by the units that build them.
  std::function<void(int mode, const QImage& picture, const std::vector<uint8_t>& table,
                     const std::string& title, const TGaiYaoSections* values)>
      OnShowPictureViewer;
  std::function<void(const std::string& target, int32_t number)> OnShowNoteViewer;
  std::function<void(const std::string& folder, const std::string& text)> OnShowHtmlWindow;
  QWidget* Magnifier = nullptr;  // the magnifier while the mouse is over a magnifiable zone
  void ViewerFocusMouseEnter(TTORVAViewor& viewer, int zone);
  void ViewerFocusMouseMove(TTORVAViewor& viewer, int zone, int x, int y);
  void ViewerFocusMouseout();
  // The element scales: 0 pictures, 1 ruled tables, 2 unruled tables; command 0 enlarge, 1 shrink,
  // 2 fixed width, 3 actual size.
  void ElementScaleClick(int element, int command);
  void pmiTransparentClick();
  void miFormatSectionClick();
  void ShowFormatSectionChecks();
  // The reader pages' tabs: the page of a kind shown, and leaving and changing the page.
  void tsKindShow(TArticleState kind);
  bool pcViewerChanging(int from, int to);
  void pcViewerChange();
  // The tool panels of the page shown: the list's with more than one row, the text tools on a
  // viewer's page, the page tools on the page images'.
  void ShowPageTools();
  // A page that a viewer shows: an item kind's, or the page images' in the JPG view.
  bool ViewerPageShown() const;
  void ArticlesInPageMenu(const TIntegerList& articles);
  void FillArticlesMenu(QMenu* menu, const TIntegerList& articles, bool pageMenu);
  void pmThumbnailPopup();
  void ListContextMenu(const QPoint& globalPosition);
  void miThumbnailArticleClick(QAction* item);
  void edtGotoPageDblClick();
  // Chooses among several pages of one number; returns the index chosen or -1. Tests replace it.
  std::function<int(const std::vector<std::string>& pages, int current)> OnSelectPageImage;
  // The key of the item shown by a viewer (empty when it shows none).
  std::string ViewerItemKey(TTORVAViewor& viewer);
  void LocateArticleInPDFormat();
  // A stored search is being freed: nothing of the window may keep pointing at it.
  void ForgetSearch(const TSearchList* search);
  void miHistoryClick();
  void miEditBookmarkClick();
  void miSaveBookmarkClick();
  void miReadBookmarkClick();
  // The dialogs of the history manager and the bookmark editor; installed by the units that build
  // them. ManageHistory returns the categories to clear, the categories changed, and the category
  // and index of an entry to open (-1 none); EditBookmarks the index of a bookmark to open.
  std::function<bool(uint32_t& clearSet, uint32_t& changedSet, int& category, int& index)> OnManageHistory;
  std::function<bool(int& index)> OnEditBookmarks;
  // After the history manager: what the window shows of the categories changed is rebuilt.
  std::function<void(uint32_t changedSet)> OnLibraryChanged;
  // The size count of the checked rows or of the node's items, and the job that sums it (the batch
  // jobs' unless a test replaces it); it returns the dialog's modal result and fills the total and
  // the item count.
  void pmiSizeCountClick();
  std::function<int(TArticleState kind, TItemIndexList& items, int32_t& total, int32_t& count)> OnRunSizeJob;
  int pageBeforeChange_ = 0;
  void ConnectElementCommands();
  void OpenZoneElement(int32_t number);
  void AddItemHistoryEntry(TTORVAViewor& viewer);
  void ShowPageTexts();
  // True until the page browser has completed its first document.
  bool BrowserPending = true;
  void webFormatDocumentComplete();
  bool displaying_ = false;  // a display routine is making its page current
  // The search whose hits the kind's viewer marks: the node's for articles, else the one shown.
  TSearchList* DisplaySearch(TArticleState kind) const;
  // Each related kind takes the first of its linked items unless it already shows one of them.
  void LinkRelatedItem(TArticleState source, TArticleState kind, const TIntegerList& items);
  // The hits a search-result node holds for an item of its kind; 0 for any other.
  int32_t NodeHitCount(TArticleState kind, int32_t groupId, int32_t item) const;
  // ---- The search page of the index column (SearchPanel) and the list's batch jobs ----
  TSearchPanel* Search = nullptr;
  void ConnectSearchPanel();
  // The batch commands of the list.
  void pmiBatchPrintClick();
  void pmiBatchCopyClick();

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
  void ConnectNavigation();
  void ConnectList();
  // A thumbnail grid takes as many columns as its page's new width holds; the current cell stays on
  // its item.
  void LayOutThumbnailGrid();
  QAction* AddEntryMenuItem(QMenu* menu, int index, Qt::KeyboardModifiers shift, const TBookMark& entry);
  bool BuildingList = false;
  void FillKindViews();
  void FillIndexTrees();
  void FillSearchScope();

  void PlaceToolPanels();
  void ShrinkFormatTools();
  void CloseUpTextTools();
  void SetChineseScript(TChineseScript script);
  void ApplyPart(int bit, QWidget* pane, QAction* item);
  bool PartOn(int bit) const;
  void TogglePart(int bit);
  QAction* AddItem(QMenu* menu, const char* name, const char* caption);
  QMenu* AddMenu(QMenu* parent, const char* name, const char* caption);
  QToolButton* AddButton(const char* name, const char* caption, QMenu* menu = nullptr);
  QWidget* AddHostPage(const char* pageName, const char* panelName, const char* caption);
  // Reader pages.
  void ConnectReaderPages();
  void ShowKindItem(TArticleState kind);
  TTORVAViewor* ShowInViewer(TArticleState kind);
  // The kind's browse item disabled, its page shown and current.
  void MakeKindPageCurrent(TArticleState kind);
  void TakeRelatedItems(TArticleState kind);
  void AddPageImageHistoryEntry();
  // The page PDF written as name in the work folder, its links made to name the server's port, in
  // the browser.
  void ShowPdfFile(const std::string& name);
  void ShowTextScale();
  TTORVAViewor* CurrentViewer();
  // A viewer filling a panel, with the settings' margins.
  TTORVAViewor* CreatePanelViewer(QWidget* panel);
  // The list page's viewer of a search's description, made on first use.
  TTORVAViewor* DescriptionViewer();
  TTORVAViewor* descriptionViewer_ = nullptr;
  bool NodeDescribed() const;
  TWebServer* LocalServer = nullptr;
  QWebEngineView* PageBrowser();
  QWebEngineView* pageBrowser_ = nullptr;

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
