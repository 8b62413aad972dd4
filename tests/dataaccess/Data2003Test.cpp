// The 2003 reader against a golden group built byte by byte (tests/support/Group2003Fixture).
#include "dataaccess/Data2003.h"
#include "dataaccess/ThumbnailCache.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include "support/GlobalsGuard.h"
#include "support/Group2003Fixture.h"
#include "support/ReaderOutput.h"

#include <gtest/gtest.h>

#include <QFile>

using platform::Gbk;
using namespace fixtures;

namespace {

std::string Names(TItemIndexStrings* list) {
  if (!list) return "none";
  std::string names;
  for (const auto& value : *list) names += (names.empty() ? "" : "|") + value.Text;
  return names;
}

// The group's article files are present: a page that lists no articles gets them computed.
constexpr uint16_t kArticleFiles = 0x0003;

class Golden2003 : public testing::Test {
 protected:
  void SetUp() override {
    GoldenGroup2003().WriteTo(folder_);
    reader_.Open(folder_.Path());
    reader_.FileMask = 0x8000 | kArticleFiles;
  }

  TScratchFolder folder_;
  TData2003 reader_;
};

}  // namespace

TEST_F(Golden2003, RecordCountsFollowTheFileSizes) {
  EXPECT_EQ(reader_.GetGroupHeader().FormatYear, 2003);
  EXPECT_EQ(reader_.GetRecordCount(asArticle), 4);  // the five trailing bytes make no record
  // Pictures and tables are the same records.
  EXPECT_EQ(reader_.GetRecordCount(asPicture), 4);
  EXPECT_EQ(reader_.GetRecordCount(asTable), 4);
  EXPECT_EQ(reader_.GetRecordCount(asAdvert), 0);
  EXPECT_EQ(reader_.GetRecordCount(asFormat), 2);
  EXPECT_TRUE(reader_.DeletedItems[asArticle].empty());
}

TEST_F(Golden2003, ListDirectoryValueListsAndTrees) {
  EXPECT_EQ(reader_.HalfGlyphs.size(), 1u);
  EXPECT_EQ(reader_.FullGlyphs.size(), 0u);
  ASSERT_EQ(reader_.ListDirectory.size(), 9u);  // seven value lists, two trees
  EXPECT_EQ(reader_.ListDirectory[0].Key, 1);
  EXPECT_EQ(reader_.ListDirectory[7].Key, 15);

  EXPECT_EQ(Names(reader_.GetValueList(1)), "3");  // 4 lists nothing and is dropped
  const TItemIndexList& issue = *(*reader_.GetValueList(1))[0].Items;
  EXPECT_EQ(issue.Items[0].Kinds[asArticle], (TIntegerList{0, 1, 2}));
  EXPECT_EQ(issue.Items[0].Kinds[asPicture], (TIntegerList{0, 1}));
  EXPECT_EQ(issue.Items[0].Kinds[asFormat], (TIntegerList{0, 1}));
  EXPECT_TRUE(issue.Items[0].Kinds[asTable].empty());
  EXPECT_EQ(issue.Totals, (std::array<int32_t, 5>{3, 2, 0, 0, 2}));
  EXPECT_EQ(reader_.GetListValueName(4, PageNumberValue(2, 2)), "2");
  EXPECT_EQ(Names(reader_.GetValueList(16)), Gbk("张三") + "|" + Gbk("李四"));
  EXPECT_EQ(Names(reader_.GetValueList(9)), Gbk("要闻"));
  EXPECT_EQ(Names(reader_.GetValueList(5)), Gbk("头版"));
  EXPECT_EQ(Names(reader_.GetValueList(8)), "none");   // its one value lists nothing
  EXPECT_EQ(Names(reader_.GetValueList(36)), "none");  // 标题's block is never read as a list
  EXPECT_EQ(reader_.GetNumberArrays(32)->at(asArticle).size(), 0u);

  TIndexTreeNode* year = reader_.GetIndexTree(3);
  ASSERT_NE(year, nullptr);
  EXPECT_EQ(year->Caption, Gbk("2003年"));
  TIndexTreeNode* june = year->FirstChild;
  ASSERT_NE(june, nullptr);
  ASSERT_NE(june->FirstChild, nullptr);
  EXPECT_EQ(june->FirstChild->Caption, Gbk("01日"));
  EXPECT_EQ(june->FirstChild->Items->Items[0].Kinds[asFormat], (TIntegerList{0, 1}));
  ASSERT_NE(june->FirstChild->Next, nullptr);
  // After a leaf the next year climbs two levels.
  ASSERT_NE(year->Next, nullptr);
  EXPECT_EQ(year->Next->Caption, Gbk("2004年"));
  EXPECT_EQ(year->Next->Parent, nullptr);
  EXPECT_EQ(reader_.GetLastDate(), Gbk("2004年"));
  ASSERT_NE(reader_.GetIndexTree(10), nullptr);
  EXPECT_EQ(reader_.GetIndexTree(10)->Caption, Gbk("A01 政治"));
}

