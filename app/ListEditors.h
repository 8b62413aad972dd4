#pragma once
// The editors of the personal library's lists: reading history, search-word groups, bookmarks,
// stored searches and custom topics. Each works in place on the global data (closing undoes
// nothing) and returns 1 when it closed after a change or with an entry chosen for opening, 5 when
// it closed without a change, 2 through the close box. Its only closing button, "&X关闭", is also
// its cancel button: Esc closes with 1 too.

#include "app/LibraryData.h"
#include "app/LibraryForms.h"

#include <functional>
#include <vector>

class QPushButton;
class QTableWidget;

int ViewReadingHistory(THistoryTarget& target);
int EditSearchWordGroups(THistoryTarget& target);
int EditBookmarks(THistoryTarget& target);
int EditSearchResults(THistoryTarget& target);
int EditCustomTopics(THistoryTarget& target);

// The item set of the index node a reading-history entry of group id 0 visited; installed by the
// reading window, which alone knows its nodes. None without it.
extern std::function<const TItemIndexList*(const TBookMark& entry)> HistoryNodeItems;

// The reading history and the bookmarks: a list of entries the user can open, delete and clear.
class TEntryListEditor : public TLibraryDialog {
  Q_OBJECT

 public:
  TEntryListEditor(const char* name, const char* caption, const char* group, TBookmarkList& list,
                   THistoryTarget& target);
  QTableWidget* Grid = nullptr;
  QPushButton *btnDelete = nullptr, *btnView = nullptr, *btnClear = nullptr, *btnClose = nullptr;
  void FillGrid();

 protected:
  void AddListButtons(const char* deleteHead, const char* deleteTail, const char* clearQuestion);
  virtual std::vector<std::string> RowCells(int index) const = 0;
  TBookmarkList& List;
  THistoryTarget& Target;
  void OpenSelected();
};

class TfrmViewHist : public TEntryListEditor {
  Q_OBJECT

 public:
  explicit TfrmViewHist(THistoryTarget& target);

 protected:
  std::vector<std::string> RowCells(int index) const override;
};

class TfrmEditMark : public TEntryListEditor {
  Q_OBJECT

 public:
  explicit TfrmEditMark(THistoryTarget& target);
  QPushButton *btnRename, *btnImport, *btnSave;
  void btnRenameClick();
  void btnImportClick();
  void btnSaveClick();

 protected:
  std::vector<std::string> RowCells(int index) const override;
};

class TfrmWordsViewer : public TLibraryDialog {
  Q_OBJECT

 public:
  TfrmWordsViewer();
  QTableWidget *sgItems, *sgWords;
  QPushButton *btnDelete, *btnClear, *btnClose;
  void SelectItem(int row);
  void btnDeleteClick();
  void btnClearClick();
  // Puts the words still shown back into the shown item's history when they changed.
  void WriteBack();

 private:
  void ShowWords();
  int shownRow_ = -1;  // the summary-item row shown, -1 none
  int shownGridRow_ = -1;
  bool pending_ = false;
  TGYItemWords shown_;
};

class TfrmEditResult : public TLibraryDialog {
  Q_OBJECT

 public:
  TfrmEditResult();
  QTableWidget* sgResultList;
  QPushButton *btnDelete, *btnClear, *btnImport, *btnSave, *btnMoveUp, *btnMoveDown, *btnClose;
  void btnDeleteClick();
  void btnClearClick();
  void btnImportClick();
  void btnSaveClick();
  void MoveSelected(int step);

 private:
  void FillRow(int row);
  void UpdateMoveButtons();
  std::vector<TIndexTreeNode*> nodes_;
};

class TfrmEditCustom : public TLibraryDialog {
  Q_OBJECT

 public:
  TfrmEditCustom();
  QTableWidget* sgCustomList;
  QPushButton *btnRename, *btnDelete, *btnClear, *btnImport, *btnSave, *btnClose;
  void FillGrid();
  void btnRenameClick();
  void btnDeleteClick();
  void btnImportClick();
  void btnSaveClick();
};
