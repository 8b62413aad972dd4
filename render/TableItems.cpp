/*
 * Measures and draws two kinds of table, ruled ones and text tables. Measuring adds a table's
 * extent to a running total, and drawing moves a point down past the table; both use the same gap
 * helpers, and for text tables the same layout function. A ruled table must be measured before it
 * is drawn, because MeasureLineTable stores the Width, Height and Scale that DrawLineTable reads.
 * A text table stores no layout and is laid out anew on each call. Both passes read the global
 * SystemParam, so a setting changed between them can make the measured and drawn places differ.
 */
#include "render/TableItems.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "foundation/StructureSettings.h"
#include "render/LineTableDocument.h"
#include "render/PictureDraw.h"
#include "render/ReaderCellHits.h"
#include "render/TabDraw.h"
#include "render/TabHtml.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace {

constexpr int kTableFrameWidth = 2;  // on each side, as around pictures

// A table without a usable width has no scale: it is shown through LineTableToHtml instead of
// DrawTable. The test also keeps the division by TableWidth in MeasureLineTable away from zero.
bool HasUnits(const TLineTableSection& table) { return std::fabs(table.TableWidth) >= 1e-8; }

// False covers a thread without a data server, a failed read and an empty block alike. Callers
// then leave out the drawing but still account for the table's space.
bool ReadTable(int32_t number, TByteList& block) {
  TDataServer* reader = CurrentDataServer();
  return reader && reader->GetTableData(number, block) && !block.empty();
}

}  // namespace

// ---- Ruled tables -------------------------------------------------------------------------------

int LineTableGapBefore(const TDrawContext& context, bool previousIsTable) {
  // The && binds tighter than the ?:, so the gap goes only when both conditions hold. Measuring
  // and drawing must get the same neighbour flags, or later items shift.
  return previousIsTable && SystemParam.PackLineTable ? 0 : context.LineGap;
}

int LineTableGapAfter(const TDrawContext& context, bool nextIsTable) {
  return nextIsTable && SystemParam.PackLineTable ? 0 : context.LineGap;
}

void MeasureLineTable(TDrawContext& context, int width, int viewHeight, TLineTableSection& table, bool previousIsTable,
                      bool nextIsTable, TIntegerList* hitLines, QPoint* total) {
  const int frame = SystemParam.PictureFrame ? kTableFrameWidth : 0;
  const int gapBefore = LineTableGapBefore(context, previousIsTable);
  if (!HasUnits(table)) {
    table.Width = std::max(width, 0);
    table.Height = std::max(viewHeight, 0);
  } else {
    // Nine pixels per table unit, as in TablePixelsPerUnit, before the draw scale. At draw scale 1
    // a table 100 units wide takes 900 pixels; with a negative LineTableScale and a line of 450
    // the scale becomes 4.5.
    const double natural = 9.0 * context.AbsDrawScale;
    double scale = natural;
    if (SystemParam.LineTableScale >= 0)
      scale *= SystemParam.LineTableScale;
    else if (width < LayoutPixels(natural * table.TableWidth))
      scale = width / table.TableWidth;  // fitted to the line
    // A negative line width or an overflowing product would otherwise reach the pixel sizes; with
    // 0 only the frame is left.
    if (!std::isfinite(scale) || scale < 0) scale = 0;
    table.Scale = static_cast<float>(scale);
    table.Width = LayoutPixels(table.TableWidth * scale) + 2 * frame;
    table.Height = LayoutPixels(scale * table.TableHeight) + 2 * frame;
    TByteList block;
    // The table is drawn on the scratch canvas just to collect the lines with hits, at their
    // document Y. That origin needs the total as it was before this table, so the total is
    // advanced only afterwards.
    if (hitLines && total && ReadTable(table.TableNo, block)) {
      const QPoint origin(0, total->y() + gapBefore + frame);
      const int32_t drawn =
          DrawTable(context.Scratch(), origin, scale, ReaderCellHitFinder(table.SearchList, table.ItemNumber),
                    std::span<const uint8_t>(block), hitLines);
      // The height DrawTable reports replaces the computed one; a negative result keeps the
      // computed height.
      if (drawn >= 0) table.Height = drawn + 2 * frame;
    }
  }
  if (total) {
    total->setX(std::max(total->x(), table.Width));
    total->ry() += gapBefore + table.Height + LineTableGapAfter(context, nextIsTable);
  }
}

