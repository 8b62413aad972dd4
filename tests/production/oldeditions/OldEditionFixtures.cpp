/*
 * Builds the bytes of old data files in memory and writes them to disk for tests to read. The
 * small integer and string helpers put numbers in little-endian order, and the picture, glyph and
 * list builders join their results into larger blocks. EncodeLzw turns data into codes and leaves
 * the bit packing to TCodeStream, which can also be fed code by code. The builders share no state,
 * so they can be called in any order; the Save, Zlib and WriteFile helpers throw when their output
 * cannot be made.
 */
#include "OldEditionFixtures.h"

#include <QBuffer>
#include <QImage>

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace oldfix {

// Appends the low width bits of the code, highest first: 256 at width 9 adds a 1 and eight zeros.
// Returning the stream lets calls be chained.
TCodeStream& TCodeStream::Code(uint16_t code, int width) {
  for (int bit = width - 1; bit >= 0; --bit) bits_.push_back((code >> bit) & 1);
  return *this;
}

// Rounds the bit count up to whole bytes and puts bit i at 0x80 >> (i % 8) of byte i / 8. The nine
// bits of code 256 give the two bytes 80 00.
std::string TCodeStream::Bytes() const {
  std::string bytes((bits_.size() + 7) / 8, '\0');
  for (size_t i = 0; i < bits_.size(); ++i)
    if (bits_[i]) bytes[i / 8] = char(uint8_t(bytes[i / 8]) | (0x80 >> (i % 8)));
  return bytes;
}

// Keeps the longest string already in the table as a pending code and sends it when the next byte
// no longer extends it. For "AAAA" the codes are 65, 259, 65 and the closing 256. Empty data gives
// just the 256.
std::string EncodeLzw(std::string_view data, int resetEvery) {
  constexpr int kTableSize = 35023;
  TCodeStream out;
  int width = 9;
  // Widens before sending. Code 600 does not fit in 9 bits, so 257 goes out in the old 9 bits and
  // 600 follows in 10.
  const auto put = [&](int code) {
    while (code >= (1 << width)) out.Code(257, width++);
    out.Code(uint16_t(code), width);
  };
  std::map<std::pair<int, uint8_t>, int> table;
  // New entries start at 259 because 256, 257 and 258 are control codes. strings counts over the
  // whole stream and is not cleared by a reset, so resetEvery keeps an even rhythm.
  int next = 259, strings = 0;
  int current = -1;
  for (char c : data) {
    const auto byte = uint8_t(c);
    if (current < 0) {
      current = byte;
      continue;
    }
    const auto found = table.find({current, byte});
    if (found != table.end()) {
      current = found->second;
      continue;
    }
    // The decoder makes the same entry one code later, when it sees the next string's first byte.
    put(current);
    ++strings;
    table[{current, byte}] = next++;
    current = byte;
    if (next >= kTableSize - 1 || (resetEvery > 0 && strings % resetEvery == 0)) {
      // The pending byte goes out as a literal; after the reset the table starts empty.
      put(current);
      // The 258 is still sent at the old width; only what follows starts again at 9 bits. With
      // current back at -1, the next byte opens a new string and cannot refer to a cleared entry.
      out.Code(258, width);
      table.clear();
      next = 259;
      width = 9;
      current = -1;
    }
  }
  if (current >= 0) put(current);
  out.Code(256, width);
  return out.Bytes();
}

std::string Inverted(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out) c = char(~uint8_t(c));
  return out;
}

// Text longer than the field is cut. "AB" in a field of 4 becomes BE BD FF FF, so the padding
// reads as zero bytes once inverted back.
std::string InvertedField(std::string_view text, size_t size) {
  std::string field = Inverted(text.substr(0, size));
  field.resize(size, '\xFF');
  return field;
}

namespace {

std::string Save(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, format)) throw std::runtime_error("picture not made");
  return bytes.toStdString();
}

}  // namespace

std::string Bitmap(int width, int height, bool mono) {
  // File header (14 bytes), info header (40), a black and white palette for 1 bit, then the rows
  // from the bottom up, each padded to 4 bytes.
  const int bits = mono ? 1 : 24;
  // Rounds the row up to a multiple of 4 bytes: 5 pixels of 24 bits need 15 bytes and take 16, and
  // 9 pixels of 1 bit take 4.
  const int rowBytes = (width * bits + 31) / 32 * 4;
  const int palette = mono ? 8 : 0;
  const auto pixels = uint32_t(rowBytes * height);
  const auto offset = uint32_t(14 + 40 + palette);
  std::string bmp = "BM" + U32(offset + pixels) + U32(0) + U32(offset);
  bmp += U32(40) + U32(uint32_t(width)) + U32(uint32_t(height)) + U16(1) + U16(uint16_t(bits)) + U32(0) + U32(pixels) +
         U32(2835) + U32(2835) + U32(mono ? 2 : 0) + U32(0);
  // The length is given explicitly because the palette begins with zero bytes, which would
  // otherwise end the string at once.
  if (mono) bmp += std::string("\0\0\0\0\xFF\xFF\xFF\0", 8);
  for (int y = height - 1; y >= 0; --y) {
    std::string row(size_t(rowBytes), '\0');
    for (int x = 0; x < width; ++x) {
      if (mono) {
        // Sets the bits where x + y is odd, which makes a chequered pattern with the leftmost
        // pixel in the highest bit.
        if ((x + y) % 2) row[size_t(x / 8)] = char(uint8_t(row[size_t(x / 8)]) | (0x80 >> (x % 8)));
      } else {
        // Pixels are stored blue, green, red. Blue grows with the row and red with the column, so
        // a flipped or mirrored picture shows up. Values wrap at 256: column 7 gives 280, stored
        // as 24.
        row[size_t(3 * x)] = char(30 * y);
        row[size_t(3 * x + 1)] = char(200);
        row[size_t(3 * x + 2)] = char(40 * x);
      }
    }
    bmp += row;
  }
  return bmp;
}

