/*
 * Runs a worker thread behind a modal progress dialog and turns its outcome into a result code.
 * Each entry routine configures a worker and hands it to RunJob, which passes it to Run; there the
 * callbacks are attached, and showEvent starts the thread once the dialog is up. Tag points to the
 * worker until ThreadDone clears it, and while it is set the dialog refuses to close. Cancelling
 * only asks the worker to stop, so the dialog stays until the thread reports its end.
 */
#include "app/Processing.h"

#include "app/RunModal.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/MsgDlg.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/PrintPrinter.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using platform::FormText;

using platform::Gbk;
using platform::ToQString;

// RunJob copies this into the form's OnStarted for each job. When empty, nothing is called.
std::function<void(TfrmProcessing& form)> ProcessingStartedHook;

namespace {

constexpr int kCloseRetryMs = 1000;

}  // namespace

// Only the title is requested besides the dialog type, so the usual window buttons are left out.
// The timer is set up here but starts only in ThreadDone.
TfrmProcessing::TfrmProcessing(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("frmProcessing");
  setWindowTitle(FormText("正在……"));
  setFixedSize(351, 154);
  lblNote = new QLabel(FormText("正在……"), this);
  lblNote->setObjectName("lblNote");
  pbProgress = new QProgressBar(this);
  pbProgress->setObjectName("pbProgress");
  pbProgress->setToolTip(FormText("处理进度"));
  pbProgress->setValue(0);
  btnCancel = new QPushButton(FormText("&X放弃"), this);
  btnCancel->setObjectName("btnCancel");
  btnCancel->setToolTip(FormText("终止正在进行的处理"));
  tmCloseForm = new QTimer(this);
  tmCloseForm->setObjectName("tmCloseForm");
  tmCloseForm->setInterval(kCloseRetryMs);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnCancel);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblNote);
  layout->addWidget(pbProgress);
  layout->addLayout(buttons);

  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(tmCloseForm, &QTimer::timeout, this, [this] { tmCloseFormTimer(); });

  ApplySkin(this);
  ConvertComponentTexts(this, csSimplified);
  ScaleConstraints(this);
}

int TfrmProcessing::Run(TProcessThread* worker) {
  Tag = worker;
  caption_ = worker->GetCaption();
  // The callbacks are attached before the thread is started, so an early end or progress report is
  // not missed. They capture this, so the form has to live until the worker has ended.
  worker->OnTerminate = [this](TTORVAThread* sender) { ThreadDone(sender); };
  worker->OnProgress = [this](TProcessThread* sender, int32_t total, int32_t done) {
    ShowProgress(sender, total, done);
  };
  setWindowTitle(ToQString(caption_ + Gbk("……")));
  lblNote->setText(ToQString(worker->GetNote()));
  return runModal(this);
}

void TfrmProcessing::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A show event can come more than once. A worker that runs or has finished is not started again,
  // and OnStarted fires only with the actual start.
  if (!Tag || Tag->isRunning() || Tag->isFinished()) return;
  Tag->start();
  if (OnStarted) OnStarted(*this);
}

void TfrmProcessing::ShowProgress(TProcessThread*, int32_t total, int32_t done) {
  // The maximum is set first because QProgressBar ignores a value outside its range. A negative
  // total becomes 0, and 60 done of 50 is shown as 50.
  pbProgress->setMaximum(std::max(total, 0));
  pbProgress->setValue(std::clamp(done, 0, std::max(total, 0)));
}

void TfrmProcessing::ThreadDone(TTORVAThread* sender) {
  // Tag is cleared before the result is set, because RefuseClose would otherwise still turn the
  // closing down. The timer comes back a second later if the dialog is still up.
  Tag = nullptr;
  tmCloseForm->start();
  SetModalResult(this, sender->Status == TTORVAThread::tsNormal ? 1 : 2);
}

void TfrmProcessing::tmCloseFormTimer() {
  if (Tag) return;
  tmCloseForm->stop();
  // A result already given is set again unchanged; only a missing one, 0, becomes 2.
  SetModalResult(this, ModalResult(this) != 0 ? ModalResult(this) : 2);
}

void TfrmProcessing::btnCancelClick() {
  if (!Tag) {
    SetModalResult(this, 2);
    return;
  }
  if (ShowMessageBox(Gbk("您确定要终止正在进行的工作吗？"), mtConfirmation, mbYes | mbNo) != mrYes) return;
  // The button is disabled so that the question is not asked twice. The dialog is not closed here:
  // the result comes from ThreadDone when the worker has really stopped.
  btnCancel->setEnabled(false);
  // The job may have ended while the question was up.
  if (Tag) Tag->Cancel();
}

// Returns true when the dialog must stay, after telling the user why. With no worker left it lets
// the close through without a message.
bool TfrmProcessing::RefuseClose() {
  if (!Tag) return false;
  ShowMessageBox(Gbk("系统") + caption_ + Gbk("。请等待工作完成或者单击“取消”终止。"), mtWarning, mbOK);
  return true;
}

// The close is the window's own: the modal run ends with the result given, or with the close box's
// 2 when none was.
void TfrmProcessing::closeEvent(QCloseEvent* event) {
  if (RefuseClose())
    event->ignore();
  else
    event->accept();
}

// QDialog calls reject for the Escape key. Passing it to close() sends it through closeEvent, so
// Escape cannot hide the dialog while a job runs.
void TfrmProcessing::reject() { close(); }

namespace {

// The protocol of every job: the dialog takes the configured worker and runs it modally.
int RunJob(TProcessThread* worker, TRowInfoList* rows) {
  TfrmProcessing form;
  worker->SetItems(rows);
  form.OnStarted = ProcessingStartedHook;
  return form.Run(worker);
}

}  // namespace

int RunSortJob(int column, uint8_t sortItem, uint8_t ascending, TSortThread::TLoadRowEvent loadRow,
               TRowInfoList& rows) {
  auto* worker = new TSortThread;
  worker->Column = column;
  worker->SortItem = sortItem;
  worker->Ascending = ascending;
  worker->OnLoadRow = std::move(loadRow);
  return RunJob(worker, &rows);
}

int RunPrintJob(const std::string& title, TIndexTreeNode* node, TRowInfoList& rows) {
  // The worker works on *target, so the pointer is held here until RunJob has returned.
  std::unique_ptr<TPrintTarget> target = PrinterTarget(ProgramPrinter());
  auto* worker = new TPrintThread(*target);
  worker->Text = title;
  worker->Node = node;
  return RunJob(worker, &rows);
}

int RunCopyJob(const std::string& fileName, int fileType, TIndexTreeNode* node, TRowInfoList& rows) {
  auto* worker = new TCopyThread;
  worker->Text = fileName;
  worker->FileType = fileType;
  worker->Node = node;
  return RunJob(worker, &rows);
}

int RunSizeJob(TArticleState kind, const TItemIndexList* items, int32_t& total, int32_t& count) {
  auto* worker = new TSizeThread;
  worker->Kind = kind;
  // The worker gets the address of the caller's list and counters, so they must stay valid until
  // the job has ended. It needs no rows, hence the null passed to RunJob.
  worker->Items = items;
  worker->TotalOut = &total;
  worker->CountOut = &count;
  const int result = RunJob(worker, nullptr);
  // A partial sum is not handed on: after a cancelled or failed run total is 0, while count keeps
  // what the worker wrote.
  if (result != 1) total = 0;
  return result;
}
