/*
 * Draws a table stored as a stream of one-byte codes with operands, either on a given canvas or on
 * a bitmap sized to fit it. TTableDrawer::Run reads the codes in order and keeps one TDrawLevel
 * for each nesting depth, while text gathers in pending_ until Flush places, marks and draws it.
 * Flush works from the current cell, so a step that moves the cell, the row or the level has to
 * flush first if the text belongs to the old place. A row's rules are drawn when its cells are
 * left and when the row is finished. DrawTableToBitmap runs the same drawing and uses the height
 * it returns to enlarge or crop the image.
 */
#include "render/TabDraw.h"

#include "foundation/Chinese.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "render/Canvas.h"
#include "render/DisplaySettings.h"
#include "render/TableBlock.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int kLevels = 7;                  // 0 outside, 1 the table, 2 to 6 nested tables and blocks
constexpr double kPixelLimit = 1 << 24;     // coordinates made from outside numbers stay inside this
constexpr int kTextSizeLimit = 4096;        // text size in pixels
constexpr int kBitmapSideLimit = 16384;
// This is 33,554,432 pixels, so a bitmap of the full 16384 width may be at most 2048 high.
constexpr int64_t kBitmapAreaLimit = int64_t(32) << 20;
constexpr int kBitmapBorder = 4;

// A pixel coordinate from a computed one: rounded (halves to even), NaN as 0, held in range.
int Px(double value) {
  // std::clamp hands NaN back unchanged, so it has to be caught before the rounding.
  if (std::isnan(value)) return 0;
  return RoundToInt(std::clamp(value, -kPixelLimit, kPixelLimit));
}

// The characters of a GBK text, a lead byte from 0x81 with its second byte as one.
std::vector<std::string_view> Characters(std::string_view text) {
  // The views point into the given text, which must stay alive and unchanged while they are used.
  std::vector<std::string_view> characters;
  for (size_t i = 0; i < text.size(); i += GbkCharLength(text, i)) characters.push_back(text.substr(i, GbkCharLength(text, i)));
  return characters;
}

// The position and row state of one nesting depth. RowTop and CellLeft are the top left corner of
// the current cell in canvas pixels, and Column counts from 1. Columns, heights and rule styles
// carry over from row to row until a row definition replaces them.
struct TDrawLevel {
  double RowTop = 0;    // R
  double RowLeft = 0;
  double CellLeft = 0;  // X
  int Column = TableNoColumn;
  int Count = 0;
  double RowHeight = 0;  // H
  double PrevRowHeight = 0;
  int RowState = 0;  // 1 ruled, 2 unruled, 0 outside
  uint8_t TopStyle = 1;
  uint8_t RightStyle = 1;
  bool Block = false;  // opened by 0x20: rows run down the block, then on in a column to the right
  double BlockTop = 0;
  double BlockHeight = 0;
  std::array<TTableColumn, TableColumnLimit> Columns{};
};

// Serves for one Run: the levels and the text state are set up there and are not reset afterwards.
// It holds references to the canvas and the hit finder and a view of the block, so these must
// outlive it.
class TTableDrawer {
public:
  TTableDrawer(TCanvas& canvas, QPoint origin, double pixelsPerUnit, const TCellHitFinder& hits,
               std::span<const uint8_t> block, const TTableHead& head, TIntegerList* hitLines)
      : canvas_(canvas), origin_(origin), ppu_(pixelsPerUnit), hits_(hits), block_(block),
        form_(head.Form), hitLines_(hitLines), lineWidth_(DisplaySettings().TableLineWidth),
        tableWidth_(Px(head.Width * pixelsPerUnit)) {}

  int32_t Run();

private:
  TDrawLevel& Cur() { return levels_[size_t(level_)]; }
  TTableColumn CurrentColumn() {
    const TDrawLevel& level = levels_[size_t(level_)];
    if (level.Column >= 1 && level.Column <= TableColumnLimit) return level.Columns[size_t(level.Column - 1)];
    // No current column (before a level's first row, after a finished row): the rest of the table.
    return {std::max(0.0, origin_.x() + double(tableWidth_) - level.CellLeft), 1, 0};
  }
  // A configured width of 0 still gives rules one pixel wide, while the gaps computed from
  // lineWidth_ itself shrink to 0.
  int RuleWidth() const { return std::max(1, lineWidth_); }

