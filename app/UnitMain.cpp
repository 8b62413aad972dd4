// The controls of the reading window, as designed, before FormCreate adapts them to the edition
// and the settings.
#include "app/UnitMain.h"
#include "app/ListPage.h"
#include "app/IndexColumn.h"
#include "app/PageImages.h"
#include "app/ReaderPages.h"
#include "app/BrandColumn.h"
#include "app/LibraryCommands.h"
#include "app/CustomTopics.h"
#include "app/ShownItemCommands.h"
#include "app/ItemList.h"
#include "app/PageIndex.h"
#include "app/SearchPanel.h"
#include "app/SettingsCommand.h"
#include "app/MusicMenus.h"
#include "app/Processing.h"
#include "platform/GbkText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using platform::FormText;

namespace {

// Builds the reading window's menus, button row, index trees, reader tabs, tool panels, status bar
// and popup menus, and wires part of them to handlers. The constructor runs the Build methods in a
// fixed order, since later ones use widgets, menus and captions made by earlier ones, and then
// calls FormCreate on the finished set. Controls are given object names, and some can be reached
// only by that name or through their parent. Several lists run in item-kind or button-bit order,
// so a position in a menu, stack or tab row doubles as a number.
QTreeWidget* NewTree(QWidget* owner, const char* name) {
  auto* tree = new QTreeWidget(owner);
  tree->setObjectName(name);
  tree->setHeaderHidden(true);
  tree->setColumnCount(1);
  return tree;
}

// Places the children of a tool panel side by side from x, each at its own width, and sizes the
// panel to end `trail` pixels after the last shown one.
void LayOutRow(QWidget* panel, std::initializer_list<QWidget*> children, int x, int trail) {
  for (QWidget* child : children) {
    // isHidden is true only for a child hidden on its own account. isVisible would be false for
    // every child while the window itself is not yet shown, and the row would come out empty.
    if (child->isHidden()) continue;
    // Centres the child in the panel's height: a 20-pixel box in a 24-pixel panel sits at y = 2, a
    // 22-pixel button at y = 1.
    child->move(x, (panel->height() - child->height()) / 2);
    x += child->width();
  }
  panel->resize(x + trail, panel->height());
}

// A page of the reader tabs holding one panel, the host of a kind's viewer.
QWidget* AddHostPage(QTabWidget* pages, const char* pageName, const char* panelName, const char* caption) {
  // Created without a parent because addTab below hands the page to the tab widget, which then
  // owns it. The inner panel is not returned; BuildReaderArea finds it again by panelName.
  auto* page = new QWidget;
  page->setObjectName(pageName);
  auto* panel = new QWidget(page);
  panel->setObjectName(panelName);
  auto* fill = new QVBoxLayout(page);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(panel);
  pages->addTab(page, FormText(caption));
  return page;
}

}  // namespace

// The order of the calls matters. BuildControlPanel reads captions stored by BuildMenus,
// BuildReaderArea puts its splitter into the one made by BuildIndexColumn, and ConnectSearchPanel
// needs controls from nearly every builder. FormCreate comes after all of them, so it finds each
// control in place.
TfrmMain::TfrmMain(QWidget* owner) : QMainWindow(owner) {
  setObjectName("frmMain");
  // The window cannot be minimised.
  setWindowFlag(Qt::WindowMinimizeButtonHint, false);
  resize(1024, 720);
  // These four helpers receive the window before any control has been built, so their constructors
  // cannot count on the window's control pointers. Settings and Music are created further down,
  // when the controls exist.
  Index = new TIndexColumn(*this);
  Reader = new TReaderPages(*this);
  Images = new TPageImages(*this);
  ListPage = new TListPage(*this);
  BuildMenus();
  BuildControlPanel();
  Brand = new TBrandColumn(this);
  BuildIndexColumn();
  BuildReaderArea();
  BuildToolPanels();
  BuildStatusBar();
  BuildPopupMenus();
  ListPage->ConnectList();
  ConnectExportCommands();
  Settings = new TSettingsCommands(*this);
  Music = new TMusicMenus(*this);

  auto* central = new QWidget(this);
  central->setObjectName("pnlClient");
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(tbMainTools);
  column->addWidget(Brand->pnlAdvertColumn);
  // The stretch of 1 gives the splitter the height that the button row and the brand column leave
  // over.
  column->addWidget(spLeftIndex, 1);
  setCentralWidget(central);
  // The tool panels were built with the window as parent, since the central widget did not exist
  // yet. They join no layout, so they keep the size LayOutRow gave them, and raise puts them above
  // the splitter that fills the same area.
  for (QWidget* panel : {pnlListTools, pnlTextTools, pnlFormatTools}) {
    panel->setParent(central);
    panel->raise();
  }
  pcViewer->installEventFilter(this);
  // Needs Search, the menus, the buttons and both pmContent and pmList, so it can only run once
  // the builders above are done.
  ConnectSearchPanel();
  FormCreate();
  Index->ConnectNavigation();
  InstallLibraryCommands(*this);
  InstallShownItemCommands(*this);
  InstallCustomTopicCommands(*this);
}

// FormDestroy runs while the child widgets still exist; the QWidget base destructor deletes them
// only after this body has finished.
TfrmMain::~TfrmMain() { FormDestroy(); }

