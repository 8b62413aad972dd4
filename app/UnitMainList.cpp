// The item list of the current index node and kind: building its rows without reading a record,
// reading a row's cells when it is shown, drawing, selecting, check marks, sorting by a header,
// the go-to box, the status line, the collection of the listed items and the batch commands on
// the ticked rows.
#include "app/ReaderRules.h"
#include "app/UnitMain.h"
#include "app/PageIndex.h"
#include "app/Processing.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "dataaccess/IndexFields.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/Canvas.h"
#include "render/DrawText.h"
#include "render/forms/PrintDialog.h"
#include "render/forms/PrintPrinter.h"
#include "render/forms/Viewor.h"
#include "dataaccess/forms/FileDialogs.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <tuple>

using platform::Gbk;
using platform::ToQString;

namespace {

constexpr int MatchItem = 33;
constexpr int WordCountItem = 32;
constexpr int LinkedItem = 34;
constexpr int NotesItem = 37;
constexpr int ThumbnailRowHeight = 170;

bool HasConditions(const TIndexTreeNode* node) { return node && node->Search && !node->Search->Conditions.empty(); }

// The cell text with its marks removed, for hints and sorting.
std::string PlainText(const std::string& text) {
  std::string plain;
  plain.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte >= 0x80 && i + 1 < text.size()) {
      plain += text.substr(i++, 2);
    } else if (byte >= 0x20) {
      plain += text[i];
    }
  }
  return plain;
}

}  // namespace

bool TfrmMain::ThumbnailKind() const { return ItemKindTable[ListRows.Kind].HasThumbnail != 0; }

int TfrmMain::ColumnOfItem(int item) const {
  const auto found = std::find(ListColumns.begin(), ListColumns.end(), static_cast<uint8_t>(item));
  return found == ListColumns.end() ? -1 : static_cast<int>(found - ListColumns.begin());
}

void TfrmMain::AddListColumn(int item) {
  if (item == RunningNumberItem || FieldAvailable(ListRows.Kind, item, nullptr))
    ListColumns.push_back(static_cast<uint8_t>(item));
}

void TfrmMain::ConnectList() {
  ListModel = new TListModel(sgListView);
  ListDelegate = new TListDelegate(sgListView);
  ListModel->CellText = [this](int column, int gridRow) { return RowCellText(column, gridRow); };
  ListModel->Hint = [this](int column, int gridRow) { return RowHint(column, gridRow); };
  ListDelegate->PaintCell = [this](QPainter& painter, const QRect& rect, int column, int gridRow, bool selected) {
    sgListViewDrawCell(painter, rect, column, gridRow, selected);
  };
  // The viewer's table of neighbours: the rows before and after the item's row.
  FindItemSteps = [this](TArticleState kind, TItemRef& previous, TItemRef& next) {
    if (kind != ListRows.Kind) return;
    const int row = KindViews[kind].ListRow;
    if (!ValidRow(row)) return;
    if (ValidRow(row - 1)) previous = {ListRows.Rows[row - 1].GroupId, ListRows.Rows[row - 1].ItemNo};
    if (ValidRow(row + 1)) next = {ListRows.Rows[row + 1].GroupId, ListRows.Rows[row + 1].ItemNo};
  };
  sgListView->setModel(ListModel);
  sgListView->setItemDelegate(ListDelegate);
  sgListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  sgListView->setWordWrap(false);
  sgListView->verticalHeader()->setVisible(false);
  sgListView->viewport()->installEventFilter(this);
  sgListView->setMouseTracking(true);
  connect(sgListView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { sgListViewTopLeftChanged(); });
  connect(sgListView->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
          &TfrmMain::sgListViewHeaderDblClick);
  connect(sgListView->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (!BuildingList && current.isValid()) sgListViewSelectCell(current.column(), current.row() + 1);
          });
  connect(sgListView, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) OpenListRow(ListModel->Geometry().CellToRow(index.column(), index.row() + 1));
  });
  connect(sgListView, &QTableView::clicked, this, [this](const QModelIndex& index) {
    if (!index.isValid() || SystemParam.OpenLinkStyle != 1) return;
    if (ThumbnailKind() || index.column() == 1)
      OpenListRow(ListModel->Geometry().CellToRow(index.column(), index.row() + 1));
  });
}

