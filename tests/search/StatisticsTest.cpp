/*
 * Checks the counting of keywords by year, month, day, page or period, from the helpers (exact
 * fractions, matching, caption keys) up to whole counts over two data groups written to disk. The
 * larger tests share one path: install the groups, take a snapshot, build the segment tables from
 * it, then recount a keyword list. The tables have to be built before the recount, because each
 * keyword's results are indexed like the captions of the chosen table. Expected counts are worked
 * out by hand from the table of articles and adverts in the middle of the tests.
 */
#include "search/Statistics.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "foundation/ParamFiles.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "search/groups/WrittenGroups.h"
#include "support/DataGlobalsGuard.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using platform::Gbk;

namespace {

using searchtest::kBiaoTi;
using searchtest::kDiQu;
using searchtest::kRiQi;
using searchtest::kZuoZhe;

std::string StatUtf8(const std::string& gbk) { return platform::GbkToUtf8(gbk).value_or("?"); }

// ---- Fractions, matching and captions -----------------------------------------------------------

struct FractionSum {
  TFraction a, b, sum;
};

TEST(StatisticsFraction, SumsAreExactAndReduced) {
  // 2^62 brings both limits into reach. 2^62 + (2^62 - 1) is 2^63 - 1, the largest int64_t, and
  // 1/2^62 + 1/2^62 has a product of denominators of 2^124 yet reduces to 1/2^61.
  const int64_t big = int64_t(1) << 62;
  const FractionSum cases[] = {
      {{1, 4}, {1, 2}, {3, 4}},
      {{1, 2}, {1, 2}, {1, 1}},
      {{0, 1}, {0, 1}, {0, 1}},
      {{3, 10}, {1, 15}, {11, 30}},
      {{7, 1}, {5, 1}, {12, 1}},
      {{1, 6}, {-1, 6}, {0, 1}},
      // The largest numerator there is.
      {{big, 1}, {big - 1, 1}, {std::numeric_limits<int64_t>::max(), 1}},
      // Wide intermediate products that reduce back into 64 bits.
      {{1, big}, {1, big}, {1, big / 2}},
  };
  for (const FractionSum& c : cases) {
    // AddFraction adds into its first argument, so the constant case is copied first and stays
    // intact for the message.
    TFraction a = c.a;
    EXPECT_TRUE(AddFraction(a, c.b)) << FractionText(c.a) << " + " << FractionText(c.b);
    EXPECT_EQ(a, c.sum) << FractionText(c.a) << " + " << FractionText(c.b) << " = " << FractionText(a);
  }
}

// The first sum fails by its denominator, the second by its numerator, which would be 2^63. Both
// return false before touching the first operand, so the caller still holds the count reached so
// far.
TEST(StatisticsFraction, BeyondSixtyFourBitsTheSumIsRefusedAndTheOldValueKept) {
  const int64_t big = int64_t(1) << 62;
  TFraction a{1, big};
  EXPECT_FALSE(AddFraction(a, TFraction{1, 3}));  // 3 * 2^62 does not fit
  EXPECT_EQ(a, (TFraction{1, big}));
  TFraction b{std::numeric_limits<int64_t>::max(), 1};
  EXPECT_FALSE(AddFraction(b, TFraction{1, 1}));
  EXPECT_EQ(b.Numerator, std::numeric_limits<int64_t>::max());
}

// A denominator of 1 is not written, so whole counts read as plain numbers; the expected texts of
// the tests below rely on this.
TEST(StatisticsFraction, Text) {
  EXPECT_EQ(FractionText({7, 1}), "7");
  EXPECT_EQ(FractionText({3, 4}), "3/4");
  EXPECT_EQ(FractionText({0, 1}), "0");
}

struct MatchCase {
  const char* keyword;
  const char* text;
  bool wholeWord;
  int32_t count;
};

// Occurrences do not overlap: "aa" is found twice in "aaaa" but once in "aaa". An empty keyword
// matches nothing in either mode, not even an empty text compared as a whole value.
TEST(StatisticsMatches, WholeValueAgainstOccurrences) {
  const MatchCase cases[] = {
      {"北", "北京北站", false, 2},  {"北", "北京北站", true, 0},  {"北京北站", "北京北站", true, 1},
      {"北", "北", true, 1},         {"aa", "aaaa", false, 2},     {"aa", "aaa", false, 1},
      {"", "北京", false, 0},        {"", "", true, 0},            {"南", "北京北站", false, 0},
  };
  for (const MatchCase& c : cases)
    EXPECT_EQ(CountMatches(Gbk(c.keyword), Gbk(c.text), c.wholeWord), c.count) << c.keyword << " in " << c.text;
  // The second byte of one character and the first of the next are no match.
  const std::string twoCharacters = Gbk("啊啊");
  // 啊 is B0 A1 in GBK, so the text is B0 A1 B0 A1 and the needle is A1 B0. A plain byte search
  // would find it at offset 1; the scan has to step by whole characters.
  EXPECT_EQ(CountMatches(twoCharacters.substr(1, 2), twoCharacters, false), 0);
}

// numbers tells how many numbers of the caption go into the key, each after the first taking two
// decimal places: 2005 and 3 give 2005 * 100 + 3 = 200503.
struct KeyCase {
  const char* caption;
  int numbers;
  int32_t key;
};

// Leading zeros and full-width digits do not change a key, so different spellings of one month
// meet in one segment. Letters count in either case, and a caption without digits gives 0.
TEST(StatisticsCaptions, SortKeys) {
  TPrefixMarkList marks{};
  // Index 3 is the fourth series, hence letter D: a mark of several characters takes the place of
  // its letter in the key.
  marks[3] = "Ab";  // letter D
  // The letter sits above the number, from bit 24, and the centre-fold flag above both at bit 30.
  // Sorted as integers, plain pages therefore come first, then lettered ones, then centre folds.
  const int32_t letterA = 1 << 24, letterB = 2 << 24, letterD = 4 << 24, fold = 1 << 30;
  const KeyCase cases[] = {
      {"2005年", 1, 2005},
      {"2005年3月", 2, 200503},
      {"2005年03月", 2, 200503},
      {"２００５年３月", 2, 200503},
      {"2005年3月1日", 3, 20050301},
      {"3", 1, 3},
      {"A3", 1, letterA | 3},
      {"第b3版", 1, letterB | 3},
      {"Z3", 1, 3},  // Z names no series
      {"Ab3", 1, letterD | 3},
      {"中缝A3", 1, fold | letterA | 3},
      {"中缝3", 1, 3},  // the fold flag goes only with a letter
      {"", 1, 0},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(CaptionSortKey(Gbk(c.caption), c.numbers, marks), c.key) << c.caption;
}

// Captions are kept in key order whatever the order of adding, so 200501 moves in front of 200503.
// A second caption with a known key returns false and is dropped, even if it is spelled
// differently.
TEST(StatisticsCaptions, FirstCaptionOfAKeyStaysAndBlanksGo) {
  TSegmentInformation table;
  EXPECT_TRUE(AddSegmentCaption(table, 200503, Gbk("2005年 3月")));
  EXPECT_FALSE(AddSegmentCaption(table, 200503, Gbk("2005年03月")));
  EXPECT_TRUE(AddSegmentCaption(table, 200501, Gbk("2005年1月")));
  ASSERT_EQ(table.SegmentCount(), 2);
  EXPECT_EQ(table.Captions[0].SortKey, 200501);
  EXPECT_EQ(table.Captions[1].Caption, Gbk("2005年3月"));
  // With false the search wants the exact key and gives -1 otherwise. With true it gives the first
  // place whose key is not smaller: 200502 leads to index 1, and 200599 to 2, one past the last
  // caption.
  EXPECT_EQ(FindSegmentCaption(table, 200503, false), 1);
  EXPECT_EQ(FindSegmentCaption(table, 200502, false), -1);
  EXPECT_EQ(FindSegmentCaption(table, 200502, true), 1);
  EXPECT_EQ(FindSegmentCaption(table, 200599, true), 2);
}

// ---- Counting over written groups ---------------------------------------------------------------
//
// 甲刊 (dates by day):
//   article  title     地区    日期        版号        作者              字数
//   0        经济改革  J       2004-01-01  1           北京北站          100
//   1        金融市场  J1      2004-01-02  2           北                200
//   2        经济新闻  J1 J2   2004-03-15  3, 4        张三, 李四        400
//   3        体育      JX      2005-01-01  B2          张三              500
//   4        经济      K       2005-02-01  5 中缝
//   advert 0 经济 J 2004-01-01 page 1 面积 4; advert 1 J 2004-01-02 page 1 面积 2;
//   advert 2 K 2004-01-02 page 2 面积 0
// 乙刊 (dates by month): article 0 经济 2004-01 page 1 字数 10; article 1 新闻 2004-02 page 2 字数 20

constexpr int32_t kFoldPage5 = (1 << 30) | 5;

// The expected counts of the tests below follow from this data, so a changed item has to be
// followed through all of them and the table above.
std::vector<searchtest::TTestGroup> StatisticsGroupsPlan() {
  auto item = [](const char* title, const char* region, TPackedDate date, std::vector<int32_t> pages,
                 std::vector<const char*> authors, int32_t words, int32_t area) {
    searchtest::TTestItem test;
    test.Title = Gbk(title);
    test.Body = Gbk(title);
    test.DiQu = Gbk(region);
    test.Date = date;
    test.Pages = std::move(pages);
    for (const char* author : authors) test.Authors.push_back(Gbk(author));
    test.Words = words;
    test.Area = area;
    return test;
  };
  searchtest::TTestGroup first;
  first.Name = Gbk("甲刊");
  // The full-width blank in the third item separates two region codes, which puts that article
  // under two nodes. MakeNumberKey(2, 2) is page B2, with the key 2 * 2^24 + 2 = 33554434.
  first.Articles = {item("经济改革", "J", PackDate(2004, 1, 1), {1}, {"北京北站"}, 100, 0),
                    item("金融市场", "J1", PackDate(2004, 1, 2), {2}, {"北"}, 200, 0),
                    item("经济新闻", "J1　J2", PackDate(2004, 3, 15), {3, 4}, {"张三", "李四"}, 400, 0),
                    item("体育", "JX", PackDate(2005, 1, 1), {MakeNumberKey(2, 2)}, {"张三"}, 500, 0),
                    item("经济", "K", PackDate(2005, 2, 1), {kFoldPage5}, {}, 0, 0)};
  // The area is a divisor, the share of a page being 1/area, so 4 and 2 stand for a quarter and a
  // half. The third advert has 0 to show that no share is added then.
  first.Adverts = {item("经济", "J", PackDate(2004, 1, 1), {1}, {}, 0, 4),
                   item("经济", "J", PackDate(2004, 1, 2), {1}, {}, 0, 2),
                   item("广告", "K", PackDate(2004, 1, 2), {2}, {}, 0, 0)};
  searchtest::TTestGroup second;
  second.Name = Gbk("乙刊");
  // Without days in its dates this group packs day 0, and its items can be placed in a year or a
  // month but not in a day.
  second.DaysInDates = false;
  second.Articles = {item("经济", "", PackDate(2004, 1, 0), {1}, {}, 10, 0),
                     item("新闻", "", PackDate(2004, 2, 0), {2}, {}, 20, 0)};
  return {first, second};
}

// The groups are written on first use and then shared by all tests as const, which saves writing
// files for each test; only installing them is repeated.
const searchtest::TWrittenGroups& StatisticsGroups() {
  static const searchtest::TWrittenGroups groups(StatisticsGroupsPlan());
  return groups;
}

class KeywordStatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset has to come first, since Install puts the groups into the state that it clears.
    searchtest::ResetSearchState();
    StatisticsGroups().Install();
  }
  void TearDown() override { searchtest::ResetSearchState(); }

