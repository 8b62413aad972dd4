/*
 * Turns stored table blocks into HTML. For the record forms, TableToHtml hands the block to a
 * writer that walks one-byte codes, gathers text as pending pieces and writes a cell or division
 * when a later code flushes them; nested tables and blocks each get a level with its own columns
 * and current column. The markup form is wrapped in a table element without that walk, as are line
 * tables, whose cell tags also get a border style. NextTableCellText walks the same codes but
 * yields one text per call, resuming at the position the caller passes back.
 */
#include "render/TabHtml.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "foundation/Chinese.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "render/DisplaySettings.h"
#include "render/HtmlText.h"
#include "render/TableBlock.h"
#include "render/TemplateTags.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* kHtmlLineEnd = "\r\n";
constexpr int kHtmlLevels = 6;             // 0 outside, 1 the table, 2 to 5 nested tables and blocks
constexpr int kColumnCeiling = 0xFFFF; // a column counted past every entry stays there

// A cell width: up to 15 significant digits, no trailing zeros, no point for a whole number;
// exponents as "1.5E20" and "1E-5".
std::string GeneralNumber(double value) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  std::string text = buffer;
  const size_t e = text.find('E');
  if (e == std::string::npos) return text;
  std::string exponent = text.substr(e + 1);
  const bool negative = !exponent.empty() && exponent[0] == '-';
  // Strips sign and leading zeros together, so "-05" becomes "5" and the minus noted above is put
  // back. An exponent of zeros only ends up empty and is written as "0".
  exponent.erase(0, exponent.find_first_not_of("+-0"));
  return text.substr(0, e) + "E" + (negative ? "-" : "") + (exponent.empty() ? "0" : exponent);
}

// The text that waits for a cell: runs of cell text and the line breaks that 0x08 asked for.
struct TPendingPiece {
  std::string Text;
  bool Break = false;
};

class TPendingText {
public:
  void Append(const std::string& text) {
    if (text.empty()) return;
    // Runs not separated by a break are joined, so trimming, script conversion and the hit search
    // see text from several records as one string.
    if (!pieces_.empty() && !pieces_.back().Break) pieces_.back().Text += text;
    else pieces_.push_back({text, false});
  }
  // A break counts as content: with nothing but a break waiting, Empty() is false and
  // FlushIfPending still writes a cell.
  void AppendBreak() { pieces_.push_back({"", true}); }
  bool Empty() const { return pieces_.empty(); }
  void Clear() { pieces_.clear(); }
  const std::vector<TPendingPiece>& Pieces() const { return pieces_; }

private:
  std::vector<TPendingPiece> pieces_;
};

// One character of a cell text on its way out (escaped when written), or markup of our own.
struct TUnit {
  std::string Bytes;
  bool Markup = false;
};

// Cuts the text by GBK character, so that a label or line break put between units can't split a
// double-byte character.
std::vector<TUnit> SplitUnits(const std::vector<TPendingPiece>& pieces) {
  std::vector<TUnit> units;
  for (const auto& piece : pieces) {
    if (piece.Break) {
      units.push_back({"<br>", true});
      continue;
    }
    const std::string& t = piece.Text;
    for (size_t i = 0; i < t.size(); i += GbkCharLength(t, i)) units.push_back({t.substr(i, GbkCharLength(t, i)), false});
  }
  return units;
}

bool IsDigitUnit(const TUnit& unit) {
  return !unit.Markup && unit.Bytes.size() == 1 && unit.Bytes[0] >= '0' && unit.Bytes[0] <= '9';
}

// A blank between two digits goes ("1 2" is one number split by the typesetter); others stay.
void DropBlanksBetweenDigits(std::vector<TUnit>& units) {
  // Blanks are marked first and removed afterwards, so each is judged by its original neighbours:
  // "1 2 3" becomes "123", while the two blanks in "1  2" stay, each having a blank beside it. The
  // first and last units are never dropped.
  std::vector<bool> drop(units.size(), false);
  for (size_t i = 1; i + 1 < units.size(); ++i) {
    drop[i] = !units[i].Markup && units[i].Bytes == " " && IsDigitUnit(units[i - 1]) &&
              IsDigitUnit(units[i + 1]);
  }
  size_t k = 0;
  // The predicate finds its flag by counting calls, one per unit in order; k is captured by
  // reference so the count survives if the algorithm copies the predicate.
  std::erase_if(units, [&](const TUnit&) { return drop[k++]; });
}

