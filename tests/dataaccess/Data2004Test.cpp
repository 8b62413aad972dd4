// The 2004 reader against golden groups built byte by byte (tests/support/Group2004Fixture).
#include "dataaccess/Data2004.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include "support/DataGlobalsGuard.h"
#include "support/Group2004Fixture.h"
#include "support/ReaderOutput.h"

#include <gtest/gtest.h>

#include <QFile>

using platform::Gbk;
using namespace fixtures;

namespace {

// The golden 2004 group in a scratch folder, opened by a 2004 reader; the parameter chooses how
// the settings block is stored.
class Golden2004 : public testing::TestWithParam<TBlockForm> {
 protected:
  // WorkDir points at a second scratch folder because ExportFormatFile writes there when it gets
  // no target path; the page file test reads its output back from work_.
  void SetUp() override {
    GoldenGroup2004(GetParam()).WriteTo(folder_);
    SystemParam.WorkDir = work_.Path();
    reader_.Open(folder_.Path());
  }

  // Members are built in this order and destroyed in reverse. The guard therefore exists before
  // SetUp changes SystemParam, and the reader goes first, while the folder it opened is still
  // there.
  TDataGlobalsGuard globals_;
  TScratchFolder folder_;
  TScratchFolder work_;
  TData2004 reader_;
};

// Runs each TEST_P of this fixture twice, once per storage form of the settings block. The
// expectations are shared, so both forms must decode to the same settings. The lambda gives the
// two runs readable names.
INSTANTIATE_TEST_SUITE_P(Settings, Golden2004,
                         testing::Values(TBlockForm::Compressed, TBlockForm::Scrambled),
                         [](const testing::TestParamInfo<TBlockForm>& info) {
                           return info.param == TBlockForm::Compressed ? "Compressed" : "Scrambled";
                         });

}  // namespace

TEST_P(Golden2004, ListFileSettingsSkippedSectionsAndTagOrder) {
  EXPECT_EQ(reader_.GetGroupHeader().FormatYear, 2004);
  EXPECT_EQ(reader_.GetGroupHeader().GroupId, kGolden2004GroupId);
  EXPECT_EQ(reader_.HalfGlyphs.size(), 1u);
  EXPECT_EQ(reader_.FullGlyphs.size(), 1u);
  EXPECT_EQ(reader_.ListDirectory.size(), 6u);  // found behind the two skipped sections

  EXPECT_EQ(reader_.GetPrefixMark('A'), Gbk("增"));
  EXPECT_EQ(reader_.NumberKeyWidth, 3);  // " 3": the blank in front is skipped
  EXPECT_EQ(reader_.PageUnit, Gbk("期"));
  // No key widths are stored: compact dates use four digits for the year, two for the month.
  EXPECT_EQ(reader_.YearKeyWidth, 4);
  EXPECT_EQ(reader_.MonthKeyWidth, 2);
  // Four digits of year, two of month and two of day: 2004, 03 and 05 join to 20040305.
  EXPECT_EQ(reader_.DateToKey(PackDate(2004, 3, 5)), "20040305");
  // Padded with zeros to the NumberKeyWidth of 3 read above, so 7 becomes 007.
  EXPECT_EQ(reader_.NumberToKey(7), "007");

  // Each of the 62 bytes lands on its row of the 2004 order.
  EXPECT_EQ(reader_.TagCodes[65], 0x1C);
  EXPECT_EQ(reader_.TagCodes[66], 0x1D);
  EXPECT_EQ(reader_.TagCodes[33], kGolden2004Body);
  EXPECT_EQ(reader_.TagCodes[79], 0x1A);
  EXPECT_EQ(reader_.TagCodes[81], 0x20);  // stored between 61 and 68
  // Rows without a byte: buttons, links, small text and the others the format lacks.
  for (int row : {9, 10, 16, 21, 28, 31, 43, 49, 57, 59, 67, 69, 80}) EXPECT_EQ(reader_.TagCodes[row], 0) << row;

  ASSERT_EQ(reader_.MarkItems.size(), 1u);
  EXPECT_EQ(reader_.MarkItems[0].Code, 'Z');
  EXPECT_EQ(reader_.MarkItems[0].Extra, Gbk("甲"));
}

