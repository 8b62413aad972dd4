#pragma once
// What the dialogs that run one job worker share (adding a data group, export and merge, the
// tagged and the formatted text, publishing; the search's progress window shares the part about
// the worker): the layout of their boxes and buttons, and the way a run goes. While the worker runs
// the parameters are off and the progress on, the time taken counts up each second, 终止 stops the
// worker only after asking, and the dialog refuses to close with its own text; the worker's first
// message enables the messages button. When the worker ends the controls come back and the
// dialog's own ending runs.

#include "foundation/CountedLists.h"

#include <QDialog>

#include <initializer_list>
#include <string>

class QLineEdit;
class QPushButton;
class QTimer;
class TTORVAThread;

// A dialog that runs one worker: stopping it asks first, and the dialog refuses to close while the
// worker runs.
class TWorkerDialog : public QDialog {
  Q_OBJECT

 public:
  // The running worker; none while idle. It deletes itself after its completion hook.
  TTORVAThread* Tag = nullptr;

 protected:
  // closedResult: the modal result when the dialog is left (Escape, the close box, reject()).
  TWorkerDialog(QWidget* owner, int closedResult, Qt::WindowFlags flags = {});

  // Asks BreakQuestion and, on yes, turns breakButton off and asks the worker to stop.
  void StopWorker(QPushButton* breakButton);
  // The question before the worker is stopped, and the refusal when the dialog is closed while it
  // runs.
  virtual std::string BreakQuestion() const = 0;
  virtual std::string BusyCloseText() const = 0;

  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  bool RefuseClose();

  int closedResult_;
};

// A worker dialog with parameters above its progress: while the worker runs the parameters are
// off, the progress on and the time taken counts up each second.
class TJobDialog : public TWorkerDialog {
  Q_OBJECT

 public:
  // The modal result of a dialog left with its cancel button, Escape or the close box.
  static constexpr int kResultClosed = 2;

  // The seconds the current or last run has taken.
  int Seconds = 0;
  QTimer* tmTimer;

  // 终止.
  void btnBreakClick();

 protected:
  // The controls a run switches, the dialog's own.
  struct TJobControls {
    QWidget* Parameters;  // off while the worker runs
    QWidget* Progress;    // on while it runs
    QLineEdit* Seconds;   // the time taken
    QPushButton* Start;
    QPushButton* Break;
    QPushButton* Cancel;
    QPushButton* Help;      // pressed by F1 without a shift key while it is enabled
    QPushButton* Messages;  // enabled by the worker's first message
  };

  explicit TJobDialog(QWidget* owner);

  // Once the controls are made: 终止 and the cancel button start working.
  void SetJobControls(const TJobControls& controls);
  // The job dialogs' layout: the parameters above the progress, the buttons in a row below, the
  // dialog as large as its contents.
  void LayOutJobBoxes(QWidget* parameters, QWidget* progress, std::initializer_list<QPushButton*> buttons);
  // Runs worker (configured, not started) with its messages in list, which is emptied first: the
  // time counts from 0 and the controls switch to the run.
  void StartJob(TTORVAThread* worker, TTextStrList& list);

  // After the controls of a run were switched: what else the dialog switches with them.
  virtual void RunningChanged(bool running);
  // The worker's end, after Tag was cleared and the controls came back.
  virtual void JobFinished(TTORVAThread* sender) = 0;

  // A press on a label that has a buddy focuses the buddy (for the widgets the dialog watches).
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void SetRunning(bool running);
  void ShowSeconds();
  void WorkerEnded(TTORVAThread* sender);

  TJobControls controls_{};
};
