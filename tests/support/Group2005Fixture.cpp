/*
 * Builds data groups of the 2005 format, either one small group with every item kind for a chosen
 * minor version or a large one with generated articles. The minor version decides which tag bytes,
 * property fields and section items are written. Blocks go into a volume or the list file first,
 * and the entries they give back are then stored in index records, links or buttons. Fields carry
 * no names, so each version check must sit exactly where the format places the field. The large
 * group is fixed to one minor version and writes those fields without checks.
 */
#include "Group2005Fixture.h"

#include "foundation/StructureTrees.h"
#include "platform/GbkText.h"

namespace fixtures {

namespace {

using platform::Gbk;

// The kind is the index, 0 to 4, and is not checked. The order is that of the tables in
// Format2005.
const std::array<const char*, 5> kVolumePrefixes = {"ARTI", "PICT", "TAB", "ADV", "FMT"};

// The volume becomes three hexadecimal digits, highest first: kind 0 with volume 26 gives
// ARTI01A.CNT. Higher bits are dropped, so volumes must stay below 4096; 4097 would get the name
// of volume 1.
std::string VolumeName(int kind, int volume) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string digits;
  for (int shift = 8; shift >= 0; shift -= 4) digits += kHex[(volume >> shift) & 0xF];
  return std::string(kVolumePrefixes[kind]) + digits + ".CNT";
}

// These sizes hold for every minor version, because the fields that come and go lie in the
// property blocks. A page image takes 7 bytes up to its first entry, 8 for that entry, 8 for the
// page file's offset and count, 16 for two more entries and 44 for eleven numbers, 83 in all.
TItemFiles::TFormat Format2005() {
  return {{"ARTICLE.IDX", "PICTURE.IDX", "TABLES.IDX", "ADVERT.IDX", "FORMAT.IDX"},
          {40, 75, 79, 48, 83},
          true,
          VolumeName};
}

}  // namespace

// ---- Builder ------------------------------------------------------------------------------------

TGroup2005Builder::TGroup2005Builder(int minor, int32_t groupId)
    : TListGroupBuilder({2005, static_cast<uint16_t>(minor), 200501, 1, groupId}, Format2005()) {}

// Walks the full order and leaves out the rows newer than the wanted version, so the bytes behind
// them move up. Version 13 gives all 82 rows; version 0 lacks 17 of them and gives 65.
std::string GoldenTagBytes(int minor) {
  // The full order of the newest minor version and the minor version from which each row is
  // stored, as the format lays them down.
  std::vector<int> order;
  for (int row = 0; row <= 8; ++row) order.push_back(row);
  for (int row = 11; row <= 25; ++row) order.push_back(row);
  // Rows 9 and 10 are stored behind 25, and row 81 between 67 and 68, so a row number is not a
  // position even in the full order.
  order.push_back(9);
  order.push_back(10);
  for (int row = 26; row <= 67; ++row) order.push_back(row);
  order.push_back(81);
  for (int row = 68; row <= 80; ++row) order.push_back(row);
  // Rows not named here belong to every version. At version 5, row 67 is in but row 19 is still
  // out, and 71 bytes remain.
  auto firstMinor = [](int row) {
    switch (row) {
      case 69: return 1;
      case 59: return 2;
      case 16: case 17: case 18: return 3;
      case 67: return 5;
      case 19: return 6;
      case 80: return 9;
      case 28: case 29: case 30: return 10;
      case 9: case 10: return 11;
      case 20: case 21: return 12;
      case 57: case 58: return 13;
      default: return 0;
    }
  };
  // Codes are not unique: rows 5 and 65 both give 0x01, and rows 7 and 69 both give 0x03. Only a
  // byte's place tells which use it stands for.
  auto code = [](int row) -> char {
    if (row >= 5 && row <= 7) return static_cast<char>(row - 4);
    if (row >= 32 && row <= 34) return static_cast<char>(row - 28);
    switch (row) {
      case 65: return '\x01';
      case 66: return kGoldenBold;
      case 67: return '\x04';
      case 68: return '\x10';
      case 69: return '\x03';
      case 81: return '\x20';
      default: return row >= 70 && row <= 80 ? static_cast<char>(0x11 + row - 70) : '\0';
    }
  };
  std::string bytes;
  for (int row : order)
    if (firstMinor(row) <= minor) bytes += code(row);
  return bytes;
}