  void Rule(uint8_t style, double x1, double y1, double x2, double y2, int dx, int dy);
  void StartTable();
  void EnterLevel(bool block, double blockHeight);
  void RowDefinition(TTableReader& reader);
  void FinishRow();
  void EndTable(TTableReader& reader);
  void EndNestedTable(TTableReader& reader);
  void LeaveBlock();
  void Line(TTableReader& reader);
  void TextAlongLine(TTableReader& reader);
  QPointF CellPoint(const TTablePoint& point);
  void UseTextFont();
  void Flush();
  void DrawPiece(double x, double y, std::string_view piece, bool hit);

  TCanvas& canvas_;
  const QPoint origin_;
  const double ppu_;
  const TCellHitFinder& hits_;
  std::span<const uint8_t> block_;
  const uint8_t form_;
  TIntegerList* hitLines_;
  const int lineWidth_;   // TLW
  const int tableWidth_;  // pixels

  std::array<TDrawLevel, kLevels> levels_;
  int level_ = 1;
  int overflow_ = 0;  // levels opened beyond the deepest one and not closed
  bool inTable_ = false;
  // Text read but not yet drawn. Successive text records join here, so they are searched for hits,
  // measured and aligned as one piece.
  std::string pending_;
  // When false, the next Flush starts the text at the current cell's top left; when true, textX_
  // and textY_ already hold the place to go on from.
  bool placed_ = true;
  double textX_ = 0;
  double textY_ = 0;
  int size_ = 0;        // S
  // The height of the line being filled, used by the next line break and then reset to 0; the
  // break takes size_ if it is still 0.
  int lineHeight_ = 0;  // L
  int oneShot_ = 0;     // 1 centre, 2 right
  bool vertical_ = false;
  bool skip_ = false;
  QColor textColour_;  // the table font's own colour, for text outside hits
};

