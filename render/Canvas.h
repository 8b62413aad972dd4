#pragma once
// The drawing surface of the renderer. Every layout rule of the viewer, the printer and the preview
// was worked out for a canvas that behaves like this one, so the rules are kept here, once:
//
//   - text is placed by the top-left corner of its cell (not by its baseline);
//   - with a solid brush, text is drawn on an opaque box of the brush colour as wide as the text
//     and as high as the font (hits and selections are coloured that way);
//   - drawing text moves the pen position to the right end of the run, at the same Y;
//   - a negative font height is the character height in pixels, a positive one the cell height;
//     a point size is whole points (half rounded to even) converted at the canvas's own
//     pixels per inch, so the printer turns points into its pixels by itself;
//   - a line leaves out its end pixel, and the right and bottom edges of rectangles are exclusive.
//
// Texts are GBK bytes; they become QString only inside the painting canvas. TPainterCanvas draws
// with a QPainter on any paint device (screen back buffer, printer, preview bitmap, a list cell's
// painter); tests use a recording canvas with fixed character metrics.

#include <QColor>
#include <QImage>
#include <QPoint>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QFont;
class QFontMetrics;
class QPainter;
struct TColoredFont;
struct TFontRecord;

struct TCanvasFont {
  // Style bits, the same as a font record's.
  static constexpr uint8_t Bold = 1;
  static constexpr uint8_t Italic = 2;
  static constexpr uint8_t Underline = 4;
  static constexpr uint8_t StrikeOut = 8;

  std::string Name;   // GBK family name as the settings give it (宋体, 黑体, ...)
  int Height = -16;   // < 0: character height in pixels; > 0: cell height in pixels
  uint8_t Style = 0;
  QColor Color = QColor(0, 0, 0);
  uint8_t Charset = 134;  // kept for the settings; glyph choice does not depend on it

  bool operator==(const TCanvasFont&) const = default;
};

enum class TBrushStyle : uint8_t { Solid, Clear };
enum class TPenStyle : uint8_t { Solid, Clear };
enum class TPenMode : uint8_t { Copy, NotXor };  // NotXor: drawing a frame twice restores the pixels

class TCanvas {
 public:
  virtual ~TCanvas() = default;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // ---- Font ----
  const TCanvasFont& Font() const { return font_; }
  void SetFont(const TCanvasFont& font);
  int FontHeight() const { return font_.Height; }
  void SetFontHeight(int height);
  // Whole points (half to even) at this canvas's pixels per inch; the height follows.
  void SetFontSize(double points);
  int FontSize() const;
  void SetFontStyle(uint8_t style);
  void SetFontColor(const QColor& color);
  void SetFontName(const std::string& gbkName);
  // A settings font: its family, style bits, whole point size (at this canvas's resolution) and
  // colour.
  void SetColoredFont(const TColoredFont& font);
  // A font record of the settings at size x factor.
  void SetFontRecord(const TFontRecord& record, double factor);
  // Pixels per inch that point sizes are converted with.
  virtual int PixelsPerInch() const = 0;

  // ---- Pen, brush, pen position ----
  QColor PenColor() const { return penColor_; }
  void SetPenColor(const QColor& color) { penColor_ = color; }
  int PenWidth() const { return penWidth_; }
  void SetPenWidth(int width) { penWidth_ = width < 1 ? 1 : width; }
  TPenStyle PenStyle() const { return penStyle_; }
  void SetPenStyle(TPenStyle style) { penStyle_ = style; }
  TPenMode PenMode() const { return penMode_; }
  void SetPenMode(TPenMode mode) { penMode_ = mode; }
  QColor BrushColor() const { return brushColor_; }
  void SetBrushColor(const QColor& color) { brushColor_ = color; }
  TBrushStyle BrushStyle() const { return brushStyle_; }
  void SetBrushStyle(TBrushStyle style) { brushStyle_ = style; }
  QPoint PenPos() const { return penPos_; }
  void MoveTo(int x, int y) { penPos_ = QPoint(x, y); }