// ---- The golden group ---------------------------------------------------------------------------

TGroup2005Builder GoldenGroup2005(int minor) {
  TGroup2005Builder g(minor, kGoldenGroupId);
  // Each check on m compares with the version in which a field first appears, so a new field needs
  // its check in every item of that kind.
  const int m = minor;
  const TBlockForm zip = TBlockForm::Compressed;
  const TBlockForm raw = TBlockForm::Scrambled;
  const std::string bold(1, kGoldenBold);

  // ---- List file: glyphs, settings, tags, mark items.
  g.HalfGlyphs = {std::string(16, '\x11'), std::string(16, '\x22')};
  g.FullGlyphs = {std::string(32, '\x33')};
  std::string marks = Gbk("增");
  for (int i = 1; i < 25; ++i) marks += ",";
  // Older versions end after 25 commas, which makes 26 fields with only the first filled. From
  // version 13 on the 26th is 3, followed by the four parts of the date pattern and then 4 and 2.
  g.SettingsLine = m >= 13 ? marks + "," + "3," + Gbk("%4d年,%2d月,%2d日,面") + ",4,2" : marks + ",";
  g.TagBytes = GoldenTagBytes(m);
  g.MarkItems = {Gbk("批注,Z,〖PZ/批注〗,〖-PZ/批注〗,甲,乙")};

  // Note content of link 2 and the picture of button 0 lie in the list file.
  TBytes note;
  note.I32(2)
      .Raw(ParagraphItem(0, 2, {4, 1, Gbk("注释")}).Data())
      .Raw(NumberItem(6, 0, 1).Data());
  // Both blocks must be stored before the two sections below, which hold their entries.
  const TEntry noteBlock = g.ListFile().AddBlock(note.Data(), raw);
  const TEntry buttonPicture = g.ListFile().AddBlock(SampleBitmap(8, 8), zip);

  TBytes links;
  // Each link starts with its kind, 1 to 5, and the kind alone decides what follows. No length is
  // stored, so a reader that takes one link wrongly loses its place for all later ones.
  links.I32(5);
  links.U8(1).U8(0);
  if (m >= 7) links.Str(Gbk("要闻"));
  links.I32(1);
  links.U8(2).U8(1).Str(Gbk("2005年,03月"));
  links.U8(3);
  AppendEntry(links, noteBlock);
  links.U8(4).Str("http://example.com/");
  links.U8(5).Str("readme.txt");
  g.AddListSection(0xFFFF, links.Data());

  TBytes buttons;
  buttons.I32(2);
  buttons.U16(32).U16(16);
  AppendEntry(buttons, buttonPicture).U8(1);
  buttons.U16(10).U16(0);
  // A button without a picture still fills its entry, which keeps the buttons equally long.
  AppendEntry(buttons, kNoBlock).U8(2);
  g.AddListSection(0xFFFE, buttons.Data(), raw);

  // 期号 (field 1), 版号 (3), 作者 (4).
  g.AddListSection(1, ValueRecord(12, "12", {{{0, 1}, {0}, {0}, {0}, {0}}}).Data() +
                          ValueRecord(99, "99", {}).Data());
  g.AddListSection(3, ValueRecord(1, "1", {{{0, 1}, {0}, {0}, {0}, {0}}}).Data());
  // 李四 belongs to article 1 and picture 0: the five lists hold item numbers per kind, articles
  // first.
  g.AddListSection(4, ValueRecord(0, Gbk("张") + bold + Gbk("三"), {{{0}, {}, {}, {}, {}}}).Data() +
                          ValueRecord(1, Gbk("李四"), {{{1}, {0}, {}, {}, {}}}).Data());
  // 日期 (15) and 分类 (16) trees.
  g.AddListSection(15, TreeRecord(2, 1, Gbk("2005年"), {}).Data() +
                           TreeRecord(2, 2, Gbk("03月"), {}).Data() +
                           TreeRecord(3, 3, Gbk("05日"), {{{0}, {}, {}, {}, {}}}).Data() +
                           TreeRecord(3, 3, Gbk("06日"), {{{1}, {}, {}, {}, {}}}).Data() +
                           TreeRecord(2, 2, Gbk("04月"), {}).Data() +
                           TreeRecord(3, 3, Gbk("01日"), {{{}, {}, {}, {}, {0}}}).Data() +
                           TreeRecord(3, 1, Gbk("2006年"), {}).Data());
  // These two nodes stand side by side at depth 1. In the date tree above, a falling depth closes
  // a branch: 04月 opens a second month under 2005年, and 2006年 starts a new year without children.
  g.AddListSection(16, TreeRecord(3, 1, Gbk("A01 政治"), {{{0}, {}, {}, {}, {}}}).Data() +
                           TreeRecord(3, 1, Gbk("B02 经济"), {{{}, {0}, {}, {}, {}}}).Data(),
                   raw);
  // 字数 (18): one value per record of each kind.
  TBytes words;
  // Six values serve two articles and one item of each other kind, in kind order. Each is repeated
  // in its item's record, as 120 is for article 0.
  words.I32(120).I32(50).I32(0).I32(30).I32(10).I32(500);
  g.AddListSection(18, words.Data());

  // ---- Articles.
  {
    TGroupFile& volume = g.Volume(0, 0);
    // The region's file, chained into the volume before the content that refers to it.
    const int32_t regionOffset = static_cast<int32_t>(volume.Size());
    // The pieces must follow each other directly, because an item keeps only the first one's
    // offset and the number 2. They are stored for every version, though an item refers to them
    // only from 13 on.
    volume.AddPrefixedBlock("REGION-", zip);
    volume.AddPrefixedBlock("FILE", raw);

    TBytes body;
    body.I32(1).Raw(ParagraphItem(0, 1, {4, 1, Gbk("前言")}).Data());
    std::vector<TBytes> items;
    // The literals are split because a hexadecimal escape takes in every hexadecimal digit after
    // it, so "\x100" would be one escape instead of 0x10 and a 0. The text is the same for all
    // versions, though the tag rows for 0x03 and 0x04 at 69 and 67 are stored only from versions 1
    // and 5.
    const std::string marked = "\x03\x10" + Gbk("见") + "\x10" "0\x10" "\x01" "0\x01" "\x04" "0\x04" +
                               bold + Gbk("重") + bold;
    items.push_back(ParagraphItem(0, 2, {9.5f, 1, marked}));
    items.push_back(ParagraphItem(1, 3, {6, 1, Gbk("小标题")}));
    TBytes table = SectionItem(2, 0);
    // The title and the two cells are stored as paragraphs inside the item, directly behind its
    // head.
    table.I32(7).Raw(StoredParagraphs({{4, 1, Gbk("表题")}}).Data());
    table.I32(2).I32(1);
    table.I32(6).I32(1).I32(1).Raw(StoredParagraphs({{2, 1, Gbk("甲")}}).Data());
    table.I32(8).I32(1).I32(2).Raw(StoredParagraphs({{2, 1, Gbk("乙")}}).Data());
    items.push_back(table);
    items.push_back(NumberItem(3, 1, 0));
    items.push_back(NumberItem(4, 1, 0));
    items.push_back(ParagraphItem(5, 2, {6, 1, Gbk("第一章")}));
    items.push_back(ParagraphItem(5, 3, {6, 1, Gbk("第一节")}));
    items.push_back(ParagraphItem(5, 2, {6, 1, Gbk("第二章")}));
    items.push_back(NumberItem(6, 0, 2));
    items.push_back(NumberItem(6, 0, 0));  // no lines: dropped
    items.push_back(SectionItem(7, 0));           // a kind without data: dropped
    items.push_back(NumberItem(3, 1, 5));  // a picture the group lacks: dropped
    // The item count is taken after this step, so it is 12 below version 13 and 13 from there on.
    if (m >= 13) {
      TBytes region = SectionItem(8, 0);
      // The name is stored as it stands, with a parent step, a backslash and a slash. The text
      // behind it holds two lines parted by a carriage return and a line feed.
      region.I32(regionOffset).I32(2).Str("..\\evil/3.pdf").Str(Gbk("第一行") + "\r\n" + Gbk("第二行"));
      region.I32(10).I32(20).I32(30).I32(40);
      region.I32(1).Raw(ParagraphItem(0, 2, {8, 1, Gbk("区域段落")}).Data());
      items.push_back(region);
    }
    body.I32(static_cast<int32_t>(items.size()));
    for (const auto& item : items) body.Raw(item.Data());
    body.I32(0);
    const TEntry bodyBlock = volume.AddBlock(body.Data(), zip);

    TBytes property;
    property.Str(Gbk("A01 政治"));
    if (m >= 6) property.Str(Gbk("北京"));
    property.Raw(StoredParagraphs({{4, 1, Gbk("引题")}}).Data());
    property.Raw(StoredParagraphs({{9.5f, 1.25f, bold + Gbk("标题") + bold}}).Data());
    property.Raw(StoredParagraphs({}).Data());
    if (m >= 12) property.I32(PackDate(2005, 3, 1)).I32(PackDate(2005, 4, 1));
    property.IntList({1}).IntList({0}).IntList({2}).IntList({0}).IntList({}).IntList({3});
    // The block has 10 lists in the oldest versions, 13 from version 3 and 15 from version 11. The
    // added ones go in the middle, so the last four must be reached through the version, not by a
    // fixed number.
    if (m >= 3) property.IntList({0}).IntList({1}).IntList({2});
    if (m >= 11) property.IntList({0}).IntList({1});
    property.IntList({0, 1}).IntList({0}).IntList({0}).IntList({0});
    const TEntry propertyBlock = volume.AddBlock(property.Data(), zip);

    TBytes record;
    record.I32(PackDate(2005, 3, 5)).U16(0).U16(1);
    AppendEntry(record, propertyBlock);
    AppendEntry(record, bodyBlock);
    record.I32(12).I32(345).I32(120).I32(0);
    g.AddRecord(0, record);
  }
  {
    // Article 1 lies in a second volume, ARTI001.CNT, and its record must carry the same 1 to be
    // found there.
    TGroupFile& volume = g.Volume(0, 1);
    TBytes body;
    body.I32(0).I32(0).I32(0);
    const TEntry bodyBlock = volume.AddBlock(body.Data(), raw);
    TBytes property;
    property.Str("");
    if (m >= 6) property.Str("");
    property.Raw(StoredParagraphs({}).Data()).Raw(StoredParagraphs({{4, 1, Gbk("次条")}}).Data());
    property.Raw(StoredParagraphs({}).Data());
    if (m >= 12) property.I32(0).I32(0);
    // The empty lists need the same version checks as the filled ones of article 0, since a reader
    // steps through both in the same way.
    for (int i = 0; i < 6; ++i) property.IntList({});
    if (m >= 3) property.IntList({}).IntList({}).IntList({});
    if (m >= 11) property.IntList({}).IntList({});
    property.IntList({}).IntList({}).IntList({}).IntList({});
    const TEntry propertyBlock = volume.AddBlock(property.Data(), raw);
    TBytes record;
    record.I32(PackDate(2005, 3, 6)).U16(1).U16(2);
    AppendEntry(record, propertyBlock);
    AppendEntry(record, bodyBlock);
    record.I32(12).I32(345).I32(50).I32(-1);
    g.AddRecord(0, record);
    // Deletion is noted beside the record, so article 1 keeps its number and its blocks.
    g.AddDeleted(0, 1);
  }

  // ---- Picture 0: its caption shows a paragraph and, by mistake, the picture itself.
  {
    TGroupFile& volume = g.Volume(1, 0);
    const TEntry data = volume.AddBlock(SampleBitmap(4, 3), zip);
    const TEntry thumbnail = volume.AddBlock(SampleBitmap(2, 2), raw);
    TBytes property;
    property.Str("");
    if (m >= 6) property.Str(Gbk("上海"));
    property.Raw(StoredParagraphs({}).Data()).Raw(StoredParagraphs({{4, 1, Gbk("图题")}}).Data());
    property.Raw(StoredParagraphs({}).Data());
    if (m >= 12) property.I32(0).I32(0);
    property.IntList({}).IntList({1}).IntList({0}).IntList({0}).IntList({}).IntList({});
    property.IntList({1}).IntList({}).IntList({});
    if (m >= 3) property.IntList({1}).IntList({});
    if (m >= 11) property.IntList({}).IntList({});
    // The caption items have no count before them and must stay last, because only the end of the
    // block ends them.
    property.Raw(ParagraphItem(0, 1, {8, 1, Gbk("图片说明")}).Data());
    property.Raw(NumberItem(3, 1, 0).Data());
    const TEntry propertyBlock = volume.AddBlock(property.Data(), raw);
    TBytes record;
    record.I32(PackDate(2005, 3, 5)).U8(1).U16(0).U16(1).U16(1);
    AppendEntry(record, propertyBlock);
    AppendEntry(record, data);
    AppendEntry(record, thumbnail);
    // 4 and 3 repeat the size of the bitmap stored above, so the two have to change together.
    record.I32(4).I32(3).I32(-1).I32(12).I32(345).I32(0).I32(-1).I32(0).I32(7).I32(8);
    g.AddRecord(1, record);
  }

  // ---- Table 0.
  {
    TGroupFile& volume = g.Volume(2, 0);
    TBytes stored;
    stored.U8(1).F64(12).F64(7).Raw("TABLE-DATA");
    const TEntry data = volume.AddBlock(stored.Data(), zip);
    const TEntry thumbnail = volume.AddBlock(SampleJpeg(4, 4), zip);
    TBytes property;
    property.Str(Gbk("B02 经济"));
    if (m >= 6) property.Str("");
    property.Raw(StoredParagraphs({}).Data()).Raw(StoredParagraphs({{4, 1, Gbk("表名")}}).Data());
    property.Raw(StoredParagraphs({}).Data());
    // The first date has day 0, a month without a day, and the second is a plain 0.
    if (m >= 12) property.I32(PackDate(2005, 1, 0)).I32(0);
    property.IntList({4}).IntList({1}).IntList({0}).IntList({0}).IntList({0}).IntList({});
    property.IntList({0}).IntList({}).IntList({});
    if (m >= 3) property.IntList({}).IntList({2});
    if (m >= 11) property.IntList({}).IntList({});
    property.Raw(ParagraphItem(0, 1, {8, 1, Gbk("表格说明")}).Data());
    const TEntry propertyBlock = volume.AddBlock(property.Data(), zip);
    TBytes record;
    record.I32(PackDate(2005, 3, 5)).F64(12).F64(7).U8(2).U16(0).U16(1).U16(1);
    AppendEntry(record, propertyBlock);
    AppendEntry(record, data);
    AppendEntry(record, thumbnail);
    record.I32(12).I32(345).I32(30).I32(-1).I32(0).I32(9).I32(10);
    g.AddRecord(2, record);
  }

  // ---- Advert 0.
  {
    TGroupFile& volume = g.Volume(3, 0);
    TBytes body;
    body.I32(0).I32(1).Raw(ParagraphItem(0, 2, {8, 1, Gbk("广告正文")}).Data()).I32(0);
    const TEntry bodyBlock = volume.AddBlock(body.Data(), zip);
    TBytes property;
    property.Str(Gbk("C03 汽车"));
    if (m >= 6) property.Str(Gbk("广州"));
    property.Raw(StoredParagraphs({}).Data()).Raw(StoredParagraphs({{4, 1, Gbk("广告")}}).Data());
    property.Raw(StoredParagraphs({}).Data());
    // The checks follow the order of the fields, not of the versions: the dates came with version
    // 12 but stand ahead of the number that came with 10. Version 10 thus writes the number
    // directly behind the titles.
    if (m >= 12) property.I32(PackDate(2005, 3, 5)).I32(PackDate(2005, 12, 31));
    if (m >= 10) property.I32(4);
    property.IntList({1}).IntList({1}).IntList({0}).IntList({0}).IntList({}).IntList({});
    property.IntList({5}).IntList({6});
    if (m >= 10) property.IntList({7}).IntList({8});
    const TEntry propertyBlock = volume.AddBlock(property.Data(), zip);
    TBytes record;
    record.I32(PackDate(2005, 3, 5)).U16(0).U16(2);
    AppendEntry(record, propertyBlock);
    AppendEntry(record, bodyBlock);
    record.I32(12).I32(345).I32(10).I32(0).I32(0).I32(1);
    g.AddRecord(3, record);
  }

  // ---- Page image 0 with its page file in two pieces.
  {
    TGroupFile& volume = g.Volume(4, 0);
    const TEntry picture = volume.AddBlock(SampleJpeg(8, 10), zip);
    const TEntry thumbnail = volume.AddBlock(SampleJpeg(2, 3), zip);
    // The offset is read before the first piece goes in and after the two pictures, so it is where
    // the page file starts. The property block is added only later and cannot come between the
    // pieces.
    const int32_t pageFile = static_cast<int32_t>(volume.Size());
    volume.AddPrefixedBlock("%PDF-1.4 first piece ", zip);
    volume.AddPrefixedBlock("second piece %%EOF", raw);
    TBytes property;
    property.Str(Gbk("第一版"));
    // Two rows of five numbers follow the name with no count in front of them. Their last numbers
    // are 0 and 1.
    property.I32(10).I32(20).I32(300).I32(400).I32(0);
    property.I32(10).I32(420).I32(300).I32(800).I32(1);
    if (m >= 11) property.Str("a0.pdf").Str("a1.pdf");
    property.IntList({1}).IntList({0});
    if (m >= 4) property.IntList({3});
    if (m >= 11) property.IntList({0});
    property.IntList({0, 1}).IntList({0}).IntList({0}).IntList({0});
    const TEntry propertyBlock = volume.AddBlock(property.Data(), zip);
    TBytes record;
    record.I32(PackDate(2005, 3, 1)).U16(0).U8(2);
    AppendEntry(record, propertyBlock);
    record.I32(pageFile).I32(2);
    AppendEntry(record, picture);
    AppendEntry(record, thumbnail);
    // The record ends with the sizes of the two pictures stored above, 8 by 10 and 2 by 3.
    record.I32(12).I32(345).I32(500).I32(-1).I32(2).I32(595).I32(842).I32(8).I32(10).I32(2).I32(3);
    g.AddRecord(4, record);
  }
  return g;
}

