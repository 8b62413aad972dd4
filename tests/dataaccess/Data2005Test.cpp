// The 2005 reader against golden groups built byte by byte (tests/support/Group2005Fixture).
#include "dataaccess/Data2005.h"
#include "foundation/StructureSettings.h"
#include "dataaccess/DataInfo.h"
#include "platform/GbkText.h"

#include "support/DataGlobalsGuard.h"
#include "support/Group2005Fixture.h"
#include "support/ReaderOutput.h"

#include <gtest/gtest.h>

#include <QFile>

#include <fstream>
#include <thread>

using platform::Gbk;
using namespace fixtures;

namespace {

// A golden group of one minor version in a scratch folder, opened by a 2005 reader.
class GoldenGroup : public testing::TestWithParam<int> {
 protected:
  // Open comes last because it needs the group's files in place. The work folder is set before a
  // test loads content, since that can write a region's file there.
  void SetUp() override {
    GoldenGroup2005(Minor()).WriteTo(folder_);
    SystemParam.WorkDir = work_.Path();
    reader_.Open(folder_.Path());
  }
  int Minor() const { return GetParam(); }

  // Members are destroyed in reverse order: the reader goes first, while both folders still stand,
  // and the globals guard last.
  TGlobalsGuard globals_;
  TScratchFolder folder_;
  TScratchFolder work_;
  TData2005 reader_;
};

// Minor 13 stores the fields that came in with versions 6 to 13 and minor 5 does not, so the same
// tests see both sides of those conditions. Conditions such as Minor() >= 3 hold for both values.
INSTANTIATE_TEST_SUITE_P(Minor, GoldenGroup, testing::Values(13, 5),
                         [](const testing::TestParamInfo<int>& info) {
                           // Test names may hold only letters, digits and underscores.
                           return "Minor" + std::to_string(info.param);
                         });

}  // namespace

TEST_P(GoldenGroup, ListFileSettings) {
  const TDataFileHeader& header = reader_.GetGroupHeader();
  EXPECT_EQ(header.FormatYear, 2005);
  EXPECT_EQ(header.MinorVersion, Minor());
  EXPECT_EQ(header.GroupId, kGoldenGroupId);

  EXPECT_EQ(reader_.HalfGlyphs.size(), 2u);
  EXPECT_EQ(reader_.FullGlyphs.size(), 1u);
  // GetDBCGlyph serves the half-width glyphs of 16 bytes and GetSBCGlyph the full-width ones of
  // 32. Numbers run from 0, so with two half-width glyphs 1 is the last; a number past the end
  // gives an empty glyph.
  EXPECT_EQ(std::string(reader_.GetDBCGlyph(1).begin(), reader_.GetDBCGlyph(1).end()),
            std::string(16, '\x22'));
  EXPECT_TRUE(reader_.GetDBCGlyph(2).empty());  // the half-width count itself is out of range
  EXPECT_EQ(reader_.GetSBCGlyph(0).size(), 32u);
  EXPECT_TRUE(reader_.GetSBCGlyph(1).empty());

  EXPECT_EQ(reader_.GetPrefixMark('A'), Gbk("增"));
  EXPECT_EQ(reader_.GetPrefixMark('B'), "");
  if (Minor() == 13) {
    EXPECT_EQ(reader_.NumberKeyWidth, 3);
    EXPECT_EQ(reader_.PageUnit, Gbk("面"));
  } else {  // a settings line of prefix marks only keeps every default
    EXPECT_EQ(reader_.NumberKeyWidth, 2);
    EXPECT_EQ(reader_.PageUnit, Gbk("版"));
  }
  EXPECT_EQ(reader_.YearFormat, Gbk("%4d年"));
  EXPECT_EQ(reader_.DayFormat, Gbk("%2d日"));
  EXPECT_EQ(reader_.YearKeyWidth, 4);
  EXPECT_EQ(reader_.MonthKeyWidth, 2);

  // Tag bytes: the group's own bold byte, and rows the minor version does not store stay 0.
  EXPECT_EQ(reader_.TagCodes[66], 0x05);
  EXPECT_EQ(reader_.TagCodes[79], 0x1A);  // the 71st byte of a minor-5 group
  // Row 80 is stored from minor 9 on. Reading it from a minor-5 group would take a byte that
  // belongs to something else.
  EXPECT_EQ(reader_.TagCodes[80], Minor() >= 9 ? 0x1B : 0);
  EXPECT_EQ(reader_.TagCodes[67], 0x04);

  ASSERT_EQ(reader_.MarkItems.size(), 1u);
  EXPECT_EQ(reader_.MarkItems[0].Name, Gbk("批注"));
  EXPECT_EQ(reader_.MarkItems[0].Code, 'Z');
  EXPECT_EQ(reader_.MarkItems[0].OpenTag, Gbk("〖PZ/批注〗"));
  EXPECT_EQ(reader_.MarkItems[0].CloseTag, Gbk("〖-PZ/批注〗"));
  EXPECT_EQ(reader_.MarkItems[0].Extra, Gbk("甲,乙"));
}

TEST_P(GoldenGroup, RecordCountsAndDeletedItems) {
  // Indexed by the value of TArticleState: two articles and one record of each other kind.
  const int32_t expected[] = {2, 1, 1, 1, 1};
  for (int kind = 0; kind < ItemKindCount; ++kind)
    EXPECT_EQ(reader_.GetRecordCount(TArticleState(kind)), expected[kind]) << kind;
  // Article 1 is listed as deleted and still counted above, and ArticleRecord reads it: the list
  // marks a record but does not remove or renumber it.
  ASSERT_EQ(reader_.DeletedItems[asArticle].size(), 1u);
  EXPECT_EQ(reader_.DeletedItems[asArticle][0].ItemNumber, 1);
  EXPECT_EQ(reader_.DeletedItems[asArticle][0].Flag, -1);
}

