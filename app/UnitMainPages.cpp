// The reader pages around the viewers: the elements a hot zone opens and magnifies, the element
// scales, the reader tabs, the page index with the articles of the page, going to a page by its
// number, item keys and what the window lets go of when a stored search is freed.
#include "app/ReaderRules.h"
#include "app/UnitMain.h"
#include "app/ItemList.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "dataaccess/IndexFields.h"
#include "dataaccess/ItemKeys.h"
#include "dataaccess/MarkupText.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/ReaderCellHits.h"
#include "render/TabDraw.h"
#include "render/forms/PictureViewer.h"
#include "render/forms/Viewor.h"
#include "webout/forms/SelectFormatForm.h"
#include "foundation/SummaryItems.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <algorithm>
#include <cctype>

using platform::Gbk;
using platform::ToQString;

namespace {

// This cap applies to the visible caption only; in the page menu the untruncated title still goes
// into the status tip.
constexpr size_t kMenuCaptionLength = 100;

// The section of the shown content that a picture-or-table zone stands for: the zone names the
// picture's or table's number, and its section says which of the two it is.
const TSectionItem* ZoneSection(TTORVAViewor& viewer, int32_t number) {
  // The returned pointer leads into the viewer's own section lists, so it is good only until the
  // viewer loads other content. Null lists are skipped, and a number found in no picture or ruled
  // table gives null.
  for (TSectionList* list : viewer.GetContentSections()) {
    if (!list) continue;
    for (const TSectionItem& item : *list) {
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

// An index outside 0 to size - 1 gives null, so the mouse handlers test one pointer instead of
// checking the range themselves. The pointer leads into the viewer's zone list and must not be
// kept across a new display.
const TFocus* ZoneAt(TTORVAViewor& viewer, int zone) {
  const TFocusList& zones = viewer.GetFocusList();
  return zone >= 0 && zone < static_cast<int>(zones.size()) ? &zones[zone] : nullptr;
}

// Ctrl+Shift(+Alt) with "0".."9", then "A", "B", ... for the n-th item of an articles menu.
QKeySequence ArticleShortcut(int n, bool withAlt) {
  // For example n = 0 gives the key 0, n = 9 gives 9, n = 10 gives A and n = 12 gives C.
  const int key = n < 10 ? Qt::Key_0 + n : Qt::Key_A + (n - 10);
  Qt::KeyboardModifiers modifiers = Qt::ControlModifier | Qt::ShiftModifier;
  if (withAlt) modifiers |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

}  // namespace

namespace {

// Events that the reader pages and the list take for themselves: a double click on the go-to-page
// box or its label, and the list's context menu.
class TPagesEventHook : public QObject {
 public:
  explicit TPagesEventHook(TfrmMain* window) : QObject(window), window_(window) {}

  // A true result swallows the event and false lets the widget handle it as well. The double click
  // therefore still reaches the edit box or label after the page search has run, while the context
  // menu event ends here.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == window_->edtGotoPage || watched == window_->lblGotoPage)) {
      window_->edtGotoPageDblClick();
    } else if (event->type() == QEvent::ContextMenu && watched == window_->List->sgListView->viewport()) {
      auto* menu = static_cast<QContextMenuEvent*>(event);
      // The filter sits on the viewport, so the event's position is already in the coordinates
      // that indexAt expects.
      const QModelIndex cell = window_->List->sgListView->indexAt(menu->pos());
      if (cell.isValid()) {
        window_->List->ClickedCol = cell.column();
        // The grid's row count starts at 1 and the model's at 0, so model row 0 is stored as 1.
        // ShowPageTexts makes the reverse step when it turns a grid row into a model index.
        window_->List->ClickedRow = cell.row() + 1;
      }
      // The clicked cell has to be stored before this call, because pmThumbnailPopup works out the
      // list row from ClickedCol and ClickedRow.
      window_->ListContextMenu(menu->globalPos());
      return true;
    }
    return false;
  }

 private:
  TfrmMain* window_;
};

}  // namespace

// ---- Commands of the reader pages ----

void TfrmMain::ConnectElementCommands() {
  // The four names of a row stand in the order of the keys array and of the command numbers in
  // ElementScaleClick: enlarge, shrink, fixed width, actual size. The rows follow that method's
  // scale order. A changed order must be changed in all three places.
  struct TElementMenu {
    const char* Names[4];
    Qt::KeyboardModifier Modifier;
  };
  const TElementMenu menus[] = {
      {{"miPictureZoomIn", "miPictureZoomOut", "miPictureWidth", "miPictureActualSize"}, Qt::ShiftModifier},
      {{"miYXZoomIn", "miYXZoomOut", "miYXWidth", "miYXActualSize"}, Qt::ControlModifier},
      {{"miWXZoomIn", "miWXZoomOut", "miWXWidth", "miWXActualSize"}, Qt::AltModifier},
  };
  // With the modifiers above, Shift+F7 enlarges pictures, Ctrl+F8 shrinks ruled tables and Alt+F9
  // sets text tables to actual size. F12 without a modifier remains for miTransparent.
  const Qt::Key keys[] = {Qt::Key_F7, Qt::Key_F8, Qt::Key_F12, Qt::Key_F9};
  // The menu bar's items carry the short cuts; the context menu's twins ("pmi...") act alike.
  for (int element = 0; element < 3; ++element)
    for (int command = 0; command < 4; ++command) {
      const QString name = QString::fromLatin1(menus[element].Names[command]);
      // An action that findChild does not find is passed over, so a missing menu item loses its
      // command without stopping the rest of the setup.
      if (auto* item = findChild<QAction*>(name))
        item->setShortcut(QKeySequence(QKeyCombination(menus[element].Modifier, keys[command])));
      for (const QString& twin : {name, QStringLiteral("p") + name})
        if (auto* item = findChild<QAction*>(twin))
          connect(item, &QAction::triggered, this, [this, element, command] { ElementScaleClick(element, command); });
    }
  miTransparent->setShortcut(QKeySequence(Qt::Key_F12));
  for (QAction* item : {miTransparent, pmiTransparent})
    connect(item, &QAction::triggered, this, &TfrmMain::pmiTransparentClick);
  miPureText->setShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key_Q)));
  for (QAction* item : {miPureText, miFormatFile, pmiPureText, pmiFormatFile})
    connect(item, &QAction::triggered, this, &TfrmMain::miFormatSectionClick);
  ShowFormatSectionChecks();

  // The tab widget's signal tells only the new index, so the page being left has to be remembered
  // here from the start.
  pageBeforeChange_ = pcViewer->currentIndex();
  // The signal comes when the tab has already changed, so a refusal by pcViewerChanging has to put
  // the old tab back. While displaying_ is set the program itself is changing the tab: no check is
  // made and no item is opened, but the remembered page and the tools are still brought up to
  // date.
  connect(pcViewer, &QTabWidget::currentChanged, this, [this](int to) {
    const int from = pageBeforeChange_;
    if (!displaying_ && from != to && !pcViewerChanging(from, to)) {
      // Without the blocker, going back would raise the same signal again and run this handler
      // inside itself. pageBeforeChange_ is left alone, since the page has not changed in the end.
      const QSignalBlocker quiet(pcViewer);
      pcViewer->setCurrentIndex(from);
      ShowPageTools();
      return;
    }
    pageBeforeChange_ = to;
    pcViewerChange();
    // Tab 0 is the list, so tab n stands for kind n - 1: tab 1 opens the kind with value 0.
    if (!displaying_ && to >= 1 && to <= ItemKindCount) tsKindShow(static_cast<TArticleState>(to - 1));
  });
  connect(btnArticles, &QToolButton::clicked, this, [this] { pcViewer->setCurrentWidget(tsArticle); });
  btnArticles->setMenu(pmArticles);
  connect(edtGotoPage, &QLineEdit::returnPressed, this, &TfrmMain::edtGotoPageDblClick);
  for (auto [name, command] : {std::pair{"pmiSelectAllRows", &TItemList::pmiSelectAllClick},
                                std::pair{"pmiClearRows", &TItemList::pmiClearClick},
                                std::pair{"pmiInvertRows", &TItemList::pmiReverseClick}})
    if (auto* item = findChild<QAction*>(name)) connect(item, &QAction::triggered, List, command);
  connect(miSizeCount, &QAction::triggered, this, &TfrmMain::pmiSizeCountClick);
  if (auto* item = findChild<QAction*>("pmiSizeCount")) connect(item, &QAction::triggered, this, &TfrmMain::pmiSizeCountClick);
  auto* hook = new TPagesEventHook(this);
  // The viewport is watched, not the view, because a Qt scroll area receives its mouse and context
  // menu events there.
  for (QObject* watched : std::initializer_list<QObject*>{edtGotoPage, lblGotoPage, List->sgListView->viewport()})
    watched->installEventFilter(hook);
  connect(miHistory, &QAction::triggered, this, &TfrmMain::miHistoryClick);
  connect(miEditBookmark, &QAction::triggered, this, &TfrmMain::miEditBookmarkClick);
  connect(miSaveBookmark, &QAction::triggered, this, &TfrmMain::miSaveBookmarkClick);
  connect(miReadBookmark, &QAction::triggered, this, &TfrmMain::miReadBookmarkClick);

  // The listener is how ForgetSearch gets called when a stored search is freed. It holds the
  // window's pointer, so its registration is taken back when the window object is destroyed.
  const int listener = AddSearchFreedListener([this](const TSearchList* search) { ForgetSearch(search); });
  connect(this, &QObject::destroyed, [listener] { RemoveSearchFreedListener(listener); });
}

