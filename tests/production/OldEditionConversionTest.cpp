// Each old edition's fixture folder converted into a new data group as the add-data job does it,
// then opened, listed and searched with the program's reader, field by field.
#include "production/oldeditions/OldEditionFixtures.h"
#include "production/oldeditions/OldEditionFolders.h"

#include "support/GroupFixtures.h"

#include "dataaccess/Data2005.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "production/Cobalt2002.h"
#include "production/PrevEdition.h"

#include <gtest/gtest.h>

#include <functional>

using platform::Gbk;

namespace {

class OldEditionConversion : public ::testing::Test {
protected:
  void SetUp() override {
    saved = EditionFeatures;
    for (int feature : {LanZhouPaperFeature, ChengChuanPaperFeature, QingYuMagazineFeature})
      EditionFeatures.Include(feature);
    SystemParam.WorkDir = work.Path();
  }
  void TearDown() override {
    EditionFeatures = saved;
    SystemParam.WorkDir = "";
  }

  // Detects the edition of the built folder and converts it into the output folder: the items
  // each article call wrote, in order.
  std::vector<int32_t> Convert(const std::function<void(const std::string&)>& build) {
    build(source.Path());
    TPrevDataResult result;
    DetectPrevEdition(source.Path(), result);
    const TUpgraderClass* cls = UpgraderClassFor(result);
    if (result.Year == 0 || !cls) return {};
    TGroupProperties properties;
    auto upgrader = cls->Create(result.Year, result.Kinds, &properties, source.Path(), output.Path(), TakeMakerSettings());
    if (!upgrader) return {};
    std::vector<int32_t> written;
    for (int32_t i = 0; i < upgrader->GetItemCount(asArticle); ++i) written.push_back(upgrader->ConvertArticle(i));
    EXPECT_TRUE(upgrader->FinishList());
    for (int kind = 0; kind < ItemKindCount; ++kind) EXPECT_TRUE(upgrader->FinishKind(TArticleState(kind)));
    reader.Open(output.Path());
    return written;
  }

  std::vector<std::string> Names(int item, const TIntegerList& ids) {
    std::vector<std::string> names;
    for (int32_t id : ids) names.push_back(reader.GetListValueName(item, id));
    return names;
  }

  // Articles whose item holds the text, by record number.
  std::vector<int> Found(int item, const std::string& text) {
    TSearchResults results;
    reader.SearchItemKind(item, asArticle, {TStrSearch{0, text, 0, 0}}, {}, results);
    std::vector<int> found;
    for (size_t n = 0; n < results.size(); ++n)
      if (results[n].Selected) found.push_back(int(n));
    return found;
  }

  // The captions of the date tree along its first children (the reader gives the first year as
  // the tree's head).
  std::vector<std::string> FirstDatePath() {
    std::vector<std::string> path;
    for (TIndexTreeNode* node = reader.GetIndexTree(3); node; node = node->FirstChild)
      path.push_back(node->Caption);
    return path;
  }

  std::string Text(const TSectionItem& item) {
    const auto* paragraph = item.Record<TParagraphSection>();
    return paragraph ? paragraph->Text : "<none>";
  }

  TBitSet40 saved;
  fixtures::TScratchFolder work, source, output;
  TData2005 reader;
};

std::vector<std::string> Gbks(std::initializer_list<const char*> texts) {
  std::vector<std::string> out;
  for (const char* t : texts) out.push_back(Gbk(t));
  return out;
}

// The cells of a text table, column by column, rows separated by "|".
std::string Cells(const TSectionItem& item) {
  const auto* table = item.Record<TTextTableSection>();
  if (!table) return "<none>";
  std::string out;
  for (const auto& column : table->Columns) {
    out += "[";
    for (const auto& cell : column.Cells) out += (cell.Paragraphs.empty() ? "" : cell.Paragraphs[0].Text) + "|";
    out += "]";
  }
  return out;
}

template <size_t N>
bool SameGlyph(std::span<const uint8_t> read, const std::array<uint8_t, N>& bitmap) {
  return std::equal(read.begin(), read.end(), bitmap.begin(), bitmap.end());
}

}  // namespace