  // ---- Text (GBK) ----
  virtual int TextWidth(std::string_view text) = 0;
  // Ascent plus descent of the current font, whatever the text.
  virtual int TextHeight(std::string_view text) = 0;
  // Draws with the cell's top-left at (x, y); the pen moves to (x + width, y).
  void TextOut(int x, int y, std::string_view text);

  // ---- Lines and shapes (pen colour and width, brush colour and style) ----
  // From the pen position to (x, y), end pixel left out; the pen moves there.
  void LineTo(int x, int y);
  // Consecutive lines through the points (the last point left out); the pen position is unchanged.
  void Polyline(const std::vector<QPoint>& points);
  // Outline with the pen, inside filled with the brush; covers x1..x2-1, y1..y2-1.
  void Rectangle(int x1, int y1, int x2, int y2);
  // Fills x1..x2-1, y1..y2-1 with the brush colour (whatever the brush style).
  void FillRect(int x1, int y1, int x2, int y2);
  void SetPixel(int x, int y, const QColor& color);
  void Draw(int x, int y, const QImage& image);
  // Stretches the image over x1..x2-1, y1..y2-1.
  void StretchDraw(int x1, int y1, int x2, int y2, const QImage& image);

 protected:
  TCanvas() = default;

  // The primitives, with every rule above already applied by the caller.
  virtual void PaintText(int x, int y, std::string_view text) = 0;
  virtual void PaintLine(QPoint from, QPoint to) = 0;  // `to` excluded
  virtual void PaintRectangle(int x1, int y1, int x2, int y2) = 0;
  virtual void PaintFill(int x1, int y1, int x2, int y2, const QColor& color) = 0;
  virtual void PaintPixel(int x, int y, const QColor& color) = 0;
  virtual void PaintImage(int x1, int y1, int x2, int y2, const QImage& image) = 0;
  virtual void FontChanged() {}

 private:
  TCanvasFont font_;
  QColor penColor_ = QColor(0, 0, 0);
  int penWidth_ = 1;
  TPenStyle penStyle_ = TPenStyle::Solid;
  TPenMode penMode_ = TPenMode::Copy;
  QColor brushColor_ = QColor(255, 255, 255);
  TBrushStyle brushStyle_ = TBrushStyle::Solid;
  QPoint penPos_;
};

// Draws with a QPainter that someone else owns (a list cell's painter, a printer's); the painter's
// state is saved on construction and restored on destruction.
class TPainterCanvas : public TCanvas {
 public:
  explicit TPainterCanvas(QPainter& painter);
  ~TPainterCanvas() override;

  int PixelsPerInch() const override;
  int TextWidth(std::string_view text) override;
  int TextHeight(std::string_view text) override;
  QPainter& Painter() { return painter_; }

 protected:
  void PaintText(int x, int y, std::string_view text) override;
  void PaintLine(QPoint from, QPoint to) override;
  void PaintRectangle(int x1, int y1, int x2, int y2) override;
  void PaintFill(int x1, int y1, int x2, int y2, const QColor& color) override;
  void PaintPixel(int x, int y, const QColor& color) override;
  void PaintImage(int x1, int y1, int x2, int y2, const QImage& image) override;
  void FontChanged() override;

 private:
  const QFontMetrics& Metrics();
  void UsePen();

  QPainter& painter_;
  std::unique_ptr<QFont> qfont_;
  std::unique_ptr<QFontMetrics> metrics_;
};

namespace canvas_detail {
// Holds the painter of a TImageCanvas; a base listed before TPainterCanvas, so that the painter
// exists before the canvas and ends after it.
struct TOwnedPainter {
  explicit TOwnedPainter(QImage& image);
  ~TOwnedPainter();
  std::unique_ptr<QPainter> OwnPainter;
};
}  // namespace canvas_detail

// A canvas that owns its painter on an image (the screen back buffer, the scratch bitmap, the
// preview bitmap, a table picture). The image must outlive the canvas.
class TImageCanvas : private canvas_detail::TOwnedPainter, public TPainterCanvas {
 public:
  explicit TImageCanvas(QImage& image);
};

// An RGB32 image whose pixels per inch are `dpi` (the screen's logical resolution), filled white.
QImage NewCanvasImage(int width, int height, int dpi = 96);
