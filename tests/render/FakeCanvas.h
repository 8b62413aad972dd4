#pragma once
// A canvas with fixed character metrics that records what is drawn on it, so that layout, breaking,
// hot zones and colouring are tested without fonts. Every byte is |height| / 2 pixels wide (a
// double-byte character |height| pixels, one character unit half the height, as the renderer
// assumes) and a line of text is |height| pixels high, whatever the text and the style.

#include "render/Canvas.h"

#include <cstdlib>
#include <string>
#include <vector>

enum class TFakeKind { Text, Fill, Line, Rectangle, Pixel, Image };

struct TFakeDrawing {
  TFakeKind Kind = TFakeKind::Text;
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // text: top-left; others: the corners as given
  std::string Text;                    // GBK
  TCanvasFont Font;                    // text: the font it was drawn in
  QColor Color;                        // text: font colour; fill, pixel: the colour; line: the pen
};

class TFakeCanvas : public TCanvas {
 public:
  explicit TFakeCanvas(int fontHeight = -16, int dpi = 96) : dpi_(dpi) { SetFontHeight(fontHeight); }

  int PixelsPerInch() const override { return dpi_; }
  int TextWidth(std::string_view text) override {
    return static_cast<int>(text.size()) * (std::abs(FontHeight()) / 2);
  }
  int TextHeight(std::string_view) override { return std::abs(FontHeight()); }

  std::vector<TFakeDrawing> Drawings;

  // The drawings of one kind, in order.
  std::vector<TFakeDrawing> Of(TFakeKind kind) const {
    std::vector<TFakeDrawing> result;
    for (const auto& d : Drawings)
      if (d.Kind == kind) result.push_back(d);
    return result;
  }
  // The texts drawn, joined, in order.
  std::string AllText() const {
    std::string result;
    for (const auto& d : Drawings)
      if (d.Kind == TFakeKind::Text) result += d.Text;
    return result;
  }

 protected:
  void PaintText(int x, int y, std::string_view text) override {
    if (text.empty()) return;
    TFakeDrawing d{TFakeKind::Text, x, y, x + TextWidth(text), y + TextHeight(text),
                   std::string(text), Font(), Font().Color};
    Drawings.push_back(d);
  }
  void PaintLine(QPoint from, QPoint to) override {
    Drawings.push_back({TFakeKind::Line, from.x(), from.y(), to.x(), to.y(), {}, {}, PenColor()});
  }
  void PaintRectangle(int x1, int y1, int x2, int y2) override {
    Drawings.push_back({TFakeKind::Rectangle, x1, y1, x2, y2, {}, {}, PenColor()});
  }
  void PaintFill(int x1, int y1, int x2, int y2, const QColor& color) override {
    Drawings.push_back({TFakeKind::Fill, x1, y1, x2, y2, {}, {}, color});
  }
  void PaintPixel(int x, int y, const QColor& color) override {
    Drawings.push_back({TFakeKind::Pixel, x, y, x + 1, y + 1, {}, {}, color});
  }
  void PaintImage(int x1, int y1, int x2, int y2, const QImage&) override {
    Drawings.push_back({TFakeKind::Image, x1, y1, x2, y2, {}, {}, {}});
  }

 private:
  int dpi_;
};