TEST_F(OldEditionConversion, Newspaper1998) {
  EXPECT_EQ(Convert(oldfix::Build1998Edition), (std::vector<int32_t>{3, 1, 1, 1}));
  ASSERT_EQ(reader.GetRecordCount(asArticle), 3);
  ASSERT_EQ(reader.GetRecordCount(asPicture), 1);
  ASSERT_EQ(reader.GetRecordCount(asTable), 1);

  TArticleIndex a;
  TTitleSections titles;
  ASSERT_TRUE(reader.ReadArticleIndex(0, a, titles));
  EXPECT_EQ(a.QiHao, 101);
  EXPECT_EQ(a.TiaoHao, 5);
  EXPECT_EQ(a.RiQi, PackDate(1998, 12, 25));
  EXPECT_EQ(a.FenLei, "F832");
  EXPECT_EQ(Names(4, a.BanHao), Gbks({"第2、3版中缝"}));
  EXPECT_EQ(Names(16, a.ZuoZhe), Gbks({"张三", "李四"}));
  EXPECT_EQ(Names(9, a.LanMu), Gbks({"要闻"}));
  EXPECT_EQ(Names(15, a.GuanJC), Gbks({"金融", "市场"}));
  EXPECT_EQ(Names(8, a.ZhuanTi), Gbks({"专题甲"}));
  EXPECT_EQ(reader.GetListValueName(1, 101), Gbk("第101期"));
  EXPECT_EQ(reader.GetListValueName(11, 5), Gbk("第5条"));
  ASSERT_EQ(titles[0].size(), 1u);
  EXPECT_EQ(titles[0][0].Text, Gbk("引题一"));
  EXPECT_EQ(titles[1][0].Text, Gbk("标题一"));
  EXPECT_TRUE(titles[2].empty());
  EXPECT_EQ(a.RelatedPictures, (TIntegerList{0}));
  EXPECT_EQ(a.RelatedTables, (TIntegerList{0}));
  // 正文第一段 (10 bytes), 小标题 (6), cells a, b, c (3), the table's cells 表一 and xy (6).
  EXPECT_EQ(a.ZiShu, 13);

  TContentSections content;
  ASSERT_TRUE(reader.LoadArticleContent(0, content, nullptr));
  const TSectionList& s = content[0];
  ASSERT_EQ(s.size(), 5u);  // the damaged picture's section is kept but never read back
  EXPECT_EQ(s[0].Kind, skParagraph);
  EXPECT_EQ(s[0].Style, 3);
  EXPECT_EQ(Text(s[0]), Gbk("正文第一段"));
  EXPECT_EQ(s[1].Kind, skSubtitle);
  EXPECT_EQ(s[1].Style, 2);
  EXPECT_EQ(Text(s[1]), Gbk("小标题"));
  EXPECT_EQ(s[2].Kind, skTextTable);
  EXPECT_EQ(Cells(s[2]), "[a|c|][b|]");
  EXPECT_EQ(s[3].Kind, skPicture);
  EXPECT_EQ(s[3].Record<TPictureSection>()->PictureNo, 0);
  EXPECT_EQ(s[4].Kind, skLineTable);
  EXPECT_EQ(s[4].Record<TLineTableSection>()->TableNo, 0);
  EXPECT_TRUE(content[1].empty());
  EXPECT_TRUE(content[2].empty());

  TPictureIndex picture;
  TTitleSections none;
  ASSERT_TRUE(reader.ReadPictureIndex(0, picture, none, nullptr));
  EXPECT_EQ(picture.FormatCode, 1);
  EXPECT_EQ(picture.Width, 4);
  EXPECT_EQ(picture.Height, 3);
  EXPECT_EQ(picture.SeCai, 2);
  EXPECT_EQ(picture.RelatedArticle, 0);
  EXPECT_EQ(picture.TiaoHao, 5);
  TByteList bytes;
  ASSERT_TRUE(reader.GetPictureData(0, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), oldfix::Bitmap(4, 3, false));
  TTableIndex table;
  ASSERT_TRUE(reader.ReadTableIndex(0, table, none, nullptr));
  EXPECT_EQ(table.Width, 20.0);
  EXPECT_EQ(table.Height, 4.0);
  ASSERT_TRUE(reader.GetTableData(0, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), oldfix::StoredTable({Gbk("表一"), "xy"}, 20.0, 4.0));

  ASSERT_TRUE(reader.ReadArticleIndex(1, a, titles));
  EXPECT_EQ(a.RiQi, PackDate(1998, 12, 26));
  EXPECT_EQ(a.TiaoHao, 7);
  EXPECT_TRUE(a.BanHao.empty());
  EXPECT_EQ(titles[1][0].Text, std::string(256, 'T'));
  ASSERT_TRUE(reader.ReadArticleIndex(2, a, titles));
  EXPECT_EQ(a.TiaoHao, 0);
  EXPECT_EQ(Names(4, a.BanHao), Gbks({"第1版"}));

  EXPECT_EQ(FirstDatePath(), Gbks({"1998年", "12月", "25日"}));
  EXPECT_EQ(Found(0, Gbk("第一段")), (std::vector<int>{0}));
  EXPECT_EQ(Found(0, Gbk("第二篇")), (std::vector<int>{1}));
  EXPECT_EQ(Found(13, Gbk("标题一")), (std::vector<int>{0}));
}

