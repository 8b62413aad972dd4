// The start-up configuration: the edition resource, TORVA.INI, the skin, the whole start-up over
// fixture folders, and the single-instance rule across two processes.
#include "dataaccess/DataInfo.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/Compress.h"
#include "foundation/GbkIniFile.h"
#include "foundation/WinShell.h"
#include "platform/GbkText.h"
#include "platform/WindowActions.h"
#include "platform/WorkFolder.h"
#include "support/DataGlobalsGuard.h"
#include "support/Group2005Fixture.h"
#include "support/MessageRecorder.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using fixtures::GoldenGroup2005;
using fixtures::kGoldenGroupId;
using fixtures::TScratchFolder;
using platform::Gbk;

namespace {

// Searches the rows as they stand at the call, from 1, and returns the first whose name matches. 0
// means no such row, so a name misspelt in a test shows up as row 0 and not as an error.
uint8_t Row(const char* name) {
  for (int row = 1; row <= IndexedItemCount; ++row)
    if (SummaryItemTable[row].Name == Gbk(name)) return static_cast<uint8_t>(row);
  return 0;
}

// Text is written in the tests as UTF-8 and turned into GBK here, so the settings are parsed from
// the same bytes as a GBK file on disk would give.
TGbkIniFile Ini(const char* utf8) {
  TGbkIniFile ini;
  ini.SetText(Gbk(utf8));
  return ini;
}

// Starts every test from the built-in settings; the guard puts back what the start-up changes.
class StartupTest : public testing::Test {
 protected:
  // Test mode comes first, so that whatever is set up after it uses Qt's test locations and not
  // the user's own folders. The style sheet action captures this fixture, so it must not stay
  // installed once the test is over; the actions it replaces are kept for TearDown.
  void SetUp() override {
    QStandardPaths::setTestModeEnabled(true);
    // The application's style sheet is what the start-up hands to the windows.
    savedActions_ = platform::SetWindowActions(
        {[this](const QString& sheet) { appliedSheet_ = sheet; }, nullptr});
    Reset();
  }
  // Undoes SetUp in a fixed order: the start-up is closed down first, then its private work folder
  // goes. WorkDir may be empty, since many tests never run the whole start-up. Test mode is left
  // last, after everything that may depend on its paths.
  void TearDown() override {
    FinalizeStartupConfig();
    if (!SystemParam.WorkDir.empty())
      platform::RemovePrivateWorkFolder(platform::GbkPathToLocal(SystemParam.WorkDir));
    GlobalSkinEngine.reset();
    platform::SetWindowActions(std::move(savedActions_));
    QStandardPaths::setTestModeEnabled(false);
  }

  // Gives each test the same known start, whatever ran before it. The title 测试刊 is a marker: a
  // test that finds it afterwards knows that no setting replaced it. It is static and leaves the
  // fixture's own members alone.
  static void Reset() {
    ProductTitle = Gbk("测试刊");
    EditionFeatures = DefaultEditionFeatures();
    ProgramFileHeader = kBuiltInFileHeader;
    ResetSummaryItemTable();
    ResetItemKindTable();
    SetDefaultStartupSettings();
    InstalledGroups = TDataGroupList{};
  }

  // Outlives TearDown, which releases the lock held in it.
  QString InstanceFolder() const { return QString::fromStdString(instances_.Path()); }

  TDataGlobalsGuard globals_;
  platform::TWindowActions savedActions_;
  QString appliedSheet_;
  TScratchFolder instances_;
};

using EditionResource = StartupTest;
using ProgramStartup = StartupTest;

// Each section mixes given, empty and absent entries, so one reading shows values being taken,
// skipped and left at their defaults. The empty places between commas matter: they hold the
// position of what follows, as in 文章类别, where 版面 is the fifth name.
const char* const kEditionFixture = R"(; 试刊的版本设置
[版本]
产品名称=试刊周报
单位代码=310001
产品代码=7

[功能]
文章=0
编辑=2
打印=2
导出=1
图表=2
全屏=1
浏览器=0

[命令]
阅读=read
网页=web俛,,shut

[信息]
单位网址=http://unit/
悬浮3=movie3
文章类别=,相片,,,版面

[项目]
列表=栏目,发布
目录=作者,,不存在,标题;篇目
检索=标题,作者
标题=标题:120,照片标题,表题,广告标题,
作者=作者,作者,作者,,,／,1,3,7,5

[其它]
帮助=使用说明
提示=9
LOGO=120,60
悬浮3=300,200
)";

}  // namespace

