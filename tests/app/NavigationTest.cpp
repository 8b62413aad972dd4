// Browsing the sample archive: index nodes and the current kind, the list's rows, grid and check
// marks, steps, the reading history, bookmarks and item leaves in the tree.
#include "app/UnitMain.h"
#include "app/ListPage.h"
#include "app/IndexColumn.h"
#include "app/ReaderPages.h"
#include "app/PageImages.h"
#include "app/ItemList.h"
#include "app/SearchPanel.h"

#include "SampleCatalogue.h"
#include "dataaccess/DataServer.h"
#include "render/forms/Viewor.h"
#include "dataaccess/forms/IndexTreeView.h"
#include "foundation/ToolsDates.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <random>
#include <set>

using platform::FormText;

namespace {

using app_test::SampleCatalogue;
using platform::Gbk;
using platform::ToQString;

// Checks how the main window browses the catalogue, from the arithmetic of the list grid up to
// steps, history, bookmarks and tree leaves. Selecting a tree node sets the current node and
// builds the list; opening a row then fills a reader page, sets the steps and adds to the history.
// The tests start such a chain at different points, by widget calls or by calling a handler
// directly, and compare the list, the tree and the views afterwards. Hooks replace what would need
// a dialog or a long job. The history and the bookmarks are global, so the fixture empties them
// around each test.
struct GridCase {
  // Counts the label column too, so a grid of 7 columns shows 6 items in a row.
  int Columns;
  int Items;
  // At least 1, even for an empty list.
  int GridRows;
  // The expected label of each grid row: a space and the running number of its first item.
  std::vector<std::string> Labels;
};

// With 7 columns and 13 items, 6 go in a row: the rows start at items 1, 7 and 13, which makes 3.
// With 12 items the second row is just full and no third one is added.
TEST(ListGeometry, ThumbnailGridPlacesItemsByColumnsLessOne) {
  const GridCase cases[] = {
      {7, 13, 3, {" 1", " 7", " 13"}},
      {7, 12, 2, {" 1", " 7"}},
      {2, 3, 3, {" 1", " 2", " 3"}},
      {5, 0, 1, {" 1"}},
  };
  for (const GridCase& c : cases) {
    TListGeometry geometry{true, c.Columns, c.Items};
    EXPECT_EQ(geometry.GridRows(), c.GridRows) << c.Columns << "x" << c.Items;
    for (int row = 1; row <= static_cast<int>(c.Labels.size()); ++row)
      EXPECT_EQ(geometry.RowLabel(row), c.Labels[row - 1]) << c.Columns << "x" << c.Items;
    // Each item is turned into its cell and back. The column must be at least 1, since column 0
    // holds the labels.
    for (int item = 0; item < c.Items; ++item) {
      const auto [column, gridRow] = geometry.RowToCell(item);
      EXPECT_GE(column, 1);
      EXPECT_LT(column, c.Columns);
      EXPECT_EQ(geometry.CellToRow(column, gridRow), item);
    }
  }
  TListGeometry grid{true, 7, 13};
  // Item index 12 has 12 / 6 = 2 full rows before it, so it is first in grid row 3. The cell to
  // its right would be index 13, one past the end.
  EXPECT_EQ(grid.RowToCell(12), std::make_pair(1, 3));
  EXPECT_EQ(grid.CellToRow(2, 3), -1);  // past the last item
  EXPECT_EQ(grid.CellToRow(0, 1), -1);  // the label column
  EXPECT_EQ(grid.CellToRow(1, 0), -1);  // the header row
  EXPECT_EQ(TListGeometry::ThumbnailColumns(735), 7);
}

TEST(ListGeometry, ListRowsFollowGridRows) {
  TListGeometry geometry{false, 5, 10};
  EXPECT_EQ(geometry.GridRows(), 10);
  // In list form an item fills a whole grid row, one below its index because of the header: item 4
  // is on row 5, and any column there leads back to it.
  EXPECT_EQ(geometry.RowToCell(4), std::make_pair(1, 5));
  EXPECT_EQ(geometry.CellToRow(3, 5), 4);
  // Ten items fill grid rows 1 to 10, so row 11 holds none.
  EXPECT_EQ(geometry.CellToRow(0, 11), -1);
}

class Browsing : public SampleCatalogue {
 protected:
  void SetUp() override {
    SampleCatalogue::SetUp();
    if (IsSkipped()) return;
    SystemParam.ListStyle = 1;
    CatalogueItems = {13, 3, 4, 5, 32};  // 标题, 日期, 期号, 版号 and 字数, as the edition lists them
    // Entries left by another test would refer to the nodes of its window and would shift the
    // counts checked here.
    ReadingHistory.Clear();
    Bookmarks.Clear();
  }
  void TearDown() override {
    ReadingHistory.Clear();
    Bookmarks.Clear();
  }

  // The node that showing the window lists (the sample's first day), when it has `rows` rows.
  static QTreeWidgetItem* NodeWithRows(TfrmMain& window, int rows) {
    // Null when the list is too short, so a test asserts on the result before it uses fixed row
    // numbers.
    return window.List->ListRows.Count >= rows ? window.Index->CurrentTreeNode : nullptr;
  }

  // The first catalogue node with items: a day of the sample.
  static TIndexTreeNode* FirstDay() {
    // Goes down through first children only and ends in null if that one path has no node with
    // items; callers have to check.
    TIndexTreeNode* node = CatalogueTreeOf(DateTreeItem);
    while (node && !node->Items) node = node->FirstChild;
    return node;
  }

