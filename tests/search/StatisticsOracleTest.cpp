// The keyword statistics over a generated sample archive, held against a plain scan of every
// article's fields as the reader gives them back.
#include "search/Statistics.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "search/groups/WrittenGroups.h"
#include "support/DataGlobalsGuard.h"
#include "support/GroupFixtures.h"
#include "tools/SampleArchive.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using platform::Gbk;

namespace {

// A full-text search on 标题 looks at the three title fields, 引题, 标题 and 副题.
constexpr int kOracleTitleRow = 13;
// Rows count from 1 while the reader's sections count from 0, so ScanArticles reads texts[row -
// 1]: row 13 is texts[12] and ends up as Titles[1].
constexpr int kOracleTitleRows[] = {12, 13, 14};

// Per article: its month (year * 100 + month), 字数 and title fields.
struct TScannedArticle {
  // Has to take the same form as the SortKey of the month captions, since the test compares maps
  // keyed by the two: May 2004 is 200405.
  int32_t Month = 0;
  int32_t Characters = 0;
  std::vector<std::string> Titles;
};

// The paragraphs are joined without a separator, so the scan also finds a word that runs from one
// paragraph into the next.
std::string SectionText(const TParagraphSections& sections) {
  std::string text;
  for (const TParagraphSection& paragraph : sections) text += paragraph.Text;
  return text;
}

// The archive is written once for the suite; the catalogue and the scanned articles are built anew
// for each test.
class StatisticsOracleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::vector<samples::TPassage> passages = {
        {Gbk("春晓"), Gbk("孟浩然"), {Gbk("春眠不觉晓，处处闻啼鸟。"), Gbk("夜来风雨声，花落知多少。")}},
        {Gbk("静夜思"), Gbk("李白"), {Gbk("床前明月光，疑是地上霜。"), Gbk("举头望明月，低头思故乡。")}},
        {Gbk("登鹳雀楼"), Gbk("王之涣"), {Gbk("白日依山尽，黄河入海流。"), Gbk("欲穷千里目，更上一层楼。")}},
    };
    samples::TArchivePlan plan;
    plan.Issues = 4;
    plan.IssueDays = 17;
    plan.PagesPerIssue = 2;
    plan.ArticlesPerPage = 4;
    plan.ArticleBytes = 80;
    plan.PageFiles = false;
    archive_ = std::make_unique<fixtures::TScratchFolder>();
    program_ = std::make_unique<fixtures::TScratchFolder>();
    samples::TArchiveCounts counts;
    std::string error;
    // An empty archive_ is the sign of failure that SetUp checks, so each test then fails there
    // with a message.
    if (!samples::WriteSampleArchive(archive_->Path(), plan, passages, counts, error)) archive_.reset();
  }
  static void TearDownTestSuite() {
    archive_.reset();
    program_.reset();
  }

  void SetUp() override {
    ASSERT_TRUE(archive_) << "the archive could not be written";
    searchtest::ResetSearchState();
    TDataGroupInfo group;
    group.Folder = archive_->Path();
    ASSERT_EQ(CheckDataGroupFolder(group.Folder, group.Header, group.FileMask, -1), gckUsable);
    group.Available = 1;
    group.InUse = 1;
    InstalledGroups.Items.push_back(group);
    TInitDataOptions options;
    // The cache goes into a scratch folder of its own, apart from the archive's files.
    options.CacheFileName = program_->Path() + "TORVA.DAT";
    BuildCatalogue(options);
    // Comes last in SetUp: a failed ASSERT inside ScanArticles only leaves that function, but
    // GoogleTest then skips the test body.
    ScanArticles(group);
  }
  void TearDown() override { searchtest::ResetSearchState(); }

  void ScanArticles(const TDataGroupInfo& group) {
    const std::unique_ptr<TDataServer> reader = ReaderClassOf(group.Header)();
    reader->Open(group.Folder);
    for (int32_t n = 0; n < reader->GetRecordCount(asArticle); ++n) {
      TArticleIndex index;
      TGaiYaoSections texts;
      ASSERT_TRUE(reader->LoadArticleFields(n, &index, &texts)) << n;
      const auto date = static_cast<uint32_t>(index.RiQi);
      // The year is in the low 16 bits and the month in the next 8: 0x0507D4 gives 0x07D4 = 2004
      // and 5, hence 200405.
      TScannedArticle article{int32_t(date & 0xFFFF) * 100 + int32_t((date >> 16) & 0xFF), index.ZiShu, {}};
      for (const int row : kOracleTitleRows) article.Titles.push_back(SectionText(texts[row - 1]));
      articles_.push_back(std::move(article));
    }
    ASSERT_GT(articles_.size(), 20u);
  }

  // The plain scan: per month the count of a keyword in a unit (0 items, 1 matches, 2 characters)
  // over the texts that matches gives per article.
  template <typename Matches>
  std::map<int32_t, int64_t> Scan(int unit, Matches matches) const {
    std::map<int32_t, int64_t> months;
    for (const TScannedArticle& article : articles_) {
      const int32_t m = matches(article);
      // An article with 2 matches and 80 characters adds 1, 2 or 80 to its month, depending on the
      // unit. Months without a match get no entry at all.
      if (m > 0) months[article.Month] += unit == suItems ? 1 : unit == suMatches ? m : article.Characters;
    }
    return months;
  }

  // Segment s of a word's result belongs to caption s of the month segmentation. Zero segments are
  // left out because Scan has no entry for them either; otherwise equal counts would compare as
  // different maps.
  static std::map<int32_t, int64_t> Counted(const TKeywordStatistics& statistics, const TWordInfo& word) {
    std::map<int32_t, int64_t> months;
    const auto& captions = statistics.Segments(ssMonth).Captions;
    for (size_t s = 0; s < word.Result.Segments.size(); ++s) {
      const TFraction& f = word.Result.Segments[s];
      EXPECT_EQ(f.Denominator, 1);
      if (f.Numerator != 0) months[captions[s].SortKey] = f.Numerator;
    }
    return months;
  }

  // Keywords of two characters taken from the titles, and some of the passages' words.
  std::vector<std::string> TitleWords() const {
    std::vector<std::string> words;
    // Sizes are in GBK bytes, so four bytes make two double-byte characters. The step of 7 spreads
    // the picks over the archive instead of taking neighbouring articles.
    for (size_t n = 0; n < articles_.size() && words.size() < 4; n += 7)
      if (articles_[n].Titles[1].size() >= 4) words.push_back(articles_[n].Titles[1].substr(0, 4));
    // These vary the length, from one character to five. The test expects each word to occur in
    // some title field, so a change to the passages may call for other words here.
    for (const char* word : {"明月", "头", "低头思故乡", "黄河"}) words.push_back(Gbk(word));
    return words;
  }

  static std::unique_ptr<fixtures::TScratchFolder> archive_;
  static std::unique_ptr<fixtures::TScratchFolder> program_;
  TDataGlobalsGuard globals_;
  std::vector<TScannedArticle> articles_;
};

