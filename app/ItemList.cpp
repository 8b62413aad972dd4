/*
 * Fills and paints the list grid from ListRows, reading a row's record only when a cell, a hint,
 * the sort or a scroll first needs it. The model's and the delegate's callbacks arrive with a
 * column and a grid row, the geometry turns these into a list row, and LoadRowValues fills that
 * row's Values in step with ListColumns. Sorting lends the rows to a job and sets JobRunning,
 * during which the cell, hint, scroll and paint callbacks leave the rows alone. Reading the rows
 * of a search-result node also adds linked items to that node, so mere scrolling can raise its
 * totals. ListRows, ListColumns and the hooks have to be in place before ConfigureListGrid lays
 * out the grid.
 */
#include "app/ItemList.h"

#include "app/Processing.h"
#include "app/ReaderRules.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "dataaccess/IndexFields.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/Canvas.h"
#include "render/DrawText.h"
#include "foundation/SummaryItems.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

using platform::Gbk;
using platform::ToQString;

namespace {

// The picture box and the three text lines that sgListViewDrawCell paints have to fit in this
// height; the lines take 8 + 3 * 14 = 50 pixels below ThumbnailBoxHeight.
constexpr int kListThumbnailRowHeight = 170;

// The cell text with its marks removed, for hints and sorting.
std::string PlainText(const std::string& text) {
  std::string plain;
  plain.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    // A byte of 0x80 or more leads a two-byte GBK character, which is copied whole because its
    // second byte may lie in the ASCII range and must not be judged alone. A lead byte at the very
    // end has no partner and is copied singly below. Bytes under 0x20 match neither branch and
    // drop out: these are the marks.
    if (byte >= 0x80 && i + 1 < text.size()) {
      plain += text.substr(i++, 2);
    } else if (byte >= 0x20) {
      plain += text[i];
    }
  }
  return plain;
}

// The widest date a cell shows, so that a date column never cuts its last digits (a cut
// "2023年1月1" reads as the 1st when the 12th was meant).
constexpr const char* kWidestDate = "0000年00月00日";

}  // namespace

// No node, a node without a search and a search without conditions all give false, and
// LoadRowValues then marks no hits.
bool ListsSearchHits(const TIndexTreeNode* node) { return node && node->Search && !node->Search->Conditions.empty(); }

TItemList::TItemList(QWidget* host) : QObject(host) {
  sgListView = new QTableView(host);
  sgListView->setObjectName("sgListView");
  ListModel = new TListModel(sgListView);
  ListDelegate = new TListDelegate(sgListView);
  // The callbacks capture this object, so it has to live as long as the grid may still ask for
  // cells, hints or painting.
  ListModel->CellText = [this](int column, int gridRow) { return RowCellText(column, gridRow); };
  ListModel->Hint = [this](int column, int gridRow) { return RowHint(column, gridRow); };
  ListDelegate->PaintCell = [this](QPainter& painter, const QRect& rect, int column, int gridRow, bool selected) {
    sgListViewDrawCell(painter, rect, column, gridRow, selected);
  };
  sgListView->setModel(ListModel);
  sgListView->setItemDelegate(ListDelegate);
  sgListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgListView->setWordWrap(false);
  sgListView->verticalHeader()->setVisible(false);
  sgListView->setMouseTracking(true);
  // A new scroll position loads the rows it brings into sight.
  connect(sgListView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { sgListViewTopLeftChanged(); });
  connect(sgListView->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
          &TItemList::sgListViewHeaderDblClick);
  sgListView->installEventFilter(this);
}