TEST_P(GoldenGroup, ArticleRecord) {
  TArticleIndex a;
  TTitleSections titles;
  ASSERT_TRUE(reader_.ReadArticleIndex(0, a, titles));
  // A field the minor version does not store has to come out empty or 0. The stored fields carry
  // no names, only their order, so one wrong version condition would also shift the fields behind
  // it.
  const int m = Minor();
  EXPECT_EQ(a.RiQi, PackDate(2005, 3, 5));
  EXPECT_EQ(a.TiaoHao, 1);
  EXPECT_EQ(a.QiHao, 12);
  EXPECT_EQ(a.ZQiHao, 345);
  EXPECT_EQ(a.ZiShu, 120);
  EXPECT_EQ(a.RelatedAdvert, 0);
  EXPECT_EQ(a.FenLei, Gbk("A01 政治"));
  EXPECT_EQ(a.DiQu, m >= 6 ? Gbk("北京") : "");
  EXPECT_EQ(a.FaBu, m >= 12 ? PackDate(2005, 3, 1) : 0);
  EXPECT_EQ(a.ShiShi, m >= 12 ? PackDate(2005, 4, 1) : 0);
  EXPECT_EQ(a.BanHao, TIntegerList{1});
  EXPECT_EQ(a.ZuoZhe, TIntegerList{0});
  EXPECT_EQ(a.LanMu, TIntegerList{2});
  EXPECT_EQ(a.BanMing, TIntegerList{0});
  EXPECT_TRUE(a.ZhuanTi.empty());
  EXPECT_EQ(a.ZhuanKan, TIntegerList{3});
  EXPECT_EQ(a.TiCai, m >= 3 ? TIntegerList{0} : TIntegerList{});
  EXPECT_EQ(a.RenWu, m >= 3 ? TIntegerList{1} : TIntegerList{});
  EXPECT_EQ(a.JiGou, m >= 3 ? TIntegerList{2} : TIntegerList{});
  EXPECT_EQ(a.BianJi, m >= 11 ? TIntegerList{0} : TIntegerList{});
  EXPECT_EQ(a.LaiYuan, m >= 11 ? TIntegerList{1} : TIntegerList{});
  EXPECT_EQ(a.GuanJC, (TIntegerList{0, 1}));
  EXPECT_EQ(a.RelatedTables, TIntegerList{0});
  EXPECT_EQ(a.RelatedFormats, TIntegerList{0});
  EXPECT_EQ(a.RelatedPictures, TIntegerList{0});

  EXPECT_EQ(ParagraphTexts(titles[0]), Gbk("引题"));
  ASSERT_EQ(titles[1].size(), 1u);
  // The bold mark stands on both sides of the text: it switches bold on and then off again.
  EXPECT_EQ(titles[1][0].Text, "\x02" + Gbk("标题") + "\x02");  // the group's bold byte mapped
  EXPECT_FLOAT_EQ(titles[1][0].Width, 9.5f);  // sizes as stored
  EXPECT_FLOAT_EQ(titles[1][0].Height, 1.25f);
  EXPECT_TRUE(titles[2].empty());

  // The second article lies in volume 1.
  ASSERT_TRUE(reader_.ReadArticleIndex(1, a, titles));
  // `a` and `titles` still held the first article before this read, so the checks also show that a
  // read replaces old values: RelatedAdvert goes from 0 to -1.
  EXPECT_EQ(a.RiQi, PackDate(2005, 3, 6));
  EXPECT_EQ(ParagraphTexts(titles[1]), Gbk("次条"));
  EXPECT_EQ(a.RelatedAdvert, -1);
}

