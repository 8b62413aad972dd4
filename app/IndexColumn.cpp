// Moving through the archive: the index trees and their node changes, the current kind, item leaves
// in the tree, the four step commands, the reading history and the bookmarks.
#include "app/IndexColumn.h"
#include "app/ReaderPages.h"
#include "app/UnitMain.h"
#include "app/ListPage.h"
#include "app/ItemList.h"
#include "app/SearchPanel.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/StartupConfig.h"
#include "dataaccess/forms/IndexTreeView.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "foundation/ToolsDates.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/Viewor.h"
#include "dataaccess/forms/FileDialogs.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

using platform::Gbk;
using platform::ToQString;

namespace {

// The history menus and the bookmark menu stop at ten entries, which keeps every position within
// the digits that AddEntryMenuItem uses as keys.
constexpr int HistoryMenuSize = 10;

// Entries of a group lead somewhere only while it is installed, its folder readable and it is in
// use: the data manager can switch a group off without removing it.
bool GroupOpen(int32_t groupId) {
  // A negative index means that no installed group has this number, so it is tested before the
  // table is read.
  const int group = FindGroupById(groupId);
  return group >= 0 && InstalledGroups.Items[group].InUse != 0 && InstalledGroups.Items[group].Available != 0;
}

// An item without this role gives 0, which both loops of tvTreeNodeChanging leave alone.
int ImageOf(const QTreeWidgetItem* node) { return node->data(0, ImageIndexRole).toInt(); }

// Asks the index column to fill around an item once the tree has drawn it; the filling adds items, which
// must not happen while the tree paints.
class TLeafFillingDelegate : public QStyledItemDelegate {
 public:
  TLeafFillingDelegate(TIndexColumn* column, QTreeWidget* tree) : QStyledItemDelegate(tree), column_(column), tree_(tree) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    QTreeWidgetItem* item = tree_->itemFromIndex(index);
    if (!item) return;
    // Leaves may have gaps on either side; index nodes are followed by their siblings when last.
    const bool leaf = ImageOf(item) == 7 || ImageOf(item) == 8;
    QTreeWidgetItem* parent = item->parent();
    const int position = parent ? parent->indexOfChild(item) : tree_->indexOfTopLevelItem(item);
    const int siblings = parent ? parent->childCount() : tree_->topLevelItemCount();
    if (!leaf && position + 1 < siblings) return;
    // Items may be added or deleted before the queued call runs, so the place is kept as a
    // persistent index and the item is looked up again. A place that has gone by then is dropped.
    QPersistentModelIndex place(index);
    QMetaObject::invokeMethod(
        tree_,
        [column = column_, tree = tree_, place] {
          if (QTreeWidgetItem* drawn = place.isValid() ? tree->itemFromIndex(place) : nullptr)
            column->tvTreeViewCustomDrawItem(tree, drawn);
        },
        Qt::QueuedConnection);
  }

 private:
  TIndexColumn* column_;
  QTreeWidget* tree_;
};

// Means something only for item leaves: another node reads as row 0, so callers make sure of the
// node type first.
int LeafRow(const QTreeWidgetItem* item) { return item->data(0, TIndexColumn::ListRowRole).toInt(); }

}  // namespace

TIndexColumn::TIndexColumn(TfrmMain& window) : QObject(&window), Window(window) {}

void TIndexColumn::ConnectNavigation() {
  std::vector<QTreeWidget*> trees = {Window.Search->tvSearch};
  for (const TKindView& view : Window.KindViews) {
    trees.push_back(view.DateTree);
    trees.push_back(view.ColumnTree);
  }
  for (QTreeWidget* tree : trees) {
    tree->setItemDelegate(new TLeafFillingDelegate(this, tree));
    // Without mouse tracking itemEntered is sent only while a button is held down, and the tips
    // would not follow the mouse.
    tree->setMouseTracking(true);
    // The order of the two calls matters: the first still needs the old CurrentTreeNode to close
    // its path, and the second replaces it.
    connect(tree, &QTreeWidget::currentItemChanged, this, [this, tree](QTreeWidgetItem* current) {
      tvTreeNodeChanging(tree, current);
      tvTreeNodeChange(tree, current);
    });
    connect(tree, &QTreeWidget::itemEntered, this,
            [this, tree](QTreeWidgetItem* item) { tvTreeMouseMove(tree, item); });
  }
  connect(Window.pcTreeList, &QTabWidget::currentChanged, this, [this] { pcTreeListChange(); });
  for (int kind = 0; kind < ItemKindCount; ++kind) {
    Window.KindViews[kind].DateMenuItem->setCheckable(true);
    Window.KindViews[kind].DateMenuItem->setChecked(kind == SearchState);
    connect(Window.KindViews[kind].DateMenuItem, &QAction::triggered, this, [this, kind] { miDateIndexClick(kind); });
  }
  connect(Window.miTreeItem, &QAction::triggered, this, [this] { Window.pcTreeList->setCurrentWidget(Window.tsTreeItem); });
  connect(Window.miSearchIndex, &QAction::triggered, this, [this] { Window.pcTreeList->setCurrentWidget(Window.Search->tsSearch); });
  connect(Window.miBrowseList, &QAction::triggered, this, [this] { miBrowseClick(0); });
  for (int kind = 0; kind < ItemKindCount; ++kind)
    connect(Window.KindViews[kind].BrowseMenuItem, &QAction::triggered, this, [this, kind] { miBrowseClick(kind + 1); });
  // Each step has a menu item and a button bound to the same handler; UpdateArticleSteps enables
  // and disables them as a pair.
  for (auto [item, button, step] :
       {std::tuple{Window.miFirstArticle, Window.btnFirstArticle, &TIndexColumn::btnFirstArticleClick},
        std::tuple{Window.miPrevArticle, Window.btnPrevArticle, &TIndexColumn::btnPrevArticleClick},
        std::tuple{Window.miNextArticle, Window.btnNextArticle, &TIndexColumn::btnNextArticleClick},
        std::tuple{Window.miLastArticle, Window.btnLastArticle, &TIndexColumn::btnLastArticleClick}}) {
    connect(item, &QAction::triggered, this, step);
    connect(button, &QToolButton::clicked, this, step);
  }
  connect(Window.miForward, &QAction::triggered, this, &TIndexColumn::miForwardClick);
  connect(Window.miBackward, &QAction::triggered, this, &TIndexColumn::miBackwardClick);
  connect(Window.btnForward, &QToolButton::clicked, this, &TIndexColumn::miForwardClick);
  connect(Window.btnBackward, &QToolButton::clicked, this, &TIndexColumn::miBackwardClick);
  connect(Window.miSetBookmark, &QAction::triggered, this, &TIndexColumn::miSetBookmarkClick);
  // The button takes its permission from the menu item, so whoever allows or forbids bookmarks has
  // only the item to switch.
  connect(Window.btnBookmark, &QToolButton::clicked, this, [this] {
    if (Window.miSetBookmark->isEnabled()) miSetBookmarkClick();
  });
}