// The class and alignment of a cell by its column's alignment code; none above 5.
const char* CellClass(uint8_t alignment) {
  // The strings end inside the width attribute: the caller has to append the number, the closing
  // quote and ">".
  switch (alignment) {
    case 0:
    case 1: return " class=\"YXTableInner\" align=\"left\" width=\"";
    case 2:
    case 4: return " class=\"YXTableInner\" align=\"center\" width=\"";
    case 3:
    case 5: return " class=\"YXTableInner\" align=\"right\" width=\"";
    default: return nullptr;
  }
}

// State of one nesting level. Open leaves Columns alone, so the widths of an earlier table on the
// same level stay in the array until new columns are applied; Count 0 keeps them from being used
// as filler cells.
struct THtmlLevel {
  int RowState = 0;  // 1 ruled, 2 unruled, 0 none
  int Column = TableNoColumn;
  int Count = 0;
  double RowHeight = 0;  // pixels
  std::array<TTableColumn, TableColumnLimit> Columns;

  THtmlLevel() { Columns.fill({0, 1, 3}); }
  void Open(int rowState) {
    RowState = rowState;
    Column = TableNoColumn;
    Count = 0;
    RowHeight = 0;
  }
};

// Serves a single Run, which moves the finished text out. The hit finder is held by reference and
// the block as a span, so both must outlive the writer.
class THtmlTableWriter {
public:
  // The pixel width is cut to 16 bits: 65540 would become 4. Colour and highlight style are taken
  // from the settings once, so one table is written with the same values throughout.
  THtmlTableWriter(const TCellHitFinder& hits, std::span<const uint8_t> block, const TTableHead& head,
                   int indent)
      : hits_(hits), block_(block), form_(head.Form), indent_(indent),
        width_(int(uint16_t(RoundToInt(head.Width * TablePixelsPerUnit)))),
        colour_(ColorToHex(uint32_t(DisplaySettings().TableLineColor))),
        highlightStyle_(DisplaySettings().HighlightStyle) {}

  std::string Run();

private:
  // The line end comes before the element, so the output starts with one; Run removes it at the
  // end.
  void Line(int indent, const std::string& element) {
    html_ += kHtmlLineEnd;
    html_.append(size_t(std::max(0, indent)), ' ');
    html_ += element;
  }
  // Each open nested table shifts the text by 6 blanks. 0x03 raises nested_ before writing, so its
  // cell at At(-2) lands on indent_ + 4, the same column as the outer row's other cells at At(4).
  int At(int extra) const { return indent_ + 6 * nested_ + extra; }
  THtmlLevel& Current() { return levels_[size_t(level_)]; }
  TTableColumn CurrentColumn() {
    const THtmlLevel& level = Current();
    // Column can be TableNoColumn or run past the limit through repeated 0x06, so the index is
    // checked and a default column returned instead.
    if (level.Column < 1 || level.Column > TableColumnLimit) return {0, 1, 0};
    return level.Columns[size_t(level.Column - 1)];
  }
  // The start tag of a table opened by 0x02 is left without its ">" so that the first row
  // definition can still add a style. Whatever writes content into the table must close it first.
  void CloseTag() {
    if (tagOpen_) html_ += ">";
    tagOpen_ = false;
  }
  // At the deepest level the opening is only counted, so that the matching closing code lowers
  // overflow_ and doesn't leave a level still in use.
  bool EnterLevel() {
    if (level_ >= kHtmlLevels - 1) {
      ++overflow_;
      return false;
    }
    ++level_;
    Current().Open(1);
    return true;
  }

  void RowDefinition(TTableReader& reader);
  void FinishRow();
  void EndNestedTable(TTableReader& reader);
  void EndTable(TTableReader& reader);
  // Used where a code merely ends a run of text. Calling Flush directly writes a cell even when
  // nothing waits, which is what keeps empty cells in a row.
  void FlushIfPending() {
    if (!pending_.Empty()) Flush();
  }
  void Flush();
  std::string CellText(bool allSteps);

  const TCellHitFinder& hits_;
  std::span<const uint8_t> block_;
  const uint8_t form_;
  const int indent_;
  const int width_;
  const std::string colour_;
  const uint8_t highlightStyle_;

