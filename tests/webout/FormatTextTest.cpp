// The formatted-text export: keys and value texts, and whole runs of every split over a small
// archive compared with reviewed output (tests/data/webout/formattext/golden; TORVA_UPDATE_GOLDEN=1
// writes them anew for review).

#include "webout/FormatText.h"
#include "webout/FormatTextTemplates.h"

#include "dataaccess/DataInfo.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "support/DataGlobalsGuard.h"
#include "support/GroupFixtures.h"
#include "support/SmallDisk.h"
#include "webout/TinyArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace {

using platform::Gbk;

// Reads in binary mode so that the CR LF pairs in the exported texts reach the comparison
// unchanged. A file that cannot be opened gives an empty string, not an error.
std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Creates the parent folders first, since an ofstream makes the file but no folder. An existing
// file is replaced, not appended to.
void WriteBytes(const std::string& path, const std::string& bytes) {
  QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// ---- Keys and value texts -------------------------------------------------------------------------

TEST(FormatTextKeys, PackedNumbers) {
  struct Case {
    int32_t value;
    const char* format;
    const char* text;
  };
  // The number sits in the low bits, a letter index from bit 24 up (1 is A, 2 is B) and the Z flag
  // in bit 30. So 1 << 30 | 1 << 24 | 12 gives Z, then A, then 12 padded to three digits. Unlike
  // printf, "%2d" pads with zeros here, and the value 0 gives no text at all, not "00".
  const Case cases[] = {
      {0, "%2d", ""},
      {5, "%2d", "05"},
      {123, "%2d", "123"},
      {2 << 24 | 7, "%2d", "B07"},            // prefix letter B
      {1 << 30 | 3, "%2d", "Z03"},            // Z flag
      {1 << 30 | 1 << 24 | 12, "%3d", "ZA012"},
      {9, "No.%d", "No.9"},
  };
  for (const Case& c : cases) EXPECT_EQ(PackedNumberText(c.value, c.format), c.text) << c.value;
}

TEST(FormatTextKeys, DatesWithAndWithoutMonthOrDay) {
  // A day or month of zero drops that part together with its separator: (2005, 3, 0) gives
  // "2005-03", with no trailing dash.
  const std::pair<TPackedDate, const char*> cases[] = {
      {PackDate(2005, 1, 1), "2005-01-01"}, {PackDate(2005, 3, 0), "2005-03"}, {PackDate(1999, 0, 0), "1999"}};
  for (const auto& [date, text] : cases) EXPECT_EQ(PackedDateText(date, "-", false), text);
  EXPECT_EQ(PackedDateText(PackDate(2005, 1, 1), "", false), "20050101");
}

TEST(FormatTextKeys, WordCountClasses) {
  // The cases stand in pairs on both sides of each limit. Upper limits are inclusive (300 is still
  // 10016, 301 is 10015), and the class number falls as the word count rises.
  const std::pair<int32_t, const char*> cases[] = {{0, "10016"},    {300, "10016"}, {301, "10015"}, {500, "10015"},
                                                   {501, "10014"},  {800, "10014"}, {801, "10013"}, {1000, "10013"},
                                                   {1001, "10012"}, {99999, "10012"}};
  for (const auto& [words, text] : cases) EXPECT_EQ(WordCountClass(words), text) << words;
}

TEST(FormatTextKeys, PositionOnThePage) {
  TFormatIndex page;
  page.PdfWidth = 600;
  page.PdfHeight = 800;
  // One area for each quarter of the 600 by 800 page, its last value being the article number that
  // the lookup matches. The upper left corner decides: article 2 starts at x 400, y 10, right of
  // 300 and above 400, so it is upper right and gives 10003.
  page.Areas = {{10, 10, 200, 200, 1}, {400, 10, 590, 300, 2}, {10, 500, 200, 700, 3}, {300, 400, 590, 790, 4}};
  struct Case {
    uint16_t tiaoHao;
    int32_t firstPage;
    int32_t article;
    const TFormatIndex* page;
    const char* text;
  };
  // A copy that keeps its areas, so the empty result expected for it can come only from the zero
  // width.
  TFormatIndex unknownSize = page;
  unknownSize.PdfWidth = 0;
  const Case cases[] = {
      {1, 1, 1, &page, "10000"},          // the lead article, wherever it stands
      {2, 1 << 30 | 1, 2, &page, "10001"},  // a page with the Z flag
      {2, 1, 1, &page, "10002"},         {2, 1, 2, &page, "10003"},
      {2, 1, 3, &page, "10004"},         {2, 1, 4, &page, "10005"},
      // x 300 is not left of 600 div 2, y 400 is not above 800 div 2.
      {2, 1, 9, &page, ""},              {2, 1, 1, &unknownSize, ""},
      {2, 1, 1, nullptr, ""},
  };
  for (const Case& c : cases) {
    TArticleIndex article;
    article.TiaoHao = c.tiaoHao;
    article.BanHao = {c.firstPage};
    EXPECT_EQ(PagePositionClass(article, c.page, c.article), c.text) << c.article << " " << c.tiaoHao;
  }
}

TEST(FormatTextKeys, IndentAndRealFormats) {
  EXPECT_EQ(IndentText(0), "");
  EXPECT_EQ(IndentText(1), " ");
  // Each two blanks become one full-width GBK blank, bytes A1 A1, and an odd one left over stays a
  // plain blank at the end. The text is therefore as many bytes long as the indent asked for: 5
  // gives two full-width blanks and one plain.
  EXPECT_EQ(IndentText(4), "\xA1\xA1\xA1\xA1");
  EXPECT_EQ(IndentText(5), "\xA1\xA1\xA1\xA1 ");
  // Only the first real-number placeholder is filled; what follows it is copied as it stands, so
  // "%%" stays doubled. Halves go to the even neighbour (2.5 gives 2, 3.5 gives 4). A format
  // without a usable placeholder, such as "%d" or the oversized "%999.999f", comes back unchanged.
  const std::tuple<const char*, double, const char*> cases[] = {
      {"%.2f", 12.345678, "12.35"}, {"%.0f", 2.5, "2"}, {"%.0f", 3.5, "4"}, {"x=%6.1f%%", 3.14159, "x=   3.1%%"},
      {"%d", 1.0, "%d"},            {"%.2f%.2f", 1.0, "1.00%.2f"},  {"%999.999f", 1.0, "%999.999f"},
  };
  for (const auto& [format, value, text] : cases) EXPECT_EQ(FormatReal(format, value), text) << format;
}

TEST(FormatTextKeys, TemplateFileSplitsIntoFolderNameAndExtension) {
  TFormatTextJob job;
  job.SetTemplateFile("/a/b/Layout.xml");
  EXPECT_EQ(job.TemplateFolder, "/a/b/");
  EXPECT_EQ(job.TemplateName, "Layout");
  EXPECT_EQ(job.TemplateExt, ".xml");
  // The second call on the same job also shows that a folder left from the earlier call is
  // cleared.
  job.SetTemplateFile("Layout.xml");
  EXPECT_EQ(job.TemplateFolder, "") << "a bare name is looked up in the current folder";
  job.SetTextPath("/out");
  EXPECT_EQ(job.TextPath, "/out/");
}

TEST(FormatTextSections, TablesRowByRowCellsPaddedToTheirColumns) {
  TSectionList list;
  auto table = std::make_unique<TTextTableSection>();
  table->RowCount = 2;
  // The outer list holds the columns, not the rows: "ab" and "abcdefgh" stand one below the other,
  // so the first output line is made of "ab" and "x".
  for (const auto& cells : {std::vector<std::string>{"ab", "abcdefgh"}, std::vector<std::string>{"x", ""}}) {
    TTableColumInfo column;
    column.Width = 2.5f;  // rounds to 2, plus the two blanks between columns
    for (const std::string& text : cells) {
      TTableCellInfo cell;
      // An empty text makes a cell without paragraphs, which is the missing cell the last check is
      // about.
      if (!text.empty()) cell.Paragraphs.push_back(TParagraphSection{text, {}, 0, 0});
      column.Cells.push_back(std::move(cell));
    }
    table->Columns.push_back(std::move(column));
  }
  TSectionItem item;
  item.Kind = skTextTable;
  item.Section = std::move(table);
  list.push_back(std::move(item));
  TTextStrList lines;
  FormatSectionsToText(lines, list, 0, 1);
  ASSERT_EQ(lines.size(), 2u);
  // Each column takes 4 bytes, 2 for the rounded width and 2 for the gap, so "ab" and "x" are both
  // padded to 4. In the second row "abcdefgh" is cut to its first 4 bytes.
  EXPECT_EQ(lines[0], "ab  x   ");
  EXPECT_EQ(lines[1], "abcd\xA1\xA1\xA1\xA1") << "a longer cell is cut, a missing one is full-width blanks";
  ClearSectionList(list);
}

// ---- Runs over a small archive ------------------------------------------------------------------

// Three issues of one page with two articles, twenty days apart: 1 and 21 January, 10 February.
class FormatTextRuns : public ::testing::Test {
 public:
  // Written once and shared by the tests of the suite, which only read it. Three issues with one
  // page of two articles make six articles, numbered 0 to 5 in date order; the file counts
  // expected below rest on this.
  static void SetUpTestSuite() {
    samples::TArchivePlan plan;
    plan.Issues = 3;
    plan.IssueDays = 20;
    plan.PagesPerIssue = 1;
    plan.ArticlesPerPage = 2;
    plan.ArticleBytes = 60;
    archive_ = webouttest::WriteTinyArchive(plan);
  }
  static void TearDownTestSuite() { archive_.reset(); }

 protected:
  // Builds the state in which a job can run: default settings, this archive as the only installed
  // group, the work list, then the output folders. A failed ASSERT here keeps the test body from
  // running.
  void SetUp() override {
    ASSERT_TRUE(archive_) << "the archive could not be written";
    SetDefaultSystemParam(SystemParam);
    InstalledGroups = TDataGroupList();
    TDataGroupInfo group;
    ASSERT_EQ(CheckDataGroupFolder(archive_->Path(), group.Header, group.FileMask, -1), gckUsable);
    group.Folder = archive_->Path();
    group.Name = Gbk("样刊日报");
    group.Available = 1;
    InstalledGroups.Items.push_back(group);
    groupId_ = group.Header.GroupId;
    // Puts the articles of the whole group on the work list, which a test may narrow or reorder
    // before it calls Run.
    CollectExportItems(esWholeGroups, asArticle, {groupId_}, {}, job_.WorkList);
    const std::string templates = std::string(TORVA_TEST_DATA) + "/webout/formattext/templates/";
    job_.SetTemplateFile(templates + "Layout.xml");
    job_.SetTextPath(output_.Path() + "text");
    job_.SetPicturePath(output_.Path() + "pictures");
    job_.SetLayoutPath(output_.Path() + "layout");
    job_.OnMessage = [this](const std::string& message) { messages_.push_back(message); };
    job_.OnFileCreated = [this] { ++filesCreated_; };
    // Comes last, because the job keeps the group's name and the settings as they are at this
    // moment. Later changes to those globals do not reach its texts, while the job's own fields,
    // such as the template file or the split, can still be set.
    job_.TakeSnapshot();
  }

  // Eight digits with leading zeros, the name of the group's folder in the output. FilesIn relies
  // on this fixed length when it cuts the id off a name.
  std::string Hex() const { return CardinalToRadix(static_cast<uint32_t>(groupId_), 8, '0', 16); }

  // Every file below a folder of the output, the group's folder named G and its id written {G}.
  std::map<std::string, std::string> Files(const std::string& folder) const { return FilesIn(output_.Path() + folder); }
  // Maps relative paths to contents, with the group id replaced so that the golden files do not
  // depend on its value. In names it is replaced only at the very start: "text/" followed by the
  // id keeps the id, so such a name still leads to the real file.
  std::map<std::string, std::string> FilesIn(const std::string& folder) const {
    std::map<std::string, std::string> files;
    const QString root = QString::fromStdString(folder);
    for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
      const QString path = it.next();
      std::string name = QDir(root).relativeFilePath(path).toStdString();
      if (name.rfind(Hex(), 0) == 0) name = "G" + name.substr(8);
      std::string text = ReadBytes(path.toStdString());
      // The search goes on from the place just replaced; "{G}" holds no hex digit, so it cannot
      // become part of a new match and the loop ends.
      for (size_t at = text.find(Hex()); at != std::string::npos; at = text.find(Hex(), at)) text.replace(at, 8, "{G}");
      files[name] = text;
    }
    return files;
  }

  // Compares only the text folder; pictures and page files need checks of their own. An ASSERT
  // that fails here leaves this function, not the calling test.
  void ExpectGolden(const std::string& mode) {
    const std::string golden = std::string(TORVA_TEST_DATA) + "/webout/formattext/golden/" + mode + "/";
    const std::map<std::string, std::string> files = Files("text");
    ASSERT_FALSE(files.empty()) << mode;
    if (qEnvironmentVariableIsSet("TORVA_UPDATE_GOLDEN")) {
      // The old folder goes first, so that files a run no longer produces do not stay behind as
      // expected output. The comparison below then reads back what was just written.
      QDir(QString::fromStdString(golden)).removeRecursively();
      for (const auto& [name, text] : files) WriteBytes(golden + name, text);
    }
    std::map<std::string, std::string> expected;
    const QString root = QString::fromStdString(golden);
    for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
      const QString path = it.next();
      expected[QDir(root).relativeFilePath(path).toStdString()] = ReadBytes(path.toStdString());
    }
    ASSERT_EQ(files.size(), expected.size()) << mode;
    // A name without a golden file is compared with an empty text, since the map adds an empty
    // entry for it. The equal counts checked above cover golden files that no run produced.
    for (const auto& [name, text] : files) EXPECT_EQ(text, expected[name]) << mode << ": " << name;
  }

  // Works on the one job of the fixture, so limits, paths and templates set earlier in a test hold
  // for each later run as well.
  void Run(uint8_t mode) {
    job_.SplitMode = mode;
    job_.Execute();
  }

  static inline std::unique_ptr<fixtures::TScratchFolder> archive_;
  // Declared ahead of the job, so it exists before SetUp changes the globals and is destroyed
  // after the job that works with them.
  TDataGlobalsGuard globals_;
  fixtures::TScratchFolder output_;
  TFormatTextJob job_;
  int32_t groupId_ = 0;
  std::vector<std::string> messages_;
  int filesCreated_ = 0;
};

