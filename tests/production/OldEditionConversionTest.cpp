// Each old edition's fixture folder converted into a new data group as the add-data job does it,
// then opened, listed and searched with the program's reader, field by field.
#include "production/oldeditions/OldEditionFixtures.h"
#include "production/oldeditions/OldEditionFolders.h"

#include "support/GroupFixtures.h"
#include "support/ReaderOutput.h"

#include "dataaccess/Data2005.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "production/Cobalt2002.h"
#include "production/PrevEdition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

using platform::Gbk;

namespace {

using Texts = std::vector<std::string>;  // UTF-8 in the table, GBK once read

// Fields of a converted record, each checked only when given.
struct ConvertedArticle {
  int n;
  std::optional<int32_t> qiHao = {}, zQiHao = {}, tiaoHao = {};
  std::optional<TPackedDate> riQi = {};
  std::optional<std::string> fenLei = {};
  std::optional<Texts> banHao = {}, zuoZhe = {}, lanMu = {}, guanJC = {}, zhuanTi = {};  // value names
  std::optional<Texts> leadTitle = {}, title = {}, subtitle = {};
  std::optional<TIntegerList> pictures = {}, tables = {};
  std::optional<int32_t> ziShu = {};
};

// One part of an article's content (prologue, body, epilogue), described by Sections().
struct ConvertedContent {
  int article, part;
  std::string sections;
};

struct ConvertedPicture {
  int n;
  std::optional<int> format = {};
  std::optional<int32_t> width = {}, height = {}, seCai = {}, article = {}, tiaoHao = {}, sequence = {};
  std::optional<std::string> data = {};  // the stored bytes
};

struct ConvertedTable {
  int n;
  std::optional<double> width = {}, height = {};
  std::optional<int32_t> sequence = {};
  std::optional<std::string> data = {};
};

struct ConvertedValueName {
  int item;
  int32_t id;
  std::string name;
};

// Articles whose item holds the text, by record number.
struct ConvertedSearch {
  int item;
  std::string text;
  std::vector<int> found;
};

// One old edition's fixture folder and what its converted group holds.
struct EditionCase {
  const char* name;
  void (*build)(const std::string& folder);
  std::vector<int32_t> written;  // the items each article call wrote, in order
  int articles, pictures, tables;
  std::vector<ConvertedArticle> articleRecords = {};
  std::vector<ConvertedContent> contents = {};
  std::vector<ConvertedPicture> pictureRecords = {};
  std::vector<ConvertedTable> tableRecords = {};
  std::vector<ConvertedValueName> valueNames = {};
  Texts firstDatePath = {};  // captions along the date tree's first children
  std::vector<ConvertedSearch> searches = {};
  std::vector<int> halfGlyphs = {}, fullGlyphs = {};  // read back as the fixture's bitmaps
};

Texts Gbks(const Texts& texts) {
  Texts out;
  for (const std::string& t : texts) out.push_back(Gbk(t));
  return out;
}

// The cells of a text table, column by column, rows separated by "|".
std::string Cells(const TTextTableSection& table) {
  std::string out;
  for (const auto& column : table.Columns) {
    out += "[";
    for (const auto& cell : column.Cells) out += (cell.Paragraphs.empty() ? "" : cell.Paragraphs[0].Text) + "|";
    out += "]";
  }
  return out;
}

// Each section as its kind (P paragraph, S sub-title, T text table, I picture, L ruled table), its
// style, then its text, its cells and caption, or the number of its picture or table; "; " between.
std::string Sections(const TSectionList& list) {
  std::string out;
  for (const TSectionItem& item : list) {
    if (!out.empty()) out += "; ";
    const std::string style = std::to_string(int(item.Style));
    if (const auto* paragraph = item.Record<TParagraphSection>()) {
      out += (item.Kind == skSubtitle ? "S" : "P") + style + " " + paragraph->Text;
    } else if (const auto* table = item.Record<TTextTableSection>()) {
      out += "T" + style + " " + Cells(*table);
      if (!table->Caption.Paragraphs.empty()) out += " {" + fixtures::ParagraphTexts(table->Caption.Paragraphs) + "}";
    } else if (const auto* picture = item.Record<TPictureSection>()) {
      out += "I" + style + " #" + std::to_string(picture->PictureNo);
    } else if (const auto* ruled = item.Record<TLineTableSection>()) {
      out += "L" + style + " #" + std::to_string(ruled->TableNo);
    } else {
      out += "K" + std::to_string(int(item.Kind));
    }
  }
  return out;
}

template <typename T, typename U>
void ExpectGiven(const std::optional<T>& expected, const U& actual, const char* field) {
  if (expected) {
    EXPECT_EQ(actual, *expected) << field;
  }
}

void ExpectText(const std::optional<std::string>& expected, const std::string& actual, const char* field) {
  if (expected) {
    EXPECT_EQ(actual, Gbk(*expected)) << field;
  }
}

void ExpectTexts(const std::optional<Texts>& expected, const Texts& actual, const char* field) {
  if (expected) {
    EXPECT_EQ(actual, Gbks(*expected)) << field;
  }
}

Texts TitleTexts(const TParagraphSections& paragraphs) {
  Texts out;
  for (const auto& p : paragraphs) out.push_back(p.Text);
  return out;
}

// The stored bytes of a picture or a table, when given; `read` fetches them.
template <typename Read>
void ExpectStoredData(const std::optional<std::string>& expected, Read read) {
  if (!expected) return;
  TByteList bytes;
  ASSERT_TRUE(read(bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), *expected);
}

template <size_t N>
bool SameGlyph(std::span<const uint8_t> read, const std::array<uint8_t, N>& bitmap) {
  return std::equal(read.begin(), read.end(), bitmap.begin(), bitmap.end());
}

// The old editions: each fixture folder's texts and numbers are given in the comments of its
// builder (production/oldeditions/OldEditionFolders.h).
std::vector<EditionCase> EditionCases() {
  return {
      {.name = "newspaper 1998",
       .build = oldfix::Build1998Edition,
       .written = {3, 1, 1, 1},
       .articles = 3, .pictures = 1, .tables = 1,
       .articleRecords =
           {{.n = 0, .qiHao = 101, .tiaoHao = 5, .riQi = PackDate(1998, 12, 25), .fenLei = "F832",
             .banHao = Texts{"第2、3版中缝"}, .zuoZhe = Texts{"张三", "李四"}, .lanMu = Texts{"要闻"},
             .guanJC = Texts{"金融", "市场"}, .zhuanTi = Texts{"专题甲"},
             .leadTitle = Texts{"引题一"}, .title = Texts{"标题一"}, .subtitle = Texts{},
             .pictures = TIntegerList{0}, .tables = TIntegerList{0},
             // 正文第一段 (10 bytes), 小标题 (6), cells a, b, c (3), the table's cells 表一 and xy (6).
             .ziShu = 13},
            {.n = 1, .tiaoHao = 7, .riQi = PackDate(1998, 12, 26), .banHao = Texts{},
             .title = Texts{std::string(256, 'T')}},
            {.n = 2, .tiaoHao = 0, .banHao = Texts{"第1版"}}},
       // The damaged picture's section is kept but never read back.
       .contents = {{0, 0, "P3 正文第一段; S2 小标题; T0 [a|c|][b|]; I1 #0; L1 #0"}, {0, 1, ""}, {0, 2, ""}},
       .pictureRecords = {{.n = 0, .format = 1, .width = 4, .height = 3, .seCai = 2, .article = 0,
                           .tiaoHao = 5, .data = oldfix::Bitmap(4, 3, false)}},
       .tableRecords = {{.n = 0, .width = 20.0, .height = 4.0,
                         .data = oldfix::StoredTable({Gbk("表一"), "xy"}, 20.0, 4.0)}},
       .valueNames = {{1, 101, "第101期"}, {11, 5, "第5条"}},
       .firstDatePath = {"1998年", "12月", "25日"},
       .searches = {{0, "第一段", {0}}, {0, "第二篇", {1}}, {13, "标题一", {0}}}},

      // Article 0 with three pictures and two tables; the record of 1999 is passed over.
      {.name = "newspaper 2000",
       .build = oldfix::Build2000Edition,
       .written = {6, 1, 1},
       .articles = 2, .pictures = 3, .tables = 2,
       .articleRecords =
           {{.n = 0, .qiHao = 11, .tiaoHao = 5, .riQi = PackDate(2000, 3, 15), .fenLei = "A1",
             .banHao = Texts{"第6、7版中缝"}, .zuoZhe = Texts{"王五"},
             .title = Texts{"标题\x01" "1\x01"},  // the second half-width glyph
             .pictures = TIntegerList{0, 1, 2}, .tables = TIntegerList{0, 1}},
            {.n = 1, .tiaoHao = 10, .banHao = Texts{"第8版"}}},
       .contents = {{0, 0, "P3 段落\x11\x10" "1\x10" "2\x10; I1 #0; I1 #1; L1 #0; L1 #1; I1 #2; S3 子题"},
                    // Old glyph 2 is the first full-width one: after the two half-width ones, number 2.
                    {1, 0, "P3 第二篇\x01" "2\x01"}},
       .pictureRecords = {{.n = 0, .format = 1, .width = 8, .height = 2, .seCai = 0, .sequence = 1,
                           .data = oldfix::Bitmap(8, 2, true)},
                          {.n = 1, .format = 2, .width = 5, .height = 5, .seCai = 1, .sequence = 2},
                          {.n = 2, .format = 1, .width = 3, .height = 3, .seCai = 2, .sequence = 3}},
       .tableRecords = {{.n = 0, .data = oldfix::StoredTable({"lzw", Gbk("表")}, 10.0, 2.0)},
                        {.n = 1, .width = 6.0, .sequence = 2}},
       .searches = {{0, "第二篇", {1}}, {0, "子题", {0}}},
       .halfGlyphs = {1},
       .fullGlyphs = {0}},

      // The first text and the first picture lie at offset 0 of their files; the second text does
      // not start with its mark.
      {.name = "newspaper 2001",
       .build = oldfix::Build2001Edition,
       .written = {3, 1},
       .articles = 1, .pictures = 1, .tables = 1,
       .articleRecords =
           {{.n = 0, .qiHao = 5, .zQiHao = 500, .tiaoHao = 3, .riQi = PackDate(1999, 6, 1), .fenLei = "(A)1",
             .banHao = Texts{"第1版", "第2、3版中缝"}, .zuoZhe = Texts{"赵六"},
             // Column number 2 repeats the name of number 0: the article still gets its own name.
             .lanMu = Texts{"要闻"}, .guanJC = Texts{"政策"}, .zhuanTi = Texts{"专题乙"},
             .leadTitle = Texts{},
             .title = Texts{"标题\x01" "1\x01"},  // old 1: the first full-width glyph
             .subtitle = Texts{"副题"},
             // 正文, 子题, 左段 (12 bytes), cells x, y, z (3), the stored table's t1 (2).
             .ziShu = 9}},
       .contents = {{0, 0, "P3 正文; S2 子题; P2 左段; T0 [x|z|][y|]; I1 #0; L1 #0"}},
       .pictureRecords = {{.n = 0, .data = oldfix::Bitmap(2, 2, false)}},
       .tableRecords = {{.n = 0, .width = 8.0}},
       .valueNames = {{2, 500, "总第500期"}},
       .searches = {{0, "左段", {0}}, {13, "标题", {0}}}},

      // The second text block holds only 3 bytes.
      {.name = "newspaper 2002",
       .build = oldfix::Build2002Edition,
       .written = {2, 1},
       .articles = 1, .pictures = 1, .tables = 0,
       .articleRecords =
           {{.n = 0, .qiHao = 9, .zQiHao = 900, .tiaoHao = 1, .riQi = PackDate(1995, 5, 4),
             .fenLei = "F881.3(600001)8　12　F8",  // category numbers 0, 4, 0: two distinct names
             .banHao = Texts{"第3版"}, .zuoZhe = Texts{"甲", "乙"}, .lanMu = Texts{"经济"},
             .guanJC = Texts{"股市"}, .zhuanTi = Texts{"年报"},
             .leadTitle = Texts{"引"}, .title = Texts{"标题二"}, .subtitle = Texts{},
             .pictures = TIntegerList{0},
             // 导语 4, 小题 4, 普通段落 8, 表题 4, a b c 3, x + a glyph 4, 尾 2: 29 bytes.
             .ziShu = 15}},
       .contents = {{0, 0, "P2 导语"},  // its run ends with its section
                    // The full-width glyph after the one half-width one.
                    {0, 1, "S0 小题; P3 普通段落; T0 [a|c|][b|] {表题}; I1 #0; P1 x\x01" "1\x01"},
                    {0, 2, "P0 尾"}},
       .pictureRecords = {{.n = 0, .format = 2, .width = 6, .height = 4, .seCai = 2}},
       .searches = {{0, "普通段落", {0}}}},

      // Article 0 with two pictures (a type-0 record and a table, which the magazine's group does
      // not take, become failed sections); the article of 1970 lies outside disk 2's years.
      {.name = "magazine disk",
       .build = oldfix::BuildMagazineDisk,
       .written = {3, 1, 1},
       .articles = 2, .pictures = 2, .tables = 0,
       .articleRecords =
           {{.n = 0, .qiHao = 7, .zQiHao = 300, .tiaoHao = 3, .riQi = PackDate(1980, 7, 0),
             .banHao = Texts{"第5页"}, .zuoZhe = Texts{"作者甲", "作者乙"}, .lanMu = Texts{"卷首语"},
             .leadTitle = Texts{"引"}, .title = Texts{"杂志标题"}, .subtitle = Texts{},
             .pictures = TIntegerList{0, 1}, .tables = TIntegerList{},
             .ziShu = 8},  // the paragraph and the sub-title; table lines do not count
            {.n = 1, .riQi = PackDate(1984, 8, 0), .lanMu = Texts{"文学"},
             .title = Texts{std::string(256, 'b')}}},  // its length's key is 0xFF
       // Closing 28 and number 1: the first full-width glyph (after two half-width ones); closing 27
       // and 1: the first half-width glyph; 27 and 2, equal to the count: two blanks.
       .contents = {{0, 0, "P3 正文\x01" "2\x01\x01" "0\x01  ; S2 小题; T0 [一行|二行|]; I1 #0; I1 #1"},
                    // A table without lines is still a section.
                    {1, 0, "P3 第二篇; T0 []"}},
       .pictureRecords = {{.n = 0, .format = 1, .width = 7, .height = 5}},
       .valueNames = {{1, 7, "第7期"}},
       .firstDatePath = {"1980年", "第07期"},
       .searches = {{0, "第二篇", {1}}}},
  };
}

class OldEditionConversion : public ::testing::Test {
protected:
  void SetUp() override { SystemParam.WorkDir = work.Path(); }

