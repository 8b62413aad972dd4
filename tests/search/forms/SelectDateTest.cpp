// The calendar date picker over a date tree of two years: the years and months it offers, how it
// lays out a month, where it opens, and the date it gives back.
#include "search/forms/SelectDate.h"

#include "PickerTesting.h"
#include "dataaccess/Catalogue.h"
#include "support/DataGlobalsGuard.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTableWidget>

using namespace pickertest;
using platform::Gbk;

namespace {

// 2004年 (01月, 10月), 2005年 (02月): the archive's months are 01, 02 and 10 for either year.
class Calendar : public testing::Test {
 protected:
  // The month lists are built under gyRiQi - 1, the tree slot the calendar is loaded from when a
  // test passes gyRiQi. Whatever the slot held is released first, so a test sees just these two
  // years.
  void SetUp() override {
    EditionFeatures.Include(MonthLevelFeature);
    InstalledGroups.ListGroupNames = 0;
    // A reference to the global slot, so that the first node added becomes the root the form later
    // finds there.
    TIndexTreeNode*& tree = CatalogueTrees[gyRiQi - 1];
    FreeTreeNodes(tree);
    TIndexTreeNode* y2004 = AddTreeNode(tree, nullptr, "2004年");
    AddTreeNode(tree, y2004, "01月");
    AddTreeNode(tree, y2004, "10月");
    // The inner call makes the year node and hands it to the outer one as the parent of its month.
    AddTreeNode(tree, AddTreeNode(tree, nullptr, "2005年"), "02月");
  }
  // Runs before globals_ is destroyed, so the nodes are freed while the slot still points at this
  // test's tree.
  void TearDown() override { FreeTreeNodes(CatalogueTrees[gyRiQi - 1]); }

