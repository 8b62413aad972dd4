/*
 * Reads an edition spread over an IDX and a DAT folder for its year and fills the article, title
 * and section structures that TDataUpgrader::ConvertArticle writes. OpenSource first loads the
 * glyph tables and then the numbered column and topic names, because converting a name may need
 * the glyphs. ReadArticle follows one index record to two blocks, one of index texts and one of
 * article text, and cuts the latter into paragraphs, subtitles, tables and picture references.
 * ReadGraphic later resolves those references in the picture store. Cobalt2002 inherits the
 * folders, the store and the reference numbering.
 */
#include "production/Cobalt2001.h"

#include "production/ConvertRuns.h"

#include "platform/GbkText.h"
#include "production/DataMakerInternal.h"

using platform::Gbk;

namespace {

constexpr uint8_t kTextMark2001 = 9, kTable2001 = 6, kCellEnd2001 = 27, kRowEnd2001 = 10;
constexpr uint32_t kFoldLetter = 26;  // Z

}  // namespace

bool ReadOldIndexRecord(TStream& stream, int32_t i, TOldIndexRecord& r) {
  // The order of the && chain is the order on disk: four u16, two u8 and four i32 make 26 bytes.
  // Fields read before a failure keep their new values, so r is usable only after true.
  return i >= 0 && i < stream.GetRecordCount() && stream.SeekRecord(i) && stream.ReadU16(r.Issue) &&
         stream.ReadU16(r.TotalIssue) && stream.ReadU16(r.Number) && stream.ReadU16(r.Year) &&
         stream.ReadU8(r.Month) && stream.ReadU8(r.Day) && stream.ReadI32(r.IndexOffset) &&
         stream.ReadI32(r.IndexSize) && stream.ReadI32(r.TextOffset) && stream.ReadI32(r.TextSize);
}

int32_t OldPageValue(int32_t stored) {
  // A stored 0x1A000005 has 26 in its top byte and comes out as page number 5 with the fold flag;
  // 0x00000005 is returned unchanged.
  if ((uint32_t(stored) >> 24) != kFoldLetter) return stored;
  return int32_t(SetBitField(GetBitField(uint32_t(stored), kPageNumberBits), 1, kPageFoldBits));
}

const TUpgraderClass TCobalt2001::Class{"TCobalt2001", &CreateUpgrader<TCobalt2001>, &TCobalt2001::CheckSource};

std::string TCobalt2001::YearFolder(const char* kind) const {
  return FormatReplace(std::string(kind) + "%4d/", {int64_t(Edition)}, ' ', '0');
}

bool TCobalt2001::CheckSource(uint16_t edition, const std::string& folder) {
  // A static check has no Edition member for YearFolder to use, so the folder names are built here
  // in the same pattern and must stay in step with it.
  const std::string index = FormatReplace("IDX%4d/", {int64_t(edition)}, ' ', '0');
  const std::string data = FormatReplace("DAT%4d/", {int64_t(edition)}, ' ', '0');
  return SourceFilesExist(folder, {index + "MAIN.IDX", index + "INDEX.CNT", data + "MAIN.CNT", data + "TUBIAO.IDX",
                                   data + "TUBIAO.CNT"},
                          {});
}

void TCobalt2001::OpenGraphicStore() {
  GraphicIndex = OpenOldRecordFile(YearFolder("DAT") + "TUBIAO.IDX", TOldGraphicRecord::kSize);
  if (GraphicIndex) GraphicContent = OpenOldRecordFile(YearFolder("DAT") + "TUBIAO.CNT", 1);
}

