// The 2004 and 2003 golden groups through the code every window, search and export shares: the
// loaders' display texts, full-text lookup in their dictionaries, and hit marking in their texts
// and contents.
#include "dataaccess/Data2003.h"
#include "dataaccess/Data2004.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include "support/GlobalsGuard.h"
#include "support/Group2003Fixture.h"
#include "support/Group2004Fixture.h"

#include <gtest/gtest.h>

using platform::Gbk;
using namespace fixtures;

namespace {

// Paragraphs "a" and "b" give "a|b", and a section without paragraphs gives "". The bar is put in
// once there is text before it, so empty paragraphs at the start leave no trace.
std::string JoinedParagraphs(const TParagraphSections& paragraphs) {
  std::string text;
  for (const auto& p : paragraphs) text += (text.empty() ? "" : "|") + p.Text;
  return text;
}

// Start and length are in GBK bytes, with starts counted from 1: the second character of 引题 is
// "(3,2)". The "m" shows a hit with its mark set.
std::string DescribeHits(const TPointList& hits) {
  std::string text;
  for (const auto& h : hits)
    text += "(" + std::to_string(h.Start) + "," + std::to_string(h.Length) + (h.Mark ? ",m)" : ")");
  return text;
}

// "^" stands for the bold switch.
std::string ExpectedText(const char* utf8) {
  // The swap comes after the conversion and goes byte by byte, so an expected text must hold no
  // character whose second GBK byte is 0x5E, the code of "^".
  std::string text = Gbk(utf8);
  for (char& c : text)
    if (c == '^') c = '\x02';
  return text;
}

// Item 0 of the kind read with its texts.
TGaiYaoSections SummaryTexts(TDataServer& reader, TArticleState kind, int32_t n = 0) {
  // The loaders get null for the parts not wanted here. A kind without a case leaves read false,
  // so it fails the check below just as a failed load does.
  TGaiYaoSections texts;
  bool read = false;
  switch (kind) {
    case asArticle: read = reader.LoadArticleFields(n, nullptr, &texts); break;
    case asPicture: read = reader.LoadPictureFields(n, nullptr, &texts, nullptr); break;
    case asTable: read = reader.LoadTableFields(n, nullptr, &texts, nullptr); break;
    case asAdvert: read = reader.LoadAdvertFields(n, nullptr, &texts); break;
    case asFormat: read = reader.LoadFormatFields(n, nullptr, &texts); break;
  }
  EXPECT_TRUE(read) << int(kind);
  return texts;
}

// Item counts from 1, while the sections a loader fills count from 0; the tests therefore look at
// index Item - 1.
struct TOlderFieldCase {
  TArticleState Kind;
  int Item;
  const char* Text;
};

// "record:count" of every selected entry.
std::string SelectedItems(const TSearchResults& results) {
  // The place of an entry in the results is its record number, so articles 0 and 1 with one hit
  // each give "0:1,1:1", and a search without hits gives "".
  std::string text;
  for (size_t i = 0; i < results.size(); ++i)
    if (results[i].Selected)
      text += (text.empty() ? "" : ",") + std::to_string(i) + ":" + std::to_string(results[i].Count);
  return text;
}

std::string Search(TDataServer& reader, int item, const char* phrase) {
  TSearchResults results;
  // The results must have one entry for each article, selected or not; otherwise their places
  // could not be read as record numbers.
  reader.SearchItemKind(item, asArticle, {TStrSearch{0, Gbk(phrase), 0, 0}}, {}, results);
  EXPECT_EQ(results.size(), size_t(reader.GetRecordCount(asArticle)));
  return SelectedItems(results);
}

struct TLookupCase {
  int Item;
  const char* Phrase;
  const char* Records;
};

// One condition with one phrase on the given item, where 0 is the full text and 13 takes in the
// three titles. The terms are marked last, once the condition is in the list.
TSearchList PhraseSearch(uint8_t item, const char* phrase) {
  TSearchList search;
  search.Conditions.push_back(TSearchCondition{0, TStrSearchList{{0, Gbk(phrase), 0, 1}}, item});
  MarkAllSearchTerms(&search);
  return search;
}

// The group has to be written and the work folder set before the reader opens. Members are
// destroyed in reverse order, so the reader goes first, then the folders it used, and the settings
// guard last.
class Older2004 : public testing::Test {
 protected:
  void SetUp() override {
    GoldenGroup2004().WriteTo(folder_);
    SystemParam.WorkDir = work_.Path();
    reader_.Open(folder_.Path());
  }
  TGlobalsGuard globals_;
  TScratchFolder folder_;
  TScratchFolder work_;
  TData2004 reader_;
};

class Older2003 : public testing::Test {
 protected:
  void SetUp() override {
    GoldenGroup2003().WriteTo(folder_);
    reader_.Open(folder_.Path());
    // Open is given just the folder, so the mask that a catalogue entry would supply is set by
    // hand, after Open so that opening cannot replace it.
    reader_.FileMask = 0x8003;
  }
  TScratchFolder folder_;
  TData2003 reader_;
};

}  // namespace

