// The search form over the two small groups of the search tests: which rows a kind gets and in
// what order, what the filled rows give, and the rules of the first operator and the scope.
#include "search/forms/SearchForm.h"

#include "PickerTesting.h"
#include "dataaccess/Catalogue.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "search/forms/AdvSearch.h"
#include "search/groups/SearchGroups.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

#include <algorithm>

using namespace pickertest;
using platform::Gbk;
using platform::ToQString;

namespace {

// Fills in the search form over the groups of RuleGroupsTest and checks the rows it builds and the
// search it produces. A test that depends on an edition feature switches it before making the
// form; SetKind then creates the rows, the combos are filled by object name, and btnSearchClick
// turns them into SearchList, NothingEntered and Scope. The last tests go through the advanced
// form and ShowSearchDialog, where a step queued with WhenModal works the window while the call
// that opened it is still running.
constexpr int kLogicFeature = 28;

class SearchForm : public searchtest::RuleGroupsTest {
 protected:
  static QComboBox* Combo(const QWidget& form, const char* name) { return form.findChild<QComboBox*>(name); }
  static void Type(const QWidget& form, const char* name, const char* text) {
    Combo(form, name)->setCurrentText(ToQString(Gbk(text)));
  }
  static std::vector<std::string> RowNames(const TfrmSearch& form) {
    std::vector<std::string> names;
    for (const QWidget* row : form.Rows()) names.push_back(row->objectName().toStdString());
    return names;
  }
};

struct TRowCase {
  TArticleState Kind;
  std::vector<std::string> Rows;  // in this order
  // Panels that must not be created at all: findChild would also find a hidden one.
  std::vector<std::string> Absent;
};

TEST_F(SearchForm, RowsOfTheKindValuedFirstThenMeasuresAndTextsThenTheFullText) {
  const TRowCase cases[] = {
      {asArticle,
       {"pnlRiQi", "pnlBanHao", "pnlFenLei", "pnlZuoZhe", "pnlDiQu", "pnlBiaoTi", "pnlZiShu", "pnlZhengWen"},
       {"pnlYinTi", "pnlFuTi", "pnlPiPei", "pnlGuanLian", "pnlOrder", "pnlNotes", "pnlZhuanKan", "pnlQiHao"}},
      {asAdvert,
       {"pnlRiQi", "pnlBanHao", "pnlDiQu", "pnlBiaoTi", "pnlMianJi", "pnlZiShu", "pnlZhengWen"},
       {"pnlFenLei", "pnlZuoZhe", "pnlYinTi", "pnlGuanLian"}},
  };
  for (const TRowCase& c : cases) {
    TfrmSearch form(nullptr);
    form.SetKind(c.Kind);
    // The whole list is compared, so a row in the wrong place fails just as a missing one does.
    EXPECT_EQ(RowNames(form), c.Rows) << int(c.Kind);
    for (const std::string& name : c.Absent)
      EXPECT_EQ(form.findChild<QWidget*>(QString::fromStdString(name)), nullptr) << name;
  }
}

TEST_F(SearchForm, OperatorEditsAndTheirRoomOnlyWithTheLogicSwitch) {
  // Both passes set the feature themselves, so neither relies on what the fixture left.
  for (const bool logic : {false, true}) {
    if (logic)
      EditionFeatures.Include(kLogicFeature);
    else
      EditionFeatures.Exclude(kLogicFeature);
    TfrmSearch form(nullptr);
    form.SetKind(asArticle);
    auto* edit = form.findChild<QLineEdit*>("edtBiaoTi");
    EXPECT_EQ(edit != nullptr, logic);
    if (edit) {
      EXPECT_EQ(GbkOf(edit->text()), Gbk("并且"));
    }
    // With the operator edit the combos start 108 - 57 = 51 pixels further right, in the date row
    // as in the title row.
    EXPECT_EQ(Combo(form, "cbBiaoTi")->x(), logic ? 108 : 57);
    EXPECT_EQ(Combo(form, "cbRiQiStartYear")->x(), logic ? 108 : 57);
    EXPECT_EQ(form.lblItemLogic->isHidden(), !logic);
  }
}

TEST_F(SearchForm, IssueDatesWithoutLevelsHaveYearsOnlyAndEveryComboNamesItsUnit) {
  EditionFeatures.Exclude(MonthLevelFeature);
  EditionFeatures.Exclude(DayLevelFeature);
  TfrmSearch form(nullptr);
  form.SetKind(asArticle);
  for (const char* name : {"cbRiQiStartMonth", "cbRiQiStartDay", "cbRiQiLastMonth", "cbRiQiLastDay"})
    EXPECT_EQ(Combo(form, name), nullptr) << name;
  ASSERT_NE(Combo(form, "cbRiQiLastYear"), nullptr);
  EXPECT_EQ(GbkOf(Combo(form, "cbRiQiLastYear")->toolTip()), Gbk("文章日期的终止年"));
  // The end-year combo carries its item number negated in Tag.
  EXPECT_EQ(Combo(form, "cbRiQiLastYear")->property("Tag").toInt(), -searchtest::kRiQi);

  // A second form is made, so that its rows are built under the changed features.
  EditionFeatures.Include(MonthLevelFeature);
  EditionFeatures.Include(DayLevelFeature);
  TfrmSearch levels(nullptr);
  levels.SetKind(asArticle);
  EXPECT_EQ(GbkOf(Combo(levels, "cbRiQiStartMonth")->toolTip()), Gbk("文章日期的起始月"));
  EXPECT_EQ(GbkOf(Combo(levels, "cbRiQiLastDay")->toolTip()), Gbk("文章日期的终止日"));
}

TEST_F(SearchForm, AFormLeftAsItOpenedAsksForNothing) {
  TfrmSearch form(nullptr);
  form.SetKind(asArticle);
  form.btnSearchClick();
  // Even an empty search gives a list; NothingEntered is what tells the caller that the form was
  // left untouched.
  ASSERT_NE(form.SearchList, nullptr);
  EXPECT_TRUE(form.SearchList->Conditions.empty());
  EXPECT_EQ(form.NothingEntered, 1);
  EXPECT_EQ(form.SearchList->Kind, asArticle);
  EXPECT_EQ(form.SearchList->Groups, InstalledGroups.ActiveIds);
}

TEST_F(SearchForm, AStartMonthAloneSpansFromTheFirstYearToTheLastDay) {
  TfrmSearch form(nullptr);
  form.SetKind(asArticle);
  QComboBox* startMonth = Combo(form, "cbRiQiStartMonth");
  ASSERT_NE(startMonth, nullptr);
  ASSERT_GE(startMonth->count(), 2);
  startMonth->setCurrentIndex(1);
  // Expected dates are read from the combos' own entries, so the test follows whatever dates the
  // groups offer.
  auto number = [](const QComboBox* combo, int index) { return ParseNumberAt(GbkOf(combo->itemText(index)), 1); };
  const QComboBox* years = Combo(form, "cbRiQiStartYear");
  const QComboBox* months = Combo(form, "cbRiQiLastMonth");
  const QComboBox* days = Combo(form, "cbRiQiLastDay");
  // Packs a date into one number that sorts by date: the day takes the low five bits, the month
  // the next five, the year the rest. 2000-3-15 gives 2048000 + 96 + 15 = 2048111.
  auto key = [](int year, int month, int day) { return (year << 10) | (month << 5) | day; };
  // The parts left alone fall back to the edges: the first year and first day for the start, the
  // last entry of each combo for the end. Only the start month comes from the choice made above.
  const int from = key(number(years, 0), number(startMonth, 1), number(Combo(form, "cbRiQiStartDay"), 0));
  const int to = key(number(years, years->count() - 1), number(months, months->count() - 1),
                     number(days, days->count() - 1));

  form.btnSearchClick();
  EXPECT_EQ(form.NothingEntered, 0);
  ASSERT_EQ(form.SearchList->Conditions.size(), 1u);
  EXPECT_EQ(form.SearchList->Conditions[0].Item, searchtest::kRiQi);
  const auto& dates = std::get<TDateSearchList>(form.SearchList->Conditions[0].Terms);
  ASSERT_EQ(dates.size(), 1u);
  EXPECT_EQ(dates[0].From, from);
  EXPECT_EQ(dates[0].To, to);
  // Searching puts the row back to its opening state.
  EXPECT_EQ(startMonth->currentIndex(), 0);
}

// Typed is the operator placed in the row's edit, Searched the one the first condition ends up
// with, and Scope the number of the earlier result searched within, 0 for none.
struct TFirstOperatorCase {
  uint8_t Typed;
  bool WithScope;
  uint8_t Searched;
  int Scope;
};

TEST_F(SearchForm, FirstOperatorStaysWithinAScopeAndCombinesWithAllItemsWithout) {
  // Without this feature the row has no operator edit, and the findChild below would give null.
  EditionFeatures.Include(kLogicFeature);
  // Listed from the highest number down, so index 1 of the scope combo is 第2次检索结果, which gives the
  // scope 2 expected below.
  for (const char* caption : {"第3次检索结果", "第2次检索结果", "第1次检索结果"})
    ItemWords[RunningNumberItem].push_back(TGYItemWord{Gbk(caption), {}, nullptr});
  // Without a scope there is no earlier result for the first condition to combine with, so Or and
  // Xor become And, and their negated forms become AndNot. Within a scope the operator stays as
  // typed.
  const TFirstOperatorCase cases[] = {
      {loOr, true, loOr, 2},    {loOr, false, loAnd, 0},      {loXor, false, loAnd, 0},
      {loOrNot, false, loAndNot, 0}, {loXorNot, false, loAndNot, 0}, {loAndNot, true, loAndNot, 2},
  };
  for (const TFirstOperatorCase& c : cases) {
    TfrmSearch form(nullptr);
    form.SetKind(asArticle);
    // The search takes the operator from the Tag property, so the edit's text can stay as it is.
    form.findChild<QLineEdit*>("edtBiaoTi")->setProperty("Tag", int(c.Typed));
    Type(form, "cbBiaoTi", "经济");
    form.ckScope->setChecked(c.WithScope);
    form.cbScope->setCurrentIndex(1);
    form.btnSearchClick();
    ASSERT_EQ(form.SearchList->Conditions.size(), 1u);
    EXPECT_EQ(form.SearchList->Conditions[0].Operator, c.Searched) << int(c.Typed) << c.WithScope;
    EXPECT_EQ(form.Scope, c.Scope) << int(c.Typed) << c.WithScope;
  }
}

TEST_F(SearchForm, TheOperatorListWritesItsChoiceIntoTheRowsEdit) {
  EditionFeatures.Include(kLogicFeature);
  TfrmSearch form(nullptr);
  form.SetKind(asArticle);
  auto* edit = form.findChild<QLineEdit*>("edtZiShu");
  // One operator list serves the rows: entering an edit moves the list into that edit's panel and
  // onto its exact place.
  form.edtLogicEnter(edit);
  EXPECT_EQ(form.cbLogic->parentWidget(), edit->parentWidget());
  EXPECT_EQ(form.cbLogic->geometry(), edit->geometry());
  // The list's index is the operator's own number, so the constant serves as the index.
  form.cbLogic->setCurrentIndex(loXorNot);
  // Leaving the list writes the choice back as both Tag and caption, then hides the list.
  form.cbLogicExit();
  EXPECT_TRUE(form.cbLogic->isHidden());
  EXPECT_EQ(edit->property("Tag").toInt(), loXorNot);
  EXPECT_EQ(GbkOf(edit->text()), Gbk("异或非"));
}

TEST_F(SearchForm, ConditionsFollowTheItemTableAndTheOptionsGoToTheSettings) {
  TfrmSearch form(nullptr);
  form.SetKind(asArticle);
  // Filled in with the full text first, yet the word count comes first in the result: conditions
  // follow the item table, not the order of entry.
  Type(form, "cbZhengWen", "经济");
  Type(form, "cbZiShu", "100~300");
  Type(form, "cbBiaoTi", "   ");  // entered, but no term
  form.ckIgnoreCase->setChecked(true);
  form.ckWholeWord->setChecked(true);
  form.ckUseRelated->setChecked(true);
  // Narrowed to the title alone, to show that the search list takes its full-text items from the
  // settings of its kind.
  SystemParam.FullTextItems[asArticle] = TBitSet40();
  SystemParam.FullTextItems[asArticle].Include(searchtest::kBiaoTi);
  form.btnSearchClick();
  const TSearchList& list = *form.SearchList;
  ASSERT_EQ(list.Conditions.size(), 2u);
  EXPECT_EQ(list.Conditions[0].Item, searchtest::kZiShu);
  EXPECT_EQ(list.Conditions[1].Item, FullTextItem);
  EXPECT_EQ(form.NothingEntered, 0);
  EXPECT_EQ(list.IgnoreCase, 1);
  EXPECT_EQ(list.IgnoreWidth, 0);
  EXPECT_TRUE(list.FullTextItems.Contains(searchtest::kBiaoTi));
  EXPECT_EQ(SystemParam.IgnoreCase, 1);
  EXPECT_EQ(SystemParam.WholeWord, 1);
  EXPECT_EQ(SystemParam.UseRelatedWords, 1);
  EXPECT_EQ(SystemParam.IgnoreWidth, 0);
}

TEST_F(SearchForm, AnEntryThatGivesNoTermStillCountsAsEntered) {
  TfrmSearch form(nullptr);
  form.SetKind(asArticle);
  // Not a number, so no condition results; still, NothingEntered stays 0, which sets this apart
  // from an untouched form.
  Type(form, "cbZiShu", "abc");
  form.btnSearchClick();
  EXPECT_TRUE(form.SearchList->Conditions.empty());
  EXPECT_EQ(form.NothingEntered, 0);
}

TEST_F(SearchForm, ResetRestoresEveryRowIncludingTheDates) {
  TfrmSearch form(nullptr);
  form.SetKind(asArticle);
  Type(form, "cbBiaoTi", "经济");
  Combo(form, "cbRiQiStartYear")->setCurrentIndex(1);
  // The end date opens on its last entry, so choosing the first one is a change that reset has to
  // undo.
  Combo(form, "cbRiQiLastMonth")->setCurrentIndex(0);
  form.btnResetClick();
  EXPECT_TRUE(Combo(form, "cbBiaoTi")->currentText().isEmpty());
  EXPECT_EQ(Combo(form, "cbRiQiStartYear")->currentIndex(), 0);
  const QComboBox* lastMonth = Combo(form, "cbRiQiLastMonth");
  EXPECT_EQ(lastMonth->currentIndex(), lastMonth->count() - 1);
  form.btnSearchClick();
  // The date row counts as untouched again, not merely as showing the right entries.
  EXPECT_EQ(form.NothingEntered, 1);
}

TEST_F(SearchForm, EnterInAConditionSearches) {
  TfrmSearch form(nullptr);
  form.SetKind(asArticle);
  form.show();
  Type(form, "cbBiaoTi", "经济");
  // Sent to the line edit inside the combo, which is where typed keys arrive in an editable combo.
  QTest::keyClick(Combo(form, "cbBiaoTi")->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(form.result(), 1);
  ASSERT_NE(form.SearchList, nullptr);
  EXPECT_EQ(form.SearchList->Conditions.size(), 1u);
}

TEST_F(SearchForm, AltCWithoutSelfMadeCharactersOpensNoPicker) {
  TfrmSearch form(nullptr);
  form.SetKind(asArticle);
  form.show();
  QComboBox* combo = Combo(form, "cbBiaoTi");
  EXPECT_FALSE(form.cbConditionKeyDown(combo, Qt::Key_C, Qt::AltModifier));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(SearchForm, TheAdvancedFormsListIsTheOneReturned) {
  TfrmSearch form(nullptr);
  form.SetKind(asArticle);
  Type(form, "cbZiShu", "100");  // left behind for the advanced form's list
  // Queued before the click, because the click does not return until the advanced form has closed.
  WhenModal([](QWidget* advanced) {
    auto* items = Find<QComboBox>(advanced, "cbGaiYaoItem");
    // Picked by item number, so the test does not depend on the item's position in the list.
    items->setCurrentIndex(items->findData(searchtest::kBiaoTi));
    Find<QComboBox>(advanced, "cbCondition")->setCurrentText(ToQString(Gbk("经济")));
    Click(advanced, "btnAppend");
    Click(advanced, "btnSearch");
  });
  form.btnAdvanced->click();
  EXPECT_EQ(form.result(), 1);
  ASSERT_NE(form.SearchList, nullptr);
  // One condition only: the 100 typed into the search form's own word count row is not merged in.
  ASSERT_EQ(form.SearchList->Conditions.size(), 1u);
  EXPECT_EQ(form.SearchList->Conditions[0].Item, searchtest::kBiaoTi);
  EXPECT_EQ(form.NothingEntered, 0);
}

TEST_F(SearchForm, ShownModallyItHandsItsListToTheCaller) {
  WhenModal([](QWidget* form) {
    Find<QComboBox>(form, "cbBiaoTi")->setCurrentText(ToQString(Gbk("新闻")));
    Click(form, "btnSearch");
  });
  std::unique_ptr<TSearchList> query;
  // Both start with values other than the expected 0, so the checks fail unless the call writes
  // them.
  int scope = 7;
  uint8_t nothing = 1;
  ASSERT_EQ(ShowSearchDialog(asArticle, query, scope, nothing), 1);
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->Conditions.size(), 1u);
  EXPECT_EQ(scope, 0);
  EXPECT_EQ(nothing, 0);
}

}  // namespace
