// The list page of the reader: building the rows of the current index node and kind without
// reading a record, what selecting and opening a row does, the go-to box, the status line, the
// list's context menu, the size count and the batch commands on the ticked rows.
#include "app/ListPage.h"
#include "app/ReaderRules.h"
#include "app/UnitMain.h"
#include "app/IndexColumn.h"
#include "app/ReaderPages.h"
#include "app/PageImages.h"
#include "app/ItemList.h"
#include "app/PageIndex.h"
#include "app/Processing.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "dataaccess/IndexFields.h"
#include "dataaccess/MarkupText.h"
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

TListPage::TListPage(TfrmMain& window) : QObject(&window), Window(window) {}

// Call this once: assigning the hooks again would only replace them, but a second round of connect
// calls would run each grid handler twice.
void TListPage::ConnectList() {
  TItemList::THooks& hooks = Window.List->Hooks;
  hooks.ListedNode = [this] { return Window.Index->CurrentIndexNode; };
  hooks.PageWidth = [this] { return Window.pcViewer->width(); };
  hooks.CheckedCountChanged = [this](int checked) {
    // With no row ticked the batch and export commands have nothing to work on, so they go grey as
    // soon as the last tick is removed.
    for (QAction* item : {Window.pmiBatchCopy, Window.pmiBatchPrint, Window.pmiExport, Window.miExport}) item->setEnabled(checked > 0);
  };
  // The viewer's table of neighbours: the rows before and after the item's row.
  Window.Reader->FindItemSteps = [this](TArticleState kind, TItemRef& previous, TItemRef& next) {
    // Answers only while the list still holds the kind being viewed; otherwise the remembered row
    // would point into rows of another kind. At either end of the list the missing neighbour is
    // left as the caller passed it: row 0 fills next but not previous.
    const TRowInfoList& rows = Window.List->ListRows;
    if (kind != rows.Kind) return;
    // ListRow is the row stored by OpenListRow, not the grid's current cell, which may have moved
    // since.
    const int row = Window.KindViews[kind].ListRow;
    if (!Window.List->ValidRow(row)) return;
    if (Window.List->ValidRow(row - 1)) previous = {rows.Rows[row - 1].GroupId, rows.Rows[row - 1].ItemNo};
    if (Window.List->ValidRow(row + 1)) next = {rows.Rows[row + 1].GroupId, rows.Rows[row + 1].ItemNo};
  };
  QTableView* grid = Window.List->sgListView;
  // The grid's mouse presses reach the window's eventFilter through the application's filter
  // (FormCreate); a filter on the grid as well would give every click twice and toggle every tick back.
  connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
    // While BuildList runs, the grid's current cell can change with rows and columns half
    // replaced, so such changes are ignored. The + 1 turns a model row into a grid row, since grid
    // row 0 is the header.
    if (!Window.Index->BuildingList && current.isValid()) sgListViewSelectCell(current.column(), current.row() + 1);
  });
  connect(grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid()) OpenListRow(Window.List->ListModel->Geometry().CellToRow(index.column(), index.row() + 1));
  });
  connect(grid, &QTableView::clicked, this, [this](const QModelIndex& index) {
    // With OpenLinkStyle 1 a single click opens the item, but in a list kind only from column 1,
    // so that a click on column 0 can tick a row without opening it.
    if (!index.isValid() || SystemParam.OpenLinkStyle != 1) return;
    if (Window.List->ThumbnailKind() || index.column() == 1)
      OpenListRow(Window.List->ListModel->Geometry().CellToRow(index.column(), index.row() + 1));
  });
}