  // The keyword list of one group of one item.
  static TItemKeyWordList Keywords(int item, std::vector<std::pair<const char*, uint8_t>> words) {
    TItemKeyWordList list;
    TItemKeyWords group;
    group.Item = static_cast<uint8_t>(item);
    for (const auto& [word, whole] : words) group.Words.push_back(TWordInfo{Gbk(word), {}, 0, whole});
    // The counts in the group and the list are kept equal to the size of the vector, as a list
    // filled elsewhere is expected to have them.
    group.WordCount = static_cast<int32_t>(group.Words.size());
    list.Groups.push_back(group);
    list.GroupCount = 1;
    list.WordCount = group.WordCount;
    return list;
  }

  // "caption=count" of the segments with a count, joined by blanks; pages by their keys, since two
  // pages may show the same caption.
  static std::string Describe(const TKeywordStatistics& statistics, int segmentation, const TWordInfo& word) {
    std::string text;
    const TSegmentInformation& table = statistics.Segments(segmentation);
    // Result s belongs to caption s, so the statistics object and segmentation passed in have to
    // be those of the last recount of this word.
    for (size_t s = 0; s < word.Result.Segments.size(); ++s) {
      // Segments with nothing counted are left out, so an empty text means that the word was found
      // nowhere.
      if (word.Result.Segments[s].Numerator == 0) continue;
      if (!text.empty()) text += ' ';
      const TCaptionInfo& caption = table.Captions[s];
      text += (segmentation == ssPage ? std::to_string(caption.SortKey) : StatUtf8(caption.Caption)) + "=" +
              FractionText(word.Result.Segments[s]);
    }
    return text;
  }

