// The item list as a user handles it: ticks given by mouse and keyboard, a sort by a header, and
// how the cells read once painted. Every case goes through real input events.
#include "app/UnitMain.h"
#include "app/ItemList.h"
#include "app/IndexColumn.h"

#include "SampleCatalogue.h"
#include "app/SearchServices.h"
#include "dataaccess/forms/IndexTreeView.h"

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QTest>

namespace {

using platform::Gbk;

// Drives the item list of a shown main window with real mouse and key events and checks ticks,
// current row, sort order and painted pixels. SetUp writes the global list settings first and then
// builds and shows a window for the test. Input goes through Grid(), the table widget, while
// results are read back through List(), the object behind it that holds the rows and their tick
// flags. Rows start ticked, so a click in column 0 unticks, and the expected vectors begin as all
// true.
class ListInput : public app_test::SampleCatalogue {
 protected:
  void SetUp() override {
    SampleCatalogue::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be asked for here;
    // otherwise the window would be built without a catalogue.
    if (IsSkipped()) return;
    SystemParam.ListStyle = 1;
    CatalogueItems = {13, 3, 4, 5, 32};  // 标题, 日期, 期号, 版号 and 字数
    window_ = std::make_unique<TfrmMain>();
    window_->resize(1000, 900);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // The tests click rows up to index 9, so a shorter list would send clicks to cells that do not
    // exist.
    ASSERT_GE(List().ListRows.Count, 11);
  }
  // After a skipped SetUp window_ is still null, and reset() then does nothing.
  void TearDown() override { window_.reset(); }

  TItemList& List() { return *window_->List; }
  QTableView& Grid() { return *window_->List->sgListView; }

  // A left click on a cell of the list row, as the mouse gives it.
  void ClickCell(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QModelIndex cell = List().ListModel->index(row, column);
    // visualRect is given in viewport coordinates, so the scroll must come first: the centre of a
    // row below the visible part lies outside the viewport.
    Grid().scrollTo(cell);
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, modifiers, Grid().visualRect(cell).center());
  }
  std::vector<bool> Ticks() {
    std::vector<bool> ticks;
    for (int row = 0; row < List().ListRows.Count; ++row) ticks.push_back(List().ListRows.Rows[row].Checked);
    return ticks;
  }

  std::unique_ptr<TfrmMain> window_;
};

struct TickCase {
  const char* Name;
  // Rows clicked in the tick column; a negative number -r is a Shift-click on row r.
  std::vector<int> Clicks;
  // Row indexes from 0 that must end up unticked; the other rows must still be ticked.
  std::vector<int> Unticked;
};

TEST_F(ListInput, ClicksOnTheTickColumnTickRowsAndShiftClicksTickTheRange) {
  const TickCase cases[] = {
      {"one click", {2}, {2}},
      {"two clicks on one row", {2, 2}, {}},
      {"a click on another column", {}, {}},
      {"Shift-click after a click", {2, -9}, {2, 3, 4, 5, 6, 7, 8, 9}},
      {"Shift-click upwards", {9, -2}, {2, 3, 4, 5, 6, 7, 8, 9}},
      {"three rows apart", {1, 4, 7}, {1, 4, 7}},
  };
  for (const TickCase& c : cases) {
    // Every case starts with all rows ticked and no anchor. An anchor left by the case before
    // would change the range of a Shift-click.
    List().pmiSelectAllClick();
    List().CheckAnchor = -1;
    for (int click : c.Clicks) ClickCell(std::abs(click), 0, click < 0 ? Qt::ShiftModifier : Qt::NoModifier);
    ClickCell(5, 2);  // a click elsewhere selects and ticks nothing
    std::vector<bool> expected(List().ListRows.Count, true);
    for (int row : c.Unticked) expected[row] = false;
    EXPECT_EQ(Ticks(), expected) << c.Name;
    // The count is kept apart from the row flags, so both are checked: with 20 rows and rows 2 to
    // 9 unticked it must be 12.
    EXPECT_EQ(List().CheckedCount, List().ListRows.Count - static_cast<int>(c.Unticked.size())) << c.Name;
  }
  ClickCell(3, 0);
  // RowCellText counts grid rows with the header as 0, so list row 3 is grid row 4.
  EXPECT_TRUE(List().RowCellText(0, 4).startsWith(platform::FormText("□")));
}

