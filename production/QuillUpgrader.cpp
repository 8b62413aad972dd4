/*
 * Converts one magazine disk into a new data group. OpenSource must run first: it opens the record
 * files, loads the glyph tables and fills the value lists, and ColumnIds from there is what
 * ReadArticle uses to translate column numbers. ReadArticle follows a MAIN.IDX record to four
 * strings in GAIYAO.CNT and to a text in the disk's MAIN.CNT, whose control codes it splits into
 * paragraphs, subtitles, tables and picture references. A reference number selects a CHATU.IDX
 * record, which ReadGraphic turns into a picture or a table. A stream that did not open stays
 * null, and the readers check for that.
 */
#include "production/QuillUpgrader.h"

#include "production/Cobalt1998.h"
#include "production/Cobalt2000.h"
#include "production/ConvertRuns.h"
#include "production/DataMakerInternal.h"
#include "production/LzwExpander.h"
#include "production/PrevEdition.h"

#include "dataaccess/MarkupText.h"
#include "platform/GbkText.h"

using platform::Gbk;

namespace {

// Six u16 fields and three u32 fields: 12 + 12 bytes, as ReadArticle reads them.
constexpr int kRecordSize = 24;
constexpr uint32_t kPlainText = 0x80000000u;
// Code 14 both opens and ends a text, and 19 both opens and closes a table, so the reader's
// position decides which is meant.
constexpr uint8_t kTextMarkQuill = 14, kTableQuill = 19, kLineEndQuill = 10;
constexpr uint8_t kHalfWidthClose = 27;

// A run between two equal codes of this set holds a picture's record number in decimal, not text
// to show.
bool IsQuillReferenceCode(uint8_t code) { return code == 12 || code == 17 || code == 18 || code == 20; }

// The line without trailing ASCII and full-width blanks.
std::string TrimTrailingBlanks(std::string line) {
  for (;;) {
    if (!line.empty() && line.back() == ' ') {
      line.pop_back();
    } else if (line.size() >= 2 && uint8_t(line[line.size() - 2]) == 0xA1 && uint8_t(line.back()) == 0xA1) {
      // Only a whole character: the byte before the pair must not be a lead byte of its own.
      size_t i = 0;
      while (i < line.size() - 2) i += GbkCharLength(line, i);
      // The walk from the start must land exactly on the pair. B0 A1 A1 A1 loses its last two
      // bytes; in B0 A1 A1 the walk goes from 0 to 2, past offset 1, so the line stays whole.
      if (i != line.size() - 2) return line;
      line.resize(line.size() - 2);
    } else {
      return line;
    }
  }
}

}  // namespace

const TUpgraderClass TQuillUpgrader::Class{"TQuillUpgrader", &CreateUpgrader<TQuillUpgrader>,
                                           &TQuillUpgrader::CheckSource};

// Edition holds the disk number in this class, not a row of KnownEditions.
std::string TQuillUpgrader::DiskFolder() const { return "DISK" + std::to_string(Edition) + "/"; }

// Checks only the files an article or graphic cannot do without. FONT.DAT, the value lists and the
// column names are not asked for here, and OpenSource carries on when they fail to load.
bool TQuillUpgrader::CheckSource(uint16_t disk, const std::string& folder) {
  const std::string d = "DISK" + std::to_string(disk) + "/";
  return SourceFilesExist(folder, {"GAIYAO.CNT", "MAIN.IDX", d + "MAIN.CNT", d + "CHATU.IDX", d + "CHATU.CNT"}, {});
}

std::vector<uint32_t> TQuillUpgrader::ReadValueList(const std::string& name) const {
  std::vector<uint32_t> values;
  TBufferStream list;
  if (!list.LoadFromFile(OldFilePath(SourceFolder, name), btNone)) return values;
  uint32_t value = 0, count = 0;
  while (list.ReadU32(value) && list.ReadU32(count)) {
    // Counted in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and pass. A
    // record that runs past the end stops the list, and the values before it are kept.
    if (int64_t(count) * 4 > list.Remaining()) break;
    list.Seek(int64_t(count) * 4, soCurrent);
    values.push_back(value);
  }
  return values;
}