  // Gives the month above the first day the articles of all its days (the sample's days hold 20
  // each) and lists it.
  static QTreeWidgetItem* ListWholeMonth(TfrmMain& window) {
    QTreeWidgetItem* day = window.Index->CurrentTreeNode;
    QTreeWidgetItem* month = day ? day->parent() : nullptr;
    // The tree item only refers to its index node. The items have to be put on the node, as that
    // is what the list is built from.
    TIndexTreeNode* index = TreeNodeOfItem(month);
    if (!index) return nullptr;
    auto* items = new TItemIndexList;
    for (TIndexTreeNode* child = index->FirstChild; child; child = child->Next) {
      if (!child->Items) continue;
      for (int g = 0; g < child->Items->Count(); ++g) {
        // One group entry is made, from the first group met, and the articles of all days are
        // gathered in it.
        if (items->Count() == 0) AddItemIndex(*items, child->Items->GroupIds[g], nullptr);
        for (int32_t n : child->Items->Items[g].Kinds[asArticle]) {
          int32_t at = 0;
          // Keeps the numbers in ascending order and drops one that is there already; the position
          // returned in `at` is not needed.
          InsertSortedUnique(items->Items[0].Kinds[asArticle], n, at);
        }
      }
    }
    // The total is stored beside the numbers and has to match them.
    if (items->Count() > 0) items->Totals[asArticle] = static_cast<int32_t>(items->Items[0].Kinds[asArticle].size());
    // The node takes the list over here, and this must come before the selection: a node without
    // items would pass the selection on to its first child.
    index->Items = items;
    month->treeWidget()->setCurrentItem(month);
    // Null if the selection went elsewhere, so callers notice that the month was not listed.
    return window.Index->CurrentTreeNode == month ? month : nullptr;
  }
};

TEST_F(Browsing, ShowingTheWindowListsTheFirstDateNode) {
  TfrmMain window;
  window.resize(1000, 700);
  window.show();
  ASSERT_NE(window.Index->CurrentTreeNode, nullptr);
  EXPECT_EQ(window.Index->CurrentIndexNode, TreeNodeOfItem(window.Index->CurrentTreeNode));
  EXPECT_GT(window.List->ListRows.Count, 0);
  // A new list starts with every row ticked.
  EXPECT_EQ(window.List->CheckedCount, window.List->ListRows.Count);
  EXPECT_EQ(window.List->sgListView->model()->rowCount(), window.List->ListRows.Count);
  EXPECT_EQ(window.pcViewer->currentWidget(), window.tsListView);
  EXPECT_EQ(window.List->ListModel->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
            ToQString(" " + SummaryItemCaption(38, asArticle)));
  EXPECT_TRUE(window.StatusPanels[1]->text().startsWith(FormText("第1篇共")));
}

TEST_F(Browsing, NodeWithoutItemsOfTheKindSelectsItsFirstChild) {
  TfrmMain window;
  window.show();
  QTreeWidget* tree = window.tvRiQiArticle;
  QTreeWidgetItem* day = window.Index->CurrentTreeNode;
  ASSERT_NE(day, nullptr);
  QTreeWidgetItem* year = day->parent()->parent();  // the sample's year holds no items itself
  ASSERT_EQ(TreeNodeOfItem(year)->Items, nullptr);
  // Moves to the second day first. If the first day were still current, its selection at the end
  // would prove nothing.
  tree->setCurrentItem(day->parent()->child(1));
  ASSERT_EQ(window.Index->CurrentTreeNode, day->parent()->child(1));
  tree->setCurrentItem(year);
  // The selection goes down two levels, from the year through its first month to that month's
  // first day.
  EXPECT_EQ(tree->currentItem(), year->child(0)->child(0));
  EXPECT_EQ(window.Index->CurrentTreeNode, year->child(0)->child(0));
}

TEST_F(Browsing, ResultNodeOfAPictureSearchMakesPicturesCurrent) {
  TfrmMain window;
  window.show();
  ASSERT_EQ(window.Index->CurrentKind(), asArticle);
  // A stored search of pictures over the first date node's items.
  TIndexTreeNode* dates = FirstDay();
  // The result borrows the items of this day, so the day must have pictures for the list to show.
  ASSERT_NE(dates, nullptr);
  ASSERT_GT(dates->Items->Totals[asPicture], 0);
  TIndexTreeNode result;
  result.Caption = Gbk("图片结果");
  result.Search = std::make_unique<TSearchList>();
  result.Search->Kind = asPicture;
  result.Items = dates->Items;
  auto* node = new QTreeWidgetItem(window.Search->tvSearch);
  // The tree item holds a bare pointer to `result`, which lives on the stack; the item has to be
  // deleted before the function ends.
  node->setData(0, TreeNodeRole, QVariant::fromValue(static_cast<void*>(&result)));
  window.pcTreeList->setCurrentWidget(window.Search->tsSearch);
  window.Search->tvSearch->setCurrentItem(node);
  EXPECT_EQ(window.Index->CurrentKind(), asPicture);
  EXPECT_TRUE(window.KindView(asPicture)->DateMenuItem->isChecked());
  EXPECT_FALSE(window.KindView(asArticle)->DateMenuItem->isChecked());
  // Opening the node counts as one use of the stored search.
  EXPECT_EQ(result.Search->Usage.UseCount, 1);
  EXPECT_TRUE(window.List->ListModel->Geometry().Thumbnails);
  // The window lets go of the node before it disappears: the current node is left, both pointers
  // are cleared, the borrowed items are unhooked, and only then is the tree item deleted.
  window.Index->LeaveTreeNode();
  window.Index->CurrentTreeNode = nullptr;
  window.Index->CurrentIndexNode = nullptr;
  result.Items = nullptr;  // the date node owns them
  delete node;
}

TEST_F(Browsing, StepsSkipUncheckedRowsOnlyOnReaderPages) {
  TfrmMain window;
  window.show();
  ASSERT_NE(NodeWithRows(window, 4), nullptr);
  TKindView& view = window.KindViews[asArticle];
  // Makes row 1 the current article without opening it. The steps are worked out from the item
  // stored in the view.
  view.GroupId = window.List->ListRows.Rows[1].GroupId;
  view.ItemNo = window.List->ListRows.Rows[1].ItemNo;
  window.List->ToggleRowCheck(0);
  window.List->ToggleRowCheck(2);
  struct StepCase {
    int ReadAll;
    bool ReaderPage;
    int First, Prev, Next;
  };
  // Row 1 is current, rows 0 and 2 are unticked. A reader page then finds no ticked row before it
  // (-1) and row 3 after it. The list page, or a reader page with ReadAllItems on, steps to 0 and
  // 2.
  const StepCase cases[] = {{0, true, -1, -1, 3}, {0, false, 0, 0, 2}, {1, true, 0, 0, 2}};
  for (const StepCase& c : cases) {
    SystemParam.ReadAllItems = c.ReadAll;
    window.pcViewer->setCurrentWidget(c.ReaderPage ? window.tsArticle : window.tsListView);
    ASSERT_TRUE(window.Index->UpdateArticleSteps());
    EXPECT_EQ(window.Index->FirstStep, c.First) << c.ReadAll << c.ReaderPage;
    EXPECT_EQ(window.Index->PrevStep, c.Prev) << c.ReadAll << c.ReaderPage;
    EXPECT_EQ(window.Index->NextStep, c.Next) << c.ReadAll << c.ReaderPage;
    // A step of -1 means there is nowhere to go, and its button is disabled.
    EXPECT_EQ(window.btnFirstArticle->isEnabled(), c.First >= 0);
  }
  EXPECT_EQ(window.miNextArticle->text(), FormText("&N下篇"));
  EXPECT_EQ(window.btnLastArticle->toolTip(), FormText("浏览最后一篇文章"));
}

// A reader page steps over unticked rows, the list page over none: showing the list again after
// reading computes the steps afresh, so that 下篇 there goes to the very next row.
TEST_F(Browsing, NextOnTheListPageAfterReadingGoesToTheNextRow) {
  SystemParam.ReadAllItems = 0;
  TfrmMain window;
  window.show();
  ASSERT_NE(NodeWithRows(window, 4), nullptr);
  window.List->ToggleRowCheck(2);
  window.ListPage->OpenListRow(0);
  ASSERT_EQ(window.pcViewer->currentWidget(), window.tsArticle);
  // Goes from row 0 to row 1. From there row 2 is unticked, so the step prepared for the reader
  // page is row 3.
  window.btnNextArticle->click();  // read on the reader page: the next step skips the unticked row
  ASSERT_EQ(window.KindViews[asArticle].ItemNo, window.List->ListRows.Rows[1].ItemNo);
  ASSERT_EQ(window.Index->NextStep, 3);
  window.pcViewer->setCurrentWidget(window.tsListView);
  // Changing the page alone must bring the step back to row 2; nothing is selected in between.
  EXPECT_EQ(window.Index->NextStep, 2);
  window.btnNextArticle->click();
  EXPECT_EQ(window.KindViews[asArticle].ItemNo, window.List->ListRows.Rows[2].ItemNo);
}

TEST_F(Browsing, ShiftClickOnTheNumberCellTogglesTheRowsBetween) {
  TfrmMain window;
  window.resize(1000, 900);
  window.show();
  ASSERT_NE(NodeWithRows(window, 11), nullptr);
  auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
    window.List->sgListView->scrollTo(window.List->ListModel->index(row, 0));
    const QPoint at = window.List->sgListView->visualRect(window.List->ListModel->index(row, 0)).center();
    // Calls the handler directly with the point and the modifier keys, so no real mouse event is
    // involved. The row is scrolled into view first to give the point a valid place.
    window.ListPage->sgListViewMouseDown(Qt::LeftButton, modifiers, at);
  };
  const int rows = window.List->ListRows.Count;
  // The plain click unticks row 2 and makes it the anchor. The Shift-click on row 9 carries this
  // over to the rows between, 8 rows in all.
  click(2, Qt::NoModifier);  // row 3
  click(9, Qt::ShiftModifier);  // row 10
  for (int row = 0; row < 11; ++row)
    EXPECT_EQ(window.List->ListRows.Rows[row].Checked, row < 2 || row > 9) << row;
  EXPECT_EQ(window.List->CheckedCount, rows - 8);
  // Grid row 3 is list row 2, as the header is row 0.
  EXPECT_TRUE(window.List->RowCellText(0, 3).startsWith(FormText("□")));
  window.List->pmiSelectAllClick();
  EXPECT_EQ(window.List->CheckedCount, rows);
}

