// The texts the statistics window writes: title templates, and the counts as a web page and as a
// typesetting table, compared byte for byte with reviewed files.
#include "search/StatisticsOutput.h"

#include "foundation/SummaryItems.h"
#include "platform/GbkText.h"
#include "support/GlobalsGuard.h"

#include <gtest/gtest.h>

#include <QFile>

#include <string>

using platform::Gbk;

namespace {

// Bytes that do not decode as GBK become a single "?", so a failed comparison prints readable text
// instead of raw bytes.
std::string OutputUtf8(const std::string& gbk) { return platform::GbkToUtf8(gbk).value_or("?"); }

// counts holds one fraction per segment, in the order of the segment captions, so the lists below
// have three entries to go with the three captions of SampleSegments.
TWordInfo Keyword(const char* word, std::vector<TFraction> counts) {
  TWordInfo info;
  info.Word = Gbk(word);
  info.Result.Segments = std::move(counts);
  return info;
}

// Two groups: 标题 with two keywords (one of them with markup characters) and 作者 with one; a
// third group without keywords, which has no columns.
TItemKeyWordList SampleKeywords() {
  TItemKeyWordList list;
  list.Groups.push_back(TItemKeyWords{2, gyBiaoTi,
                                      {Keyword("经济", {{3, 1}, {0, 1}, {12, 1}}),
                                       Keyword("<新闻>&", {{1, 1}, {3, 4}, {5, 2}})}});
  // The empty group stands between the two filled ones, so a writer that gave it a column would
  // push the columns of 作者 out of place.
  list.Groups.push_back(TItemKeyWords{0, gyRiQi, {}});
  list.Groups.push_back(TItemKeyWords{1, gyZuoZhe, {Keyword("张三", {{0, 1}, {7, 1}, {100, 1}})}});
  // GroupCount includes the group without keywords, while WordCount is 2 + 0 + 1.
  list.GroupCount = 3;
  list.WordCount = 3;
  return list;
}

TSegmentInformation SampleSegments() {
  TSegmentInformation segments;
  segments.Captions = {{2004, Gbk("2004年")}, {2005, Gbk("2005年")}, {2006, Gbk("2006年第一季度增刊")}};
  return segments;
}

// page_ holds plain pointers to keywords_ and segments_, so these live beside it in the fixture; a
// test that wants other data redirects the pointers to its own locals.
class StatisticsOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeSettings();
    keywords_ = SampleKeywords();
    segments_ = SampleSegments();
    page_.Kind = asArticle;
    page_.Keywords = &keywords_;
    page_.Segments = &segments_;
    page_.SegmentName = Gbk("年度");
    // The order matters: the settings get their defaults first, the page is filled from them here,
    // and the title and footer are assigned afterwards so that fixed texts reach the output.
    FillPageFromSettings(page_);
    page_.Title.Lines = {Gbk("文章检索关键词频率统计图"), Gbk("<第二行>")};
    page_.Footer.Lines = {Gbk("制作日期：2026年12月18日")};
  }

  // Each line gets a line break, the last one too, so the reviewed files have to end with CR LF.
  static std::string Joined(const TTextStrList& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }

  static std::string Golden(const char* name) {

    QFile file(QStringLiteral(TORVA_TEST_DATA "/search/") + name);
    // An ASSERT macro needs a function returning void, so a missing file is only noted here; the
    // text read is then empty and the comparison in the caller fails as well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
  }

  TGlobalsGuard globals_;
  TItemKeyWordList keywords_;
  TSegmentInformation segments_;
  TStatisticsPage page_;
};

TEST_F(StatisticsOutput, WebPageIsTheReviewedOneWithEveryTextEscaped) {
  const std::string page = Joined(WriteHtmlTable(page_));
  // The decoded comparison comes first for its readable message. The byte comparison below is
  // still needed, because two different undecodable texts would both turn into "?" and look equal.
  EXPECT_EQ(OutputUtf8(page), OutputUtf8(Golden("statistics-table.htm")));
  EXPECT_EQ(page, Golden("statistics-table.htm"));
  EXPECT_NE(page.find(Gbk("&lt;新闻&gt;&amp;")), std::string::npos);
  EXPECT_EQ(page.find(Gbk("<新闻>")), std::string::npos);
  // The group without keywords would otherwise give a heading cell that spans no columns.
  EXPECT_EQ(page.find("colspan=\"0\""), std::string::npos);
}

TEST_F(StatisticsOutput, TypesettingTableIsTheReviewedOne) {
  const std::string table = Joined(WriteTypesetTable(page_));
  EXPECT_EQ(OutputUtf8(table), OutputUtf8(Golden("statistics-table.tab")));
  EXPECT_EQ(table, Golden("statistics-table.tab"));
}

TEST_F(StatisticsOutput, WithoutTitlesOrKeywordsTheirLinesAreLeftOut) {
  page_.Title.Lines.clear();
  page_.Footer.Lines.clear();
  TItemKeyWordList none;
  page_.Keywords = &none;
  const TTextStrList html = WriteHtmlTable(page_);
  for (const std::string& line : html) {
    EXPECT_EQ(line.find("<caption"), std::string::npos);
    EXPECT_EQ(line.find("class=\"foot\""), std::string::npos);
  }
  const TTextStrList table = WriteTypesetTable(page_);
  ASSERT_EQ(table.size(), 6u);  // head, three rows, end of table, end of text
  // The number column comes first, then the captions. The 9 agrees with the longest caption:
  // 2006年第一季度增刊 takes 4 + 7 * 2 = 18 bytes in GBK, two to a unit.
  EXPECT_EQ(table[0], "[BG(][BHG2,K2,K9]" + Gbk("序号[]年度[]"));
  EXPECT_EQ(table[1], "[BHG1,K2,K9]1[]" + Gbk("2004年"));
  EXPECT_EQ(table.back(), "\\@");
}

