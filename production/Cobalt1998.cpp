/*
 * Converts an old newspaper edition from an index file, a content file and loose graphic files in
 * day folders. OpenSource has to run first: it opens the two record files and lists the graphics
 * in PictureFiles, whose positions then serve as graphic numbers. ReadArticle resolves the names
 * in a text to these numbers, and ReadGraphic turns a number back into a name and a path. An
 * article's text is read as a byte range, inverted and split into sections by ParseOldArticleText,
 * which takes the details of the syntax as callbacks.
 */
#include "production/Cobalt1998.h"

#include "production/ConvertRuns.h"
#include "production/DataMakerInternal.h"
#include "production/LzwExpander.h"

#include "foundation/Tools.h"
#include "platform/GbkText.h"

#include <QDir>

using platform::Gbk;

namespace {

// Indexed by TOldArticleField. The last field ends at 1602 + 256 = 1858, the record size, so a
// change here must keep offsets, sizes and kSize in step.
constexpr int kFieldOffsets[8] = {18, 274, 530, 786, 1042, 1298, 1346, 1602};
constexpr int kFieldSizes[8] = {256, 256, 256, 256, 256, 48, 256, 256};
constexpr int kFoldBase1998 = 90;

// Text bytes of the 1997-1998 articles.
constexpr uint8_t kTextMark1998 = 12, kParagraph1998 = 14, kTable1998 = 18;
constexpr uint8_t kCellEnd1998 = 13, kRowEnd1998 = 10;

// Blanks from the width-two padding become zeros: 1998 and 3 give "9803".
std::string MonthFolder(int year, int month) {
  return FormatReplace("%2d%2d", {int64_t(year % 100), int64_t(month)}, ' ', '0');
}

// Put together byte by byte, so alignment and the host's byte order do not matter: 0xCE 0x07 gives
// 1998.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

// Steps by whole characters, so a double-byte delimiter is dropped entire: "(AB)" gives "AB". A
// text of two characters or fewer gives an empty result.
std::string InnerCharacters(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); i += GbkCharLength(text, i)) starts.push_back(i);
  if (starts.size() < 2) return {};
  return text.substr(starts[1], starts.back() - starts[1]);
}

void ParseOldArticleText(const std::string& text, const TOldTextSyntax& syntax, TSectionList& list,
                         int32_t& words) {
  // Starts behind the leading mark, which the caller has checked; the same byte met again ends the
  // article.
  size_t pos = 1;
  while (pos < text.size() && uint8_t(text[pos]) != kTextMark1998) {
    const auto code = uint8_t(text[pos]);
    ++pos;
    if (code == kTable1998) {
      TTextTableBuilder table;
      // One cell per pass. Whatever ends a cell other than 13 also closes its row, so A 13 B 18
      // makes one row of two cells. The table code or the end of the text, where stop stays -1,
      // finishes the table after its last cell is added.
      for (;;) {
        int stop = -1;
        const std::string cell = syntax.Convert(ReadRun(text, pos, text.size(), {kRowEnd1998, kCellEnd1998, kTable1998}, &stop));
        if (stop >= 0) ++pos;
        words += int32_t(table.AddCell(cell, stop != kCellEnd1998));
        if (stop == kTable1998 || stop < 0) break;
      }
      table.AppendTo(list);
      continue;
    }
    const bool reference = syntax.IsReference(code);
    // A byte that opens nothing is skipped alone, and reading goes on at the very next byte.
    if (!reference && (code < kParagraph1998 || code > 17)) continue;
    int stop = -1;
    const std::string run = syntax.Convert(ReadRun(text, pos, text.size(), {code}, &stop));
    if (stop >= 0) ++pos;
    // A reference that resolves to no graphic is dropped without a section. For sub-titles, 15, 16
    // and 17 less 13 give levels 2, 3 and 4; a paragraph has the fixed value 3. Words grow only
    // when the paragraph was appended.
    if (reference) {
      const int32_t number = run.empty() ? -1 : syntax.Resolve(run);
      if (number >= 0) AppendReferenceItem(list, number);
    } else if (AppendParagraphItem(list, code == kParagraph1998 ? skParagraph : skSubtitle,
                                   uint8_t(code == kParagraph1998 ? 3 : code - 13), run)) {
      words += int32_t(run.size());
    }
  }
}

