// The tree-value picker: a tree filled a level at a time (also while searching and saving), chosen
// values in the user's order with their operators, and what it gives back.
#include "search/forms/SelectTree.h"

#include "PickerTesting.h"
#include "dataaccess/forms/IndexTreeView.h"
#include "foundation/StructureSettings.h"
#include "search/forms/PickerParts.h"
#include "support/GlobalsGuard.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>

using namespace pickertest;
using platform::Gbk;

namespace {

// 中国 > (北京 > (海淀, 朝阳), 上海 > 浦东), 日本
class TreePicker : public testing::Test {
 protected:
  // Add returns the new node, so each level is hung under the one made before it. The order of the
  // calls is the order of siblings, and the tests depend on 北京 coming before 上海.
  void SetUp() override {
    SystemParam.ShowEmptyNodes = 1;
    CurrentScript = csSimplified;
    TIndexTreeNode* china = Add(nullptr, "中国");
    TIndexTreeNode* beijing = Add(china, "北京");
    Add(beijing, "海淀");
    Add(beijing, "朝阳");
    Add(Add(china, "上海"), "浦东");
    Add(nullptr, "日本");
  }
  // The fixture owns the nodes; the forms, local to each test, are gone by the time they are
  // freed.
  void TearDown() override { FreeTreeNodes(first_); }

  // Passes first_ itself, so that adding the first top-level node to an empty tree sets it.
  TIndexTreeNode* Add(TIndexTreeNode* parent, const char* caption) { return AddTreeNode(first_, parent, caption); }

