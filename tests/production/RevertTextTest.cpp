// Tagged source text written from data groups that the writer made: the files, their tagged lines,
// the tag configuration read back on the next run and the index of self-made characters.
#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "dataaccess/MarkupText.h"
#include "foundation/GbkIniFile.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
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
#include <set>

using platform::Gbk;

namespace {

// ---- Marked-up text -------------------------------------------------------------------------------

struct TRevertMarkupCase {
  const char* name;
  // Marked-up text in GBK with its raw control bytes; the expected text is converted by Gbk before
  // the two are compared.
  std::string text;
  const char* expected;  // UTF-8
};

// Marks come in three forms. Glyph and button numbers stand between two equal bytes (01 7 01), 02
// switches bold on and off, and the others open with their code followed by 10 and end at a later
// 10. Links and fractions have one more 10 in the middle, which parts the text from the target or
// the upper half from the lower.
TEST(RevertMarkup, EveryMarkBecomesNestedTags) {
  const TRevertTags tags = DefaultRevertTags();
  // The first hook names a glyph, the second a link's target. Their prefixes G and #T show in the
  // output which one was called and with what number. A button's number goes through neither.
  const TRevertTextHooks hooks{[](int32_t n) { return "G" + std::to_string(n); },
                               [](int32_t n) { return "#T" + std::to_string(n); }};
  // The literals are split after a hex escape because an escape takes in every hex digit that
  // follows, so 01 and the digit 7 would merge into one character. For bold opened inside a link,
  // the 10 that ends the link's text closes the bold first, then the target 1 is written, and y
  // follows as plain text. Bold opened before a fraction lies outside it and is not closed by the
  // fraction's end.
  const TRevertMarkupCase cases[] = {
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

// The fourth string: a number field's width, "/" for a listed field, an inline mark's second tag;
// the fifth: a listed field's list file.
TEST(TagIniValue, WritesCodeInHexAndTheFourStrings) {
  // The row is the tag's position in the default table. Inserting or moving a tag there shifts
  // these numbers, and also the fixed rows 8 and 69 that other tests use.
  struct Case { int row; const char* line; };
  // A line has six items, and empty ones keep their commas. The second is the code in two hex
  // digits: row 70 writes 11, the same byte 0x11 that opens a fraction in marked-up text, and row
  // 79 writes 1A.
  const Case cases[] = {
      {0, "1,00,〖RQ/日期〗,〖-RQ/日期〗,,"},
      {1, "1,00,〖ZQ/总期〗,〖-ZQ/总期〗,5,"},
      {2, "1,00,〖QH/期号〗,〖-QH/期号〗,3,"},
      {3, "1,00,〖BH/版号〗,〖-BH/版号〗,2,"},
      {4, "1,00,〖TH/条号〗,〖-TH/条号〗,2,"},
      {5, "1,01,〖YT/引题〗,〖-YT/引题〗,,"},
      {8, "1,00,〖ZZ/作者〗,〖-ZZ/作者〗,/,作者.LST"},
      {22, "1,00,〖GJ/关键〗,〖-GJ/关键〗,/,关键.LST"},
      {27, "1,00,〖GL/分类〗,〖-GL/分类〗,/,广告.LST"},  // the adverts' own category list
      {29, "1,00,〖LX/类型〗,〖-LX/类型〗,/,类型.LST"},
      {30, "1,00,〖MJ/面积〗,〖-MJ/面积〗,,"},
      {31, "1,00,〖QY/区域〗,〖-QY/区域〗,,"},
      {33, "1,05,〖ZW/正文〗,〖-ZW/正文〗,,"},
      {69, "1,03,〖LK/连接〗,〖-LK/连接〗,〖MB/目标〗,"},
      {70, "1,11,〖FS/分式〗,〖-FS/分式〗,〖FX/分线〗,"},
      {71, "1,12,〖KH/括号〗,〖-KH/括号〗,,"},
      {72, "1,13,〖KF/开方〗,〖-KF/开方〗,〖ZS/指数〗,"},
      {79, "1,1A,〖RD/右下〗,〖-RD/右下〗,,"},
      {81, "1,20,〖KG/空格〗,〖-KG/空格〗,,"},
  };
  const TRevertTags tags = DefaultRevertTags();
  for (const Case& c : cases) EXPECT_EQ(TagIniValue(tags[size_t(c.row)]), Gbk(c.line)) << c.row;
}

// A configuration value and the whole tag expected after reading it, including the strings that
// the value must leave alone.
struct TParseCase {
  const char* name;
  const char* value;
  uint8_t code;
  const char* open;
  const char* close;
  const char* fourth;
  const char* fifth;
};

// An empty item leaves the opening tag, the closing tag or the fourth string as it was, but an
// empty last item clears the list file. In the row with fewer items the last one is absent, not
// empty, so the list file stays. Splitting ends at the fifth comma, which is why "d,e" is kept
// together.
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
    // A new copy for each row, since parsing changes the tag in place and one row's edits would
    // otherwise be the next row's starting values.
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

std::string NulBytes(int n) { return std::string(size_t(n), '\0'); }

// The host part stays and the name goes over the rest of the field. In the first row "a/5" and six
// NULs make 9 bytes, so "N5" is followed by seven NULs. In the second "a/12" has 4 bytes, and
// "N12" leaves room for one NUL. "ARTICLE1234" needs 11 bytes where "a/1234" has 6, so that link
// is left alone and counted as too long.
TEST(RenameArticleLinks, NamesFitInPlaceOrStayAsTheyWere) {
  const struct {
    const char* name;
    std::string bytes, expected;
    int rewritten, tooLong;
  } cases[] = {
      {"a padded field takes the name", "(http://127.0.0.1/a/5" + NulBytes(6) + ")", "(http://127.0.0.1/N5" + NulBytes(7) + ")", 1, 0},
      {"a name of the field's length", "(http://localhost/a/12)", std::string("(http://localhost/N12\0)", 23), 1, 0},
      {"a name longer than the field", "(http://localhost/a/1234)", "(http://localhost/a/1234)", 0, 1},
      {"an article without a name", "(http://127.0.0.1/a/9" + NulBytes(6) + ")", "(http://127.0.0.1/a/9" + NulBytes(6) + ")", 0, 0},
      {"other links stay", "(http://example.com/a/5" + NulBytes(6) + ")", "(http://example.com/a/5" + NulBytes(6) + ")", 0, 0},
  };
  for (const auto& c : cases) {
    // The links are rewritten inside the buffer, so the constant row needs a copy to work on.
    std::string bytes = c.bytes;
    // A span cannot grow or shrink, so the bytes after a link keep their offsets. The callback's
    // empty name for article 9 means there is nothing to write, and such a link counts neither as
    // rewritten nor as too long.
    const TPageLinkReport report = RenameArticleLinks(
        std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()),
        [](int32_t n) { return n == 9 ? std::string() : n == 1234 ? "ARTICLE1234" : "N" + std::to_string(n); });
    EXPECT_EQ(bytes, c.expected) << c.name;
    EXPECT_EQ(report.Rewritten, c.rewritten) << c.name;
    EXPECT_EQ(report.TooLong, c.tooLong) << c.name;
  }
}

// ---- The index of self-made characters ------------------------------------------------------------

std::vector<uint8_t> Bitmap(size_t size, int seed) {
  std::vector<uint8_t> bytes(size);
  // Seeds 1, 2 and 3 start at 7, 14 and 21, so the bitmaps differ from their first byte on, while
  // equal arguments give equal bytes.
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed * 7 + i);
  return bytes;
}

TEST(GlyphIndex, NamesRunOnFromTheIndexAnEarlierRunLeft) {
  fixtures::TScratchFolder folder;
  const std::string file = folder.Path() + "RIVIRA.QVF";
  TGlyphIndex first;
  // Full-width bitmaps have 32 bytes and half-width ones 16. Each width has its own counter, so
  // both begin at 0.
  EXPECT_EQ(first.NameOfFullWidth(Bitmap(32, 1)), "SBC0");
  EXPECT_EQ(first.NameOfHalfWidth(Bitmap(16, 2)), "DBC0");
  // A bitmap already in the index gets its old name back and uses up no number.
  EXPECT_EQ(first.NameOfFullWidth(Bitmap(32, 1)), "SBC0");
  ASSERT_TRUE(first.Save(file));
  // Half-width names are saved first, although the full-width one was given out earlier. The
  // bitmaps go to a second file beside this one, with the ending DAT.
  EXPECT_EQ(folder.Read("RIVIRA.QVF"), "DBC0\r\nSBC0\r\n");
  // Four bytes of header, then one bitmap of each width.
  EXPECT_EQ(folder.Read("RIVIRA.DAT").size(), 4u + 16 + 32);

  TGlyphIndex second;
  ASSERT_TRUE(second.Load(file));
  // Numbering goes on after the loaded DBC0 rather than starting again, so names already used in
  // earlier texts keep their meaning.
  EXPECT_EQ(second.NameOfHalfWidth(Bitmap(16, 3)), "DBC1");
  EXPECT_EQ(second.NameOfFullWidth(Bitmap(32, 1)), "SBC0");
  EXPECT_EQ(second.NameOfHalfWidth(Bitmap(16, 2)), "DBC0");
  // The new half-width name goes in after DBC0 and before the full-width names, not at the end of
  // the list.
  EXPECT_EQ(second.Names, (std::vector<std::string>{"DBC0", "DBC1", "SBC0"}));

  // Bitmaps and names that do not agree are no index.
  folder.Write("RIVIRA.QVF", "DBC0\r\n");
  // One name now stands against two bitmaps. The failed load also empties the index, which held
  // three names until then.
  EXPECT_FALSE(second.Load(file));
  EXPECT_TRUE(second.Empty());
  // The names are put right again, so only the bitmap file can cause the next failure. After its
  // four header bytes it has 40 bytes, fewer than the 16 + 32 = 48 that the two names call for.
  folder.Write("RIVIRA.QVF", "DBC0\r\nSBC0\r\n");
  folder.Write("RIVIRA.DAT", std::string("\x01\x00\x01\x00", 4) + std::string(40, 'x'));
  EXPECT_FALSE(second.Load(file));
}

// ---- Whole runs ------------------------------------------------------------------------------------

// Every file below folder, by its path relative to it (UTF-8), with its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  const QString root = platform::ToQString(folder);
  // Only files are listed, so an empty folder leaves no trace in the result and has to be checked
  // for separately.
  QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    // Relative paths make the results of separate runs comparable, and QDir writes them with
    // forward slashes on every platform.
    files[QDir(root).relativeFilePath(path).toStdString()] = file.readAll().toStdString();
  }
  return files;
}

