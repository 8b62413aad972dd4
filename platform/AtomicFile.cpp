#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

TAtomicFile::TAtomicFile(const QString& localPath) {
  const QFileInfo info(localPath);
  const QString target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
  target_ = QFile::encodeName(target);
  const QByteArray stem = QFile::encodeName(QFileInfo(target).absolutePath() + "/." + QFileInfo(target).fileName());
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temporary_ = stem + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
    fd_ = open(temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) return;
  // The new file keeps the permissions of the one it replaces.
  struct stat old {};
  if (stat(target_.constData(), &old) == 0) fchmod(fd_, old.st_mode & 07777);
}

TAtomicFile::~TAtomicFile() { Discard(); }

bool TAtomicFile::Write(const void* data, int64_t count) {
  if (fd_ < 0 || failed_ || count < 0) return false;
  const char* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t written = pwrite(fd_, bytes, static_cast<size_t>(count), position_);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      failed_ = true;
      return false;
    }
    bytes += written;
    count -= written;
    position_ += written;
  }
  size_ = std::max(size_, position_);
  return true;
}

bool TAtomicFile::Seek(int64_t position) {
  if (fd_ < 0 || position < 0) return false;
  position_ = position;
  return true;
}

bool TAtomicFile::Commit() {
  if (fd_ < 0) return false;
  const bool flushed = !failed_ && fsync(fd_) == 0;
  const bool closed = close(fd_) == 0;
  fd_ = -1;
  if (flushed && closed && rename(temporary_.constData(), target_.constData()) == 0) return true;
  unlink(temporary_.constData());
  return false;
}

void TAtomicFile::Discard() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  unlink(temporary_.constData());
}

bool SaveFileAtomically(const QString& localPath, QByteArrayView bytes) {
  TAtomicFile file(localPath);
  return file.Write(bytes.data(), bytes.size()) && file.Commit();
}

}  // namespace platform
