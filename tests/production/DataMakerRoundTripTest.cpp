// Groups written by TDataMaker read back by TData2005, field by field, for several minor versions.
#include "DicDecoder.h"
#include "MakerSample.h"

#include "support/GlobalsGuard.h"
#include "support/GroupFixtures.h"
#include "dataaccess/Data2005.h"
#include "dataaccess/Data2005Format.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"

#include <gtest/gtest.h>

#include <fstream>

using platform::Gbk;
using namespace makertest;

namespace {

// Fatal checks in these helpers return only from the helper itself. A size mismatch here skips the
// loop, which would otherwise index past the shorter list, while the calling test carries on with
// its other comparisons.
void ExpectParagraphs(const TParagraphSections& read, const TParagraphSections& written,
                      const std::string& where) {
  ASSERT_EQ(read.size(), written.size()) << where;
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].Text, written[i].Text) << where;
    EXPECT_EQ(read[i].Width, written[i].Width) << where;
    EXPECT_EQ(read[i].Height, written[i].Height) << where;
  }
}

// A title set has three paragraph lists. The list's index goes into the failure text, so "article
// 0 title 1" points at the second list of the first article.
void ExpectTitles(const TTitleSections& read, const TTitleSections& written, const std::string& where) {
  for (int i = 0; i < 3; ++i) ExpectParagraphs(read[i], written[i], where + " title " + std::to_string(i));
}

// The written list as the reader must give it back at this minor version.
void ExpectSections(const TSectionList& read, const TSectionList& written, int minor,
                    const std::string& where);

// The written item chooses the case, and each case then takes the same record type from both
// items. That is why the kinds must agree before the switch. If they do not, this one item is
// given up and the loop in ExpectSections moves to the next.
void ExpectSection(const TSectionItem& r, const TSectionItem& w, int minor, const std::string& where) {
  ASSERT_EQ(r.Kind, w.Kind) << where;
  EXPECT_EQ(r.Style, w.Style) << where;
  switch (w.Kind) {
    case skParagraph:
    case skSubtitle:
      // One paragraph from each side is wrapped in a list of one, so text, width and height go
      // through the same comparison as whole paragraph lists.
      ExpectParagraphs({*r.Record<TParagraphSection>()}, {*w.Record<TParagraphSection>()}, where);
      break;
    case skTextTable: {
      const auto* rt = r.Record<TTextTableSection>();
      const auto* wt = w.Record<TTextTableSection>();
      EXPECT_EQ(rt->Caption.Attribute, wt->Caption.Attribute) << where;
      ExpectParagraphs(rt->Caption.Paragraphs, wt->Caption.Paragraphs, where + " caption");
      EXPECT_EQ(rt->RowCount, wt->RowCount) << where;
      // Both this size and the cell count of each column are asserted, because the loops run to
      // the written sizes and index the read table with the same numbers.
      ASSERT_EQ(rt->Columns.size(), wt->Columns.size()) << where;
      EXPECT_EQ(rt->ColumnCount, wt->ColumnCount) << where;
      for (size_t c = 0; c < wt->Columns.size(); ++c) {
        EXPECT_EQ(rt->Columns[c].Width, wt->Columns[c].Width) << where;
        EXPECT_EQ(rt->Columns[c].CellCount, wt->Columns[c].CellCount) << where;
        ASSERT_EQ(rt->Columns[c].Cells.size(), wt->Columns[c].Cells.size()) << where;
        for (size_t k = 0; k < wt->Columns[c].Cells.size(); ++k) {
          EXPECT_EQ(rt->Columns[c].Cells[k].Attribute, wt->Columns[c].Cells[k].Attribute) << where;
          ExpectParagraphs(rt->Columns[c].Cells[k].Paragraphs, wt->Columns[c].Cells[k].Paragraphs, where);
        }
      }
      break;
    }
    case skPicture: {
      const auto* rp = r.Record<TPictureSection>();
      EXPECT_EQ(rp->PictureNo, w.Record<TPictureSection>()->PictureNo) << where;
      // The width and the caption are compared with the sample's Picture(), not with the written
      // section. The case therefore fits only sections that refer to that one picture; a second
      // sample picture would need a lookup by PictureNo.
      EXPECT_EQ(rp->StoredWidth, Picture().Index.Width) << where;
      ExpectSections(rp->Caption, Picture().Description, minor, where + " picture caption");
      break;
    }
    // As with pictures, the number comes from the written section but the width and caption come
    // from the sample's Table(), so a section referring to a different table would be compared
    // with the wrong data.
    case skLineTable: {
      const auto* rl = r.Record<TLineTableSection>();
      EXPECT_EQ(rl->TableNo, w.Record<TLineTableSection>()->TableNo) << where;
      EXPECT_EQ(rl->TableWidth, Table().Index.Width) << where;
      ExpectSections(rl->Cells, Table().Description, minor, where + " table caption");
      break;
    }
    case skCatalog:
      ExpectParagraphs({r.Record<TCatalogSection>()->Paragraph}, {w.Record<TCatalogSection>()->Paragraph}, where);
      break;
    case skBlankLines:
      EXPECT_EQ(r.BlankLines(), w.BlankLines()) << where;
      break;
    case skFormat: {
      const auto* rr = r.Record<TFormatSection>();
      const auto* wr = w.Record<TFormatSection>();
      EXPECT_EQ(rr->Text, wr->Text) << where;
      EXPECT_EQ(rr->Region, wr->Region) << where;
      // The extension is a fixed expectation and is not taken from the written record, so a sample
      // region with a file of another type would fail here.
      EXPECT_EQ(rr->Extension, ".PDF") << where;
      // Regions, captions and table cells go back through ExpectSections with the same minor
      // version, so a region nested at any depth is filtered by the same rule as one at the top.
      ExpectSections(rr->Sections, wr->Sections, minor, where + " region");
      break;
    }
    // Kinds without a case of their own are compared by kind and style only. A new section kind
    // with data needs a case here, or its data goes unchecked.
    default:
      break;
  }
}

