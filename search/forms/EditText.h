#pragma once
// The plain-text editor: one text edited full screen with undo, the clipboard, find, replace and
// find-next, reading a text file in (added or in place of the text), word wrap and a display font.
// The caret's line and column show as the text area's hint.

#include "search/TextFind.h"

#include <QDialog>

#include <string>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The find dialog, and with a replacement box the replace dialog: modeless, over the editor.
class TFindTextDialog : public QDialog {
  Q_OBJECT

 public:
  TFindTextDialog(QWidget* owner, bool replacing);

  QLineEdit* edtFindText;
  QLineEdit* edtReplaceText = nullptr;  // the find dialog has none
  QCheckBox* chkMatchCase;
  QCheckBox* chkWholeWord;
  QRadioButton* rbUp;
  QRadioButton* rbDown;
  QPushButton* btnFindNext;
  QPushButton* btnReplace = nullptr;
  QPushButton* btnReplaceAll = nullptr;

  TFindRequest Request() const;
  // Down alone: forwards, any case, anywhere.
  void ResetOptions();

 signals:
  void Find();
  void Replace(bool all);
};

class TfrmEditText : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmEditText(QWidget* owner = nullptr);

  QMenuBar* mnuMain;
  QPlainTextEdit* memText;
  QAction *miAppend, *miOverlay, *miClear, *miOKay, *miCancel;
  QAction *miUndo, *miSelectAll, *miCut, *miCopy, *miPaste, *miDelete, *miWordWrap, *miSetFont;
  QAction *miFindText, *miReplace, *miSearchAgain, *miHelpTopic;
  TFindTextDialog* fdFindText;
  TFindTextDialog* rdReplace;

  // Caption, hint and text; the undo history and the modified flag start empty.
  void Start(const QString& caption, const QString& text);
  // "第%d行第%d列" for the caret, as the text area's hint.
  void ShowCaretPosition();
  void SetWordWrap(bool wrap);
  // The next match of the dialog's find text selected and shown; False when there is none.
  bool FindNext(const TFindTextDialog& dialog);
  void ReplaceText(bool all);
  // Reads a text file's lines after the text (append) or in its place.
  bool ReadTextFile(const std::string& gbkFile, bool append);

  void fdFindTextFind(const TFindTextDialog& dialog);
  void miFindTextClick(TFindTextDialog& dialog);

  // Abandoning an edited text asks first; No keeps the editor open.
  void done(int result) override;
  void reject() override;

 private:
  void CreateMenus();
  void miReadFromClick(bool append);
  void miClearClick();
  void miSetFontClick();
  void ReportNotFound(const TFindTextDialog& dialog);
};

// Edits `gbkText` (lines ending CRLF) under `gbkCaption`; on 1 (OK) the text takes what was edited,
// its lines ending CRLF. Returns the modal result: 1 OK, 2 abandoned.
int ShowTextEditor(const std::string& gbkCaption, std::string& gbkText);