// The search page's hooks, and the menus and buttons that lead into it.
void TfrmMain::ConnectSearchPanel() {
  // The search panel reaches the rest of the window through these callbacks. They capture this and
  // look the members up when called, so they follow later changes of the current page or node.
  TSearchPanel::THooks& hooks = Search->Hooks;
  hooks.CurrentViewer = [this] { return Reader->CurrentViewer(); };
  // Tab 0 is the list page and the kinds follow in order, so the picture tab at index 2 gives kind
  // 1 and the list page gives -1. A tab inserted before the kind pages would shift each result.
  hooks.ReaderPageKind = [this] { return pcViewer->currentIndex() - 1; };
  hooks.StopAutoScroll = [this] {
    // The speed items may not be set yet when the hook is called; without them there is no
    // scrolling to stop.
    if (Reader->SpeedItem[0]) Reader->miStopScrollClick();
  };
  hooks.ShowSearchPage = [this] { pcTreeList->setCurrentWidget(Search->tsSearch); };
  hooks.ResultNodeChanged = [this](QTreeWidgetItem* node) { Index->tvTreeNodeChange(Search->tvSearch, node); };
  hooks.SetOutcome = [this](int outcome) { Tag = outcome; };
  // Called when the result tree is about to be rebuilt. If the index column's current node is the
  // one selected in that tree, both of its pointers are cleared so that they do not outlive the
  // item. The first test is needed because two null pointers would also compare equal.
  hooks.ResultTreeRebuilding = [this] {
    if (Search->tvSearch->currentItem() && Search->tvSearch->currentItem() == Index->CurrentTreeNode) {
      Index->CurrentTreeNode = nullptr;
      Index->CurrentIndexNode = nullptr;
    }
  };
  // A listed node that carries a search belongs to the emptied results, so it is dropped and the
  // list is rebuilt with -1 in place of a kind. A node from a date or column tree has no search
  // and stays listed.
  hooks.ResultTreeEmptied = [this] {
    if (Index->CurrentIndexNode && Index->CurrentIndexNode->Search) {
      Index->CurrentIndexNode = nullptr;
      ListPage->BuildList(-1);
    }
  };
  hooks.StoredSearchesChanged = [this](bool any) {
    for (QAction* item : {miSaveResult, miEditResult}) item->setEnabled(any);
  };
  // Moves the column's minimum width and its actual splitter size by the same amount, which may be
  // negative. With the designed values, a change of 60 turns the minimum 180 into 240 and the size
  // 220 into 280. Both stop at 0.
  hooks.WidenColumn = [this](int change) {
    pcTreeList->setMinimumWidth(std::max(pcTreeList->minimumWidth() + change, 0));
    QList<int> sizes = spLeftIndex->sizes();
    const int column = spLeftIndex->indexOf(pcTreeList);
    // indexOf gives -1 when the column is not in this splitter; then only the minimum width
    // changes.
    if (column >= 0 && column < sizes.size()) {
      sizes[column] = std::max(sizes[column] + change, 0);
      // setSizes does not alter the splitter's overall width. It shares the difference among the
      // panes, so the reader area gives or takes the space.
      spLeftIndex->setSizes(sizes);
    }
  };
  hooks.ListedNode = [this] { return Index->CurrentIndexNode; };
  hooks.ListedKind = [this] { return Index->CurrentKind(); };

  connect(spLeftIndex, &QSplitter::splitterMoved, Search, &TSearchPanel::spLeftIndexMoved);
  connect(miSaveResult, &QAction::triggered, Search, &TSearchPanel::miSaveResultClick);
  connect(miReadResult, &QAction::triggered, Search, &TSearchPanel::miReadResultClick);
  // The menu-bar search menu and the button's popup list the kinds in the same order, so an
  // action's position is its kind. The min keeps the loop inside the shorter of the two, and
  // further actions in either menu stay unconnected. The lambda copies kind, so each item keeps
  // its own number.
  for (QMenu* menu : {miSearch, pmSearch}) {
    const QList<QAction*> items = menu->actions();
    for (int kind = 0; kind < std::min<int>(ItemKindCount, items.size()); ++kind)
      connect(items[kind], &QAction::triggered, Search, [this, kind] { Search->miSearchClick(kind); });
  }
  connect(btnSearch, &QToolButton::clicked, Search, &TSearchPanel::btnSearchClick);
  connect(miStatistics, &QAction::triggered, Search, &TSearchPanel::miStatisticsClick);
  connect(btnStatistics, &QToolButton::clicked, Search, &TSearchPanel::miStatisticsClick);
  // These entries land after the ones BuildPopupMenus added. addMenu and addAction do not take
  // ownership, so the search panel's own menu and action are shown here and not copied.
  pmContent->addSeparator();
  pmContent->addMenu(Search->miConditions);
  pmContent->addAction(Search->miRapidSearch);

  connect(pmiBatchPrint, &QAction::triggered, this, [this] { ListPage->pmiBatchPrintClick(); });
  connect(pmiBatchCopy, &QAction::triggered, this, [this] { ListPage->pmiBatchCopyClick(); });
  // The list page passes its item list by reference and the job takes a pointer, which is all this
  // adapter converts. The total and the count come back through the two references. Nothing is
  // captured, so the hook depends on no object's lifetime.
  ListPage->OnRunSizeJob = [](TArticleState kind, TItemIndexList& items, int32_t& total, int32_t& count) {
    return RunSizeJob(kind, &items, total, count);
  };
}

// The action belongs to the window and not to the menu, so it outlives a menu that is cleared.
// setObjectName copies the text, which lets callers pass the c_str() of a temporary string. Where
// a caller drops the returned pointer, the object name is the way to find the item.
QAction* TfrmMain::AddItem(QMenu* menu, const char* name, const char* caption) {
  auto* item = new QAction(FormText(caption), this);
  item->setObjectName(name);
  menu->addAction(item);
  return item;
}

// A submenu has two objects, the menu and the action that shows it in its parent. The action gets
// the name with "Item" added, so a lookup by name cannot confuse them. With a null parent the menu
// is created but placed nowhere, and the caller must add it.
QMenu* TfrmMain::AddMenu(QMenu* parent, const char* name, const char* caption) {
  auto* menu = new QMenu(FormText(caption), this);
  menu->setObjectName(name);
  menu->menuAction()->setObjectName(QString::fromLatin1(name) + "Item");
  if (parent) parent->addMenu(menu);
  return menu;
}