// Runs through the records until no further code can be read and returns the height used below the
// origin. A code without a case is passed over as a single byte.
int32_t TTableDrawer::Run() {
  canvas_.SetBrushStyle(TBrushStyle::Clear);
  canvas_.SetPenWidth(lineWidth_);
  canvas_.SetPenColor(ColorFromBGR(DisplaySettings().TableLineColor));
  for (auto& level : levels_) {
    // Every level starts two line widths above the origin. StartTable adds four, so with a line
    // width of 1 and an origin of 4 the first table's rows begin at 4 - 2 + 4 = 6.
    level.RowTop = origin_.y() - 2.0 * lineWidth_;
    level.RowLeft = level.CellLeft = origin_.x();
    level.Columns.fill({0, 1, 0});
  }
  textX_ = origin_.x();
  textY_ = origin_.y();
  size_ = std::clamp(std::abs(canvas_.FontHeight()), 0, kTextSizeLimit);

  TTableReader reader(block_, TableRecordsOffset);
  uint8_t code = 0;
  while (reader.ReadU8(code)) {
    // Outside a table these consume their code byte alone; their operands then read as records.
    static constexpr uint8_t kTableOnly[] = {0x03, 0x06, 0x0B, 0x0C, 0x10, 0x12, 0x13, 0x20, 0x30};
    if (!inTable_ && std::find(std::begin(kTableOnly), std::end(kTableOnly), code) != std::end(kTableOnly))
      continue;
    switch (code) {
      case 0x02:
        StartTable();
        break;
      case 0x03:
        Flush();
        EnterLevel(false, 0);
        break;
      case 0x04:
        Flush();
        // Coming from outside a table, level 1 takes over the height the outside flow has reached,
        // so the new rows do not cover earlier text.
        if (level_ == 0) levels_[1].RowTop = levels_[0].RowTop;
        inTable_ = true;
        level_ = 1;
        overflow_ = 0;
        Cur().CellLeft = origin_.x();
        Cur().RowState = 2;
        Cur().Column = 1;
        break;
      // Outside a table the definition is still read, only to step over its operands; otherwise
      // their bytes would be taken for codes.
      case 0x05:
        if (inTable_) RowDefinition(reader);
        else ReadRowDefinition(reader, form_);
        break;
      // Moves to the next cell. The pending text still belongs to the old cell, so it is flushed
      // before CellLeft moves; the old cell's left rule is drawn here, and FinishRow later draws
      // only those of the remaining columns.
      case 0x06: {
        Flush();
        placed_ = false;
        TDrawLevel& level = Cur();
        if (level.Column >= 1 && level.Column <= TableColumnLimit) {
          const TTableColumn& column = level.Columns[size_t(level.Column - 1)];
          if (level.RowState == 1) {
            Rule(column.LeftStyle, level.CellLeft, level.RowTop, level.CellLeft,
                 level.RowTop + level.RowHeight, 2, 0);
          }
          level.CellLeft += column.Width;
          ++level.Column;
        }
        break;
      }
      case 0x07:
        Flush();
        vertical_ = true;
        break;
      case 0x08:
        Flush();
        if (lineHeight_ == 0) lineHeight_ = size_;
        // The first line break in a fresh cell sets the text at the cell's top instead of moving
        // down a line.
        if (!placed_) textY_ = Px((lineWidth_ + 1) / 2.0 + Cur().RowTop);
        else textY_ += lineHeight_;
        placed_ = true;
        // Outside a table the row top follows the text down, because the next table takes its
        // starting height from it.
        if (!inTable_) Cur().RowTop += lineHeight_ + 2.0 * lineWidth_;
        textX_ = Px(2.0 * lineWidth_ + Cur().CellLeft);
        lineHeight_ = 0;
        break;
      case 0x09:
      case 0x0A:
        Flush();
        // Set after the flush, so that the alignment applies to the text that follows and not to
        // the text before it.
        oneShot_ = code == 0x09 ? 1 : 2;
        break;
      case 0x0B:
        Line(reader);
        break;
      case 0x0C:
        TextAlongLine(reader);
        break;
      case 0x0E: {
        std::string text;
        reader.ReadText(text);
        pending_ += text;
        break;
      }
      case 0x0F: {
        Flush();
        double value = 0;
        if (!reader.ReadF64(value)) break;
        size_ = std::clamp(Px(value * ppu_), 0, kTextSizeLimit);
        // Outside a table the line grows to the largest size used on it, so the next break clears
        // the tallest text.
        if (!inTable_ && lineHeight_ < size_) lineHeight_ = size_;
        break;
      }
      case 0x10: {
        Flush();
        double value = 0;
        if (reader.ReadF64(value)) textX_ = Px(textX_ + Px(value * ppu_));
        break;
      }
      case 0x12:
        EndTable(reader);
        break;
      case 0x13:
        EndNestedTable(reader);
        break;
      case 0x14:
        Cur().RowState = 0;
        // Text after the table goes on below it, not from where the outside flow last stood.
        levels_[0].RowTop = Cur().RowTop;
        inTable_ = false;
        level_ = 0;
        overflow_ = 0;
        placed_ = false;
        break;
      // The operand is the block's height in table units. If it cannot be read, no level is
      // opened.
      case 0x20: {
        double value = 0;
        if (!reader.ReadF64(value)) break;
        Flush();
        EnterLevel(true, value * ppu_);
        break;
      }
      case 0x30:
        LeaveBlock();
        break;
      default:
        break;
    }
  }
  // Text left over after the last record goes below the current row, and the returned height then
  // ends one text size below its last line.
  if (!pending_.empty()) {
    Cur().RowTop += Cur().RowHeight;
    Flush();
    Cur().RowTop = textY_ + size_;
  }
  return Px(Cur().RowTop) - origin_.y();
}

