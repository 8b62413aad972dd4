/*
 * Answers requests for system folders, stored settings and built-in resources through Qt and the
 * platform layer. Paths and texts are converted between QString and the program's own strings at
 * this border. CreateWorkFolder fills SystemParam.WorkDir, which ExtractResource uses when it is
 * given no folder, so it has to succeed before such a call. Failures come back as false, an empty
 * text or a null picture.
 */
#include "foundation/WinShell.h"

#include "foundation/FileFormats.h"
#include "foundation/MyStreams.h"
#include "foundation/StructureSettings.h"
#include "foundation/StructureTables.h"
#include "foundation/Tools.h"
#include "platform/AtomicFile.h"
#include "platform/GbkText.h"
#include "platform/RegistryStore.h"
#include "platform/WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

using platform::Gbk;
using platform::ToQString;

namespace {

QString ShellFolder(int folderId) {
  // The shell's folder ids that have a counterpart here.
  switch (folderId) {
    case sfWindowsFolder:
      return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    case sfSystemFolder:
      // value(0) gives an empty string when the list has no entry, where plain indexing would be
      // out of range.
      return QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation).value(0);
    case 0x00: case 0x10:
      return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case 0x05:
      return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case 0x0D:
      return QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    case 0x0E:
      return QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    case 0x27:
      return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    case 0x1A: case 0x1C:
      return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    default:
      // An id with no case above resolves to the home folder instead of failing, so a true result
      // from GetSpecialFolderPath does not prove that the id was known.
      return QDir::homePath();
  }
}

}  // namespace

bool GetSpecialFolderPath(int folderId, bool create, std::string& path) {
  QString folder = ShellFolder(folderId);
  // The result of mkpath is not looked at; the existence test at the end covers both a failed
  // creation and a call without create. The path is filled in even when false is returned.
  if (create) QDir().mkpath(folder);
  path = platform::FromQString(folder) + "/";
  return QDir(folder).exists();
}

bool CreateWorkFolder() {
  const std::string folder = platform::CreatePrivateWorkFolder();
  // Leaving here keeps the previous WorkDir in place.
  if (folder.empty()) return false;
  SystemParam.WorkDir = platform::FromQString(QString::fromStdString(folder));
  return true;
}

std::string GetRegistryKeyPath() {
  // Reading and writing share this key, so changing it would cut the program off from values
  // stored earlier. ProductTitle is its last part, which keeps different titles apart.
  return Gbk("Software\\北京岱栎软件\\泓卷阅藏系统TORVA2005\\") + ProductTitle;
}

bool WriteRegistryString(const std::string& valueName, const std::string& text) {
  return platform::TRegistryStore().WriteString(ToQString(GetRegistryKeyPath()),
                                                ToQString(valueName), ToQString(text));
}

std::string ReadRegistryString(const std::string& valueName) {
  auto value = platform::TRegistryStore().ReadString(ToQString(GetRegistryKeyPath()),
                                                     ToQString(valueName));
  // A missing value and a stored empty text look the same to the caller.
  return value ? platform::FromQString(*value) : std::string();
}

bool ResourceExists(const std::string& name, const std::string& type) {
  QFile resource(ResourcePath(name, type));
  // An empty resource counts as absent, in agreement with ExtractResource, which refuses one.
  return resource.exists() && resource.size() > 0;
}

bool ExtractResource(const std::string& name, const std::string& type, const std::string& folder) {
  QFile resource(ResourcePath(name, type));
  if (!resource.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = resource.readAll();
  // Tested before the target is written, so an empty resource cannot replace an existing file of
  // that name.
  if (bytes.isEmpty()) return false;
  const std::string target = AddPathDelimiter(folder.empty() ? SystemParam.WorkDir : folder) +
                             name + "." + type;
  return platform::SaveFileAtomically(QString::fromStdString(platform::GbkPathToLocal(target)), bytes);
}

TGraphicRef GraphicFromResource(const std::string& name) {
  // Read straight from the resource: the picture never needs to pass through a file here.
  const TFileFormatsList& formats = FileFormats();
  // The order of the format list decides when several extensions exist under one name. The first
  // existing resource is final: if it cannot be opened or decoded the result is null, and later
  // rows are not tried.
  for (int row = 0; row < formats.Count(); ++row) {
    const TFileFormatInfo* info = formats.GetRow(row);
    if (info->GraphicClass == gcNone) continue;
    QFile resource(ResourcePath(name, info->Extension));
    if (!resource.exists()) continue;
    const char* format = QImageFormatOf(info->GraphicClass);
    if (format == nullptr || !resource.open(QIODevice::ReadOnly)) return nullptr;
    auto image = std::make_shared<QImage>();
    if (!image->loadFromData(resource.readAll(), format)) return nullptr;
    return image;
  }
  return nullptr;
}

std::string PopupResourceName(int n) { return "POPUP" + std::to_string(n); }

std::string DescribeDataFiles(uint16_t mask) {
  // A file id is the number of its bit in the mask.
  auto has = [mask](int fileId) { return (mask >> fileId) & 1; };
  std::string text;
  for (const TArticleStateProp& kind : ItemKindTable) {
    // The index bit decides whether a kind is listed at all; content or search bits without it add
    // nothing.
    if (!has(kind.IndexFileId)) continue;
    text += Gbk("、") + kind.Name + Gbk("(索引");
    if (has(kind.ContentFileId)) text += Gbk("、内容");
    if (has(kind.DictFileId)) text += Gbk("、检索");
    text += ")";
  }
  // Each entry starts with the separator, so the first one is cut off. The empty case is kept
  // apart because substr throws when the start lies beyond the end.
  return text.empty() ? text : text.substr(Gbk("、").size());
}
