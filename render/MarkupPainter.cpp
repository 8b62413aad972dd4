/*
 * Turns marked-up text into pixels, or only into widths, by following the scanner's events. Paint
 * asks PlaceAt where a scan may start and hands over to Walk, which sends runs, glyphs and buttons
 * to their own methods and gathers a mark with Collect, so that PaintMark can call Walk again on
 * its content. The painting methods take an x and return the x reached, so advances add up through
 * the recursion. The draw_ flag decides whether the canvas is painted; inLink_, linkBold_ and
 * nesting_ carry the state of the enclosing marks.
 */
#include "render/MarkupPainter.h"

#include "dataaccess/MarkupText.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "render/DrawText.h"
#include "render/PictureDraw.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Marks nested deeper than this are drawn as their content, flat. Real texts nest a few levels; a
// damaged one may nest without end, and each level drawn as a mark costs the painter a walk of
// what it holds and a few frames of stack.
constexpr int kMarkNestingLimit = 8;

bool IsUpperNote(uint8_t code) {
  return code == kMarkLeftUpper || code == kMarkCentreUpper || code == kMarkRightUpper;
}
bool IsLeftNote(uint8_t code) { return code == kMarkLeftUpper || code == kMarkLeftLower; }
bool IsCentreNote(uint8_t code) { return code == kMarkCentreUpper || code == kMarkCentreLower; }

// A centre note of exactly a dash is drawn as a bar, not as text.
bool IsDashNote(std::string_view note) { return note == "-" || note == "\xA3\xAD"; }

}  // namespace

// Replays the text from its first byte, because bold, small-text depth and open marks at an offset
// depend on what came before. Each call therefore costs a scan up to the offset; an offset past
// the end is taken as the end.
TMarkupPlace PlaceAt(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  TMarkupScanner scanner(text);
  TMarkupEvent event;
  bool bold = false, linkBold = false;
  int depth = 0, linkDepth = 0;
  size_t open = 0, linkStart = 0;
  bool linkOpen = false;
  while (scanner.Next(event)) {
    if (static_cast<size_t>(event.Start) >= offset) break;
    // Here open still holds the count before this event, as it is updated at the foot of the loop.
    // Only a link opened at the top level is remembered, with the state in force in front of it;
    // its own close is the one that arrives while the count is 1.
    if (event.Code == kMarkLink && event.Kind == TMarkupEventKind::Open && open == 0) {
      linkOpen = true;
      linkStart = event.Start;
      linkBold = bold;
      linkDepth = depth;
    } else if (event.Code == kMarkLink && event.Kind == TMarkupEventKind::Close && open == 1) {
      linkOpen = false;
    }
    bold = scanner.Bold();
    depth = scanner.Depth();
    open = scanner.OpenMarks();
  }
  TMarkupPlace place;
  place.Bold = bold;
  place.Depth = depth;
  // A count of 1 means the offset lies directly in the link. The scan must then begin at the
  // link's opening, or the walk would not know that it is inside one.
  if (linkOpen && open == 1) {
    place.InLink = true;
    place.ScanFrom = linkStart;
    place.ScanBold = linkBold;
    place.ScanDepth = linkDepth;
  } else {
    place.ScanFrom = offset;
    place.ScanBold = bold;
    place.ScanDepth = depth;
  }
  return place;
}

// A mark with content, found by following the scanner to its end.
struct TMarkupPainter::Mark {
  uint8_t Code = 0;
  uint8_t Code2 = 0;  // the second part's code (a paired note)
  size_t Start = 0;
  // Stays 1 unless a second part follows. The part ranges leave out the mark's own bytes, and Bold
  // and Depth hold the scanner's state at the start of each part.
  int Parts = 1;
  size_t PartStart[2] = {0, 0};
  size_t PartEnd[2] = {0, 0};
  bool Bold[2] = {false, false};
  int Depth[2] = {0, 0};
  int32_t Number = -1;  // a link's target
  bool Truncated = false;
};

TMarkupPainter::TMarkupPainter(const TDrawContext& context, TCanvas& canvas, std::string_view text, bool draw,
                               uint8_t baseStyle, bool linkColour)
    : canvas_(canvas),
      paragraphGap_(context.ParagraphGap),
      text_(text),
      draw_(draw),
      baseStyle_(baseStyle),
      marks_(CurrentGroupMarks()),
      linkStyle_(SystemParam.LinkStyle),
      linkColor_(ColorFromBGR(SystemParam.LinkColor)),
      transparentButtons_(SystemParam.Transparent != 0) {
  // All four kinds start out plain, so a painter that is never given pieces still has a valid look
  // at every index.
  const TPieceLook plain{canvas.Font().Color, canvas.BrushColor(), canvas.BrushStyle(), linkColour};
  looks_.fill(plain);
}