// Changes one of the three element scales in SystemParam and lays the current viewer out again.
// Commands 0 and 1 step the scale, 2 switches the fixed width on or off, and other values set the
// actual size. For example element 1 with command 1 moves LineTableScale one step down.
void TfrmMain::ElementScaleClick(int element, int command) {
  float* scales[] = {&SystemParam.PictureScale, &SystemParam.LineTableScale, &SystemParam.TextTableScale};
  const std::array<QAction*, 2> marks[] = {{miPictureWidth, pmiPictureWidth},
                                           {miYXWidth, pmiYXWidth},
                                           {miWXWidth, pmiWXWidth}};
  // This test must stay ahead of the two indexed reads, as both arrays have just three entries.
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
  // A negative scale stands for the fixed width, so the sign alone decides the check marks. They
  // are set after each command, because stepping or actual size can also end the fixed width.
  for (QAction* mark : marks[element]) mark->setChecked(scale < 0);
  if (TTORVAViewor* viewer = CurrentViewer()) viewer->Relayout();
}

void TfrmMain::pmiTransparentClick() {
  SystemParam.Transparent = SystemParam.Transparent ? 0 : 1;
  // Both actions are set from the stored value, so the menu bar and the context menu agree
  // whichever was used. setChecked does not emit triggered, so this slot is not entered again.
  for (QAction* item : {miTransparent, pmiTransparent}) item->setChecked(SystemParam.Transparent != 0);
  if (TTORVAViewor* viewer = CurrentViewer()) viewer->Relayout();
}