TEST_P(GoldenGroup, ArticleContentHoldsEverySectionKind) {
  TContentSections sections;
  TIndexTreeNode* catalogue = nullptr;
  ASSERT_TRUE(reader_.LoadArticleContent(0, sections, &catalogue));
  EXPECT_EQ(SectionKinds(sections[0]), "0");
  // Dropped: blank lines without lines, a kind without data, a picture the group lacks.
  EXPECT_EQ(SectionKinds(sections[1]), Minor() >= 13 ? "0,1,2,3,4,5,5,5,6,8" : "0,1,2,3,4,5,5,5,6");
  EXPECT_TRUE(sections[2].empty());
  // The positions used below follow from the kinds just checked: body[3] is the picture, body[5]
  // to body[7] are the headings, body[8] the blank lines and, in minor 13 only, body[9] the
  // region.
  const TSectionList& body = sections[1];

  const auto* marked = body[0].Record<TParagraphSection>();
  ASSERT_NE(marked, nullptr);
  EXPECT_EQ(body[0].Style, 2);
  // The literals are split because a hex escape takes in the hex digits that follow: "\x100" would
  // be one escape and not \x10 and the digit 0. The marks enclose, in order, the link text 见 with
  // its link number 0, glyph 0, button 0 and the bold 重.
  EXPECT_EQ(marked->Text, "\x03\x10" + Gbk("见") + "\x10" "0\x10\x01" "0\x01\x04" "0\x04\x02" +
                              Gbk("重") + "\x02");
  EXPECT_FLOAT_EQ(marked->Width, 9.5f);
  EXPECT_EQ(body[1].Style, 3);
  EXPECT_EQ(body[1].Record<TParagraphSection>()->Text, Gbk("小标题"));

  const auto* table = body[2].Record<TTextTableSection>();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->Caption.Attribute, 7);
  EXPECT_EQ(ParagraphTexts(table->Caption.Paragraphs), Gbk("表题"));
  EXPECT_EQ(table->ColumnCount, 2);
  EXPECT_EQ(table->RowCount, 1);
  // Cells are held by column: with two columns and one row, the second cell of the row is
  // Columns[1].Cells[0].
  ASSERT_EQ(table->Columns.size(), 2u);
  EXPECT_FLOAT_EQ(table->Columns[0].Width, 6.0f);
  EXPECT_FLOAT_EQ(table->Columns[1].Width, 8.0f);
  EXPECT_EQ(table->Columns[1].Cells[0].Attribute, 2);
  EXPECT_EQ(ParagraphTexts(table->Columns[1].Cells[0].Paragraphs), Gbk("乙"));

  const auto* picture = body[3].Record<TPictureSection>();
  ASSERT_NE(picture, nullptr);
  // A record number within the group. The stored size agrees with the picture's own record, 4 by
  // 3, as read in PictureRecordAndBlocks.
  EXPECT_EQ(picture->PictureNo, 0);
  EXPECT_EQ(picture->StoredWidth, 4);
  EXPECT_EQ(picture->StoredHeight, 3);
  // The caption's paragraph; the caption's picture of itself is not followed.
  EXPECT_EQ(SectionKinds(picture->Caption), "0");

  const auto* ruled = body[4].Record<TLineTableSection>();
  ASSERT_NE(ruled, nullptr);
  EXPECT_EQ(ruled->TableNo, 0);
  EXPECT_DOUBLE_EQ(ruled->TableWidth, 12.0);
  EXPECT_DOUBLE_EQ(ruled->TableHeight, 7.0);
  EXPECT_FLOAT_EQ(ruled->Scale, 9.0f);
  ASSERT_EQ(ruled->Cells.size(), 1u);
  EXPECT_EQ(ruled->Cells[0].Record<TParagraphSection>()->Text, Gbk("表格说明"));

  EXPECT_EQ(body[5].Record<TCatalogSection>()->Paragraph.Text, Gbk("第一章"));
  EXPECT_EQ(body[5].Record<TCatalogSection>()->Top, -1);
  EXPECT_EQ(body[8].BlankLines(), 2);

  // Headings: style 2, 3, 2 give a root, its child and the root's sibling.
  ASSERT_NE(catalogue, nullptr);
  EXPECT_EQ(catalogue->Caption, Gbk("第一章"));
  // Levels count from 0 at the root, while the root heading's style is 2 and its child's is 3.
  EXPECT_EQ(catalogue->Level, 0);
  EXPECT_EQ(catalogue->Kind, 5);
  ASSERT_NE(catalogue->FirstChild, nullptr);
  EXPECT_EQ(catalogue->FirstChild->Caption, Gbk("第一节"));
  EXPECT_EQ(catalogue->FirstChild->Level, 1);
  ASSERT_NE(catalogue->Next, nullptr);
  EXPECT_EQ(catalogue->Next->Caption, Gbk("第二章"));
  EXPECT_EQ(catalogue->Next->Parent, nullptr);
  // The catalogue belongs to the caller, unlike the trees of GetIndexTree, which the reader keeps.
  FreeTreeNodes(catalogue);

  if (Minor() >= 13) {
    const auto* region = body[9].Record<TFormatSection>();
    ASSERT_NE(region, nullptr);
    // The stored name is cut to its last part before it joins the work folder.
    EXPECT_EQ(region->FileName, "1234ABCD3.pdf");
    EXPECT_EQ(region->Extension, ".pdf");
    EXPECT_EQ(region->Region, (std::array<int32_t, 4>{10, 20, 30, 40}));
    EXPECT_EQ(ParagraphTexts(region->Paragraphs), Gbk("第一行") + "|" + Gbk("第二行"));
    EXPECT_FLOAT_EQ(region->Paragraphs[0].Width, 6.0f);
    EXPECT_EQ(SectionKinds(region->Sections), "0");
    // Loading the content has already written the file. The check comes before the sections are
    // cleared, since freeing a region deletes its work file.
    EXPECT_EQ(work_.Read("1234ABCD3.pdf"), "REGION-FILE");
  }
  for (auto& list : sections) ClearSectionList(list);
}

TEST(Data2005, RegionFileAlreadyInTheWorkFolderIsKept) {
  TGlobalsGuard globals;
  TScratchFolder folder, work;
  GoldenGroup2005(13).WriteTo(folder);
  SystemParam.WorkDir = work.Path();
  work.Write("1234ABCD3.pdf", "OLD");
  TData2005 reader;
  reader.Open(folder.Path());
  TContentSections sections;
  // A null catalogue pointer asks for no heading tree; the sections are read all the same.
  ASSERT_TRUE(reader.LoadArticleContent(0, sections, nullptr));
  EXPECT_EQ(work.Read("1234ABCD3.pdf"), "OLD");
  // Freeing the region deletes its work file.
  ClearSectionList(sections[1]);
  // It goes even though it was there before the load: deletion follows the region's file name and
  // not who wrote the file.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(work.Path() + "1234ABCD3.pdf")));
}

