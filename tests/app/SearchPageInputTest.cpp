// The search page as a user fills it: the date picker behind a row's button and the calendar
// behind a double click on a date field, both through the real dialogs; typing into a field with
// used words; the related-word switch in force.
#include "app/UnitMain.h"
#include "app/SearchPanel.h"

#include "ModalDialogs.h"
#include "SampleCatalogue.h"
#include "foundation/ParamFiles.h"
#include "support/GroupFixtures.h"
#include "search/forms/SelectDate.h"
#include "search/forms/SelectTree.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

using platform::FromQString;
using platform::Gbk;

// Shows the main window at a fixed size with the search page in front, over the sample catalogue.
// The tests find controls by object name and send their clicks through the native window, so Qt
// picks the receiving widget as it does for a user.
class SearchPage : public app_test::SampleCatalogue {
 protected:
  void SetUp() override {
    SampleCatalogue::SetUp();
    // GTEST_SKIP leaves just the base SetUp, so the skip has to be asked for again here; otherwise
    // the window would be built without a catalogue.
    if (IsSkipped()) return;
    // Both features go in before the window is made, because the date row gets its month and day
    // combos while the window is being built.
    EditionFeatures.Include(MonthLevelFeature);
    EditionFeatures.Include(DayLevelFeature);
    window_ = std::make_unique<TfrmMain>();
    window_->resize(1000, 800);
    window_->show();
    // Clicks go to the window handle, which exists and takes input once the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    window_->pcTreeList->setCurrentWidget(window_->Search->tsSearch);
    QApplication::processEvents();
  }
  void TearDown() override { window_.reset(); }

  QComboBox* Combo(const char* name) { return window_->findChild<QComboBox*>(name); }
  // Year, month and day of a date line as the combos show them.
  std::string LineText(const char* line) {
    // For "Start" the three names are cbRiQiStartYear, cbRiQiStartMonth and cbRiQiStartDay. All
    // three combos must exist, since the lookups are used unchecked.
    const std::string prefix = std::string("cbRiQi") + line;
    return FromQString(Combo((prefix + "Year").c_str())->currentText() + Combo((prefix + "Month").c_str())->currentText() +
                       Combo((prefix + "Day").c_str())->currentText());
  }
  // A click or a double click on a control, given to the window as the window system gives it.
  void ClickAt(QWidget* control, bool twice) {
    // The event is addressed to the window, so the centre of the control is translated into window
    // coordinates first.
    const QPoint at = control->mapTo(window_.get(), control->rect().center());
    if (twice)
      QTest::mouseDClick(window_->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    else
      QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  }

  std::unique_ptr<TfrmMain> window_;
};

TEST_F(SearchPage, TheDatePickerAppliesTheOneDateChosen) {
  auto* button = window_->findChild<QPushButton*>("btnRiQiLast");
  ASSERT_NE(button, nullptr);
  const std::string first = LineText("Start");
  // The two lines have to differ at the start, or their equality at the end would prove nothing
  // about the picker.
  ASSERT_NE(LineText("Last"), first);
  // The handler is set up before the click, because the picker runs modally and the click does not
  // return until btnOKay has closed it.
  app_test::WhenModalOpens<TfrmSelectTree>([](TfrmSelectTree& picker) {
    // Clicking the first year opens its months and days down to the first day.
    QTreeWidget* tree = picker.tvUnSelected;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    // Each click makes the child the current item, so the loop goes down one level a turn and
    // stops at an item without children, the day. Scrolling comes first because a click outside
    // the visible part of the viewport would hit nothing.
    while (tree->currentItem() && tree->currentItem()->childCount() > 0) {
      QTreeWidgetItem* child = tree->currentItem()->child(0);
      tree->scrollToItem(child);
      QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(child).center());
    }
    QTest::mouseClick(picker.btnMoveRight, Qt::LeftButton);
    EXPECT_EQ(picker.Chosen().size(), 1u);
    QTest::mouseClick(picker.btnOKay, Qt::LeftButton);
  });
  ClickAt(button, false);
  EXPECT_EQ(LineText("Last"), first);
}

