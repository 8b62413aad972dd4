#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A folder is swept for stale temporary files at its first save of a while, not at every save:
// the site writes thousands of files into one folder. A folder that MakeFolders has just made
// counts as swept: nothing can be left in it.
constexpr auto kSweepInterval = std::chrono::minutes(5);

// The folders (paths in the file system's encoding) that need no sweep before the interval is out.
// The table is never destroyed: a worker of the whole process (the pair index builder) can still be
// saving while the program's exit destroys other static objects, before it is stopped.
struct TSweptFolders {
  std::mutex Mutex;
  QHash<QByteArray, std::chrono::steady_clock::time_point> Since;

  bool Fresh(const QByteArray& folder, std::chrono::steady_clock::time_point now) const {
    const auto found = Since.constFind(folder);
    return found != Since.constEnd() && now - *found < kSweepInterval;
  }
};

TSweptFolders& SweptFolders() {
  static auto& folders = *new TSweptFolders;
  return folders;
}

void SweepOnceInAWhile(const QByteArray& folder) {
  TSweptFolders& swept = SweptFolders();
  const auto now = std::chrono::steady_clock::now();
  {
    const std::lock_guard lock(swept.Mutex);
    if (swept.Fresh(folder, now)) return;
    swept.Since.insert(folder, now);
  }
  RemoveStaleScratch(QFile::decodeName(folder));
}

void NoteMadeFolder(const QByteArray& folder) {
  TSweptFolders& swept = SweptFolders();
  const std::lock_guard lock(swept.Mutex);
  swept.Since.insert(folder, std::chrono::steady_clock::now());
}

// A folder found missing is known no longer: MakeFolders makes it again.
void ForgetFolder(const QByteArray& folder) {
  TSweptFolders& swept = SweptFolders();
  const std::lock_guard lock(swept.Mutex);
  swept.Since.remove(folder);
}

// The folder above a path ("/" above a folder of the root); empty above "/".
QByteArray ParentFolder(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0 || path == "/") return {};
  return slash == 0 ? QByteArray("/") : path.left(slash);
}