TEST_F(EditionResource, GbkResourceSetsGlobalsAndFeatureBits) {
  // Starts as the opposite of the value expected below, so the check passes only if the call
  // really writes it. The next test does the same the other way round.
  bool pdfReaderCheck = true;
  ReadEditionSettings(Ini(kEditionFixture), pdfReaderCheck);

  EXPECT_EQ(ProductTitle, Gbk("试刊周报"));
  EXPECT_EQ(RightsText, Gbk("试刊周报"));  // defaults to the product title just read
  EXPECT_EQ(ProgramFileHeader.UnitCode, 310001u);
  EXPECT_EQ(ProgramFileHeader.ProductCode, 7u);
  // 文章 off; 编辑=2 leaves 9 off and 打印=2 leaves 8 on; 导出 10 and 全屏 35 on; 图表=2 keeps
  // 14 on; 高亮 27 is on by default while page images are.
  EXPECT_EQ(EditionFeatures, (TBitSet40{{0xFE, 0x65, 0x96, 0x1B, 0x08}}));
  EXPECT_TRUE(PictureActualSize);
  EXPECT_FALSE(pdfReaderCheck);

  // 阅读 and 网页 are replaced in their places and the other eight words stay. Words are upper-cased,
  // but 俛 must come through whole: the second byte of a GBK character can lie in the range of
  // ASCII letters, so changing byte by byte could damage one.
  EXPECT_EQ(CommandWords, (TTextStrList{"READ", "FIND", "INDEX", "HELP", "QUIT", "PLAY", "ZOOM",
                                        Gbk("WEB俛"), "MUSIC", "MEDIA"}));
  // What follows the first comma of 网页 becomes the subcommands. The empty one keeps its place, so
  // SHUT stays second instead of moving up.
  EXPECT_EQ(HtmlSubcommands, (TTextStrList{"", "SHUT"}));
  EXPECT_EQ(MusicSubcommands, (TTextStrList{"ON", "OFF"}));
  EXPECT_EQ(MediaSubcommands, (TTextStrList{"PAUSE", "STOP", "CLOSE", "FULL"}));

  // One link is put together from two sections: the target comes from 单位网址 in 信息, the size from
  // LOGO=120,60 in 其它. Floating item 3 likewise joins movie3 with 300,200.
  EXPECT_EQ(UnitSiteLink.Target, "http://unit/");
  EXPECT_EQ(UnitSiteLink.Width, 120);
  EXPECT_EQ(UnitSiteLink.Height, 60);
  EXPECT_EQ(FloatingItems[3].Target, "movie3");
  EXPECT_EQ(FloatingItems[3].Width, 300);
  EXPECT_EQ(FloatingItems[3].Height, 200);
  EXPECT_EQ(AboutPlacement.Width, 0);

  // The value starts with an empty name, so 文章 keeps its built-in one, while the second and fifth
  // names replace theirs.
  EXPECT_EQ(ItemKindTable[asArticle].Name, Gbk("文章"));
  EXPECT_EQ(ItemKindTable[asPicture].Name, Gbk("相片"));
  EXPECT_EQ(ItemKindTable[asFormat].Name, Gbk("版面"));

  EXPECT_EQ(ColumnTreeItem, Row("栏目"));
  EXPECT_EQ(DateTreeItem, Row("发布"));
  // From 作者,,不存在,标题 the empty entry and the unknown name are dropped and the order of the rest is
  // kept. The part after the semicolon is the caption.
  EXPECT_EQ(CatalogueItems, (TGaiYaoItemList{Row("作者"), Row("标题")}));
  EXPECT_EQ(CatalogueCaption, Gbk("篇目"));
  EXPECT_TRUE(BodyHighlightItems.Contains(Row("标题")));
  EXPECT_TRUE(BodyHighlightItems.Contains(Row("作者")));
  // An item that must be absent is checked too, since a set holding every item would pass the two
  // checks above.
  EXPECT_FALSE(BodyHighlightItems.Contains(Row("栏目")));

  const TGaiYaoItemProperty& title = SummaryItemTable[Row("标题")];
  EXPECT_EQ(title.ColumnWidth, 120);
  EXPECT_EQ(title.Captions, (std::array<std::string, ItemKindCount>{
                                Gbk("标题"), Gbk("照片标题"), Gbk("表题"), Gbk("广告标题"), ""}));
  // The fifth caption is empty because the value ends in a comma, and an item without a caption
  // for a kind is not shown for that kind.
  EXPECT_FALSE(SummaryItemShown(Row("标题"), asFormat));
  const TGaiYaoItemProperty& author = SummaryItemTable[Row("作者")];
  // 作者 gives no width after a colon, unlike 标题:120, so 80 is not taken from the fixture.
  EXPECT_EQ(author.ColumnWidth, 80);
  // After five captions, two of them empty, come the separator and four numbers. 1, 3, 7 and 5 all
  // differ, so two fields read in the wrong order would be noticed.
  EXPECT_EQ(author.Separator, Gbk("／"));
  EXPECT_EQ(author.SearchPanelKinds, 0x01);
  EXPECT_EQ(author.SearchFormKinds, 0x03);
  EXPECT_EQ(author.AdvancedSearchKinds, 0x07);
  EXPECT_EQ(author.ItemKinds, 0x05);

  EXPECT_EQ(MainHelpTopic, Gbk("使用说明"));
  EXPECT_EQ(StartupHintPosition, 9);
}

