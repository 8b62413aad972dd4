// Creation of the reading window from the global state, the edition's switches and the panes that
// can be hidden.
#include "app/SearchServices.h"
#include "app/UnitMain.h"
#include "app/IndexColumn.h"
#include "app/ReaderPages.h"
#include "app/ItemList.h"
#include "app/PageIndex.h"
#include "app/BrandColumn.h"
#include "app/SearchPanel.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/StartupConfig.h"
#include "dataaccess/forms/FormSkin.h"
#include "dataaccess/forms/IndexTreeView.h"
#include "foundation/ParamFiles.h"
#include "foundation/StructureSettings.h"
#include "foundation/ToolsDates.h"
#include "foundation/WinShell.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/HelpTopics.h"
#include "render/forms/Viewor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVariant>

using platform::FormText;

using platform::Gbk;
using platform::ToQString;

namespace {

// Feature bits that a main window removed because its kinds had no data; the next window puts them
// back, so that each starts from the edition's full set.
TBitSet40 RemovedFeatures;

// Writes both flags from one value, so passing true also re-enables an item that something else
// had disabled.
void ShowAndEnable(QAction* item, bool on) {
  item->setVisible(on);
  item->setEnabled(on);
}

// Order in which HideMissingKinds examines the kinds.
constexpr std::array<TArticleState, ItemKindCount> kAvailabilityOrder = {asArticle, asFormat, asPicture, asTable,
                                                                         asAdvert};

}  // namespace

// Negative kinds keep their sign under %, so -1 gives none, while 130 gives record 2 and 133 gives
// 5, which is past the last kind. The pointer leads into the window's own array; FillKindViews
// resets the records in place.
TKindView* TfrmMain::KindView(int kind) {
  const int index = kind % 128;
  return index >= 0 && index < ItemKindCount ? &KindViews[index] : nullptr;
}

// A page that is not in the tab widget has index -1 and is ignored.
void TfrmMain::ShowViewerTab(QWidget* page, bool shown) {
  const int index = pcViewer->indexOf(page);
  // A tab bar hidden with its window lays its tabs out again when shown, unless a call that
  // changes nothing comes between: it forgets the pending layout and leaves a gap where a tab was.
  if (index >= 0 && pcViewer->isTabVisible(index) != shown) pcViewer->setTabVisible(index, shown);
}

bool TfrmMain::PartOn(int bit) const { return (SystemParam.WindowParts >> bit) & 1; }

// Flips the bit in the settings only; nothing on screen changes until a command applies it. The
// cast limits the mask to bits 0 to 7.
void TfrmMain::TogglePart(int bit) { SystemParam.WindowParts ^= static_cast<uint8_t>(1u << bit); }

