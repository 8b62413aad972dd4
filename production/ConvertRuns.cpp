/*
 * Cuts old article text into runs and turns text, graphic references and tables into section items
 * at the end of the caller's list. ReadRun leaves pos on the stop byte, so a caller must step past
 * it before reading on, or the next run is empty. The table builder keeps state between calls:
 * AddCell fills the table, and AppendTo closes the open row, moves the table out and starts
 * afresh.
 */
#include "production/ConvertRuns.h"

#include "dataaccess/MarkupText.h"

#include <algorithm>
#include <memory>

std::string ReadRun(const std::string& text, size_t& pos, size_t end, const TStopSet& stops, int* stop) {
  end = std::min(end, text.size());
  const size_t from = std::min(pos, end);
  size_t p = from;
  int found = -1;
  while (p < end) {
    const auto byte = static_cast<uint8_t>(text[p]);
    if (byte > 128) {
      p += 2;
      continue;
    }
    if (stops.Has(byte)) {
      found = byte;
      break;
    }
    ++p;
  }
  // A two-byte character whose first byte is the last one before end carries p to end + 1.
  p = std::min(p, end);
  pos = p;
  if (stop) *stop = found;
  return text.substr(from, p - from);
}

bool AppendParagraphItem(TSectionList& list, TSectionKind kind, uint8_t style, const std::string& text) {
  TParagraphSections paragraphs;
  AddParagraphSection(text, paragraphs);
  if (paragraphs.empty()) return false;
  TSectionItem item;
  item.Kind = kind;
  item.Style = style;
  item.Section = std::make_unique<TParagraphSection>(std::move(paragraphs.front()));
  list.push_back(std::move(item));
  return true;
}

void AppendReferenceItem(TSectionList& list, int32_t number) {
  TSectionItem item;
  item.Kind = skPicture;
  item.Style = 1;
  auto picture = std::make_unique<TPictureSection>();
  picture->PictureNo = number;
  item.Section = std::move(picture);
  list.push_back(std::move(item));
}

size_t TTextTableBuilder::AddCell(const std::string& text, bool rowEnds) {
  if (CellsInRow == 0 && text.empty() && rowEnds && Table.Columns.empty()) return 0;
  if (CellsInRow == 0) {
    ++Table.RowCount;
    RowEmpty = true;
  }
  const size_t column = size_t(CellsInRow++);
  if (column >= Table.Columns.size()) Table.Columns.resize(column + 1);
  TTableColumInfo& info = Table.Columns[column];
  // Rows that never reached this column get empty cells: a column first met in row 3 grows from 0
  // to 3 cells, and the text goes into the last.
  info.Cells.resize(size_t(Table.RowCount));
  TParagraphSections& paragraphs = info.Cells.back().Paragraphs;
  paragraphs.clear();
  AddParagraphSection(text, paragraphs);
  if (!paragraphs.empty()) info.Width = std::max(info.Width, paragraphs.front().Width);
  RowEmpty = RowEmpty && text.empty();
  if (rowEnds) EndRow();
  return paragraphs.empty() ? 0 : text.size();
}

void TTextTableBuilder::EndRow() {
  // With no row open the count is 0, so a repeated call changes nothing.
  if (CellsInRow == 1 && RowEmpty) {
    --Table.RowCount;
    for (auto& column : Table.Columns)
      if (column.Cells.size() > size_t(Table.RowCount)) column.Cells.resize(size_t(Table.RowCount));
  }
  CellsInRow = 0;
}

void TTextTableBuilder::SetCaption(const std::string& text) {
  Table.Caption.Paragraphs.clear();
  AddParagraphSection(text, Table.Caption.Paragraphs);
}

bool TTextTableBuilder::AppendTo(TSectionList& list) {
  EndRow();
  // A column can outlast its only row, when EndRow has just removed a lone empty cell.
  if (Table.Columns.empty() || Table.RowCount <= 0) return false;
  Table.ColumnCount = int32_t(Table.Columns.size());
  for (auto& column : Table.Columns) column.CellCount = int32_t(column.Cells.size());
  TSectionItem item;
  item.Kind = skTextTable;
  item.Style = 0;
  item.Section = std::make_unique<TTextTableSection>(std::move(Table));
  list.push_back(std::move(item));
  Table = TTextTableSection{};
  return true;
}