// This is the kind of the rows in the list. It differs from SearchState while a stored search of
// another kind is open.
TArticleState TIndexColumn::CurrentKind() const { return Window.List->ListRows.Kind; }

QTreeWidget* TIndexColumn::ActiveTree() const {
  if (Window.pcTreeList->currentWidget() == Window.Search->tsSearch) return Window.Search->tvSearch;
  const TKindView& view = Window.KindViews[CurrentKind()];
  // The search page has been dealt with above; whatever page is left besides the column page
  // counts as the date page.
  return Window.pcTreeList->currentWidget() == Window.tsTreeItem ? view.ColumnTree : view.DateTree;
}

// Gives 1 to 3 for an index node by its catalogue kind, 4 for an item leaf, 5 for an anchor, and 0
// for no node or an unknown kind. Leaves and anchors are known by their image numbers alone, so
// changing an image changes how the node is treated.
int TIndexColumn::TreeNodeType(const QTreeWidgetItem* node) const {
  if (!node) return 0;
  const int image = ImageOf(node);
  if (image == 7 || image == 8) return 4;
  if (image == 9 || image == 10) return 5;
  const TIndexTreeNode* index = TreeNodeOfItem(node);
  return index && index->Kind >= 1 && index->Kind <= 3 ? index->Kind : 0;
}

// Images come in pairs, the odd number closed and the even one open: a node with image 4 on the
// old path goes to 3, and an ancestor with 3 on the new path goes to 4.
void TIndexColumn::tvTreeNodeChanging(QTreeWidget*, QTreeWidgetItem* node) {
  // The path that was open takes the closed look, the new node's ancestors the open look.
  for (QTreeWidgetItem* item = CurrentTreeNode; item; item = item->parent())
    if (ImageOf(item) > 0 && ImageOf(item) % 2 == 0) item->setData(0, ImageIndexRole, ImageOf(item) - 1);
  // Has to follow the loop above: an ancestor common to both paths is closed there and opened
  // again here.
  for (QTreeWidgetItem* item = node ? node->parent() : nullptr; item; item = item->parent())
    if (ImageOf(item) % 2 == 1) item->setData(0, ImageIndexRole, ImageOf(item) + 1);
}

void TIndexColumn::tvTreeNodeChange(QTreeWidget* tree, QTreeWidgetItem* node) {
  // While BuildingList is set, a change of selection must not start another build from here.
  if (!node || BuildingList) return;
  const int type = TreeNodeType(node);
  TKindView& view = Window.KindViews[CurrentKind()];
  if (type == 4) {
    if (node == CurrentTreeNode) return;  // the viewer scrolls to its top; the reader pages own it
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A plain pointer to a search that the index node holds. Bookmarks copy it, and ForgetSearch
    // clears it here when the search goes away.
    ShownSearchList = CurrentIndexNode ? CurrentIndexNode->Search.get() : nullptr;
    const int row = LeafRow(node);
    view.ListRow = row;
    // CurrentTreeNode is still the old leaf here, so DropItemLeaves removes only what hangs below
    // that leaf and not its siblings. Afterwards the index node above is the current one again.
    if (TreeNodeType(CurrentTreeNode) == 4) {
      DropItemLeaves();
      CurrentTreeNode = CurrentTreeNode->parent();
    }
    if (Window.List->ValidRow(row)) {
      Window.Reader->OpenKindItem(CurrentKind(), Window.List->ListRows.Rows[row].GroupId, Window.List->ListRows.Rows[row].ItemNo, Window.List->ListRows.Rows[row].HitCount);
      // The grid can place rows in several columns, so the row number is turned into a cell before
      // it is selected.
      const auto [column, gridRow] = Window.List->ListModel->Geometry().RowToCell(row);
      if (SystemParam.ListStyle == 1) Window.ListPage->SelectListCell(column, gridRow);
    }
    QApplication::restoreOverrideCursor();
    return;
  }
  if (type == 5) return;  // the viewer scrolls to the anchor; the reader pages own it

  // An index node. 2: its first level, and a node without items of the kind hands over to its
  // first child.
  TIndexTreeNode* index = TreeNodeOfItem(node);
  if (!index) return;
  // Children are made on demand: a node whose catalogue entry has children gets them the first
  // time it is selected.
  if (index->FirstChild && node->childCount() == 0) FillTreeNodes(SearchState, index->FirstChild, tree, node, 0);
  // The remainder keeps a stored kind beyond the last one inside the tables indexed by kind below.
  const TArticleState searched = index->Search ? static_cast<TArticleState>(index->Search->Kind % ItemKindCount) : SearchState;
  const bool hasItems = index->Items && index->Items->Totals[searched] > 0;
  if (!hasItems && node->childCount() > 0) {
    // Selecting the child sends the tree's change signal, which enters this method again for the
    // child. This goes on downwards until a node has items or has no children.
    tree->setCurrentItem(node->child(0));
    return;
  }
  // 3. The current kind.
  TArticleState kind = SearchState;
  if (index->Search) {
    // The kind has not been switched yet, so CurrentKind still names the menu item that has to
    // lose its check mark.
    Window.KindViews[CurrentKind()].DateMenuItem->setChecked(false);
    kind = searched;
    TouchUsage(index->Search->Usage);
    Window.KindViews[kind].DateMenuItem->setChecked(true);
  }
  // 4.
  if (!hasItems || node == CurrentTreeNode) return;
  // Needs the old CurrentTreeNode to remove its leaves, so it comes before the new node is stored.
  // Node, index node and kind are then all in place when SwitchKind builds the list.
  LeaveTreeNode();
  CurrentTreeNode = node;
  CurrentIndexNode = index;
  Window.List->ListRows.Kind = kind;
  SwitchKind(kind);
  // Style 1 gives the list a tab of its own and a history entry; other styles hide the tab.
  // Afterwards row 0 is opened at once in style 0, and in style 1 only when the list has a single
  // row and SkipSingleList is set.
  if (SystemParam.ListStyle == 1) {
    Window.ShowViewerTab(Window.tsListView, true);
    Window.pcViewer->setCurrentWidget(Window.tsListView);
    AddHistoryEntry();
  } else {
    Window.ShowViewerTab(Window.tsListView, false);
  }
  // 5.
  if (SystemParam.ListStyle == 0 || (SystemParam.ListStyle == 1 && SystemParam.SkipSingleList && Window.List->ListRows.Count == 1))
    Window.ListPage->OpenListRow(0);
}