std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  // The last line gets its line end too, so a comparison with a whole file also checks how that
  // file ends.
  for (const std::string& line : lines) text += Gbk(line) + "\r\n";
  return text;
}

// Runs go from a group written to the group folder, through Install, which enters it in the global
// list, to a job from Job whose results all land below out. A test therefore installs its group
// first, asks for a job with the group's id, runs it and compares the files found.
class RevertRun : public ::testing::Test {
 protected:
  void SetUp() override {
    SystemParam.WorkDir = work.Path();
    // Groups left in the global list would otherwise stand beside the one the test installs.
    InstalledGroups.Items.clear();
  }

  void Install(const std::string& folder) {
    TDataGroupInfo info;
    // A fatal check returns from this helper only, not from the test that called it; the group is
    // then missing from the list. The call also fills in the header and the file mask.
    ASSERT_EQ(CheckDataGroupFolder(folder, info.Header, info.FileMask, -1), gckUsable);
    info.Folder = folder;
    info.Name = "G";
    info.Available = 1;
    InstalledGroups.Items.push_back(info);
  }

  // The sample of every kind of content.
  int32_t InstallSample() {
    // The bytes of both files are looked for again in the output: the page file under pages, the
    // region file beside the article's text.
    work.Write(makertest::kPageFileName + std::string(".PDF"), makertest::PageFileBytes());
    work.Write(makertest::kRegionFileName, makertest::RegionFileBytes());
    // The id picks the group for the job and, in hex, begins the names of the area files.
    const int32_t id = makertest::WriteSample(group.Path(), 13);
    Install(group.Path());
    return id;
  }

