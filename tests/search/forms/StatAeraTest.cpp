// The statistics period dialog over a hand-made catalogue: what it offers and selects, what OK
// writes (and when nothing), completion of typed text and the calendar behind a label.
#include "search/forms/StatAera.h"

#include "PickerTesting.h"
#include "dataaccess/Catalogue.h"
#include "foundation/StructureSettings.h"
#include "support/DataGlobalsGuard.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>

using namespace pickertest;
using platform::Gbk;

namespace {

// Both rows count from one, while the catalogue arrays count from zero. Each use subtracts one, so
// the dates go to slot 2 and the pages to slot 3.
constexpr int kAreaTestDateRow = 3;
constexpr int kAreaTestPageRow = 4;

// Dates 2004年 (01月: 01日, 15日; 10月: 12日) and 2005年 (02月: 03日); pages 1, 2 and B3.
class StatPeriod : public testing::Test {
 protected:
  void SetUp() override {
    EditionFeatures.Include(MonthLevelFeature);
    EditionFeatures.Include(DayLevelFeature);
    InstalledGroups.ListGroupNames = 0;
    // This is a reference to the catalogue's own slot, so a root pointer changed by the calls
    // below is changed in the global itself and not in a copy.
    TIndexTreeNode*& tree = CatalogueTrees[kAreaTestDateRow - 1];
    FreeTreeNodes(tree);
    TIndexTreeNode* y2004 = AddTreeNode(tree, nullptr, "2004年");
    TIndexTreeNode* january = AddTreeNode(tree, y2004, "01月");
    AddTreeNode(tree, january, "01日");
    AddTreeNode(tree, january, "15日");
    AddTreeNode(tree, AddTreeNode(tree, y2004, "10月"), "12日");
    AddTreeNode(tree, AddTreeNode(tree, AddTreeNode(tree, nullptr, "2005年"), "02月"), "03日");
    auto pages = std::make_unique<TItemIndexStrings>();
    for (const char* page : {"1", "2", "B3"}) pages->push_back(TItemIndexString{page, nullptr});
    CatalogueValueLists[kAreaTestPageRow - 1] = std::move(pages);
    // Each part of this period exists in the catalogue above, so the dialog opens without falling
    // back. Tests that need a missing value overwrite single fields before they build the form.
    SystemParam.StatStartYear = 2004;
    SystemParam.StatStartMonth = 1;
    SystemParam.StatStartDay = 15;
    SystemParam.StatStartPage = 2;
    SystemParam.StatLastYear = 2005;
    SystemParam.StatLastMonth = 2;
    SystemParam.StatLastDay = 3;
    SystemParam.StatLastPage = 1;
  }
  void TearDown() override {
    FreeTreeNodes(CatalogueTrees[kAreaTestDateRow - 1]);
    CatalogueValueLists[kAreaTestPageRow - 1].reset();
  }

  static std::string Shown(const QComboBox* combo) { return GbkOf(combo->currentText()); }