void TfrmMain::BuildList(int row) {
  BuildingList = true;
  // 1.
  SortColumn = -1;
  CheckedCount = 0;
  ListColumns.clear();
  ListRows.Rows.clear();
  ListRows.Count = 0;
  CheckAnchor = -1;
  std::array<std::pair<int32_t, int32_t>, ItemKindCount> saved;
  for (int kind = 0; kind < ItemKindCount; ++kind) saved[kind] = {KindViews[kind].GroupId, KindViews[kind].ItemNo};
  const TArticleState kind = ListRows.Kind;
  TIndexTreeNode* node = CurrentIndexNode;
  TItemIndexList* items = node ? node->Items : nullptr;

  // 2. Columns.
  if (ThumbnailKind()) {
    for (int item : {38, 3, 13, 4, 5, 11, 35, 32}) AddListColumn(item);
  } else {
    ListColumns.push_back(RunningNumberItem);
    for (uint8_t item : CatalogueItems) {
      if (item == RunningNumberItem) continue;
      if (item == LinkedItem) {
        if (items && (items->Totals[asPicture] > 0 || items->Totals[asTable] > 0 || items->Totals[asFormat] > 0))
          ListColumns.push_back(item);
      } else if (item == NotesItem) {
        if (!ArticleNotes.empty()) ListColumns.push_back(item);
      } else {
        AddListColumn(item);
      }
    }
  }
  // 3. The match column and the sort of result nodes.
  const bool resultOfKind = HasConditions(node) && node->Search->Kind == kind;
  if (resultOfKind) ListColumns.push_back(MatchItem);
  const int sortItem = resultOfKind ? SystemParam.ResultSortItem : SystemParam.NormalSortItem;
  SortColumn = ColumnOfItem(sortItem);
  SortAscending = resultOfKind ? SystemParam.ResultSortOrder : SystemParam.NormalSortOrder;

  // 4. Rows: item numbers and word counts only, no record is read.
  const bool hasItems = items && items->Totals[kind] > 0;
  for (QAction* item : {pmiBatchPrint, pmiBatchCopy, pmiExport, miExport, miSaveAs, miPrint})
    item->setEnabled(hasItems);
  btnPrint->setEnabled(hasItems);
  if (items) {
    ListRows.Rows.reserve(items->Totals[kind]);
    for (int g = 0; g < items->Count(); ++g) {
      const int32_t groupId = items->GroupIds[g];
      if (!SetCurrentGroup(groupId)) continue;
      TDataServer* reader = CurrentDataServer();
      if (!reader) continue;
      const std::array<TIntegerList, ItemKindCount>* counts = reader->GetNumberArrays(WordCountItem);
      const TItemIndex& index = items->Items[g];
      const TIntegerList& numbers = index.Kinds[kind];
      for (size_t i = 0; i < numbers.size(); ++i) {
        const int32_t item = numbers[i];
        if (!reader->HasContent(kind, item, false)) continue;
        TRowInformation information;
        information.GroupId = groupId;
        information.ItemNo = item;
        information.Number = static_cast<int32_t>(ListRows.Rows.size()) + 1;
        if (resultOfKind && i < index.Hits.size()) information.HitCount = index.Hits[i];
        if (counts && item >= 0 && static_cast<size_t>(item) < (*counts)[kind].size())
          information.WordCount = (*counts)[kind][item];
        ListRows.Rows.push_back(std::move(information));
      }
    }
  }
  // 6.
  ListRows.Count = static_cast<int32_t>(ListRows.Rows.size());
  // 5. Column 0 ascending is the natural order.
  if (SortColumn > 0 || (SortColumn == 0 && SortAscending == 0))
    SortListRows(SortColumn, ListColumns[SortColumn], SortAscending != 0);
  // 7 and 8. A search's description above its list.
  pnlDescription->setVisible(SystemParam.ListStyle == 1 && NodeDescribed());
  if (!pnlDescription->isHidden()) {
    DescriptionViewer()->SetItemKind(asArticle);
    DescriptionViewer()->ShowSections(CurrentIndexNode->Description, nullptr, nullptr, nullptr);
  }
  // 9.
  CheckedCount = ListRows.Count;

  // 10. The grid.
  ConfigureListGrid();
  if (SystemParam.ListStyle == 2 && CurrentTreeNode) {
    FillTreeWithItems(CurrentTreeNode, 0, 40, true);
    CurrentTreeNode->setExpanded(true);
  }
  // 11.
  pnlListTools->setVisible(pcViewer->currentWidget() == tsListView && ListRows.Count >= 2);
  StatusPanels[1]->setText(
      ShownInScript(Gbk(" 共") + std::to_string(ListRows.Count) + ItemKindTable[kind].Measure));
  for (int k = 0; k < ItemKindCount; ++k) std::tie(KindViews[k].GroupId, KindViews[k].ItemNo) = saved[k];

  // 12. The row to select.
  int target = ValidRow(row) ? row : -1;
  if (target < 0) {
    const TKindView& view = KindViews[kind];
    for (int r = 0; r < ListRows.Count && target < 0; ++r)
      if (ListRows.Rows[r].GroupId == view.GroupId && ListRows.Rows[r].ItemNo == view.ItemNo) target = r;
  }
  BuildingList = false;
  if (SystemParam.ListStyle == 1) {
    const auto [column, gridRow] = ListModel->Geometry().RowToCell(std::max(target, 0));
    SelectListCell(column, gridRow);
  }
  UpdateStepCaptions();
}