TEST_P(GoldenGroup, PictureRecordAndBlocks) {
  TPictureIndex p;
  TTitleSections titles;
  TSectionList caption;
  // The caption is read because a list is passed for it; with a null pointer it is skipped, as
  // PictureWithoutCaptionListSkipsTheCaption shows. The caller clears the list.
  ASSERT_TRUE(reader_.ReadPictureIndex(0, p, titles, &caption));
  const int m = Minor();
  EXPECT_EQ(p.RiQi, PackDate(2005, 3, 5));
  EXPECT_EQ(p.FormatCode, 1);
  EXPECT_EQ(p.TiaoHao, 1);
  EXPECT_EQ(p.Sequence, 1);
  EXPECT_EQ(p.Width, 4);
  EXPECT_EQ(p.Height, 3);
  EXPECT_EQ(p.SeCai, -1);
  EXPECT_EQ(p.QiHao, 12);
  EXPECT_EQ(p.ZQiHao, 345);
  EXPECT_EQ(p.RelatedAdvert, -1);
  EXPECT_EQ(p.RelatedArticle, 0);
  // Two plain numbers, handed out as stored.
  EXPECT_EQ(p.Further, (std::array<int32_t, 2>{7, 8}));
  EXPECT_EQ(p.DiQu, m >= 6 ? Gbk("上海") : "");
  EXPECT_EQ(p.BanHao, TIntegerList{1});
  EXPECT_EQ(p.BanMing, TIntegerList{0});
  EXPECT_EQ(p.RelatedFormats, TIntegerList{0});
  EXPECT_EQ(p.ZuoZhe, TIntegerList{1});
  EXPECT_EQ(p.RenWu, m >= 3 ? TIntegerList{1} : TIntegerList{});
  EXPECT_EQ(ParagraphTexts(titles[1]), Gbk("图题"));
  EXPECT_EQ(SectionKinds(caption), "0");
  ClearSectionList(caption);

  QImage image;
  ASSERT_TRUE(reader_.GetPictureImage(0, image));
  EXPECT_EQ(image.size(), QSize(4, 3));
  ASSERT_TRUE(reader_.GetThumbnail(asPicture, 0, image));
  EXPECT_EQ(image.size(), QSize(2, 2));
  TByteList bytes;
  ASSERT_TRUE(reader_.GetPictureData(0, bytes));
  // GetPictureData gives the bytes of the stored image file and not decoded pixels: BM is how a
  // BMP file begins.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), "BM");
  EXPECT_FALSE(reader_.GetThumbnail(asArticle, 0, image));
  // A refused call clears the image, which still held the picture's thumbnail from the call
  // before.
  EXPECT_TRUE(image.isNull());
}

TEST_P(GoldenGroup, TableRecordAndBlocks) {
  TTableIndex t;
  TTitleSections titles;
  TSectionList caption;
  ASSERT_TRUE(reader_.ReadTableIndex(0, t, titles, &caption));
  EXPECT_DOUBLE_EQ(t.Width, 12.0);
  EXPECT_DOUBLE_EQ(t.Height, 7.0);
  EXPECT_EQ(t.ThumbnailFormat, 2);
  EXPECT_EQ(t.ZiShu, 30);
  EXPECT_EQ(t.RelatedArticle, 0);
  EXPECT_EQ(t.RelatedAdvert, -1);
  EXPECT_EQ(t.Further, (std::array<int32_t, 2>{9, 10}));
  EXPECT_EQ(t.FenLei, Gbk("B02 经济"));
  // Day 0 is kept as it is: the date names a year and a month without a day.
  EXPECT_EQ(t.FaBu, Minor() >= 12 ? PackDate(2005, 1, 0) : 0);
  EXPECT_EQ(t.LanMu, TIntegerList{4});
  EXPECT_EQ(t.RelatedPictures, TIntegerList{0});
  EXPECT_TRUE(t.RelatedTables.empty());
  EXPECT_EQ(t.JiGou, Minor() >= 3 ? TIntegerList{2} : TIntegerList{});
  EXPECT_EQ(ParagraphTexts(titles[1]), Gbk("表名"));
  EXPECT_EQ(SectionKinds(caption), "0");
  ClearSectionList(caption);

  TByteList data;
  ASSERT_TRUE(reader_.GetTableData(0, data));
  // 27 bytes with TABLE-DATA as the last 10, so the 17 bytes before it are handed out too and a
  // caller has to expect them.
  EXPECT_EQ(data.size(), 27u);
  EXPECT_EQ(std::string(data.end() - 10, data.end()), "TABLE-DATA");
  QImage thumbnail;
  ASSERT_TRUE(reader_.GetThumbnail(asTable, 0, thumbnail));
  EXPECT_EQ(thumbnail.size(), QSize(4, 4));
}

TEST_P(GoldenGroup, AdvertRecordAndContent) {
  TAdvertIndex a;
  TTitleSections titles;
  ASSERT_TRUE(reader_.ReadAdvertIndex(0, a, titles));
  const int m = Minor();
  EXPECT_EQ(a.TiaoHao, 2);
  EXPECT_EQ(a.ZiShu, 10);
  EXPECT_EQ(a.RelatedArticle, 0);
  EXPECT_EQ(a.DaXiao, 0);
  EXPECT_EQ(a.SeCai, 1);
  EXPECT_EQ(a.GGFenLei, Gbk("C03 汽车"));
  EXPECT_EQ(a.DiQu, m >= 6 ? Gbk("广州") : "");
  EXPECT_EQ(a.MianJi, m >= 10 ? 4 : 0);
  EXPECT_EQ(a.GuanJC, TIntegerList{1});
  EXPECT_EQ(a.RelatedFormats, TIntegerList{0});
  EXPECT_EQ(a.ChanPin, TIntegerList{5});
  EXPECT_EQ(a.DanWei, TIntegerList{6});
  EXPECT_EQ(a.PinPai, m >= 10 ? TIntegerList{7} : TIntegerList{});
  EXPECT_EQ(a.LeiXing, m >= 10 ? TIntegerList{8} : TIntegerList{});
  EXPECT_EQ(ParagraphTexts(titles[1]), Gbk("广告"));

  TContentSections sections;
  ASSERT_TRUE(reader_.LoadAdvertContent(0, sections, nullptr));
  // An advert's content comes in the same section lists as an article's; here the first is empty
  // and the text lies in the second.
  EXPECT_TRUE(sections[0].empty());
  ASSERT_EQ(sections[1].size(), 1u);
  EXPECT_EQ(sections[1][0].Record<TParagraphSection>()->Text, Gbk("广告正文"));
  EXPECT_TRUE(reader_.HasContent(asAdvert, 0, true));
}

