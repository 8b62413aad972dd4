#include "render/OutputFiles.h"

#include "platform/AtomicFile.h"
#include "platform/GbkText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString LocalPath(const std::string& fileName) {
  return QString::fromStdString(platform::GbkPathToLocal(fileName));
}

bool HoldsBytes(const QString& path, std::string_view bytes) {
  QFile file(path);
  if (file.size() != qint64(bytes.size()) || !file.open(QIODevice::ReadOnly)) return false;
  const QByteArray held = file.readAll();
  return std::string_view(held.constData(), size_t(held.size())) == bytes;
}

}  // namespace

bool OutputFileExists(const std::string& fileName) {
  return QFileInfo(LocalPath(fileName)).isFile();
}

bool WriteFileIfChanged(const std::string& fileName, std::string_view bytes) {
  const QString path = LocalPath(fileName);
  if (HoldsBytes(path, bytes)) return true;
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  return platform::SaveFileAtomically(path, QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

bool CopyFileIfChanged(const std::string& source, const std::string& target) {
  QFile file(LocalPath(source));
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
