#pragma once
// The data manager: every installed data group in a grid, added, uninstalled, switched on and off,
// reordered and renamed, its folder opened, and the three options of the date trees. It edits
// InstalledGroups in place and saves nothing: the caller saves the list after a result of 1.

#include "dataaccess/DataInfo.h"

#include <QDialog>

#include <array>
#include <string>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTableWidget;

// The grid's cells of one group (GBK, each with its leading blank): number, use, name, first date,
// last date, files, folder. The use cell says 是 for a group in use, and with `checked` only for one
// whose folder is also valid.
std::array<std::string, 7> DataGroupCells(int number, const TDataGroupInfo& group, bool checked);

// The question before uninstalling a group (GBK).
std::string UninstallQuestion(const TDataGroupInfo& group);

class TfrmDataManager : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmDataManager(QWidget* owner = nullptr);

  QGroupBox* gbDataInfo;
  QTableWidget* sgDataInfo;
  QPushButton *btnAppend, *btnMerge, *btnRemove, *btnEnable, *btnDisable, *btnMoveUp, *btnMoveDown, *btnRename,
      *btnBrowse, *btnHelp, *btnOKay, *btnCancel;
  QCheckBox *ckListGroupNames, *ckCheckDateCrossing, *ckDescendingYears;
  bool Changed = false;

  int SelectedGroup() const;
  void SelectGroup(int index);
  void btnAppendClick();
  void btnRemoveClick();
  void btnEnableClick();  // switches the selected group off, or on after checking its folder
  void MoveGroup(int step);
  void btnRenameClick();

  // OK: 1 after a change (the options copied into the list), else 5. Cancel: the list as it was, 2.
  void done(int result) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FillRow(int index, bool checked);
  void UpdateButtons();
  bool OptionsChanged() const;
  TDataGroupList saved_;
};

// Runs the data manager: 1 when the installed groups changed, 5 when nothing changed, 2 when the
// changes were abandoned.
int ShowDataManagerDialog();