void TCobalt2001::OpenSource() {
  Maker->SetPrefixMark('T', Gbk("特刊"));
  Maker->SetPrefixMark('J', Gbk("纪念刊"));
  IndexContent = OpenOldRecordFile(YearFolder("IDX") + "INDEX.CNT", 1);
  int32_t size = 0;
  TBufferStream lists;
  // The file opens with the i32 size of its first block, so the block itself starts at byte 4. The
  // name lists directly follow the glyph tables in that block; if the tables are cut short the
  // position is no longer known and the names are skipped.
  if (IndexContent && IndexContent->ReadI32(size) && ReadOldBlock(*IndexContent, 4, size, lists) &&
      LoadGlyphTables(lists)) {
    // Columns come before topics in the stream, so this order cannot be swapped.
    for (const int item : {gyLanMu, gyZhuanTi}) {
      uint32_t count = 0;
      if (!lists.ReadU32(count)) break;
      std::string name;
      // A name's place in its list is the number that articles use for it. Reading stops at the
      // first failure, so the names before it keep their numbers.
      for (uint32_t k = 0; k < count && lists.ReadString(name); ++k) AddNumberedName(item, ConvertOldText(name));
    }
  }
  MainIndex = OpenOldRecordFile(YearFolder("IDX") + "MAIN.IDX", TOldIndexRecord::kSize);
  if (MainIndex) MainContent = OpenOldRecordFile(YearFolder("DAT") + "MAIN.CNT", 1);
  OpenGraphicStore();
}

uint8_t TCobalt2001::MapControlCode(uint8_t old) const {
  switch (old) {
    case 12: return TDataMaker::GetTagKind(65);
    case 13: return TDataMaker::GetTagKind(68);
    case 14: return TDataMaker::GetTagKind(70);
    case 15: return TDataMaker::GetTagKind(71);
    case 16: return TDataMaker::GetTagKind(72);
    // Codes 18 to 23 map to tag rows 74 to 79, so 20 gives row 76. The codes differ from those of
    // TCobalt2000 although the target rows are the same.
    default: return old >= 18 && old <= 23 ? TDataMaker::GetTagKind(74 + old - 18) : old;
  }
}

int32_t TCobalt2001::GetItemCount(int kind) {
  if (kind == asArticle) return MainIndex ? int32_t(MainIndex->GetRecordCount()) : 0;
  if (kind == asPicture) return GraphicIndex ? int32_t(GraphicIndex->GetRecordCount()) : 0;
  return 0;
}

bool TCobalt2001::ReadGraphic(TOldGraphic& graphic, TByteList& table, TSectionItem& section) {
  const auto* reference = section.Record<TPictureSection>();
  TOldGraphicRecord record;
  TBufferStream block;
  if (!reference || !GraphicIndex || !GraphicContent ||
      !ReadOldGraphicRecord(*GraphicIndex, reference->PictureNo, true, record) ||
      !ReadOldBlock(*GraphicContent, record.Offset, int32_t(record.Length), block))
    return false;
  TByteList bytes = *block.Data;
  // The type numbers are not those of DATA.IDX: here 3 is a bitmap and 4 a JPEG, and neither needs
  // a separate expansion because ReadOldBlock has already unpacked the block.
  switch (record.Type) {
    case 1:
    case 2:
      TakeOldTable(std::move(bytes), table, section);
      return true;
    case 3: return LoadOldPicture(std::move(bytes), 1, graphic);
    case 4: return LoadOldPicture(std::move(bytes), 2, graphic);
    default: return false;
  }
}

int32_t TCobalt2001::ReferenceNumber(const std::string& run) {
  // With 5 graphics in the store, "1" gives record 0 and "5" gives record 4, while "0" and "6"
  // give -1.
  const int32_t number = RadixToInt(run, 0, ' ', 10) - 1;
  return number >= 0 && number < GetItemCount(asPicture) ? number : -1;
}

