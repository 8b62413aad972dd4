#include "foundation/TorvaThread.h"

#include <QCoreApplication>

#include <atomic>
#include <exception>
#include <memory>

namespace {

// A synchronised call shown to the race detector. Qt makes the call on the worker, hands it to the
// user-interface thread, hands its end back and frees it on the worker, all through a mutex and a
// semaphore the detector cannot see. The call holds a copy of this object as its last member: made
// there, the copy publishes what the worker wrote of the call; the call receives that before it
// reads anything else of itself, marks its end when done, and every copy reads the mark as it
// goes, so that the call's work comes before the worker frees it and goes on.
class TCallHandOver {
 public:
  TCallHandOver() : ended_(std::make_shared<std::atomic<bool>>(false)) {}
  TCallHandOver(const TCallHandOver& other) : ended_(other.ended_) {
    handedOver_.fetch_add(1, std::memory_order_release);
  }
  TCallHandOver& operator=(const TCallHandOver&) = delete;
  ~TCallHandOver() { Ended(); }

  static void Receive() { handedOver_.load(std::memory_order_acquire); }
  void End() const { ended_->store(true, std::memory_order_release); }
  bool Ended() const { return ended_->load(std::memory_order_acquire); }

 private:
  static inline std::atomic<uint32_t> handedOver_ = 0;
  std::shared_ptr<std::atomic<bool>> ended_;
};

}  // namespace

TTORVAThread::TTORVAThread(QObject* parent) : QThread(parent) {
  // finished is emitted on the worker's own thread; the queued connection brings the completion
  // hook to the thread this object lives in, the user-interface thread.
  connect(this, &QThread::finished, this, &TTORVAThread::HandleFinished, Qt::QueuedConnection);
}

TTORVAThread::~TTORVAThread() {
  // Only reached for a worker that never ran or has ended; a running one is waited for rather than
  // torn down under its own feet.
  if (isRunning()) {
    Cancel();
    wait();
  }
}

void TTORVAThread::Cancel() {
  requestInterruption();
  Status = tsCancelled;
}

void TTORVAThread::AddMessage(const std::string& text) {
  if (!Messages) return;
  // The list is appended on the user-interface thread so that the dialog may read it at any time.
  Synchronize([this, &text] {
    Messages->push_back(text);
    DoMessage();
  });
}

void TTORVAThread::DoMessage() {
  if (OnMessage && Messages && !Messages->empty()) OnMessage(this, *Messages);
}

void TTORVAThread::Synchronize(const std::function<void()>& fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    fn();
    return;
  }
  // An exception of fn is carried back and raised again on the calling worker thread, where the
  // worker's own handling applies, instead of escaping into the user-interface event loop.
  std::exception_ptr failure;
  const TCallHandOver handOver;
  QMetaObject::invokeMethod(
      app,
      [&fn, &failure, handOver] {
        TCallHandOver::Receive();
        try {
          fn();
        } catch (...) {
          failure = std::current_exception();
        }
        handOver.End();
      },
      Qt::BlockingQueuedConnection);
  if (handOver.Ended() && failure) std::rethrow_exception(failure);
}

void TTORVAThread::run() {
  try {
    Execute();
  } catch (...) {
    uint8_t expected = tsNormal;
    Status.compare_exchange_strong(expected, tsError);
  }
}

void TTORVAThread::HandleFinished() {
  wait();  // finished is emitted just before the thread really ends
  if (OnTerminate) OnTerminate(this);
  deleteLater();
}
