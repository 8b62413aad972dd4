#pragma once
// The editor of the simplified/traditional word pairs that every conversion to the traditional
// script uses. The grid is a working copy: the global list changes only when the grid is stored
// (OK after a change, or a save) or a file is imported, which takes effect at once.

#include "app/LibraryForms.h"

class QCloseEvent;

// 1 when OK stored a changed list, 5 when OK found nothing changed, 2 when abandoned.
int EditChineseWordList();

class TfrmEditChinList : public TLibraryDialog {
  Q_OBJECT

 public:
  TfrmEditChinList();
  QTableWidget* sgChineseList;
  QPushButton *btnAppend, *btnDelete, *btnImport, *btnSave, *btnOkay, *btnCancel;
  // The rows the grid counts as words: its row count, or 0 after its only row was deleted.
  int WordRows = 0;

  void FillGrid();
  void btnAppendClick();
  void btnDeleteClick();
  void btnOkayClick();
  void btnImportClick();
  void btnSaveClick();
  // Checks every row in order and, unless the user chose to fix one, replaces the global list with
  // the valid rows. True when it did.
  bool StoreGrid();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QString enteredText_;
};
