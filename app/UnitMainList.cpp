// The item list of the current index node and kind: building its rows without reading a record,
// reading a row's cells when it is shown, drawing, selecting, check marks, sorting by a header,
// the go-to box, the status line, the collection of the listed items and the batch commands on
// the ticked rows.
#include "app/ReaderRules.h"
#include "app/UnitMain.h"
#include "app/ItemList.h"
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
#include "foundation/SummaryItems.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <tuple>

using platform::Gbk;
using platform::ToQString;

namespace {


}  // namespace

// Gives the list its view of this window through hooks and turns the grid's signals into row
// actions. Selecting a cell goes to sgListViewSelectCell, opening one goes to OpenListRow.
void TfrmMain::ConnectList() {
  TItemList::THooks& hooks = List->Hooks;
  hooks.ListedNode = [this] { return CurrentIndexNode; };
  hooks.PageWidth = [this] { return pcViewer->width(); };
  hooks.CheckedCountChanged = [this](int checked) {
    for (QAction* item : {pmiBatchCopy, pmiBatchPrint, pmiExport, miExport}) item->setEnabled(checked > 0);
  };
  // The viewer's table of neighbours: the rows before and after the item's row.
  FindItemSteps = [this](TArticleState kind, TItemRef& previous, TItemRef& next) {
    // Starts from the row OpenListRow stored for this kind. An output stays untouched where no
    // neighbour exists: at row 0 only next is filled, at the last row only previous. Nothing is
    // filled if the list now shows another kind.
    const TRowInfoList& rows = List->ListRows;
    if (kind != rows.Kind) return;
    const int row = KindViews[kind].ListRow;
    if (!List->ValidRow(row)) return;
    if (List->ValidRow(row - 1)) previous = {rows.Rows[row - 1].GroupId, rows.Rows[row - 1].ItemNo};
    if (List->ValidRow(row + 1)) next = {rows.Rows[row + 1].GroupId, rows.Rows[row + 1].ItemNo};
  };
  QTableView* grid = List->sgListView;
  // The grid's mouse presses reach eventFilter through the application's filter (FormCreate); a
  // filter on the grid as well would give every click twice and toggle every tick back.
  connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
    // Model rows count from 0 and the geometry's grid rows from 1, hence the + 1. BuildingList
    // keeps the cell changes of a rebuild from being taken for a user's choice.
    if (!BuildingList && current.isValid()) sgListViewSelectCell(current.column(), current.row() + 1);
  });
  connect(grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) OpenListRow(List->ListModel->Geometry().CellToRow(index.column(), index.row() + 1));
  });
  connect(grid, &QTableView::clicked, this, [this](const QModelIndex& index) {
    // With OpenLinkStyle 1 a single click opens the item, but in the plain table only from column
    // 1; a click in another column merely selects.
    if (!index.isValid() || SystemParam.OpenLinkStyle != 1) return;
    if (List->ThumbnailKind() || index.column() == 1)
      OpenListRow(List->ListModel->Geometry().CellToRow(index.column(), index.row() + 1));
  });
}