TEST_P(GoldenGroup, PageImageRecordAreasAndPageFile) {
  TFormatIndex f;
  ASSERT_TRUE(reader_.ReadFormatIndex(0, f));
  const int m = Minor();
  EXPECT_EQ(f.RiQi, PackDate(2005, 3, 1));
  EXPECT_EQ(f.Name, Gbk("第一版"));
  EXPECT_EQ(f.PictureFormat, 2);
  EXPECT_EQ(f.ZiShu, 500);
  EXPECT_EQ(f.SeCai, -1);
  EXPECT_EQ(f.PdfWidth, 595);
  EXPECT_EQ(f.PdfHeight, 842);
  EXPECT_EQ(f.PictureWidth, 8);
  EXPECT_EQ(f.ThumbnailHeight, 3);
  ASSERT_EQ(f.Areas.size(), 2u);
  EXPECT_EQ(f.Areas[1], (TArticleRect{10, 420, 300, 800, 1}));
  // Minor 5 stores no names for the areas, yet there is still one entry per area, so AreaFiles can
  // be indexed with the same number as Areas.
  const std::vector<std::string> areaFiles =
      m >= 11 ? std::vector<std::string>{"a0.pdf", "a1.pdf"} : std::vector<std::string>{"", ""};
  EXPECT_EQ(f.AreaFiles, areaFiles);
  EXPECT_EQ(f.BanHao, TIntegerList{1});
  EXPECT_EQ(f.ZhuanKan, m >= 4 ? TIntegerList{3} : TIntegerList{});
  EXPECT_EQ(f.BianJi, m >= 11 ? TIntegerList{0} : TIntegerList{});
  EXPECT_EQ(f.RelatedArticles, (TIntegerList{0, 1}));
  EXPECT_EQ(f.RelatedAdverts, TIntegerList{0});
  EXPECT_EQ(f.RelatedPictures, TIntegerList{0});
  EXPECT_EQ(f.RelatedTables, TIntegerList{0});

  EXPECT_TRUE(reader_.HasContent(asFormat, 0, true));
  const std::string pdf = work_.Path() + "page.pdf";
  EXPECT_FALSE(reader_.ReadChainedFile(asFormat, 0, 0, 0, pdf));  // no blocks asked for
  TByteList picture;
  ASSERT_TRUE(reader_.GetFormatData(0, picture));
  QImage image;
  ASSERT_TRUE(reader_.GetFormatImage(0, image));
  // The width agrees with the PictureWidth of 8 in the record, so callers can lay out the page
  // before decoding it.
  EXPECT_EQ(image.size(), QSize(8, 10));
}

TEST_P(GoldenGroup, ChainedPageFileIsReassembled) {
  // The page file's place is in the record at offsets 15 and 19.
  std::string index = folder_.Read("FORMAT.IDX");
  // Record 0 starts after 24 bytes of header and counts. Records are packed, which is why a 32-bit
  // field can lie at the odd offset 15.
  const int32_t offset = StoredI32(index, 24 + 15), blocks = StoredI32(index, 24 + 19);
  EXPECT_EQ(blocks, 2);
  const std::string pdf = work_.Path() + "page.pdf";
  ASSERT_TRUE(reader_.ReadChainedFile(asFormat, 0, offset, blocks, pdf));
  // The text of both blocks in chain order; nothing that links the blocks may appear between the
  // pieces.
  EXPECT_EQ(work_.Read("page.pdf"), "%PDF-1.4 first piece second piece %%EOF");
  // A count past the volume's end writes nothing.
  EXPECT_FALSE(reader_.ReadChainedFile(asFormat, 0, offset, 1 << 20, work_.Path() + "bad.pdf"));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(work_.Path() + "bad.pdf")));
}

TEST_P(GoldenGroup, ValueListsDropValuesNoItemCarries) {
  TItemIndexStrings* issues = reader_.GetValueList(1);  // 期号
  ASSERT_NE(issues, nullptr);
  ASSERT_EQ(issues->size(), 1u);
  // The value's item list sits behind a pointer, one entry per group. The group's id is in
  // GroupIds, while Items[0].GroupId reads 12, the same number as the tag, so GroupIds is the one
  // to ask for the group.
  const TItemIndexList& items = *(*issues)[0].Items;
  EXPECT_EQ((*issues)[0].Text, "12");
  EXPECT_EQ(items.Tag, 12);
  ASSERT_EQ(items.Count(), 1);
  EXPECT_EQ(items.GroupIds[0], kGoldenGroupId);
  EXPECT_EQ(items.Items[0].GroupId, 12);
  EXPECT_EQ(items.Items[0].Kinds[asArticle], (TIntegerList{0, 1}));
  // Totals hold one number per item kind and equal the record counts here, because each record of
  // the group carries value 12. The article total of 2 is the length of the list {0, 1} above.
  EXPECT_EQ(items.Totals, (std::array<int32_t, 5>{2, 1, 1, 1, 1}));

  EXPECT_EQ(reader_.GetListValueName(1, 12), "12");
  EXPECT_EQ(reader_.GetListValueName(1, 99), "");  // dropped: nothing carries it
  // A name can carry markup: \x02 is the same bold mark that ArticleRecord finds in a title, so a
  // caller that wants plain text has to strip it.
  EXPECT_EQ(reader_.GetListValueName(16, 0), Gbk("张") + "\x02" + Gbk("三"));
  EXPECT_EQ(reader_.GetListValueName(16, 1), Gbk("李四"));
  EXPECT_EQ(reader_.GetListValueName(5, 0), "");  // 版名: no list in this group
  EXPECT_EQ(reader_.GetValueList(3), nullptr);     // 日期 has a tree, not a list
}

