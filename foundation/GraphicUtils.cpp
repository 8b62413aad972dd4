/*
 * Copies pictures held by reference and resamples bitmaps of three bytes per pixel. ScaleBitmap is
 * the way in to the resampling: it checks the factor, converts the source, allocates the target
 * and picks one of two helpers by the resulting width. The helpers do no checks of their own and
 * rely on both images being non-empty and in that pixel format. They walk over the target and find
 * the matching source pixels by dividing by the factor.
 */
#include "foundation/GraphicUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// Halves to even, as the rest of the program rounds.
int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

void ShrinkWithBoxes(const QImage& source, QImage& target, double factor) {
  const int lastRow = source.height() - 1;
  const int lastColumn = source.width() - 1;
  for (int y = 0; y < target.height(); ++y) {
    const int top = std::min(RoundEven(y / factor), lastRow);
    // A box ends just before the rounded start of the next one, so neighbours leave no gap: at
    // factor 0.5, target row 1 averages source rows 2 and 3. The clamp keeps at least one row in
    // the box, so count is never zero.
    const int bottom = std::clamp(RoundEven((y + 1) / factor) - 1, top, lastRow);
    uchar* out = target.scanLine(y);
    for (int x = 0; x < target.width(); ++x) {
      const int left = std::min(RoundEven(x / factor), lastColumn);
      const int right = std::clamp(RoundEven((x + 1) / factor) - 1, left, lastColumn);
      double sum[3] = {0, 0, 0};
      for (int sy = top; sy <= bottom; ++sy) {
        const uchar* in = source.constScanLine(sy);
        for (int sx = left; sx <= right; ++sx)
          for (int c = 0; c < 3; ++c) sum[c] += in[sx * 3 + c];
      }
      const double count = double(bottom - top + 1) * (right - left + 1);
      for (int c = 0; c < 3; ++c) out[x * 3 + c] = static_cast<uchar>(RoundEven(sum[c] / count));
    }
  }
}

void EnlargeBilinear(const QImage& source, QImage& target, double factor) {
  const int lastRow = source.height() - 1;
  const int lastColumn = source.width() - 1;
  for (int y = 0; y < target.height(); ++y) {
    const double sy = y / factor;
    const int y0 = RoundEven(sy);
    const double fy = std::max(0.0, sy - y0);
    // Both rows are capped at the last one, so the edge pixels are repeated instead of reading
    // beyond the image.
    const int rows[2] = {std::min(y0, lastRow), std::min(y0 + 1, lastRow)};
    // The two weights add up to 1. At factor 2, target row 1 lies at 0.5, so source rows 0 and 1
    // count half each.
    const double rowWeights[2] = {1 - fy, fy};
    uchar* out = target.scanLine(y);
    for (int x = 0; x < target.width(); ++x) {
      const double sx = std::min(x / factor, double(lastColumn));
      const int x0 = RoundEven(sx);
      const double fx = std::max(0.0, sx - x0);
      const int columns[2] = {std::min(x0, lastColumn), std::min(x0 + 1, lastColumn)};
      const double columnWeights[2] = {1 - fx, fx};
      double sum[3] = {0, 0, 0};
      for (int r = 0; r < 2; ++r) {
        const uchar* in = source.constScanLine(rows[r]);
        for (int k = 0; k < 2; ++k) {
          const double weight = rowWeights[r] * columnWeights[k];
          for (int c = 0; c < 3; ++c) sum[c] += in[columns[k] * 3 + c] * weight;
        }
      }
      for (int c = 0; c < 3; ++c)
        out[x * 3 + c] = static_cast<uchar>(std::clamp(RoundEven(sum[c]), 0, 255));
    }
  }
}

}  // namespace

void CopyGraphic(const TGraphicRef& source, TGraphicRef& target) {
  if (!source || source->isNull()) {
    target.reset();
    return;
  }
  // copy() duplicates the pixels at once, so later changes to one picture do not show in the
  // other.
  target = std::make_shared<QImage>(source->copy());
}

void ScaleBitmap(QImage& source, QImage& target, double factor) {
  // Clearing first means that the early returns leave an empty target. It also means source and
  // target must be different objects, or the source would be lost here.
  target = QImage();
  // Written as !(factor > 0) so that NaN is rejected too.
  if (source.isNull() || !(factor > 0) || !std::isfinite(factor)) return;
  if (source.format() != QImage::Format_RGB888) source = source.convertToFormat(QImage::Format_RGB888);
  // The sizes stay double until the range check has passed, because converting a double too large
  // for int is undefined.
  const double width = std::nearbyint(source.width() * factor);
  const double height = std::nearbyint(source.height() * factor);
  if (width < 1 || height < 1 || width > 32767 || height > 32767) return;
  target = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB888);
  target.fill(Qt::black);
  // The rounded width decides, not the factor: 10 pixels at 0.96 stay 10 wide and go to
  // EnlargeBilinear.
  if (target.width() < source.width())
    ShrinkWithBoxes(source, target, factor);
  else
    EnlargeBilinear(source, target, factor);
}
