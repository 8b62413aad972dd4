#pragma once
// The converter of the first newspaper's 2001 edition and the second newspaper's editions 1997 to
// 2001: two folders per year (IDXyyyy, DATyyyy), index texts in content blocks, numbered column
// and topic values, and a numbered store of pictures and tables in content blocks.

#include "production/Cobalt2000.h"

// MAIN.IDX record, 26 bytes:
//
//   offset  size  field
//   0       2     u16 issue number         期号
//   2       2     u16 total issue number   总期号
//   4       2     u16 article number       条号
//   6       2     u16 year, 8: u8 month, 9: u8 day   日期
//   10      8     i32 offset, i32 size of the article's index block in INDEX.CNT
//   18      8     i32 offset, i32 size of the article's text block in MAIN.CNT
struct TOldIndexRecord {
  static constexpr int kSize = 26;
  uint16_t Issue = 0, TotalIssue = 0, Number = 0, Year = 0;
  uint8_t Month = 0, Day = 0;
  int32_t IndexOffset = 0, IndexSize = 0, TextOffset = 0, TextSize = 0;
};
bool ReadOldIndexRecord(TStream& stream, int32_t i, TOldIndexRecord& record);
// A packed page value of an old index block: the letter Z (26) in bits 24-31 means a centre-fold
// page, which the new value carries as the fold flag without a letter.
int32_t OldPageValue(int32_t stored);

class TCobalt2001 : public TDataUpgrader {
public:
  TCobalt2001(uint16_t edition, TKindSet kinds, const TGroupProperties* properties,
              const std::string& source, const std::string& target,
              const TMakerSettings& writer)
      : TDataUpgrader(edition, kinds, properties, source, target, writer) {}
  static bool CheckSource(uint16_t edition, const std::string& folder);
  static const TUpgraderClass Class;

  int32_t GetItemCount(int kind) override;

protected:
  // INDEX.CNT begins with a block of the glyph tables, then u32 n and n strings (column names),
  // u32 m and m strings (topic names); one block of index texts per article follows:
  //   strings 引题, 标题, 副题, 作者 (blank-separated), 分类, 关键词 (blank-separated);
  //   integer lists 版号 (packed pages), linked articles, 栏目 and 专题 (value numbers).
  void OpenSource() override;
  uint8_t MapControlCode(uint8_t old) const override;
  // TUBIAO.IDX record: u8 type, i32 offset and i32 size of a content block in TUBIAO.CNT; types
  // 1 and 2 stored tables, 3 a bitmap, 4 a JPEG.
  bool ReadGraphic(TOldGraphic& graphic, TByteList& table, TSectionItem& section) override;
  bool ReadArticle(int32_t i, TArticleIndex& index, TContentSections& content, TTitleSections& titles) override;

  // "IDX2001/" or "DAT2001/" for the edition.
  std::string YearFolder(const char* kind) const;
  void OpenGraphicStore();
  // A reference run: its decimal number - 1 (the old numbers start at 1); -1 outside the store.
  int32_t ReferenceNumber(const std::string& run);

  std::unique_ptr<TRecordStream> MainIndex, MainContent, IndexContent, GraphicIndex, GraphicContent;
};
