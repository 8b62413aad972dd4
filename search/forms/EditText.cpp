/*
 * Shows a text in a full-window editor with menus, searching, replacing and reading from files,
 * and gives it back when the user confirms. ShowTextEditor converts the GBK text on the way in and
 * out and runs the form. The two modeless dialogs only emit signals; the form answers them by
 * reading the dialog's fields and moving the selection in memText, which is thus both the result
 * of one search and the starting point of the next. Every way of closing goes through done, which
 * guards unsaved changes by the document's modified flag.
 */
#include "search/forms/EditText.h"

#include "dataaccess/forms/FileDialogs.h"
#include "foundation/Chinese.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/ChooseFont.h"
#include "render/HelpTopics.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

using platform::FormText;

using platform::FromQString;
using platform::Gbk;
using platform::ToQString;

namespace {

// Used as a bit number: miReadFromClick passes 1 << 11 = 2048 to the file dialog as its set of
// formats.
constexpr int kTextFileFormat = 11;  // 文本

}  // namespace

// ---- The find and replace dialogs ---------------------------------------------------------------

TFindTextDialog::TFindTextDialog(QWidget* owner, bool replacing) : QDialog(owner) {
  setWindowTitle(FormText(replacing ? "替换" : "查找"));
  // Modeless, so the user can go on editing between two searches while the dialog stays open.
  setModal(false);
  auto* grid = new QGridLayout(this);
  edtFindText = new QLineEdit(this);
  grid->addWidget(new QLabel(FormText("查找内容："), this), 0, 0);
  grid->addWidget(edtFindText, 0, 1);
  if (replacing) {
    edtReplaceText = new QLineEdit(this);
    grid->addWidget(new QLabel(FormText("替换为："), this), 1, 0);
    grid->addWidget(edtReplaceText, 1, 1);
  }
  chkWholeWord = new QCheckBox(FormText("全字匹配"), this);
  chkMatchCase = new QCheckBox(FormText("区分大小写"), this);
  auto* direction = new QGroupBox(FormText("方向"), this);
  auto* directionRow = new QHBoxLayout(direction);
  rbUp = new QRadioButton(FormText("向上"), direction);
  rbDown = new QRadioButton(FormText("向下"), direction);
  directionRow->addWidget(rbUp);
  directionRow->addWidget(rbDown);
  grid->addWidget(chkWholeWord, 2, 0, 1, 2);
  grid->addWidget(chkMatchCase, 3, 0, 1, 2);
  if (!replacing) grid->addWidget(direction, 4, 0, 1, 2);
  auto* buttons = new QVBoxLayout;
  btnFindNext = new QPushButton(FormText("查找下一个"), this);
  // Return in the input field then starts the search.
  btnFindNext->setDefault(true);
  buttons->addWidget(btnFindNext);
  connect(btnFindNext, &QPushButton::clicked, this, &TFindTextDialog::Find);
  if (replacing) {
    btnReplace = new QPushButton(FormText("替换"), this);
    btnReplaceAll = new QPushButton(FormText("全部替换"), this);
    buttons->addWidget(btnReplace);
    buttons->addWidget(btnReplaceAll);
    // The argument tells the form's ReplaceText whether to handle one place (false) or the whole
    // text (true).
    connect(btnReplace, &QPushButton::clicked, this, [this] { emit Replace(false); });
    connect(btnReplaceAll, &QPushButton::clicked, this, [this] { emit Replace(true); });
  }
  auto* cancel = new QPushButton(FormText("取消"), this);
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);
  buttons->addWidget(cancel);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 2, 5, 1);
  ResetOptions();
}

TFindRequest TFindTextDialog::Request() const {
  // The values follow the field order of TFindRequest: down, match case, whole word. All three are
  // bools, so the compiler would not notice two of them swapped.
  return {rbDown->isChecked(), chkMatchCase->isChecked(), chkWholeWord->isChecked()};
}

void TFindTextDialog::ResetOptions() {
  // Checking this button also unchecks rbUp, as radio buttons of one parent exclude each other.
  rbDown->setChecked(true);
  chkMatchCase->setChecked(false);
  chkWholeWord->setChecked(false);
}

// ---- The editor ---------------------------------------------------------------------------------