TEST_F(Golden2003, ArticleRecordWithIntegerParagraphSizes) {
  TArticleIndex a;
  TTitleSections titles;
  ASSERT_TRUE(reader_.ReadArticleIndex(0, a, titles));
  EXPECT_EQ(a.RiQi, PackDate(2003, 6, 1));
  EXPECT_EQ(a.QiHao, 3);
  EXPECT_EQ(a.TiaoHao, 1);
  EXPECT_EQ(a.FenLei, Gbk("A01 政治"));
  EXPECT_EQ(a.BanHao, TIntegerList{PageNumberValue(1, 1)});
  EXPECT_EQ(a.RelatedFormats, TIntegerList{0});
  EXPECT_EQ(a.RelatedPictures, (TIntegerList{0, 1}));
  EXPECT_EQ(a.ZuoZhe, TIntegerList{0});
  EXPECT_EQ(a.LanMu, TIntegerList{1});
  EXPECT_EQ(a.BanMing, TIntegerList{2});
  EXPECT_TRUE(a.ZhuanTi.empty());
  EXPECT_EQ(ParagraphTexts(titles[0]), Gbk("引题"));
  ASSERT_EQ(titles[1].size(), 1u);
  EXPECT_EQ(titles[1][0].Text, Gbk("标题"));
  EXPECT_FLOAT_EQ(titles[1][0].Width, 9.0f);
  EXPECT_TRUE(titles[2].empty());

  // Without a property block the record alone is read.
  ASSERT_TRUE(reader_.ReadArticleIndex(3, a, titles));
  EXPECT_EQ(a.RiQi, PackDate(2003, 6, 2));
  EXPECT_EQ(a.QiHao, 4);
  EXPECT_FALSE(reader_.ReadArticleIndex(4, a, titles));
  TAdvertIndex advert;
  EXPECT_FALSE(reader_.ReadAdvertIndex(0, advert, titles));
}