void TIndexColumn::SetSearchState(TArticleState kind) {
  for (const TKindView& view : Window.KindViews) view.DateMenuItem->setChecked(false);
  SearchState = kind;
  SwitchKind(kind);
  TKindView& view = Window.KindViews[kind];
  // The stacks have to show the new kind's trees before the tab changes below, because
  // pcTreeListChange takes as current the first kind whose date tree is not hidden.
  Window.stDateTrees->setCurrentWidget(view.DateTree);
  Window.stColumnTrees->setCurrentWidget(view.ColumnTree);
  view.DateMenuItem->setCheckable(true);
  view.DateMenuItem->setChecked(true);
  Window.pcTreeList->setCurrentWidget(Window.tsDateList);
  // A tree that already has a selection sends no change signal, so the handler is called directly.
  // In an untouched tree, selecting the first node sends the signal and leads to the same handler.
  if (QTreeWidgetItem* selected = view.DateTree->currentItem()) {
    tvTreeNodeChange(view.DateTree, selected);
  } else if (view.DateTree->topLevelItemCount() > 0) {
    view.DateTree->setCurrentItem(view.DateTree->topLevelItem(0));
  }
}

void TIndexColumn::SwitchKind(TArticleState kind) {
  const TKindView& view = Window.KindViews[kind];
  // A kind whose date tree is missing or empty leaves the list as it is.
  if (!view.DateTree || view.DateTree->topLevelItemCount() == 0) return;
  Window.List->ListColumns.clear();
  Window.List->ListRows.Kind = kind;
  // While the window is not visible the list is emptied instead of built. Count goes to 0 together
  // with Rows, since other methods take Count as the limit when they index Rows.
  if (Window.isVisible()) {
    Window.ListPage->BuildList(-1);
  } else {
    Window.List->ListRows.Rows.clear();
    Window.List->ListRows.Count = 0;
    Window.List->ConfigureListGrid();
  }
}

void TIndexColumn::pcTreeListChange() {
  Window.miSearchColumn->setEnabled(Window.pcTreeList->currentWidget() == Window.Search->tsSearch && Window.miIndexColumn->isChecked());
  QTreeWidget* tree = nullptr;
  if (Window.pcTreeList->currentWidget() == Window.tsDateList) {
    Window.KindViews[CurrentKind()].DateMenuItem->setChecked(false);
    // The kind may still be that of a stored search from the search page, so the date page goes
    // back to the kind whose date tree is showing.
    for (int kind = 0; kind < ItemKindCount; ++kind) {
      if (Window.KindViews[kind].DateTree->isHidden()) continue;
      Window.List->ListRows.Kind = static_cast<TArticleState>(kind);
      Window.KindViews[kind].DateMenuItem->setChecked(true);
      break;
    }
    tree = Window.KindViews[CurrentKind()].DateTree;
  } else if (Window.pcTreeList->currentWidget() == Window.tsTreeItem) {
    tree = Window.KindViews[CurrentKind()].ColumnTree;
  } else {
    tree = Window.Search->tvSearch;
  }
  if (QTreeWidgetItem* selected = tree->currentItem()) {
    // A selected leaf gives way to its index node, so that changing the page brings up a list and
    // does not open an item. An index node that is already selected sends no signal and is handled
    // directly.
    if (TreeNodeType(selected) == 4) tree->setCurrentItem(selected->parent());
    else tvTreeNodeChange(tree, selected);
  } else if (tree->topLevelItemCount() > 0) {
    tree->setCurrentItem(tree->topLevelItem(0));
  }
}

void TIndexColumn::miDateIndexClick(int kind) {
  if (kind != SearchState) SetSearchState(static_cast<TArticleState>(kind));
}

// Page 0 is the list and page kind + 1 the reader of that kind; ConnectNavigation and
// ReaderPageActive count in the same way.
void TIndexColumn::miBrowseClick(int page) {
  Window.pcViewer->setCurrentIndex(page);
  UpdateStepCaptions();
}

void TIndexColumn::tvTreeMouseMove(QTreeWidget* tree, QTreeWidgetItem* node) {
  tree->setToolTip(node ? node->text(0) : QString());
  if (TreeNodeType(node) == 4) Window.List->ClickedRow = LeafRow(node);
}

// ---- Item leaves ----------------------------------------------------------------------------------

QTreeWidgetItem* TIndexColumn::LeafParent() const {
  if (!CurrentTreeNode) return nullptr;
  return TreeNodeType(CurrentTreeNode) == 4 ? CurrentTreeNode->parent() : CurrentTreeNode;
}

void TIndexColumn::DropItemLeaves() {
  if (!CurrentTreeNode) return;
  QTreeWidget* tree = CurrentTreeNode->treeWidget();
  // Deleting a selected item makes the tree select another one and report it, which would open
  // something during the clean-up. The former state is put back afterwards, because a caller may
  // already have blocked the signals.
  const bool blocked = tree ? tree->blockSignals(true) : false;
  // Works from the end and stops at the first index node, since leaves are appended after the
  // child nodes that have to stay.
  while (CurrentTreeNode->childCount() > 0) {
    QTreeWidgetItem* last = CurrentTreeNode->child(CurrentTreeNode->childCount() - 1);
    const int type = TreeNodeType(last);
    if (type != 4 && type != 5) break;
    delete last;
  }
  if (tree) tree->blockSignals(blocked);
}