TEST_P(Golden2004, RecordCountsAndDeletedItems) {
  const int32_t expected[] = {2, 2, 1, 1, 2};
  for (int kind = 0; kind < ItemKindCount; ++kind)
    EXPECT_EQ(reader_.GetRecordCount(TArticleState(kind)), expected[kind]) << kind;
  // Deleting an article only lists it here. Article 1 is still counted among the 2 above, can
  // still be read by ReadArticleIndex and stays among the related articles of page 0.
  ASSERT_EQ(reader_.DeletedItems[asArticle].size(), 1u);
  EXPECT_EQ(reader_.DeletedItems[asArticle][0].ItemNumber, 1);
}

TEST_P(Golden2004, ArticleRecordAndMappedTexts) {
  TArticleIndex a;
  TTitleSections titles;
  ASSERT_TRUE(reader_.ReadArticleIndex(0, a, titles));
  EXPECT_EQ(a.RiQi, PackDate(2004, 3, 5));
  EXPECT_EQ(a.TiaoHao, 1);
  EXPECT_EQ(a.QiHao, 5);
  EXPECT_EQ(a.ZQiHao, 77);
  EXPECT_EQ(a.ZiShu, 120);
  EXPECT_EQ(a.RelatedAdvert, 0);
  EXPECT_EQ(a.FenLei, Gbk("A01 政治"));
  EXPECT_EQ(a.DiQu, "");
  EXPECT_EQ(a.FaBu, 0);
  EXPECT_EQ(a.BanHao, TIntegerList{1});
  EXPECT_EQ(a.ZuoZhe, TIntegerList{0});
  EXPECT_EQ(a.LanMu, TIntegerList{2});
  EXPECT_EQ(a.ZhuanKan, TIntegerList{3});
  EXPECT_EQ(a.GuanJC, (TIntegerList{0, 1}));
  EXPECT_EQ(a.RelatedTables, TIntegerList{0});
  EXPECT_EQ(a.RelatedFormats, TIntegerList{0});
  EXPECT_EQ(a.RelatedPictures, (TIntegerList{0, 1}));
  EXPECT_TRUE(a.TiCai.empty());
  EXPECT_EQ(ParagraphTexts(titles[0]), Gbk("引题"));
  ASSERT_EQ(titles[1].size(), 1u);
  EXPECT_EQ(titles[1][0].Text, "\x02" + Gbk("标题") + "\x02");  // the group's bold byte mapped
  EXPECT_FLOAT_EQ(titles[1][0].Width, 9.5f);
  EXPECT_EQ(ParagraphTexts(titles[2]), Gbk("副题"));

  ASSERT_TRUE(reader_.ReadArticleIndex(1, a, titles));
  EXPECT_EQ(a.RiQi, PackDate(2004, 3, 6));
  // -1 means no related advert. It cannot be 0, since 0 is a real item number: article 0 above is
  // related to advert 0.
  EXPECT_EQ(a.RelatedAdvert, -1);
  EXPECT_EQ(ParagraphTexts(titles[1]), Gbk("次条"));
  // The group has two articles, numbers 0 and 1, so 2 is one past the end. The read fails and
  // ZiShu comes back as 0 instead of keeping an earlier article's value.
  EXPECT_FALSE(reader_.ReadArticleIndex(2, a, titles));
  EXPECT_EQ(a.ZiShu, 0);
}

