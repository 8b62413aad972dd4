#pragma once
// Every window of the program runs modally through runModal and ends with a modal result: the
// numbers the message boxes use (1 OK, 2 Cancel, 5 Ignore ...). Closing a window with its close
// box gives 2, as cancelling does.

class QWidget;

// The result a window gives when nothing else set one: its close box was used.
inline constexpr int mrCloseBox = 2;

// Shows widget application-modal and runs a local event loop until it is hidden or closed;
// returns the modal result set by SetModalResult, else mrCloseBox. The widget is hidden again
// afterwards and not deleted.
int runModal(QWidget* widget);

// Ends the modal run of widget with result: closes it.
void SetModalResult(QWidget* widget, int result);

// The result set last on widget; 0 when none was set since its run began.
int ModalResult(const QWidget* widget);