  std::string html_;
  // Decides whether flushed text becomes a table cell or a division, so waiting text must be
  // flushed before this changes.
  bool inTable_ = false;
  int level_ = 0;
  int nested_ = 0;    // nested tables opened by 0x03 and not closed
  int overflow_ = 0;  // levels opened beyond the deepest one and not closed
  std::array<THtmlLevel, kHtmlLevels> levels_;
  bool tagOpen_ = false;
  // When true, the next row definition first closes a row and its table and then starts a new
  // table; 0x02, 0x03 and 0x04 clear it so that the first row goes straight into the table just
  // begun.
  bool rowOpen_ = false;
  // Set by the first row definition that brings columns and cleared only by 0x0D; until it is set,
  // row definitions write no row.
  bool cellContext_ = false;
  bool vertical_ = false;
  // Set by text along a line. The next full CellText uses it up instead of vertical_, so a waiting
  // vertical request carries over to the text after that.
  bool skipVertical_ = false;
  int oneShot_ = 0;  // 1 centre, 2 right
  TPendingText pending_;
};

std::string THtmlTableWriter::Run() {
  TTableReader reader(block_, TableRecordsOffset);
  uint8_t code = 0;
  while (reader.ReadU8(code)) {
    // Outside a table these consume their code byte alone; their operands then read as records.
    static constexpr uint8_t kTableOnly[] = {0x03, 0x06, 0x0B, 0x0C, 0x10, 0x12, 0x13, 0x14, 0x20, 0x30};
    if (!inTable_ && std::find(std::begin(kTableOnly), std::end(kTableOnly), code) != std::end(kTableOnly))
      continue;
    switch (code) {
      case 0x02:
        // Flushed while inTable_ still has its old value, so text from before the table becomes a
        // division and not a cell.
        FlushIfPending();
        inTable_ = true;
        level_ = 1;
        overflow_ = 0;
        Current().Open(1);
        rowOpen_ = false;
        Line(indent_, "<table cellSpacing=\"0\" cellpadding=\"0\" border=\"0\" bordercolor=\"" + colour_ +
                          "\" align=\"center\" width=\"" + std::to_string(width_ - 14) + "\"");
        tagOpen_ = true;
        break;
      case 0x03:
        // Tested before any markup is written: a table too deep gets no tags and leaves nested_
        // alone, and its rows go on using the deepest level.
        if (level_ >= kHtmlLevels - 1) {
          ++overflow_;
          break;
        }
        ++nested_;
        CloseTag();
        Line(At(-2), "<td class=\"YXTableInner\">");
        Line(At(0), "<table style=\"border-top:" + colour_ + " " + "px solid;\" " +
                        " cellSpacing=\"0\" cellpadding=\"0\" border=\"0\" bordercolor=\"" + colour_ +
                        "\" align=\"center\">");
        EnterLevel();
        rowOpen_ = false;
        break;
      case 0x04:
        Flush();
        inTable_ = true;
        level_ = 1;
        overflow_ = 0;
        // An unruled row: no table element is written, and state 2 keeps FinishRow from adding
        // filler cells.
        Current().RowState = 2;
        Current().Column = 1;
        rowOpen_ = false;
        break;
      case 0x05:
        if (inTable_) RowDefinition(reader);
        else ReadRowDefinition(reader, form_);
        break;
      case 0x06:
        // The cell is written before Column moves on, because its width and alignment come from
        // the current column.
        Flush();
        if (Current().Column < kColumnCeiling) ++Current().Column;
        break;
      case 0x07:
        FlushIfPending();
        vertical_ = true;
        break;
      case 0x08:
        pending_.AppendBreak();
        break;
      case 0x09:
      case 0x0A:
        FlushIfPending();
        // Set after the flush, since Flush resets it to 0; the other way round the alignment would
        // be lost, or applied to the earlier text.
        oneShot_ = code == 0x09 ? 1 : 2;
        break;
      case 0x0B:
        // Form 2 has one more byte ahead of the points.
        if (form_ == TableFormRecords2) reader.Skip(1);
        ReadTablePoints(reader, 0x0B);
        break;
      case 0x0C: {
        skipVertical_ = true;
        std::vector<TTablePoint> points;
        std::string text;
        if (ReadTextAlongLine(reader, points, text)) {
          // Text already waiting goes into the same centred cell. Column doesn't move, and the
          // pending text is cleared here because CellText leaves it in place.
          pending_.Append(text);
          Line(At(4), "<td class=\"YXTableInner\" align=\"center\">" + CellText(false) + "</td>");
          pending_.Clear();
        }
        break;
      }
      case 0x0D:
        if (cellContext_) Line(indent_ + 4, "</td>");
        if (rowOpen_) Line(indent_ + 2, "</tr>");
        if (tagOpen_) Line(indent_, "</table>");
        cellContext_ = rowOpen_ = tagOpen_ = false;
        break;
      case 0x0E: {
        std::string text;
        reader.ReadText(text);
        pending_.Append(text);
        break;
      }
      case 0x0F:
      case 0x10:
        FlushIfPending();
        reader.Skip(8);
        break;
      case 0x12:
        EndTable(reader);
        break;
      case 0x13:
        EndNestedTable(reader);
        break;
      case 0x14:
        inTable_ = false;
        // Has to precede level_ = 0, so that the row state cleared is that of the level being
        // left.
        Current().RowState = 0;
        level_ = 0;
        overflow_ = 0;
        Line(indent_ + 2, "</table>");
        rowOpen_ = true;
        break;
      case 0x20:
        reader.Skip(8);
        // Written before the level changes, as the cell belongs to the outer level's column. The
        // block itself gets no tags, only a level of its own.
        Flush();
        EnterLevel();
        break;
      case 0x30:
        // Closings are set against uncounted levels first, and level 1, the table's own, is never
        // left this way.
        if (overflow_ > 0) --overflow_;
        else if (level_ > 1) --level_;
        break;
      default:
        break;
    }
  }
  FlushIfPending();
  // Removes the line end and indent in front of the first element: with an indent of 4, the first
  // 6 characters.
  html_.erase(0, std::min(html_.size(), size_t(std::max(0, indent_ + 2))));
  return std::move(html_);
}

