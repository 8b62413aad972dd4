/*
 * Runs workers that free themselves and checks where their hooks run and which status they end
 * with. A test makes a TLambdaThread on the heap, sets its hooks before start(), since the worker
 * may need them at once, and watches it through a QPointer. WaitUntil then pumps the event loop
 * until that pointer is null. The work and the hooks write to the test's locals by reference, so a
 * test must outlast its worker, and final results are read after that wait.
 */
#include "foundation/TorvaThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <chrono>
#include <future>

namespace {

// Runs the user-interface event loop (deferred deletes included) until pred holds.
bool WaitUntil(const std::function<bool()>& pred, int milliseconds = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!pred()) {
    if (timer.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Outside a running event loop processEvents() leaves deferred deletes queued, so a worker
    // released with deleteLater() would stay and a wait for alive.isNull() would time out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThread::msleep(1);
  }
  return true;
}

// Execute() hands the thread itself to the function, so a lambda can read Status and call
// AddMessage, which the using line makes public.
class TLambdaThread : public TTORVAThread {
public:
  explicit TLambdaThread(std::function<void(TLambdaThread&)> work) : Work(std::move(work)) {}
  using TTORVAThread::AddMessage;

protected:
  void Execute() override { Work(*this); }

private:
  std::function<void(TLambdaThread&)> Work;
};

}  // namespace

TEST(TorvaThread, MessagesReachTheUserInterfaceThread) {
  TTextStrList messages;
  std::vector<size_t> seen;
  // Starts true and is and-ed in both hooks, so a single call on the wrong thread leaves it false
  // for good.
  bool onUiThread = true;
  bool terminated = false;
  uint8_t statusAtEnd = 99;

  auto* worker = new TLambdaThread([](TLambdaThread& self) {
    for (int i = 0; i < 5; ++i) self.AddMessage("message " + std::to_string(i));
  });
  QPointer<QThread> alive(worker);
  worker->Messages = &messages;
  worker->OnMessage = [&](TTORVAThread*, TTextStrList& list) {
    onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
    // Sizes 1 to 5 in order show that the hook runs once per message, before the next one is
    // added; hooks run late in a batch could see 5 each time.
    seen.push_back(list.size());
  };
  worker->OnTerminate = [&](TTORVAThread* sender) {
    onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
    terminated = true;
    // Status is copied here because the worker no longer exists when the test compares it.
    statusAtEnd = sender->Status;
  };
  EXPECT_FALSE(worker->isRunning());  // created suspended
  worker->start();

  ASSERT_TRUE(WaitUntil([&] { return alive.isNull(); }));  // it freed itself
  EXPECT_TRUE(terminated);
  EXPECT_TRUE(onUiThread);
  EXPECT_EQ(statusAtEnd, TTORVAThread::tsNormal);
  EXPECT_EQ(seen, (std::vector<size_t>{1, 2, 3, 4, 5}));
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages[0], "message 0");
  EXPECT_EQ(messages[4], "message 4");
}

TEST(TorvaThread, AddMessageWithoutMessagesDoesNotSynchronise) {
  // The user-interface thread does not run its event loop until the worker has added its message:
  // a synchronised call would block the worker and the future would time out.
  std::promise<void> added;
  std::future<void> done = added.get_future();
  bool called = false;
  auto* worker = new TLambdaThread([&added](TLambdaThread& self) {
    self.AddMessage("lost");
    added.set_value();
  });
  QPointer<QThread> alive(worker);
  worker->OnMessage = [&](TTORVAThread*, TTextStrList&) { called = true; };
  worker->start();
  // wait_for() blocks this thread without handling events, which is what would hold up a
  // synchronised AddMessage.
  EXPECT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  ASSERT_TRUE(WaitUntil([&] { return alive.isNull(); }));
  EXPECT_FALSE(called);
}

TEST(TorvaThread, CancelStopsTheWorkLoop) {
  std::atomic<int> rounds{0};
  std::atomic<bool> sawTerminated{false};
  uint8_t statusAtEnd = 99;
  auto* worker = new TLambdaThread([&](TLambdaThread& self) {
    while (self.Status == TTORVAThread::tsNormal) {
      ++rounds;
      QThread::msleep(1);
    }
    sawTerminated = self.Terminated();
  });
  QPointer<QThread> alive(worker);
  worker->OnTerminate = [&](TTORVAThread* sender) { statusAtEnd = sender->Status; };
  worker->start();
  // Waiting for a fourth round proves that the loop was running, so its end is due to Cancel() and
  // not to a worker that had not begun.
  ASSERT_TRUE(WaitUntil([&] { return rounds > 3; }));
  worker->Cancel();
  EXPECT_EQ(worker->Status, TTORVAThread::tsCancelled);
  ASSERT_TRUE(WaitUntil([&] { return alive.isNull(); }));
  EXPECT_EQ(statusAtEnd, TTORVAThread::tsCancelled);
  EXPECT_TRUE(sawTerminated);
}

TEST(TorvaThread, EscapingExceptionIsAnError) {
  uint8_t statusAtEnd = 99;
  // Nothing in the lambda or in TLambdaThread catches this, so it leaves Execute() and the base
  // class has to turn it into a status.
  auto* worker = new TLambdaThread([](TLambdaThread&) { throw std::runtime_error("broken"); });
  QPointer<QThread> alive(worker);
  worker->OnTerminate = [&](TTORVAThread* sender) { statusAtEnd = sender->Status; };
  worker->start();
  ASSERT_TRUE(WaitUntil([&] { return alive.isNull(); }));
  EXPECT_EQ(statusAtEnd, TTORVAThread::tsError);
}

TEST(TorvaThread, SynchronizeRunsOnTheUserInterfaceThreadAndWaits) {
  std::vector<int> progress;  // touched only on the user-interface thread
  bool allOnUi = true;
  bool exceptionCameBack = false;
  auto* worker = new TLambdaThread([&](TLambdaThread&) {
    for (int i = 1; i <= 3; ++i)
      TTORVAThread::Synchronize([&, i] {
        allOnUi = allOnUi && QThread::currentThread() == qApp->thread();
        progress.push_back(i);
      });
    try {
      // The hook throws on the user-interface thread, yet the catch stands in the worker:
      // Synchronize has to carry the exception back to its caller.
      TTORVAThread::Synchronize([] { throw std::runtime_error("from the hook"); });
    } catch (const std::runtime_error&) {
      exceptionCameBack = true;
    }
  });
  QPointer<QThread> alive(worker);
  worker->start();
  ASSERT_TRUE(WaitUntil([&] { return alive.isNull(); }));
  EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(allOnUi);
  EXPECT_TRUE(exceptionCameBack);

  bool direct = false;
  // No event loop runs between this call and the check, so a merely queued function would leave
  // direct false.
  TTORVAThread::Synchronize([&] { direct = true; });  // on the UI thread: runs at once
  EXPECT_TRUE(direct);
}