// A rule in a style: 0 none, 2 thick, 3 double (a second line dx, dy away), any other thin. The
// table line width makes thin rules and the lines of double ones that many pixels wide, thick
// ones twice as wide.
void TTableDrawer::Rule(uint8_t style, double x1, double y1, double x2, double y2, int dx, int dy) {
  if (style == 0) return;
  canvas_.SetPenWidth(style == 2 ? 2 * RuleWidth() : RuleWidth());
  canvas_.MoveTo(Px(x1), Px(y1));
  canvas_.LineTo(Px(x2), Px(y2));
  if (style == 3) {
    // The offset is added after rounding, so the two lines of a double rule stay exactly that far
    // apart wherever the rule falls.
    canvas_.MoveTo(Px(x1) + dx, Px(y1) + dy);
    canvas_.LineTo(Px(x2) + dx, Px(y2) + dy);
  }
}

void TTableDrawer::StartTable() {
  // Text waiting in front of the table is drawn first and pushes the table down by its line
  // height.
  if (!pending_.empty()) {
    Flush();
    Cur().RowTop += lineHeight_;
  }
  if (level_ == 0) levels_[1].RowTop = levels_[0].RowTop;
  level_ = 1;
  overflow_ = 0;
  inTable_ = true;
  TDrawLevel& level = Cur();
  level.RowTop += 4.0 * lineWidth_;
  level.RowLeft = level.CellLeft;
  level.RowState = 1;
  level.Column = TableNoColumn;
  // With no columns and no height, the FinishRow call at the first row definition draws no rules,
  // and that row begins at RowTop itself.
  level.Count = 0;
  level.RowHeight = 0;
  placed_ = false;
}

void TTableDrawer::EnterLevel(bool block, double blockHeight) {
  // Levels deeper than 6 are only counted, and their records act on level 6. The count lets their
  // closing records pair up without closing level 6 too early.
  if (level_ >= kLevels - 1) {
    ++overflow_;
    return;
  }
  const TDrawLevel& outer = Cur();
  TDrawLevel& inner = levels_[size_t(level_ + 1)];
  // The inner level starts at the corner of the outer cell. Its columns are not cleared, but a
  // Count of 0 keeps them from being ruled until a row definition supplies new ones.
  inner.RowTop = outer.RowTop;
  inner.RowLeft = inner.CellLeft = outer.CellLeft;
  inner.RowState = 1;
  inner.Column = TableNoColumn;
  inner.Count = 0;
  inner.RowHeight = 0;
  inner.Block = block;
  inner.BlockTop = inner.RowTop;
  inner.BlockHeight = blockHeight;
  ++level_;
}

void TTableDrawer::RowDefinition(TTableReader& reader) {
  // The old row must be finished before the new definition is applied, since its rules need the
  // old heights, columns and styles.
  FinishRow();
  TDrawLevel& level = Cur();
  // Kept before the height is overwritten: the new row starts below the old one by the old row's
  // height.
  level.PrevRowHeight = level.RowHeight;
  const TTableRowDef def = ReadRowDefinition(reader, form_);
  if (def.Height) level.RowHeight = *def.Height * ppu_;
  if (!def.Columns.empty()) level.Count = ApplyColumns(def.Columns, ppu_, true, level.Columns);
  if (def.TopStyle) level.TopStyle = *def.TopStyle;
  if (def.RightStyle) level.RightStyle = *def.RightStyle;
  level.RowTop += level.PrevRowHeight;
  level.Column = 1;
  level.CellLeft = level_ == 1 ? origin_.x() : level.RowLeft;
  // A row that would run past the block's end moves to the top of a column on the right. In a
  // block from 100 with height 50, rows of 20 stand at 100 and 120; the third would end at 160,
  // beyond 150, so it goes back to 100. The first row stays at the top even if it is taller than
  // the block.
  if (level.Block && level.RowTop > level.BlockTop &&
      level.RowTop + level.RowHeight > level.BlockTop + level.BlockHeight) {
    double rowWidth = 0;
    for (int i = 0; i < level.Count; ++i) rowWidth += level.Columns[size_t(i)].Width;
    level.RowLeft += rowWidth;
    level.CellLeft = level.RowLeft;
    level.RowTop = level.BlockTop;
  }
}