void THtmlTableWriter::RowDefinition(TTableReader& reader) {
  // Comes before the new definition is read and applied, because finishing the old row needs its
  // columns and count.
  FinishRow();
  const TTableRowDef def = ReadRowDefinition(reader, form_);
  THtmlLevel& level = Current();
  // A definition without a height or without columns keeps those of the level's previous row.
  if (def.Height) level.RowHeight = *def.Height * TablePixelsPerUnit;
  if (!def.Columns.empty()) {
    level.Count = ApplyColumns(def.Columns, TablePixelsPerUnit, false, level.Columns);
    cellContext_ = true;
  }
  // Applies only while the start tag is still open, that is, to the first row after 0x02. The
  // style text brings its own ">", so the CloseTag below then adds nothing.
  if (def.TopStyle && tagOpen_) {
    html_ += " style=\"border-top:" + colour_ + " " + "0px solid\">";
    tagOpen_ = false;
  }
  CloseTag();
  if (!cellContext_) return;
  if (rowOpen_) {
    // Every row after a level's first gets a table of its own, as wide as its columns.
    double width = 0;
    for (int i = 0; i < level.Count; ++i) width += level.Columns[size_t(i)].Width;
    Line(At(2), "</tr>");
    Line(At(0), "</table>");
    Line(At(0), "<table cellSpacing=\"0\" cellpadding=\"0\" border=\"0\" bordercolor=\"" + colour_ +
                    "\" width=\"" + std::to_string(RoundToInt(width)) + "\" style=\"border-top:" +
                    colour_ + " " + "0px solid\">");
  }
  Line(At(2), "<tr height=\"" + std::to_string(RoundToInt(level.RowHeight)) + "\">");
  level.Column = 1;
  rowOpen_ = true;
}

// Writes the waiting text while Column still names its place, then, in ruled rows only, adds blank
// cells as long as Column is below Count. Column ends as TableNoColumn, so the caller must set it
// again before the next row's cells.
void THtmlTableWriter::FinishRow() {
  FlushIfPending();
  THtmlLevel& level = Current();
  if (level.RowState == 1) {
    for (; level.Column < level.Count; ++level.Column) {
      Line(At(4), "<td class=\"YXTableInner\" width=\"" +
                      GeneralNumber(level.Columns[size_t(level.Column - 1)].Width) + "\">&nbsp;</td>");
    }
  }
  level.Column = TableNoColumn;
}

