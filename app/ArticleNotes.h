#pragma once
// Notes (批注) on the items of any data group: the dialog that appends one to the item shown, the
// manager that browses them by data group, item kind and item, and the viewer of an annotation an
// article carries behind an in-text button.

#include "app/LibraryData.h"
#include "app/LibraryForms.h"

#include <QDialog>

#include <string>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TTORVAViewor;

// 1 when a note was appended to item itemNo of the kind in the group; 5 when OK was pressed with
// the new-note box untouched or empty; 2 when abandoned.
int AppendArticleNote(TArticleState kind, int32_t groupId, int32_t itemNo);
// The notes manager: 1 when it closed after a change, 5 without one, 2 through the close box.
// target.Index becomes -1.
int EditArticleNotes(THistoryTarget& target);
// Shows the content of article link linkNumber of the current data group headed by title; nothing
// when the reader cannot give it.
void ShowNoteViewer(const std::string& title, int32_t linkNumber);

// The description of a noted item in the current data group: its title, or else its date, page,
// article and running numbers one after the other.
std::string NotedItemDescription(TArticleState kind, int32_t itemNo);

class TfrmAppendNote : public QDialog {
  Q_OBJECT

 public:
  TfrmAppendNote(TArticleState kind, int32_t groupId, int32_t itemNo);
  QPlainTextEdit *memExisting, *memNewNote;
  QPushButton *btnOkay, *btnHelp, *btnCancel;
};

class TfrmEditNotes : public TLibraryDialog {
  Q_OBJECT

 public:
  TfrmEditNotes();
  QComboBox* cbDataGroups;
  QGroupBox* rgArticleState;
  QButtonGroup* KindOptions;
  QTableWidget *sgArticleList, *sgNoteList;
  QPlainTextEdit* memArticleNote;
  QPushButton *btnDelete, *btnClear, *btnImport, *btnSave, *btnClose;

  void FillGroups();
  void ShowItems();
  void ShowNotes();
  void ShowNoteText();
  void btnDeleteClick();
  void btnClearClick();
  void btnImportClick();
  void btnSaveClick();

 private:
  TArticleState ShownKind() const;
  int GroupIndex() const { return groupIndex_; }
  // After a removal: what is left of the group, the item and the dialog.
  void AfterRemoval(TNoteRemoval removal);
  int groupIndex_ = -1;
  int itemIndex_ = -1;
};

class TfrmNoteViewer : public QDialog {
  Q_OBJECT

 public:
  TfrmNoteViewer(const std::string& title, TSectionList& sections);
  TTORVAViewor* Viewer;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TSectionList& sections_;
  bool shown_ = false;
};
