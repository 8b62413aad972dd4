/*
 * Shows a modal progress window while one search runs on a worker thread. Run prepares the worker
 * and enters exec, showEvent starts it, its hooks feed the progress bar, and SearchDone hands the
 * result on and closes the window. Tag ties these steps together: it holds the worker from Run
 * until SearchDone and is null otherwise.
 */
#include "search/forms/SearchingForm.h"

#include "dataaccess/forms/FormSkin.h"
#include "foundation/MsgDlg.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using platform::FormText;

using platform::Gbk;
using platform::ToQString;

namespace {

constexpr int kCloseRetryMs = 1000;

}  // namespace

// The window flags ask for a title bar without a close button.
TfrmSearching::TfrmSearching(QWidget* owner)
    : TWorkerDialog(owner, QDialog::Rejected, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("frmSearching");
  setWindowTitle(FormText("正在检索……"));

  pbProgress = new QProgressBar(this);
  pbProgress->setObjectName("pbProgress");
  pbProgress->setToolTip(FormText("检索进度"));
  pbProgress->setMinimumWidth(320);
  pbProgress->setValue(0);
  btnStopSearch = new QPushButton(FormText("&K终止"), this);
  btnStopSearch->setObjectName("btnStopSearch");
  btnStopSearch->setToolTip(FormText("终止正在进行的检索"));
  tmCloseWindow = new QTimer(this);
  tmCloseWindow->setObjectName("tmCloseWindow");
  tmCloseWindow->setInterval(kCloseRetryMs);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnStopSearch);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  // Ties the window to the size its layout needs, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(pbProgress);
  layout->addLayout(buttons);

  connect(btnStopSearch, &QPushButton::clicked, this, [this] { btnStopSearchClick(); });
  connect(tmCloseWindow, &QTimer::timeout, this, [this] { tmCloseWindowTimer(); });

  ApplySkin(this);
  ConvertComponentTexts(this, csSimplified);
  ScaleConstraints(this);
}

int TfrmSearching::Run(std::unique_ptr<TSearchList> search, TIndexTreeNode* scope, TSearchDone done) {
  OnSearchDone = std::move(done);
  // Taken before the search is moved into the worker, after which the pointer here is empty. A
  // null search gets an empty snapshot.
  TSearchSnapshot snapshot = search ? TakeSearchSnapshot(*search) : TSearchSnapshot();
  // The worker deletes itself once its completion hook has run.
  auto* thread = new TSearchThread(std::move(search), scope, std::move(snapshot));
  // The hooks capture this form, so it must stay alive until the worker has reported its end.
  thread->OnProgress = [this](TSearchThread* sender, int32_t maximum, int32_t position) {
    ShowProgress(sender, maximum, position);
  };
  thread->OnTerminate = [this](TTORVAThread* sender) { SearchDone(sender); };
  // Set before exec, because showEvent starts the worker through it.
  Tag = thread;
  return exec();
}

void TfrmSearching::showEvent(QShowEvent* event) {
  TWorkerDialog::showEvent(event);
  if (Tag) static_cast<TSearchThread*>(Tag)->StartOnSearchWorker();
}

void TfrmSearching::ShowProgress(TSearchThread*, int32_t maximum, int32_t position) {
  // The maximum goes first: a QProgressBar ignores a value outside its range, so a position beyond
  // the old maximum would be lost.
  pbProgress->setMaximum(maximum);
  pbProgress->setValue(position);
}

void TfrmSearching::btnStopSearchClick() { StopWorker(btnStopSearch); }

std::string TfrmSearching::BreakQuestion() const { return Gbk("您确定要终止本次检索吗？"); }

void TfrmSearching::SearchDone(TTORVAThread* sender) {
  // Cleared first, as tmCloseWindowTimer does nothing while a worker is still recorded. The timer
  // starts ahead of the hook, so it can also fire if the hook runs an event loop of its own.
  Tag = nullptr;
  tmCloseWindow->start();
  btnStopSearch->setEnabled(false);
  if (OnSearchDone) OnSearchDone(static_cast<TSearchThread*>(sender));
  close();
}

// Closes the window once its worker has ended, should the completion hook not have closed it.
void TfrmSearching::tmCloseWindowTimer() {
  if (Tag) return;
  tmCloseWindow->stop();
  close();
}

// While the worker runs the window stays: the user waits for the search or stops it.
std::string TfrmSearching::BusyCloseText() const {
  return Gbk("正在进行检索时不能关闭本窗口，请等待检索完成或先终止检索。");
}

// Returns only when the window has closed, so the form can live on the stack.
void StartSearch(std::unique_ptr<TSearchList> search, TIndexTreeNode* scope, TSearchDone done) {
  TfrmSearching form(nullptr);
  form.Run(std::move(search), scope, std::move(done));
}