// One choice of 纯文本 or 格式文件 turns the order round once.
void TfrmMain::miFormatSectionClick() {
  // Four actions share this slot, and it does not look at which was chosen: picking the one
  // already checked turns the order round too.
  SystemParam.FormatTextFirst = SystemParam.FormatTextFirst ? 0 : 1;
  ShowFormatSectionChecks();
  if (TTORVAViewor* viewer = CurrentViewer()) viewer->Relayout();
}

void TfrmMain::ShowFormatSectionChecks() {
  // The two pairs are set from opposite tests of one value, so exactly one of them is checked:
  // FormatTextFirst 1 marks miPureText and its twin, 0 marks miFormatFile and its twin.
  for (QAction* item : {miPureText, pmiPureText}) item->setChecked(SystemParam.FormatTextFirst != 0);
  for (QAction* item : {miFormatFile, pmiFormatFile}) item->setChecked(SystemParam.FormatTextFirst == 0);
}

// ---- Zones: the picture viewer and the magnifier ----

// A picture opens in the picture viewer; a ruled table with its stored data in table mode.
void TfrmMain::OpenZoneElement(int32_t number) {
  // The reader is taken as it stands, without choosing a group, so the caller must have made the
  // item's group current first, as ViewerFocusDblClick does.
  TTORVAViewor* viewer = CurrentViewer();
  if (!viewer || !OnShowPictureViewer) return;
  const TSectionItem* section = ZoneSection(*viewer, number);
  TDataServer* reader = CurrentDataServer();
  if (!section || !reader) return;
  TGaiYaoSections values;
  if (section->Kind == skPicture) {
    TPictureIndex record;
    QImage image;
    // The fields and the image are both needed: the record gives the title its key and sequence,
    // and a null image would leave nothing to show.
    if (!reader->LoadPictureFields(number, &record, &values, nullptr) || !reader->GetPictureImage(number, image) ||
        image.isNull())
      return;
    // The window gets the address of a local variable for the field values, so a handler may use
    // it during the call but must not keep it.
    OnShowPictureViewer(0, image, {},
                        ItemKeyOf(*reader, record.RiQi, record.BanHao, record.TiaoHao, true) +
                            ElementKeySuffix(asPicture, record.Sequence),
                        &values);
  } else {
    TTableIndex record;
    TByteList data;
    // Stored data of 17 bytes or fewer opens no window.
    if (!reader->LoadTableFields(number, &record, &values, nullptr) || !reader->GetTableData(number, data) ||
        data.size() <= 17)
      return;
    OnShowPictureViewer(1, {}, data,
                        ItemKeyOf(*reader, record.RiQi, record.BanHao, record.TiaoHao, true) +
                            ElementKeySuffix(asTable, record.Sequence),
                        &values);
  }
}

