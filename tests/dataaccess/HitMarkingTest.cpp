// Hit marking: wildcard terms, their variants and matches, the merging of hit ranges, and the
// marking of every item type in the texts and the content of a golden item.
#include "dataaccess/Data2005.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include "support/DataGlobalsGuard.h"
#include "support/Group2005Fixture.h"

#include <gtest/gtest.h>

using platform::Gbk;
using namespace fixtures;

namespace {

// "text@gap|text@gap", a self-made character's control byte shown as "#".
std::string Describe(const TWildcardContents& contents) {
  std::string text;
  for (const auto& part : contents) {
    if (!text.empty()) text += "|";
    text += part.Text + "@" + std::to_string(part.Gap);
  }
  std::replace(text.begin(), text.end(), '\x01', '#');
  return text;
}

std::string Describe(const TPointList& hits) {
  std::string text;
  for (const auto& h : hits)
    text += "(" + std::to_string(h.Start) + "," + std::to_string(h.Length) + (h.Mark ? ",m)" : ")");
  return text;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) hex += std::string{digits[c >> 4], digits[c & 15]};
  return hex;
}

std::string QueryGlyph(const std::string& bitmap) { return "\x01\x10" "0\x10" + Hex(bitmap) + "\x10"; }

// A search with one condition on `item` whose terms are (operator, text).
TSearchList TextSearch(uint8_t item, const std::vector<std::pair<uint8_t, const char*>>& terms) {
  TSearchList search;
  TStrSearchList list;
  for (const auto& [op, text] : terms) list.push_back(TStrSearch{op, Gbk(text), 0, 1});
  search.Conditions.push_back(TSearchCondition{0, list, item});
  return search;
}

class GoldenItem : public testing::Test {
 protected:
  void SetUp() override {
    GoldenGroup2005(13).WriteTo(folder_);
    SystemParam.WorkDir = work_.Path();
    reader_.Open(folder_.Path());
  }
  TDataGlobalsGuard globals_;
  TScratchFolder folder_;
  TScratchFolder work_;
  TData2005 reader_;
};

}  // namespace

TEST_F(GoldenItem, TermsSplitIntoPartsAndGaps) {
  const struct {
    std::string term;
    const char* parts;
  } cases[] = {
      {"a b", "a@0|b@1"},
      {"ab", "a@0|b@0"},
      {Gbk("中文 报纸"), "中文@0|报纸@1"},
      {Gbk("中　文"), "中@0|文@2"},
      {Gbk("中、文"), "中、文@0"},           // the symbols of the A1 row stay in the run
      {Gbk("中～文"), "中@0|～@0|文@0"},
      {Gbk("ＡＢ"), "Ａ@0|Ｂ@0"},
      {"  a", "a@2"},
      {Gbk("字") + QueryGlyph(std::string(16, '\x22')), "字@0|#1#@0"},
      {QueryGlyph(std::string(32, '\x33')), "#2#@0"},  // full-width ones after the two half-width
      {"a " + QueryGlyph(std::string(16, '\x44')) + "b", "a@0|b@1"},  // a character the group lacks
  };
  TWildcardContents contents;
  for (const auto& c : cases) {
    ParseWildcardTerm(c.term, contents, &reader_);
    EXPECT_EQ(Describe(contents), Gbk(c.parts)) << c.term;
  }
}

TEST(Wildcard, MatchesAtExactGapsAndCharacterBoundaries) {
  const struct {
    std::string term, text;
    bool ignoreCase, ignoreWidth;
    int from, position;
  } cases[] = {
      {"a b", "axb", false, false, 1, 1},
      {"a b", "a b", false, false, 1, 1},
      {"a b", "ab", false, false, 1, 0},
      {"a b", "Axb", false, false, 1, 0},
      {"a b", "Axb", true, false, 1, 1},
      {"a b", "abb", false, false, 1, 1},  // the b at its place, not the first b after the a
      {Gbk("文字"), Gbk("中文字"), false, false, 1, 3},
      {"a", "\x81" "aa", false, false, 1, 3},  // the first "a" is half of a GBK character
      {Gbk("中　文"), Gbk("中X文"), false, false, 1, 0},
      {Gbk("中　文"), Gbk("中国文"), false, false, 1, 1},
      {Gbk("中中 x"), Gbk("中中中 x"), false, false, 1, 3},  // matches may overlap
      {"a", Gbk("ａ"), false, true, 1, 1},
      {Gbk("～"), "~", false, true, 1, 1},
      {Gbk("Ａ"), Gbk("ａ"), true, false, 1, 1},
      {"a", "aXa", false, false, 2, 3},
      {" a", "a", false, false, 1, 1},  // leading blanks take no position
      {"", "abc", false, false, 1, 0},
      {"abc", "ab", false, false, 1, 0},
  };
  TWildcardContents contents;
  for (const auto& c : cases) {
    ParseWildcardTerm(c.term, contents, nullptr);
    EXPECT_EQ(FindWildcardMatch(c.text, contents, c.ignoreCase, c.ignoreWidth, c.from), c.position)
        << c.term << " in " << c.text;
  }
  // The match of the earliest end wins among the first part's variants, and End tells where it
  // ends.
  ParseWildcardTerm("1 b", contents, nullptr);
  EXPECT_EQ(FindWildcardMatch(Gbk("１x1xb"), contents, false, true, 1), 4);
  EXPECT_EQ(contents.back().End, 7);
}

