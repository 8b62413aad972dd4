/*
 * Assembles a complete 2004-format data group byte by byte, with known contents to compare a
 * reader's results with. The list file's parts are written first, then articles, pictures, tables,
 * adverts and page images as kinds 0 to 4, and last a dictionary. An item's content and properties
 * are appended to a volume as blocks, each giving back an entry, and the entries go into a
 * fixed-size record for the index of its kind. Blocks must therefore come before records, and the
 * order of the records sets the item numbers that lists, captions and postings use. Nothing here
 * checks that these cross-references agree.
 */
#include "Group2004Fixture.h"

#include "platform/GbkText.h"

#include <vector>

namespace fixtures {

namespace {

using platform::Gbk;

// Only pictures and page images number their files, padded to three digits: kind 1 with volume 7
// gives PICT007.CNT. Kinds 0, 2 and 3 ignore the volume, so each keeps one file. Any kind outside
// 0 to 3 is named as a page image.
std::string VolumeName2004(int kind, int volume) {
  switch (kind) {
    case 0: return "ARTICLE.CNT";
    case 1: return "PICT" + std::string(volume < 10 ? "00" : volume < 100 ? "0" : "") + std::to_string(volume) + ".CNT";
    case 2: return "TABLE.CNT";
    case 3: return "ADVERT.CNT";
    default: return "FMT" + std::string(volume < 10 ? "00" : volume < 100 ? "0" : "") + std::to_string(volume) + ".CNT";
  }
}

// Names and record sizes stand in kind order, because one kind number picks from both. The records
// built below must add up to these sizes: an article has 2 bytes of date, two 16-bit numbers, two
// entries of 8 bytes and four 32-bit numbers, so 2 + 4 + 16 + 16 = 38.
TItemFiles::TFormat Format2004() {
  return {{"ARTICLE.IDX", "PICTURE.IDX", "TABLE.IDX", "ADVERT.IDX", "FORMAT.IDX"},
          {38, 75, 76, 46, 55},
          true,
          VolumeName2004};
}

// Volumes of the golden group.
constexpr int kPictureVolume = 7;
// The same number goes to g.Volume and into the page records, which is how a record leads to
// FMT001.CNT.
constexpr int kPageVolume2004 = 1;

}  // namespace

TGroup2004Builder::TGroup2004Builder(int32_t groupId)
    : TListGroupBuilder({2004, 3, 200501, 1, groupId}, Format2004()) {}

// The caller adds the year where the record wants it: at once for an article, after the entries
// for a picture. Values are cut to 8 bits without a check. The result is the argument itself, so
// calls can be chained.
TBytes& MonthAndDay(TBytes& bytes, int month, int day) {
  return bytes.U8(static_cast<uint8_t>(month)).U8(static_cast<uint8_t>(day));
}

// A byte's meaning comes from its place alone, so the rows are first listed in stored order and
// then turned into codes. Row 22 is the fifteenth byte, after 9 rows from 0 to 8 and 5 from 11 to
// 15. Rows without a code give a zero byte that still counts, so the result must be used with its
// length, not as a C string.
std::string Golden2004TagBytes() {
  // The stored order: 0 to 8, 11 to 15, 22 to 27, 32 to 42, 44 to 48, 50 to 56, 60, 65, 66, 64,
  // 63, 62, 61, 81, 68, 70 to 79.
  std::vector<int> order;
  auto run = [&order](int first, int last) {
    for (int row = first; row <= last; ++row) order.push_back(row);
  };
  run(0, 8);
  run(11, 15);
  run(22, 27);
  run(32, 42);
  run(44, 48);
  run(50, 56);
  // These rows do not simply ascend, so they are listed singly. Counting from 0, row 60 is byte 43
  // and row 65 is byte 44.
  for (int row : {60, 65, 66, 64, 63, 62, 61, 81, 68}) order.push_back(row);
  run(70, 79);
  auto code = [](int row) -> char {
    switch (row) {
      case 5: return static_cast<char>(kGolden2004LeadTitle);
      case 6: return static_cast<char>(kGolden2004Title);
      case 7: return static_cast<char>(kGolden2004Subtitle);
      case 32: return static_cast<char>(kGolden2004Prologue);
      case 33: return static_cast<char>(kGolden2004Body);
      case 34: return static_cast<char>(kGolden2004Epilogue);
      case 65: return kGolden2004Glyph;
      case 66: return kGolden2004Bold;
      case 68: return '\x10';
      case 81: return '\x20';
      // Rows 70 to 79 take consecutive codes, from 0x11 for 70 to 0x1A for 79.
      default: return row >= 70 && row <= 79 ? static_cast<char>(0x11 + row - 70) : '\0';
    }
  };
  std::string bytes;
  for (int row : order) bytes += code(row);
  return bytes;
}

// The caller chooses only the form of the settings block. The other blocks have a fixed mix of
// compressed and scrambled forms, so one group takes a reader through both.
TGroup2004Builder GoldenGroup2004(TBlockForm settingsForm) {
  TGroup2004Builder g(kGolden2004GroupId);
  const TBlockForm zip = TBlockForm::Compressed;
  const TBlockForm raw = TBlockForm::Scrambled;
  const std::string bold(1, kGolden2004Bold);
  // A self-made character is written as its number between two glyph bytes, here number 0. The
  // first operand must be a std::string, since a char plus a literal would be pointer arithmetic.
  const std::string glyph0 = std::string(1, kGolden2004Glyph) + "0" + kGolden2004Glyph;

  // ---- List file: glyphs, the two sections nothing reads, settings, tags, mark items.
  g.SettingsForm = settingsForm;
  g.HalfGlyphs = {std::string(16, '\x11')};
  g.FullGlyphs = {std::string(32, '\x33')};
  TBytes skipped;
  // A length of 3 with its three bytes, then a length of -1 with none. The settings behind them
  // are found only if both are passed over correctly.
  skipped.I32(3).Raw("abc").I32(-1);
  g.AfterGlyphs = skipped.Data();
  std::string marks = Gbk("增");
  // Twenty-four commas make 25 fields with only the first filled. The comma added below opens the
  // 26th, a 3 with a space before it, and the date pattern splits at its own commas into four
  // more.
  for (int i = 1; i < 25; ++i) marks += ",";
  g.SettingsLine = marks + "," + " 3," + Gbk("%4d年,%2d月,%2d日,期");
  g.TagBytes = Golden2004TagBytes();
  g.MarkItems = {Gbk("批注,Z,〖PZ/批注〗,〖-PZ/批注〗,甲")};

  // 期号 (field 1), 版号 (3), 作者 (4); a value that no item carries is dropped.
  g.AddListSection(1, ValueRecord(5, "5", {{{0, 1}, {0, 1}, {0}, {0}, {0, 1}}}).Data() +
                          ValueRecord(9, "9", {}).Data());
  // Each value has five lists of item numbers, one per kind in kind order. Value 2 belongs to page
  // image 1 alone, yet its four empty lists must be present to keep the fifth in place.
  g.AddListSection(3, ValueRecord(1, "1", {{{0}, {0}, {0}, {0}, {0}}}).Data() +
                          ValueRecord(2, "2", {{{}, {}, {}, {}, {1}}}).Data() +
                          ValueRecord(3, "3", {}).Data(),
                   raw);
  // The bold byte inside the name means that control codes can occur in list values, not just in
  // running text.
  g.AddListSection(4, ValueRecord(0, Gbk("王") + bold + Gbk("五"), {{{0}, {0}, {0}, {}, {}}}).Data());
  // 日期 (15) and 分类 (16) trees.
  g.AddListSection(15, TreeRecord(2, 1, Gbk("2004年"), {}).Data() +
                           TreeRecord(2, 2, Gbk("03月"), {}).Data() +
                           TreeRecord(3, 3, Gbk("01日"), {{{}, {}, {}, {}, {0}}}).Data() +
                           TreeRecord(3, 3, Gbk("05日"), {{{0}, {0, 1}, {0}, {0}, {}}}).Data() +
                           TreeRecord(3, 3, Gbk("06日"), {{{1}, {}, {}, {}, {}}}).Data() +
                           TreeRecord(3, 1, Gbk("2005年"), {}).Data());
  // The second number is a node's depth, and a node belongs to the nearest earlier one a level
  // higher. In the date tree above, 05日 at depth 3 thus lies under 03月 and 2004年. The first number
  // is 2 where a deeper node follows and 3 where none does.
  g.AddListSection(16, TreeRecord(3, 1, Gbk("A01 政治"), {{{0}, {}, {}, {}, {}}}).Data() +
                           TreeRecord(3, 1, Gbk("B02 经济"), {{{}, {}, {0}, {}, {}}}).Data());
  // 字数 (18): one value per record of each kind.
  TBytes words;
  // The values run through the kinds in order without any numbering. Page 0 finds its 500 at place
  // 6, after 2 + 2 + 1 + 1 others, and its record repeats it. An added item shifts all later
  // places.
  words.I32(120).I32(50).I32(0).I32(0).I32(30).I32(10).I32(500).I32(0);
  g.AddListSection(18, words.Data());

  // ---- Articles, in ARTICLE.CNT.
  {
    TGroupFile& volume = g.Volume(0, 0);
    TBytes body;
    // A content is three lists in a row, prologue, body and epilogue, each led by its count.
    body.I32(1).Raw(ParagraphItem(0, 1, {4, 1, Gbk("前言")}).Data());
    // Items are gathered first because their count, 15 here, is written ahead of them.
    std::vector<TBytes> items;
    items.push_back(ParagraphItem(0, 2, {12, 1, Gbk("自造") + glyph0 + bold + Gbk("重要") + bold +
                                                    Gbk("的中文报纸")}));
    items.push_back(ParagraphItem(1, 3, {6, 1, Gbk("小标题")}));
    // The table's own data follow the item head directly, so the item is completed here before it
    // joins the list.
    TBytes table = SectionItem(2, 0);
    table.I32(7).Raw(StoredParagraphs({{4, 1, Gbk("表题")}}).Data());
    table.I32(2).I32(1);
    table.I32(6).I32(1).I32(1).Raw(StoredParagraphs({{2, 1, Gbk("甲")}}).Data());
    table.I32(8).I32(1).I32(2).Raw(StoredParagraphs({{2, 1, Gbk("乙")}}).Data());
    items.push_back(table);
    items.push_back(NumberItem(3, 5, 0));  // placed otherwise than left, centre or right
    items.push_back(NumberItem(4, 1, 0));
    // The second number is 2 for a chapter and 3 for a section, so the first chapter has a section
    // and the second has none.
    items.push_back(ParagraphItem(5, 2, {6, 1, Gbk("第一章")}));
    items.push_back(ParagraphItem(5, 3, {6, 1, Gbk("第一节")}));
    items.push_back(ParagraphItem(5, 2, {6, 1, Gbk("第二章")}));
    items.push_back(NumberItem(6, 0, 2));
    items.push_back(NumberItem(6, 0, 0));
    items.push_back(SectionItem(7, 0));
    items.push_back(SectionItem(8, 0));
    items.push_back(SectionItem(9, 0));
    items.push_back(NumberItem(3, 1, 5));  // a picture the group lacks
    items.push_back(SectionItem(200, 4));
    body.I32(static_cast<int32_t>(items.size()));
    for (const auto& item : items) body.Raw(item.Data());
    // The epilogue announces three items; the block ends after the first.
    body.I32(3).Raw(ParagraphItem(0, 1, {4, 1, Gbk("尾言")}).Data());
    const TEntry bodyBlock = volume.AddBlock(body.Data(), zip);

    TBytes property;
    property.Str(Gbk("A01 政治"));
    property.Raw(StoredParagraphs({{4, 1, Gbk("引题")}}).Data());
    property.Raw(StoredParagraphs({{9.5f, 1.25f, bold + Gbk("标题") + bold}}).Data());
    property.Raw(StoredParagraphs({{4, 1, Gbk("副题")}}).Data());
    // Ten lists close the block, told apart by their order alone. An empty list must be written
    // too, or the later ones would move up.
    property.IntList({1}).IntList({0}).IntList({2}).IntList({0}).IntList({}).IntList({3});
    property.IntList({0, 1}).IntList({0}).IntList({0}).IntList({0, 1});
    const TEntry propertyBlock = volume.AddBlock(property.Data(), zip);

    TBytes record;
    MonthAndDay(record, 3, 5).U16(2004).U16(1);
    // The record names the property block first, although the content was stored first.
    AppendEntry(record, propertyBlock);
    AppendEntry(record, bodyBlock);
    record.I32(5).I32(77).I32(120).I32(0);
    g.AddRecord(0, record);
  }
  {
    TGroupFile& volume = g.Volume(0, 0);
    TBytes body;
    // All three counts are zero: an article without text still has a content block.
    body.I32(0).I32(0).I32(0);
    const TEntry bodyBlock = volume.AddBlock(body.Data(), raw);
    TBytes property;
    property.Str("").Raw(StoredParagraphs({}).Data());
    property.Raw(StoredParagraphs({{4, 1, Gbk("次条")}}).Data()).Raw(StoredParagraphs({}).Data());
    for (int i = 0; i < 10; ++i) property.IntList({});
    const TEntry propertyBlock = volume.AddBlock(property.Data(), raw);
    TBytes record;
    MonthAndDay(record, 3, 6).U16(2004).U16(2);
    AppendEntry(record, propertyBlock);
    AppendEntry(record, bodyBlock);
    record.I32(5).I32(77).I32(50).I32(-1);
    g.AddRecord(0, record);
    // The 1 is the number of the article just added, which keeps its record and its place in the
    // lists.
    g.AddDeleted(0, 1);
  }

  // ---- Pictures, in PICT007.CNT. Picture 0's caption shows, by mistake, the picture itself.
  {
    TGroupFile& volume = g.Volume(1, kPictureVolume);
    const TEntry data = volume.AddBlock(SampleBitmap(4, 3), zip);
    const TEntry thumbnail = volume.AddBlock(SampleBitmap(2, 2), raw);
    TBytes property;
    property.Str("").IntList({}).IntList({1}).IntList({0}).IntList({0}).IntList({0});
    property.IntList({}).IntList({});
    // No count leads the caption items, so the caption lasts until the block ends.
    property.Raw(ParagraphItem(0, 1, {8, 1, Gbk("图片说明")}).Data());
    property.Raw(NumberItem(3, 1, 0).Data());
    const TEntry propertyBlock = volume.AddBlock(property.Data(), raw);
    TBytes record;
    MonthAndDay(record, 3, 5).U8(1);
    AppendEntry(record, propertyBlock);
    AppendEntry(record, data);
    AppendEntry(record, thumbnail);
    // The volume must match the one given to g.Volume above, or the entries would point into
    // another file.
    record.U16(kPictureVolume).U16(2004).U16(1).U16(1);
    record.I32(4).I32(3).I32(-1).I32(5).I32(77).I32(0).I32(-1).I32(0).I32(7).I32(8);
    g.AddRecord(1, record);
  }
  {
    TGroupFile& volume = g.Volume(1, kPictureVolume);
    const TEntry data = volume.AddBlock(SampleJpeg(6, 4), zip);
    const TEntry thumbnail = volume.AddBlock(SampleBitmap(3, 2), zip);
    TBytes property;
    property.Str(Gbk("B02 经济"));
    for (int i = 0; i < 7; ++i) property.IntList({});
    const TEntry propertyBlock = volume.AddBlock(property.Data(), zip);
    TBytes record;
    // The byte after the date is 1 for the bitmap of picture 0 and 2 for this JPEG. It follows the
    // picture data, as the thumbnail here is a bitmap.
    MonthAndDay(record, 3, 5).U8(2);
    AppendEntry(record, propertyBlock);
    AppendEntry(record, data);
    AppendEntry(record, thumbnail);
    record.U16(kPictureVolume).U16(2004).U16(2).U16(2);
    record.I32(6).I32(4).I32(1).I32(5).I32(77).I32(0).I32(-1).I32(0).I32(0).I32(0);
    g.AddRecord(1, record);
  }

  // ---- Table 0, in TABLE.CNT; the two bytes after its 条号 hold what nothing reads.
  {
    TGroupFile& volume = g.Volume(2, 0);
    TBytes stored;
    // 12 and 7 stand here and again in the table's record, so a change must be made in both.
    stored.U8(1).F64(12).F64(7).Raw("TABLE-DATA");
    const TEntry data = volume.AddBlock(stored.Data(), zip);
    const TEntry thumbnail = volume.AddBlock(SampleBitmap(4, 4), zip);
    TBytes property;
    property.Str(Gbk("B02 经济")).IntList({4}).IntList({1}).IntList({0}).IntList({0});
    property.IntList({0}).IntList({}).IntList({});
    property.Raw(ParagraphItem(0, 1, {8, 1, Gbk("表格说明")}).Data());
    const TEntry propertyBlock = volume.AddBlock(property.Data(), zip);
    TBytes record;
    MonthAndDay(record, 3, 5).F64(12).F64(7).U16(2004).U16(1).U8(0xAB).U8(0xCD);
    AppendEntry(record, propertyBlock);
    AppendEntry(record, data);
    AppendEntry(record, thumbnail);
    record.I32(5).I32(77).I32(30).I32(-1).I32(0).I32(9).I32(10);
    g.AddRecord(2, record);
  }

  // ---- Advert 0, in ADVERT.CNT.
  {
    TGroupFile& volume = g.Volume(3, 0);
    TBytes body;
    body.I32(0).I32(1).Raw(ParagraphItem(0, 2, {8, 1, Gbk("广告正文")}).Data()).I32(0);
    const TEntry bodyBlock = volume.AddBlock(body.Data(), zip);
    TBytes property;
    property.Str(Gbk("C03 汽车")).Raw(StoredParagraphs({}).Data());
    property.Raw(StoredParagraphs({{4, 1, Gbk("广告")}}).Data()).Raw(StoredParagraphs({}).Data());
    property.IntList({1}).IntList({1}).IntList({0}).IntList({0}).IntList({0}).IntList({0});
    property.IntList({5}).IntList({6});
    const TEntry propertyBlock = volume.AddBlock(property.Data(), zip);
    TBytes record;
    MonthAndDay(record, 3, 5).U16(2004).U16(2);
    AppendEntry(record, propertyBlock);
    AppendEntry(record, bodyBlock);
    record.I32(5).I32(77).I32(10).I32(0).I32(0).I32(1);
    g.AddRecord(3, record);
  }

  // ---- Page images, in FMT001.CNT: page 0 with its page file in two pieces, page 1 without.
  {
    TGroupFile& volume = g.Volume(4, kPageVolume2004);
    const TEntry thumbnail = volume.AddBlock(SampleJpeg(2, 3), zip);
    // Size gives the place where the next block will start, so it is read before the pieces are
    // added. They must lie back to back, since the record holds only this offset and the count 2.
    const int32_t pageFile = static_cast<int32_t>(volume.Size());
    volume.AddPrefixedBlock("%PDF-1.3 first piece ", zip);
    volume.AddPrefixedBlock("second piece %%EOF", raw);
    TBytes property;
    property.Str(Gbk("第一版") + Gbk("中文报纸")).IntList({1}).IntList({0}).IntList({0, 1});
    property.IntList({0}).IntList({0}).IntList({0});
    const TEntry propertyBlock = volume.AddBlock(property.Data(), zip);
    TBytes record;
    MonthAndDay(record, 3, 1).U16(kPageVolume2004).U16(2004).U8(2).I32(pageFile).I32(2);
    AppendEntry(record, propertyBlock);
    AppendEntry(record, thumbnail);
    record.I32(5).I32(77).I32(500).I32(-1).I32(2).I32(3);
    g.AddRecord(4, record);
  }
  {
    TGroupFile& volume = g.Volume(4, kPageVolume2004);
    TBytes property;
    property.Str(Gbk("第二版")).IntList({2}).IntList({}).IntList({}).IntList({}).IntList({});
    property.IntList({});
    const TEntry propertyBlock = volume.AddBlock(property.Data(), raw);
    TBytes record;
    // With a piece count of 0 there is no page file, and the offset of 0 is not a place.
    MonthAndDay(record, 3, 2).U16(kPageVolume2004).U16(2004).U8(1).I32(0).I32(0);
    AppendEntry(record, propertyBlock);
    // The missing thumbnail still takes up an entry, which keeps the record at 55 bytes.
    AppendEntry(record, kNoBlock);
    record.I32(5).I32(77).I32(0).I32(-1).I32(0).I32(0);
    g.AddRecord(4, record);
  }

  // ---- The article dictionary, in the older byte order, with the group's field bytes.
  g.AddFile("ARTICLE.DIC",
            DictionaryFile(g.Header(), TextPostings({{0, kGolden2004LeadTitle, Gbk("引题")},
                                                     {0, kGolden2004Title, Gbk("标题")},
                                                     {0, kGolden2004Subtitle, Gbk("副题")},
                                                     {0, kGolden2004Prologue, Gbk("前言")},
                                                     {0, kGolden2004Body, Gbk("重要的中文报纸")},
                                                     {1, kGolden2004Title, Gbk("次条")},
                                                     {1, kGolden2004Body, Gbk("中文")}},
                                                    false))
                .Data());
  // The postings above name articles by record number and include article 1, although it is marked
  // deleted. Article 0's text is posted without its bold bytes.
  return g;
}

}  // namespace fixtures