std::unique_ptr<fixtures::TScratchFolder> StatisticsOracleTest::archive_;
std::unique_ptr<fixtures::TScratchFolder> StatisticsOracleTest::program_;

TEST_F(StatisticsOracleTest, CountsEqualAPlainScanOfTheTexts) {
  TKeywordStatistics statistics(TakeStatisticsSnapshot(asArticle));
  ASSERT_TRUE(statistics.BuildSegments());
  // With a single month, a count put in the wrong segment could go unnoticed.
  ASSERT_GT(statistics.Segments(ssMonth).SegmentCount(), 1);

  TItemKeyWordList list;
  TItemKeyWords titles{0, kOracleTitleRow, {}};
  for (const std::string& word : TitleWords()) titles.Words.push_back(TWordInfo{word, {}, 0, 0});
  // The list holds a copy of titles, so the results have to be read from list.Groups[0] and not
  // from titles.
  list.Groups = {titles};

  // The same list is recounted for each unit, so a Recount that added to the previous results
  // instead of replacing them would fail here.
  for (const uint8_t unit : {suItems, suMatches, suCharacters}) {
    TStatisticsRequest request;
    request.Segmentation = ssMonth;
    request.Unit = unit;
    ASSERT_TRUE(statistics.Recount(list, request));
    for (const TWordInfo& word : list.Groups[0].Words) {
      const auto expected = Scan(unit, [&](const TScannedArticle& a) {
        int32_t m = 0;
        // Each field is counted by itself and the counts are added, so no match can span two
        // fields.
        for (const std::string& title : a.Titles) m += CountMatches(word.Word, title, false);
        return m;
      });
      // Two empty maps would compare equal, so a word that occurs nowhere would prove nothing.
      EXPECT_FALSE(expected.empty()) << platform::GbkToUtf8(word.Word).value_or("?");
      EXPECT_EQ(Counted(statistics, word), expected) << "title word " << platform::GbkToUtf8(word.Word).value_or("?")
                                                     << " unit " << int(unit);
    }
  }
}

}  // namespace