// Builds the expected list first and then compares item by item. For a written paragraph followed
// by a region, minor 12 expects one item and minor 13 expects both.
void ExpectSections(const TSectionList& read, const TSectionList& written, int minor,
                    const std::string& where) {
  // Holds pointers into the written list and copies nothing. This works with temporaries such as
  // Picture().Description too, since they live until the full call expression ends.
  std::vector<const TSectionItem*> expected;
  for (const auto& item : written)
    if (item.Kind != skFormat || minor >= 13) expected.push_back(&item);
  // The loop indexes expected by the read list's size, so the two sizes must match before it
  // starts.
  ASSERT_EQ(read.size(), expected.size()) << where;
  for (size_t i = 0; i < read.size(); ++i)
    ExpectSection(read[i], *expected[i], minor, where + " item " + std::to_string(i));
}

// Gives the expected value of a list field that exists only from some minor version on. At minor
// 0, a field gated with m >= 3 must read back empty even though the sample filled it in.
TIntegerList Gated(const TIntegerList& list, bool present) { return present ? list : TIntegerList(); }

// Reads in binary mode so that no line-end translation changes the bytes. A file that cannot be
// opened gives an empty string and no error, so a comparison with expected bytes is what reveals
// it.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The test parameter is the minor version of the group. Each test writes the sample group afresh
// at that version and opens it with its own reader, so no test depends on what another one left
// behind.
class GroupRoundTrip : public ::testing::TestWithParam<int> {
protected:
  void SetUp() override {
    // The order matters: the work folder is set and both source files are put into it before the
    // sample is written, and the reader opens the output only once WriteSample has returned.
    SystemParam.WorkDir = work.Path();
    work.Write(kPageFileName + std::string(".PDF"), PageFileBytes());
    work.Write(kRegionFileName, RegionFileBytes());
    // The returned id is kept so that the group header can be compared with it later.
    groupId = WriteSample(output.Path(), uint16_t(GetParam()));
    reader.Open(output.Path());
  }

