// The reader pages of the main window: the viewer of each item kind, what opening an item does
// (its related items become the current items of the other kinds), the hot zones of the viewers,
// links between items, the text and element scales, selection and copying, going to hits,
// auto-reading and the reader tabs.

#include "app/ReaderPages.h"
#include "app/IndexColumn.h"
#include "app/ItemList.h"
#include "app/PageImages.h"
#include "app/PageIndex.h"
#include "app/ReaderKeys.h"
#include "app/ReaderRules.h"
#include "app/SearchPanel.h"
#include "app/UnitMain.h"
#include "app/ListPage.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "dataaccess/ItemKeys.h"
#include "dataaccess/MarkupText.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/GbkIniFile.h"
#include "foundation/Chinese.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "render/ReaderCellHits.h"
#include "render/TabDraw.h"
#include "render/forms/PictureViewer.h"
#include "render/forms/Viewor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using platform::Gbk;
using platform::ToQString;

constexpr int kStopItem = 0;  // index of the stop item in both auto-reading menus

bool Contains(const TIntegerList& list, int32_t n) { return std::find(list.begin(), list.end(), n) != list.end(); }

TSearchList* NodeSearch(TIndexTreeNode* node) { return node ? node->Search.get() : nullptr; }

// A link can name a number its group never had: such an item opens nothing.
bool GroupHasItem(int32_t groupId, TArticleState kind, int32_t item) {
  // A negative number is refused before the group is switched, and the reader is taken only if the
  // switch succeeded, so the question never goes to another group's data.
  TDataServer* reader = item >= 0 && SetCurrentGroup(groupId) ? CurrentDataServer() : nullptr;
  return reader && reader->HasContent(kind, item, false);
}

void ReportMissingItem(TArticleState kind) {
  ShowMessageBox(Gbk("数据库中没有该") + ItemKindTable[kind].Name + Gbk("的信息。"), mtError, mbOK);
}

// The section of the shown content that a picture-or-table zone stands for: the zone names the
// picture's or table's number, and its section says which of the two it is.
const TSectionItem* ZoneSection(TTORVAViewor& viewer, int32_t number) {
  for (TSectionList* list : viewer.GetContentSections()) {
    if (!list) continue;
    for (const TSectionItem& item : *list) {
      // The section's Kind is checked before its record is read. The first match in content order
      // is returned.
      if (const auto* picture = item.Kind == skPicture ? item.Record<TPictureSection>() : nullptr;
          picture && picture->PictureNo == number)
        return &item;
      if (const auto* table = item.Kind == skLineTable ? item.Record<TLineTableSection>() : nullptr;
          table && table->TableNo == number)
        return &item;
    }
  }
  return nullptr;
}

// Returns null for a zone number out of range. The pointer refers to the viewer's own zone list,
// so it is for immediate use and not to be kept past the next display.
const TFocus* ZoneAt(TTORVAViewor& viewer, int zone) {
  const TFocusList& zones = viewer.GetFocusList();
  return zone >= 0 && zone < static_cast<int>(zones.size()) ? &zones[zone] : nullptr;
}

// Events that the reader pages and the list take for themselves: a double click on the go-to-page
// box or its label, and the list's context menu.
class TPagesEventHook : public QObject {
 public:
  explicit TPagesEventHook(TfrmMain& window) : QObject(&window), window_(window) {}

  // Only the context menu event is swallowed. A double click on the page box runs its command and
  // then goes on to the widget as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == window_.edtGotoPage || watched == window_.lblGotoPage)) {
      window_.Images->edtGotoPageDblClick();
    } else if (event->type() == QEvent::ContextMenu && watched == window_.List->sgListView->viewport()) {
      auto* menu = static_cast<QContextMenuEvent*>(event);
      const QModelIndex cell = window_.List->sgListView->indexAt(menu->pos());
      if (cell.isValid()) {
        // Model rows count from 0 and ClickedRow from 1, so model row 0 is stored as 1. A click
        // outside the cells leaves the earlier clicked cell as it was.
        window_.List->ClickedCol = cell.column();
        window_.List->ClickedRow = cell.row() + 1;
      }
      window_.ListPage->ListContextMenu(menu->globalPos());
      return true;
    }
    return false;
  }

 private:
  TfrmMain& window_;
};

}  // namespace

TReaderPages::TReaderPages(TfrmMain& window) : QObject(&window), Window(window) {}

// ---- Viewers ----

TTORVAViewor* TReaderPages::KindViewer(int kind) {
  TKindView* view = Window.KindView(kind);
  if (!view) return nullptr;
  // A kind's viewer is made when first needed and then kept, so the handlers are attached once.
  // Code that must not create one reads view->Viewer and checks it for null.
  if (!view->Viewer) {
    TTORVAViewor* viewer = CreatePanelViewer(view->Panel);
    viewer->PopupMenu = Window.pmContent;
    viewer->AfterDisplay = [this](TTORVAViewor& sender) { ViewerAfterDisplay(sender); };
    viewer->OnBlockChanged = [this](TTORVAViewor& sender) { ViewerBlockChanged(sender); };
    viewer->OnNextArticle = [this](TTORVAViewor& sender) { ViewerNextArticle(sender); };
    viewer->OnLocalHostRequest = [this](TTORVAViewor& sender, std::string& host) { Window.Images->StartLocalServer(sender, host); };
    viewer->OnFocusDblClick = [this](TTORVAViewor& sender, int zone) { ViewerFocusDblClick(sender, zone); };
    viewer->OnFocusMouseEnter = [this](TTORVAViewor& sender, int zone) { ViewerFocusMouseEnter(sender, zone); };
    viewer->OnFocusMouseMove = [this](TTORVAViewor& sender, int zone, int x, int y) {
      ViewerFocusMouseMove(sender, zone, x, y);
    };
    viewer->OnFocusMouseout = [this](TTORVAViewor&, int) { ViewerFocusMouseout(); };
    // miAutoScrollClick sets the step only on viewers that exist, so one made while auto-reading
    // is on takes over the chosen speed here.
    if (SpeedItem[0]) viewer->SetScrollStep(SpeedItem[0]->data().toInt());
    view->Viewer = viewer;
  }
  return view->Viewer;
}

// Makes a new viewer on each call, so callers keep the result. The panel owns the viewer and gets
// a layout without margins only if it has none, which lets the viewer fill it.
TTORVAViewor* TReaderPages::CreatePanelViewer(QWidget* panel) {
  auto* viewer = new TTORVAViewor(panel);
  viewer->HorzMargin = SystemParam.HorzEdge;
  viewer->VertMargin = SystemParam.VertEdge;
  if (!panel->layout()) {
    auto* fill = new QVBoxLayout(panel);
    fill->setContentsMargins(0, 0, 0, 0);
  }
  panel->layout()->addWidget(viewer);
  return viewer;
}

TTORVAViewor* TReaderPages::DescriptionViewer() {
  if (!descriptionViewer_) descriptionViewer_ = CreatePanelViewer(Window.pnlDescription);
  return descriptionViewer_;
}

bool TReaderPages::NodeDescribed() const { return Window.Index->CurrentIndexNode && !Window.Index->CurrentIndexNode->Description.empty(); }

void TReaderPages::RedrawViewers() {
  // A viewer that has not shown an item yet has no valid item reference and is left alone.
  if (TTORVAViewor* viewer = CurrentViewer(); viewer && ValidItemRef(&viewer->GetItemRef())) viewer->UpdateView(4);
  if (descriptionViewer_ && NodeDescribed()) descriptionViewer_->UpdateView(4);
}

TTORVAViewor* TReaderPages::CurrentViewer() {
  // SearchState picks the kind. The result is null when that kind's viewer has not been made, so
  // every caller has to check it.
  TKindView* view = Window.KindView(Window.Index->SearchState);
  return view ? view->Viewer : nullptr;
}

