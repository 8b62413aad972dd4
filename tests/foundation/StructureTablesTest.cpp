/*
 * Pins the contents of the lookup tables for item kinds, summary items, tags and fixed texts,
 * along with the small functions that read them. Spot checks compare single cells by row number,
 * while loops hold every row to a rule, such as distinct keys or a tag row that exists. Chinese
 * expectations pass through Gbk, because the tables are compared as GBK bytes. SummaryItemTable is
 * writable and shared, so the one test that edits it does so under a TGlobalsGuard and then resets
 * it.
 */
#include "foundation/StructureTables.h"
#include "foundation/WinShell.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

#include "platform/GbkText.h"
#include "support/GlobalsGuard.h"

using platform::Gbk;

namespace {
// One full-width blank is the two bytes A1 A1 in GBK, so this constant is compared as it stands,
// without Gbk().
const std::string kFullWidthBlank = "\xA1\xA1";
}

// A group's data files, named by kind in kind order, each kind's index, content and dictionary
// files taken from their bits of the file mask.
TEST(ItemKindTable, DataFilesAreDescribedByKindAndFile) {
  struct Case { uint16_t mask; const char* text; };
  // Each kind owns three bits: index lowest, then content, then dictionary. 0x0240 sets bits 6 and
  // 9, the index bits of the third and fourth kinds; 0x5000 sets bits 12 and 14, index and
  // dictionary of the fifth. A kind whose index bit is clear is left out altogether, and bit 15
  // belongs to no kind, so 0x8000 gives an empty text.
  const Case cases[] = {
      {0x0001, "文章(索引)"},
      {0x0007, "文章(索引、内容、检索)"},
      {0x0006, ""},  // content and dictionary without their index
      {0x0038, "图片(索引、内容、检索)"},
      {0x0240, "表格(索引)、广告(索引)"},
      {0x5000, "版图(索引、检索)"},
      {0x8000, ""},
      {0x7FFF, "文章(索引、内容、检索)、图片(索引、内容、检索)、表格(索引、内容、检索)、广告(索引、内容、检索)、"
               "版图(索引、内容、检索)"},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeDataFiles(c.mask), Gbk(c.text)) << std::hex << c.mask;
}

TEST(ItemKindTable, ThumbnailsFoldersAndMeasures) {
  EXPECT_EQ(ItemKindTable[asPicture].HasThumbnail, 1);
  EXPECT_EQ(ItemKindTable[asAdvert].HasThumbnail, 0);
  EXPECT_EQ(ItemKindTable[asFormat].EnglishName, "Format");
  EXPECT_EQ(ItemKindTable[asTable].Measure, Gbk("个"));
  // Page images are the fifth kind, so their bit is 1 << 4. The ItemKinds masks of the summary
  // items are built from these bits.
  EXPECT_EQ(KindBit(asFormat), 0x10);
}

TEST(SummaryItemTable, SpotValues) {
  // Rows are addressed by plain number here, so inserting or moving a row in the table shifts
  // every expectation after it.
  EXPECT_EQ(SummaryItemTable[0].Name, Gbk("正文"));
  EXPECT_EQ(SummaryItemTable[0].Captions[asPicture], Gbk("说明"));
  EXPECT_EQ(SummaryItemTable[0].TagRow, 33);
  EXPECT_EQ(SummaryItemTable[3].FieldNumber, 15);
  EXPECT_EQ(SummaryItemTable[3].ColumnWidth, 88);
  EXPECT_EQ(SummaryItemTable[10].ItemType, sitCodedTree);
  EXPECT_EQ(SummaryItemTable[13].ColumnWidth, 240);
  EXPECT_EQ(SummaryItemTable[22].Captions[asArticle], Gbk("发布日期"));
  EXPECT_EQ(SummaryItemTable[28].Captions[asAdvert], Gbk("分类"));
  EXPECT_EQ(SummaryItemTable[28].TagRow, 27);
  EXPECT_EQ(SummaryItemTable[32].TagRow, NoTagRow);
  // 0 stands for a row without a field number, and several rows may share it; the uniqueness test
  // further down skips it for that reason.
  EXPECT_EQ(SummaryItemTable[33].FieldNumber, 0);
  EXPECT_EQ(SummaryItemTable[33].ItemType, sitMeasure);
  EXPECT_EQ(SummaryItemTable[36].Key, "Custom");
}

