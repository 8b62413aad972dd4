// The advanced search form over the two small groups of the search tests: each item in one row
// only, rows kept, moved and deleted in grid order, the controls that follow, and the list built.
#include "search/forms/AdvSearch.h"

#include "PickerTesting.h"
#include "foundation/Chinese.h"
#include "foundation/StructureSettings.h"
#include "search/groups/SearchGroups.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTableWidget>

using namespace pickertest;
using platform::Gbk;
using platform::ToQString;

namespace {

class AdvancedSearch : public searchtest::RuleGroupsTest {
 protected:
  // The script and the word pairs are global, so they are put back after each test, before the
  // base class takes its own state down.
  void TearDown() override {
    CurrentScript = csSimplified;
    WordPairs.Clear();
    RuleGroupsTest::TearDown();
  }
  // Appends a row: operator, item and condition text (UTF-8 here).
  static void Append(TfrmAdvSearch& form, uint8_t op, int item, const char* text) {
    // The item is found by its data, because its position shifts as other items are used up. The
    // operator value serves directly as an index, so the order of that box has to follow the
    // operator constants.
    form.cbGaiYaoItem->setCurrentIndex(form.cbGaiYaoItem->findData(item));
    form.cbLogic->setCurrentIndex(op);
    form.cbCondition->setCurrentText(ToQString(Gbk(text)));
    // A click on a disabled button does nothing, so the state is checked first. The ASSERT leaves
    // only this helper, not the calling test.
    ASSERT_TRUE(form.btnAppend->isEnabled()) << item;
    form.btnAppend->click();
  }
  static std::vector<int> Items(const TSearchList& list) {
    std::vector<int> items;
    for (const TSearchCondition& condition : list.Conditions) items.push_back(condition.Item);
    return items;
  }
};

// An item in use disappears from the box, so it cannot be chosen for a second row.
TEST_F(AdvancedSearch, EachItemServesOneRowAndComesBackAtTheEndWhenItsRowGoes) {
  TfrmAdvSearch form(nullptr);
  form.SetKind(asArticle);
  const int offered = form.cbGaiYaoItem->count();
  ASSERT_GT(offered, 2);
  EXPECT_EQ(form.cbGaiYaoItem->itemData(0).toInt(), FullTextItem);
  Append(form, loAnd, searchtest::kBiaoTi, "经济");
  EXPECT_EQ(form.ConditionCount, 1);
  EXPECT_EQ(form.cbGaiYaoItem->findData(searchtest::kBiaoTi), -1);
  EXPECT_EQ(form.cbGaiYaoItem->count(), offered - 1);
  EXPECT_EQ(form.cbGaiYaoItem->currentIndex(), 0);
  EXPECT_TRUE(form.cbCondition->currentText().isEmpty());

  // Deleting acts on the current row, so one has to be selected first.
  form.sgConditions->setCurrentCell(0, 0);
  TMessageRecorder boxes;
  // The answers are used in turn: the first delete is declined and changes nothing, the second is
  // confirmed.
  boxes.Answers = {mrNo, mrYes};
  EXPECT_FALSE(form.btnDeleteClick());
  EXPECT_EQ(form.ConditionCount, 1);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text, Gbk("您确信要删除关于“标题”的检索条件吗？"));
  EXPECT_TRUE(form.btnDeleteClick());
  EXPECT_EQ(form.ConditionCount, 0);
  // The grid keeps one blank row when empty, so ConditionCount and not rowCount tells how many
  // conditions there are.
  EXPECT_EQ(form.sgConditions->rowCount(), 1);
  EXPECT_EQ(form.cbGaiYaoItem->count(), offered);
  // The item returns at the end of the box, not at its former place.
  EXPECT_EQ(form.cbGaiYaoItem->itemData(offered - 1).toInt(), searchtest::kBiaoTi);
}

TEST_F(AdvancedSearch, ControlsFollowTheGridAndTheItemsLeft) {
  TfrmAdvSearch form(nullptr);
  form.SetKind(asArticle);
  for (QPushButton* button : {form.btnAppend, form.btnMoveUp, form.btnMoveDown, form.btnDelete})
    EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
  // Blanks alone do not count as a condition.
  form.cbCondition->setCurrentText("  ");
  EXPECT_FALSE(form.btnAppend->isEnabled());

  // Every item used: nothing more can be typed or appended.
  while (form.cbGaiYaoItem->count() > 0) Append(form, loAnd, form.cbGaiYaoItem->itemData(0).toInt(), "1");
  // With no item left to choose, typing a condition would lead nowhere, so the field is disabled
  // along with the button.
  EXPECT_FALSE(form.cbCondition->isEnabled());
  EXPECT_FALSE(form.btnAppend->isEnabled());

  // The first row has nowhere to go up and the last nowhere to go down; both buttons follow the
  // current row.
  form.sgConditions->setCurrentCell(0, 0);
  EXPECT_FALSE(form.btnMoveUp->isEnabled());
  EXPECT_TRUE(form.btnMoveDown->isEnabled());
  EXPECT_TRUE(form.btnDelete->isEnabled());
  form.sgConditions->setCurrentCell(form.ConditionCount - 1, 0);
  EXPECT_TRUE(form.btnMoveUp->isEnabled());
  EXPECT_FALSE(form.btnMoveDown->isEnabled());
}

