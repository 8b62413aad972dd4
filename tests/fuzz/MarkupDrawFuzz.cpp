// Marked-up text from a data group, broken into lines, measured and drawn as a paragraph with hits
// and a selection on a canvas of fixed metrics: no read past the text, no endless loop, no division
// by zero.

#include "foundation/StructureSettings.h"
#include "render/DrawText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class TFixedCanvas : public TCanvas {
 public:
  // Sets a height before anything is measured, since both metrics below are derived from it.
  TFixedCanvas() { SetFontHeight(-16); }
  int PixelsPerInch() const override { return 96; }
  // Each byte takes half the absolute font height: at -16 that is 8, so a two-byte character is 16
  // wide, the same as the line height.
  int TextWidth(std::string_view text) override { return static_cast<int>(text.size()) * (std::abs(FontHeight()) / 2); }
  int TextHeight(std::string_view) override { return std::abs(FontHeight()); }

 protected:
  void PaintText(int, int, std::string_view) override {}
  void PaintLine(QPoint, QPoint) override {}
  void PaintRectangle(int, int, int, int) override {}
  void PaintFill(int, int, int, int, const QColor&) override {}
  void PaintPixel(int, int, const QColor&) override {}
  void PaintImage(int, int, int, int, const QImage&) override {}
};

class TSmallGroup : public TGroupMarks {
 public:
  TSmallGroup() {
    units_.HalfGlyphCount = 1;
    units_.FullGlyphCount = 1;
    // 1.5 is the width-to-height ratio of the 3 by 2 image that ButtonImage gives for 0; the 0.0
    // entry pairs with a null image.
    units_.ButtonUnits = {1.5, 0.0};
  }
  const TMarkupUnits& Units() const override { return units_; }
  std::vector<uint8_t> GlyphBitmap(int n) const override {
    if (n == 0) return std::vector<uint8_t>(16, 0x81);
    if (n == 1) return std::vector<uint8_t>(32, 0x18);
    return {};
  }
  QImage ButtonImage(int n) const override { return n == 0 ? QImage(3, 2, QImage::Format_RGB32) : QImage(); }

 private:
  TMarkupUnits units_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    SetDefaultSystemParam(SystemParam);
    SystemParam.TextSelectMode = 1;
    static TSmallGroup group;
    // The hook hands out this address on later runs too, so the group must be static and outlive
    // the lambda.
    GroupMarksHook = [] { return &group; };
    return true;
  }();
  (void)ready;
  if (size < 2) return 0;
  const int width = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  // Positions count from 1, so the text is used up once position exceeds its size.
  int position = 1;
  while (position <= static_cast<int>(text.size())) {
    const int before = position;
    // The remainder gives widths 0 to 12 (a first byte of 27 gives 1), and even at width 0 the
    // position must advance.
    BreakLine(text, position, 0, static_cast<float>(width % 13), true);
    if (position <= before) abort();  // a line must make progress
  }

  TParagraphSection paragraph;
  paragraph.Text = text;
  paragraph.Width = static_cast<float>(MarkupTextWidth(text, 1, TSmallGroup().Units()));
  // The second hit varies with the text size, and the third carries a negative value that the
  // drawing has to tolerate.
  paragraph.Hits = {{1, 1, 3}, {0, static_cast<int32_t>(text.size() / 2), 4}, {1, -5, 2}};
  TDrawContext context;
  context.SelectionRect = {width, 0, 40, 60};
  TFixedCanvas canvas;
  TFocusList focus;
  QPoint point;
  DrawParagraphLeft(context, canvas, data[0] % 5, width, 1, 1, paragraph, nullptr, &focus, point);
  // Canvas, focus list and point are reused as the left-aligned drawing left them.
  DrawParagraphCentred(context, canvas, width, 0, 0, paragraph, SystemParam.ParagraphFonts[1], &focus, point);
  return 0;
}
