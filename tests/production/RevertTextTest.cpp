// Tagged source text written from data groups that the writer made: the files, their tagged lines,
// the tag configuration read back on the next run and the index of self-made characters.
#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "dataaccess/MarkupText.h"
#include "foundation/GbkIniFile.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "production/DataMaker.h"
#include "production/DataMakerInternal.h"
#include "production/PageFileLinks.h"
#include "production/RevertText.h"
#include "support/DataGlobalsGuard.h"
#include "support/GroupFixtures.h"

#include "MakerSample.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <map>

using platform::Gbk;

namespace {

// ---- Marked-up text -------------------------------------------------------------------------------

struct TMarkupCase {
  const char* name;
  std::string text;
  const char* expected;  // UTF-8
};

TEST(RevertMarkup, EveryMarkBecomesNestedTags) {
  const TRevertTags tags = DefaultRevertTags();
  const TRevertTextHooks hooks{[](int32_t n) { return "G" + std::to_string(n); },
                               [](int32_t n) { return "#T" + std::to_string(n); }};
  const TMarkupCase cases[] = {
      {"plain text", Gbk("正文 abc"), "正文 abc"},
      {"glyph", "a\x01" "7\x01" "b", "a〖CF/字符〗G7〖-CF/字符〗b"},
      {"button", "\x04" "2\x04", "〖AN/按钮〗2〖-AN/按钮〗"},
      {"bold on and off", "a\x02" "b\x02" "c", "a〖JZ/加重〗b〖-JZ/加重〗c"},
      {"bold left open is closed at the end", "\x02" "b", "〖JZ/加重〗b〖-JZ/加重〗"},
      {"link with its target", "\x03\x10" "see\x10" "4\x10", "〖LK/连接〗see〖MB/目标〗#T4〖-LK/连接〗"},
      {"link without digits has no target", "\x03\x10" "see\x10\x10", "〖LK/连接〗see〖MB/目标〗〖-LK/连接〗"},
      {"fraction", "\x11\x10" "1\x10" "2\x10", "〖FS/分式〗1〖FX/分线〗2〖-FS/分式〗"},
      {"note pair", "\x15\x10" "up\x10\x16\x10" "down\x10", "〖LU/左上〗up〖-LU/左上〗〖LD/左下〗down〖-LD/左下〗"},
      {"small text nests", "\x1B\x10" "a\x1B\x10" "b\x10" "c\x10", "〖XH/小号〗a〖XH/小号〗b〖-XH/小号〗c〖-XH/小号〗"},
      {"bold closed inside the link it opened in", "\x03\x10" "\x02" "x\x10" "1\x10" "y",
       "〖LK/连接〗〖JZ/加重〗x〖-JZ/加重〗〖MB/目标〗#T1〖-LK/连接〗y"},
      {"bold around a fraction stays open", "\x02" "\x11\x10" "1\x10" "2\x10" "z\x02",
       "〖JZ/加重〗〖FS/分式〗1〖FX/分线〗2〖-FS/分式〗z〖-JZ/加重〗"},
      {"glyph in a link's text", "\x03\x10\x01" "0\x01\x10" "2\x10", "〖LK/连接〗〖CF/字符〗G0〖-CF/字符〗〖MB/目标〗#T2〖-LK/连接〗"},
      {"group and box", "\x10" "g\x10\x14\x10" "b\x10", "〖BJ/边界〗g〖-BJ/边界〗〖FK/方框〗b〖-FK/方框〗"},
      {"control bytes of no mark are dropped", "a\x05" "b\x0D", "ab"},
      {"cut-off mark is closed", "\x12\x10" "ab", "〖KH/括号〗ab〖-KH/括号〗"},
  };
  for (const auto& c : cases) EXPECT_EQ(RevertMarkup(c.text, tags, hooks), Gbk(c.expected)) << c.name;
}

// ---- Tag configuration lines ----------------------------------------------------------------------

TEST(TagIniValue, WritesCodeInHexAndTheFourStrings) {
  const TRevertTags tags = DefaultRevertTags();
  EXPECT_EQ(tags[0].Code, 0);
  EXPECT_EQ(TagIniValue(tags[0]), Gbk("1,00,〖RQ/日期〗,〖-RQ/日期〗,,"));
  EXPECT_EQ(TagIniValue(tags[8]), Gbk("1,00,〖ZZ/作者〗,〖-ZZ/作者〗,/,作者.LST"));
  EXPECT_EQ(TagIniValue(tags[79]), Gbk("1,1A,〖RD/右下〗,〖-RD/右下〗,,"));
  EXPECT_EQ(TagIniValue(tags[70]), Gbk("1,11,〖FS/分式〗,〖-FS/分式〗,〖FX/分线〗,"));
}

struct TParseCase {
  const char* name;
  const char* value;
  uint8_t code;
  const char* open;
  const char* close;
  const char* fourth;
  const char* fifth;
};

TEST(ParseTagIniValue, ReadsWhatItemsThereAre) {
  // Starting from row 8: code 0, 〖ZZ/作者〗, 〖-ZZ/作者〗, "/", 作者.LST.
  const TParseCase cases[] = {
      {"its own line", "1,00,〖ZZ/作者〗,〖-ZZ/作者〗,/,作者.LST", 0, "〖ZZ/作者〗", "〖-ZZ/作者〗", "/", "作者.LST"},
      {"edited tags and code", "1,1f,<A>,</A>,;,人.LST", 0x1F, "<A>", "</A>", ";", "人.LST"},
      {"empty items keep the strings", "1,,,,,", 0, "〖ZZ/作者〗", "〖-ZZ/作者〗", "/", ""},
      {"the fifth string takes the rest", "1,00,a,b,c,d,e", 0, "a", "b", "c", "d,e"},
      {"fewer items change fewer strings", "1,02,<A>", 2, "<A>", "〖-ZZ/作者〗", "/", "作者.LST"},
      {"no comma changes nothing", "garbage", 0, "〖ZZ/作者〗", "〖-ZZ/作者〗", "/", "作者.LST"},
  };
  for (const auto& c : cases) {
    TMarkItemInfo tag = DefaultRevertTags()[8];
    ParseTagIniValue(Gbk(c.value), tag);
    EXPECT_EQ(tag.Code, c.code) << c.name;
    EXPECT_EQ(tag.OpenTag, Gbk(c.open)) << c.name;
    EXPECT_EQ(tag.CloseTag, Gbk(c.close)) << c.name;
    EXPECT_EQ(tag.Extra, Gbk(c.fourth)) << c.name;
    EXPECT_EQ(tag.ListFile, Gbk(c.fifth)) << c.name;
  }
}

// ---- Page-file links -------------------------------------------------------------------------------

std::string Nul(int n) { return std::string(size_t(n), '\0'); }

TEST(RenameArticleLinks, NamesFitInPlaceOrStayAsTheyWere) {
  const struct {
    const char* name;
    std::string bytes, expected;
    int rewritten, tooLong;
  } cases[] = {
      {"a padded field takes the name", "(http://127.0.0.1/a/5" + Nul(6) + ")", "(http://127.0.0.1/N5" + Nul(8) + ")", 1, 0},
      {"a name longer than the field", "(http://localhost/a/12)", "(http://localhost/a/12)", 0, 1},
      {"an article without a name", "(http://127.0.0.1/a/9" + Nul(6) + ")", "(http://127.0.0.1/a/9" + Nul(6) + ")", 0, 0},
      {"other links stay", "(http://example.com/a/5" + Nul(6) + ")", "(http://example.com/a/5" + Nul(6) + ")", 0, 0},
  };
  for (const auto& c : cases) {
    std::string bytes = c.bytes;
    const TPageLinkReport report = RenameArticleLinks(
        std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()),
        [](int32_t n) { return n == 9 ? std::string() : "N" + std::to_string(n); });
    EXPECT_EQ(bytes, c.expected) << c.name;
    EXPECT_EQ(report.Rewritten, c.rewritten) << c.name;
    EXPECT_EQ(report.TooLong, c.tooLong) << c.name;
  }
}

