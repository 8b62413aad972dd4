// The item loaders: the display texts of every kind from the golden group, the blank rules of the
// fields, joined value names, custom topics and notes, and the value ids hit marking works on.
#include "dataaccess/Data2005.h"
#include "foundation/ParamFiles.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include "support/GlobalsGuard.h"
#include "support/Group2005Fixture.h"

#include <gtest/gtest.h>

using platform::Gbk;
using namespace fixtures;

namespace {

// A value list whose entries carry the given ids.
std::unique_ptr<TItemIndexStrings> Values(const std::vector<std::pair<int32_t, std::string>>& values) {
  // Each name gets an entry list of its own, which is moved into the result, so `items` must not
  // be touched after the push_back.
  auto list = std::make_unique<TItemIndexStrings>();
  for (const auto& [id, name] : values) {
    auto items = std::make_unique<TItemIndexList>();
    AddItemIndex(*items, kGoldenGroupId, nullptr);
    // AddItemIndex files the new entry under the golden group's id. Overwriting GroupId turns that
    // single entry into the carrier of the value id, which is the number the loaders then look
    // names up by.
    items->Items[0].GroupId = id;
    list->push_back(TItemIndexString{name, std::move(items)});
  }
  return list;
}

// The bar is added only once some text is there: "a" and "b" give "a|b", while an empty first
// paragraph leaves no trace. No paragraphs and a single empty paragraph both give "", so tests
// that must tell them apart have to look at the list itself.
std::string Joined(const TParagraphSections& paragraphs) {
  std::string text;
  for (const auto& p : paragraphs) text += (text.empty() ? "" : "|") + p.Text;
  return text;
}

// Gives each test a freshly written golden group and a reader opened on it. The group has to be on
// disk before Open, and WorkDir points to a scratch folder by then, so the tests do not depend on
// the working folder set outside.
class ItemFields : public testing::Test {
 protected:
  void SetUp() override {
    GoldenGroup2005(13).WriteTo(folder_);
    SystemParam.WorkDir = work_.Path();
    reader_.Open(folder_.Path());
  }
  // The guard puts back what it can copy; the topics own their lists.
  void TearDown() override { CustomTopics.Clear(); }

  // Item 0 of the kind read with its texts.
  TGaiYaoSections Texts(TArticleState kind) {
    // The record pointer is null in each call because only the texts are wanted. `read` starts as
    // false, so a kind without a case here fails the expectation instead of passing with empty
    // texts.
    TGaiYaoSections texts;
    bool read = false;
    switch (kind) {
      case asArticle: read = reader_.LoadArticleFields(0, nullptr, &texts); break;
      case asPicture: read = reader_.LoadPictureFields(0, nullptr, &texts, nullptr); break;
      case asTable: read = reader_.LoadTableFields(0, nullptr, &texts, nullptr); break;
      case asAdvert: read = reader_.LoadAdvertFields(0, nullptr, &texts); break;
      case asFormat: read = reader_.LoadFormatFields(0, nullptr, &texts); break;
    }
    // EXPECT rather than ASSERT: a fatal assertion returns without a value and does not compile in
    // a function that returns one.
    EXPECT_TRUE(read) << int(kind);
    return texts;
  }

  // Members are destroyed in reverse order: the reader goes first, then the folders it was working
  // with, and the guard last. Keep the guard on top and the reader at the bottom.
  TGlobalsGuard globals_;
  TScratchFolder folder_;
  TScratchFolder work_;
  TData2005 reader_;
};

// One expected text. Item counts from 1, as the items themselves do, while the loaded texts are
// indexed from 0, so item 13 is found at texts[12].
struct TFieldCase {
  TArticleState Kind;
  int Item;
  const char* Text;  // UTF-8; "^" stands for the bold switch
};

// Every text the loaders give for the golden items; every item not listed has none.
const TFieldCase kFieldCases[] = {
    {asArticle, 1, "12"},
    {asArticle, 3, "2005年3月5日"},  // the group's formats, blanks removed
    {asArticle, 4, "1"},
    {asArticle, 10, "A01 政治"},
    {asArticle, 12, "引题"},
    {asArticle, 13, "^标题^"},
    {asArticle, 16, "张^三"},
    {asArticle, 21, "北京"},
    {asArticle, 22, "2005年03月01日"},  // issue dates keep their width
    {asArticle, 23, "2005年04月01日"},
    {asArticle, 32, "120字"},
    {asArticle, 34, "1图片　1表格　1版图"},
    {asPicture, 1, "12"},
    {asPicture, 3, "2005年3月5日"},
    {asPicture, 4, "1"},
    {asPicture, 13, "图题"},
    {asPicture, 16, "李四"},
    {asPicture, 21, "上海"},
    {asPicture, 24, "宽4×高3"},
    {asPicture, 35, "图1"},
    {asTable, 1, "12"},
    {asTable, 3, "2005年3月5日"},
    {asTable, 4, "1"},
    {asTable, 10, "B02 经济"},
    {asTable, 13, "表名"},
    {asTable, 16, "张^三"},
    {asTable, 22, "2005年01月"},
    {asTable, 24, "宽90×高45"},  // 12 x 7 units
    {asTable, 32, "30字"},
    {asTable, 35, "表1"},
    {asAdvert, 1, "12"},
    {asAdvert, 3, "2005年3月5日"},
    {asAdvert, 4, "1"},
    {asAdvert, 13, "广告"},
    {asAdvert, 21, "广州"},
    {asAdvert, 22, "2005年03月05日"},
    {asAdvert, 23, "2005年12月31日"},
    {asAdvert, 28, "C03 汽车"},
    {asAdvert, 31, "1/4版"},
    {asAdvert, 32, "10字"},
    {asAdvert, 34, "1版图"},
    {asFormat, 1, "12"},
    {asFormat, 3, "2005年3月1日"},
    {asFormat, 4, "1"},
    {asFormat, 32, "500字"},
};

// The switch is put in after the conversion, on the GBK bytes: "张^三" becomes two bytes, 0x02 and
// two more bytes, five in all.
std::string Expected(const char* utf8) {
  std::string text = Gbk(utf8);
  for (char& c : text)
    if (c == '^') c = '\x02';
  return text;
}

}  // namespace