// A picture shown smaller than it is, or a ruled table drawn below its own size, gets the
// magnifier while the mouse is over it.
void TfrmMain::ViewerFocusMouseEnter(TTORVAViewor& viewer, int zone) {
  const TFocus* focus = ZoneAt(viewer, zone);
  // Only zones of kind 1, the pictures and ruled tables, are magnified, and only while ZoomPicture
  // is on.
  if (!SystemParam.ZoomPicture || !focus || focus->Kind != 1) return;
  const TSectionItem* section = ZoneSection(viewer, focus->Number);
  if (!section || !SetCurrentGroup(viewer.GetItemRef().GroupId)) return;
  TDataServer* reader = CurrentDataServer();
  const int zoneWidth = focus->Right - focus->Left;
  const int zoneHeight = focus->Bottom - focus->Top;
  // The zone's width and height are divisors further down, so an empty zone has to stop here.
  if (!reader || zoneWidth <= 0 || zoneHeight <= 0) return;
  QImage picture;
  if (const auto* shown = section->Record<TPictureSection>()) {
    // A picture is loaded only when its zone is narrower than the stored picture: a zone of 400
    // for a stored width of 1200 loads it, a zone of 1200 does not. Otherwise the image stays null
    // and no magnifier appears.
    if (zoneWidth < shown->StoredWidth) reader->GetPictureImage(focus->Number, picture);
  } else if (const auto* table = section->Record<TLineTableSection>(); table && table->Scale < 9) {
    TByteList data;
    // Drawing may have touched the image before it failed, so the image is reset and the null test
    // below catches the failure too.
    if (reader->GetTableData(focus->Number, data) &&
        !DrawTableToBitmap(picture, ReaderCellHitFinder(table->SearchList, table->ItemNumber), data, nullptr))
      picture = QImage();
  }
  if (picture.isNull()) return;
  auto* magnifier = static_cast<TZoomPicture*>(Magnifier);
  // One magnifier serves one zone after another: it is made on first need as a child of the window
  // and reused until ViewerFocusMouseout deletes it.
  if (!magnifier) {
    magnifier = new TZoomPicture(this);
    Magnifier = magnifier;
  }
  magnifier->SetPicture(picture);
  // These are picture pixels for one pixel of the zone: a picture 1200 wide in a zone 400 wide
  // gives ScaleX 3. The two directions are worked out apart, as the zone need not have the
  // picture's proportions.
  magnifier->ScaleX = double(picture.width()) / zoneWidth;
  magnifier->ScaleY = double(picture.height()) / zoneHeight;
  magnifier->show();
  magnifier->raise();
}