// Slot 0 keeps the plain look taken at construction, which Paint needs to put the canvas colours
// back.
void TMarkupPainter::SetPieces(TDrawSections pieces, const TPieceLook& hit, const TPieceLook& selected,
                               const TPieceLook& selectedHit) {
  pieces_ = std::move(pieces);
  looks_[1] = hit;
  looks_[2] = selected;
  looks_[3] = selectedHit;
}

int TMarkupPainter::Paint(size_t from, size_t to, int x, int y) {
  to = std::min(to, text_.size());
  const int height = canvas_.FontHeight();
  int end = x;
  if (from < to) {
    paintFrom_ = from;
    place_ = PlaceAt(text_, from);
    // The walk may start before from, at the opening of a link. PaintLink then uses paintFrom_ and
    // place_ to leave out the part in front, so both must be set first.
    end = Walk(place_.ScanFrom, to, place_.ScanBold, place_.ScanDepth, Frame{y, height, 0}, x);
  }
  canvas_.SetFontHeight(height);
  // Bold is toggled, not added: where the base style is already bold, a bold switch makes the text
  // regular.
  canvas_.SetFontStyle(baseStyle_ ^ (PlaceAt(text_, to).Bold ? TCanvasFont::Bold : 0));
  if (draw_) {
    canvas_.SetFontColor(looks_[0].Font);
    canvas_.SetBrushColor(looks_[0].Back);
    canvas_.SetBrushStyle(looks_[0].Brush);
  }
  return end;
}

// Scans text up to the byte offset to and returns the x reached. A text event is only noted; the
// following event or the end of the scan decides how it is painted, so each branch must deal with
// a pending run before painting anything of its own.
int TMarkupPainter::Walk(size_t from, size_t to, bool bold, int depth, const Frame& frame, int x) {
  // Cutting only the tail keeps event offsets absolute in text_, which KindAt and the part ranges
  // rely on.
  TMarkupScanner scanner(text_.substr(0, to), from, bold, depth);
  TMarkupEvent event;
  // Plain text waits for the next event: a left corner note goes in front of its last character, a
  // centre note over it.
  bool pending = false;
  size_t runStart = 0, runEnd = 0;
  bool runBold = false;
  int runDepth = 0;
  auto flush = [&](int* lastCharWidth) {
    if (!pending) return;
    pending = false;
    x = PaintRun(runStart, runEnd, runBold, runDepth, frame, x, lastCharWidth);
  };
  while (scanner.Next(event)) {
    switch (event.Kind) {
      case TMarkupEventKind::Text:
        pending = true;
        runStart = event.Start;
        runEnd = event.End;
        runBold = scanner.Bold();
        runDepth = scanner.Depth();
        break;
      case TMarkupEventKind::Glyph:
        flush(nullptr);
        UseFont(frame, scanner.Bold(), scanner.Depth());
        x = PaintGlyph(event, scanner.Depth(), frame, x);
        break;
      case TMarkupEventKind::Button:
        flush(nullptr);
        x = PaintButton(event, scanner.Depth(), frame, x);
        break;
      case TMarkupEventKind::Open: {
        // With nesting_ at 0 outside all marks, eight levels are drawn as marks and the ninth is
        // flattened. Its later part and close events reach the default branch, which merely
        // flushes.
        if (nesting_ >= kMarkNestingLimit) {
          flush(nullptr);  // its content follows from the same scanner, in this frame
          break;
        }
        // Collect moves this scanner past the end of the mark, so the loop goes on with what
        // follows it while the content is scanned anew by the nested walks.
        const Mark mark = Collect(scanner, event);
        ++nesting_;
        if (IsLeftNote(mark.Code) && pending) {
          size_t last = runStart;
          // Stepping forward from the run's start is the way to find the last character, since a
          // trail byte in GBK cannot be told from other bytes by its value alone. For "abc" and a
          // left note, "ab" is painted, then the note, then "c" behind it.
          for (size_t i = runStart; i < runEnd; i += GbkCharLength(text_, i, runEnd)) last = i;
          pending = false;
          x = PaintRun(runStart, last, runBold, runDepth, frame, x, nullptr);
          x = PaintNotes(mark, frame, x, -1);
          x = PaintRun(last, runEnd, runBold, runDepth, frame, x, nullptr);
        } else {
          // Remains -1 when no text directly precedes the mark; a centre note then assumes one
          // full cell.
          int lastCharWidth = -1;
          flush(&lastCharWidth);
          x = PaintMark(mark, frame, x, lastCharWidth);
        }
        --nesting_;
        break;
      }
      default:  // bold switches and small-text levels act through the scanner's state
        flush(nullptr);
        break;
    }
  }
  flush(nullptr);
  return x;
}