void TfrmMain::BuildMenus() {
  mbMenuBar = new QMenuBar(this);
  mbMenuBar->setObjectName("mbMenuBar");
  setMenuBar(mbMenuBar);
  miOperate = AddMenu(nullptr, "miOperate", "文件");
  miNavigate = AddMenu(nullptr, "miNavigate", "导航");
  miArticles = AddMenu(nullptr, "miArticles", "文章");
  miFunction = AddMenu(nullptr, "miFunction", "功能");
  miBookmark = AddMenu(nullptr, "miBookmark", "书签");
  miLocation = AddMenu(nullptr, "miLocation", "定位");
  miMainbord = AddMenu(nullptr, "miMainbord", "面板");
  miWindow = AddMenu(nullptr, "miWindow", "窗口");
  miHelp = AddMenu(nullptr, "miHelp", "帮助");
  // The order of this list is the order on the menu bar.
  for (QMenu* menu : {miOperate, miNavigate, miArticles, miFunction, miBookmark, miLocation, miMainbord,
                      miWindow, miHelp})
    mbMenuBar->addMenu(menu);

  // 文件
  miParamFile = AddMenu(miOperate, "miParamFile", "参数");
  miSaveParam = AddItem(miParamFile, "miSaveParam", "&S保存");
  miReadParam = AddItem(miParamFile, "miReadParam", "&R读取");
  miArticleFile = AddMenu(miOperate, "miArticleFile", "文章");
  miSaveAs = AddItem(miArticleFile, "miSaveAs", "&S另存");
  miPreview = AddItem(miArticleFile, "miPreview", "&V预览");
  miPrint = AddItem(miArticleFile, "miPrint", "&P打印");
  miAppendNote = AddItem(miArticleFile, "miAppendNote", "&E批注");
  miMainCustom = AddItem(miArticleFile, "miMainCustom", "&Y自定义");
  miSystemData = AddMenu(miOperate, "miSystemData", "数据");
  miDataManager = AddItem(miSystemData, "miDataManager", "&M管理");
  miExport = AddItem(miSystemData, "miExport", "&E导出");
  miRevert = AddItem(miSystemData, "miRevert", "&T还原");
  miFormatText = AddItem(miSystemData, "miFormatText", "&F格式");
  miPublish = AddItem(miSystemData, "miPublish", "&W发布");
  miResult = AddMenu(miOperate, "miResult", "结果");
  miSaveResult = AddItem(miResult, "miSaveResult", "&S保存");
  miReadResult = AddItem(miResult, "miReadResult", "&R读取");
  miEditResult = AddItem(miResult, "miEditResult", "&E编辑");
  // Both stay disabled until the search panel reports stored searches through
  // StoredSearchesChanged.
  miSaveResult->setEnabled(false);
  miEditResult->setEnabled(false);
  miHistory = AddItem(miOperate, "miHistory", "&L历史");
  miOperate->addSeparator();
  miExit = AddItem(miOperate, "miExit", "&X返回");

  // 导航: the per-kind items keep their accelerators when the kinds' names replace their texts.
  static const std::array<const char*, ItemKindCount> kKindCaptions = {"&A文章", "&P图片", "&T表格",
                                                                       "&G广告", "&B版图"};
  // The keys complete the object names: kind 1 gives miDatePictures, miBrowsePictures and
  // miSearchPictures. Both tables are indexed by item kind, so their orders must agree with each
  // other and with the trees and tabs built later.
  static const std::array<const char*, ItemKindCount> kKindKeys = {"Articles", "Pictures", "Tables",
                                                                   "Adverts", "Formats"};
  miDateIndex = AddMenu(miNavigate, "miDateIndex", "日期");
  miIndex = AddMenu(miNavigate, "miIndex", "索引");
  miTreeItem = AddItem(miIndex, "miTreeItem", "&M栏目");
  miSearchIndex = AddItem(miIndex, "miSearchIndex", "&R结果");
  miBrowse = AddMenu(miNavigate, "miBrowse", "浏览");
  miBrowseList = AddItem(miBrowse, "miBrowseList", "&L目录");
  // Made here so that the loop below can fill it together with the other per-kind menus. It is
  // attached to miFunction only further down, which fixes its place between the statistics and
  // word-count items.
  miSearch = new QMenu(FormText("检索"), this);
  miSearch->setObjectName("miSearch");
  for (int kind = 0; kind < ItemKindCount; ++kind) {
    const std::string key = kKindKeys[kind];
    // The designed captions are kept apart from the menu items, so they remain available after an
    // item's text is replaced. BuildControlPanel takes the search popup's captions from here.
    designedDateCaptions_[kind] = FormText(kKindCaptions[kind]);
    designedSearchCaptions_[kind] = FormText(kKindCaptions[kind]);
    AddItem(miDateIndex, ("miDate" + key).c_str(), kKindCaptions[kind]);
    AddItem(miBrowse, ("miBrowse" + key).c_str(), kKindCaptions[kind]);
    AddItem(miSearch, ("miSearch" + key).c_str(), kKindCaptions[kind]);
  }

  // 文章
  miBackward = AddItem(miArticles, "miBackward", "&B后退");
  miForward = AddItem(miArticles, "miForward", "&F前进");
  miSpArticle1 = miArticles->addSeparator();
  miSpArticle1->setObjectName("miSpArticle1");
  miFirstArticle = AddItem(miArticles, "miFirstArticle", "&H首篇");
  miPrevArticle = AddItem(miArticles, "miPrevArticle", "&U上篇");
  miNextArticle = AddItem(miArticles, "miNextArticle", "&N下篇");
  miLastArticle = AddItem(miArticles, "miLastArticle", "&L末篇");
  miArticles->addSeparator();
  miWhole = AddMenu(miArticles, "miWhole", "整体");
  miTextZoomIn = AddItem(miWhole, "miTextZoomIn", "&I放大");
  miTextZoomOut = AddItem(miWhole, "miTextZoomOut", "&D缩小");
  miActualSize = AddItem(miWhole, "miActualSize", "&U还原");
  miPicture = AddMenu(miArticles, "miPicture", "&P图片");
  AddItem(miPicture, "miPictureZoomIn", "&I放大");
  AddItem(miPicture, "miPictureZoomOut", "&D缩小");
  miPictureWidth = AddItem(miPicture, "miPictureWidth", "&W定宽");
  AddItem(miPicture, "miPictureActualSize", "&U还原");
  miYXTable = AddMenu(miArticles, "miYXTable", "&T有线表");
  AddItem(miYXTable, "miYXZoomIn", "&I放大");
  AddItem(miYXTable, "miYXZoomOut", "&D缩小");
  miYXWidth = AddItem(miYXTable, "miYXWidth", "&W定宽");
  AddItem(miYXTable, "miYXActualSize", "&U还原");
  miWXTable = AddMenu(miArticles, "miWXTable", "&X无线表");
  AddItem(miWXTable, "miWXZoomIn", "&I放大");
  AddItem(miWXTable, "miWXZoomOut", "&D缩小");
  miWXWidth = AddItem(miWXTable, "miWXWidth", "&W定宽");
  AddItem(miWXTable, "miWXActualSize", "&W还原");
  miTransparent = AddItem(miArticles, "miTransparent", "&T透明");
  miFormatSection = AddMenu(miArticles, "miFormatSection", "格式段");
  miPureText = AddItem(miFormatSection, "miPureText", "&T文本");
  miFormatFile = AddItem(miFormatSection, "miFormatFile", "&F格式");
  // These items show a state as a check mark. The right-click menu has its own set of the same
  // six, checked separately.
  for (QAction* item : {miPictureWidth, miYXWidth, miWXWidth, miTransparent, miPureText, miFormatFile})
    item->setCheckable(true);

  // 功能
  miParams = AddItem(miFunction, "miParams", "参数");
  miChinese = AddMenu(miFunction, "miChinese", "文字");
  miJianTiFont = AddItem(miChinese, "miJianTiFont", "&J简体");
  miFanTiFont = AddItem(miChinese, "miFanTiFont", "&N繁体");
  miChinList = AddItem(miChinese, "miChinList", "&W词表");
  miJianTiFont->setCheckable(true);
  miFanTiFont->setCheckable(true);
  miViewerState = AddMenu(miFunction, "miViewerState", "&V浏览");
  miViewerMove = AddItem(miViewerState, "miViewerMove", "&M拖动");
  miTextSelect = AddItem(miViewerState, "miTextSelect", "&L选择");
  miViewerMove->setCheckable(true);
  miTextSelect->setCheckable(true);
  miAutoScroll = AddMenu(miFunction, "miAutoScroll", "&L自播");
  // The stop item comes first and the nine speeds follow, so an item's position equals its digit,
  // 0 to 9, which is also the range of the slider tkbAutoScroll. The speed items have empty object
  // names and can only be reached by position in the menu.
  miStopScroll = AddItem(miAutoScroll, "miStopScroll", "&0停止");
  for (const char* speed : {"&1最慢", "&2极慢", "&3很慢", "&4较慢", "&5正常", "&6较快", "&7很快", "&8极快", "&9最快"})
    AddItem(miAutoScroll, "", speed);
  miBackMusic = AddMenu(miFunction, "miBackMusic", "音乐");
  miNoMusic = AddItem(miBackMusic, "miNoMusic", "&N不播放");
  miOrderMusic = AddItem(miBackMusic, "miOrderMusic", "&O顺序播放");
  miRandomMusic = AddItem(miBackMusic, "miRandomMusic", "&R随机播放");
  // A submenu that starts with no entries.
  miSingleMusic = AddMenu(miBackMusic, "miSingleMusic", "&S单一乐曲");
  miStatistics = AddItem(miFunction, "miStatistics", "&T统计");
  // The menu filled in the per-kind loop above is placed here.
  miFunction->addMenu(miSearch);
  miSizeCount = AddItem(miFunction, "miSizeCount", "&U字数");

  // 书签, 定位
  miSetBookmark = AddItem(miBookmark, "miSetBookmark", "&C设置");
  miSaveBookmark = AddItem(miBookmark, "miSaveBookmark", "&S保存");
  miReadBookmark = AddItem(miBookmark, "miReadBookmark", "&R读取");
  miSaveBookmark->setStatusTip(FormText("将书签保存到文件"));  // the titles of their file dialogs
  miReadBookmark->setStatusTip(FormText("从文件中读取书签"));
  miEditBookmark = AddItem(miBookmark, "miEditBookmark", "&E编辑");
  miLocateBookmark = AddMenu(miLocation, "miLocateBookmark", "书签");
  miGotoMatch = AddMenu(miLocation, "miGotoMatch", "匹配");
  AddItem(miGotoMatch, "miFirstMatch", "&F首次");
  AddItem(miGotoMatch, "miPrevMatch", "&P上次");
  AddItem(miGotoMatch, "miNextMatch", "&N下次");
  AddItem(miGotoMatch, "miLastMatch", "&L末次");

  // 面板: one show item per control-panel button, by the button's bit.
  struct TShowItem {
    const char* Name;
    const char* Caption;
  };
  // The index in this table is the button's bit, and it follows the left-to-right order of the
  // buttons in BuildControlPanel. Moving an entry changes which bit it stands for and breaks the
  // fixed indexes used after the loop.
  static const std::array<TShowItem, PanelButtonCount> kShowItems = {{
      {"miShowBackward", "&B后退"}, {"miShowForward", "&F前进"}, {"miShowFirstArticle", "&H首篇"},
      {"miShowPrevArticle", "&U上篇"}, {"miShowNextArticle", "&N下篇"}, {"miShowLastArticle", "&L末篇"},
      {"miShowSaveAs", "&S另存"}, {"miShowPrint", "&P打印"}, {"miShowStatistics", "&T统计"},
      {"miShowData", "&D数据"}, {"miShowBookmark", "&K书签"}, {"miShowSearch", "&R检索"},
      {"miShowAutoScroll", "&A自播"}, {"miShowMusic", "&M音乐"}, {"miShowParams", "&C参数"},
      {"miShowFullScreen", "&Q全屏"}, {"miShowHelp", "&E帮助"}, {"miShowExit", "&X返回"},
  }};
  for (int bit = 0; bit < PanelButtonCount; ++bit) {
    ShowItems[bit] = AddItem(miMainbord, kShowItems[bit].Name, kShowItems[bit].Caption);
    ShowItems[bit]->setCheckable(true);
    // triggered fires when the item is chosen and not when code calls setChecked, so the marks can
    // be set from settings without running the handler. The bit is copied into the lambda, and the
    // item is looked up when it fires.
    connect(ShowItems[bit], &QAction::triggered, this, [this, bit] { miShowMainbordButtonClick(ShowItems[bit]); });
    // The separator after the second item also counts as an action of the menu, so positions there
    // run one ahead of the bits from then on: bit 2 is action 3. Use ShowItems to get from a bit
    // to its item.
    if (bit == 1) {
      miSpBord1 = miMainbord->addSeparator();
      miSpBord1->setObjectName("miSpBord1");
    }
  }
  // Second names for items already in ShowItems, pointing at the same actions. The numbers are
  // rows of the table above: 6 is miShowSaveAs, 16 miShowHelp and 17 miShowExit.
  miShowBackward = ShowItems[0];
  miShowForward = ShowItems[1];
  miShowSaveAs = ShowItems[6];
  miShowPrint = ShowItems[7];
  miShowStatistics = ShowItems[8];
  miShowData = ShowItems[9];
  miShowHelp = ShowItems[16];
  miShowExit = ShowItems[17];

  // 窗口
  miToolColumn = AddItem(miWindow, "miToolColumn", "&T控制面板");
  miIndexColumn = AddItem(miWindow, "miIndexColumn", "&I文章导航");
  miSearchColumn = AddItem(miWindow, "miSearchColumn", "&S检索条件");
  miFormatIndex = AddItem(miWindow, "miFormatIndex", "&F版图索引");
  miAdvertColumn = AddItem(miWindow, "miAdvertColumn", "&X固定宣传");
  miPopupAdvert = AddItem(miWindow, "miPopupAdvert", "&P悬浮信息");
  for (QAction* item : {miToolColumn, miIndexColumn, miSearchColumn, miFormatIndex, miAdvertColumn, miPopupAdvert})
    item->setCheckable(true);
  // As with the button items, these handlers run on a user's choice, by which time Qt has already
  // flipped the check mark. Setting a mark from code does not call them.
  connect(miToolColumn, &QAction::triggered, this, &TfrmMain::miToolColumnClick);
  connect(miIndexColumn, &QAction::triggered, this, &TfrmMain::miIndexColumnClick);
  connect(miSearchColumn, &QAction::triggered, this, &TfrmMain::miSearchColumnClick);
  connect(miFormatIndex, &QAction::triggered, this, &TfrmMain::miFormatIndexClick);
  connect(miAdvertColumn, &QAction::triggered, this, &TfrmMain::miAdvertColumnClick);
  connect(miPopupAdvert, &QAction::triggered, this, &TfrmMain::miPopupAdvertClick);

  // 帮助
  miTopic = AddItem(miHelp, "miTopic", "&T主题");
  miAbout = AddItem(miHelp, "miAbout", "&A关于");
  // Hidden and disabled separately, so making the item visible is not enough to make it usable; it
  // must be enabled as well.
  miAbout->setVisible(false);
  miAbout->setEnabled(false);
}