  std::unique_ptr<TRevertJob> Job(const TIntegerList& groups) {
    auto job = std::make_unique<TRevertJob>();
    CollectExportItems(esWholeGroups, asArticle, groups, nullptr, job->WorkList);
    // A folder for each kind lets the tests tell from the first part of a path which kind a file
    // was written as.
    job->SetKindPath(RevertTextFolder, out.Path() + "text");
    job->SetKindPath(RevertPictureFolder, out.Path() + "pictures");
    job->SetKindPath(RevertTableFolder, out.Path() + "tables");
    job->SetKindPath(RevertPageFolder, out.Path() + "pages");
    job->SetListPath(out.Path() + "lists");
    job->TagIniPath = out.Path() + "TORVA.INI";
    job->GlyphIndexPath = out.Path() + "RIVIRA.QVF";
    job->WorkFolder = work.Path();
    // Both hooks hold a pointer to the fixture, so the job must not outlive the test. Messages are
    // kept in UTF-8 to be readable in a failure report.
    job->Hooks.Message = [this](const std::string& text) { messages.push_back(platform::ToQString(text).toStdString()); };
    job->Hooks.FileCreated = [this] { ++created; };
    // Called after the work list, paths and hooks above are set. The Cancelled hook may still be
    // added afterwards, as the stopped run does.
    job->TakeSnapshot();
    return job;
  }