TEST_F(Golden2003, ContentHoldsTheItemsTheBlockHolds) {
  TContentSections sections;
  TIndexTreeNode* catalogue = nullptr;
  ASSERT_TRUE(reader_.LoadArticleContent(0, sections, &catalogue));
  EXPECT_EQ(SectionKinds(sections[0]), "0");
  // Eight announced, seven stored: the picture of a table type becomes a ruled table, type 4 a
  // catalogue heading, an unknown type an entry without record.
  EXPECT_EQ(SectionKinds(sections[1]), "0,1,2,3,4,5,9-");
  EXPECT_TRUE(sections[2].empty());
  const TSectionList& body = sections[1];
  EXPECT_EQ(body[0].Record<TParagraphSection>()->Text, Gbk("中文报纸"));
  EXPECT_FLOAT_EQ(body[0].Record<TParagraphSection>()->Width, 8.0f);
  EXPECT_EQ(body[1].Style, 3);
  EXPECT_EQ(ParagraphTexts(body[2].Record<TTextTableSection>()->Columns[0].Cells[0].Paragraphs), Gbk("甲"));

  const auto* picture = body[3].Record<TPictureSection>();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->PictureNo, 1);
  EXPECT_EQ(picture->StoredWidth, 5);
  EXPECT_EQ(picture->StoredHeight, 4);
  EXPECT_EQ(SectionKinds(picture->Caption), "0");

  const auto* ruled = body[4].Record<TLineTableSection>();
  ASSERT_NE(ruled, nullptr);
  EXPECT_EQ(ruled->TableNo, 0);
  EXPECT_EQ(ruled->FileName, "");
  EXPECT_FLOAT_EQ(ruled->Scale, 9.0f);
  // The table is laid out at the size its stored head gives, in table units.
  EXPECT_DOUBLE_EQ(ruled->TableWidth, 10.0);
  EXPECT_DOUBLE_EQ(ruled->TableHeight, 5.0);
  ASSERT_EQ(SectionKinds(ruled->Cells), "0");
  EXPECT_EQ(ruled->Cells[0].Record<TParagraphSection>()->Text, Gbk("表格说明"));

  ASSERT_NE(catalogue, nullptr);
  EXPECT_EQ(catalogue->Caption, Gbk("第一章"));
  FreeTreeNodes(catalogue);
  for (auto& list : sections) ClearSectionList(list);

  ASSERT_TRUE(reader_.LoadArticleContent(1, sections, nullptr));
  EXPECT_EQ(SectionKinds(sections[1]), "0");
  ASSERT_TRUE(reader_.LoadArticleContent(2, sections, nullptr));  // counts of 0: nothing read
  for (const auto& list : sections) EXPECT_TRUE(list.empty());
  EXPECT_FALSE(reader_.LoadArticleContent(3, sections, nullptr));  // no content block
  EXPECT_FALSE(reader_.LoadAdvertContent(0, sections, nullptr));
}