TEST_F(ListInput, TheSpaceBarTicksTheCurrentRowAndShiftSpaceTheRange) {
  // Column 2 makes row 1 current without touching its tick.
  ClickCell(1, 2);
  QTest::keyClick(&Grid(), Qt::Key_Space);
  EXPECT_FALSE(List().ListRows.Rows[1].Checked);
  EXPECT_EQ(Grid().currentIndex().row(), 1);
  QTest::keyClick(&Grid(), Qt::Key_Down);
  QTest::keyClick(&Grid(), Qt::Key_Down);
  QTest::keyClick(&Grid(), Qt::Key_Down);
  // Three steps down lead from row 1 to row 4. Row 1, where Space was pressed, is the anchor, so
  // rows 1 to 4 end up unticked.
  QTest::keyClick(&Grid(), Qt::Key_Space, Qt::ShiftModifier);
  std::vector<bool> expected(List().ListRows.Count, true);
  for (int row : {1, 2, 3, 4}) expected[row] = false;
  EXPECT_EQ(Ticks(), expected);
  QTest::keyClick(&Grid(), Qt::Key_Space);
  EXPECT_TRUE(List().ListRows.Rows[4].Checked);
}

TEST_F(ListInput, ASortByAHeaderKeepsTheSelectionOnItsArticle) {
  ClickCell(2, 2);
  // A copy, since the sort moves other rows into index 2.
  const TRowInformation chosen = List().ListRows.Rows[2];
  const int column = List().ColumnOfItem(gyRiQi);
  ASSERT_GT(column, 0);
  QHeaderView* header = Grid().horizontalHeader();
  const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
  // The second double-click reverses the order, and the selection has to follow its article both
  // times.
  for (int sort = 0; sort < 2; ++sort) {
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    const int row = Grid().currentIndex().row();
    ASSERT_TRUE(List().ValidRow(row));
    EXPECT_EQ(List().ListRows.Rows[row].ItemNo, chosen.ItemNo) << sort;
    EXPECT_EQ(List().ListRows.Rows[row].GroupId, chosen.GroupId) << sort;
    EXPECT_EQ(window_->edtGotoLine->text(), QString::number(row + 1)) << sort;
  }
  EXPECT_NE(List().SortColumn, -1);
}

TEST_F(ListInput, CellTextIsCentredInItsRowAndDatesAreShownWhole) {
  const int column = List().ColumnOfItem(gyRiQi);
  ASSERT_GT(column, 0);
  const QImage shot = Grid().viewport()->grab().toImage();
  const qreal ratio = shot.devicePixelRatio();
  for (int row = 0; row < 4; ++row) {
    const QRect cell = Grid().visualRect(List().ListModel->index(row, column));
    // The background colour is taken near the right edge at mid-height. The scan below stops short
    // of that edge and counts any other colour as ink.
    const QRgb paper = shot.pixel(static_cast<int>((cell.right() - 2) * ratio), static_cast<int>(cell.center().y() * ratio));
    int first = -1;
    int last = -1;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x < cell.right() - 2; ++x)
        if (shot.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio)) != paper) {
          if (first < 0) first = y;
          last = y;
          break;
        }
    ASSERT_GE(first, 0) << row;
    const int above = first - cell.top();
    const int below = cell.bottom() - last;
    EXPECT_GE(above, 2) << row;
    EXPECT_LE(std::abs(above - below), 4) << row << ": " << above << " above, " << below << " below";
    const QString date = platform::ToQString(List().RowFieldText(gyRiQi, row));
    EXPECT_GE(Grid().columnWidth(column), Grid().fontMetrics().horizontalAdvance(date) + 8) << row;
  }
}

TEST_F(ListInput, ANodeWithADescriptionShowsItAboveTheList) {
  QTreeWidgetItem* day = window_->Index->CurrentTreeNode;
  ASSERT_NE(day, nullptr);
  // child() gives null past the last child, so a day without a following sibling fails the
  // assertion below.
  QTreeWidgetItem* next = day->parent() ? day->parent()->child(day->parent()->indexOfChild(day) + 1) : nullptr;
  ASSERT_NE(next, nullptr);
  TSearchList query;
  query.Kind = asArticle;
  // The description has to be in the node before the click, because selecting the node is what
  // shows it.
  SearchServices().DescribeSearch(1, 20, 20, query, TreeNodeOfItem(next)->Description);
  ASSERT_FALSE(TreeNodeOfItem(next)->Description.empty());
  QTreeWidget* tree = day->treeWidget();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(next).center());
  ASSERT_EQ(window_->Index->CurrentTreeNode, next);
  ASSERT_TRUE(window_->pnlDescription->isVisible());
  EXPECT_GE(window_->pnlDescription->height(), 60);
  EXPECT_LE(window_->pnlDescription->height(), window_->spListView->height() / 2);
  EXPECT_GT(window_->List->sgListView->height(), window_->pnlDescription->height());
}

}  // namespace
