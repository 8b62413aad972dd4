// The operator chooser: one option per offered operator, laid out in one or two rows, and its
// results: 1 with the new operator, 5 when OK changed nothing, 2 when cancelled.
#include "search/forms/SeleLogicForm.h"

#include "PickerTesting.h"
#include "search/SeleLogic.h"
#include "support/GlobalsGuard.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace pickertest;
using platform::Gbk;

namespace {

// Tests the operator chooser twice over: directly through Load, and as a modal dialog through
// SelectItemLogic. The offered operators travel as one byte with bit n for operator n, so {0, 1}
// gives 1 | 2 = 3 and 0xFF offers all eight. DescribeOptions turns the options back into one
// string, which checks their order, captions and selection together. For the dialog, WhenModal
// queues the clicks first, because SelectItemLogic does not return until the window has closed.
constexpr uint8_t Set(std::initializer_list<int> ops) {
  uint8_t set = 0;
  for (int op : ops) set |= uint8_t(1u << op);
  return set;
}

struct LayoutCase {
  uint8_t offered;
  uint8_t current;
  const char* options;  // captions joined by blanks, the selected one in brackets
  int columns;
  int rows;
};

std::string DescribeOptions(const TfrmItemLogic& form) {
  std::string text;
  for (const QRadioButton* option : form.Options()) {
    if (!text.empty()) text += " ";
    const std::string caption = GbkOf(option->text());
    text += option->isChecked() ? "[" + caption + "]" : caption;
  }
  return text;
}

TEST(OperatorChooser, OffersItsSetInIndexOrderInOneOrTwoRows) {
  TGlobalsGuard globals;
  // Up to four options stay in one row. More are split over two rows with the odd one in the
  // first: five give 3 columns, seven and eight give 4.
  const LayoutCase cases[] = {
      {Set({loOr, loAndNot}), loOr, "[&R或者] &N与非", 2, 1},
      {Set({loOr, loRange}), loRange, "&R或者 [&E区间]", 2, 1},
      {Set({loAnd, loOr, loXor, loAndNot}), loAnd, "[&A并且] &R或者 &X异或 &N与非", 4, 1},
      {Set({0, 1, 2, 3, 4}), loXor, "&A并且 &R或者 [&X异或] &N与非 &T或非", 3, 2},
      {Set({0, 1, 2, 3, 4, 5, 6}), loRange, "&A并且 &R或者 &X异或 &N与非 &T或非 &Y异或非 [&E区间]", 4, 2},
      {0xFF, loWholeWord, "&A并且 &R或者 &X异或 &N与非 &T或非 &Y异或非 &E区间 [&W全词]", 4, 2},
      // The current operator is not offered: nothing is selected.
      {Set({loOr, loAndNot}), loAnd, "&R或者 &N与非", 2, 1},
  };
  for (const LayoutCase& c : cases) {
    TfrmItemLogic form(nullptr);
    form.Load(Gbk("北京"), Gbk("上海"), c.current, c.offered);
    EXPECT_EQ(DescribeOptions(form), Gbk(c.options)) << int(c.offered);
    EXPECT_EQ(form.Columns(), c.columns) << int(c.offered);
    EXPECT_EQ(form.Rows(), c.rows) << int(c.offered);
  }
}

TEST(OperatorChooser, ASecondRowMakesTheFormTaller) {
  TGlobalsGuard globals;
  // The pixel heights below hold for scale 1.
  DpiScale = 1;
  TfrmItemLogic oneRow(nullptr);
  oneRow.Load("a", "b", loOr, Set({loOr, loAndNot}));
  TfrmItemLogic twoRows(nullptr);
  twoRows.Load("a", "b", loOr, 0xFF);
  EXPECT_EQ(oneRow.minimumHeight(), 143);
  EXPECT_EQ(twoRows.minimumHeight(), 143 + 24);
  // The extra row pushes the buttons down by the same 24 pixels that the option box and the form
  // grow by.
  EXPECT_EQ(twoRows.btnOKay->y() - oneRow.btnOKay->y(), 24);
  EXPECT_EQ(twoRows.rgLogicList->height() - oneRow.rgLogicList->height(), 24);
}

TEST(OperatorChooser, ShowsTheTwoNames) {
  TfrmItemLogic form(nullptr);
  form.Load(Gbk("北京"), Gbk("上海"), loOr, Set({loOr}));
  EXPECT_EQ(GbkOf(form.edtItemName1->text()), Gbk("北京"));
  EXPECT_EQ(GbkOf(form.edtItemName2->text()), Gbk("上海"));
  EXPECT_TRUE(form.edtItemName1->isReadOnly());
}

struct LogicCase {
  const char* name;
  uint8_t offered;
  uint8_t current;
  int choose;  // operator whose option is clicked, -1 none
  const char* button;
  int result;
  uint8_t after;
};

TEST(OperatorChooser, ResultsAndTheOperatorGivenBack) {
  // OK compares the operators, not the clicks: choosing the current one again still gives 5. A
  // current operator that is not offered survives an untouched OK.
  const LogicCase cases[] = {
      {"OK untouched", Set({loOr, loAndNot}), loOr, -1, "btnOKay", 5, loOr},
      {"OK after choosing another", Set({loOr, loAndNot}), loOr, loAndNot, "btnOKay", 1, loAndNot},
      {"OK after choosing the same again", Set({loOr, loAndNot}), loOr, loOr, "btnOKay", 5, loOr},
      {"cancel after choosing", Set({loOr, loAndNot}), loOr, loAndNot, "btnCancel", 2, loOr},
      {"current not offered, OK untouched", Set({loOr, loAndNot}), loAnd, -1, "btnOKay", 5, loAnd},
      {"current not offered, one chosen", Set({loOr, loAndNot}), loAnd, loOr, "btnOKay", 1, loOr},
  };
  for (const LogicCase& c : cases) {
    WhenModal([&c](QWidget* form) {
      // Options are named after their operator's number, not their position, so operator 3 is
      // rbLogic3 even when it is the second one shown.
      if (c.choose >= 0) Find<QRadioButton>(form, QString("rbLogic%1").arg(c.choose).toUtf8())->click();
      Click(form, c.button);
    });
    // A copy, because the chooser writes the new operator into it; after cancel it must still
    // equal the current one.
    uint8_t op = c.current;
    EXPECT_EQ(SelectItemLogic("a", "b", op, c.offered), c.result) << c.name;
    EXPECT_EQ(op, c.after) << c.name;
  }
}

}  // namespace
