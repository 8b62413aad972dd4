// The reading window built from the sample archive's catalogue, the edition's switches and the
// settings.
#include "app/UnitMain.h"
#include "app/IndexColumn.h"
#include "app/PageIndex.h"
#include "app/BrandColumn.h"
#include "app/SearchPanel.h"

#include "SampleCatalogue.h"
#include "render/HelpTopics.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QStatusTipEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTest>

using platform::FormText;

namespace {

using app_test::SampleCatalogue;
using platform::Gbk;
using platform::ToQString;

// Builds the main window under different global settings and checks which controls come out
// hidden, disabled, moved or renamed. A typical test changes EditionFeatures, SystemParam or
// another global first and constructs TfrmMain afterwards, since the window takes up these values
// while it is built or first shown. Later steps trigger menu items and buttons and read both the
// controls and the settings written back. The globals outlive a window, so tests that build
// several windows set the value again before each one, and some put it back at the end.
bool Shown(const QAction* item) { return item->isVisible() && item->isEnabled(); }
// Not the opposite of Shown: an item that is visible but disabled fails both.
bool HiddenAndDisabled(const QAction* item) { return !item->isVisible() && !item->isEnabled(); }

class MainWindow : public SampleCatalogue {};

TEST_F(MainWindow, SampleArchiveFillsTheDateAndColumnTreesOfEveryKind) {
  TfrmMain window;
  EXPECT_EQ(window.Index->SearchState, asArticle);
  for (int kind = 0; kind < ItemKindCount; ++kind) {
    EXPECT_GT(window.KindView(kind)->DateTree->topLevelItemCount(), 0) << kind;
    EXPECT_TRUE(Shown(window.KindView(kind)->DateMenuItem)) << kind;
  }
  EXPECT_GT(window.tvItemArticle->topLevelItemCount(), 0);
  // The column tree is expected to start with at most 40 top-level entries.
  EXPECT_LE(window.tvItemArticle->topLevelItemCount(), 40);
  EXPECT_EQ(window.stDateTrees->currentWidget(), window.tvRiQiArticle);
  EXPECT_EQ(window.pcViewer->tabText(0), ToQString(CatalogueCaption));
  // Tab 0 is the catalogue, so the page of kind k is tab 1 + k.
  EXPECT_EQ(window.pcViewer->tabText(1 + asPicture), ToQString(ItemKindTable[asPicture].Name));
  EXPECT_EQ(window.miFormatIndex->text(), FormText("&F版图索引"));
  EXPECT_EQ(window.pcTreeList->tabText(1), ToQString(SummaryItemCaption(ColumnTreeItem, asArticle)));
  EXPECT_EQ(window.KindView(asTable)->Page, window.tsTable);
  // -1 stands for no item: nothing has been opened in this view yet.
  EXPECT_EQ(window.KindView(asTable)->ItemNo, -1);
}

TEST_F(MainWindow, PicturesOnlyEditionOpensOnPicturesAndHidesTheOtherKinds) {
  // The low bits of the set are the kinds themselves. With 0, 2, 3 and 4 taken out only bit 1,
  // pictures, is left, and the window has to open on it.
  for (int bit : {0, 2, 3, 4, int(efPageImages), int(efPageLayouts)}) EditionFeatures.Exclude(bit);
  TfrmMain window;
  EXPECT_EQ(window.Index->SearchState, asPicture);
  EXPECT_EQ(window.stDateTrees->currentWidget(), window.tvRiQiPicture);
  for (int kind : {asArticle, asTable, asAdvert, asFormat}) {
    TKindView* view = window.KindView(kind);
    EXPECT_TRUE(HiddenAndDisabled(view->DateMenuItem)) << kind;
    EXPECT_TRUE(HiddenAndDisabled(view->BrowseMenuItem)) << kind;
    // The search menus hold their entries in the order of the kinds, so the kind serves as the
    // index.
    EXPECT_TRUE(HiddenAndDisabled(window.miSearch->actions().at(kind))) << kind;
    EXPECT_TRUE(HiddenAndDisabled(window.pmSearch->actions().at(kind))) << kind;
  }
  EXPECT_TRUE(Shown(window.KindView(asPicture)->DateMenuItem));
  EXPECT_TRUE(window.btnArticles->isHidden());
  EXPECT_TRUE(HiddenAndDisabled(window.miFormatIndex));
}

TEST_F(MainWindow, PageImagesWithoutLayoutsShrinkThePageTools) {
  EditionFeatures.Exclude(efPageLayouts);
  // Both the setting and its default start at 1, so that the zeros checked at the end can only
  // come from the window.
  SystemParam.PdfPageImages = DefaultSystemParam.PdfPageImages = 1;
  TfrmMain window;
  // isHidden is asked because this window is never shown: isVisible would be false for every one
  // of its controls.
  EXPECT_TRUE(window.btnJPGFormat->isHidden());
  EXPECT_TRUE(window.btnPDFFormat->isHidden());
  EXPECT_FALSE(window.btnArticles->isHidden());
  // The tools close up around the one button left. A button 60 wide gives a tool bar of 64, the
  // label starts at x 64, and the panel ends 2 pixels after the label.
  EXPECT_EQ(window.tbFormatTools->width(), window.btnArticles->width() + 4);
  EXPECT_EQ(window.lblGotoPage->x(), window.tbFormatTools->width());
  EXPECT_EQ(window.pnlFormatTools->width(), window.lblGotoPage->x() + window.lblGotoPage->width() + 2);
  EXPECT_TRUE(window.webFormat->isHidden());
  EXPECT_EQ(SystemParam.PdfPageImages, 0);
  EXPECT_EQ(DefaultSystemParam.PdfPageImages, 0);
}

TEST_F(MainWindow, BothPageViewsKeepTheSwitchesAndFollowTheSetting) {
  // The setting is read by a new window each time. The two switch buttons stay in both cases, and
  // only the web view follows the value.
  for (uint8_t pdf : {0, 1}) {
    SystemParam.PdfPageImages = pdf;
    TfrmMain window;
    EXPECT_FALSE(window.btnJPGFormat->isHidden());
    EXPECT_FALSE(window.btnPDFFormat->isHidden());
    EXPECT_EQ(window.webFormat->isHidden(), pdf == 0);
  }
}

TEST_F(MainWindow, NoWindowPartsLeavesEveryPaneOffAndOneClickBringsThePanelBack) {
  SystemParam.WindowParts = 0;
  TfrmMain window;
  window.show();
  EXPECT_TRUE(window.tbMainTools->isHidden());
  EXPECT_TRUE(window.pcTreeList->isHidden());
  EXPECT_TRUE(window.Brand->pnlAdvertColumn->isHidden());
  EXPECT_TRUE(window.Search->pnlSearchCtrls->isHidden());
  EXPECT_TRUE(window.PageIndex->pnlFormatIndex->isHidden());
  EXPECT_FALSE(window.miPopupAdvert->isChecked());
  EXPECT_FALSE(window.miMainbord->menuAction()->isEnabled());
  EXPECT_FALSE(window.miToolColumn->isChecked());
  // The item is unchecked but must stay enabled, as it is the way to get the panel back.
  EXPECT_TRUE(window.miToolColumn->isEnabled());
  // The button names what a click would do. With the index column off it offers the split view.
  EXPECT_EQ(window.btnFullScreen->text(), FormText("分栏"));

  window.miToolColumn->trigger();
  EXPECT_FALSE(window.tbMainTools->isHidden());
  EXPECT_TRUE(window.miToolColumn->isChecked());
  EXPECT_TRUE(window.miMainbord->menuAction()->isEnabled());
  // Only the lowest bit has come back: the click restores the button panel and leaves the other
  // panes off.
  EXPECT_EQ(SystemParam.WindowParts, 1);
}

TEST_F(MainWindow, HidingAllEighteenButtonsHidesThePanelAndDisablesItsItem) {
  TfrmMain window;
  window.show();
  // One bit for each button, the lowest for the first: 18 buttons give 0x3FFFF. The test needs
  // them all on, because triggering an item toggles its button.
  ASSERT_EQ(SystemParam.MainboardButtons, (1u << PanelButtonCount) - 1);
  // Items that are not visible are passed over, as the user could not click them; the help item is
  // one when there is no help data.
  for (QAction* item : window.ShowItems)
    if (item->isVisible()) item->trigger();
  for (QToolButton* button : window.PanelButtons) EXPECT_TRUE(button->isHidden()) << button->objectName().toStdString();
  EXPECT_TRUE(window.tbMainTools->isHidden());
  // With no button left there is nothing the panel could show, so its own menu item is disabled.
  EXPECT_FALSE(window.miToolColumn->isEnabled());

  // One button back brings the panel back.
  window.ShowItems[11]->trigger();
  // Entry 11 of ShowItems belongs to the search button. Its return alone brings the panel and the
  // panel's menu item back.
  EXPECT_FALSE(window.btnSearch->isHidden());
  EXPECT_FALSE(window.tbMainTools->isHidden());
  EXPECT_TRUE(window.miToolColumn->isEnabled());
}

TEST_F(MainWindow, ButtonsOffInTheSettingsStartHiddenWithTheirItemsUnchecked) {
  // Bits 3 and 17 on, the rest off. A button's bit number is also its index in PanelButtons and
  // ShowItems.
  SystemParam.MainboardButtons = (1u << 3) | (1u << 17);
  HelpDataPresent = false;  // the front page's tests leave it as the program's own help data set it
  TfrmMain window;
  for (int bit = 0; bit < PanelButtonCount; ++bit) {
    const bool on = bit == 3 || bit == 17;
    if (bit == 16) continue;  // help, hidden for a program without help data
    EXPECT_EQ(window.PanelButtons[bit]->isHidden(), !on) << bit;
    EXPECT_EQ(window.ShowItems[bit]->isChecked(), on) << bit;
  }
  EXPECT_FALSE(window.ShowItems[16]->isVisible());
}

TEST_F(MainWindow, SecondShowingKeepsTheBrandColumnAndReopensTheRowInTag) {
  TfrmMain window;
  // Tag carries the list row to reopen on showing: -1 asks for none, the 3 set further down asks
  // for row 3.
  window.Tag = -1;
  window.show();
  // The pointers are copied so that the second showing can be compared with them: equal pointers
  // mean that the controls were not made anew.
  const auto brands = window.Brand->BrandControls;
  ASSERT_NE(brands[TBrandColumn::bcMark], nullptr);
  ASSERT_NE(brands[TBrandColumn::bcAdvert], nullptr);
  EXPECT_FALSE(window.FirstShowPending);
  // The first node holds no items itself: its first descendant with items is selected.
  QTreeWidgetItem* top = window.tvRiQiArticle->currentItem();
  while (top && top->parent()) top = top->parent();
  // The loop above climbs from the selected node to its root, so this holds at whatever depth the
  // first node with items lies.
  EXPECT_EQ(top, window.tvRiQiArticle->topLevelItem(0));
  window.pcViewer->setCurrentWidget(window.tsArticle);
  window.hide();

  window.Tag = 3;
  int shown = 0;
  // Set after the first showing, so the hook counts the second one alone.
  window.OnMainShow = [&shown] { ++shown; };
  window.show();
  EXPECT_EQ(window.Brand->BrandControls, brands);
  // A second set of brand controls would add another child named MARK to the column.
  EXPECT_EQ(window.Brand->pnlAdvertColumn->findChildren<QWidget*>("MARK").size(), 1);
  EXPECT_EQ(window.KindView(window.Index->SearchState)->ListRow, 3);
  EXPECT_EQ(window.pcViewer->currentWidget(), window.tsArticle);
  EXPECT_EQ(shown, 1);
}

// The brand column on its own: the edition's controls made once, laid out across a width with the
// advert beside the mark and the logo over today's date.
TEST_F(MainWindow, BrandColumnLaysItsControlsOutAcrossItsWidth) {
  QWidget owner;
  TBrandColumn brand(&owner);
  brand.ShowTodaysDate();
  EXPECT_FALSE(brand.lblCurrentDate->text().isEmpty());
  ASSERT_TRUE(brand.CreateBrandControls());
  QWidget* mark = brand.BrandControls[TBrandColumn::bcMark];
  QWidget* advert = brand.BrandControls[TBrandColumn::bcAdvert];
  ASSERT_NE(mark, nullptr);
  ASSERT_NE(advert, nullptr);
  // The owner must be shown, or isVisible below would be false for the date and the check of the
  // logo would be skipped.
  owner.show();
  for (int width : {600, 1200}) {
    brand.LayOut(width);
    EXPECT_EQ(brand.pnlAdvertColumn->width(), width);
    // The date keeps 4 pixels to the right edge: in a width of 600 a label 100 wide starts at 496.
    EXPECT_EQ(brand.lblCurrentDate->x() + brand.lblCurrentDate->width() + 4, width);
    EXPECT_GE(advert->x(), mark->x() + mark->width() + 4) << width;
    if (QWidget* logo = brand.BrandControls[TBrandColumn::bcLogo]; logo && brand.lblCurrentDate->isVisible()) {
      // Logo and date share one centre line. The logo is checked only when this edition has one.
      EXPECT_EQ(logo->x() + logo->width() / 2, brand.lblCurrentDate->x() + brand.lblCurrentDate->width() / 2) << width;
    }
  }
}

// The logo and the whole date stay inside the window at every width the user gives it, also when
// the column was hidden during a resize and when the date's font grew.
TEST_F(MainWindow, BannerKeepsLogoAndDateInsideTheWindowOnResize) {
  TfrmMain window;
  window.Tag = -1;
  window.resize(1280, 900);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QLabel* date = window.Brand->lblCurrentDate;
  QWidget* logo = window.Brand->BrandControls[TBrandColumn::bcLogo];
  ASSERT_NE(logo, nullptr);
  ASSERT_TRUE(date->isVisible());
  auto resizeTo = [&window](int width) {
    window.resize(width, 900);
    // The layout that follows a resize may wait for the event loop, so events are handled for a
    // short while before anything is measured.
    QTest::qWait(20);
  };
  auto expectInside = [&](int width) {
    // If the window system refused the width, the checks below would measure something else. The
    // assertion leaves only this lambda; the test itself goes on.
    ASSERT_EQ(window.width(), width);
    const QRect inside = window.rect();
    // The label's own position is relative to its parent, so it is mapped to the window before the
    // two rectangles are compared.
    const QRect dateArea(date->mapTo(&window, QPoint(0, 0)), date->size());
    EXPECT_TRUE(inside.contains(dateArea)) << width << ": date at " << dateArea.x() << "+" << dateArea.width();
    // QRect::right() is x + width - 1 on both sides: in a window 800 wide the inside ends at 799
    // and the date at 795.
    EXPECT_EQ(dateArea.right(), inside.right() - 4) << width;
    EXPECT_GE(date->width(), date->sizeHint().width()) << width;  // the text is not cut
    const QRect logoArea(logo->mapTo(&window, QPoint(0, 0)), logo->size());
    EXPECT_TRUE(inside.contains(logoArea)) << width << ": logo at " << logoArea.x() << "+" << logoArea.width();
  };
  // The widths go up and down, so that both a growing and a shrinking window are laid out again.
  for (int width : {800, 1024, 1280, 1000, 1600}) {
    resizeTo(width);
    expectInside(width);
  }
  window.miAdvertColumn->trigger();
  // Resized while the column is hidden. Showing it again must lay it out for 900, not for the last
  // width it was visible at.
  resizeTo(900);
  window.miAdvertColumn->trigger();
  QTest::qWait(20);
  expectInside(900);
  // A larger font widens the date without any resize of the window, so the column has to react to
  // the label itself.
  QFont larger = date->font();
  larger.setPointSize(larger.pointSize() + 4);
  date->setFont(larger);
  QTest::qWait(20);
  expectInside(900);
  resizeTo(1100);
  expectInside(1100);
}

TEST_F(MainWindow, KindsOutsideTheFiveHaveNoView) {
  TfrmMain window;
  EXPECT_EQ(window.KindView(255), nullptr);  // "no kind", 127 after the modulo
  EXPECT_EQ(window.KindView(5), nullptr);
  EXPECT_EQ(window.KindView(-1), nullptr);
  // The kind is taken modulo 128: 128 leaves 0, the articles, and 128 + asTable leaves asTable.
  EXPECT_EQ(window.KindView(128), &window.KindViews[asArticle]);
  EXPECT_EQ(window.KindView(128 + asTable), &window.KindViews[asTable]);
}

TEST_F(MainWindow, FeaturesOfEmptyKindsAreRemovedForOneWindowOnly) {
  // A copy of the full set, to compare with once the first window has changed the global.
  const TBitSet40 edition = EditionFeatures;
  DateTreeItem = 0;  // no date tree: every kind is without data
  {
    // The inner scope ends the first window before the next one is built. The set is compared only
    // after both steps.
    TfrmMain window;
    EXPECT_EQ(window.Index->SearchState, asArticle);  // as designed
    for (int kind = 0; kind < ItemKindCount; ++kind) EXPECT_FALSE(EditionFeatures.Contains(kind)) << kind;
    EXPECT_FALSE(EditionFeatures.Contains(efPageImages));
    EXPECT_FALSE(EditionFeatures.Contains(efPageLayouts));
  }
  // The date tree is put back before the second window is built, so its kinds have data again.
  DateTreeItem = 3;
  TfrmMain next;
  EXPECT_EQ(EditionFeatures, edition);
  EXPECT_GT(next.tvRiQiTable->topLevelItemCount(), 0);
}

// The edition's switches over menus and buttons: items follow in visibility and enabled state,
// buttons, dividers, the menu bar and the history and selection items in visibility only.
struct FeatureCase {
  int Feature;
  std::vector<const char*> Items;    // hidden and disabled when off
  std::vector<const char*> Visible;  // hidden when off, enabled state untouched
};

TEST_F(MainWindow, EditionSwitchesHideTheirControls) {
  const FeatureCase cases[] = {
      {efExport, {"miExport", "pmiExport", "pmiDerive"}, {}},
      {efData, {"miDataManager", "pmiDataManager"}, {}},
      {efRevert, {"miRevert", "pmiRevert", "pmiRevert2Text"}, {}},
      {efPublish, {"miPublish", "pmiPublish"}, {}},
      {efFormat, {"miFormatText", "pmiFormatText"}, {}},
      {efDownload, {"miSaveAs", "miShowSaveAs", "miWZCopy", "pmiBatchCopy"},
       {"btnSaveAs", "miSelectAll", "miBlockCopy", "btnViewerMove", "btnTextSelect"}},
      {efPrint, {"miPreview", "miPrint", "pmiBatchPrint", "miWZPrint", "miShowPrint"}, {"btnPrint"}},
      {efStatistics, {"miStatistics", "miShowStatistics"}, {"btnStatistics"}},
      {efMenu, {}, {"mbMenuBar"}},
      {efHistory, {"miShowForward", "miShowBackward"},
       {"miForward", "miBackward", "btnForward", "btnBackward", "btnDivider1", "miSpBord1", "miSpArticle1"}},
  };
  for (const FeatureCase& c : cases) {
    for (bool on : {true, false}) {
      if (on) EditionFeatures.Include(c.Feature);
      else EditionFeatures.Exclude(c.Feature);
      // A new window for each state, because the switches are applied to a window as it comes up.
      TfrmMain window;
      window.show();
      for (const char* name : c.Items) {
        auto* item = window.findChild<QAction*>(name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->isVisible(), on) << name << " feature " << c.Feature;
        EXPECT_EQ(item->isEnabled(), on) << name << " feature " << c.Feature;
      }
      for (const char* name : c.Visible) {
        // The names in this list belong to actions as well as widgets, so the lookup goes through
        // QObject and the cast below picks the check.
        QObject* control = window.findChild<QObject*>(name);
        ASSERT_NE(control, nullptr) << name;
        if (auto* item = qobject_cast<QAction*>(control)) {
          EXPECT_EQ(item->isVisible(), on) << name << " feature " << c.Feature;
        } else {
          // isHidden tells whether the control itself was hidden. A button inside a hidden pane
          // still counts as not hidden.
          EXPECT_EQ(static_cast<QWidget*>(control)->isHidden(), !on) << name << " feature " << c.Feature;
        }
      }
      window.hide();
    }
    // Back to the full set, so that each case switches one feature only.
    EditionFeatures = DefaultEditionFeatures();
  }
}

TEST_F(MainWindow, WithoutAnyDataSwitchTheDataControlsGo) {
  // The data controls go only when all five switches are off; further down one of them, export, is
  // enough to bring the button back.
  for (int feature : {efExport, efData, efRevert, efPublish, efFormat}) EditionFeatures.Exclude(feature);
  TfrmMain window;
  window.show();
  EXPECT_TRUE(window.btnSystemData->isHidden());
  EXPECT_FALSE(window.miShowData->isVisible());
  EXPECT_FALSE(window.miSystemData->menuAction()->isVisible());

  window.hide();
  EditionFeatures.Include(efExport);
  TfrmMain withExport;
  withExport.show();
  EXPECT_FALSE(withExport.btnSystemData->isHidden());
  // Without 数据 the button only drops its menu down.
  EXPECT_EQ(withExport.btnSystemData->popupMode(), QToolButton::InstantPopup);
}

TEST_F(MainWindow, WithoutDownloadTheTextToolsCloseUp) {
  EditionFeatures.Exclude(efDownload);
  TfrmMain window;
  // A hidden button keeps its position, so its x marks the place that the first remaining button
  // has to take.
  const int selectAt = window.btnTextSelect->x();
  window.show();
  // The row closes up from left to right: the zoom-out button takes the place of text selection,
  // the scale box follows it directly, and the panel ends where the zoom-in button does.
  EXPECT_EQ(window.btnZoomOut->x(), selectAt);
  EXPECT_EQ(window.edtShowScale->x(), window.btnZoomOut->x() + window.btnZoomOut->width());
  EXPECT_EQ(window.pnlTextTools->width(), window.btnZoomIn->x() + window.btnZoomIn->width());
}

TEST_F(MainWindow, ExitReadsQuitWithoutTheReturnSwitch) {
  for (bool back : {true, false}) {
    if (back) EditionFeatures.Include(efReturn);
    else EditionFeatures.Exclude(efReturn);
    TfrmMain window;
    EXPECT_EQ(window.btnExit->text(), FormText(back ? "返回" : "退出"));
    EXPECT_EQ(window.miExit->text(), FormText(back ? "&X返回" : "&X退出"));
    // Entry 17 of ShowItems is the panel's exit item, which has to be renamed along with the
    // button and the menu.
    EXPECT_EQ(window.ShowItems[17]->text(), FormText(back ? "&X返回" : "&X退出"));
  }
}

TEST_F(MainWindow, HelpControlsFollowTheHelpData) {
  for (bool help : {false, true}) {
    HelpDataPresent = help;
    TfrmMain window;
    EXPECT_EQ(window.btnHelp->isHidden(), !help);
    EXPECT_EQ(window.Search->btnNoteHelp->isHidden(), !help);
    EXPECT_EQ(Shown(window.miTopic), help);
    EXPECT_EQ(Shown(window.miShowHelp), help);
  }
  // The flag is global, and the tests that follow should start without help data.
  HelpDataPresent = false;
}

TEST_F(MainWindow, FullScreenButtonTogglesTheIndexColumn) {
  TfrmMain window;
  window.show();
  EXPECT_EQ(window.btnFullScreen->text(), FormText("全屏"));
  EXPECT_EQ(window.btnFullScreen->toolTip(), FormText("隐藏左侧索引栏"));
  window.btnFullScreen->click();
  EXPECT_TRUE(window.pcTreeList->isHidden());
  // After the click the index column is gone and the caption names the way back; the second click
  // undoes it.
  EXPECT_EQ(window.btnFullScreen->text(), FormText("分栏"));
  EXPECT_EQ(window.btnFullScreen->toolTip(), FormText("显示左侧索引栏"));
  EXPECT_FALSE(window.miIndexColumn->isChecked());
  window.btnFullScreen->click();
  EXPECT_FALSE(window.pcTreeList->isHidden());
}

TEST_F(MainWindow, RightsNoticeReplacesTheCreditWithItsSwitch) {
  RightsText = Gbk("样刊日报社版权所有");
  EditionFeatures.Include(efRights);
  TfrmMain window;
  EXPECT_EQ(window.StatusPanels[4]->text(), ToQString(RightsText));
}

TEST_F(MainWindow, TraditionalScriptConvertsTheWindowAndBack) {
  TfrmMain window;
  window.btnFanTiFont->click();
  EXPECT_EQ(CurrentScript, csTraditional);
  EXPECT_EQ(SystemParam.ChineseScript, csTraditional);
  EXPECT_TRUE(window.miFanTiFont->isChecked());
  // The button of the script in use is disabled, so the way back goes through the menu item.
  EXPECT_FALSE(window.btnFanTiFont->isEnabled());
  EXPECT_EQ(window.miNavigate->title(), FormText("導航"));
  EXPECT_EQ(window.btnBackward->text(), FormText("後退"));
  window.miJianTiFont->trigger();
  EXPECT_EQ(CurrentScript, csSimplified);
  EXPECT_EQ(window.miNavigate->title(), FormText("导航"));
  EXPECT_EQ(window.btnBackward->text(), FormText("后退"));
}

TEST_F(MainWindow, TraditionalSettingBuildsTheWindowInTraditionalScript) {
  SystemParam.ChineseScript = csTraditional;
  TfrmMain window;
  EXPECT_EQ(CurrentScript, csTraditional);
  EXPECT_EQ(window.btnBackward->text(), FormText("後退"));
  EXPECT_FALSE(window.btnFanTiFont->isEnabled());
  // The window has changed the global script, which is put back for the tests that follow.
  CurrentScript = csSimplified;
}

TEST_F(MainWindow, StoredSearchesFillTheResultTreeAndTheScopeList) {
  SystemParam.ShowEmptyNodes = 1;  // the stored searches here hold no items
  TIndexTreeNode* root = EnsureSearchResultTree();
  for (const char* caption : {"第1次检索(文章)", "第2次检索(图片)"}) {
    TIndexTreeNode* node = NewTreeNode(true);
    node->Caption = Gbk(caption);
    node->Kind = 3;
    node->Search = std::make_unique<TSearchList>();
    node->Parent = root;
    // Appends the node to the end of the child list. `last` points at the link to fill: FirstChild
    // for the first node, the Next of the first node for the second, whose Prev then points to the
    // first.
    TIndexTreeNode** last = &root->FirstChild;
    TIndexTreeNode* previous = nullptr;
    while (*last) {
      previous = *last;
      last = &(*last)->Next;
    }
    node->Prev = previous;
    *last = node;
  }
  {
    // The window lives in its own scope because its tree refers to these nodes. It must be gone
    // before FreeTreeNodes releases them.
    TfrmMain window;
    EXPECT_EQ(window.Search->tvSearch->topLevelItemCount(), 2);
    ASSERT_EQ(window.Search->cbSearchScope->count(), 2);
    // The newest search comes first in the scope list and is the one preselected.
    EXPECT_EQ(window.Search->cbSearchScope->itemText(0), FormText("第2次检索结果"));
    EXPECT_EQ(window.Search->cbSearchScope->currentIndex(), 0);
    EXPECT_TRUE(window.Search->ckSearchScope->isEnabled());
    EXPECT_TRUE(window.miSaveResult->isEnabled());
    EXPECT_TRUE(window.miEditResult->isEnabled());
  }
  FreeTreeNodes(root->FirstChild);
}

TEST_F(MainWindow, HintsGoToTheFirstStatusPanel) {
  TfrmMain window;
  window.show();
  QStatusTipEvent tip(FormText("按栏目索引选择浏览文章"));
  // A status tip that the button does not take itself passes up through its parents to the window.
  // sendEvent returns after that, so the panel can be read at once.
  QCoreApplication::sendEvent(window.btnSearch, &tip);
  EXPECT_EQ(window.StatusPanels[0]->text(), FormText("按栏目索引选择浏览文章"));
}

TEST_F(MainWindow, CannotBeMinimised) {
  TfrmMain window;
  window.show();
  // The request is made from code, so leaving out the minimise button would not be enough: the
  // window has to undo the state itself.
  window.setWindowState(Qt::WindowMinimized);
  EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
  EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
}

}  // namespace