TEST_P(Golden2004, ContentKeepsEveryEntry) {
  TContentSections sections;
  TIndexTreeNode* catalogue = nullptr;
  // The headings inside the text are also returned as a tree through the third argument. The
  // caller owns both the tree and the sections and releases them below; callers that do not want
  // the tree pass nullptr.
  ASSERT_TRUE(reader_.LoadArticleContent(0, sections, &catalogue));
  EXPECT_EQ(SectionKinds(sections[0]), "0");
  // Kinds 7, 8, 9 and 200 carry no data and stay; so does blank lines of 0 lines and the picture
  // the group lacks (kind 9).
  EXPECT_EQ(SectionKinds(sections[1]), "0,1,2,3,4,5,5,5,6,6,7-,8-,9-,9-,200-");
  // The epilogue announces three entries; the block holds one.
  EXPECT_EQ(SectionKinds(sections[2]), "0");
  // Positions in body follow the kinds string above, where a trailing minus marks an entry without
  // a record. Entry 2 is the text table, 3 the picture, 4 the ruled table, 5 to 7 the headings, 8
  // and 9 the blank lines, and 14 the entry of kind 200.
  const TSectionList& body = sections[1];

  // The literal is split after \x01 because a hex escape takes in the hex digits that follow it:
  // written together, \x010 would be the single character 0x10 instead of 0x01 and the digit 0.
  EXPECT_EQ(body[0].Record<TParagraphSection>()->Text,
            Gbk("自造") + "\x01" "0\x01\x02" + Gbk("重要") + "\x02" + Gbk("的中文报纸"));
  const auto* table = body[2].Record<TTextTableSection>();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(ParagraphTexts(table->Columns[1].Cells[0].Paragraphs), Gbk("乙"));

  // The picture stored with Style 5 is placed centred.
  EXPECT_EQ(body[3].Style, 1);
  const auto* picture = body[3].Record<TPictureSection>();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->StoredWidth, 4);
  EXPECT_EQ(picture->StoredHeight, 3);
  EXPECT_EQ(SectionKinds(picture->Caption), "0,9-");  // its caption's picture of itself stays, unloaded

  const auto* ruled = body[4].Record<TLineTableSection>();
  ASSERT_NE(ruled, nullptr);
  EXPECT_DOUBLE_EQ(ruled->TableWidth, 12.0);
  EXPECT_FLOAT_EQ(ruled->Scale, 9.0f);
  EXPECT_EQ(SectionKinds(ruled->Cells), "0");
  EXPECT_EQ(body[8].BlankLines(), 2);
  EXPECT_EQ(body[9].BlankLines(), 0);
  // The entry of kind 200 has no record, but the style stored with it is kept.
  EXPECT_EQ(body[14].Style, 4);

  ASSERT_NE(catalogue, nullptr);
  // The three headings make two levels: the first chapter with one section below it, then the
  // second chapter as its sibling.
  EXPECT_EQ(catalogue->Caption, Gbk("第一章"));
  ASSERT_NE(catalogue->FirstChild, nullptr);
  EXPECT_EQ(catalogue->FirstChild->Caption, Gbk("第一节"));
  ASSERT_NE(catalogue->Next, nullptr);
  EXPECT_EQ(catalogue->Next->Caption, Gbk("第二章"));
  FreeTreeNodes(catalogue);
  for (auto& list : sections) ClearSectionList(list);

  // Unlike a failed load, an article without text returns true and leaves all sections empty. The
  // lists were cleared just before, so emptiness here is not hiding records that still need
  // releasing.
  ASSERT_TRUE(reader_.LoadArticleContent(1, sections, nullptr));
  for (const auto& list : sections) EXPECT_TRUE(list.empty());
}

TEST_P(Golden2004, PicturesInADecimalVolume) {
  TPictureIndex p;
  TTitleSections titles;
  TSectionList caption;
  ASSERT_TRUE(reader_.ReadPictureIndex(0, p, titles, &caption));
  EXPECT_EQ(p.RiQi, PackDate(2004, 3, 5));
  EXPECT_EQ(p.FormatCode, 1);
  EXPECT_EQ(p.TiaoHao, 1);
  EXPECT_EQ(p.Sequence, 1);
  EXPECT_EQ(p.Width, 4);
  EXPECT_EQ(p.Height, 3);
  EXPECT_EQ(p.SeCai, -1);
  EXPECT_EQ(p.QiHao, 5);
  EXPECT_EQ(p.RelatedAdvert, -1);
  EXPECT_EQ(p.RelatedArticle, 0);
  EXPECT_EQ(p.Further, (std::array<int32_t, 2>{7, 8}));
  EXPECT_EQ(p.BanHao, TIntegerList{1});
  EXPECT_EQ(p.BanMing, TIntegerList{0});
  EXPECT_EQ(p.RelatedFormats, TIntegerList{0});
  EXPECT_EQ(p.ZuoZhe, TIntegerList{0});
  for (const auto& title : titles) EXPECT_TRUE(title.empty());  // pictures have no titles
  EXPECT_EQ(SectionKinds(caption), "0,9-");
  ClearSectionList(caption);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(folder_.Path() + "PICT007.CNT")));

  QImage image;
  ASSERT_TRUE(reader_.GetPictureImage(0, image));
  EXPECT_EQ(image.size(), QSize(4, 3));
  ASSERT_TRUE(reader_.GetThumbnail(asPicture, 0, image));
  // The stored thumbnail is 2 by 2 and the picture 4 by 3. Different sizes make it visible if one
  // were returned for the other.
  EXPECT_EQ(image.size(), QSize(2, 2));
  TByteList bytes;
  ASSERT_TRUE(reader_.GetThumbnailData(asPicture, 0, bytes));
  // BM is the signature that opens a bitmap file.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), "BM");

  // The JPEG picture keeps its thumbnail as a bitmap: shown, and given as bitmap bytes.
  ASSERT_TRUE(reader_.ReadPictureIndex(1, p, titles, nullptr));
  EXPECT_EQ(p.FormatCode, 2);
  EXPECT_EQ(p.SeCai, 1);
  EXPECT_EQ(p.FenLei, Gbk("B02 经济"));
  ASSERT_TRUE(reader_.GetPictureImage(1, image));
  EXPECT_EQ(image.size(), QSize(6, 4));
  ASSERT_TRUE(reader_.GetPictureData(1, bytes));
  // A JPEG file starts with the byte 0xFF. The cast keeps the comparison unsigned, since a signed
  // char holding that byte would compare as -1.
  EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
  ASSERT_TRUE(reader_.GetThumbnail(asPicture, 1, image));
  EXPECT_EQ(image.size(), QSize(3, 2));
  ASSERT_TRUE(reader_.GetThumbnailData(asPicture, 1, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), "BM");
  // Article 0 and advert 0 both exist, so these calls fail because of the kind and not because of
  // the number.
  EXPECT_FALSE(reader_.GetThumbnail(asArticle, 0, image));
  EXPECT_FALSE(reader_.GetThumbnail(asAdvert, 0, image));
}