TEST_F(Browsing, GoToOutsideTheRowsShowsTheRangeAndKeepsTheRow) {
  TfrmMain window;
  window.show();
  ASSERT_NE(NodeWithRows(window, 3), nullptr);
  // Grid row 2, which is list row 1; the box shows it as 2.
  window.ListPage->SelectListCell(1, 2);
  // One number below the range, one above it and a text that is no number must all give the same
  // message.
  for (const char* typed : {"0", "100000", "x"}) {
    TMessageRecorder boxes;
    window.edtGotoLine->setText(typed);
    window.ListPage->edtGotoLineDblClick();
    ASSERT_EQ(boxes.Boxes.size(), 1u) << typed;
    EXPECT_EQ(boxes.Boxes[0].Text, Gbk("文章的序号范围应该在1到") + std::to_string(window.List->ListRows.Count) +
                                       Gbk("之间。"));
    EXPECT_EQ(window.List->sgListView->currentIndex().row(), 1) << typed;
    // The rejected text is replaced by the number of the row that is still selected.
    EXPECT_EQ(window.edtGotoLine->text(), "2");
  }
  TMessageRecorder none;
  window.edtGotoLine->setText("3");
  window.ListPage->edtGotoLineDblClick();
  EXPECT_TRUE(none.Boxes.empty());
  EXPECT_EQ(window.List->sgListView->currentIndex().row(), 2);
}

TEST_F(Browsing, HeaderDoubleClickSortsDescendingFirstThenAscending) {
  TfrmMain window;
  window.show();
  ASSERT_NE(NodeWithRows(window, 3), nullptr);
  const int column = window.List->ColumnOfItem(3);
  ASSERT_GT(column, 0);
  const QString caption = ToQString(" " + SummaryItemCaption(3, asArticle));
  auto header = [&](int c) { return window.List->ListModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(); };
  EXPECT_EQ(header(column), caption);  // the natural order carries no mark
  window.List->sgListViewHeaderDblClick(column);
  EXPECT_EQ(header(column), caption + FormText("↓"));
  EXPECT_EQ(window.List->SortAscending, 0);
  // Neighbours may be equal, since several articles share a date; only a rise would break the
  // order.
  for (int row = 1; row < window.List->ListRows.Count; ++row)
    EXPECT_GE(window.List->RowFieldText(3, row - 1), window.List->RowFieldText(3, row));
  window.List->sgListViewHeaderDblClick(column);
  EXPECT_EQ(header(column), caption + FormText("↑"));
  window.List->sgListViewHeaderDblClick(0);
  // Sorting by another column takes the arrow off this one, so at most one header carries it.
  EXPECT_EQ(header(column), caption);
  EXPECT_EQ(header(0), ToQString(" " + SummaryItemCaption(38, asArticle)) + FormText("↓"));
  // The running number sorted downwards puts the last article first, and its number equals the row
  // count.
  EXPECT_EQ(window.List->ListRows.Rows[0].Number, window.List->ListRows.Count);
}

TEST_F(Browsing, ListIsBuiltWithoutReadingARecordAndPaintsOnlyVisibleRows) {
  TfrmMain window;
  window.resize(1000, 600);
  window.show();
  // A single day has too few rows to tell reading everything from reading one screen.
  ASSERT_NE(ListWholeMonth(window), nullptr);
  std::set<int> loaded;
  window.List->OnRowLoad = [&loaded](int row) { loaded.insert(row); };
  // Hidden before the list is built, so that no painting can load rows and be mistaken for the
  // work of BuildList.
  window.hide();
  window.ListPage->BuildList(-1);
  // Building reads no record; only the selected row is read, for the status line.
  EXPECT_LE(loaded.size(), 1u);
  EXPECT_TRUE(loaded.empty() || *loaded.begin() == 0);
  const int rows = window.List->ListRows.Count;
  ASSERT_GT(rows, 40);
  window.show();
  window.List->sgListView->viewport()->grab();
  // Two rows are added for those cut off at the top and bottom: 500 pixels at 24 a row give 20 + 2
  // = 22.
  const int visible = window.List->sgListView->viewport()->height() / window.List->sgListView->verticalHeader()->defaultSectionSize() + 2;
  EXPECT_FALSE(loaded.empty());
  EXPECT_LE(static_cast<int>(loaded.size()), visible);
  // The set is ordered, so its last element is the highest row read, and that must lie within the
  // first screen.
  EXPECT_LT(*loaded.rbegin(), visible);
}

