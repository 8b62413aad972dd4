#pragma once
// Stand-in for the named mutex by which a second start of the program finds the first one: a lock
// file held by the running program and a local socket on which it listens, both in the user's
// private runtime folder. A second start connects to the socket, which asks the first to bring its
// main window to the front, and then ends. A lock left by a program that died is taken over.

#include <QLocalServer>
#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

namespace platform {

class TSingleInstance {
 public:
  // Claims the instance called `name` (any text). folder holds the lock and the socket; by default
  // the user's runtime folder.
  explicit TSingleInstance(const QString& name, const QString& folder = QString());
  ~TSingleInstance();
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  // True for the first start: this process holds the instance (or no lock could be made at all,
  // when the program runs without the rule rather than not at all).
  bool IsFirst() const { return first_; }

  // Second start: asks the first one to come to the front. False when it could not be reached.
  bool ActivateFirst() const;

  // First start: what a later start's request does (called on the thread that made the object,
  // from its event loop).
  void SetActivateHandler(std::function<void()> handler);

 private:
  QString socketPath_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
  std::function<void()> handler_;
  bool first_ = true;
};

// Shows the first top-level window whose title is `title` maximised and brings it to the
// front, through the installed window actions (platform/WindowActions.h). False when there is none
// or when no actions are installed.
bool RaiseWindowTitled(const QString& title);

}  // namespace platform
