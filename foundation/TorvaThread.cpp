#include "foundation/TorvaThread.h"

#include <QCoreApplication>

#include <exception>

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
  QMetaObject::invokeMethod(
      app,
      [&fn, &failure] {
        try {
          fn();
        } catch (...) {
          failure = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (failure) std::rethrow_exception(failure);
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