bool ReadOldArticleRecord(TStream& stream, int32_t i, TOldArticleRecord& record) {
  uint8_t bytes[TOldArticleRecord::kSize];
  // The index is checked against the record count before the seek, and record is filled only after
  // the whole read succeeds.
  if (i < 0 || i >= stream.GetRecordCount() || !stream.SeekRecord(i) ||
      !stream.ReadBuffer(bytes, TOldArticleRecord::kSize))
    return false;
  record.Issue = U16(bytes);
  record.Year = U16(bytes + 2);
  record.Month = bytes[4];
  record.Day = bytes[5];
  record.Page = U16(bytes + 6);
  record.Number = U16(bytes + 8);
  record.Offset = U32(bytes + 10);
  record.Length = U32(bytes + 14);
  for (int f = 0; f < 8; ++f)
    record.Fields[size_t(f)].assign(reinterpret_cast<const char*>(bytes + kFieldOffsets[f]), size_t(kFieldSizes[f]));
  return true;
}

std::string InvertField(const std::string& field) {
  std::string text;
  for (char c : field) {
    // 0xFF is the inverted zero terminator, so BE BD FF gives "AB" and whatever follows in the
    // field is ignored.
    if (uint8_t(c) == 0xFF) break;
    text += char(~uint8_t(c));
  }
  return text;
}

std::string DecodeInvertedField(const std::string& field) {
  std::string text = InvertField(field);
  // Filtering must follow the inversion, since it looks at the decoded values. It cannot split a
  // double-byte character, as GBK trail bytes begin at 0x40.
  std::erase_if(text, [](char c) { return uint8_t(c) < 32; });
  return text;
}

bool LoadOldPicture(TByteList bytes, uint8_t formatCode, TOldGraphic& graphic) {
  QImage image;
  if (bytes.empty() || !image.loadFromData(bytes.data(), int(bytes.size()), formatCode == 1 ? "BMP" : "JPG"))
    return false;
  // Reached only after the image has decoded, so a failure leaves graphic unchanged.
  graphic.Image = std::move(image);
  graphic.Bytes = std::move(bytes);
  graphic.FormatCode = formatCode;
  return true;
}

void TakeOldTable(TByteList bytes, TByteList& table, TSectionItem& section) {
  table = std::move(bytes);
  section.Kind = skLineTable;
}

const TUpgraderClass TCobalt1998::Class{"TCobalt1998", &CreateUpgrader<TCobalt1998>, &TCobalt1998::CheckSource};

bool TCobalt1998::CheckSource(uint16_t edition, const std::string& folder) {
  std::vector<std::string> months;
  for (int month = 1; month <= 12; ++month) months.push_back(MonthFolder(edition, month));
  return SourceFilesExist(folder, {"RIQI.IDX", "MAIN.IDX", "MAIN.CNT"}, months);
}

std::string TCobalt1998::PictureFolder(const std::string& name) {
  // The second character is left out of this test because it may be a letter: months 10 to 12 are
  // written A to C. Any other character leaves month empty below.
  if (name.size() < 4 || !IsAsciiDigit(name[0]) || !IsAsciiDigit(name[2]) || !IsAsciiDigit(name[3])) return {};
  const std::string month = name[1] >= '1' && name[1] <= '9' ? std::string("0") + name[1]
                            : name[1] == 'A'                 ? "10"
                            : name[1] == 'B'                 ? "11"
                            : name[1] == 'C'                 ? "12"
                                                             : "";
  if (month.empty()) return {};
  // A name starting "7305" gives "9703/970305/".
  const std::string monthFolder = std::string("9") + name[0] + month;
  return monthFolder + "/" + monthFolder + name.substr(2, 2) + "/";
}

void TCobalt1998::OpenSource() {
  Maker->SetPrefixMark('T', Gbk("特刊"));
  Maker->SetPrefixMark('J', Gbk("纪念刊"));
  MainIndex = OpenOldRecordFile("MAIN.IDX", TOldArticleRecord::kSize);
  if (MainIndex) MainContent = OpenOldRecordFile("MAIN.CNT", 1);
  for (int month = 1; month <= 12; ++month) {
    const std::string monthFolder = MonthFolder(Edition, month);
    if (!SourceFilesExist(SourceFolder, {}, {monthFolder})) continue;
    for (int day = 1; day <= 31; ++day) {
      const std::string folder = monthFolder + "/" + monthFolder + FormatReplace("%2d", {int64_t(day)}, ' ', '0');
      const QDir dir(QString::fromStdString(platform::GbkPathToLocal(OldFilePath(SourceFolder, folder))));
      if (!dir.exists()) continue;
      // Sorted by name within a day, with months and days ascending. Names are upper-cased because
      // ReadArticle looks them up in upper case. Reordering the list later would make graphic
      // numbers already stored in references point to other files.
      for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        PictureFiles.push_back(UpperAsciiBytes(platform::FromQString(name)));
    }
  }
}