// Walks every kind and every item, not just the rows of the table. An item without a row keeps an
// empty expectation, so a loader that begins to fill another item fails here until a row is added.
// If two rows name the same kind and item, the later one counts.
TEST_F(ItemFields, LoadersGiveEveryFieldTextOfEveryKind) {
  for (int k = 0; k < ItemKindCount; ++k) {
    const auto kind = static_cast<TArticleState>(k);
    const TGaiYaoSections texts = Texts(kind);
    for (int item = 1; item <= IndexedItemCount; ++item) {
      std::string expected;
      for (const auto& c : kFieldCases)
        if (c.Kind == kind && c.Item == item) expected = Expected(c.Text);
      EXPECT_EQ(Joined(texts[item - 1]), expected) << "kind " << k << ", item " << item;
    }
  }
}

// The lists are replaced before loading because the names are taken from them at that moment. The
// article's author is value 0 and the picture's is value 1, so one list shows both rules: "Li Si"
// stays as it is, "Wang Wu" becomes "WangWu".
TEST_F(ItemFields, BlankRulesDifferPerFieldAndKind) {
  reader_.SetValueList(4, Values({{1, " 1"}}));        // 版号: names, no blanks
  reader_.SetValueList(16, Values({{0, "Li Si"}, {1, "Wang Wu"}}));  // 作者
  reader_.SetValueList(20, Values({{2, "A B"}}));      // 机构: names
  TGaiYaoSections article, picture;
  ASSERT_TRUE(reader_.LoadArticleFields(0, nullptr, &article));
  ASSERT_TRUE(reader_.LoadPictureFields(0, nullptr, &picture, nullptr));
  EXPECT_EQ(Joined(article[3]), "1");
  EXPECT_EQ(Joined(article[15]), "Li Si");     // an article's authors keep their blanks
  EXPECT_EQ(Joined(picture[15]), "WangWu");    // a picture's lose them
  EXPECT_EQ(Joined(article[19]), "A B");
}

// For item 4 neighbouring numbers are drawn together, and two are enough: {1, 3, 5, 6} gives 1, 3
// and then 5到6. Item 16 gets equally consecutive ids but lists each name, since a run of names
// would say nothing. The separator is a full-width blank.
TEST_F(ItemFields, JoinValueNamesShowsRunsOnlyForNumbers) {
  reader_.SetValueList(4, Values({{1, "1"}, {2, "2"}, {3, "3"}, {5, "5"}, {6, "6"}}));
  reader_.SetValueList(16, Values({{1, "a"}, {2, "b"}, {3, "c"}}));
  EXPECT_EQ(reader_.JoinValueNames(4, {1, 2, 3, 5}), Gbk("1到3　5"));
  EXPECT_EQ(reader_.JoinValueNames(4, {1, 3, 5, 6}), Gbk("1　3　5到6"));
  EXPECT_EQ(reader_.JoinValueNames(16, {1, 2, 3}), Gbk("a　b　c"));
  EXPECT_EQ(reader_.JoinValueNames(16, {1, 9, 3}), Gbk("a　c"));  // a value without a name adds nothing
  EXPECT_EQ(reader_.JoinValueNames(16, {}), "");
}

