// Thumbnails of pictures, tables and page images: the stored one, or one made as the settings say.
#include "dataaccess/DataServer.h"

#include "dataaccess/ThumbnailCache.h"
#include "foundation/GraphicUtils.h"
#include "foundation/StructureSettings.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <new>

const TTablePainter* TableThumbnailPainter = nullptr;

namespace {

// The table is drawn this far inside its working bitmap.
constexpr int kTableMargin = 8;
// Pixels per table unit of a table's working bitmap, per unit of its fitting factor: the table is
// drawn five times as large as its thumbnail and then scaled down.
constexpr double kTableOversize = 5;
// A table drawn taller than its stored height gets a taller working bitmap, up to this; a table
// drawn taller still is damaged and gets no thumbnail.
constexpr int64_t kTallestTableBitmap = 4096;

QImage WhiteBitmap(int width, int height) {
  QImage bitmap(width, height, QImage::Format_RGB32);
  if (!bitmap.isNull()) bitmap.fill(Qt::white);
  return bitmap;
}

// ThumbnailMode 1: the box in the settings' colour. The filled rectangle leaves out its right and
// bottom edge, as every rectangle drawn here does.
QImage ColourBox(int32_t colour) {
  QImage box = WhiteBitmap(ThumbnailBoxWidth, ThumbnailBoxHeight);
  QPainter painter(&box);
  painter.fillRect(QRect(0, 0, ThumbnailBoxWidth - 1, ThumbnailBoxHeight - 1), ColorFromBGR(colour));
  return box;
}

// The table drawn at five times the scale that fits its stored size into the box, 8 pixels inside
// a white bitmap that is then cut to the drawn height + 8 below.
QImage DrawnTable(TDataServer& server, int32_t n) {
  const TTablePainter* painter = TableThumbnailPainter;
  TByteList data;
  double width = 0, height = 0;
  if (!painter || !server.GetTableData(n, data) || !painter->TableSize(data, width, height) ||
      !(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height))
    return {};
  const double fit = std::min(ThumbnailBoxHeight / height, ThumbnailBoxWidth / width);
  const double scale = kTableOversize * fit;
  const int bitmapWidth = int(std::lround(scale * width)) + 2 * kTableMargin;
  int64_t bitmapHeight = std::lround(scale * height) + 2 * kTableMargin;
  const QPoint origin(kTableMargin, kTableMargin);
  for (int pass = 0; pass < 2; ++pass) {
    QImage bitmap = WhiteBitmap(bitmapWidth, int(bitmapHeight));
    if (bitmap.isNull()) return {};
    const int32_t drawn = painter->DrawTable(bitmap, origin, scale, data);
    if (drawn < 0) return {};
    const int64_t needed = int64_t(drawn) + 2 * kTableMargin;
    if (needed <= bitmapHeight || pass == 1)
      return bitmap.copy(0, 0, bitmapWidth, int(std::min(needed, bitmapHeight)));
    // The table runs below its stored height: draw it again on a bitmap that holds all of it.
    if (needed > kTallestTableBitmap) return {};
    bitmapHeight = needed;
  }
  return {};
}

// ThumbnailMode 2: made from the item itself, or taken from the cache when made before.
QImage MadeThumbnail(TDataServer& server, TArticleState kind, int32_t n) {
  const TThumbnailKey key{server.GetGroupHeader().GroupId, uint8_t(kind), n};
  QImage thumbnail;
  if (MadeThumbnails().Find(key, thumbnail)) return thumbnail;
  QImage working;
  switch (kind) {
    case asPicture:
      server.GetPictureImage(n, working);
      break;
    case asTable:
      working = DrawnTable(server, n);
      break;
    case asFormat:
      server.GetFormatImage(n, working);
      break;
    default:
      return {};
  }
  thumbnail = FitThumbnail(working);
  MadeThumbnails().Add(key, thumbnail);
  return thumbnail;
}

}  // namespace

QImage FitThumbnail(const QImage& graphic) {
  if (graphic.isNull()) return {};
  const float fit = std::min(float(ThumbnailBoxHeight) / float(graphic.height()),
                             float(ThumbnailBoxWidth) / float(graphic.width()));
  if (fit >= 1) return graphic;
  QImage source = graphic;
  QImage scaled;
  ScaleBitmap(source, scaled, fit);
  return scaled;
}

bool TDataServer::MakeThumbnail(TArticleState kind, int32_t n, QImage& graphic) {
  graphic = QImage();
  try {
    if (GetThumbnail(kind, n, graphic) && !graphic.isNull()) return true;
    graphic = QImage();
    switch (SystemParam.ThumbnailMode) {
      case 1:
        graphic = ColourBox(SystemParam.ThumbColor);
        break;
      case 2:
        graphic = MadeThumbnail(*this, kind, n);
        break;
      case 3:
        if (SystemParam.ThumbPicture) graphic = FitThumbnail(*SystemParam.ThumbPicture);
        break;
      default:
        break;
    }
  } catch (const std::bad_alloc&) {
    graphic = QImage();
  }
  return !graphic.isNull();
}