TEST_P(GoldenGroup, IndexTreesLinkNodesByKindAndLevel) {
  // The tree stays with the reader, so the test frees nothing. Children hang on FirstChild and
  // continue through Next; nodes of one level share a Parent.
  TIndexTreeNode* year = reader_.GetIndexTree(3);  // 日期
  ASSERT_NE(year, nullptr);
  EXPECT_EQ(year->Caption, Gbk("2005年"));
  TIndexTreeNode* march = year->FirstChild;
  ASSERT_NE(march, nullptr);
  EXPECT_EQ(march->Caption, Gbk("03月"));
  ASSERT_NE(march->FirstChild, nullptr);
  EXPECT_EQ(march->FirstChild->Caption, Gbk("05日"));
  ASSERT_NE(march->FirstChild->Next, nullptr);
  EXPECT_EQ(march->FirstChild->Next->Caption, Gbk("06日"));
  ASSERT_NE(march->Next, nullptr);
  EXPECT_EQ(march->Next->Caption, Gbk("04月"));
  EXPECT_EQ(march->Next->Parent, year);
  ASSERT_NE(year->Next, nullptr);
  EXPECT_EQ(year->Next->Caption, Gbk("2006年"));
  EXPECT_EQ(year->Next->Prev, year);
  EXPECT_EQ(year->Items, nullptr);  // no items, no list
  ASSERT_NE(march->FirstChild->Items, nullptr);
  // Agrees with the article records: article 0 is dated 5 March, the day this node stands for.
  EXPECT_EQ(march->FirstChild->Items->Items[0].Kinds[asArticle], TIntegerList{0});

  // The first date joins the captions from the first root down through its first children: 2005年,
  // 03月, 05日. The last date starts from the last root, and 2006年 has no months below it, so the
  // year stands alone.
  EXPECT_EQ(reader_.GetFirstDate(), Gbk("2005年03月05日"));
  EXPECT_EQ(reader_.GetLastDate(), Gbk("2006年"));

  TIndexTreeNode* category = reader_.GetIndexTree(10);  // 分类
  ASSERT_NE(category, nullptr);
  EXPECT_EQ(category->Caption, Gbk("A01 政治"));
  ASSERT_NE(category->Next, nullptr);
  EXPECT_EQ(category->Next->Caption, Gbk("B02 经济"));
  EXPECT_EQ(reader_.GetIndexTree(21), nullptr);  // 地区: no tree
}

TEST_P(GoldenGroup, QuantityArraysHoldOneValuePerRecord) {
  auto* arrays = reader_.GetNumberArrays(32);  // 字数
  ASSERT_NE(arrays, nullptr);
  // The position in each array is the record number: article 0 has 120 words, as its record says,
  // and article 1 has 50. Kinds without a word count, such as the picture, still need a value per
  // record, here 0.
  EXPECT_EQ((*arrays)[asArticle], (TIntegerList{120, 50}));
  EXPECT_EQ((*arrays)[asPicture], TIntegerList{0});
  EXPECT_EQ((*arrays)[asTable], TIntegerList{30});
  EXPECT_EQ((*arrays)[asAdvert], TIntegerList{10});
  EXPECT_EQ((*arrays)[asFormat], TIntegerList{500});
}

TEST_P(GoldenGroup, LinksOfEveryType) {
  const auto& links = reader_.GetArticleLinks();
  ASSERT_EQ(links.size(), 5u);
  EXPECT_EQ(links[0].LinkType, 1);
  EXPECT_EQ(links[0].LinkKind, 0);
  EXPECT_EQ(links[0].Text, Minor() >= 7 ? Gbk("要闻") : "");  // item links carry words from 7 on
  // What Target.Offset means depends on the link type: for this item link it is record number 1,
  // while for the type 3 link below it is a place in the list file, from which LoadLinkContent
  // reads.
  EXPECT_EQ(links[0].Target.Offset, 1);
  EXPECT_EQ(links[1].LinkType, 2);
  EXPECT_EQ(links[1].LinkKind, 1);
  // A path through the date tree, with the captions of its levels joined by commas.
  EXPECT_EQ(links[1].Text, Gbk("2005年,03月"));
  EXPECT_EQ(links[2].LinkType, 3);
  EXPECT_GT(links[2].Target.Offset, 0);
  EXPECT_EQ(links[3].Text, "http://example.com/");
  EXPECT_EQ(links[4].LinkType, 5);
  EXPECT_EQ(links[4].Text, "readme.txt");

  TSectionList note;
  ASSERT_TRUE(reader_.LoadLinkContent(2, note));
  EXPECT_EQ(SectionKinds(note), "0,6");
  EXPECT_EQ(note[0].Record<TParagraphSection>()->Text, Gbk("注释"));
  ClearSectionList(note);
  // An item link's target is an item number, not a place in the list file.
  EXPECT_FALSE(reader_.LoadLinkContent(0, note));
  // Five links are numbered 0 to 4, so 5 is the first number past the end.
  EXPECT_FALSE(reader_.LoadLinkContent(5, note));
  EXPECT_TRUE(note.empty());
}

TEST_P(GoldenGroup, ButtonsAndMarkupUnits) {
  const auto& buttons = reader_.GetButtonInfos();
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0].Width, 32);
  EXPECT_EQ(buttons[0].Height, 16);
  EXPECT_EQ(buttons[0].FormatCode, 1);
  QImage image;
  ASSERT_TRUE(reader_.GetButtonImage(0, image));
  // The image is 8 by 8 pixels although the button is stored as 32 by 16: the two sizes are
  // separate, and one cannot be taken for the other.
  EXPECT_EQ(image.size(), QSize(8, 8));
  TByteList data;
  ASSERT_TRUE(reader_.GetButtonData(0, data));
  EXPECT_EQ(data[0], 'B');
  EXPECT_FALSE(reader_.GetButtonData(2, data));
  // A refused call empties the list, which still held button 0's bytes.
  EXPECT_TRUE(data.empty());

  const TMarkupUnits& units = reader_.MarkupUnits();
  EXPECT_EQ(units.HalfGlyphCount, 2);
  EXPECT_EQ(units.FullGlyphCount, 1);
  EXPECT_EQ(units.ButtonUnits, (std::vector<double>{2.0, 0.0}));
  // The marked paragraph of article 0: link text 2, glyph 0 half-width 1, button 0 2, bold 2.
  TContentSections sections;
  ASSERT_TRUE(reader_.LoadArticleContent(0, sections, nullptr));
  const std::string& text = sections[1][0].Record<TParagraphSection>()->Text;
  // 2 + 1 + 2 + 2 * 23 / 22 is about 7.09: bold characters count 23/22 of their plain width, so
  // leaving out that factor would give 7.
  EXPECT_NEAR(MarkupTextWidth(text, 1, units), 2 + 1 + 2 + 2 * 23.0 / 22.0, 1e-9);
}