TEST_F(FormatTextRuns, SplitByMonthGivesOneFilePerMonth) {
  Run(fsMonth);
  // The message after << is evaluated only when the check fails, and then the list has a first
  // element.
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  ExpectGolden("month");
}

TEST_F(FormatTextRuns, SettingsChangedWhileTheJobRunsLeaveItsTextsAsTheyWere) {
  // Both changes come after the snapshot taken in SetUp, so the run has to match the same golden
  // files as the plain month split.
  InstalledGroups.Items.front().Name = "renamed";
  for (auto& indent : SystemParam.ParagraphIndent) indent += 3;
  Run(fsMonth);
  ExpectGolden("month");
}

TEST_F(FormatTextRuns, SplitByDateGivesOneFilePerIssue) {
  Run(fsDate);
  ExpectGolden("date");
}

TEST_F(FormatTextRuns, SplitByArticleGivesNumberedFiles) {
  Run(fsArticle);
  ExpectGolden("article");
}

TEST_F(FormatTextRuns, SplitByLinesCountsEntriesWithTheEmptyOnes) {
  // Entries grow 1, 3, 5: the third article reaches five, the rest goes into one more file.
  job_.MaxLines = 5;
  Run(fsLines);
  ExpectGolden("lines");
}

TEST_F(FormatTextRuns, SplitBySizeIncludesTheArticleThatReachesTheLimit) {
  // The limit is tested after an article has been added, so a file can be larger than MaxBytes.
  job_.MaxBytes = 2000;
  Run(fsSize);
  ExpectGolden("size");
}

