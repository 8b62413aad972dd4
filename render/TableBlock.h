#pragma once
// The stored table block: how a data group keeps a ruled table. Drawing (TabDraw), the HTML writer
// (TabHtml) and the cell-text walk (TabHtml) read it with the pieces below.
//
//   offset  size  field
//   0       1     form: 1 or 2 (records; form 2 carries a few extra operand bytes), 0xFF (HTML
//                 table markup from offset 17 on); any other value is not a table
//   1       8     width in table units (f64)
//   9       8     height in table units (f64)
//   17      ...   records: a code byte and its operands (see the walks)
//
// Row definition (between two 0x05 codes):
//   0x01 f64                      row height in table units
//   0x02 [u8 -, u8 style] f64 u16 [u8 alignment]
//                                 one column: width in table units, span; the bracketed bytes in
//                                 form 2 only (form 1: left-rule style 1, alignment 0)
//   0x12 u8, 0x14 u8              rule style of the row's top, right edge
//   anything else                 skipped
// Points (after 0x0B and 0x0C, up to the closing code): a corner (1 top-left, 2 bottom-left,
// 3 top-right, 4 bottom-right of the current cell), then offsets (0x01 f64 across, 0x02 f64 down,
// into the cell) up to a 0x00.
// End of a table or nested table (0x12, 0x13): an optional 0x15 and the bottom rule's style.
//
// The block comes from a data group and is untrusted: every read is bounded, a record whose
// operands run past the end ends the walk, and the fixed state (levels, 40 column entries) is
// indexed only inside its bounds.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr uint8_t TableFormRecords = 1;
inline constexpr uint8_t TableFormRecords2 = 2;
inline constexpr uint8_t TableFormMarkup = 0xFF;
inline constexpr size_t TableRecordsOffset = 17;
inline constexpr int TableColumnLimit = 40;  // column entries per level
inline constexpr int TableNoColumn = 100;    // "no current column"
inline constexpr int TablePixelsPerUnit = 9; // bitmaps and HTML

struct TTableHead {
  uint8_t Form = 0;
  double Width = 0;   // table units
  double Height = 0;
};

// The head of a block; nullopt for a block shorter than the head.
std::optional<TTableHead> ReadTableHead(std::span<const uint8_t> block);

// True for the record forms 1 and 2.
inline bool IsRecordForm(uint8_t form) { return form == TableFormRecords || form == TableFormRecords2; }

// Bounded little-endian reading of the records.
class TTableReader {
public:
  TTableReader(std::span<const uint8_t> block, size_t position) : block_(block), pos_(position) {}

  size_t Position() const { return pos_; }
  bool AtEnd() const { return pos_ >= block_.size(); }
  // The byte at the position, without moving; nullopt at the end.
  std::optional<uint8_t> Peek() const;

  // Each read moves past what it read. When the block ends first the read gives false and the
  // reader stands at the end, so that a record cut short ends the walk.
  bool ReadU8(uint8_t& value);
  bool ReadU16(uint16_t& value);
  bool ReadF64(double& value);
  bool Skip(size_t count);
  // A text record's operands: a length byte and that many bytes; false when the length byte lies
  // beyond the end. Text running past the end is cut there (and the reader stands at the end).
  bool ReadText(std::string& text);
  // Moves to the next byte equal to code (or the end); true when found, the position then on it.
  bool SeekTo(uint8_t code);

private:
  std::span<const uint8_t> block_;
  size_t pos_;
};

struct TTableColumnDef {
  double Width = 0;       // table units
  uint16_t Span = 1;
  uint8_t LeftStyle = 1;  // form 1: always 1
  uint8_t Alignment = 0;  // form 1: always 0
};

struct TTableRowDef {
  std::optional<double> Height;  // table units
  std::vector<TTableColumnDef> Columns;
  std::optional<uint8_t> TopStyle;
  std::optional<uint8_t> RightStyle;
};

// Reads a row definition, the reader standing behind its opening 0x05; it stops behind the closing
// 0x05 (or at the end of the block).
TTableRowDef ReadRowDefinition(TTableReader& reader, uint8_t form);

struct TTablePoint {
  uint8_t Corner = 1;
  double Across = 0;  // table units into the cell
  double Down = 0;
};

// Reads points up to and past the closing code (0x0B or 0x0C); every point is read, the first two
// are kept.
std::vector<TTablePoint> ReadTablePoints(TTableReader& reader, uint8_t closing);

// The operands of a text along a line (0x0C): points up to the closing 0x0C, then the text of the
// next 0x0E record, the bytes before it passed over. False (the reader at the end) when no 0x0E
// follows; a 0x0E cut short gives true and what text there is.
bool ReadTextAlongLine(TTableReader& reader, std::vector<TTablePoint>& points, std::string& text);

// The bottom rule after 0x12 or 0x13: a following 0x15 and its style byte, read and returned;
// without a 0x15 nothing is read.
std::optional<uint8_t> ReadEndRule(TTableReader& reader);

// The record form of a walk's column entries: one per column of a level.
struct TTableColumn {
  double Width = 0;  // pixels
  uint8_t LeftStyle = 1;
  uint8_t Alignment = 0;
};

// Applies a row definition's columns to a level's 40 entries (scaled by pixelsPerUnit) and returns
// the column count; columns past the 40th are dropped. A span from 2 to 40 adds span - 1 further
// columns of the same width; copyAlignment also gives them the column's alignment. Their left-rule
// style (and otherwise their alignment) stays what the entry held.
int ApplyColumns(const std::vector<TTableColumnDef>& columns, double pixelsPerUnit,
                 bool copyAlignment, std::span<TTableColumn, TableColumnLimit> entries);

// value rounded to the nearest integer, halves to even (the rounding all of the program's geometry
// uses); 0 for a value that is not finite, clamped to the range of int32 otherwise (table numbers
// come from outside and may be anything).
int32_t RoundToInt(double value);