TEST_P(GoldenGroup, RecordOutOfRangeGivesAnEmptyRecord) {
  TArticleIndex a;
  TTitleSections titles;
  // Old values are put in first, so that the checks below show the refused read clearing them and
  // not merely leaving fresh variables alone.
  a.ZiShu = 99;
  a.BanHao = {5};
  titles[1].push_back(TParagraphSection{"x", {}, 1, 1});
  EXPECT_FALSE(reader_.ReadArticleIndex(2, a, titles));
  EXPECT_EQ(a.ZiShu, 0);
  EXPECT_TRUE(a.BanHao.empty());
  // An empty record has -1 for "no advert", since 0 is a valid record number.
  EXPECT_EQ(a.RelatedAdvert, -1);
  EXPECT_TRUE(titles[1].empty());
  EXPECT_FALSE(reader_.ReadArticleIndex(-1, a, titles));
  EXPECT_FALSE(reader_.HasContent(asArticle, 2, false));
  EXPECT_TRUE(reader_.HasContent(asArticle, 0, true));
  EXPECT_TRUE(reader_.HasContent(asArticle, 1, false));
}

TEST_P(GoldenGroup, TheSameRecordIsReadOnce) {
  TArticleIndex a;
  TTitleSections titles;
  ASSERT_TRUE(reader_.ReadArticleIndex(0, a, titles));
  // Change record 0's 字数 on disc in place; the open reader still holds the record it read.
  {
    // Opening with both in and out changes the file in place; with out alone it would be emptied
    // first. The inner block closes the stream, so the new bytes are on disc before the next read.
    std::fstream file(folder_.Path() + "ARTICLE.IDX", std::ios::in | std::ios::out | std::ios::binary);
    // 24 bytes of header and counts, then 32 bytes into record 0. The four bytes written are 77,
    // low byte first.
    file.seekp(24 + 32);
    const char words[4] = {77, 0, 0, 0};
    file.write(words, 4);
  }
  ASSERT_TRUE(reader_.ReadArticleIndex(0, a, titles));
  EXPECT_EQ(a.ZiShu, 120);
  ASSERT_TRUE(reader_.ReadArticleIndex(1, a, titles));
  ASSERT_TRUE(reader_.ReadArticleIndex(0, a, titles));
  // The reader holds one record per kind at most in this sequence: reading article 1 pushed
  // article 0 out, so this read went to the disc and met the new count.
  EXPECT_EQ(a.ZiShu, 77);
}

TEST_P(GoldenGroup, PictureWithoutCaptionListSkipsTheCaption) {
  // Cut the picture's property block in the middle of its caption: only a read that asks for the
  // caption meets the damage.
  TGroup2005Builder group = GoldenGroup2005(Minor());
  TScratchFolder damaged;
  group.WriteTo(damaged);
  std::string index = damaged.Read("PICTURE.IDX");
  // Record 0 starts at 24 and its property entry 11 bytes into it: first the offset, then the size
  // 4 bytes later.
  const size_t sizeAt = 24 + 11 + 4;  // the property entry's size
  const int32_t size = StoredI32(index, sizeAt);
  ASSERT_LT(size, 0);  // stored scrambled: its payload can be cut without breaking a stream
  std::string volume = damaged.Read("PICT000.CNT");
  const int32_t offset = StoredI32(index, sizeAt - 4);
  // Re-store the block 3 bytes shorter: the last caption item loses its number.
  std::string payload = volume.substr(offset, -size);
  TBytes patched;
  patched.Raw(index);
  // The size is negative, so adding 3 makes the block shorter and keeps it marked as scrambled:
  // -100 would become -97, a block of 97 bytes.
  patched.PatchI32(sizeAt, size + 3);
  // The key depends on the block's length, so the bytes cannot just be cut. They are unscrambled
  // with the key of the old length, shortened, and scrambled again with the key of the new one;
  // XOR with the same key undoes itself.
  const auto key = ScrambleKey(payload.size());
  for (char& c : payload) c = char(uint8_t(c) ^ key);
  payload.resize(payload.size() - 3);
  const auto newKey = ScrambleKey(payload.size());
  for (char& c : payload) c = char(uint8_t(c) ^ newKey);
  // Three zero bytes fill the gap, so the volume keeps its length and the blocks behind this one
  // stay at the offsets their records store.
  volume.replace(offset, -size, payload + std::string(3, '\0'));
  damaged.Write("PICTURE.IDX", patched.Data());
  damaged.Write("PICT000.CNT", volume);

  TData2005 reader;
  reader.Open(damaged.Path());
  TPictureIndex p;
  TTitleSections titles;
  TSectionList caption;
  EXPECT_TRUE(reader.ReadPictureIndex(0, p, titles, nullptr));
  EXPECT_EQ(p.Width, 4);
  // The same reader and the same record, now with the caption asked for. The read fails as a
  // whole: the width that was 4 a moment ago is cleared along with the rest.
  EXPECT_FALSE(reader.ReadPictureIndex(0, p, titles, &caption));
  EXPECT_EQ(p.Width, 0);
  EXPECT_TRUE(caption.empty());
}

