#pragma once
// Data groups of the 2003 format built byte by byte from the layout of the format (nothing
// writes it): a golden group of articles, pictures, a table among them, page images, value lists,
// trees and a dictionary.

#include "ListGroupFixture.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace fixtures {

// A 2003 paragraph: i32 width, i32 height, string text.
TBytes Paragraph2003(int32_t width, int32_t height, const std::string& text);
// i32 count, then the paragraphs.
TBytes Paragraphs2003(const std::vector<TBytes>& paragraphs);
// Value-list record: u16 text length, i32 value key, the text, then the articles, the pictures
// and the page images that have the value.
TBytes ValueRecord2003(int32_t key, const std::string& text, const std::vector<int32_t>& articles,
                       const std::vector<int32_t>& pictures, const std::vector<int32_t>& pages);
// Tree record: u8 node kind, u8 level, u16 caption length, the caption, the three lists.
TBytes TreeRecord2003(uint8_t kind, uint8_t level, const std::string& caption,
                      const std::vector<int32_t>& articles, const std::vector<int32_t>& pictures,
                      const std::vector<int32_t>& pages);

// The files of one 2003 group under construction: MAIN.IDX and MAIN.CNT (36-byte records),
// PICT.IDX and PICT.CNT (29, pictures and tables), FORMAT.IDX (42) with FMT001.CNT and on,
// LIST.CNT (glyphs and value-list blocks) and TREE.IDX (tree blocks).
class TGroup2003Builder {
 public:
  explicit TGroup2003Builder(int32_t groupId, uint16_t year = 2003);

  const THeaderFields& Header() const { return header_; }
  // Kinds 0 (articles), 1 (pictures and tables) and 4 (page images).
  TGroupFile& Volume(int kind, int volume) { return items_.Volume(kind, volume); }
  void AddRecord(int kind, const TBytes& record) { items_.AddRecord(kind, record); }
  void AddIndexTrailer(int kind, std::string bytes) { items_.AddIndexTrailer(kind, std::move(bytes)); }
  void AddFile(const std::string& name, std::string bytes) { extra_[name] = std::move(bytes); }

  // LIST.CNT: u16 half-width count, u16 full-width count, the bitmaps, then prefixed blocks.
  std::vector<std::string> HalfGlyphs;
  std::vector<std::string> FullGlyphs;
  std::vector<std::pair<std::string, TBlockForm>> ListBlocks;
  // TREE.IDX: prefixed blocks; no file when there are none.
  std::vector<std::pair<std::string, TBlockForm>> TreeBlocks;

  void WriteTo(const TScratchFolder& folder) const;
  std::map<std::string, std::string> Files() const;

 private:
  THeaderFields header_;
  TItemFiles items_;
  std::map<std::string, std::string> extra_;
};

inline constexpr int32_t kGolden2003GroupId = 0x20030001;
// A 版号 value of the 2003 format names its page in its top byte.
constexpr int32_t PageNumberValue(int page, int number) { return page << 24 | number; }

// The golden group: four articles (their section counts and property blocks; the first with a
// content of every kind of section item, the body announcing more than it holds; the last without
// property block) and five trailing bytes in MAIN.IDX; four pictures (a stored table, a bitmap, a
// JPEG picture, a PDF file); two page images (one listing its articles and keeping a page file of
// two blocks, one listing none); value lists of the seven items, trees of 日期 and 分类, one
// self-made character, and MAIN.DIC. tests/dataaccess states what every field holds.
TGroup2003Builder GoldenGroup2003();

}  // namespace fixtures
