/*
 * Supplies what a measuring or drawing pass stands on: scales and gaps, a scratch canvas, one-time
 * fault reports, marked-up text and self-made characters. A pass's context takes its scales from
 * the settings on construction and is handed on to the text painter. Measuring and drawing run the
 * same TMarkupPainter over the text, so widths and drawn positions come from one walk. Self-made
 * characters go from the current group's marks through DrawCustomGlyph to DrawGlyphBitmap, which
 * scales them by index tables. Those marks are cached per thread, while GroupMarksHook is shared
 * by all threads.
 */
#include "render/DrawText.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "foundation/StructureSettings.h"
#include "render/MarkupPainter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <span>

TGroupMarksHook GroupMarksHook;

namespace {

uint16_t GapPixels(uint8_t points, float scale) {
  const double pixels = std::nearbyint(static_cast<double>(points) * scale);
  return static_cast<uint16_t>(std::clamp(pixels, 0.0, double(std::numeric_limits<uint16_t>::max())));
}

// Source row (or column) of each target row for `count` source rows drawn `target` rows high.
// The step is chosen for the glyph's 16 rows and used for its columns as well, so that a
// half-width glyph comes out about half as wide as it is high.
std::vector<int> ScaledIndices(int count, int target) {
  enum { Same, Repeat, Multiply, Skip, Divide } mode = Same;
  int step = 1;
  if (target > 16) {
    const int d = target - 16;
    if (d > 16) {
      mode = Multiply;
      step = target / 16;
    } else {
      mode = Repeat;
      step = 16 / d;
    }
  } else if (target < 16) {
    const int d = 16 - target;
    if (d > target) {
      mode = Divide;
      step = 16 / target;
    } else {
      mode = Skip;
      step = 16 / d;
    }
  }
  std::vector<int> indices;
  int taken = 0;  // source rows taken, skipped ones included
  int source = 0;
  while (source < count) {
    const int row = source++;
    ++taken;
    indices.push_back(row);
    switch (mode) {
      case Same:
        break;
      case Repeat:
        // Target 24 has step 2: every second source row is taken twice, 16 + 8 = 24, and 8 columns
        // become 12.
        if (taken % step == 0) indices.push_back(row);
        break;
      case Multiply:
        for (int k = 1; k < step; ++k) indices.push_back(row);
        // Spreads the remainder over the later rows: for target 40 the first 8 source rows are
        // drawn twice, then 24 rows left for 8 make the step 3. The test on taken prevents a
        // division by zero.
        if (taken < 16) step = std::max(1, (target - static_cast<int>(indices.size())) / (16 - taken));
        break;
      case Skip:
        // Target 12 has step 4 and leaves out rows 4, 8 and 12. That still gives 13 entries, so a
        // caller must also stop at its own height.
        if (taken % step == 0) {
          ++source;
          ++taken;
        }
        break;
      case Divide: {
        source += step - 1;
        taken += step - 1;
        const int drawn = static_cast<int>(indices.size());
        // Target 5 starts with step 3 and takes rows 0, 3, 6, 9 and 12; the step becomes 4 at the
        // end. Testing drawn against target keeps the divisor above zero.
        if (drawn < target && taken < 16) step = std::max(1, (16 - taken) / (target - drawn));
        break;
      }
    }
  }
  return indices;
}

}  // namespace

// A bitmap of one pixel and the canvas on it; the canvas keeps its painter for the whole pass.
struct TDrawContext::TScratchBitmap {
  explicit TScratchBitmap(int pixelsPerInch)
      : Image(pixelsPerInch > 0 ? NewCanvasImage(1, 1, pixelsPerInch) : QImage(1, 1, QImage::Format_RGB16)) {}
  // Must stay declared before Canvas: members are built in this order and destroyed in reverse,
  // and the canvas paints on this image throughout its life.
  QImage Image;
  TImageCanvas Canvas{Image};
};

TDrawContext::TDrawContext(float factor) { SetDrawScale(factor); }

