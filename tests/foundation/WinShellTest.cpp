/*
 * Checks the data file descriptions, the embedded resources, the registry strings and the work
 * folder. Several of these act on process-wide state, so the tests that set ProductTitle or remove
 * the work folder hold a TGlobalsGuard and undo their other switches at the end. Extracted files
 * go to a temporary folder or to the work folder.
 */
#include "foundation/WinShell.h"

#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "support/GlobalsGuard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

using platform::Gbk;

// The mask holds three bits per kind, lowest first: index, content, search. The kinds follow in
// the order of the last row. 0x1201 has bits 0, 9 and 12 set, which are the index bits of the
// first, fourth and fifth kinds, so three names appear with the index alone.
TEST(DescribeDataFiles, NamesTheFilesOfEachKindWithAnIndex) {
  struct Case { uint16_t mask; const char* text; };
  const Case cases[] = {
      {0x0000, ""},
      {0x0002, ""},  // an article content file without its index says nothing
      {0x0007, "文章(索引、内容、检索)"},
      {0x000F, "文章(索引、内容、检索)、图片(索引)"},
      {0x1201, "文章(索引)、广告(索引)、版图(索引)"},
      {0x7FFF, "文章(索引、内容、检索)、图片(索引、内容、检索)、表格(索引、内容、检索)、"
               "广告(索引、内容、检索)、版图(索引、内容、检索)"},
  };
  for (const auto& c : cases) EXPECT_EQ(DescribeDataFiles(c.mask), Gbk(c.text)) << c.mask;
}

TEST(Resources, ExistAndExtractUnderNameDotType) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString() + "/";
  EXPECT_TRUE(ResourceExists("TESTPIC", "BIN"));
  EXPECT_TRUE(ResourceExists("testpic", "bin"));  // found without regard to case
  EXPECT_FALSE(ResourceExists("TESTPIC", "DLL"));
  ASSERT_TRUE(ExtractResource("TESTPIC", "BIN", folder));
  QFile extracted(dir.filePath("TESTPIC.BIN"));
  ASSERT_TRUE(extracted.open(QIODevice::ReadOnly));
  QFile resource(":/res/BIN/TESTPIC");
  ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
  EXPECT_EQ(extracted.readAll(), resource.readAll());
  EXPECT_FALSE(ExtractResource("NOSUCH", "BIN", folder));
  EXPECT_FALSE(QFile::exists(dir.filePath("NOSUCH.BIN")));
  // Extraction does not create folders: a missing target makes it fail.
  EXPECT_FALSE(ExtractResource("TESTPIC", "BIN", folder + "missing/folder/"));
}

TEST(Resources, GraphicFromResourceFindsThePictureType) {
  TGraphicRef picture = GraphicFromResource("TESTPIC");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), QSize(3, 2));
  EXPECT_FALSE(GraphicFromResource("NOSUCH"));
  EXPECT_EQ(PopupResourceName(3), "POPUP3");
}

TEST(Registry, ParameterFilePathIsKeptUnderTheProductKey) {
  // Qt's test mode moves the standard paths away from the user's own; it is process-wide and so is
  // switched off at the end.
  QStandardPaths::setTestModeEnabled(true);
  TGlobalsGuard globals;
  ProductTitle = Gbk("样刊");
  EXPECT_EQ(GetRegistryKeyPath(), Gbk("Software\\北京岱栎软件\\泓卷阅藏系统TORVA2005\\样刊"));
  ASSERT_TRUE(WriteRegistryString(Gbk("参数文件"), "/tmp/a/TORVA.CFG"));
  EXPECT_EQ(ReadRegistryString(Gbk("参数文件")), "/tmp/a/TORVA.CFG");
  // The title is the last part of the key, so another title reads another key and finds nothing
  // there.
  ProductTitle = Gbk("另一刊");
  EXPECT_EQ(ReadRegistryString(Gbk("参数文件")), "");
  QStandardPaths::setTestModeEnabled(false);
}

TEST(WorkFolder, MadeAtStartAndRemovedAtExit) {
  TGlobalsGuard globals;
  ASSERT_TRUE(CreateWorkFolder());
  const std::string folder = platform::GbkPathToLocal(SystemParam.WorkDir);
  ASSERT_TRUE(QDir(QString::fromStdString(folder)).exists());
  ASSERT_TRUE(ExtractResource("TESTPIC", "BIN"));  // into the work folder by default
  EXPECT_TRUE(QFile::exists(QString::fromStdString(folder) + "TESTPIC.BIN"));
  FinalizeSettings();
  EXPECT_FALSE(QDir(QString::fromStdString(folder)).exists());
  // Sets up again what FinalizeSettings() tore down, for tests that run later in the same process.
  InitializeSettings();
}