// ---- The index of self-made characters ------------------------------------------------------------

std::vector<uint8_t> Bitmap(size_t size, int seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed * 7 + i);
  return bytes;
}

TEST(GlyphIndex, NamesRunOnFromTheIndexAnEarlierRunLeft) {
  fixtures::TScratchFolder folder;
  const std::string file = folder.Path() + "RIVIRA.QVF";
  TGlyphIndex first;
  EXPECT_EQ(first.NameOfFullWidth(Bitmap(32, 1)), "SBC0");
  EXPECT_EQ(first.NameOfHalfWidth(Bitmap(16, 2)), "DBC0");
  EXPECT_EQ(first.NameOfFullWidth(Bitmap(32, 1)), "SBC0");
  ASSERT_TRUE(first.Save(file));
  EXPECT_EQ(folder.Read("RIVIRA.QVF"), "DBC0\r\nSBC0\r\n");
  EXPECT_EQ(folder.Read("RIVIRA.DAT").size(), 4u + 16 + 32);

  TGlyphIndex second;
  ASSERT_TRUE(second.Load(file));
  EXPECT_EQ(second.NameOfHalfWidth(Bitmap(16, 3)), "DBC1");
  EXPECT_EQ(second.NameOfFullWidth(Bitmap(32, 1)), "SBC0");
  EXPECT_EQ(second.NameOfHalfWidth(Bitmap(16, 2)), "DBC0");
  EXPECT_EQ(second.Names, (std::vector<std::string>{"DBC0", "DBC1", "SBC0"}));

  // Bitmaps and names that do not agree are no index.
  folder.Write("RIVIRA.QVF", "DBC0\r\n");
  EXPECT_FALSE(second.Load(file));
  EXPECT_TRUE(second.Empty());
  folder.Write("RIVIRA.QVF", "DBC0\r\nSBC0\r\n");
  folder.Write("RIVIRA.DAT", std::string("\x01\x00\x01\x00", 4) + std::string(40, 'x'));
  EXPECT_FALSE(second.Load(file));
}

