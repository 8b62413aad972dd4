#pragma once
// The dialog that shows the program's message boxes (foundation/MsgDlg.h), built at run time for
// each box. InstallMessageDialog makes it the boxes' presenter; the program calls it at start-up.

#include <QDialog>

#include <map>
#include <memory>
#include <string>

#include "foundation/MsgDlg.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmMessageDialog : public QDialog {
  Q_OBJECT

public:
  explicit TfrmMessageDialog(QWidget* owner = nullptr);

  QLabel* lblMessage = nullptr;
  QLabel* imgIcon = nullptr;          // none for mtCustom
  QLineEdit* edtInput = nullptr;      // input boxes only
  std::map<TMessageButtons, QPushButton*> Buttons;  // dbYes, dbNo, ... by their bit
  QPushButton* DefaultButton = nullptr;
  QPushButton* CancelButton = nullptr;
  int HelpContext = 0;

  void reject() override;  // closing the window otherwise gives mrCancel

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void FormShow();
  bool textsConverted_ = false;
};

// Builds the dialog: text, kind's caption and icon, the buttons in a centred row, an edit control
// when `withEdit`, laid out in dialog units of the average character size, fixed in size and
// centred on the screen.
std::unique_ptr<TfrmMessageDialog> CreateMessageBox(const std::string& text, TMessageKind kind,
                                                    TMessageButtons buttons, bool withEdit);

// The average width of the letters "A" to "Z" and "a" to "z" in a font, and its line height.
QSize GetAverageCharSize(const QFont& font);

// Shows a box in the dialog, modally, and returns the pressed button's result. Message boxes beep
// first; input boxes make no sound and take the edited text into box.Value on OK.
int ShowMessageDialog(TMessageBoxRecord& box);

// Makes the dialog the presenter of every box that no responder answers.
void InstallMessageDialog();