void TIndexColumn::LeaveTreeNode() {
  // Steps up from a leaf first, so that all leaves of the index node go and not just what hangs
  // below the one that was open.
  if (TreeNodeType(CurrentTreeNode) == 4) CurrentTreeNode = CurrentTreeNode->parent();
  DropItemLeaves();
}

// Adds leaves for the rows from firstRow on, at most count of them, or without that limit when
// count is 0 or less. With asChildren they are appended below node; otherwise node is itself a
// leaf and they go directly before it. Before the leaf of row 40, a firstRow of 20 and a count of
// 10 add rows 20 to 29.
void TIndexColumn::FillTreeWithItems(QTreeWidgetItem* node, int firstRow, int count, bool asChildren) {
  QTreeWidgetItem* parent = asChildren ? node : node->parent();
  if (!parent) return;
  int added = 0;
  int insertAt = asChildren ? parent->childCount() : parent->indexOfChild(node);
  // Rows at or beyond the next leaf's row already have one.
  const int stop = asChildren ? Window.List->ListRows.Count : LeafRow(node);
  for (int row = firstRow; row < stop && (count <= 0 || added < count); ++row) {
    // Field 13 is preferred; only where it is empty are the four other fields joined into a
    // caption.
    std::string caption = Window.List->RowFieldText(13, row);
    if (caption.empty()) caption = Window.List->RowFieldText(3, row) + Window.List->RowFieldText(4, row) + Window.List->RowFieldText(11, row) + Window.List->RowFieldText(35, row);
    auto* leaf = new QTreeWidgetItem;
    leaf->setText(0, ShownInScript(TruncateText(caption, 100, "...")));
    leaf->setData(0, ListRowRole, row);
    leaf->setData(0, ImageIndexRole, 7);
    leaf->setData(0, SelectedImageIndexRole, 8);
    // The place moves on with each leaf, which keeps the leaves in ascending row order.
    // SelectRowLeaf and the filling around a drawn leaf depend on that order.
    parent->insertChild(insertAt++, leaf);
    ++added;
  }
}

void TIndexColumn::tvTreeViewCustomDrawItem(QTreeWidget* tree, QTreeWidgetItem* node) {
  if (Window.List->JobRunning) return;  // the rows belong to a batch job's worker meanwhile
  QTreeWidgetItem* parent = node->parent();
  if (TreeNodeType(node) == 4 && parent) {
    const int position = parent->indexOfChild(node);
    const int row = LeafRow(node);
    QTreeWidgetItem* next = position + 1 < parent->childCount() ? parent->child(position + 1) : nullptr;
    // An index node that follows is no leaf and has no row, so it counts as no next leaf.
    if (next && TreeNodeType(next) != 4) next = nullptr;
    if (!next) {
      if (row + 1 < Window.List->ListRows.Count) FillTreeWithItems(parent, row + 1, LeafBatch, true);
    } else if (LeafRow(next) > row + 1) {
      // Closes a gap from its lower end: if the leaf of row 12 is followed by that of row 30, rows
      // from 13 on go in before row 30, one batch at a time. The new leaves ask for the next batch
      // when they are drawn.
      FillTreeWithItems(next, row + 1, LeafBatch, false);
    }
    QTreeWidgetItem* previous = position > 0 ? parent->child(position - 1) : nullptr;
    // Without a leaf before this one, -1 makes row 0 the first row that may be missing.
    const int previousRow = previous && TreeNodeType(previous) == 4 ? LeafRow(previous) : -1;
    // Here the gap is filled from its upper end, with the rows directly above the drawn one,
    // because those come into view first when the user scrolls up.
    if (previousRow < row - 1) FillTreeWithItems(node, std::max(previousRow + 1, row - LeafBatch), LeafBatch, false);
    return;
  }
  // An index node that is the last shown of its siblings while its catalogue node has more.
  TIndexTreeNode* index = TreeNodeOfItem(node);
  if (!index || !index->Next || TreeNodeType(node) == 5) return;
  const int position = parent ? parent->indexOfChild(node) : tree->indexOfTopLevelItem(node);
  const int siblings = parent ? parent->childCount() : tree->topLevelItemCount();
  // Tested again although the delegate has tested it: another queued call may have added siblings
  // since the painting.
  if (position + 1 < siblings) return;
  FillTreeNodes(SearchState, index->Next, tree, parent, LeafBatch);
}

void TIndexColumn::SelectRowLeaf(int row) {
  QTreeWidgetItem* parent = LeafParent();
  if (!parent || !Window.List->ValidRow(row)) return;
  QTreeWidgetItem* found = nullptr;
  QTreeWidgetItem* higher = nullptr;
  // Leaves stand in ascending row order, so the scan ends at the wanted row or at the first one
  // above it, which then marks the place to insert before.
  for (int child = 0; child < parent->childCount() && !found && !higher; ++child) {
    QTreeWidgetItem* item = parent->child(child);
    if (TreeNodeType(item) != 4) continue;
    if (LeafRow(item) == row) found = item;
    else if (LeafRow(item) > row) higher = item;
  }
  if (!found) {
    // The batch is laid so that it ends at the wanted row: with a batch of 20, row 50 starts at
    // 31, and row 5 starts at 0.
    const int first = std::max(row - (LeafBatch - 1), 0);
    if (higher) {
      // Only the rows that have no leaf: after the last leaf below the row.
      int start = first;
      const int position = parent->indexOfChild(higher);
      for (int child = position - 1; child >= 0; --child)
        if (TreeNodeType(parent->child(child)) == 4) {
          start = std::max(start, LeafRow(parent->child(child)) + 1);
          break;
        }
      // The start lies less than one batch below the wanted row and the filling stops only at the
      // higher leaf, so the wanted row is among those added.
      FillTreeWithItems(higher, start, LeafBatch, false);
    } else {
      int start = first;
      for (int child = parent->childCount() - 1; child >= 0; --child)
        if (TreeNodeType(parent->child(child)) == 4) {
          start = std::max(start, LeafRow(parent->child(child)) + 1);
          break;
        }
      // Without a higher leaf the count is cut so that the last leaf added is the wanted row
      // itself.
      FillTreeWithItems(parent, start, row - start + 1, true);
    }
    for (int child = 0; child < parent->childCount() && !found; ++child)
      if (TreeNodeType(parent->child(child)) == 4 && LeafRow(parent->child(child)) == row) found = parent->child(child);
  }
  if (found && found->treeWidget()) {
    QTreeWidget* tree = found->treeWidget();
    // The selection only follows an item; a signal from here would run tvTreeNodeChange and open
    // the item again.
    const bool blocked = tree->blockSignals(true);
    tree->setCurrentItem(found);
    tree->blockSignals(blocked);
  }
}

