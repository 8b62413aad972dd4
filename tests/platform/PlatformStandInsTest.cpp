#include "platform/RegistryStore.h"
#include "platform/WorkFolder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace platform;
namespace fs = std::filesystem;

TEST(RegistryStore, WritesAndReadsBackUnderTheKeyPath) {
  QTemporaryDir dir;
  TRegistryStore store(dir.filePath("sub/registry.ini"));
  const QString key = QString::fromUtf8("Software\\北京岱栎软件\\泓卷阅藏系统TORVA2005\\样刊");
  EXPECT_FALSE(store.ReadString(key, QString::fromUtf8("参数文件")).has_value());
  ASSERT_TRUE(store.WriteString(key, QString::fromUtf8("参数文件"), "/data/TORVA.CFG"));
  EXPECT_EQ(TRegistryStore(store.FileName()).ReadString(key, QString::fromUtf8("参数文件")),
            QString("/data/TORVA.CFG"));
}

TEST(RegistryStore, UnwritableStoreReportsFailure) {
  TRegistryStore store("/proc/no-such-place/registry.ini");
  EXPECT_FALSE(store.WriteString("Software\\X", "v", "t"));
}

TEST(RegistryStore, ContentTypesOfExtensions) {
  EXPECT_EQ(ContentTypeOfExtension(".pdf"), "application/pdf");
  EXPECT_EQ(ContentTypeOfExtension("htm"), "text/html");
  EXPECT_EQ(ContentTypeOfExtension(""), "");
}

TEST(WorkFolder, IsPrivateAndRemovedWithItsFilesOnly) {
  std::string folder = CreatePrivateWorkFolder();
  ASSERT_FALSE(folder.empty());
  ASSERT_EQ(folder.back(), '/');
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  std::ofstream(folder + "PAGE.PDF") << "x";
  RemovePrivateWorkFolder(folder);
  EXPECT_FALSE(fs::exists(folder));
}

TEST(WorkFolder, LeavesAFolderItDidNotMake) {
  QTemporaryDir dir;
  std::string file = dir.filePath("keep.txt").toStdString();
  std::ofstream(file) << "x";
  RemovePrivateWorkFolder(dir.path().toStdString() + "/");
  EXPECT_TRUE(fs::exists(file));
}