// The start tag is closed first, or the last cells would land inside it, and the row is finished
// while inTable_ and level_ still describe it. Nested tables not ended by 0x13 are closed here
// from the inside out: with indent 0 and two open, the tags go to indents 14, 12, 10 and then 8,
// 6, 4.
void THtmlTableWriter::EndTable(TTableReader& reader) {
  CloseTag();
  FinishRow();
  inTable_ = false;
  level_ = 1;
  overflow_ = 0;
  Current().RowState = 0;
  ReadEndRule(reader);
  for (; nested_ > 0; --nested_) {
    Line(At(2), "</tr>");
    Line(At(0), "</table>");
    Line(At(-2), "</td>");
  }
  Line(indent_ + 2, "</tr>");
  Line(indent_, "</table>");
  rowOpen_ = true;
}

void THtmlTableWriter::EndNestedTable(TTableReader& reader) {
  if (overflow_ > 0 || level_ <= 1) {
    // Closes a level never entered (too deep), or would leave the table's own level: the record
    // is read and nothing else happens.
    if (overflow_ > 0) --overflow_;
    ReadEndRule(reader);
    return;
  }
  // The closing tags are written before nested_ drops, so they line up with the tags 0x03 wrote.
  // The nested table filled one cell of the outer row, hence the step of the outer Column, and
  // that row is open again, hence rowOpen_.
  CloseTag();
  FinishRow();
  Current().RowState = 0;
  ReadEndRule(reader);
  --level_;
  if (Current().Column < kColumnCeiling) ++Current().Column;
  Line(At(2), "</tr>");
  Line(At(0), "</table>");
  Line(At(-2), "</td>");
  if (nested_ > 0) --nested_;
  rowOpen_ = true;
}

// Writes what is pending, even if empty, and then clears it together with the one-time alignment.
// In a table, a column alignment above 5 writes no cell, yet the text is cleared all the same;
// outside, oneShot_ of 0 to 2 picks the division.
void THtmlTableWriter::Flush() {
  const std::string text = CellText(true);
  if (inTable_) {
    const TTableColumn column = CurrentColumn();
    if (const char* cellClass = CellClass(column.Alignment)) {
      Line(At(4), "<td " + std::string(" style=\"border-left:") + colour_ + " " + "0px solid;" +
                      "border-top:" + colour_ + " 0px solid;" + "border-right:" + colour_ +
                      " 0px solid;" + "border-bottom:" + colour_ + " 0px solid\"" + cellClass +
                      GeneralNumber(column.Width) + "\">" + (text.empty() ? "&nbsp;" : text) + "</td>");
    }
  } else {
    static const char* const kDivisions[] = {"<div class=\"YXTableOuter\">",
                                             "<div class=\"YXTableOuter\" align=\"center\">",
                                             "<div class=\"YXTableOuter\" align=\"right\">"};
    Line(indent_, kDivisions[oneShot_] + text + "</div>");
  }
  oneShot_ = 0;
  pending_.Clear();
}

