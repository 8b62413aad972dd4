#pragma once
// The program's own message box: every error, warning, note and question goes through
// ShowMessageBox, which hands the box to the installed presenter and returns the pressed button.
// ShowInfoBox serves plain notices and ShowInputBox the editing of one value. Texts are GBK and
// written in simplified characters (script 0); the dialog shows them in the current script.
//
// The dialog itself is a widget and lives in the forms library (foundation/forms/MessageDialog.h),
// which the program installs at start-up, so that the libraries below the windows link no widgets.
// Tests answer boxes without showing anything: SetMessageResponder installs a function that
// receives each box and returns the button pressed.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

enum TMessageKind : uint8_t {
  mtWarning = 0,       // "警告信息", exclamation icon
  mtError = 1,         // "错误信息", stop icon
  mtInformation = 2,   // "提示信息", information icon
  mtConfirmation = 3,  // "确认信息", question icon
  mtCustom = 4,        // the application's title, no icon
};

// A set of buttons, one bit each, shown in bit order.
using TMessageButtons = uint32_t;
constexpr TMessageButtons mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32,
                          mbIgnore = 64, mbAll = 128, mbNoToAll = 256, mbYesToAll = 512,
                          mbHelp = 1024;

// Modal results of the buttons (Help closes nothing and has none).
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
              mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

// One button of a box: its bit, caption (UTF-8, "&" before its access key), component name and
// modal result.
struct TMessageButtonInfo {
  TMessageButtons Bit;
  const char* Caption;
  const char* Name;
  int Result;
};
// Every button in bit order, which is also their order in the dialog.
std::span<const TMessageButtonInfo> MessageButtonTable();

// The default button of a set: OK when present, else Yes, else Retry; 0 when none of them.
TMessageButtons DefaultMessageButton(TMessageButtons buttons);
// The cancel button (Esc): Cancel when present, else No, else OK; 0 when none of them.
TMessageButtons CancelMessageButton(TMessageButtons buttons);
// The modal result of one button bit.
int MessageButtonResult(TMessageButtons button);

// The dialog's caption for a kind (GBK); the application's title for mtCustom.
std::string MessageKindCaption(TMessageKind kind);

// Shows the box modally and returns the pressed button's result (mrCancel when closed otherwise).
int ShowMessageBox(const std::string& text, TMessageKind kind, TMessageButtons buttons,
                   int helpContext = 0);
// Shows a custom box with OK only.
void ShowInfoBox(const std::string& text);
// A custom box captioned `caption` with `prompt`, an edit holding `value` and OK and Cancel. On OK
// (result 1) `value` receives the edited text. `editMask` is a QLineEdit input mask (empty for
// none; no caller passes one).
int ShowInputBox(const std::string& caption, const std::string& prompt, std::string& value,
                 const std::string& editMask = {});

// What a box asked, as its caller passed it (GBK, script 0).
struct TMessageBoxRecord {
  std::string Text;       // message, or prompt of an input box
  TMessageKind Kind = mtCustom;
  TMessageButtons Buttons = 0;
  std::string Caption;    // the dialog's caption
  int HelpContext = 0;
  bool InputBox = false;
  std::string Value;      // input boxes: the value shown; a responder may set the edited text
  std::string EditMask;   // input boxes: the edit's input mask
};

// Answers every box in place of the dialog: it receives the box and returns the modal result.
// An empty responder shows real dialogs again. Returns the responder installed before.
using TMessageResponder = std::function<int(TMessageBoxRecord& box)>;
TMessageResponder SetMessageResponder(TMessageResponder responder);

// Shows a box to the user when no responder answers it: the message dialog installs itself here
// at start-up. Without a presenter (a program without windows) the box goes to the error output
// and is answered as a dialog closed by its close box: mrCancel. Returns the presenter before.
TMessageResponder SetMessagePresenter(TMessageResponder presenter);

// The Help button opens the help context given to the box through this handler, which the help
// window installs; without one the button does nothing.
void SetMessageHelpHandler(std::function<void(int helpContext)> handler);
// Opens a box's help context through the handler above, when there is one.
void OpenMessageHelp(int helpContext);