// Connects the window's commands to this object and fills the slots of the kind views and the page
// index. It must run once per window: a second run would double the connections and add another
// set of speeds to the context menu.
void TReaderPages::ConnectReaderPages() {
  Window.KindViews[asArticle].ShowItem = [this] { ShowArticleItem(); };
  Window.KindViews[asPicture].ShowItem = [this] { ShowPictureItem(); };
  Window.KindViews[asTable].ShowItem = [this] { ShowTableItem(); };
  Window.KindViews[asAdvert].ShowItem = [this] { ShowAdvertItem(); };
  Window.KindViews[asFormat].ShowItem = [this] { Window.Images->ShowPageImageItem(); };
  OnShowPictureViewer = [](int mode, const QImage& picture, const std::vector<uint8_t>& table,
                           const std::string& title, const TGaiYaoSections* values) {
    ShowPictureViewer(mode, picture, table, title, values);
  };
  ConnectElementCommands();
  AssignReaderKeys(Window);

  TPageIndex::THooks& index = Window.PageIndex->Hooks;
  // The menu item must be enabled as well as ticked, so disabling it hides the index at the next
  // build without losing the tick.
  index.Wanted = [this] { return Window.miFormatIndex->isEnabled() && Window.miFormatIndex->isChecked(); };
  index.CreateViewer = [this](QWidget* panel) {
    TTORVAViewor* viewer = CreatePanelViewer(panel);
    viewer->PopupMenu = Window.pmArticles;
    return viewer;
  };
  index.ArticlesOnPage = [this](const TIntegerList& articles) { Window.Images->ArticlesInPageMenu(articles); };
  index.ListedKind = [this] { return Window.Index->CurrentKind(); };
  index.ReadingItem = [this](TArticleState kind) { return Window.KindView(kind)->ItemNo; };
  index.NodeItems = [this]() -> const TItemIndexList* { return Window.Index->CurrentIndexNode ? Window.Index->CurrentIndexNode->Items : nullptr; };
  // Items opened from the index take their hit count from the current node, like those opened from
  // a zone or a link.
  index.OpenItem = [this](TArticleState kind, int32_t group, int32_t item) {
    OpenKindItem(kind, group, item, NodeHitCount(kind, group, item));
  };

  for (QAction* item : {Window.miTextZoomIn, Window.pmiTextZoomIn}) connect(item, &QAction::triggered, this, &TReaderPages::btnZoomInClick);
  // btnZoomOut enlarges the text and btnZoomIn shrinks it; ShowTextScale enables the two buttons
  // to match this wiring.
  connect(Window.btnZoomOut, &QToolButton::clicked, this, &TReaderPages::btnZoomInClick);
  for (QAction* item : {Window.miTextZoomOut, Window.pmiTextZoomOut})
    connect(item, &QAction::triggered, this, &TReaderPages::btnZoomOutClick);
  connect(Window.btnZoomIn, &QToolButton::clicked, this, &TReaderPages::btnZoomOutClick);
  connect(Window.miActualSize, &QAction::triggered, this, &TReaderPages::miActualSizeClick);
  // This item is looked up by its object name and may be absent, in which case only the menu bar's
  // item is connected.
  if (auto* item = Window.findChild<QAction*>("pmiTextActualSize"))
    connect(item, &QAction::triggered, this, &TReaderPages::miActualSizeClick);
  connect(Window.edtShowScale, &QLineEdit::returnPressed, this, &TReaderPages::edtShowScaleDblClick);
  connect(Window.miTextSelect, &QAction::triggered, this, &TReaderPages::btnTextSelectClick);
  connect(Window.btnTextSelect, &QToolButton::clicked, this, &TReaderPages::btnTextSelectClick);
  connect(Window.miViewerMove, &QAction::triggered, this, &TReaderPages::btnViewerMoveClick);
  connect(Window.btnViewerMove, &QToolButton::clicked, this, &TReaderPages::btnViewerMoveClick);
  connect(Window.miSelectAll, &QAction::triggered, this, &TReaderPages::miSelectAllClick);
  connect(Window.miBlockCopy, &QAction::triggered, this, &TReaderPages::miBlockCopyClick);
  for (QMenu* menu : {Window.miGotoMatch, Window.pmiGotoMatch}) {
    const QList<QAction*> matches = menu->actions();
    // The place in the menu becomes the tag of miGotoMatchClick: 1 first, 2 previous, 3 next, 4
    // last. The order of the menu items must therefore stay as it is.
    for (int i = 0; i < matches.size(); ++i)
      connect(matches[i], &QAction::triggered, this, [this, i] { miGotoMatchClick(i + 1); });
  }

  // The context menu of auto-reading repeats the menu bar's speeds; Tag -4 to 4 after the stop item.
  const QList<QAction*> speeds = Window.miAutoScroll->actions();
  for (int i = 0; i < speeds.size(); ++i) {
    // Each twin is appended in the same order, so one index names the same speed in both menus.
    // miAutoScrollClick and miStopScrollClick rely on that when they tick items by position.
    QAction* twin = Window.pmAutoScroll->addAction(speeds[i]->text());
    for (QAction* item : {speeds[i], twin}) {
      item->setCheckable(true);
      if (i == kStopItem) {
        item->setChecked(true);
        connect(item, &QAction::triggered, this, &TReaderPages::miStopScrollClick);
      } else {
        // Items 1 to 9 carry the steps -4 to 4, with item 5 carrying 0. Adding 5 to a step gives
        // its menu index back.
        item->setData(i - 5);
        connect(item, &QAction::triggered, this, [this, item] { miAutoScrollClick(item); });
      }
    }
  }
  connect(Window.btnJPGFormat, &QToolButton::clicked, Window.Images, &TPageImages::btnJPGFormatClick);
  connect(Window.btnPDFFormat, &QToolButton::clicked, Window.Images, &TPageImages::btnPDFFormatClick);
  connect(Window.btnAutoScroll, &QToolButton::clicked, this, &TReaderPages::btnAutoScrollClick);
  connect(Window.tkbAutoScroll, &QSlider::valueChanged, this, &TReaderPages::tkbAutoScrollChange);
  ShowTextScale();
}

// ---- Display routines ----

void TReaderPages::OpenKindItem(TArticleState kind, int32_t groupId, int32_t itemNo, int32_t hitCount) {
  TKindView* view = Window.KindView(kind);
  if (!view || !view->ShowItem) return;
  // The show routines take no arguments and read the item from the kind's view, so group, number
  // and hits are stored before ShowItem is called.
  view->GroupId = groupId;
  view->ItemNo = itemNo;
  view->HitCount = hitCount;
  view->ShowItem();
}

void TReaderPages::ShowArticleItem() { ShowKindItem(asArticle); }
void TReaderPages::ShowPictureItem() { ShowKindItem(asPicture); }
void TReaderPages::ShowTableItem() { ShowKindItem(asTable); }
void TReaderPages::ShowAdvertItem() { ShowKindItem(asAdvert); }

void TReaderPages::TakeFirstListedItem(TArticleState kind) {
  TKindView* view = Window.KindView(kind);
  const TItemList& list = *Window.List;
  // Applies only when the kind has no item yet and the list holds rows of this very kind. An item
  // already chosen is not replaced.
  if (!view || view->ItemNo >= 0 || list.ListRows.Kind != kind || list.ListRows.Count <= 0) return;
  view->GroupId = list.ListRows.Rows[0].GroupId;
  view->ItemNo = list.ListRows.Rows[0].ItemNo;
}

