#include "render/OutputFiles.h"

#include "platform/AtomicFile.h"
#include "platform/GbkText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString LocalPath(const std::string& fileName) {
  return QString::fromStdString(platform::GbkPathToLocal(fileName));
}

QString ReadablePath(const QString& path) {
  const QString pending = platform::TSaveBatch::Pending(path);
  return pending.isEmpty() ? path : pending;
}

int OpenForReading(const QString& path, int flags) {
  return open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags);
}

// The file to read at the path opened, as ReadablePath names it. The batch's saves are looked up
// under the name as given, and the disk only when the name turns out to be a symbolic link (whose
// save waits under the name of the file it names): most files read are no links.
int OpenReadable(const QString& path) {
  const QString pending = platform::TSaveBatch::PendingUnderName(path);
  if (!pending.isEmpty()) return OpenForReading(pending, 0);
  const int fd = OpenForReading(path, O_NOFOLLOW);
  if (fd >= 0 || errno != ELOOP) return fd;
  return OpenForReading(ReadablePath(path), 0);
}

// A regular file opened for reading, closed when this goes; a FIFO in its place does not block.
class TReadFile {
 public:
  explicit TReadFile(const QString& path) : fd_(OpenReadable(path)) {
    struct stat info {};
    if (fd_ >= 0 && fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) size_ = info.st_size;
  }
  ~TReadFile() {
    if (fd_ >= 0) close(fd_);
  }
  TReadFile(const TReadFile&) = delete;
  TReadFile& operator=(const TReadFile&) = delete;

  // -1 when the file cannot be read (missing, not a regular file).
  int64_t Size() const { return size_; }
  // Reads all `count` bytes at the offset.
  bool Read(int64_t offset, char* data, size_t count) const {
    while (count > 0) {
      const ssize_t got = pread(fd_, data, count, off_t(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      data += got;
      count -= size_t(got);
      offset += got;
    }
    return true;
  }

 private:
  int fd_;
  int64_t size_ = -1;
};

// Compared a piece at a time: a page is read back at every writing of it, and most are the same.
bool HoldsBytes(const QString& path, std::string_view bytes) {
  const TReadFile file(path);
  if (file.Size() != int64_t(bytes.size())) return false;
  char piece[16 * 1024];
  for (size_t at = 0; at < bytes.size(); at += sizeof piece) {
    const size_t count = std::min(sizeof piece, bytes.size() - at);
    if (!file.Read(int64_t(at), piece, count) || std::memcmp(piece, bytes.data() + at, count) != 0) return false;
  }
  return true;
}

}  // namespace

QString OutputFileReadPath(const std::string& fileName) { return ReadablePath(LocalPath(fileName)); }

bool OutputFileExists(const std::string& fileName) {
  return QFileInfo(OutputFileReadPath(fileName)).isFile();
}

bool OutputFileHolds(const std::string& fileName, std::string_view bytes) {
  return HoldsBytes(LocalPath(fileName), bytes);
}

bool OutputFileComplete(const std::string& fileName) {
  // The marks lie within a few bytes of the end (a PDF may end in a line break or two, a JPEG
  // taken from a data group as it is in a little padding). A small file (a self-made character)
  // is read in one go.
  constexpr int64_t kTail = 32, kWhole = 4096;
  const TReadFile file(LocalPath(fileName));
  const int64_t size = file.Size();
  if (size <= 0) return false;
  char head[kWhole];
  const size_t headSize = size_t(std::min(size, size <= kWhole ? kWhole : int64_t(5)));
  if (!file.Read(0, head, headSize)) return false;
  std::string_view tail(head, headSize);
  char end[kTail];
  if (size > kWhole) {
    if (!file.Read(size - kTail, end, kTail)) return false;
    tail = std::string_view(end, kTail);
  }
  tail = tail.substr(tail.size() - size_t(std::min<int64_t>(int64_t(tail.size()), kTail)));
  const std::string_view start(head, headSize);
  if (start.starts_with("\xFF\xD8")) return tail.find("\xFF\xD9") != std::string_view::npos;
  if (start.starts_with("%PDF")) return tail.find("%%EOF") != std::string_view::npos;
  return true;
}

namespace {

// The nearest folder of the path that exists, so that the disk of a folder not yet made is found.
QString ExistingFolder(const std::string& folder) {
  QDir dir(LocalPath(folder));
  while (!dir.exists() && !dir.isRoot())
    if (!dir.cdUp()) break;
  return dir.absolutePath();
}

}  // namespace

bool DiskIsFull(const std::string& folder, int64_t needed) {
  constexpr int64_t kSpare = 256 * 1024;
  const QStorageInfo disk(ExistingFolder(folder));
  return disk.isValid() && disk.bytesAvailable() < std::max<int64_t>(needed, 0) + kSpare;
}

std::string DiskFullText(const std::string& folder) {
  const QStorageInfo disk(ExistingFolder(folder));
  return platform::Gbk("磁盘“") + platform::FromQString(disk.rootPath()) + platform::Gbk("”已满，文件夹“") + folder +
         platform::Gbk("”中的文件没有全部写入。");
}

bool WriteOutputFile(const std::string& fileName, std::string_view bytes, TOutputWrite how) {
  const QString path = LocalPath(fileName);
  if (how == TOutputWrite::IfChanged && HoldsBytes(path, bytes)) return true;
  const QByteArrayView data(bytes.data(), qsizetype(bytes.size()));
  const QString folder = QFileInfo(path).absolutePath();
  if (!platform::MakeFolders(folder)) return false;
  {
    platform::TAtomicFile file(path);
    if (file.IsOpen()) return file.Write(data.data(), data.size()) && file.Commit();
    if (file.Error() != ENOENT) return false;
  }
  // The folder was taken to be there (made or swept lately) and has gone since; the failed save
  // made the writer forget it, so it is made now.
  return platform::MakeFolders(folder) && platform::SaveFileAtomically(path, data);
}

bool WriteFileIfChanged(const std::string& fileName, std::string_view bytes) {
  return WriteOutputFile(fileName, bytes, TOutputWrite::IfChanged);
}

bool CopyFileIfChanged(const std::string& source, const std::string& target) {
  QFile file(OutputFileReadPath(source));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return false;
  return WriteFileIfChanged(target, std::string_view(bytes.constData(), size_t(bytes.size())));
}

bool SaveTextLines(const TTextStrList& lines, const std::string& fileName) {
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  std::string bytes;
  bytes.reserve(size);
  for (const std::string& line : lines) (bytes += line) += "\r\n";
  return WriteFileIfChanged(fileName, bytes);
}