TEST_F(Older2004, LoadersGiveTheFieldTexts) {
  // Titles and names keep their bold switches in the display text. An empty expectation means that
  // the section exists but has no text to show.
  const TOlderFieldCase cases[] = {
      {asArticle, 1, "5"},
      {asArticle, 3, "2004年3月5日"},
      {asArticle, 4, "1"},
      {asArticle, 10, "A01 政治"},
      {asArticle, 12, "引题"},
      {asArticle, 13, "^标题^"},
      {asArticle, 14, "副题"},
      {asArticle, 16, "王^五"},
      {asArticle, 21, ""},
      {asArticle, 22, ""},
      {asArticle, 32, "120字"},
      {asArticle, 34, "2图片　1表格　1版图"},
      {asPicture, 3, "2004年3月5日"},
      {asPicture, 13, ""},
      {asPicture, 24, "宽4×高3"},
      {asPicture, 35, "图1"},
      {asTable, 10, "B02 经济"},
      {asTable, 24, "宽90×高45"},
      {asTable, 35, ""},  // no sequence number
      {asAdvert, 13, "广告"},
      {asAdvert, 28, "C03 汽车"},
      {asAdvert, 31, ""},
      {asFormat, 3, "2004年3月1日"},
      {asFormat, 4, "1"},
      {asFormat, 32, "500字"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JoinedParagraphs(SummaryTexts(reader_, c.Kind)[c.Item - 1]), ExpectedText(c.Text)) << c.Kind << " " << c.Item;
  // The picture stored as JPEG has a colour.
  EXPECT_EQ(JoinedParagraphs(SummaryTexts(reader_, asPicture, 1)[35 - 1]), Gbk("图2"));
}

TEST_F(Older2004, PhrasesAreFoundInTheirOwnFields) {
  // The body reads 重要的中文报纸, so 报纸重要 has the right words in the wrong order and must not be found.
  // The pairs for items 12 and 13 show that the lead title is reachable both alone and through the
  // search on all titles.
  const TLookupCase cases[] = {
      {0, "中文报纸", "0:1"},
      {0, "中文", "0:1,1:1"},
      {0, "前言", "0:1"},   // the prologue is full text
      {0, "标题", ""},      // a title is not
      {13, "标题", "0:1"},
      {13, "引题", "0:1"},  // 标题 looks at all three titles
      {13, "次条", "1:1"},
      {12, "引题", "0:1"},
      {12, "标题", ""},
      {14, "副题", "0:1"},
      {0, "报纸重要", ""},
      {0, "中 报", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Search(reader_, c.Item, c.Phrase), c.Records) << c.Item << " " << c.Phrase;
}

TEST_F(Older2004, HitsAreMarkedInTitlesAndContent) {
  TGaiYaoSections texts;
  TArticleIndex index;
  // The index filled here is what GetArticleValueIds turns into the ids that marking needs, so a
  // failed load ends the test.
  ASSERT_TRUE(reader_.LoadArticleFields(0, &index, &texts));
  TGaiYaoItemValues ids;
  reader_.GetArticleValueIds(index, ids);
  TSearchList title = PhraseSearch(13, "题");
  // The null pointers leave out the content, so just the summary texts are marked. One condition
  // on item 13 reaches items 12, 13 and 14, which are sections 11 to 13.
  reader_.MarkContentHits(ids, &title, &texts, nullptr, nullptr, nullptr);
  // The mark goes to the first hit across the three sections, not to the first of each.
  EXPECT_EQ(DescribeHits(texts[11][0].Hits), "(3,2,m)");
  EXPECT_EQ(DescribeHits(texts[12][0].Hits), "(4,2)");  // behind the mapped bold byte
  EXPECT_EQ(DescribeHits(texts[13][0].Hits), "(3,2)");

  TContentSections content;
  // The content comes in three lists, passed to the marking separately below; the body text
  // checked here is in the second.
  ASSERT_TRUE(reader_.LoadArticleContent(0, content, nullptr));
  TSearchList body = PhraseSearch(0, "中文报纸");
  reader_.MarkContentHits(ids, &body, nullptr, &content[0], &content[1], &content[2]);
  // 自造, the self-made character (3 bytes), bold, 重要, bold, 的: the phrase starts at byte 16.
  EXPECT_EQ(DescribeHits(content[1][0].Record<TParagraphSection>()->Hits), "(16,8,m)");
  // Cleared last, because the checks above read records held by these lists.
  for (auto& list : content) ClearSectionList(list);
}

TEST_F(Older2003, LoadersGiveTheFieldTexts) {
  // Pictures and tables are the same records in this format. Record 0 is a table, so read as a
  // picture it has no size, but it does have an author. The stored 90 x 45 is shown scaled, 90
  // times 8.8 being 792 and 45 times 8.6 being 387, where the 2004 reader shows its sizes
  // unscaled.
  const TOlderFieldCase cases[] = {
      {asArticle, 1, "3"},
      {asArticle, 3, "2003年6月1日"},
      {asArticle, 5, "头版"},
      {asArticle, 9, "要闻"},
      {asArticle, 10, "A01 政治"},
      {asArticle, 13, "标题"},
      {asArticle, 16, "张三"},
      {asArticle, 34, "2图片　1版图"},
      {asPicture, 3, "2003年6月1日"},  // the article's
      {asPicture, 9, "要闻"},
      {asPicture, 10, "A01 政治"},
      {asPicture, 16, "张三"},  // its own author
      {asPicture, 24, ""},      // a table has no picture size
      {asTable, 3, "2003年6月1日"},
      {asTable, 24, "宽792×高387"},  // 90 x 45, as the format gives tables
      {asFormat, 1, "3"},
      {asFormat, 3, "2003年6月1日"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JoinedParagraphs(SummaryTexts(reader_, c.Kind)[c.Item - 1]), ExpectedText(c.Text)) << c.Kind << " " << c.Item;
  // Record 1 is a real picture. Its two authors form one paragraph parted by a wide space; two
  // paragraphs would show a "|" here.
  EXPECT_EQ(JoinedParagraphs(SummaryTexts(reader_, asPicture, 1)[16 - 1]), Gbk("张三　李四"));
  EXPECT_EQ(JoinedParagraphs(SummaryTexts(reader_, asPicture, 1)[24 - 1]), Gbk("宽5×高4"));
}

TEST_F(Older2003, OnlyFullTextAndTitlePositionsAreFound) {
  // 引题 is found through item 13 but not through item 12, unlike in the 2004 group, where both find
  // it.
  const TLookupCase cases[] = {
      {0, "中文报纸", "0:1"},
      {0, "中文", "0:1,1:1"},
      {0, "前言", "0:1"},
      {0, "标题", ""},
      {13, "标题", "0:1"},
      {13, "引题", "0:1"},
      {13, "次条", "1:1"},
      // The dictionaries keep no positions for a search on the lead title or the subtitle alone.
      {12, "引题", ""},
      {14, "标题", ""},
      {38, "中文", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Search(reader_, c.Item, c.Phrase), c.Records) << c.Item << " " << c.Phrase;
}

TEST_F(Older2003, HitsAreMarkedInContentAndCaptions) {
  TContentSections content;
  ASSERT_TRUE(reader_.LoadArticleContent(0, content, nullptr));
  // Left unfilled: the condition is on the full text, so no value ids are needed to find its hits.
  TGaiYaoItemValues ids;
  TSearchList search = PhraseSearch(0, "说明");
  reader_.MarkContentHits(ids, &search, nullptr, &content[0], &content[1], &content[2]);
  // Entries 3 and 4 of the body are the picture and the ruled table. The types are checked before
  // use, since a different layout of the body would otherwise be read through a null pointer.
  const auto* picture = content[1][3].Record<TPictureSection>();
  const auto* ruled = content[1][4].Record<TLineTableSection>();
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(ruled, nullptr);
  // Two characters, or four bytes, stand before 说明, so the hit starts at byte 5. The table cell
  // holds the same phrase at the same place, but comes second and gets no mark.
  EXPECT_EQ(DescribeHits(picture->Caption[0].Record<TParagraphSection>()->Hits), "(5,4,m)");
  EXPECT_EQ(DescribeHits(ruled->Cells[0].Record<TParagraphSection>()->Hits), "(5,4)");  // not the first
  // The table section keeps the address of the search and not a copy, so the search must outlive
  // the sections; they are cleared while it still exists.
  EXPECT_EQ(ruled->SearchList, &search);
  for (auto& list : content) ClearSectionList(list);
}