TEST_F(FormatTextRuns, SplitByPageWritesOneFilePerPageImageInGbk) {
  job_.SetTemplateFile(std::string(TORVA_TEST_DATA) + "/webout/formattext/templates/Page.xml");
  // Drops the folder from the file names written into the texts. The files themselves still go
  // into the group's folder, as the names checked below show.
  job_.IgnoreFilePath = true;
  Run(fsPage);
  EXPECT_FALSE(job_.Utf8Output) << "the page template's first line names no UTF-8";
  ExpectGolden("page");
  // The page files and pictures the template named lie beside the text.
  const std::map<std::string, std::string> layout = Files("layout");
  for (const char* name : {"G/20230101" "01.PDF", "G/P20230101" "01.JPG", "G/20230210" "01.PDF"})
    EXPECT_TRUE(layout.count(name)) << name;
}

TEST_F(FormatTextRuns, TheShippedTemplatesGiveEachPageImageItsArticlesAsPlainText) {
  // The folder name is in GBK, as the installer and the job take it. Direct file access from a
  // test has to convert such a path first, as the next test does with GbkPathToLocal.
  const std::string folder = output_.Path() + Gbk("模板/");
  std::string failed;
  ASSERT_TRUE(InstallShippedTemplates(folder, failed)) << failed;
  job_.SetTemplateFile(folder + ShippedTemplateName(fsPage));
  Run(fsPage);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  ExpectGolden("shipped-page");
}