// Brings the current item of a kind on screen and makes the rest of the window follow. The order
// matters: the list is switched first, then the item is displayed, and only after that can its
// record supply the related items, the article it belongs to and its key. The tab is turned last.
void TReaderPages::ShowKindItem(TArticleState kind) {
  TKindView* view = Window.KindView(kind);
  if (!view) return;
  TakeFirstListedItem(kind);
  if (view->ItemNo < 0) return;
  // An article can be shown without a current index node; the other kinds cannot.
  if (kind != asArticle && !Window.Index->CurrentIndexNode) return;
  ListShownKind(kind);
  if (kind == Window.Index->CurrentKind()) Window.Index->UpdateArticleSteps();
  TTORVAViewor* viewer = ShowInViewer(kind);
  TakeRelatedItems(kind);
  // CurrentArticle is the article itself, or the one the picture, table or advert belongs to. It
  // stays -1 when the viewer has no record for the item.
  CurrentArticle = -1;
  if (kind == asArticle) CurrentArticle = view->ItemNo;
  if (const TPictureIndex* picture = viewer->GetPictureIndex(); kind == asPicture && picture)
    CurrentArticle = picture->RelatedArticle;
  if (const TTableIndex* table = viewer->GetTableIndex(); kind == asTable && table)
    CurrentArticle = table->RelatedArticle;
  if (const TAdvertIndex* advert = viewer->GetAdvertIndex(); kind == asAdvert && advert)
    CurrentArticle = advert->RelatedArticle;
  ItemKey = ViewerItemKey(*viewer);
  // The file name starts from the item key. Pictures and tables add a suffix made from their
  // sequence number, since several of them can share one key.
  Window.ItemFileName = ItemKey;
  if (const TPictureIndex* picture = viewer->GetPictureIndex(); kind == asPicture && picture)
    Window.ItemFileName += ElementKeySuffix(kind, picture->Sequence);
  if (const TTableIndex* table = viewer->GetTableIndex(); kind == asTable && table)
    Window.ItemFileName += ElementKeySuffix(kind, table->Sequence);
  MakeKindPageCurrent(kind);
  ShowDisplayedStatus(kind);
}

// An item read in its page is listed with its kind, as when its tab is chosen: wherever it was
// opened from (a zone of a page image, a link, a page PDF), the list, the steps and the page index
// speak of its kind.
void TReaderPages::ListShownKind(TArticleState kind) {
  if (Window.Index->CurrentKind() == kind) return;
  TKindView* view = Window.KindView(kind);
  // Leaving the node and switching the kind work on shared state, so the item about to be shown is
  // copied out first and written back afterwards.
  const int32_t group = view->GroupId;
  const int32_t item = view->ItemNo;
  const int32_t hits = view->HitCount;
  Window.Index->LeaveTreeNode();
  Window.Index->SwitchKind(kind);
  view->GroupId = group;
  view->ItemNo = item;
  view->HitCount = hits;
}

// The status line names the item displayed: its list row, selected, when the list holds it, else
// the item's own values.
void TReaderPages::ShowDisplayedStatus(TArticleState kind) {
  const TKindView* view = Window.KindView(kind);
  const TItemList& list = *Window.List;
  const int row = view->ListRow;
  // ListRow alone is not proof: the list may hold another kind, or the row another item. Group and
  // item number must agree before the row is selected.
  if (list.ListRows.Kind == kind && list.ValidRow(row) && list.ListRows.Rows[row].GroupId == view->GroupId &&
      list.ListRows.Rows[row].ItemNo == view->ItemNo) {
    const auto [column, gridRow] = list.ListModel->Geometry().RowToCell(row);
    Window.ListPage->SelectListCell(column, gridRow);
  } else if (view->Viewer) {
    Window.ListPage->ShowItemStatus(view->GroupId, view->Viewer->GetSummarySections());
  }
}

// The kind's current item in its viewer, between the rows before and after it in the list.
TTORVAViewor* TReaderPages::ShowInViewer(TArticleState kind) {
  const TKindView* view = Window.KindView(kind);
  TItemRef previous, next;
  // FindItemSteps is an optional slot. When it is not set both references stay invalid and the
  // viewer is given null for either neighbour.
  if (FindItemSteps) FindItemSteps(kind, previous, next);
  TTORVAViewor* viewer = KindViewer(kind);
  viewer->ShowItem(kind, {view->GroupId, view->ItemNo}, ValidItemRef(&previous) ? &previous : nullptr,
                   ValidItemRef(&next) ? &next : nullptr, view->HitCount, DisplaySearch(kind));
  return viewer;
}

void TReaderPages::MakeKindPageCurrent(TArticleState kind) {
  const TKindView* view = Window.KindView(kind);
  // The browse command opens this kind's page, so it is switched off while that page is the
  // current one. LinkRelatedItem switches it on again when another kind is shown.
  if (view->BrowseMenuItem) view->BrowseMenuItem->setEnabled(false);
  if (!view->Page) return;
  const int index = Window.pcViewer->indexOf(view->Page);
  const bool wasDisplaying = displaying_;
  // Turning the tab fires currentChanged. With displaying_ set, the handler neither asks
  // pcViewerChanging nor shows the item a second time. The former value is put back because this
  // also runs inside tsKindShow, which has set the flag itself.
  displaying_ = true;
  Window.ShowViewerTab(view->Page, true);
  Window.pcViewer->setCurrentIndex(index);
  displaying_ = wasDisplaying;
}

TSearchList* TReaderPages::DisplaySearch(TArticleState kind) const {
  // Articles are marked with the search of the current node, the other kinds with the search list
  // last shown. The cast is needed because the viewer takes a pointer that is not const.
  return kind == asArticle ? NodeSearch(Window.Index->CurrentIndexNode) : const_cast<TSearchList*>(Window.Index->ShownSearchList);
}

// The related items of the shown item, in the order the shown kind hands them on.
void TReaderPages::TakeRelatedItems(TArticleState kind) {
  // The viewer must already show the item, since the linked numbers come from the record it
  // loaded. Without a record of the right kind the other kinds keep what they had.
  TTORVAViewor* viewer = Window.KindView(kind)->Viewer;
  TLinkedItems linked;
  if (const TArticleIndex* article = viewer->GetArticleIndex(); kind == asArticle && article)
    linked = LinkedItemsOf(*article);
  else if (const TPictureIndex* picture = viewer->GetPictureIndex(); kind == asPicture && picture)
    linked = LinkedItemsOf(*picture);
  else if (const TTableIndex* table = viewer->GetTableIndex(); kind == asTable && table)
    linked = LinkedItemsOf(*table);
  else if (const TAdvertIndex* advert = viewer->GetAdvertIndex(); kind == asAdvert && advert)
    linked = LinkedItemsOf(*advert);
  else if (const TFormatIndex* page = viewer->GetFormatIndex(); kind == asFormat && page)
    linked = LinkedItemsOf(*page);
  else
    return;
  for (TArticleState related : DisplayFollowOrder(kind)) LinkRelatedItem(kind, related, linked[related]);
}

// A kind whose current item already belongs to the item of the source kind keeps it; otherwise it
// takes the first linked item the reader has, or none. Its page and browse item are there exactly
// while it has an item to show: an article without pictures leaves no picture page to open.
void TReaderPages::LinkRelatedItem(TArticleState source, TArticleState kind, const TIntegerList& items) {
  TKindView* view = Window.KindView(kind);
  if (!view) return;
  const int32_t groupId = Window.KindView(source)->GroupId;
  // With the linked items 7 and 9, a view standing on 9 in the same group keeps 9, while one
  // standing on 4 moves to 7.
  if (view->GroupId != groupId || !Contains(items, view->ItemNo)) {
    TDataServer* reader = !items.empty() && SetCurrentGroup(groupId) ? CurrentDataServer() : nullptr;
    // Only the first linked number is tried. If the reader has no content for it the kind ends up
    // with no item, even when later numbers exist.
    if (reader && reader->HasContent(kind, items.front(), false)) {
      view->GroupId = groupId;
      view->ItemNo = items.front();
      view->HitCount = NodeHitCount(kind, groupId, view->ItemNo);
    } else {
      view->ItemNo = -1;
    }
  }
  // The edition must include the kind as well; otherwise its tab and browse command stay off
  // although an item was found.
  const bool shown = EditionFeatures.Contains(ItemKindTable[kind].FeatureBit) && view->ItemNo >= 0;
  if (view->BrowseMenuItem) view->BrowseMenuItem->setEnabled(shown);
  Window.ShowViewerTab(view->Page, shown);
}

