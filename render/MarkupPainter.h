#pragma once
// Measuring and drawing a stretch of marked-up text with its inline marks, in pixels. Measuring and
// drawing are one walk (the painter draws or only advances), so that a measured width is exactly
// the advance the drawing takes. A line is drawn in one walk too: the parts of a line that are
// selected or hold search hits are coloured by byte position, so a colour change inside a link,
// small text or a fraction never cuts the mark apart. Marks nested more than eight deep (only damaged
// text does that) are drawn as their content, so the walk's depth and time stay bounded.

#include "render/Canvas.h"
#include "render/Focus.h"

#include <QColor>

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

class TDrawContext;
class TGroupMarks;
struct TMarkupEvent;
class TMarkupScanner;

// Rounding of every layout length: half to even.
inline int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// What a walk must know to start at a byte offset of a text: line and piece starts lie at the top
// level or inside the visible text of a link, possibly in small text.
struct TMarkupPlace {
  size_t ScanFrom = 0;    // the offset itself, or the opening byte of the link it lies in
  bool ScanBold = false;  // the state at ScanFrom
  int ScanDepth = 0;
  bool InLink = false;
  bool Bold = false;      // the state at the offset
  int Depth = 0;
};
TMarkupPlace PlaceAt(std::string_view text, size_t offset);

// How one kind of line piece looks: 0 plain, 1 search hit, 2 selected, 3 selected hit.
struct TPieceLook {
  QColor Font;
  QColor Back;
  TBrushStyle Brush = TBrushStyle::Clear;
  bool LinkColour = true;  // links keep their own colour
};
// A piece of a line in one look.
struct TDrawSection {
  uint8_t Kind = 0;      // 0 plain, 1 search hit, 2 selected, 3 selected search hit
  int32_t Position = 0;  // 1-based position of its first byte in the paragraph text
  int32_t Length = 0;    // bytes
};
using TDrawSections = std::vector<TDrawSection>;

class TMarkupPainter {
 public:
  // draw false: only measures. The canvas's font colour and brush at construction are the plain
  // look; baseStyle is the font style where no bold switch is on.
  TMarkupPainter(const TDrawContext& context, TCanvas& canvas, std::string_view text, bool draw, uint8_t baseStyle,
                 bool linkColour);

  void SetFocusList(TFocusList* focus) { focus_ = focus; }
  // Looks of the kinds 1 to 3 and the pieces that use them; bytes outside every piece are plain.
  void SetPieces(TDrawSections pieces, const TPieceLook& hit, const TPieceLook& selected,
                 const TPieceLook& selectedHit);

  // Walks text[from, to) from (x, y), the top-left of the first character cell, and returns the X
  // reached. The canvas font height must be the text's own (no small-text level applied). Afterwards
  // the canvas has that height again, the style of the bold state where the walk ended, and the
  // plain colours.
  int Paint(size_t from, size_t to, int x, int y);

 private:
  struct Frame {
    int Y = 0;       // top of the frame's first cell
    int Base = 0;    // canvas font height of its text at depth Depth0
    int Depth0 = 0;
  };
  struct Mark;

  int Walk(size_t from, size_t to, bool bold, int depth, const Frame& frame, int x);
  int Measure(size_t from, size_t to, bool bold, int depth, const Frame& frame);
  Mark Collect(TMarkupScanner& scanner, const TMarkupEvent& open);
  int PaintMark(const Mark& mark, const Frame& frame, int x, int lastCharWidth);
  int PaintLink(const Mark& mark, const Frame& frame, int x);
  int PaintNotes(const Mark& mark, const Frame& frame, int x, int lastCharWidth);
  int PaintRun(size_t from, size_t to, bool bold, int depth, const Frame& frame, int x, int* lastCharWidth);
  int PaintGlyph(const TMarkupEvent& event, int depth, const Frame& frame, int x);
  int PaintButton(const TMarkupEvent& event, int depth, const Frame& frame, int x);
  void Line(const std::vector<QPoint>& points, size_t at);

  int HeightAt(const Frame& frame, int depth) const;
  int TopAt(const Frame& frame, int depth) const;
  void UseFont(const Frame& frame, bool bold, int depth);
  void UseLook(size_t at);
  uint8_t KindAt(size_t at) const;

  TCanvas& canvas_;
  int paragraphGap_;
  std::string_view text_;
  bool draw_;
  uint8_t baseStyle_;
  TFocusList* focus_ = nullptr;
  const TGroupMarks* marks_;
  std::array<TPieceLook, 4> looks_;
  TDrawSections pieces_;
  size_t paintFrom_ = 0;
  TMarkupPlace place_;
  // The link being drawn: its style replaces the font's, bold switches inside it toggle that.
  bool inLink_ = false;
  bool linkBold_ = false;
  uint8_t linkStyle_;
  QColor linkColor_;
  bool transparentButtons_;
  int nesting_ = 0;  // marks being drawn around the walk in progress
};