TEST_F(FormatTextRuns, ShippedTemplatesTheUserChangedStayAsTheyAre) {
  const std::string folder = output_.Path() + Gbk("模板/");
  const auto local = [&](uint8_t split) { return platform::GbkPathToLocal(folder + ShippedTemplateName(split)); };
  // Written before the installation, so that the installer finds one template present and the
  // others missing. It must leave the first alone and still supply the page template.
  WriteBytes(local(fsArticle), "<#GYItem Style=BiaoTi>");
  std::string failed;
  ASSERT_TRUE(InstallShippedTemplates(folder, failed)) << failed;
  EXPECT_EQ(ReadBytes(local(fsArticle)), "<#GYItem Style=BiaoTi>");
  EXPECT_NE(ReadBytes(local(fsPage)).find("<#Articles"), std::string::npos);
}

TEST_F(FormatTextRuns, LimitsOfZeroGiveAFilePerArticle) {
  for (uint8_t mode : {uint8_t(fsLines), uint8_t(fsSize)}) {
    // Emptied before each mode, or files of the first mode could be counted with those of the
    // second.
    QDir(QString::fromStdString(output_.Path() + "text")).removeRecursively();
    Run(mode);
    EXPECT_EQ(Files("text").size(), 6u) << int(mode);
  }
}

