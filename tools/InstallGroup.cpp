// torva_install_group PROGRAM_FOLDER GROUP_FOLDER NAME: adds the data group in GROUP_FOLDER to the
// installed-group list of the program in PROGRAM_FOLDER ("TORVA.INI" there, section 数据: the list
// the data manager keeps), unless it is installed already. The run command installs the sample
// archive with it, so that the program opens on it without another step.
#include "dataaccess/DataInfo.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/GbkIniFile.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s PROGRAM_FOLDER GROUP_FOLDER NAME\n", argv[0]);
    return 2;
  }
  QCoreApplication app(argc, argv);
  InitializeSettings();
  const auto local = [](const char* path) { return platform::FromQString(QDir(QString::fromLocal8Bit(path)).absolutePath()); };
  const std::string programDir = AddPathDelimiter(local(argv[1]));
  const std::string folder = AddPathDelimiter(local(argv[2]));
  const auto name = platform::Utf8ToGbk(argv[3]);
  if (!name) {
    std::fprintf(stderr, "the name must be UTF-8 text that GBK can hold\n");
    return 2;
  }

  const std::string iniFileName = programDir + "TORVA.INI";
  TGbkIniFile ini;
  if (ini.LoadFromFile(iniFileName)) LoadInstalledGroups(&ini, programDir);

  TDataGroupInfo group;
  const int result = CheckDataGroupFolder(folder, group.Header, group.FileMask, -1);
  if (result == gckInstalled || result == gckInUse) return 0;
  if (result != gckUsable) {
    std::fprintf(stderr, "%s\n", platform::GbkToUtf8(DataGroupCheckMessage(folder, result)).value_or("?").c_str());
    return 1;
  }
  group.Folder = folder;
  group.Name = *name;
  group.Available = 1;
  group.InUse = 1;
  InstalledGroups.Items.push_back(group);
  if (!SaveInstalledGroups(iniFileName)) {
    std::fprintf(stderr, "cannot write %s\n", iniFileName.c_str());
    return 1;
  }
  return 0;
}
