// The shared part of the old-edition converters: old text to new markup, glyph references,
// captions of numbered values, and one article with its pictures and tables, through a converter
// of our own whose old data lie in memory.
#include "production/oldeditions/OldEditionFixtures.h"

#include "support/GroupFixtures.h"

#include "dataaccess/Data2005.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "production/ConvertBase.h"
#include "production/ConvertRuns.h"

#include <gtest/gtest.h>

using platform::Gbk;

namespace {

// Old bytes of the 1999-2000 edition's marks: 3 and 4 self-made characters, 5 boundary, 6 fraction,
// 22..27 the corner notes.
uint8_t Map2000(uint8_t old) {
  switch (old) {
    case 1: return TDataMaker::GetTagKind(71);
    case 2: return TDataMaker::GetTagKind(72);
    // Both old marks become one new mark. Which glyph table is meant then follows from the number
    // alone, as the glyph cases below show.
    case 3: case 4: return TDataMaker::GetTagKind(65);
    case 5: return TDataMaker::GetTagKind(68);
    case 6: return TDataMaker::GetTagKind(70);
    // The corner notes keep their order: 22 becomes kind 74 and 27 becomes kind 79. Any other byte
    // passes unchanged, ordinary text included.
    default: return old >= 22 && old <= 27 ? TDataMaker::GetTagKind(74 + old - 22) : old;
  }
}

struct TFakeArticle {
  TArticleIndex Index;
  std::string Title;
  std::vector<int32_t> References;  // old graphic numbers, each a reference section
  std::string Body;
};

// Old graphic n: 0 a colour bitmap, 1 a grey JPEG, 2 a stored table, anything else unreadable.
class TFakeUpgrader : public TDataUpgrader {
public:
  TFakeUpgrader(uint16_t edition, TKindSet kinds, const TGroupProperties* properties,
                const std::string& source, const std::string& target,
                const TMakerSettings& writer)
      : TDataUpgrader(edition, kinds, properties, source, target, writer) {}
  // The kinds are a bit set: the default 7 includes tables, 3 leaves them out. The source path
  // does not matter, because the overrides below serve the old data from memory. The cast fits
  // because CreateUpgrader was asked for this very type, and ownership moves from one pointer to
  // the other; a null result stays null, which the tests check.
  static std::unique_ptr<TFakeUpgrader> Make(const std::string& target, TKindSet kinds = 7) {
    auto made = CreateUpgrader<TFakeUpgrader>(2000, kinds, nullptr, "/nowhere", target, TakeMakerSettings());
    return std::unique_ptr<TFakeUpgrader>(static_cast<TFakeUpgrader*>(made.release()));
  }
  // Articles is filled after Make, so the count is taken afresh at each call.
  int32_t GetItemCount(int kind) override { return kind == 0 ? int32_t(Articles.size()) : 0; }
  std::vector<TFakeArticle> Articles;
  bool GlyphsLoaded = false;

protected:
  // The tests look at GlyphsLoaded right after Make, so this has run by then. It cannot be called
  // from the base constructor: the override would not be reached there, and the initializer of
  // GlyphsLoaded would set it back to false.
  void OpenSource() override {
    // Three half-width and two full-width glyphs, numbered in one run: 0 to 2 are half-width, 3
    // and 4 full-width, and 5 upwards belongs to neither table.
    const std::string tables = oldfix::GlyphTables(3, 2);
    TBufferStream stream(1, std::make_shared<std::vector<uint8_t>>(tables.begin(), tables.end()));
    GlyphsLoaded = LoadGlyphTables(stream);
  }
  uint8_t MapControlCode(uint8_t old) const override { return Map2000(old); }
  bool ReadGraphic(TOldGraphic& graphic, TByteList& table, TSectionItem& section) override {
    // On entry the section holds the old graphic number, as ReadArticle put it there.
    const int32_t n = section.Record<TPictureSection>()->PictureNo;
    std::string bytes;
    switch (n) {
      case 0: bytes = oldfix::Bitmap(6, 4, false); break;
      case 1: bytes = oldfix::Jpeg(8, 8, true); break;
      case 2:
        table.assign(Table.begin(), Table.end());
        // Changing the section's kind is how the caller learns that the reference was a table; the
        // graphic stays unfilled in that case.
        section.Kind = skLineTable;
        return true;
      default: return false;
    }
    graphic.Bytes.assign(bytes.begin(), bytes.end());
    graphic.FormatCode = n == 0 ? 1 : 2;
    // Bytes that Qt cannot decode count as a failed reference, like an unknown number.
    return graphic.Image.loadFromData(graphic.Bytes.data(), int(graphic.Bytes.size()));
  }
  bool ReadArticle(int32_t i, TArticleIndex& index, TContentSections& content, TTitleSections& titles) override {
    const TFakeArticle& a = Articles[size_t(i)];
    index = a.Index;
    AddParagraphSection(a.Title, titles[1]);
    // The references come before the body, so the article's sections are four references and then
    // one paragraph in the test with pictures.
    for (int32_t n : a.References) AppendReferenceItem(content[1], n);
    // The count is in bytes here, 3 for "abc"; halving it into characters happens later in the
    // conversion.
    if (AppendParagraphItem(content[1], skParagraph, 3, a.Body)) index.ZiShu += int32_t(a.Body.size());
    return true;
  }

public:
  // The cell texts are 2 and 4 bytes long, which gives the 6 bytes that the character counts below
  // rely on. 12.5 and 3.0 are the size that the table index must return.
  const std::string Table = oldfix::StoredTable({"ab", "cdef"}, 12.5, 3.0);
};

class ConvertBase : public ::testing::Test {
protected:
  void SetUp() override { SystemParam.WorkDir = work.Path(); }
  // SystemParam is shared by the whole process, so the path of this test's scratch folder must not
  // stay in it for later tests.
  void TearDown() override { SystemParam.WorkDir = ""; }
  fixtures::TScratchFolder work, output;
};

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    if (!out.empty()) out += ' ';
    // Without the cast a byte such as 0x81 could be negative where char is signed, and would index
    // before the digits.
    out += digits[uint8_t(c) >> 4];
    out += digits[uint8_t(c) & 15];
  }
  return out;
}

}  // namespace