std::string Jpeg(int width, int height, bool grey) {
  QImage image(width, height, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
  image.fill(0);
  image.fill(grey ? qRgb(128, 128, 128) : qRgb(200, 40, 40));
  return Save(image, "JPG");
}

std::string StoredTable(const std::vector<std::string>& cells, double width, double height) {
  const auto f64 = [](double v) {
    char bytes[8];
    std::memcpy(bytes, &v, 8);
    return std::string(bytes, 8);
  };
  // Head, one row definition (height, one column per cell), the cells' texts, the end.
  std::string block = "\x01" + f64(width) + f64(height);
  block += "\x05\x01" + f64(height);
  // Shares the width equally, so three cells in a width of 90 get 30 each. Without cells the loop
  // does not run and nothing is divided by zero.
  for (size_t i = 0; i < cells.size(); ++i) block += "\x02" + f64(width / double(cells.size())) + U16(1);
  block += '\x05';
  for (const std::string& cell : cells) {
    block += '\x0E';
    // The length takes a single byte, so a cell's text must stay below 256 bytes.
    block += char(cell.size());
    block += cell;
  }
  block += '\x12';
  return block;
}

// Glyph 0 holds 1 to 16 and glyph 1 holds 17 to 32. The values are cut to a byte, so glyph 16
// equals glyph 0 again.
std::array<uint8_t, 16> HalfGlyph(int k) {
  std::array<uint8_t, 16> bitmap{};
  for (int i = 0; i < 16; ++i) bitmap[size_t(i)] = uint8_t(k * 16 + i + 1);
  return bitmap;
}

// Starts at 0x80, so glyph 0 holds 0x80 to 0x9F and differs from the first half-width ones. The
// bitmaps repeat after 8 glyphs.
std::array<uint8_t, 32> FullGlyph(int k) {
  std::array<uint8_t, 32> bitmap{};
  for (int i = 0; i < 32; ++i) bitmap[size_t(i)] = uint8_t(0x80 + k * 32 + i);
  return bitmap;
}

std::string GlyphTables(int half, int full) {
  std::string bytes = U16(uint16_t(half)) + U16(uint16_t(full));
  // The temporary array lives until the end of the statement, so its data is still there while
  // append copies it.
  for (int k = 0; k < half; ++k) bytes.append(reinterpret_cast<const char*>(HalfGlyph(k).data()), 16);
  for (int k = 0; k < full; ++k) bytes.append(reinterpret_cast<const char*>(FullGlyph(k).data()), 32);
  return bytes;
}

std::string U16(uint16_t v) { return {char(v), char(v >> 8)}; }
std::string U32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string Str(std::string_view text) { return U32(uint32_t(text.size())) + std::string(text); }

// Writes the count and then the values, four bytes each. Negative numbers keep their two's
// complement form, so -1 becomes FF FF FF FF.
std::string IntList(const std::vector<int32_t>& values) {
  std::string bytes = U32(uint32_t(values.size()));
  for (int32_t v : values) bytes += U32(uint32_t(v));
  return bytes;
}

std::string Zlib(std::string_view bytes) {
  // compressBound gives the largest size the result can need. compress2 replaces length with the
  // size really used, and the string is cut to that afterwards.
  uLongf length = compressBound(uLong(bytes.size()));
  std::string out(length, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
                uLong(bytes.size()), 9) != Z_OK)
    throw std::runtime_error("zlib failed");
  out.resize(length);
  return out;
}

void WriteFile(const std::string& folder, const std::string& relative, std::string_view bytes) {
  const std::filesystem::path path = std::filesystem::path(folder) / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // The stream state covers a failed open as well as a failed write, so a missing fixture stops
  // the test here rather than in the reader.
  if (!out) throw std::runtime_error("fixture file not written: " + relative);
}

void MakeFolder(const std::string& folder, const std::string& relative) {
  std::filesystem::create_directories(std::filesystem::path(folder) / relative);
}

}  // namespace oldfix