// 专刊 and 编辑 both point at tag row 14 (文章专题), 专题 at row 15 (文章专刊).
TEST(SummaryItemTable, RowsSixToEightPointAtTheirTagRows) {
  EXPECT_EQ(SummaryItemTable[6].TagRow, 14);
  EXPECT_EQ(SummaryItemTable[7].TagRow, 14);
  EXPECT_EQ(SummaryItemTable[8].TagRow, 15);
}

TEST(SummaryItemTable, TwoRowsNamedOrderNumberWithDifferentKeys) {
  EXPECT_EQ(SummaryItemTable[35].Name, Gbk("序号"));
  // The display name does not identify a row, since two rows share this one. Only the key tells
  // them apart.
  EXPECT_EQ(SummaryItemTable[38].Name, Gbk("序号"));
  EXPECT_EQ(SummaryItemTable[35].Key, "Order");
  EXPECT_EQ(SummaryItemTable[38].Key, "Other");
}

TEST(SummaryItemTable, KeysAndFieldNumbersAreDistinct) {
  std::set<std::string> keys;
  std::set<int> fields;
  for (const TGaiYaoItemProperty& row : SummaryItemTable) {
    // insert() reports false in second when the value is already in the set, so a duplicate key
    // fails here and is printed.
    EXPECT_TRUE(keys.insert(row.Key).second) << row.Key;
    if (row.FieldNumber != 0) {
      EXPECT_TRUE(fields.insert(row.FieldNumber).second) << row.Key;
    }
    EXPECT_TRUE(row.TagRow < TagCount || row.TagRow == NoTagRow) << row.Key;
    // Clearing the bits of the known kinds must leave nothing, so a stray bit for a kind that does
    // not exist fails.
    EXPECT_EQ(row.ItemKinds & ~AllItemKinds, 0) << row.Key;
    EXPECT_LE(row.ItemType, sitText) << row.Key;
  }
}

// Code names an item by its row's key: a name that drifted from its row would read another item.
TEST(SummaryItemTable, NamedRowsCarryTheirKeys) {
  struct NamedRow { TGaiYaoItem row; const char* key; };
  // The names stand in row order, from gyZhengWen at row 0 to gyOther at row 38.
  const NamedRow rows[] = {
      {gyZhengWen, "ZhengWen"}, {gyQiHao, "QiHao"},     {gyZQiHao, "ZQiHao"},     {gyRiQi, "RiQi"},
      {gyBanHao, "BanHao"},     {gyBanMing, "BanMing"}, {gyZhuanKan, "ZhuanKan"}, {gyBianJi, "BianJi"},
      {gyZhuanTi, "ZhuanTi"},   {gyLanMu, "LanMu"},     {gyFenLei, "FenLei"},     {gyTiaoHao, "TiaoHao"},
      {gyYinTi, "YinTi"},       {gyBiaoTi, "BiaoTi"},   {gyFuTi, "FuTi"},         {gyGuanJC, "GuanJC"},
      {gyZuoZhe, "ZuoZhe"},     {gyLaiYuan, "LaiYuan"}, {gyTiCai, "TiCai"},       {gyRenWu, "RenWu"},
      {gyJiGou, "JiGou"},       {gyDiQu, "DiQu"},       {gyFaBu, "FaBu"},         {gyShiShi, "ShiShi"},
      {gyDaXiao, "DaXiao"},     {gySeCai, "SeCai"},     {gyDanWei, "DanWei"},     {gyChanPin, "ChanPin"},
      {gyGGFenLei, "GGFenLei"}, {gyPinPai, "PinPai"},   {gyLeiXing, "LeiXing"},   {gyMianJi, "MianJi"},
      {gyZiShu, "ZiShu"},       {gyPiPei, "PiPei"},     {gyGuanLian, "GuanLian"}, {gyOrder, "Order"},
      {gyCustom, "Custom"},     {gyNotes, "Notes"},     {gyOther, "Other"},
  };
  // The sizes must agree before the keys are compared: a row added to the table without a name
  // here stops the test.
  ASSERT_EQ(std::size(rows), SummaryItemTable.size());
  for (const NamedRow& named : rows) EXPECT_EQ(SummaryItemTable[named.row].Key, named.key) << named.key;
}