void TfrmMain::ConfigureListGrid() {
  TListGeometry geometry;
  geometry.Thumbnails = ThumbnailKind();
  geometry.RowCount = ListRows.Count;
  QStringList headers;
  if (geometry.Thumbnails) {
    geometry.Columns = TListGeometry::ThumbnailColumns(std::max(pcViewer->width(), sgListView->viewport()->width()));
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
    if (SortColumn >= 0 && (SortColumn > 0 || SortAscending == 0))
      headers[SortColumn] = ShownInScript(" " + SummaryItemCaption(ListColumns[SortColumn], ListRows.Kind) +
                                  SortMark(SortAscending != 0));
  }
  ListModel->Reset(geometry, headers);
  sgListView->setSelectionBehavior(geometry.Thumbnails ? QAbstractItemView::SelectItems
                                                       : QAbstractItemView::SelectRows);
  sgListView->setSelectionMode(QAbstractItemView::SingleSelection);
  QHeaderView* rows = sgListView->verticalHeader();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(geometry.Thumbnails ? ThumbnailRowHeight : sgListView->fontMetrics().height() + 8);
  QHeaderView* columns = sgListView->horizontalHeader();
  if (geometry.Thumbnails) {
    for (int column = 1; column < geometry.Columns; ++column) sgListView->setColumnWidth(column, 104);
    sgListView->setColumnWidth(0, 48);
  } else {
    for (int column = 1; column < geometry.Columns; ++column)
      sgListView->setColumnWidth(column, std::max(40, SummaryItemTable[ListColumns[column]].ColumnWidth));
    const int digits = static_cast<int>(std::to_string(ListRows.Count).size());
    sgListView->setColumnWidth(0, std::max(SummaryItemTable[RunningNumberItem].ColumnWidth, 8 * (digits + 1) + 16));
  }
  columns->setStretchLastSection(!geometry.Thumbnails);
  sgListView->setContextMenuPolicy(ListRows.Count >= 2 || geometry.Thumbnails ? Qt::DefaultContextMenu
                                                                                : Qt::NoContextMenu);
  sgListViewTopLeftChanged();
}