void DrawLineTable(TDrawContext& context, TCanvas& canvas, int width, const TLineTableSection& table, uint8_t style,
                   bool previousIsTable, bool nextIsTable, QPoint& point) {
  const int frame = SystemParam.PictureFrame ? kTableFrameWidth : 0;
  // Only styles 0 and 1 are shifted within the line; other styles start at the point itself.
  QPoint at(point.x() + (style <= 1 ? PlacementShift(width, table.Width, style) : 0),
            point.y() + LineTableGapBefore(context, previousIsTable));
  context.CheckPageBreak(canvas, table.Height, at);
  // Read after the page-break check, so that if the check moves the start, the final point follows
  // it.
  const int top = at.y();
  if (!HasUnits(table)) {
    std::string html;
    // The HTML document needs a real painter. On another kind of canvas, or when the table cannot
    // be read, html stays empty and the space is left blank.
    auto* painter = dynamic_cast<TPainterCanvas*>(&canvas);
    if (painter) LineTableToHtml(table.TableNo, 2, style > 2 ? 1 : style, html);
    if (!html.empty()) {
      const TLineTableDocument document(html, table.Width, painter->Painter().device());
      document.Draw(painter->Painter(), at, table.Height);
    }
  } else if (TByteList block; ReadTable(table.TableNo, block)) {
    const QPoint inside(at.x() + frame, at.y() + frame);
    // No hit list is passed, since hit lines are gathered while measuring. The stored Width and
    // Height include the frame on both sides, which is why the frame call below takes it off
    // again.
    DrawTable(canvas, inside, table.Scale, ReaderCellHitFinder(table.SearchList, table.ItemNumber),
              std::span<const uint8_t>(block), nullptr);
    if (frame) DrawFrame3D(canvas, inside, table.Width - 2 * frame, table.Height - 2 * frame);
  }
  point.setY(top + table.Height + LineTableGapAfter(context, nextIsTable));
}

// ---- Text tables --------------------------------------------------------------------------------