void TTableDrawer::FinishRow() {
  Flush();
  TDrawLevel& level = Cur();
  if (level.RowState == 1) {
    // Goes on from the column the row had reached. It also carries CellLeft to the row's right
    // edge, which the top and right rules below need, so the loop has to come first.
    for (; level.Column >= 1 && level.Column <= level.Count; ++level.Column) {
      const TTableColumn& column = level.Columns[size_t(level.Column - 1)];
      Rule(column.LeftStyle, level.CellLeft, level.RowTop, level.CellLeft, level.RowTop + level.RowHeight, -2, 0);
      level.CellLeft += column.Width;
    }
    if (level.Count > 0) {
      Rule(level.TopStyle, level.RowLeft, level.RowTop, level.CellLeft, level.RowTop, 0, -2);
      Rule(level.RightStyle, level.CellLeft, level.RowTop, level.CellLeft, level.RowTop + level.RowHeight, 2, 0);
    }
  }
  canvas_.SetPenWidth(1);
  level.Column = TableNoColumn;
}

void TTableDrawer::EndTable(TTableReader& reader) {
  // The rule style is read ahead of everything else and is thin when the record gives none.
  const uint8_t style = ReadEndRule(reader).value_or(1);
  FinishRow();
  TDrawLevel& level = Cur();
  level.RowTop += level.RowHeight;
  Rule(style, level.RowLeft, level.RowTop, level.CellLeft, level.RowTop, 0, 2);
  inTable_ = false;
  level_ = 1;
  overflow_ = 0;
  // Back to the left edge, with a gap of two line widths and 2 pixels below the bottom rule, where
  // any following text begins.
  Cur().CellLeft = origin_.x();
  Cur().RowTop += 2.0 * lineWidth_ + 2;
  textY_ = Px(Cur().RowTop);
  placed_ = true;
}

void TTableDrawer::EndNestedTable(TTableReader& reader) {
  // Read before the level checks, so that the operand is consumed even when the record has no
  // effect.
  const uint8_t style = ReadEndRule(reader).value_or(1);
  if (overflow_ > 0) {
    --overflow_;
    return;
  }
  // A table cannot leave its own level: such a record is read and has no effect.
  if (level_ <= 1) return;
  FinishRow();
  TDrawLevel& inner = Cur();
  inner.RowTop += inner.RowHeight;
  Rule(style, inner.RowLeft, inner.RowTop, inner.CellLeft, inner.RowTop, 0, 2);
  const double innerX = inner.CellLeft;
  inner.RowTop = 0;
  inner.RowState = 0;
  --level_;
  // The nested table stands for the outer cell it was opened in: the outer row goes on from the
  // nested right edge, in the next column.
  Cur().CellLeft = innerX;
  if (Cur().Column < TableNoColumn) ++Cur().Column;
  placed_ = false;
}

// Closes a level without flushing text or drawing a bottom rule, and moves the outer row top down
// past it. Levels counted in overflow_ are closed first.
void TTableDrawer::LeaveBlock() {
  if (overflow_ > 0) {
    --overflow_;
    return;
  }
  if (level_ <= 1) return;
  const TDrawLevel& inner = Cur();
  // The outer rows go on below the whole block, whichever column of rows it ended in.
  const double below = inner.Block ? inner.BlockTop + inner.BlockHeight : inner.RowTop;
  --level_;
  Cur().RowTop = below;
}

// Turns a point measured from a cell corner into canvas pixels. Corners 3 and 4 measure leftwards
// from the right edge, 2 and 4 upwards from the bottom, and others from the top left. In a cell at
// 100 with width 80, 10 pixels across from corner 4 gives 170.
QPointF TTableDrawer::CellPoint(const TTablePoint& point) {
  const TDrawLevel& level = Cur();
  const double width = CurrentColumn().Width;
  const double across = point.Across * ppu_;
  const double down = point.Down * ppu_;
  const bool right = point.Corner == 3 || point.Corner == 4;
  const bool bottom = point.Corner == 2 || point.Corner == 4;
  return {right ? level.CellLeft + width - across : level.CellLeft + across,
          bottom ? level.RowTop + level.RowHeight - down : level.RowTop + down};
}