  TGlobalsGuard globals_;
  TIndexTreeNode* first_ = nullptr;
};

std::string ListRows(const QListWidget* list) {
  std::string text;
  for (int i = 0; i < list->count(); ++i) text += (i > 0 ? "|" : "") + GbkOf(list->item(i)->text());
  return text;
}

// Gives "none" when no node is current, so a failed comparison prints a word instead of crashing
// on a null item.
std::string Current(const TfrmSelectTree& form) {
  const QTreeWidgetItem* item = form.tvUnSelected->currentItem();
  return item ? GbkOf(item->text(0)) : "none";
}

TEST_F(TreePicker, OpensWithTheGivenValuesAndTheFirstLevel) {
  TfrmSelectTree form(nullptr);
  form.Load(first_, TSelectTreeParam{}, {Gbk("北京"), Gbk("上海")}, {loAnd, loOr});
  EXPECT_EQ(ListRows(form.lbSelected), Gbk("[并且]北京|[或者]上海"));
  EXPECT_TRUE(form.btnMoveLeft->isEnabled());
  EXPECT_TRUE(form.btnAllLeft->isEnabled());
  // The count covers only 中国 and 日本; their descendants are items below them.
  EXPECT_EQ(form.tvUnSelected->topLevelItemCount(), 2);
  // Selecting a node whose level is not loaded loads it and goes on to its first child.
  EXPECT_EQ(Current(form), Gbk("海淀"));
  EXPECT_TRUE(form.btnMoveRight->isEnabled());
}

// With FullPath set, the value is the captions from the root down run together without a
// separator. Given no operators, a moved node gets OR, unlike in the list picker, where it gets
// none.
TEST_F(TreePicker, AValueIsItsCaptionOrItsPath) {
  struct PathCase {
    uint8_t fullPath;
    const char* value;
  };
  for (const PathCase& c : {PathCase{0, "海淀"}, PathCase{1, "中国北京海淀"}}) {
    TfrmSelectTree form(nullptr);
    TSelectTreeParam param;
    param.FullPath = c.fullPath;
    form.Load(first_, param, {}, {});
    form.btnMoveRightClick();
    ASSERT_EQ(form.Chosen().size(), 1u);
    EXPECT_EQ(form.Chosen()[0].Text, Gbk(c.value));
    EXPECT_EQ(ListRows(form.lbSelected), Gbk("[或者]") + Gbk(c.value));
  }
}

TEST_F(TreePicker, ANodeChosenTwiceIsAddedOnce) {
  TfrmSelectTree form(nullptr);
  form.Load(first_, TSelectTreeParam{}, {}, {});
  form.btnMoveRightClick();
  EXPECT_FALSE(form.btnMoveRight->isEnabled());
  // Calling the handler directly goes past the disabled button, so the handler itself has to
  // refuse the duplicate.
  form.btnMoveRightClick();
  EXPECT_EQ(form.Chosen().size(), 1u);
  // A value already chosen when it is selected again leaves the move disabled.
  form.tvUnSelected->setCurrentItem(form.tvUnSelected->topLevelItem(1));
  EXPECT_TRUE(form.btnMoveRight->isEnabled());
  // These child items exist because opening the form already loaded the levels down to 海淀.
  form.tvUnSelected->setCurrentItem(form.tvUnSelected->topLevelItem(0)->child(0)->child(0));
  EXPECT_FALSE(form.btnMoveRight->isEnabled());
}

// The search must load levels on its way: 浦东 lies under 上海, which has not been opened yet. The
// text is trimmed before the search.
TEST_F(TreePicker, TypingFindsNodesInLevelsNotYetLoaded) {
  TfrmSelectTree form(nullptr);
  form.Load(first_, TSelectTreeParam{}, {}, {});
  struct FindCase {
    const char* text;
    const char* current;
  };
  // The order matters. "西" matches no node and leaves the current one alone, which is 北京 only
  // because the case before it ended there.
  const FindCase cases[] = {{"浦", "浦东"}, {" 日 ", "日本"}, {"北", "北京"}, {"西", "北京"}};
  for (const FindCase& c : cases) {
    form.edtUnSelected->setText(platform::ToQString(Gbk(c.text)));
    EXPECT_EQ(Current(form), Gbk(c.current)) << c.text;
  }
}

// Each level is indented by two spaces, and levels not yet opened in the view are written too,
// such as 浦东 under 上海.
TEST_F(TreePicker, SavingWalksEveryLevel) {
  TfrmSelectTree form(nullptr);
  form.Load(first_, TSelectTreeParam{}, {}, {});
  std::string lines;
  for (const std::string& line : form.TreeLines()) lines += line + "|";
  EXPECT_EQ(lines, Gbk("中国|  北京|    海淀|    朝阳|  上海|    浦东|日本|"));
}

TEST_F(TreePicker, TheChosenFilterShowsValuesBeginningWithIt) {
  TfrmSelectTree form(nullptr);
  form.Load(first_, TSelectTreeParam{}, {"A1", "B2", "a3"}, {loAnd, loOr, loOr});
  form.edtSelected->setText(" a ");
  EXPECT_EQ(ListRows(form.lbSelected), Gbk("[并且]A1"));
  // A single shown row has no neighbour to trade places with, whatever the filter hides.
  EXPECT_FALSE(form.btnMoveDown->isEnabled());
  form.edtSelected->clear();
  EXPECT_EQ(form.lbSelected->count(), 3);
  // With the filter gone the current row is the first of three, so it can move down but not up.
  EXPECT_FALSE(form.btnMoveUp->isEnabled());
  EXPECT_TRUE(form.btnMoveDown->isEnabled());
}

struct TreeCase {
  const char* name;
  std::function<void(TfrmSelectTree&)> step;
  const char* button;
  int result;
  // The caller's values after the dialog has closed, joined by "|"; operators holds theirs in the
  // same order.
  const char* texts;
  TLogicList operators;
};

// As in the list picker, 1 is OK with changes, 5 is OK without and 2 is cancel. Operators belong
// to their values and move with them: with 上海 first, the list becomes OR, AND.
TEST_F(TreePicker, ResultsAndWhatTheyGiveBack) {
  const TreeCase cases[] = {
      {"OK untouched", [](TfrmSelectTree&) {}, "btnOKay", 5, "北京|上海", {loAnd, loOr}},
      {"second moved up",
       [](TfrmSelectTree& f) {
         f.lbSelected->setCurrentRow(1);
         f.btnMoveUpClick();
       },
       "btnOKay", 1, "上海|北京", {loOr, loAnd}},
      {"dragged onto the first row",
       [](TfrmSelectTree& f) {
         // Adds the node the form opened on as a third value with OR, so there is a row 2 to drag
         // onto row 0.
         f.btnMoveRightClick();  // 海淀
         f.MoveChosenRow(2, 0);
       },
       "btnOKay", 1, "海淀|北京|上海", {loOr, loAnd, loOr}},
      {"first moved left", [](TfrmSelectTree& f) { f.lbSelected->setCurrentRow(0), f.btnMoveLeftClick(); },
       "btnOKay", 1, "上海", {loOr}},
      {"all left then cancelled", [](TfrmSelectTree& f) { f.btnAllLeftClick(); }, "btnCancel", 2, "北京|上海",
       {loAnd, loOr}},
  };
  for (const TreeCase& c : cases) {
    // Both lists are input and output, so they are built again for each case.
    TTextStrList texts = {Gbk("北京"), Gbk("上海")};
    TLogicList operators = {loAnd, loOr};
    // Has to be queued before SelectTreeItems, which waits in its dialog.
    WhenModal([&c](QWidget* form) {
      c.step(*static_cast<TfrmSelectTree*>(form));
      Click(form, c.button);
    });
    EXPECT_EQ(SelectTreeItems(first_, TSelectTreeParam{}, texts, operators), c.result) << c.name;
    std::string joined;
    for (const std::string& text : texts) joined += (joined.empty() ? "" : "|") + text;
    EXPECT_EQ(joined, Gbk(c.texts)) << c.name;
    EXPECT_EQ(operators, c.operators) << c.name;
  }
}

// The range is withheld when the value before the one being set already carries it, except when
// that value is the first, whose operator has nothing to join. In the third case row 0 stands for
// B, and A's range is therefore ignored.
TEST_F(TreePicker, TheOperatorButtonOffersOrAndNotAndRange) {
  struct OfferCase {
    TLogicList operators;
    int row;
    size_t offered;  // 或者, 与非 and 区间, or the first two only
  };
  const OfferCase cases[] = {
      {{loAnd, loOr, loOr}, 2, 3},
      {{loAnd, loRange, loOr}, 2, 2},  // the value before carries a range and is not the first
      {{loRange, loOr, loOr}, 0, 3},   // the first row stands for the second value
  };
  for (const OfferCase& c : cases) {
    TfrmSelectTree form(nullptr);
    form.Load(first_, TSelectTreeParam{}, {"A", "B", "C"}, c.operators);
    form.lbSelected->setCurrentRow(c.row);
    size_t offered = 0;
    WhenModal([&offered](QWidget* chooser) {
      // Counted before the clicks, since the option buttons go away with the chooser.
      offered = size_t(chooser->findChildren<QRadioButton*>().size());
      // This option is among the two that remain without the range, so the click works in each
      // case.
      Find<QRadioButton>(chooser, "rbLogic3")->click();
      Click(chooser, "btnOKay");
    });
    form.btnLogicClick();
    EXPECT_EQ(offered, c.offered) << c.row;
    EXPECT_TRUE(form.Changed());
  }
}

}  // namespace
