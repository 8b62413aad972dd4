#pragma once
// The dialog in which the user edits the settings of a new data group (production/GroupProperties.h).

#include <QDialog>

#include <string>

#include "production/GroupProperties.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Shows TfrmGroupProp filled from properties; on OK (result 1) the edited values are copied back.
// Returns the dialog's result (1 OK, 2 Cancel).
int EditGroupProperties(TGroupProperties& properties);

// The dialog "新数据组属性".
class TfrmGroupProp : public QDialog {
  Q_OBJECT

public:
  explicit TfrmGroupProp(QWidget* owner);

  void SetProperties(const TGroupProperties& properties);
  // The edited values; the record's other fields are not touched.
  void GetProperties(TGroupProperties& properties) const;

  QLabel* lblFileSize;
  QLineEdit* edtFileSize;  // "!9999 兆字节": up to four digits of megabytes
  QLabel* lblDataMinor;
  QComboBox* cbDataMinor;  // minor versions 13 down to 0
  QCheckBox* ckCompress;
  QCheckBox* ckDictionary;
  QPushButton* btnOKay;
  QPushButton* btnCancel;
  QPushButton* btnHelp;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void edtFileSizeEnter();
  void edtFileSizeExit();
  void ckDictionaryClick();
  void btnHelpClick();

  std::string EnteredText;  // the edit's text when it took the focus
};