void TfrmMain::LoadRowValues(int row) {
  if (!ValidRow(row)) return;
  TRowInformation& information = ListRows.Rows[row];
  if (OnRowLoad) OnRowLoad(row);
  information.Values.assign(ListColumns.size(), TRowValue{});
  information.Loaded = true;
  if (!SetCurrentGroup(information.GroupId)) return;
  TDataServer* reader = CurrentDataServer();
  if (!reader) return;
  TGaiYaoSections texts;
  TGaiYaoItemValues ids;
  TLinkedItems linked;
  bool read = false;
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
  if (SystemParam.ListHighlight && HasConditions(CurrentIndexNode))
    reader->MarkContentHits(ids, CurrentIndexNode->Search.get(), &texts, nullptr, nullptr, nullptr);
  for (size_t column = 1; column < ListColumns.size(); ++column) {
    const int item = ListColumns[column];
    TRowValue& value = information.Values[column];
    if (item == MatchItem) {
      if (information.HitCount > 0) value.Text = std::to_string(information.HitCount) + Gbk("次");
    } else if (item >= 1 && item <= IndexedItemCount) {
      value.Text = JoinFieldValues(item, texts[item - 1], &value.Hits);
    }
  }
}

// A search-result node collects, as its rows are read, the items of the other kinds that they
// link to: its pictures, tables, adverts and page images follow its articles.
void TfrmMain::GrowResultNode(int32_t groupId, const TLinkedItems& linked) {
  TIndexTreeNode* node = CurrentIndexNode;
  if (!node || !node->Search || node->Search->Kind != ListRows.Kind || !node->Items) return;
  TItemIndexList& items = *node->Items;
  const auto g = std::find(items.GroupIds.begin(), items.GroupIds.end(), groupId) - items.GroupIds.begin();
  if (g >= items.Count()) return;
  for (int kind = 0; kind < ItemKindCount; ++kind) {
    if (kind == ListRows.Kind) continue;
    for (int32_t item : linked[kind]) {
      int32_t position = 0;
      if (item >= 0 && InsertSortedUnique(items.Items[g].Kinds[kind], item, position)) ++items.Totals[kind];
    }
  }
}

QString TfrmMain::ListRowText(int row, int column) {
  if (!ValidRow(row) || column < 0 || column >= static_cast<int>(ListColumns.size())) return {};
  TRowInformation& information = ListRows.Rows[row];
  const int item = ListColumns[column];
  if (column == 0) return ShownInScript(CheckMark(information.Checked) + std::to_string(row + 1));
  if (!information.Loaded) LoadRowValues(row);
  if (item == WordCountItem && information.Values[column].Text.empty() && information.WordCount > 0)
    return ShownInScript(std::to_string(information.WordCount) + Gbk("字"));
  return ShownInScript(PlainText(information.Values[column].Text));
}

std::string TfrmMain::RowFieldText(int item, int row) {
  const int column = ColumnOfItem(item);
  if (column < 0 || !ValidRow(row)) return {};
  if (!ListRows.Rows[row].Loaded) LoadRowValues(row);
  return PlainText(ListRows.Rows[row].Values[column].Text);
}

QString TfrmMain::RowCellText(int column, int gridRow) {
  if (JobRunning) return {};
  const TListGeometry& geometry = ListModel->Geometry();
  if (geometry.Thumbnails) return column == 0 ? ToQString(geometry.RowLabel(gridRow)) : QString();
  return ListRowText(geometry.CellToRow(column, gridRow), column);
}

QString TfrmMain::RowHint(int column, int gridRow) {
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
  return ShownInScript(Gbk("第") + std::to_string(row + 1) + ItemKindTable[ListRows.Kind].Measure +
               PlainText(SummaryItemCaption(ListColumns[column], ListRows.Kind)) + ":" +
               RowFieldText(ListColumns[column], row));
}