void TIndexColumn::SelectListRowLeaf(TKindView& view) {
  QTreeWidgetItem* node = CurrentTreeNode;
  const TIndexTreeNode* index = TreeNodeOfItem(node);
  const TArticleState kind = CurrentKind();
  // Applies only while an index node of kind 2 or 3 with items is current; when a leaf is already
  // current there is nothing to choose.
  if (!node || TreeNodeType(node) == 4 || !index || (index->Kind != 2 && index->Kind != 3) || !index->Items) return;
  const int count = index->Items->Totals[kind];
  if (count <= 0) return;
  // A row remembered from a longer list falls back to 0, and the next line raises -1, which means
  // no row, to 0 as well.
  if (view.ListRow >= count) view.ListRow = 0;
  const int row = std::max(0, view.ListRow);
  // Child position and row number are taken as the same here, so the node's children have to be
  // item leaves that start at row 0 and have no gaps.
  while (node->childCount() <= row) {
    const int before = node->childCount();
    FillTreeWithItems(node, before, LeafBatch, true);
    // Ends the loop when the list holds fewer rows than the node's total promises; otherwise it
    // would never finish.
    if (node->childCount() == before) return;  // no more leaves to add
  }
  // The signals are not blocked this time: the change of selection is what opens the item, through
  // tvTreeNodeChange.
  node->treeWidget()->setCurrentItem(node->child(row));
}

// ---- Steps ----------------------------------------------------------------------------------------

bool TIndexColumn::ReaderPageActive() const {
  const int page = Window.pcViewer->currentIndex();
  return page >= 1 && page <= ItemKindCount;
}

bool TIndexColumn::UpdateArticleSteps() {
  // A target of -1 means that the step does not exist. All four are reset first, so an item that
  // is not in the list leaves every step disabled, and the method returns false.
  FirstStep = PrevStep = NextStep = LastStep = -1;
  TKindView& view = Window.KindViews[CurrentKind()];
  // The row is looked up by group and item number, because the list may have been rebuilt since
  // the row was last stored.
  view.ListRow = -1;
  for (int row = 0; row < Window.List->ListRows.Count && view.ListRow < 0; ++row)
    if (Window.List->ListRows.Rows[row].GroupId == view.GroupId && Window.List->ListRows.Rows[row].ItemNo == view.ItemNo) view.ListRow = row;
  const int r = view.ListRow;
  if (r >= 0) {
    // Unchecked rows are skipped only when ReadAllItems is 0 and a reader page is in front; on the
    // list page every row can be stepped to.
    const bool skipping = SystemParam.ReadAllItems == 0 && ReaderPageActive();
    auto checked = [&](int row) { return !skipping || Window.List->ListRows.Rows[row].Checked; };
    auto search = [&](int from, int to, int step) {
      for (int row = from; row != to; row += step)
        if (checked(row)) return row;
      return -1;
    };
    if (skipping) {
      // The searches exclude their end, so the open row is never a target. With ten rows, row 4
      // open and rows 1, 3 and 7 checked, the four steps are 1, 3, 7 and 7.
      FirstStep = search(0, r, 1);
      PrevStep = search(r - 1, -1, -1);
      NextStep = search(r + 1, Window.List->ListRows.Count, 1);
      LastStep = search(Window.List->ListRows.Count - 1, r, -1);
    } else {
      // With ten rows and row 4 open the steps are 0, 3, 5 and 9. At row 0 the first two are -1,
      // and at row 9 the last two.
      FirstStep = r > 0 ? 0 : -1;
      PrevStep = r > 0 ? r - 1 : -1;
      NextStep = r + 1 < Window.List->ListRows.Count ? r + 1 : -1;
      LastStep = r + 1 < Window.List->ListRows.Count ? Window.List->ListRows.Count - 1 : -1;
    }
    view.HitCount = Window.List->ListRows.Rows[r].HitCount;
  }
  for (auto [item, button, target] : {std::tuple{Window.miFirstArticle, Window.btnFirstArticle, FirstStep},
                                      std::tuple{Window.miPrevArticle, Window.btnPrevArticle, PrevStep},
                                      std::tuple{Window.miNextArticle, Window.btnNextArticle, NextStep},
                                      std::tuple{Window.miLastArticle, Window.btnLastArticle, LastStep}}) {
    item->setEnabled(target >= 0);
    button->setEnabled(target >= 0);
  }
  return r >= 0;
}

void TIndexColumn::StepToItem(int row) {
  // Rows may be indexed only after this test, which also has to stop a step without a target.
  if (!Window.List->ValidRow(row)) return;
  TKindView& view = Window.KindViews[CurrentKind()];
  // The view's item is set before anything is refreshed, because UpdateArticleSteps finds the row
  // by these two numbers.
  view.GroupId = Window.List->ListRows.Rows[row].GroupId;
  view.ItemNo = Window.List->ListRows.Rows[row].ItemNo;
  // On the list page the step only moves the selection and renews the step targets; on another
  // page the view shows the item.
  if (Window.pcViewer->currentWidget() == Window.tsListView) UpdateArticleSteps();
  else if (view.ShowItem) view.ShowItem();
  const auto [column, gridRow] = Window.List->ListModel->Geometry().RowToCell(row);
  Window.ListPage->SelectListCell(column, gridRow);
}

void TIndexColumn::btnFirstArticleClick() { StepToItem(FirstStep); }
void TIndexColumn::btnPrevArticleClick() { StepToItem(PrevStep); }
void TIndexColumn::btnNextArticleClick() { StepToItem(NextStep); }
void TIndexColumn::btnLastArticleClick() { StepToItem(LastStep); }