TEST_F(OldEditionConversion, Newspaper2000) {
  // Article 0 with three pictures and two tables; the record of 1999 is passed over.
  EXPECT_EQ(Convert(oldfix::Build2000Edition), (std::vector<int32_t>{6, 1, 1}));
  ASSERT_EQ(reader.GetRecordCount(asArticle), 2);
  ASSERT_EQ(reader.GetRecordCount(asPicture), 3);
  ASSERT_EQ(reader.GetRecordCount(asTable), 2);

  TArticleIndex a;
  TTitleSections titles;
  ASSERT_TRUE(reader.ReadArticleIndex(0, a, titles));
  EXPECT_EQ(a.QiHao, 11);
  EXPECT_EQ(a.TiaoHao, 5);
  EXPECT_EQ(a.RiQi, PackDate(2000, 3, 15));
  EXPECT_EQ(a.FenLei, "A1");
  EXPECT_EQ(Names(4, a.BanHao), Gbks({"第6、7版中缝"}));
  EXPECT_EQ(Names(16, a.ZuoZhe), Gbks({"王五"}));
  EXPECT_EQ(titles[1][0].Text, Gbk("标题") + "\x01" "1\x01");  // the second half-width glyph
  EXPECT_EQ(a.RelatedPictures, (TIntegerList{0, 1, 2}));
  EXPECT_EQ(a.RelatedTables, (TIntegerList{0, 1}));

  TContentSections content;
  ASSERT_TRUE(reader.LoadArticleContent(0, content, nullptr));
  const TSectionList& s = content[0];
  ASSERT_EQ(s.size(), 7u);
  EXPECT_EQ(Text(s[0]), Gbk("段落") + "\x11\x10" "1\x10" "2\x10");
  const TSectionKind kinds[] = {skParagraph, skPicture, skPicture, skLineTable, skLineTable, skPicture, skSubtitle};
  for (size_t k = 0; k < 7; ++k) EXPECT_EQ(s[k].Kind, kinds[k]) << k;
  EXPECT_EQ(s[5].Record<TPictureSection>()->PictureNo, 2);
  EXPECT_EQ(s[4].Record<TLineTableSection>()->TableNo, 1);
  EXPECT_EQ(s[6].Style, 3);
  EXPECT_EQ(Text(s[6]), Gbk("子题"));

  const struct {
    uint8_t format;
    int32_t secai, width, height;
  } pictures[] = {{1, 0, 8, 2}, {2, 1, 5, 5}, {1, 2, 3, 3}};
  for (int n = 0; n < 3; ++n) {
    TPictureIndex picture;
    TTitleSections none;
    ASSERT_TRUE(reader.ReadPictureIndex(n, picture, none, nullptr));
    EXPECT_EQ(picture.FormatCode, pictures[n].format) << n;
    EXPECT_EQ(picture.SeCai, pictures[n].secai) << n;
    EXPECT_EQ(picture.Width, pictures[n].width) << n;
    EXPECT_EQ(picture.Height, pictures[n].height) << n;
    EXPECT_EQ(picture.Sequence, n + 1) << n;
  }
  TByteList bytes;
  ASSERT_TRUE(reader.GetPictureData(0, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), oldfix::Bitmap(8, 2, true));
  ASSERT_TRUE(reader.GetTableData(0, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), oldfix::StoredTable({"lzw", Gbk("表")}, 10.0, 2.0));
  TTableIndex table;
  TTitleSections none;
  ASSERT_TRUE(reader.ReadTableIndex(1, table, none, nullptr));
  EXPECT_EQ(table.Width, 6.0);
  EXPECT_EQ(table.Sequence, 2);

  ASSERT_TRUE(reader.ReadArticleIndex(1, a, titles));
  EXPECT_EQ(a.TiaoHao, 10);
  EXPECT_EQ(Names(4, a.BanHao), Gbks({"第8版"}));
  ASSERT_TRUE(reader.LoadArticleContent(1, content, nullptr));
  ASSERT_EQ(content[0].size(), 1u);
  // Old glyph 2 is the first full-width one: after the two half-width ones, number 2.
  EXPECT_EQ(Text(content[0][0]), Gbk("第二篇") + "\x01" "2\x01");
  EXPECT_TRUE(SameGlyph(reader.GetDBCGlyph(1), oldfix::HalfGlyph(1)));
  EXPECT_TRUE(SameGlyph(reader.GetSBCGlyph(0), oldfix::FullGlyph(0)));

  EXPECT_EQ(Found(0, Gbk("第二篇")), (std::vector<int>{1}));
  EXPECT_EQ(Found(0, Gbk("子题")), (std::vector<int>{0}));
}