void TfrmMain::ShowVisibleRows(int firstGridRow, int count) {
  const TListGeometry& geometry = ListModel->Geometry();
  int first = firstGridRow;
  int last = firstGridRow + count;
  if (geometry.Thumbnails) {
    first = (geometry.Columns - 1) * (firstGridRow - 1) + 1;
    last = first + count * (geometry.Columns - 1);
  }
  last = std::min(last, ListRows.Count);
  for (int number = std::max(first, 1); number <= last; ++number) {
    TRowInformation& information = ListRows.Rows[number - 1];
    if (information.Shown) continue;
    if (!information.Loaded) LoadRowValues(number - 1);
    information.Shown = true;
  }
}

void TfrmMain::sgListViewTopLeftChanged() {
  if (JobRunning || !CurrentIndexNode || !CurrentIndexNode->Items || ListRows.Count == 0 || !sgListView->isVisible()) return;
  const int top = sgListView->rowAt(0);
  const int rowHeight = std::max(1, sgListView->verticalHeader()->defaultSectionSize());
  ShowVisibleRows(std::max(top, 0) + 1, sgListView->viewport()->height() / rowHeight + 1);
}

void TfrmMain::sgListViewDrawCell(QPainter& painter, const QRect& rect, int column, int gridRow, bool selected) {
  const TListGeometry& geometry = ListModel->Geometry();
  const int row = geometry.CellToRow(column, gridRow);
  const QModelIndex current = sgListView->currentIndex();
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
    const bool odd = geometry.Thumbnails ? (column + gridRow) % 2 == 0 : gridRow % 2 == 1;
    background = ColorFromBGR(odd ? SystemParam.OddRowColor : SystemParam.EvenRowColor);
    text = column == 1 || geometry.Thumbnails ? ColorFromBGR(SystemParam.LinkColor) : QColor(Qt::black);
  }
  painter.fillRect(rect, background);
  canvas.SetFontColor(text);
  canvas.SetBrushStyle(TBrushStyle::Clear);  // the text lies on the row's own colour
  if (JobRunning || !ValidRow(row)) return;
  TRowInformation& information = ListRows.Rows[row];
  if (!information.Loaded) LoadRowValues(row);
  TDrawContext context;
  if (!geometry.Thumbnails) {
    const std::string& cell = information.Values[column].Text;
    const QString plain = ListRowText(row, column);
    QPoint size;
    MeasureMarkupText(context, canvas, nullptr, cell, size);
    const int y = rect.top() + (rect.height() - std::max(size.y(), 1)) / 2;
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
    if (TDataServer* reader = CurrentDataServer(); reader && reader->MakeThumbnail(ListRows.Kind, information.ItemNo, thumbnail)) {
      const int x = rect.left() + (rect.width() - thumbnail.width()) / 2 + 2;
      const int y = rect.top() + (ThumbnailBoxHeight - thumbnail.height()) / 2 + 6;
      painter.drawImage(x, y, thumbnail);
      painter.setPen(QColor(Qt::gray));
      painter.drawRect(x - 1, y - 1, thumbnail.width() + 1, thumbnail.height() + 1);
    }
  }
  std::string title = RowFieldText(13, row);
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

