// Paragraphs: laid out and drawn in units with one pixels-per-unit factor per paragraph.

#include "render/DrawText.h"

#include "foundation/Chinese.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "render/MarkupPainter.h"

#include <algorithm>
#include <cmath>

namespace {

// Any one-line text of the font gives the height of an empty paragraph.
const std::string& SampleLine() {
  static const std::string sample = platform::Gbk("国");
  return sample;
}

int SampleLineHeight(const TDrawContext& context, TCanvas& canvas, const TFontRecord* font) {
  QPoint size;
  MeasureMarkupText(context, canvas, font, SampleLine(), size);
  return size.y();
}

// When group marks are current, the line breaker reads these same units, so widths measured here
// and by BreakLine agree.
TMarkupUnits GroupUnits() {
  const TGroupMarks* marks = CurrentGroupMarks();
  return marks ? marks->Units() : TMarkupUnits{};
}

// Pixels per character unit of a paragraph on the canvas: its text's width there over its width in
// units. The font (when given) stays set with the style it has, whatever bold switches the text
// holds. A width the paragraph does not carry is measured from its text; a text of no width at all
// gives 0, which the callers lay out as one line.
double PixelsPerUnit(const TDrawContext& context, TCanvas& canvas, const TFontRecord* font, std::string_view text,
                     float storedWidth) {
  if (font) canvas.SetFontRecord(*font, context.DrawScale);
  // Read after SetFontRecord and before measuring: bold switches in the text can change the canvas
  // style, and the record's own has to come back.
  const uint8_t style = canvas.Font().Style;
  QPoint size;
  MeasureMarkupText(context, canvas, nullptr, text, size);
  canvas.SetFontStyle(style);
  const double units = storedWidth > 1e-8f ? storedWidth : MarkupTextWidth(text, 1, GroupUnits());
  return units > 1e-8 && size.x() > 0 ? size.x() / units : 0;
}

// The unit limit of a line `width` pixels wide.
float UnitLimit(int width, double pixelsPerUnit, size_t bytes) {
  // Without a width or a factor the limit is the byte count, since plain text takes one unit per
  // byte.
  if (width <= 0 || !(pixelsPerUnit > 0)) return static_cast<float>(bytes);
  // At 12 pixels per unit a width of 480 gives 40 units; a width of 10 would give 0.83 and is
  // raised to 2, room for a plain two-byte character.
  return static_cast<float>(std::max(2.0, width / pixelsPerUnit));
}

enum class TAlign { Left, Centred, Right };

// Centred and right-aligned text wider than one line is spread evenly over as many lines as it
// needs: the limit shrinks towards the text's width over that number of lines.
float BalancedLimit(TAlign align, float limit, std::string_view text) {
  if (align == TAlign::Left) return limit;
  const double g = MarkupTextWidth(text, 1, GroupUnits());
  if (!(g > limit)) return limit;
  // 100 units against a limit of 40 need 3 lines. Centred text then gets 100 / 3 + 1, rounded to
  // 34, and right-aligned text about 35.3; the extra unit or two is slack for lines that the break
  // rules end short of the limit.
  int n = static_cast<int>(std::ceil(g / limit));
  // Covers a quotient that rounding has left too low for n lines to hold the text.
  if (n * static_cast<double>(limit) < g) ++n;
  if (align == TAlign::Centred) return std::min(static_cast<float>(RoundEven(g / n + 1)), limit);
  return std::min(static_cast<float>(g / n + 2), limit);
}

// Each line is broken twice: here to learn its width and so its left edge, then in DrawLine, which
// draws it and moves point down. Both need the same text, limit and position, or a line is placed
// by another line's width.
void DrawBalancedParagraph(TAlign align, TDrawContext& context, TCanvas& canvas, int width, int gapBefore, int gapAfter,
                           const TParagraphSection& paragraph, const TFontRecord& font, TFocusList* focus,
                           QPoint& point) {
  point.ry() += gapBefore * context.ParagraphGap;
  // The stored hits and width are applied to the converted text unchanged, so they rely on the
  // conversion keeping byte positions and widths.
  const std::string text = ConvertText(paragraph.Text, csSimplified);
  if (text.empty()) {
    point.ry() += SampleLineHeight(context, canvas, &font);
    point.ry() += gapAfter * context.ParagraphGap;
    return;
  }
  const double ppu = PixelsPerUnit(context, canvas, &font, text, paragraph.Width);
  const float limit =
      width > 0 ? BalancedLimit(align, UnitLimit(width, ppu, text.size()), text) : static_cast<float>(text.size());
  const int x0 = point.x();
  int position = 1;
  while (position <= static_cast<int>(text.size())) {
    // A copy, because BreakLine moves its argument past the line and DrawLine still has to start
    // at position.
    int next = position;
    float units = 0;
    BreakLine(text, next, 0, limit, true, &units);
    const int pixels = RoundEven(ppu * units);
    // In a width of 480, a line of 34 units at 12 pixels is 408 wide and starts 36 pixels in when
    // centred, 72 when right-aligned. A centred line too wide to fit starts at x0.
    if (align == TAlign::Centred)
      point.setX(pixels < width ? x0 + ((width - pixels) >> 1) : x0);
    else
      point.setX(x0 + width - pixels);
    DrawLine(context, canvas, text, 0, limit, static_cast<float>(ppu), paragraph.Hits, true, focus, point, position);
  }
  // The loop moved x for each line; the caller gets its own left edge back.
  point.setX(x0);
  point.ry() += gapAfter * context.ParagraphGap;
}

}  // namespace