// Rebuilds columns, rows, sorting and grid for the current index node, then selects the given row.
// An invalid row such as -1 means: find the item this kind had before. Without a node the list
// just comes out empty.
void TfrmMain::BuildList(int row) {
  BuildingList = true;
  // 1.
  List->SortColumn = -1;
  List->CheckedCount = 0;
  List->ListColumns.clear();
  List->ListRows.Rows.clear();
  List->ListRows.Count = 0;
  List->CheckAnchor = -1;
  std::array<std::pair<int32_t, int32_t>, ItemKindCount> saved;
  // The item of each kind is remembered here and put back before the row to select is sought, so
  // that search compares with the state from before the rebuild.
  for (int kind = 0; kind < ItemKindCount; ++kind) saved[kind] = {KindViews[kind].GroupId, KindViews[kind].ItemNo};
  const TArticleState kind = List->ListRows.Kind;
  TIndexTreeNode* node = CurrentIndexNode;
  TItemIndexList* items = node ? node->Items : nullptr;

  // 2. Columns.
  if (List->ThumbnailKind()) {
    for (int item : {38, 3, 13, 4, 5, 11, 35, 32}) List->AddListColumn(item);
  } else {
    // The running number is placed first by hand and skipped in the loop, so it keeps column 0 and
    // appears once wherever CatalogueItems holds it.
    List->ListColumns.push_back(RunningNumberItem);
    for (uint8_t item : CatalogueItems) {
      if (item == RunningNumberItem) continue;
      if (item == gyGuanLian) {
        // This column appears only if the node holds at least one picture, table or format; the
        // notes column likewise needs at least one note.
        if (items && (items->Totals[asPicture] > 0 || items->Totals[asTable] > 0 || items->Totals[asFormat] > 0))
          List->ListColumns.push_back(item);
      } else if (item == gyNotes) {
        if (!ArticleNotes.empty()) List->ListColumns.push_back(item);
      } else {
        List->AddListColumn(item);
      }
    }
  }
  // 3. The match column and the sort of result nodes.
  const bool resultOfKind = ListsSearchHits(node) && node->Search->Kind == kind;
  // The match column has to be added before ColumnOfItem runs below, or a result list set to sort
  // by matches would not find its column.
  if (resultOfKind) List->ListColumns.push_back(gyPiPei);
  // Search results keep their own sort item and direction, apart from those of ordinary nodes. The
  // setting names an item, which is then turned into a position among the columns just built.
  const int sortItem = resultOfKind ? SystemParam.ResultSortItem : SystemParam.NormalSortItem;
  List->SortColumn = List->ColumnOfItem(sortItem);
  List->SortAscending = resultOfKind ? SystemParam.ResultSortOrder : SystemParam.NormalSortOrder;

  // 4. Rows: item numbers and word counts only, no record is read.
  const bool hasItems = items && items->Totals[kind] > 0;
  for (QAction* item : {pmiBatchPrint, pmiBatchCopy, pmiExport, miExport, miSaveAs, miPrint})
    item->setEnabled(hasItems);
  btnPrint->setEnabled(hasItems);
  if (items) {
    List->ListRows.Rows.reserve(items->Totals[kind]);
    for (int g = 0; g < items->Count(); ++g) {
      const int32_t groupId = items->GroupIds[g];
      // A group that cannot be made current, or has no reader, is passed over whole, so the list
      // may be shorter than the node's total.
      if (!SetCurrentGroup(groupId)) continue;
      TDataServer* reader = CurrentDataServer();
      if (!reader) continue;
      const std::array<TIntegerList, ItemKindCount>* counts = reader->GetNumberArrays(gyZiShu);
      const TItemIndex& index = items->Items[g];
      const TIntegerList& numbers = index.Kinds[kind];
      for (size_t i = 0; i < numbers.size(); ++i) {
        const int32_t item = numbers[i];
        if (!reader->HasContent(kind, item, false)) continue;
        TRowInformation information;
        information.GroupId = groupId;
        information.ItemNo = item;
        // Numbers follow the rows actually added and stay without gaps. If items 4, 5 and 9 are
        // due and 5 has no content, 4 gets number 1 and 9 gets number 2.
        information.Number = static_cast<int32_t>(List->ListRows.Rows.size()) + 1;
        // Hits runs parallel to the item numbers, not to the rows, so it is indexed by i: in that
        // example item 9 takes Hits[2] although it is the second row.
        if (resultOfKind && i < index.Hits.size()) information.HitCount = index.Hits[i];
        if (counts && item >= 0 && static_cast<size_t>(item) < (*counts)[kind].size())
          information.WordCount = (*counts)[kind][item];
        List->ListRows.Rows.push_back(std::move(information));
      }
    }
  }
  // 6.
  List->ListRows.Count = static_cast<int32_t>(List->ListRows.Rows.size());
  // 5. Column 0 ascending is the natural order.
  if (List->SortColumn > 0 || (List->SortColumn == 0 && List->SortAscending == 0))
    List->SortListRows(List->SortColumn, List->ListColumns[List->SortColumn], List->SortAscending != 0);
  // 7 and 8. A search's description above its list.
  pnlDescription->setVisible(SystemParam.ListStyle == 1 && NodeDescribed());
  // isHidden reports the panel's own state, while isVisible would also be false whenever a parent
  // is not shown yet, and the text would then not be loaded.
  if (!pnlDescription->isHidden()) {
    DescriptionViewer()->SetItemKind(asArticle);
    DescriptionViewer()->ShowSections(CurrentIndexNode->Description, nullptr, nullptr, nullptr);
    // A shown panel takes its text's height, up to a third of the page: the splitter alone would
    // leave it without height.
    const int page = spListView->height();
    const int text = DescriptionViewer()->ContentExtent().y() + 2 * SystemParam.VertEdge + 8;
    // The height is at least 80 and otherwise at most a third of the page. With a page of 600, a
    // text of 350 gets 200 and a text of 30 gets 80; with a page of 150 the limit itself rises to
    // 80.
    const int height = std::min(std::max(text, 80), std::max(page / 3, 80));
    spListView->setSizes({page - height, height});
  }
  // 9.
  List->CheckedCount = List->ListRows.Count;

  // 10. The grid.
  List->ConfigureListGrid();
  // In this style the rows hang as leaves under the current tree node, and the grid selection at
  // the end is skipped.
  if (SystemParam.ListStyle == 2 && CurrentTreeNode) {
    FillTreeWithItems(CurrentTreeNode, 0, 40, true);
    CurrentTreeNode->setExpanded(true);
  }
  // 11.
  pnlListTools->setVisible(pcViewer->currentWidget() == tsListView && List->ListRows.Count >= 2);
  StatusPanels[1]->setText(
      ShownInScript(Gbk(" 共") + std::to_string(List->ListRows.Count) + ItemKindTable[kind].Measure));
  for (int k = 0; k < ItemKindCount; ++k) std::tie(KindViews[k].GroupId, KindViews[k].ItemNo) = saved[k];

  // 12. The row to select.
  int target = List->ValidRow(row) ? row : -1;
  if (target < 0) {
    const TKindView& view = KindViews[kind];
    for (int r = 0; r < List->ListRows.Count && target < 0; ++r)
      if (List->ListRows.Rows[r].GroupId == view.GroupId && List->ListRows.Rows[r].ItemNo == view.ItemNo) target = r;
  }
  // This must be cleared before the cell is selected, because the grid's handler ignores changes
  // while it is set and the chosen item would not reach KindViews.
  BuildingList = false;
  if (SystemParam.ListStyle == 1) {
    const auto [column, gridRow] = List->ListModel->Geometry().RowToCell(std::max(target, 0));
    SelectListCell(column, gridRow);
  }
  UpdateStepCaptions();
}

