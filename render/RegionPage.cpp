/*
 * Opens a PDF anew for each call, to test that it has a page or to render a cut of its first page
 * into a box on the canvas.
 */
#include "render/RegionPage.h"

#include "platform/GbkText.h"
#include "render/Canvas.h"

#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>

#include <cmath>

namespace {

bool LoadFirstPage(const std::string& path, QPdfDocument& document) {
  if (path.empty()) return false;
  return document.load(QString::fromStdString(platform::GbkPathToLocal(path))) == QPdfDocument::Error::None &&
         document.pageCount() > 0;
}

}  // namespace

bool RegionPageReadable(const std::string& path) {
  QPdfDocument document;
  return LoadFirstPage(path, document);
}

bool DrawRegionPage(TCanvas& canvas, const std::string& path, QPoint offset, const QRect& box, double pixelsPerPoint) {
  // Written as a negation so that a NaN scale is refused along with zero and negative ones.
  if (box.isEmpty() || !(pixelsPerPoint > 0)) return false;
  QPdfDocument document;
  if (!LoadFirstPage(path, document)) return false;
  const QSizeF points = document.pagePointSize(0);
  // The whole page in pixels: 595 x 842 points at 96/72 pixels per point give 793 x 1123. The clip
  // rectangle below is counted in these scaled pixels, so the offset is scaled likewise.
  const QSize page(static_cast<int>(std::lround(points.width() * pixelsPerPoint)),
                   static_cast<int>(std::lround(points.height() * pixelsPerPoint)));
  if (page.isEmpty()) return false;
  QPdfDocumentRenderOptions options;
  options.setScaledSize(page);
  options.setScaledClipRect(QRect(QPoint(static_cast<int>(std::lround(offset.x() * pixelsPerPoint)),
                                         static_cast<int>(std::lround(offset.y() * pixelsPerPoint))),
                                  box.size()));
  const QImage image = document.render(0, box.size(), options);
  if (image.isNull()) return false;
  canvas.Draw(box.left(), box.top(), image);
  return true;
}