int32_t TReaderPages::NodeHitCount(TArticleState kind, int32_t groupId, int32_t item) const {
  const TIndexTreeNode* node = Window.Index->CurrentIndexNode;
  // Hits are kept only for the kind the node's search was made for, and only when it had
  // conditions. In the other cases 0 is returned.
  if (!node || !node->Search || node->Search->Kind != kind || node->Search->Conditions.empty() || !node->Items)
    return 0;
  const TItemIndexList& items = *node->Items;
  for (int g = 0; g < items.Count(); ++g) {
    if (items.GroupIds[g] != groupId) continue;
    const TIntegerList& numbers = items.Items[g].Kinds[kind];
    // The binary search needs the group's numbers in ascending order. Hits runs parallel to them:
    // with the numbers 3, 8, 12 and the hits 1, 4, 2, item 8 gives 4.
    const auto found = std::lower_bound(numbers.begin(), numbers.end(), item);
    if (found == numbers.end() || *found != item) return 0;
    const size_t at = static_cast<size_t>(found - numbers.begin());
    // Hits may be shorter than the list of numbers; an item beyond its end counts as 0.
    return at < items.Items[g].Hits.size() ? items.Items[g].Hits[at] : 0;
  }
  return 0;
}

// ---- After display and the hot zones ----

void TReaderPages::ViewerAfterDisplay(TTORVAViewor& viewer) {
  // The history entry is made before BuildHistoryMenus runs below, so that the menus already
  // contain the item just opened.
  AddItemHistoryEntry(viewer);
  // The setting 1 goes to the first hit and 2 to the last, using the tags of the hit menu. Any
  // other value leaves the scroll position alone.
  if (SystemParam.LocateMatch == 1) miGotoMatchClick(1);
  if (SystemParam.LocateMatch == 2) miGotoMatchClick(4);
  for (QMenu* menu : {Window.miGotoMatch, Window.pmiGotoMatch}) menu->setEnabled(!viewer.GetMatchPositions().empty());
  Window.PageIndex->BuildPageIndex(&viewer);
  viewer.setFocus();
  Window.Index->BuildHistoryMenus();
}

// The item shown becomes the history's current entry; one read for the first time is appended,
// named by its title or, without one, by its date, page and numbers.
void TReaderPages::AddItemHistoryEntry(TTORVAViewor& viewer) {
  const TItemRef& item = viewer.GetItemRef();
  const TArticleState kind = viewer.ItemKind();
  const TSearchList* search = DisplaySearch(kind);
  for (int index = 0; index < ReadingHistory.Count(); ++index) {
    const TBookMark& entry = ReadingHistory.Items[index];
    // The search belongs to the identity of an entry: the same article read from two different
    // searches gets two entries. A match only moves CurrentIndex and leaves the order of the
    // history unchanged.
    if (entry.Kind == kind && entry.GroupId == item.GroupId && entry.ItemNo == item.ItemNumber &&
        entry.SearchList == search) {
      ReadingHistory.CurrentIndex = index;
      return;
    }
  }
  const TGaiYaoSections& values = viewer.GetSummarySections();
  // Summary items count from 1 and the values from 0, hence the -1. Markup is stripped because the
  // result serves as a plain name.
  auto joined = [&values](int summaryItem) { return StripMarkup(JoinFieldValues(summaryItem, values[summaryItem - 1], nullptr)); };
  TBookMark entry;
  entry.Name = joined(13);
  if (entry.Name.empty()) entry.Name = joined(3) + joined(4) + joined(11) + joined(35);
  entry.Position = -1;
  entry.Kind = kind;
  entry.GroupId = item.GroupId;
  entry.ItemNo = item.ItemNumber;
  entry.SearchList = const_cast<TSearchList*>(search);
  entry.Usage.UseCount = 0;
  TouchUsage(entry.Usage);
  ReadingHistory.Items.push_back(std::move(entry));
  ReadingHistory.CurrentIndex = ReadingHistory.Count() - 1;
}

// Copying and searching for the selection need a selected text.
void TReaderPages::ViewerBlockChanged(TTORVAViewor& viewer) {
  const bool selected = !viewer.SelectedText().empty();
  Window.miBlockCopy->setEnabled(selected);
  Window.Search->miConditions->menuAction()->setEnabled(selected);
  Window.Search->miRapidSearch->setEnabled(selected);
}

void TReaderPages::ViewerNextArticle(TTORVAViewor&) {
  // Stepping goes through the button, so it does exactly what a click does. When the button is
  // disabled there is nothing further to read, and auto-reading stops.
  if (Window.btnNextArticle->isEnabled())
    Window.btnNextArticle->click();
  else
    miStopScrollClick();
}

void TReaderPages::ViewerFocusDblClick(TTORVAViewor& viewer, int zone) {
  const TFocusList& zones = viewer.GetFocusList();
  if (zone < 0 || zone >= static_cast<int>(zones.size())) return;
  // The zone is copied because opening an item can put new content into this same viewer and
  // replace its zone list.
  const TFocus focus = zones[zone];
  const int32_t groupId = viewer.GetItemRef().GroupId;
  // The zone's numbers belong to the group of the item shown, so that group must be current before
  // links or elements are looked up.
  if (!SetCurrentGroup(groupId)) return;
  switch (focus.Kind) {
    // Zone kind 1 is a picture or table, 2 a link in the text, 3 an article, and 4 a step to the
    // previous (1) or next (2) item.
    case 1:
      OpenZoneElement(focus.Number);
      break;
    case 2: {
      const std::vector<TArticleLink>& links = CurrentDataServer()->GetArticleLinks();
      if (focus.Number < 0 || focus.Number >= static_cast<int>(links.size())) return;
      // A copy again, since following the link can switch group and reader while the fields are
      // still being used.
      const TArticleLink link = links[focus.Number];
      if (link.LinkType == 3) {
        if (OnShowNoteViewer) OnShowNoteViewer(focus.Target, focus.Number);
      } else if (link.LinkType == 4) {
        if (!link.Text.empty() && OnShowHtmlWindow) {
          // The address prefix is read from the program's settings at each click, so a changed
          // setting takes effect without a restart. The window receives the zone's target and the
          // link's text joined by a comma.
          TGbkIniFile ini;
          ini.LoadFromFile(ProgramIniFileName());
          OnShowHtmlWindow(ini.ReadString(Gbk("路径"), Gbk("连接"), ""), focus.Target + "," + link.Text);
        }
      } else {
        FollowArticleLink(link.LinkType, link.LinkKind, link.Target.Offset, link.Text);
      }
      break;
    }
    case 3: {
      for (QAction* item : {Window.miSaveAs, Window.miSetBookmark}) item->setEnabled(true);
      Window.btnSaveAs->setEnabled(true);
      OpenKindItem(asArticle, groupId, focus.Number, NodeHitCount(asArticle, groupId, focus.Number));
      break;
    }
    case 4:
      if (focus.Number == 1) Window.btnPrevArticle->click();
      if (focus.Number == 2) Window.btnNextArticle->click();
      break;
    default:
      break;
  }
}