TEST_F(ItemFields, CustomTopicsAndNotesJoinTheTexts) {
  for (const char* name : {"甲", "乙", "丙"}) {
    auto items = std::make_unique<TItemIndexList>();
    TItemIndex index;
    // The numbers are article positions: 甲 and 乙 hold article 0, 丙 holds article 1, so the text of
    // article 0 must leave 丙 out. The name is wrapped in a std::string because comparing two char
    // pointers would compare addresses.
    index.Kinds[asArticle] = std::string(name) == "丙" ? TIntegerList{1} : TIntegerList{0};
    AddItemIndex(*items, kGoldenGroupId, &index);
    CustomTopics.Topics.push_back(TItemIndexString{Gbk(name), std::move(items)});
  }
  TArticleGroupNote notes;
  notes.GroupId = kGoldenGroupId;
  // Two notes on article 0. Their number gives 2次, and their lengths 3 and 4 add up to 7字.
  notes.Kinds[asArticle].push_back(TArticleNoteInfo{0, {TArticleNoteRec{0, 0, 3, ""}, TArticleNoteRec{0, 0, 4, ""}}});
  ArticleNotes.push_back(notes);

  // Topics and notes are globals read during loading, so both have to be filled before this call.
  const TGaiYaoSections article = Texts(asArticle);
  EXPECT_EQ(Joined(article[35]), Gbk("甲　乙"));
  EXPECT_EQ(Joined(article[36]), Gbk("2次　7字"));
  EXPECT_EQ(FormatNotesSummary(asArticle, kGoldenGroupId, 1), "");  // an item without notes
  // Picture 0 has the same position as the article in the topics, but they list it under asArticle
  // only; positions of different kinds must not be mixed.
  EXPECT_EQ(Joined(Texts(asPicture)[35]), "");
}

TEST_F(ItemFields, FailedReadLeavesEverythingEmpty) {
  TArticleIndex index;
  // The record and the texts start with old values, so the checks below prove that a failed read
  // clears them rather than merely leaving them alone.
  index.QiHao = 7;
  TGaiYaoSections texts;
  texts[0].push_back(TParagraphSection{"old", {}, 0, 0});
  EXPECT_FALSE(reader_.LoadArticleFields(2, &index, &texts));
  EXPECT_EQ(index.QiHao, 0);
  for (const auto& paragraphs : texts) EXPECT_TRUE(paragraphs.empty());
  // Without texts the record alone is read.
  EXPECT_TRUE(reader_.LoadArticleFields(0, &index, nullptr));
  EXPECT_EQ(index.QiHao, 12);
}

// Slot n holds the ids of item n + 1, as with the texts. Plain numbers are compared directly; tree
// items such as ids[9] are compared through the captions they lead to.
TEST_F(ItemFields, ValueIdsOfARecord) {
  TArticleIndex article;
  ASSERT_TRUE(reader_.LoadArticleFields(0, &article, nullptr));
  TGaiYaoItemValues ids;
  ids[36] = {99};  // emptied first
  reader_.GetArticleValueIds(article, ids);
  EXPECT_EQ(ids[0], TIntegerList{12});
  EXPECT_EQ(ids[1], TIntegerList{345});
  // The date value is made from the date together with the issue number, 12 here, so the
  // expectation has to pass both.
  EXPECT_EQ(ids[2], TIntegerList{reader_.MakeDateValue(article.RiQi, 12)});
  EXPECT_EQ(ids[3], TIntegerList{1});
  EXPECT_EQ(ids[10], TIntegerList{1});
  // The extra parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(ids[14], (TIntegerList{0, 1}));
  EXPECT_EQ(ids[31], TIntegerList{120});
  EXPECT_EQ(TreeValueText(ids[9]), Gbk("A01 政治"));
  EXPECT_EQ(TreeValueText(ids[20]), Gbk("北京"));
  EXPECT_TRUE(ids[36].empty());

  TFormatIndex page;
  ASSERT_TRUE(reader_.LoadFormatFields(0, &page, nullptr));
  // `ids` still holds the article's values, among them {1} in slot 10. The empty slots below
  // therefore also show that each call clears what the previous record left.
  reader_.GetFormatValueIds(page, ids);
  EXPECT_EQ(ids[5], TIntegerList{3});    // 专刊
  EXPECT_TRUE(ids[10].empty());          // no 条号 for pages
  EXPECT_TRUE(ids[24].empty());          // 色彩 -1
  EXPECT_EQ(ids[31], TIntegerList{500});

  TAdvertIndex advert;
  ASSERT_TRUE(reader_.LoadAdvertFields(0, &advert, nullptr));
  reader_.GetAdvertValueIds(advert, ids);
  EXPECT_EQ(ids[23], TIntegerList{0});   // 大小 0 counts
  EXPECT_EQ(ids[24], TIntegerList{1});
  EXPECT_EQ(TreeValueText(ids[27]), Gbk("C03 汽车"));
  EXPECT_TRUE(ids[28].empty());          // 品牌 is not among an advert's ids
}

// Hits are shifted by the bytes in front of their paragraph: "ab" takes two and the full-width
// blank another two in GBK, so position 2 in "cd" becomes 6, while the hit in the first paragraph
// stays at 1. The other two numbers of a hit do not change. The hit list may be null when only the
// text is wanted.
TEST(JoinFieldValues, MovesEachParagraphsHitsToItsPlace) {
  TParagraphSections values(2);
  values[0].Text = "ab";
  values[0].Hits = {THitRange{1, 1, 1}};
  values[1].Text = "cd";
  values[1].Hits = {THitRange{0, 2, 1}};
  TPointList hits;
  EXPECT_EQ(JoinFieldValues(16, values, &hits), Gbk("ab　cd"));
  EXPECT_EQ(hits, (TPointList{{1, 1, 1}, {0, 6, 1}}));
  EXPECT_EQ(JoinFieldValues(1, values, nullptr), "abcd");  // 期号 has no separator
}