// The item list on its own, fed the rows of a day: cells are read only when asked for, ticks are
// counted and reported through its hook, and the ticked rows are what it collects.
TEST_F(Browsing, ItemListPaneReadsCellsOnDemandAndCollectsTheTickedRows) {
  TIndexTreeNode* day = FirstDay();
  ASSERT_NE(day, nullptr);
  const TItemIndex& index = day->Items->Items[0];
  ASSERT_GE(index.Kinds[asArticle].size(), 3u);
  QWidget host;
  TItemList list(&host);
  std::vector<int> reported;
  // Hooks take the place of the window: they supply the listed node and the page width and receive
  // the tick count. The list can run without TfrmMain through them.
  list.Hooks.ListedNode = [day] { return day; };
  list.Hooks.PageWidth = [] { return 800; };
  list.Hooks.CheckedCountChanged = [&reported](int checked) { reported.push_back(checked); };
  std::vector<int> loaded;
  list.OnRowLoad = [&loaded](int row) { loaded.push_back(row); };
  list.ListRows.Kind = asArticle;
  for (int32_t item : index.Kinds[asArticle]) {
    TRowInformation row;
    row.GroupId = day->Items->GroupIds[0];
    row.ItemNo = item;
    list.ListRows.Rows.push_back(row);
  }
  // The row count and the tick count are stored beside the rows. Filling the rows by hand means
  // setting both, and a new row counts as ticked.
  list.ListRows.Count = static_cast<int32_t>(list.ListRows.Rows.size());
  list.CheckedCount = list.ListRows.Count;
  // The running number has to be column 0, so that the item added next becomes column 1.
  list.ListColumns.push_back(RunningNumberItem);
  list.AddListColumn(13);
  ASSERT_EQ(list.ColumnOfItem(13), 1);
  list.ConfigureListGrid();
  EXPECT_EQ(list.ListModel->Geometry().RowCount, list.ListRows.Count);
  EXPECT_TRUE(loaded.empty()) << "laying out the grid reads no row";

  EXPECT_FALSE(list.RowFieldText(13, 1).empty());
  // Asking for the text of row 1 loads this row and no other.
  EXPECT_EQ(loaded, std::vector<int>{1});
  list.RowFieldText(13, 1);
  EXPECT_EQ(loaded, std::vector<int>{1}) << "a row is read once";

  list.ToggleRowCheck(0);
  list.ToggleRowCheck(2);
  // Each untick is reported at once with the new count: one less after row 0, two less after row
  // 2.
  EXPECT_EQ(reported, (std::vector<int>{list.ListRows.Count - 1, list.ListRows.Count - 2}));
  TItemIndexList ticked;
  // With true only ticked rows are collected, so the first article is missing, the second is
  // there, and the total is two short.
  list.CollectListItems(true, ticked);
  ASSERT_EQ(ticked.Count(), 1);
  EXPECT_EQ(ticked.Totals[asArticle], list.ListRows.Count - 2);
  const TIntegerList& kept = ticked.Items[0].Kinds[asArticle];
  EXPECT_EQ(std::find(kept.begin(), kept.end(), index.Kinds[asArticle][0]), kept.end());
  EXPECT_NE(std::find(kept.begin(), kept.end(), index.Kinds[asArticle][1]), kept.end());
  list.pmiSelectAllClick();
  EXPECT_EQ(list.CheckedCount, list.ListRows.Count);
}

TEST_F(Browsing, HistoryKeepsTenEntriesEachWayAndForwardEmptiesOnANewEntry) {
  TfrmMain window;
  window.show();
  QTreeWidget* tree = window.tvRiQiArticle;
  QTreeWidgetItem* year = tree->topLevelItem(0);
  tree->setCurrentItem(year);
  ASSERT_NE(window.Index->CurrentTreeNode, nullptr);
  // The selection may have moved on to a child that has none itself; its parent is taken then, so
  // that there are siblings to visit.
  QTreeWidgetItem* parent = window.Index->CurrentTreeNode->childCount() > 0 ? window.Index->CurrentTreeNode : window.Index->CurrentTreeNode->parent();
  ASSERT_NE(parent, nullptr);
  window.Index->CurrentTreeNode->setExpanded(true);
  for (int child = 0; child < parent->childCount(); ++child) tree->setCurrentItem(parent->child(child));
  std::vector<QTreeWidgetItem*> visited;
  // Visit nodes (month or day level) until there are more than eleven entries.
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
    // Stops the walk once there are 13 entries. That leaves more than ten behind the current one,
    // enough to show that the menu is cut at ten.
    if (ReadingHistory.Count() > 12) return;
    tree->setCurrentItem(node);
    for (int child = 0; child < node->childCount(); ++child) walk(node->child(child));
  };
  for (int top = 0; top < tree->topLevelItemCount(); ++top) walk(tree->topLevelItem(top));
  ASSERT_GT(ReadingHistory.Count(), 11);
  // A new entry becomes the last one, so nothing lies ahead and the forward menu is empty.
  EXPECT_EQ(ReadingHistory.CurrentIndex, ReadingHistory.Count() - 1);
  EXPECT_TRUE(window.pmForward->actions().isEmpty());
  EXPECT_FALSE(window.miForward->isEnabled());
  ASSERT_EQ(window.pmBackward->actions().size(), 10);
  // The ten entries get Alt+0 to Alt+9, with 0 for the nearest one.
  EXPECT_EQ(window.pmBackward->actions()[0]->shortcut(), QKeySequence(Qt::ALT | Qt::Key_0));
  EXPECT_EQ(window.pmBackward->actions()[9]->shortcut(), QKeySequence(Qt::ALT | Qt::Key_9));
  // The first entry of the back menu is the one just before the current position.
  const TBookMark& last = ReadingHistory.Items[ReadingHistory.CurrentIndex - 1];
  EXPECT_EQ(window.pmBackward->actions()[0]->text(), ToQString("(" + ItemKindTable[asArticle].Name + ")" + last.Name));
  EXPECT_TRUE(last.Name.starts_with(ItemKindTable[asArticle].Name + CatalogueCaption + "("));
  EXPECT_EQ(window.miBackward->statusTip(),
            FormText("后退到“") + window.pmBackward->actions()[0]->text() + FormText("”"));

  // Back one: the forward menu has the entry left, and its list is shown again.
  QTreeWidgetItem* before = window.Index->CurrentTreeNode;
  window.Index->miBackwardClick();
  EXPECT_NE(window.Index->CurrentTreeNode, before);
  // Going back drops nothing: the entry left behind moves to the forward menu, and going forward
  // leads to the same node again.
  EXPECT_EQ(window.pmForward->actions().size(), 1);
  EXPECT_EQ(window.miForward->statusTip(), FormText("前进到“") + window.pmForward->actions()[0]->text() + FormText("”"));
  window.Index->miForwardClick();
  EXPECT_EQ(window.Index->CurrentTreeNode, before);
}

