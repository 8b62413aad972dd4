// The data-group chooser: a row per group of the catalogue, the rows of the given ids marked, and
// the marked ids given back in grid order.
#include "search/forms/SelectGroup.h"

#include "PickerTesting.h"
#include "dataaccess/DataInfo.h"
#include "support/DataGlobalsGuard.h"

#include <gtest/gtest.h>

#include <QTableWidget>
#include <QTest>

using namespace pickertest;
using platform::Gbk;

namespace {

// Three groups in the catalogue (ids 11, 22, 33, the second unnamed) and one installed but not in
// use (44).
class GroupChooser : public testing::Test {
 protected:
  // Replaces the global list outright, so groups left by other tests cannot add rows.
  void SetUp() override {
    InstalledGroups = TDataGroupList();
    const struct {
      int32_t id;
      const char* name;
    } groups[] = {{11, "甲报"}, {22, "<未命名>"}, {33, "丙报"}, {44, "丁报"}};
    for (const auto& g : groups) {
      TDataGroupInfo info;
      info.Header.GroupId = g.id;
      info.Name = Gbk(g.name);
      info.Folder = "/data/" + std::to_string(g.id) + "/";
      info.FirstDate = "2004-01-01";
      InstalledGroups.Items.push_back(info);
    }
    // Only ids named here get a row. 44 stays installed but unlisted, which the tests use as an id
    // the chooser cannot show.
    InstalledGroups.ActiveIds = {11, 22, 33};
  }

