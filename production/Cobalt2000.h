#pragma once
// The converter of the first newspaper's 1999 and 2000 editions: the 1858-byte article index and
// the text syntax of 1997-1998 (Cobalt1998.h), with inline marks and self-made characters, texts
// inverted or LZW-compressed, and a numbered store of pictures and tables.

#include "production/Cobalt1998.h"

// DATA.IDX record, 9 bytes: u8 type, i32 offset and i32 length in DATA.CNT.
//
//   type  bytes                          result
//   1     LZW-compressed stored table    table
//   2     LZW-compressed bitmap          picture
//   3     JPEG                           picture
//   4     stored table                   table
//   5     bitmap                         picture
//
// MAIN.IDX as in 1997-1998, except: the year must be the edition's; 条号 = number mod 60, and 60
// to 69 mark a centre-fold article; bit 31 of the length set: the text is LZW-compressed (length in
// the low 31 bits), clear: inverted. Old FONT.DAT holds the glyph tables.
class TCobalt2000 : public TDataUpgrader {
public:
  TCobalt2000(uint16_t edition, TKindSet kinds, const TGroupProperties* properties,
              const std::string& source, const std::string& target,
              const TMakerSettings& writer)
      : TDataUpgrader(edition, kinds, properties, source, target, writer) {}
  static bool CheckSource(uint16_t edition, const std::string& folder);
  static const TUpgraderClass Class;

  int32_t GetItemCount(int kind) override;

protected:
  void OpenSource() override;
  uint8_t MapControlCode(uint8_t old) const override;
  bool ReadGraphic(TOldGraphic& graphic, TByteList& table, TSectionItem& section) override;
  bool ReadArticle(int32_t i, TArticleIndex& index, TContentSections& content, TTitleSections& titles) override;

private:
  std::unique_ptr<TRecordStream> MainIndex, MainContent, DataIndex, DataContent;
};

// A record of a numbered picture store (DATA.IDX, TUBIAO.IDX, CHATU.IDX): u8 type, 32-bit offset
// and length (or block size) in its content file.
struct TOldGraphicRecord {
  static constexpr int kSize = 9;
  uint8_t Type = 0;
  int64_t Offset = 0;
  int64_t Length = 0;
};
// Record n of the store; false when n is outside it or the record cannot be read. Offsets and
// lengths are read unsigned or signed as the store keeps them.
bool ReadOldGraphicRecord(TStream& stream, int32_t n, bool isSigned, TOldGraphicRecord& record);