void TTableDrawer::Line(TTableReader& reader) {
  // Only the form TableFormRecords2 stores a style byte here; lines in other forms are thin.
  uint8_t style = 1;
  if (form_ == TableFormRecords2 && !reader.ReadU8(style)) return;
  const std::vector<TTablePoint> points = ReadTablePoints(reader, 0x0B);
  // Checked after the points are read, so a line that is not drawn still has its whole record
  // consumed.
  if (points.size() < 2 || style == 0) return;
  const QPointF from = CellPoint(points[0]);
  const QPointF to = CellPoint(points[1]);
  canvas_.SetPenWidth(style == 2 ? 2 * RuleWidth() : RuleWidth());
  canvas_.MoveTo(Px(from.x()), Px(from.y()));
  canvas_.LineTo(Px(to.x()), Px(to.y()));
  canvas_.SetPenWidth(1);
}

void TTableDrawer::TextAlongLine(TTableReader& reader) {
  std::vector<TTablePoint> points;
  std::string text;
  ReadTextAlongLine(reader, points, text);
  pending_ += text;
  skip_ = true;  // the pending text is drawn here; its flush draws nothing
  if (points.empty()) return;
  const std::string converted = ConvertText(pending_, csSimplified);
  UseTextFont();
  canvas_.SetBrushStyle(TBrushStyle::Clear);
  const QPointF first = CellPoint(points[0]);
  if (points.size() == 1) {
    canvas_.TextOut(Px(first.x()), Px(first.y()), converted);
    return;
  }
  const QPointF second = CellPoint(points[1]);
  const std::vector<std::string_view> characters = Characters(converted);
  const double n = double(characters.size());
  // The n characters start at j/n of the way, so four of them over 100 pixels stand at 0, 25, 50
  // and 75, and none starts on the second point.
  for (size_t j = 0; j < characters.size(); ++j) {
    canvas_.TextOut(Px(first.x() + (second.x() - first.x()) * double(j) / n),
                    Px(first.y() + (second.y() - first.y()) * double(j) / n), characters[j]);
  }
}

void TTableDrawer::UseTextFont() {
  const TFontRecord& record = inTable_ ? DisplaySettings().InTableFont : DisplaySettings().OutTableFont;
  const double scaled = std::abs(record.Size * double(canvas_.PixelsPerInch()) / 72.0) * ppu_;
  canvas_.SetFontRecord(record, 1.0);
  // The text is kept 4 pixels below size_, and never under 0: a scaled height of 24 with size_ 20
  // gives 16. Wrapped lines in Flush step by the same size_ - 4.
  canvas_.SetFontHeight(std::min(std::clamp(Px(scaled), 0, kTextSizeLimit), std::max(0, size_ - 4)));
  // Taken right after the font is set, because DrawPiece overwrites the canvas font colour for
  // hits.
  textColour_ = canvas_.Font().Color;
}

void TTableDrawer::DrawPiece(double x, double y, std::string_view piece, bool hit) {
  if (hit) {
    canvas_.SetBrushStyle(TBrushStyle::Solid);
    canvas_.SetBrushColor(ColorFromBGR(DisplaySettings().MatchBackColor));
    canvas_.SetFontColor(ColorFromBGR(DisplaySettings().MatchFontColor));
  } else {
    canvas_.SetBrushStyle(TBrushStyle::Clear);
    canvas_.SetFontColor(textColour_);
  }
  canvas_.TextOut(Px(x), Px(y), piece);
  // The list stays strictly ascending, so several hits on one line are recorded once, and a hit no
  // lower than the last recorded Y adds nothing.
  if (hit && hitLines_ && (hitLines_->empty() || hitLines_->back() < Px(y))) hitLines_->push_back(Px(y));
}

