/*
 * Reads an edition kept in paired index and content files and fills the records that
 * TDataUpgrader::ConvertArticle writes out. OpenSource loads the glyph tables and opens both
 * pairs; ReadArticle then decodes one MAIN.IDX record with its text, and ReadGraphic fetches the
 * DATA.IDX record that a picture reference in the text names. The four record streams are shared
 * state and may be null, so the readers and GetItemCount test them first. Text goes through
 * ConvertOldText, which comes back to MapControlCode for its control bytes.
 */
#include "production/Cobalt2000.h"

#include "production/ConvertRuns.h"
#include "production/DataMakerInternal.h"
#include "production/LzwExpander.h"

#include "platform/GbkText.h"

using platform::Gbk;

namespace {

constexpr int kFoldBase2000 = 60;
constexpr uint32_t kCompressedText = 0x80000000u;

}  // namespace

bool ReadOldGraphicRecord(TStream& stream, int32_t n, bool isSigned, TOldGraphicRecord& record) {
  uint8_t type = 0;
  uint32_t offset = 0, length = 0;
  // The range test comes before the seek, and record is filled after the last read, so a failure
  // leaves the caller's record as it was.
  if (n < 0 || n >= stream.GetRecordCount() || !stream.SeekRecord(n) || !stream.ReadU8(type) ||
      !stream.ReadU32(offset) || !stream.ReadU32(length))
    return false;
  record.Type = type;
  // The same 32 bits are taken either way: FFFFFFFF becomes -1 when signed, which ReadOldRange
  // refuses, and 4294967295 when unsigned.
  record.Offset = isSigned ? int64_t(int32_t(offset)) : int64_t(offset);
  record.Length = isSigned ? int64_t(int32_t(length)) : int64_t(length);
  return true;
}

const TUpgraderClass TCobalt2000::Class{"TCobalt2000", &CreateUpgrader<TCobalt2000>, &TCobalt2000::CheckSource};

bool TCobalt2000::CheckSource(uint16_t, const std::string& folder) {
  // FONT.DAT is not demanded here because OpenSource can do without it.
  return SourceFilesExist(folder, {"RIQI.IDX", "MAIN.IDX", "MAIN.CNT", "DATA.IDX", "DATA.CNT"}, {});
}

void TCobalt2000::OpenSource() {
  Maker->SetPrefixMark('T', Gbk("特刊"));
  Maker->SetPrefixMark('J', Gbk("纪念刊"));
  TBufferStream font;
  // Without FONT.DAT the glyph lists stay empty, and ConvertGlyphRef then turns glyph references
  // into blanks.
  if (font.LoadFromFile(OldFilePath(SourceFolder, "FONT.DAT"), btNone)) LoadGlyphTables(font);
  MainIndex = OpenOldRecordFile("MAIN.IDX", TOldArticleRecord::kSize);
  if (MainIndex) MainContent = OpenOldRecordFile("MAIN.CNT", 1);
  DataIndex = OpenOldRecordFile("DATA.IDX", TOldGraphicRecord::kSize);
  if (DataIndex) DataContent = OpenOldRecordFile("DATA.CNT", 1);
}

uint8_t TCobalt2000::MapControlCode(uint8_t old) const {
  switch (old) {
    case 1: return TDataMaker::GetTagKind(71);
    case 2: return TDataMaker::GetTagKind(72);
    case 3:
    case 4: return TDataMaker::GetTagKind(65);
    case 5: return TDataMaker::GetTagKind(68);
    case 6: return TDataMaker::GetTagKind(70);
    // Codes 22 to 27 fall on the consecutive tag rows 74 to 79, so 24 gives row 76. A code without
    // a rule is returned unchanged.
    default: return old >= 22 && old <= 27 ? TDataMaker::GetTagKind(74 + old - 22) : old;
  }
}

int32_t TCobalt2000::GetItemCount(int kind) {
  if (kind == asArticle) return MainIndex ? int32_t(MainIndex->GetRecordCount()) : 0;
  if (kind == asPicture) return DataIndex ? int32_t(DataIndex->GetRecordCount()) : 0;
  return 0;
}

