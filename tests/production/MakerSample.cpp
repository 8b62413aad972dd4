/*
 * Builds one small, fixed data group and writes it through TDataMaker. The builder functions give
 * the same values at each call, so what is read back can be compared with a newly built copy.
 * Records refer to each other and to list values, glyphs, links and buttons by number, and these
 * numbers follow from the order in which WriteSample adds them; changing the order on one side
 * alone breaks the references. WriteSample sets up the writer, adds the shared entries, then the
 * records, and last writes the list file and finishes each kind.
 */
#include "MakerSample.h"

#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include <gtest/gtest.h>

using platform::Gbk;

namespace makertest {

// Rows count up from a start that depends on n, so that glyphs and rows can be told apart: glyph 0
// runs from 0x11 to 0x20, glyph 1 from 0x22 to 0x31.
std::array<uint8_t, 16> HalfGlyph(int n) {
  std::array<uint8_t, 16> rows{};
  for (int r = 0; r < 16; ++r) rows[r] = uint8_t(0x11 * (n + 1) + r);
  return rows;
}

// As for the half-width glyphs, with 32 bytes and other starts: glyph 0 runs from 0x23 to 0x42,
// glyph 1 from 0x46 to 0x65.
std::array<uint8_t, 32> FullGlyph(int n) {
  std::array<uint8_t, 32> rows{};
  for (int r = 0; r < 32; ++r) rows[r] = uint8_t(0x23 * (n + 1) + r);
  return rows;
}

TParagraphSection Paragraph(const std::string& text, float width, float height) {
  TParagraphSection paragraph;
  paragraph.Text = text;
  // A width of 0 asks for the length of the text in bytes. A Chinese character in GBK counts 2, so
  // 标题 gets 4; inline marks and their digits count as well.
  paragraph.Width = width == 0 ? float(text.size()) : width;
  paragraph.Height = height;
  return paragraph;
}

TSectionItem ParagraphItem(const std::string& text, uint8_t style) {
  TSectionItem item;
  item.Kind = skParagraph;
  item.Style = style;
  item.Section = std::make_unique<TParagraphSection>(Paragraph(text));
  return item;
}

namespace {

// Each part gets one paragraph even when its text is empty. A caller that needs a part with no
// paragraph at all must clear it afterwards, as SecondArticle does.
TTitleSections Titles(const std::string& lead, const std::string& title, const std::string& sub) {
  TTitleSections titles;
  titles[0].push_back(Paragraph(lead));
  titles[1].push_back(Paragraph(title, 0, 1.5f));
  titles[2].push_back(Paragraph(sub));
  return titles;
}

TTableCellInfo Cell(int32_t attribute, const std::string& text) {
  TTableCellInfo cell;
  cell.Attribute = attribute;
  cell.Paragraphs.push_back(Paragraph(text));
  return cell;
}

TByteList Bytes(const std::string& text) { return TByteList(text.begin(), text.end()); }

// A stored table of one row with two cells (form 1).
TByteList StoredTable() {
  std::string block(1, '\x01');
  // The two doubles are copied as they lie in memory, 16 bytes in the machine's own byte order.
  // They equal the Width and Height that Table() puts in its index, so change them together.
  const double size[2] = {12.0, 7.0};
  block.append(reinterpret_cast<const char*>(size), 16);
  block += "\x02\x05\x05";
  for (const std::string& cell : {Gbk("表内文字"), std::string("cell")}) {
    block += '\x0E';
    // The length is a single byte counting GBK bytes, 8 for the first cell and 4 for the second,
    // so a cell text here must stay below 256 bytes.
    block += char(cell.size());
    block += cell;
    block += '\x06';
  }
  block += '\x12';
  return Bytes(block);
}

}  // namespace

TSectionItem RegionItem(const std::string& text) {
  auto region = std::make_unique<TFormatSection>();
  // The section carries only the file's name, not its bytes. Its own paragraph makes it a section
  // list nested inside another.
  region->FileName = kRegionFileName;
  region->Text = text;
  region->Region = {10, 20, 300, 400};
  region->Sections.push_back(ParagraphItem(Gbk("区域内段落")));
  TSectionItem item;
  item.Kind = skFormat;
  item.Section = std::move(region);
  return item;
}

// The number between two 0x01 marks picks the glyph: 1 is the second half-width one, and 3 is
// full-width glyph 1 after the two half-width ones. The literal is split because "\x011" would be
// read as one longer hex escape.
std::string GlyphText() { return Gbk("造字") + "\x01" "1\x01" + Gbk("和") + "\x01" "3\x01" + Gbk("全角"); }

TSampleArticle FirstArticle() {
  TSampleArticle a;
  TArticleIndex& i = a.Index;
  i.TiaoHao = 1;
  i.FenLei = "B" + Gbk("　") + "C2";
  i.DiQu = "N1";
  i.RiQi = PackDate(2005, 3, 7);
  i.FaBu = PackDate(2005, 3, 1);
  i.ShiShi = PackDate(2005, 4, 1);
  i.RelatedAdvert = 0;
  i.QiHao = 12;
  i.ZQiHao = 1012;
  i.ZiShu = 345;
  // These are record numbers of items that WriteSample adds only after the articles, so they point
  // forward; 0 is the first record of its kind.
  i.RelatedPictures = {0};
  i.RelatedTables = {0};
  i.RelatedFormats = {0};
  i.BanHao = {1};
  // Ids of values that WriteSample registers: 0 and 1 are the first two names under item 16, and
  // SecondArticle uses the third. The lists below work the same way.
  i.ZuoZhe = {0, 1};
  i.LanMu = {0};
  i.BanMing = {0};
  i.ZhuanTi = {0};
  i.ZhuanKan = {0};
  i.TiCai = {0};
  i.RenWu = {0};
  i.JiGou = {0};
  i.BianJi = {0};
  i.LaiYuan = {0};
  i.GuanJC = {0, 1};
  a.Titles = Titles(Gbk("引题文字"), Gbk("标题") + "\x02" + Gbk("加重") + "\x02", Gbk("副题"));

  // The names are references to Content[0], [1] and [2], the order in which WriteSample hands the
  // parts to AddArticle.
  auto& [prologue, body, epilogue] = a.Content;
  prologue.push_back(ParagraphItem(Gbk("序言段落")));
  // The 1 between the 0x10 marks is the number of the note link, and the 0 between the 0x04 marks
  // that of the button; WriteSample checks that it gets exactly these numbers. The digits stand in
  // separate literals so that they do not join the hex escapes.
  body.push_back(ParagraphItem(Gbk("正文第一段，含连接") + "\x03\x10" + Gbk("注释") + "\x10" "1\x10" +
                               Gbk("与按钮") + "\x04" "0\x04" + Gbk("结束。"), 2));
  body.push_back(ParagraphItem(GlyphText()));
  TSectionItem subtitle = ParagraphItem(Gbk("小标题"), 3);
  // A sub-title uses the same paragraph record as body text; only Kind tells them apart.
  subtitle.Kind = skSubtitle;
  body.push_back(std::move(subtitle));

  auto table = std::make_unique<TTextTableSection>();
  table->Caption = Cell(7, Gbk("表题"));
  table->RowCount = 2;
  for (int c = 0; c < 2; ++c) {
    TTableColumInfo column;
    column.Width = float(6 + 2 * c);
    // Cells are stored by column, so each column lists its upper and then its lower cell: column 0
    // holds 甲0 and 乙0 with attributes 0 and 10, column 1 holds 甲1 and 乙1 with 1 and 11. Both have
    // as many cells as RowCount says.
    column.Cells = {Cell(c, Gbk("甲") + std::to_string(c)), Cell(10 + c, Gbk("乙") + std::to_string(c))};
    column.CellCount = 2;
    table->Columns.push_back(std::move(column));
  }
  table->ColumnCount = 2;
  TSectionItem textTable;
  textTable.Kind = skTextTable;
  textTable.Style = 0x81;
  textTable.Section = std::move(table);
  body.push_back(std::move(textTable));

  auto picture = std::make_unique<TPictureSection>();
  picture->PictureNo = 0;
  TSectionItem pictureItem;
  pictureItem.Kind = skPicture;
  pictureItem.Style = 1;
  pictureItem.Section = std::move(picture);
  body.push_back(std::move(pictureItem));

  auto lineTable = std::make_unique<TLineTableSection>();
  lineTable->TableNo = 0;
  TSectionItem lineItem;
  lineItem.Kind = skLineTable;
  lineItem.Style = 2;
  lineItem.Section = std::move(lineTable);
  body.push_back(std::move(lineItem));
  // The table's bytes travel in Tables, beside the content; the section above holds only the
  // number 0.
  a.Tables.push_back(StoredTable());

  auto heading = std::make_unique<TCatalogSection>();
  heading->Paragraph = Paragraph(Gbk("一级目录"));
  TSectionItem headingItem;
  headingItem.Kind = skCatalog;
  headingItem.Style = 2;
  headingItem.Section = std::move(heading);
  body.push_back(std::move(headingItem));

  TSectionItem blank;
  blank.Kind = skBlankLines;
  // The count is stored directly in Section, while the other kinds here put a record there through
  // a unique_ptr.
  blank.Section = TBlankLines{3};
  body.push_back(std::move(blank));

  body.push_back(RegionItem(Gbk("版面区域文字")));

  epilogue.push_back(ParagraphItem(Gbk("尾言段落")));
  return a;
}

TSampleArticle SecondArticle() {
  TSampleArticle a;
  a.Index.TiaoHao = 2;
  a.Index.RiQi = PackDate(2005, 3, 8);
  a.Index.QiHao = 13;
  a.Index.ZQiHao = 1013;
  a.Index.ZiShu = 20;
  a.Index.LanMu = {1};
  a.Index.ZuoZhe = {2};
  a.Titles = Titles("", Gbk("第二篇"), "");
  // Titles made a paragraph with empty text for the lead and the sub-title; clearing leaves these
  // parts without paragraphs. The prologue and epilogue stay empty too, so this article covers
  // absent parts.
  a.Titles[0].clear();
  a.Titles[2].clear();
  a.Content[1].push_back(ParagraphItem(Gbk("第二篇的正文 with ASCII words.")));
  return a;
}

TSamplePicture Picture() {
  TSamplePicture p;
  TPictureIndex& i = p.Index;
  i.FenLei = "C2";
  i.DiQu = "N1";
  i.TiaoHao = 1;
  i.Sequence = 1;
  i.FormatCode = 2;
  i.RiQi = PackDate(2005, 3, 7);
  i.FaBu = PackDate(2005, 3, 2);
  i.Width = 640;
  i.Height = 480;
  i.QiHao = 12;
  i.ZQiHao = 1012;
  i.ZiShu = 8;
  i.SeCai = 0;
  i.RelatedArticle = 0;
  // Not 0, since that is the number of the sample's one advert.
  i.RelatedAdvert = -1;
  i.Further = {84, 63};
  i.LanMu = {0};
  i.BanHao = {1};
  i.ZuoZhe = {1};
  i.RenWu = {0};
  i.BianJi = {0};
  i.RelatedPictures = {0};
  p.Titles = Titles("", Gbk("图片标题"), "");
  p.Description.push_back(ParagraphItem(Gbk("图片说明文字")));
  // The explicit length 11 covers the four leading bytes and "picture"; with the filler the
  // picture has 3,011 bytes.
  p.Picture = Bytes(std::string("\xFF\xD8\xFF\xE0picture", 11) + std::string(3000, 'p'));
  p.Thumbnail = Bytes(std::string("\xFF\xD8thumb", 7));
  return p;
}

TSampleTable Table() {
  TSampleTable t;
  TTableIndex& i = t.Index;
  i.FenLei = "B";
  i.TiaoHao = 1;
  i.Sequence = 1;
  i.Width = 12;
  i.Height = 7;
  i.ThumbnailFormat = 2;
  i.RiQi = PackDate(2005, 3, 7);
  i.QiHao = 12;
  i.ZQiHao = 1012;
  i.ZiShu = 6;
  i.RelatedArticle = 0;
  i.Further = {90, 45};
  i.LanMu = {0};
  i.BanHao = {1};
  i.JiGou = {0};
  t.Titles = Titles("", Gbk("表格标题"), "");
  t.Description.push_back(ParagraphItem(Gbk("表格说明")));
  t.Data = StoredTable();
  t.Thumbnail = Bytes("thumbnail of the table");
  return t;
}

TSampleAdvert Advert() {
  TSampleAdvert a;
  TAdvertIndex& i = a.Index;
  i.TiaoHao = 3;
  i.GGFenLei = "G1";
  i.DiQu = "N1";
  i.RiQi = PackDate(2005, 3, 7);
  i.QiHao = 12;
  i.ZQiHao = 1012;
  i.ZiShu = 10;
  i.DaXiao = 0;
  i.SeCai = 1;
  i.RelatedArticle = 0;
  i.MianJi = 4;
  i.GuanJC = {1};
  i.BanHao = {1};
  i.DanWei = {0};
  i.ChanPin = {0};
  i.PinPai = {0};
  i.LeiXing = {0};
  a.Titles = Titles("", Gbk("广告标题"), "");
  a.Content[1].push_back(ParagraphItem(Gbk("广告正文")));
  return a;
}

TSampleFormat Format() {
  TSampleFormat f;
  TFormatIndex& i = f.Index;
  i.RiQi = PackDate(2005, 3, 7);
  i.Name = Gbk("第一版版面文字");
  i.PictureFormat = 2;
  // Two rectangles and two area files, listed in the same order. The page file itself is not named
  // in this record: WriteSample passes its name to AddFormat separately.
  i.Areas = {TArticleRect{1, 2, 3, 4, 0}, TArticleRect{5, 6, 7, 8, 1}};
  i.AreaFiles = {"A1.PDF", "A2.PDF"};
  i.BanHao = {1};
  i.BanMing = {0};
  i.ZhuanKan = {0};
  i.BianJi = {0};
  i.RelatedArticles = {0, 1};
  i.RelatedPictures = {0};
  i.RelatedTables = {0};
  i.RelatedAdverts = {0};
  i.SeCai = 1;
  i.QiHao = 12;
  i.ZQiHao = 1012;
  i.ZiShu = 7;
  i.PdfWidth = 595;
  i.PdfHeight = 842;
  i.PictureWidth = 1200;
  i.PictureHeight = 1700;
  i.ThumbnailWidth = 84;
  i.ThumbnailHeight = 120;
  f.Picture = Bytes("page picture bytes");
  f.Thumbnail = Bytes("page thumbnail");
  return f;
}

TByteList ButtonPicture() { return Bytes("button picture"); }

std::string PageFileBytes() {
  std::string bytes = "%PDF-1.4\n";
  // Stops at the first whole line that brings the size to 5,000 bytes or more past 1 MiB. The
  // running number makes the lines differ, so a piece that is repeated or out of place shows up in
  // a comparison.
  for (int i = 0; bytes.size() < 1048576 + 5000; ++i) bytes += "page content line " + std::to_string(i) + "\n";
  return bytes;
}

std::string RegionFileBytes() { return "%PDF-1.4 region"; }

int32_t WriteSample(const std::string& folder, uint16_t minor, bool compress, int32_t groupId) {
  // A group id of 0 means that none was given, and the settings then come from TakeMakerSettings.
  // The checks below are EXPECTs, so after a failure the function still runs on and returns the
  // id.
  TDataMaker maker(AllItemKinds,
                   groupId != 0 ? TMakerSettings{groupId, SystemParam.WorkDir} : TakeMakerSettings());
  EXPECT_TRUE(maker.OpenOutput(folder));
  maker.SetDataMinor(minor);
  maker.Compress = compress;
  maker.SetPrefixMark('A', Gbk("特刊"));
  maker.SetPrefixMark('Y', "Y-mark");

  // The 16-byte glyphs go through AddDBCChar and the 32-byte ones through AddSBCChar, whatever the
  // names suggest.
  for (int n = 0; n < 2; ++n) maker.AddDBCChar(HalfGlyph(n));
  for (int n = 0; n < 2; ++n) maker.AddSBCChar(FullGlyph(n));

  // Values in the order their ids are expected.
  maker.AddListValue(16, 0, nullptr, Gbk("张三"));
  maker.AddListValue(16, 0, nullptr, Gbk("李四"));
  maker.AddListValue(16, 0, nullptr, "Wang");
  for (int item : {5, 6, 7, 8, 15, 18, 19, 20, 17, 26, 27, 29, 30})
    maker.AddListValue(item, 0, nullptr, Gbk("值") + std::to_string(item));
  // The second value of item 15, after the one from the loop, so its id is 1: FirstArticle uses
  // both and Advert only this one.
  maker.AddListValue(15, 0, nullptr, "keyword");
  maker.AddListValue(9, 0, nullptr, Gbk("要闻"));
  maker.AddListValue(9, 0, nullptr, Gbk("国际"));
  // Passes 1 where the other calls pass 0, matching the BanHao lists of the sample, which hold 1.
  maker.AddListValue(4, 1, nullptr, Gbk("第1版"));
  maker.AddListValue(25, 0, nullptr, Gbk("单色"));
  maker.AddListValue(25, 0, nullptr, Gbk("彩色"));
  maker.AddListValue(24, 0, nullptr, Gbk("整版"));
  // Items 1, 2 and 11 have no registered names; their captions are made from the number itself, so
  // 12 under item 1 reads 第12期. For other items the caption is left as it came.
  maker.OnValueCaption = [](int item, int32_t id, std::string& caption) {
    if (item == 1) caption = Gbk("第") + std::to_string(id) + Gbk("期");
    if (item == 2) caption = Gbk("总第") + std::to_string(id) + Gbk("期");
    if (item == 11) caption = Gbk("第") + std::to_string(id) + Gbk("条");
  };

  TArticleLink itemLink;
  itemLink.LinkType = 1;
  itemLink.LinkKind = 0;
  itemLink.Text = Gbk("目标文字");
  itemLink.Target.Offset = 1;
  // Links are numbered from 0 in the order they are appended. The note must stay second, because
  // the first article's text refers to it as 1.
  EXPECT_EQ(maker.AppendArticleLink(itemLink, nullptr), 0);
  TArticleLink note;
  note.LinkType = 3;
  TSectionList noteContent;
  noteContent.push_back(ParagraphItem(Gbk("注释内容")));
  noteContent.push_back(RegionItem(Gbk("注释区域")));
  EXPECT_EQ(maker.AppendArticleLink(note, &noteContent), 1);
  TArticleLink web;
  web.LinkType = 4;
  web.Text = "http://example.org/";
  EXPECT_EQ(maker.AppendArticleLink(web, nullptr), 2);
  TButtonInfo button;
  button.Width = 32;
  button.Height = 16;
  button.FormatCode = 2;
  TByteList buttonPicture = ButtonPicture();
  EXPECT_EQ(maker.AppendButtonInfo(button, buttonPicture), 0);

  // The order of adding gives the record numbers: this is article 0 and the next is article 1, the
  // two that Format() lists in RelatedArticles.
  TSampleArticle first = FirstArticle();
  EXPECT_TRUE(maker.AddArticle(first.Index, first.Titles, first.Content[0], first.Content[1],
                               first.Content[2], first.Tables));
  TSampleArticle second = SecondArticle();
  EXPECT_TRUE(maker.AddArticle(second.Index, second.Titles, second.Content[0], second.Content[1],
                               second.Content[2], second.Tables));
  TSamplePicture picture = Picture();
  // Shared by the picture, the table and the advert, none of which brings tables of its own.
  TTableImageList none;
  EXPECT_TRUE(maker.AddPicture(picture.Index, picture.Titles, picture.Description, none,
                               picture.Picture, picture.Thumbnail));
  TSampleTable table = Table();
  EXPECT_TRUE(maker.AddTable(table.Index, table.Titles, table.Description, table.Data, none,
                             table.Thumbnail));
  TSampleAdvert advert = Advert();
  EXPECT_TRUE(maker.AddAdvert(advert.Index, {0}, advert.Titles, advert.Content[0],
                              advert.Content[1], advert.Content[2], none));
  TSampleFormat format = Format();
  EXPECT_TRUE(maker.AddFormat(format.Index, {}, kPageFileName, format.Picture, format.Thumbnail));

  // Closing comes after the last record: first the list file, then each item kind, and only then
  // is the writer asked whether the group is complete.
  EXPECT_TRUE(maker.WriteListFile());
  for (int kind = 0; kind < ItemKindCount; ++kind)
    EXPECT_TRUE(maker.FinishKind(TArticleState(kind))) << kind;
  EXPECT_TRUE(maker.Completed());
  return maker.GetGroupId();
}

}  // namespace makertest