bool TfrmMain::sgListViewSelectCell(int column, int gridRow) {
  const int row = ListModel->Geometry().CellToRow(column, gridRow);
  if (!ValidRow(row)) return false;
  ClickedCol = column;
  ClickedRow = gridRow;
  ShownSearchList = CurrentIndexNode ? CurrentIndexNode->Search.get() : nullptr;
  const TRowInformation& information = ListRows.Rows[row];
  const TArticleState kind = ListRows.Kind;
  TKindView& view = KindViews[kind];
  TDataServer* reader = SetCurrentGroup(information.GroupId) ? CurrentDataServer() : nullptr;
  const bool readable = reader && reader->HasContent(kind, information.ItemNo, true);
  if (view.BrowseMenuItem) view.BrowseMenuItem->setEnabled(readable);
  if (view.Page) pcViewer->setTabVisible(pcViewer->indexOf(view.Page), readable);
  if (readable && pcViewer->currentWidget() == tsListView) {
    // The row's item is what the kind's page will open, and the other kinds follow its links.
    KindViewer(kind)->SetItemKind(kind);
    view.GroupId = information.GroupId;
    view.ItemNo = information.ItemNo;
    TLinkedItems linked;
    bool read = false;
    switch (kind) {
      case asArticle: { TArticleIndex r; read = reader->LoadArticleFields(information.ItemNo, &r, nullptr); linked = LinkedItemsOf(r); break; }
      case asPicture: { TPictureIndex r; read = reader->LoadPictureFields(information.ItemNo, &r, nullptr, nullptr); linked = LinkedItemsOf(r); break; }
      case asTable: { TTableIndex r; read = reader->LoadTableFields(information.ItemNo, &r, nullptr, nullptr); linked = LinkedItemsOf(r); break; }
      case asAdvert: { TAdvertIndex r; read = reader->LoadAdvertFields(information.ItemNo, &r, nullptr); linked = LinkedItemsOf(r); break; }
      case asFormat: { TFormatIndex r; read = reader->LoadFormatFields(information.ItemNo, &r, nullptr); linked = LinkedItemsOf(r); break; }
    }
    if (read) {
      for (TArticleState related : SelectionFollowOrder(kind)) {
        LinkRelatedItem(kind, related, linked[related]);
        TKindView& follower = KindViews[related];
        const bool shown = EditionFeatures.Contains(related) && follower.ItemNo >= 0;
        if (follower.BrowseMenuItem) follower.BrowseMenuItem->setEnabled(shown);
        if (follower.Page) pcViewer->setTabVisible(pcViewer->indexOf(follower.Page), shown);
      }
    }
    PageIndex->BuildPageIndex(nullptr);
  }
  ShowRowStatus(row);
  UpdateArticleSteps();
  return true;
}

void TfrmMain::LayOutThumbnailGrid() {
  if (BuildingList || !ThumbnailKind() || ListRows.Count == 0) return;
  const TListGeometry& geometry = ListModel->Geometry();
  if (!geometry.Thumbnails ||
      TListGeometry::ThumbnailColumns(std::max(pcViewer->width(), sgListView->viewport()->width())) == geometry.Columns)
    return;
  const QModelIndex current = sgListView->currentIndex();
  const int row = current.isValid() ? geometry.CellToRow(current.column(), current.row() + 1) : -1;
  ConfigureListGrid();
  if (!ValidRow(row)) return;
  const auto [column, gridRow] = ListModel->Geometry().RowToCell(row);
  SelectListCell(column, gridRow);
}

void TfrmMain::SelectListCell(int column, int gridRow) {
  if (SystemParam.ListStyle == 1) {
    const QModelIndex target = ListModel->index(gridRow - 1, column);
    if (target.isValid()) {
      sgListView->setCurrentIndex(target);
      sgListView->scrollTo(target);
    }
  }
  ShowRowStatus(ListModel->Geometry().CellToRow(column, gridRow));
}

void TfrmMain::ShowRowStatus(int row) {
  if (!ValidRow(row)) return;
  edtGotoLine->setText(QString::number(row + 1));
  if (SystemParam.ListStyle == 2) SelectRowLeaf(row);
  const std::string& measure = ItemKindTable[ListRows.Kind].Measure;
  StatusPanels[1]->setText(ShownInScript(Gbk("第") + std::to_string(row + 1) + measure + Gbk("共") +
                                 std::to_string(ListRows.Count) + measure));
  const TRowInformation& information = ListRows.Rows[row];
  std::string status;
  const int group = FindGroupById(information.GroupId);
  if (group >= 0 && InstalledGroups.Items[group].Name != Gbk("<未命名>")) status = InstalledGroups.Items[group].Name;
  status += RowFieldText(3, row) + RowFieldText(4, row);
  const std::string title = RowFieldText(13, row);
  status += title.empty() ? RowFieldText(11, row) + RowFieldText(35, row) : title;
  StatusPanels[2]->setText(ShownInScript(status));
}