// Appends the button to the right end of the row, so the order of calls is the order on screen.
// The layout of tbMainTools must exist before the first call.
QToolButton* TfrmMain::AddButton(const char* name, const char* caption, QMenu* menu) {
  auto* button = new QToolButton(tbMainTools);
  button->setObjectName(name);
  button->setText(FormText(caption));
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setAutoRaise(true);
  button->setMinimumWidth(48);
  if (menu) {
    button->setMenu(menu);
    // The button splits in two: its face still emits clicked and only the arrow opens the menu.
    // The menu stays owned by the window, since setMenu does not take it over.
    button->setPopupMode(QToolButton::MenuButtonPopup);
  }
  tbMainTools->layout()->addWidget(button);
  return button;
}

// Creates the row layout first, then the popups, then the buttons, because AddButton needs the
// layout and receives the popups as arguments.
void TfrmMain::BuildControlPanel() {
  tbMainTools = new QWidget(this);
  tbMainTools->setObjectName("tbMainTools");
  auto* row = new QHBoxLayout(tbMainTools);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(2);
  auto popup = [this](const char* name) {
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    return menu;
  };
  // Only pmSearch and pmSystemData get entries in this method; the other popups start empty.
  pmBackward = popup("pmBackward");
  pmForward = popup("pmForward");
  pmBackMusic = popup("pmBackMusic");
  pmAutoScroll = popup("pmAutoScroll");
  pmSearch = popup("pmSearch");
  pmBookmark = popup("pmBookmark");
  pmParameters = popup("pmParameters");
  pmSystemData = popup("pmSystemData");
  // Adds one item per kind, in kind order, which ConnectSearchPanel relies on when it connects
  // them by position. These actions belong to the popup itself, unlike those made by AddItem.
  for (int kind = 0; kind < ItemKindCount; ++kind) {
    QAction* item = pmSearch->addAction(designedSearchCaptions_[kind]);
    item->setObjectName(QStringLiteral("pmiSearch%1").arg(kind));
  }
  pmiDataManager = AddItem(pmSystemData, "pmiDataManager", "&M管理");
  pmiDerive = AddItem(pmSystemData, "pmiDerive", "&E导出");
  pmiRevert2Text = AddItem(pmSystemData, "pmiRevert2Text", "&T还原");
  pmiFormatText = AddItem(pmSystemData, "pmiFormatText", "&F格式");
  pmiPublish = AddItem(pmSystemData, "pmiPublish", "&W发布");
  // The menu-bar item and the popup item are two actions that lead to one handler.
  for (QAction* item : {miPublish, pmiPublish}) connect(item, &QAction::triggered, this, &TfrmMain::miPublishClick);

  btnBackward = AddButton("btnBackward", "后退", pmBackward);
  btnForward = AddButton("btnForward", "前进", pmForward);
  btnDivider1 = new QFrame(tbMainTools);
  btnDivider1->setObjectName("btnDivider1");
  btnDivider1->setFrameShape(QFrame::VLine);
  // Added to the row directly, between two AddButton calls, which places the line after the
  // forward button.
  row->addWidget(btnDivider1);
  btnFirstArticle = AddButton("btnFirstArticle", "首篇");
  btnPrevArticle = AddButton("btnPrevArticle", "上篇");
  btnNextArticle = AddButton("btnNextArticle", "下篇");
  btnLastArticle = AddButton("btnLastArticle", "末篇");
  btnSaveAs = AddButton("btnSaveAs", "另存");
  btnPrint = AddButton("btnPrint", "打印");
  btnStatistics = AddButton("btnStatistics", "统计");
  btnSystemData = AddButton("btnSystemData", "数据", pmSystemData);
  btnBookmark = AddButton("btnBookmark", "书签", pmBookmark);
  btnSearch = AddButton("btnSearch", "检索", pmSearch);
  btnAutoScroll = AddButton("btnAutoScroll", "自播", pmAutoScroll);
  btnBackMusic = AddButton("btnBackMusic", "音乐", pmBackMusic);
  btnParameters = AddButton("btnParameters", "参数", pmParameters);
  btnFullScreen = AddButton("btnFullScreen", "全屏");
  btnHelp = AddButton("btnHelp", "帮助");
  btnExit = AddButton("btnExit", "返回");
  // The stretch at the end takes up the spare width and keeps the buttons packed to the left.
  row->addStretch(1);
  // Shares its handler with the miIndexColumn menu item. Choosing the menu item flips its check
  // mark before the handler runs, while a press of this button does not, so the handler cannot
  // assume that the mark has just changed.
  connect(btnFullScreen, &QToolButton::clicked, this, &TfrmMain::miIndexColumnClick);
}