TEST_F(Browsing, HistoryEntriesOfAClosedWindowAreInert) {
  {
    TfrmMain window;
    window.show();
    ASSERT_GT(ReadingHistory.Count(), 0);
  }
  TfrmMain next;
  next.show();
  // A copy, as the calls below are given the entry while the history itself may change.
  TBookMark old = ReadingHistory.Items[0];
  // The entry still refers to a node of the first window, which is gone. It must be recognised as
  // foreign and not followed.
  EXPECT_EQ(next.Index->HistoryNode(old), nullptr);
  QTreeWidgetItem* shown = next.Index->CurrentTreeNode;
  // The refusal is told by the return value, and the selection stays as it was.
  EXPECT_FALSE(next.Index->GoToEntry(old));
  EXPECT_EQ(next.Index->CurrentTreeNode, shown);
  // Each menu action carries the index of its history entry, and every entry offered must have a
  // node in this window.
  for (QAction* item : next.pmBackward->actions())
    EXPECT_NE(next.Index->HistoryNode(ReadingHistory.Items[item->data().toInt()]), nullptr);
}

TEST_F(Browsing, DuplicateBookmarkNameIgnoreOverwritesAndCancelKeeps) {
  TfrmMain window;
  window.show();
  ASSERT_NE(NodeWithRows(window, 2), nullptr);
  TKindView& view = window.KindViews[asArticle];
  window.pcViewer->setCurrentWidget(window.tsArticle);
  TBookMark existing;
  existing.Name = Gbk("头版");
  existing.GroupId = window.List->ListRows.Rows[0].GroupId;
  existing.ItemNo = window.List->ListRows.Rows[0].ItemNo;
  // Stamps the first use, which the message about the duplicate name quotes.
  TouchUsage(existing.Usage);
  Bookmarks.Items.push_back(existing);
  // The article being read is now row 1 while the bookmark points to row 0, so the item number
  // shows whether it was overwritten.
  view.GroupId = window.List->ListRows.Rows[1].GroupId;
  view.ItemNo = window.List->ListRows.Rows[1].ItemNo;
  {
    TMessageRecorder boxes;
    boxes.Inputs = {Gbk("头版")};
    // The recorder answers the boxes in turn: OK to the name, then Cancel to the duplicate, which
    // leaves the old bookmark as it was.
    boxes.Answers = {mrOk, mrCancel};
    window.Index->miSetBookmarkClick();
    ASSERT_EQ(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[0].Caption, Gbk("书签命名"));
    EXPECT_EQ(boxes.Boxes[0].Text, Gbk("新的书签名称为："));
    TDateType first;
    first.SetPacked(existing.Usage.FirstUsed);
    EXPECT_EQ(boxes.Boxes[1].Text, Gbk("您已于") + first.FormatText(0) + Gbk("定义了一个名称为“头版”的书签。"));
    EXPECT_EQ(boxes.Boxes[1].Buttons, mbRetry | mbIgnore | mbCancel);
    ASSERT_EQ(Bookmarks.Count(), 1);
    EXPECT_EQ(Bookmarks.Items[0].ItemNo, existing.ItemNo);
  }
  {
    TMessageRecorder boxes;
    boxes.Inputs = {Gbk("头版")};
    // Ignore takes the name all the same: still one bookmark, now pointing to the article in the
    // view.
    boxes.Answers = {mrOk, mrIgnore};
    window.Index->miSetBookmarkClick();
    ASSERT_EQ(Bookmarks.Count(), 1);
    EXPECT_EQ(Bookmarks.Items[0].ItemNo, view.ItemNo);
  }
  {
    TMessageRecorder boxes;
    boxes.Inputs = {"", Gbk("二版")};
    // An empty name confirmed with OK brings the error box; Retry asks again, and the second name
    // is accepted. This one is new, so the count rises to 2.
    boxes.Answers = {mrOk, mrRetry, mrOk};
    window.Index->miSetBookmarkClick();
    ASSERT_GE(boxes.Boxes.size(), 2u);
    EXPECT_EQ(boxes.Boxes[1].Text, Gbk("书签名称不能为空。"));
    EXPECT_EQ(Bookmarks.Count(), 2);
    EXPECT_EQ(window.miLocateBookmark->actions().size(), 2);
  }
}

TEST_F(Browsing, ItemLeavesNeverRepeatARowAfterRandomJumps) {
  // In this style the rows of the list also appear as leaves under the node in the tree.
  SystemParam.ListStyle = 2;
  TfrmMain window;
  window.show();
  QTreeWidget* tree = window.tvRiQiArticle;
  QTreeWidgetItem* node = ListWholeMonth(window);
  ASSERT_NE(node, nullptr);
  const int rows = window.List->ListRows.Count;
  ASSERT_GT(rows, 40);
  auto leaves = [&] {
    std::vector<int> found;
    for (int child = 0; child < node->childCount(); ++child)
      if (window.Index->TreeNodeType(node->child(child)) == 4) found.push_back(node->child(child)->data(0, TIndexColumn::ListRowRole).toInt());
    return found;
  };
  // Only the first 40 rows get a leaf at the start; more are added when they are needed.
  EXPECT_EQ(leaves().size(), 40u);
  // A fixed seed, so that a failing step comes back at the same number.
  std::mt19937 random(7);
  for (int step = 0; step < 200; ++step) {
    // Jumps to a random row and draws a random child by turns, because both can add leaves.
    if (random() % 2) {
      window.Index->SelectRowLeaf(static_cast<int>(random() % rows));
    } else {
      const int child = static_cast<int>(random() % node->childCount());
      if (window.Index->TreeNodeType(node->child(child)) == 4) window.Index->tvTreeViewCustomDrawItem(tree, node->child(child));
    }
    const std::vector<int> now = leaves();
    // Strictly ascending covers both faults at once: a repeated row would be equal to its
    // neighbour, a misplaced one smaller.
    for (size_t i = 1; i < now.size(); ++i) ASSERT_LT(now[i - 1], now[i]) << "step " << step;
  }
}