// The order matters: hidden buttons must be settled before the panel is bound (14), the kinds'
// records must exist before the trees are filled (16, 18), the removed features must be back
// before the trees test them (17), and the trees must be filled before missing kinds are judged by
// them (21).
void TfrmMain::FormCreate() {
  // 1. The music menus are built by the commands; nothing is shown yet.
  FirstShowPending = true;
  ItemFileName.clear();

  // 2. Help.
  for (QAction* item : {miTopic, miShowHelp}) ShowAndEnable(item, HelpDataPresent);
  // BindPanelButton later finds btnHelp hidden and takes its show item out of the menu, so this
  // has to come before step 14.
  for (QWidget* control : std::initializer_list<QWidget*>{btnHelp, Search->btnNoteHelp}) {
    control->setVisible(HelpDataPresent);
    control->setEnabled(HelpDataPresent);
  }

  // 3. List caption and today's date.
  pcViewer->setTabText(0, ToQString(CatalogueCaption));
  Brand->ShowTodaysDate();

  // 4. Without 返回 the program ends from here.
  if (!EditionFeatures.Contains(efReturn)) {
    btnExit->setText(FormText("退出"));
    miExit->setText(FormText("&X退出"));
    miShowExit->setText(FormText("&X退出"));
  }

  // 5. Every viewer draws at screen scale from its own drawing pass. The rights notice.
  if (EditionFeatures.Contains(efRights)) StatusPanels[4]->setText(ToQString(RightsText));

  // 6. The first four panes, each through its command.
  TogglePart(wpControlPanel);
  // The command toggles the bit itself, so the toggle before it cancels out: a stored 1 becomes 0,
  // then 1 again, and the pane is applied as stored. With only one of the two calls, each start
  // would reverse the user's choice. At this moment a new window has no bound buttons, so the
  // control panel stays hidden until step 14.
  miToolColumnClick();
  TogglePart(wpIndexColumn);
  miIndexColumnClick();
  TogglePart(wpBrandColumn);
  miAdvertColumnClick();
  TogglePart(wpSearchConditions);
  miSearchColumnClick();

  // 7. The about box when the edition gives its size and the program carries it.
  const bool about = AboutPlacement.Width > 0 && AboutPlacement.Height > 0 &&
                     (ResourceExists("ABOUT", "BIN") || GraphicFromResource("ABOUT") != nullptr);
  ShowAndEnable(miAbout, about);

  // 8. Skin; the panels take the window's colour.
  ApplySkin(this);
  for (QWidget* panel : {Brand->pnlAdvertColumn, static_cast<QWidget*>(Search->pnlSearchCtrls), pnlDescription, pnlFormatTools,
                         pnlTextTools, pnlListTools, pnlListView, pnlArticle, pnlPicture, pnlFormat, pnlAdvert,
                         pnlTable}) {
    // A child widget paints no background of its own unless auto fill is on, so the role set next
    // would have no visible effect without it.
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Window);
  }

  // 9. Hints go to the status bar; the title is the product's.
  qApp->installEventFilter(this);
  setWindowTitle(ToQString(ProductTitle));

  // 10. Check marks from the settings.
  miWXWidth->setChecked(SystemParam.TextTableScale < 0);
  // The sign of a stored scale serves as a flag: -100 ticks the width item, 100 does not. The menu
  // bar and the popup menu have separate actions, so each state is set twice.
  pmiWXWidth->setChecked(SystemParam.TextTableScale < 0);
  miYXWidth->setChecked(SystemParam.LineTableScale < 0);
  pmiYXWidth->setChecked(SystemParam.LineTableScale < 0);
  miPictureWidth->setChecked(SystemParam.PictureScale < 0);
  pmiPictureWidth->setChecked(SystemParam.PictureScale < 0);
  miTransparent->setChecked(SystemParam.Transparent != 0);
  pmiTransparent->setChecked(SystemParam.Transparent != 0);
  miPureText->setChecked(SystemParam.FormatTextFirst != 0);
  // Complement of the line above, so exactly one of the two text-format items is ticked.
  miFormatFile->setChecked(SystemParam.FormatTextFirst == 0);
  // Also read by BindPanelButton: hidden here, the button loses its show item in step 14.
  btnFullScreen->setVisible(EditionFeatures.Contains(efFullScreen));

  // 11. Selection mode and script.
  if (SystemParam.TextSelectMode == 1) {
    // The button of the active mode is disabled, since pressing it would change nothing. A mode
    // other than 0 or 1 leaves both buttons as they are.
    miTextSelect->setChecked(true);
    btnTextSelect->setEnabled(false);
  } else if (SystemParam.TextSelectMode == 0) {
    // Outside text selection there is nothing for this item to act on. ApplyEditionFeatures
    // changes only its visibility, so this disabled state survives it.
    miSelectAll->setEnabled(false);
    miViewerMove->setChecked(true);
    btnViewerMove->setEnabled(false);
  }
  // Goes through the same routine as a click, which redraws the list, the viewers and the page
  // index; those panes must therefore exist before FormCreate runs.
  if (SystemParam.ChineseScript == csSimplified) btnJianTiFontClick();
  else if (SystemParam.ChineseScript == csTraditional) btnFanTiFontClick();

  // 12. Bookmark menus and the search panel's value lists are filled by navigation and the search
  // panel when they take over the window.

  // 13. The list and the page browser keep the settings' edges.
  for (QWidget* panel : {pnlListView, pnlFormat})
    panel->layout()->setContentsMargins(SystemParam.HorzEdge, SystemParam.VertEdge, SystemParam.HorzEdge,
                                        SystemParam.VertEdge);

  // 14. The control panel.
  const std::array<QToolButton*, PanelButtonCount> buttons = {
      btnBackward,   btnForward,    btnFirstArticle, btnPrevArticle, btnNextArticle, btnLastArticle,
      btnSaveAs,     btnPrint,      btnStatistics,   btnSystemData,  btnBookmark,    btnSearch,
      btnAutoScroll, btnBackMusic,  btnParameters,   btnFullScreen,  btnHelp,        btnExit};
  // A button's position in the array is its bit in MainboardButtons and its index in ShowItems:
  // btnSystemData is element 9, so its mask is 512. Reordering the array would give stored
  // settings to the wrong buttons.
  for (int bit = 0; bit < PanelButtonCount; ++bit) BindPanelButton(ShowItems[bit], buttons[bit], bit);
  // Repeats the decision taken in step 6, now that PanelButtons is filled.
  UpdateControlPanel();
  miSaveBookmark->setEnabled(Bookmarks.Count() > 0);

  // 15. Stored searches and the scope list.
  Search->FillSearchScope();

  // 16. Views of the kinds.
  Index->ShownSearchList = nullptr;
  FillKindViews();

  // 17. What an earlier window removed comes back.
  for (int bit = 0; bit < 40; ++bit)
    if (RemovedFeatures.Contains(bit)) EditionFeatures.Include(bit);
  // Emptied so that HideMissingKinds records only what this window removes. A kind that had no
  // data last time but has some now thus gets its tree filled again.
  RemovedFeatures = TBitSet40{};

  // 18 to 20. Trees and per-kind captions.
  FillIndexTrees();

  // 21.
  HideMissingKinds();
  pcTreeList->setCurrentIndex(0);
  // Relies on HideMissingKinds having set SearchState to the first kind with data, as does the
  // date caption below.
  Search->BuildConditionPanel(Index->SearchState);
  Search->FillSearchCombos();
  const QString dateCaption =
      ToQString(SummaryItemCaption(DateTreeItem, Index->SearchState));
  // An empty caption keeps the designed titles.
  if (!dateCaption.isEmpty()) {
    miDateIndex->setTitle(dateCaption);
    pcTreeList->setTabText(pcTreeList->indexOf(tsDateList), dateCaption);
  }
  // Only the check mark needs restoring, so no double toggle is used here.
  miPopupAdvert->setChecked(PartOn(wpFloatingAdverts));
  // Works on the texts the controls hold at this moment, so it follows the captions set above,
  // which are in simplified characters.
  ConvertComponentTexts(this, csSimplified);
  ShowPageTools();
}