// Walks from x 0, so the x reached is the width. The old flag is put back rather than set to true,
// because a measurement may itself run inside another one.
int TMarkupPainter::Measure(size_t from, size_t to, bool bold, int depth, const Frame& frame) {
  const bool draw = draw_;
  draw_ = false;
  const int width = Walk(from, to, bold, depth, frame, 0);
  draw_ = draw;
  return width;
}

// Expects the open event just read from the scanner. If no matching close arrives, the last part
// stays empty, as its end was preset to its start.
TMarkupPainter::Mark TMarkupPainter::Collect(TMarkupScanner& scanner, const TMarkupEvent& open) {
  Mark mark;
  mark.Code = open.Code;
  mark.Start = open.Start;
  mark.PartStart[0] = open.End;
  mark.PartEnd[0] = open.End;
  mark.Bold[0] = scanner.Bold();
  mark.Depth[0] = scanner.Depth();
  const size_t level = scanner.OpenMarks();
  TMarkupEvent event;
  while (scanner.Next(event)) {
    // The level was taken with this mark already open. Parts of inner marks come at a higher
    // count, and closing an inner mark leaves the count at this level or above, so only this
    // mark's own events pass the two tests.
    if (event.Kind == TMarkupEventKind::NextPart && scanner.OpenMarks() == level) {
      mark.PartEnd[0] = event.Start;
      mark.Parts = 2;
      mark.Code2 = event.Code;
      mark.PartStart[1] = event.End;
      mark.PartEnd[1] = event.End;
      mark.Bold[1] = scanner.Bold();
      mark.Depth[1] = scanner.Depth();
    } else if (event.Kind == TMarkupEventKind::Close && scanner.OpenMarks() < level) {
      mark.PartEnd[mark.Parts - 1] = event.Start;
      mark.Number = event.Number;
      mark.Truncated = event.Truncated;
      break;
    }
  }
  return mark;
}