void TReaderPages::FollowArticleLink(uint8_t linkType, uint8_t linkKind, int32_t number, const std::string& text) {
  // The kind comes from stored data as a plain byte, so it is checked before it is cast and used
  // as an index into the kind tables.
  if (linkKind >= ItemKindCount) return;
  const auto kind = static_cast<TArticleState>(linkKind);
  TTORVAViewor* current = CurrentViewer();
  // Links stay within the group of the item being read. With no viewer made yet, the group of the
  // current kind's view is used.
  const int32_t groupId = current ? current->GetItemRef().GroupId : Window.KindView(Window.Index->SearchState)->GroupId;
  switch (linkType) {
    case 1:
      // The target is checked before the view is touched, so a link to a missing item shows a
      // message and leaves the current item in place.
      if (!GroupHasItem(groupId, kind, number)) {
        ReportMissingItem(kind);
        break;
      }
      Window.KindView(kind)->GroupId = groupId;
      Window.KindView(kind)->ItemNo = number;
      OpenLinkedItem(kind);
      // The anchor is looked up in the catalogue of the item just displayed, so it has to follow
      // OpenLinkedItem.
      if (!text.empty()) GoToAnchorPath(kind, text);
      break;
    case 2: {
      std::string path, anchors;
      bool hasAnchor = false;
      SplitLinkTarget(text, path, anchors, hasAnchor);
      // OpenItemByPath reports its own failure and returns false, which also keeps the anchor from
      // being sought in the item shown before.
      if (OpenItemByPath(path, kind, groupId) && hasAnchor) GoToAnchorPath(kind, anchors);
      break;
    }
    case 5:
      // An outside target goes to the desktop's opener as an address, never through a shell.
      if (!text.empty()) QDesktopServices::openUrl(QUrl::fromUserInput(platform::ToQString(text)));
      break;
    default:
      break;
  }
}

// The caller has already set group and number in the view. The hit count is worked out from them
// here, since the old count belonged to the item shown before.
void TReaderPages::OpenLinkedItem(TArticleState kind) {
  for (QAction* item : {Window.miSaveAs, Window.miSetBookmark}) item->setEnabled(true);
  Window.btnSaveAs->setEnabled(true);
  TKindView* view = Window.KindView(kind);
  view->HitCount = NodeHitCount(kind, view->GroupId, view->ItemNo);
  if (view->ShowItem) view->ShowItem();
}