TEST_P(Golden2004, TableHasNoSequenceAndABitmapThumbnail) {
  TTableIndex t;
  TTitleSections titles;
  TSectionList caption;
  ASSERT_TRUE(reader_.ReadTableIndex(0, t, titles, &caption));
  EXPECT_EQ(t.RiQi, PackDate(2004, 3, 5));
  // The same 12.0 as the table placed in article 0 has. The 2003 reader differs here: its table
  // index gives the stored size times 9.
  EXPECT_DOUBLE_EQ(t.Width, 12.0);
  EXPECT_DOUBLE_EQ(t.Height, 7.0);
  EXPECT_EQ(t.TiaoHao, 1);
  EXPECT_EQ(t.Sequence, 0);         // whatever the record holds
  EXPECT_EQ(t.ThumbnailFormat, 1);  // always a bitmap
  EXPECT_EQ(t.ZiShu, 30);
  EXPECT_EQ(t.RelatedArticle, 0);
  EXPECT_EQ(t.Further, (std::array<int32_t, 2>{9, 10}));
  EXPECT_EQ(t.LanMu, TIntegerList{4});
  EXPECT_EQ(t.FenLei, Gbk("B02 经济"));
  EXPECT_EQ(SectionKinds(caption), "0");
  EXPECT_EQ(caption[0].Record<TParagraphSection>()->Text, Gbk("表格说明"));
  ClearSectionList(caption);

  TByteList data;
  ASSERT_TRUE(reader_.GetTableData(0, data));
  // TABLE-DATA is ten characters long, so only the last ten bytes are compared; what comes before
  // them is not checked.
  EXPECT_EQ(std::string(data.end() - 10, data.end()), "TABLE-DATA");
  QImage thumbnail;
  ASSERT_TRUE(reader_.GetThumbnail(asTable, 0, thumbnail));
  EXPECT_EQ(thumbnail.size(), QSize(4, 4));
  EXPECT_TRUE(reader_.HasContent(asTable, 0, true));
}

TEST_P(Golden2004, AdvertRecordAndContent) {
  TAdvertIndex a;
  TTitleSections titles;
  ASSERT_TRUE(reader_.ReadAdvertIndex(0, a, titles));
  EXPECT_EQ(a.RiQi, PackDate(2004, 3, 5));
  EXPECT_EQ(a.TiaoHao, 2);
  EXPECT_EQ(a.ZiShu, 10);
  EXPECT_EQ(a.RelatedArticle, 0);
  EXPECT_EQ(a.DaXiao, 0);
  EXPECT_EQ(a.SeCai, 1);
  EXPECT_EQ(a.GGFenLei, Gbk("C03 汽车"));
  EXPECT_EQ(a.MianJi, 0);
  EXPECT_EQ(a.GuanJC, TIntegerList{1});
  EXPECT_EQ(a.RelatedTables, TIntegerList{0});
  EXPECT_EQ(a.ChanPin, TIntegerList{5});
  EXPECT_EQ(a.DanWei, TIntegerList{6});
  EXPECT_TRUE(a.PinPai.empty());
  EXPECT_EQ(ParagraphTexts(titles[1]), Gbk("广告"));
  TContentSections sections;
  // Adverts load into the same three sections as articles, with the text in the middle one.
  ASSERT_TRUE(reader_.LoadAdvertContent(0, sections, nullptr));
  EXPECT_EQ(SectionKinds(sections[1]), "0");
  EXPECT_EQ(sections[1][0].Record<TParagraphSection>()->Text, Gbk("广告正文"));
  EXPECT_TRUE(reader_.HasContent(asAdvert, 0, true));
}