// The section is there but has no keys, so each value below is a default or what Reset left.
TEST_F(EditionResource, MissingKeysKeepTheirDefaults) {
  bool pdfReaderCheck = false;
  ReadEditionSettings(Ini("[版本]\n"), pdfReaderCheck);
  EXPECT_EQ(ProductTitle, Gbk("测试刊"));
  // Without a text of its own the rights line follows the product title, here the one set by
  // Reset.
  EXPECT_EQ(RightsText, Gbk("测试刊"));
  EXPECT_EQ(ProgramFileHeader, kBuiltInFileHeader);
  // Feature n is bit n % 8 of byte n / 8. Feature 27 is bit 3 of the fourth byte, the 0x08 within
  // 0x1B. Compared with the full fixture, feature 0 is still on in 0xFF, 10 is missing from 0x61
  // and 35 from the last byte.
  EXPECT_EQ(EditionFeatures, (TBitSet40{{0xFF, 0x61, 0x96, 0x1B, 0x00}}));  // only 高亮 joins
  EXPECT_FALSE(PictureActualSize);
  EXPECT_TRUE(pdfReaderCheck);
  EXPECT_EQ(CommandWords, (TTextStrList{"YUEDU", "FIND", "INDEX", "HELP", "QUIT", "PLAY", "ZOOM",
                                        "HTML", "MUSIC", "MEDIA"}));
  EXPECT_EQ(HtmlSubcommands, TTextStrList{"CLOSE"});
  EXPECT_EQ(ColumnTreeItem, 0);
  EXPECT_EQ(DateTreeItem, 3);
  EXPECT_EQ(CatalogueItems,
            (TGaiYaoItemList{Row("标题"), Row("日期"), Row("期号"), Row("版号"), Row("版名"),
                             Row("作者"), Row("栏目"), Row("专题"), Row("分类"), Row("字数"),
                             Row("关联")}));
  EXPECT_EQ(CatalogueCaption, Gbk("目录"));
  EXPECT_EQ(BodyHighlightItems, TBitSet40{});
  EXPECT_EQ(MainHelpTopic, Gbk("信息浏览"));
  EXPECT_EQ(StartupHintPosition, 5);
  EXPECT_EQ(ItemKindTable[asFormat].Name, Gbk("版图"));
  EXPECT_EQ(SummaryItemTable[Row("标题")].ColumnWidth, 240);
}

