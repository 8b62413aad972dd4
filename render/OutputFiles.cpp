#include "render/OutputFiles.h"

#include "platform/AtomicFile.h"
#include "platform/GbkText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace {

QString LocalPath(const std::string& fileName) {
  return QString::fromStdString(platform::GbkPathToLocal(fileName));
}

QString ReadablePath(const QString& path) {
  const QString pending = platform::TSaveBatch::Pending(path);
  return pending.isEmpty() ? path : pending;
}

bool HoldsBytes(const QString& path, std::string_view bytes) {
  QFile file(path);
  if (file.size() != qint64(bytes.size()) || !file.open(QIODevice::ReadOnly)) return false;
  const QByteArray held = file.readAll();
  return std::string_view(held.constData(), size_t(held.size())) == bytes;
}

}  // namespace

QString OutputFileReadPath(const std::string& fileName) { return ReadablePath(LocalPath(fileName)); }

bool OutputFileExists(const std::string& fileName) {
  return QFileInfo(OutputFileReadPath(fileName)).isFile();
}

bool OutputFileHolds(const std::string& fileName, std::string_view bytes) {
  return HoldsBytes(OutputFileReadPath(fileName), bytes);
}

bool OutputFileComplete(const std::string& fileName) {
  // The marks lie within a few bytes of the end (a PDF may end in a line break or two, a JPEG
  // taken from a data group as it is in a little padding).
  constexpr qint64 kTail = 32;
  QFile file(OutputFileReadPath(fileName));
  if (!QFileInfo(file).isFile() || file.size() <= 0 || !file.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = file.read(5);
  if (!file.seek(std::max<qint64>(file.size() - kTail, 0))) return false;
  const QByteArray tail = file.read(kTail);
  if (head.startsWith("\xFF\xD8")) return tail.contains("\xFF\xD9");
  if (head.startsWith("%PDF")) return tail.contains("%%EOF");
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

bool WriteFileIfChanged(const std::string& fileName, std::string_view bytes) {
  const QString path = LocalPath(fileName);
  if (HoldsBytes(ReadablePath(path), bytes)) return true;
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  return platform::SaveFileAtomically(path, QByteArrayView(bytes.data(), qsizetype(bytes.size())));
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