TEST_F(Golden2003, PicturesTakeTheirArticlesValues) {
  TPictureIndex p;
  TTitleSections titles;
  TSectionList caption;
  ASSERT_TRUE(reader_.ReadPictureIndex(1, p, titles, &caption));
  EXPECT_EQ(p.FormatCode, 1);
  EXPECT_EQ(p.Width, 5);
  EXPECT_EQ(p.Height, 4);
  EXPECT_EQ(p.RelatedArticle, 0);
  EXPECT_EQ(p.ZuoZhe, (TIntegerList{0, 1}));  // its own authors
  // The rest comes from article 0.
  EXPECT_EQ(p.RiQi, PackDate(2003, 6, 1));
  EXPECT_EQ(p.TiaoHao, 1);
  EXPECT_EQ(p.QiHao, 3);
  EXPECT_EQ(p.FenLei, Gbk("A01 政治"));
  EXPECT_EQ(p.BanHao, TIntegerList{PageNumberValue(1, 1)});
  EXPECT_EQ(p.LanMu, TIntegerList{1});
  EXPECT_EQ(p.RelatedPictures, (TIntegerList{0, 1}));
  EXPECT_EQ(SectionKinds(caption), "0");
  ClearSectionList(caption);

  struct Case {
    int32_t n;
    uint8_t code;
    int width;
    int height;
  };
  const Case cases[] = {{0, 10, 0, 0}, {1, 1, 5, 4}, {2, 2, 6, 3}, {3, 13, 0, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(reader_.ReadPictureIndex(c.n, p, titles, nullptr)) << c.n;
    EXPECT_EQ(p.FormatCode, c.code) << c.n;
    EXPECT_EQ(p.Width, c.width) << c.n;
    EXPECT_EQ(p.Height, c.height) << c.n;
  }
  ASSERT_TRUE(reader_.ReadPictureIndex(2, p, titles, nullptr));
  EXPECT_EQ(p.TiaoHao, 2);  // article 1's
  EXPECT_TRUE(p.ZuoZhe.empty());

  QImage image;
  ASSERT_TRUE(reader_.GetPictureImage(2, image));
  EXPECT_EQ(image.size(), QSize(6, 3));
  TByteList bytes;
  ASSERT_TRUE(reader_.GetPictureData(3, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "%PDF-");
  EXPECT_FALSE(reader_.GetThumbnail(asPicture, 1, image));  // only page images have thumbnails
  EXPECT_TRUE(reader_.HasContent(asPicture, 3, true));
}

TEST_F(Golden2003, TablesArePicturesOfATableType) {
  TTableIndex t;
  TTitleSections titles;
  TSectionList caption;
  ASSERT_TRUE(reader_.ReadTableIndex(0, t, titles, &caption));
  EXPECT_DOUBLE_EQ(t.Width, 90.0);  // the stored 10 and 5, times 9
  EXPECT_DOUBLE_EQ(t.Height, 45.0);
  EXPECT_EQ(t.RiQi, PackDate(2003, 6, 1));
  EXPECT_EQ(t.ZuoZhe, TIntegerList{0});
  EXPECT_EQ(t.RelatedArticle, 0);
  EXPECT_EQ(SectionKinds(caption), "0");
  ClearSectionList(caption);
  TByteList data;
  ASSERT_TRUE(reader_.GetTableData(0, data));
  EXPECT_EQ(data.size(), 25u);
  EXPECT_TRUE(reader_.HasContent(asTable, 0, true));

  for (int32_t n : {1, 2, 3}) {
    EXPECT_FALSE(reader_.ReadTableIndex(n, t, titles, &caption)) << n;
    EXPECT_TRUE(caption.empty()) << n;
    EXPECT_FALSE(reader_.GetTableData(n, data)) << n;
  }
}

TEST_F(Golden2003, PageListsTheArticlesOfItsDateAndNumber) {
  TFormatIndex f;
  ASSERT_TRUE(reader_.ReadFormatIndex(0, f));
  EXPECT_EQ(f.RiQi, PackDate(2003, 6, 1));
  EXPECT_EQ(f.QiHao, 3);
  EXPECT_EQ(f.BanHao, TIntegerList{1});  // the page number
  EXPECT_EQ(f.PictureFormat, 13);
  EXPECT_EQ(f.Name, Gbk("第一版"));
  EXPECT_EQ(f.RelatedArticles, (TIntegerList{0, 1}));
  EXPECT_TRUE(reader_.HasContent(asFormat, 0, true));
  QImage image;
  ASSERT_TRUE(reader_.GetThumbnail(asFormat, 0, image));  // a bitmap, though the page is a PDF
  EXPECT_EQ(image.size(), QSize(3, 4));
  TByteList bytes;
  ASSERT_TRUE(reader_.GetThumbnailData(asFormat, 0, bytes));
  EXPECT_EQ(bytes[0], 'B');

  // Page 2 lists none: articles of its date that name page 2 (article 3 is of another day).
  ASSERT_TRUE(reader_.ReadFormatIndex(1, f));
  EXPECT_EQ(f.Name, Gbk("第二版"));
  EXPECT_EQ(f.RelatedArticles, TIntegerList{2});
  EXPECT_FALSE(reader_.HasContent(asFormat, 1, true));
  // Only when the group has its article files.
  reader_.FileMask = 0x8000 | 0x0001;
  ASSERT_TRUE(reader_.ReadFormatIndex(1, f));
  EXPECT_TRUE(f.RelatedArticles.empty());
}

TEST_F(Golden2003, PageFileOfTwoBlocks) {
  TGlobalsGuard globals;
  TScratchFolder pages;
  SystemParam.WorkDir = pages.Path();
  std::string name;
  reader_.ExportFormatFile(0, nullptr, "", name);
  EXPECT_EQ(name, "0");
  EXPECT_EQ(pages.Read("0.PDF"), "%PDF-1.2 page one and its end");
  reader_.ExportFormatFile(1, nullptr, "", name);  // no blocks: nothing to write
  EXPECT_EQ(name, "1");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(pages.Path() + "1.PDF")));
}