void TfrmMain::BuildIndexColumn() {
  spLeftIndex = new QSplitter(Qt::Horizontal, this);
  spLeftIndex->setObjectName("spLeftIndex");
  // Panes cannot be dragged down to nothing; they stop at their minimum size.
  spLeftIndex->setChildrenCollapsible(false);
  // A widget created with a splitter as parent becomes its next pane without addWidget, so this is
  // pane 0. The reader area made later becomes pane 1.
  pcTreeList = new QTabWidget(spLeftIndex);
  pcTreeList->setObjectName("pcTreeList");

  tsDateList = new QWidget;
  tsDateList->setObjectName("tsDateList");
  stDateTrees = new QStackedWidget(tsDateList);
  tsTreeItem = new QWidget;
  tsTreeItem->setObjectName("tsTreeItem");
  stColumnTrees = new QStackedWidget(tsTreeItem);
  tvRiQiArticle = NewTree(stDateTrees, "tvRiQiArticle");
  tvRiQiPicture = NewTree(stDateTrees, "tvRiQiPicture");
  tvRiQiTable = NewTree(stDateTrees, "tvRiQiTable");
  tvRiQiAdvert = NewTree(stDateTrees, "tvRiQiAdvert");
  tvRiQiFormat = NewTree(stDateTrees, "tvRiQiFormat");
  tvItemArticle = NewTree(stColumnTrees, "tvItemArticle");
  tvItemPicture = NewTree(stColumnTrees, "tvItemPicture");
  tvItemTable = NewTree(stColumnTrees, "tvItemTable");
  tvItemAdvert = NewTree(stColumnTrees, "tvItemAdvert");
  tvItemFormat = NewTree(stColumnTrees, "tvItemFormat");
  // Being a child of a stacked widget does not make a tree one of its pages, so each is added
  // explicitly. The order is the kind order, which makes the page index the item kind in both
  // stacks.
  for (QTreeWidget* tree : {tvRiQiArticle, tvRiQiPicture, tvRiQiTable, tvRiQiAdvert, tvRiQiFormat})
    stDateTrees->addWidget(tree);
  for (QTreeWidget* tree : {tvItemArticle, tvItemPicture, tvItemTable, tvItemAdvert, tvItemFormat})
    stColumnTrees->addWidget(tree);
  // Gives each of the two pages a layout without margins, so the stack fills its tab.
  for (auto [page, stack] : {std::pair{tsDateList, stDateTrees}, std::pair{tsTreeItem, stColumnTrees}}) {
    auto* fill = new QVBoxLayout(page);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(stack);
  }

  // Must exist before its page is added as the third tab below, and before ConnectSearchPanel
  // fills its hooks.
  Search = new TSearchPanel(this);

  pcTreeList->addTab(tsDateList, FormText("日期"));
  pcTreeList->addTab(tsTreeItem, FormText("栏目"));
  pcTreeList->addTab(Search->tsSearch, FormText("检索"));
  // The starting value that the WidenColumn hook raises and lowers.
  pcTreeList->setMinimumWidth(180);
}

