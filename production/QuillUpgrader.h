#pragma once
// The converter of the magazine's old disks: one disk (DISK1 .. DISK4) per span of years. The
// magazine numbers issues instead of dates, so a date's month carries the issue number and the new
// group's date tree shows issues.

#include "production/ConvertBase.h"

#include <map>

// MAIN.IDX record, 24 bytes:
//
//   offset  size  field
//   0       2     u16 issue number           期号, and the month of 日期 (its low byte)
//   2       2     u16 article number         条号
//   4       2     u16 total issue number     总期号
//   6       2     u16 year                   日期 (day 0)
//   8       2     u16 column value number    栏目
//   10      2     u16 page number            版号
//   12      4     u32 position of the article's strings in GAIYAO.CNT
//   16      4     u32 offset of the text in DISKn/MAIN.CNT
//   20      4     u32 length of the text; bit 31 set: stored plain, clear: scrambled
//
// GAIYAO.CNT string: u16 length, then the bytes scrambled with the length's key (its low byte, 0xFF
// for 0); four follow one another: 引题, 标题, 副题, 作者 (blank-separated).
// CHATU.IDX record, 9 bytes: u8 type, u32 offset and length in CHATU.CNT: 1 LZW bitmap, 2 JPEG,
// 3 bitmap, 4 LZW stored table, 5 stored table.
// The value lists LANMU.SI, QIHAO.SI, YEHAO.SI hold records of u32 value, u32 n, n u32 numbers.
class TQuillUpgrader : public TDataUpgrader {
public:
  TQuillUpgrader(uint16_t disk, TKindSet kinds, const TGroupProperties* properties,
                 const std::string& source, const std::string& target,
                 const TMakerSettings& writer)
      : TDataUpgrader(disk, kinds, properties, source, target, writer) {}
  static bool CheckSource(uint16_t disk, const std::string& folder);
  static const TUpgraderClass Class;

  int32_t GetItemCount(int kind) override;

protected:
  void OpenSource() override;
  uint8_t MapControlCode(uint8_t old) const override;
  bool ReadGraphic(TOldGraphic& graphic, TByteList& table, TSectionItem& section) override;
  bool ReadArticle(int32_t i, TArticleIndex& index, TContentSections& content, TTitleSections& titles) override;
  // Numbers start at 1; a reference closed by old byte 27 names a half-width glyph, any other a
  // full-width one (or a half-width one when its number fits no half-width glyph).
  void ConvertGlyphRef(std::string& text, size_t& p) override;

private:
  std::string DiskFolder() const;
  // The records of a value list: their values in file order.
  std::vector<uint32_t> ReadValueList(const std::string& name) const;
  void ReadOneColumnTable(const std::string& text, size_t& pos, TSectionList& list);

  std::unique_ptr<TRecordStream> MainIndex, Summaries, MainContent, GraphicIndex, GraphicContent;
  std::map<uint32_t, int32_t> ColumnIds;  // LANMU.SI value -> value id
};