// Pairs each kind with its controls. All four arrays run in kind order: article, picture, table,
// advert, page image.
void TfrmMain::FillKindViews() {
  const std::array<QWidget*, ItemKindCount> pages = {tsArticle, tsPicture, tsTable, tsAdvert, tsFormat};
  const std::array<QWidget*, ItemKindCount> panels = {pnlArticle, pnlPicture, pnlTable, pnlAdvert, pnlFormat};
  const std::array<QTreeWidget*, ItemKindCount> dateTrees = {tvRiQiArticle, tvRiQiPicture, tvRiQiTable,
                                                            tvRiQiAdvert, tvRiQiFormat};
  const std::array<QTreeWidget*, ItemKindCount> columnTrees = {tvItemArticle, tvItemPicture, tvItemTable,
                                                              tvItemAdvert, tvItemFormat};
  for (int kind = 0; kind < ItemKindCount; ++kind) {
    TKindView& view = KindViews[kind];
    // Back to the defaults: no viewer, no display routine, and -1 for both the current item and
    // the list row.
    view = TKindView{};
    view.Page = pages[kind];
    view.Panel = panels[kind];
    view.DateTree = dateTrees[kind];
    view.ColumnTree = columnTrees[kind];
    view.DateMenuItem = miDateIndex->actions().at(kind);
    // Entry 0 of miBrowse belongs to no kind, hence the offset: tables, kind 2, are entry 2 of the
    // date menu but entry 3 here.
    view.BrowseMenuItem = miBrowse->actions().at(kind + 1);
  }
  // Has to follow the loop, whose reset would wipe the display routines set by the reader pages.
  Reader->ConnectReaderPages();
}