TEST_F(OldEditionConversion, Newspaper2001) {
  // The first text and the first picture lie at offset 0 of their files; the second text does not
  // start with its mark.
  EXPECT_EQ(Convert(oldfix::Build2001Edition), (std::vector<int32_t>{3, 1}));
  ASSERT_EQ(reader.GetRecordCount(asArticle), 1);
  ASSERT_EQ(reader.GetRecordCount(asPicture), 1);
  ASSERT_EQ(reader.GetRecordCount(asTable), 1);

  TArticleIndex a;
  TTitleSections titles;
  ASSERT_TRUE(reader.ReadArticleIndex(0, a, titles));
  EXPECT_EQ(a.QiHao, 5);
  EXPECT_EQ(a.ZQiHao, 500);
  EXPECT_EQ(a.TiaoHao, 3);
  EXPECT_EQ(a.RiQi, PackDate(1999, 6, 1));
  EXPECT_TRUE(titles[0].empty());
  EXPECT_EQ(titles[1][0].Text, Gbk("标题") + "\x01" "1\x01");  // old 1: the first full-width glyph
  EXPECT_EQ(titles[2][0].Text, Gbk("副题"));
  EXPECT_EQ(a.FenLei, "(A)1");
  EXPECT_EQ(Names(16, a.ZuoZhe), Gbks({"赵六"}));
  EXPECT_EQ(Names(15, a.GuanJC), Gbks({"政策"}));
  EXPECT_EQ(Names(4, a.BanHao), Gbks({"第1版", "第2、3版中缝"}));
  // Column number 2 repeats the name of number 0: the article still gets its own name.
  EXPECT_EQ(Names(9, a.LanMu), Gbks({"要闻"}));
  EXPECT_EQ(Names(8, a.ZhuanTi), Gbks({"专题乙"}));
  EXPECT_EQ(reader.GetListValueName(2, 500), Gbk("总第500期"));

  TContentSections content;
  ASSERT_TRUE(reader.LoadArticleContent(0, content, nullptr));
  const TSectionList& s = content[0];
  ASSERT_EQ(s.size(), 6u);
  const struct {
    TSectionKind kind;
    uint8_t style;
    const char* text;
  } expected[] = {{skParagraph, 3, "正文"}, {skSubtitle, 2, "子题"}, {skParagraph, 2, "左段"},
                  {skTextTable, 0, nullptr}, {skPicture, 1, nullptr}, {skLineTable, 1, nullptr}};
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(s[k].Kind, expected[k].kind) << k;
    EXPECT_EQ(s[k].Style, expected[k].style) << k;
    if (expected[k].text) {
      EXPECT_EQ(Text(s[k]), Gbk(expected[k].text)) << k;
    }
  }
  EXPECT_EQ(Cells(s[3]), "[x|z|][y|]");
  // 正文, 子题, 左段 (12 bytes), cells x, y, z (3), the stored table's t1 (2).
  EXPECT_EQ(a.ZiShu, 9);

  TByteList bytes;
  ASSERT_TRUE(reader.GetPictureData(0, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), oldfix::Bitmap(2, 2, false));
  TTableIndex table;
  TTitleSections none;
  ASSERT_TRUE(reader.ReadTableIndex(0, table, none, nullptr));
  EXPECT_EQ(table.Width, 8.0);
  EXPECT_EQ(Found(0, Gbk("左段")), (std::vector<int>{0}));
  EXPECT_EQ(Found(13, Gbk("标题")), (std::vector<int>{0}));
}