// ListRows.Kind and the index node must be set before the call: they are read here, not chosen.
// Clears the list, picks columns and sort, gathers rows group by group, sorts them, sets up the
// grid and finally selects a row. A null node still gives columns, but no rows.
void TListPage::BuildList(int row) {
  Window.Index->BuildingList = true;
  // 1.
  Window.List->SortColumn = -1;
  Window.List->CheckedCount = 0;
  Window.List->ListColumns.clear();
  Window.List->ListRows.Rows.clear();
  Window.List->ListRows.Count = 0;
  // The anchor is a position in the old rows and means nothing in the new ones.
  Window.List->CheckAnchor = -1;
  std::array<std::pair<int32_t, int32_t>, ItemKindCount> saved;
  // Each kind's current item is kept and put back after the grid is set up, so the search for the
  // row to select works with the values from before the build.
  for (int kind = 0; kind < ItemKindCount; ++kind) saved[kind] = {Window.KindViews[kind].GroupId, Window.KindViews[kind].ItemNo};
  const TArticleState kind = Window.List->ListRows.Kind;
  TIndexTreeNode* node = Window.Index->CurrentIndexNode;
  TItemIndexList* items = node ? node->Items : nullptr;

  // 2. Columns.
  if (Window.List->ThumbnailKind()) {
    for (int item : {38, 3, 13, 4, 5, 11, 35, 32}) Window.List->AddListColumn(item);
  } else {
    // The running number must come first: column 0 is the cell that ticks a row, and its ascending
    // order is taken as the order the rows are built in.
    Window.List->ListColumns.push_back(RunningNumberItem);
    for (uint8_t item : CatalogueItems) {
      if (item == RunningNumberItem) continue;
      if (item == gyGuanLian) {
        // The column appears only if the node holds at least one picture, table or format; without
        // a node it is left out.
        if (items && (items->Totals[asPicture] > 0 || items->Totals[asTable] > 0 || items->Totals[asFormat] > 0))
          Window.List->ListColumns.push_back(item);
      } else if (item == gyNotes) {
        if (!ArticleNotes.empty()) Window.List->ListColumns.push_back(item);
      } else {
        Window.List->AddListColumn(item);
      }
    }
  }
  // 3. The match column and the sort of result nodes.
  const bool resultOfKind = ListsSearchHits(node) && node->Search->Kind == kind;
  if (resultOfKind) Window.List->ListColumns.push_back(gyPiPei);
  const int sortItem = resultOfKind ? SystemParam.ResultSortItem : SystemParam.NormalSortItem;
  // Looked up after the last column is added, because the result is a position in ListColumns. A
  // negative position leaves the rows in the order they were gathered.
  Window.List->SortColumn = Window.List->ColumnOfItem(sortItem);
  Window.List->SortAscending = resultOfKind ? SystemParam.ResultSortOrder : SystemParam.NormalSortOrder;

  // 4. Rows: item numbers and word counts only, no record is read.
  const bool hasItems = items && items->Totals[kind] > 0;
  for (QAction* item : {Window.pmiBatchPrint, Window.pmiBatchCopy, Window.pmiExport, Window.miExport, Window.miSaveAs, Window.miPrint})
    item->setEnabled(hasItems);
  Window.btnPrint->setEnabled(hasItems);
  if (items) {
    Window.List->ListRows.Rows.reserve(items->Totals[kind]);
    for (int g = 0; g < items->Count(); ++g) {
      const int32_t groupId = items->GroupIds[g];
      // The group has to be made current first, since CurrentDataServer takes no group of its own.
      // A group that cannot be made current, or has no server, adds no rows, so the list can be
      // shorter than the node's total.
      if (!SetCurrentGroup(groupId)) continue;
      TDataServer* reader = CurrentDataServer();
      if (!reader) continue;
      // May be null; the rows' WordCount then stays 0, which stands for none.
      const std::array<TIntegerList, ItemKindCount>* counts = reader->GetNumberArrays(gyZiShu);
      const TItemIndex& index = items->Items[g];
      const TIntegerList& numbers = index.Kinds[kind];
      for (size_t i = 0; i < numbers.size(); ++i) {
        const int32_t item = numbers[i];
        // Items without content are skipped and leave no gap in the numbering: if items 5, 8 and 9
        // are listed and 8 has no content, 5 gets number 1 and 9 gets number 2.
        if (!reader->HasContent(kind, item, false)) continue;
        TRowInformation information;
        information.GroupId = groupId;
        information.ItemNo = item;
        information.Number = static_cast<int32_t>(Window.List->ListRows.Rows.size()) + 1;
        // Hits runs parallel to the item numbers, so it is indexed by i and not by the row number,
        // which falls behind once an item is skipped. An entry beyond its end leaves the count at
        // 0.
        if (resultOfKind && i < index.Hits.size()) information.HitCount = index.Hits[i];
        // The sign is tested before the cast, as a negative item number would turn into a huge
        // index.
        if (counts && item >= 0 && static_cast<size_t>(item) < (*counts)[kind].size())
          information.WordCount = (*counts)[kind][item];
        // A new row starts out checked and without cell values. That is why CheckedCount can later
        // be set to the row count without walking the rows.
        Window.List->ListRows.Rows.push_back(std::move(information));
      }
    }
  }
  // 6.
  Window.List->ListRows.Count = static_cast<int32_t>(Window.List->ListRows.Rows.size());
  // 5. Column 0 ascending is the natural order.
  if (Window.List->SortColumn > 0 || (Window.List->SortColumn == 0 && Window.List->SortAscending == 0))
    Window.List->SortListRows(Window.List->SortColumn, Window.List->ListColumns[Window.List->SortColumn], Window.List->SortAscending != 0);
  // 7 and 8. A search's description above its list.
  Window.pnlDescription->setVisible(SystemParam.ListStyle == 1 && Window.Reader->NodeDescribed());
  // isHidden tells only whether the panel itself was hidden; isVisible would also be false while a
  // parent, such as a tab page not in front, is hidden, and the description would then not be
  // filled.
  if (!Window.pnlDescription->isHidden()) {
    Window.Reader->DescriptionViewer()->SetItemKind(asArticle);
    Window.Reader->DescriptionViewer()->ShowSections(Window.Index->CurrentIndexNode->Description, nullptr, nullptr, nullptr);
    // A shown panel takes its text's height, up to a third of the page: the splitter alone would
    // leave it without height.
    const int page = Window.spListView->height();
    const int text = Window.Reader->DescriptionViewer()->ContentExtent().y() + 2 * SystemParam.VertEdge + 8;
    // At least 80 pixels, otherwise the text's height up to a third of the page. On a page of 600,
    // a text of 300 gets 200 and one of 40 gets 80; on a page of 150, the third is 50 and the
    // panel still gets 80.
    const int height = std::min(std::max(text, 80), std::max(page / 3, 80));
    Window.spListView->setSizes({page - height, height});
  }
  // 9.
  Window.List->CheckedCount = Window.List->ListRows.Count;

  // 10. The grid.
  Window.List->ConfigureListGrid();
  // In this style the rows are also shown as leaves under the tree's current node, which is opened
  // so that they can be seen.
  if (SystemParam.ListStyle == 2 && Window.Index->CurrentTreeNode) {
    Window.Index->FillTreeWithItems(Window.Index->CurrentTreeNode, 0, 40, true);
    Window.Index->CurrentTreeNode->setExpanded(true);
  }
  // 11.
  Window.pnlListTools->setVisible(Window.pcViewer->currentWidget() == Window.tsListView && Window.List->ListRows.Count >= 2);
  Window.StatusPanels[1]->setText(
      ShownInScript(Gbk(" 共") + std::to_string(Window.List->ListRows.Count) + ItemKindTable[kind].Measure));
  for (int k = 0; k < ItemKindCount; ++k) std::tie(Window.KindViews[k].GroupId, Window.KindViews[k].ItemNo) = saved[k];

  // 12. The row to select.
  int target = Window.List->ValidRow(row) ? row : -1;
  // Without a valid row from the caller, the kind's last item is looked for by group and item
  // number, because its position may have changed with the sort or the node.
  if (target < 0) {
    const TKindView& view = Window.KindViews[kind];
    for (int r = 0; r < Window.List->ListRows.Count && target < 0; ++r)
      if (Window.List->ListRows.Rows[r].GroupId == view.GroupId && Window.List->ListRows.Rows[r].ItemNo == view.ItemNo) target = r;
  }
  // Must be cleared before the cell is selected below: the currentChanged handler ignores changes
  // while it is set, and the selected row's item would not be taken over.
  Window.Index->BuildingList = false;
  if (SystemParam.ListStyle == 1) {
    // If nothing was found the first row is taken. An empty list still has one blank grid row; its
    // cell belongs to no list row, so selecting it changes no item.
    const auto [column, gridRow] = Window.List->ListModel->Geometry().RowToCell(std::max(target, 0));
    SelectListCell(column, gridRow);
  }
  Window.Index->UpdateStepCaptions();
}

