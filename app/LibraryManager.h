#pragma once
// The history manager: one small window over the seven categories of the personal library, with
// how many entries each holds, marks for the categories to clear, and the editor of each.

#include "app/LibraryData.h"

#include <QDialog>

#include <array>
#include <functional>
#include <string>

class QPushButton;
class QTableWidget;

// One category of the manager.
struct THistoryItemProperty {
  std::string Name;  // GBK
  uint8_t Clear = 0;
  uint8_t Bit = 0;
  std::function<int()> Count;
  std::function<int(THistoryTarget&)> Editor;
};
using THistoryItemPropList = std::array<THistoryItemProperty, HistoryCategoryCount>;

// The seven categories in grid order, with their counts and editors.
THistoryItemPropList HistoryCategories();

class TfrmHistoryManager : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmHistoryManager(THistoryTarget& target);
  QTableWidget* sgHistoryItems;
  QPushButton *btnClear, *btnView, *btnOkay, *btnHelp, *btnCancel;
  THistoryItemPropList Items;
  THistorySet Changed = 0;

  void SelectCell(int row, int column);
  void btnClearClick();
  void btnViewClick();
  THistorySet ClearMarks() const;

 private:
  void WriteCountCell(int index);
  void WriteClearCell(int index);
  int SelectedIndex() const;
  THistoryTarget& target_;
};

// Shows the manager. changedSet receives the categories whose editor returned 1 while it was open
// (whatever the manager's result); clearSet, only when it closed with 1, the categories marked for
// clearing; target the entry chosen for opening (Index -1 none). 1: OK or an entry chosen; 2:
// abandoned.
int ManageHistory(THistorySet& clearSet, THistorySet& changedSet, THistoryTarget& target);