namespace {

const std::string kFullWidthBlank = "\xA1\xA1";

// The longest column decides; CellParagraphs fills the missing cells of shorter ones.
size_t RowCount(const TTextTableSection& table) {
  size_t rows = 0;
  for (const TTableColumInfo& column : table.Columns) rows = std::max(rows, column.Cells.size());
  return rows;
}

// Every decision about a text table that layout and drawing share, made on one canvas.
struct TTextTableLayout {
  bool TableFont = false;  // styles 0 and 1: the text-table font
  bool Boxed = false;
  TFontRecord Font;  // of the cells, its size fitted for styles 0 and 1
  int Units = 0;
  double PixelsPerUnit = 0;
  int Natural = 0;             // the table's natural width in pixels
  int BodyLeft = 0;            // of the rows, from the start of the content
  std::vector<int> CellWidth;  // text width per column (0: no wrapping)
  std::vector<int> Step;       // from a column's left edge to the next one's
  int BlankWidth = 0, BlankHeight = 0;
  TFontRecord CaptionFont;
  uint8_t CaptionCode = 2;
  int CaptionWidth = 0;
};

// Sets the cell font on the canvas and leaves it set, so the blank measurements near the end
// depend on the font chosen in the branches above them. The caller passes its own canvas: scratch
// for measuring, the target for drawing.
TTextTableLayout LayOutTextTable(const TDrawContext& context, TCanvas& canvas, int width,
                                 const TTextTableSection& table, int group, bool inCaption, uint8_t style) {
  const TSystemParam& s = SystemParam;
  group = std::clamp(group, 0, SectionCount - 1);
  // The box flag is taken off first, so a boxed table chooses its form like an unboxed one.
  const uint8_t form = style & ~kBoxedTextTable;
  TTextTableLayout layout;
  layout.TableFont = form <= 1;
  layout.Boxed = (style & kBoxedTextTable) != 0;
  layout.Units = TextTableUnits(table);
  // One byte per unit. TextTableUnits gives an even number, so the two-byte blanks stay whole.
  const std::string blanks(static_cast<size_t>(std::max(layout.Units, 0)), '\xA1');
  const int columns = static_cast<int>(table.Columns.size());
  if (layout.TableFont) {
    layout.Font = s.TextTableFonts[group][inCaption ? 1 : 0];
    if (s.TextTableScale > 0) layout.Font.Size = std::max(1, LayoutPixels(layout.Font.Size * double(s.TextTableScale)));
    canvas.SetFontRecord(layout.Font, context.DrawScale);
    layout.Natural = canvas.TextWidth(blanks);
    // A negative TextTableScale means shrink to fit: size 12 with a natural width of 600 in a line
    // of 300 becomes 6. The width is then measured again, as text need not scale exactly with its
    // font size.
    if (layout.Natural > width && s.TextTableScale < 0 && layout.Natural > 0) {
      layout.Font.Size = std::max(1, LayoutPixels(double(width) * layout.Font.Size / layout.Natural));
      canvas.SetFontRecord(layout.Font, context.DrawScale);
      layout.Natural = canvas.TextWidth(blanks);
    }
    layout.PixelsPerUnit = layout.Units > 0 ? double(layout.Natural) / layout.Units : 0;
    if (layout.Natural < width) layout.BodyLeft = LayoutPixels((width - layout.Natural) * 0.5);
    for (const TTableColumInfo& column : table.Columns) {
      layout.CellWidth.push_back(0);
      layout.Step.push_back(LayoutPixels(layout.PixelsPerUnit * (double(column.Width) + 2)));
    }
  } else {
    layout.Font = inCaption ? s.CaptionParagraphFonts[group] : s.ParagraphFonts[group];
    canvas.SetFontRecord(layout.Font, context.DrawScale);
    layout.Natural = canvas.TextWidth(blanks);
    layout.PixelsPerUnit = layout.Units > 0 ? double(layout.Natural) / layout.Units : 0;
    // In a line of 800 the half-width table gets 400. With a natural width of 300 its rows begin
    // at 400, with 500 they begin at 200.
    const int tableWidth = form == 2 ? width / 2 : width;
    // The half-width table stands at the right unless it is too wide for that.
    if (form == 2) layout.BodyLeft = layout.Natural < tableWidth ? width - tableWidth : (width - tableWidth) / 2;
    // The pixel width expressed in units: 400 pixels at 10 per unit make a target of 40. Without a
    // unit width the target equals the natural units and nothing is fitted.
    const int target = layout.PixelsPerUnit > 0 ? LayoutPixels(tableWidth / layout.PixelsPerUnit) : layout.Units;
    layout.CellWidth = FitTableColumns(table, layout.Units, target, layout.PixelsPerUnit);
    for (const int w : layout.CellWidth) layout.Step.push_back(w + LayoutPixels(2 * layout.PixelsPerUnit));
  }
  layout.CellWidth.resize(static_cast<size_t>(columns), 0);
  layout.Step.resize(static_cast<size_t>(columns), 0);
  layout.BlankWidth = canvas.TextWidth(kFullWidthBlank);
  layout.BlankHeight = canvas.TextHeight(kFullWidthBlank);
  layout.CaptionFont = inCaption ? s.CaptionSubtitleFonts[group][2] : s.SubtitleFonts[group][2];
  layout.CaptionCode = inCaption ? s.CaptionSubtitleIndents[group][2] : s.SubtitleIndents[group][2];
  // With the table font, the caption may run as wide as the table even where that exceeds the
  // line.
  layout.CaptionWidth = layout.TableFont ? std::max(layout.Natural, width) : width;
  return layout;
}

// The paragraphs of a cell; a cell without any takes one empty line.
const TParagraphSections& CellParagraphs(const TTableColumInfo& column, size_t row) {
  // Static because a reference to it is returned; it holds one default paragraph, which gives the
  // empty line its height.
  static const TParagraphSections kEmptyCell(1);
  if (row >= column.Cells.size() || column.Cells[row].Paragraphs.empty()) return kEmptyCell;
  return column.Cells[row].Paragraphs;
}

// The extent of everything after the rows: the box's lower blank and the gap below the table.
int TrailingHeight(const TDrawContext& context, const TTextTableLayout& layout) {
  return (layout.Boxed ? layout.BlankHeight : 0) + context.LineGap + context.ParagraphGap;
}

}  // namespace