// Makes the cell's row the current item of its kind and lets the other kinds follow its links.
// Returns false, with nothing changed, for a cell without a row. Normally reached through
// currentChanged, which SelectListCell sets off by moving the grid's current cell.
bool TListPage::sgListViewSelectCell(int column, int gridRow) {
  const int row = Window.List->ListModel->Geometry().CellToRow(column, gridRow);
  if (!Window.List->ValidRow(row)) return false;
  Window.List->ClickedCol = column;
  Window.List->ClickedRow = gridRow;
  // A borrowed pointer: the node owns the search, so this is good only as long as the node keeps
  // it.
  Window.Index->ShownSearchList = Window.Index->CurrentIndexNode ? Window.Index->CurrentIndexNode->Search.get() : nullptr;
  const TRowInformation& information = Window.List->ListRows.Rows[row];
  const TArticleState kind = Window.List->ListRows.Kind;
  TKindView& view = Window.KindViews[kind];
  TDataServer* reader = SetCurrentGroup(information.GroupId) ? CurrentDataServer() : nullptr;
  // Decides whether the kind's page and menu item can be used; an unreadable row still gets its
  // status line.
  const bool readable = reader && reader->HasContent(kind, information.ItemNo, true);
  if (view.BrowseMenuItem) view.BrowseMenuItem->setEnabled(readable);
  Window.ShowViewerTab(view.Page, readable);
  // Only with the list page in front does moving through the rows change the kind's current item;
  // behind another page the item stays as it is.
  if (readable && Window.pcViewer->currentWidget() == Window.tsListView) {
    // The row's item is what the kind's page will open, and the other kinds follow its links.
    Window.Reader->KindViewer(kind)->SetItemKind(kind);
    view.GroupId = information.GroupId;
    view.ItemNo = information.ItemNo;
    TLinkedItems linked;
    bool read = false;
    // Each kind has its own record type, but only the index part is loaded, with null for the
    // other outputs, since just the links are needed here.
    switch (kind) {
      case asArticle: { TArticleIndex r; read = reader->LoadArticleFields(information.ItemNo, &r, nullptr); linked = LinkedItemsOf(r); break; }
      case asPicture: { TPictureIndex r; read = reader->LoadPictureFields(information.ItemNo, &r, nullptr, nullptr); linked = LinkedItemsOf(r); break; }
      case asTable: { TTableIndex r; read = reader->LoadTableFields(information.ItemNo, &r, nullptr, nullptr); linked = LinkedItemsOf(r); break; }
      case asAdvert: { TAdvertIndex r; read = reader->LoadAdvertFields(information.ItemNo, &r, nullptr); linked = LinkedItemsOf(r); break; }
      case asFormat: { TFormatIndex r; read = reader->LoadFormatFields(information.ItemNo, &r, nullptr); linked = LinkedItemsOf(r); break; }
    }
    // After a failed read the links are not known, so the other kinds keep their items.
    if (read) {
      for (TArticleState related : SelectionFollowOrder(kind)) Window.Reader->LinkRelatedItem(kind, related, linked[related]);
    }
    Window.PageIndex->BuildPageIndex(nullptr);
  }
  ShowRowStatus(row);
  Window.Index->UpdateArticleSteps();
  return true;
}