void TfrmMain::OpenListRow(int row) {
  if (!ValidRow(row)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  KindViews[ListRows.Kind].ListRow = row;
  ShownSearchList = CurrentIndexNode ? CurrentIndexNode->Search.get() : nullptr;
  const TRowInformation& information = ListRows.Rows[row];
  OpenKindItem(ListRows.Kind, information.GroupId, information.ItemNo, information.HitCount);
  QApplication::restoreOverrideCursor();
}

void TfrmMain::sgListViewHeaderDblClick(int column) {
  if (ThumbnailKind() || column < 0 || column >= static_cast<int>(ListColumns.size())) return;
  for (int c = 0; c < static_cast<int>(ListColumns.size()); ++c)
    ListModel->SetHeader(c, ShownInScript(" " + SummaryItemCaption(ListColumns[c], ListRows.Kind)));
  if (column == SortColumn) {
    SortAscending = SortAscending ? 0 : 1;
  } else {
    SortColumn = column;
    SortAscending = 0;
  }
  SortListRows(SortColumn, ListColumns[SortColumn], SortAscending != 0);
  ListModel->RowsChanged(1, ListModel->Geometry().GridRows());
  sgListViewTopLeftChanged();
  ListModel->SetHeader(SortColumn, ShownInScript(" " + SummaryItemCaption(ListColumns[SortColumn], ListRows.Kind) +
                                         SortMark(SortAscending != 0)));
}

void TfrmMain::SortListRows(int column, int item, bool ascending) {
  // The rows belong to the sort worker until it ends: painting leaves them alone meanwhile, and
  // the worker reads the items it needs through a reader of its own thread.
  JobRunning = true;
  ::RunSortJob(column, static_cast<uint8_t>(item), ascending ? 1 : 0, [this](int row) { LoadRowValues(row); },
               ListRows);
  JobRunning = false;
}

void TfrmMain::sgListViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& position) {
  const QModelIndex index = sgListView->indexAt(position);
  if (!index.isValid()) return;
  const int column = index.column();
  const int gridRow = index.row() + 1;
  ClickedCol = column;
  ClickedRow = gridRow;
  const TListGeometry& geometry = ListModel->Geometry();
  const int row = geometry.CellToRow(column, gridRow);
  if (button != Qt::LeftButton || !CurrentIndexNode || !ValidRow(row)) return;
  const QModelIndex current = sgListView->currentIndex();
  const QRect cell = sgListView->visualRect(index);
  const bool toggles = geometry.Thumbnails
                           ? current == index && position.y() - cell.top() > 124
                           : column == 0;
  if (toggles) {
    ToggleRowCheck(row);
    if ((modifiers & Qt::ShiftModifier) && ValidRow(CheckAnchor))
      for (int between = std::min(CheckAnchor, row) + 1; between < std::max(CheckAnchor, row); ++between)
        ToggleRowCheck(between);
    CheckAnchor = row;
  }
  SelectListCell(column, gridRow);
}

void TfrmMain::ToggleRowCheck(int row) {
  if (!ValidRow(row)) return;
  TRowInformation& information = ListRows.Rows[row];
  information.Checked = !information.Checked;
  CheckedCount += information.Checked ? 1 : -1;
  for (QAction* item : {pmiBatchCopy, pmiBatchPrint, pmiExport, miExport}) item->setEnabled(CheckedCount > 0);
  RefreshRow(row);
}

void TfrmMain::RefreshRow(int row) {
  const int gridRow = ListModel->Geometry().RowToCell(row).second;
  ListModel->RowsChanged(gridRow, gridRow);
}