// Feature 4 stands for the page views and 27 for highlighting. With both 版图 and 版式 off, 高亮=1 has
// no effect; with only 版图 off the page views stay, and it is 高亮=0 that turns highlighting off.
TEST_F(EditionResource, WithoutPageViewsHighlightingIsNotRead) {
  bool pdfReaderCheck = true;
  ReadEditionSettings(Ini("[功能]\n版图=0\n版式=0\n高亮=1\n"), pdfReaderCheck);
  EXPECT_FALSE(EditionFeatures.Contains(4));
  EXPECT_FALSE(EditionFeatures.Contains(27));
  // Reading changes the settings in place, so the features switched off by the first reading must
  // be restored before the second one can show anything.
  SetDefaultStartupSettings();
  EditionFeatures = DefaultEditionFeatures();
  ReadEditionSettings(Ini("[功能]\n版图=0\n高亮=0\n"), pdfReaderCheck);
  EXPECT_TRUE(EditionFeatures.Contains(4));  // page layouts alone keep the page views
  EXPECT_FALSE(EditionFeatures.Contains(27));
}

// A missing date keeps the default item 3, whereas a name that matches nothing gives
// RunningNumberItem. The two must stay distinct, or a misspelling would look like a setting left
// out.
TEST_F(EditionResource, TreeItemsByName) {
  struct Case {
    const char* value;
    uint8_t column, date;
  };
  const Case cases[] = {
      {"栏目", Row("栏目"), 3},
      {"栏目,发布", Row("栏目"), Row("发布")},
      {"栏木", RunningNumberItem, 3},  // misspelt: no item
      {"栏目,日其", Row("栏目"), RunningNumberItem},
  };
  for (const Case& c : cases) {
    // Without this a value from one case could carry over: the third gives no date and expects 3,
    // not the 发布 of the second.
    SetDefaultStartupSettings();
    bool pdfReaderCheck = true;
    ReadEditionSettings(Ini((std::string("[项目]\n列表=") + c.value + "\n").c_str()), pdfReaderCheck);
    EXPECT_EQ(ColumnTreeItem, c.column) << c.value;
    EXPECT_EQ(DateTreeItem, c.date) << c.value;
  }
}

TEST_F(ProgramStartup, MusicListKeepsTunesWhoseFilesExist) {
  TScratchFolder program;
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(program.Path() + "MUSIC")));
  program.Write("MUSIC/a.wav", "RIFF");
  // The folders read below stay relative, so the program folder must be known before the music
  // files can be looked for.
  ProgramDir = program.Path();
  // A folder without a closing slash gets one, one that has it is left alone, and an empty one
  // stays empty, as a lone slash would name the root.
  ReadProgramSettings(Ini("[音乐]\n春=a.wav\n夏=b.wav\n[路径]\n音乐=MUSIC\n网页=WEB/\n图片=\n"));
  EXPECT_EQ(MusicList, (TTextStrList{Gbk("春=a.wav"), Gbk("夏=b.wav")}));
  EXPECT_EQ(MusicFolder, "MUSIC/");
  EXPECT_EQ(WebFolder, "WEB/");
  EXPECT_EQ(PictureFolder, "");
  // Reading lists both tunes without looking at the disk; only this step drops 夏, whose b.wav was
  // never written.
  DropMissingMusic();
  EXPECT_EQ(MusicList, TTextStrList{Gbk("春=a.wav")});
}

