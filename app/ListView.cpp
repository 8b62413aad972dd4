/*
 * Converts between list rows and grid cells and serves the grid from that mapping. The model keeps
 * only the geometry and the headers; texts and hints come from callbacks set from outside, and the
 * delegate passes painting on in the same way. Callbacks get grid rows, which are one higher than
 * Qt's model rows. A new geometry goes in through Reset, so that views drop their old indexes.
 */
#include "app/ListView.h"

#include "platform/GbkText.h"

#include <QPainter>

std::string CheckMark(bool checked) { return platform::Gbk(checked ? "√" : "□"); }

std::string SortMark(bool ascending) { return platform::Gbk(ascending ? "↑" : "↓"); }

// 1050 pixels give 1050 / 105 = 10 columns, the label column included. The minimum of 2 leaves
// room for one thumbnail per line.
int TListGeometry::ThumbnailColumns(int pageWidth) { return std::max(2, pageWidth / (1 + 104)); }

int TListGeometry::GridRows() const {
  if (RowCount <= 0) return 1;
  if (!Thumbnails) return RowCount;
  const int perRow = std::max(1, Columns - 1);
  // Rounds up: 10 items at 4 a line take (10 + 3) / 4 = 3 grid rows.
  return (RowCount + perRow - 1) / perRow;
}

int TListGeometry::CellToRow(int column, int gridRow) const {
  if (!Thumbnails) {
    const int row = gridRow - 1;
    return row >= 0 && row < RowCount ? row : -1;
  }
  if (column < 1 || gridRow < 1 || column >= Columns) return -1;
  // With 5 columns, cell (3, 3) gives 3 + 2 * 4 - 1 = row 10, and RowToCell turns 10 back into (3,
  // 3).
  const int row = column + (gridRow - 1) * (Columns - 1) - 1;
  return row < RowCount ? row : -1;
}

std::pair<int, int> TListGeometry::RowToCell(int row) const {
  if (!Thumbnails) return {1, row + 1};
  const int perRow = std::max(1, Columns - 1);
  return {row % perRow + 1, row / perRow + 1};
}

std::string TListGeometry::RowLabel(int gridRow) const {
  return " " + std::to_string((gridRow - 1) * std::max(1, Columns - 1) + 1);
}

TListModel::TListModel(QObject* owner) : QAbstractTableModel(owner) {}

void TListModel::Reset(const TListGeometry& geometry, const QStringList& headers) {
  beginResetModel();
  geometry_ = geometry;
  headers_ = headers;
  endResetModel();
}

void TListModel::SetHeader(int column, const QString& text) {
  if (column < 0 || column >= headers_.size()) return;
  headers_[column] = text;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

void TListModel::RowsChanged(int firstGridRow, int lastGridRow) {
  if (lastGridRow < firstGridRow) return;
  emit dataChanged(index(firstGridRow - 1, 0), index(lastGridRow - 1, columnCount() - 1));
}

int TListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : geometry_.GridRows(); }

int TListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : geometry_.Columns; }

QVariant TListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole && CellText) return CellText(index.column(), index.row() + 1);
  if (role == Qt::ToolTipRole && Hint) return Hint(index.column(), index.row() + 1);
  return {};
}

QVariant TListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return section < headers_.size() ? headers_[section] : QString();
  return section + 1;
}

TListDelegate::TListDelegate(QObject* owner) : QStyledItemDelegate(owner) {}

void TListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Column 0, and any cell while no callback is set, gets Qt's own painting of the model's text.
  if (!PaintCell || index.column() == 0) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  painter->save();
  PaintCell(*painter, option.rect, index.column(), index.row() + 1, option.state & QStyle::State_Selected);
  painter->restore();
}
