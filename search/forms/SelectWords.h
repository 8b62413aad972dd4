#pragma once
// The picker of earlier search words: it helps compose the condition text of one summary item from
// the words used before with that item, joined by a default operator.

#include "foundation/StructureTables.h"

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmSelectWords : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSelectWords(QWidget* owner);

  QLabel* lblUsedWords;
  QComboBox* cbUsedWords;
  QLabel* lblCondition;
  QLineEdit* edtConditions;
  QGroupBox* rgItemLogic;
  QPushButton* btnOKay;
  QPushButton* btnHelp;
  QPushButton* btnCancel;

  // Offers the operators that fit the item's type and lists its used words.
  void SetItem(TArticleState kind, int item);
  const std::vector<QRadioButton*>& Options() const { return options_; }
  int Columns() const { return columns_; }
  int SelectedOperator() const;
  // Adds the used word of entry `index` to the condition text unless the text has it already.
  void cbUsedWordsChange(int index);

 protected:
  void reject() override;

 private:
  QButtonGroup* group_;
  std::vector<QRadioButton*> options_;
  int columns_ = 4;
  TSummaryItemType itemType_ = sitText;
};

// Edits text, the condition of item for kind, from the item's used words: 1 on OK (text is then the
// edit's text as it stands), 2 cancelled with text as it was.
int SelectSearchWords(TArticleState kind, int item, std::string& text);