// Does nothing unless the width changes the number of columns: from 1050 to 1100 pixels it stays
// at 10, at 1155 it becomes 11.
void TListPage::LayOutThumbnailGrid() {
  if (Window.Index->BuildingList || !Window.List->ThumbnailKind() || Window.List->ListRows.Count == 0) return;
  const TListGeometry& geometry = Window.List->ListModel->Geometry();
  if (!geometry.Thumbnails ||
      TListGeometry::ThumbnailColumns(std::max(Window.pcViewer->width(), Window.List->sgListView->viewport()->width())) == geometry.Columns)
    return;
  const QModelIndex current = Window.List->sgListView->currentIndex();
  // The list row has to be worked out before the grid is set up again, because a cell stands for
  // another item once the columns change. Row 10 is cell (3, 3) with 5 columns and cell (5, 2)
  // with 7.
  const int row = current.isValid() ? geometry.CellToRow(current.column(), current.row() + 1) : -1;
  Window.List->ConfigureListGrid();
  if (!Window.List->ValidRow(row)) return;
  const auto [column, gridRow] = Window.List->ListModel->Geometry().RowToCell(row);
  SelectListCell(column, gridRow);
}

// Moving the grid's current cell sets off sgListViewSelectCell through currentChanged. The status
// line is written here as well, because that signal does not come when the cell was already
// current or when the list style is not 1.
void TListPage::SelectListCell(int column, int gridRow) {
  if (SystemParam.ListStyle == 1) {
    const QModelIndex target = Window.List->ListModel->index(gridRow - 1, column);
    if (target.isValid()) {
      Window.List->sgListView->setCurrentIndex(target);
      Window.List->sgListView->scrollTo(target);
    }
  }
  ShowRowStatus(Window.List->ListModel->Geometry().CellToRow(column, gridRow));
}