bool TReaderPages::OpenItemByPath(const std::string& path, TArticleState kind, int32_t groupId) {
  const TLinkPath link = SplitLinkPath(path);
  int32_t item = -1;
  if (link.Folder == "a\\") {
    // In this folder the name is the item number itself. Fewer than 10 digits are accepted, so the
    // largest value is 999999999, which fits an int and keeps std::stoi from throwing. Other names
    // leave item at -1.
    if (!link.Name.empty() && link.Name.size() < 10 &&
        std::all_of(link.Name.begin(), link.Name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      item = std::stoi(link.Name);
  } else if (SetCurrentGroup(groupId)) {
    // In other folders the name is an item key, which only the group's own reader can turn into a
    // number.
    item = FindItemByKey(*CurrentDataServer(), link.Name, kind);
  }
  // An item still at -1 fails here as well, so unreadable names and unknown keys lead to the same
  // message.
  if (!GroupHasItem(groupId, kind, item)) {
    ReportMissingItem(kind);
    return false;
  }
  TKindView* view = Window.KindView(kind);
  view->GroupId = groupId;
  view->ItemNo = item;
  OpenLinkedItem(kind);
  return true;
}

void TReaderPages::GoToAnchorPath(TArticleState kind, const std::string& path) {
  TTORVAViewor* viewer = Window.KindView(kind)->Viewer;
  if (!viewer) return;
  const int node = FindAnchorNode(viewer->Catalogue(), path);
  if (node < 0) return;
  // The catalogue's nodes follow the headings of the content in order.
  int index = 0;
  for (TSectionList* list : viewer->GetContentSections()) {
    if (!list) continue;
    for (TSectionItem& item : *list) {
      const auto* heading = item.Record<TCatalogSection>();
      if (!heading) continue;
      // Only catalogue sections are counted, starting at 0 and running on across the content
      // lists, so node 2 means the third heading of the item.
      if (index++ == node) {
        viewer->SetScrollPosition(heading->Top);
        return;
      }
    }
  }
}

// ---- Text zoom ----

void TReaderPages::ShowTextScale() {
  Window.edtShowScale->setText(
      ToQString(ScaleEditText(Window.edtShowScale->text().toStdString(), SystemParam.TextScale)));
  // A command is disabled once the scale has reached its limit in that direction. Both directions
  // are tested again after each change, so leaving a limit enables the command again.
  const bool canEnlarge = !AtTextScaleLimit(SystemParam.TextScale, 1);
  const bool canShrink = !AtTextScaleLimit(SystemParam.TextScale, -1);
  for (QAction* item : {Window.miTextZoomIn, Window.pmiTextZoomIn}) item->setEnabled(canEnlarge);
  Window.btnZoomOut->setEnabled(canEnlarge);
  for (QAction* item : {Window.miTextZoomOut, Window.pmiTextZoomOut}) item->setEnabled(canShrink);
  Window.btnZoomIn->setEnabled(canShrink);
  if (descriptionViewer_ && NodeDescribed()) descriptionViewer_->Relayout();
  if (TTORVAViewor* viewer = CurrentViewer()) viewer->Relayout();
}

void TReaderPages::btnZoomInClick() {
  // StepTextScale changes the scale in place; the window is laid out again only when it returns
  // true.
  if (StepTextScale(SystemParam.TextScale, 1)) ShowTextScale();
}

void TReaderPages::btnZoomOutClick() {
  if (StepTextScale(SystemParam.TextScale, -1)) ShowTextScale();
}

void TReaderPages::miActualSizeClick() {
  SystemParam.TextScale = 1.0f;
  ShowTextScale();
}

void TReaderPages::edtShowScaleDblClick() {
  int percent = 0;
  if (ParseScalePercent(Window.edtShowScale->text().toStdString(), percent)) {
    // The box holds a percentage, so an accepted 150 becomes a scale of 1.5.
    SystemParam.TextScale = percent / 100.0f;
  } else {
    ShowMessageBox(ScaleRangeMessage(), mtError, mbOK);
  }
  // This runs after a refused entry too, so the box is refilled from the scale still in force.
  ShowTextScale();
}

// ---- Selection ----

void TReaderPages::btnTextSelectClick() {
  Window.miTextSelect->setChecked(true);
  Window.miViewerMove->setChecked(false);
  Window.btnViewerMove->setEnabled(true);
  // The button of the active mode is disabled and the other one enabled, which also shows the user
  // which mode is on. btnViewerMoveClick does the reverse.
  Window.btnTextSelect->setEnabled(false);
  SystemParam.TextSelectMode = 1;
  Window.miSelectAll->setEnabled(true);
  if (TTORVAViewor* viewer = CurrentViewer(); viewer && ValidItemRef(&viewer->GetItemRef())) {
    // A selection made earlier is cleared when the mode changes. A viewer without an item has
    // nothing to clear and is skipped.
    viewer->SetSelectionRect({});
    viewer->UpdateView(0);
  }
}

void TReaderPages::btnViewerMoveClick() {
  Window.miTextSelect->setChecked(false);
  Window.miViewerMove->setChecked(true);
  Window.btnViewerMove->setEnabled(false);
  Window.btnTextSelect->setEnabled(true);
  SystemParam.TextSelectMode = 0;
  // Selecting everything belongs to the text selection mode, so the command is off while dragging
  // moves the page.
  Window.miSelectAll->setEnabled(false);
  if (TTORVAViewor* viewer = CurrentViewer(); viewer && ValidItemRef(&viewer->GetItemRef())) {
    viewer->SetSelectionRect({});
    viewer->UpdateView(0);
  }
}

void TReaderPages::miSelectAllClick() {
  TTORVAViewor* viewer = CurrentViewer();
  if (!viewer) return;
  // The rectangle runs from the origin to the full content extent, so it takes in the parts
  // scrolled out of view too.
  viewer->SetSelectionRect({0, 0, viewer->ContentExtent().x(), viewer->ContentExtent().y()});
  viewer->WholeItemSelected = true;
  viewer->UpdateView(4);
}

// The clipboard always gets simplified characters, whichever script is shown.
void TReaderPages::miBlockCopyClick() {
  TTORVAViewor* viewer = CurrentViewer();
  if (!viewer || viewer->SelectedText().empty()) return;
  QApplication::clipboard()->setText(ToQString(TraditionalToSimplified(viewer->SelectedText())));
}

// ---- Going to hits ----

void TReaderPages::miGotoMatchClick(int tag) {
  TTORVAViewor* viewer = CurrentViewer();
  if (!viewer) return;
  const TIntegerList& positions = viewer->GetMatchPositions();
  if (positions.empty()) return;
  const int at = viewer->ScrollPosition();
  int target = -1;
  if (tag == 1) target = positions.front();
  if (tag == 4) target = positions.back();
  // Hit positions are compared in ascending order. With hits at 100, 400 and 900 and the page at
  // 500, going back keeps the last one below, 400, and going forward stops at the first one above,
  // 900.
  if (tag == 2)
    for (int position : positions)
      if (position < at) target = position;
  if (tag == 3)
    for (int position : positions)
      if (position > at) {
        target = position;
        break;
      }
  // target stays -1 when there is no hit in the wanted direction, and the page then keeps its
  // place.
  if (target >= 0) viewer->SetScrollPosition(target);
}

// ---- Auto-reading ----

void TReaderPages::miAutoScrollClick(QAction* item) {
  // The item's data is the step from -4 to 4; tag + 5 turns it into the menu index and the slider
  // position, both 1 to 9.
  const int tag = item->data().toInt();
  TTORVAViewor* current = CurrentViewer();
  // Scrolling is stopped before the step changes and started again at the end, so the viewer does
  // not run on while its speed is being replaced.
  if (current) current->SetAutoScroll(false);
  for (QAction* speed : SpeedItem)
    if (speed) speed->setChecked(false);
  SpeedItem = {Window.miAutoScroll->actions().at(tag + 5), Window.pmAutoScroll->actions().at(tag + 5)};
  for (QAction* speed : SpeedItem) speed->setChecked(true);
  Window.miAutoScroll->actions().at(kStopItem)->setChecked(false);
  Window.pmAutoScroll->actions().at(kStopItem)->setChecked(false);
  {
    // setValue would fire valueChanged and so come back here through tkbAutoScrollChange. The
    // blocker lets the slider follow without starting the speed a second time.
    const QSignalBlocker quiet(Window.tkbAutoScroll);
    Window.tkbAutoScroll->setValue(tag + 5);
  }
  // The step goes to the viewer of every kind already made, though only the current one starts to
  // scroll.
  for (TKindView& view : Window.KindViews)
    if (view.Viewer) view.Viewer->SetScrollStep(tag);
  if (current) current->SetAutoScroll(true);
}

void TReaderPages::miStopScrollClick() {
  {
    const QSignalBlocker quiet(Window.tkbAutoScroll);
    Window.tkbAutoScroll->setValue(0);
  }
  if (TTORVAViewor* current = CurrentViewer()) current->SetAutoScroll(false);
  for (QAction* speed : SpeedItem)
    if (speed) speed->setChecked(false);
  // An empty SpeedItem means that auto-reading is off. btnAutoScrollClick, KindViewer and
  // pcViewerChange test it as their flag.
  SpeedItem = {};
  Window.miAutoScroll->actions().at(kStopItem)->setChecked(true);
  Window.pmAutoScroll->actions().at(kStopItem)->setChecked(true);
}

void TReaderPages::btnAutoScrollClick() {
  if (SpeedItem[0])
    miStopScrollClick();
  else
    miAutoScrollClick(Window.miAutoScroll->actions().at(5));
}

void TReaderPages::tkbAutoScrollChange() {
  const int position = Window.tkbAutoScroll->value();
  QString hint = ToQString(Gbk("自动播放：")) +
                 Window.pmAutoScroll->actions().at(position)->text().remove('&').mid(1);
  if (position > 0) hint += ToQString(Gbk("速度"));
  Window.tkbAutoScroll->setToolTip(hint);
  if (position == 0)
    miStopScrollClick();
  else
    miAutoScrollClick(Window.miAutoScroll->actions().at(position));
}

// ---- Commands of the reader pages ----

void TReaderPages::ConnectElementCommands() {
  struct TElementMenu {
    const char* Names[4];
    Qt::KeyboardModifier Modifier;
  };
  // The rows stand for pictures, ruled tables and text tables, in the order of the scales in
  // ElementScaleClick. The names in a row follow its command numbers 0 to 3. A row shares one
  // modifier and a column one key, so Shift+F7 enlarges pictures and Ctrl+F7 ruled tables.
  const TElementMenu menus[] = {
      {{"miPictureZoomIn", "miPictureZoomOut", "miPictureWidth", "miPictureActualSize"}, Qt::ShiftModifier},
      {{"miYXZoomIn", "miYXZoomOut", "miYXWidth", "miYXActualSize"}, Qt::ControlModifier},
      {{"miWXZoomIn", "miWXZoomOut", "miWXWidth", "miWXActualSize"}, Qt::AltModifier},
  };
  const Qt::Key keys[] = {Qt::Key_F7, Qt::Key_F8, Qt::Key_F12, Qt::Key_F9};
  // The menu bar's items carry the short cuts; the context menu's twins ("pmi...") act alike.
  for (int element = 0; element < 3; ++element)
    for (int command = 0; command < 4; ++command) {
      const QString name = QString::fromLatin1(menus[element].Names[command]);
      if (auto* item = Window.findChild<QAction*>(name))
        item->setShortcut(QKeySequence(QKeyCombination(menus[element].Modifier, keys[command])));
      for (const QString& twin : {name, QStringLiteral("p") + name})
        if (auto* item = Window.findChild<QAction*>(twin))
          connect(item, &QAction::triggered, this, [this, element, command] { ElementScaleClick(element, command); });
    }
  // Plain F12 is free for this command because the three width commands use F12 only with a
  // modifier.
  Window.miTransparent->setShortcut(QKeySequence(Qt::Key_F12));
  for (QAction* item : {Window.miTransparent, Window.pmiTransparent})
    connect(item, &QAction::triggered, this, &TReaderPages::pmiTransparentClick);
  Window.miPureText->setShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key_Q)));
  for (QAction* item : {Window.miPureText, Window.miFormatFile, Window.pmiPureText, Window.pmiFormatFile})
    connect(item, &QAction::triggered, this, &TReaderPages::miFormatSectionClick);
  ShowFormatSectionChecks();

  // currentChanged tells only the new page, so the old one is remembered here. It is needed to
  // judge the move and to go back if it is refused.
  pageBeforeChange_ = Window.pcViewer->currentIndex();
  connect(Window.pcViewer, &QTabWidget::currentChanged, this, [this](int to) {
    const int from = pageBeforeChange_;
    if (!displaying_ && from != to && !pcViewerChanging(from, to)) {
      // The tab has already turned when the signal arrives, so a refusal means turning it back.
      // The signal is blocked for that, or the return would be handled as another change; the page
      // tools are therefore refreshed by hand.
      const QSignalBlocker quiet(Window.pcViewer);
      Window.pcViewer->setCurrentIndex(from);
      Window.ShowPageTools();
      return;
    }
    pageBeforeChange_ = to;
    pcViewerChange();
    // Page 0 is the list and page n shows kind n - 1. While displaying_ is set the item is already
    // being shown, so the tab must not show it again.
    if (!displaying_ && to >= 1 && to <= ItemKindCount) tsKindShow(static_cast<TArticleState>(to - 1));
  });
  connect(Window.btnArticles, &QToolButton::clicked, this, [this] { Window.pcViewer->setCurrentWidget(Window.tsArticle); });
  Window.btnArticles->setMenu(Window.pmArticles);
  connect(Window.edtGotoPage, &QLineEdit::returnPressed, Window.Images, &TPageImages::edtGotoPageDblClick);
  for (auto [name, command] : {std::pair{"pmiSelectAllRows", &TItemList::pmiSelectAllClick},
                                std::pair{"pmiClearRows", &TItemList::pmiClearClick},
                                std::pair{"pmiInvertRows", &TItemList::pmiReverseClick}})
    if (auto* item = Window.findChild<QAction*>(name)) connect(item, &QAction::triggered, Window.List, command);
  connect(Window.miSizeCount, &QAction::triggered, Window.ListPage, &TListPage::pmiSizeCountClick);
  if (auto* item = Window.findChild<QAction*>("pmiSizeCount")) connect(item, &QAction::triggered, Window.ListPage, &TListPage::pmiSizeCountClick);
  auto* hook = new TPagesEventHook(Window);
  // Context menu events of a table view arrive at its viewport, so the viewport is watched and not
  // the view.
  for (QObject* watched : std::initializer_list<QObject*>{Window.edtGotoPage, Window.lblGotoPage, Window.List->sgListView->viewport()})
    watched->installEventFilter(hook);
  connect(Window.miHistory, &QAction::triggered, Window.Index, &TIndexColumn::miHistoryClick);
  connect(Window.miEditBookmark, &QAction::triggered, Window.Index, &TIndexColumn::miEditBookmarkClick);
  connect(Window.miSaveBookmark, &QAction::triggered, Window.Index, &TIndexColumn::miSaveBookmarkClick);
  connect(Window.miReadBookmark, &QAction::triggered, Window.Index, &TIndexColumn::miReadBookmarkClick);

  const int listener = AddSearchFreedListener([this](const TSearchList* search) { Window.Index->ForgetSearch(search); });
  // The listener captures this and would outlive it, so it is removed when this object is
  // destroyed. The removing function captures only the number and does not touch the dying object.
  connect(this, &QObject::destroyed, [listener] { RemoveSearchFreedListener(listener); });
}