  // Declared first, so it is constructed before the other members and destroyed after them. SetUp
  // changes SystemParam.WorkDir, and the fixture has no TearDown of its own.
  TGlobalsGuard globals;
  fixtures::TScratchFolder work, output;
  // Declared after the folders, so the reader is destroyed before the folders it was opened on.
  TData2005 reader;
  int32_t groupId = 0;
};

}  // namespace

// Reads both articles and compares them with the sample objects. Fields that a minor version lacks
// are expected at their empty value: at minor 5, TiCai must match the sample, while DiQu is "",
// FaBu is 0 and BianJi is an empty list.
TEST_P(GroupRoundTrip, ArticlesComeBackFieldByField) {
  const int m = GetParam();
  EXPECT_EQ(reader.Minor(), m);
  EXPECT_EQ(reader.GetGroupHeader().GroupId, groupId);
  ASSERT_EQ(reader.GetRecordCount(asArticle), 2);

  const TSampleArticle w = FirstArticle();
  TArticleIndex r;
  TTitleSections titles;
  ASSERT_TRUE(reader.ReadArticleIndex(0, r, titles));
  EXPECT_EQ(r.TiaoHao, w.Index.TiaoHao);
  EXPECT_EQ(r.FenLei, w.Index.FenLei);
  EXPECT_EQ(r.DiQu, m >= 6 ? w.Index.DiQu : "");
  EXPECT_EQ(r.RiQi, w.Index.RiQi);
  EXPECT_EQ(r.FaBu, m >= 12 ? w.Index.FaBu : 0);
  EXPECT_EQ(r.ShiShi, m >= 12 ? w.Index.ShiShi : 0);
  EXPECT_EQ(r.RelatedAdvert, w.Index.RelatedAdvert);
  EXPECT_EQ(r.QiHao, w.Index.QiHao);
  EXPECT_EQ(r.ZQiHao, w.Index.ZQiHao);
  EXPECT_EQ(r.ZiShu, w.Index.ZiShu);
  EXPECT_EQ(r.RelatedPictures, w.Index.RelatedPictures);
  EXPECT_EQ(r.RelatedTables, w.Index.RelatedTables);
  EXPECT_EQ(r.RelatedFormats, w.Index.RelatedFormats);
  EXPECT_EQ(r.BanHao, w.Index.BanHao);
  EXPECT_EQ(r.ZuoZhe, w.Index.ZuoZhe);
  EXPECT_EQ(r.LanMu, w.Index.LanMu);
  EXPECT_EQ(r.BanMing, w.Index.BanMing);
  EXPECT_EQ(r.ZhuanTi, w.Index.ZhuanTi);
  EXPECT_EQ(r.ZhuanKan, w.Index.ZhuanKan);
  EXPECT_EQ(r.TiCai, Gated(w.Index.TiCai, m >= 3));
  EXPECT_EQ(r.RenWu, Gated(w.Index.RenWu, m >= 3));
  EXPECT_EQ(r.JiGou, Gated(w.Index.JiGou, m >= 3));
  EXPECT_EQ(r.BianJi, Gated(w.Index.BianJi, m >= 11));
  EXPECT_EQ(r.LaiYuan, Gated(w.Index.LaiYuan, m >= 11));
  EXPECT_EQ(r.GuanJC, w.Index.GuanJC);
  ExpectTitles(titles, w.Titles, "article 0");

  TContentSections content;
  ASSERT_TRUE(reader.LoadArticleContent(0, content, nullptr));
  for (int i = 0; i < 3; ++i) ExpectSections(content[i], w.Content[i], m, "content " + std::to_string(i));
  // Below 13 the regions are left out of the expected list, so the last item of content[1] would
  // not be a region.
  if (m >= 13) {
    // The region's file comes back into the work folder from the article's volume; the writer
    // took the source away when it was done.
    const TFormatSection* region = content[1].back().Record<TFormatSection>();
    ASSERT_TRUE(region);
    EXPECT_EQ(work.Read(region->FileName), RegionFileBytes());
    EXPECT_TRUE(work.Read(kRegionFileName).empty());
  }

  const TSampleArticle second = SecondArticle();
  // The variables filled from article 0 are used again here and for the content below, so the
  // reader must replace what they hold. The check that content[0] is empty would fail if a section
  // of the first article stayed behind.
  ASSERT_TRUE(reader.ReadArticleIndex(1, r, titles));
  EXPECT_EQ(r.RiQi, second.Index.RiQi);
  EXPECT_EQ(r.ZuoZhe, second.Index.ZuoZhe);
  ExpectTitles(titles, second.Titles, "article 1");
  ASSERT_TRUE(reader.LoadArticleContent(1, content, nullptr));
  ExpectSections(content[1], second.Content[1], m, "article 1 body");
  EXPECT_TRUE(content[0].empty());
}