bool TItemList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sgListView && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const int row = CurrentRow();
    if (key->key() == Qt::Key_Space && Hooks.ListedNode() && ValidRow(row)) {
      // Shift extends the tick over the rows between the last ticked one and this. The event is
      // consumed, so the view's own handling of the space bar does not follow.
      TickRow(row, key->modifiers() & Qt::ShiftModifier);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

int TItemList::CurrentRow() const {
  const QModelIndex current = sgListView->currentIndex();
  // Model rows count from 0 and grid rows from 1, hence the + 1. Callers still test the result
  // with ValidRow, since a cell need not hold a list row.
  return current.isValid() ? ListModel->Geometry().CellToRow(current.column(), current.row() + 1) : -1;
}

void TItemList::SelectRow(int row) {
  // The sort by a header relies on this test: when it finds no row to reselect it passes
  // ListRows.Count, which is ignored here.
  if (!ValidRow(row)) return;
  const auto [column, gridRow] = ListModel->Geometry().RowToCell(row);
  const QModelIndex current = sgListView->currentIndex();
  // A plain list keeps the current cell's column, so that going to another row does not also
  // scroll sideways. In the thumbnail grid column and grid row together name the item, so the
  // column must come from the geometry.
  const QModelIndex target =
      ListModel->index(gridRow - 1, ThumbnailKind() || !current.isValid() ? column : current.column());
  sgListView->setCurrentIndex(target);
  sgListView->scrollTo(target);
}

bool TItemList::ThumbnailKind() const { return ItemKindTable[ListRows.Kind].HasThumbnail != 0; }

int TItemList::ColumnOfItem(int item) const {
  const auto found = std::find(ListColumns.begin(), ListColumns.end(), static_cast<uint8_t>(item));
  return found == ListColumns.end() ? -1 : static_cast<int>(found - ListColumns.begin());
}

// Columns take the order of the calls, and a field the kind does not offer is left out. The
// running number has to be added first, because loading and drawing treat column 0 as the number
// whatever item it holds.
void TItemList::AddListColumn(int item) {
  if (item == RunningNumberItem || FieldAvailable(ListRows.Kind, item, nullptr))
    ListColumns.push_back(static_cast<uint8_t>(item));
}

void TItemList::ConfigureListGrid() {
  TListGeometry geometry;
  geometry.Thumbnails = ThumbnailKind();
  geometry.RowCount = ListRows.Count;
  QStringList headers;
  if (geometry.Thumbnails) {
    // The wider of page and viewport decides how many columns there are. The count includes column
    // 0, which holds the row labels and no thumbnail.
    geometry.Columns = TListGeometry::ThumbnailColumns(std::max(Hooks.PageWidth(), sgListView->viewport()->width()));
    for (int column = 0; column < geometry.Columns; ++column) {
      QString number = QString::number(column);
      headers << number.rightJustified(2, ' ');
    }
  } else {
    geometry.Columns = static_cast<int>(ListColumns.size());
    for (uint8_t item : ListColumns) {
      QString header = ShownInScript(" " + SummaryItemCaption(item, ListRows.Kind));
      headers << header;
    }
    // The plain order, column 0 ascending, carries no mark, nor does a list without a sort column
    // (-1). Otherwise SortColumn must be an index into the present ListColumns.
    if (SortColumn >= 0 && (SortColumn > 0 || SortAscending == 0))
      headers[SortColumn] = ShownInScript(" " + SummaryItemCaption(ListColumns[SortColumn], ListRows.Kind) +
                                  SortMark(SortAscending != 0));
  }
  // The reset comes before the widths are set, since a header section exists only once the model
  // has its columns.
  ListModel->Reset(geometry, headers);
  sgListView->setSelectionBehavior(geometry.Thumbnails ? QAbstractItemView::SelectItems
                                                       : QAbstractItemView::SelectRows);
  sgListView->setSelectionMode(QAbstractItemView::SingleSelection);
  QHeaderView* rows = sgListView->verticalHeader();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(geometry.Thumbnails ? kListThumbnailRowHeight : sgListView->fontMetrics().height() + 8);
  QHeaderView* columns = sgListView->horizontalHeader();
  if (geometry.Thumbnails) {
    for (int column = 1; column < geometry.Columns; ++column) sgListView->setColumnWidth(column, 104);
    sgListView->setColumnWidth(0, 48);
  } else {
    for (int column = 1; column < geometry.Columns; ++column)
      sgListView->setColumnWidth(column, ListColumnWidth(ListColumns[column]));
    // The number column grows with the row count: 1234 rows have 4 digits and need 8 * (4 + 1) +
    // 16 = 56 pixels, unless the table's own width is larger.
    const int digits = static_cast<int>(std::to_string(ListRows.Count).size());
    sgListView->setColumnWidth(0, std::max(SummaryItemTable[RunningNumberItem].ColumnWidth, 8 * (digits + 1) + 16));
  }
  columns->setStretchLastSection(!geometry.Thumbnails);
  // A plain list with fewer than two rows offers no context menu of its own.
  sgListView->setContextMenuPolicy(ListRows.Count >= 2 || geometry.Thumbnails ? Qt::DefaultContextMenu
                                                                                : Qt::NoContextMenu);
  // A reset need not move the scroll bar, so the rows in sight are loaded here and not left to its
  // signal.
  sgListViewTopLeftChanged();
}

int TItemList::ListColumnWidth(int item) const {
  int width = std::max(40, SummaryItemTable[item].ColumnWidth);
  if (SummaryItemTable[item].ItemType == sitDate) {
    QFont font = sgListView->font();
    font.setBold(true);  // the widest style a cell may take
    // Measured in the grid's own font, so that a larger font widens the column too. The extra 12
    // pixels take in the 4 by which sgListViewDrawCell indents the text.
    width = std::max(width, QFontMetrics(font).horizontalAdvance(ToQString(Gbk(kWidestDate))) + 12);
  }
  return width;
}

void TItemList::LoadRowValues(int row) {
  if (!ValidRow(row)) return;
  TRowInformation& information = ListRows.Rows[row];
  if (OnRowLoad) OnRowLoad(row);
  // Every column gets a value, even an empty one, so callers may index Values by column once the
  // row is loaded. When ListColumns changes, rows loaded before must be loaded again, as their
  // values still follow the old columns.
  information.Values.assign(ListColumns.size(), TRowValue{});
  // Set before anything can fail: a row whose group or record cannot be read keeps its empty
  // values and is not tried again at each paint.
  information.Loaded = true;
  // CurrentDataServer goes by the current group, and neighbouring rows may belong to different
  // groups, so the row's group is made current first.
  if (!SetCurrentGroup(information.GroupId)) return;
  TDataServer* reader = CurrentDataServer();
  if (!reader) return;
  TGaiYaoSections texts;
  TGaiYaoItemValues ids;
  TLinkedItems linked;
  bool read = false;
  // Each kind has its own record type and load call, but every branch leaves the same results: the
  // texts by field, the value ids for the hit marking and the linked items by kind. The comma
  // keeps both follow-up calls under the one test of read.
  switch (ListRows.Kind) {
    case asArticle: {
      TArticleIndex record;
      read = reader->LoadArticleFields(information.ItemNo, &record, &texts);
      if (read) reader->GetArticleValueIds(record, ids), linked = LinkedItemsOf(record);
      break;
    }
    case asPicture: {
      TPictureIndex record;
      read = reader->LoadPictureFields(information.ItemNo, &record, &texts, nullptr);
      if (read) reader->GetPictureValueIds(record, ids), linked = LinkedItemsOf(record);
      break;
    }
    case asTable: {
      TTableIndex record;
      read = reader->LoadTableFields(information.ItemNo, &record, &texts, nullptr);
      if (read) reader->GetTableValueIds(record, ids), linked = LinkedItemsOf(record);
      break;
    }
    case asAdvert: {
      TAdvertIndex record;
      read = reader->LoadAdvertFields(information.ItemNo, &record, &texts);
      if (read) reader->GetAdvertValueIds(record, ids), linked = LinkedItemsOf(record);
      break;
    }
    case asFormat: {
      TFormatIndex record;
      read = reader->LoadFormatFields(information.ItemNo, &record, &texts);
      if (read) reader->GetFormatValueIds(record, ids), linked = LinkedItemsOf(record);
      break;
    }
  }
  if (!read) return;
  GrowResultNode(information.GroupId, linked);
  // The hits are marked in texts before the loop below, because JoinFieldValues takes those
  // sections and fills in the hits of the joined cell text.
  if (const TIndexTreeNode* listed = Hooks.ListedNode(); SystemParam.ListHighlight && ListsSearchHits(listed))
    reader->MarkContentHits(ids, listed->Search.get(), &texts, nullptr, nullptr, nullptr);
  // Column 0 is skipped and its text stays empty: ListRowText makes the number from the row's
  // present position, so it stays right after a sort.
  for (size_t column = 1; column < ListColumns.size(); ++column) {
    const int item = ListColumns[column];
    TRowValue& value = information.Values[column];
    if (item == gyPiPei) {
      if (information.HitCount > 0) value.Text = std::to_string(information.HitCount) + Gbk("次");
    } else if (item >= 1 && item <= IndexedItemCount) {
      // Items count from 1 and texts from 0, so item 5 reads texts[4]. An item outside this range
      // keeps an empty text, as does the match column of a row without hits.
      value.Text = JoinFieldValues(item, texts[item - 1], &value.Hits);
    }
  }
}

// A search-result node collects, as its rows are read, the items of the other kinds that they
// link to: its pictures, tables, adverts and page images follow its articles.
void TItemList::GrowResultNode(int32_t groupId, const TLinkedItems& linked) {
  TIndexTreeNode* node = Hooks.ListedNode();
  // Only rows of the kind that was searched for add links. Otherwise looking through the collected
  // pictures, say, would pull in whatever they link to in turn.
  if (!node || !node->Search || node->Search->Kind != ListRows.Kind || !node->Items) return;
  TItemIndexList& items = *node->Items;
  const auto g = std::find(items.GroupIds.begin(), items.GroupIds.end(), groupId) - items.GroupIds.begin();
  // A group that the node does not list gives the position past the end and is passed over; no
  // group is added here.
  if (g >= items.Count()) return;
  for (int kind = 0; kind < ItemKindCount; ++kind) {
    if (kind == ListRows.Kind) continue;
    for (int32_t item : linked[kind]) {
      int32_t position = 0;
      // The total rises only when the item was not there yet, so reading a row again, or two rows
      // with the same link, counts it once. Negative numbers are no items and are skipped.
      if (item >= 0 && InsertSortedUnique(items.Items[g].Kinds[kind], item, position)) ++items.Totals[kind];
    }
  }
}

QString TItemList::ListRowText(int row, int column) {
  if (!ValidRow(row) || column < 0 || column >= static_cast<int>(ListColumns.size())) return {};
  TRowInformation& information = ListRows.Rows[row];
  const int item = ListColumns[column];
  // The number needs no record, so this column is answered before any load; row 0 shows as 1
  // behind its check mark.
  if (column == 0) return ShownInScript(CheckMark(information.Checked) + std::to_string(row + 1));
  if (!information.Loaded) LoadRowValues(row);
  // The word count is kept with the row, not among the record's texts, and serves only when the
  // field itself came out empty.
  if (item == gyZiShu && information.Values[column].Text.empty() && information.WordCount > 0)
    return ShownInScript(std::to_string(information.WordCount) + Gbk("字"));
  return ShownInScript(PlainText(information.Values[column].Text));
}

std::string TItemList::RowFieldText(int item, int row) {
  // A field can be had only if AddListColumn took it as a column. Thumbnail captions and hints
  // depend on this too, though their grid does not show those columns as such; a missing one just
  // yields an empty text.
  const int column = ColumnOfItem(item);
  if (column < 0 || !ValidRow(row)) return {};
  if (!ListRows.Rows[row].Loaded) LoadRowValues(row);
  return PlainText(ListRows.Rows[row].Values[column].Text);
}

QString TItemList::RowCellText(int column, int gridRow) {
  if (JobRunning) return {};
  const TListGeometry& geometry = ListModel->Geometry();
  // In the thumbnail grid only the label column has text for the model; the captions under the
  // pictures are painted by sgListViewDrawCell.
  if (geometry.Thumbnails) return column == 0 ? ToQString(geometry.RowLabel(gridRow)) : QString();
  return ListRowText(geometry.CellToRow(column, gridRow), column);
}

QString TItemList::RowHint(int column, int gridRow) {
  if (JobRunning) return {};
  const TListGeometry& geometry = ListModel->Geometry();
  const int row = geometry.CellToRow(column, gridRow);
  if (!ValidRow(row)) return QStringLiteral(" ");
  const TRowInformation& information = ListRows.Rows[row];
  if (geometry.Thumbnails) {
    std::string hint = std::to_string(row + 1) + ":" + RowFieldText(3, row) + RowFieldText(4, row) +
                       RowFieldText(5, row);
    if (information.HitCount > 0) hint += "(" + std::to_string(information.HitCount) + Gbk("次") + ")";
    return ShownInScript(hint);
  }
  if (column < 1) return QStringLiteral(" ");
  // Row 4 is called the 5th here, followed by the kind's measure word, the column's caption and
  // the cell's text, so a cut cell can be read in full.
  return ShownInScript(Gbk("第") + std::to_string(row + 1) + ItemKindTable[ListRows.Kind].Measure +
               PlainText(SummaryItemCaption(ListColumns[column], ListRows.Kind)) + ":" +
               RowFieldText(ListColumns[column], row));
}

void TItemList::ShowVisibleRows(int firstGridRow, int count) {
  const TListGeometry& geometry = ListModel->Geometry();
  int first = firstGridRow;
  int last = firstGridRow + count;
  if (geometry.Thumbnails) {
    // From here on the numbers are list rows counted from 1. With 6 columns a grid row holds 5
    // thumbnails, so grid row 3 starts at 5 * 2 + 1 = 11, and a count of 2 gives last = 11 + 10 =
    // 21. The bound is inclusive, so one row more than asked for is loaded.
    first = (geometry.Columns - 1) * (firstGridRow - 1) + 1;
    last = first + count * (geometry.Columns - 1);
  }
  last = std::min(last, ListRows.Count);
  for (int number = std::max(first, 1); number <= last; ++number) {
    TRowInformation& information = ListRows.Rows[number - 1];
    // Rows already shown are passed over, so scrolling back over them reads nothing.
    if (information.Shown) continue;
    if (!information.Loaded) LoadRowValues(number - 1);
    information.Shown = true;
  }
}

void TItemList::sgListViewTopLeftChanged() {
  const TIndexTreeNode* listed = Hooks.ListedNode();
  // A hidden grid reads no records, and without a listed node or rows there is nothing to load.
  if (JobRunning || !listed || !listed->Items || ListRows.Count == 0 || !sgListView->isVisible()) return;
  const int top = sgListView->rowAt(0);
  const int rowHeight = std::max(1, sgListView->verticalHeader()->defaultSectionSize());
  // rowAt gives -1 where no row lies, which counts as the top; + 1 turns the model row into a grid
  // row. A view 300 pixels high with rows of 24 asks for 12 + 1 rows, the last one being cut by
  // the edge.
  ShowVisibleRows(std::max(top, 0) + 1, sgListView->viewport()->height() / rowHeight + 1);
}

void TItemList::sgListViewDrawCell(QPainter& painter, const QRect& rect, int column, int gridRow, bool selected) {
  const TListGeometry& geometry = ListModel->Geometry();
  const int row = geometry.CellToRow(column, gridRow);
  const QModelIndex current = sgListView->currentIndex();
  // In a plain list the whole row of the current cell is highlighted, in the thumbnail grid only
  // the cell itself.
  const bool isCurrent = current.isValid() && current.row() + 1 == gridRow &&
                         (!geometry.Thumbnails || current.column() == column);
  const bool highlighted = selected || isCurrent;
  TPainterCanvas canvas(painter);
  canvas.SetFontStyle(column == 1 || geometry.Thumbnails ? SystemParam.LinkStyle : 0);
  QColor background;
  QColor text;
  if (highlighted) {
    background = QApplication::palette().color(QPalette::Highlight);
    text = Qt::white;
  } else {
    // Thumbnails alternate like a chessboard: cell (1, 1) adds up to 2 and takes the odd colour,
    // cell (2, 1) to 3 and takes the even one. A plain list alternates by grid row alone.
    const bool odd = geometry.Thumbnails ? (column + gridRow) % 2 == 0 : gridRow % 2 == 1;
    background = ColorFromBGR(odd ? SystemParam.OddRowColor : SystemParam.EvenRowColor);
    text = column == 1 || geometry.Thumbnails ? ColorFromBGR(SystemParam.LinkColor) : QColor(Qt::black);
  }
  painter.fillRect(rect, background);
  canvas.SetFontColor(text);
  canvas.SetBrushStyle(TBrushStyle::Clear);  // the text lies on the row's own colour
  // The background is filled by now, so cells past the last row, and every cell during a sort,
  // appear empty but keep their colour.
  if (JobRunning || !ValidRow(row)) return;
  TRowInformation& information = ListRows.Rows[row];
  if (!information.Loaded) LoadRowValues(row);
  TDrawContext context;
  if (!geometry.Thumbnails) {
    const std::string& cell = information.Values[column].Text;
    // The cell text still has its marks and hits, which the paragraph drawing needs. The plain
    // text stands in where the cell text is empty although something is to be shown: the running
    // number with its check mark, and the word count kept with the row.
    const QString plain = ListRowText(row, column);
    // Centred by the text's own height: the line gap that a paragraph adds below its text would
    // lift the text to the row's top and cut its characters there.
    const int y = rect.top() + (rect.height() - std::max(canvas.TextHeight(cell), 1)) / 2;
    if (!cell.empty()) {
      // The hits of the node's search stand out in the cell as they do in the reader.
      TParagraphSection paragraph;
      paragraph.Text = cell;
      paragraph.Hits = information.Values[column].Hits;
      QPoint point(rect.left() + 4, y);
      DrawParagraphLeft(context, canvas, 0, 0, 0, 0, paragraph, nullptr, nullptr, point);
    } else if (!plain.isEmpty()) {
      painter.setPen(text);
      painter.drawText(rect.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, plain);
    }
    return;
  }
  information.Shown = true;
  if (SetCurrentGroup(information.GroupId)) {
    QImage thumbnail;
    // The picture is asked for at each paint and not kept with the row. If the group or the
    // picture is missing, the captions below are still drawn.
    if (TDataServer* reader = CurrentDataServer(); reader && reader->MakeThumbnail(ListRows.Kind, information.ItemNo, thumbnail)) {
      const int x = rect.left() + (rect.width() - thumbnail.width()) / 2 + 2;
      const int y = rect.top() + (ThumbnailBoxHeight - thumbnail.height()) / 2 + 6;
      painter.drawImage(x, y, thumbnail);
      painter.setPen(QColor(Qt::gray));
      // With a pen one pixel wide the outline covers one pixel more than the given size, so
      // starting one pixel out and adding 1 frames the picture without covering its edge.
      painter.drawRect(x - 1, y - 1, thumbnail.width() + 1, thumbnail.height() + 1);
    }
  }
  std::string title = RowFieldText(13, row);
  // Fields 4, 11 and 35 are joined when field 13 is empty; those that are no column of this list
  // add nothing.
  if (title.empty()) title = RowFieldText(4, row) + RowFieldText(11, row) + RowFieldText(35, row);
  std::string first = CheckMark(information.Checked) + std::to_string(row + 1) + ":" + RowFieldText(5, row);
  if (information.HitCount > 0) first += "(" + std::to_string(information.HitCount) + Gbk("次") + ")";
  const std::array<std::string, 3> lines = {first, RowFieldText(3, row), title};
  painter.setPen(text);
  for (int line = 0; line < 3; ++line) {
    const QRect place(rect.left(), rect.top() + ThumbnailBoxHeight + 8 + 14 * line, rect.width(), 14);
    painter.drawText(place, Qt::AlignHCenter | Qt::AlignTop, ShownInScript(TruncateText(lines[line], 20, "...")));
  }
}

void TItemList::sgListViewHeaderDblClick(int column) {
  if (ThumbnailKind() || column < 0 || column >= static_cast<int>(ListColumns.size())) return;
  // All captions are written anew to take the sort mark off the former column; the new mark is set
  // at the end.
  for (int c = 0; c < static_cast<int>(ListColumns.size()); ++c)
    ListModel->SetHeader(c, ShownInScript(" " + SummaryItemCaption(ListColumns[c], ListRows.Kind)));
  // The selection stays with the article it was on, wherever the sort puts its row.
  const int selected = CurrentRow();
  // Rows move in the sort, so the selection is remembered by group and item number. Without a
  // valid current row the item number is -1; if no row matches, the search ends at Count and
  // SelectRow does nothing.
  const std::pair<int32_t, int32_t> article =
      ValidRow(selected) ? std::pair(ListRows.Rows[selected].GroupId, ListRows.Rows[selected].ItemNo)
                         : std::pair(0, -1);
  if (column == SortColumn) {
    SortAscending = SortAscending ? 0 : 1;
  } else {
    SortColumn = column;
    // The first double click on another column sorts it descending, a second one turns it to
    // ascending.
    SortAscending = 0;
  }
  SortListRows(SortColumn, ListColumns[SortColumn], SortAscending != 0);
  ListModel->RowsChanged(1, ListModel->Geometry().GridRows());
  const auto moved = std::find_if(ListRows.Rows.begin(), ListRows.Rows.begin() + ListRows.Count,
                                  [&article](const TRowInformation& information) {
                                    return information.GroupId == article.first && information.ItemNo == article.second;
                                  });
  SelectRow(static_cast<int>(moved - ListRows.Rows.begin()));
  // The sort puts other rows in sight, perhaps without any scrolling, so they are loaded here.
  sgListViewTopLeftChanged();
  ListModel->SetHeader(SortColumn, ShownInScript(" " + SummaryItemCaption(ListColumns[SortColumn], ListRows.Kind) +
                                         SortMark(SortAscending != 0)));
}

void TItemList::SortListRows(int column, int item, bool ascending) {
  // The rows belong to the sort worker until it ends: painting leaves them alone meanwhile, and
  // the worker reads the items it needs through a reader of its own thread.
  JobRunning = true;
  ::RunSortJob(column, static_cast<uint8_t>(item), ascending ? 1 : 0, [this](int row) { LoadRowValues(row); },
               ListRows);
  // Painting reads the rows again from here on, so RunSortJob must not return before its worker is
  // done with them.
  JobRunning = false;
}

void TItemList::ToggleRowCheck(int row) {
  if (!ValidRow(row)) return;
  TRowInformation& information = ListRows.Rows[row];
  information.Checked = !information.Checked;
  // The select, clear and reverse commands and the user's ticks all come through here, which keeps
  // CheckedCount, the window's display and the cell in step with the flag.
  CheckedCount += information.Checked ? 1 : -1;
  Hooks.CheckedCountChanged(CheckedCount);
  RefreshRow(row);
}

void TItemList::TickRow(int row, bool range) {
  if (!ValidRow(row)) return;
  ToggleRowCheck(row);
  // With the anchor at row 2 and a tick at row 6, rows 3, 4 and 5 are toggled, each from its own
  // state, and the anchor stays as it is. An anchor of -1, or one past the end of a shorter list,
  // gives no range.
  if (range && ValidRow(CheckAnchor))
    for (int between = std::min(CheckAnchor, row) + 1; between < std::max(CheckAnchor, row); ++between)
      ToggleRowCheck(between);
  CheckAnchor = row;
}

void TItemList::RefreshRow(int row) {
  const int gridRow = ListModel->Geometry().RowToCell(row).second;
  // The whole grid row is reported as changed, which in the thumbnail grid includes the
  // neighbouring pictures.
  ListModel->RowsChanged(gridRow, gridRow);
}

void TItemList::pmiSelectAllClick() {
  // Only rows that differ are toggled, since a toggle would untick the others. Each one reports
  // the new count to the window.
  for (int row = 0; row < ListRows.Count; ++row)
    if (!ListRows.Rows[row].Checked) ToggleRowCheck(row);
}

void TItemList::pmiClearClick() {
  for (int row = 0; row < ListRows.Count; ++row)
    if (ListRows.Rows[row].Checked) ToggleRowCheck(row);
}

void TItemList::pmiReverseClick() {
  for (int row = 0; row < ListRows.Count; ++row) ToggleRowCheck(row);
}

void TItemList::CollectListItems(bool onlyChecked, TItemIndexList& target) {
  ClearItemIndexList(target);
  const TIndexTreeNode* listed = Hooks.ListedNode();
  const TItemIndexList* items = listed ? listed->Items : nullptr;
  if (!items) return;
  const TArticleState kind = ListRows.Kind;
  // The target gets the node's groups in the node's order, so that one g indexes both lists below.
  for (int g = 0; g < items->Count(); ++g) {
    AddItemIndex(target, items->GroupIds[g], nullptr);
    target.Items.back().GroupId = -1;
  }
  // The full collection comes from the node and not from the rows, so a sort does not matter, and
  // groups without items of this kind stay in it. The ticked collection drops such groups.
  if (!onlyChecked) {
    for (int g = 0; g < items->Count(); ++g) target.Items[g].Kinds[kind] = items->Items[g].Kinds[kind];
    target.Totals[kind] = items->Totals[kind];
    return;
  }
  // Rows after a sort are in no item order: collect, then sort and drop repeats per group.
  for (const TRowInformation& information : ListRows.Rows) {
    if (!information.Checked) continue;
    const auto found = std::find(target.GroupIds.begin(), target.GroupIds.end(), information.GroupId);
    if (found != target.GroupIds.end()) target.Items[found - target.GroupIds.begin()].Kinds[kind].push_back(information.ItemNo);
  }
  TItemIndexList kept;
  kept.Tag = target.Tag;
  for (int g = 0; g < target.Count(); ++g) {
    TIntegerList& list = target.Items[g].Kinds[kind];
    // Sorting has to come first, because unique removes only neighbouring repeats: 7, 3, 7 becomes
    // 3, 7 and adds 2 to the total.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    if (list.empty()) continue;
    kept.GroupIds.push_back(target.GroupIds[g]);
    kept.Items.push_back(std::move(target.Items[g]));
    // The size is taken from the entry in kept, since list refers into the one that was just moved
    // out.
    kept.Totals[kind] += static_cast<int32_t>(kept.Items.back().Kinds[kind].size());
  }
  target = std::move(kept);
}