TEST_P(Golden2004, PageImagesAndTheirPageFile) {
  TFormatIndex f;
  ASSERT_TRUE(reader_.ReadFormatIndex(0, f));
  EXPECT_EQ(f.RiQi, PackDate(2004, 3, 1));
  EXPECT_EQ(f.Name, Gbk("第一版中文报纸"));
  EXPECT_EQ(f.PictureFormat, 2);
  EXPECT_EQ(f.QiHao, 5);
  EXPECT_EQ(f.ZiShu, 500);
  EXPECT_EQ(f.SeCai, -1);
  // Matches the 2 by 3 image that GetThumbnail returns for this page below.
  EXPECT_EQ(f.ThumbnailWidth, 2);
  EXPECT_EQ(f.ThumbnailHeight, 3);
  EXPECT_EQ(f.PdfWidth, 0);  // no page picture, no article areas
  EXPECT_TRUE(f.Areas.empty());
  EXPECT_EQ(f.BanHao, TIntegerList{1});
  EXPECT_EQ(f.RelatedArticles, (TIntegerList{0, 1}));
  EXPECT_EQ(f.RelatedAdverts, TIntegerList{0});
  EXPECT_EQ(f.RelatedTables, TIntegerList{0});
  EXPECT_TRUE(reader_.HasContent(asFormat, 0, true));
  QImage image;
  ASSERT_TRUE(reader_.GetThumbnail(asFormat, 0, image));
  EXPECT_EQ(image.size(), QSize(2, 3));
  EXPECT_FALSE(reader_.GetFormatImage(0, image));  // a 2004 page has no page picture
  TByteList bytes;
  EXPECT_FALSE(reader_.GetFormatData(0, bytes));

  ASSERT_TRUE(reader_.ReadFormatIndex(1, f));
  EXPECT_EQ(f.Name, Gbk("第二版"));
  EXPECT_EQ(f.BanHao, TIntegerList{2});
  // With false as the last argument the page counts as having content although its page file is
  // empty; with true the page file itself must hold something. Page 0 passes even with true.
  EXPECT_TRUE(reader_.HasContent(asFormat, 1, false));
  EXPECT_FALSE(reader_.HasContent(asFormat, 1, true));  // its page file has no blocks
  EXPECT_FALSE(reader_.GetThumbnail(asFormat, 1, image));
}

TEST_P(Golden2004, ValueListsTreesAndQuantities) {
  TItemIndexStrings* issues = reader_.GetValueList(1);  // 期号
  ASSERT_NE(issues, nullptr);
  ASSERT_EQ(issues->size(), 1u);
  // One total per item kind, equal to the group's record counts: the only issue covers all its
  // items.
  EXPECT_EQ((*issues)[0].Items->Totals, (std::array<int32_t, 5>{2, 2, 1, 1, 2}));
  // In lists 1 and 4 the name of a value is the number itself, but only if the list contains it.
  // In list 16 the value stands for a text, here with the bold byte mapped as in the titles.
  EXPECT_EQ(reader_.GetListValueName(1, 5), "5");
  EXPECT_EQ(reader_.GetListValueName(4, 2), "2");
  EXPECT_EQ(reader_.GetListValueName(4, 3), "");  // no item carries it
  EXPECT_EQ(reader_.GetListValueName(16, 0), Gbk("王") + "\x02" + Gbk("五"));

  TIndexTreeNode* year = reader_.GetIndexTree(3);
  ASSERT_NE(year, nullptr);
  EXPECT_EQ(year->Caption, Gbk("2004年"));
  ASSERT_NE(year->FirstChild, nullptr);
  ASSERT_NE(year->Next, nullptr);
  EXPECT_EQ(year->Next->Caption, Gbk("2005年"));
  // The first date is that of page 0, 1 March 2004, which is earlier than the articles of 5 and 6
  // March. It is given down to the day, not just as the year at the top of the tree.
  EXPECT_EQ(reader_.GetFirstDate(), Gbk("2004年03月01日"));
  ASSERT_NE(reader_.GetIndexTree(10), nullptr);

  // One array per item kind, indexed by item number. Article 0 has 120 and page 0 has 500, the
  // same values their records give as ZiShu; the pictures show 0.
  auto* words = reader_.GetNumberArrays(32);
  ASSERT_NE(words, nullptr);
  EXPECT_EQ((*words)[asArticle], (TIntegerList{120, 50}));
  EXPECT_EQ((*words)[asPicture], (TIntegerList{0, 0}));
  EXPECT_EQ((*words)[asFormat], (TIntegerList{500, 0}));
}