void TTableDrawer::Flush() {
  // With nothing to draw, the centring, vertical and skip flags stay set and wait for the next
  // text.
  if (pending_.empty()) return;
  std::string text = TrimChar(pending_, 0, ' ');
  pending_.clear();
  const int oneShot = oneShot_;
  oneShot_ = 0;

  std::vector<bool> hitBytes(text.size(), false);
  for (const THitRange& range : ShownCellHits(hits_, text, DisplaySettings().HighlightStyle)) {
    // Hit ranges count from 1, the byte map from 0.
    std::fill_n(hitBytes.begin() + (range.Start - 1), range.Length, true);
  }
  // The hits were found in the text before conversion, but isHit looks them up by byte position in
  // the converted text. This relies on the conversion keeping every character's length in bytes.
  text = ConvertText(text, csSimplified);

  TDrawLevel& level = Cur();
  if (!placed_) {
    textY_ = Px(lineWidth_ / 2.0 + level.RowTop) + 2;
    textX_ = Px(level.CellLeft) + 2 * lineWidth_ + 2;
    placed_ = true;
  }
  UseTextFont();
  const int width = canvas_.TextWidth(text);
  double x = textX_;
  double room = 0;
  double lineStart = origin_.x();
  if (inTable_) {
    const TTableColumn column = CurrentColumn();
    room = column.Width;
    lineStart = Px(level.CellLeft) + 2 * lineWidth_ + 2;
    // In a column of 100 with a line width of 1, text narrower than 96 is centred or set right;
    // wider text starts at the left like the other alignments.
    const bool fits = width < column.Width - 4.0 * lineWidth_;
    switch (column.Alignment) {
      case 0:
      case 1: x = lineStart; break;
      case 2:
      case 4: x = fits ? Px((column.Width - width) / 2 + level.CellLeft) : lineStart; break;
      case 3:
      case 5: x = fits ? Px(column.Width + level.CellLeft) - width - 2 : lineStart; break;
      default: break;
    }
  } else {
    room = tableWidth_;
    double aligned = origin_.x();
    // For a table of 600, text of 100 and a size of 16, centring adds 250 - 16 + 2 = 236, and
    // setting right adds 500 - 16 + 2 = 486.
    if (oneShot == 1) aligned += std::max(0.0, (tableWidth_ - width) / 2.0 - size_ + 2);
    if (oneShot == 2) aligned += std::max(0.0, double(tableWidth_) - width - size_ + 2);
    // The aligned start never goes left of textX_, so it cannot run back over text already on the
    // line.
    x = std::max(textX_, double(Px(aligned)));
  }

  // TextAlongLine has already drawn this text. The flush still clears it and settles the cell's
  // text position.
  if (skip_) {
    skip_ = false;
    return;
  }
  const std::vector<std::string_view> characters = Characters(text);
  auto isHit = [&](std::string_view c) {
    const size_t at = size_t(c.data() - text.data());
    // A two-byte character counts as a hit when either of its bytes lies in a range, so it is
    // never split between two colours.
    return hitBytes[at] || (c.size() == 2 && hitBytes[at + 1]);
  };
  if (vertical_) {
    vertical_ = false;
    // One character below the other, a text size apart. What follows starts one size to the right,
    // at the height the column ended.
    for (std::string_view c : characters) {
      DrawPiece(x, textY_, c, isHit(c));
      textY_ += size_;
    }
    // Text may overrun the room slightly before it wraps: with size 16 and room 100, widths below
    // 112 stay on one line. Text with a one-time alignment is not wrapped at all.
    textX_ = x + size_;
  } else if (width + 4 < size_ + room || oneShot != 0) {
    // One line, in runs of hit and plain characters.
    double runX = x;
    for (size_t i = 0; i < characters.size();) {
      const bool hit = isHit(characters[i]);
      size_t j = i;
      while (j < characters.size() && isHit(characters[j]) == hit) ++j;
      const std::string_view run(characters[i].data(),
                                 size_t(characters[j - 1].data() + characters[j - 1].size() - characters[i].data()));
      DrawPiece(runX, textY_, run, hit);
      runX += canvas_.TextWidth(run);
      i = j;
    }
    textX_ = x + width;
  } else {
    // Character by character, a new line when the line is full.
    double drawn = 0;
    for (std::string_view c : characters) {
      // The limit is tested against what is already on the line. With room 100 and size 16, a
      // two-byte character wraps once more than 76 pixels are filled, a single byte once more than
      // 88. Requiring drawn > 0 puts at least one character on each line, however narrow the
      // column.
      const double limit = c.size() == 2 ? room - 2.0 * size_ + 8 : room - size_ + 4.0;
      if (drawn > 0 && drawn > limit) {
        textY_ += std::max(0, size_ - 4);
        x = lineStart;
        drawn = 0;
        // Leaves the line height at no less than the text size, so the next line break moves clear
        // of the last wrapped line.
        lineHeight_ = std::max(lineHeight_, size_);
      }
      DrawPiece(x, textY_, c, isHit(c));
      const int advance = canvas_.TextWidth(c);
      x += advance;
      drawn += advance;
    }
    textX_ = x;
  }
}

