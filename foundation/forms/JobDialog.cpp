/*
 * Runs a worker behind a dialog and keeps the dialog open until the worker has ended. Tag is the
 * shared state: StartJob sets it, WorkerEnded clears it, and stopping and closing look at it. A
 * derived dialog hands over its controls with SetJobControls before its first StartJob, because
 * the switching and the time display use them unchecked. From there control passes to the worker's
 * hooks, and its end comes back through WorkerEnded to JobFinished.
 */
#include "foundation/forms/JobDialog.h"

#include "foundation/Chinese.h"
#include "foundation/MsgDlg.h"
#include "foundation/TorvaThread.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using platform::ToQString;

TWorkerDialog::TWorkerDialog(QWidget* owner, int closedResult, Qt::WindowFlags flags)
    : QDialog(owner, flags), closedResult_(closedResult) {}

void TWorkerDialog::StopWorker(QPushButton* breakButton) {
  if (!Tag) return;
  if (ShowMessageBox(BreakQuestion(), mtConfirmation, mbYes | mbNo) != mrYes) return;
  if (!Tag) return;  // it may have ended while the question was up
  // A second press cannot ask again; the next run turns the button on. Cancel is a request, so Tag
  // stays set and the dialog stays open until the worker's completion hook runs.
  breakButton->setEnabled(false);
  Tag->Cancel();
}

// True means the close was refused and the user has already been told.
bool TWorkerDialog::RefuseClose() {
  if (!Tag) return false;
  ShowMessageBox(BusyCloseText(), mtError, mbOK);
  return true;
}

// When idle, QDialog's handler calls reject() for a visible dialog, so the close box also ends
// with closedResult_.
void TWorkerDialog::closeEvent(QCloseEvent* event) {
  if (RefuseClose())
    event->ignore();
  else
    QDialog::closeEvent(event);
}

void TWorkerDialog::reject() {
  if (!RefuseClose()) done(closedResult_);
}

TJobDialog::TJobDialog(QWidget* owner) : TWorkerDialog(owner, kResultClosed) {
  tmTimer = new QTimer(this);
  tmTimer->setObjectName("tmTimer");
  tmTimer->setInterval(1000);
  // Seconds counts timer ticks, one per 1000 ms.
  connect(tmTimer, &QTimer::timeout, this, [this] {
    ++Seconds;
    ShowSeconds();
  });
}

void TJobDialog::LayOutJobBoxes(QWidget* parameters, QWidget* progress,
                                std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  for (QPushButton* button : buttons) row->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(parameters);
  layout->addWidget(progress);
  layout->addLayout(row);
}

// Meant to be called once: another call would connect the buttons again, and one press would then
// act twice. The Start button is switched by a run, but its click is not connected here.
void TJobDialog::SetJobControls(const TJobControls& controls) {
  controls_ = controls;
  connect(controls.Break, &QPushButton::clicked, this, [this] { btnBreakClick(); });
  connect(controls.Cancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TJobDialog::StartJob(TTORVAThread* worker, TTextStrList& list) {
  Seconds = 0;
  ShowSeconds();
  list.clear();
  // The worker gets a pointer to the caller's list, so the list must outlive the run.
  worker->Messages = &list;
  worker->OnMessage = [this](TTORVAThread*, TTextStrList&) { controls_.Messages->setEnabled(true); };
  worker->OnTerminate = [this](TTORVAThread* sender) { WorkerEnded(sender); };
  // The hooks and Tag are in place before start(), because the worker may report or end at any
  // moment after it.
  Tag = worker;
  SetRunning(true);
  worker->start();
}

void TJobDialog::WorkerEnded(TTORVAThread* sender) {
  // Tag is cleared first so that JobFinished can close the dialog without being refused.
  // JobFinished comes last, so what it does to the controls is not undone by SetRunning.
  Tag = nullptr;
  SetRunning(false);
  JobFinished(sender);
}

void TJobDialog::SetRunning(bool running) {
  controls_.Parameters->setEnabled(!running);
  controls_.Progress->setEnabled(running);
  controls_.Start->setEnabled(!running);
  controls_.Cancel->setEnabled(!running);
  controls_.Break->setEnabled(running);
  if (running)
    tmTimer->start();
  else
    tmTimer->stop();
  // Runs after the common switching, so a derived dialog can override single states.
  RunningChanged(running);
}

void TJobDialog::RunningChanged(bool) {}

void TJobDialog::ShowSeconds() {
  controls_.Seconds->setText(ToQString(ConvertText(ElapsedTimeText(Seconds), csSimplified)));
}

void TJobDialog::btnBreakClick() { StopWorker(controls_.Break); }

void TJobDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && controls_.Help->isEnabled()) {
    controls_.Help->click();
    return;
  }
  TWorkerDialog::keyPressEvent(event);
}

bool TJobDialog::eventFilter(QObject* watched, QEvent* event) {
  // Setting the focus is a side effect: the press still goes on to the base filter.
  if (event->type() == QEvent::MouseButtonPress)
    if (auto* label = qobject_cast<QLabel*>(watched); label && label->buddy()) label->buddy()->setFocus();
  return TWorkerDialog::eventFilter(watched, event);
}
