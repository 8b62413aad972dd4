#pragma once
// The data-group chooser: the groups of the catalogue in a grid, each row marked or not, for the
// operations that cover some of them (a search, tagged source text, a web site, formatted text).

#include "foundation/CountedLists.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QGroupBox;
class QPushButton;
class QTableWidget;

class TfrmSelectGroup : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSelectGroup(QWidget* owner);

  QGroupBox* gbDataInfo;
  QTableWidget* sgDataInfo;
  QPushButton* btnSelect;
  QPushButton* btnUnSelect;
  QPushButton* btnOKay;
  QPushButton* btnHelp;
  QPushButton* btnCancel;

  // One row per group of the catalogue, in its order; the rows of the given ids marked.
  void Load(const TIntegerList& groupIds);
  // The ids of the marked rows in row order.
  TIntegerList MarkedIds() const;
  bool Marked(int row) const { return marks_[size_t(row)] != 0; }

  // A click on a cell: in the 选择 column it toggles the row's mark.
  void SelectCell(int row, int column);
  void btnSelectClick();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void ToggleRow(int row);
  void ShowButtons(int row);
  void FitColumns();

  TIntegerList ids_;
  std::vector<uint8_t> marks_;
};

// The chooser over the catalogue's groups with the given ids marked: 1 (OK) with groupIds replaced
// by the ids of the marked rows in grid order (ids not in the catalogue are gone), 2 (cancelled)
// with groupIds as they were.
int SelectDataGroups(TIntegerList& groupIds);
