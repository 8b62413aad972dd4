#pragma once
// What the dialogs that run one job worker share (adding a data group, export and merge, the
// tagged and the formatted text, publishing): the widgets they are made of, named as their code
// and tests find them, and the way a run goes. While the worker runs the parameters are off and
// the progress on, the time taken counts up each second, 终止 stops the worker only after asking,
// and the dialog refuses to close with its own text; the worker's first message enables the
// messages button. When the worker ends the controls come back and the dialog's own ending runs.

#include "foundation/CountedLists.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;
class TTORVAThread;

// Widgets with their object name; captions and hints are UTF-8 source texts, shown as GBK
// converts them. A caption, title or hint of nullptr is left empty.
QGroupBox* NewGroupBox(QWidget* parent, const char* name, const char* title, const char* hint = nullptr);
QLabel* NewLabel(QWidget* parent, const char* name, const char* caption);
QCheckBox* NewCheckBox(QWidget* parent, const char* name, const char* caption, const char* hint = nullptr);
QRadioButton* NewRadioButton(QWidget* parent, const char* name, const char* caption);
QLineEdit* NewEdit(QWidget* parent, const char* name, const char* hint = nullptr, const QString& text = {});
// A field the running job fills in; the user reads it and cannot type into it.
QLineEdit* NewReadout(QWidget* parent, const char* name, const char* hint = nullptr, const QString& text = {});
QPushButton* NewButton(QWidget* parent, const char* name, const char* caption, const char* hint = nullptr);
QProgressBar* NewProgressBar(QWidget* parent, const char* name, const char* hint = nullptr);

// Whether new data may be written into folder (GBK): an empty folder or one without data may; one
// holding a group the program could use only when the user agrees to overwrite it with
// dataWord + "数据"; one holding a group in use never (the user is told).
bool TargetFolderAccepted(const std::string& folder, const std::string& dataWord);

class TJobDialog : public QDialog {
  Q_OBJECT

 public:
  // The modal result of a dialog left with its cancel button, Escape or the close box.
  static constexpr int kResultClosed = 2;

  // The running worker; none while idle. It deletes itself after its completion hook.
  TTORVAThread* Tag = nullptr;
  // The seconds the current or last run has taken.
  int Seconds = 0;
  QTimer* tmTimer;

  // 终止: asks BreakQuestion and, on yes, asks the worker to stop.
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
  // Runs worker (configured, not started) with its messages in list, which is emptied first: the
  // time counts from 0 and the controls switch to the run.
  void StartJob(TTORVAThread* worker, TTextStrList& list);

  // The question 终止 asks, and the refusal when the dialog is closed while the worker runs.
  virtual std::string BreakQuestion() const = 0;
  virtual std::string BusyCloseText() const = 0;
  // After the controls of a run were switched: what else the dialog switches with them.
  virtual void RunningChanged(bool running);
  // The worker's end, after Tag was cleared and the controls came back.
  virtual void JobFinished(TTORVAThread* sender) = 0;

  // A press on a label that has a buddy focuses the buddy (for the widgets the dialog watches).
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void SetRunning(bool running);
  void ShowSeconds();
  bool RefuseClose();
  void WorkerEnded(TTORVAThread* sender);

  TJobControls controls_{};
};