// Makes the row under a cell the current item of its kind and brings the other kinds' pages in
// line with it. Returns false, changing nothing, for a cell that has no row behind it.
bool TfrmMain::sgListViewSelectCell(int column, int gridRow) {
  const int row = List->ListModel->Geometry().CellToRow(column, gridRow);
  if (!List->ValidRow(row)) return false;
  List->ClickedCol = column;
  List->ClickedRow = gridRow;
  // This pointer is only borrowed: the node keeps ownership of its search, so it must not outlive
  // that.
  ShownSearchList = CurrentIndexNode ? CurrentIndexNode->Search.get() : nullptr;
  const TRowInformation& information = List->ListRows.Rows[row];
  const TArticleState kind = List->ListRows.Kind;
  TKindView& view = KindViews[kind];
  TDataServer* reader = SetCurrentGroup(information.GroupId) ? CurrentDataServer() : nullptr;
  const bool readable = reader && reader->HasContent(kind, information.ItemNo, true);
  if (view.BrowseMenuItem) view.BrowseMenuItem->setEnabled(readable);
  if (view.Page) pcViewer->setTabVisible(pcViewer->indexOf(view.Page), readable);
  // Only a selection made on the list page changes the item. While a kind's own page is in front,
  // KindViews keeps what that page shows.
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
    // If the record could not be read, its links are unknown, and the other kinds keep their
    // items, menu entries and tabs.
    if (read) {
      for (TArticleState related : SelectionFollowOrder(kind)) {
        LinkRelatedItem(kind, related, linked[related]);
        TKindView& follower = KindViews[related];
        // The follower is judged after LinkRelatedItem has run; a negative ItemNo means there is
        // no item to show, so its tab and menu entry go away.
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

// Lays the thumbnails out again only when the available width gives a different number of columns,
// so small size changes cost nothing and keep the grid as it is.
void TfrmMain::LayOutThumbnailGrid() {
  if (BuildingList || !List->ThumbnailKind() || List->ListRows.Count == 0) return;
  const TListGeometry& geometry = List->ListModel->Geometry();
  if (!geometry.Thumbnails ||
      TListGeometry::ThumbnailColumns(std::max(pcViewer->width(), List->sgListView->viewport()->width())) == geometry.Columns)
    return;
  // The selected row is worked out with the old geometry, before ConfigureListGrid changes it.
  // Afterwards the same row can sit in another cell, so its position is asked for anew.
  const QModelIndex current = List->sgListView->currentIndex();
  const int row = current.isValid() ? geometry.CellToRow(current.column(), current.row() + 1) : -1;
  List->ConfigureListGrid();
  if (!List->ValidRow(row)) return;
  const auto [column, gridRow] = List->ListModel->Geometry().RowToCell(row);
  SelectListCell(column, gridRow);
}

// Moving the grid's current cell also sets off sgListViewSelectCell through the selection signal.
// The status is shown here as well, since no signal comes when the cell was already current or the
// list is shown in the tree.
void TfrmMain::SelectListCell(int column, int gridRow) {
  if (SystemParam.ListStyle == 1) {
    const QModelIndex target = List->ListModel->index(gridRow - 1, column);
    if (target.isValid()) {
      List->sgListView->setCurrentIndex(target);
      List->sgListView->scrollTo(target);
    }
  }
  ShowRowStatus(List->ListModel->Geometry().CellToRow(column, gridRow));
}

void TfrmMain::ShowRowStatus(int row) {
  if (!List->ValidRow(row)) return;
  // Rows count from 0 inside and from 1 for the reader: row 4 of 20 shows as 5 in the box, and the
  // status line gives 5 and 20.
  edtGotoLine->setText(QString::number(row + 1));
  if (SystemParam.ListStyle == 2) SelectRowLeaf(row);
  const std::string& measure = ItemKindTable[List->ListRows.Kind].Measure;
  StatusPanels[1]->setText(ShownInScript(Gbk("第") + std::to_string(row + 1) + measure + Gbk("共") +
                                 std::to_string(List->ListRows.Count) + measure));
  const TRowInformation& information = List->ListRows.Rows[row];
  std::string status;
  const int group = FindGroupById(information.GroupId);
  // A group still carrying the placeholder for unnamed groups adds nothing to the status line.
  if (group >= 0 && InstalledGroups.Items[group].Name != Gbk("<未命名>")) status = InstalledGroups.Items[group].Name;
  status += List->RowFieldText(3, row) + List->RowFieldText(4, row);
  const std::string title = List->RowFieldText(13, row);
  // When field 13 is empty, fields 11 and 35 joined together take its place.
  status += title.empty() ? List->RowFieldText(11, row) + List->RowFieldText(35, row) : title;
  StatusPanels[2]->setText(ShownInScript(status));
}

void TfrmMain::OpenListRow(int row) {
  if (!List->ValidRow(row)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Stored before the item opens, because FindItemSteps reads this row to find the neighbours of
  // the opened item.
  KindViews[List->ListRows.Kind].ListRow = row;
  ShownSearchList = CurrentIndexNode ? CurrentIndexNode->Search.get() : nullptr;
  const TRowInformation& information = List->ListRows.Rows[row];
  OpenKindItem(List->ListRows.Kind, information.GroupId, information.ItemNo, information.HitCount);
  QApplication::restoreOverrideCursor();
}

// Runs before the grid itself handles the press, so currentIndex still names the cell selected
// earlier. Any button records the clicked cell, but only the left one can tick or select.
void TfrmMain::sgListViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& position) {
  const QModelIndex index = List->sgListView->indexAt(position);
  if (!index.isValid()) return;
  const int column = index.column();
  const int gridRow = index.row() + 1;
  List->ClickedCol = column;
  List->ClickedRow = gridRow;
  const TListGeometry& geometry = List->ListModel->Geometry();
  const int row = geometry.CellToRow(column, gridRow);
  if (button != Qt::LeftButton || !CurrentIndexNode || !List->ValidRow(row)) return;
  const QModelIndex current = List->sgListView->currentIndex();
  const QRect cell = List->sgListView->visualRect(index);
  // A thumbnail must already be selected and be pressed more than 124 pixels below its top: with
  // the top at 300, y 430 toggles the tick and y 420 does not. In the table a press in column 0 is
  // enough.
  const bool toggles = geometry.Thumbnails
                           ? current == index && position.y() - cell.top() > 124
                           : column == 0;
  if (toggles) List->TickRow(row, modifiers & Qt::ShiftModifier);
  SelectListCell(column, gridRow);
}

// Goes to the row whose number was typed. Text that is no number, or one outside 1 to the row
// count, brings a message and then a return to the current row, which also puts its number back in
// the box.
void TfrmMain::edtGotoLineDblClick() {
  bool number = false;
  int n = edtGotoLine->text().trimmed().toInt(&number);
  const TListGeometry& geometry = List->ListModel->Geometry();
  if (!number || n < 1 || n > List->ListRows.Count) {
    ShowMessageBox(ItemKindTable[List->ListRows.Kind].Name + Gbk("的序号范围应该在1到") + std::to_string(List->ListRows.Count) +
                       Gbk("之间。"),
                   mtError, mbOK);
    const QModelIndex current = List->sgListView->currentIndex();
    // With current row 7, a wrong entry gives n = 8; with no current cell it gives 1.
    n = (current.isValid() ? geometry.CellToRow(current.column(), current.row() + 1) : 0) + 1;
  }
  const auto [column, gridRow] = geometry.RowToCell(n - 1);
  // The table keeps the current column but never goes below 1, so the tick column is not selected;
  // having no current cell, which reports -1, also ends at 1.
  SelectListCell(geometry.Thumbnails ? column : std::max(List->sgListView->currentIndex().column(), 1), gridRow);
  ShowRowStatus(n - 1);
}

// ---- Batch commands ------------------------------------------------------------------------------

void TfrmMain::pmiBatchPrintClick() {
  if (List->CheckedCount <= 0) {
    ShowMessageBox(Gbk("您应该先选择要打印的文章。"), mtInformation, mbOK);
    return;
  }
  // Checked ahead of the print dialog, so nobody fills in settings that no printer could use.
  if (!PrinterInstalled()) {
    ShowMessageBox(Gbk("您必须先安装打印机然后才能打印。"), mtInformation, mbOK);
    return;
  }
  if (ShowPrintDialog(nullptr, nullptr) != 1) return;
  // JobRunning is raised only once the dialog is confirmed and covers just the job; the early
  // returns above leave it alone.
  List->JobRunning = true;
  RunPrintJob(ItemFileName, CurrentIndexNode, List->ListRows);
  List->JobRunning = false;
}

void TfrmMain::pmiBatchCopyClick() {
  if (List->CheckedCount <= 0) {
    ShowMessageBox(Gbk("您应该先选择要复制的文章。"), mtInformation, mbOK);
    return;
  }
  constexpr int kRecordFeature = 33;          // 岭月
  constexpr int kRecordExtendedFeature = 34;  // 霞苑
  // One bit stands for each file type offered. HTML and text are always there, and the two record
  // types are added only if the edition has their feature.
  uint32_t types = (1u << kSaveHtml) | (1u << kSaveText);
  if (EditionFeatures.Contains(kRecordFeature)) types |= 1u << kSaveRecord;
  if (EditionFeatures.Contains(kRecordExtendedFeature)) types |= 1u << kSaveRecordExtended;
  // The dialog works on a copy, so the chosen name does not overwrite ItemFileName.
  std::string fileName = ItemFileName;
  const TFileFormatInfo* format =
      SelectSaveFile(Gbk("将选择的") + ItemKindTable[CurrentKind()].Name + Gbk("保存到文件"), types, fileName);
  // Without a chosen format or a file name the command ends before any job state is set.
  if (!format || fileName.empty()) return;
  List->JobRunning = true;
  RunCopyJob(fileName, format->Code, CurrentIndexNode, List->ListRows);
  List->JobRunning = false;
}