// Two digits go into one unit of width, rounded up, and the width does not fall below 2: 9 and 10
// rows give 2, while 12345 has five digits and gives 3.
TEST_F(StatisticsOutput, RowNumberColumnWidensWithTheSegmentCount) {
  struct Case {
    size_t segments;
    const char* width;  // the row-number column's width after its K
  };
  for (const Case c : {Case{9, ",K2,"}, Case{10, ",K2,"}, Case{12345, ",K3,"}}) {
    TSegmentInformation many;
    for (size_t i = 0; i < c.segments; ++i) many.Captions.push_back({int32_t(i), std::to_string(i)});
    page_.Segments = &many;
    TItemKeyWordList none;
    page_.Keywords = &none;
    page_.Title.Lines.clear();
    const TTextStrList table = WriteTypesetTable(page_);
    EXPECT_EQ(table[0].rfind("[BG(][BHG2", 0), 0u);
    // The prefix checked above is ten characters long, so the width starts at offset 10.
    EXPECT_EQ(table[0].substr(10, 4), std::string(c.width)) << c.segments;
  }
}

// ---- Title templates ----------------------------------------------------------------------------

struct TemplateCase {
  const char* templateText;
  uint8_t segmentation;
  const char* expected;
};

// Codes ignore case, an unknown code loses only its "&", and a lone "&" at the end stays. Indexes
// count from 0; one past the last group or keyword gives empty text, as &I3 and &W0,2 do. &G gives
// the period text instead of the segmentation caption when counting by period, and &D1 is empty in
// the other segmentations.
TEST_F(StatisticsOutput, TitleTemplateCodes) {
  TTitleContext context;
  context.Kind = asArticle;
  context.Keywords = &keywords_;
  context.Period = {2004, 3, 0, 2005, 0, 0};
  context.SegmentationCaption = Gbk("月份");
  context.UnitCaption = Gbk("次数");
  context.SeriesTypeCaption = Gbk("饼状图");
  context.PeriodText = Gbk("2004年3月1日1版到2005年12月31日8版");
  context.ProductTitle = Gbk("阅藏系统");
  context.Today.SetDate(2026, 12, 18);
  context.Now.SetTime(9, 5, 7, 0);
  // The expected dates come from the same formatter, so the cases check which format number is
  // passed on and not how that format looks.
  const std::string today3 = context.Today.FormatText(3);
  const TemplateCase cases[] = {
      {"&&", ssYear, "&"},
      {"a&", ssYear, "a&"},
      {"&Q统计", ssYear, "Q统计"},
      {"&中", ssYear, "中"},
      {"&s", ssYear, "文章"},
      {"&S&U", ssYear, "文章阅藏系统"},
      {"&N/&Y", ssYear, "饼状图/次数"},
      {"&G", ssMonth, "月份"},
      {"&G", ssPeriod, "2004年3月1日1版到2005年12月31日8版"},
      {"&I0|&I1|&I2|&I3", ssYear, "标题|日期|作者|"},
      {"&W0,1|&W2,0|&W1,0|&W0,2|&W3,0", ssYear, "<新闻>&|张三|||"},
      {"&D1,3", ssYear, ""},
  };
  for (const TemplateCase& c : cases) {
    context.Segmentation = c.segmentation;
    const std::string expanded = ExpandTitleTemplate(Gbk(c.templateText), context);
    EXPECT_EQ(OutputUtf8(expanded), c.expected) << c.templateText;
  }
  context.Segmentation = ssYear;
  EXPECT_EQ(ExpandTitleTemplate("&D0,3", context), today3);
  EXPECT_EQ(ExpandTitleTemplate(Gbk("制作日期：&d"), context), Gbk("制作日期：") + context.Today.FormatText(0));
  EXPECT_EQ(ExpandTitleTemplate("&T0", context), context.Now.FormatText(0));
  // With period segmentation, zeros in the period are filled outwards: 2004, 3, 0 starts on 1
  // March 2004, and 2005, 0, 0 ends on 31 December 2005.
  context.Segmentation = ssPeriod;
  TDateType start, end;
  start.SetDate(2004, 3, 1);
  end.SetDate(2005, 12, 31);
  EXPECT_EQ(ExpandTitleTemplate("&D1,3-&D2,3", context), start.FormatText(3) + "-" + end.FormatText(3));
}

// CR LF counts as one break, not two. A break at the end opens no further line, while an empty
// line in the middle is kept, so "a\r\n\r\nb" gives three lines.
TEST(StatisticsTextLines, SplitAtEveryKindOfLineBreak) {
  EXPECT_EQ(TextLines("a\r\nb\nc\rd"), (TTextStrList{"a", "b", "c", "d"}));
  EXPECT_EQ(TextLines("a\r\n"), (TTextStrList{"a"}));
  EXPECT_EQ(TextLines("a\r\n\r\nb"), (TTextStrList{"a", "", "b"}));
  EXPECT_TRUE(TextLines("").empty());
}

}  // namespace
