/*
 * Runs a keyword count on a worker thread behind a modal progress window. Run creates the thread,
 * keeps it in Tag and enters exec; showEvent starts it once the window is shown. Progress comes
 * back through Synchronize, and the thread's OnTerminate hook takes over the result and ends exec.
 */
#include "search/forms/StatCounting.h"

#include "dataaccess/forms/FormSkin.h"
#include "foundation/TorvaThread.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using platform::FormText;
using platform::Gbk;

namespace {

class TStatCountThread : public TTORVAThread {
 public:
  // The keywords are taken by value and are the worker's own, while statistics is only referenced
  // and must outlive the thread; Run sees to that by staying in exec until the hook has run.
  TStatCountThread(TKeywordStatistics& statistics, bool build, TItemKeyWordList keywords,
                   const TStatisticsRequest& request, TSearchProgress progress)
      : statistics_(statistics), build_(build), keywords_(std::move(keywords)), request_(request),
        progress_(std::move(progress)) {}

  TItemKeyWordList& Keywords() { return keywords_; }
  bool Completed() const { return completed_; }

 protected:
  void Execute() override {
    TStatisticsControl control;
    control.Status = &Status;
    control.Progress = [this](int32_t maximum, int32_t position) {
      // progress_ changes widgets, which Qt allows only on the GUI thread, so the call is handed
      // over instead of made here.
      Synchronize([this, maximum, position] { progress_(maximum, position); });
    };
    // A build that does not finish skips the count, and without build_ only the count runs;
    // completed_ needs each requested step to return true.
    completed_ = (!build_ || statistics_.BuildSegments(control)) && statistics_.Recount(keywords_, request_, control);
  }

 private:
  TKeywordStatistics& statistics_;
  bool build_;
  TItemKeyWordList keywords_;
  TStatisticsRequest request_;
  TSearchProgress progress_;
  bool completed_ = false;
};

}  // namespace

TfrmStatCounting::TfrmStatCounting(QWidget* owner)
    : TWorkerDialog(owner, QDialog::Rejected, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName("frmStatCounting");
  setWindowTitle(FormText("正在统计……"));
  pbProgress = Named(new QProgressBar(this), "pbProgress");
  pbProgress->setToolTip(FormText("统计进度"));
  pbProgress->setMinimumWidth(320);
  pbProgress->setValue(0);
  btnStopCount = Named(new QPushButton(FormText("&K终止"), this), "btnStopCount");
  btnStopCount->setToolTip(FormText("终止正在进行的统计"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnStopCount);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  // The window takes its size from the layout and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(pbProgress);
  layout->addLayout(buttons);
  connect(btnStopCount, &QPushButton::clicked, this, [this] { btnStopCountClick(); });
  ApplySkin(this);
  ConvertComponentTexts(this, csSimplified);
  ScaleConstraints(this);
}

bool TfrmStatCounting::Run(TKeywordStatistics& statistics, bool build, TItemKeyWordList& keywords,
                           const TStatisticsRequest& request) {
  bool completed = false;
  // The worker deletes itself once its completion hook has run.
  auto* thread = new TStatCountThread(statistics, build, keywords, request, [this](int32_t maximum, int32_t position) {
    pbProgress->setMaximum(maximum);
    pbProgress->setValue(position);
  });
  thread->OnTerminate = [this, &completed, &keywords](TTORVAThread* sender) {
    auto* worker = static_cast<TStatCountThread*>(sender);
    // Both tests are needed: a count that returned true is still dropped when Status is no longer
    // tsNormal, and the caller's keywords then stay as they were.
    completed = worker->Completed() && worker->Status == TTORVAThread::tsNormal;
    if (completed) keywords = std::move(worker->Keywords());
    Tag = nullptr;
    btnStopCount->setEnabled(false);
    done(1);
  };
  // Must be set before exec, because showEvent looks here for the thread to start.
  Tag = thread;
  exec();
  return completed;
}

void TfrmStatCounting::showEvent(QShowEvent* event) {
  TWorkerDialog::showEvent(event);
  // A later show event finds the thread running or finished, or Tag cleared, and does not start it
  // again. Starting here also means that exec is under way when the hook calls done.
  if (Tag && !Tag->isRunning() && !Tag->isFinished()) Tag->start();
}

void TfrmStatCounting::btnStopCountClick() { StopWorker(btnStopCount); }

std::string TfrmStatCounting::BreakQuestion() const { return Gbk("您确定要终止本次统计吗？"); }

std::string TfrmStatCounting::BusyCloseText() const {
  return Gbk("正在进行统计时不能关闭本窗口，请等待统计完成或先终止统计。");
}