void TfrmMain::pmiSelectAllClick() {
  for (int row = 0; row < ListRows.Count; ++row)
    if (!ListRows.Rows[row].Checked) ToggleRowCheck(row);
}

void TfrmMain::pmiClearClick() {
  for (int row = 0; row < ListRows.Count; ++row)
    if (ListRows.Rows[row].Checked) ToggleRowCheck(row);
}

void TfrmMain::pmiReverseClick() {
  for (int row = 0; row < ListRows.Count; ++row) ToggleRowCheck(row);
}

void TfrmMain::edtGotoLineDblClick() {
  bool number = false;
  int n = edtGotoLine->text().trimmed().toInt(&number);
  const TListGeometry& geometry = ListModel->Geometry();
  if (!number || n < 1 || n > ListRows.Count) {
    ShowMessageBox(ItemKindTable[ListRows.Kind].Name + Gbk("的序号范围应该在1到") + std::to_string(ListRows.Count) +
                       Gbk("之间。"),
                   mtError, mbOK);
    const QModelIndex current = sgListView->currentIndex();
    n = (current.isValid() ? geometry.CellToRow(current.column(), current.row() + 1) : 0) + 1;
  }
  const auto [column, gridRow] = geometry.RowToCell(n - 1);
  SelectListCell(geometry.Thumbnails ? column : std::max(sgListView->currentIndex().column(), 1), gridRow);
  ShowRowStatus(n - 1);
}

void TfrmMain::CollectListItems(bool onlyChecked, TItemIndexList& target) {
  ClearItemIndexList(target);
  const TItemIndexList* items = CurrentIndexNode ? CurrentIndexNode->Items : nullptr;
  if (!items) return;
  const TArticleState kind = ListRows.Kind;
  for (int g = 0; g < items->Count(); ++g) {
    AddItemIndex(target, items->GroupIds[g], nullptr);
    target.Items.back().GroupId = -1;
  }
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
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    if (list.empty()) continue;
    kept.GroupIds.push_back(target.GroupIds[g]);
    kept.Items.push_back(std::move(target.Items[g]));
    kept.Totals[kind] += static_cast<int32_t>(kept.Items.back().Kinds[kind].size());
  }
  target = std::move(kept);
}

// ---- Batch commands ------------------------------------------------------------------------------

void TfrmMain::pmiBatchPrintClick() {
  if (CheckedCount <= 0) {
    ShowMessageBox(Gbk("您应该先选择要打印的文章。"), mtInformation, mbOK);
    return;
  }
  if (!PrinterInstalled()) {
    ShowMessageBox(Gbk("您必须先安装打印机然后才能打印。"), mtInformation, mbOK);
    return;
  }
  if (ShowPrintDialog(nullptr, nullptr) != 1) return;
  JobRunning = true;
  RunPrintJob(ItemFileName, CurrentIndexNode, ListRows);
  JobRunning = false;
}

void TfrmMain::pmiBatchCopyClick() {
  if (CheckedCount <= 0) {
    ShowMessageBox(Gbk("您应该先选择要复制的文章。"), mtInformation, mbOK);
    return;
  }
  constexpr int kRecordFeature = 33;          // 岭月
  constexpr int kRecordExtendedFeature = 34;  // 霞苑
  uint32_t types = (1u << kSaveHtml) | (1u << kSaveText);
  if (EditionFeatures.Contains(kRecordFeature)) types |= 1u << kSaveRecord;
  if (EditionFeatures.Contains(kRecordExtendedFeature)) types |= 1u << kSaveRecordExtended;
  std::string fileName = ItemFileName;
  const TFileFormatInfo* format =
      SelectSaveFile(Gbk("将选择的") + ItemKindTable[CurrentKind()].Name + Gbk("保存到文件"), types, fileName);
  if (!format || fileName.empty()) return;
  JobRunning = true;
  RunCopyJob(fileName, format->Code, CurrentIndexNode, ListRows);
  JobRunning = false;
}