  // Each call starts from a new snapshot and new tables, so no count depends on an earlier one.
  // The checks are EXPECT because a function that returns a value cannot use ASSERT.
  std::string Count(TArticleState kind, int item, const char* word, uint8_t whole, uint8_t segmentation,
                    uint8_t unit, bool related = false) {
    TKeywordStatistics statistics(TakeStatisticsSnapshot(kind));
    EXPECT_TRUE(statistics.BuildSegments());
    TItemKeyWordList list = Keywords(item, {{word, whole}});
    TStatisticsRequest request;
    request.Segmentation = segmentation;
    request.Unit = unit;
    request.UseRelatedWords = related;
    request.Period = period_;
    EXPECT_TRUE(statistics.Recount(list, request));
    return Describe(statistics, segmentation, list.Groups[0].Words[0]);
  }

  // As a member it is built before SetUp and destroyed after TearDown, and so encloses everything
  // the test does to the globals.
  TDataGlobalsGuard globals_;
  TStatisticsPeriod period_;
};

// The tables merge both groups: 2004年02月 comes from 乙刊 alone, while 2004年01月 occurs in both and is
// listed once. 乙刊 adds nothing to the days.
TEST_F(KeywordStatisticsTest, SegmentTablesFromTheCatalogue) {
  TKeywordStatistics statistics(TakeStatisticsSnapshot(asArticle));
  ASSERT_TRUE(statistics.BuildSegments());
  auto keys = [&](int segmentation) {
    std::string text;
    for (const TCaptionInfo& caption : statistics.Segments(segmentation).Captions)
      text += (text.empty() ? "" : " ") + std::to_string(caption.SortKey) + ":" +
              StatUtf8(caption.Caption);
    return text;
  };
  EXPECT_EQ(keys(ssYear), "2004:2004年 2005:2005年");
  EXPECT_EQ(keys(ssMonth), "200401:2004年01月 200402:2004年02月 200403:2004年03月 200501:2005年01月 200502:2005年02月");
  EXPECT_EQ(keys(ssDay), "20040101:2004年01月01日 20040102:2004年01月02日 20040315:2004年03月15日 "
                         "20050101:2005年01月01日 20050201:2005年02月01日");
  // The centre-fold page has the key 2^30 + 5 = 1073741829 and is captioned 5 like a plain page 5
  // would be; the key alone keeps the two apart.
  EXPECT_EQ(keys(ssPage), "1:1 2:2 3:3 4:4 33554434:B2 1073741829:5");
  // Items are numbered through all groups: the five articles of 甲刊 take 0 to 4 and the two of 乙刊
  // start at 5.
  EXPECT_EQ(statistics.ItemCount(), 7);
  EXPECT_EQ(statistics.GroupItemOffset(StatisticsGroups().Id(0)), 0);
  EXPECT_EQ(statistics.GroupItemOffset(StatisticsGroups().Id(1)), 5);
}