TEST_F(Browsing, JumpingPastTheLeavesAddsFortyAndDrawingFillsTheGap) {
  SystemParam.ListStyle = 2;
  TfrmMain window;
  window.show();
  QTreeWidget* tree = window.tvRiQiArticle;
  QTreeWidgetItem* node = ListWholeMonth(window);
  ASSERT_NE(node, nullptr);
  ASSERT_GT(window.List->ListRows.Count, 100);
  auto rowAt = [&](int child) { return node->child(child)->data(0, TIndexColumn::ListRowRole).toInt(); };
  const int before = node->childCount();
  // The leaves so far end at row 39. The jump adds the 40 rows that end at the target, 61 to 100,
  // and leaves 40 to 60 out.
  window.Index->SelectRowLeaf(100);
  EXPECT_EQ(node->childCount(), before + 40);
  EXPECT_EQ(rowAt(before), 61);
  EXPECT_EQ(rowAt(before + 39), 100);
  // Drawing the first leaf after the gap fills in the 21 missing rows, 40 to 60, before it. The
  // leaf of row 61 moves from position `before` to `before + 21`.
  window.Index->tvTreeViewCustomDrawItem(tree, node->child(before));
  EXPECT_EQ(rowAt(before), 40);
  EXPECT_EQ(rowAt(before + 20), 60);
  EXPECT_EQ(rowAt(before + 21), 61);
}

TEST_F(Browsing, OpeningARowShowsItWithItsNeighboursAndSteps) {
  TfrmMain window;
  window.resize(1000, 700);
  window.show();
  ASSERT_NE(NodeWithRows(window, 6), nullptr);
  window.ListPage->OpenListRow(3);
  const TRowInformation& row = window.List->ListRows.Rows[3];
  TTORVAViewor* viewer = window.Reader->KindViewer(asArticle);
  EXPECT_EQ(viewer->GetItemRef(), (TItemRef{row.GroupId, row.ItemNo}));
  EXPECT_EQ(window.pcViewer->currentWidget(), window.tsArticle);
  EXPECT_EQ(window.KindViews[asArticle].ListRow, 3);
  TItemRef previous, next;
  // FindItemSteps is a hook and may be empty, so it is tested before the call.
  ASSERT_TRUE(window.Reader->FindItemSteps);
  window.Reader->FindItemSteps(asArticle, previous, next);
  // For row 3 the neighbours are rows 2 and 4, given by group and item number and not by row.
  EXPECT_EQ(previous, (TItemRef{window.List->ListRows.Rows[2].GroupId, window.List->ListRows.Rows[2].ItemNo}));
  EXPECT_EQ(next, (TItemRef{window.List->ListRows.Rows[4].GroupId, window.List->ListRows.Rows[4].ItemNo}));
  EXPECT_TRUE(window.btnPrevArticle->isEnabled());
  EXPECT_TRUE(window.btnNextArticle->isEnabled());
  window.Index->btnNextArticleClick();
  EXPECT_EQ(viewer->GetItemRef().ItemNumber, window.List->ListRows.Rows[4].ItemNo);
  // Both readings are in the history; back returns to the first.
  window.Index->miBackwardClick();
  // The step to row 4 made a history entry of its own, so going back returns to row 3.
  EXPECT_EQ(viewer->GetItemRef().ItemNumber, row.ItemNo);
}

TEST_F(Browsing, LeavingTheListWithNoCheckedRowIsRefusedWithItsMessage) {
  TfrmMain window;
  window.show();
  ASSERT_NE(NodeWithRows(window, 2), nullptr);
  // Unticks every row; with ReadAllItems at 0 this leaves nothing to read.
  window.List->pmiClearClick();
  SystemParam.ReadAllItems = 0;
  {
    TMessageRecorder boxes;
    window.pcViewer->setCurrentWidget(window.tsArticle);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    EXPECT_EQ(boxes.Boxes[0].Text, Gbk("您必须先选择想要浏览的文章！"));
    // The change of page is undone after the message, so the list is current again.
    EXPECT_EQ(window.pcViewer->currentWidget(), window.tsListView);
  }
  // With this setting the ticks no longer matter, and the same change of page goes through without
  // a message.
  SystemParam.ReadAllItems = 1;
  window.Reader->ItemKey = "x";
  TMessageRecorder none;
  window.pcViewer->setCurrentWidget(window.tsArticle);
  EXPECT_TRUE(none.Boxes.empty());
  EXPECT_EQ(window.pcViewer->currentWidget(), window.tsArticle);
}

// A stored search of the kind over a copy of the first day's items, with hits per item.
struct ResultNode {
  // Node points into Items of the same object, so a copied ResultNode would still refer to the
  // first one's list.
  TIndexTreeNode Node;
  TItemIndexList Items;
  ResultNode(const TIndexTreeNode& day, TArticleState kind, bool dropOtherKinds) {
    // Works on its own copy: the hits added and the kinds dropped below must not reach the day
    // node in the catalogue.
    Items = *day.Items;
    for (TItemIndex& index : Items.Items) {
      index.Hits.assign(index.Kinds[kind].size(), 0);
      // The hits run 2, 3, 4 and so on, so they are never 0 and each one tells which position it
      // came from.
      for (size_t i = 0; i < index.Hits.size(); ++i) index.Hits[i] = static_cast<int32_t>(i) + 2;
      if (!dropOtherKinds) continue;
      for (int other = 0; other < ItemKindCount; ++other)
        if (other != kind) index.Kinds[other].clear();
    }
    // Numbers and totals are stored apart, so the totals of the dropped kinds have to be cleared
    // as well.
    if (dropOtherKinds)
      for (int other = 0; other < ItemKindCount; ++other)
        if (other != kind) Items.Totals[other] = 0;
    Node.Caption = Gbk("结果");
    Node.Search = std::make_unique<TSearchList>();
    Node.Search->Kind = kind;
    Node.Search->Conditions.emplace_back();
    Node.Items = &Items;
  }
  // Items is a member and not from the heap. The node must let go of it here, before its own
  // destructor runs.
  ~ResultNode() { Node.Items = nullptr; }
};

