/*
 * Decodes table blocks: raw bytes become a head, row definitions, points and end rules. The
 * parsing functions share one TTableReader and move its single position forward, so they must be
 * called in the order in which the records lie in the block. A read that fails for want of bytes
 * leaves the reader at the end, and the loops here stop on that. ApplyColumns then scales the
 * columns of a row definition into a level's pixel entries, and RoundToInt turns computed values
 * into integers.
 */
#include "render/TableBlock.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

std::optional<TTableHead> ReadTableHead(std::span<const uint8_t> block) {
  if (block.size() < TableRecordsOffset) return std::nullopt;
  TTableReader reader(block, 0);
  TTableHead head;
  reader.ReadU8(head.Form);
  reader.ReadF64(head.Width);
  reader.ReadF64(head.Height);
  return head;
}

std::optional<uint8_t> TTableReader::Peek() const {
  if (AtEnd()) return std::nullopt;
  return block_[pos_];
}

bool TTableReader::ReadU8(uint8_t& value) {
  if (AtEnd()) return false;
  value = block_[pos_++];
  return true;
}

bool TTableReader::ReadU16(uint16_t& value) {
  if (!Skip(2)) return false;
  value = uint16_t(block_[pos_ - 2] | (block_[pos_ - 1] << 8));
  return true;
}

bool TTableReader::ReadF64(double& value) {
  if (!Skip(8)) return false;
  uint64_t bits = 0;
  // Skip has already moved past the operand, so pos_ - 8 is its first byte. Going from the last
  // byte down puts that byte into the top bits, whatever the byte order of the machine.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | block_[pos_ - 8 + size_t(i)];
  value = std::bit_cast<double>(bits);
  return true;
}

bool TTableReader::Skip(size_t count) {
  // The min keeps the subtraction from wrapping when the reader was built with a position past the
  // end, and comparing what is left avoids an overflow in pos_ + count.
  if (block_.size() - std::min(pos_, block_.size()) < count) {
    pos_ = block_.size();
    return false;
  }
  pos_ += count;
  return true;
}

bool TTableReader::ReadText(std::string& text) {
  text.clear();
  uint8_t length = 0;
  if (!ReadU8(length)) return false;
  const size_t available = std::min<size_t>(length, block_.size() - pos_);
  text.assign(reinterpret_cast<const char*>(block_.data() + pos_), available);
  pos_ += available;
  return true;
}

bool TTableReader::SeekTo(uint8_t code) {
  while (!AtEnd() && block_[pos_] != code) ++pos_;
  return !AtEnd();
}

TTableRowDef ReadRowDefinition(TTableReader& reader, uint8_t form) {
  TTableRowDef def;
  uint8_t code = 0;
  // The breaks below leave only the switch. After a short operand the reader is at the end, so it
  // is this condition that ends the loop, and a half-read column is not added.
  while (reader.ReadU8(code) && code != 0x05) {
    switch (code) {
      case 0x01: {
        double height = 0;
        if (reader.ReadF64(height)) def.Height = height;
        break;
      }
      case 0x02: {
        TTableColumnDef column;
        uint8_t unused = 0;
        if (form == TableFormRecords2 && !(reader.ReadU8(unused) && reader.ReadU8(column.LeftStyle)))
          break;
        if (!reader.ReadF64(column.Width) || !reader.ReadU16(column.Span)) break;
        if (form == TableFormRecords2 && !reader.ReadU8(column.Alignment)) break;
        def.Columns.push_back(column);
        break;
      }
      case 0x12:
      case 0x14: {
        uint8_t style = 0;
        if (!reader.ReadU8(style)) break;
        (code == 0x12 ? def.TopStyle : def.RightStyle) = style;
        break;
      }
      default:
        break;
    }
  }
  return def;
}

std::vector<TTablePoint> ReadTablePoints(TTableReader& reader, uint8_t closing) {
  std::vector<TTablePoint> points;
  uint8_t corner = 0;
  while (reader.ReadU8(corner) && corner != closing) {
    TTablePoint point;
    point.Corner = corner;
    // Offsets of the same kind add up: two 0x01 records of 1.5 and 2 give an Across of 3.5.
    for (auto next = reader.Peek(); next && (*next == 0x01 || *next == 0x02); next = reader.Peek()) {
      reader.Skip(1);
      double offset = 0;
      if (!reader.ReadF64(offset)) break;
      (*next == 0x01 ? point.Across : point.Down) += offset;
    }
    // This 0x00 separates points. Without it, a following corner of 1 or 2 would be taken for
    // another offset code.
    if (reader.Peek() == uint8_t(0x00)) reader.Skip(1);
    if (points.size() < 2) points.push_back(point);
  }
  return points;
}

bool ReadTextAlongLine(TTableReader& reader, std::vector<TTablePoint>& points, std::string& text) {
  text.clear();
  points = ReadTablePoints(reader, 0x0C);
  if (!reader.SeekTo(0x0E)) return false;
  reader.Skip(1);
  reader.ReadText(text);
  return true;
}

std::optional<uint8_t> ReadEndRule(TTableReader& reader) {
  if (reader.Peek() != uint8_t(0x15)) return std::nullopt;
  reader.Skip(1);
  uint8_t style = 0;
  if (!reader.ReadU8(style)) return std::nullopt;
  return style;
}

int ApplyColumns(const std::vector<TTableColumnDef>& columns, double pixelsPerUnit,
                 bool copyAlignment, std::span<TTableColumn, TableColumnLimit> entries) {
  int count = 0;
  for (const auto& column : columns) {
    if (count >= TableColumnLimit) break;
    const double width = column.Width * pixelsPerUnit;
    entries[size_t(count++)] = {width, column.LeftStyle, column.Alignment};
    // A span above 40 counts as a single column. A span of 3 on width 10 at 9 pixels per unit
    // gives three entries of 90.
    if (column.Span < 2 || column.Span > TableColumnLimit) continue;
    for (int k = 1; k < column.Span && count < TableColumnLimit; ++k) {
      TTableColumn& entry = entries[size_t(count++)];
      entry.Width = width;
      if (copyAlignment) entry.Alignment = column.Alignment;
    }
  }
  return count;
}

int32_t RoundToInt(double value) {
  // This test must come first, because clamp passes a NaN through and converting that to an
  // integer is undefined.
  if (!std::isfinite(value)) return 0;
  constexpr double low = std::numeric_limits<int32_t>::min();
  constexpr double high = std::numeric_limits<int32_t>::max();
  return int32_t(std::clamp(std::nearbyint(value), low, high));
}