// ---- Whole runs ------------------------------------------------------------------------------------

// Every file below folder, by its path relative to it (UTF-8), with its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  const QString root = platform::ToQString(folder);
  QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    files[QDir(root).relativeFilePath(path).toStdString()] = file.readAll().toStdString();
  }
  return files;
}

std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += Gbk(line) + "\r\n";
  return text;
}

class RevertRun : public ::testing::Test {
 protected:
  void SetUp() override {
    SystemParam.WorkDir = work.Path();
    InstalledGroups.Items.clear();
  }

  void Install(const std::string& folder) {
    TDataGroupInfo info;
    ASSERT_EQ(CheckDataGroupFolder(folder, info.Header, info.FileMask, -1), gckUsable);
    info.Folder = folder;
    info.Name = "G";
    info.Available = 1;
    InstalledGroups.Items.push_back(info);
  }

  // The sample of every kind of content.
  int32_t InstallSample() {
    work.Write(makertest::kPageFileName + std::string(".PDF"), makertest::PageFileBytes());
    work.Write(makertest::kRegionFileName, makertest::RegionFileBytes());
    const int32_t id = makertest::WriteSample(group.Path(), 13);
    Install(group.Path());
    return id;
  }

  std::unique_ptr<TRevertJob> Job(const TIntegerList& groups) {
    auto job = std::make_unique<TRevertJob>();
    CollectExportItems(esWholeGroups, asArticle, groups, nullptr, job->WorkList);
    job->SetKindPath(RevertTextFolder, out.Path() + "text");
    job->SetKindPath(RevertPictureFolder, out.Path() + "pictures");
    job->SetKindPath(RevertTableFolder, out.Path() + "tables");
    job->SetKindPath(RevertPageFolder, out.Path() + "pages");
    job->SetListPath(out.Path() + "lists");
    job->TagIniPath = out.Path() + "TORVA.INI";
    job->GlyphIndexPath = out.Path() + "RIVIRA.QVF";
    job->WorkFolder = work.Path();
    job->Hooks.Message = [this](const std::string& text) { messages.push_back(platform::ToQString(text).toStdString()); };
    job->Hooks.FileCreated = [this] { ++created; };
    return job;
  }

  TDataGlobalsGuard globals;
  fixtures::TScratchFolder work, group, out;
  std::vector<std::string> messages;
  int created = 0;
};

TEST_F(RevertRun, DumpSample) {
  const int32_t id = InstallSample();
  auto job = Job({id});
  job->Run();
  for (const auto& [name, bytes] : FilesBelow(out.Path())) {
    std::printf("==== %s (%zu)\n", name.c_str(), bytes.size());
    if (name.find(".jpg") == std::string::npos && name.find(".PDF") == std::string::npos && name.find(".B") == std::string::npos)
      std::printf("%s\n", platform::ToQString(bytes).toStdString().c_str());
  }
  for (const auto& m : messages) std::printf("MSG %s\n", m.c_str());
}

}  // namespace