TEST(Wildcard, VariantsOfOneCharacter) {
  const struct {
    std::string part;
    bool ignoreCase, ignoreWidth;
    std::string variants;
  } cases[] = {
      {"A", true, false, "A|a"},
      {"a", true, true, Gbk("a|A|ａ|Ａ")},
      {"~", false, true, Gbk("~|～") + "|\xA3\xFE"},
      {Gbk("～"), false, true, Gbk("～|~")},
      {Gbk("Ａ"), true, false, Gbk("Ａ|ａ")},
      {Gbk("Ａ"), false, true, Gbk("Ａ|A")},
      {"1", true, false, "1"},
      {Gbk("中文"), true, true, Gbk("中文")},
  };
  TTextStrList texts;
  for (const auto& c : cases) {
    GetTermVariants(c.part, c.ignoreCase, c.ignoreWidth, texts);
    std::string joined;
    for (const auto& t : texts) joined += (joined.empty() ? "" : "|") + t;
    EXPECT_EQ(joined, c.variants) << c.part;
  }
}

TEST(HitRanges, MergeOnlyWithTheFirstRangeReached) {
  const struct {
    TPointList before;
    THitRange added;
    const char* after;
  } cases[] = {
      {{{0, 1, 2}}, {0, 2, 3}, "(1,4)"},
      {{{0, 2, 2}, {0, 5, 2}, {0, 8, 2}}, {0, 1, 10}, "(1,10)(8,2)"},
      {{{0, 5, 2}}, {1, 1, 2}, "(1,2,m)(5,2)"},
      {{{0, 1, 2}}, {0, 3, 1}, "(1,3)"},       // a range that only touches is joined
      {{{1, 1, 2}}, {0, 2, 2}, "(1,3,m)"},     // the first range keeps its mark
      {{{0, 1, 2}}, {0, 9, 1}, "(1,2)(9,1)"},
  };
  for (const auto& c : cases) {
    TPointList hits = c.before;
    AddHitRange(c.added.Start, c.added.Length, c.added.Mark, hits);
    EXPECT_EQ(Describe(hits), c.after) << Describe(c.before);
  }
  TPointList hits = {{0, 1, 2}, {0, 4, 4}, {0, 6, 5}, {0, 10, 1}};
  RemoveHitsInRange(3, 6, hits);
  EXPECT_EQ(Describe(hits), "(1,2)(6,5)(10,1)");
}

TEST_F(GoldenItem, TitleConditionMarksAllThreeTitles) {
  TGaiYaoSections texts;
  TArticleIndex index;
  ASSERT_TRUE(reader_.LoadArticleFields(0, &index, &texts));
  TGaiYaoItemValues ids;
  reader_.GetArticleValueIds(index, ids);
  TSearchList search = TextSearch(13, {{0, "题"}});
  reader_.MarkContentHits(ids, &search, &texts, nullptr, nullptr, nullptr);
  EXPECT_EQ(Describe(texts[11][0].Hits), "(3,2,m)");  // 引题
  EXPECT_EQ(Describe(texts[12][0].Hits), "(4,2)");    // \x02标题\x02: only the first carries the mark
  EXPECT_TRUE(texts[15][0].Hits.empty());

  // A full-text condition reaches the titles only through the search's FullTextItems.
  TSearchList fullText = TextSearch(0, {{0, "题"}});
  reader_.MarkContentHits(ids, &fullText, &texts, nullptr, nullptr, nullptr);
  EXPECT_TRUE(texts[12][0].Hits.empty());
  fullText.FullTextItems.Include(13);
  reader_.MarkContentHits(ids, &fullText, &texts, nullptr, nullptr, nullptr);
  EXPECT_EQ(Describe(texts[12][0].Hits), "(4,2)");
}

TEST_F(GoldenItem, BodyHighlightItemsReachTheBodyText) {
  TGaiYaoItemValues ids;
  ids[15] = {1};  // 李四 in the golden group's list
  TSearchList search;
  search.Conditions.push_back(TSearchCondition{0, TListSearchList{{0, Gbk("李四"), 0, 0, 1}}, 16});
  const std::string body = Gbk("本报记者李四报道");
  TPointList hits;
  reader_.MarkItemHits(0, ids, &search, body, true, hits);
  EXPECT_TRUE(hits.empty());
  BodyHighlightItems.Include(16);
  reader_.MarkItemHits(0, ids, &search, body, true, hits);
  EXPECT_EQ(Describe(hits), "(9,4,m)");
}

