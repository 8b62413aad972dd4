#pragma once
// The related-word editor: the user's related-word groups (RelatedWords) one per row of a grid,
// source word, related words and excluded words; rows added and deleted, a word list edited in the
// text editor by a double click, groups read from and saved to files.

#include "search/RelatedWordCells.h"

#include <QDialog>

#include <vector>

class QGroupBox;
class QPushButton;
class QTableWidget;

class TfrmEditRelated : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmEditRelated(QWidget* owner = nullptr);

  QGroupBox* gbRelatedWords;
  QTableWidget* sgRelatedWords;
  QWidget* pnlButtons;
  QPushButton *btnAppend, *btnDelete, *btnOKay, *btnCancel, *btnReadFromFile, *btnSaveToFile, *btnHelp;

  bool Changed = false;

  // One row per group of RelatedWords, or one empty row numbered 1 without any.
  void LoadGrid();
  // The grid's rows as typed.
  std::vector<TRelatedWordRow> GridRows() const;
  // Checks the rows in order: a faulty one is reported with Retry (that row made current, nothing
  // stored, False) or Ignore (the row dropped); then RelatedWords takes the rows. True when stored.
  bool StoreGrid();
  void btnAppendClick();
  void btnDeleteClick();
  // Edits the related (2) or excluded (3) words of a row in the text editor, one word a line.
  void EditWordCell(int row, int column);
  void ImportFile(const std::string& gbkFile);
  // Stores the grid, then writes RelatedWords into the file; False (reported) when either fails.
  bool ExportFile(const std::string& gbkFile);

  // OK: 5 without changes, else the grid stored first (the form stays open on Retry). Cancel after
  // changes asks first.
  void done(int result) override;
  void reject() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SetRow(int row, const TRelatedWordRow& cells);
  void NumberRows();
  QString enteredText_;
};

// Edits RelatedWords: 1 when the edited groups were stored, 5 after OK without a change, 2 when
// abandoned.
int EditRelatedWords();