TDrawContext::~TDrawContext() = default;

void TDrawContext::SetDrawScale(float factor) {
  const float textScale = SystemParam.TextScale;
  // A negative factor changes only the pixel lengths: with TextScale 1.5 and factor -4, DrawScale
  // is 1.5 and AbsDrawScale 6.
  DrawScale = factor > 1e-8f ? textScale * factor : textScale;
  AbsDrawScale = std::fabs(factor * textScale);
  LineGap = GapPixels(SystemParam.AroundSpace, AbsDrawScale);
  ParagraphGap = GapPixels(SystemParam.RowSpace, AbsDrawScale);
}

void TDrawContext::CheckPageBreak(TCanvas& canvas, int height, QPoint& point) {
  if (PageBreakHook) PageBreakHook(canvas, height, point);
}

int32_t LayoutPixels(double value) {
  // Written as a negation so that NaN, for which every comparison is false, also gives 0. The
  // limit below is applied before the cast, as an oversized double cannot be converted to int32_t.
  if (!(value > 0)) return 0;
  return static_cast<int32_t>(std::min(std::nearbyint(value), static_cast<double>(kLargestLayoutLength)));
}

TDrawErrorHook ReportOnce(TDrawErrorHook report) {
  // The flag lives behind a shared pointer because std::function copies its target, and all copies
  // must see the same flag.
  auto reported = std::make_shared<std::atomic_flag>();
  return [reported, report = std::move(report)](const std::string& message) {
    if (!reported->test_and_set() && report) report(message);
  };
}

void TDrawContext::ReportError(const std::string& message) const {
  if (ErrorHook) ErrorHook(message);
}

TCanvas& TDrawContext::Scratch() {
  if (scratchCanvas_) return *scratchCanvas_;
  if (!scratch_) scratch_ = std::make_unique<TScratchBitmap>(scratchPixelsPerInch_);
  return scratch_->Canvas;
}

// A change drops the scratch bitmap, so a canvas reference taken from Scratch() earlier is no
// longer valid; set the resolution before measuring. It has no effect on a canvas given to
// SetScratch.
void TDrawContext::MeasureAtResolution(int pixelsPerInch) {
  if (pixelsPerInch == scratchPixelsPerInch_) return;
  scratchPixelsPerInch_ = pixelsPerInch;
  scratch_.reset();
}

namespace {

// The marks of a data reader: its glyph sets and its button pictures.
class TReaderGroupMarks : public TGroupMarks {
 public:
  explicit TReaderGroupMarks(TDataServer& reader) : reader_(reader) {}
  const TMarkupUnits& Units() const override { return reader_.MarkupUnits(); }
  std::vector<uint8_t> GlyphBitmap(int n) const override {
    const int halfCount = reader_.MarkupUnits().HalfGlyphCount;
    // Numbers run through both sets: with a half-width count of 10, n = 9 is entry 9 of the first
    // set and n = 12 entry 2 of the second.
    std::span<const uint8_t> glyph =
        n < halfCount ? reader_.GetDBCGlyph(n) : reader_.GetSBCGlyph(n - halfCount);
    return std::vector<uint8_t>(glyph.begin(), glyph.end());
  }
  QImage ButtonImage(int n) const override {
    QImage image;
    return reader_.GetButtonImage(n, image) ? image : QImage();
  }

 private:
  TDataServer& reader_;
};

}  // namespace

const TGroupMarks* CurrentGroupMarks() {
  if (GroupMarksHook) return GroupMarksHook();
  // One adapter per thread, following the group that the thread's current reader has open
  // (readers are per thread): a reader replaced by another may come back at the same address.
  thread_local std::unique_ptr<TReaderGroupMarks> marks;
  thread_local TGroupKey markedGroup;
  const TGroupKey group = CurrentGroupKey();
  // Without a reader marks stays null, so the next call looks again even if the group is the same.
  // The returned pointer holds until a call on this thread finds another group.
  if (!marks || !(group == markedGroup)) {
    TDataServer* reader = CurrentDataServer();
    marks = reader ? std::make_unique<TReaderGroupMarks>(*reader) : nullptr;
    markedGroup = group;
  }
  return marks.get();
}