TEST_F(AdvancedSearch, TheListKeepsTheGridsOrderAndMovingARowMovesItsCondition) {
  TfrmAdvSearch form(nullptr);
  form.SetKind(asArticle);
  Append(form, loAnd, searchtest::kBiaoTi, "经济");
  Append(form, loOr, searchtest::kZuoZhe, "张三");
  Append(form, loAndNot, searchtest::kZiShu, "100");
  int scope = -1;
  EXPECT_EQ(Items(*form.BuildSearchList(scope)),
            (std::vector<int>{searchtest::kBiaoTi, searchtest::kZuoZhe, searchtest::kZiShu}));

  // Moving 作者 up gives 作者, 标题, 字数, and the selection goes with the row to 0. Row 1 is then 标题, and
  // moving it down gives 作者, 字数, 标题.
  form.sgConditions->setCurrentCell(1, 0);
  form.btnMoveUpClick();
  EXPECT_EQ(form.sgConditions->currentRow(), 0);
  form.sgConditions->setCurrentCell(1, 0);
  form.btnMoveDownClick();
  const std::unique_ptr<TSearchList> moved = form.BuildSearchList(scope);
  EXPECT_EQ(Items(*moved), (std::vector<int>{searchtest::kZuoZhe, searchtest::kZiShu, searchtest::kBiaoTi}));
  // Without a scope the first row's OR combines with all items as AND.
  EXPECT_EQ(moved->Conditions[0].Operator, loAnd);
  // The operator belongs to its row: 字数 keeps its AND NOT after moving from third to second place.
  EXPECT_EQ(moved->Conditions[1].Operator, loAndNot);
  EXPECT_EQ(scope, 0);
}

TEST_F(AdvancedSearch, TraditionalConditionsAreSearchedAsSimplified) {
  WordPairs.Assign({{4, Gbk("经济"), Gbk("經濟")}});
  // The script is set before the form is made, and the condition is then typed in traditional
  // characters; only the built list has the simplified word.
  CurrentScript = csTraditional;
  TfrmAdvSearch form(nullptr);
  form.SetKind(asArticle);
  Append(form, loAnd, searchtest::kBiaoTi, "經濟");
  int scope = 0;
  const std::unique_ptr<TSearchList> list = form.BuildSearchList(scope);
  ASSERT_EQ(list->Conditions.size(), 1u);
  EXPECT_EQ(std::get<TStrSearchList>(list->Conditions[0].Terms).at(0).Text, Gbk("经济"));
}

// An empty query alone does not tell why it is empty, so the dialog reports separately whether any
// rows were entered.
struct TOutcomeCase {
  const char* Name;
  const char* Condition;  // none: the grid stays empty
  size_t Conditions;
  uint8_t NothingEntered;
};

TEST_F(AdvancedSearch, OkTellsAnEmptyGridFromRowsThatGaveNothing) {
  const TOutcomeCase cases[] = {
      {"empty grid", nullptr, 0, 1},
      {"no term", "abc", 0, 0},
      {"a term", "100", 1, 0},
  };
  for (const TOutcomeCase& c : cases) {
    // The handler is set before the dialog opens, because the call below returns only once the
    // dialog has been closed.
    WhenModal([&c](QWidget* widget) {
      auto* form = qobject_cast<TfrmAdvSearch*>(widget);
      // The item is a number, so "abc" is accepted as a row in the grid but yields no term for the
      // query.
      if (c.Condition) Append(*form, loAnd, searchtest::kZiShu, c.Condition);
      // A condition typed but not appended is not used.
      form->cbCondition->setCurrentText("200");
      Click(form, "btnSearch");
    });
    std::unique_ptr<TSearchList> query;
    // 5 and 9 are values the dialog would not give here, so the checks below fail if it leaves
    // either variable unset.
    int scope = 5;
    uint8_t nothing = 9;
    ASSERT_EQ(ShowAdvancedSearchDialog(query, scope, nothing, asArticle), 1) << c.Name;
    // After OK there is a query object even without conditions, so callers test its size and not
    // the pointer.
    ASSERT_NE(query, nullptr) << c.Name;
    EXPECT_EQ(query->Conditions.size(), c.Conditions) << c.Name;
    EXPECT_EQ(nothing, c.NothingEntered) << c.Name;
    EXPECT_EQ(scope, 0) << c.Name;
  }
}

// Leaving by the exit button returns 2 instead of 1, and the caller keeps the very same query
// object and scope.
TEST_F(AdvancedSearch, AbandonedItChangesNothing) {
  WhenModal([](QWidget* form) { Click(form, "btnExit"); });
  auto query = std::make_unique<TSearchList>();
  TSearchList* before = query.get();
  int scope = 5;
  uint8_t nothing = 1;
  EXPECT_EQ(ShowAdvancedSearchDialog(query, scope, nothing, asArticle), 2);
  EXPECT_EQ(query.get(), before);
  EXPECT_EQ(scope, 5);
}

}  // namespace
