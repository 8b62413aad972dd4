/*
 * Makes and removes the work folder; the shared name prefix is how removal recognises a folder it
 * may empty.
 */
#include "platform/WorkFolder.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace platform {
namespace {
constexpr const char* kPrefix = "torva-";
}

std::string CreatePrivateWorkFolder() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (base.isEmpty() || !QDir(base).exists()) base = QDir::tempPath();
  // mkdtemp needs the six X at the end and overwrites them in place, so pattern then holds the
  // real path.
  std::string pattern = base.toStdString() + "/" + kPrefix + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return std::string();
  chmod(pattern.c_str(), S_IRWXU);
  return pattern + "/";
}

void RemovePrivateWorkFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path path = fs::path(folder).lexically_normal();
  // A path ending in a slash has an empty file name: "/tmp/torva-ab12CD/" becomes
  // "/tmp/torva-ab12CD", whose last part the prefix test can check.
  if (path.filename().empty()) path = path.parent_path();
  if (path.filename().string().rfind(kPrefix, 0) != 0 || !fs::is_directory(path, ec)) return;
  for (const auto& entry : fs::directory_iterator(path, ec))
    if (entry.is_regular_file(ec) || entry.is_symlink(ec)) fs::remove(entry.path(), ec);
  fs::remove(path, ec);  // fails, harmlessly, while a subfolder or an open file keeps it busy
}

}  // namespace platform
