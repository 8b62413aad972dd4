#pragma once
// The index column's behaviour: the date, column and result trees and what a node change does, the
// listed kind, item leaves in the tree, the four step commands, the reading history and the
// bookmarks. Its trees and tabs are the window's controls, built with the window; the steps,
// history and bookmark commands are the window's menu items and buttons, which the column drives.

#include "foundation/ParamFiles.h"
#include "foundation/StructureTables.h"
#include "foundation/StructureTrees.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TfrmMain;
struct TKindView;

class TIndexColumn : public QObject {
  Q_OBJECT

 public:
  explicit TIndexColumn(TfrmMain& window);

  // Roles of an item leaf (its list row) and of a contents anchor (its scroll position).
  static constexpr int ListRowRole = Qt::UserRole + 3;
  static constexpr int LeafBatch = 40;  // tree-leaf mode adds item leaves this many at a time
  static constexpr int AnchorRole = Qt::UserRole + 4;

  // The kind of the date trees shown, the node listed and its catalogue node, and the search whose
  // items are read.
  TArticleState SearchState = asArticle;
  QTreeWidgetItem* CurrentTreeNode = nullptr;
  TIndexTreeNode* CurrentIndexNode = nullptr;
  const TSearchList* ShownSearchList = nullptr;
  // Set while the window builds the list: node changes then wait.
  bool BuildingList = false;
  // Step targets: list rows, -1 none.
  int FirstStep = -1, PrevStep = -1, NextStep = -1, LastStep = -1;

  // The trees' signals, the kind menus, the steps, history and bookmark commands.
  void ConnectNavigation();

  // ---- Trees and the listed kind ----
  TArticleState CurrentKind() const;
  QTreeWidget* ActiveTree() const;
  int TreeNodeType(const QTreeWidgetItem* node) const;
  void tvTreeNodeChanging(QTreeWidget* tree, QTreeWidgetItem* node);
  void tvTreeNodeChange(QTreeWidget* tree, QTreeWidgetItem* node);
  void tvTreeViewCustomDrawItem(QTreeWidget* tree, QTreeWidgetItem* node);
  void tvTreeMouseMove(QTreeWidget* tree, QTreeWidgetItem* node);
  void SetSearchState(TArticleState kind);
  void SwitchKind(TArticleState kind);
  void pcTreeListChange();
  void miDateIndexClick(int kind);
  void miBrowseClick(int page);

  // ---- Item leaves ----
  void DropItemLeaves();
  void LeaveTreeNode();
  // Adds leaves for rows from firstRow on that have none yet, at most count (0: no limit), as the
  // last children of node or, with asChildren false, before node.
  void FillTreeWithItems(QTreeWidgetItem* node, int firstRow, int count, bool asChildren);
  // The leaves under the current tree node (its parent when it is a leaf).
  QTreeWidgetItem* LeafParent() const;
  void SelectRowLeaf(int row);
  // Tree-leaf mode: the current index node gets leaves down to the kind's list row, which is selected.
  void SelectListRowLeaf(TKindView& view);

  // ---- Steps ----
  bool UpdateArticleSteps();
  void StepToItem(int row);
  void btnFirstArticleClick();
  void btnPrevArticleClick();
  void btnNextArticleClick();
  void btnLastArticleClick();
  void UpdateStepCaptions();
  bool ReaderPageActive() const;

  // ---- Reading history and bookmarks ----
  void AddHistoryEntry();
  void BuildHistoryMenus();
  void HistoryMenuItemClick(QAction* item);
  void miForwardClick();
  void miBackwardClick();
  bool GoToEntry(TBookMark& entry);
  // A list entry of the history names its tree node by a number that only the window that made it
  // knows; in any other window the entry leads nowhere.
  QTreeWidgetItem* HistoryNode(const TBookMark& entry) const;
  std::map<int32_t, QTreeWidgetItem*> HistoryNodes;
  void miSetBookmarkClick();
  void BuildBookmarkMenus();
  void BookmarkMenuItemClick(QAction* item);
  void miHistoryClick();
  void miEditBookmarkClick();
  void miSaveBookmarkClick();
  void miReadBookmarkClick();
  // The dialogs of the history manager and the bookmark editor; installed by the units that build
  // them. ManageHistory returns the categories to clear, the categories changed, and the category
  // and index of an entry to open (-1 none); EditBookmarks the index of a bookmark to open.
  std::function<bool(uint32_t& clearSet, uint32_t& changedSet, int& category, int& index)> OnManageHistory;
  std::function<bool(int& index)> OnEditBookmarks;
  // After the history manager: what the window shows of the categories changed is rebuilt.
  std::function<void(uint32_t changedSet)> OnLibraryChanged;

  // A stored search is being freed: nothing of the window may keep pointing at it.
  void ForgetSearch(const TSearchList* search);

 private:
  TfrmMain& Window;
  QAction* AddEntryMenuItem(QMenu* menu, int index, Qt::KeyboardModifiers shift, const TBookMark& entry);
};
