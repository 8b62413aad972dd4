// torva_publish_site GROUP_FOLDER TARGET_FOLDER BASE_ADDRESS [TEMPLATE_FOLDER] [--jpeg]: installs the
// data group in GROUP_FOLDER as the only one, builds its catalogue and publishes it as a static web
// site into TARGET_FOLDER, from the templates in TEMPLATE_FOLDER or, without one, from the program's
// own template set. Page images are published as page files unless --jpeg is given. The browser
// check of the site (tests/webout/browser) runs it.
#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "webout/WebSite.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool jpeg = false;
  std::erase_if(args, [&](const std::string& arg) { return arg == "--jpeg" ? (jpeg = true) : false; });
  if (args.size() < 3 || args.size() > 4) {
    std::fprintf(stderr, "usage: %s GROUP_FOLDER TARGET_FOLDER BASE_ADDRESS [TEMPLATE_FOLDER] [--jpeg]\n", argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const auto local = [](const std::string& path) {
    return AddPathDelimiter(platform::FromQString(QDir(QString::fromLocal8Bit(path.c_str())).absolutePath()));
  };
  QTemporaryDir work;
  InitializeSettings();
  SetDefaultStartupSettings();  // the edition's defaults: the catalogue columns among them
  SystemParam.WorkDir = AddPathDelimiter(platform::FromQString(work.path()));
  SystemParam.PdfPageImages = jpeg ? 0 : 1;
  TDataGroupInfo group;
  const std::string folder = local(args[0]);
  const int check = CheckDataGroupFolder(folder, group.Header, group.FileMask, -1);
  if (check != gckUsable) {
    std::fprintf(stderr, "%s\n", platform::GbkToUtf8(DataGroupCheckMessage(folder, check)).value_or("?").c_str());
    return 1;
  }
  group.Folder = folder;
  group.Name = platform::Gbk("样刊日报");
  group.Available = 1;
  InstalledGroups.Items = {group};
  BuildCatalogue(TInitDataOptions{SystemParam.WorkDir + "TORVA.DAT", 3, 9});

  TWebSiteJob job;
  job.SetTargetPath(local(args[1]));
  job.SetBaseAddress(args[2]);
  if (args.size() == 4) job.SetTemplatePath(local(args[3]));
  int files = 0;
  job.OnCurrentFile = [&](const std::string&) { ++files; };
  job.OnMessage = [](const std::string& message) {
    std::fprintf(stderr, "%s\n", platform::GbkToUtf8(message).value_or("?").c_str());
  };
  const auto start = std::chrono::steady_clock::now();
  job.Execute();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d files in %.1f s into %s\n", files, seconds, args[1].c_str());
  return 0;
}