TEST_F(Browsing, AResultNodeCollectsTheLinkedItemsOfItsRowsAsTheyAreRead) {
  TfrmMain window;
  window.show();
  TIndexTreeNode* day = FirstDay();
  ASSERT_NE(day, nullptr);
  // The other kinds are dropped, so the picture total starts at 0 and can only grow by reading
  // rows.
  ResultNode result(*day, asArticle, true);
  // Set directly, without a tree item, so the list has to be built by hand.
  window.Index->CurrentIndexNode = &result.Node;
  window.ListPage->BuildList(-1);
  ASSERT_GT(window.List->ListRows.Count, 0);
  // Item 33 is added for a result node and stands in the last column.
  EXPECT_EQ(window.List->ColumnOfItem(33), static_cast<int>(window.List->ListColumns.size()) - 1);
  for (int row = 0; row < window.List->ListRows.Count; ++row) window.List->LoadRowValues(row);
  EXPECT_GT(result.Items.Totals[asPicture], 0);
  // The total and the list of numbers must grow together, and the numbers stay sorted.
  EXPECT_EQ(result.Items.Totals[asPicture], static_cast<int32_t>(result.Items.Items[0].Kinds[asPicture].size()));
  EXPECT_TRUE(std::is_sorted(result.Items.Items[0].Kinds[asPicture].begin(), result.Items.Items[0].Kinds[asPicture].end()));
  // Reading the rows again adds nothing twice.
  const int32_t pictures = result.Items.Totals[asPicture];
  for (int row = 0; row < window.List->ListRows.Count; ++row) window.List->LoadRowValues(row);
  EXPECT_EQ(result.Items.Totals[asPicture], pictures);
  // `result` is destroyed before the window, so the window's pointer to it has to be cleared
  // first.
  window.Index->CurrentIndexNode = nullptr;
}

TEST_F(Browsing, RelatedItemsTakeTheirHitsFromAResultNodeOfTheirKind) {
  TfrmMain window;
  window.resize(1000, 700);
  window.show();
  TIndexTreeNode* day = FirstDay();
  ASSERT_NE(day, nullptr);
  // Keeps the articles and the other kinds, so the node lists pictures while an article is opened.
  ResultNode result(*day, asPicture, false);
  const TItemIndex& index = result.Items.Items[0];
  ASSERT_FALSE(index.Kinds[asPicture].empty());
  window.Index->CurrentIndexNode = &result.Node;
  // An article whose first picture the result lists: its picture page takes that picture's hits.
  for (int32_t article = 0; article < 60; ++article) {
    window.KindViews[asPicture].ItemNo = -1;
    window.Reader->OpenKindItem(asArticle, result.Items.GroupIds[0], article, 0);
    const TArticleIndex* record = window.Reader->KindViewer(asArticle)->GetArticleIndex();
    if (!record || record->RelatedPictures.empty()) continue;
    const auto& pictures = index.Kinds[asPicture];
    const auto at = std::find(pictures.begin(), pictures.end(), record->RelatedPictures.front());
    ASSERT_NE(at, pictures.end());
    EXPECT_EQ(window.KindViews[asPicture].ItemNo, *at);
    // The hits lie at the same position as the picture number: the third picture, position 2, has
    // 4.
    EXPECT_EQ(window.KindViews[asPicture].HitCount, index.Hits[at - pictures.begin()]);
    EXPECT_GT(window.KindViews[asPicture].HitCount, 0);
    window.Index->CurrentIndexNode = nullptr;
    return;
  }
  window.Index->CurrentIndexNode = nullptr;
  FAIL() << "no article of the sample lists a picture";
}

TEST_F(Browsing, SelectingARowHandsItsLinkedItemsToTheOtherKinds) {
  TfrmMain window;
  window.resize(1000, 700);
  window.show();
  ASSERT_NE(NodeWithRows(window, 2), nullptr);
  for (int row = 0; row < window.List->ListRows.Count; ++row) {
    const TRowInformation& information = window.List->ListRows.Rows[row];
    // The data server reads from the current group, so the row's group has to be chosen before its
    // record is loaded.
    ASSERT_TRUE(SetCurrentGroup(information.GroupId));
    TArticleIndex record;
    ASSERT_TRUE(CurrentDataServer()->LoadArticleFields(information.ItemNo, &record, nullptr));
    if (record.RelatedPictures.empty()) continue;
    // Both views are emptied first, so that what they hold afterwards comes from this selection.
    window.KindViews[asPicture].ItemNo = -1;
    window.KindViews[asAdvert].ItemNo = -1;
    // The handler counts grid rows, so list row 0 is passed as 1.
    window.ListPage->sgListViewSelectCell(1, row + 1);
    EXPECT_EQ(window.KindViews[asArticle].ItemNo, information.ItemNo);
    EXPECT_EQ(window.KindViews[asPicture].ItemNo, record.RelatedPictures.front());
    EXPECT_TRUE(window.KindViews[asPicture].BrowseMenuItem->isEnabled());
    EXPECT_TRUE(window.pcViewer->isTabVisible(window.pcViewer->indexOf(window.tsPicture)));
    // The advert follows as well: the article's own advert when the group has it, else none.
    ASSERT_TRUE(SetCurrentGroup(information.GroupId));
    // Selecting the row may have changed the current group, which is why it is set again before
    // the server is asked about the advert. The number alone is not enough: the group must also
    // hold its content.
    const bool advertShown = record.RelatedAdvert >= 0 && CurrentDataServer()->HasContent(asAdvert, record.RelatedAdvert, false);
    EXPECT_EQ(window.KindViews[asAdvert].ItemNo, advertShown ? record.RelatedAdvert : -1);
    return;
  }
  FAIL() << "no listed article has a picture";
}

TEST_F(Browsing, HitsInACellAreDrawnApartFromItsOtherText) {
  TfrmMain window;
  window.resize(1000, 700);
  window.show();
  ASSERT_NE(NodeWithRows(window, 3), nullptr);
  // The values of a row are filled only on loading, and without this there would be no text to
  // mark.
  window.List->LoadRowValues(2);
  TRowValue& title = window.List->ListRows.Rows[2].Values[1];
  ASSERT_GE(title.Text.size(), 4u);
  auto paint = [&window] {
    QImage cell(300, 24, QImage::Format_RGB32);
    cell.fill(Qt::white);
    QPainter painter(&cell);
    // Grid row 3 is list row 2, the one loaded above. Size, background and text stay the same, so
    // only the hits can change the picture.
    window.List->sgListViewDrawCell(painter, QRect(0, 0, 300, 24), 1, 3, false);
    return cell;
  };
  title.Hits.clear();
  const QImage plain = paint();
  title.Hits = {THitRange{1, 1, 4}};
  const QImage marked = paint();
  EXPECT_NE(plain, marked);
}