TEST(SummaryItemTable, SeparatorIsFullWidthBlankOrNone) {
  EXPECT_EQ(SummaryItemTable[4].Separator, kFullWidthBlank);
  EXPECT_EQ(SummaryItemTable[37].Separator, kFullWidthBlank);
  EXPECT_EQ(SummaryItemTable[1].Separator, "");
  EXPECT_EQ(SummaryItemTable[38].Separator, "");
  for (const TGaiYaoItemProperty& row : SummaryItemTable)
    EXPECT_TRUE(row.Separator.empty() || row.Separator == kFullWidthBlank) << row.Key;
}

TEST(SummaryItemTable, KindsThatCarryAnItem) {
  struct Case { int row; TArticleState kind; bool shown; };
  // Whether an item is shown follows the row's ItemKinds, not whether it has a caption.
  const Case cases[] = {
      {18, asArticle, true},  {18, asPicture, false}, {18, asAdvert, false},
      {24, asArticle, false}, {24, asPicture, true},  {24, asTable, true},
      {24, asAdvert, true},   {24, asFormat, false},  {26, asAdvert, true},
      {26, asArticle, false}, {31, asAdvert, true},   {31, asFormat, false},
      // 专刊 has a caption for adverts, but adverts do not carry it.
      {6, asAdvert, false},   {6, asFormat, true},    {38, asFormat, true},
      {35, asArticle, false}, {35, asTable, true},
  };
  for (const Case& c : cases) EXPECT_EQ(SummaryItemShown(c.row, c.kind), c.shown) << c.row << "/" << int(c.kind);
  // Rows 26 to 31 belong to adverts alone, so the mask must equal that single bit and not merely
  // contain it.
  for (int row = 26; row <= 31; ++row) EXPECT_EQ(SummaryItemTable[row].ItemKinds, KindBit(asAdvert)) << row;
  // A caption may be empty for one kind and filled for another in the same row.
  EXPECT_EQ(SummaryItemCaption(25, asTable), "");
  EXPECT_EQ(SummaryItemCaption(25, asFormat), Gbk("色彩"));
}

TEST(SummaryItemTable, LeadTitleAndSubtitleAreOfferedByNoSearchSurface) {
  // Both rows are shown for articles and yet offered nowhere, so being shown is not enough to be
  // offered. Every kind is tried with all three surfaces, 15 combinations a row.
  for (int row : {12, 14}) {
    EXPECT_TRUE(SummaryItemShown(row, asArticle)) << row;
    for (int kind = 0; kind < ItemKindCount; ++kind)
      for (TSearchSurface surface : {ssSearchPanel, ssSearchForm, ssAdvancedSearch})
        EXPECT_FALSE(SummaryItemOffered(row, TArticleState(kind), surface)) << row << "/" << kind;
  }
  EXPECT_TRUE(SummaryItemOffered(13, asArticle, ssSearchForm));
  EXPECT_FALSE(SummaryItemOffered(13, asFormat, ssSearchForm));  // no caption for page images
  EXPECT_TRUE(SummaryItemOffered(8, asTable, ssAdvancedSearch));
  EXPECT_FALSE(SummaryItemOffered(8, asAdvert, ssAdvancedSearch));
}

TEST(SummaryItemTable, ResetPutsBackTheBuiltInValues) {
  // The edits below change a table that the other tests read, so the guard is set up before the
  // first of them.
  TGlobalsGuard globals;
  SummaryItemTable[5].Captions[asArticle] = Gbk("版面");
  SummaryItemTable[5].ColumnWidth = 120;
  // Leaves only the article bit, so the reset has to bring back the other four.
  SummaryItemTable[5].ItemKinds &= 0x01;
  ResetSummaryItemTable();
  EXPECT_EQ(SummaryItemTable[5].Captions[asArticle], Gbk("版名"));
  EXPECT_EQ(SummaryItemTable[5].ColumnWidth, 80);
  EXPECT_EQ(SummaryItemTable[5].ItemKinds, AllItemKinds);
}