  TDataGlobalsGuard globals_;
};

// Joins one column from top to bottom with "|". The cells' own leading space is kept, so expected
// strings carry it too.
std::string Column(const QTableWidget* grid, int column) {
  std::string text;
  for (int row = 0; row < grid->rowCount(); ++row) text += (row ? "|" : "") + GbkOf(grid->item(row, column)->text());
  return text;
}

// The order of the given ids has no effect on the rows: 33 and 11 mark the third and first row,
// and 44 marks nothing. The placeholder name of group 22 is shown as an empty cell.
TEST_F(GroupChooser, ListsTheCatalogueGroupsWithTheGivenOnesMarked) {
  TfrmSelectGroup form(nullptr);
  form.Load({33, 11, 44});
  EXPECT_EQ(Column(form.sgDataInfo, 0), " 1| 2| 3");
  EXPECT_EQ(Column(form.sgDataInfo, 1), Gbk(" 是| 否| 是"));
  EXPECT_EQ(Column(form.sgDataInfo, 2), Gbk(" 甲报| | 丙报"));
  EXPECT_EQ(Column(form.sgDataInfo, 6), " /data/11/| /data/22/| /data/33/");
  EXPECT_EQ(GbkOf(form.sgDataInfo->horizontalHeaderItem(1)->text()), Gbk(" 选择"));
  EXPECT_EQ(form.sgDataInfo->columnCount(), 7);
}

TEST_F(GroupChooser, DatesAreShownWholeAndThePathTakesTheRestOfTheWidth) {
  // Set before Load, which fills the cells. These dates are wider than the fixture's plain ones,
  // so a column sized for short text would cut them off.
  InstalledGroups.Items[0].FirstDate = Gbk("2023年12月31日");
  InstalledGroups.Items[0].LastDate = Gbk("2024年12月31日");
  TfrmSelectGroup form(nullptr);
  form.Load({11});
  form.show();
  // Column widths are shared out from the real viewport width, so the measurements below mean
  // nothing until the window is on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTableWidget* grid = form.sgDataInfo;
  for (int column : {3, 4}) {
    const QString date = grid->item(0, column)->text();
    // Strictly greater, because a column exactly as wide as its text leaves no room for the cell's
    // margins.
    EXPECT_GT(grid->columnWidth(column), grid->fontMetrics().horizontalAdvance(date)) << column;
  }
  int used = 0;
  for (int column = 0; column < grid->columnCount(); ++column) used += grid->columnWidth(column);
  // The columns together may not exceed the viewport, or the grid would scroll sideways; falling
  // short by up to two pixels is accepted.
  EXPECT_LE(used, grid->viewport()->width());
  EXPECT_GE(used, grid->viewport()->width() - 2);
  // Widening the form must hand the extra space to the columns again, not leave a gap at the
  // right.
  form.resize(form.width() + 100, form.height());
  int wider = 0;
  for (int column = 0; column < grid->columnCount(); ++column) wider += grid->columnWidth(column);
  EXPECT_GE(wider, grid->viewport()->width() - 2);
}

struct GroupCase {
  const char* name;
  // The ids passed in; after holds what the same list must contain once the dialog has closed.
  TIntegerList given;
  std::function<void(TfrmSelectGroup&)> step;
  const char* button;
  int result;
  TIntegerList after;
};

// OK rebuilds the list from the marked rows, so {33, 11} comes back as {11, 33} and an id without
// a row is dropped: {44, 22} gives {22}. Cancel keeps order and unknown ids alike.
TEST_F(GroupChooser, OkGivesTheMarkedIdsInGridOrderAndCancelLeavesThem) {
  const GroupCase cases[] = {
      {"OK untouched", {33, 11}, [](TfrmSelectGroup&) {}, "btnOKay", 1, {11, 33}},
      {"an id not in the catalogue", {44, 22}, [](TfrmSelectGroup&) {}, "btnOKay", 1, {22}},
      {"a row marked by the button",
       {11},
       [](TfrmSelectGroup& f) {
         // Row 2 is group 33. The column is not the mark column, which shows that the button works
         // on the current row wherever the cursor stands in it.
         f.sgDataInfo->setCurrentCell(2, 3);
         f.btnSelectClick();
       },
       "btnOKay", 1, {11, 33}},
      {"cancel after toggles",
       {33, 44},
       [](TfrmSelectGroup& f) {
         // Marks 11 and unmarks 33, so writing the marks back on cancel would give {11} and be
         // noticed.
         f.SelectCell(0, 1);
         f.SelectCell(2, 1);
       },
       "btnCancel", 2, {33, 44}},
  };
  for (const GroupCase& c : cases) {
    TIntegerList ids = c.given;
    // Queued first, because SelectDataGroups blocks until the click inside closes the dialog.
    WhenModal([&c](QWidget* form) {
      c.step(*static_cast<TfrmSelectGroup*>(form));
      Click(form, c.button);
    });
    EXPECT_EQ(SelectDataGroups(ids), c.result) << c.name;
    EXPECT_EQ(ids, c.after) << c.name;
  }
}

TEST_F(GroupChooser, AClickInTheMarkColumnTogglesTheRowAndTheButtonFollows) {
  TfrmSelectGroup form(nullptr);
  form.Load({11});
  // The form must be shown, as isVisible is false for the children of a hidden window.
  form.show();
  // The buttons follow the current row, so row 0 is made current before its mark is toggled.
  form.sgDataInfo->setCurrentCell(0, 2);
  form.SelectCell(0, 2);  // another column toggles nothing
  EXPECT_TRUE(form.Marked(0));
  EXPECT_TRUE(form.btnUnSelect->isVisible());
  EXPECT_FALSE(form.btnSelect->isVisible());
  form.SelectCell(0, 1);
  EXPECT_FALSE(form.Marked(0));
  EXPECT_EQ(GbkOf(form.sgDataInfo->item(0, 1)->text()), Gbk(" 否"));
  EXPECT_TRUE(form.btnSelect->isVisible());
  EXPECT_FALSE(form.btnUnSelect->isVisible());
  // The two buttons share one place and swap visibility, so the user sees a single button that
  // changes its meaning.
  EXPECT_EQ(form.btnSelect->pos(), form.btnUnSelect->pos());
}

}  // namespace
