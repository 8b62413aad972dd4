#pragma once
// What the menu walk sees around one command: a fingerprint of the state a user can observe, and a
// watch over the windows that open while the command runs, each recorded and closed, so that no
// dialog, message box or menu left open can hold the walk.

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QTimer;
class QWidget;
class TfrmMain;

// The observable state, part by part: each part's bytes, compared as they are.
using TObservedState = std::map<QString, QByteArray>;

// The reading window and what surrounds it now: the other windows shown, the pages, the listed node
// and its rows, the items read, the check marks and the panes, the settings' bytes, the status bar,
// the texts of its boxes, the clipboard, the files under `folders`, the focus and the pictures of the reader and the index
// column. The check mark of `tried` is left out: triggering a checkable item turns its mark whatever the
// command does.
TObservedState ObserveState(TfrmMain& window, const QStringList& folders, const QAction* tried = nullptr);

// The names of the parts that differ; the pictures only when `withPictures`.
QStringList ChangedParts(const TObservedState& before, const TObservedState& after, bool withPictures);

// Whether the pictures held still between two observations with nothing done.
bool PicturesSteady(const TObservedState& first, const TObservedState& second);

// A window that opened while a command ran.
struct TOpenedWindow {
  QString Class, Name, Title;
  QString Text;  // a message box's text
  QString Shot;  // the screenshot's file name, when one was taken
  int CloseAttempts = 0;  // 1: Esc closed it; more: it had to be closed harder
};

// Watches the screen while a command runs: every modal window, popup menu or other new top-level
// window is recorded, screenshot once it has drawn, then closed as a user would (Esc), and harder
// when that does not close it.
class TModalWatch : public QObject {
 public:
  // shots: the folder the screenshots go to; known: the top-level windows that belong to the walk.
  TModalWatch(QString shots, TfrmMain& window);

  // Starts watching for the command named `name`, which gets `limitMs` to end.
  void Begin(const QString& name, int limitMs);
  // Stops watching; closes what the command left open and records it.
  void End();

  std::vector<TOpenedWindow> Opened;
  bool OverTime = false;  // the command was still running after its limit
  int ElapsedMs = 0;

  // Called with each window the watch saw before it closes it (the samples are taken here).
  std::function<void(QWidget& window, TOpenedWindow& record)> OnSeen;

 private:
  void Tick();
  void Handle(QWidget& window);
  TOpenedWindow& Record(QWidget& window);
  void Close(QWidget& window, int attempt);

  QString shots_;
  TfrmMain& window_;
  QString name_;
  int limitMs_ = 0;
  QTimer* timer_;
  QElapsedTimer clock_;
  QPointer<QWidget> current_;
  QElapsedTimer currentSince_;
  int attempts_ = 0;
  std::vector<QPointer<QWidget>> recorded_;
};