void TIndexColumn::UpdateStepCaptions() {
  const std::string& measure = ItemKindTable[CurrentKind()].Measure;
  const std::string& name = ItemKindTable[CurrentKind()].Name;
  struct TStepText {
    QAction* Item;
    QToolButton* Button;
    const char* Head;
    const char* Hint;
  };
  for (const TStepText& step : {TStepText{Window.miFirstArticle, Window.btnFirstArticle, "首", "浏览第一"},
                                TStepText{Window.miPrevArticle, Window.btnPrevArticle, "上", "浏览上面一"},
                                TStepText{Window.miNextArticle, Window.btnNextArticle, "下", "浏览下面一"},
                                TStepText{Window.miLastArticle, Window.btnLastArticle, "末", "浏览最后一"}}) {
    const QString caption = ShownInScript(Gbk(step.Head) + measure);
    const QString hint = ShownInScript(Gbk(step.Hint) + measure + name);
    const QString designed = step.Item->text();
    const int amp = designed.indexOf('&');
    // Keeps the ampersand and the letter after it, so the access key survives a change of kind: an
    // item reading &F首条 becomes &F首篇 when the new caption is 首篇. An item without an ampersand
    // takes the caption alone.
    step.Item->setText(amp >= 0 ? designed.mid(amp, 2) + caption : caption);
    step.Item->setStatusTip(hint);
    step.Button->setText(caption);
    step.Button->setToolTip(hint);
  }
}

// ---- Reading history ----------------------------------------------------------------------------

void TIndexColumn::AddHistoryEntry() {
  const TArticleState kind = CurrentKind();
  for (int index = 0; index < ReadingHistory.Count(); ++index) {
    TBookMark& entry = ReadingHistory.Items[index];
    // A group number of 0 marks an entry for a list rather than an item. If this node already has
    // one of the same kind, only its row and the current index change, so going back to a list
    // does not add it twice.
    if (entry.GroupId == 0 && HistoryNode(entry) == CurrentTreeNode && entry.Kind == kind) {
      entry.Position = Window.KindViews[kind].ListRow;
      ReadingHistory.CurrentIndex = index;
      BuildHistoryMenus();
      return;
    }
  }
  TBookMark entry;
  entry.Usage.UseCount = 0;
  TouchUsage(entry.Usage);
  entry.Kind = kind;
  entry.SearchList = CurrentIndexNode ? CurrentIndexNode->Search.get() : nullptr;
  // Numbers are never reused, so an entry of a window that is gone matches no node here.
  static int32_t lastNodeNumber = 0;
  entry.ItemNo = ++lastNodeNumber;
  // For a list entry ItemNo holds this number instead of an item's, and HistoryNode uses it to
  // find the tree node again.
  HistoryNodes[entry.ItemNo] = CurrentTreeNode;
  entry.Position = Window.KindViews[kind].ListRow;
  std::string path = TreeNodePath(CurrentIndexNode, false, Window.pcTreeList->currentWidget() == Window.tsDateList);
  std::erase(path, ' ');
  entry.Name = ItemKindTable[kind].Name + CatalogueCaption + "(" + path + ")";
  ReadingHistory.Items.push_back(std::move(entry));
  // New entries go to the end even when the current one is further up, and nothing is cut off.
  // With six entries and the index at 2, the new entry gets index 6 and entries 3 to 5 are then
  // reached backward.
  ReadingHistory.CurrentIndex = ReadingHistory.Count() - 1;
  BuildHistoryMenus();
}

QAction* TIndexColumn::AddEntryMenuItem(QMenu* menu, int index, Qt::KeyboardModifiers shift, const TBookMark& entry) {
  const std::string caption =
      "(" + ItemKindTable[entry.Kind % ItemKindCount].Name + ")" + TruncateText(entry.Name, 100, "...");
  auto* item = new QAction(ShownInScript(caption), menu);
  // The item remembers only the entry's index, so the menu has to be rebuilt whenever entries are
  // removed or reordered; otherwise it would lead to another entry.
  item->setData(index);
  item->setStatusTip(ShownInScript(entry.Name));
  const int position = static_cast<int>(menu->actions().size());
  // The digit is the number of items the menu already holds, so the first gets 0; from the
  // eleventh on there would be no digit left and no key is set.
  if (position < 10) item->setShortcut(QKeySequence(QKeyCombination(shift, static_cast<Qt::Key>(Qt::Key_0 + position))));
  menu->addAction(item);
  return item;
}

void TIndexColumn::BuildHistoryMenus() {
  for (QMenu* menu : {Window.pmForward, Window.pmBackward}) menu->clear();
  auto listed = [this](const TBookMark& entry) {
    // A list can be gone back to only in list style 1 and while its node is known to this window;
    // an item needs its group to be open.
    if (entry.GroupId == 0) return SystemParam.ListStyle == 1 && HistoryNode(entry) != nullptr;
    return GroupOpen(entry.GroupId);
  };
  auto add = [this](QMenu* menu, int index, Qt::KeyboardModifiers shift) {
    QAction* item = AddEntryMenuItem(menu, index, shift, ReadingHistory.Items[index]);
    connect(item, &QAction::triggered, this, [this, item] { HistoryMenuItemClick(item); });
  };
  // The limit counts the items in the menu and not the entries visited, so entries that cannot be
  // followed take up no place.
  for (int index = ReadingHistory.CurrentIndex + 1;
       index < ReadingHistory.Count() && Window.pmForward->actions().size() < HistoryMenuSize; ++index)
    if (listed(ReadingHistory.Items[index])) add(Window.pmForward, index, Qt::ShiftModifier | Qt::AltModifier);
  for (int index = ReadingHistory.CurrentIndex - 1; index >= 0 && Window.pmBackward->actions().size() < HistoryMenuSize;
       --index)
    if (listed(ReadingHistory.Items[index])) add(Window.pmBackward, index, Qt::AltModifier);
  for (auto [menu, item, button, head] : {std::tuple{Window.pmForward, Window.miForward, Window.btnForward, "前进到“"},
                                          std::tuple{Window.pmBackward, Window.miBackward, Window.btnBackward, "后退到“"}}) {
    const bool any = !menu->actions().isEmpty();
    item->setEnabled(any);
    button->setEnabled(any);
    // Without an entry the old tips stay, but the menu item and the button are disabled by then.
    if (any) {
      const QString hint = ToQString(Gbk(head)) + menu->actions().first()->text() + ToQString(Gbk("”"));
      item->setStatusTip(hint);
      button->setToolTip(hint);
    }
  }
}