void MeasureMarkupText(const TDrawContext& context, TCanvas& canvas, const TFontRecord* font, std::string_view text,
                       QPoint& size) {
  if (font) canvas.SetFontRecord(*font, context.DrawScale);
  size = QPoint(0, 0);
  if (text.empty()) return;
  // Taken before painting, since bold switches in the text can change the canvas font. With a text
  // height of 16 and a gap of 8, a height factor of 1.5 gives 36 pixels.
  const int lineHeight = canvas.TextHeight(text) + context.ParagraphGap;
  TMarkupPainter painter(context, canvas, text, false, canvas.Font().Style, true);
  size.setX(painter.Paint(0, text.size(), 0, 0));
  size.setY(RoundEven(MarkupTextHeight(text) * lineHeight));
}

void DrawMarkupText(const TDrawContext& context, TCanvas& canvas, int x, int y, std::string_view text,
                    TFocusList* focus, bool linkColour) {
  TMarkupPainter painter(context, canvas, text, true, canvas.Font().Style, linkColour);
  painter.SetFocusList(focus);
  canvas.MoveTo(painter.Paint(0, text.size(), x, y), y);
}

bool DrawGlyphBitmap(TCanvas& canvas, int x, int y, int w, int h, std::span<const uint8_t> bitmap) {
  if (bitmap.size() != 16 && bitmap.size() != 32) return false;
  if (w <= 0 || h <= 0) return false;
  const int bytesPerRow = static_cast<int>(bitmap.size()) / 16;
  const std::vector<int> rows = ScaledIndices(16, h);
  // Scaled by h, not w, to keep the glyph's proportions; w only cuts off columns, and pixels
  // beyond the last scaled column stay transparent.
  const std::vector<int> columns = ScaledIndices(8 * bytesPerRow, h);
  // The pixels stay inside the box the layout gave the character.
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  const QRgb ink = canvas.Font().Color.rgba();
  const bool paper = canvas.BrushStyle() == TBrushStyle::Solid;
  const QRgb back = canvas.BrushColor().rgba();
  for (int ty = 0; ty < h && ty < static_cast<int>(rows.size()); ++ty) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(ty));
    for (int tx = 0; tx < w && tx < static_cast<int>(columns.size()); ++tx) {
      const int column = columns[tx];
      // Column 10 of a 16-column glyph is in the row's second byte, under mask 0x80 >> 2 = 0x20.
      const bool set = bitmap[rows[ty] * bytesPerRow + column / 8] & (0x80 >> (column % 8));
      if (set)
        line[tx] = ink;
      else if (paper)
        line[tx] = back;
    }
  }
  const uint8_t style = canvas.Font().Style;
  if (style & TCanvasFont::Underline)
    for (int tx = 0; tx < w; ++tx) image.setPixel(tx, h - 1, ink);
  // For h = 24 the strike-out is row 15; for h = 1 the result would be -1, hence the test.
  if ((style & TCanvasFont::StrikeOut) && (2 * h) / 3 - 1 >= 0)
    for (int tx = 0; tx < w; ++tx) image.setPixel(tx, (2 * h) / 3 - 1, ink);
  canvas.Draw(x, y, image);
  canvas.MoveTo(x + w, y);
  return true;
}

bool DrawCustomGlyph(TCanvas& canvas, int x, int y, int w, int h, int n) {
  const TGroupMarks* marks = CurrentGroupMarks();
  if (!marks || n < 0) return false;
  const std::vector<uint8_t> bitmap = marks->GlyphBitmap(n);
  if (bitmap.empty()) return false;
  return DrawGlyphBitmap(canvas, x, y, w, h, bitmap);
}