TfrmEditText::TfrmEditText(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmEditText"));
  setWindowTitle(FormText("编辑文本信息"));
  memText = new QPlainTextEdit(this);
  memText->setObjectName(QStringLiteral("memText"));
  mnuMain = new QMenuBar(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setMenuBar(mnuMain);
  layout->addWidget(memText);
  fdFindText = new TFindTextDialog(this, false);
  rdReplace = new TFindTextDialog(this, true);
  // Must run before SetWordWrap and the connections below, which use the actions it creates.
  CreateMenus();
  SetWordWrap(false);
  // undoAvailable is emitted only when the state changes, so the initial state has to be set by
  // hand.
  miUndo->setEnabled(false);
  connect(memText, &QPlainTextEdit::textChanged, this, [this] { ShowCaretPosition(); });
  connect(memText, &QPlainTextEdit::undoAvailable, miUndo, &QAction::setEnabled);
  connect(memText, &QPlainTextEdit::cursorPositionChanged, this, [this] { ShowCaretPosition(); });
  // The signal does not say which dialog sent it, so each connection passes its own; text and
  // options are then read from the right one.
  connect(fdFindText, &TFindTextDialog::Find, this, [this] { fdFindTextFind(*fdFindText); });
  connect(rdReplace, &TFindTextDialog::Find, this, [this] { fdFindTextFind(*rdReplace); });
  connect(rdReplace, &TFindTextDialog::Replace, this, &TfrmEditText::ReplaceText);
  setWindowState(Qt::WindowMaximized);
}

void TfrmEditText::CreateMenus() {
  // Makes a menu entry with its shortcut and connects it to handler; the action belongs to the
  // menu, and the caller keeps the pointer only to change the entry later.
  auto add = [this](QMenu* menu, const char* caption, const QKeySequence& key, auto handler) {
    QAction* action = menu->addAction(FormText(caption));
    action->setShortcut(key);
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  QMenu* file = mnuMain->addMenu(FormText("&F文件"));
  miAppend = add(file, "&A添加", Qt::Key_F3, [this] { miReadFromClick(true); });
  miOverlay = add(file, "&R覆盖", Qt::Key_F4, [this] { miReadFromClick(false); });
  miClear = add(file, "&L清除", Qt::Key_F2, [this] { miClearClick(); });
  file->addSeparator();
  miOKay = add(file, "&O确认", QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { done(1); });
  miCancel = add(file, "&C放弃", Qt::Key_Escape, [this] { done(2); });
  QMenu* edit = mnuMain->addMenu(FormText("&E编辑"));
  miUndo = add(edit, "&U撤消", QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { memText->undo(); });
  edit->addSeparator();
  miSelectAll = add(edit, "&A全选", QKeySequence(Qt::CTRL | Qt::Key_A), [this] { memText->selectAll(); });
  miCut = add(edit, "&X剪切", QKeySequence(Qt::CTRL | Qt::Key_X), [this] { memText->cut(); });
  miCopy = add(edit, "&C复制", QKeySequence(Qt::CTRL | Qt::Key_C), [this] { memText->copy(); });
  miPaste = add(edit, "&P粘贴", QKeySequence(Qt::CTRL | Qt::Key_V), [this] { memText->paste(); });
  miDelete = add(edit, "&D删除", Qt::Key_Delete, [this] { memText->textCursor().removeSelectedText(); });
  edit->addSeparator();
  miWordWrap = add(edit, "&W自动换行", Qt::Key_F5, [this] { SetWordWrap(!miWordWrap->isChecked()); });
  miWordWrap->setCheckable(true);
  miSetFont = add(edit, "&F字体", QKeySequence(Qt::ALT | Qt::Key_F), [this] { miSetFontClick(); });
  QMenu* find = mnuMain->addMenu(FormText("&S查询"));
  miFindText = add(find, "&F查找", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { miFindTextClick(*fdFindText); });
  miReplace = add(find, "&R替换", QKeySequence(Qt::CTRL | Qt::Key_H), [this] { miFindTextClick(*rdReplace); });
  // Repeats with the text and options of the find dialog, whether it is open or not, and not with
  // those of the replace dialog. With no text entered yet it does nothing, not even report.
  miSearchAgain = add(find, "&N下一个", QKeySequence(Qt::CTRL | Qt::Key_L), [this] {
    if (!fdFindText->edtFindText->text().isEmpty()) fdFindTextFind(*fdFindText);
  });
  QMenu* help = mnuMain->addMenu(FormText("&H帮助"));
  miHelpTopic = add(help, "&T主题", Qt::Key_F1, [] { ShowHelpTopic(THelpTopic::FullScreenEdit); });
  help->menuAction()->setVisible(HelpUsable());
}

void TfrmEditText::Start(const QString& caption, const QString& text) {
  setWindowTitle(caption);
  setToolTip(caption);
  memText->setPlainText(text);  // also clears the undo history
  // From here on the flag means changes by the user; done asks for confirmation only when it is
  // set.
  memText->document()->setModified(false);
  ShowCaretPosition();
}

void TfrmEditText::ShowCaretPosition() {
  const QTextCursor caret = memText->textCursor();
  // Qt counts both from 0, the hint from 1: a caret at the start of the third paragraph shows
  // 第3行第1列. A wrapped paragraph still counts as one line.
  const std::string hint = "第" + std::to_string(caret.blockNumber() + 1) + "行第" +
                           std::to_string(caret.positionInBlock() + 1) + "列";
  memText->setToolTip(ShownInScript(Gbk(hint.c_str())));
}

void TfrmEditText::SetWordWrap(bool wrap) {
  memText->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  miWordWrap->setChecked(wrap);
  // Wrapped lines fit the window's width, so the bar would have nothing to scroll.
  memText->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

// Selects the next match and returns true; without one it returns false and leaves caret and
// selection alone. It shows no message, so that ReplaceText can use it as a loop condition.
bool TfrmEditText::FindNext(const TFindTextDialog& dialog) {
  const QString find = dialog.edtFindText->text();
  const QString text = memText->toPlainText();
  if (find.isEmpty() || text.isEmpty()) return false;
  QTextCursor cursor = memText->textCursor();
  const int start = cursor.selectionStart();
  const int length = cursor.selectionEnd() - start;
  // Cursor positions count from 0, the search's from 1, with 0 for no match. A selection from 4 to
  // 7 is passed as start 5 and length 3; a result of 10 for a three-character text selects 9 to
  // 12.
  const int found = SearchTextBuffer(text, start + 1, length, find, dialog.Request());
  if (found == 0) return false;
  cursor.setPosition(found - 1);
  // KeepAnchor extends the selection from the match's start to its end and leaves the caret behind
  // it.
  cursor.setPosition(found - 1 + static_cast<int>(find.size()), QTextCursor::KeepAnchor);
  memText->setTextCursor(cursor);
  memText->ensureCursorVisible();
  return true;
}

void TfrmEditText::ReportNotFound(const TFindTextDialog& dialog) {
  ShowInfoBox(ConvertText(Gbk("没有找到：") + FromQString(dialog.edtFindText->text()), csSimplified));
}

void TfrmEditText::fdFindTextFind(const TFindTextDialog& dialog) {
  if (!FindNext(dialog)) ReportNotFound(dialog);
}

// Opens either dialog with the selected text as the text to find, or with its previous text when
// nothing is selected. The options go back to their defaults on each call.
void TfrmEditText::miFindTextClick(TFindTextDialog& dialog) {
  QTextCursor cursor = memText->textCursor();
  if (cursor.hasSelection()) dialog.edtFindText->setText(cursor.selectedText());
  dialog.ResetOptions();
  // Only the selection goes, the caret stays where it was; the first search then starts there with
  // length 0.
  cursor.clearSelection();
  memText->setTextCursor(cursor);
  dialog.show();
  dialog.raise();
}

// Replacing one place works in two steps: with nothing selected the call only finds and selects a
// match, and the next call replaces that selection and moves on to the following match. Replacing
// all ends without a message, even when nothing was found.
void TfrmEditText::ReplaceText(bool all) {
  const QString replacement = rdReplace->edtReplaceText->text();
  if (all) {
    // Each replacement leaves the caret after it, so the scan moves on and ends.
    memText->moveCursor(QTextCursor::Start);
    while (FindNext(*rdReplace)) memText->textCursor().insertText(replacement);
    memText->moveCursor(QTextCursor::Start);
    return;
  }
  if (memText->textCursor().hasSelection()) memText->textCursor().insertText(replacement);
  if (!FindNext(*rdReplace)) ReportNotFound(*rdReplace);
}

// False, with the text untouched, when the file cannot be opened. Appending to an empty text takes
// the same path as overwriting.
bool TfrmEditText::ReadTextFile(const std::string& gbkFile, bool append) {
  QFile file(QString::fromStdString(platform::GbkPathToLocal(gbkFile)));
  if (!file.open(QIODevice::ReadOnly)) return false;
  QString lines = ToQString(file.readAll().toStdString());
  // Within the editor a line break is a single \n, which the endsWith test below relies on.
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (append && !memText->toPlainText().isEmpty()) {
    // textCursor returns a copy, so moving it to the end does not disturb the user's selection,
    // and nothing selected is overwritten by the insertion.
    QTextCursor end = memText->textCursor();
    end.movePosition(QTextCursor::End);
    // Starts the file on a line of its own: "abc" and "def" become "abc\ndef", while "abc\n"
    // already ends its line and gets no second break.
    end.insertText((memText->toPlainText().endsWith('\n') ? QString() : QStringLiteral("\n")) + lines);
  } else {
    memText->selectAll();
    memText->textCursor().insertText(lines);  // kept in the undo history
  }
  memText->moveCursor(QTextCursor::Start);
  ShowCaretPosition();
  return true;
}

void TfrmEditText::miReadFromClick(bool append) {
  std::string file;
  // The conditions run in order: a cancelled file dialog ends the chain silently, and only a
  // chosen file that cannot be read brings the message.
  if (SelectOpenFile(Gbk("读入文本文件"), uint32_t{1} << kTextFileFormat, file) && !file.empty() &&
      !ReadTextFile(file, append))
    ShowMessageBox(Gbk("不能读取文件“") + file + Gbk("”。"), mtError, mbOK);
  memText->setFocus();
}

void TfrmEditText::miClearClick() {
  if (ShowMessageBox(Gbk("您确信要删除当前编辑窗口内的所有内容吗？"), mtConfirmation, mbYes | mbNo) != mrYes) return;
  memText->selectAll();
  // Removing through a cursor keeps the deletion in the undo history, which QPlainTextEdit's clear
  // would empty.
  memText->textCursor().removeSelectedText();
}

void TfrmEditText::miSetFontClick() {
  TFontRecord record{};
  // The dialog starts from the font and colour now in use. A QFont carries no colour, so that
  // travels beside it and is read from and written to the palette.
  AssignRecordFromFont(record, TColoredFont{memText->font(), memText->palette().color(QPalette::Text)});
  if (SelectFont(Gbk("文本编辑器显示字体"), true, record) != 1) return;
  TColoredFont font;
  AssignFontFromRecord(font, record, false, 1);
  memText->setFont(font.Font);
  QPalette palette = memText->palette();
  palette.setColor(QPalette::Text, font.Color);
  memText->setPalette(palette);
}

// Reached by confirming, by cancelling and, through reject, by closing the window. Any answer but
// yes returns before QDialog::done, so the editor stays open with its text and its event loop goes
// on.
void TfrmEditText::done(int result) {
  if (result != 1 && memText->document()->isModified()) {
    const int answer = ShowMessageBox(Gbk("您确信要放弃本次修改吗？"), mtConfirmation, mbYes | mbNo | mbHelp);
    if (answer != mrYes) return;
  }
  // The search dialogs are windows of their own and would not close merely because the editor is
  // finished.
  fdFindText->close();
  rdReplace->close();
  QDialog::done(result);
}

void TfrmEditText::reject() { done(2); }

// Runs the editor modally and returns 1 when confirmed, 2 when given up; gbkText changes only with
// 1. Line breaks go in as \n and come out as \r\n, so a lone \n in the given text also comes back
// as \r\n, even if nothing was edited.
int ShowTextEditor(const std::string& gbkCaption, std::string& gbkText) {
  TfrmEditText form;
  form.Start(ShownInScript(gbkCaption), ToQString(gbkText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  const int result = form.exec();
  if (result == 1) gbkText = FromQString(form.memText->toPlainText().replace('\n', QStringLiteral("\r\n")));
  return result;
}