// Each kind is checked in its own block with fresh variables, so a field the reader fails to fill
// cannot pass on a value left over from the kind before.
TEST_P(GroupRoundTrip, PicturesTablesAdvertsAndPagesComeBack) {
  const int m = GetParam();
  {
    const TSamplePicture w = Picture();
    TPictureIndex r;
    TTitleSections titles;
    TSectionList caption;
    ASSERT_TRUE(reader.ReadPictureIndex(0, r, titles, &caption));
    EXPECT_EQ(r.FenLei, w.Index.FenLei);
    EXPECT_EQ(r.TiaoHao, w.Index.TiaoHao);
    EXPECT_EQ(r.Sequence, w.Index.Sequence);
    EXPECT_EQ(r.FormatCode, w.Index.FormatCode);
    EXPECT_EQ(r.FaBu, m >= 12 ? w.Index.FaBu : 0);
    EXPECT_EQ(r.Width, w.Index.Width);
    EXPECT_EQ(r.Height, w.Index.Height);
    EXPECT_EQ(r.SeCai, w.Index.SeCai);
    EXPECT_EQ(r.RelatedArticle, w.Index.RelatedArticle);
    EXPECT_EQ(r.RelatedAdvert, w.Index.RelatedAdvert);
    EXPECT_EQ(r.Further, w.Index.Further);
    EXPECT_EQ(r.LanMu, w.Index.LanMu);
    EXPECT_EQ(r.ZuoZhe, w.Index.ZuoZhe);
    EXPECT_EQ(r.RenWu, Gated(w.Index.RenWu, m >= 3));
    EXPECT_EQ(r.BianJi, Gated(w.Index.BianJi, m >= 11));
    EXPECT_EQ(r.RelatedPictures, w.Index.RelatedPictures);
    ExpectTitles(titles, w.Titles, "picture");
    ExpectSections(caption, w.Description, m, "picture description");
    TByteList bytes;
    ASSERT_TRUE(reader.GetPictureData(0, bytes));
    EXPECT_EQ(bytes, w.Picture);
    // The same byte list is used again, so the thumbnail must replace the picture's bytes and not
    // be added after them.
    ASSERT_TRUE(reader.GetThumbnailData(asPicture, 0, bytes));
    EXPECT_EQ(bytes, w.Thumbnail);
  }
  {
    const TSampleTable w = Table();
    TTableIndex r;
    TTitleSections titles;
    TSectionList caption;
    ASSERT_TRUE(reader.ReadTableIndex(0, r, titles, &caption));
    EXPECT_EQ(r.Width, w.Index.Width);
    EXPECT_EQ(r.Height, w.Index.Height);
    EXPECT_EQ(r.ThumbnailFormat, w.Index.ThumbnailFormat);
    EXPECT_EQ(r.RelatedArticle, w.Index.RelatedArticle);
    EXPECT_EQ(r.Further, w.Index.Further);
    EXPECT_EQ(r.JiGou, Gated(w.Index.JiGou, m >= 3));
    ExpectTitles(titles, w.Titles, "table");
    ExpectSections(caption, w.Description, m, "table description");
    TByteList bytes;
    ASSERT_TRUE(reader.GetTableData(0, bytes));
    EXPECT_EQ(bytes, w.Data);
    ASSERT_TRUE(reader.GetThumbnailData(asTable, 0, bytes));
    EXPECT_EQ(bytes, w.Thumbnail);
  }
  {
    const TSampleAdvert w = Advert();
    TAdvertIndex r;
    TTitleSections titles;
    ASSERT_TRUE(reader.ReadAdvertIndex(0, r, titles));
    EXPECT_EQ(r.TiaoHao, w.Index.TiaoHao);
    EXPECT_EQ(r.GGFenLei, w.Index.GGFenLei);
    EXPECT_EQ(r.DiQu, m >= 6 ? w.Index.DiQu : "");
    EXPECT_EQ(r.DaXiao, w.Index.DaXiao);
    EXPECT_EQ(r.SeCai, w.Index.SeCai);
    EXPECT_EQ(r.RelatedArticle, w.Index.RelatedArticle);
    // MianJi, PinPai and LeiXing share the gate at 10. Minor 8 expects 0 and empty lists, and
    // minor 11 expects the sample's values.
    EXPECT_EQ(r.MianJi, m >= 10 ? w.Index.MianJi : 0);
    EXPECT_EQ(r.GuanJC, w.Index.GuanJC);
    EXPECT_EQ(r.DanWei, w.Index.DanWei);
    EXPECT_EQ(r.ChanPin, w.Index.ChanPin);
    EXPECT_EQ(r.PinPai, Gated(w.Index.PinPai, m >= 10));
    EXPECT_EQ(r.LeiXing, Gated(w.Index.LeiXing, m >= 10));
    ExpectTitles(titles, w.Titles, "advert");
    TContentSections content;
    ASSERT_TRUE(reader.LoadAdvertContent(0, content, nullptr));
    ExpectSections(content[1], w.Content[1], m, "advert body");
  }
  {
    const TSampleFormat w = Format();
    TFormatIndex r;
    ASSERT_TRUE(reader.ReadFormatIndex(0, r));
    EXPECT_EQ(r.RiQi, w.Index.RiQi);
    EXPECT_EQ(r.Name, w.Index.Name);
    EXPECT_EQ(r.PictureFormat, w.Index.PictureFormat);
    EXPECT_EQ(r.Areas, w.Index.Areas);
    // Below 11 the names must come back as two empty strings, unlike the gated lists nearby, which
    // come back with no entries at all.
    EXPECT_EQ(r.AreaFiles, m >= 11 ? w.Index.AreaFiles : std::vector<std::string>(2));
    EXPECT_EQ(r.BanHao, w.Index.BanHao);
    // For pages this list is gated at 4, while the article field of the same name is expected at
    // every minor version.
    EXPECT_EQ(r.ZhuanKan, Gated(w.Index.ZhuanKan, m >= 4));
    EXPECT_EQ(r.BianJi, Gated(w.Index.BianJi, m >= 11));
    EXPECT_EQ(r.RelatedArticles, w.Index.RelatedArticles);
    EXPECT_EQ(r.RelatedAdverts, w.Index.RelatedAdverts);
    EXPECT_EQ(r.RelatedPictures, w.Index.RelatedPictures);
    EXPECT_EQ(r.RelatedTables, w.Index.RelatedTables);
    EXPECT_EQ(r.SeCai, w.Index.SeCai);
    EXPECT_EQ(r.PdfWidth, w.Index.PdfWidth);
    EXPECT_EQ(r.PdfHeight, w.Index.PdfHeight);
    EXPECT_EQ(r.PictureWidth, w.Index.PictureWidth);
    EXPECT_EQ(r.ThumbnailHeight, w.Index.ThumbnailHeight);
    TByteList bytes;
    ASSERT_TRUE(reader.GetFormatData(0, bytes));
    EXPECT_EQ(bytes, w.Picture);
    EXPECT_TRUE(reader.HasContent(asFormat, 0, true));

    // The page file comes back whole from its pieces.
    const std::string record = ReadFile(output.Path() + "FORMAT.IDX").substr(24, 83);
    // The record string holds bytes 24 to 106 of FORMAT.IDX, so both field constants count from
    // byte 24. Copying with memcpy avoids an unaligned read and takes the numbers in the machine's
    // own byte order.
    int32_t offset = 0, pieces = 0;
    std::memcpy(&offset, record.data() + data2005::format::kPageFileOffset, 4);
    std::memcpy(&pieces, record.data() + data2005::format::kPageFileBlocks, 4);
    // More than one piece is needed for the next check to mean anything: a reader that stopped
    // after the first piece would then return a file that is too short.
    EXPECT_EQ(pieces, 2);
    const std::string copy = work.Path() + "copy.pdf";
    ASSERT_TRUE(reader.ReadChainedFile(asFormat, 0, offset, pieces, copy));
    EXPECT_EQ(ReadFile(copy), PageFileBytes());
  }
}

