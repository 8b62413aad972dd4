/*
 * Draws text, lines, rectangles and images with Windows-like rules on top of QPainter. TCanvas
 * keeps the font, pen, brush and pen position, filters out empty shapes and passes the rest to the
 * Paint methods, which TPainterCanvas carries out. Rectangles are given with exclusive right and
 * bottom edges throughout. A font change only discards the cached QFont and its metrics; Metrics
 * builds both again at the next measuring or text output. TImageCanvas adds a painter of its own
 * for drawing into a QImage.
 */
#include "render/Canvas.h"

#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <cstdlib>

namespace {

// The family that every Chinese font name of the settings falls back to when the name itself is not
// installed (the names come from the Windows world: 宋体, 黑体, 楷体_GB2312, ...).
const char* const kFallbackFamily = "WenQuanYi Micro Hei";

// Windows' MulDiv: a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c) {
  // Windows' own function returns -1 here; callers of this one get 0.
  if (c == 0) return 0;
  // The product is formed in 64 bits so that it cannot overflow. Rounding works on magnitudes and
  // the sign is put back last: 10 * 96 / 72 gives (960 + 36) / 72 = 13, and -7 * 1 / 2 gives -4.
  const long long product = static_cast<long long>(a) * b;
  const long long half = std::llabs(c) / 2;
  const bool negative = (product < 0) != (c < 0);
  const long long magnitude = (std::llabs(product) + half) / std::llabs(c);
  return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace

// ---- TCanvas ------------------------------------------------------------------------------------

void TCanvas::SetFont(const TCanvasFont& font) {
  // An unchanged font keeps the cached metrics, which are costly to rebuild for every run of text.
  if (font == font_) return;
  font_ = font;
  FontChanged();
}

void TCanvas::SetFontHeight(int height) {
  if (height == font_.Height) return;
  font_.Height = height;
  FontChanged();
}

void TCanvas::SetFontSize(double points) {
  // 10.5 points become 10 and 11.5 become 12. At 96 pixels per inch these give heights of -13 and
  // -16; the negative sign marks a character height, a positive one a cell height.
  const int whole = static_cast<int>(std::nearbyint(points));  // the default mode rounds half to even
  SetFontHeight(-MulDiv(whole, PixelsPerInch(), 72));
}

// Reverses SetFontSize: -13 at 96 pixels per inch gives 10 again. A positive cell height comes
// back as a negative size.
int TCanvas::FontSize() const { return -MulDiv(font_.Height, 72, PixelsPerInch()); }

void TCanvas::SetFontStyle(uint8_t style) {
  if (style == font_.Style) return;
  font_.Style = style;
  FontChanged();
}

// No FontChanged here: colour does not affect the metrics, and PaintText reads it when drawing.
void TCanvas::SetFontColor(const QColor& color) { font_.Color = color; }

void TCanvas::SetFontName(const std::string& gbkName) {
  if (gbkName == font_.Name) return;
  font_.Name = gbkName;
  FontChanged();
}

void TCanvas::SetColoredFont(const TColoredFont& font) {
  // The new font is assembled in a copy and set in one step, so the cache is dropped at most once.
  TCanvasFont next = font_;
  next.Name = platform::FromQString(font.Font.family());
  next.Style = static_cast<uint8_t>((font.Font.bold() ? TCanvasFont::Bold : 0) |
                                    (font.Font.italic() ? TCanvasFont::Italic : 0) |
                                    (font.Font.underline() ? TCanvasFont::Underline : 0) |
                                    (font.Font.strikeOut() ? TCanvasFont::StrikeOut : 0));
  next.Color = font.Color;
  next.Height = -MulDiv(font.Font.pointSize(), PixelsPerInch(), 72);
  SetFont(next);
}

void TCanvas::SetFontRecord(const TFontRecord& record, double factor) {
  TColoredFont font;
  AssignFontFromRecord(font, record, false, factor);
  SetColoredFont(font);
}

// The background is filled before the text and only with a solid brush. The pen ends at the right
// edge of the text on the same y, ready for a following run.
void TCanvas::TextOut(int x, int y, std::string_view text) {
  const int width = TextWidth(text);
  if (brushStyle_ == TBrushStyle::Solid && width > 0)
    PaintFill(x, y, x + width, y + TextHeight(text), brushColor_);
  PaintText(x, y, text);
  penPos_ = QPoint(x + width, y);
}

// The pen moves even when nothing is drawn, so a clear pen can be used to skip a stretch.
void TCanvas::LineTo(int x, int y) {
  const QPoint to(x, y);
  if (penStyle_ != TPenStyle::Clear && to != penPos_) PaintLine(penPos_, to);
  penPos_ = to;
}

// Unlike LineTo, this leaves the pen position alone. Repeated points are skipped, and fewer than
// two points draw nothing.
void TCanvas::Polyline(const std::vector<QPoint>& points) {
  if (penStyle_ == TPenStyle::Clear) return;
  for (size_t i = 1; i < points.size(); ++i)
    if (points[i] != points[i - 1]) PaintLine(points[i - 1], points[i]);
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  if (x2 <= x1 || y2 <= y1) return;
  if (penStyle_ == TPenStyle::Clear) {
    // Without an outline the filled area is one pixel smaller each way.
    if (brushStyle_ == TBrushStyle::Solid) PaintFill(x1, y1, x2 - 1, y2 - 1, brushColor_);
    return;
  }
  PaintRectangle(x1, y1, x2, y2);
}

// Uses the brush colour whatever the brush style, so a clear brush still fills.
void TCanvas::FillRect(int x1, int y1, int x2, int y2) {
  if (x2 > x1 && y2 > y1) PaintFill(x1, y1, x2, y2, brushColor_);
}

void TCanvas::SetPixel(int x, int y, const QColor& color) { PaintPixel(x, y, color); }

void TCanvas::Draw(int x, int y, const QImage& image) {
  if (!image.isNull()) PaintImage(x, y, x + image.width(), y + image.height(), image);
}

void TCanvas::StretchDraw(int x1, int y1, int x2, int y2, const QImage& image) {
  if (!image.isNull() && x2 > x1 && y2 > y1) PaintImage(x1, y1, x2, y2, image);
}

// ---- TPainterCanvas -----------------------------------------------------------------------------

TPainterCanvas::TPainterCanvas(QPainter& painter) : painter_(painter) {
  // Paired with the restore in the destructor, so the caller's painter gets its state back. The
  // painter must outlive this canvas.
  painter_.save();
  painter_.setRenderHint(QPainter::Antialiasing, false);
}

TPainterCanvas::~TPainterCanvas() { painter_.restore(); }

int TPainterCanvas::PixelsPerInch() const {
  const QPaintDevice* device = painter_.device();
  return device ? device->logicalDpiY() : 96;
}

void TPainterCanvas::FontChanged() {
  // Both are dropped together, because PaintText relies on the QFont being there whenever the
  // metrics are.
  metrics_.reset();
  qfont_.reset();
}

const QFontMetrics& TPainterCanvas::Metrics() {
  if (metrics_) return *metrics_;
  const TCanvasFont& font = Font();
  auto qfont = std::make_unique<QFont>();
  QStringList families;
  if (!font.Name.empty()) families << platform::ToQString(font.Name);
  // The fallback comes last in the list, so Qt turns to it when the named family is missing or
  // none is set.
  families << QString::fromLatin1(kFallbackFamily);
  qfont->setFamilies(families);
  qfont->setBold(font.Style & TCanvasFont::Bold);
  qfont->setItalic(font.Style & TCanvasFont::Italic);
  qfont->setUnderline(font.Style & TCanvasFont::Underline);
  qfont->setStrikeOut(font.Style & TCanvasFont::StrikeOut);
  // Runs are measured one by one and laid side by side: widths must add up.
  qfont->setKerning(false);
  QPaintDevice* device = painter_.device();
  int pixels = std::abs(font.Height);
  // Height 20 is first tried as 20 pixels; if that gives a cell of 25, the character height
  // becomes 20 * 20 / 25 = 16. A negative height is used directly as the pixel size.
  if (font.Height > 0) {
    // A cell height: the character height that gives a cell of that many pixels.
    qfont->setPixelSize(pixels);
    const int cell = QFontMetrics(*qfont, device).height();
    if (cell > 0) pixels = static_cast<int>(std::lround(static_cast<double>(pixels) * pixels / cell));
  }
  // Height 0 ends up as 1 pixel, since Qt rejects a pixel size of zero.
  qfont->setPixelSize(std::max(pixels, 1));
  metrics_ = std::make_unique<QFontMetrics>(*qfont, device);
  qfont_ = std::move(qfont);
  return *metrics_;
}

int TPainterCanvas::TextWidth(std::string_view text) {
  if (text.empty()) return 0;
  return Metrics().horizontalAdvance(platform::ToQString(text));
}

// The height belongs to the font and not to the text, so an empty string has it too.
int TPainterCanvas::TextHeight(std::string_view) { return Metrics().height(); }

void TPainterCanvas::PaintText(int x, int y, std::string_view text) {
  if (text.empty()) return;
  // Callers give the top of the text cell, but drawText wants the baseline. This call also creates
  // the QFont used below, so it must come first.
  const int ascent = Metrics().ascent();
  // The painter may still hold the raster operation of an earlier line, so each Paint method sets
  // its own mode.
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.setFont(*qfont_);
  painter_.setPen(QPen(Font().Color));
  painter_.drawText(QPoint(x, y + ascent), platform::ToQString(text));
}

void TPainterCanvas::UsePen() {
  QPen pen(PenColor());
  pen.setWidth(PenWidth());
  // A flat cap leaves the end pixel of an aliased line out, as the layout expects.
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  painter_.setPen(pen);
  // Raster operations exist only on Qt's raster engine; elsewhere the line is drawn normally. With
  // NotXor on raster, drawing the same line twice restores the pixels beneath.
  const bool raster = painter_.paintEngine() && painter_.paintEngine()->type() == QPaintEngine::Raster;
  painter_.setCompositionMode(PenMode() == TPenMode::NotXor && raster
                                  ? QPainter::RasterOp_NotSourceXorDestination
                                  : QPainter::CompositionMode_SourceOver);
}

void TPainterCanvas::PaintLine(QPoint from, QPoint to) {
  UsePen();
  painter_.setBrush(Qt::NoBrush);
  painter_.drawLine(from, to);
}

void TPainterCanvas::PaintRectangle(int x1, int y1, int x2, int y2) {
  UsePen();
  if (BrushStyle() == TBrushStyle::Solid)
    painter_.setBrush(BrushColor());
  else
    painter_.setBrush(Qt::NoBrush);
  // Qt's one-pixel outline extends one pixel past the rectangle's width and height. Taking 1 off
  // each keeps (0, 0, 10, 10) within pixels 0 to 9.
  painter_.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void TPainterCanvas::PaintFill(int x1, int y1, int x2, int y2, const QColor& color) {
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), color);
}