int TextTableUnits(const TTextTableSection& table) {
  // Each column adds its width plus two, less one for the whole table, and odd sums are rounded
  // up: widths 4 and 6 give 13, then 14. No columns give 0, which callers take as no rows.
  int64_t units = -1;
  for (const TTableColumInfo& column : table.Columns) units += LayoutPixels(column.Width) + 2;
  // Half the int range leaves room for the increment below and for later sums.
  units = std::min<int64_t>(units, std::numeric_limits<int32_t>::max() / 2);
  if (units % 2 != 0) ++units;
  return static_cast<int>(units);
}

// Shares target units among the columns and returns pixels. Widths 30 and 6 have own units 32 and
// 8, natural 40. For target 24 the first pass finds the second column below 11 and fixes it at 8,
// leaving 16 of 32; the second pass gives the first column 16 / 32 * 30 + 2 = 17.
std::vector<int> FitTableColumns(const TTextTableSection& table, int natural, int target, double pixelsPerUnit) {
  const size_t count = table.Columns.size();
  std::vector<int> own(count), units(count);
  for (size_t c = 0; c < count; ++c) units[c] = own[c] = LayoutPixels(table.Columns[c].Width) + 2;
  if (target < natural) {
    std::vector<bool> fixed(count, false);
    bool fixedOne = true;
    // Another pass runs only if the last one fixed a column, so the loop ends. The limits of 10
    // also keep the ratio from dividing by zero.
    while (fixedOne && target > 10 && natural > 10) {
      fixedOne = false;
      // Collected aside so that the columns of one pass are all scaled by the same ratio.
      int nextTarget = target, nextNatural = natural;
      for (size_t c = 0; c < count; ++c) {
        if (fixed[c]) continue;
        units[c] = LayoutPixels(double(target) / natural * table.Columns[c].Width) + 2;
        if (units[c] < 11) {
          // Too narrow to shrink: the column keeps its own width, the others share the rest.
          units[c] = std::min(own[c], 10);
          fixed[c] = true;
          fixedOne = true;
          nextTarget -= units[c];
          nextNatural -= own[c];
        }
      }
      target = nextTarget;
      natural = nextNatural;
    }
  } else if (count > 0) {
    // The last column takes the whole surplus.
    units.back() += target - natural;
  }
  std::vector<int> pixels(count);
  for (size_t c = 0; c < count; ++c) pixels[c] = LayoutPixels(units[c] * pixelsPerUnit);
  return pixels;
}

void MeasureTextTable(TDrawContext& context, int width, const TTextTableSection& table, int group, bool inCaption,
                      uint8_t style, TIntegerList* hitLines, QPoint* total, QPoint& size) {
  TCanvas& scratch = context.Scratch();
  const TTextTableLayout layout = LayOutTextTable(context, scratch, width, table, group, inCaption, style);
  const int top = total ? total->y() : 0;
  int y = top + (layout.Boxed ? layout.BlankHeight : 0);
  // Each paragraph measured where it stands, so that its lines with hits get their document Y.
  auto measure = [&](int textWidth, const TParagraphSection& paragraph, const TFontRecord& font, uint8_t code) {
    // Starts from the captured y, so callers must add each returned height before measuring the
    // next paragraph.
    QPoint running(0, y), paragraphSize;
    MeasureParagraph(context, textWidth, paragraph, font, code, 0, 0, hitLines, &running, paragraphSize);
    return paragraphSize.y();
  };
  // MeasureParagraph gets codes from 3 up raised by two, so 3 becomes 5, while
  // DrawAlignedParagraph is given the stored code.
  const uint8_t captionCode = layout.CaptionCode >= 3 ? layout.CaptionCode + 2 : layout.CaptionCode;
  for (const TParagraphSection& paragraph : table.Caption.Paragraphs)
    y += measure(layout.CaptionWidth, paragraph, layout.CaptionFont, captionCode);
  if (!table.Caption.Paragraphs.empty()) y += 2 * context.ParagraphGap;
  if (layout.Units > 0) {
    const size_t rows = RowCount(table);
    for (size_t row = 0; row < rows; ++row) {
      int tallest = 0;
      const int rowTop = y;
      for (size_t c = 0; c < table.Columns.size(); ++c) {
        // Every cell of a row starts at the same top; the tallest then sets the row's height, so
        // cells of 20, 60 and 40 advance y by 60.
        y = rowTop;
        for (const TParagraphSection& paragraph : CellParagraphs(table.Columns[c], row))
          y += measure(layout.CellWidth[c], paragraph, layout.Font, 2);
        tallest = std::max(tallest, y - rowTop);
      }
      y = rowTop + tallest;
    }
  }
  y += TrailingHeight(context, layout);
  const int boxWidth = layout.Boxed ? 3 * layout.BlankWidth : 0;
  // Table-font styles report their natural width plus the box, the others the full line width.
  // Subtracting top takes the document offset out of the height.
  size = QPoint(layout.TableFont ? layout.Natural + boxWidth : width, y - top);
  if (total) {
    total->setX(std::max(total->x(), size.x()));
    total->ry() += size.y();
  }
}