  TDataGlobalsGuard globals_;
};

std::string ComboItems(const QComboBox* combo) {
  std::string text;
  for (int i = 0; i < combo->count(); ++i) text += (i ? "|" : "") + GbkOf(combo->itemText(i));
  return text;
}

// The calendar's data rows, one line each: the days by weekday, "." for an empty cell.
std::string Weeks(const TfrmSelectDate& form) {
  std::string text;
  for (int row = 1; row < form.sgDateMap->rowCount(); ++row) {
    std::string week;
    for (int column = 0; column < 7; ++column) {
      const int day = form.DayAt(row, column);
      week += (column ? " " : "") + (day ? std::to_string(day) : std::string("."));
    }
    text += week + "\n";
  }
  return text;
}

TEST_F(Calendar, OffersTheArchivesYearsAndMonths) {
  TfrmSelectDate form(nullptr);
  form.Load(gyRiQi, PackDate(2004, 1, 1));
  EXPECT_EQ(ComboItems(form.cbYear), Gbk("2004年|2005年"));
  EXPECT_EQ(ComboItems(form.cbMonth), Gbk("01月|02月|10月"));
  EXPECT_EQ(GbkOf(form.sgDateMap->item(0, 0)->text()), Gbk(" 星期日"));
  EXPECT_EQ(GbkOf(form.sgDateMap->item(0, 6)->text()), Gbk(" 星期六"));
}

TEST_F(Calendar, AMonthStartingOnSaturdayWithThirtyOneDaysFillsSixWeeks) {
  TfrmSelectDate form(nullptr);
  form.Load(gyRiQi, PackDate(2005, 10, 1));  // 2005-10-01 is a Saturday; 2005 has no October here
  EXPECT_EQ(Weeks(form),
            ". . . . . . 1\n"
            "2 3 4 5 6 7 8\n"
            "9 10 11 12 13 14 15\n"
            "16 17 18 19 20 21 22\n"
            "23 24 25 26 27 28 29\n"
            "30 31 . . . . .\n");
  // The cell text is padded with leading spaces, which is why Weeks reads days through DayAt and
  // not from the text.
  EXPECT_EQ(form.sgDateMap->item(1, 6)->text(), "    1");
  // Year and month are matched separately: 2005 and 10 are both on offer, so the date stands
  // although no October hangs under 2005.
  EXPECT_EQ(form.ChosenDate(), PackDate(2005, 10, 1));
}

struct OpenCase {
  const char* name;
  TPackedDate date;
  TPackedDate shown;
};

// Year and month fall back independently. A missing month moves up to the next offered one, so 5
// becomes 10 although 2 is closer, and 12, with nothing above it, wraps to 1. A missing year
// becomes 2004 on either side of the archive, and day 0 becomes 1.
TEST_F(Calendar, OpensOnTheNearestDateItOffers) {
  const OpenCase cases[] = {
      {"a date it has", PackDate(2004, 10, 12), PackDate(2004, 10, 12)},
      {"a month between two offered ones", PackDate(2004, 5, 12), PackDate(2004, 10, 12)},
      {"a year beyond the archive takes the first year", PackDate(2009, 2, 3), PackDate(2004, 2, 3)},
      {"a year before the archive", PackDate(1999, 12, 3), PackDate(2004, 1, 3)},
      {"no day", PackDate(2004, 1, 0), PackDate(2004, 1, 1)},
  };
  for (const OpenCase& c : cases) {
    TfrmSelectDate form(nullptr);
    form.Load(gyRiQi, c.date);
    EXPECT_EQ(form.ChosenDate(), c.shown) << c.name;
  }
}

TEST_F(Calendar, AChangedMonthNeverLeavesTheCurrentCellEmpty) {
  TfrmSelectDate form(nullptr);
  form.Load(gyRiQi, PackDate(2004, 1, 31));  // the last row of January 2004
  // Setting the index fires the combo's change signal, so the grid is laid out again as if the
  // user had picked the month. The 31st sat in the fifth week under Saturday. February 2004 begins
  // on a Sunday and its fifth week holds only the 29th, so the choice falls back to that day.
  form.cbMonth->setCurrentIndex(1);          // February 2004 has no day there
  EXPECT_EQ(form.ChosenDate(), PackDate(2004, 2, 29));
  form.SelectDay(4);  // a Wednesday in the first row
  // 4 February 2004 is in the first week under Wednesday. February 2005 begins on a Tuesday, so
  // the same cell now holds the 2nd.
  form.cbYear->setCurrentIndex(1);
  EXPECT_EQ(form.ChosenDate(), PackDate(2005, 2, 2)) << "the same cell keeps its place";
}

struct CalendarCase {
  const char* name;
  // Run on the open dialog just before the named button is clicked.
  std::function<void(TfrmSelectDate&)> step;
  const char* button;
  int result;
  TPackedDate after;
};

TEST_F(Calendar, OkGivesTheChosenDateAndCancelKeepsTheOld) {
  const CalendarCase cases[] = {
      {"OK as opened", [](TfrmSelectDate&) {}, "btnOKay", 1, PackDate(2004, 10, 12)},
      {"another day", [](TfrmSelectDate& f) { f.SelectDay(20); }, "btnOKay", 1, PackDate(2004, 10, 20)},
      {"cancel", [](TfrmSelectDate& f) { f.SelectDay(20); }, "btnCancel", 2, PackDate(2004, 10, 12)},
  };
  for (const CalendarCase& c : cases) {
    // Has to be set up before SelectCalendarDate, which does not return until its dialog is
    // closed.
    WhenModal([&c](QWidget* form) {
      c.step(*static_cast<TfrmSelectDate*>(form));
      Click(form, c.button);
    });
    // Renewed for each case, since OK writes the chosen date back into it.
    TPackedDate date = PackDate(2004, 10, 12);
    EXPECT_EQ(SelectCalendarDate(Gbk("选择起始日期"), gyRiQi, date), c.result) << c.name;
    EXPECT_EQ(date, c.after) << c.name;
  }
}

}  // namespace