struct CountCase {
  TArticleState kind;
  int item;
  const char* word;
  uint8_t whole;
  uint8_t segmentation;
  uint8_t unit;
  const char* expected;
};

TEST_F(KeywordStatisticsTest, UnitsSegmentationsAndKeywordKinds) {
  // Worked examples: 北 as a part occurs twice in 北京北站 and once in 北, so 2004 has 3 matches but 2
  // items. The characters for 经济 in the full text are 100 + 400 + 10 = 510; 2005 is missing
  // because its only article there has 0 words.
  const CountCase cases[] = {
      // A tree: every node whose caption holds the word; an item under two such nodes counts
      // once as an item and twice as matches.
      {asArticle, kDiQu, "经济", 0, ssYear, suItems, "2004年=3 2005年=1"},
      {asArticle, kDiQu, "经济", 0, ssYear, suMatches, "2004年=4 2005年=1"},
      {asArticle, kDiQu, "经济", 0, ssYear, suCharacters, "2004年=700 2005年=500"},
      // A value list: occurrences, or the whole value.
      {asArticle, kZuoZhe, "北", 0, ssYear, suMatches, "2004年=3"},
      {asArticle, kZuoZhe, "北", 0, ssYear, suItems, "2004年=2"},
      {asArticle, kZuoZhe, "北", 1, ssYear, suItems, "2004年=1"},
      {asArticle, kZuoZhe, "张三", 1, ssYear, suItems, "2004年=1 2005年=1"},
      // Full text, over both groups.
      {asArticle, kBiaoTi, "经济", 0, ssYear, suItems, "2004年=3 2005年=1"},
      {asArticle, kBiaoTi, "经济", 0, ssYear, suCharacters, "2004年=510"},
      // An item of the group that dates by months is in no day.
      {asArticle, kBiaoTi, "经济", 0, ssMonth, suItems, "2004年01月=2 2004年03月=1 2005年02月=1"},
      {asArticle, kBiaoTi, "经济", 0, ssDay, suItems, "2004年01月01日=1 2004年03月15日=1 2005年02月01日=1"},
      // Pages: an item on two pages counts on both. Pages go by the number the items are listed
      // under: the centre-fold page 5, captioned "5", is found although its caption reads 5.
      {asArticle, kBiaoTi, "经济", 0, ssPage, suItems, "1=2 3=1 4=1 1073741829=1"},
      {asArticle, kBiaoTi, "新闻", 0, ssPage, suItems, "2=1 3=1 4=1"},
      {asArticle, kDiQu, "科技", 0, ssPage, suItems, "1073741829=1"},
      // Page area: shares of a page add exactly; an area of 0 adds nothing; only adverts have one.
      {asAdvert, kDiQu, "经济", 0, ssYear, suPageArea, "2004年=3/4"},
      {asAdvert, kDiQu, "经济", 0, ssPage, suPageArea, "1=3/4"},
      {asAdvert, kDiQu, "科技", 0, ssYear, suPageArea, ""},
      {asAdvert, kDiQu, "科技", 0, ssYear, suItems, "2004年=1"},
      {asArticle, kDiQu, "经济", 0, ssYear, suPageArea, ""},
  };
  // For page area the two adverts under 经济 give 1/4 + 1/2 = 3/4, reached without rounding.
  // Articles give an empty text, because that unit applies to adverts alone.
  for (const CountCase& c : cases)
    EXPECT_EQ(Count(c.kind, c.item, c.word, c.whole, c.segmentation, c.unit), c.expected)
        << "item " << c.item << " " << c.word << " segmentation " << int(c.segmentation) << " unit "
        << int(c.unit);
}