void TfrmMain::ViewerFocusMouseMove(TTORVAViewor& viewer, int zone, int x, int y) {
  const TFocus* focus = ZoneAt(viewer, zone);
  auto* magnifier = static_cast<TZoomPicture*>(Magnifier);
  if (!magnifier || !focus) return;
  // The magnifier is a child of the main window while x and y belong to the viewer, so the point
  // goes through screen coordinates into the window's. The zone's corner is taken off separately
  // to get the place within the picture.
  const QPoint place = mapFromGlobal(viewer.ViewerToScreen(QPoint(x, y)));
  magnifier->ZoomAt(x - focus->Left, y - focus->Top, place.x(), place.y());
}

void TfrmMain::ViewerFocusMouseout() {
  // Deleting null is allowed, so leaving a zone that never got a magnifier is fine. The pointer
  // must be cleared at once, since ViewerFocusMouseEnter and ViewerFocusMouseMove decide by it.
  delete Magnifier;
  Magnifier = nullptr;
}

// ---- The reader tabs ----

void TfrmMain::tsKindShow(TArticleState kind) {
  TKindView* view = KindView(kind);
  if (!view) return;
  // The view's item is put aside before the kind is switched and a list cell selected, and written
  // back before ShowItem. The item opened is thus the one the view held on entry, whatever those
  // steps do to the view.
  const int32_t group = view->GroupId;
  const int32_t item = view->ItemNo;
  if (CurrentKind() != kind) {
    LeaveTreeNode();
    SwitchKind(kind);
  }
  ShowTextScale();
  if ((kind == asArticle || kind == asAdvert) && List->ValidRow(view->ListRow) && List->ListRows.Rows[view->ListRow].Shown &&
      List->ListRows.Rows[view->ListRow].Checked) {
    for (QAction* action : {miSaveAs, pmiBatchCopy, miPreview, miAutoScroll->menuAction()}) action->setEnabled(true);
    btnPrint->setEnabled(true);
    btnAutoScroll->setEnabled(true);
    const auto [column, gridRow] = List->ListModel->Geometry().RowToCell(view->ListRow);
    SelectListCell(column, gridRow);
  }
  view->GroupId = group;
  view->ItemNo = item;
  // ShowItem leads to MakeKindPageCurrent, which sets the tab. The flag keeps the tab handler from
  // calling this method again for that change.
  displaying_ = true;
  if (view->ShowItem) view->ShowItem();
  displaying_ = false;
}

// Leaving the list to read needs a node and, unless every row is read, a checked row.
bool TfrmMain::pcViewerChanging(int from, int to) {
  // Only the step from the list to another page is checked; changes between reader pages and back
  // to the list pass.
  if (from != 0 || to == 0) return true;
  if (!CurrentIndexNode) return false;
  if (List->CheckedCount > 0 || SystemParam.ReadAllItems == 1) {
    // Leaving the list forgets the article read before, so the next page does not open at the area
    // of an old article. ShowKindItem fills both values again.
    CurrentArticle = -1;
    ItemKey.clear();
    return true;
  }
  ShowMessageBox(Gbk("您必须先选择想要浏览的文章！"), mtError, mbOK);
  return false;
}

void TfrmMain::pcViewerChange() {
  UpdateStepCaptions();
  const int page = pcViewer->currentIndex();
  // An empty rectangle drops the selection in the viewer that is now current, so no old selection
  // remains behind a page change.
  if (TTORVAViewor* viewer = CurrentViewer()) viewer->SetSelectionRect({});
  const bool readerPage = page >= 1 && page <= ItemKindCount;
  const bool viewerPage = ViewerPageShown();
  miSetBookmark->setEnabled(readerPage);
  miPreview->setEnabled(readerPage);
  // The table menus leave out the last reader tab, hence "less than" here where readerPage allows
  // equality.
  for (QMenu* menu : {miYXTable, miWXTable}) menu->menuAction()->setEnabled(page >= 1 && page < ItemKindCount);
  for (QMenu* menu : {miPicture, pmiPicture, miViewerState, miAutoScroll}) menu->menuAction()->setEnabled(viewerPage);
  btnAutoScroll->setEnabled(viewerPage);
  btnArticles->setEnabled(page == ItemKindCount && !pmArticles->actions().isEmpty());
  // With auto-hiding, the index column goes while an item is read and comes back with the list.
  if (SystemParam.AutoHideIndex && ((page == 0 && !PartOn(wpIndexColumn)) || (readerPage && PartOn(wpIndexColumn))))
    miIndexColumnClick();
  // SpeedItem[0] is set exactly while a reading speed is chosen, so auto-reading ends with a
  // change of page.
  if (SpeedItem[0]) miStopScrollClick();
  if (page == 0 && CurrentIndexNode && List->ListRows.Count > 0) {
    List->sgListViewTopLeftChanged();
    if (SystemParam.ListStyle == 1 && CurrentTreeNode) AddHistoryEntry();
  }
}