void TIndexColumn::HistoryMenuItemClick(QAction* item) {
  if (!item) return;
  const int index = item->data().toInt();
  if (index < 0 || index >= ReadingHistory.Count()) return;
  // Set before the entry is opened, because for a list GoToEntry rebuilds the menus around this
  // index.
  ReadingHistory.CurrentIndex = index;
  TBookMark& entry = ReadingHistory.Items[index];
  TouchUsage(entry.Usage);
  // True means that an item was opened, whose reader page then has to come to the front.
  if (GoToEntry(entry)) {
    if (TKindView* view = Window.KindView(entry.Kind)) Window.pcViewer->setCurrentWidget(view->Page);
  }
}

void TIndexColumn::miForwardClick() {
  if (!Window.pmForward->actions().isEmpty()) HistoryMenuItemClick(Window.pmForward->actions().first());
}

void TIndexColumn::miBackwardClick() {
  if (!Window.pmBackward->actions().isEmpty()) HistoryMenuItemClick(Window.pmBackward->actions().first());
}

QTreeWidgetItem* TIndexColumn::HistoryNode(const TBookMark& entry) const {
  if (entry.GroupId != 0) return nullptr;
  const auto found = HistoryNodes.find(entry.ItemNo);
  return found == HistoryNodes.end() ? nullptr : found->second;
}

// Returns true only after opening an item. False covers both an entry that cannot be followed and
// a list, which this method has already brought to the front itself, so false does not mean
// failure.
bool TIndexColumn::GoToEntry(TBookMark& entry) {
  TKindView* view = Window.KindView(entry.Kind);
  if (!view) return false;
  if (entry.GroupId != 0) {
    if (!GroupOpen(entry.GroupId)) return false;
    // The search, the group and the item number are in place before ShowItem runs, which is called
    // without arguments.
    ShownSearchList = entry.SearchList;
    view->GroupId = entry.GroupId;
    view->ItemNo = entry.ItemNo;
    if (view->ShowItem) view->ShowItem();
    // The item is of another kind or not among the listed rows, so what hangs below the old leaf
    // no longer belongs to what is shown and is removed.
    if (entry.Kind != CurrentKind() || view->ListRow < 0) {
      if (TreeNodeType(CurrentTreeNode) == 4) DropItemLeaves();
    } else {
      Window.ListPage->ShowRowStatus(view->ListRow);
    }
    return true;
  }
  // A list entry: only one that this window made can be followed.
  QTreeWidgetItem* node = HistoryNode(entry);
  if (!node) return false;
  LeaveTreeNode();
  CurrentTreeNode = node;
  CurrentIndexNode = TreeNodeOfItem(node);
  Window.List->ListRows.Kind = static_cast<TArticleState>(entry.Kind % ItemKindCount);
  // For a list entry the position is the row that AddHistoryEntry stored, so the list is built
  // again around that row.
  Window.ListPage->BuildList(entry.Position);
  Window.pcViewer->setCurrentWidget(Window.tsListView);
  BuildHistoryMenus();
  return false;
}

// ---- Bookmarks ----------------------------------------------------------------------------------

void TIndexColumn::miSetBookmarkClick() {
  if (!ReaderPageActive()) return;
  TTORVAViewor* reading = Window.KindViews[CurrentKind()].Viewer;
  if (reading) reading->PauseAutoScroll();
  // Its destructor resumes the scrolling on every way out, including the returns inside the naming
  // loop.
  struct TResume {
    TTORVAViewor* Viewer;
    ~TResume() {
      if (Viewer) Viewer->ResumeAutoScroll();
    }
  } resume{reading};
  // The current history entry's name is offered as a start, or an empty one when there is no
  // current entry.
  std::string name = ReadingHistory.CurrentIndex >= 0 && ReadingHistory.CurrentIndex < ReadingHistory.Count()
                         ? ReadingHistory.Items[ReadingHistory.CurrentIndex].Name
                         : std::string();
  int overwrite = -1;
  // A new name leaves the loop and adds a bookmark. A name already taken leaves it only on Ignore,
  // which replaces the old bookmark; Retry asks again and any other answer gives up without a
  // change.
  for (;;) {
    if (ShowInputBox(Gbk("书签命名"), Gbk("新的书签名称为："), name) != mrOk) return;
    if (name.empty()) {
      if (ShowMessageBox(Gbk("书签名称不能为空。"), mtError, mbRetry | mbCancel) == mrRetry) continue;
      return;
    }
    int existing = -1;
    for (int index = 0; index < Bookmarks.Count() && existing < 0; ++index)
      if (Bookmarks.Items[index].Name == name) existing = index;
    if (existing < 0) break;
    TDateType first;
    first.SetPacked(Bookmarks.Items[existing].Usage.FirstUsed);
    const int answer = ShowMessageBox(Gbk("您已于") + first.FormatText(0) + Gbk("定义了一个名称为“") + name +
                                          Gbk("”的书签。"),
                                      mtError, mbRetry | mbIgnore | mbCancel);
    if (answer == mrRetry) continue;
    if (answer != mrIgnore) return;
    overwrite = existing;
    break;
  }
  const TArticleState kind = CurrentKind();
  TBookMark mark;
  mark.Name = name;
  mark.Usage.UseCount = 0;
  TouchUsage(mark.Usage);
  mark.Kind = kind;
  mark.SearchList = ShownSearchList;
  // For a bookmark this is the scroll position inside the item, not a list row as in the history's
  // list entries.
  mark.Position = Window.KindViews[kind].Viewer ? Window.KindViews[kind].Viewer->ScrollPosition() : 0;
  mark.GroupId = Window.KindViews[kind].GroupId;
  mark.ItemNo = Window.KindViews[kind].ItemNo;
  // Replacing in place keeps the bookmark's position in the list, so it does not move to the top
  // of the menu as an added one does.
  if (overwrite >= 0) Bookmarks.Items[overwrite] = std::move(mark);
  else Bookmarks.Items.push_back(std::move(mark));
  Window.miSaveBookmark->setEnabled(true);
  BuildBookmarkMenus();
}