TEST_F(FormatTextRuns, AMainTemplateNamingUtf8GivesUtf8Files) {
  Run(fsArticle);
  EXPECT_TRUE(job_.Utf8Output);
  const std::string text = Files("text").at("G/A00000001.xml");
  // The literal is UTF-8 while SetUp stored the name in GBK, so finding these bytes shows that the
  // text was converted on output.
  EXPECT_NE(text.find("样刊日报"), std::string::npos) << "the group's name in UTF-8";
}

// A second run into the same folder writes each file afresh, whatever the split, and gives the
// first run's files byte for byte; a date file is extended only within the run that wrote it.
TEST_F(FormatTextRuns, ASecondRunIntoTheSameFolderGivesTheSameFiles) {
  job_.SetTemplateFile(std::string(TORVA_TEST_DATA) + "/webout/formattext/templates/Page.xml");
  Run(fsPage);
  const auto pages = std::pair{Files("text"), Files("layout")};
  Run(fsPage);
  EXPECT_EQ(std::pair(Files("text"), Files("layout")), pages) << "page";
  job_.SetTemplateFile(std::string(TORVA_TEST_DATA) + "/webout/formattext/templates/Layout.xml");
  for (const uint8_t mode : {uint8_t(fsMonth), uint8_t(fsDate), uint8_t(fsArticle)}) {
    // Cleared only before the first of the two runs, so that both maps hold files of this split
    // alone. The second run must meet the files of the first, which is the case under test.
    QDir(QString::fromStdString(output_.Path() + "text")).removeRecursively();
    Run(mode);
    const auto first = Files("text");
    Run(mode);
    EXPECT_EQ(Files("text"), first) << int(mode);
  }
}

