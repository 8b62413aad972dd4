#pragma once
// The full-text dictionary file (DIC), one per content volume of an item kind. The lookup
// (TDataServer, DataServerDictionary.cpp) and the dictionary writer (production/DictionaryBuilder)
// both take the layout and the character codes from here, so that what one writes the other reads.
//
//   offset  size    field
//   0       16      file header
//   16      2       u16 entry count n
//   18      10n     entries: u16 Code, u32 Offset, u32 Length; ascending by Code
//   Offset  Length  the code's posting records, one after another
//
// Posting record: u32 record number, u16 segment count, then per segment u8 field code (the
// group's tag byte of the text field), u8 position high byte, u16 count, count x u16 position low
// words. A segment holds at most 65,535 positions. A position counts from 0 in its field's text;
// a character of a code above 4351 (a GBK character or a full-width self-made character) takes two
// positions, any other one; every paragraph of a field ends with a gap of 10 positions.
//
// Character codes: a single byte is its own code; a GBK character is lead * 256 + trail in the new
// codes (minor version 8 and later) and trail * 256 + lead before; self-made character n is
// 256 + n when half-width, 4352 + n (counted within the full-width set) when full-width; the older
// groups give self-made characters no code. All integers are little-endian.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

struct TDictionaryEntry {
  uint16_t Code = 0;
  uint32_t Offset = 0;
  uint32_t Length = 0;
};
using TDictionaryList = std::vector<TDictionaryEntry>;

namespace dicfile {

inline constexpr int64_t kCountOffset = 16;
inline constexpr int64_t kDirectoryOffset = 18;
inline constexpr size_t kEntrySize = 10;
inline constexpr size_t kPostingHeadSize = 6;   // u32 record, u16 segment count
inline constexpr size_t kSegmentHeadSize = 4;   // u8 field, u8 high byte, u16 count
inline constexpr size_t kMaxSegmentPositions = 0xFFFF;
inline constexpr uint32_t kParagraphGap = 10;

inline constexpr uint16_t kFirstHalfGlyphCode = 256;
inline constexpr uint16_t kFirstFullGlyphCode = 4352;
// A code above this stands for a character two positions wide.
inline constexpr uint16_t kLastNarrowCode = 4351;
// GBK codes start at 0x8100: the writer keeps full-width self-made characters below them.
inline constexpr uint16_t kLastFullGlyphCode = 0x80FF;

// The byte-order rule of double-byte characters.
inline constexpr uint16_t DoubleByteCode(uint8_t lead, uint8_t trail, bool newCodes) {
  return static_cast<uint16_t>(newCodes ? lead << 8 | trail : trail << 8 | lead);
}
// The (lead, trail) bytes of a double-byte code.
inline constexpr std::pair<uint8_t, uint8_t> DoubleByteOfCode(uint16_t code, bool newCodes) {
  const auto high = static_cast<uint8_t>(code >> 8), low = static_cast<uint8_t>(code);
  return newCodes ? std::pair{high, low} : std::pair{low, high};
}

inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
inline uint8_t* PutU16(uint8_t* out, uint16_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
  return out + 2;
}
inline uint8_t* PutU32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
  return out + 4;
}

inline TDictionaryEntry GetEntry(const uint8_t* p) { return {GetU16(p), GetU32(p + 2), GetU32(p + 6)}; }
inline uint8_t* PutEntry(uint8_t* out, const TDictionaryEntry& entry) {
  return PutU32(PutU32(PutU16(out, entry.Code), entry.Offset), entry.Length);
}

// Walks the posting record at position: segment(field, high, lows, count) is called for each of
// its segments in order (lows: count little-endian u16 low words), and position moves past the
// record. False when the record runs past the view; the segments before that were visited.
template <typename Segment>
bool WalkPosting(std::span<const uint8_t> view, size_t& position, uint32_t& record, Segment segment) {
  if (position > view.size() || view.size() - position < kPostingHeadSize) return false;
  record = GetU32(view.data() + position);
  const uint16_t segments = GetU16(view.data() + position + 4);
  size_t p = position + kPostingHeadSize;
  for (uint16_t s = 0; s < segments; ++s) {
    if (view.size() - p < kSegmentHeadSize) return false;
    const uint8_t* head = view.data() + p;
    const uint16_t count = GetU16(head + 2);
    p += kSegmentHeadSize;
    if (view.size() - p < size_t{count} * 2) return false;
    segment(head[0], head[1], view.data() + p, count);
    p += size_t{count} * 2;
  }
  position = p;
  return true;
}

}  // namespace dicfile