int TMarkupPainter::PaintMark(const Mark& mark, const Frame& frame, int x, int lastCharWidth) {
  const int depth = mark.Depth[0];
  const int height = HeightAt(frame, depth);
  const int h = std::abs(height);
  const int top = TopAt(frame, depth);
  const int gap = paragraphGap_;
  // The frame already holds the shrunken height and lowered top, and records the depth they belong
  // to, so that HeightAt and TopAt apply only further levels inside the content.
  const Frame content{top, height, depth};
  const size_t from = mark.PartStart[0], to = mark.PartEnd[0];
  switch (mark.Code) {
    case kMarkLink:
      return PaintLink(mark, frame, x);
    case kMarkFraction: {
      const int left = x + gap;
      // With h 16 and gap 2 the numerator starts at top - 9, the rule lies at top + 8 and the
      // denominator starts at top + 10, which leaves the rule clear of both.
      const Frame upper{top - RoundEven((h + gap) * 0.5), height, depth};
      const Frame lower{top + RoundEven((h + gap) * 0.5) + 1, height, depth};
      const int numerator = Measure(from, to, mark.Bold[0], depth, upper);
      const int denominator =
          mark.Parts == 2 ? Measure(mark.PartStart[1], mark.PartEnd[1], mark.Bold[1], mark.Depth[1], lower) : 0;
      // Both widths are needed before either part can be centred. Widths of 20 and 30 give a rule
      // of 30, a numerator moved in by 5 and an advance of 30 plus two gaps.
      const int w = std::max(numerator, denominator);
      if (draw_) {
        Walk(from, to, mark.Bold[0], depth, upper, left + ((w - numerator) >> 1));
        if (mark.Parts == 2)
          Walk(mark.PartStart[1], mark.PartEnd[1], mark.Bold[1], mark.Depth[1], lower, left + ((w - denominator) >> 1));
        const int rule = top + RoundEven(h / 2.0);
        Line({{left, rule}, {left + w, rule}}, mark.Start);
      }
      return x + w + 2 * gap;
    }
    case kMarkBrace: {
      // The brace stands in the character of space in front of the content, opening towards it.
      const int left = x + h;
      // One walk both draws and measures here, as the content's place does not depend on its
      // width.
      const int v = Walk(from, to, mark.Bold[0], depth, content, left) - left;
      const int bottom = top + h;
      Line({{left, top}, {left - (h >> 1), top}, {left - h, bottom}, {left, bottom}}, mark.Start);
      return x + h + v;
    }
    case kMarkRadical: {
      const int w = Walk(from, to, mark.Bold[0], depth, content, x + h) - (x + h);
      const double lines = MarkupTextHeight(text_.substr(from, to - from));
      // The sign grows with the content's height in lines. One line gives top and top + h; two
      // lines with h 16 and gap 2 give top - 9 and top + 24.
      const int t = top - RoundEven((h + gap) * (lines - 1) * 0.5);
      const int b = top + RoundEven(h * (lines + 1) * 0.5);
      const int tick = RoundEven(0.3 * h);
      Line({{x + h + w, t},
            {x + RoundEven(0.9 * h), t},
            {x + RoundEven(0.6 * h), b},
            {x + tick, b - tick},
            {x + tick, b}},
           mark.Start);
      return x + h + w;
    }
    case kMarkBox: {
      const int left = x + (h >> 1);
      const int w = Walk(from, to, mark.Bold[0], depth, content, left) - left;
      if (draw_) {
        UseLook(mark.Start);
        const TBrushStyle brush = canvas_.BrushStyle();
        const TPenStyle pen = canvas_.PenStyle();
        const int penWidth = canvas_.PenWidth();
        // The content is already on the canvas, so a filled rectangle would cover it.
        canvas_.SetBrushStyle(TBrushStyle::Clear);
        canvas_.SetPenStyle(TPenStyle::Solid);
        canvas_.SetPenWidth(1);
        canvas_.SetPenColor(canvas_.Font().Color);
        canvas_.Rectangle(left - 2, top - 2, left + w + 1, top + h + 1);
        canvas_.SetBrushStyle(brush);
        canvas_.SetPenStyle(pen);
        canvas_.SetPenWidth(penWidth);
      }
      // Half a cell on each side, halved the same way as for left: with h 15 that is 7 and 7, so
      // 14 in all.
      return x + w + 2 * (h >> 1);
    }
    case kMarkLeftUpper:
    case kMarkLeftLower:
    case kMarkCentreUpper:
    case kMarkCentreLower:
    case kMarkRightUpper:
    case kMarkRightLower:
      return PaintNotes(mark, frame, x, lastCharWidth);
    default:  // a group: its content as a run
      return Walk(from, to, mark.Bold[0], depth, content, x);
  }
}

int TMarkupPainter::PaintLink(const Mark& mark, const Frame& frame, int x) {
  // A line that starts inside the visible text draws it from there.
  const bool cut = paintFrom_ > mark.PartStart[0];
  const size_t from = cut ? paintFrom_ : mark.PartStart[0];
  // Keeps the range from running backwards when the painting starts behind the link's visible
  // text.
  const size_t to = std::max(from, mark.PartEnd[0]);
  const bool savedInLink = inLink_, savedLinkBold = linkBold_;
  inLink_ = true;
  linkBold_ = mark.Bold[0];
  // For a cut link the state at the first painted byte comes from place_, since switches between
  // the link's opening and that byte are not scanned again.
  const int end = Walk(from, to, cut ? place_.Bold : mark.Bold[0], cut ? place_.Depth : mark.Depth[0], frame, x);
  inLink_ = savedInLink;
  linkBold_ = savedLinkBold;
  // Zones are recorded only while drawing, so the measuring pass of an enclosing fraction does not
  // add the same link twice.
  if (draw_ && focus_) {
    const int top = TopAt(frame, mark.Depth[0]);
    TFocus zone;
    zone.Left = x;
    zone.Top = top;
    zone.Right = end;
    zone.Bottom = top + std::abs(HeightAt(frame, mark.Depth[0]));
    zone.Target = std::string(text_.substr(from, to - from));
    // A link cut by the end of the line takes its target from the rest of the text.
    zone.Number = mark.Truncated ? MarkupStateAt(text_, static_cast<int>(from) + 1, 'E') - 1 : mark.Number;
    zone.Kind = 2;
    focus_->push_back(zone);
  }
  return end;
}