// Needs spLeftIndex from BuildIndexColumn. The nested splitter becomes its second pane and holds
// the reader tabs, with PageIndex beside them.
void TfrmMain::BuildReaderArea() {
  auto* right = new QSplitter(Qt::Horizontal, spLeftIndex);
  spFormatIndex = right;
  spFormatIndex->setObjectName("spFormatIndex");
  pcViewer = new QTabWidget(right);
  pcViewer->setObjectName("pcViewer");
  PageIndex = new TPageIndex(right);
  // When the window grows, the reader tabs take the extra width. The sizes that follow are
  // starting proportions, which Qt adapts to the real width.
  spFormatIndex->setStretchFactor(0, 1);
  spFormatIndex->setSizes({800, 160});
  spLeftIndex->setStretchFactor(1, 1);
  spLeftIndex->setSizes({220, 800});

  tsListView = new QWidget;
  tsListView->setObjectName("tsListView");
  spListView = new QSplitter(Qt::Vertical, tsListView);
  spListView->setObjectName("spListView");
  pnlListView = new QWidget(spListView);
  pnlListView->setObjectName("pnlListView");
  List = new TItemList(pnlListView);
  auto* listFill = new QVBoxLayout(pnlListView);
  listFill->addWidget(List->sgListView);
  pnlDescription = new QWidget(spListView);
  pnlDescription->setObjectName("pnlDescription");
  // Hidden explicitly, so it stays out of sight when the window is shown, until something shows
  // it.
  pnlDescription->setVisible(false);
  auto* pageFill = new QVBoxLayout(tsListView);
  pageFill->setContentsMargins(0, 0, 0, 0);
  pageFill->addWidget(spListView);
  // The list page has to be the first tab. The five kind pages added next then stand at 1 to 5,
  // and the ReaderPageKind hook subtracts 1 to get the kind.
  pcViewer->addTab(tsListView, FormText("目录"));

  tsArticle = AddHostPage(pcViewer, "tsArticle", "pnlArticle", "正文");
  tsPicture = AddHostPage(pcViewer, "tsPicture", "pnlPicture", "图片");
  tsTable = AddHostPage(pcViewer, "tsTable", "pnlTable", "表格");
  tsAdvert = AddHostPage(pcViewer, "tsAdvert", "pnlAdvert", "广告");
  tsFormat = AddHostPage(pcViewer, "tsFormat", "pnlFormat", "版图");
  // The names searched for are the ones given to AddHostPage just above; a name changed in only
  // one of the two places would leave a null pointer here.
  pnlArticle = tsArticle->findChild<QWidget*>("pnlArticle");
  pnlPicture = tsPicture->findChild<QWidget*>("pnlPicture");
  pnlTable = tsTable->findChild<QWidget*>("pnlTable");
  pnlAdvert = tsAdvert->findChild<QWidget*>("pnlAdvert");
  pnlFormat = tsFormat->findChild<QWidget*>("pnlFormat");
  webFormat = new QWidget(pnlFormat);
  webFormat->setObjectName("webFormat");
  auto* formatFill = new QVBoxLayout(pnlFormat);
  formatFill->addWidget(webFormat);
  // Connected only after all tabs are in, because adding the first tab to an empty tab widget
  // already emits currentChanged. ShowPageTools would then run before BuildToolPanels has made the
  // tool panels.
  connect(pcViewer, &QTabWidget::currentChanged, this, [this] { ShowPageTools(); });
}

