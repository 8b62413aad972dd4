// The description of a finished search (a text table the viewer draws), its texts byte for byte,
// the duration and key texts, and the used-word history.
#include "search/groups/SearchGroups.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/IndexFields.h"
#include "dataaccess/MarkupText.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "search/QueryParser.h"
#include "search/SearchDescription.h"
#include "search/SeleLogic.h"
#include "support/DataGlobalsGuard.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::Gbk;
using namespace searchtest;

namespace {

// The bold switch around a summary item's name.
std::string B(const char* name) { return "\x02" + Gbk(name) + "\x02"; }

// Gives the description's single text table. If there is not exactly one section, or it holds
// another record, a static empty table comes back, so callers see missing rows and fail on a
// comparison instead of reading through a null pointer. The result refers into the description and
// must not be used after ClearSectionList.
const TTextTableSection& Table(const TSectionList& description) {
  static const TTextTableSection none;
  if (description.size() != 1) return none;
  const TTextTableSection* table = description[0].Record<TTextTableSection>();
  return table ? *table : none;
}

// The paragraphs of one row's value cell.
std::vector<std::string> Row(const TSectionList& description, int row) {
  std::vector<std::string> texts;
  const TTextTableSection& table = Table(description);
  // Column 0 holds the labels and column 1 the values. A row past the end yields no texts, and so
  // does a negative one, since the cast turns it into a huge index.
  if (table.Columns.size() != 2 || table.Columns[1].Cells.size() <= size_t(row)) return texts;
  for (const TParagraphSection& p : table.Columns[1].Cells[size_t(row)].Paragraphs) texts.push_back(p.Text);
  return texts;
}

// Describes the search with filler values of 1 for the three numbers and returns the paragraphs of
// row 0, the conditions. The texts are copied out by Row before the sections are cleared.
std::vector<std::string> Conditions(const TSearchList& search) {
  TSectionList description;
  DescribeSearch(1, 1, 1, description, search);
  std::vector<std::string> texts = Row(description, 0);
  ClearSectionList(description);
  return texts;
}

std::vector<std::string> Gbks(std::initializer_list<const char*> texts) {
  std::vector<std::string> out;
  for (const char* t : texts) out.push_back(Gbk(t));
  return out;
}

// State is reset before and after the test body, so words, features and marks set by one test do
// not reach the next. The guard is a member, so it is built before SetUp runs and destroyed after
// TearDown.
class SearchDescription : public ::testing::Test {
 protected:
  void SetUp() override { ResetSearchState(); }
  void TearDown() override { ResetSearchState(); }

  TDataGlobalsGuard globals_;
};

// Zero units are left out, except that a duration of 0 reads as one millisecond so the text is
// never empty. For example 3723004 is 1 × 3600000 + 2 × 60000 + 3 × 1000 + 4, and 60000 gives the
// minute alone.
TEST(FormatElapsedTime, WritesEachUnitThatIsNotZero) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "1毫秒"},       {1, "1毫秒"},          {999, "999毫秒"},         {1000, "1秒"},
      {1001, "1秒1毫秒"}, {60000, "1分"},        {3723004, "1时2分3秒4毫秒"}, {86400000, "1日"},
      {90061001, "1日1时1分1秒1毫秒"},           {172800000 + 5, "2日5毫秒"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(FormatElapsedTime(ms), Gbk(text)) << ms;
}

// Without the joining word the negation still stays behind the subject, which is what a first
// condition needs. Range and whole-word operators join nothing, so they return the bare subject
// even when the word is asked for.
TEST(OperatorText, WordSubjectAndNegation) {
  struct TCase {
    uint8_t op;
    const char* subject;
    bool withWord;
    const char* text;
  };
  const TCase cases[] = {
      {loAnd, "S", true, "并且S"},    {loAnd, "S", false, "S"},      {loOr, "S", true, "或者S"},
      {loXor, "S", true, "异或S"},    {loAndNot, "S", true, "并且S不"}, {loAndNot, "S", false, "S不"},
      {loOrNot, "", true, "或者不"},  {loXorNot, "S", true, "异或S不"}, {loRange, "S", true, "S"},
      {loWholeWord, "S", true, "S"},
  };
  for (const TCase& c : cases) EXPECT_EQ(OperatorText(c.op, Gbk(c.subject), c.withWord), Gbk(c.text)) << int(c.op);
}