TEST_F(SearchPage, ADoubleClickOnADateFieldReachesTheCalendarAndAppliesItsDay) {
  QComboBox* day = Combo("cbRiQiStartDay");
  ASSERT_NE(day, nullptr);
  ASSERT_GE(day->count(), 3);
  // Index 2 is the third day listed. The first two characters of its text are the day number, so
  // an entry beginning with 03 gives 3, the form in which DayAt reports a cell.
  const QString wanted = day->itemText(2);
  const int number = wanted.left(2).toInt();
  bool calendarOpened = false;
  app_test::WhenModalOpens<TfrmSelectDate>([&calendarOpened, number](TfrmSelectDate& calendar) {
    calendarOpened = true;
    QTableWidget* map = calendar.sgDateMap;
    // The cell of a day depends on the weekday the month begins with, so the grid is searched for
    // the number instead of using a fixed position.
    for (int row = 0; row < map->rowCount(); ++row)
      for (int column = 0; column < map->columnCount(); ++column)
        if (calendar.DayAt(row, column) == number)
          QTest::mouseClick(map->viewport(), Qt::LeftButton, Qt::NoModifier,
                            map->visualItemRect(map->item(row, column)).center());
    QTest::mouseClick(calendar.btnOKay, Qt::LeftButton);
  });
  ClickAt(day, true);
  EXPECT_TRUE(calendarOpened);
  EXPECT_EQ(day->currentText(), wanted);
  // The first press of a double click could drop the combo's own list; it must not be left open
  // once the calendar has closed.
  EXPECT_FALSE(day->view()->isVisible());

  // One click still opens the field's list.
  ClickAt(Combo("cbRiQiStartMonth"), false);
  // The list need not be open when the click returns, so its visibility is polled.
  QTRY_VERIFY(Combo("cbRiQiStartMonth")->view()->isVisible());
  Combo("cbRiQiStartMonth")->hidePopup();
}

TEST_F(SearchPage, TypedTextStaysAsTypedAndLongUsedWordsAreListedShortened) {
  // Both words begin with 江 and the long one also with the 江山 typed below, so completion would
  // have something to add. The 4000 letters make the entry far too wide to be listed in full.
  const std::string longWord = Gbk("江山如画") + std::string(4000, 'x');
  ItemWords[gyBiaoTi] = {TGYItemWord{longWord, {}, nullptr}, TGYItemWord{Gbk("江河"), {}, nullptr}};
  window_->Search->FillSearchCombos();
  QComboBox* title = Combo("cbBiaoTi");
  ASSERT_NE(title, nullptr);
  title->setFocus();
  // The characters have no key code of their own, so each is sent as an unknown key carrying its
  // text, one press and release at a time.
  for (const QChar typed : QString::fromUtf8("江山")) {
    QTest::sendKeyEvent(QTest::Press, title->lineEdit(), Qt::Key_unknown, QString(typed), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, title->lineEdit(), Qt::Key_unknown, QString(typed), Qt::NoModifier);
  }
  EXPECT_EQ(title->currentText(), QString::fromUtf8("江山"));
  // Inline completion would leave the added part selected; an empty selection shows that nothing
  // was appended.
  EXPECT_EQ(title->lineEdit()->selectedText(), QString());

  title->showPopup();
  EXPECT_LT(title->view()->window()->width(), 600);
  // Chosen from the list, the long word is taken whole.
  const int entry = title->findData(platform::ToQString(longWord));
  ASSERT_GE(entry, 0);
  EXPECT_LT(title->itemText(entry).size(), 40);
  title->view()->setCurrentIndex(title->model()->index(entry, 0));
  QTest::keyClick(title->view(), Qt::Key_Return);
  EXPECT_EQ(FromQString(title->currentText()), longWord);
  ItemWords[gyBiaoTi].clear();
}

