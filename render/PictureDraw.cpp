#include "render/PictureDraw.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "foundation/GraphicUtils.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include <algorithm>
#include <cmath>
#include <limits>

const char* const kPictureDrawError = "绘制图片错误，可能是图片太大，系统资源不够。";

namespace {

constexpr int kFrameWidth = 2;  // on each side

// A missing thumbnail of a picture, table or page image takes this room when the settings fill it
// in (ThumbnailMode 1 or 2).
constexpr int kThumbnailWidth = 84, kThumbnailHeight = 120;

bool IsThumbnailStyle(uint8_t style) { return style >= 4 && style <= 6; }

enum class TPictureLoad { Missing, Damaged, Loaded };

// The picture a style shows, from the calling thread's current group.
TPictureLoad LoadPicture(uint8_t style, int32_t number, QImage& picture) {
  TDataServer* reader = CurrentDataServer();
  if (!reader || style == 3) return TPictureLoad::Missing;
  bool loaded = false;
  TByteList data;
  switch (style) {
    case 4:
      return reader->MakeThumbnail(asTable, number, picture) ? TPictureLoad::Loaded : TPictureLoad::Missing;
    case 5:
      return reader->MakeThumbnail(asFormat, number, picture) ? TPictureLoad::Loaded : TPictureLoad::Missing;
    case 6:
      return reader->MakeThumbnail(asPicture, number, picture) ? TPictureLoad::Loaded : TPictureLoad::Missing;
    case 7:
      loaded = reader->GetFormatImage(number, picture);
      if (!loaded) reader->GetFormatData(number, data);
      break;
    default:
      loaded = reader->GetPictureImage(number, picture);
      if (!loaded) reader->GetPictureData(number, data);
      break;
  }
  if (loaded && !picture.isNull()) return TPictureLoad::Loaded;
  // Bytes that are there but give no picture are damage the user should hear of.
  return data.empty() ? TPictureLoad::Missing : TPictureLoad::Damaged;
}

// Pictures laid out larger than this are stretched on the screen too: resampling one would take
// more memory and time than the view is worth, and the canvas only paints what it shows.
constexpr int64_t kLargestResampledPixels = int64_t(4096) * 4096;

// Draws a picture laid out width x height on the screen: as it is when it has that size, else
// resampled smoothly (keeping its proportions) into the box. False when it cannot be resampled.
bool DrawOnScreen(TCanvas& canvas, QPoint at, QImage& picture, int width, int height, bool transparent) {
  auto shown = [&](const QImage& image) { return transparent ? TransparentCopy(image) : image; };
  if (picture.width() == width && picture.height() == height) {
    canvas.Draw(at.x(), at.y(), shown(picture));
  } else if (int64_t(width) * height > kLargestResampledPixels) {
    canvas.StretchDraw(at.x(), at.y(), at.x() + width, at.y() + height, shown(picture));
  } else {
    const double factor =
        std::min(static_cast<double>(height) / picture.height(), static_cast<double>(width) / picture.width());
    QImage scaled;
    ScaleBitmap(picture, scaled, factor);
    if (scaled.isNull()) return false;
    canvas.Draw(at.x(), at.y(), shown(scaled));
  }
  return true;
}

}  // namespace

void MeasurePicture(const TDrawContext& context, int width, TPictureSection& picture, uint8_t style, QPoint* total) {
  const TSystemParam& settings = SystemParam;
  int32_t w = 0, h = 0;
  if (IsThumbnailStyle(style)) {
    w = std::max(picture.StoredWidth, 0);
    h = std::max(picture.StoredHeight, 0);
    if (w == 0 || h == 0) {
      const bool filled = settings.ThumbnailMode == 1 || settings.ThumbnailMode == 2;
      w = filled ? kThumbnailWidth : 0;
      h = filled ? kThumbnailHeight : 0;
    }
  } else if (picture.StoredWidth > 0 && picture.StoredHeight > 0) {
    double factor = context.AbsDrawScale;
    if (settings.PictureScale >= 0) {
      factor *= settings.PictureScale;
    } else if (width < LayoutPixels(factor * picture.StoredWidth) + 2 * context.LineGap) {
      factor = static_cast<double>(width - 2 * context.LineGap) / picture.StoredWidth;  // fitted to the line
    }
    w = LayoutPixels(picture.StoredWidth * factor);
    h = LayoutPixels(factor * picture.StoredHeight);
  }
  if (settings.PictureFrame) {
    w += 2 * kFrameWidth;
    h += 2 * kFrameWidth;
  }
  picture.Width = w;
  picture.Height = h;
  if (total) {
    total->setX(std::max(total->x(), w));
    total->ry() += h + 2 * context.LineGap;
  }
}

