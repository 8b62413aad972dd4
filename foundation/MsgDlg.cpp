/*
 * Turns requests for message and input boxes into records and passes them to whichever function is
 * installed to answer them. Present asks the responder first, then the presenter, and otherwise
 * logs the text and answers with cancel. The installed functions are shared by the whole process
 * and kept without locking. The remaining functions look up buttons, results and captions.
 */
#include "foundation/MsgDlg.h"

#include <QGuiApplication>
#include <QtDebug>

#include "platform/GbkText.h"

using platform::Gbk;

namespace {

const TMessageButtonInfo kButtons[] = {
    {mbYes, "&Y是", "dbYes", mrYes},
    {mbNo, "&N否", "dbNo", mrNo},
    {mbOK, "&O确定", "dbOK", mrOk},
    {mbCancel, "&C放弃", "dbCancel", mrCancel},
    {mbAbort, "&A终止", "dbAbort", mrAbort},
    {mbRetry, "&R重试", "dbRetry", mrRetry},
    {mbIgnore, "&I忽略", "dbIgnore", mrIgnore},
    {mbAll, "&L所有", "dbAll", mrAll},
    {mbNoToAll, "&T全否", "dbNoToAll", mrNoToAll},
    {mbYesToAll, "&S全是", "dbYesToAll", mrYesToAll},
    {mbHelp, "&H帮助", "dbHelp", mrNone},
};

// A local static is built on first use, so a responder can be installed even while other static
// objects are still being initialised.
TMessageResponder& Responder() {
  static TMessageResponder responder;
  return responder;
}

TMessageResponder& Presenter() {
  static TMessageResponder presenter;
  return presenter;
}

std::function<void(int)>& HelpHandler() {
  static std::function<void(int)> handler;
  return handler;
}

// A box that nobody can see still leaves its text where a developer or a log finds it.
int AnswerUnseen(const TMessageBoxRecord& box) {
  qWarning().noquote() << platform::ToQString(box.Caption) + QStringLiteral(": ") +
                              platform::ToQString(box.Text);
  return mrCancel;
}

int Present(TMessageBoxRecord& box) {
  // The box is passed by reference, which is how an edited Value gets back to ShowInputBox. The
  // result is returned unchecked.
  if (Responder()) return Responder()(box);
  if (Presenter()) return Presenter()(box);
  return AnswerUnseen(box);
}

}  // namespace

std::span<const TMessageButtonInfo> MessageButtonTable() { return kButtons; }

TMessageButtons DefaultMessageButton(TMessageButtons buttons) {
  // The list order is the priority, not the bit order: a set of Yes and OK gives OK, although Yes
  // has the lower bit.
  for (TMessageButtons b : {mbOK, mbYes, mbRetry})
    if (buttons & b) return b;
  return 0;
}

TMessageButtons CancelMessageButton(TMessageButtons buttons) {
  // OK comes last so that Esc still works in a box whose only button is OK.
  for (TMessageButtons b : {mbCancel, mbNo, mbOK})
    if (buttons & b) return b;
  return 0;
}

int MessageButtonResult(TMessageButtons button) {
  // Rows are matched against the whole value, so a combination such as mbYes | mbNo (3) finds none
  // and gives mrNone.
  for (const auto& row : kButtons)
    if (row.Bit == button) return row.Result;
  return mrNone;
}

std::string MessageKindCaption(TMessageKind kind) {
  switch (kind) {
    case mtWarning: return Gbk("警告信息");
    case mtError: return Gbk("错误信息");
    case mtInformation: return Gbk("提示信息");
    case mtConfirmation: return Gbk("确认信息");
    default: return platform::FromQString(QGuiApplication::applicationDisplayName());
  }
}

// ---- The boxes ----

int ShowMessageBox(const std::string& text, TMessageKind kind, TMessageButtons buttons,
                   int helpContext) {
  TMessageBoxRecord box{text, kind, buttons, MessageKindCaption(kind), helpContext, false, {}, {}};
  return Present(box);
}

void ShowInfoBox(const std::string& text) { ShowMessageBox(text, mtCustom, mbOK, 0); }

int ShowInputBox(const std::string& caption, const std::string& prompt, std::string& value,
                 const std::string& editMask) {
  TMessageBoxRecord box{prompt, mtCustom, mbOK | mbCancel, caption, 0, true, value, editMask};
  const int result = Present(box);
  // Editing happens on the record's copy, so any result other than OK leaves the caller's value
  // alone.
  if (result == mrOk) value = box.Value;
  return result;
}

TMessageResponder SetMessageResponder(TMessageResponder responder) {
  // The old function is moved out before the new one goes in, so the caller can put it back later.
  // A moved-from std::function has no defined content, but the next line overwrites it.
  TMessageResponder previous = std::move(Responder());
  Responder() = std::move(responder);
  return previous;
}

TMessageResponder SetMessagePresenter(TMessageResponder presenter) {
  TMessageResponder previous = std::move(Presenter());
  Presenter() = std::move(presenter);
  return previous;
}

void SetMessageHelpHandler(std::function<void(int helpContext)> handler) {
  HelpHandler() = std::move(handler);
}

void OpenMessageHelp(int helpContext) {
  if (HelpHandler()) HelpHandler()(helpContext);
}