// ---- Large generated groups ---------------------------------------------------------------------

TGroup2005Builder LargeGroup2005(int articles) {
  // Article 999 is the last in volume 0, and article 1000 opens volume 1, ARTI001.CNT.
  constexpr int kPerVolume = 1000;
  TGroup2005Builder g(13, kGoldenGroupId);
  g.SettingsLine = std::string(25, ',');
  g.TagBytes = GoldenTagBytes(13);
  std::string text;
  // One hundred times two characters make 400 bytes in GBK, the 400 given to each paragraph below.
  // Three paragraphs make the 1200 in the record, which leaves out the digits added to the text.
  for (int i = 0; i < 100; ++i) text += Gbk("中文");
  // With a count of zero or less the loop does not run, and the group has settings and tags but no
  // articles. The article number in the texts makes each article different.
  for (int n = 0; n < articles; ++n) {
    const int volumeNumber = n / kPerVolume;
    TGroupFile& volume = g.Volume(0, volumeNumber);
    TBytes body;
    body.I32(0).I32(3);
    for (int p = 0; p < 3; ++p)
      body.Raw(ParagraphItem(0, 2, {400, 1, text + std::to_string(n)}).Data());
    body.I32(0);
    const TEntry bodyBlock = volume.AddBlock(body.Data(), TBlockForm::Compressed);
    TBytes property;
    property.Str(Gbk("A01 政治")).Str("");
    property.Raw(StoredParagraphs({}).Data());
    property.Raw(StoredParagraphs({{20, 1, Gbk("标题") + std::to_string(n)}}).Data());
    property.Raw(StoredParagraphs({}).Data());
    property.I32(0).I32(0);
    // With version 13 all 15 lists must be there: 6 on this line, 5 on the next and 4 on the last.
    // The second repeats after 50 articles and the twelfth after 20, so article 250 gets 0 and 10.
    property.IntList({1}).IntList({n % 50}).IntList({}).IntList({}).IntList({}).IntList({});
    property.IntList({}).IntList({}).IntList({}).IntList({}).IntList({});
    property.IntList({n % 20}).IntList({}).IntList({}).IntList({});
    const TEntry propertyBlock = volume.AddBlock(property.Data(), TBlockForm::Compressed);
    TBytes record;
    // Day and month run in separate cycles, and the day stops at 28 so that it exists in every
    // month. Article 30 gets month 7 and day 3.
    record.I32(PackDate(2005, 1 + n % 12, 1 + n % 28)).U16(static_cast<uint16_t>(volumeNumber)).U16(1);
    AppendEntry(record, propertyBlock);
    AppendEntry(record, bodyBlock);
    // A hundred articles in a row share these numbers: 0 to 99 get 1, and article 250 gets 3.
    record.I32(1 + n / 100).I32(1 + n / 100).I32(1200).I32(-1);
    g.AddRecord(0, record);
  }
  return g;
}

}  // namespace fixtures