int TMarkupPainter::PaintNotes(const Mark& mark, const Frame& frame, int x, int lastCharWidth) {
  const int depth = mark.Depth[0];
  const int height = HeightAt(frame, depth);
  const int h = std::abs(height);
  const int top = TopAt(frame, depth);
  // The factor is applied to the signed height, so the note's font keeps the sign of the canvas
  // height; distances use the absolute h.
  const int noteHeight = RoundEven(height * 0.6);
  if (IsCentreNote(mark.Code)) {
    // Centre notes sit over or under text already passed and take no width, so there is nothing to
    // measure.
    if (!draw_) return x;
    const int under = lastCharWidth >= 0 ? lastCharWidth : h;
    for (int k = 0; k < mark.Parts; ++k) {
      const bool upper = IsUpperNote(k == 0 ? mark.Code : mark.Code2);
      const size_t from = mark.PartStart[k], to = mark.PartEnd[k];
      if (IsDashNote(text_.substr(from, to - from))) {
        const int y = upper ? top - 2 : top + h;
        Line({{x - under, y}, {x, y}}, from);
        continue;
      }
      const Frame note{upper ? top - RoundEven(0.6 * h) : top + h, noteHeight, mark.Depth[k]};
      const int w = Measure(from, to, mark.Bold[k], mark.Depth[k], note);
      // Here x is the right edge of the character. For a character 16 wide and a note 10 wide the
      // note starts at x - 13, so both have their middle at x - 8.
      Walk(from, to, mark.Bold[k], mark.Depth[k], note, x - ((under + w) >> 1));
    }
    return x;
  }
  int widest = 0;
  for (int k = 0; k < mark.Parts; ++k) {
    const bool upper = IsUpperNote(k == 0 ? mark.Code : mark.Code2);
    const Frame note{upper ? top : top + RoundEven(0.6 * h), noteHeight, mark.Depth[k]};
    // Both parts start at the same x, one above the other, and the wider one sets the advance:
    // widths of 12 and 8 move x by 12.
    widest = std::max(widest, Walk(mark.PartStart[k], mark.PartEnd[k], mark.Bold[k], mark.Depth[k], note, x) - x);
  }
  return x + widest;
}

int TMarkupPainter::PaintRun(size_t from, size_t to, bool bold, int depth, const Frame& frame, int x,
                             int* lastCharWidth) {
  if (from >= to) return x;
  UseFont(frame, bold, depth);
  const int top = TopAt(frame, depth);
  size_t last = from;
  if (!draw_) {
    x += canvas_.TextWidth(text_.substr(from, to - from));
  } else {
    // One text out per stretch of one look.
    size_t start = from;
    uint8_t kind = KindAt(from);
    // The loop steps by whole characters and the first byte decides the look, so a piece border
    // inside a two-byte character cannot split it.
    for (size_t i = from; i < to; i += GbkCharLength(text_, i, to)) {
      last = i;
      const uint8_t here = KindAt(i);
      if (here == kind) continue;
      UseLook(start);
      canvas_.TextOut(x, top, text_.substr(start, i - start));
      x = canvas_.PenPos().x();
      start = i;
      kind = here;
    }
    UseLook(start);
    canvas_.TextOut(x, top, text_.substr(start, to - start));
    x = canvas_.PenPos().x();
  }
  if (lastCharWidth) {
    // The drawing loop has already left last on the final character; measuring skipped that loop
    // and has to find it here.
    if (!draw_)
      for (size_t i = from; i < to; i += GbkCharLength(text_, i, to)) last = i;
    *lastCharWidth = canvas_.TextWidth(text_.substr(last, to - last));
  }
  return x;
}