int PlacementShift(int width, int itemWidth, uint8_t style) {
  // What is wider than the line starts at its left edge: moved left, its left part would lie
  // before the margin, where no scroll bar reaches.
  if (itemWidth >= width) return 0;
  if (style == 0) return width - itemWidth;
  if (style == 1 || (style >= 4 && style <= 7)) return (width - itemWidth) / 2;
  return 0;
}

void DrawPicture(TDrawContext& context, TCanvas& canvas, int width, const TPictureSection& picture, uint8_t style,
                 QPoint& point) {
  int top = point.y();
  // Drawn or not, the picture takes the room the layout gave it.
  const auto advance = [&] { point.setY(top + 2 * context.LineGap + picture.Height); };
  const int frame = SystemParam.PictureFrame ? kFrameWidth : 0;
  const int w = picture.Width - 2 * frame, h = picture.Height - 2 * frame;
  QImage source;
  const TPictureLoad load = w > 0 && h > 0 ? LoadPicture(style, picture.PictureNo, source) : TPictureLoad::Missing;
  if (load == TPictureLoad::Damaged) context.ReportError(platform::Gbk(kPictureDrawError));
  if (load != TPictureLoad::Loaded) {
    advance();
    return;
  }
  const bool transparent = SystemParam.Transparent != 0;
  QPoint at(point.x() + PlacementShift(width, picture.Width, style) + frame, top + context.LineGap + frame);
  if (context.OnPaper()) {
    QPoint page(point.x(), top + context.LineGap);
    context.CheckPageBreak(canvas, picture.Height, page);
    top = page.y() - context.LineGap;
    at.setY(page.y() + frame);
    canvas.StretchDraw(at.x(), at.y(), at.x() + w, at.y() + h, transparent ? TransparentCopy(source) : source);
  } else {
    if (!DrawOnScreen(canvas, at, source, w, h, transparent)) context.ReportError(platform::Gbk(kPictureDrawError));
  }
  if (frame) DrawFrame3D(canvas, at, w, h);
  advance();
}

void DrawFrame3D(TCanvas& canvas, QPoint topLeft, int width, int height) {
  const int x = topLeft.x(), y = topLeft.y(), r = x + width, b = y + height;
  const TPenStyle style = canvas.PenStyle();
  const int penWidth = canvas.PenWidth();
  canvas.SetPenStyle(TPenStyle::Solid);
  canvas.SetPenWidth(1);
  canvas.SetPenColor(QColor(255, 255, 255));
  canvas.MoveTo(r, y - 1);
  canvas.LineTo(x - 1, y - 1);
  canvas.LineTo(x - 1, b);
  canvas.SetPenColor(QColor(128, 128, 128));
  for (const QPoint& p : {QPoint(r, b), QPoint(r, y - 1), QPoint(r + 1, y - 2), QPoint(r + 1, b + 1),
                          QPoint(x - 2, b + 1), QPoint(x - 2, y - 2), QPoint(r + 1, y - 2)})
    canvas.LineTo(p.x(), p.y());
  canvas.SetPenStyle(style);
  canvas.SetPenWidth(penWidth);
}

QImage TransparentCopy(const QImage& picture) {
  if (picture.isNull()) return picture;
  QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  const QRgb key = image.pixel(0, image.height() - 1) | 0xFF000000u;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] | 0xFF000000u) == key) line[x] = 0;
  }
  return image;
}