TEST_F(ConvertBase, OldTextBecomesNewMarkup) {
  auto upgrader = TFakeUpgrader::Make(output.Path());
  ASSERT_TRUE(upgrader);
  ASSERT_TRUE(upgrader->GlyphsLoaded);
  // Fraction case traced: the opening 06 becomes 11 and gets a boundary 10, "1" stays 31, the
  // semicolon becomes 10, "2" stays 32, and the closing 06 gives just the boundary 10. The
  // literals are split after an escape because a hexadecimal escape takes in all hex digits that
  // follow, so "\x06" and "1" in one piece would be a single escape.
  const struct {
    const char* name;
    std::string old;
    std::string expected;  // hexadecimal
  } cases[] = {
      {"fraction: mark, boundary, numerator, boundary, denominator, boundary", "\x06" "1;2" "\x06", "11 10 31 10 32 10"},
      {"toggle already followed by the boundary", std::string("\x06\x05") + "1\x06", "11 10 31 10"},
      {"semicolon outside a fraction stays", "a;b", "61 3B 62"},
      {"a toggle right after a toggle is mapped once", "\x06\x1Ax\x1A\x06", "11 10 19 10 78 10 10"},
      {"double-byte character with a second byte ';' in a fraction", "\x06\x81;\x06", "11 10 81 3B 10"},
      {"corner note", "x\x16" "2\x16", "78 15 10 32 10"},
      {"toggle at the end", "\x06", "11 10"},
      {"half-width glyph 2", "\x03" "2\x03", "01 32 01"},
      {"glyph number equal to the half-width count is the first full-width", "\x03" "3\x04", "01 33 01"},
      {"second full-width glyph", "\x04" "4\x04", "01 34 01"},
      {"beyond both tables: two blanks, digits gone", "a\x03" "12\x03" "b", "61 20 20 62"},
      {"digits beyond 32 bits", "\x03" "99999999999\x03", "20 20"},
      {"unclosed reference", "ab\x03" "1", "61 62 20"},
      {"GBK text and an unmapped byte untouched", Gbk("中文") + "\x07", Hex(Gbk("中文")) + " 07"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(upgrader->ConvertOldText(c.old)), c.expected) << c.name;
}

TEST_F(ConvertBase, CaptionsOfNumberedValues) {
  auto upgrader = TFakeUpgrader::Make(output.Path());
  ASSERT_TRUE(upgrader);
  // T is the 20th letter, so page 2 with letter 20 reads with this prefix, while letter 2 has no
  // prefix set and shows as B.
  upgrader->Writer().SetPrefixMark('T', Gbk("特刊"));
  // A page value packs the page number in the low bits, the letter from bit 24 and the fold flag
  // in bit 30. Page 2 with letter 20 is 0x14000002, and fold page 5 is 0x40000005.
  const auto page = [](uint32_t number, uint32_t letter, bool fold) {
    return int32_t(number | letter << 24 | (fold ? 1u << 30 : 0u));
  };
  // A fold joins two pages of a four-page sheet: the first with the fourth, the second with the
  // third. So 1 pairs with 4 and 2 with 3, and on the next sheet 5 pairs with 8 and 6 with 7.
  const struct {
    int item;
    int32_t number;
    const char* expected;
  } cases[] = {
      {1, 5, "第5期"},          {2, 120, "总第120期"},      {11, 3, "第3条"},
      {25, 0, "单色"},          {25, 1, "灰度"},            {25, 2, "彩色"},
      {25, 3, ""},              {9, 1, ""},                 {4, page(3, 0, false), "第3版"},
      {4, page(2, 2, false), "第B2版"},                     {4, page(2, 20, false), "特刊第2版"},
      {4, page(1, 0, true), "第1、4版中缝"},               {4, page(2, 0, true), "第2、3版中缝"},
      {4, page(5, 0, true), "第5、8版中缝"},               {4, page(6, 0, true), "第6、7版中缝"},
  };
  for (const auto& c : cases) {
    // The caption starts with text in it, so the cases that expect an empty one prove that it gets
    // cleared, not just left alone.
    std::string caption = "old";
    upgrader->ValueCaption(c.item, c.number, caption);
    EXPECT_EQ(caption, Gbk(c.expected)) << c.item << " " << c.number;
  }
}

TEST_F(ConvertBase, ArticleWithPicturesTablesAndAFailedReference) {
  {
    auto upgrader = TFakeUpgrader::Make(output.Path());
    ASSERT_TRUE(upgrader);
    TFakeArticle a;
    // ASCII brackets are to be dropped with their content kept, and full-width brackets become
    // ASCII ones: "(9)" turns into "9" and the bracketed A at the end keeps its pair.
    a.Index.FenLei = Gbk("D(9)12　（A）");
    a.Index.RiQi = PackDate(2000, 3, 4);
    // Fold pages 7 and 8 are given by the higher page of each pair and ahead of page 3, so both
    // the pairing and the order of the result are tested.
    a.Index.BanHao = {int32_t(7 | 1u << 30), int32_t(8 | 1u << 30), 3};
    a.Index.TiaoHao = 4;
    a.Title = Gbk("标题");
    // The unreadable graphic 9 stands between good ones, to show that it uses up no picture
    // number.
    a.References = {0, 9, 1, 2};
    a.Body = "abc";  // 3 bytes + the table's 6 give 5 characters
    upgrader->Articles.push_back(a);
    EXPECT_EQ(upgrader->ConvertArticle(0), 4);  // the article, two pictures, one table
    ASSERT_TRUE(upgrader->FinishList());
    for (int kind = 0; kind < ItemKindCount; ++kind) ASSERT_TRUE(upgrader->FinishKind(TArticleState(kind)));
  }
  // The upgrader was destroyed with the block above, so the reader opens a finished group.
  TData2005 reader;
  reader.Open(output.Path());
  ASSERT_EQ(reader.GetRecordCount(asArticle), 1);
  ASSERT_EQ(reader.GetRecordCount(asPicture), 2);
  ASSERT_EQ(reader.GetRecordCount(asTable), 1);
  TArticleIndex article;
  TTitleSections titles;
  ASSERT_TRUE(reader.ReadArticleIndex(0, article, titles));
  EXPECT_EQ(article.FenLei, Gbk("D912　(A)"));
  // 3 bytes of body and 6 of table make 9, halved and rounded up to 5; the title is not counted.
  EXPECT_EQ(article.ZiShu, 5);
  // These are new record numbers, counted for each kind from 0: old graphic 1 is picture 1, and
  // old graphic 2 is table 0.
  EXPECT_EQ(article.RelatedPictures, (TIntegerList{0, 1}));
  EXPECT_EQ(article.RelatedTables, (TIntegerList{0}));
  ASSERT_EQ(article.BanHao.size(), 3u);
  std::vector<std::string> pages;
  // BanHao now holds ids of list values instead of packed pages, so each must be looked up in list
  // 4 to be compared. Fold page 8 comes back as the pair 5 and 8, fold page 7 as 6 and 7.
  for (int32_t id : article.BanHao) pages.push_back(reader.GetListValueName(4, id));
  EXPECT_EQ(pages, (std::vector<std::string>{Gbk("第3版"), Gbk("第5、8版中缝"), Gbk("第6、7版中缝")}));

  TContentSections content;
  ASSERT_TRUE(reader.LoadArticleContent(0, content, nullptr));
  // The failed reference is stored as a kind-9 section, which the reader passes over.
  ASSERT_EQ(content[1].size(), 4u);
  EXPECT_EQ(content[1][0].Kind, skPicture);
  EXPECT_EQ(content[1][0].Record<TPictureSection>()->PictureNo, 0);
  // This was the third reference in the article, but it gets number 1 because the failed one
  // before it was not counted.
  EXPECT_EQ(content[1][1].Record<TPictureSection>()->PictureNo, 1);
  ASSERT_EQ(content[1][2].Kind, skLineTable);
  EXPECT_EQ(content[1][2].Record<TLineTableSection>()->TableNo, 0);
  EXPECT_EQ(content[1][3].Kind, skParagraph);

  TPictureIndex picture;
  TTitleSections none;
  ASSERT_TRUE(reader.ReadPictureIndex(0, picture, none, nullptr));
  // Sequence starts at 1 within the article and runs separately for pictures and tables, whereas
  // record numbers start at 0.
  EXPECT_EQ(picture.Sequence, 1);
  EXPECT_EQ(picture.FormatCode, 1);
  // The colour bitmap gives 2; the grey JPEG further down gives 1.
  EXPECT_EQ(picture.SeCai, 2);
  EXPECT_EQ(picture.Width, 6);
  EXPECT_EQ(picture.Height, 4);
  EXPECT_EQ(picture.RelatedArticle, 0);
  // The old graphic carries no date of its own; the picture takes that of its article.
  EXPECT_EQ(picture.RiQi, PackDate(2000, 3, 4));
  TByteList bytes;
  ASSERT_TRUE(reader.GetPictureData(0, bytes));
  const std::string bitmap = oldfix::Bitmap(6, 4, false);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), bitmap);  // stored as the old file held it
  ASSERT_TRUE(reader.ReadPictureIndex(1, picture, none, nullptr));
  EXPECT_EQ(picture.Sequence, 2);
  EXPECT_EQ(picture.FormatCode, 2);
  EXPECT_EQ(picture.SeCai, 1);

  TTableIndex table;
  ASSERT_TRUE(reader.ReadTableIndex(0, table, none, nullptr));
  EXPECT_EQ(table.Width, 12.5);
  EXPECT_EQ(table.Height, 3.0);
  EXPECT_EQ(table.Sequence, 1);
  // The 6 bytes of cell text, halved.
  EXPECT_EQ(table.ZiShu, 3);
  EXPECT_EQ(table.RelatedArticle, 0);
}