TEST_F(OldEditionConversion, Newspaper2002) {
  // The second text block holds only 3 bytes.
  EXPECT_EQ(Convert(oldfix::Build2002Edition), (std::vector<int32_t>{2, 1}));
  ASSERT_EQ(reader.GetRecordCount(asArticle), 1);
  ASSERT_EQ(reader.GetRecordCount(asPicture), 1);
  EXPECT_EQ(reader.GetRecordCount(asTable), 0);

  TArticleIndex a;
  TTitleSections titles;
  ASSERT_TRUE(reader.ReadArticleIndex(0, a, titles));
  EXPECT_EQ(a.QiHao, 9);
  EXPECT_EQ(a.ZQiHao, 900);
  EXPECT_EQ(a.TiaoHao, 1);
  EXPECT_EQ(a.RiQi, PackDate(1995, 5, 4));
  EXPECT_EQ(titles[0][0].Text, Gbk("引"));
  EXPECT_EQ(titles[1][0].Text, Gbk("标题二"));
  EXPECT_TRUE(titles[2].empty());
  // Category numbers 0, 4, 0: two distinct names.
  EXPECT_EQ(a.FenLei, Gbk("F881.3(600001)8　12　F8"));
  EXPECT_EQ(Names(16, a.ZuoZhe), Gbks({"甲", "乙"}));
  EXPECT_EQ(Names(4, a.BanHao), Gbks({"第3版"}));
  EXPECT_EQ(Names(15, a.GuanJC), Gbks({"股市"}));
  EXPECT_EQ(Names(8, a.ZhuanTi), Gbks({"年报"}));
  EXPECT_EQ(Names(9, a.LanMu), Gbks({"经济"}));
  EXPECT_EQ(a.RelatedPictures, (TIntegerList{0}));
  // 导语 4, 小题 4, 普通段落 8, 表题 4, a b c 3, x + a glyph 4, 尾 2: 29 bytes.
  EXPECT_EQ(a.ZiShu, 15);

  TContentSections content;
  ASSERT_TRUE(reader.LoadArticleContent(0, content, nullptr));
  ASSERT_EQ(content[0].size(), 1u);  // its run ends with its section
  EXPECT_EQ(content[0][0].Style, 2);
  EXPECT_EQ(Text(content[0][0]), Gbk("导语"));
  const TSectionList& s = content[1];
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0].Kind, skSubtitle);
  EXPECT_EQ(s[0].Style, 0);
  EXPECT_EQ(Text(s[0]), Gbk("小题"));
  EXPECT_EQ(s[1].Kind, skParagraph);
  EXPECT_EQ(s[1].Style, 3);
  EXPECT_EQ(Text(s[1]), Gbk("普通段落"));
  ASSERT_EQ(s[2].Kind, skTextTable);
  EXPECT_EQ(Cells(s[2]), "[a|c|][b|]");
  ASSERT_EQ(s[2].Record<TTextTableSection>()->Caption.Paragraphs.size(), 1u);
  EXPECT_EQ(s[2].Record<TTextTableSection>()->Caption.Paragraphs[0].Text, Gbk("表题"));
  EXPECT_EQ(s[3].Kind, skPicture);
  EXPECT_EQ(s[4].Style, 1);
  EXPECT_EQ(Text(s[4]), "x\x01" "1\x01");  // the full-width glyph after the one half-width one
  ASSERT_EQ(content[2].size(), 1u);
  EXPECT_EQ(content[2][0].Style, 0);
  EXPECT_EQ(Text(content[2][0]), Gbk("尾"));

  TPictureIndex picture;
  TTitleSections none;
  ASSERT_TRUE(reader.ReadPictureIndex(0, picture, none, nullptr));
  EXPECT_EQ(picture.FormatCode, 2);
  EXPECT_EQ(picture.SeCai, 2);
  EXPECT_EQ(picture.Width, 6);
  EXPECT_EQ(picture.Height, 4);
  EXPECT_EQ(Found(0, Gbk("普通段落")), (std::vector<int>{0}));
}