TEST_F(Browsing, HistoryManagerClearsWhatItIsToldAndOpensTheEntryPicked) {
  TfrmMain window;
  window.show();
  ASSERT_NE(NodeWithRows(window, 2), nullptr);
  window.ListPage->OpenListRow(0);
  window.ListPage->OpenListRow(1);
  Bookmarks.Items.push_back(ReadingHistory.Items.back());
  // Finds the first entry that stands for an item read; entries with group 0, made by selecting
  // nodes, are passed over.
  const int first = [] {
    for (int i = 0; i < ReadingHistory.Count(); ++i)
      if (ReadingHistory.Items[i].GroupId != 0) return i;
    return -1;
  }();
  ASSERT_GE(first, 0);
  // Takes the place of the dialog: it fills in what to clear, what was changed and which entry to
  // open, and returns true for OK.
  window.Index->OnManageHistory = [first](uint32_t& clearSet, uint32_t& changedSet, int& category, int& index) {
    clearSet = 1u << 2;  // the bookmarks
    changedSet = 0;
    category = 0;
    index = first;
    return true;
  };
  window.miHistory->trigger();
  EXPECT_EQ(Bookmarks.Count(), 0);
  EXPECT_FALSE(window.miSaveBookmark->isEnabled());
  EXPECT_EQ(window.Reader->KindViewer(asArticle)->GetItemRef().ItemNumber, ReadingHistory.Items[first].ItemNo);
  // The first article read was row 0, so the entry picked must lead back there.
  EXPECT_EQ(ReadingHistory.Items[first].ItemNo, window.List->ListRows.Rows[0].ItemNo);

  // Cancel clears nothing and opens nothing, but still rebuilds what the editors changed.
  Bookmarks.Items.push_back(ReadingHistory.Items[first]);
  // Returning false stands for Cancel. The clear request must then be ignored, while the changed
  // bit still makes the window rebuild its bookmark menu.
  window.Index->OnManageHistory = [](uint32_t& clearSet, uint32_t& changedSet, int&, int&) {
    clearSet = 1u << 2;
    changedSet = 1u << 2;
    return false;
  };
  window.miHistory->trigger();
  EXPECT_EQ(Bookmarks.Count(), 1);
  // The bookmark was added behind the window's back, so the item can be enabled again only through
  // that rebuild.
  EXPECT_TRUE(window.miSaveBookmark->isEnabled());
}

TEST_F(Browsing, ThumbnailPopupOffersTheArticleOfThePictureUnderTheMouse) {
  TfrmMain window;
  window.resize(1000, 700);
  window.show();
  window.Index->miDateIndexClick(asPicture);
  ASSERT_EQ(window.Index->CurrentKind(), asPicture);
  ASSERT_GT(window.List->ListRows.Count, 0);
  const auto [column, gridRow] = window.List->ListModel->Geometry().RowToCell(0);
  // The popup handler looks up the item under the last click, so the cell of the first picture is
  // written there as a click would do.
  window.List->ClickedCol = column;
  window.List->ClickedRow = gridRow;
  window.Images->pmThumbnailPopup();
  ASSERT_EQ(window.pmThumbnail->actions().size(), 1);
  QAction* article = window.pmThumbnail->actions().first();
  EXPECT_EQ(article->shortcut(), QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_0)));
  EXPECT_TRUE(article->statusTip().isEmpty());
  article->trigger();
  EXPECT_EQ(window.pcViewer->currentWidget(), window.tsArticle);
  // The action carries the article's number as its data, and the viewer must show just that one.
  EXPECT_EQ(window.Reader->KindViewer(asArticle)->GetItemRef().ItemNumber, article->data().toInt());
}

TEST_F(Browsing, ThumbnailGridTakesTheColumnsOfItsNewWidthAndKeepsItsItem) {
  TfrmMain window;
  window.resize(700, 700);
  window.show();
  window.Index->miDateIndexClick(asPicture);
  ASSERT_EQ(window.Index->CurrentKind(), asPicture);
  ASSERT_GT(window.List->ListRows.Count, 3);
  const int narrow = window.List->ListModel->Geometry().Columns;
  // Item 3 is chosen by its cell in the narrow grid. The same item has another cell once the
  // columns change.
  const auto [column, gridRow] = window.List->ListModel->Geometry().RowToCell(3);
  window.ListPage->SelectListCell(column, gridRow);
  window.resize(1400, 700);
  // Lets the resize reach the list, which then works out its columns again.
  QCoreApplication::processEvents();
  const TListGeometry& wide = window.List->ListModel->Geometry();
  EXPECT_GT(wide.Columns, narrow);
  const QModelIndex current = window.List->sgListView->currentIndex();
  // The view counts rows without the header and the geometry counts with it, hence the + 1. The
  // cell may have moved, but it must still hold item 3.
  EXPECT_EQ(wide.CellToRow(current.column(), current.row() + 1), 3);
}

TEST_F(Browsing, SizeCountTakesTheCheckedRowsWhenOnlyThoseAreRead) {
  TfrmMain window;
  window.show();
  ASSERT_NE(NodeWithRows(window, 4), nullptr);
  window.List->ToggleRowCheck(1);
  window.List->ToggleRowCheck(3);
  int32_t counted = -1;
  // Replaces the job that reads the sizes. It notes how many items it was given, reports a fixed
  // total and returns 1 for a finished run.
  window.ListPage->OnRunSizeJob = [&counted](TArticleState kind, TItemIndexList& items, int32_t& total, int32_t& count) {
    counted = items.Totals[kind];
    total = 1234;
    count = counted;
    return 1;
  };
  struct SizeCase {
    uint8_t ReadAll;
    int Expected;
  };
  // Two rows are unticked. With ReadAllItems at 0 the job gets the ticked ones, two fewer than the
  // list; with 1 it gets every row.
  for (const SizeCase& c : {SizeCase{0, window.List->ListRows.Count - 2}, SizeCase{1, window.List->ListRows.Count}}) {
    SystemParam.ReadAllItems = c.ReadAll;
    TMessageRecorder boxes;
    window.miSizeCount->trigger();
    EXPECT_EQ(counted, c.Expected) << int(c.ReadAll);
    ASSERT_EQ(boxes.Boxes.size(), 1u);
    // The number of items and the total in the message come from what the job wrote to its last
    // two parameters.
    EXPECT_EQ(boxes.Boxes[0].Text, Gbk("统计结果：\r\n\r\n类别：") + ItemKindTable[asArticle].Name + Gbk("\r\n数量：") +
                                       std::to_string(c.Expected) + ItemKindTable[asArticle].Measure +
                                       Gbk("\r\n字数：1234字"));
  }
  // A job that is cancelled shows nothing.
  window.ListPage->OnRunSizeJob = [](TArticleState, TItemIndexList&, int32_t&, int32_t&) { return 2; };
  TMessageRecorder none;
  window.miSizeCount->trigger();
  EXPECT_TRUE(none.Boxes.empty());
}

}  // namespace