bool TCobalt2000::ReadGraphic(TOldGraphic& graphic, TByteList& table, TSectionItem& section) {
  const auto* reference = section.Record<TPictureSection>();
  TOldGraphicRecord record;
  TByteList bytes;
  if (!reference || !DataIndex || !DataContent ||
      !ReadOldGraphicRecord(*DataIndex, reference->PictureNo, true, record) ||
      !ReadOldRange(*DataContent, record.Offset, record.Length, bytes))
    return false;
  // Types 1 and 2 are the packed forms of 4 and 5. Expanding them here lets both forms share the
  // cases below.
  if (record.Type == 1 || record.Type == 2) {
    TByteList expanded;
    ExpandLzw(bytes, expanded);
    if (expanded.empty()) return false;
    bytes = std::move(expanded);
  }
  switch (record.Type) {
    case 1:
    case 4:
      TakeOldTable(std::move(bytes), table, section);
      return true;
    case 2:
    case 5: return LoadOldPicture(std::move(bytes), 1, graphic);
    case 3: return LoadOldPicture(std::move(bytes), 2, graphic);
    default: return false;
  }
}

bool TCobalt2000::ReadArticle(int32_t i, TArticleIndex& index, TContentSections& content, TTitleSections& titles) {
  TOldArticleRecord record;
  if (!MainIndex || !ReadOldArticleRecord(*MainIndex, i, record)) return false;
  // A record of another year leaves through LeaveOut rather than a plain false, since
  // ConvertArticle counts a failed article as lost unless LeftOut is set.
  if (record.Year != Edition) return LeaveOut();
  // The index fields are inverted back whether or not the article's text is compressed, and before
  // ConvertOldText maps their control bytes.
  const auto field = [&](TOldArticleField f) { return ConvertOldText(InvertField(record.Fields[f])); };
  index.QiHao = record.Issue;
  // Number 63 gives 条号 3 and sets the fold flag on the page below; number 72 gives 12 and leaves
  // the page plain.
  index.TiaoHao = uint16_t(record.Number % kFoldBase2000);
  index.RiQi = PackDate(record.Year, record.Month, record.Day);
  if (record.Page != 0) {
    uint32_t page = record.Page;
    if (record.Number >= kFoldBase2000 && record.Number < kFoldBase2000 + 10) page = SetBitField(page, 1, kPageFoldBits);
    int32_t at = 0;
    InsertSortedUnique(index.BanHao, int32_t(page), at);
  }
  index.FenLei = field(ofCategory);
  for (int t = 0; t < 3; ++t) AddParagraphSection(field(TOldArticleField(t)), titles[size_t(t)]);
  AddKeywords(gyZuoZhe, field(ofAuthors), index.ZuoZhe);
  AddKeywords(gyLanMu, field(ofColumns), index.LanMu);
  AddKeywords(gyGuanJC, field(ofKeywords), index.GuanJC);
  AddKeywords(gyZhuanTi, field(ofTopics), index.ZhuanTi);

  TByteList stored, decoded;
  const bool compressed = (record.Length & kCompressedText) != 0;
  // Bit 31 has to be masked off before the range check, or a compressed text would seem to be over
  // 2 GB long and be refused.
  if (!MainContent || !ReadOldRange(*MainContent, record.Offset, record.Length & ~kCompressedText, stored))
    return false;
  if (compressed) {
    ExpandLzw(stored, decoded);
  } else {
    InvertBytes(stored, decoded);
  }
  const std::string text(decoded.begin(), decoded.end());
  // The decoded text must open with byte 12; this also catches an expansion that produced nothing.
  if (text.empty() || uint8_t(text[0]) != 12) return false;

  const int32_t graphics = GetItemCount(asPicture);
  const TOldTextSyntax syntax{
      [this](const std::string& run) { return ConvertOldText(run); },
      [](uint8_t code) { return code == 19 || code == 20 || code == 30 || code == 31; },
      [graphics](const std::string& run) {
        const std::string digits = InnerCharacters(run);
        // Numbers in this store start at 0 and are used as they stand: with 5 graphics, 0 to 4 are
        // kept, and 5 or an empty run gives -1.
        const int32_t number = digits.empty() ? -1 : RadixToInt(digits, 0, ' ', 10);
        return number >= 0 && number < graphics ? number : -1;
      }};
  ParseOldArticleText(text, syntax, content[0], index.ZiShu);
  return true;
}