  oldfix::TOldEditionsSwitchedOn editions;
  fixtures::TScratchFolder work;
};

// An old edition's folder, detected and converted into a new group as the add-data job does it,
// then opened with the program's reader.
class TConvertedEdition {
public:
  explicit TConvertedEdition(const EditionCase& edition) {
    edition.build(source.Path());
    TPrevDataResult result;
    DetectPrevEdition(source.Path(), result);
    const TUpgraderClass* cls = UpgraderClassFor(result);
    if (result.Year == 0 || !cls) return;
    TGroupProperties properties;
    auto upgrader = cls->Create(result.Year, result.Kinds, &properties, source.Path(), output.Path(),
                                TakeMakerSettings());
    if (!upgrader) return;
    for (int32_t i = 0; i < upgrader->GetItemCount(asArticle); ++i) written.push_back(upgrader->ConvertArticle(i));
    EXPECT_TRUE(upgrader->FinishList());
    for (int kind = 0; kind < ItemKindCount; ++kind) EXPECT_TRUE(upgrader->FinishKind(TArticleState(kind)));
    reader.Open(output.Path());
  }

  Texts Names(int item, const TIntegerList& ids) {
    Texts names;
    for (int32_t id : ids) names.push_back(reader.GetListValueName(item, id));
    return names;
  }