TEST_P(GoldenGroup, SecondOpenOfTheSameFolderKeepsTheTables) {
  // Both tables belong to the reader. Comparing the pointers shows that opening the folder again
  // neither rebuilds nor moves them, so pointers a caller holds stay valid across it.
  TItemIndexStrings* list = reader_.GetValueList(1);
  TIndexTreeNode* tree = reader_.GetIndexTree(3);
  reader_.Open(folder_.Path());
  EXPECT_EQ(reader_.GetValueList(1), list);
  EXPECT_EQ(reader_.GetIndexTree(3), tree);
  // Clear(false) closes the group, so the header's id falls back to -1, but keeps the folder name.
  // That name is what lets the next request open the group again.
  reader_.Clear(false);
  EXPECT_EQ(reader_.Folder, folder_.Path());
  EXPECT_EQ(reader_.GetGroupHeader().GroupId, -1);
  EXPECT_EQ(reader_.GetRecordCount(asArticle), 2);  // reopened on request
}

TEST(Data2005, FileNamesAreFoundWithoutRegardToCase) {
  TScratchFolder folder;
  for (const auto& [name, bytes] : GoldenGroup2005(13).Files()) {
    std::string lower = name;
    // The cast is needed because std::tolower takes values of unsigned char; a negative char would
    // be undefined behaviour.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    folder.Write(lower, bytes);
  }
  TData2005 reader;
  reader.Open(folder.Path());
  EXPECT_EQ(reader.GetGroupHeader().GroupId, kGoldenGroupId);
  EXPECT_EQ(reader.GetRecordCount(asArticle), 2);
  TArticleIndex a;
  TTitleSections titles;
  EXPECT_TRUE(reader.ReadArticleIndex(1, a, titles));  // volume arti001.cnt
}

TEST(Data2005, FileOfAnotherGroupCountsAsMissing) {
  TScratchFolder folder;
  GoldenGroup2005(13).WriteTo(folder);
  std::string pictures = folder.Read("PICTURE.IDX");
  // Flips the lowest bit of the id in the 16-byte header, so format and version still match.
  pictures[12] ^= 1;  // the group id alone differs
  folder.Write("PICTURE.IDX", pictures);
  TData2005 reader;
  reader.Open(folder.Path());
  EXPECT_EQ(reader.GetRecordCount(asPicture), 0);
  EXPECT_EQ(reader.GetRecordCount(asTable), 1);
  TContentSections sections;
  ASSERT_TRUE(reader.LoadArticleContent(0, sections, nullptr));
  // The same list as in ArticleContentHoldsEverySectionKind without its 3: a picture that cannot
  // be found is dropped and the sections around it stay.
  EXPECT_EQ(SectionKinds(sections[1]), "0,1,2,4,5,5,5,6,8");  // the body's picture is gone
}

TEST(Data2005, MissingListFileLeavesTheItemsReadable) {
  TScratchFolder folder;
  for (const auto& [name, bytes] : GoldenGroup2005(13).Files())
    if (name != "LIST.CNT") folder.Write(name, bytes);
  TData2005 reader;
  reader.Open(folder.Path());
  EXPECT_EQ(reader.GetValueList(1), nullptr);
  EXPECT_TRUE(reader.GetArticleLinks().empty());
  TArticleIndex a;
  TTitleSections titles;
  // The record and its blocks come from the ARTICLE.IDX and ARTI volumes, so the lost list file
  // costs tables and links but not the items.
  EXPECT_TRUE(reader.ReadArticleIndex(0, a, titles));
  // Without the list file's tag bytes nothing is mapped: the group's bold byte stays.
  EXPECT_EQ(titles[1][0].Text, std::string(1, kGoldenBold) + Gbk("标题") + kGoldenBold);
}

TEST(DataInfo, CurrentGroupIsPerThread) {
  TDataGlobalsGuard globals;
  TScratchFolder folder;
  GoldenGroup2005(13).WriteTo(folder);
  TDataGroupInfo group;
  group.Header = TDataFileHeader{2005, 13, 200501, 1, kGoldenGroupId};
  group.Folder = folder.Path();
  // The mask is set on the installed group and not on a reader; SetCurrentGroup has to pass it on,
  // which is checked below.
  group.FileMask = 0x8001;
  InstalledGroups.Items = {group};

  // Group 42 is not installed. With no group chosen before, a failed choice leaves this thread
  // without a reader.
  EXPECT_FALSE(SetCurrentGroup(42));
  EXPECT_EQ(CurrentDataServer(), nullptr);
  ASSERT_TRUE(SetCurrentGroup(kGoldenGroupId));
  TDataServer* reader = CurrentDataServer();
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->GetRecordCount(asArticle), 2);
  EXPECT_EQ(reader->FileMask, 0x8001);
  EXPECT_FALSE(SetCurrentGroup(42));  // the current reader stays
  EXPECT_EQ(CurrentDataServer(), reader);
  ASSERT_TRUE(SetCurrentGroup(kGoldenGroupId));
  EXPECT_EQ(CurrentDataServer(), reader);  // no reopening

  // Starts as the main thread's reader, so the null expected after the join can only have come
  // from the worker.
  TDataServer* seenByWorker = reader;
  int32_t workerCount = -1;
  std::thread worker([&] {
    seenByWorker = CurrentDataServer();
    // The worker chooses the group for itself and gets a reader of its own. The results go out
    // through the captured locals and are checked after the join.
    if (SetCurrentGroup(kGoldenGroupId)) workerCount = CurrentDataServer()->GetRecordCount(asTable);
  });
  // The join has to come first: the worker writes to locals of this function, and reading them
  // while it runs would be a data race.
  worker.join();
  EXPECT_EQ(seenByWorker, nullptr);
  EXPECT_EQ(workerCount, 1);
  // The worker's choice and its end leave this thread's reader as it was.
  EXPECT_EQ(CurrentDataServer(), reader);
}
