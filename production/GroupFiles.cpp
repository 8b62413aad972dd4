/*
 * Replaces the group in a folder by renaming a finished one's files into it, announces the new
 * group on the interface thread, and words the reason when a write fails.
 */
#include "production/GroupFiles.h"

#include "dataaccess/Data2005Format.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "foundation/TorvaThread.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"

#include <QStorageInfo>

namespace fs = std::filesystem;
namespace fmt = data2005;
using platform::Gbk;

namespace {

// A write fails on a full disk when less than a block or two is left; a little more leaves room
// for file systems that keep back space for their own records.
constexpr qint64 kFullDiskMargin = 1 << 20;

}  // namespace

bool MoveGroupFiles(const fs::path& from, const std::string& outputFolder) {
  const fs::path output = platform::GbkPathToLocal(outputFolder);
  DeleteFiles(outputFolder, TDataServer::ListFileName(), false);
  for (int id = 0; id < fmt::kListFileId; ++id)
    DeleteFiles(outputFolder, TemplateToMask(std::string(fmt::kFileNamePatterns[id])), false);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(from, ec)) {
    if (!entry.is_regular_file(ec) || entry.path().filename() == TDataServer::ListFileName()) continue;
    // On POSIX, rename cannot cross file systems, so both folders need one volume there; files
    // moved before a failure stay in output, without a list.
    fs::rename(entry.path(), output / entry.path().filename(), ec);
    if (ec) return false;
  }
  // A folder that cannot be opened yields no entries, so only ec tells it from an empty one.
  if (ec) return false;
  fs::rename(from / TDataServer::ListFileName(), output / TDataServer::ListFileName(), ec);
  return !ec;
}

void NoteGroupWritten(const std::string& outputFolder) {
  TTORVAThread::Synchronize([&] { NoteGroupFolderWritten(outputFolder); });
}

std::string WriteFailureReason(const std::string& folder) {
  fs::path existing = platform::GbkPathToLocal(folder);
  std::error_code ec;
  // The disk query needs an existing path: with only /a present, /a/b/c climbs to /a. A root is
  // its own parent, which ends the loop.
  while (!existing.empty() && !fs::exists(existing, ec) && existing != existing.parent_path())
    existing = existing.parent_path();
  const QStorageInfo disk(QString::fromStdString(existing.string()));
  // 1048575 free bytes count as full, 1048576 do not.
  if (disk.isValid() && disk.bytesAvailable() < kFullDiskMargin)
    return Gbk("磁盘“") + platform::FromQString(disk.rootPath()) + Gbk("”已满，无法写入“") + folder + Gbk("”。");
  return Gbk("无法写入“") + folder + Gbk("”。");
}