// The arguments are number, fold letter and centre mark. The mark puts "Z" in front, letter 1 is
// "A" and 2 is "B", and a letter left at its default writes nothing.
TEST(NumberKeyText, CentreFoldLetterAndNumber) {
  EXPECT_EQ(NumberKeyText(MakeNumberKey(12, 1, true)), "ZA12");
  EXPECT_EQ(NumberKeyText(MakeNumberKey(12, 2)), "B12");
  EXPECT_EQ(NumberKeyText(MakeNumberKey(7)), "7");
}

// The same key is read three times while features are added, so the order of the steps matters:
// year alone, then month, then day.
TEST_F(SearchDescription, DateKeysReadAsTheCatalogueDates) {
  const int32_t key = MakeDateKey(2004, 3, 15);
  EXPECT_EQ(DateKeyText(kRiQi, key), "2004") << "a catalogue of years";
  EditionFeatures.Include(MonthLevelFeature);
  EXPECT_EQ(DateKeyText(kRiQi, key), "2004/3");
  EditionFeatures.Include(DayLevelFeature);
  EXPECT_EQ(DateKeyText(kRiQi, key), "2004/3/15");
  // A day of 0 is dropped even though the day level is now on.
  EXPECT_EQ(DateKeyText(kRiQi, MakeDateKey(2004, 3, 0)), "2004/3");
  // Marks are indexed from 0 but prefixes in the key from 1, so prefix 1 takes this mark. Prefix 2
  // has none and falls back to its letter, "B".
  CataloguePrefixMarks[0] = Gbk("增刊");
  EXPECT_EQ(DateKeyText(kRiQi, MakeDateKey(2004, 3, 15, 1)), Gbk("增刊2004/3/15"));
  EXPECT_EQ(DateKeyText(kRiQi, MakeDateKey(2004, 3, 15, 2)), "B2004/3/15") << "a letter without a mark";
  // Items 22 and 23 use a fixed form with two-digit month and day, where a missing part is written
  // as 00 instead of being dropped.
  EXPECT_EQ(DateKeyText(22, key), Gbk("2004年03月15日"));
  EXPECT_EQ(DateKeyText(23, MakeDateKey(2004, 0, 0)), Gbk("2004年00月00日"));
}

// The options make a second paragraph of their own, which is absent when neither is set. The kind
// picks the noun in the first paragraph.
TEST_F(SearchDescription, ASearchWithoutConditionsAndItsOptions) {
  TSearchList search;
  search.Kind = asArticle;
  EXPECT_EQ(Conditions(search), Gbks({"所有文章"}));
  search.IgnoreCase = 1;
  search.IgnoreWidth = 1;
  EXPECT_EQ(Conditions(search), Gbks({"所有文章", "（忽略大小写，忽略全半角）"}));
  search.IgnoreCase = 0;
  EXPECT_EQ(Conditions(search), Gbks({"所有文章", "（忽略全半角）"}));
  search.Kind = asPicture;
  search.IgnoreWidth = 0;
  EXPECT_EQ(Conditions(search), Gbks({"所有图片"}));
}

TEST_F(SearchDescription, ConditionsInWords) {
  const TQuerySyntax syntax;
  // The parse result is dereferenced unchecked, so the queries given here must be valid.
  auto text = [&](const char* query) { return *ParseQueryText(Gbk(query), syntax); };
  TSearchList search;
  search.Kind = asArticle;
  // The operator of the first condition is not written, so its paragraph starts with the item
  // name. The second one's loAndNot is split in two: the joining word goes before the name and the
  // negation after it.
  search.Conditions.push_back(TSearchCondition{loAnd, text("经济+金融"), kBiaoTi});
  const TStrSearchList author = text("张三");
  search.Conditions.push_back(TSearchCondition{loAndNot, *ParseListSearchTerms(&author, syntax), kZuoZhe});
  EXPECT_EQ(Conditions(search), (std::vector<std::string>{B("标题") + Gbk("包含“经济”或者包含“金融”"),
                                                          Gbk("并且") + B("作者") + Gbk("不包含“张三”")}));

  TSearchList fullText;
  fullText.Kind = asArticle;
  // The items searched along with the body text are listed in brackets after its name, each with
  // its own bold switches.
  fullText.FullTextItems.Include(kBiaoTi);
  fullText.FullTextItems.Include(kZuoZhe);
  fullText.Conditions.push_back(TSearchCondition{loAnd, text("改革"), FullTextItem});
  EXPECT_EQ(Conditions(fullText), (std::vector<std::string>{B("正文") + Gbk("(含") + B("标题") + Gbk("、") +
                                                            B("作者") + Gbk(")包含“改革”")}));

  TSearchList negated;
  negated.Kind = asArticle;
  // The condition itself is a plain loAnd; the negation comes from its first term and still ends
  // up in front of the verb.
  negated.Conditions.push_back(TSearchCondition{loAnd, text("-经济"), kBiaoTi});
  EXPECT_EQ(Conditions(negated), (std::vector<std::string>{B("标题") + Gbk("不包含“经济”")}));
}

