// The list-value picker: how it opens on chosen values with operators and flags, the moves between
// its sides and within the chosen side, its filters, appending, and what it gives back.
#include "search/forms/SelectList.h"

#include "PickerTesting.h"
#include "foundation/MsgDlg.h"
#include "search/forms/PickerParts.h"
#include "support/GlobalsGuard.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

using namespace pickertest;
using platform::Gbk;

namespace {

// The tests name these values by index: 0 北京, 1 上海, 2 天津, 3 重庆, 4 广州.
TTextStrList FiveCities() {
  return {Gbk("北京"), Gbk("上海"), Gbk("天津"), Gbk("重庆"), Gbk("广州")};
}

// The rows of a list box, joined by "|"; a checked row of a box with check boxes ends in "+".
std::string Rows(const QListWidget* list) {
  std::string text;
  for (int i = 0; i < list->count(); ++i) {
    const QListWidgetItem* row = list->item(i);
    if (i > 0) text += "|";
    text += GbkOf(row->text());
    // The flag is tested as well as the state, so a row without a check box never gets the "+".
    if (row->flags() & Qt::ItemIsUserCheckable && row->checkState() == Qt::Checked) text += "+";
  }
  return text;
}

// Sets all eight bits of Operators. ARangeAfterARangeIsNotOffered relies on this when it expects
// seven choices with the range left out.
TSelectListParam EveryOperator() {
  TSelectListParam param;
  param.Operators = 0xFF;
  return param;
}

class ListPicker : public testing::Test {
 protected:
  TGlobalsGuard globals_;
  // A member and not a constant, because appending through the picker changes the list it was
  // given. Each test starts with a fresh copy.
  TTextStrList values_ = FiveCities();
};

TEST_F(ListPicker, OpensWithChosenValuesTheirOperatorsAndFlags) {
  TfrmSelectList form(nullptr, values_);
  // Flags and operators run parallel to the selection {1, 3}: 上海 gets flag 0 and AND, 重庆 gets flag
  // 1 and OR. The flag shows as the check mark, the operator as the prefix.
  const TByteList flags = {0, 1};
  const TLogicList operators = {loAnd, loOr};
  form.Load(TSelectListParam{}, {1, 3}, &flags, &operators);
  EXPECT_EQ(Rows(form.lbSelected), Gbk("[并且]上海|[或者]重庆+"));
  EXPECT_EQ(Rows(form.lbUnSelected), Gbk("北京|天津|广州"));
  EXPECT_EQ(form.lbSelected->currentRow(), 0);
  EXPECT_EQ(form.lbUnSelected->currentRow(), 0);
  EXPECT_TRUE(form.btnMoveLeft->isEnabled());
  EXPECT_TRUE(form.btnLogic->isEnabled());
  EXPECT_EQ(GbkOf(form.windowTitle()), Gbk("同时选择多个项目"));
}

TEST_F(ListPicker, WithoutOperatorsAndFlagsShowsPlainRows) {
  TfrmSelectList form(nullptr, values_);
  TSelectListParam param;
  param.Caption = Gbk("选择作者");
  // The callback is given the value's index in the whole list, not its row: 重庆 is in the fourth
  // unchosen row with index 3 and shows "(30)". The chosen side shows no suffix, as 广州 does below.
  param.OnItemSuffix = [](const TTextStrList&, int index, std::string& suffix) {
    suffix = "(" + std::to_string(index * 10) + ")";
  };
  form.Load(param, {4, 9}, nullptr, nullptr);
  EXPECT_EQ(Rows(form.lbSelected), Gbk("广州"));  // index 9 names no value
  EXPECT_EQ(Rows(form.lbUnSelected), Gbk("北京(0)|上海(10)|天津(20)|重庆(30)"));
  EXPECT_FALSE(form.btnLogic->isEnabled());
  EXPECT_EQ(GbkOf(form.windowTitle()), Gbk("选择作者"));
}

TEST_F(ListPicker, EmptySidesDisableTheirButtons) {
  TfrmSelectList form(nullptr, values_);
  form.Load(TSelectListParam{}, {}, nullptr, nullptr);
  // With nothing chosen, neither the moves to the left nor those within the chosen side have a row
  // to act on.
  for (QPushButton* button : {form.btnAllLeft, form.btnMoveLeft, form.btnMoveUp, form.btnMoveDown})
    EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
  // Empties the other side, so the buttons that move values to the right must go dead in turn.
  form.btnAllRightClick();
  EXPECT_FALSE(form.btnMoveRight->isEnabled());
  EXPECT_FALSE(form.btnAllRight->isEnabled());
  EXPECT_EQ(form.Unchosen().size(), 0u);
}

// One run of the modal picker. The last three fields are the caller's lists after it closes, again
// parallel to each other.
struct ListCase {
  const char* name;
  std::function<void(TfrmSelectList&)> step;
  const char* button;
  int result;
  TIntegerList selection;
  TByteList flags;
  TLogicList operators;
};

// The result tells three endings apart: 1 for OK with changes, 5 for OK with nothing changed and 2
// for cancel. The caller's lists change only with 1, so moves made before a cancel leave no trace.
TEST_F(ListPicker, ResultsAndWhatTheyGiveBack) {
  const ListCase cases[] = {
      {"OK without a move", [](TfrmSelectList&) {}, "btnOKay", 5, {1, 3}, {0, 1}, {loAnd, loOr}},
      {"exit after moves", [](TfrmSelectList& f) { f.btnAllLeftClick(); }, "btnCancel", 2, {1, 3}, {0, 1},
       {loAnd, loOr}},
      {"a value moved right gets OR and whole word",
       [](TfrmSelectList& f) {
         // With 1 and 3 chosen, the unchosen rows are the values 0, 2 and 4, so row 2 is index 4.
         f.lbUnSelected->setCurrentRow(2);  // 广州
         f.btnMoveRightClick();
       },
       "btnOKay", 1, {1, 3, 4}, {0, 1, 1}, {loAnd, loOr, loOr}},
      {"the second of three moved up",
       [](TfrmSelectList& f) {
         f.lbUnSelected->setCurrentRow(0);  // 北京
         f.btnMoveRightClick();
         // The chosen order is now 1, 3, 0. Moving its second row up gives 3, 1, 0, and flag and
         // operator travel with their value: 重庆 keeps 1 and OR in first place.
         f.lbSelected->setCurrentRow(1);
         f.btnMoveUpClick();
       },
       "btnOKay", 1, {3, 1, 0}, {1, 0, 1}, {loOr, loAnd, loOr}},
      {"a flag cleared",
       [](TfrmSelectList& f) { f.lbSelected->item(1)->setCheckState(Qt::Unchecked); },
       "btnOKay", 1, {1, 3}, {0, 0}, {loAnd, loOr}},
      {"a value moved left",
       [](TfrmSelectList& f) {
         // Removing 上海 takes its flag and operator along; what is left still belongs to 重庆.
         f.lbSelected->setCurrentRow(0);
         f.btnMoveLeftClick();
       },
       "btnOKay", 1, {3}, {1}, {loOr}},
  };
  for (const ListCase& c : cases) {
    // The picker reads and writes these three lists, so they are set anew for each case.
    TIntegerList selection = {1, 3};
    TByteList flags = {0, 1};
    TLogicList operators = {loAnd, loOr};
    // Must be queued before SelectListItems, which holds this thread until the dialog is closed.
    WhenModal([&c](QWidget* form) {
      c.step(*static_cast<TfrmSelectList*>(form));
      Click(form, c.button);
    });
    EXPECT_EQ(SelectListItems(values_, TSelectListParam{}, selection, &flags, &operators), c.result) << c.name;
    EXPECT_EQ(selection, c.selection) << c.name;
    EXPECT_EQ(flags, c.flags) << c.name;
    EXPECT_EQ(operators, c.operators) << c.name;
  }
}

// When the caller passes no operator list, a moved value gets 255 as its mark for none, and the
// row shows no prefix. The whole-word flag is still set to 1.
TEST_F(ListPicker, MovedRightWithoutOperatorsCarriesNone) {
  TfrmSelectList form(nullptr, values_);
  form.Load(TSelectListParam{}, {}, nullptr, nullptr);
  form.btnMoveRightClick();
  ASSERT_EQ(form.Chosen().size(), 1u);
  EXPECT_EQ(form.Chosen()[0].Operator, 255);
  EXPECT_EQ(form.Chosen()[0].WholeWord, 1);
  EXPECT_EQ(Rows(form.lbSelected), Gbk("北京"));
}

// The chosen side keeps the given order, 天津 before 北京. The other side follows the value list, so
// index 2 goes back between 上海 and 重庆 instead of to the end, and becomes the current row.
TEST_F(ListPicker, AValueMovedLeftReturnsToItsListPlace) {
  TfrmSelectList form(nullptr, values_);
  form.Load(TSelectListParam{}, {2, 0}, nullptr, nullptr);
  form.lbSelected->setCurrentRow(0);  // 天津
  form.btnMoveLeftClick();
  EXPECT_EQ(Rows(form.lbUnSelected), Gbk("上海|天津|重庆|广州"));
  EXPECT_EQ(form.lbUnSelected->currentItem()->text(), platform::ToQString(Gbk("天津")));
}

TEST_F(ListPicker, FiltersByTextOrPinyinInitialsAndMovesTheRightValue) {
  TfrmSelectList form(nullptr, values_);
  form.Load(TSelectListParam{}, {}, nullptr, nullptr);
  struct FilterCase {
    const char* filter;
    const char* rows;
  };
  // The filter is trimmed, ignores case and matches initials anywhere in a value: "z" finds 广州 by
  // its second character. An empty filter shows all five.
  const FilterCase cases[] = {
      {"", "北京|上海|天津|重庆|广州"}, {"京", "北京"},      {" bj ", "北京"},
      {"SH", "上海"},                   {"z", "重庆|广州"}, {"西安", ""},
  };
  for (const FilterCase& c : cases) {
    form.edtUnSelected->setText(platform::ToQString(Gbk(c.filter)));
    EXPECT_EQ(Rows(form.lbUnSelected), Gbk(c.rows)) << c.filter;
    // A filter that matches nothing leaves no current row, which Qt reports as -1.
    EXPECT_EQ(form.lbUnSelected->currentRow(), form.lbUnSelected->count() > 0 ? 0 : -1) << c.filter;
  }
  // The shown row is the value moved, not the row at that place in the whole list.
  form.edtUnSelected->setText("z");
  // Under "z" the second shown row is 广州, index 4. Taken as a row of the whole list it would be
  // 上海.
  form.lbUnSelected->setCurrentRow(1);
  form.btnMoveRightClick();
  ASSERT_EQ(form.Chosen().size(), 1u);
  EXPECT_EQ(form.Chosen()[0].Index, 4);
  EXPECT_EQ(Rows(form.lbUnSelected), Gbk("重庆"));
}

TEST_F(ListPicker, TheChosenFilterHidesRowsButKeepsTheirOrder) {
  TfrmSelectList form(nullptr, values_);
  form.Load(TSelectListParam{}, {0, 1, 2, 3}, nullptr, nullptr);
  form.edtSelected->setText("j");  // 北京, 天津
  EXPECT_EQ(Rows(form.lbSelected), Gbk("北京|天津"));
  EXPECT_FALSE(form.btnMoveUp->isEnabled());
  EXPECT_TRUE(form.btnMoveDown->isEnabled());
  // The move goes by the shown neighbour. 北京 is at 0 and 天津 at 2 in the whole order; they swap,
  // and the hidden 上海 keeps place 1 between them.
  form.btnMoveDownClick();  // 北京 and 天津 change places in the whole order
  form.edtSelected->clear();
  EXPECT_EQ(Rows(form.lbSelected), Gbk("天津|上海|北京|重庆"));
}

// Taking the row out first shifts those below it up by one. Going down, it therefore ends at drop
// - 1: from 0 to 3 puts 北京 at 2, just above 重庆, and from 1 to 2 changes nothing. Going up, it ends
// at the drop row itself.
TEST_F(ListPicker, DraggingARowEndsAboveTheDropRowDownwardsAndOnItUpwards) {
  struct DragCase {
    int from;
    int drop;
    const char* rows;
  };
  const DragCase cases[] = {
      {0, 3, "上海|天津|北京|重庆"},
      {3, 0, "重庆|北京|上海|天津"},
      {1, 2, "北京|上海|天津|重庆"},
      {2, 1, "北京|天津|上海|重庆"},
  };
  for (const DragCase& c : cases) {
    TfrmSelectList form(nullptr, values_);
    form.Load(TSelectListParam{}, {0, 1, 2, 3}, nullptr, nullptr);
    form.MoveChosenRow(c.from, c.drop);
    EXPECT_EQ(Rows(form.lbSelected), Gbk(c.rows)) << c.from << ">" << c.drop;
    TIntegerList order;
    // Reads the order back as indexes, to prove that the data moved along with the rows on
    // display. The null pointers stand for flags and operators the caller does not want.
    form.Store(order, nullptr, nullptr);
    std::string stored;
    for (int32_t index : order) stored += (stored.empty() ? "" : "|") + values_[size_t(index)];
    EXPECT_EQ(stored, Gbk(c.rows)) << c.from << ">" << c.drop;
  }
}

TEST_F(ListPicker, AppendingIsOfferedOnlyForANewTypedValue) {
  TfrmSelectList form(nullptr, values_);
  TSelectListParam param;
  param.AllowAppend = 1;
  form.Load(param, {}, nullptr, nullptr);
  struct AppendCase {
    const char* text;
    bool enabled;
  };
  // The text is trimmed before it is compared, so " 上海 " counts as the existing value.
  const AppendCase cases[] = {{"", false}, {"上海", false}, {" 上海 ", false}, {"西安", true}};
  for (const AppendCase& c : cases) {
    form.edtUnSelected->setText(platform::ToQString(Gbk(c.text)));
    EXPECT_EQ(form.btnAppend->isEnabled(), c.enabled) << c.text;
  }
  // The same new value on a form whose parameters do not set AllowAppend: the button stays
  // disabled.
  TfrmSelectList closed(nullptr, values_);
  closed.Load(TSelectListParam{}, {}, nullptr, nullptr);
  closed.edtUnSelected->setText(platform::ToQString(Gbk("西安")));
  EXPECT_FALSE(closed.btnAppend->isEnabled());
}

TEST_F(ListPicker, AppendedValuesStayInTheListWhenCancelled) {
  TSelectListParam param;
  param.AllowAppend = 1;
  param.OnAppend = [](const TTextStrList&, const std::string& text, TTextStrList& newValues) {
    // One typed text may yield several values. 上海 is already in the list and must be skipped,
    // leaving two new ones.
    newValues = {text + "1", Gbk("上海"), text + "2"};
  };
  TIntegerList selection = {1};
  WhenModal([](QWidget* widget) {
    auto* form = static_cast<TfrmSelectList*>(widget);
    form->edtUnSelected->setText(platform::ToQString(Gbk("西安")));
    form->btnAppendClick();
    // 上海 is missing on this side because it is the chosen value, so the new values are rows 4 and
    // 5. The last one becomes current and the filter is cleared, or it would hide the rest.
    EXPECT_EQ(Rows(form->lbUnSelected), Gbk("北京|天津|重庆|广州|西安1|西安2"));
    EXPECT_EQ(form->lbUnSelected->currentRow(), 5);
    EXPECT_TRUE(form->edtUnSelected->text().isEmpty());
    Click(form, "btnCancel");
  });
  // Cancel restores the selection but not the list: values_ has grown from five to seven entries.
  EXPECT_EQ(SelectListItems(values_, param, selection), 2);
  EXPECT_EQ(selection, TIntegerList{1});
  ASSERT_EQ(values_.size(), 7u);
  EXPECT_EQ(values_[5], Gbk("西安1"));
  EXPECT_EQ(values_[6], Gbk("西安2"));
}

TEST_F(ListPicker, TheOperatorButtonNeedsTwoValuesAndSetsTheCurrentOnesOperator) {
  TfrmSelectList form(nullptr, values_);
  TLogicList operators = {loAnd};
  form.Load(EveryOperator(), {0}, nullptr, &operators);
  {
    // The recorder catches the message box instead of letting it block, and goes out of scope
    // before the real chooser is needed.
    TMessageRecorder messages;
    form.btnLogicClick();
    ASSERT_EQ(messages.Boxes.size(), 1u);
    EXPECT_EQ(messages.Boxes[0].Text, Gbk("必须选择两个以上的项目才能设置它们之间的逻辑关系。"));
  }
  // Only 北京 is chosen, so the first unchosen row is index 1.
  form.lbUnSelected->setCurrentRow(0);  // 上海
  form.btnMoveRightClick();
  // The first row stands for the second value: the operator before it is the second's.
  form.lbSelected->setCurrentRow(0);
  // Queued before btnLogicClick, which opens the operator chooser as a modal dialog of its own.
  WhenModal([](QWidget* chooser) {
    Find<QRadioButton>(chooser, "rbLogic3")->click();
    Click(chooser, "btnOKay");
  });
  form.btnLogicClick();
  // Only 上海 changed; 北京 keeps its AND although its row was the current one.
  EXPECT_EQ(Rows(form.lbSelected), Gbk("[并且]北京|[与非]上海"));
  EXPECT_TRUE(form.Changed());
}

TEST_F(ListPicker, ARangeAfterARangeIsNotOffered) {
  TfrmSelectList form(nullptr, values_);
  TLogicList operators = {loAnd, loRange, loOr};
  form.Load(EveryOperator(), {0, 1, 2}, nullptr, &operators);
  // 广州 is not chosen here: row 2 is 天津, and 上海 before it already carries the range, so a second
  // range may not follow.
  form.lbSelected->setCurrentRow(2);
  std::vector<std::string> offered;
  WhenModal([&offered](QWidget* chooser) {
    // The captions are collected before the click, because the option buttons live only as long as
    // the chooser.
    for (QRadioButton* option : chooser->findChildren<QRadioButton*>()) offered.push_back(GbkOf(option->text()));
    Click(chooser, "btnCancel");
  });
  form.btnLogicClick();
  EXPECT_EQ(offered.size(), 7u);
  EXPECT_EQ(std::find(offered.begin(), offered.end(), Gbk("&E区间")), offered.end());
}

}  // namespace
