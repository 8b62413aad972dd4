#include "production/GroupFiles.h"

#include "dataaccess/Data2005Format.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "foundation/TorvaThread.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"

namespace fs = std::filesystem;
namespace fmt = data2005;

bool MoveGroupFiles(const fs::path& from, const std::string& outputFolder) {
  const fs::path output = platform::GbkPathToLocal(outputFolder);
  DeleteFiles(outputFolder, TDataServer::ListFileName(), false);
  for (int id = 0; id < fmt::kListFileId; ++id)
    DeleteFiles(outputFolder, TemplateToMask(std::string(fmt::kFileNamePatterns[id])), false);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(from, ec)) {
    if (!entry.is_regular_file(ec) || entry.path().filename() == TDataServer::ListFileName()) continue;
    fs::rename(entry.path(), output / entry.path().filename(), ec);
    if (ec) return false;
  }
  if (ec) return false;
  fs::rename(from / TDataServer::ListFileName(), output / TDataServer::ListFileName(), ec);
  return !ec;
}

void NoteGroupWritten(const std::string& outputFolder) {
  TTORVAThread::Synchronize([&] { NoteGroupFolderWritten(outputFolder); });
}