namespace {

// What the status line says of an item: its group's name (unless unnamed), its date and page, then
// its title or, without one, its numbers; field gives the plain text of a summary item.
std::string ItemStatusText(int32_t groupId, const std::function<std::string(int item)>& field) {
  std::string status;
  const int group = FindGroupById(groupId);
  // A group that is not found has a negative index and adds no name.
  if (group >= 0 && InstalledGroups.Items[group].Name != Gbk("<未命名>")) status = InstalledGroups.Items[group].Name;
  status += field(gyRiQi) + field(gyBanHao);
  const std::string title = field(gyBiaoTi);
  return status + (title.empty() ? field(gyTiaoHao) + field(gyOrder) : title);
}

}  // namespace

// A row outside the list leaves the go-to box and the status line as they were. Rows count from 0
// here and from 1 on screen, so row 4 is shown as 5.
void TListPage::ShowRowStatus(int row) {
  if (!Window.List->ValidRow(row)) return;
  Window.edtGotoLine->setText(QString::number(row + 1));
  if (SystemParam.ListStyle == 2) Window.Index->SelectRowLeaf(row);
  const std::string& measure = ItemKindTable[Window.List->ListRows.Kind].Measure;
  Window.StatusPanels[1]->setText(ShownInScript(Gbk("第") + std::to_string(row + 1) + measure + Gbk("共") +
                                 std::to_string(Window.List->ListRows.Count) + measure));
  Window.StatusPanels[2]->setText(ShownInScript(ItemStatusText(
      Window.List->ListRows.Rows[row].GroupId, [this, row](int item) { return Window.List->RowFieldText(item, row); })));
}

void TListPage::ShowItemStatus(int32_t groupId, const TGaiYaoSections& values) {
  Window.StatusPanels[1]->setText(ShownInScript(Gbk(" 共") + std::to_string(Window.List->ListRows.Count) +
                                                ItemKindTable[Window.List->ListRows.Kind].Measure));
  // Summary items are numbered from 1 and values from 0, hence item - 1. Markup is stripped
  // because the status line shows plain text.
  Window.StatusPanels[2]->setText(ShownInScript(ItemStatusText(groupId, [&values](int item) {
    return StripMarkup(JoinFieldValues(item, values[item - 1], nullptr));
  })));
}

void TListPage::OpenListRow(int row) {
  if (!Window.List->ValidRow(row)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Stored before the item is opened, as FindItemSteps finds the neighbours of the open item from
  // this row.
  Window.KindViews[Window.List->ListRows.Kind].ListRow = row;
  Window.Index->ShownSearchList = Window.Index->CurrentIndexNode ? Window.Index->CurrentIndexNode->Search.get() : nullptr;
  const TRowInformation& information = Window.List->ListRows.Rows[row];
  Window.Reader->OpenKindItem(Window.List->ListRows.Kind, information.GroupId, information.ItemNo, information.HitCount);
  // Qt keeps override cursors on a stack, so each set needs its restore; a return added in between
  // would leave the wait cursor on.
  QApplication::restoreOverrideCursor();
}

void TListPage::sgListViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& position) {
  const QModelIndex index = Window.List->sgListView->indexAt(position);
  if (!index.isValid()) return;
  const int column = index.column();
  const int gridRow = index.row() + 1;
  // Recorded for any button, before the left-button test, so a right click also leaves its cell
  // behind.
  Window.List->ClickedCol = column;
  Window.List->ClickedRow = gridRow;
  const TListGeometry& geometry = Window.List->ListModel->Geometry();
  const int row = geometry.CellToRow(column, gridRow);
  if (button != Qt::LeftButton || !Window.Index->CurrentIndexNode || !Window.List->ValidRow(row)) return;
  // Read before SelectListCell moves it: a thumbnail is ticked only if it was current before this
  // press, so the first click selects and a later one ticks. The press must also fall in the
  // cell's lower part: with the cell's top at 200, y 330 ticks and y 324 does not.
  const QModelIndex current = Window.List->sgListView->currentIndex();
  const QRect cell = Window.List->sgListView->visualRect(index);
  const bool toggles = geometry.Thumbnails
                           ? current == index && position.y() - cell.top() > 124
                           : column == 0;
  if (toggles) Window.List->TickRow(row, modifiers & Qt::ShiftModifier);
  SelectListCell(column, gridRow);
}