void TfrmMain::FillIndexTrees() {
  // 18.
  const std::string formatName = ItemKindTable[asFormat].Name;
  miFormatIndex->setText(ToQString(Gbk("&F") + formatName + Gbk("索引")));
  // Without a date tree every kind's tree stays unfilled, and HideMissingKinds then treats a kind
  // with an empty tree as missing.
  TIndexTreeNode* dates = CatalogueTreeOf(DateTreeItem);
  for (int kind = 0; kind < ItemKindCount; ++kind) {
    const auto state = static_cast<TArticleState>(kind);
    TKindView& view = KindViews[kind];
    if (dates && EditionFeatures.Contains(ItemKindTable[kind].FeatureBit))
      FillTreeNodes(state, dates, view.DateTree, nullptr, 0);
    const QString name = ToQString(ItemKindTable[kind].Name);
    // Tab 0 is the list, so the kinds start at tab 1.
    pcViewer->setTabText(kind + 1, name);
    // The first two characters are the accelerator: a designed caption starting with "&A" and the
    // name 文章 give "&A文章". Taking them from the stored designed captions keeps the result
    // independent of what the menu shows now.
    pmSearch->actions().at(kind)->setText(designedSearchCaptions_[kind].left(2) + name);
    const QString caption = designedDateCaptions_[kind].left(2) + name;
    miSearch->actions().at(kind)->setText(caption);
    miBrowse->actions().at(kind + 1)->setText(caption);
    miDateIndex->actions().at(kind)->setText(caption);
  }

  // 19. The page index, when page images have dates.
  if (EditionFeatures.Contains(ItemKindTable[asFormat].FeatureBit) && tvRiQiFormat->topLevelItemCount() > 0) {
    // Cancels the toggle inside the command, as in step 6 of FormCreate, so the pane follows the
    // stored bit.
    TogglePart(wpPageIndex);
    miFormatIndexClick();
    // The page-index viewer is created in pnlFormatIndex by the page images.
  } else {
    ShowAndEnable(miFormatIndex, false);
  }

  // 20. The column tree.
  TIndexTreeNode* columns = ColumnTreeItem >= 1 && ColumnTreeItem <= IndexedItemCount
                                ? CatalogueTreeOf(ColumnTreeItem)
                                : nullptr;
  // Stays valid even when the page is hidden below, because hiding a tab does not renumber the
  // others.
  const int columnPage = pcTreeList->indexOf(tsTreeItem);
  if (columns) {
    const std::string caption = SummaryItemCaption(ColumnTreeItem, Index->SearchState);
    pcTreeList->setTabText(columnPage, ToQString(caption));
    miTreeItem->setText(ToQString(caption));
    miTreeItem->setStatusTip(ToQString(Gbk("按") + caption + Gbk("索引选择浏览文章")));
    for (int kind = 0; kind < ItemKindCount; ++kind)
      if (EditionFeatures.Contains(ItemKindTable[kind].FeatureBit))
        FillTreeNodes(static_cast<TArticleState>(kind), columns, KindViews[kind].ColumnTree, nullptr, 40);
  } else {
    pcTreeList->setTabVisible(columnPage, false);
    ShowAndEnable(miTreeItem, false);
  }
}