TEST_F(Golden2003, PicturesWithoutStoredThumbnailsGetOneMade) {
  TGlobalsGuard globals;
  SystemParam.ThumbnailMode = 2;
  MadeThumbnails().Clear();
  QImage image;
  ASSERT_TRUE(reader_.MakeThumbnail(asPicture, 1, image));  // from the picture itself
  EXPECT_EQ(image.size(), QSize(5, 4));
  ASSERT_TRUE(reader_.MakeThumbnail(asFormat, 0, image));  // the page's stored one
  EXPECT_EQ(image.size(), QSize(3, 4));
  EXPECT_FALSE(reader_.MakeThumbnail(asPicture, 3, image));  // a PDF file is no picture
  MadeThumbnails().Clear();
}

TEST(Data2003, GroupWithoutTreeFileOpens) {
  TGroup2003Builder group = GoldenGroup2003();
  group.TreeBlocks.clear();
  TScratchFolder folder;
  group.WriteTo(folder);
  TData2003 reader;
  reader.Open(folder.Path());
  EXPECT_EQ(reader.GetIndexTree(3), nullptr);
  EXPECT_EQ(reader.GetIndexTree(10), nullptr);
  EXPECT_NE(reader.GetValueList(1), nullptr);
  EXPECT_EQ(reader.GetRecordCount(asArticle), 4);
}

TEST(Data2003, ValueListsStopAtABlockCutShort) {
  TScratchFolder folder;
  auto files = GoldenGroup2003().Files();
  // Keep the glyphs and the first three blocks whole, and cut into the fourth.
  std::string& list = files["LIST.CNT"];
  size_t at = 16 + 4 + 16;
  for (int block = 0; block < 3; ++block) {
    const int32_t size = StoredI32(list, at);
    at += 4 + size_t(std::abs(size));
  }
  list.resize(at + 6);
  for (const auto& [name, bytes] : files) folder.Write(name, bytes);
  TData2003 reader;
  reader.Open(folder.Path());
  EXPECT_EQ(reader.ListDirectory.size(), 5u);  // three lists, two trees
  EXPECT_NE(reader.GetValueList(16), nullptr);
  EXPECT_EQ(reader.GetValueList(9), nullptr);
}

TEST(Data2003, ValuesAndNodesBeforeADamagedRecordStay) {
  TGroup2003Builder group = GoldenGroup2003();
  // 作者: one value, then a record that claims more text than the block holds.
  TBytes cut;
  cut.U16(200).I32(7).Raw("x");
  group.ListBlocks[2].first = ValueRecord2003(0, Gbk("张三"), {0}, {0}, {}).Data() + cut.Data();
  // 分类: a node, then a record cut after its caption.
  TBytes node;
  node.U8(3).U8(1).U16(2).Raw("B1");
  group.TreeBlocks[1].first = TreeRecord2003(3, 1, Gbk("A01 政治"), {0}, {}, {}).Data() + node.Data();
  TScratchFolder folder;
  group.WriteTo(folder);
  TData2003 reader;
  reader.Open(folder.Path());
  EXPECT_FALSE(reader.LoadValueList(16));
  EXPECT_EQ(Names(reader.GetValueList(16)), Gbk("张三"));
  EXPECT_FALSE(reader.LoadIndexTree(10));
  ASSERT_NE(reader.GetIndexTree(10), nullptr);
  EXPECT_EQ(reader.GetIndexTree(10)->Caption, Gbk("A01 政治"));
  EXPECT_EQ(reader.GetIndexTree(10)->Next, nullptr);
}

TEST(Data2003, SecondOpenReadsNothingAgain) {
  TScratchFolder folder;
  GoldenGroup2003().WriteTo(folder);
  TData2003 reader;
  reader.Open(folder.Path());
  TItemIndexStrings* list = reader.GetValueList(1);
  reader.Open(folder.Path());
  EXPECT_EQ(reader.ListDirectory.size(), 9u);
  EXPECT_EQ(reader.GetValueList(1), list);
  reader.Clear(false);
  reader.Open(folder.Path());  // after Clear the directory is read again
  EXPECT_EQ(reader.ListDirectory.size(), 9u);
}