TEST_F(SearchPage, TheRelatedWordSwitchInForceIsShownAndSetOnThePage) {
  QCheckBox* related = window_->Search->ckUseRelated;
  ASSERT_NE(related, nullptr);
  EXPECT_TRUE(related->isVisible());
  EXPECT_EQ(related->isChecked(), SystemParam.UseRelatedWords != 0);
  // A search form switched it on meanwhile: the page shows it when it is shown again.
  window_->pcTreeList->setCurrentIndex(window_->pcTreeList->indexOf(window_->Search->tsSearch) == 0 ? 1 : 0);
  SystemParam.UseRelatedWords = 1;
  window_->pcTreeList->setCurrentWidget(window_->Search->tsSearch);
  EXPECT_TRUE(related->isChecked());
  // A check box reacts on its box and label, not on its whole width, so the click goes near the
  // left edge instead of the centre.
  QTest::mouseClick(related, Qt::LeftButton, Qt::NoModifier, QPoint(8, related->height() / 2));
  EXPECT_EQ(SystemParam.UseRelatedWords, 0);
}

TEST_F(SearchPage, ReadingTheOpenSearchesBackAddsNoneOfThem) {
  // Two searches are open: one with a condition, one without (a second search that narrowed nothing).
  TIndexTreeNode* root = EnsureSearchResultTree();
  const int32_t group = InstalledGroups.Items.front().Header.GroupId;
  for (bool withCondition : {true, false}) {
    // The nodes are put together by hand. Apart from the caption they differ in their conditions
    // alone: both have item 0 of the same group with one hit, so reading back has to recognise a
    // search without conditions too.
    TIndexTreeNode* node = NewTreeNode(true);
    node->Search = std::make_unique<TSearchList>();
    node->Search->Kind = asArticle;
    node->Search->Groups = {group};
    if (withCondition) {
      TSearchCondition condition;
      condition.Item = gyZhengWen;
      condition.Terms = TStrSearchList{TStrSearch{0, Gbk("江山"), 0, 0}};
      node->Search->Conditions.push_back(std::move(condition));
    }
    AddItemIndex(*node->Items, group, nullptr);
    node->Items->Items[0].Kinds[asArticle] = {0};
    node->Items->Items[0].Hits = {1};
    node->Items->Totals[asArticle] = 1;
    node->Caption = Gbk(withCondition ? "第1次检索(文章)" : "第2次检索(文章)");
    node->Parent = root;
    // The pointer walks along the Next links to the empty one at the end. For the second node the
    // loop runs once and sets Prev to the first; for the first node of an empty root it does not
    // run.
    TIndexTreeNode** last = &root->FirstChild;
    while (*last) {
      node->Prev = *last;
      last = &(*last)->Next;
    }
    *last = node;
  }
  window_->Search->RebuildResultTree();
  ASSERT_EQ(window_->Search->tvSearch->topLevelItemCount(), 2);
  fixtures::TScratchFolder folder;
  const std::string file = folder.Path() + "TORVA.SCH";
  ASSERT_TRUE(SaveSearchResultsFile(file));

  app_test::WhenModalOpens<QFileDialog>([file](QFileDialog& dialog) {
    app_test::AcceptFileName(dialog, platform::ToQString(file));
  });
  TMessageRecorder boxes;
  window_->miReadResult->trigger();
  // The recorder collects message boxes, and the text of the first is given in the failure
  // message.
  EXPECT_TRUE(boxes.Boxes.empty()) << (boxes.Boxes.empty() ? std::string() : boxes.Boxes[0].Text);
  EXPECT_EQ(window_->Search->tvSearch->topLevelItemCount(), 2);
  // The stored nodes are counted as well as the tree rows, since a duplicate could be in the list
  // without being shown.
  int stored = 0;
  for (TIndexTreeNode* node = root->FirstChild; node; node = node->Next) ++stored;
  EXPECT_EQ(stored, 2);
}

}  // namespace
