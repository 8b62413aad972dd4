#pragma once
// The pieces of tagged source text that do not depend on a data group: the writer's own copy of
// the 82 tags with their line in the tag configuration, the conversion of marked-up text into
// tagged text, and the index of self-made characters that runs on from one run to the next.
//
// Tagged text is GBK. A field or a block is wrapped in its tag's open and close tags; an inline
// mark of marked-up text becomes the open tag of its row, its content, and the close tag.

#include "foundation/StructureTables.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using TRevertTags = std::array<TMarkItemInfo, TagCount>;

// The built-in tags.
TRevertTags DefaultRevertTags();

// A tag's line in the tag configuration: "1," code in two hexadecimal digits (a blank written as
// "0") "," open tag "," close tag "," fourth string "," fifth string.
std::string TagIniValue(const TMarkItemInfo& tag);

// Reads a line of that form into the tag. The first item is skipped; a non-empty second item is
// the code in hexadecimal; the open tag, the close tag and the fourth string follow, an empty item
// leaving the tag's string as it was; whatever follows the fourth comma is the fifth string. A
// line with fewer items changes only the strings it reaches.
void ParseTagIniValue(std::string_view value, TMarkItemInfo& tag);

// The section of the tag configuration for a tag class (0 标引项目, 1 标注项目, 2 标示项目).
const std::string& TagSectionName(uint8_t tagClass);

// What the conversion of marked-up text asks of the data group it comes from.
struct TRevertTextHooks {
  // The index name of self-made character n of the group (empty for none).
  std::function<std::string(int32_t n)> GlyphName;
  // What follows a link's target tag for entry n of the group's link list (empty for none).
  std::function<std::string(int32_t n)> LinkTarget;
};

// Marked-up text as tagged text: characters are copied, every inline mark becomes its row's open
// tag, its content and its close tag, nested as the marks nest. A self-made character gives its
// index name, a link its visible text followed by the fourth string of 文章连接 and its target, a
// fraction its two parts separated by the fourth string of 分式分数. Bold text and small text are
// closed where the mark around them ends, so that the tags always nest. Control bytes that open
// no mark are dropped.
std::string RevertMarkup(std::string_view text, const TRevertTags& tags, const TRevertTextHooks& hooks);

// The index of self-made characters: half-width ones (16-byte bitmaps) named "DBC" + k and
// full-width ones (32-byte bitmaps) named "SBC" + k, as the index file lists them, all half-width
// names first. A run reads the index that an earlier run left, so that a character keeps its name.
class TGlyphIndex {
 public:
  // Reads the index file (one name per line) and the bitmap file beside it (same name, extension
  // ".DAT": u16 half-width count, u16 full-width count, 16-byte bitmaps, 32-byte bitmaps). False,
  // with the index empty, when either is missing or they do not agree.
  bool Load(const std::string& indexFile);
  // Writes both files, each replaced whole. False when either could not be written.
  bool Save(const std::string& indexFile) const;
  void Clear();
  bool Empty() const { return Names.empty(); }

  // The name of the bitmap, added when the index does not hold it yet.
  std::string NameOfHalfWidth(std::span<const uint8_t> bitmap);
  std::string NameOfFullWidth(std::span<const uint8_t> bitmap);

  // The ".DAT" file that goes with an index file.
  static std::string BitmapFileName(const std::string& indexFile);

  std::vector<std::string> Names;
  std::vector<std::string> Half, Full;  // bitmaps as bytes

 private:
  std::unordered_map<std::string, size_t> halfIndex_, fullIndex_;
};