// The expected ids, counts and captions here are mostly written out as literals, so a change to
// the sample records has to be carried over into this test by hand.
TEST_P(GroupRoundTrip, ListFileComesBack) {
  const int m = GetParam();
  // Self-made characters, half-width ones first.
  EXPECT_EQ(reader.GetDBCGlyph(1).size(), 16u);
  // This form of std::equal compares only as many bytes as the reader's glyph has. An empty glyph
  // would count as equal, which is why the size of 16 is checked first.
  EXPECT_TRUE(std::equal(reader.GetDBCGlyph(1).begin(), reader.GetDBCGlyph(1).end(), HalfGlyph(1).begin()));
  EXPECT_TRUE(std::equal(reader.GetSBCGlyph(1).begin(), reader.GetSBCGlyph(1).end(), FullGlyph(1).begin()));
  EXPECT_TRUE(reader.GetSBCGlyph(2).empty());

  // Settings line and tag bytes.
  EXPECT_EQ(reader.GetPrefixMark('A'), Gbk("特刊"));
  EXPECT_EQ(reader.GetPrefixMark('Y'), "Y-mark");
  EXPECT_EQ(reader.YearFormat, Gbk("%4d年"));
  EXPECT_EQ(reader.PageUnit, Gbk("版"));
  EXPECT_EQ(reader.NumberKeyWidth, 2);
  // Only the rows that TagOrder lists for this minor version are compared. The row is a uint8_t,
  // so it is cast to int to be printed as a number and not as a character.
  for (uint8_t row : data2005::TagOrder(m)) EXPECT_EQ(reader.TagCodes[row], TagTable[row].Code) << int(row);

  // Value lists: text values sorted without regard to ASCII case, ids in order of addition; the
  // first text value (id 0) of a single-valued item is attached like any other.
  TItemIndexStrings* authors = reader.GetValueList(16);
  ASSERT_TRUE(authors);
  ASSERT_EQ(authors->size(), 3u);
  EXPECT_EQ((*authors)[0].Text, "Wang");
  // Position and id differ: "Wang" sorts to position 0 but was added third, and ids count from 0,
  // so its id is 2.
  EXPECT_EQ((*authors)[0].Items->Tag, 2);
  EXPECT_EQ((*authors)[0].Items->Items[0].Kinds[asArticle], TIntegerList{1});
  EXPECT_EQ((*authors)[1].Items->Items[0].Kinds[asArticle], TIntegerList{0});
  EXPECT_EQ((*authors)[1].Items->Items[0].Kinds[asPicture], TIntegerList{0});
  TItemIndexStrings* colours = reader.GetValueList(25);
  ASSERT_TRUE(colours);
  ASSERT_EQ(colours->size(), 2u);
  // Searches by id because the list is sorted by text, so the value with id 0 need not stand
  // first.
  const auto single = std::find_if(colours->begin(), colours->end(),
                                   [](const TItemIndexString& value) { return value.Items->Tag == 0; });
  ASSERT_NE(single, colours->end());
  EXPECT_EQ(single->Items->Items[0].Kinds[asPicture], TIntegerList{0});
  // Numbered values: the id is the number, captions from the driver.
  TItemIndexStrings* issues = reader.GetValueList(1);
  ASSERT_TRUE(issues);
  ASSERT_EQ(issues->size(), 2u);
  EXPECT_EQ((*issues)[0].Items->Tag, 12);
  EXPECT_EQ((*issues)[0].Text, Gbk("第12期"));
  // Everything an item names rides with the value: the first article's issue lists its picture,
  // table, advert and page too, and the page brings the second article.
  const TArticleList& kinds = (*issues)[0].Items->Items[0].Kinds;
  EXPECT_EQ(kinds[asArticle], (TIntegerList{0, 1}));
  EXPECT_EQ(kinds[asPicture], TIntegerList{0});
  EXPECT_EQ(kinds[asTable], TIntegerList{0});
  EXPECT_EQ(kinds[asAdvert], TIntegerList{0});
  EXPECT_EQ(kinds[asFormat], TIntegerList{0});

  // The date tree: 2005年 / 03月 / 07日 and 08日.
  TIndexTreeNode* year = reader.GetIndexTree(3);
  ASSERT_TRUE(year);
  EXPECT_EQ(year->Caption, Gbk("2005年"));
  ASSERT_TRUE(year->FirstChild);
  EXPECT_EQ(year->FirstChild->Caption, Gbk("03月"));
  const TIndexTreeNode* day = year->FirstChild->FirstChild;
  // Both days are needed below, so a missing sibling must stop the test here, before it is
  // dereferenced.
  ASSERT_TRUE(day && day->Next);
  EXPECT_EQ(day->Caption, Gbk("07日"));
  EXPECT_EQ(day->Items->Items[0].Kinds[asArticle], (TIntegerList{0, 1}));
  EXPECT_EQ(day->Items->Items[0].Kinds[asFormat], TIntegerList{0});
  EXPECT_EQ(day->Next->Caption, Gbk("08日"));

  // Quantities: the character counts of every kind, advert areas.
  auto* counts = reader.GetNumberArrays(32);
  ASSERT_TRUE(counts);
  // The place in each list is the record number: article 0 has 345 and article 1 has 20.
  EXPECT_EQ((*counts)[asArticle], (TIntegerList{345, 20}));
  EXPECT_EQ((*counts)[asFormat], TIntegerList{7});
  auto* areas = reader.GetNumberArrays(31);
  ASSERT_TRUE(areas);
  EXPECT_EQ((*areas)[asAdvert], TIntegerList{4});

  // Links, the note's content and the button.
  const auto& links = reader.GetArticleLinks();
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0].LinkType, 1);
  // The text of this link is expected only from minor 7 on, whereas the address in links[2] must
  // come back at every version.
  EXPECT_EQ(links[0].Text, m >= 7 ? Gbk("目标文字") : "");
  EXPECT_EQ(links[0].Target.Offset, 1);
  EXPECT_EQ(links[2].Text, "http://example.org/");
  TSectionList note;
  ASSERT_TRUE(reader.LoadLinkContent(1, note));
  // The note was written as a paragraph and a region, and the region drops out below 13 just as in
  // ExpectSections. The size is asserted because the items are taken by index below.
  ASSERT_EQ(note.size(), m >= 13 ? 2u : 1u);
  EXPECT_EQ(note[0].Record<TParagraphSection>()->Text, Gbk("注释内容"));
  if (m >= 13) {
    // The note's region file lies in the list file, where the reader finds it.
    const TFormatSection* region = note[1].Record<TFormatSection>();
    ASSERT_TRUE(region);
    EXPECT_EQ(region->Text, Gbk("注释区域"));
    EXPECT_EQ(work.Read(region->FileName), RegionFileBytes());
  }
  const auto& buttons = reader.GetButtonInfos();
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0].Width, 32);
  EXPECT_EQ(buttons[0].FormatCode, 2);
  TByteList picture;
  ASSERT_TRUE(reader.GetButtonData(0, picture));
  EXPECT_EQ(picture, ButtonPicture());
}