bool IsFolder(const QByteArray& path) {
  struct stat info {};
  return stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// True when the folder is there afterwards; one this call made is noted as swept.
bool MakeOneFolder(const QByteArray& folder) {
  if (mkdir(folder.constData(), 0777) == 0) {
    NoteMadeFolder(folder);
    return true;
  }
  return errno == EEXIST && IsFolder(folder);
}

// As "mkdir -p": the folder first, as most often only it is missing, then upwards as far as needed.
bool MakeFolderWithParents(const QByteArray& folder) {
  if (MakeOneFolder(folder)) return true;
  if (errno != ENOENT) return false;
  const QByteArray parent = ParentFolder(folder);
  return !parent.isEmpty() && MakeFolderWithParents(parent) && MakeOneFolder(folder);
}

// The process id, asked for once: every temporary file carries it. A child made by fork asks
// again (the fork handler forgets it there), so that what the child saves carries its own id.
std::atomic<pid_t> knownProcessId{0};

pid_t ThisProcessId() {
  static const bool forgottenOnFork =
      pthread_atfork(nullptr, nullptr, [] { knownProcessId.store(0, std::memory_order_relaxed); }) == 0;
  if (!forgottenOnFork) return getpid();
  pid_t pid = knownProcessId.load(std::memory_order_relaxed);
  if (pid == 0) {
    pid = getpid();
    knownProcessId.store(pid, std::memory_order_relaxed);
  }
  return pid;
}

const QRegularExpression& ScratchPattern() {
  static const auto& pattern = *new QRegularExpression(
      R"(^(?:\..*\.|\.)(?:part|export|writing|copy)@([0-9]{1,10})\.[0-9A-Za-z]+$)");
  return pattern;
}

bool ProcessLives(qint64 pid) {
  if (pid <= 0 || pid > INT32_MAX) return false;
  if (pid == ThisProcessId()) return true;
  return kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

int OpenLocked(const QByteArray& path) {
  const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  close(fd);
  return -1;
}

// The file a save at the path replaces, a symbolic link followed to the file it names, and the
// status of that file when it is there. A path that is no link takes a single look-up.
struct TSaveTarget {
  QByteArray Path;
  bool Exists = false;
  struct stat Status {};
};

TSaveTarget FindSaveTarget(const QString& localPath) {
  const QFileInfo info(localPath);
  TSaveTarget target{QFile::encodeName(info.absoluteFilePath())};
  target.Exists = lstat(target.Path.constData(), &target.Status) == 0;
  if (target.Exists && S_ISLNK(target.Status.st_mode)) {
    target.Path = QFile::encodeName(info.symLinkTarget());
    target.Exists = stat(target.Path.constData(), &target.Status) == 0;
  }
  return target;
}

}  // namespace

// The files a batch will rename, in the order of their commits, and one descriptor on each disk
// they are on. Each descriptor is that of the first file of the batch opened on its disk, taken
// when it was opened, before anything of the batch was written there: a flush through it reports
// every write-back failure on that disk since.
struct TSaveBatch::TState {
  struct TSave {
    QByteArray Temporary;  // empty when a later save of the same target took its place
    QByteArray Target;
  };
  std::vector<TSave> Saves;
  QHash<QByteArray, size_t> LatestSave;  // target -> index in Saves
  std::vector<std::pair<dev_t, int>> Disks;

  // Holds `disk`, that of the file just opened, unless one is held already. False when it cannot.
  bool HoldDisk(int fd, dev_t disk);
  // False when the file's disk is not held.
  bool Add(dev_t disk, const QByteArray& temporary, const QByteArray& target);
  // Zero, or the error number of the first disk that failed.
  int FlushDisks() const;
  void RemoveTemporaries();
  ~TState();
};

namespace {

thread_local TSaveBatch::TState* currentBatch = nullptr;

}  // namespace

bool TSaveBatch::TState::HoldDisk(int fd, dev_t disk) {
  if (std::any_of(Disks.begin(), Disks.end(), [&](const auto& held) { return held.first == disk; })) return true;
  const int held = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (held < 0) return false;
  Disks.emplace_back(disk, held);
  return true;
}

bool TSaveBatch::TState::Add(dev_t disk, const QByteArray& temporary, const QByteArray& target) {
  if (std::none_of(Disks.begin(), Disks.end(), [&](const auto& held) { return held.first == disk; })) return false;
  const auto earlier = LatestSave.constFind(target);
  if (earlier != LatestSave.constEnd()) {
    unlink(Saves[*earlier].Temporary.constData());
    Saves[*earlier].Temporary.clear();
  }
  LatestSave.insert(target, Saves.size());
  Saves.push_back({temporary, target});
  return true;
}

int TSaveBatch::TState::FlushDisks() const {
  int error = 0;
  for (const auto& disk : Disks)
    if (syncfs(disk.second) != 0 && error == 0) error = errno;
  return error;
}

void TSaveBatch::TState::RemoveTemporaries() {
  for (const TSave& save : Saves)
    if (!save.Temporary.isEmpty()) unlink(save.Temporary.constData());
  Saves.clear();
  LatestSave.clear();
}

TSaveBatch::TState::~TState() {
  RemoveTemporaries();
  for (const auto& disk : Disks) close(disk.second);
}

TSaveBatch::TSaveBatch() {
  if (currentBatch) return;
  state_ = new TState;
  currentBatch = state_;
}

TSaveBatch::~TSaveBatch() {
  if (!state_) return;
  currentBatch = nullptr;
  delete state_;
}

bool TSaveBatch::Finish() {
  if (!state_) return error_ == 0;
  currentBatch = nullptr;
  error_ = state_->FlushDisks();
  if (error_ == 0) {
    for (TState::TSave& save : state_->Saves) {
      if (save.Temporary.isEmpty()) continue;
      if (rename(save.Temporary.constData(), save.Target.constData()) != 0) {
        if (error_ == 0) error_ = errno;
        unlink(save.Temporary.constData());
      }
      save.Temporary.clear();
    }
    const int error = state_->FlushDisks();
    if (error_ == 0) error_ = error;
  }
  delete state_;  // removes what was not renamed
  state_ = nullptr;
  return error_ == 0;
}

TSaveBatch::TSaveAtOnce::TSaveAtOnce() : batch_(std::exchange(currentBatch, nullptr)) {}

TSaveBatch::TSaveAtOnce::~TSaveAtOnce() { currentBatch = batch_; }

namespace {

QString PendingAtTarget(const QByteArray& target) {
  const auto found = currentBatch->LatestSave.constFind(target);
  if (found == currentBatch->LatestSave.constEnd()) return {};
  return QFile::decodeName(currentBatch->Saves[*found].Temporary);
}

}  // namespace

QString TSaveBatch::Pending(const QString& localPath) {
  if (!currentBatch || currentBatch->Saves.empty()) return {};
  return PendingAtTarget(FindSaveTarget(localPath).Path);
}

QString TSaveBatch::PendingUnderName(const QString& localPath) {
  if (!currentBatch || currentBatch->Saves.empty()) return {};
  return PendingAtTarget(QFile::encodeName(QFileInfo(localPath).absoluteFilePath()));
}

TAtomicFile::TAtomicFile(const QString& localPath) {
  const TSaveTarget target = FindSaveTarget(localPath);
  target_ = target.Path;
  const QByteArray folder = ParentFolder(target_);
  SweepOnceInAWhile(folder);
  const QString stem =
      QFile::decodeName(folder) + "/." + QFile::decodeName(target_.mid(target_.lastIndexOf('/') + 1)) + ".";
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temporary_ = QFile::encodeName(
        ScratchName(stem, "part", QString::number(QRandomGenerator::global()->generate(), 36)));
    fd_ = open(temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    error_ = errno;
    if (error_ == ENOENT) ForgetFolder(folder);
    return;
  }
  flock(fd_, LOCK_EX | LOCK_NB);
  if (currentBatch && FindDisk()) currentBatch->HoldDisk(fd_, disk_);
  // The new file keeps the permissions of the one it replaces.
  if (target.Exists) fchmod(fd_, target.Status.st_mode & 07777);
}

bool TAtomicFile::FindDisk() {
  if (diskKnown_) return true;
  struct stat info {};
  if (fstat(fd_, &info) != 0) return false;
  disk_ = info.st_dev;
  diskKnown_ = true;
  return true;
}

TAtomicFile::~TAtomicFile() { Discard(); }

bool TAtomicFile::Failed(int error) {
  if (!failed_) error_ = error;
  failed_ = true;
  return false;
}

bool TAtomicFile::Write(const void* data, int64_t count) {
  if (fd_ < 0 || failed_ || count < 0) return false;
  const char* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const ssize_t written = pwrite(fd_, bytes, static_cast<size_t>(count), position_);
    if (written < 0 && errno == EINTR) continue;
    // A write that takes nothing without an error has met the end of the disk.
    if (written <= 0) return Failed(written < 0 ? errno : ENOSPC);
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

// The file is renamed while still open and locked, so that no sweep takes it for a leftover
// between its close and its rename; its bytes are on the disk by then.
bool TAtomicFile::Commit() {
  if (fd_ < 0) return false;
  // In a batch the file waits, whole, under its temporary name; when its disk could not be held
  // it is saved at once.
  if (!failed_ && currentBatch && FindDisk() && currentBatch->Add(disk_, temporary_, target_)) {
    close(fd_);
    fd_ = -1;
    return true;
  }
  if (!failed_ && fsync(fd_) != 0) Failed(errno);
  if (!failed_ && rename(temporary_.constData(), target_.constData()) != 0) Failed(errno);
  close(fd_);
  fd_ = -1;
  if (!failed_) return true;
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

bool MakeFolders(const QString& localFolder) {
  const QByteArray folder = QFile::encodeName(QDir::cleanPath(QFileInfo(localFolder).absoluteFilePath()));
  // The folders not known to be there, from this one up to the nearest one this process has made
  // or swept lately.
  std::vector<QByteArray> unknown;
  {
    TSweptFolders& swept = SweptFolders();
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard lock(swept.Mutex);
    for (QByteArray at = folder; !at.isEmpty() && !swept.Fresh(at, now); at = ParentFolder(at)) unknown.push_back(at);
  }
  if (unknown.empty()) return true;
  // None known above: the folder is most likely there or only it is missing.
  if (ParentFolder(unknown.back()).isEmpty()) return MakeFolderWithParents(folder);
  // Made from the top down, below the known one; when that has gone meanwhile, as without it.
  for (auto at = unknown.rbegin(); at != unknown.rend(); ++at)
    if (!MakeOneFolder(*at)) return errno == ENOENT && MakeFolderWithParents(folder);
  return true;
}

QString ScratchName(const QString& stem, const QString& word, const QString& tail) {
  return stem + word + '@' + QString::number(ThisProcessId()) + '.' + tail;
}

TScratchLock::TScratchLock(const QString& localPath) : fd_(OpenLocked(QFile::encodeName(localPath))) {}

TScratchLock::~TScratchLock() {
  if (fd_ >= 0) close(fd_);
}

TScratchLock::TScratchLock(TScratchLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

TScratchLock& TScratchLock::operator=(TScratchLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int RemoveStaleScratch(const QString& localFolder) {
  int removed = 0;
  const QDir dir(localFolder);
  for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    const QRegularExpressionMatch match = ScratchPattern().match(name);
    if (!match.hasMatch() || ProcessLives(match.captured(1).toLongLong())) continue;
    const QString path = dir.filePath(name);
    const QFileInfo info(path);
    if (info.isSymLink()) continue;
    // Held by a process the id does not show (one of another process name space): kept.
    const TScratchLock lock(path);
    if (!lock.Held()) continue;
    std::error_code ec;
    const std::filesystem::path local(QFile::encodeName(path).toStdString());
    if (std::filesystem::remove_all(local, ec) > 0 && !ec) ++removed;
  }
  return removed;
}

}  // namespace platform