// Takes the first kind, in the order of kAvailabilityOrder, that has both dates and its feature as
// the starting kind. With no dated articles but dated page images, that is asFormat, although
// pictures come earlier by number. If no kind qualifies, SearchState is left alone.
void TfrmMain::HideMissingKinds() {
  bool found = false;
  for (TArticleState kind : kAvailabilityOrder) {
    TKindView& view = KindViews[kind];
    const int bit = ItemKindTable[kind].FeatureBit;
    // Judged by the date tree, which FillIndexTrees fills only for kinds the edition includes.
    const bool hasData = view.DateTree->topLevelItemCount() > 0;
    if (hasData && EditionFeatures.Contains(bit)) {
      if (!found) {
        Index->SearchState = kind;
        stDateTrees->setCurrentWidget(view.DateTree);
        stColumnTrees->setCurrentWidget(view.ColumnTree);
        found = true;
      }
      continue;
    }
    view.DateTree->setVisible(false);
    view.DateTree->setEnabled(false);
    for (QAction* item : {view.DateMenuItem, view.BrowseMenuItem, miSearch->actions().at(kind),
                          pmSearch->actions().at(kind)})
      ShowAndEnable(item, false);
    if (kind == asArticle) {
      btnArticles->setVisible(false);
      btnArticles->setEnabled(false);
    }
    // Recorded only if the feature was present. Otherwise the next window would be given a feature
    // the edition never had.
    if (EditionFeatures.Contains(bit)) {
      EditionFeatures.Exclude(bit);
      RemovedFeatures.Include(bit);
    }
    // Page images have two further switches for their display forms; with no data these go as
    // well, under the same rule for putting them back.
    if (kind == asFormat && !hasData) {
      for (int view_switch : {static_cast<int>(efPageImages), static_cast<int>(efPageLayouts)})
        if (EditionFeatures.Contains(view_switch)) {
          EditionFeatures.Exclude(view_switch);
          RemovedFeatures.Include(view_switch);
        }
    }
  }

  // With no page images there is no display form to choose.
  if (tvRiQiFormat->topLevelItemCount() == 0) return;
  const bool pictures = EditionFeatures.Contains(efPageImages);
  const bool layouts = EditionFeatures.Contains(efPageLayouts);
  // Both forms are available, so the stored choice stands and the switch buttons remain.
  if (pictures && layouts) {
    webFormat->setVisible(SystemParam.PdfPageImages != 0);
    return;
  }
  ShrinkFormatTools();
  webFormat->setVisible(layouts);
  // The default is changed along with the setting, so returning to the defaults cannot select the
  // form that is unavailable. Layouts alone give 1; pictures alone, or neither, give 0.
  SystemParam.PdfPageImages = DefaultSystemParam.PdfPageImages = layouts ? 1 : 0;
}

void TfrmMain::ShrinkFormatTools() {
  btnJPGFormat->setVisible(false);
  btnPDFFormat->setVisible(false);
  PlaceToolPanels();
}