  // Declared first, so it is constructed before the scratch folders and destroyed after them.
  TDataGlobalsGuard globals;
  fixtures::TScratchFolder work, group, out;
  std::vector<std::string> messages;
  // Counts over all jobs of a test and is not reset between two runs.
  int created = 0;
};

// Eight digits filled up with zeros, so 16 becomes 00000010. The unsigned cast keeps a minus sign
// out of file names.
std::string Hex8(int32_t id) { return CardinalToRadix(uint32_t(id), 8, '0', 16); }

std::string Bytes(const TByteList& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::set<std::string> Names(const std::map<std::string, std::string>& files) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : files) names.insert(name);
  return names;
}

std::string IniValue(const std::string& file, const char* section, const char* key) {
  TGbkIniFile ini;
  // The default "?" below tells a missing key from one whose value is empty.
  EXPECT_TRUE(ini.LoadFromFile(file));
  return ini.ReadString(Gbk(section), Gbk(key), "?");
}

TEST_F(RevertRun, SampleGroupGivesItsFilesAndTaggedLines) {
  const int32_t id = InstallSample();
  auto job = Job({id});
  job->Run();
  const auto files = FilesBelow(out.Path());
  // Folders go by year, month and day. An article's file name is the date, two digits of page and
  // two of item: 20050307, 01, 01. The second article has no page, so its name has 00 there.
  const std::string day = "2005/200503/20050307/", hex = Hex8(id);
  // Pictures and tables take the name of their article plus T or B and a number. Area files have
  // the group's id in hex and a running number instead, with the text of area 1 in 10.PNF and that
  // of area 2 in 20.PNF.
  EXPECT_EQ(Names(files), (std::set<std::string>{
                              "RIVIRA.DAT", "RIVIRA.QVF", "TORVA.INI", "lists/分类.LST", "lists/地区.LST",
                              "lists/广告.LST", "pages/" + day + "2005030701.LST", "pages/" + day + "2005030701.PDF",
                              "pages/" + day + "2005030701.TXT", "pages/" + day + "2005030701.jpg",
                              "pictures/" + day + "200503070101.T01.jpg", "tables/" + day + "200503070101.B01",
                              "text/" + day + "200503070101.TXT", "text/" + day + hex + "1.PDF",
                              "text/" + day + hex + "10.PNF", "text/" + day + hex + "2.PDF",
                              "text/" + day + hex + "20.PNF", "text/2005/200503/20050308/200503080002.TXT"}));
  // The hook fires once for each file, the lists, the tag configuration and both index files
  // included.
  EXPECT_EQ(created, int(files.size()));
  EXPECT_TRUE(messages.empty());

  // The fields come first, one to a line, then prologue, body, epilogue and notes. Paragraphs are
  // indented by four spaces. The picture is named without its .jpg ending, although the file on
  // disk has it. The note's area has the files 1 and 10 and the body's area 2 and 20, even though
  // the note is written last.
  EXPECT_EQ(files.at("text/" + day + "200503070101.TXT"),
            Lines({"〖QH/期号〗12〖-QH/期号〗", "〖ZQ/总期〗1012〖-ZQ/总期〗", "〖RQ/日期〗20050307〖-RQ/日期〗",
                   "〖BH/版号〗01〖-BH/版号〗", "〖TH/条号〗1〖-TH/条号〗", "〖YT/引题〗引题文字〖-YT/引题〗",
                   "〖BT/标题〗标题〖JZ/加重〗加重〖-JZ/加重〗〖-BT/标题〗", "〖FT/副题〗副题〖-FT/副题〗",
                   "〖ZZ/作者〗张三/李四〖-ZZ/作者〗", "〖DQ/地区〗N1〖-DQ/地区〗", "〖FL/分类〗B　C2〖-FL/分类〗",
                   "〖LM/栏目〗要闻〖-LM/栏目〗", "〖BM/版名〗值5〖-BM/版名〗", "〖ZT/专题〗值8〖-ZT/专题〗",
                   "〖ZK/专刊〗值6〖-ZK/专刊〗", "〖GJ/关键〗值15/keyword〖-GJ/关键〗", "〖TC/体裁〗值18〖-TC/体裁〗",
                   "〖RW/人物〗值19〖-RW/人物〗", "〖JG/机构〗值20〖-JG/机构〗", "〖GL/分类〗G1〖-GL/分类〗",
                   "〖DX/大小〗整版〖-DX/大小〗", "〖SC/色彩〗彩色〖-SC/色彩〗", "〖DW/单位〗值26〖-DW/单位〗",
                   "〖CP/产品〗值27〖-CP/产品〗", "〖XY/序言〗", "    序言段落", "〖-XY/序言〗", "〖ZW/正文〗",
                   "    正文第一段，含连接〖LK/连接〗注释〖MB/目标〗&NOTE1〖-LK/连接〗与按钮〖AN/按钮〗0〖-AN/按钮〗结束。",
                   "    造字〖CF/字符〗DBC0〖-CF/字符〗和〖CF/字符〗SBC0〖-CF/字符〗全角", "〖EB/二标〗小标题〖-EB/二标〗",
                   "〖WX/无线〗129", "〖YB/一标〗表题〖-YB/一标〗", "甲0〖ZX/左项〗甲1", "乙0〖ZX/左项〗乙1",
                   "〖-WX/无线〗", "〖TM/中图〗", "〖BH/版号〗01〖-BH/版号〗", "〖WJ/文件〗200503070101.T01〖-WJ/文件〗",
                   "〖ZZ/作者〗李四〖-ZZ/作者〗", "    图片说明文字", "〖-TM/中图〗", "〖BZ/左表〗",
                   "〖BH/版号〗01〖-BH/版号〗", "〖WJ/文件〗200503070101.B01〖-WJ/文件〗", "    表格说明", "〖-BZ/左表〗",
                   "〖YM/一目〗一级目录〖-YM/一目〗", "〖DK/空段〗3.0〖-DK/空段〗", "〖GS/格式〗",
                   ("〖WJ/文件〗" + hex + "2.PDF〖-WJ/文件〗").c_str(), ("〖WB/文本〗" + hex + "20.PNF〖-WB/文本〗").c_str(),
                   "〖QY/区域〗10,20,300,400〖-QY/区域〗", "    区域内段落", "〖-GS/格式〗", "〖-ZW/正文〗", "〖WY/尾言〗",
                   "    尾言段落", "〖-WY/尾言〗", "〖ZS/注释〗NOTE1", "    注释内容", "〖GS/格式〗",
                   ("〖WJ/文件〗" + hex + "1.PDF〖-WJ/文件〗").c_str(), ("〖WB/文本〗" + hex + "10.PNF〖-WB/文本〗").c_str(),
                   "〖QY/区域〗10,20,300,400〖-QY/区域〗", "    区域内段落", "〖-GS/格式〗", "〖-ZS/注释〗"}));
  // Fields without a value give no line at all: with no page there is no 版号 line between date and
  // item number.
  EXPECT_EQ(files.at("text/2005/200503/20050308/200503080002.TXT"),
            Lines({"〖QH/期号〗13〖-QH/期号〗", "〖ZQ/总期〗1013〖-ZQ/总期〗", "〖RQ/日期〗20050308〖-RQ/日期〗",
                   "〖TH/条号〗2〖-TH/条号〗", "〖BT/标题〗第二篇〖-BT/标题〗", "〖ZZ/作者〗Wang〖-ZZ/作者〗",
                   "〖LM/栏目〗国际〖-LM/栏目〗", "〖ZW/正文〗", "    第二篇的正文 with ASCII words.", "〖-ZW/正文〗"}));
  // Both articles are written, so both areas name their text files.
  EXPECT_EQ(files.at("pages/" + day + "2005030701.LST"),
            Lines({"〖QH/期号〗12〖-QH/期号〗", "〖ZQ/总期〗1012〖-ZQ/总期〗", "〖RQ/日期〗20050307〖-RQ/日期〗",
                   "〖BH/版号〗01〖-BH/版号〗", "〖BM/版名〗值5〖-BM/版名〗", "〖ZK/专刊〗值6〖-ZK/专刊〗",
                   "〖SC/色彩〗彩色〖-SC/色彩〗", "〖QY/区域〗1,2,3,4,200503070101〖-QY/区域〗",
                   "〖QY/区域〗5,6,7,8,200503080002〖-QY/区域〗"}));
  EXPECT_EQ(files.at("pages/" + day + "2005030701.TXT"), Gbk("第一版版面文字"));
  EXPECT_EQ(files.at("pages/" + day + "2005030701.PDF"), makertest::PageFileBytes());
  // Pictures, tables and page files are compared with the bytes that went into the group, so any
  // conversion on the way would show up here.
  EXPECT_EQ(files.at("pages/" + day + "2005030701.jpg"), Bytes(makertest::Format().Picture));
  EXPECT_EQ(files.at("pictures/" + day + "200503070101.T01.jpg"), Bytes(makertest::Picture().Picture));
  EXPECT_EQ(files.at("tables/" + day + "200503070101.B01"), Bytes(makertest::Table().Data));
  EXPECT_EQ(files.at("text/" + day + hex + "2.PDF"), makertest::RegionFileBytes());
  EXPECT_EQ(files.at("text/" + day + hex + "20.PNF"), Gbk("版面区域文字"));

  const std::string ini = out.Path() + "TORVA.INI";
  // Start and length of a part of the file name, counted from 1: the date fills 1 to 8, the page
  // is at 9 and the item at 11, each two digits long.
  EXPECT_EQ(IniValue(ini, "文件名称", "文本版号"), "9,2");
  EXPECT_EQ(IniValue(ini, "文件名称", "文本条号"), "11,2");
  EXPECT_EQ(IniValue(ini, "版号前缀", "A"), Gbk("特刊"));
  EXPECT_EQ(IniValue(ini, "日期信息", "二级单位"), Gbk("%2d月"));
  // The expected value comes from the same function that formats the tags, so this checks which
  // tag is stored under the key; the format itself is covered by the TagIniValue test.
  EXPECT_EQ(IniValue(ini, "标示项目", "文章连接"), TagIniValue(TagTable[69]));
  EXPECT_EQ(IniValue(ini, "连接类型", "文章注释"), Gbk("&注释;"));
}