void TfrmMain::BuildToolPanels() {
  auto panel = [this](const char* name) {
    auto* widget = new QWidget(this);
    widget->setObjectName(name);
    // The width is provisional, as LayOutRow replaces it. The height of 24 stays and is what the
    // children are centred in.
    widget->resize(10, 24);
    return widget;
  };
  auto tool = [](QWidget* owner, const char* name, const char* caption, int width) {
    auto* button = new QToolButton(owner);
    button->setObjectName(name);
    button->setText(FormText(caption));
    button->setAutoRaise(true);
    button->resize(width, 22);
    return button;
  };
  pnlListTools = panel("pnlListTools");
  lblGotoLine = new QLabel(FormText("索引序号："), pnlListTools);
  lblGotoLine->setObjectName("lblGotoLine");
  // LayOutRow reads the label's current width, so the label must be sized to its text first.
  lblGotoLine->adjustSize();
  edtGotoLine = new QLineEdit(pnlListTools);
  edtGotoLine->setObjectName("edtGotoLine");
  edtGotoLine->resize(60, 20);
  lblGotoLine->setBuddy(edtGotoLine);
  // The label starts at x = 2, the 60-pixel box follows it at once, and the panel ends 2 pixels
  // after the box.
  LayOutRow(pnlListTools, {lblGotoLine, edtGotoLine}, 2, 2);

  pnlTextTools = panel("pnlTextTools");
  tkbAutoScroll = new QSlider(Qt::Horizontal, pnlTextTools);
  tkbAutoScroll->setObjectName("tkbAutoScroll");
  // The ten positions match the items of the miAutoScroll menu, with 0 for stopped.
  tkbAutoScroll->setRange(0, 9);
  tkbAutoScroll->resize(80, 20);
  tkbAutoScroll->setToolTip(FormText("自动播放：停止"));
  btnJianTiFont = tool(pnlTextTools, "btnJianTiFont", "简", 24);
  btnFanTiFont = tool(pnlTextTools, "btnFanTiFont", "繁", 24);
  btnTextSelect = tool(pnlTextTools, "btnTextSelect", "选", 24);
  btnViewerMove = tool(pnlTextTools, "btnViewerMove", "拖", 24);
  // Go by the sign and tooltip and not by the name: btnZoomOut shows the plus sign and is labelled
  // as enlarging the scale, and btnZoomIn shows the minus sign and is labelled as reducing it.
  btnZoomOut = tool(pnlTextTools, "btnZoomOut", "＋", 24);
  btnZoomOut->setToolTip(FormText("增大整体放缩比例"));
  edtShowScale = new QLineEdit(QStringLiteral("100 %"), pnlTextTools);
  edtShowScale->setObjectName("edtShowScale");
  edtShowScale->setInputMask(QStringLiteral("000 %; "));  // three digit places, blank when empty
  edtShowScale->resize(48, 20);
  btnZoomIn = tool(pnlTextTools, "btnZoomIn", "－", 24);
  btnZoomIn->setToolTip(FormText("缩小整体放缩比例"));
  // With all eight shown, the widths add up to 80 + 6 * 24 + 48 = 272, and 2 pixels at each end
  // make the panel 276 wide.
  LayOutRow(pnlTextTools, {tkbAutoScroll, btnJianTiFont, btnFanTiFont, btnTextSelect, btnViewerMove, btnZoomOut,
                           edtShowScale, btnZoomIn},
            2, 2);
  // Each button and its menu item run the same handler. Only the menu items were made checkable
  // here.
  connect(btnJianTiFont, &QToolButton::clicked, this, &TfrmMain::btnJianTiFontClick);
  connect(btnFanTiFont, &QToolButton::clicked, this, &TfrmMain::btnFanTiFontClick);
  connect(miJianTiFont, &QAction::triggered, this, &TfrmMain::btnJianTiFontClick);
  connect(miFanTiFont, &QAction::triggered, this, &TfrmMain::btnFanTiFontClick);

  pnlFormatTools = panel("pnlFormatTools");
  // The three buttons have a panel of their own, so they are laid out as one block and a hidden
  // button leaves no gap before the page label.
  tbFormatTools = new QWidget(pnlFormatTools);
  tbFormatTools->setObjectName("tbFormatTools");
  tbFormatTools->resize(10, 24);
  btnArticles = tool(tbFormatTools, "btnArticles", "篇目", 40);
  btnJPGFormat = tool(tbFormatTools, "btnJPGFormat", "图", 24);
  btnPDFFormat = tool(tbFormatTools, "btnPDFFormat", "PDF", 32);
  lblGotoPage = new QLabel(FormText("第        版"), pnlFormatTools);
  lblGotoPage->setObjectName("lblGotoPage");
  // Created after the label on purpose of stacking: the two overlap, and a later sibling is drawn
  // on top, so the box covers the label's blanks and receives the clicks there.
  edtGotoPage = new QLineEdit(pnlFormatTools);
  edtGotoPage->setObjectName("edtGotoPage");
  edtGotoPage->resize(30, 20);
  lblGotoPage->setBuddy(edtGotoPage);
  LayOutFormatTools();
  // Events of these boxes and labels pass through the window's eventFilter before the widgets
  // handle them.
  for (QLineEdit* box : {edtGotoLine, edtGotoPage, edtShowScale}) box->installEventFilter(this);
  for (QLabel* label : {lblGotoLine, lblGotoPage}) label->installEventFilter(this);
}