void TReaderPages::ElementScaleClick(int element, int command) {
  // The order must match the element rows in ConnectElementCommands and the marks below: 0
  // picture, 1 ruled table, 2 text table.
  float* scales[] = {&SystemParam.PictureScale, &SystemParam.LineTableScale, &SystemParam.TextTableScale};
  const std::array<QAction*, 2> marks[] = {{Window.miPictureWidth, Window.pmiPictureWidth},
                                           {Window.miYXWidth, Window.pmiYXWidth},
                                           {Window.miWXWidth, Window.pmiWXWidth}};
  if (element < 0 || element > 2) return;
  float& scale = *scales[element];
  switch (command) {
    case 0:
    case 1:
      StepElementScale(scale, command == 0 ? 1 : -1);
      break;
    case 2:
      ToggleFixedWidth(scale);
      break;
    default:
      scale = 1.0f;
      break;
  }
  // A negative scale stands for fixed width, so the sign alone decides the tick. Stepping or
  // resetting the scale is followed by the same test, which keeps both menus right.
  for (QAction* mark : marks[element]) mark->setChecked(scale < 0);
  if (TTORVAViewor* viewer = CurrentViewer()) viewer->Relayout();
}

void TReaderPages::pmiTransparentClick() {
  SystemParam.Transparent = SystemParam.Transparent ? 0 : 1;
  for (QAction* item : {Window.miTransparent, Window.pmiTransparent}) item->setChecked(SystemParam.Transparent != 0);
  if (TTORVAViewor* viewer = CurrentViewer()) viewer->Relayout();
}

// One choice of 纯文本 or 格式文件 turns the order round once.
void TReaderPages::miFormatSectionClick() {
  SystemParam.FormatTextFirst = SystemParam.FormatTextFirst ? 0 : 1;
  ShowFormatSectionChecks();
  if (TTORVAViewor* viewer = CurrentViewer()) viewer->Relayout();
}

void TReaderPages::ShowFormatSectionChecks() {
  for (QAction* item : {Window.miPureText, Window.pmiPureText}) item->setChecked(SystemParam.FormatTextFirst != 0);
  for (QAction* item : {Window.miFormatFile, Window.pmiFormatFile}) item->setChecked(SystemParam.FormatTextFirst == 0);
}

// ---- Zones: the picture viewer and the magnifier ----

// A picture opens in the picture viewer; a ruled table with its stored data in table mode.
void TReaderPages::OpenZoneElement(int32_t number) {
  TTORVAViewor* viewer = CurrentViewer();
  // The caller has made the viewer's group current; the data server used below depends on it.
  if (!viewer || !OnShowPictureViewer) return;
  const TSectionItem* section = ZoneSection(*viewer, number);
  TDataServer* reader = CurrentDataServer();
  if (!section || !reader) return;
  TGaiYaoSections values;
  if (section->Kind == skPicture) {
    TPictureIndex record;
    QImage image;
    // The window opens only when the record and the image both load. A failure at either step ends
    // quietly.
    if (!reader->LoadPictureFields(number, &record, &values, nullptr) || !reader->GetPictureImage(number, image) ||
        image.isNull())
      return;
    OnShowPictureViewer(0, image, {},
                        ItemKeyOf(*reader, record.RiQi, record.BanHao, record.TiaoHao, true) +
                            ElementKeySuffix(asPicture, record.Sequence),
                        &values);
  } else {
    TTableIndex record;
    TByteList data;
    // Table data of 17 bytes or fewer is not opened.
    if (!reader->LoadTableFields(number, &record, &values, nullptr) || !reader->GetTableData(number, data) ||
        data.size() <= 17)
      return;
    // In mode 1 the image is empty and the viewer works from the table's data; in mode 0 it is the
    // other way round.
    OnShowPictureViewer(1, {}, data,
                        ItemKeyOf(*reader, record.RiQi, record.BanHao, record.TiaoHao, true) +
                            ElementKeySuffix(asTable, record.Sequence),
                        &values);
  }
}

// A picture shown smaller than it is, or a ruled table drawn below its own size, gets the
// magnifier while the mouse is over it.
void TReaderPages::ViewerFocusMouseEnter(TTORVAViewor& viewer, int zone) {
  const TFocus* focus = ZoneAt(viewer, zone);
  if (!SystemParam.ZoomPicture || !focus || focus->Kind != 1) return;
  const TSectionItem* section = ZoneSection(viewer, focus->Number);
  if (!section || !SetCurrentGroup(viewer.GetItemRef().GroupId)) return;
  TDataServer* reader = CurrentDataServer();
  const int zoneWidth = focus->Right - focus->Left;
  const int zoneHeight = focus->Bottom - focus->Top;
  // The scales further down divide by the zone's size, so an empty zone is turned away first.
  if (!reader || zoneWidth <= 0 || zoneHeight <= 0) return;
  QImage picture;
  if (const auto* shown = section->Record<TPictureSection>()) {
    // The image is read only when the zone is narrower than the stored picture. At full size
    // picture stays null and no magnifier appears.
    if (zoneWidth < shown->StoredWidth) reader->GetPictureImage(focus->Number, picture);
  } else if (const auto* table = section->Record<TLineTableSection>(); table && table->Scale < 9) {
    TByteList data;
    // The table is drawn to a bitmap with its hits marked. If that fails the bitmap is emptied, so
    // that a half-drawn one does not reach the magnifier.
    if (reader->GetTableData(focus->Number, data) &&
        !DrawTableToBitmap(picture, ReaderCellHitFinder(table->SearchList, table->ItemNumber), data, nullptr))
      picture = QImage();
  }
  if (picture.isNull()) return;
  auto* magnifier = static_cast<TZoomPicture*>(Magnifier);
  if (!magnifier) {
    magnifier = new TZoomPicture(&Window);
    Magnifier = magnifier;
  }
  magnifier->SetPicture(picture);
  // Gives the picture pixels for each pixel of the zone: a picture 1200 wide in a zone of 300 has
  // ScaleX 4. ZoomAt can then find the spot from a mouse position within the zone.
  magnifier->ScaleX = double(picture.width()) / zoneWidth;
  magnifier->ScaleY = double(picture.height()) / zoneHeight;
  magnifier->show();
  magnifier->raise();
}