struct PeriodCase {
  TStatisticsPeriod period;
  bool monthLevel;
  bool dayLevel;
  const char* expected;
  const char* caption;
};

TEST_F(KeywordStatisticsTest, PeriodsWithAndWithoutMonthsAndDays) {
  // From 2 January, article 0 and 乙刊's January both drop out, since that month begins before the
  // period does; article 2 is left. In the third case the end 2005, 2, 0 takes in all of February,
  // so the article of 1 February 2005 counts.
  const PeriodCase cases[] = {
      // 乙刊's January stands for the whole month and lies within.
      {{2004, 1, 1, 2004, 1, 31}, true, true, "2", "2004年01月01日到2004年01月31日"},
      {{2004, 1, 2, 2004, 12, 31}, true, true, "1", "2004年01月02日到2004年12月31日"},
      {{2004, 1, 0, 2005, 2, 0}, true, true, "4", "2004年01月00日到2005年02月00日"},
      {{2004, 3, 0, 2004, 3, 0}, true, false, "1", "2004年03月到2004年03月"},
      // Years only: the months stored in the settings play no part.
      {{2004, 7, 9, 2004, 2, 1}, false, false, "3", "2004年到2004年"},
      {{2006, 1, 1, 2007, 1, 1}, false, false, "", "2006年到2007年"},
  };
  for (const PeriodCase& c : cases) {
    // The levels are changed in the snapshot before it is moved in, because they decide both the
    // caption built for the period and how far dates are compared.
    TStatisticsSnapshot snapshot = TakeStatisticsSnapshot(asArticle);
    snapshot.MonthLevel = c.monthLevel;
    snapshot.DayLevel = c.dayLevel;
    TKeywordStatistics statistics(std::move(snapshot));
    ASSERT_TRUE(statistics.BuildSegments());
    TItemKeyWordList list = Keywords(kBiaoTi, {{"经济", 0}});
    TStatisticsRequest request;
    request.Segmentation = ssPeriod;
    request.Period = c.period;
    ASSERT_TRUE(statistics.Recount(list, request));
    const TWordInfo& word = list.Groups[0].Words[0];
    // A period is a single segment, however many years it covers.
    ASSERT_EQ(word.Result.Segments.size(), 1u);
    EXPECT_EQ(word.Result.Segments[0].Numerator == 0 ? "" : FractionText(word.Result.Segments[0]), c.expected)
        << c.caption;
    EXPECT_EQ(StatUtf8(statistics.Segments(ssPeriod).Captions[0].Caption), c.caption);
  }
}