void PaintBackground(QImage& image) {
  QPainter painter(&image);
  const auto& picture = DisplaySettings().BackPicture;
  // A brush made from a picture repeats it as a texture, so a picture smaller than the bitmap
  // still covers it.
  if (DisplaySettings().FillWithPicture && picture && !picture->isNull())
    painter.fillRect(image.rect(), QBrush(*picture));
  else
    painter.fillRect(image.rect(), ColorFromBGR(DisplaySettings().BackColor));
}

bool FitsABitmap(int64_t width, int64_t height) {
  // The sides are tested before the product, in 64 bits, so the multiplication cannot overflow.
  return width >= 1 && height >= 1 && width <= kBitmapSideLimit && height <= kBitmapSideLimit &&
         width * height <= kBitmapAreaLimit;
}

}  // namespace

// Returns the height used, or -1 with nothing drawn when the head cannot be read or the form has
// no records. The canvas keeps the pen, brush and font of the last drawing step.
int32_t DrawTable(TCanvas& canvas, QPoint origin, double pixelsPerUnit, const TCellHitFinder& hits,
                  std::span<const uint8_t> block, TIntegerList* hitLines) {
  const auto head = ReadTableHead(block);
  if (!head || !IsRecordForm(head->Form)) return -1;
  return TTableDrawer(canvas, origin, pixelsPerUnit, hits, block, *head, hitLines).Run();
}

bool DrawTableToBitmap(QImage& bitmap, const TCellHitFinder& hits, std::span<const uint8_t> block,
                       TIntegerList* hitLines) {
  // Cleared first, so that a return of false leaves the caller with a null image.
  bitmap = QImage();
  const auto head = ReadTableHead(block);
  if (!head || !IsRecordForm(head->Form)) return false;
  const double widthPixels = (head->Width - 2) * TablePixelsPerUnit;
  const double heightPixels = (head->Height - 2) * TablePixelsPerUnit;
  // Rounding needs a finite number, and the sizes come from the stored head.
  if (!std::isfinite(widthPixels) || !std::isfinite(heightPixels)) return false;
  const int64_t width = int64_t(RoundToInt(widthPixels)) + 2 * kBitmapBorder;
  int64_t height = int64_t(RoundToInt(heightPixels)) + 2 * kBitmapBorder;
  try {
    // The second pass runs only if the first shows that the stored height was too small.
    for (int pass = 0; pass < 2; ++pass) {
      if (!FitsABitmap(width, height)) return false;
      QImage image = NewCanvasImage(int(width), int(height));
      if (image.isNull()) return false;
      PaintBackground(image);
      // Collected afresh in each pass and handed over only on success, so a repeated drawing does
      // not report its lines twice.
      TIntegerList lines;
      int32_t drawn = 0;
      {
        // The inner scope ends the canvas before the image is moved or copied below.
        TImageCanvas canvas(image);
        drawn = DrawTable(canvas, QPoint(kBitmapBorder, kBitmapBorder), TablePixelsPerUnit, hits, block,
                          hitLines ? &lines : nullptr);
      }
      const int64_t needed = int64_t(drawn) + 2 * kBitmapBorder;
      if (needed > height && pass == 0) {
        // The stored height was too small: draw again on a bitmap that holds the whole table.
        height = needed;
        continue;
      }
      if (needed < 1 || needed > height) return false;
      // A stored height of 300 with only 220 needed is cropped to 220, dropping the empty strip at
      // the bottom.
      bitmap = needed == height ? std::move(image) : image.copy(0, 0, int(width), int(needed));
      if (hitLines) hitLines->insert(hitLines->end(), lines.begin(), lines.end());
      return !bitmap.isNull();
    }
    return false;
  } catch (const std::bad_alloc&) {
    bitmap = QImage();
    return false;
  }
}