// The pending text as HTML. allSteps: leading blanks trimmed, converted to the display script,
// blanks between digits dropped, vertical writing applied; always: hit labels and escaping.
std::string THtmlTableWriter::CellText(bool allSteps) {
  // Works on a copy; clearing the pending text is left to the caller.
  std::vector<TPendingPiece> pieces = pending_.Pieces();
  if (allSteps) {
    // A first piece made up only of blanks disappears altogether, and the trimming stops at a line
    // break, so blanks after a break are kept.
    while (!pieces.empty() && !pieces.front().Break) {
      pieces.front().Text = TrimChar(pieces.front().Text, 0, ' ');
      if (!pieces.front().Text.empty()) break;
      pieces.erase(pieces.begin());
    }
    for (auto& piece : pieces) {
      if (!piece.Break) piece.Text = ConvertText(piece.Text, csSimplified);
    }
  }
  std::vector<TUnit> units = SplitUnits(pieces);
  if (allSteps) {
    // Must run before the vertical step, which puts a break after each character and would leave
    // no blank with digits directly beside it.
    DropBlanksBetweenDigits(units);
    if (skipVertical_) {
      skipVertical_ = false;
    } else if (vertical_) {
      vertical_ = false;
      std::vector<TUnit> written;
      for (auto& unit : units) {
        const bool character = !unit.Markup;
        written.push_back(std::move(unit));
        // The last character gets a break too: "AB" becomes A, break, B, break. Breaks already in
        // the text are passed on without another.
        if (character) written.push_back({"<br>", true});
      }
      units = std::move(written);
    }
  }

  // Hits are found in the plain text; each range's label opens before the character holding its
  // first byte and closes after the one holding its last.
  std::string plain;
  // Markup adds no bytes to the plain text, so a hit can run across a line break. For A, break, B
  // the plain text is "AB" and the starts are 0, 1, 1.
  std::vector<size_t> startOf(units.size(), 0);
  for (size_t k = 0; k < units.size(); ++k) {
    startOf[k] = plain.size();
    if (!units[k].Markup) plain += units[k].Bytes;
  }
  std::vector<int> opens(units.size(), 0);
  std::vector<int> closes(units.size(), 0);
  // Markup units are passed over because they share their start with the character after them. A
  // byte outside the text gives units.size(), and the range is then left out.
  auto unitHolding = [&](size_t byte) {
    for (size_t k = 0; k < units.size(); ++k) {
      if (!units[k].Markup && byte >= startOf[k] && byte < startOf[k] + units[k].Bytes.size()) return k;
    }
    return units.size();
  };
  for (const THitRange& range : ShownCellHits(hits_, plain, highlightStyle_)) {
    // Range starts count from 1. In "AB" a hit with Start 2 and Length 1 has first byte 2 - 1 = 1
    // and last byte 2 + 1 - 2 = 1, both in B.
    const size_t first = unitHolding(size_t(range.Start) - 1);
    const size_t last = unitHolding(size_t(range.Start) + size_t(range.Length) - 2);
    if (first == units.size() || last == units.size()) continue;
    // Counts rather than flags, since several ranges may open or close at the same character.
    ++opens[first];
    ++closes[last];
  }

  std::string html;
  for (size_t k = 0; k < units.size(); ++k) {
    if (units[k].Markup) {
      html += units[k].Bytes;
      continue;
    }
    for (int i = 0; i < opens[k]; ++i) html += "<label class=\"Match\">";
    // Escaping comes last, character by character, because hit positions refer to the unescaped
    // text.
    html += HtmlText(units[k].Bytes);
    for (int i = 0; i < closes[k]; ++i) html += "</label>";
  }
  return html;
}

// "<td" or "<th" as a whole tag name at `position` (0-based) of a lower-case copy.
bool IsCellTagAt(const std::string& lower, size_t position) {
  // The 3 is the length of "<td" or "<th". The character after it tells "<th>" from "<thead>",
  // where it is "e"; a name at the very end of the text counts as whole.
  const size_t after = position + 3;
  if (after >= lower.size()) return true;
  const char c = lower[after];
  return c == ' ' || c == '>' || c == '/' || c == '\t' || c == '\r' || c == '\n';
}

// Inserts `piece` after every cell tag name `tag` ("<td" or "<th").
std::string InsertAfterCellTags(const std::string& text, const std::string& tag, const std::string& piece) {
  // The search uses the lower-case copy while the output is cut from the original, so tags keep
  // their case; this relies on both having the same length.
  const std::string lower = LowerAscii(text);
  std::string result;
  size_t copied = 0;
  for (int found = FindOutsideTags(tag, lower, true, 1); found != 0;
       found = FindOutsideTags(tag, lower, true, found + int(tag.size()))) {
    // Found positions count from 1, with 0 for none. For "<TD>a" the position is 1: "<TD" is
    // copied, the piece goes in, and ">a" follows as the rest.
    const size_t at = size_t(found) - 1;
    if (!IsCellTagAt(lower, at)) continue;
    result.append(text, copied, at + tag.size() - copied);
    result += piece;
    copied = at + tag.size();
  }
  result.append(text, copied, std::string::npos);
  return result;
}

}  // namespace

void TableToHtml(const TCellHitFinder& hits, std::span<const uint8_t> block, int32_t indent,
                 std::string& html) {
  html.clear();
  const auto head = ReadTableHead(block);
  if (!head) return;
  // The stored markup is passed on as it is: hits are not marked and the script is not converted.
  if (head->Form == TableFormMarkup) {
    const std::string colour = ColorToHex(uint32_t(DisplaySettings().TableLineColor));
    html = "<table cellSpacing=\"0\" cellpadding=\"1\" border=\"1\" bordercolor=\"" + colour +
           "\" align=\"center\" style=\"border-left-width:2px;border-top-width:2px\">" + kHtmlLineEnd +
           std::string(size_t(std::max(0, indent)), ' ') +
           std::string(block.begin() + TableRecordsOffset, block.end()) + kHtmlLineEnd + "</table>";
    return;
  }
  // For any other form, as for an unreadable head, html stays empty.
  if (!IsRecordForm(head->Form)) return;
  html = THtmlTableWriter(hits, block, *head, indent).Run();
}

