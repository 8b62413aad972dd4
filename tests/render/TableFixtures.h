/*
 * Assembles a 17-byte header, the form byte and two 8-byte sizes, followed by codes and operands
 * in the order the calls are chained. The form given to the constructor also decides how Row lays
 * out its columns. Values are written unchecked, which lets tests build cut or senseless blocks.
 */
#pragma once
// Builds stored table blocks byte by byte for the table tests.

#include "render/TableBlock.h"

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

struct TFixtureColumn {
  double Width = 0;  // table units
  uint16_t Span = 1;
  uint8_t Style = 1;      // form 2 only
  uint8_t Alignment = 0;  // form 2 only
};

class TTableBlockBuilder {
public:
  TTableBlockBuilder(uint8_t form, double width, double height) : form_(form) {
    Bytes.push_back(form);
    F64(width);
    F64(height);
  }

  TTableBlockBuilder& Code(uint8_t code) {
    Bytes.push_back(code);
    return *this;
  }
  TTableBlockBuilder& Codes(std::initializer_list<uint8_t> codes) {
    Bytes.insert(Bytes.end(), codes);
    return *this;
  }
  TTableBlockBuilder& F64Bits(uint64_t bits) {
    // Low byte first on any host: 1.0 becomes six zero bytes, then F0 3F.
    for (int i = 0; i < 8; ++i) Bytes.push_back(uint8_t(bits >> (8 * i)));
    return *this;
  }
  TTableBlockBuilder& F64(double value) { return F64Bits(std::bit_cast<uint64_t>(value)); }
  TTableBlockBuilder& U16(uint16_t value) {
    Bytes.push_back(uint8_t(value));
    Bytes.push_back(uint8_t(value >> 8));
    return *this;
  }
  // 0x0E: a length byte and the GBK bytes.
  TTableBlockBuilder& Text(const std::string& text) {
    // The length is a single byte, so a text must stay within 255 bytes; 256 would be stored as 0.
    Code(0x0E).Code(uint8_t(text.size()));
    Bytes.insert(Bytes.end(), text.begin(), text.end());
    return *this;
  }
  // Text and 0x06: one cell.
  TTableBlockBuilder& Cell(const std::string& text) { return Text(text).Code(0x06); }
  // 0x05 ... 0x05.
  TTableBlockBuilder& Row(std::optional<double> height, std::initializer_list<TFixtureColumn> columns,
                          std::optional<uint8_t> top = std::nullopt,
                          std::optional<uint8_t> right = std::nullopt) {
    // Omitted parts write nothing. A column record takes 14 bytes in form 2 and 11 otherwise,
    // without the style and alignment bytes.
    Code(0x05);
    if (height) Code(0x01).F64(*height);
    for (const auto& c : columns) {
      Code(0x02);
      if (form_ == TableFormRecords2) Codes({0, c.Style});
      F64(c.Width).U16(c.Span);
      if (form_ == TableFormRecords2) Code(c.Alignment);
    }
    if (top) Codes({0x12, *top});
    if (right) Codes({0x14, *right});
    return Code(0x05);
  }
  // 0x12 or 0x13 with an optional bottom-rule style (0x15 + style).
  TTableBlockBuilder& End(uint8_t code, std::optional<uint8_t> style = std::nullopt) {
    Code(code);
    if (style) Codes({0x15, *style});
    return *this;
  }

  std::vector<uint8_t> Bytes;

private:
  uint8_t form_;
};

inline std::vector<uint8_t> MarkupBlock(const std::string& markup) {
  // Both sizes stay zero; the markup starts at byte 17.
  std::vector<uint8_t> block(17, 0);
  block[0] = TableFormMarkup;
  block.insert(block.end(), markup.begin(), markup.end());
  return block;
}