  std::vector<int> Found(int item, const std::string& text) {
    TSearchResults results;
    reader.SearchItemKind(item, asArticle, {TStrSearch{0, text, 0, 0}}, {}, results);
    std::vector<int> found;
    for (size_t n = 0; n < results.size(); ++n)
      if (results[n].Selected) found.push_back(int(n));
    return found;
  }

  // The reader gives the first year as the date tree's head.
  Texts FirstDatePath() {
    Texts path;
    for (TIndexTreeNode* node = reader.GetIndexTree(3); node; node = node->FirstChild) path.push_back(node->Caption);
    return path;
  }

  fixtures::TScratchFolder source, output;
  std::vector<int32_t> written;
  TData2005 reader;
};

void ExpectArticle(TConvertedEdition& edition, const ConvertedArticle& expected) {
  SCOPED_TRACE("article " + std::to_string(expected.n));
  TArticleIndex a;
  TTitleSections titles;
  ASSERT_TRUE(edition.reader.ReadArticleIndex(expected.n, a, titles));
  ExpectGiven(expected.qiHao, a.QiHao, "QiHao");
  ExpectGiven(expected.zQiHao, a.ZQiHao, "ZQiHao");
  ExpectGiven(expected.tiaoHao, a.TiaoHao, "TiaoHao");
  ExpectGiven(expected.riQi, a.RiQi, "RiQi");
  ExpectText(expected.fenLei, a.FenLei, "FenLei");
  ExpectTexts(expected.banHao, edition.Names(4, a.BanHao), "BanHao");
  ExpectTexts(expected.zuoZhe, edition.Names(16, a.ZuoZhe), "ZuoZhe");
  ExpectTexts(expected.lanMu, edition.Names(9, a.LanMu), "LanMu");
  ExpectTexts(expected.guanJC, edition.Names(15, a.GuanJC), "GuanJC");
  ExpectTexts(expected.zhuanTi, edition.Names(8, a.ZhuanTi), "ZhuanTi");
  ExpectTexts(expected.leadTitle, TitleTexts(titles[0]), "lead title");
  ExpectTexts(expected.title, TitleTexts(titles[1]), "title");
  ExpectTexts(expected.subtitle, TitleTexts(titles[2]), "subtitle");
  ExpectGiven(expected.pictures, a.RelatedPictures, "RelatedPictures");
  ExpectGiven(expected.tables, a.RelatedTables, "RelatedTables");
  ExpectGiven(expected.ziShu, a.ZiShu, "ZiShu");
}

void ExpectPicture(TConvertedEdition& edition, const ConvertedPicture& expected) {
  SCOPED_TRACE("picture " + std::to_string(expected.n));
  TPictureIndex picture;
  TTitleSections none;
  ASSERT_TRUE(edition.reader.ReadPictureIndex(expected.n, picture, none, nullptr));
  ExpectGiven(expected.format, int(picture.FormatCode), "FormatCode");
  ExpectGiven(expected.width, picture.Width, "Width");
  ExpectGiven(expected.height, picture.Height, "Height");
  ExpectGiven(expected.seCai, picture.SeCai, "SeCai");
  ExpectGiven(expected.article, picture.RelatedArticle, "RelatedArticle");
  ExpectGiven(expected.tiaoHao, picture.TiaoHao, "TiaoHao");
  ExpectGiven(expected.sequence, picture.Sequence, "Sequence");
  ExpectStoredData(expected.data, [&](TByteList& bytes) { return edition.reader.GetPictureData(expected.n, bytes); });
}

void ExpectTable(TConvertedEdition& edition, const ConvertedTable& expected) {
  SCOPED_TRACE("table " + std::to_string(expected.n));
  TTableIndex table;
  TTitleSections none;
  ASSERT_TRUE(edition.reader.ReadTableIndex(expected.n, table, none, nullptr));
  ExpectGiven(expected.width, table.Width, "Width");
  ExpectGiven(expected.height, table.Height, "Height");
  ExpectGiven(expected.sequence, table.Sequence, "Sequence");
  ExpectStoredData(expected.data, [&](TByteList& bytes) { return edition.reader.GetTableData(expected.n, bytes); });
}

void ExpectConverted(const EditionCase& c) {
  TConvertedEdition edition(c);
  EXPECT_EQ(edition.written, c.written);
  ASSERT_EQ(edition.reader.GetRecordCount(asArticle), c.articles);
  ASSERT_EQ(edition.reader.GetRecordCount(asPicture), c.pictures);
  ASSERT_EQ(edition.reader.GetRecordCount(asTable), c.tables);
  for (const ConvertedArticle& a : c.articleRecords) ExpectArticle(edition, a);
  for (const ConvertedContent& part : c.contents) {
    TContentSections content;
    ASSERT_TRUE(edition.reader.LoadArticleContent(part.article, content, nullptr)) << part.article;
    EXPECT_EQ(Sections(content[size_t(part.part)]), Gbk(part.sections))
        << "article " << part.article << " part " << part.part;
  }
  for (const ConvertedPicture& p : c.pictureRecords) ExpectPicture(edition, p);
  for (const ConvertedTable& t : c.tableRecords) ExpectTable(edition, t);
  for (const ConvertedValueName& v : c.valueNames)
    EXPECT_EQ(edition.reader.GetListValueName(v.item, v.id), Gbk(v.name)) << v.item << "/" << v.id;
  if (!c.firstDatePath.empty()) {
    EXPECT_EQ(edition.FirstDatePath(), Gbks(c.firstDatePath));
  }
  for (const ConvertedSearch& s : c.searches) EXPECT_EQ(edition.Found(s.item, Gbk(s.text)), s.found) << s.item << " " << s.text;
  for (int k : c.halfGlyphs) EXPECT_TRUE(SameGlyph(edition.reader.GetDBCGlyph(k), oldfix::HalfGlyph(k))) << k;
  for (int k : c.fullGlyphs) EXPECT_TRUE(SameGlyph(edition.reader.GetSBCGlyph(k), oldfix::FullGlyph(k))) << k;
}

}  // namespace

TEST_F(OldEditionConversion, EveryEditionField) {
  for (const EditionCase& c : EditionCases()) {
    SCOPED_TRACE(c.name);
    ExpectConverted(c);
  }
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