TEST_F(ConvertBase, GroupWithoutTablesTurnsATableReferenceIntoAFailedSection) {
  {
    auto upgrader = TFakeUpgrader::Make(output.Path(), 3);
    ASSERT_TRUE(upgrader);
    TFakeArticle a;
    a.Index.RiQi = PackDate(2000, 1, 1);
    a.References = {2};
    a.Body = "x";
    upgrader->Articles.push_back(a);
    // The article alone is counted: the table was readable, but this group has no place to store
    // it.
    EXPECT_EQ(upgrader->ConvertArticle(0), 1);
    ASSERT_TRUE(upgrader->FinishList());
    for (int kind = 0; kind < ItemKindCount; ++kind) ASSERT_TRUE(upgrader->FinishKind(TArticleState(kind)));
  }
  TData2005 reader;
  reader.Open(output.Path());
  TArticleIndex article;
  TTitleSections titles;
  ASSERT_TRUE(reader.ReadArticleIndex(0, article, titles));
  EXPECT_TRUE(article.RelatedTables.empty());
  TContentSections content;
  ASSERT_TRUE(reader.LoadArticleContent(0, content, nullptr));
  // The reader passes over the failed section, so the paragraph is all that is left of the two.
  ASSERT_EQ(content[1].size(), 1u);
  EXPECT_EQ(content[1][0].Kind, skParagraph);
}