void TIndexColumn::BuildBookmarkMenus() {
  Window.miLocateBookmark->clear();
  // Runs from the end, so the bookmarks added last come first. Those whose group is not open are
  // passed over without using up one of the ten places.
  for (int index = Bookmarks.Count() - 1; index >= 0 && Window.miLocateBookmark->actions().size() < HistoryMenuSize; --index) {
    const TBookMark& mark = Bookmarks.Items[index];
    if (!GroupOpen(mark.GroupId)) continue;
    QAction* item = AddEntryMenuItem(Window.miLocateBookmark, index, Qt::ShiftModifier | Qt::ControlModifier, mark);
    connect(item, &QAction::triggered, this, [this, item] { BookmarkMenuItemClick(item); });
  }
  // Saving and editing concern all bookmarks and need only one to exist, while locating also needs
  // one whose group is open.
  Window.miSaveBookmark->setEnabled(Bookmarks.Count() > 0);
  Window.miEditBookmark->setEnabled(Bookmarks.Count() > 0);
  Window.miLocateBookmark->menuAction()->setEnabled(!Window.miLocateBookmark->actions().isEmpty());
}

void TIndexColumn::BookmarkMenuItemClick(QAction* item) {
  const int index = item->data().toInt();
  if (index < 0 || index >= Bookmarks.Count()) return;
  TouchUsage(Bookmarks.Items[index].Usage);
  GoToEntry(Bookmarks.Items[index]);
}

void TIndexColumn::miEditBookmarkClick() {
  int index = -1;
  if (!OnEditBookmarks || !OnEditBookmarks(index)) return;
  // The menu items hold indexes from before the editing, so they are made anew before the chosen
  // bookmark is opened.
  BuildBookmarkMenus();
  if (index >= 0 && index < Bookmarks.Count()) {
    TouchUsage(Bookmarks.Items[index].Usage);
    GoToEntry(Bookmarks.Items[index]);
  }
}

namespace {

// The file types of bookmark files: 数据 and 阅读书签.
constexpr uint32_t kBookmarkFileTypes = (1u << 15) | (1u << 18);

}  // namespace

void TIndexColumn::miSaveBookmarkClick() {
  std::string file = "TORVA.BMK";
  const std::string offered = file;
  // Cancel leaves the offered name as it was and returns no file type.
  const TFileFormatInfo* chosen = SelectSaveFile(platform::FromQString(Window.miSaveBookmark->statusTip()), kBookmarkFileTypes, file);
  // Either a returned file type or a changed name counts as consent; the offered name without a
  // type is taken as a cancel, and an empty name is never saved.
  if ((chosen || file != offered) && !file.empty()) SaveBookmarksFile(file);
}

void TIndexColumn::miReadBookmarkClick() {
  std::string file = "TORVA.BMK";
  const std::string offered = file;
  const TFileFormatInfo* chosen = SelectOpenFile(platform::FromQString(Window.miReadBookmark->statusTip()), kBookmarkFileTypes, file);
  // The menus are rebuilt only after the file has been read successfully.
  if ((chosen || file != offered) && !file.empty() && LoadBookmarksFile(file)) BuildBookmarkMenus();
}

// The history manager clears what the user chose and opens the entry picked in it; then every
// view of what changed is rebuilt.
void TIndexColumn::miHistoryClick() {
  // The sets are bit masks: 1 reading history, 2 search words, 4 bookmarks, 8 search results, 16
  // related words, 32 custom topics, 64 article notes. A clearSet of 5 therefore empties the
  // reading history and the bookmarks.
  uint32_t clearSet = 0, changedSet = 0;
  int category = -1, index = -1;
  if (!OnManageHistory) return;
  const bool ok = OnManageHistory(clearSet, changedSet, category, index);
  // When the manager returns false nothing is cleared or opened, but what it reports as changed is
  // still refreshed below.
  if (ok) {
    if (clearSet & 1u) {
      ReadingHistory.Items.clear();
      ReadingHistory.CurrentIndex = -1;
    }
    if (clearSet & 2u)
      for (int item = 0; item < RunningNumberItem; ++item) ItemWords[item].clear();
    if (clearSet & 4u) {
      Bookmarks.Items.clear();
      Bookmarks.CurrentIndex = -1;
    }
    if ((clearSet & 8u) && SearchResultTree) FreeTreeNodes(SearchResultTree->FirstChild);
    if (clearSet & 16u) RelatedWords.clear();
    if (clearSet & 32u) CustomTopics.Clear();
    if (clearSet & 64u) ArticleNotes.clear();
    // Whatever was cleared counts as changed too, so the rebuilding below needs to look at one set
    // only.
    changedSet |= clearSet;
    TBookmarkList* list = category == 0 ? &ReadingHistory : category == 2 ? &Bookmarks : nullptr;
    // Tested after the clearing, so an entry picked from a list that has just been emptied is
    // dropped instead of read.
    if (list && index >= 0 && index < list->Count()) {
      TouchUsage(list->Items[index].Usage);
      GoToEntry(list->Items[index]);
    }
  }
  if (changedSet & 1u) BuildHistoryMenus();
  if (changedSet & 4u) BuildBookmarkMenus();
  if (OnLibraryChanged) OnLibraryChanged(changedSet);
}

// ---- Stored searches that go away ----

void TIndexColumn::ForgetSearch(const TSearchList* search) {
  if (!search) return;
  if (ShownSearchList == search) ShownSearchList = nullptr;
  for (TKindView& view : Window.KindViews)
    if (view.Viewer) view.Viewer->ForgetSearch(search);
  // Reads the search through the index node, so this has to be called while that node still
  // exists. Node and rows are cleared together, so that no row of the removed search stays in the
  // list; the leaf methods take a null node as nothing to do.
  if (CurrentIndexNode && CurrentIndexNode->Search.get() == search) {
    CurrentIndexNode = nullptr;
    CurrentTreeNode = nullptr;
    Window.List->ListRows.Rows.clear();
    Window.List->ListRows.Count = 0;
    Window.List->ConfigureListGrid();
  }
}
