#pragma once
// The text syntax the old editions share: runs of text between control bytes, and text tables
// built cell by cell. A converter reads its article text (GBK with its own control bytes) with
// these and stores what they give as section items.

#include "foundation/StructureRecords.h"

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <string>

// A set of stop bytes.
class TStopSet {
public:
  TStopSet(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) Bytes.set(b);
  }
  bool Has(uint8_t byte) const { return Bytes.test(byte); }

private:
  std::bitset<256> Bytes;
};

// The run from pos up to the next stop byte before end, which is not part of it; a byte above 128
// and the byte after it are one character and never tested. pos ends on the stop byte (or at end);
// stop receives it, or -1 when the run reached end.
std::string ReadRun(const std::string& text, size_t& pos, size_t end, const TStopSet& stops, int* stop);

// A paragraph or sub-title item of the text, measured; none for an empty text (false).
bool AppendParagraphItem(TSectionList& list, TSectionKind kind, uint8_t style, const std::string& text);
// A picture or table reference to old graphic `number` (kind skPicture, style 1).
void AppendReferenceItem(TSectionList& list, int32_t number);

// Builds a text table cell by cell:
//   - the first cell of a row opens a new row; a cell's column is its place in the row, and a
//     column met for the first time is appended with width 0 and no cells;
//   - a column's width is the widest of its cells; its cell list is lengthened to the row count
//     and the cell's text becomes the paragraph of its cell in the current row;
//   - a row that holds a single empty cell is removed again (columns cut to the row count);
//   - an empty first cell before any column exists, ended by a row end, is skipped.
class TTextTableBuilder {
public:
  // Adds a cell (its converted text); rowEnds when the byte that ended it ends the row too.
  // Returns the bytes stored (for the article's word count).
  size_t AddCell(const std::string& text, bool rowEnds);
  // Ends the row that is open (at the end of the table).
  void EndRow();
  void SetCaption(const std::string& text);
  // The table as a section (kind skTextTable, style 0); false when it has no column or no row.
  bool AppendTo(TSectionList& list);

private:
  TTextTableSection Table;
  int32_t CellsInRow = 0;
  bool RowEmpty = true;
};