TEST(ConvertRuns, TextTableRows) {
  // The number of cells is kept for each column, since rows may differ in length: with "a", "b" in
  // the first row and "c" in the second, column one has 2 cells and column two has 1.
  const struct {
    const char* name;
    std::vector<std::pair<std::string, bool>> cells;  // text, ends its row
    int columns, rows;
    std::vector<int> cellsPerColumn;
  } cases[] = {
      {"a | b / c", {{"a", false}, {"b", true}, {"c", true}}, 2, 2, {2, 1}},
      {"empty first row is skipped", {{"", true}, {"a", true}}, 1, 1, {1}},
      {"a single empty cell removes its row", {{"a", true}, {"", true}, {"b", true}}, 1, 2, {2}},
      {"nothing", {}, 0, 0, {}},
  };
  for (const auto& c : cases) {
    TTextTableBuilder builder;
    for (const auto& [text, ends] : c.cells) builder.AddCell(text, ends);
    TSectionList list;
    const bool made = builder.AppendTo(list);
    EXPECT_EQ(made, c.columns > 0) << c.name;
    // When no table was made, the list has no first item to look at.
    if (!made) continue;
    const auto* table = list[0].Record<TTextTableSection>();
    EXPECT_EQ(table->ColumnCount, c.columns) << c.name;
    EXPECT_EQ(table->RowCount, c.rows) << c.name;
    std::vector<int> counts;
    for (const auto& column : table->Columns) counts.push_back(column.CellCount);
    EXPECT_EQ(counts, c.cellsPerColumn) << c.name;
  }
}