void TQuillUpgrader::OpenSource() {
  Maker->PageUnit = Gbk("页");
  // Dates here carry an issue in the month and day 0, so there is no day to show.
  Maker->DayFormat.clear();
  Maker->MonthFormat = Gbk("第%2d期");
  TBufferStream font;
  if (font.LoadFromFile(OldFilePath(SourceFolder, "FONT.DAT"), btNone)) LoadGlyphTables(font);
  MainIndex = OpenOldRecordFile("MAIN.IDX", kRecordSize);
  // The strings and texts can be reached only through MAIN.IDX, so without it they are not opened.
  if (MainIndex) {
    Summaries = OpenOldRecordFile("GAIYAO.CNT", 1);
    MainContent = OpenOldRecordFile(DiskFolder() + "MAIN.CNT", 1);
  }
  GraphicIndex = OpenOldRecordFile(DiskFolder() + "CHATU.IDX", TOldGraphicRecord::kSize);
  if (GraphicIndex) GraphicContent = OpenOldRecordFile(DiskFolder() + "CHATU.CNT", 1);

  // Column names, one a line, with "其它" as line 0.
  std::vector<std::string> lines{Gbk("其它")};
  const TByteList names = LoadFileBytes(OldFilePath(SourceFolder, Gbk("栏目列表.TXT")), btNone);
  std::string line;
  for (uint8_t byte : names) {
    if (byte == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (byte != '\r') {
      line += char(byte);
    }
  }
  if (!line.empty()) lines.push_back(line);
  // A value beyond the names, or one whose name is empty, gets no entry in ColumnIds, and
  // ReadArticle then leaves the article without a column. Columns need this map because the value
  // id comes back from AddListValue; issues and pages below pass their own number instead.
  for (uint32_t value : ReadValueList("LANMU.SI")) {
    const std::string caption = value < lines.size() ? ConvertOldText(lines[value]) : std::string();
    if (!caption.empty()) ColumnIds[value] = Maker->AddListValue(gyLanMu, 0, nullptr, caption);
  }
  for (uint32_t value : ReadValueList("QIHAO.SI"))
    Maker->AddListValue(gyQiHao, int32_t(value), nullptr, ConvertOldText(Gbk("第") + std::to_string(value) + Gbk("期")));
  for (uint32_t value : ReadValueList("YEHAO.SI"))
    Maker->AddListValue(gyBanHao, int32_t(value), nullptr, ConvertOldText(Gbk("第") + std::to_string(value) + Gbk("页")));
}

// The right-hand numbers are rows for GetTagKind, not codes themselves. A code without a row is
// returned unchanged. Both 27 and 28 go to row 65, so the difference that ConvertGlyphRef draws
// from 27 is lost once a code is mapped.
uint8_t TQuillUpgrader::MapControlCode(uint8_t old) const {
  static const std::map<uint8_t, int> rows{{1, 71},  {2, 72},  {10, 61}, {21, 78}, {22, 79}, {23, 76}, {24, 77},
                                           {25, 74}, {26, 75}, {27, 65}, {28, 65}, {29, 70}, {30, 73}, {31, 68}};
  const auto found = rows.find(old);
  return found == rows.end() ? old : TDataMaker::GetTagKind(found->second);
}

// ReadArticle also uses the picture count as the upper bound for reference numbers.
int32_t TQuillUpgrader::GetItemCount(int kind) {
  if (kind == asArticle) return MainIndex ? int32_t(MainIndex->GetRecordCount()) : 0;
  if (kind == asPicture) return GraphicIndex ? int32_t(GraphicIndex->GetRecordCount()) : 0;
  return 0;
}

// ScanGlyphRef moves p, so the start of the digits is noted first. Old numbers count from 1 and
// the tables from 0, hence value - 1. A number that fits neither table stays -1.
void TQuillUpgrader::ConvertGlyphRef(std::string& text, size_t& p) {
  const size_t start = p + 1;
  uint8_t closing = 0;
  const int64_t value = ScanGlyphRef(text, p, &closing);
  int32_t number = -1;
  if (closing == kHalfWidthClose && value > 0 && value < int64_t(DbcGlyphs.size())) {
    number = HalfWidthGlyphNumber(value - 1);
  } else if (value > 0 && value < int64_t(SbcGlyphs.size())) {
    number = FullWidthGlyphNumber(value - 1);
  }
  ReplaceGlyphDigits(text, start, p, number);
}

// Returns false for a missing or unreadable graphic, but goes through LeaveOut for a record of
// type 0. Types 1 and 4 are expanded first and then handled like their stored counterparts 3 and
// 5. A table goes into table and section, leaving graphic untouched.
bool TQuillUpgrader::ReadGraphic(TOldGraphic& graphic, TByteList& table, TSectionItem& section) {
  const auto* reference = section.Record<TPictureSection>();
  TOldGraphicRecord record;
  TByteList bytes;
  if (!reference || !GraphicIndex || !GraphicContent ||
      !ReadOldGraphicRecord(*GraphicIndex, reference->PictureNo, false, record))
    return false;
  if (record.Type == 0) return LeaveOut();  // the record holds no graphic
  if (!ReadOldRange(*GraphicContent, record.Offset, record.Length, bytes)) return false;
  if (record.Type == 1 || record.Type == 4) {
    TByteList expanded;
    ExpandLzw(bytes, expanded);
    // An expansion that yields nothing counts as a failure, not as an empty picture.
    if (expanded.empty()) return false;
    bytes = std::move(expanded);
  }
  switch (record.Type) {
    case 1:
    case 3: return LoadOldPicture(std::move(bytes), 1, graphic);
    case 2: return LoadOldPicture(std::move(bytes), 2, graphic);
    case 4:
    case 5:
      TakeOldTable(std::move(bytes), table, section);
      return true;
    default: return false;
  }
}

// The record is read in file order, then the strings, then the text; index and titles may already
// be partly filled when a later step returns false.
bool TQuillUpgrader::ReadArticle(int32_t i, TArticleIndex& index, TContentSections& content, TTitleSections& titles) {
  if (!MainIndex || !Summaries || !MainContent || i < 0 || i >= MainIndex->GetRecordCount() ||
      !MainIndex->SeekRecord(i))
    return false;
  uint16_t issue = 0, number = 0, total = 0, year = 0, column = 0, page = 0;
  uint32_t summary = 0, offset = 0, length = 0;
  if (!MainIndex->ReadU16(issue) || !MainIndex->ReadU16(number) || !MainIndex->ReadU16(total) ||
      !MainIndex->ReadU16(year) || !MainIndex->ReadU16(column) || !MainIndex->ReadU16(page) ||
      !MainIndex->ReadU32(summary) || !MainIndex->ReadU32(offset) || !MainIndex->ReadU32(length))
    return false;
  index.QiHao = issue;
  index.TiaoHao = number;
  index.ZQiHao = total;
  // The month takes only the low byte of the issue, while QiHao keeps the full number.
  index.RiQi = PackDate(year, issue & 0xFF, 0);
  int32_t at = 0;
  if (const auto found = ColumnIds.find(column); found != ColumnIds.end()) InsertSortedUnique(index.LanMu, found->second, at);
  InsertSortedUnique(index.BanHao, page, at);
  // Guards the row lookup in MagazineDisks just below.
  if (Edition < 1 || Edition > 4) return false;
  const TMagazineDisk& disk = MagazineDisks[Edition - 1];
  if (year == 0) return false;  // no edition's: a damaged record
  // MAIN.IDX lies beside the disk folders, not inside one, so its records are filtered by year:
  // with disk 2, an article of 1990 is left out and its offset is never looked up in
  // DISK2/MAIN.CNT.
  if (year < disk.FirstYear || year > disk.LastYear) return LeaveOut();

  if (!Summaries->SetPosition(summary)) return false;
  std::array<std::string, 4> strings;
  // The strings have no offsets of their own, so each must be read in full to reach the next; one
  // failure ends the article.
  for (std::string& s : strings) {
    uint16_t size = 0;
    TByteList bytes;
    if (!Summaries->ReadU16(size)) return false;
    bytes.resize(size);
    if (size > 0 && !Summaries->ReadBuffer(bytes.data(), size)) return false;
    const std::vector<uint8_t> plain = XorScramble(bytes);
    s = ConvertOldText(std::string(plain.begin(), plain.end()));
  }
  for (int t = 0; t < 3; ++t) AddParagraphSection(strings[size_t(t)], titles[size_t(t)]);
  AddKeywords(gyZuoZhe, strings[3], index.ZuoZhe);

  TByteList stored;
  // Bit 31 is a flag and must be masked off: 0x80000200 means 512 bytes stored plain.
  if (!ReadOldRange(*MainContent, offset, length & ~kPlainText, stored)) return false;
  if (!(length & kPlainText)) {
    stored = XorScramble(stored);
    // A scrambled text must begin with code 14 once unscrambled, which catches a wrong offset or
    // damaged bytes. A plain text is taken without this test.
    if (stored.empty() || stored[0] != kTextMarkQuill) return false;
  }
  const std::string text(stored.begin(), stored.end());
  TSectionList& list = content[0];
  // Skips the opening mark. An empty plain text never enters the loop and gives an article with
  // titles but no content.
  size_t pos = 1;
  while (pos < text.size() && uint8_t(text[pos]) != kTextMarkQuill) {
    const auto code = uint8_t(text[pos]);
    ++pos;
    if (code == kTableQuill) {
      ReadOneColumnTable(text, pos, list);
      continue;
    }
    // Bytes outside a run, a reference or a table are skipped one at a time.
    if (code != 15 && code != 16 && !IsQuillReferenceCode(code)) continue;
    int stop = -1;
    // The run is closed by the same code that opened it; stop is negative when the text ends
    // first, and then there is no closing code to step over.
    const std::string run = ConvertOldText(ReadRun(text, pos, text.size(), {code}, &stop));
    if (stop >= 0) ++pos;
    if (IsQuillReferenceCode(code)) {
      const int32_t n = run.empty() ? -1 : RadixToInt(run, 0, ' ', 10);
      // Record numbers start at 0, so with 10 pictures 0 to 9 are accepted. A reference out of
      // range is dropped and the article goes on.
      if (n >= 0 && n < GetItemCount(asPicture)) AppendReferenceItem(list, n);
    } else if (AppendParagraphItem(list, code == 15 ? skSubtitle : skParagraph, code == 15 ? 2 : 3, run)) {
      // Counts bytes of the converted run, not characters, and only for runs that
      // AppendParagraphItem accepted.
      index.ZiShu += int32_t(run.size());
    }
  }
  return true;
}

// One column, a row per non-empty line; the lines do not count as words, and a table without
// lines is still a section.
void TQuillUpgrader::ReadOneColumnTable(const std::string& text, size_t& pos, TSectionList& list) {
  auto table = std::make_unique<TTextTableSection>();
  table->ColumnCount = 1;
  table->Columns.resize(1);
  TTableColumInfo& column = table->Columns[0];
  for (;;) {
    int stop = -1;
    // Trimming comes after the conversion, so a line of nothing but blanks becomes empty and adds
    // no row.
    const std::string line = TrimTrailingBlanks(ConvertOldText(ReadRun(text, pos, text.size(), {kLineEndQuill, kTableQuill}, &stop)));
    if (stop >= 0) ++pos;
    if (!line.empty()) {
      TTableCellInfo cell;
      AddParagraphSection(line, cell.Paragraphs);
      column.Width = std::max(column.Width, cell.Paragraphs.front().Width);
      column.Cells.push_back(std::move(cell));
    }
    // Code 19 or the end of the text ends the table; the line read just before it has already been
    // added.
    if (stop != kLineEndQuill) break;
  }
  // The counts are taken once all rows are in, and before the table is moved into the item.
  column.CellCount = int32_t(column.Cells.size());
  table->RowCount = column.CellCount;
  TSectionItem item;
  item.Kind = skTextTable;
  item.Section = std::move(table);
  list.push_back(std::move(item));
}