// A second run into the same folders takes again the names the first gave, area-text files among
// them, and gives the same files byte for byte.
TEST_F(RevertRun, ASecondRunIntoTheSameFoldersGivesTheSameFiles) {
  const int32_t id = InstallSample();
  Job({id})->Run();
  // Read before the second run, because that run writes over the same paths.
  const auto first = FilesBelow(out.Path());
  Job({id})->Run();
  // Comparing the maps covers names and contents together, so an extra file with a new number
  // fails as well as a changed byte.
  EXPECT_EQ(FilesBelow(out.Path()), first);
  EXPECT_TRUE(messages.empty());
}

// A second run reads the tag configuration and the self-made character index that the first left,
// with what the user changed in them.
TEST_F(RevertRun, UserEditsOfTheTagFilesHoldOnTheNextRun) {
  const int32_t id = InstallSample();
  Job({id})->Run();
  const std::string iniFile = out.Path() + "TORVA.INI";
  TGbkIniFile ini;
  ASSERT_TRUE(ini.LoadFromFile(iniFile));
  // Changes tags and list files in two ways: the title gets new tags, while the region line leaves
  // its tags empty and names only another list file.
  ini.WriteString(Gbk("标引项目"), Gbk("文章标题"), "1,02,<T>,</T>,,");
  ini.WriteString(Gbk("标引项目"), Gbk("所属地区"), Gbk("1,00,,,,../树/地区树.LST"));
  // A key that the program does not know must survive when the configuration is written again.
  ini.WriteString(Gbk("其它信息"), Gbk("备注"), "kept");
  ASSERT_TRUE(ini.SaveToFile(iniFile));
  // Only the name list is edited. The bitmaps stay as they are, so the half-width character that
  // was DBC0 is now called MYCHAR.
  out.Write("RIVIRA.QVF", "MYCHAR\r\nSBC0\r\n");
  // A region tree in the catalogue: two top nodes, the first with a child.
  TIndexTreeNode*& regions = CatalogueTrees[gyDiQu - 1];
  FreeTreeNodes(regions);
  regions = NewTreeNode(false);
  TIndexTreeNode* child = NewTreeNode(false);
  TIndexTreeNode* next = NewTreeNode(false);
  // Levels are set by hand to match the links: 1 for the two top nodes, 2 for the child. The list
  // file prints them.
  regions->Level = next->Level = 1;
  child->Level = 2;
  regions->Caption = Gbk("华北");
  child->Caption = Gbk("北京");
  next->Caption = Gbk("华南");
  regions->FirstChild = child;
  child->Parent = regions;
  regions->Next = next;
  next->Prev = regions;

  Job({id})->Run();
  // The run reads the tree through the catalogue, so it may be freed only after Run has returned.
  FreeTreeNodes(regions);
  const auto files = FilesBelow(out.Path());
  const std::string article = files.at("text/2005/200503/20050307/200503070101.TXT");
  // The line ends around the tags show that the title has a line of its own. Bold inside it still
  // uses its default tags, because only the title's entry was edited.
  EXPECT_NE(article.find(Gbk("\r\n<T>标题〖JZ/加重〗加重〖-JZ/加重〗</T>\r\n")), std::string::npos);
  EXPECT_NE(article.find(Gbk("    造字〖CF/字符〗MYCHAR〖-CF/字符〗和〖CF/字符〗SBC0〖-CF/字符〗全角\r\n")),
            std::string::npos);
  EXPECT_EQ(files.at("RIVIRA.QVF"), "MYCHAR\r\nSBC0\r\n");
  EXPECT_EQ(IniValue(iniFile, "标引项目", "文章标题"), "1,02,<T>,</T>,,");
  EXPECT_EQ(IniValue(iniFile, "其它信息", "备注"), "kept");
  // A list file named with folders lands in the list folder under its bare name.
  EXPECT_EQ(IniValue(iniFile, "标引项目", "所属地区"), Gbk("1,00,〖DQ/地区〗,〖-DQ/地区〗,/,../树/地区树.LST"));
  // Each line has the level, two spaces for every level and the caption, so level 2 is followed by
  // four spaces. A child comes straight after its parent, before the parent's next sibling.
  EXPECT_EQ(files.at("lists/地区树.LST"), Lines({"1  华北", "2    北京", "1  华南"}));
  // Seen from the lists folder, ".." leads to out, so this is where the folder would have
  // appeared. FilesBelow would not show it if it were empty.
  EXPECT_FALSE(QDir(QString::fromStdString(out.Path() + "树")).exists());
  EXPECT_EQ(files.count("lists/地区.LST"), 1u) << "left by the first run";
}