TEST_P(Golden2004, NoLinksButtonsOrVariantsOfTheirOwn) {
  EXPECT_FALSE(reader_.LoadArticleLinks());
  EXPECT_FALSE(reader_.LoadButtonInfos());
  EXPECT_TRUE(reader_.GetArticleLinks().empty());
  TSectionList note;
  EXPECT_FALSE(reader_.LoadLinkContent(0, note));
  QImage image;
  EXPECT_FALSE(reader_.GetButtonImage(0, image));
  // Double-byte characters are coded trail byte first, as the older dictionaries hold them.
  TWordList codes;
  size_t position = 0;
  const std::string text = Gbk("中");
  reader_.GetCharVariants(text, position, {}, codes);
  ASSERT_EQ(codes.size(), 1u);
  // In GBK this character is the bytes D6 D0. The trail byte goes to the high half, so the
  // expected code is 0xD0D6.
  EXPECT_EQ(codes[0], uint8_t(text[1]) << 8 | uint8_t(text[0]));
}

TEST_P(Golden2004, PageFilesAndTheirHighlightFiles) {
  SystemParam.HighlightStyle = 2;
  EditionFeatures.Include(HighlightFileFeature);
  TSearchList search;
  // The search text is two double-byte characters, 4 bytes, which is the len expected in the
  // highlight file. The pos of 6 agrees with the name of page 0, where three double-byte
  // characters stand before the match.
  search.Conditions.push_back(TSearchCondition{0, TStrSearchList{TStrSearch{0, Gbk("中文"), 0, 1}}, 0});

  std::string name;
  // Without a target path the file is named after the page number and written to WorkDir. The last
  // argument returns that name without folder or extension.
  reader_.ExportFormatFile(0, &search, "", name);
  EXPECT_EQ(name, "0");
  // The blocks of the page file are joined in order into one PDF.
  EXPECT_EQ(work_.Read("0.PDF"), "%PDF-1.3 first piece second piece %%EOF");
  EXPECT_EQ(work_.Read("0.XML"), "<xml>\r\n  <body units=characters>\r\n    <highlight>\r\n"
                                 "      <loc pg=0 pos=6 len=4>\r\n"
                                 "    </highlight>\r\n  </body>\r\n</xml>\r\n");

  // A page file that exists already is kept, and nothing is read for it.
  TScratchFolder pages;
  pages.Write("p.PDF", "kept");
  reader_.ExportFormatFile(0, &search, pages.Path() + "p", name);
  EXPECT_EQ(name, "p");
  EXPECT_EQ(pages.Read("p.PDF"), "kept");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(pages.Path() + "p.XML")));

  // A page without blocks has no page file: nothing is written, and its name is kept.
  reader_.ExportFormatFile(1, &search, pages.Path() + "q", name);
  EXPECT_EQ(name, "q");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(pages.Path() + "q.PDF")));
  // The group has pages 0 and 1 only. The name is emptied, so it does not keep the q of the call
  // before.
  reader_.ExportFormatFile(2, &search, pages.Path() + "r", name);
  EXPECT_EQ(name, "");  // no such page
}

TEST(Data2004, SwitchingFormatsRecreatesTheReader) {
  TDataGlobalsGuard globals;
  TScratchFolder folder2004;
  GoldenGroup2004().WriteTo(folder2004);
  TDataGroupInfo group;
  // The year 2004 in this header is what the check below relies on to get a TData2004, and its
  // GroupId is what SetCurrentGroup looks up.
  group.Header = TDataFileHeader{2004, 3, 200501, 1, kGolden2004GroupId};
  group.Folder = folder2004.Path();
  group.FileMask = 0x8003;
  InstalledGroups.Items = {group};
  ASSERT_TRUE(SetCurrentGroup(kGolden2004GroupId));
  // The cast yields null if the current reader is of another class, so this checks the reader's
  // type and not merely that there is one.
  EXPECT_NE(dynamic_cast<TData2004*>(CurrentDataServer()), nullptr);
  EXPECT_EQ(CurrentDataServer()->GetRecordCount(asPicture), 2);
  EXPECT_EQ(ItemKindTable[asFormat].Measure, Gbk("期"));  // the group's own page unit
}