bool TCobalt2001::ReadArticle(int32_t i, TArticleIndex& index, TContentSections& content, TTitleSections& titles) {
  TOldIndexRecord record;
  if (!MainIndex || !IndexContent || !ReadOldIndexRecord(*MainIndex, i, record)) return false;
  index.QiHao = record.Issue;
  index.ZQiHao = record.TotalIssue;
  index.TiaoHao = record.Number;
  index.RiQi = PackDate(record.Year, record.Month, record.Day);

  TBufferStream block;
  if (!ReadOldBlock(*IndexContent, record.IndexOffset, record.IndexSize, block)) return false;
  std::array<std::string, 6> strings;
  // The six strings stand in a fixed order, and one that cannot be read fails the whole article,
  // since everything behind it would be misplaced.
  for (std::string& s : strings) {
    if (!block.ReadString(s)) return false;
    s = ConvertOldText(s);
  }
  for (int t = 0; t < 3; ++t) AddParagraphSection(strings[size_t(t)], titles[size_t(t)]);
  AddKeywords(gyZuoZhe, strings[3], index.ZuoZhe);
  index.FenLei = strings[4];
  AddKeywords(gyGuanJC, strings[5], index.GuanJC);
  TIntegerList pages, linked, columns, topics;
  // The linked list is not used further, but it must be read to bring the stream to the column and
  // topic lists.
  if (!block.ReadIntegerList(pages) || !block.ReadIntegerList(linked) || !block.ReadIntegerList(columns) ||
      !block.ReadIntegerList(topics))
    return false;
  for (int32_t page : pages) {
    int32_t at = 0;
    InsertSortedUnique(index.BanHao, OldPageValue(page), at);
  }
  index.LanMu = MapNumbered(gyLanMu, columns);
  index.ZhuanTi = MapNumbered(gyZhuanTi, topics);

  TBufferStream textBlock;
  if (!MainContent || !ReadOldBlock(*MainContent, record.TextOffset, record.TextSize, textBlock)) return false;
  const std::string text(textBlock.Data->begin(), textBlock.Data->end());
  // ReadOldBlock refuses an empty payload, so there is a first byte to test.
  if (uint8_t(text[0]) != kTextMark2001) return false;

  TSectionList& list = content[0];
  size_t pos = 1;
  // The text lies between two marks of value 9. A missing second mark is tolerated: the loop then
  // runs to the end of the text.
  while (pos < text.size() && uint8_t(text[pos]) != kTextMark2001) {
    const auto code = uint8_t(text[pos]);
    ++pos;
    if (code == kTable2001) {
      TTextTableBuilder table;
      for (;;) {
        int stop = -1;
        // Runs are cut from the raw text and converted afterwards. Converting first would replace
        // control bytes and lose the old structure codes.
        const std::string cell = ConvertOldText(ReadRun(text, pos, text.size(), {kRowEnd2001, kCellEnd2001, kTable2001}, &stop));
        if (stop >= 0) ++pos;
        // A cell closes its row unless the cell mark 27 ended it. The bytes 6 A 27 B 10 C 27 D 6
        // therefore make two rows, A B and C D, and the closing 6 ends row and table together.
        index.ZiShu += int32_t(table.AddCell(cell, stop != kCellEnd2001));
        if (stop == kTable2001 || stop < 0) break;
      }
      table.AppendTo(list);
      continue;
    }
    const bool reference = code == 5 || code == 7 || code == 8 || code == 11;
    // Code 1 is body text with style 3; 24, 25 and 26 become paragraph styles 2, 1 and 0. Subtitle
    // codes 2 to 4 serve as their own style.
    const bool paragraph = code == 1 || (code >= 24 && code <= 26);
    const bool subtitle = code >= 2 && code <= 4;
    // A byte that opens nothing is passed over singly, so text outside a marked run is dropped.
    if (!reference && !paragraph && !subtitle) continue;
    int stop = -1;
    // The code that opens a run also closes it, hence the single stop byte.
    const std::string run = ConvertOldText(ReadRun(text, pos, text.size(), {code}, &stop));
    if (stop >= 0) ++pos;
    if (reference) {
      const int32_t number = run.empty() ? -1 : ReferenceNumber(run);
      if (number >= 0) AppendReferenceItem(list, number);
    } else if (AppendParagraphItem(list, paragraph ? skParagraph : skSubtitle,
                                   uint8_t(code == 1 ? 3 : paragraph ? 26 - code : code), run)) {
      // ZiShu collects bytes here; ConvertArticle halves the sum at the end.
      index.ZiShu += int32_t(run.size());
    }
  }
  return true;
}