// Articles of one page number their files on from their item numbers; pictures and tables count
// through the page. A group dated by month has no day folder and its own name layout.
TEST_F(RevertRun, RunningNumbersAndEndingsFollowThePage) {
  TDataMaker maker(KindBit(asArticle) | KindBit(asPicture) | KindBit(asTable));
  ASSERT_TRUE(maker.OpenOutput(group.Path()));
  // Without a day format the group is dated by month, which takes the day out of both folders and
  // names. It is set before the first article is added.
  maker.DayFormat.clear();
  maker.AddListValue(gyBanHao, 1, nullptr, Gbk("第1版"));
  maker.AddListValue(gyBanHao, 2, nullptr, Gbk("第2版"));
  // The first two articles share page 1 and item 3, so the second moves on to 04. Their pictures
  // are numbered T01, T02 and T03 across both, and page 2 starts again at T01.
  const struct {
    uint16_t item;
    int32_t page;
    int pictures, tables;
  } articles[] = {{3, 1, 2, 2}, {3, 1, 1, 0}, {2, 2, 1, 1}};
  for (const auto& a : articles) {
    TArticleIndex index;
    index.RiQi = PackDate(2005, 3, 7);
    index.TiaoHao = a.item;
    index.BanHao = {a.page};
    TTitleSections titles;
    TSectionList prologue, body, epilogue;
    TTableImageList tables;
    for (int p = 0; p < a.pictures; ++p) {
      TSectionItem item;
      item.Kind = skPicture;
      item.Section = std::make_unique<TPictureSection>();
      body.push_back(std::move(item));
    }
    for (int t = 0; t < a.tables; ++t) {
      TSectionItem item;
      item.Kind = skLineTable;
      item.Section = std::make_unique<TLineTableSection>();
      body.push_back(std::move(item));
      // Each table section needs its image in this list, in the same order as the sections in the
      // body.
      tables.push_back(makertest::Table().Data);
    }
    ASSERT_TRUE(maker.AddArticle(index, titles, prologue, body, epilogue, tables));
  }
  makertest::TSamplePicture picture = makertest::Picture();
  TTableImageList none;
  // One picture and one table are stored on their own, while the articles' sections call for four
  // pictures and three tables. The run writes a file for each section.
  ASSERT_TRUE(maker.AddPicture(picture.Index, picture.Titles, picture.Description, none, picture.Picture,
                               picture.Thumbnail));
  makertest::TSampleTable table = makertest::Table();
  ASSERT_TRUE(maker.AddTable(table.Index, table.Titles, table.Description, table.Data, none, table.Thumbnail));
  // The list file and all three kinds are finished before Install, which requires the folder check
  // to find the group usable.
  ASSERT_TRUE(maker.WriteListFile());
  for (TArticleState kind : {asArticle, asPicture, asTable}) ASSERT_TRUE(maker.FinishKind(kind));
  const int32_t id = maker.GetGroupId();
  Install(group.Path());

  Job({id})->Run();
  std::set<std::string> names;
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  // Lists, index files and configuration are left out because only the numbering matters here.
  for (const std::string& name : Names(FilesBelow(out.Path())))
    if (name.rfind("lists/", 0) != 0 && name.rfind("RIVIRA", 0) != 0 && name != "TORVA.INI") names.insert(name);
  const std::string month = "2005/200503/";
  // The names hold year and month, page and item: 2005030103 is 200503, page 01, item 03, and not
  // the first of March.
  EXPECT_EQ(names, (std::set<std::string>{
                       "text/" + month + "2005030103.TXT", "text/" + month + "2005030104.TXT",
                       "text/" + month + "2005030202.TXT", "pictures/" + month + "2005030103.T01.jpg",
                       "pictures/" + month + "2005030103.T02.jpg", "pictures/" + month + "2005030104.T03.jpg",
                       "pictures/" + month + "2005030202.T01.jpg", "tables/" + month + "2005030103.B01",
                       "tables/" + month + "2005030103.B02", "tables/" + month + "2005030202.B01"}));
  const std::string ini = out.Path() + "TORVA.INI";
  // The day has length 0, so the page moves up to position 7 and the item to 9, two places earlier
  // than in a group dated by day.
  EXPECT_EQ(IniValue(ini, "文件名称", "文本日期"), "7,0");
  EXPECT_EQ(IniValue(ini, "文件名称", "文本版号"), "7,2");
  EXPECT_EQ(IniValue(ini, "文件名称", "文本条号"), "9,2");
  EXPECT_EQ(IniValue(ini, "文件名称", "版式版号"), "7,2");
}

// A stop leaves the files written so far, each whole, and none of the files of the end.
TEST_F(RevertRun, StoppedRunWritesNoTagFiles) {
  const int32_t id = InstallSample();
  auto job = Job({id});
  // The counter is raised by the FileCreated hook, so the stop is asked for from the second file
  // on. The job may still write more before it looks.
  job->Hooks.Cancelled = [this] { return created >= 2; };
  job->Run();
  const auto files = FilesBelow(out.Path());
  // Compared with the counter and not with 2, because the run may finish what it had begun. Every
  // file on disk must have been reported.
  EXPECT_EQ(int(files.size()), created);
  for (const std::string& name : Names(files)) {
    EXPECT_NE(name.rfind("lists/", 0), 0u) << name;
    EXPECT_NE(name.rfind("RIVIRA", 0), 0u) << name;
    EXPECT_NE(name, "TORVA.INI");
  }
}

}  // namespace