// Searches the word files through the decoder in dictest and not through the reader. A search
// gives the set of record numbers that hold the phrase, so {0} means the first record of that kind
// and an empty set means no hit.
TEST_P(GroupRoundTrip, WordsOfEveryPartAreFound) {
  const int m = GetParam();
  const auto articles = dictest::ReadDic(output.Path() + "ARTI000.DIC");
  const auto tables = dictest::ReadDic(output.Path() + "TAB000.DIC");
  const auto pages = dictest::ReadDic(output.Path() + "FMT000.DIC");
  ASSERT_TRUE(articles && tables && pages);
  const std::set<uint32_t> body{4, 5, 6}, title{1, 2, 3};
  // The last argument follows the minor version, switching at 8, the same version from which the
  // phrase with a self-made character is expected to be found.
  const auto find = [&](const dictest::TDicFile& dic, const std::string& phrase, const std::set<uint32_t>& fields) {
    return dictest::FindPhrase(dic, phrase, 2, fields, m >= 8);
  };
  const std::set<uint32_t> first{0}, none;
  EXPECT_EQ(find(*articles, Gbk("引题文字"), title), first);
  EXPECT_EQ(find(*articles, Gbk("标题加重"), title), first) << "a bold mark is no character";
  EXPECT_EQ(find(*articles, Gbk("序言段落"), body), first);
  EXPECT_EQ(find(*articles, Gbk("注释与按钮结束"), body), first) << "link targets and button numbers are no text";
  EXPECT_EQ(find(*articles, Gbk("乙1"), body), first) << "text-table cells";
  // The same phrase is also looked up in the table dictionary below: a ruled table's cells must be
  // found both under the article that shows it and under the table itself.
  EXPECT_EQ(find(*articles, Gbk("表内文字"), body), first) << "ruled-table cells";
  EXPECT_EQ(find(*articles, Gbk("区域内段落"), body), m >= 13 ? first : none) << "page regions";
  // The string literal is split after \x01 because a hex escape takes in every hex digit that
  // follows; written in one piece, the 3 would become part of the escape.
  EXPECT_EQ(find(*articles, Gbk("和") + "\x01" "3\x01" + Gbk("全"), body), m >= 8 ? first : none)
      << "self-made characters";
  // This phrase belongs to the second article alone, so the result also shows that hits are
  // credited to the right record.
  EXPECT_EQ(find(*articles, "ASCII words", body), std::set<uint32_t>{1});
  EXPECT_EQ(find(*tables, Gbk("表内文字"), body), first) << "the table's own cells";
  EXPECT_EQ(find(*tables, Gbk("表格说明"), body), first);
  EXPECT_EQ(find(*pages, Gbk("版面文字"), body), first);
}

// The gates in these tests are at 3, 4, 6, 7, 8, 10, 11, 12 and 13. Those not run directly lie
// between two values: 3 and 5 enclose 4, 5 and 8 enclose 6 and 7, and 8 and 11 enclose 10. Each
// gated field is thus seen both absent and present; a new gate needs a value on each side.
INSTANTIATE_TEST_SUITE_P(Minors, GroupRoundTrip, ::testing::Values(0, 3, 5, 8, 11, 12, 13));