int TMarkupPainter::PaintGlyph(const TMarkupEvent& event, int depth, const Frame& frame, int x) {
  const int h = std::abs(HeightAt(frame, depth));
  const int top = TopAt(frame, depth);
  int w;
  if (event.Query) {
    // Two hexadecimal digits make a byte, so 64 digits or more fill a whole cell and fewer take
    // half of one.
    w = event.Bitmap.size() / 2 >= 32 ? h : h >> 1;
  } else {
    const int half = marks_ ? marks_->Units().HalfGlyphCount : 0;
    w = event.Number < half ? h >> 1 : h;
  }
  if (draw_) {
    UseLook(event.Start);
    if (event.Query) {
      std::vector<uint8_t> bitmap;
      // A bitmap that does not decode is left blank, but its width still counts, which keeps
      // drawing and measuring in step.
      if (DecodeHexBytes(event.Bitmap, bitmap)) DrawGlyphBitmap(canvas_, x, top, w, h, bitmap);
    } else if (event.Number >= 0) {
      DrawCustomGlyph(canvas_, x, top, w, h, event.Number);
    }
  }
  return x + w;
}

int TMarkupPainter::PaintButton(const TMarkupEvent& event, int depth, const Frame& frame, int x) {
  // Without group marks there are neither units nor a picture, so the button takes no room in
  // either mode.
  if (!marks_) return x;
  const int h = std::abs(HeightAt(frame, depth));
  const int w = RoundEven(h * MarkUnits(event, marks_->Units()));
  if (draw_ && w > 0) {
    const QImage picture = marks_->ButtonImage(event.Number);
    if (!picture.isNull())
      canvas_.StretchDraw(x, TopAt(frame, depth), x + w, TopAt(frame, depth) + h,
                          transparentButtons_ ? TransparentCopy(picture) : picture);
  }
  return x + std::max(w, 0);
}

void TMarkupPainter::Line(const std::vector<QPoint>& points, size_t at) {
  if (!draw_) return;
  // Must come before the pen is set up, because the pen takes its colour from the font colour
  // chosen here.
  UseLook(at);
  const TPenStyle style = canvas_.PenStyle();
  const int width = canvas_.PenWidth();
  canvas_.SetPenStyle(TPenStyle::Solid);
  canvas_.SetPenWidth(1);
  canvas_.SetPenColor(canvas_.Font().Color);
  canvas_.Polyline(points);
  canvas_.SetPenStyle(style);
  canvas_.SetPenWidth(width);
}

// Applies the factor once per level below the frame's own depth and rounds only at the end, so
// rounding errors do not build up. The sign of the base height survives.
int TMarkupPainter::HeightAt(const Frame& frame, int depth) const {
  double height = frame.Base;
  // Once below half a pixel the height rounds to 0 at every further level.
  for (int level = frame.Depth0; level < depth && std::abs(height) >= 0.5; ++level) height *= kSmallWidthFactor;
  return RoundEven(height);
}

// Small text keeps its foot on the line: each level starts a fifth of the height lower.
int TMarkupPainter::TopAt(const Frame& frame, int depth) const {
  int top = frame.Y;
  double height = std::abs(frame.Base);
  for (int level = frame.Depth0; level < depth; ++level) {
    // A cell 20 high moves down 4 at the first level; at a height of 2.5 or less the step rounds
    // to 0.
    const int step = RoundEven(0.2 * height);
    if (step == 0) break;  // the steps only shrink from here
    top += step;
    height *= kSmallWidthFactor;
  }
  return top;
}

void TMarkupPainter::UseFont(const Frame& frame, bool bold, int depth) {
  canvas_.SetFontHeight(HeightAt(frame, depth));
  // Inside a link, bold is judged against the state at the link's opening. A link within bold text
  // keeps the plain link style until a switch inside it changes the state.
  const uint8_t style = inLink_ ? (linkStyle_ ^ (bold != linkBold_ ? TCanvasFont::Bold : 0))
                                : (baseStyle_ ^ (bold ? TCanvasFont::Bold : 0));
  canvas_.SetFontStyle(style);
}

void TMarkupPainter::UseLook(size_t at) {
  if (!draw_) return;
  const TPieceLook& look = looks_[KindAt(at)];
  canvas_.SetFontColor(inLink_ && look.LinkColour ? linkColor_ : look.Font);
  canvas_.SetBrushColor(look.Back);
  canvas_.SetBrushStyle(look.Brush);
}

uint8_t TMarkupPainter::KindAt(size_t at) const {
  // Pieces count bytes from 1, offsets from 0: a piece at position 5 with length 3 covers offsets
  // 4 to 6. Where pieces overlap, the first in the list wins.
  const int64_t position = static_cast<int64_t>(at) + 1;
  for (const auto& piece : pieces_)
    if (position >= piece.Position && position < int64_t(piece.Position) + piece.Length) return piece.Kind;
  return 0;
}