// The page tools sized for their texts in the font they are shown in (a skin or a script changes
// both): the buttons that are shown, then the page label, with the number box over its blanks.
void TfrmMain::LayOutFormatTools() {
  // The buttons only grow. A wider text or font enlarges them, but a later call with a smaller one
  // keeps the width already reached.
  for (QToolButton* button : {btnArticles, btnJPGFormat, btnPDFFormat})
    button->resize(std::max(button->width(), button->sizeHint().width()), button->height());
  // The inner row comes first, because the outer row needs its final width to place the label. The
  // trailing 4 pixels are the gap between the last button and the label.
  LayOutRow(tbFormatTools, {btnArticles, btnJPGFormat, btnPDFFormat}, 0, 4);
  lblGotoPage->adjustSize();
  LayOutRow(pnlFormatTools, {tbFormatTools, lblGotoPage}, 0, 2);
  // The page number is typed into the box, which fills the blanks of the label between "第 " and
  // the page word, covering neither.
  const QString caption = lblGotoPage->text();
  const QFontMetrics metrics = lblGotoPage->fontMetrics();
  // The search starts at 1 to skip the first character. In the designed caption the page word is
  // at index 9, after eight blanks. If nothing is found the result is -1, and max raises it to 2,
  // so the blank stretch is then empty and never negative.
  const int wordAt = std::max<int>(caption.indexOf(QRegularExpression("\\S"), 1), 2);
  const int blanksStart = metrics.horizontalAdvance(caption.left(2));
  const int wordStart = metrics.horizontalAdvance(caption.left(wordAt));
  // Uses the label's x, so it must follow the row layout. One blank stays free before the box and
  // one pixel after it, and the width never falls below 16. The box is not part of the row and
  // adds nothing to the panel's width.
  edtGotoPage->setGeometry(lblGotoPage->x() + blanksStart, (pnlFormatTools->height() - edtGotoPage->height()) / 2,
                           std::max(wordStart - blanksStart - 1, 16), edtGotoPage->height());
}

void TfrmMain::BuildStatusBar() {
  sbStatus = new QStatusBar(this);
  sbStatus->setObjectName("sbStatus");
  setStatusBar(sbStatus);
  static const std::array<int, StatusPanelCount> kWidths = {200, 100, 100, 150, 200};
  for (int panel = 0; panel < StatusPanelCount; ++panel) {
    StatusPanels[panel] = new QLabel(sbStatus);
    StatusPanels[panel]->setObjectName(QStringLiteral("sbStatusPanel%1").arg(panel));
    StatusPanels[panel]->setMinimumWidth(kWidths[panel]);
    // Permanent widgets are not covered by temporary status messages. Panel 2 alone has a stretch
    // factor, so it takes the spare width while the others stay near their minimum.
    sbStatus->addPermanentWidget(StatusPanels[panel], panel == 2 ? 1 : 0);
  }
  // Only the last panel gets its text here; the others start empty.
  StatusPanels[4]->setText(FormText("泓卷阅藏系统 TORVA 2005"));
}

void TfrmMain::BuildPopupMenus() {
  auto popup = [this](const char* name) {
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    return menu;
  };
  // ConnectSearchPanel later appends a separator and the search entries to this menu, so what is
  // added here always comes before them.
  pmContent = popup("pmContent");
  miSelectAll = AddItem(pmContent, "miSelectAll", "&A全选");
  miBlockCopy = AddItem(pmContent, "miBlockCopy", "&C复制");
  miWZCopy = AddItem(pmContent, "miWZCopy", "&S另存");
  miWZPrint = AddItem(pmContent, "miWZPrint", "&P打印");
  pmContent->addSeparator();
  pmiTextZoomIn = AddItem(pmContent, "pmiTextZoomIn", "&I放大");
  pmiTextZoomOut = AddItem(pmContent, "pmiTextZoomOut", "&D缩小");
  AddItem(pmContent, "pmiTextActualSize", "&U还原");
  pmiPicture = AddMenu(pmContent, "pmiPicture", "&I图片");
  AddItem(pmiPicture, "pmiPictureZoomIn", "&I放大");
  AddItem(pmiPicture, "pmiPictureZoomOut", "&D缩小");
  pmiPictureWidth = AddItem(pmiPicture, "pmiPictureWidth", "&W定宽");
  AddItem(pmiPicture, "pmiPictureActualSize", "&U还原");
  // The submenu is held only in a local variable. Outside this method it is found by its object
  // name or through pmContent, and the same goes for the other two local menus.
  QMenu* ruled = AddMenu(pmContent, "pmiYXTable", "&T有线表");
  AddItem(ruled, "pmiYXZoomIn", "&I放大");
  AddItem(ruled, "pmiYXZoomOut", "&X缩小");
  pmiYXWidth = AddItem(ruled, "pmiYXWidth", "&W定宽");
  AddItem(ruled, "pmiYXActualSize", "&U还原");
  QMenu* unruled = AddMenu(pmContent, "pmiWXTable", "&N无线表");
  AddItem(unruled, "pmiWXZoomIn", "&I放大");
  AddItem(unruled, "pmiWXZoomOut", "&D缩小");
  pmiWXWidth = AddItem(unruled, "pmiWXWidth", "&W定宽");
  AddItem(unruled, "pmiWXActualSize", "&W还原");
  pmiTransparent = AddItem(pmContent, "pmiTransparent", "&T透明");
  QMenu* sections = AddMenu(pmContent, "pmiFormatSection", "格式段");
  pmiPureText = AddItem(sections, "pmiPureText", "&T文本");
  pmiFormatFile = AddItem(sections, "pmiFormatFile", "&F格式");
  pmiGotoMatch = AddMenu(pmContent, "pmiGotoMatch", "&M匹配");
  AddItem(pmiGotoMatch, "pmiFirstMatch", "&F首次");
  AddItem(pmiGotoMatch, "pmiPrevMatch", "&P上次");
  AddItem(pmiGotoMatch, "pmiNextMatch", "&N下次");
  AddItem(pmiGotoMatch, "pmiLastMatch", "&L末次");
  // The counterparts of the checkable items in the article menu. They are separate actions, so a
  // change of state has to be marked in both menus.
  for (QAction* item : {pmiPictureWidth, pmiYXWidth, pmiWXWidth, pmiTransparent, pmiPureText, pmiFormatFile})
    item->setCheckable(true);
  // The batch print and batch copy items of this menu are connected in ConnectSearchPanel, which
  // is why this method must run before it.
  pmList = popup("pmList");
  AddItem(pmList, "pmiSelectAllRows", "&A全选");
  AddItem(pmList, "pmiClearRows", "&Z取消");
  AddItem(pmList, "pmiInvertRows", "&U反向");
  pmiBatchPrint = AddItem(pmList, "pmiBatchPrint", "&P打印");
  pmiBatchCopy = AddItem(pmList, "pmiBatchCopy", "&S另存");
  pmiExport = AddItem(pmList, "pmiExport", "&E导出");
  pmiRevert = AddItem(pmList, "pmiRevert", "&T还原");
  AddItem(pmList, "pmiListCustom", "&Y自定义");
  AddItem(pmList, "pmiSizeCount", "&C字数");
  // Both popups start empty.
  pmThumbnail = popup("pmThumbnail");
  pmArticles = popup("pmArticles");
}