TEST(TagTable, EightyTwoDistinctTagsOfTheOneForm) {
  std::set<std::string> opens, closes;
  for (int row = 0; row < TagCount; ++row) {
    const TMarkItemInfo& tag = TagTable[row];
    // Opening and closing tags are kept in separate sets, each of which must be free of
    // duplicates.
    EXPECT_TRUE(opens.insert(tag.OpenTag).second) << row;
    EXPECT_TRUE(closes.insert(tag.CloseTag).second) << row;
    // 〖 XX / two GBK characters 〗 and 〖 - XX / ... 〗
    ASSERT_EQ(tag.OpenTag.size(), 2u + 2 + 1 + 4 + 2) << row;
    // The size check above guarantees 11 bytes, so the offsets used here exist. In 〖RQ/日期〗 bytes
    // 0-1 are the bracket, 2-3 the code, 4 the slash, 5-8 the name and 9-10 the closing bracket.
    EXPECT_EQ(tag.OpenTag.substr(0, 2), Gbk("〖")) << row;
    EXPECT_EQ(tag.OpenTag[4], '/') << row;
    // The closing tag is the opening one with a hyphen after the bracket: 〖RQ/日期〗 gives 〖-RQ/日期〗.
    EXPECT_EQ(tag.CloseTag, Gbk("〖-") + tag.OpenTag.substr(2)) << row;
  }
  EXPECT_EQ(TagTable[0].OpenTag, Gbk("〖RQ/日期〗"));
  EXPECT_EQ(TagTable[0].Name, Gbk("刊登日期"));
  EXPECT_EQ(TagTable[81].CloseTag, Gbk("〖-KG/空格〗"));
  // The same two-letter code with different short names.
  EXPECT_EQ(TagTable[9].OpenTag, Gbk("〖BJ/编辑〗"));
  // The two-letter code alone does not identify a tag; rows 9 and 68 differ only in the name after
  // the slash.
  EXPECT_EQ(TagTable[68].OpenTag, Gbk("〖BJ/边界〗"));
}

TEST(TagTable, ClassesCoverTheirRangesAndRow81LiesOutside) {
  ASSERT_EQ(TagClassTable.size(), 4u);
  // Stops before class 3, whose range of 255 to 255 lies beyond the 82 rows of TagTable and must
  // not be used as an index.
  for (int tagClass = 0; tagClass < 3; ++tagClass)
    for (int row = TagClassTable[tagClass].FirstRow; row <= TagClassTable[tagClass].LastRow; ++row)
      EXPECT_EQ(TagTable[row].TagClass, tagClass) << row;
  // The ranges follow one another without gap or overlap.
  EXPECT_EQ(TagClassTable[0].LastRow + 1, TagClassTable[1].FirstRow);
  EXPECT_EQ(TagClassTable[1].LastRow + 1, TagClassTable[2].FirstRow);
  EXPECT_EQ(TagClassTable[2].LastRow, 80);
  // Row 81 carries class 2 although that class's range ends at 80, so a walk over the range does
  // not reach it.
  EXPECT_EQ(TagTable[81].TagClass, 2);
  EXPECT_EQ(TagClassTable[3].Name, Gbk("自定义项"));
  EXPECT_EQ(TagClassTable[3].FirstRow, 255);
  EXPECT_EQ(TagClassTable[3].LastRow, 255);
}

TEST(FixedTexts, SectionsStatusesChecksAndAnswers) {
  EXPECT_EQ(SectionGroupTable[0].Name, Gbk("序言"));
  EXPECT_EQ(SectionGroupTable[2].EnglishName, "Postscript");
  EXPECT_EQ(SectionGroupTable[1].FeatureBit, 24);
  EXPECT_EQ(ThreadStatusTexts[2], Gbk("被终止"));
  EXPECT_EQ(GroupCheckTexts[0], "");
  EXPECT_EQ(GroupCheckTexts[6], Gbk("本系统正在使用"));
  // The bool serves as the index, so the text for true has to stand at position 1.
  EXPECT_EQ(YesNoTexts[true], Gbk("是"));
  EXPECT_EQ(CompareResultTexts[1], Gbk("等于"));
}