  TDataGlobalsGuard globals_;
};

TEST_F(StatPeriod, OpensOnTheStoredPeriod) {
  TfrmSetStatArea form(nullptr);
  EXPECT_EQ(GbkOf(form.windowTitle()), Gbk("自定义统计区间"));
  const std::pair<const QComboBox*, const char*> shown[] = {
      {form.cbStartYear, "2004年"}, {form.cbStartMonth, "01月"}, {form.cbStartDay, "15日"}, {form.cbStartPage, "2"},
      {form.cbLastYear, "2005年"},  {form.cbLastMonth, "02月"},  {form.cbLastDay, "03日"},  {form.cbLastPage, "1"},
  };
  for (const auto& [combo, text] : shown) EXPECT_EQ(Shown(combo), Gbk(text)) << combo->objectName().toStdString();
  // Three matches the distinct months of both years together (01, 02 and 10); 2004 alone has only
  // two.
  EXPECT_EQ(form.cbStartMonth->count(), 3);
  EXPECT_TRUE(form.cbStartDay->isEnabled());
}

TEST_F(StatPeriod, AStoredValueNoLongerInTheDataShowsTheFirstAtTheStartAndTheLastAtTheEnd) {
  // The years are missing on opposite sides: 2030 lies after the last entry and 1990 before the
  // first. The fallback depends on the end of the period and not on the nearest value, so 2030
  // gives 2004 and 1990 gives 2005.
  SystemParam.StatStartYear = 2030;
  SystemParam.StatLastYear = 1990;
  SystemParam.StatStartPage = 99;
  SystemParam.StatLastPage = 99;
  TfrmSetStatArea form(nullptr);
  EXPECT_EQ(Shown(form.cbStartYear), Gbk("2004年"));
  EXPECT_EQ(Shown(form.cbLastYear), Gbk("2005年"));
  EXPECT_EQ(Shown(form.cbStartPage), "1");
  EXPECT_EQ(Shown(form.cbLastPage), "B3");
  // StoreSettings saves what the combos show, so the fallback values replace the stored ones. A
  // page keeps only its digits: "B3" is stored as 3.
  form.StoreSettings();
  EXPECT_EQ(SystemParam.StatStartYear, 2004);
  EXPECT_EQ(SystemParam.StatLastYear, 2005);
  EXPECT_EQ(SystemParam.StatLastPage, 3);
}

TEST_F(StatPeriod, OkWithoutAChangeGivesFiveAndWritesNothing) {
  // The handler must be in place before SetStatArea is called, because that call returns only once
  // the dialog has closed. The codes checked in these tests are 1 for OK with a change, 2 for
  // Cancel and 5 for OK without one.
  WhenModal([](QWidget* form) { Click(form, "btnOKay"); });
  const TSystemParam before = SystemParam;
  EXPECT_EQ(SetStatArea(), 5);
  EXPECT_EQ(SystemParam.StatStartDay, before.StatStartDay);
  WhenModal([](QWidget* form) {
    // The edit makes Cancel meaningful: 1999 is in the combo when the dialog closes, and the
    // stored year must still be 2004.
    Find<QComboBox>(form, "cbStartYear")->setEditText("1999");
    Click(form, "btnCancel");
  });
  EXPECT_EQ(SetStatArea(), 2);
  EXPECT_EQ(SystemParam.StatStartYear, 2004);
}

TEST_F(StatPeriod, AComboChangedThenOkPressedCountsAsAChange) {
  WhenModal([](QWidget* form) {
    form->activateWindow();
    auto* year = Find<QComboBox>(form, "cbStartYear");
    year->lineEdit()->setFocus();
    // Qt sends no focus event for setFocus while the window is inactive, so the line edit is given
    // one directly and the test does not depend on the window system.
    QFocusEvent entering(QEvent::FocusIn);
    QApplication::sendEvent(year->lineEdit(), &entering);
    year->setEditText("2005");
    auto* page = Find<QComboBox>(form, "cbLastPage");
    page->setEditText(platform::ToQString(Gbk("无")));
    Click(form, "btnOKay");
  });
  EXPECT_EQ(SetStatArea(), 1);
  EXPECT_EQ(SystemParam.StatStartYear, 2005);
  // Only the year was edited. The day stays 15 although the catalogue has just the 3rd of February
  // for 2005, so the parts are stored without being matched against each other.
  EXPECT_EQ(SystemParam.StatStartDay, 15);
  EXPECT_EQ(SystemParam.StatLastPage, 0);
}

TEST_F(StatPeriod, WithoutTheMonthLevelMonthsAndDaysKeepTheirValues) {
  EditionFeatures.Exclude(MonthLevelFeature);
  EditionFeatures.Exclude(DayLevelFeature);
  TfrmSetStatArea form(nullptr);
  EXPECT_FALSE(form.cbStartMonth->isEnabled());
  EXPECT_FALSE(form.cbLastDay->isEnabled());
  // Disabling a combo does not stop setEditText, so 07 and 09 really are in the fields. The stored
  // 1 and 3 survive only because StoreSettings leaves out the levels that the edition lacks.
  form.cbStartMonth->setEditText("07");
  form.cbLastDay->setEditText("09");
  form.cbStartPage->setEditText(platform::ToQString(Gbk("无")));
  form.StoreSettings();
  EXPECT_EQ(SystemParam.StatStartMonth, 1);
  EXPECT_EQ(SystemParam.StatLastDay, 3);
  EXPECT_EQ(SystemParam.StatStartPage, 0);  // a text without digits
}

TEST_F(StatPeriod, TypingIsCompletedFromTheEntries) {
  TfrmSetStatArea form(nullptr);
  // The handler is called with the typed text, as if the user had entered it. "200" is completed
  // to the first entry that begins with it, and the added "4年" is left selected so that the next
  // key replaces it.
  form.cbComboBoxChange(form.cbStartYear, "200");
  EXPECT_EQ(Shown(form.cbStartYear), Gbk("2004年"));
  EXPECT_EQ(GbkOf(form.cbStartYear->lineEdit()->selectedText()), Gbk("4年"));
  form.cbComboBoxChange(form.cbStartYear, "2005");
  EXPECT_EQ(Shown(form.cbStartYear), Gbk("2005年"));
  // No page begins with 9, so there is nothing to complete and the typed text must stay as it is.
  form.cbStartPage->setEditText("9");
  form.cbComboBoxChange(form.cbStartPage, "9");
  EXPECT_EQ(Shown(form.cbStartPage), "9");
}

TEST_F(StatPeriod, TheLabelsCalendarWritesPaddedNumbers) {
  TfrmSetStatArea form(nullptr);
  // The calendar is accepted as it opens, so it hands back the stored start, 15 January 2004. The
  // month arrives padded with a blank as " 1", unlike the entry "01月", and the form counts as
  // changed although the date is the same.
  WhenModal([](QWidget* calendar) { Click(calendar, "btnOKay"); });
  form.lblLabelDblClick(form.lblStartDate);
  EXPECT_EQ(Shown(form.cbStartYear), "2004");
  EXPECT_EQ(Shown(form.cbStartMonth), " 1");
  EXPECT_EQ(Shown(form.cbStartDay), "15");
  EXPECT_TRUE(form.Changed());

  EditionFeatures.Exclude(DayLevelFeature);
  TfrmSetStatArea monthsOnly(nullptr);
  // No handler is waiting for this call, so a calendar that opened here would have nobody to close
  // it.
  monthsOnly.lblLabelDblClick(monthsOnly.lblLastDate);  // no calendar without days
  EXPECT_EQ(Shown(monthsOnly.cbLastYear), Gbk("2005年"));
}

}  // namespace