TEST_F(GoldenItem, EachItemTypeMarksItsValues) {
  TGaiYaoItemValues ids;
  ids[0] = {12};
  ids[2] = {reader_.MakeDateValue(PackDate(2005, 3, 5), 12)};
  ids[15] = {1};
  ids[31] = {120};
  SetTreeValueText(ids[9], Gbk("A01 政治"));
  auto hitsOf = [&](int item, TSearchTerms terms, const std::string& text) {
    TSearchList search;
    search.Conditions.push_back(TSearchCondition{0, std::move(terms), static_cast<uint8_t>(item)});
    TPointList hits;
    reader_.MarkItemHits(item, ids, &search, text, true, hits);
    return Describe(hits);
  };
  EXPECT_EQ(hitsOf(1, TNumSearchList{{0, 10, 20, 0, 1}}, "12"), "(1,2,m)");
  EXPECT_EQ(hitsOf(1, TNumSearchList{{0, 13, 20, 0, 1}}, "12"), "");
  const int32_t id = ids[2][0];
  EXPECT_EQ(hitsOf(3, TDateSearchList{{0, 0, 1, id, id}}, Gbk("2005年3月5日")), "(1,12,m)");
  EXPECT_EQ(hitsOf(3, TDateSearchList{{0, 0, 1, id + 1, id + 9}}, Gbk("2005年3月5日")), "");
  EXPECT_EQ(hitsOf(32, TNumSearchList{{0, 100, 200, 0, 1}}, Gbk("120字")), "(1,3,m)");
  // Value lists: a part of the name, or only the whole name.
  const std::string authors = Gbk("李四　王五");
  EXPECT_EQ(hitsOf(16, TListSearchList{{0, Gbk("四"), 0, 0, 1}}, authors), "(3,2,m)");
  EXPECT_EQ(hitsOf(16, TListSearchList{{0, Gbk("四"), 1, 0, 1}}, authors), "");
  EXPECT_EQ(hitsOf(16, TListSearchList{{0, Gbk("李四"), 1, 0, 1}}, authors), "(1,4,m)");
  // Trees: the node's place in the item's tree text, as long as the term's first text.
  const std::string category = Gbk("A01 政治");
  EXPECT_EQ(hitsOf(10, TTreeSearchList{{0, 0, 1, "A01", "A01"}}, category), "(1,3,m)");
  EXPECT_EQ(hitsOf(10, TTreeSearchList{{0, 0, 1, "a01", "B02"}}, category), "");
  EXPECT_EQ(hitsOf(10, TTreeSearchList{{0, 0, 1, "B02", "B02"}}, category), "");
}

TEST_F(GoldenItem, NegatedTermRemovesOnlyTheHitsInsideIt) {
  TGaiYaoItemValues ids;
  TPointList hits = {{0, 2, 2}, {0, 3, 3}};  // "ab" and "bcd" of xabcdx
  TSearchList search = TextSearch(0, {{3, "abc"}});
  reader_.MarkItemHits(0, ids, &search, "xabcdx", false, hits);
  EXPECT_EQ(Describe(hits), "(3,3)");
}

TEST_F(GoldenItem, ContentSectionsAreMarkedAsBodyText) {
  TContentSections content;
  ASSERT_TRUE(reader_.LoadArticleContent(0, content, nullptr));
  TGaiYaoItemValues ids;
  TSearchList search = TextSearch(0, {{0, "章"}, {0, "乙"}, {0, "落"}});
  MarkAllSearchTerms(&search);
  reader_.MarkContentHits(ids, &search, nullptr, &content[0], &content[1], &content[2]);
  std::string marked;
  const TLineTableSection* lineTable = nullptr;
  for (const auto& item : content[1]) {
    if (const auto* heading = item.Record<TCatalogSection>()) marked += Describe(heading->Paragraph.Hits);
    if (const auto* table = item.Record<TTextTableSection>())
      for (const auto& column : table->Columns)
        for (const auto& cell : column.Cells) marked += Describe(cell.Paragraphs[0].Hits);
    if (const auto* region = item.Record<TFormatSection>())
      for (const auto& section : region->Sections) marked += Describe(section.Record<TParagraphSection>()->Hits);
    if (const auto* table = item.Record<TLineTableSection>()) lineTable = table;
  }
  // The cell 乙, 第一章 (the first of its term), 第二章, the region's paragraph.
  EXPECT_EQ(marked, "(1,2,m)(5,2,m)(5,2)(7,2,m)");
  ASSERT_NE(lineTable, nullptr);
  EXPECT_EQ(lineTable->SearchList, &search);
  for (auto& list : content) ClearSectionList(list);
}