// Asking for months while the month level is off is no error: the recount succeeds and simply
// counts nothing in any month.
TEST_F(KeywordStatisticsTest, WithoutTheMonthLevelNoItemFallsIntoAMonth) {
  TStatisticsSnapshot snapshot = TakeStatisticsSnapshot(asArticle);
  snapshot.MonthLevel = false;
  snapshot.DayLevel = false;
  TKeywordStatistics statistics(std::move(snapshot));
  ASSERT_TRUE(statistics.BuildSegments());
  TItemKeyWordList list = Keywords(kBiaoTi, {{"经济", 0}});
  TStatisticsRequest request;
  request.Segmentation = ssMonth;
  ASSERT_TRUE(statistics.Recount(list, request));
  EXPECT_EQ(Describe(statistics, ssMonth, list.Groups[0].Words[0]), "");
}

TEST_F(KeywordStatisticsTest, RelatedWordsOnAndOff) {
  // 体育 is the title of article 3, dated 2005, so switching related words on raises 2005 from 1 to
  // 2 and leaves 2004 at 3.
  RelatedWords = {TRelatedWord{Gbk("经济"), {Gbk("体育")}, {}}};
  EXPECT_EQ(Count(asArticle, kBiaoTi, "经济", 0, ssYear, suItems, false), "2004年=3 2005年=1");
  EXPECT_EQ(Count(asArticle, kBiaoTi, "经济", 0, ssYear, suItems, true), "2004年=3 2005年=2");
  RelatedWords.clear();
}

// Three kinds are refused: a keyword of the date item, an empty keyword and an item number that is
// not known. The flag is set per word, so 经济 beside the empty keyword is still counted.
TEST_F(KeywordStatisticsTest, KeywordsThatCannotBeCountedCountNothingAndSaySo) {
  TKeywordStatistics statistics(TakeStatisticsSnapshot(asArticle));
  ASSERT_TRUE(statistics.BuildSegments());
  TItemKeyWordList list = Keywords(kRiQi, {{"2004", 0}});
  list.Groups.push_back(Keywords(kDiQu, {{"", 0}, {"经济", 0}}).Groups[0]);
  list.Groups.push_back(Keywords(200, {{"经济", 0}}).Groups[0]);
  list.Groups.push_back(TItemKeyWords{0, static_cast<uint8_t>(kZuoZhe), {}});
  TStatisticsRequest request;
  ASSERT_TRUE(statistics.Recount(list, request));
  // One entry per word in list order: the date, the empty region, 经济 in the region, then item 200.
  // The last group has no words and takes no entry.
  const std::vector<bool> uncountable = {true, true, false, true};
  size_t w = 0;
  for (const TItemKeyWords& group : list.Groups)
    for (const TWordInfo& word : group.Words) {
      ASSERT_LT(w, uncountable.size());
      EXPECT_EQ(word.Result.Uncountable, uncountable[w]) << w;
      // Refused words still get one zero per year, so code that walks the captions can index their
      // results like those of the others.
      EXPECT_EQ(word.Result.Segments.size(), 2u) << w;
      if (uncountable[w]) {
        EXPECT_EQ(Describe(statistics, ssYear, word), "") << w;
      }
      ++w;
    }
  // Reaching the full count shows that no word was dropped from the list.
  EXPECT_EQ(w, uncountable.size());
}