TEST_F(SearchDescription, RelatedWordsAreNotShown) {
  TQuerySyntax syntax;
  syntax.UseRelatedWords = true;
  // Stands in for the related-word table: one known word gets a related and an excluded word, and
  // false means there is no entry.
  syntax.RelatedWords = [](const std::string& word, TTextStrList& related, TTextStrList& excluded) {
    if (word != Gbk("电脑")) return false;
    related = {Gbk("计算机")};
    excluded = {Gbk("电脑游戏")};
    return true;
  };
  TSearchList search;
  search.Kind = asArticle;
  search.Conditions.push_back(TSearchCondition{loAnd, *ParseQueryText(Gbk("电脑*硬件"), syntax), kBiaoTi});
  // The four terms are the two typed words plus the related and the excluded one. Checking this
  // first proves that the expansion took place, so that their absence from the text below is the
  // description's doing.
  ASSERT_EQ(std::get<TStrSearchList>(search.Conditions[0].Terms).size(), 4u);
  EXPECT_EQ(Conditions(search), (std::vector<std::string>{B("标题") + Gbk("包含“电脑”并且包含“硬件”")}));
}

// Separate from the fixture above because these tests need installed groups to read catalogue
// values, names and dates from.
class DescriptionOfGroups : public RuleGroupsTest {};

// Each type's terms, a negated first term of each, and ranges; number terms read the catalogue's
// values.
TEST_F(DescriptionOfGroups, TermsOfEveryTypeInWords) {
  struct TCase {
    int item;
    const char* query;
    const char* name;
    const char* text;
  };
  // The verb follows the type of the item: texts "contain", dates "are", numbers "equal", and "@"
  // turns containing into equalling. A range of months is widened to whole months, with 31 as the
  // last day even for February. The range 2~9 ends at 5, a value from the catalogue's list.
  const TCase cases[] = {
      {kDiQu, "J", "地区", "包含“J”"},
      {kDiQu, "-J", "地区", "不包含“J”"},
      {kDiQu, "J1~JX", "地区", "在“J1”到“JX”之间"},
      {kRiQi, "2004/3/15", "日期", "为“2004/3/15”"},
      {kRiQi, "-2004/3/15", "日期", "不为“2004/3/15”"},
      {kRiQi, "2004/1~2004/2", "日期", "在“2004/1/1”到“2004/2/31”之间"},
      {22, "2004/3/15", "发布日期", "为“2004年03月15日”"},
      {kBanHao, "3", "版号", "等于“3”"},
      {kBanHao, "-3", "版号", "不等于“3”"},
      {kBanHao, "3~4", "版号", "在“3”到“4”之间"},
      {kBanHao, "B2", "版号", "等于“B2”"},
      {kBanHao, "2~9", "版号", "在“2”到“5”之间"},
      // Bounds that no value of the catalogue's list stands for are shown as they are.
      {kBanHao, "7~9", "版号", "在“7”到“9”之间"},
      {kBanHao, "6", "版号", "等于“6”"},
      {kZiShu, "100", "字数", "等于“100”"},
      {kZiShu, "-100", "字数", "不等于“100”"},
      {kZiShu, "200~400", "字数", "在“200”到“400”之间"},
      {kZuoZhe, "张三", "作者", "包含“张三”"},
      {kZuoZhe, "@北", "作者", "等于“北”"},
      {kZuoZhe, "-张三", "作者", "不包含“张三”"},
      {kBiaoTi, "经济+金融-体育", "标题", "包含“经济”或者包含“金融”并且不包含“体育”"},
  };
  for (const TCase& c : cases) {
    TSearchList search;
    search.Kind = asArticle;
    search.Conditions.push_back(Condition(loAnd, c.item, Gbk(c.query)));
    // The whole query makes one paragraph, however many terms it has, with the bold name written
    // once at its start.
    EXPECT_EQ(Conditions(search), (std::vector<std::string>{B(c.name) + Gbk(c.text)})) << c.query;
  }
}