void TReaderPages::ViewerFocusMouseMove(TTORVAViewor& viewer, int zone, int x, int y) {
  const TFocus* focus = ZoneAt(viewer, zone);
  auto* magnifier = static_cast<TZoomPicture*>(Magnifier);
  if (!magnifier || !focus) return;
  // The magnifier is a child of the main window, so the mouse position goes from the viewer to the
  // screen and from there into window coordinates. The point within the picture is counted from
  // the zone's corner instead.
  const QPoint place = Window.mapFromGlobal(viewer.ViewerToScreen(QPoint(x, y)));
  magnifier->ZoomAt(x - focus->Left, y - focus->Top, place.x(), place.y());
}

void TReaderPages::ViewerFocusMouseout() {
  delete Magnifier;
  // Cleared because ViewerFocusMouseEnter makes a new magnifier only when the pointer is null, and
  // ViewerFocusMouseMove would otherwise use a deleted one.
  Magnifier = nullptr;
}

// ---- The reader tabs ----

void TReaderPages::tsKindShow(TArticleState kind) {
  TKindView* view = Window.KindView(kind);
  if (!view) return;
  // Listing the kind and selecting its row can move the view to another item, so the one to be
  // shown is kept and put back before ShowItem.
  const int32_t group = view->GroupId;
  const int32_t item = view->ItemNo;
  ListShownKind(kind);
  ShowTextScale();
  // The save, print and auto-reading commands are switched on here only if the item's row is both
  // visible in the list and ticked.
  if ((kind == asArticle || kind == asAdvert) && Window.List->ValidRow(view->ListRow) && Window.List->ListRows.Rows[view->ListRow].Shown &&
      Window.List->ListRows.Rows[view->ListRow].Checked) {
    for (QAction* action : {Window.miSaveAs, Window.pmiBatchCopy, Window.miPreview, Window.miAutoScroll->menuAction()}) action->setEnabled(true);
    Window.btnPrint->setEnabled(true);
    Window.btnAutoScroll->setEnabled(true);
    const auto [column, gridRow] = Window.List->ListModel->Geometry().RowToCell(view->ListRow);
    Window.ListPage->SelectListCell(column, gridRow);
  }
  view->GroupId = group;
  view->ItemNo = item;
  // The tab is already chosen, so the flag keeps the handler of currentChanged from calling this
  // again while the item is shown.
  displaying_ = true;
  if (view->ShowItem) view->ShowItem();
  displaying_ = false;
}

// Leaving the list to read needs a node and, unless every row is read, a checked row.
bool TReaderPages::pcViewerChanging(int from, int to) {
  // Only the step from the list to a reader page is checked; moves between reader pages and back
  // to the list are free.
  if (from != 0 || to == 0) return true;
  if (!Window.Index->CurrentIndexNode) return false;
  if (Window.List->CheckedCount > 0 || SystemParam.ReadAllItems == 1) {
    // A new reading round starts from the list, so the article and key of the previous one are
    // forgotten.
    CurrentArticle = -1;
    ItemKey.clear();
    return true;
  }
  ShowMessageBox(Gbk("您必须先选择想要浏览的文章！"), mtError, mbOK);
  return false;
}

void TReaderPages::pcViewerChange() {
  Window.Index->UpdateStepCaptions();
  const int page = Window.pcViewer->currentIndex();
  // A selection does not survive a change of page.
  if (TTORVAViewor* viewer = CurrentViewer()) viewer->SetSelectionRect({});
  const bool readerPage = page >= 1 && page <= ItemKindCount;
  const bool viewerPage = ViewerPageShown();
  Window.miSetBookmark->setEnabled(readerPage);
  Window.miPreview->setEnabled(readerPage);
  // The last reader page shows page images, which contain no tables to scale, so the table menus
  // stop one page earlier than readerPage does.
  for (QMenu* menu : {Window.miYXTable, Window.miWXTable}) menu->menuAction()->setEnabled(page >= 1 && page < ItemKindCount);
  for (QMenu* menu : {Window.miPicture, Window.pmiPicture, Window.miViewerState, Window.miAutoScroll}) menu->menuAction()->setEnabled(viewerPage);
  Window.btnAutoScroll->setEnabled(viewerPage);
  Window.btnArticles->setEnabled(page == ItemKindCount && !Window.pmArticles->actions().isEmpty());
  // With auto-hiding, the index column goes while an item is read and comes back with the list.
  if (SystemParam.AutoHideIndex && ((page == 0 && !Window.PartOn(wpIndexColumn)) || (readerPage && Window.PartOn(wpIndexColumn))))
    Window.miIndexColumnClick();
  // Auto-reading ends with every accepted change of page, since it belongs to the viewer that was
  // showing.
  if (SpeedItem[0]) miStopScrollClick();
  if (page == 0 && Window.Index->CurrentIndexNode && Window.List->ListRows.Count > 0) {
    // The reader pages step over unticked rows, the list over none: its steps are its own.
    Window.Index->UpdateArticleSteps();
    Window.List->sgListViewTopLeftChanged();
    if (SystemParam.ListStyle == 1 && Window.Index->CurrentTreeNode) Window.Index->AddHistoryEntry();
  }
}

bool TReaderPages::ViewerPageShown() const {
  const int page = Window.pcViewer->currentIndex();
  // The page-image tab counts as a viewer page unless PdfPageImages is 1, so picture and
  // auto-reading commands are off for it in that setting.
  return (page >= 1 && page < ItemKindCount) || (page == ItemKindCount && SystemParam.PdfPageImages != 1);
}

// ---- Item keys ----

std::string TReaderPages::ViewerItemKey(TTORVAViewor& viewer) {
  // The key is built with the reader of the item's own group; if that group cannot be made current
  // the key is empty.
  if (!SetCurrentGroup(viewer.GetItemRef().GroupId)) return {};
  TDataServer& reader = *CurrentDataServer();
  const TArticleState kind = viewer.ItemKind();
  if (const TArticleIndex* article = viewer.GetArticleIndex(); kind == asArticle && article)
    return ItemKeyOf(reader, article->RiQi, article->BanHao, article->TiaoHao, false);
  if (const TPictureIndex* picture = viewer.GetPictureIndex(); kind == asPicture && picture)
    return ItemKeyOf(reader, picture->RiQi, picture->BanHao, picture->TiaoHao, false);
  if (const TTableIndex* table = viewer.GetTableIndex(); kind == asTable && table)
    return ItemKeyOf(reader, table->RiQi, table->BanHao, table->TiaoHao, false);
  if (const TAdvertIndex* advert = viewer.GetAdvertIndex(); kind == asAdvert && advert)
    return ItemKeyOf(reader, advert->RiQi, advert->BanHao, advert->TiaoHao, false);
  // A page image matches none of the four kinds and so has no key here.
  return {};
}