// Breaks the paragraph into lines on the scratch canvas and adds up their heights. size receives
// this paragraph alone, total accumulates over calls, and hitLines, filled only when total is
// given too, receives the tops of lines where hits begin.
void MeasureParagraph(TDrawContext& context, int width, const TParagraphSection& paragraph, const TFontRecord& font,
                      uint8_t code, int gapBefore, int gapAfter, TIntegerList* hitLines, QPoint* total, QPoint& size) {
  const int indent = code >= 3 ? code - 2 : 0;
  size = QPoint(0, gapBefore * context.ParagraphGap);
  TCanvas& scratch = context.Scratch();
  const std::string& stored = paragraph.Text;
  if (stored.empty()) {
    size.ry() += SampleLineHeight(context, scratch, &font);
  } else {
    const double ppu = PixelsPerUnit(context, scratch, &font, stored, paragraph.Width);
    const int lineHeight = scratch.TextHeight(stored) + context.ParagraphGap;
    size.setX(std::max(size.x(), width));
    // Laid out with the limit the drawing will use, balancing included, so that both agree.
    const TAlign align = code == 0 ? TAlign::Right : code == 1 ? TAlign::Centred : TAlign::Left;
    const float limit = width > 0 ? BalancedLimit(align, UnitLimit(width, ppu, indent + stored.size()), stored)
                                  : UnitLimit(width, ppu, indent + stored.size());
    const std::string text = std::string(indent, ' ') + stored;
    const TPointList& hits = paragraph.Hits;
    // This index only moves forward, so the hits have to be sorted by Start.
    size_t hit = 0;
    int position = 1;
    while (position <= static_cast<int>(text.size())) {
      const int lineStart = position;
      while (hit < hits.size() && hits[hit].Start + indent < lineStart) ++hit;
      float units = 0;
      const std::string line = BreakLine(text, position, 0, limit, true, &units);
      // A hit counts for the line it starts in, not for later lines it runs into.
      if (hitLines && total && hit < hits.size() && hits[hit].Start + indent < position) {
        // total does not include this paragraph yet, so its y is still the paragraph's top.
        const int y = total->y() + size.y();
        if (hitLines->empty() || hitLines->back() < y) hitLines->push_back(y);
      }
      size.setX(std::max(size.x(), RoundEven(ppu * units)));
      size.ry() += RoundEven(MarkupTextHeight(line) * lineHeight);
    }
  }
  size.ry() += gapAfter * context.ParagraphGap;
  if (total) {
    total->setX(std::max(total->x(), size.x()));
    total->ry() += size.y();
  }
}

// The indent is made of spaces put before the text, which shifts every hit, so DrawLine gets
// indent as its hit offset. When text is drawn, a null font leaves the canvas's current one in
// use.
void DrawParagraphLeft(TDrawContext& context, TCanvas& canvas, int indent, int width, int gapBefore, int gapAfter,
                       const TParagraphSection& paragraph, const TFontRecord* font, TFocusList* focus, QPoint& point) {
  point.ry() += gapBefore * context.ParagraphGap;
  const std::string converted = ConvertText(paragraph.Text, csSimplified);
  if (converted.empty()) {
    point.ry() += SampleLineHeight(context, canvas, font);
  } else {
    // A negative count would become a huge size in the string constructor below.
    indent = std::max(indent, 0);
    const double ppu = PixelsPerUnit(context, canvas, font, converted, paragraph.Width);
    const std::string text = std::string(indent, ' ') + converted;
    const float limit = UnitLimit(width, ppu, text.size());
    int position = 1;
    while (position <= static_cast<int>(text.size()))
      DrawLine(context, canvas, text, indent, limit, static_cast<float>(ppu), paragraph.Hits, true, focus, point,
               position);
  }
  point.ry() += gapAfter * context.ParagraphGap;
}

void DrawParagraphCentred(TDrawContext& context, TCanvas& canvas, int width, int gapBefore, int gapAfter,
                          const TParagraphSection& paragraph, const TFontRecord& font, TFocusList* focus,
                          QPoint& point) {
  DrawBalancedParagraph(TAlign::Centred, context, canvas, width, gapBefore, gapAfter, paragraph, font, focus, point);
}

void DrawParagraphRight(TDrawContext& context, TCanvas& canvas, int width, int gapBefore, int gapAfter,
                        const TParagraphSection& paragraph, const TFontRecord& font, TFocusList* focus, QPoint& point) {
  DrawBalancedParagraph(TAlign::Right, context, canvas, width, gapBefore, gapAfter, paragraph, font, focus, point);
}

// Codes 0 and 1 stand for the same alignments as in MeasureParagraph; change them in both places,
// or measured and drawn heights no longer match.
void DrawAlignedParagraph(TDrawContext& context, TCanvas& canvas, int width, int gapBefore, int gapAfter,
                          const TParagraphSection& paragraph, const TFontRecord& font, uint8_t code, TFocusList* focus,
                          QPoint& point) {
  switch (code) {
    case 0:
      DrawParagraphRight(context, canvas, width, gapBefore, gapAfter, paragraph, font, focus, point);
      break;
    case 1:
      DrawParagraphCentred(context, canvas, width, gapBefore, gapAfter, paragraph, font, focus, point);
      break;
    default:
      DrawParagraphLeft(context, canvas, code == 2 ? 0 : code, width, gapBefore, gapAfter, paragraph, &font, focus,
                        point);
      break;
  }
}