TEST_F(DescriptionOfGroups, TableOfTwoColumnsAndSixRows) {
  TSearchList search;
  search.Kind = asArticle;
  search.ElapsedMs = 3723004;
  search.Conditions.push_back(Condition(loAnd, kBiaoTi, Gbk("经济")));
  TSectionList description;
  // The three numbers are the search's ordinal, the articles found and the matches; they return
  // below in the caption, row 2 and row 3.
  DescribeSearch(3, 15, 7, description, search);
  ASSERT_EQ(description.size(), 1u);
  EXPECT_EQ(description[0].Kind, skTextTable);
  EXPECT_EQ(description[0].Style, 3);
  EXPECT_EQ(description[0].Width, 0);
  EXPECT_EQ(description[0].Height, 0);
  // A reference into the description, so ClearSectionList has to wait until the end of the test.
  const TTextTableSection& table = Table(description);
  ASSERT_EQ(table.ColumnCount, 2);
  ASSERT_EQ(table.RowCount, 6);
  ASSERT_EQ(table.Caption.Paragraphs.size(), 1u);
  EXPECT_EQ(table.Caption.Paragraphs[0].Text, Gbk("第3次检索"));
  std::vector<std::string> labels;
  for (const TTableCellInfo& cell : table.Columns[0].Cells) labels.push_back(cell.Paragraphs.at(0).Text);
  EXPECT_EQ(labels, Gbks({"检索条件：", "检索类别：", "检索结果：", "匹配次数：", "检索耗时：", "检索内容："}));
  EXPECT_EQ(Row(description, 1), Gbks({"文章"}));
  EXPECT_EQ(Row(description, 2), Gbks({"15篇"}));
  EXPECT_EQ(Row(description, 3), Gbks({"7次"}));
  EXPECT_EQ(Row(description, 4), Gbks({"1时2分3秒4毫秒"}));
  // No groups were chosen, which reads as all of them.
  EXPECT_EQ(Row(description, 5), Gbks({"所有数据组"}));

  // Widths in character units: a paragraph's own, a cell's widest, a column's widest.
  float widest = 0;
  // Collects the widest paragraph over all value cells, to be compared with the column's width
  // after the loop.
  for (const TTableCellInfo& cell : table.Columns[1].Cells) {
    for (const TParagraphSection& p : cell.Paragraphs) {
      EXPECT_FLOAT_EQ(p.Width, float(MarkupTextWidth(p.Text, 1))) << *platform::GbkToUtf8(p.Text);
      EXPECT_FLOAT_EQ(p.Height, 1.0f);
      EXPECT_TRUE(p.Hits.empty());
      widest = std::max(widest, p.Width);
    }
  }
  EXPECT_FLOAT_EQ(table.Columns[1].Width, widest);
  // The cell keeps its width in Attribute. A full-width character counts 2 and a digit 1, so four
  // digits and five characters give 4 + 10 = 14. In the same way the label below is 5 × 2 = 10 and
  // the caption 4 × 2 + 1 = 9.
  EXPECT_EQ(table.Columns[1].Cells[4].Attribute, 14) << "1时2分3秒4毫秒";
  EXPECT_FLOAT_EQ(table.Columns[0].Width, 10.0f) << "检索条件：";
  EXPECT_EQ(table.Caption.Attribute, 9) << "第3次检索";
  ClearSectionList(description);
}

