#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include "platform/WindowActions.h"

namespace platform {

namespace {

// The files are named by a digest of the name: the product title is Chinese, and a socket path
// must stay short.
QString InstanceStem(const QString& name, const QString& folder) {
  const QString base = folder.isEmpty()
                           ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                           : folder;
  const QByteArray digest =
      QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  return QDir(base).filePath(QStringLiteral("torva-") + QString::fromLatin1(digest));
}

// How long a second start waits for the first one's socket; the first may still be starting.
constexpr int kConnectWaitMs = 3000;

}  // namespace

TSingleInstance::TSingleInstance(const QString& name, const QString& folder) {
  const QString stem = InstanceStem(name, folder);
  socketPath_ = stem + QStringLiteral(".socket");
  lock_ = std::make_unique<QLockFile>(stem + QStringLiteral(".lock"));
  // The lock is held for the whole run, however long: only a dead holder makes it stale.
  lock_->setStaleLockTime(0);
  if (!lock_->tryLock(0)) {
    first_ = lock_->error() != QLockFile::LockFailedError;
    lock_.reset();
    if (!first_) return;
  }
  // A socket file left by a program that died would refuse the new server.
  QLocalServer::removeServer(socketPath_);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(server_.get(), &QLocalServer::newConnection, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      socket->disconnectFromServer();
      socket->deleteLater();
      if (handler_) handler_();
    }
  });
  server_->listen(socketPath_);
}

TSingleInstance::~TSingleInstance() {
  if (server_) server_->close();
}

bool TSingleInstance::ActivateFirst() const {
  if (first_) return false;
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (!socket.waitForConnected(kConnectWaitMs)) return false;
  socket.disconnectFromServer();
  return true;
}

void TSingleInstance::SetActivateHandler(std::function<void()> handler) {
  handler_ = std::move(handler);
}

bool RaiseWindowTitled(const QString& title) {
  const auto& raise = WindowActions().RaiseWindowTitled;
  return raise && raise(title);
}

}  // namespace platform