TEST_F(KeywordStatisticsTest, ADataGroupThatCannotBeReadCountsNothing) {
  fixtures::TScratchFolder damaged;
  // The folder exists but its list file is filled with FF bytes, so opening works and reading the
  // content has to fail.
  damaged.Write("LIST.CNT", std::string(40, '\xFF'));
  TStatisticsSnapshot snapshot = TakeStatisticsSnapshot(asArticle);
  TSearchSnapshot::TGroup broken = snapshot.Groups[0];
  broken.Header.GroupId = 0x7F000001;
  broken.Folder = damaged.Path();
  // The damaged group goes in front, where a wrongly counted item would shift the numbering of
  // both good groups. The id set above keeps it distinct from the group it was copied from.
  snapshot.Groups.insert(snapshot.Groups.begin(), broken);
  TKeywordStatistics statistics(std::move(snapshot));
  ASSERT_TRUE(statistics.BuildSegments());
  EXPECT_EQ(statistics.ItemCount(), 7);
  TItemKeyWordList list = Keywords(kBiaoTi, {{"经济", 0}});
  TStatisticsRequest request;
  ASSERT_TRUE(statistics.Recount(list, request));
  EXPECT_EQ(Describe(statistics, ssYear, list.Groups[0].Words[0]), "2004年=3 2005年=1");
}

// A recount must be all or nothing: stopped after the first of two keywords, it returns false and
// both keep their results.
TEST_F(KeywordStatisticsTest, AStoppedCountLeavesThePreviousResults) {
  TKeywordStatistics statistics(TakeStatisticsSnapshot(asArticle));
  ASSERT_TRUE(statistics.BuildSegments());
  TItemKeyWordList list = Keywords(kBiaoTi, {{"经济", 0}, {"新闻", 0}});
  TStatisticsRequest request;
  ASSERT_TRUE(statistics.Recount(list, request));
  const std::string before = Describe(statistics, ssYear, list.Groups[0].Words[0]);

  std::atomic<uint8_t> status{TTORVAThread::tsNormal};
  std::vector<std::pair<int32_t, int32_t>> steps;
  // The callback cancels from within the first progress report. The single step of 2, 1 proves
  // that the status is looked at again before the second keyword.
  TStatisticsControl control{&status, [&](int32_t maximum, int32_t position) {
                               steps.emplace_back(maximum, position);
                               status = TTORVAThread::tsCancelled;
                             }};
  // Unit and segmentation are changed so that a partly written result would show: there are five
  // months but two years, so two segments afterwards mean the old results.
  request.Unit = suMatches;
  request.Segmentation = ssMonth;
  EXPECT_FALSE(statistics.Recount(list, request, control));
  EXPECT_EQ(steps, (std::vector<std::pair<int32_t, int32_t>>{{2, 1}}));
  EXPECT_EQ(list.Groups[0].Words[0].Result.Segments.size(), 2u);
  EXPECT_EQ(Describe(statistics, ssYear, list.Groups[0].Words[0]), before);

  // Here the status is cancelled before the call, and the tables built earlier have to survive as
  // well.
  status = TTORVAThread::tsCancelled;
  EXPECT_FALSE(statistics.BuildSegments(control));
  EXPECT_EQ(statistics.Segments(ssYear).SegmentCount(), 2);
}

}  // namespace
