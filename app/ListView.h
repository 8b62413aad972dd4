#pragma once
// The rows of the item list and the grid that shows them: one row per item for list kinds, a grid
// of thumbnails for thumbnail kinds. The grid is a view over a model that asks the window for a
// cell only when the cell is painted, so a list of 100,000 items costs a few bytes per row until
// its rows are looked at.

#include "foundation/CountedLists.h"
#include "foundation/StructureTables.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One cell: marked-up text and its hit ranges.
struct TRowValue {
  std::string Text;
  TPointList Hits;
};

// One row of the list. The cells beyond the number and the word count are read when the row is
// first shown; until then Values is empty, so that a large list holds no cell per column.
struct TRowInformation {
  int32_t HitCount = 0;
  int32_t GroupId = 0;
  int32_t ItemNo = 0;
  int32_t Number = 0;     // cell 0: the 1-based row number given when the list was built
  int32_t WordCount = 0;  // the 字数 cell before the row is read, 0 none
  std::vector<TRowValue> Values;  // one per column once Loaded
  bool Loaded = false;
  bool Shown = false;
  bool Checked = true;
};

struct TRowInfoList {
  int32_t Count = 0;
  TArticleState Kind = asArticle;
  std::vector<TRowInformation> Rows;
};

// The check marks and the sort marks.
std::string CheckMark(bool checked);
std::string SortMark(bool ascending);

// Where list rows sit in the grid. Grid row 0 and grid column 0 are the fixed header row and
// label column.
struct TListGeometry {
  bool Thumbnails = false;
  int Columns = 1;     // grid columns including the label column
  int RowCount = 0;    // list rows

  // Grid columns of a thumbnail grid on a page this wide (a grid line of 1 pixel).
  static int ThumbnailColumns(int pageWidth);
  // Grid rows below the header: one per list row, or per full or partial line of thumbnails;
  // one empty grid row for an empty list.
  int GridRows() const;
  // The list row in a cell, -1 for none (a fixed cell, or a thumbnail cell past the last item).
  int CellToRow(int column, int gridRow) const;
  // The cell of a list row: (column, grid row).
  std::pair<int, int> RowToCell(int row) const;
  // The label of a thumbnail grid row: " " + the number of its first item.
  std::string RowLabel(int gridRow) const;
};

// The model behind sgListView: model row r is grid row r + 1, model column c is grid column c.
// It holds no cell; the window answers for each cell as it is asked.
class TListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  using TCellText = std::function<QString(int column, int gridRow)>;
  using THint = std::function<QString(int column, int gridRow)>;

  explicit TListModel(QObject* owner = nullptr);

  // Replaces the whole grid.
  void Reset(const TListGeometry& geometry, const QStringList& headers);
  void SetHeader(int column, const QString& text);
  // Cells of these grid rows changed (a check mark, a load).
  void RowsChanged(int firstGridRow, int lastGridRow);
  const TListGeometry& Geometry() const { return geometry_; }

  TCellText CellText;
  THint Hint;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  TListGeometry geometry_;
  QStringList headers_;
};

// Paints the grid's cells through the window, which knows the rows.
class TListDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using TPaintCell = std::function<void(QPainter& painter, const QRect& rect, int column, int gridRow,
                                        bool selected)>;
  explicit TListDelegate(QObject* owner = nullptr);
  TPaintCell PaintCell;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
