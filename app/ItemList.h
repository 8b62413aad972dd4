#pragma once
// The item list of the listed node and kind: its rows, built without reading a record, and the
// grid that shows them (rows or a thumbnail grid), whose cells are read when they are first
// shown; the sort by a header, the check marks and the collection of the listed items. What a
// selected or opened row does is the window's.

#include "app/ListView.h"
#include "foundation/StructureSettings.h"
#include "foundation/StructureTables.h"
#include "foundation/StructureTrees.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QPainter;
class QRect;
class QTableView;
class QWidget;

// A node whose stored search has conditions: its list shows the matches of its rows.
bool ListsSearchHits(const TIndexTreeNode* node);

class TItemList : public QObject {
  Q_OBJECT

 public:
  // What the list asks of the window.
  struct THooks {
    // The node listed (none before one is), and the width of the page the grid lies on.
    std::function<TIndexTreeNode*()> ListedNode;
    std::function<int()> PageWidth;
    // The number of ticked rows changed.
    std::function<void(int checked)> CheckedCountChanged;
  };

  // Builds the grid, sgListView, in host.
  explicit TItemList(QWidget* host);

  THooks Hooks;
  QTableView* sgListView;
  TListModel* ListModel = nullptr;
  TListDelegate* ListDelegate = nullptr;
  TRowInfoList ListRows;
  TGaiYaoItemList ListColumns;  // the summary-item row of each column, column 0 first
  int SortColumn = -1;
  int SortAscending = 0;
  int CheckedCount = 0;
  int ClickedCol = 0;
  int ClickedRow = 0;
  int CheckAnchor = -1;
  // Set while a job's worker owns the rows: painting then reads no row.
  bool JobRunning = false;
  // Called with the row index each time a row's record is read (tests and benchmarks count them).
  std::function<void(int)> OnRowLoad;

  bool ThumbnailKind() const;
  bool ValidRow(int row) const { return row >= 0 && row < ListRows.Count; }
  int ColumnOfItem(int item) const;
  void AddListColumn(int item);
  // The grid laid out afresh for the rows and columns.
  void ConfigureListGrid();
  // A list column's width: the item's own, and for dates at least the widest date.
  int ListColumnWidth(int item) const;
  void LoadRowValues(int row);
  std::string RowFieldText(int item, int row);
  QString RowCellText(int column, int gridRow);
  QString RowHint(int column, int gridRow);
  void ShowVisibleRows(int firstGridRow, int count);
  void sgListViewTopLeftChanged();
  void sgListViewDrawCell(QPainter& painter, const QRect& rect, int column, int gridRow, bool selected);
  void sgListViewHeaderDblClick(int column);
  // Reorders the rows by a column behind the sort job's progress dialog.
  void SortListRows(int column, int item, bool ascending);
  void ToggleRowCheck(int row);
  // A tick given by the user to a row: with `range` and a ticked row before, the rows strictly
  // between that one and this are toggled too; this row becomes the anchor of the next range.
  void TickRow(int row, bool range);
  void pmiSelectAllClick();
  void pmiClearClick();
  void pmiReverseClick();
  void CollectListItems(bool onlyChecked, TItemIndexList& target);

 protected:
  // The space bar ticks the current row as a click on its tick column does.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString ListRowText(int row, int column);
  // The row of the grid's current cell, -1 for none.
  int CurrentRow() const;
  // Makes the row's cell the grid's current cell.
  void SelectRow(int row);
  void RefreshRow(int row);
  // A search-result node collects the items of the other kinds that its rows link to.
  void GrowResultNode(int32_t groupId, const std::array<TIntegerList, ItemKindCount>& linked);
};