TEST_F(ProgramStartup, WholeStartupOverFixtureFolders) {
  TScratchFolder program, resources, group;
  for (const auto& [name, bytes] : GoldenGroup2005(13).Files()) group.Write(name, bytes);
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(resources.Path() + "INI")));
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(resources.Path() + "MSKN")));
  resources.Write("INI/SYSVER", Gbk("[版本]\n产品名称=试刊周报\n[功能]\n版式=1\n"));
  resources.Write("MSKN/SKIN", "QWidget { color: #123456; }");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(resources.Path() + "ICO")));
  QImage icon(16, 16, QImage::Format_ARGB32);
  icon.fill(Qt::red);
  ASSERT_TRUE(icon.save(QString::fromStdString(resources.Path() + "ICO/ICON"), "ICO"));
  // The two skins differ only in colour, so the sheet that arrives tells which was loaded: #654321
  // is the file named in TORVA.INI, #123456 the resource.
  program.Write("own.qss", "QWidget { color: #654321; }");
  program.Write("TORVA.INI", Gbk("[外观]\n外观=own.qss\n[数据]\n数量=1\n路径01=") + group.Path() +
                                 Gbk(",甲报\n"));
  TStartupOptions options{program.Path(), QString::fromStdString(resources.Path()), InstanceFolder()};
  // Stays in place for both start-ups and collects their messages together, so the single box
  // counted at the end belongs to the second.
  TMessageRecorder boxes;
  ASSERT_TRUE(ConfigureProgram(options));

  EXPECT_EQ(ProgramDir, program.Path());
  const QFileInfo work(QString::fromStdString(platform::GbkPathToLocal(SystemParam.WorkDir)));
  EXPECT_TRUE(work.isDir());
  // The work folder is private to the user: neither the group nor others may read it.
  EXPECT_EQ(work.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
  EXPECT_EQ(ProductTitle, Gbk("试刊周报"));
  EXPECT_FALSE(SecondInstance);
  EXPECT_EQ(ParamFileName, program.Path() + "TORVA.CFG");
  ASSERT_EQ(InstalledGroups.Count(), 1);
  EXPECT_EQ(InstalledGroups.Items[0].Name, Gbk("甲报"));
  EXPECT_EQ(InstalledGroups.Items[0].Header.GroupId, kGoldenGroupId);
  EXPECT_EQ(InstalledGroups.ListGroupNames, 1);
  EXPECT_EQ(PdfReaderVersion, BrowserPdfViewerVersion);
  EXPECT_EQ(appliedSheet_, QStringLiteral("QWidget { color: #654321; }"));
  EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
  EXPECT_TRUE(boxes.Boxes.empty());

  // A skin file that is missing falls back to the program's own skin; a stored parameter file
  // that exists is taken.
  FinalizeStartupConfig();
  program.Write("TORVA.INI", Gbk("[外观]\n外观=gone.qss\n"));
  program.Write("MINE.CFG", "");
  ASSERT_TRUE(WriteRegistryString(Gbk("参数文件"), program.Path() + "MINE.CFG"));
  resources.Write("INI/SYSVER", Gbk("[功能]\n浏览器=0\n"));
  // Removed by hand, since TearDown removes only the folder that WorkDir names at the end.
  platform::RemovePrivateWorkFolder(platform::GbkPathToLocal(SystemParam.WorkDir));
  ASSERT_TRUE(ConfigureProgram(options));
  EXPECT_EQ(appliedSheet_, QStringLiteral("QWidget { color: #123456; }"));
  EXPECT_EQ(ParamFileName, program.Path() + "MINE.CFG");
  EXPECT_EQ(PdfReaderVersion, 0);
  // No group listed and none in the program folder: reported, and the list stays empty.
  EXPECT_EQ(InstalledGroups.Count(), 0);
  ASSERT_EQ(boxes.Boxes.size(), 1u);
  EXPECT_EQ(boxes.Boxes[0].Text,
            Gbk("路径“") + program.Path() + Gbk("”下的数据文件不能被打开或读取。"));
  // Emptied again because the stored path lies in a scratch folder and must not steer a later
  // start-up.
  WriteRegistryString(Gbk("参数文件"), "");
}

TEST_F(ProgramStartup, SkinFileThatIsNoTextFallsBackToTheOwnSkin) {
  TScratchFolder program, resources;
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(resources.Path() + "MSKN")));
  resources.Write("MSKN/SKIN", "QLabel { color: #123456; }");
  // Eleven bytes: eight of text, then 0xFF, 0xFE and a zero. The length is passed because a string
  // made from the literal alone would end before the zero byte. 0xFF never occurs in valid UTF-8.
  program.Write("bad.qss", std::string("QLabel {\xFF\xFE\x00}", 11));
  ProgramDir = program.Path();
  const TGbkIniFile ini = Ini("[外观]\n外观=bad.qss\n");
  LoadSkin(&ini, QString::fromStdString(resources.Path()));
  EXPECT_EQ(appliedSheet_, QStringLiteral("QLabel { color: #123456; }"));
}