void TPainterCanvas::PaintPixel(int x, int y, const QColor& color) {
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // A one-pixel fill does not depend on the painter's current pen.
  painter_.fillRect(QRect(x, y, 1, 1), color);
}

void TPainterCanvas::PaintImage(int x1, int y1, int x2, int y2, const QImage& image) {
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.drawImage(QRect(x1, y1, x2 - x1, y2 - y1), image);
}

// ---- TImageCanvas -------------------------------------------------------------------------------

canvas_detail::TOwnedPainter::TOwnedPainter(QImage& image)
    : OwnPainter(std::make_unique<QPainter>(&image)) {}

canvas_detail::TOwnedPainter::~TOwnedPainter() = default;

// TOwnedPainter must be the earlier base: its painter has to exist before TPainterCanvas saves the
// state and must last until that state is restored. The image must outlive the canvas.
TImageCanvas::TImageCanvas(QImage& image) : TOwnedPainter(image), TPainterCanvas(*OwnPainter) {}

QImage NewCanvasImage(int width, int height, int dpi) {
  // Sizes below 1 are raised, because a QImage without pixels cannot be painted on.
  QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  // 96 dpi gives 3780 dots per metre. The image reports its resolution from this, so PixelsPerInch
  // and the font sizes depend on it.
  const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  // A new QImage has undefined pixels until it is filled.
  image.fill(Qt::white);
  return image;
}
