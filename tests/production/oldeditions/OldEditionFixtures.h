#pragma once
// Byte-level builders for the old editions' files, written from their layouts alone: LZW streams
// (an encoder and code-by-code streams), inverted texts and fields, small pictures, stored tables,
// glyph tables, and files in nested folders.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace oldfix {

// Codes of an LZW stream, most significant bit first, each of the width given.
class TCodeStream {
 public:
  TCodeStream& Code(uint16_t code, int width);
  // The codes packed, the last byte filled with zero bits.
  std::string Bytes() const;

 private:
  std::vector<bool> bits_;
};

// An LZW stream of the data: codes start 9 bits wide, a 257 is sent before the first code that
// needs one bit more, a 258 resets the table before it would grow beyond its 35,023 entries (or
// every resetEvery strings when that is given), and 256 ends it.
std::string EncodeLzw(std::string_view data, int resetEvery = 0);

// Every byte inverted.
std::string Inverted(std::string_view bytes);
// A fixed field of `size` bytes: the text inverted, then 0xFF bytes (none when the text fills it).
std::string InvertedField(std::string_view text, size_t size);

// A small picture file: a bitmap (1-bit when mono, else 24-bit) or a JPEG (grey or colour).
std::string Bitmap(int width, int height, bool mono);
std::string Jpeg(int width, int height, bool grey);

// A stored table of one row (form 1, the table's size in its head).
std::string StoredTable(const std::vector<std::string>& cells, double width, double height);

// Self-made characters: distinct bitmaps by number.
std::array<uint8_t, 16> HalfGlyph(int k);
std::array<uint8_t, 32> FullGlyph(int k);
// Glyph tables: u16 half-width count, u16 full-width count, then the bitmaps of HalfGlyph(0..)
// and FullGlyph(0..).
std::string GlyphTables(int half, int full);

// Little-endian fields.
std::string U16(uint16_t v);
std::string U32(uint32_t v);
std::string Str(std::string_view text);  // i32 length + bytes
std::string IntList(const std::vector<int32_t>& values);
// A zlib stream of the bytes (old list files, content blocks).
std::string Zlib(std::string_view bytes);

// Writes folder + relative (a UTF-8 path with "/"), creating the folders on the way.
void WriteFile(const std::string& folder, const std::string& relative, std::string_view bytes);
void MakeFolder(const std::string& folder, const std::string& relative);

}  // namespace oldfix
