#pragma once
// Pictures held by the program and the resampling of bitmaps for thumbnails, printing and zoomed
// pictures.

#include <QImage>
#include <memory>

// A picture held by reference: settings records share their pictures when copied plainly, and a
// holder that wants a picture of its own takes it through CopyGraphic.
using TGraphicRef = std::shared_ptr<QImage>;

// target := a picture of its own equal to source; none when source is absent or empty.
void CopyGraphic(const TGraphicRef& source, TGraphicRef& target);

// Resamples source by factor into target (round(width x factor) by round(height x factor), 24-bit).
// Shrinking averages boxes of source pixels, enlarging interpolates bilinearly; all rounding is to
// the nearest integer with halves to even, so thumbnails and print output are the same everywhere.
// The source is switched to 24-bit pixels first. A factor that gives no pixels gives an empty
// target.
void ScaleBitmap(QImage& source, QImage& target, double factor);