TEST_F(ConvertBase, CategoryTreeFile) {
  auto upgrader = TFakeUpgrader::Make(output.Path());
  ASSERT_TRUE(upgrader);
  // One record is a kind byte, a level byte, a two-byte length and the caption. The length counts
  // GBK bytes, so "A 政治" has 6. In these records kind 2 is a branch and kind 3 a leaf.
  const auto node = [](uint8_t kind, uint8_t level, const std::string& caption) {
    return std::string{char(kind), char(level)} + oldfix::U16(uint16_t(caption.size())) + caption;
  };
  // A, with leaves A1 and A2; B with B1; a leaf of level 0 has no place and is dropped, and the
  // record cut short ends the file.
  const std::string records = node(2, 1, Gbk("A 政治")) + node(3, 2, Gbk("A1 时政")) + node(3, 2, Gbk("A2 法律")) +
                              node(2, 1, Gbk("B 经济")) + node(3, 2, Gbk("B1 金融")) + node(3, 0, "lost") +
                              std::string("\x03\x01\x09\x00" "ab", 6);
  // The tree file is the run of records compressed with zlib. Its last record announces 9 caption
  // bytes and has 2; the length 6 is given for that literal because it contains a zero byte.
  oldfix::WriteFile(work.Path(), "FENLEI.IDX", oldfix::Zlib(records));
  // Loading still succeeds: neither the misplaced leaf nor the cut record makes the tree fail.
  ASSERT_TRUE(upgrader->LoadCategoryTree(work.Path() + "FENLEI.IDX"));
  const TIndexTreeNode* root = upgrader->Writer().GetItemTree(10);
  ASSERT_TRUE(root && root->FirstChild);
  const TIndexTreeNode* a = root->FirstChild;
  // These links are followed below without further checks, so the test has to stop here if one is
  // null.
  ASSERT_TRUE(a->Next && a->FirstChild && a->FirstChild->Next);
  EXPECT_EQ(a->Caption, Gbk("A 政治"));
  EXPECT_EQ(a->FirstChild->Caption, Gbk("A1 时政"));
  EXPECT_EQ(a->FirstChild->Next->Caption, Gbk("A2 法律"));
  EXPECT_EQ(a->FirstChild->Next->Parent, a);
  const TIndexTreeNode* b = a->Next;
  EXPECT_EQ(b->Caption, Gbk("B 经济"));
  EXPECT_EQ(b->Parent, root);
  ASSERT_TRUE(b->FirstChild);
  EXPECT_EQ(b->FirstChild->Caption, Gbk("B1 金融"));
  EXPECT_EQ(b->FirstChild->Next, nullptr);
  // The cut record has level 1 and would have followed B; no sibling here and none after B1 means
  // that neither bad record was hung into the tree.
  EXPECT_EQ(b->Next, nullptr);
  EXPECT_FALSE(upgrader->LoadCategoryTree(work.Path() + "MISSING.IDX"));
}