int32_t TCobalt1998::GetItemCount(int kind) {
  if (kind == asArticle) return MainIndex ? int32_t(MainIndex->GetRecordCount()) : 0;
  if (kind == asPicture) return int32_t(PictureFiles.size());
  return 0;
}

bool TCobalt1998::ReadGraphic(TOldGraphic& graphic, TByteList& table, TSectionItem& section) {
  const auto* reference = section.Record<TPictureSection>();
  if (!reference || reference->PictureNo < 0 || size_t(reference->PictureNo) >= PictureFiles.size()) return false;
  const std::string& name = PictureFiles[size_t(reference->PictureNo)];
  // PictureFiles holds bare names, so the folder is worked out again from the name's first four
  // characters.
  const std::string folder = PictureFolder(name);
  const size_t dot = name.rfind('.');
  if (folder.empty() || dot == std::string::npos || dot + 1 >= name.size()) return false;
  TByteList bytes = LoadFileBytes(OldFilePath(SourceFolder, folder + name), btNone);
  if (bytes.empty()) return false;
  // The first letter of the extension decides: B is table data passed on as stored, T is an
  // LZW-packed bitmap, and other letters are refused.
  switch (name[dot + 1]) {
    case 'B':
      TakeOldTable(std::move(bytes), table, section);
      return true;
    case 'T': {
      TByteList expanded;
      ExpandLzw(bytes, expanded);
      // Empty output from the expansion is turned down by LoadOldPicture; code 1 selects the
      // bitmap format.
      return LoadOldPicture(std::move(expanded), 1, graphic);
    }
    default:
      return false;
  }
}

bool TCobalt1998::ReadArticle(int32_t i, TArticleIndex& index, TContentSections& content, TTitleSections& titles) {
  TOldArticleRecord record;
  if (!MainIndex || !ReadOldArticleRecord(*MainIndex, i, record)) return false;
  index.QiHao = record.Issue;
  // Numbers above the fold base carry the fold: 95 is stored as article 5, and its page gets the
  // fold bits set to 1 below.
  index.TiaoHao = uint16_t(record.Number % kFoldBase1998);
  index.RiQi = PackDate(record.Year, record.Month, record.Day);
  // Page 0 means that no page is known, so no entry is made.
  if (record.Page != 0) {
    uint32_t page = record.Page;
    if (record.Number > kFoldBase1998) page = SetBitField(page, 1, kPageFoldBits);
    int32_t at = 0;
    InsertSortedUnique(index.BanHao, int32_t(page), at);
  }
  index.FenLei = DecodeInvertedField(record.Fields[ofCategory]);
  // Relies on ofLead, ofTitle and ofSubtitle being fields 0 to 2, in the order of titles.
  for (int t = 0; t < 3; ++t) AddParagraphSection(DecodeInvertedField(record.Fields[size_t(t)]), titles[size_t(t)]);
  AddKeywords(gyZuoZhe, DecodeInvertedField(record.Fields[ofAuthors]), index.ZuoZhe);
  AddKeywords(gyLanMu, DecodeInvertedField(record.Fields[ofColumns]), index.LanMu);
  AddKeywords(gyGuanJC, DecodeInvertedField(record.Fields[ofKeywords]), index.GuanJC);
  AddKeywords(gyZhuanTi, DecodeInvertedField(record.Fields[ofTopics]), index.ZhuanTi);

  TByteList stored, inverted;
  // By this point index and titles are already filled, so a caller must go by the result and not
  // by their contents.
  if (!MainContent || !ReadOldRange(*MainContent, record.Offset, record.Length, stored)) return false;
  InvertBytes(stored, inverted);
  const std::string text(inverted.begin(), inverted.end());
  if (text.empty() || uint8_t(text[0]) != kTextMark1998) return false;

  const TOldTextSyntax syntax{
      [](const std::string& run) { return run; },
      [](uint8_t code) { return code == 19 || code == 20; },
      [this](const std::string& run) {
        const std::string name = InnerCharacters(UpperAsciiBytes(run));
        // The position in the list is the graphic number; if a name occurs twice, the first one is
        // taken.
        const auto found = std::find(PictureFiles.begin(), PictureFiles.end(), name);
        return name.empty() || found == PictureFiles.end() ? -1 : int32_t(found - PictureFiles.begin());
      }};
  ParseOldArticleText(text, syntax, content[0], index.ZiShu);
  return true;
}
