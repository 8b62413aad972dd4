/*
 * Assembles 2003-format groups in memory as a map from file name to bytes, which WriteTo puts in a
 * folder. Small encoders produce paragraphs, section items and list records; the builder gathers
 * these in volumes, index records and block lists, and Files joins them. A block has to be added
 * to its volume before the record that points to it, because the record stores the entry that
 * adding returns. Article and picture numbers in the lists follow the order in which records are
 * added.
 */
#include "Group2003Fixture.h"

#include "platform/GbkText.h"

namespace fixtures {

namespace {

using platform::Gbk;

// Articles and pictures have one volume each, so the number matters just for page images: 1 gives
// FMT001.CNT and 12 gives FMT012.CNT.
std::string VolumeName2003(int kind, int volume) {
  switch (kind) {
    case 0: return "MAIN.CNT";
    case 1: return "PICT.CNT";
    default: return "FMT" + std::string(volume < 10 ? "00" : volume < 100 ? "0" : "") + std::to_string(volume) + ".CNT";
  }
}

// The position in both lists is the item kind. Kinds 2 and 3 have no index file here, and their
// empty places keep FORMAT.IDX at kind 4. The sizes must equal what the article, picture and page
// lambdas below write: 36, 29 and 42 bytes.
TItemFiles::TFormat Format2003() {
  return {{"MAIN.IDX", "PICT.IDX", "", "", "FORMAT.IDX"}, {36, 29, 0, 0, 42}, false, VolumeName2003};
}

// All three lists are written even when empty, so a record keeps its shape whatever the value
// occurs in.
TBytes& Lists(TBytes& bytes, const std::vector<int32_t>& articles, const std::vector<int32_t>& pictures,
              const std::vector<int32_t>& pages) {
  return bytes.IntList(articles).IntList(pictures).IntList(pages);
}

// Section item of the 2003 format: u8 type, u8 style, then its data.
TBytes Item2003(uint8_t type, uint8_t style) {
  TBytes bytes;
  return bytes.U8(type).U8(style);
}

// Width 8 and height 1 are the same for any text; a test that needs other sizes has to build the
// item from Item2003 and Paragraph2003.
TBytes ParagraphItem2003(uint8_t type, uint8_t style, const std::string& text) {
  TBytes bytes = Item2003(type, style);
  return bytes.Raw(Paragraph2003(8, 1, text).Data());
}

// Used both to choose the volume and as the volume field of the page records, so the two cannot
// disagree.
constexpr int kPageVolume2003 = 1;

}  // namespace

TBytes Paragraph2003(int32_t width, int32_t height, const std::string& text) {
  TBytes bytes;
  return bytes.I32(width).I32(height).Str(text);
}

TBytes Paragraphs2003(const std::vector<TBytes>& paragraphs) {
  TBytes bytes;
  bytes.I32(static_cast<int32_t>(paragraphs.size()));
  for (const auto& p : paragraphs) bytes.Raw(p.Data());
  return bytes;
}

// The length counts GBK bytes, not characters: 张三 gives 4. It must fit in 16 bits. The key stands
// between the length and the text, which is why the text goes in raw.
TBytes ValueRecord2003(int32_t key, const std::string& text, const std::vector<int32_t>& articles,
                       const std::vector<int32_t>& pictures, const std::vector<int32_t>& pages) {
  TBytes bytes;
  bytes.U16(static_cast<uint16_t>(text.size())).I32(key).Raw(text);
  return Lists(bytes, articles, pictures, pages);
}

TBytes TreeRecord2003(uint8_t kind, uint8_t level, const std::string& caption,
                      const std::vector<int32_t>& articles, const std::vector<int32_t>& pictures,
                      const std::vector<int32_t>& pages) {
  TBytes bytes;
  bytes.U8(kind).U8(level).U16(static_cast<uint16_t>(caption.size())).Raw(caption);
  return Lists(bytes, articles, pictures, pages);
}

// items_ is built from header_, which works because header_ is declared first in the class; keep
// that order.
TGroup2003Builder::TGroup2003Builder(int32_t groupId, uint16_t year)
    : header_{year, 0, 200501, 1, groupId}, items_(header_, Format2003()) {}

// Works on copies, so it can be called again after more records are added. LIST.CNT is assigned
// last and replaces an added file of that name; an added TREE.IDX survives just when there are no
// tree blocks.
std::map<std::string, std::string> TGroup2003Builder::Files() const {
  std::map<std::string, std::string> files = extra_;
  items_.AddFiles(files);
  TGroupFile list(header_);
  // The counts are what tells where the half-width bitmaps end, the full-width ones begin and the
  // blocks start, so they must come first.
  list.U16(static_cast<uint16_t>(HalfGlyphs.size())).U16(static_cast<uint16_t>(FullGlyphs.size()));
  for (const auto& glyph : HalfGlyphs) list.Raw(glyph);
  for (const auto& glyph : FullGlyphs) list.Raw(glyph);
  // No field number is written beside a block, so its position in ListBlocks decides which item it
  // belongs to.
  for (const auto& [payload, form] : ListBlocks) list.AddPrefixedBlock(payload, form);
  files["LIST.CNT"] = list.Data();
  if (!TreeBlocks.empty()) {
    TGroupFile trees(header_);
    for (const auto& [payload, form] : TreeBlocks) trees.AddPrefixedBlock(payload, form);
    files["TREE.IDX"] = trees.Data();
  }
  return files;
}

void TGroup2003Builder::WriteTo(const TScratchFolder& folder) const {
  for (const auto& [name, bytes] : Files()) folder.Write(name, bytes);
}

TGroup2003Builder GoldenGroup2003() {
  TGroup2003Builder g(kGolden2003GroupId);
  const TBlockForm zip = TBlockForm::Compressed;
  const TBlockForm raw = TBlockForm::Scrambled;
  // The page goes in the top byte: page1 is 0x01000001 and page2 is 0x02000002. The 版号 block and
  // the article properties both use these values, which ties an article to its page.
  const int32_t page1 = PageNumberValue(1, 1), page2 = PageNumberValue(2, 2);

  // ---- LIST.CNT: 期号, 版号, 作者, 栏目, 版名, 专题 and 标题.
  g.HalfGlyphs = {std::string(16, '\x44')};
  g.ListBlocks = {
      {ValueRecord2003(3, "3", {0, 1, 2}, {0, 1}, {0, 1}).Data() + ValueRecord2003(4, "4", {}, {}, {}).Data(), zip},
      {ValueRecord2003(page1, "1", {0, 1}, {}, {0}).Data() + ValueRecord2003(page2, "2", {2, 3}, {}, {1}).Data(), raw},
      {ValueRecord2003(0, Gbk("张三"), {0}, {0, 1}, {}).Data() +
           ValueRecord2003(1, Gbk("李四"), {1}, {1}, {}).Data(), zip},
      {ValueRecord2003(1, Gbk("要闻"), {0}, {}, {}).Data(), zip},
      {ValueRecord2003(2, Gbk("头版"), {0}, {}, {0}).Data(), zip},
      {ValueRecord2003(0, Gbk("专题甲"), {}, {}, {}).Data(), zip},
      {"not a value list", raw},
  };
  // ---- TREE.IDX: 日期 and 分类; the last year climbs two levels from the day before it.
  g.TreeBlocks = {
      {TreeRecord2003(2, 1, Gbk("2003年"), {}, {}, {}).Data() +
           TreeRecord2003(2, 2, Gbk("06月"), {}, {}, {}).Data() +
           TreeRecord2003(3, 3, Gbk("01日"), {0, 1, 2}, {0, 1}, {0, 1}).Data() +
           TreeRecord2003(3, 3, Gbk("02日"), {3}, {}, {}).Data() +
           TreeRecord2003(3, 1, Gbk("2004年"), {}, {}, {}).Data(),
       zip},
      {TreeRecord2003(3, 1, Gbk("A01 政治"), {0}, {}, {}).Data(), raw},
  };

  // ---- Articles, in MAIN.CNT.
  TGroupFile& main = g.Volume(0, 0);
  // Writes 8 bytes of date and numbers, 12 of counts and two 8-byte entries, 36 in all. The order
  // of the calls gives the articles their numbers, 0 to 3, which the value lists and trees above
  // refer to.
  auto article = [&](int month, int day, uint16_t issue, uint16_t number, std::array<int32_t, 3> counts,
                     const TEntry& property, const TEntry& content) {
    TBytes record;
    record.U8(static_cast<uint8_t>(month)).U8(static_cast<uint8_t>(day)).U16(2003).U16(issue).U16(number);
    record.I32(counts[0]).I32(counts[1]).I32(counts[2]);
    AppendEntry(record, property);
    AppendEntry(record, content);
    g.AddRecord(0, record);
  };
  {
    TBytes content;
    content.Raw(ParagraphItem2003(0, 1, Gbk("前言")).Data());
    content.Raw(ParagraphItem2003(0, 2, Gbk("中文报纸")).Data());
    content.Raw(ParagraphItem2003(1, 3, Gbk("小标题")).Data());
    TBytes table = Item2003(2, 0);
    table.I32(7).Raw(Paragraphs2003({Paragraph2003(4, 1, Gbk("表题"))}).Data());
    table.I32(1).I32(1).I32(6).I32(1).I32(1).Raw(Paragraphs2003({Paragraph2003(2, 1, Gbk("甲"))}).Data());
    content.Raw(table.Data());
    TBytes picture = Item2003(3, 1);
    // This item and the next carry 1 and 0, the record numbers of the bitmap and the stored table
    // added to PICT.CNT below.
    content.Raw(picture.I32(1).Data());
    TBytes ruled = Item2003(3, 1);
    content.Raw(ruled.I32(0).Data());
    content.Raw(ParagraphItem2003(4, 2, Gbk("第一章")).Data());
    // The last item is just its two header bytes, with no data after them.
    content.Raw(Item2003(9, 0).Data());
    const TEntry contentBlock = main.AddBlock(content.Data(), zip);
    TBytes property;
    property.Str(Gbk("A01 政治"));
    property.Raw(Paragraphs2003({Paragraph2003(4, 1, Gbk("引题"))}).Data());
    property.Raw(Paragraphs2003({Paragraph2003(9, 1, Gbk("标题"))}).Data());
    property.Raw(Paragraphs2003({}).Data());
    // Seven lists follow the texts in a fixed order, and an empty one is still written. The third
    // names the article's pictures, 0 and 1, matching the picture records that name article 0.
    property.IntList({page1}).IntList({0}).IntList({0, 1}).IntList({0}).IntList({1}).IntList({2}).IntList({});
    const TEntry propertyBlock = main.AddBlock(property.Data(), zip);
    // The body announces eight items; the block ends after seven.
    article(6, 1, 3, 1, {1, 8, 0}, propertyBlock, contentBlock);
  }
  {
    TBytes content = ParagraphItem2003(0, 2, Gbk("中文"));
    const TEntry contentBlock = main.AddBlock(content.Data(), raw);
    TBytes property;
    property.Str("").Raw(Paragraphs2003({}).Data());
    property.Raw(Paragraphs2003({Paragraph2003(4, 1, Gbk("次条"))}).Data()).Raw(Paragraphs2003({}).Data());
    property.IntList({page1}).IntList({0}).IntList({2}).IntList({1}).IntList({}).IntList({}).IntList({});
    const TEntry propertyBlock = main.AddBlock(property.Data(), raw);
    article(6, 1, 3, 2, {0, 1, 0}, propertyBlock, contentBlock);
  }
  {
    // A content block that exists but announces no items. The count constructor is needed because
    // the literal "\0" would make an empty string.
    const TEntry contentBlock = main.AddBlock(std::string(1, '\0'), raw);
    TBytes property;
    property.Str("").Raw(Paragraphs2003({}).Data()).Raw(Paragraphs2003({}).Data());
    property.Raw(Paragraphs2003({}).Data());
    property.IntList({page2}).IntList({}).IntList({3}).IntList({}).IntList({}).IntList({}).IntList({});
    const TEntry propertyBlock = main.AddBlock(property.Data(), zip);
    article(6, 1, 3, 3, {0, 0, 0}, propertyBlock, contentBlock);
  }
  {
    TBytes property;
    property.Str("").Raw(Paragraphs2003({}).Data()).Raw(Paragraphs2003({}).Data());
    property.Raw(Paragraphs2003({}).Data());
    property.IntList({page2}).IntList({}).IntList({}).IntList({}).IntList({}).IntList({}).IntList({});
    const TEntry propertyBlock = main.AddBlock(property.Data(), zip);
    // This article has a property block but no content block, unlike the previous one, whose
    // content block is there with nothing in it.
    article(6, 2, 4, 1, {0, 0, 0}, propertyBlock, kNoBlock);
  }
  // Five bytes are fewer than one 36-byte record, so they cannot be taken for another article.
  g.AddIndexTrailer(0, "JUNK!");

  // ---- Pictures, in PICT.CNT: a stored table, a bitmap, a JPEG picture, a PDF file.
  TGroupFile& pictures = g.Volume(1, 0);
  // The authors and captions counts tell how to split the property block: that many 4-byte author
  // keys, then that many paragraph items. The bitmap has 2 and 1, so its block holds keys 0 and 1
  // and one caption.
  auto picture = [&](uint8_t type, const TEntry& data, const TEntry& property, uint32_t article,
                     uint32_t authors, uint32_t captions) {
    TBytes record;
    record.U8(type);
    AppendEntry(record, data);
    AppendEntry(record, property);
    record.U32(article).U32(authors).U32(captions);
    g.AddRecord(1, record);
  };
  {
    TBytes stored;
    stored.U8(1).F64(10).F64(5).Raw("TAB-DATA");
    // The data block is added in its own statement, since two AddBlock calls among the arguments
    // of one call could run in either order and change the file.
    const TEntry data = pictures.AddBlock(stored.Data(), zip);
    TBytes property;
    property.I32(0).Raw(ParagraphItem2003(0, 1, Gbk("表格说明")).Data());
    picture(1, data, pictures.AddBlock(property.Data(), zip), 0, 1, 1);
  }
  {
    const TEntry data = pictures.AddBlock(SampleBitmap(5, 4), zip);
    TBytes property;
    property.I32(0).I32(1).Raw(ParagraphItem2003(0, 1, Gbk("图片说明")).Data());
    picture(3, data, pictures.AddBlock(property.Data(), raw), 0, 2, 1);
  }
  // With zero authors and captions there is nothing to read from a property block, so the entry is
  // all zero.
  picture(4, pictures.AddBlock(SampleJpeg(6, 3), zip), TEntry{0, 0}, 1, 0, 0);
  picture(6, pictures.AddBlock("%PDF-1.2 picture", zip), TEntry{0, 0}, 2, 0, 0);

  // ---- Page images, in FMT001.CNT.
  TGroupFile& pages = g.Volume(4, kPageVolume2003);
  // The articles count says how many 4-byte article numbers precede the title in the property
  // block: two for the first page, none for the second.
  auto page = [&](uint16_t issue, uint32_t articles, uint32_t number, int32_t pageFile, int32_t blocks,
                  const TEntry& property, const TEntry& thumbnail) {
    TBytes record;
    record.U8(6).U8(1).U16(kPageVolume2003).U16(2003).U16(issue).U32(articles).U32(number).U8(0).U8(6);
    record.I32(pageFile).I32(blocks);
    AppendEntry(record, property);
    AppendEntry(record, thumbnail);
    g.AddRecord(4, record);
  };
  {
    const TEntry thumbnail = pages.AddBlock(SampleBitmap(3, 4), zip);
    // Taken right before the two prefixed blocks, so it is the offset of the first. The record
    // keeps this offset and the count 2, so the blocks must stay adjacent; adding another block in
    // between would break the page file. One is compressed and one scrambled, so the form has to
    // be handled per block.
    const int32_t pageFile = static_cast<int32_t>(pages.Size());
    pages.AddPrefixedBlock("%PDF-1.2 page one ", zip);
    pages.AddPrefixedBlock("and its end", raw);
    TBytes property;
    property.I32(0).I32(1).Str(Gbk("第一版"));
    page(3, 2, 1, pageFile, 2, pages.AddBlock(property.Data(), zip), thumbnail);
  }
  {
    // A page with no articles, page file or thumbnail; its property block is the title alone.
    TBytes property;
    property.Str(Gbk("第二版"));
    page(3, 0, 2, 0, 0, pages.AddBlock(property.Data(), zip), kNoBlock);
  }

  // ---- The article dictionary: fixed field codes (1 to 3 the titles, 4 to 6 the content).
  g.AddFile("MAIN.DIC", DictionaryFile(g.Header(), TextPostings({{0, 1, Gbk("引题")},
                                                                 {0, 2, Gbk("标题")},
                                                                 {0, 4, Gbk("前言")},
                                                                 {0, 5, Gbk("中文报纸")},
                                                                 {1, 2, Gbk("次条")},
                                                                 {1, 5, Gbk("中文")}},
                                                                false))
                            .Data());
  // Nothing is on disk yet, so a test can still change the builder before WriteTo.
  return g;
}

}  // namespace fixtures