void TfrmMain::ArticlesInPageMenu(const TIntegerList& articles) {
  // The button follows the menu's real content, not the list passed in: when none of the articles
  // can be loaded the menu stays empty and the button goes grey.
  FillArticlesMenu(pmArticles, articles, true);
  btnArticles->setEnabled(!pmArticles->actions().isEmpty());
}

// One item per article of the current group whose fields load, captioned by its title; the page's
// menu gives the title as hint too and its short cuts take Alt as well.
void TfrmMain::FillArticlesMenu(QMenu* menu, const TIntegerList& articles, bool pageMenu) {
  // Clearing deletes the actions the menu owns, and their connections go with them, so the
  // pointers captured below do not outlive their actions.
  menu->clear();
  TDataServer* reader = CurrentDataServer();
  for (int32_t article : articles) {
    TGaiYaoSections texts;
    // An article that fails to load gets no item and uses up no short cut, since the number is
    // taken from the items already in the menu.
    if (!reader || !reader->LoadArticleFields(article, nullptr, &texts)) continue;
    // The item numbers of the summary count from 1 and the vector from 0, hence the - 1.
    const std::string title = StripMarkup(JoinFieldValues(gyBiaoTi, texts[gyBiaoTi - 1], nullptr));
    auto* item = new QAction(ShownInScript(TruncateText(title, kMenuCaptionLength, "...")), menu);
    // The article number travels in the action's data, where miThumbnailArticleClick reads it
    // back.
    item->setData(article);
    if (pageMenu) item->setStatusTip(ShownInScript(title));
    item->setShortcut(ArticleShortcut(static_cast<int>(menu->actions().size()), pageMenu));
    connect(item, &QAction::triggered, this, [this, item] { miThumbnailArticleClick(item); });
    menu->addAction(item);
  }
}

// The thumbnail grid's popup: the articles of the picture, table or page under the mouse.
void TfrmMain::pmThumbnailPopup() {
  // Clearing comes first, so each early return leaves an empty menu, which ListContextMenu takes
  // as a sign to show none.
  pmThumbnail->clear();
  const int row = List->ListModel->Geometry().CellToRow(List->ClickedCol, List->ClickedRow);
  if (!List->ValidRow(row) || !SetCurrentGroup(List->ListRows.Rows[row].GroupId)) return;
  TDataServer* reader = CurrentDataServer();
  const int32_t item = List->ListRows.Rows[row].ItemNo;
  TIntegerList articles;
  if (List->ListRows.Kind == asPicture) {
    TPictureIndex record;
    if (reader->LoadPictureFields(item, &record, nullptr, nullptr)) articles = LinkedItemsOf(record)[asArticle];
  } else if (List->ListRows.Kind == asTable) {
    TTableIndex record;
    if (reader->LoadTableFields(item, &record, nullptr, nullptr)) articles = LinkedItemsOf(record)[asArticle];
  } else if (List->ListRows.Kind == asFormat) {
    TFormatIndex record;
    if (reader->LoadFormatFields(item, &record, nullptr)) articles = record.RelatedArticles;
  }
  FillArticlesMenu(pmThumbnail, articles, false);
}

void TfrmMain::ListContextMenu(const QPoint& globalPosition) {
  if (List->ThumbnailKind()) {
    pmThumbnailPopup();
    if (!pmThumbnail->actions().isEmpty()) pmThumbnail->exec(globalPosition);
  } else {
    pmList->exec(globalPosition);
  }
}