void TfrmMain::ApplyEditionFeatures() {
  // Items that follow their switch in visibility only.
  const std::array<QAction*, 4> visibilityOnly = {miForward, miBackward, miSelectAll, miBlockCopy};
  // Accepts actions, menus and widgets in one list and picks the treatment by type. The menu test
  // must precede the widget test, because a QMenu is a QWidget too.
  auto follow = [&](bool on, std::initializer_list<QObject*> controls) {
    for (QObject* control : controls) {
      if (auto* item = qobject_cast<QAction*>(control)) {
        if (std::find(visibilityOnly.begin(), visibilityOnly.end(), item) != visibilityOnly.end())
          item->setVisible(on);
        else
          ShowAndEnable(item, on);
      } else if (auto* menu = qobject_cast<QMenu*>(control)) {
        // The entry that opens the menu is what has to disappear; setVisible on the menu itself
        // would act on the popup window.
        ShowAndEnable(menu->menuAction(), on);
      } else if (auto* widget = qobject_cast<QWidget*>(control)) {
        // For a panel button this is the flag that BindPanelButton tests with isHidden.
        widget->setVisible(on);
      }
    }
  };
  auto on = [](int feature) { return EditionFeatures.Contains(feature); };
  follow(on(efExport), {miExport, pmiExport, pmiDerive});
  follow(on(efData), {miDataManager, pmiDataManager});
  // Without 数据 the button only drops its menu down.
  btnSystemData->setPopupMode(on(efData) ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
  follow(on(efRevert), {miRevert, pmiRevert, pmiRevert2Text});
  follow(on(efPublish), {miPublish, pmiPublish});
  follow(on(efFormat), {miFormatText, pmiFormatText});
  // With all five commands gone the data menu would open empty, so its entry, its button and its
  // show item go too.
  if (!on(efExport) && !on(efData) && !on(efRevert) && !on(efPublish) && !on(efFormat)) {
    miShowData->setVisible(false);
    miSystemData->menuAction()->setVisible(false);
    btnSystemData->setVisible(false);
  }
  follow(on(efDownload), {miSaveAs, btnSaveAs, miShowSaveAs, miViewerState, miSelectAll, miBlockCopy, miWZCopy,
                          pmiBatchCopy, btnViewerMove, btnTextSelect});
  follow(on(efPrint), {miPreview, miPrint, pmiBatchPrint, miWZPrint, btnPrint, miShowPrint});
  follow(on(efStatistics), {miStatistics, btnStatistics, miShowStatistics});
  mbMenuBar->setVisible(on(efMenu));
  // The divider and separators are in the list so that none is left standing beside removed
  // buttons.
  follow(on(efHistory), {miForward, miBackward, btnForward, btnBackward, btnDivider1, miSpBord1, miSpArticle1,
                         miShowForward, miShowBackward});
  if (!on(efDownload)) CloseUpTextTools();
}

// Closes the gap left by the hidden mode buttons. With btnTextSelect at 48 and btnZoomOut at 96
// the shift is 48, and the three zoom controls move left by that much. A second call finds a shift
// of 0 and moves nothing.
void TfrmMain::CloseUpTextTools() {
  const int shift = btnZoomOut->x() - btnTextSelect->x();
  for (QWidget* control : std::initializer_list<QWidget*>{btnZoomOut, edtShowScale, btnZoomIn})
    control->move(control->x() - shift, control->y());
  // The panel now ends at the right edge of its last control; its new width is why the panels are
  // placed again.
  pnlTextTools->resize(btnZoomIn->x() + btnZoomIn->width(), pnlTextTools->height());
  PlaceToolPanels();
}

// Links the two both ways: the button carries its bit, the item carries its button, and
// miShowMainbordButtonClick reads both.
void TfrmMain::BindPanelButton(QAction* item, QToolButton* button, int bit) {
  button->setProperty("Tag", bit);
  item->setData(QVariant::fromValue(static_cast<QObject*>(button)));
  // isHidden tests the button's own flag. isVisible would be false for all of them while the
  // window has not been shown.
  if (!button->isHidden()) {
    const bool shown = (SystemParam.MainboardButtons >> bit) & 1;
    button->setVisible(shown);
    item->setChecked(shown);
  } else {
    // The button was already ruled out, so the user gets no item to bring it back. Its bit in the
    // settings is left unchanged.
    item->setVisible(false);
  }
  PanelButtons[bit] = button;
}

// The panel appears only if its part is switched on and at least one button is usable. A button
// ruled out by the edition keeps its bit, so the bit alone is not enough: with only bit 16 set and
// btnHelp hidden, the panel stays hidden. Entries not yet bound are skipped.
void TfrmMain::UpdateControlPanel() {
  bool anyShown = false;
  for (int bit = 0; bit < PanelButtonCount; ++bit)
    if (PanelButtons[bit] && !PanelButtons[bit]->isHidden() && ((SystemParam.MainboardButtons >> bit) & 1))
      anyShown = true;
  miToolColumn->setEnabled(anyShown);
  tbMainTools->setVisible(anyShown && PartOn(wpControlPanel));
  PlaceToolPanels();
}

void TfrmMain::miShowMainbordButtonClick(QAction* item) {
  auto* button = qobject_cast<QToolButton*>(item->data().value<QObject*>());
  // An item whose data holds no button is ignored.
  if (!button) return;
  // The item's own check mark has already turned when it was triggered from the menu.
  const bool shown = item->isChecked();
  button->setVisible(shown);
  const int bit = button->property("Tag").toInt();
  if (shown) SystemParam.MainboardButtons |= 1u << bit;
  else SystemParam.MainboardButtons &= ~(1u << bit);
  // Hiding the last button also hides the panel, and showing the first brings it back if its part
  // is on.
  UpdateControlPanel();
}

void TfrmMain::miToolColumnClick() {
  // Comes first because UpdateControlPanel reads the new bit.
  TogglePart(wpControlPanel);
  UpdateControlPanel();
  miToolColumn->setChecked(PartOn(wpControlPanel));
  // Choosing buttons is offered only while the panel is switched on.
  miMainbord->menuAction()->setEnabled(PartOn(wpControlPanel));
}

void TfrmMain::miIndexColumnClick() {
  TogglePart(wpIndexColumn);
  const bool shown = PartOn(wpIndexColumn);
  pcTreeList->setVisible(shown);
  miIndexColumn->setChecked(shown);
  // The conditions belong to the search page, so the item needs both the column and that page in
  // front.
  miSearchColumn->setEnabled(shown && pcTreeList->currentWidget() == Search->tsSearch);
  // The caption names what the next press will do, not the present state.
  btnFullScreen->setText(FormText(shown ? "全屏" : "分栏"));
  btnFullScreen->setToolTip(FormText(shown ? "隐藏左侧索引栏" : "显示左侧索引栏"));
  btnFullScreen->setStatusTip(btnFullScreen->toolTip());
  // Only this button has just received simplified texts, so only it is converted.
  ConvertComponentTexts(btnFullScreen, csSimplified);
}

void TfrmMain::miAdvertColumnClick() {
  TogglePart(wpBrandColumn);
  ApplyPart(wpBrandColumn, Brand->pnlAdvertColumn, miAdvertColumn);
  PlaceToolPanels();
}

void TfrmMain::miSearchColumnClick() {
  TogglePart(wpSearchConditions);
  ApplyPart(wpSearchConditions, Search->pnlSearchCtrls, miSearchColumn);
}

void TfrmMain::miFormatIndexClick() {
  TogglePart(wpPageIndex);
  ApplyPart(wpPageIndex, PageIndex->pnlFormatIndex, miFormatIndex);
}

void TfrmMain::miPopupAdvertClick() {
  TogglePart(wpFloatingAdverts);
  miPopupAdvert->setChecked(PartOn(wpFloatingAdverts));
  // The floating adverts open and close with the adverts window of the program.
}

// Reads the bit as it stands; the caller must have toggled it already.
void TfrmMain::ApplyPart(int bit, QWidget* pane, QAction* item) {
  pane->setVisible(PartOn(bit));
  item->setChecked(PartOn(bit));
}

// Works one way. The commands toggle, so without the tests a pane already hidden would be shown; a
// second call changes nothing.
void TfrmMain::miFullScreenClick() {
  if (PartOn(wpControlPanel)) miToolColumnClick();
  if (PartOn(wpIndexColumn)) miIndexColumnClick();
}

void TfrmMain::btnJianTiFontClick() { SetChineseScript(csSimplified); }

void TfrmMain::btnFanTiFontClick() { SetChineseScript(csTraditional); }

// Switches the window from the stored script to the given one. FormCreate passes the stored script
// itself, in which case the status texts are not converted.
void TfrmMain::SetChineseScript(TChineseScript script) {
  CurrentScript = script;
  miJianTiFont->setChecked(script == csSimplified);
  miFanTiFont->setChecked(script == csTraditional);
  btnJianTiFont->setEnabled(script != csSimplified);
  btnFanTiFont->setEnabled(script != csTraditional);
  // The script the texts are in now; it must be read before the setting is overwritten at the end.
  const auto from = static_cast<TChineseScript>(SystemParam.ChineseScript);
  for (int panel : {2, 4}) {
    // A text that cannot be encoded as GBK yields nothing and stays as it is.
    const auto text = platform::EncodeGbk(StatusPanels[panel]->text());
    if (text && from != script)
      StatusPanels[panel]->setText(ToQString(script == csTraditional ? SimplifiedToTraditional(*text)
                                                                     : TraditionalToSimplified(*text)));
  }
  // What is drawn is drawn again in the new script.
  List->sgListView->viewport()->update();
  Reader->RedrawViewers();
  PageIndex->Redraw();
  ConvertComponentTexts(this, from);
  SystemParam.ChineseScript = script;
}
