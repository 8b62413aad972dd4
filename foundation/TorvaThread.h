#pragma once
// The base of every job worker. A worker is created, configured and started by its dialog (the
// dialog's show event calls start()); it runs while the user-interface thread waits in the dialog's
// modal loop and reaches that thread only through synchronised calls. It frees itself: after
// Execute returns, its OnTerminate hook runs on the user-interface thread and the object is deleted
// later; the dialog never frees it.

#include "foundation/CountedLists.h"

#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>

class TTORVAThread : public QThread {
  Q_OBJECT

public:
  using TMessageEvent = std::function<void(TTORVAThread* sender, TTextStrList& messages)>;
  using TNotifyEvent = std::function<void(TTORVAThread* sender)>;

  // Status values.
  static constexpr uint8_t tsNormal = 0;
  static constexpr uint8_t tsError = 1;
  static constexpr uint8_t tsCancelled = 2;

  // Created suspended: nothing runs until start().
  explicit TTORVAThread(QObject* parent = nullptr);
  ~TTORVAThread() override;

  // Written by the worker and by Cancel on the user-interface thread; every work loop stops as soon
  // as it is not tsNormal.
  std::atomic<uint8_t> Status{tsNormal};

  // Non-fatal messages (GBK). The list belongs to the dialog that runs the worker and may be
  // absent; it is only touched on the user-interface thread.
  TTextStrList* Messages = nullptr;
  // Called on the user-interface thread after a message was added, when Messages is not empty.
  TMessageEvent OnMessage;
  // The completion hook: called on the user-interface thread after Execute returned, before the
  // worker deletes itself.
  TNotifyEvent OnTerminate;

  // Asks the worker to stop (Terminated() becomes true) and sets Status to tsCancelled.
  void Cancel();
  bool Terminated() const { return isInterruptionRequested(); }

  // Appends text to Messages and runs DoMessage on the user-interface thread, waiting for both.
  // Without Messages nothing happens and nothing is synchronised.
  void AddMessage(const std::string& text);

  // Runs fn on the user-interface thread and waits for it (directly when called there). Every
  // worker's progress hooks reach their dialog this way.
  static void Synchronize(const std::function<void()>& fn);

protected:
  // The work. An exception that escapes it sets Status to tsError (when it was tsNormal).
  virtual void Execute() = 0;
  // Calls OnMessage when it is assigned and Messages is not empty. Runs on the UI thread.
  virtual void DoMessage();

private:
  void run() final;
  void HandleFinished();
};