void TfrmMain::miThumbnailArticleClick(QAction* item) {
  // The menu carries no group, only the article number, so the group comes from the view of the
  // current kind.
  const int32_t group = KindView(CurrentKind())->GroupId;
  const int32_t article = item->data().toInt();
  OpenKindItem(asArticle, group, article, NodeHitCount(asArticle, group, article));
}

// The texts of the page tools for the page shown, and its cell in the list of page images.
void TfrmMain::ShowPageTexts() {
  TKindView* view = KindView(asFormat);
  // The viewer's loaded record is the source here, so the page must have been shown or loaded
  // before this runs; ShowPageImageItem keeps that order.
  const TFormatIndex* page = view->Viewer ? view->Viewer->GetFormatIndex() : nullptr;
  if (!page || !SetCurrentGroup(view->GroupId)) return;
  TDataServer* reader = CurrentDataServer();
  lblGotoPage->setText(ShownInScript(Gbk("第        ") + ItemKindTable[asFormat].Measure));
  ArticlesInPageMenu(page->RelatedArticles);
  const QString hint = ShownInScript(Gbk("转到指定的") + StripMarkup(SummaryItemCaption(gyBanHao, asFormat)));
  edtGotoPage->setToolTip(hint);
  lblGotoPage->setToolTip(hint);
  // The box shows the first of the page's numbers in its readable form and is emptied when the
  // record has none.
  edtGotoPage->setText(page->BanHao.empty() ? QString() : ToQString(reader->NumberToKey(page->BanHao.front())));
  // The cell is looked up only while the list holds page images; rows of another kind could carry
  // the same numbers by chance.
  if (List->ListRows.Kind != asFormat) return;
  for (int row = 0; row < List->ListRows.Count; ++row)
    if (List->ListRows.Rows[row].GroupId == view->GroupId && List->ListRows.Rows[row].ItemNo == view->ItemNo) {
      const auto [column, gridRow] = List->ListModel->Geometry().RowToCell(row);
      // The current cell is moved with the selection model's signals held back, so following the
      // shown page does not act as a click in the list.
      const QSignalBlocker quiet(List->sgListView->selectionModel());
      List->sgListView->setCurrentIndex(List->ListModel->index(gridRow - 1, column));
      break;
    }
}

// Finds the page images in the list that carry the typed number, lets the user choose if there are
// several, and opens the one chosen. It serves the Return key as well as the double click.
void TfrmMain::edtGotoPageDblClick() {
  const std::string typed = platform::FromQString(edtGotoPage->text());
  int position = 1;
  const TKeyParser parse = GetKeyParser(gyBanHao);
  // Without a parser the number is 0, which skips the search and ends in the "not found" message,
  // as does text that parses to no positive number.
  const int32_t number = parse ? parse(typed, position) : 0;
  std::vector<std::string> texts;
  std::vector<int> rows;
  int current = -1;
  const TKindView* view = KindView(asFormat);
  if (number > 0 && List->ListRows.Kind == asFormat) {
    for (int row = 0; row < List->ListRows.Count; ++row) {
      const TRowInformation& information = List->ListRows.Rows[row];
      // The number index is asked first, so the page's record is loaded only for rows that carry
      // the number.
      const TIntegerList* numbered = NumberedItems(gyBanHao, number, information.GroupId, asFormat);
      if (!numbered || std::find(numbered->begin(), numbered->end(), information.ItemNo) == numbered->end()) continue;
      TFormatIndex page;
      if (!SetCurrentGroup(information.GroupId) ||
          !CurrentDataServer()->LoadFormatFields(information.ItemNo, &page, nullptr))
        continue;
      // This is a place among the matches, not a list row. If rows 4, 9 and 15 match and the open
      // page is row 9, current becomes 1.
      if (information.GroupId == view->GroupId && information.ItemNo == view->ItemNo) current = static_cast<int>(rows.size());
      // texts and rows grow together, so the index chosen from the texts also picks the list row.
      texts.push_back(CurrentDataServer()->FormatDate(page.RiQi) + CurrentDataServer()->GetListValueName(gyBanHao, number));
      rows.push_back(row);
    }
  }
  if (rows.empty()) {
    ShowMessageBox(Gbk("在当前目录中没有找到") + StripMarkup(SummaryItemCaption(gyBanHao, asFormat)) + Gbk("为") +
                       typed + Gbk("的版图。"),
                   mtError, mbOK);
    return;
  }
  int chosen = 0;
  if (rows.size() > 1) {
    chosen = OnSelectPageImage ? OnSelectPageImage(texts, current) : SelectPageImage(texts, current);
  }
  // A choice outside the matches ends the command without a message, and choosing the page already
  // open does not load it again. With matches 4, 9 and 15, choice 2 goes on to row 15.
  if (chosen < 0 || chosen >= static_cast<int>(rows.size()) || chosen == current) return;
  const TRowInformation& information = List->ListRows.Rows[rows[chosen]];
  TKindView* pageView = KindView(asFormat);
  pageView->GroupId = information.GroupId;
  pageView->ItemNo = information.ItemNo;
  ShowPageImageItem();
}