void TListPage::edtGotoLineDblClick() {
  bool number = false;
  int n = Window.edtGotoLine->text().trimmed().toInt(&number);
  const TListGeometry& geometry = Window.List->ListModel->Geometry();
  if (!number || n < 1 || n > Window.List->ListRows.Count) {
    ShowMessageBox(ItemKindTable[Window.List->ListRows.Kind].Name + Gbk("的序号范围应该在1到") + std::to_string(Window.List->ListRows.Count) +
                       Gbk("之间。"),
                   mtError, mbOK);
    const QModelIndex current = Window.List->sgListView->currentIndex();
    // After the message the current row is used, or the first if there is none, and showing its
    // status replaces the rejected text in the box.
    n = (current.isValid() ? geometry.CellToRow(current.column(), current.row() + 1) : 0) + 1;
  }
  const auto [column, gridRow] = geometry.RowToCell(n - 1);
  // A list kind keeps its current column, but never column 0, which holds the ticks; without a
  // current cell the column is -1 and becomes 1.
  SelectListCell(geometry.Thumbnails ? column : std::max(Window.List->sgListView->currentIndex().column(), 1), gridRow);
  ShowRowStatus(n - 1);
}

// ---- Batch commands ------------------------------------------------------------------------------

void TListPage::pmiBatchPrintClick() {
  if (Window.List->CheckedCount <= 0) {
    ShowMessageBox(Gbk("您应该先选择要打印的文章。"), mtInformation, mbOK);
    return;
  }
  if (!PrinterInstalled()) {
    ShowMessageBox(Gbk("您必须先安装打印机然后才能打印。"), mtInformation, mbOK);
    return;
  }
  if (ShowPrintDialog(nullptr, nullptr) != 1) return;
  // Raised only once the dialog is accepted and lowered right after the job, with no return in
  // between that could leave it set.
  Window.List->JobRunning = true;
  RunPrintJob(Window.ItemFileName, Window.Index->CurrentIndexNode, Window.List->ListRows);
  Window.List->JobRunning = false;
}

void TListPage::pmiBatchCopyClick() {
  if (Window.List->CheckedCount <= 0) {
    ShowMessageBox(Gbk("您应该先选择要复制的文章。"), mtInformation, mbOK);
    return;
  }
  // A copy, so that the name chosen for this save does not replace the window's ItemFileName.
  std::string fileName = Window.ItemFileName;
  const TFileFormatInfo* format = SelectSaveFile(
      Gbk("将选择的") + ItemKindTable[Window.Index->CurrentKind()].Name + Gbk("保存到文件"), ItemSaveTypes(), fileName);
  if (!format || fileName.empty()) return;
  Window.List->JobRunning = true;
  RunCopyJob(fileName, format->Code, Window.Index->CurrentIndexNode, Window.List->ListRows);
  Window.List->JobRunning = false;
}

// ---- The list's context menu and the size count ----

void TListPage::ListContextMenu(const QPoint& globalPosition) {
  if (Window.List->ThumbnailKind()) {
    // The menu is filled anew for each request; if that leaves it without actions, none is shown.
    Window.Images->pmThumbnailPopup();
    if (!Window.pmThumbnail->actions().isEmpty()) Window.pmThumbnail->exec(globalPosition);
  } else {
    Window.pmList->exec(globalPosition);
  }
}

// The count runs over the checked rows when only those are read (ReadAllItems 0) and over every
// item of the node otherwise, the meaning the step commands and the settings give the setting.
void TListPage::pmiSizeCountClick() {
  const TArticleState kind = Window.List->ListRows.Kind;
  TItemIndexList items;
  Window.List->CollectListItems(SystemParam.ReadAllItems == 0, items);
  int32_t total = 0, count = 0;
  // The tests run from left to right: the job starts only with items of this kind and a job set,
  // and the totals are shown only if it returns 1.
  if (items.Totals[kind] <= 0 || !OnRunSizeJob || OnRunSizeJob(kind, items, total, count) != 1) return;
  ShowMessageBox(FormatString(Gbk("统计结果：\r\n\r\n类别：%s\r\n数量：%d%s\r\n字数：%d字"),
                              {ItemKindTable[kind].Name, int64_t{count}, ItemKindTable[kind].Measure, int64_t{total}}),
                 mtInformation, mbOK);
}