TEST(RewriteCategoryCode, CodesOfTheListFile) {
  const struct {
    const char* code;
    const char* expected;
  } cases[] = {
      {"600001", "F881.3(600001)8"}, {"00086", "F881.3(000862)8"}, {"8320", "F8320"},
      {"600001F832", "F832"},        {"ABC/FDE", "ABC"},           {"F8F8", "F8"},
      {"12F8", "12　F8"},            {"ZZ", "Z"},                  {"公开市场操作", "F832"},
      {"董", "F881.3(000862)7"},     {"Q1", "Q1"},                 {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RewriteCategoryCode(Gbk(c.code)), Gbk(c.expected)) << c.code;
}

TEST_F(OldEditionConversion, MagazineDisk) {
  // Article 0 with two pictures (a type-0 record and a table, which the magazine's group does not
  // take, become failed sections); the article of 1970 lies outside disk 2's years.
  EXPECT_EQ(Convert(oldfix::BuildMagazineDisk), (std::vector<int32_t>{3, 1, 1}));
  ASSERT_EQ(reader.GetRecordCount(asArticle), 2);
  ASSERT_EQ(reader.GetRecordCount(asPicture), 2);
  EXPECT_EQ(reader.GetRecordCount(asTable), 0);

  TArticleIndex a;
  TTitleSections titles;
  ASSERT_TRUE(reader.ReadArticleIndex(0, a, titles));
  EXPECT_EQ(a.QiHao, 7);
  EXPECT_EQ(a.TiaoHao, 3);
  EXPECT_EQ(a.ZQiHao, 300);
  EXPECT_EQ(a.RiQi, PackDate(1980, 7, 0));
  EXPECT_EQ(reader.GetListValueName(1, 7), Gbk("第7期"));
  EXPECT_EQ(Names(4, a.BanHao), Gbks({"第5页"}));
  EXPECT_EQ(Names(9, a.LanMu), Gbks({"卷首语"}));
  EXPECT_EQ(Names(16, a.ZuoZhe), Gbks({"作者甲", "作者乙"}));
  EXPECT_EQ(titles[0][0].Text, Gbk("引"));
  EXPECT_EQ(titles[1][0].Text, Gbk("杂志标题"));
  EXPECT_TRUE(titles[2].empty());
  EXPECT_EQ(a.RelatedPictures, (TIntegerList{0, 1}));
  EXPECT_TRUE(a.RelatedTables.empty());
  EXPECT_EQ(a.ZiShu, 8);  // the paragraph and the sub-title; table lines do not count

  TContentSections content;
  ASSERT_TRUE(reader.LoadArticleContent(0, content, nullptr));
  const TSectionList& s = content[0];
  ASSERT_EQ(s.size(), 5u);
  // Closing 28 and number 1: the first full-width glyph (after two half-width ones); closing 27
  // and 1: the first half-width glyph; 27 and 2, equal to the count: two blanks.
  EXPECT_EQ(Text(s[0]), Gbk("正文") + "\x01" "2\x01" "\x01" "0\x01" "  ");
  EXPECT_EQ(s[1].Kind, skSubtitle);
  EXPECT_EQ(s[1].Style, 2);
  EXPECT_EQ(Text(s[1]), Gbk("小题"));
  ASSERT_EQ(s[2].Kind, skTextTable);
  EXPECT_EQ(Cells(s[2]), Gbk("[一行|二行|]"));
  EXPECT_EQ(s[3].Record<TPictureSection>()->PictureNo, 0);
  EXPECT_EQ(s[4].Record<TPictureSection>()->PictureNo, 1);

  ASSERT_TRUE(reader.ReadArticleIndex(1, a, titles));
  EXPECT_EQ(a.RiQi, PackDate(1984, 8, 0));
  EXPECT_EQ(Names(9, a.LanMu), Gbks({"文学"}));
  EXPECT_EQ(titles[1][0].Text, std::string(256, 'b'));  // its length's key is 0xFF
  ASSERT_TRUE(reader.LoadArticleContent(1, content, nullptr));
  ASSERT_EQ(content[0].size(), 2u);
  EXPECT_EQ(Text(content[0][0]), Gbk("第二篇"));
  EXPECT_EQ(content[0][1].Kind, skTextTable);  // a table without lines is still a section

  TPictureIndex picture;
  TTitleSections none;
  ASSERT_TRUE(reader.ReadPictureIndex(0, picture, none, nullptr));
  EXPECT_EQ(picture.FormatCode, 1);
  EXPECT_EQ(picture.Width, 7);
  EXPECT_EQ(picture.Height, 5);
  EXPECT_EQ(FirstDatePath(), Gbks({"1980年", "第07期"}));
  EXPECT_EQ(Found(0, Gbk("第二篇")), (std::vector<int>{1}));
}