// ---- Item keys ----

std::string TfrmMain::ViewerItemKey(TTORVAViewor& viewer) {
  // The viewer's group becomes the current one and stays so after the return. When that fails the
  // key is empty, as it is for page images and for a viewer with no record.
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
  return {};
}

// The browser's PDF viewer takes no calls from the program, and reads the place in an address only
// when it opens a document: the page comes again from the local server, with the place after it.
void TfrmMain::LocateArticleInPDFormat() {
  const TTORVAViewor* viewer = KindView(asFormat)->Viewer;
  const TFormatIndex* page = viewer ? viewer->GetFormatIndex() : nullptr;
  // This needs a browser that has already loaded something and a name for the exported page;
  // otherwise there is no document to place.
  if (!pageBrowser_ || !page || pageBrowser_->url().isEmpty() || ItemFileName.empty()) return;
  const std::string fragment = PdfLocationFragment(*page, CurrentArticle, ItemKey);
  if (fragment.empty()) return;
  std::string host;
  StartLocalServer(*KindViewer(asFormat), host);
  // The host text already ends in a slash. The file was written with the ending .PDF, and
  // ServeLocalRequest finds it under .pdf because it compares names without regard to case.
  pageBrowser_->load(QUrl(ToQString(host + ItemFileName + ".pdf#" + fragment)));
}

// ---- The size count ----

// The count runs over the checked rows when only those are read (ReadAllItems 0) and over every
// item of the node otherwise, the meaning the step commands and the settings give the setting.
void TfrmMain::pmiSizeCountClick() {
  const TArticleState kind = List->ListRows.Kind;
  TItemIndexList items;
  List->CollectListItems(SystemParam.ReadAllItems == 0, items);
  int32_t total = 0, count = 0;
  // A result other than 1 from the job shows nothing, so unfinished totals are not reported. A
  // node without items of this kind does not start the job.
  if (items.Totals[kind] <= 0 || !OnRunSizeJob || OnRunSizeJob(kind, items, total, count) != 1) return;
  ShowMessageBox(FormatString(Gbk("统计结果：\r\n\r\n类别：%s\r\n数量：%d%s\r\n字数：%d字"),
                              {ItemKindTable[kind].Name, int64_t{count}, ItemKindTable[kind].Measure, int64_t{total}}),
                 mtInformation, mbOK);
}

// ---- Stored searches that go away ----

void TfrmMain::ForgetSearch(const TSearchList* search) {
  if (!search) return;
  // The search is compared by address only and not read, so this works whatever state the object
  // is in while it is being freed.
  if (ShownSearchList == search) ShownSearchList = nullptr;
  for (TKindView& view : KindViews)
    if (view.Viewer) view.Viewer->ForgetSearch(search);
  if (CurrentIndexNode && CurrentIndexNode->Search.get() == search) {
    // The shown node loses its search, so the window lets go of the node and empties the list as
    // well. The grid is configured after the rows are cleared, so that it is built from the empty
    // list.
    CurrentIndexNode = nullptr;
    CurrentTreeNode = nullptr;
    List->ListRows.Rows.clear();
    List->ListRows.Count = 0;
    List->ConfigureListGrid();
  }
}
