#pragma once
// The operator chooser: which operator joins a chosen value to the one before it. The list and tree
// pickers open it from their operator button with the two values' texts, the current operator and
// the operators they offer.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmItemLogic : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmItemLogic(QWidget* owner);

  QLabel* lblItemName1;
  QLineEdit* edtItemName1;
  QLabel* lblItemName2;
  QLineEdit* edtItemName2;
  QGroupBox* rgLogicList;
  QPushButton* btnOKay;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

  // Shows the two names, one option per operator of `offered` (bit n: operator n) in index order,
  // and selects the option of `current` when it is offered.
  void Load(const std::string& name1, const std::string& name2, uint8_t current, uint8_t offered);

  // The options in index order, with the operator each stands for.
  const std::vector<QRadioButton*>& Options() const { return options_; }
  const std::vector<uint8_t>& OptionOperators() const { return operators_; }
  int Columns() const { return columns_; }
  int Rows() const;
  // The operator of the selected option; -1 when none is selected.
  int SelectedOperator() const;
  // Whether the selection differs from the one the dialog opened with.
  bool Changed() const;

 protected:
  void reject() override;

 private:
  void LayOut();

  QButtonGroup* group_;
  std::vector<QRadioButton*> options_;
  std::vector<uint8_t> operators_;
  int columns_ = 1;
  int initial_ = -1;
};

// The chooser over name1 and name2 (GBK): 1 when OK changed the selection (op is then the chosen
// operator), 5 when OK changed nothing, otherwise the dialog's result (2 cancelled) with op as it was.
int SelectItemLogic(const std::string& name1, const std::string& name2, uint8_t& op, uint8_t offered);