void LineTableToHtml(std::span<const uint8_t> block, int32_t indent, uint8_t alignment,
                     std::string& text) {
  text.clear();
  // Only the length is checked, not the form, so the caller must pass a block whose bytes after
  // the head are markup.
  if (block.size() < TableRecordsOffset) return;
  std::string markup(block.begin() + TableRecordsOffset, block.end());
  std::string lower = LowerAscii(markup);
  if (const int table = FindOutsideTags("<table", lower, false, 1); table != 0) {
    // The stored start tag and anything before it are dropped, since a new one is written below.
    // With no ">" to end it, the whole markup is removed.
    const size_t close = markup.find('>', size_t(table) - 1);
    markup.erase(0, close == std::string::npos ? std::string::npos : close + 1);
  }
  const std::string borders = " style=\"border-left:none;border-top:none\"";
  markup = InsertAfterCellTags(InsertAfterCellTags(markup, "<td", borders), "<th", borders);

  static const char* const kAlignments[] = {"right", "center", "left"};
  const std::string blanks(size_t(std::max(0, indent)), ' ');
  // 0 is right, 1 centre and 2 left; higher values fall back to centre.
  text = blanks + "<table border=\"1\" align=\"" + kAlignments[alignment > 2 ? 1 : alignment] +
         "\" cellpadding=\"1\" cellspacing=\"0\" bordercolor=\"" +
         ColorToHex(uint32_t(DisplaySettings().TableLineColor)) +
         "\" style=\"border-left-width:2px;border-top-width:2px\">" + kHtmlLineEnd + blanks + "  " + markup +
         kHtmlLineEnd + blanks + "</table>";
}

void NextTableCellText(std::span<const uint8_t> block, int32_t& position, std::string& text) {
  text.clear();
  // A caller starts with 0 and passes the returned position back unchanged; in the record forms
  // any other value could fall inside a record and have operands read as codes.
  if (position <= 16) position = 17;
  const auto head = ReadTableHead(block);
  if (!head || size_t(position) >= block.size()) return;

  if (head->Form == TableFormMarkup) {
    size_t at = size_t(position);
    if (block[at] == '<') {
      while (at < block.size() && block[at] != '>') ++at;
    }
    size_t end = at;
    while (end < block.size() && block[end] != '<') ++end;
    text.assign(block.begin() + at, block.begin() + end);
    // Left on the next "<" or at the block's end, where the following call goes on.
    position = int32_t(end);
    return;
  }
  if (!IsRecordForm(head->Form)) return;

  TTableReader reader(block, size_t(position));
  uint8_t code = 0;
  // Stops after the first text that isn't empty, so empty text records are passed over and, in the
  // record forms, an empty result means the block is used up. Codes with operands must consume
  // them here even though their content isn't needed.
  while (text.empty() && reader.ReadU8(code)) {
    switch (code) {
      case 0x05:
        ReadRowDefinition(reader, head->Form);
        break;
      case 0x0B:
        if (head->Form == TableFormRecords2) reader.Skip(1);
        ReadTablePoints(reader, 0x0B);
        break;
      case 0x0C: {
        std::vector<TTablePoint> points;
        ReadTextAlongLine(reader, points, text);
        break;
      }
      case 0x0E:
        reader.ReadText(text);
        break;
      case 0x0F:
      case 0x10:
      case 0x20:
        reader.Skip(8);
        break;
      case 0x12:
      case 0x13:
        ReadEndRule(reader);
        break;
      default:
        break;
    }
  }
  position = int32_t(reader.Position());
}

void LineTableToHtml(int32_t tableNo, int32_t indent, uint8_t alignment, std::string& text) {
  text.clear();
  TDataServer* reader = CurrentDataServer();
  TByteList block;
  // With no data server or no such table the text stays empty. The block is local, which is enough
  // because the other overload copies what it needs into the text.
  if (reader == nullptr || !reader->GetTableData(tableNo, block)) return;
  LineTableToHtml(std::span<const uint8_t>(block), indent, alignment, text);
}