TEST_F(DescriptionOfGroups, GroupsByNameAndDates) {
  TSearchList search;
  search.Kind = asArticle;
  // The last id belongs to no installed group; it is shown in hexadecimal with a note, and the
  // groups before it are described as usual.
  search.Groups = {RuleGroups().Id(0), RuleGroups().Id(1), 0x12345678};
  InstalledGroups.Items[1].Name = Gbk("<未命名>");
  TSectionList description;
  DescribeSearch(1, 1, 1, description, search);
  const std::vector<std::string> groups = Row(description, 5);
  // Row has copied the texts, so the sections can go now, and the same list is empty again when it
  // is filled further down.
  ClearSectionList(description);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0], Gbk("《甲报》2004年01月01日到2005年06月01日"));
  EXPECT_EQ(groups[1], Gbk("2004年01月到2004年05月")) << "an unnamed group shows its dates only";
  EXPECT_EQ(groups[2], Gbk("数据组12345678（未安装）"));

  // A group whose folder has gone shows its name and that its dates cannot be read.
  InstalledGroups.Items[0].Folder = "/nonexistent/";
  ASSERT_TRUE(SetCurrentGroup(RuleGroups().Id(1)));  // so that 甲报 is opened afresh
  search.Groups = {RuleGroups().Id(0)};
  TSearchList copy = search;
  DescribeSearch(1, 1, 1, description, copy);
  EXPECT_EQ(Row(description, 5), Gbks({"《甲报》（无法读取）"}));
  ClearSectionList(description);
}

TEST_F(SearchDescription, UsedWordsMoveToTheTopAndCountEveryUse) {
  ItemWords[kDiQu] = {TGYItemWord{"a", {}}, TGYItemWord{"b", {}}};
  // Lower and upper bound are the same word, and both are remembered. One call therefore counts
  // two uses, and the two calls below add up to 4 in a single new entry.
  const TTreeSearchList tree = {TTreeSearch{loAnd, 0, 0, Gbk("北京"), Gbk("北京")}};
  RememberSearchWords(kDiQu, tree);
  RememberSearchWords(kDiQu, tree);
  ASSERT_EQ(ItemWords[kDiQu].size(), 3u);
  EXPECT_EQ(ItemWords[kDiQu][0].Text, Gbk("北京"));
  EXPECT_EQ(ItemWords[kDiQu][0].Usage.UseCount, 4);
  EXPECT_EQ(ItemWords[kDiQu][1].Text, "a");

  // The word is already in the list, so it moves up from the last place and its count goes from 0
  // to 1, while the word that was on top drops to second.
  AddUsedWord(kDiQu, "b");
  EXPECT_EQ(ItemWords[kDiQu][0].Text, "b");
  EXPECT_EQ(ItemWords[kDiQu][0].Usage.UseCount, 1);
  EXPECT_EQ(ItemWords[kDiQu][1].Text, Gbk("北京"));

  // Bounds of a range each, as their texts.
  EditionFeatures.Include(MonthLevelFeature);
  // The lower bound is remembered first and the upper one after it, each going to the top, so the
  // upper bound ends up in front. A day of 0 leaves just year and month.
  RememberSearchWords(kRiQi, TDateSearchList{TDateSearch{loAnd, 0, 0, MakeDateKey(2004, 1, 0), MakeDateKey(2004, 2, 0)}});
  EXPECT_EQ(ItemWords[kRiQi][0].Text, "2004/2");
  EXPECT_EQ(ItemWords[kRiQi][1].Text, "2004/1");
  // Equal bounds share one entry with two uses. The stored text is the one NumberKeyText would
  // give: the centre mark, no fold letter, then 3.
  RememberSearchWords(kBanHao, TNumSearchList{TNumSearch{loAnd, MakeNumberKey(3, 0, true), MakeNumberKey(3, 0, true), 0, 1}});
  ASSERT_EQ(ItemWords[kBanHao].size(), 1u);
  EXPECT_EQ(ItemWords[kBanHao][0].Text, "Z3");
  EXPECT_EQ(ItemWords[kBanHao][0].Usage.UseCount, 2);
  // Terms are taken in list order, so the last one, "y", is on top.
  RememberSearchWords(kZuoZhe, TListSearchList{TListSearch{loAnd, "x", 1, 1, 1}, TListSearch{loOr, "y", 0, 0, 1}});
  EXPECT_EQ(ItemWords[kZuoZhe][0].Text, "y") << "related terms count too";
  // The full-text item has a history of its own, under its own index in ItemWords.
  RememberSearchWords(FullTextItem, TStrSearchList{TStrSearch{loAnd, "z", 0, 0}});
  EXPECT_EQ(ItemWords[FullTextItem][0].Text, "z");
}

}  // namespace