TEST_F(ProgramStartup, ProgramsOwnResourcesDescribeTheSampleEdition) {
  TScratchFolder program;
  for (const auto& [name, bytes] : GoldenGroup2005(13).Files()) program.Write(name, bytes);
  TMessageRecorder boxes;
  // An empty resource folder selects the resources built into the program instead of a fixture's.
  ASSERT_TRUE(ConfigureProgram({program.Path(), QString(), InstanceFolder()}));
  EXPECT_EQ(ProductTitle, Gbk("样刊日报全文阅藏系统"));
  EXPECT_EQ(RightsText, Gbk("样刊日报社版权所有"));
  EXPECT_EQ(ProgramFileHeader, kBuiltInFileHeader);  // the sample archive's codes
  EXPECT_TRUE(EditionFeatures.Contains(11));          // data-group management
  EXPECT_EQ(ColumnTreeItem, Row("栏目"));
  EXPECT_FALSE(appliedSheet_.isEmpty());
  // The program folder holds a group and there is no TORVA.INI: it is the only group.
  ASSERT_EQ(InstalledGroups.Count(), 1);
  EXPECT_EQ(InstalledGroups.Items[0].Folder, program.Path());
  EXPECT_EQ(InstalledGroups.Items[0].Name, Gbk("<未命名>"));
  EXPECT_EQ(InstalledGroups.ListGroupNames, 0);
  EXPECT_TRUE(boxes.Boxes.empty());
}

// Uses real processes, because the rule is about separate programs that share an instance folder
// and a name. The probe prints the role it got, and the test compares that line.
TEST(SingleInstance, SecondStartRaisesTheFirstWindowAndEnds) {
  TScratchFolder instances;
  const QString probe = QStringLiteral(TORVA_INSTANCE_PROBE);
  const QStringList args{QString::fromStdString(instances.Path()), QStringLiteral("测试刊单实例")};
  auto again = [&] {
    QProcess second;
    second.start(probe, args + QStringList{QStringLiteral("again")});
    // The process must have ended before its exit code and whole output can be read.
    EXPECT_TRUE(second.waitForFinished());
    EXPECT_EQ(second.exitCode(), 0);
    return QString::fromUtf8(second.readAllStandardOutput()).trimmed();
  };

  QProcess first;
  first.start(probe, args + QStringList{QStringLiteral("first")});
  // Waits until the first process reports itself ready; started any sooner, the other one could
  // win the race and become the first.
  ASSERT_TRUE(first.waitForReadyRead());
  ASSERT_EQ(QString::fromUtf8(first.readLine()).trimmed(), QStringLiteral("ready"));
  EXPECT_EQ(again(), QStringLiteral("second"));
  // The first process is not stopped from here: it ends by itself, and its last line tells that
  // its window was raised, maximized and active.
  ASSERT_TRUE(first.waitForFinished());
  EXPECT_EQ(first.exitCode(), 0);
  EXPECT_EQ(QString::fromUtf8(first.readAllStandardOutput()).trimmed(),
            QStringLiteral("raised maximized=1 active=1"));
  // Once the first has ended, a start is the first one again.
  EXPECT_EQ(again(), QStringLiteral("first"));

  // A first start that died leaves its lock behind; the next start takes it over.
  QProcess dying;
  dying.start(probe, args + QStringList{QStringLiteral("first")});
  ASSERT_TRUE(dying.waitForReadyRead());
  // Killed, the process gets no chance to clean up. Waiting for its end matters as well, since a
  // process still alive could be taken for a running first instance.
  dying.kill();
  ASSERT_TRUE(dying.waitForFinished());
  EXPECT_EQ(again(), QStringLiteral("first"));
}