// A disk that fills while the texts, pictures and page files are written: the run fails with one
// message that names the disk and the folder. Run again with room, it completes every file, and a
// picture or page file left empty or cut short is written again, where it used to be kept.
TEST_F(FormatTextRuns, AFullDiskStopsTheRunWithOneMessageAndARunWithRoomCompletesIt) {
  fixtures::TSmallDisk disk(4 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason();
  job_.SetTemplateFile(std::string(TORVA_TEST_DATA) + "/webout/formattext/templates/Page.xml");
  Run(fsPage);
  ASSERT_TRUE(messages_.empty());
  // Reference from a run with enough room. The names begin with text/, pictures/ and layout/, and
  // the same three folders are set up on the small disk, so both maps can be compared directly.
  const auto whole = FilesIn(output_.Path());
  // Counted after the ids were shortened to "{G}", so slightly less than the real size. That is
  // close enough, as only half of it is left free below.
  size_t bytes = 0;
  for (const auto& [name, text] : whole) bytes += text.size();

  job_.SetTextPath(disk.Path() + "/text");
  job_.SetPicturePath(disk.Path() + "/pictures");
  job_.SetLayoutPath(disk.Path() + "/layout");
  disk.FillLeaving(bytes / 2);
  Run(fsPage);
  EXPECT_TRUE(job_.Failed());
  ASSERT_EQ(messages_.size(), 1u);
  const std::string mountPoint = disk.Path();
  EXPECT_EQ(messages_[0].rfind(Gbk("磁盘“") + mountPoint + Gbk("”已满，文件夹“") + (disk.Path() + "/"), 0), 0u) << messages_[0];

  disk.MakeRoom();
  messages_.clear();
  Run(fsPage);
  EXPECT_FALSE(job_.Failed());
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(FilesIn(disk.Path() + "/"), whole);

  std::vector<std::string> kept;  // pictures and page files
  for (const auto& [name, text] : whole)
    if (name.rfind("layout/", 0) == 0) kept.push_back(name);
  // At least two files are needed to reach both kinds of damage below: even positions are emptied,
  // odd ones cut to half their size.
  ASSERT_GE(kept.size(), 2u);
  for (size_t i = 0; i < kept.size(); ++i) {
    const std::string path = (disk.Path() + "/") + kept[i];
    std::filesystem::resize_file(path, i % 2 ? std::filesystem::file_size(path) / 2 : 0);
  }
  Run(fsPage);
  EXPECT_EQ(FilesIn(disk.Path() + "/"), whole);
}

TEST_F(FormatTextRuns, ArticlesOfJanuaryFebruaryJanuaryFillTwoFiles) {
  // Articles 0 and 4 lie on 1 January and 10 February.
  job_.WorkList.Items[0].Kinds[asArticle] = {0, 4, 1};
  Run(fsMonth);
  const auto files = Files("text");
  ASSERT_EQ(files.size(), 2u);
  const std::string january = files.at("G/A202301.xml");
  // Each article starts with its own "<?xml", so the first and the last match being the same place
  // means exactly one join. The check after it rules out that both searches found nothing.
  EXPECT_EQ(january.find("\r\n\r\n<?xml"), january.rfind("\r\n\r\n<?xml")) << "two articles, one empty line";
  EXPECT_NE(january.find("\r\n\r\n<?xml"), std::string::npos);
}

TEST_F(FormatTextRuns, FileTagsNameThePictureKey) {
  // The template functions are called directly here, without Execute, so the test itself selects
  // the group they work on.
  ASSERT_TRUE(SetCurrentGroup(groupId_));
  const std::string picture = job_.LoadSubTemplate("Picture", nullptr);
  ASSERT_FALSE(picture.empty());
  for (const bool bare : {false, true}) {
    job_.IgnoreFilePath = bare;
    const std::string text = job_.FillPictureTemplate(picture, 0);
    // The name in the text has a backslash after the group's folder, while the file on disk is
    // looked up with a slash further down.
    const std::string thumb = (bare ? "" : Hex() + "\\") + "T20230101" "01" "0101.JPG";
    EXPECT_NE(text.find("thumb=\"" + thumb + "\""), std::string::npos) << text;
  }
  EXPECT_TRUE(QFile::exists(QString::fromStdString(output_.Path() + "pictures/" + Hex() + "/T20230101" "01" "0101.JPG")));
}

TEST_F(FormatTextRuns, MissingTemplatesAreReportedAndGiveEmptyTexts) {
  job_.SetTemplateFile(output_.Path() + "Missing.xml");
  Run(fsPage);
  ASSERT_FALSE(messages_.empty());
  // The message names the file without its folder. Only the first message is compared, as more may
  // follow.
  EXPECT_EQ(messages_.front(), Gbk("读取模板文件错误:Missing.xml"));
  EXPECT_TRUE(Files("text").empty()) << "empty page texts write no file";
}

TEST_F(FormatTextRuns, AStopLeavesOnlyWholeFiles) {
  int fills = 0;
  // Asked again and again during the run: the first 100 answers are no, and from the 101st on each
  // is yes. That falls before the sixth article file is written.
  job_.Stopped = [&fills] { return ++fills > 100; };
  Run(fsArticle);
  const auto files = Files("text");
  EXPECT_LT(files.size(), 6u);
  for (const auto& [name, text] : files) EXPECT_NE(text.find("</article>"), std::string::npos) << name;
}

}  // namespace