void DrawTextTable(TDrawContext& context, TCanvas& canvas, int width, const TTextTableSection& table, bool inCaption,
                   int group, uint8_t style, TFocusList* focus, QPoint& point) {
  const TBrushStyle brush = canvas.BrushStyle();
  canvas.SetBrushStyle(TBrushStyle::Clear);
  const TTextTableLayout layout = LayOutTextTable(context, canvas, width, table, group, inCaption, style);
  const QPoint start = point;
  // The same blank height that MeasureTextTable adds on top of a boxed table.
  if (layout.Boxed) point += QPoint(layout.BlankWidth, layout.BlankHeight);
  for (const TParagraphSection& paragraph : table.Caption.Paragraphs)
    DrawAlignedParagraph(context, canvas, layout.CaptionWidth, 0, 0, paragraph, layout.CaptionFont, layout.CaptionCode,
                         focus, point);
  if (!table.Caption.Paragraphs.empty()) point.ry() += 2 * context.ParagraphGap;
  if (layout.Units > 0) {
    const size_t rows = RowCount(table);
    for (size_t row = 0; row < rows; ++row) {
      const int rowTop = point.y();
      // BodyLeft moves the rows only; the caption is placed within its own width.
      int x = point.x() + layout.BodyLeft, bottom = rowTop;
      for (size_t c = 0; c < table.Columns.size(); ++c) {
        QPoint cell(x, rowTop);
        for (const TParagraphSection& paragraph : CellParagraphs(table.Columns[c], row))
          DrawParagraphLeft(context, canvas, 0, layout.CellWidth[c], 0, 0, paragraph, &layout.Font, focus, cell);
        bottom = std::max(bottom, cell.y());
        x += layout.Step[c];
      }
      point.setY(bottom);
    }
  }
  // The box comes last because its bottom is known only after the rows. With a blank height of 20,
  // a start at 100 and content from 120 to 300, it runs from 110 to 310.
  if (layout.Boxed) {
    const int boxWidth = layout.Natural + layout.BlankWidth;
    // For width 400, natural width 300 and blank width 20, the box spans 60 to 380 from the start.
    // Table-font rows span 70 to 370, half a blank inside it on either side.
    const int left = start.x() + layout.BlankWidth + (width - boxWidth) / 2;
    const TPenStyle pen = canvas.PenStyle();
    const int penWidth = canvas.PenWidth();
    canvas.SetPenStyle(TPenStyle::Solid);
    canvas.SetPenWidth(2);
    canvas.SetPenColor(canvas.Font().Color);
    canvas.Rectangle(left, start.y() + layout.BlankHeight / 2, left + boxWidth, point.y() + layout.BlankHeight / 2);
    canvas.SetPenStyle(pen);
    canvas.SetPenWidth(penWidth);
  }
  // The x goes back to the start, which undoes the box's inset, and y takes the same trailing
  // height as in measuring.
  point = QPoint(start.x(), point.y() + TrailingHeight(context, layout));
  canvas.SetBrushStyle(brush);
}
