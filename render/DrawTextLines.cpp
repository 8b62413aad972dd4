// Line breaking in character units, and drawing one line with its selection and hit colours.

#include "render/DrawText.h"

#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "render/MarkupPainter.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr float kBoldUnits = 1.0454545f;  // a single-precision 23/22

// ---- Units --------------------------------------------------------------------------------------

float SmallFactor(int depth) {
  float factor = 1.0f;
  // Damaged text may open small text without end; after about 300 levels its characters take no
  // width worth counting.
  for (int level = 0; level < depth && factor > 1e-30f; ++level) factor *= static_cast<float>(kSmallWidthFactor);
  return factor;
}

float GlyphUnits(const TMarkupEvent& event, const TMarkupUnits* units, float small) {
  if (event.Query) return event.Bitmap.size() / 2 >= 32 ? 2 * small : small;
  const int half = units ? units->HalfGlyphCount : 0;
  return event.Number < half ? small : 2 * small;
}

float ButtonUnits(const TMarkupEvent& event, const TMarkupUnits* units, float small) {
  return units ? 2 * small * static_cast<float>(MarkUnits(event, *units)) : 0;
}

// Units of a mark with content from the units of its parts, small being the factor where it opened.
float ClosedUnits(uint8_t code, float part0, float part1, float small) {
  switch (code) {
    case kMarkFraction:
      return std::max(part0, part1) + small;
    case kMarkBrace:
    case kMarkRadical:
      return part0 + 1;
    case kMarkBox:
      return part0 + small;
    case kMarkLeftUpper:
    case kMarkLeftLower:
    case kMarkRightUpper:
    case kMarkRightLower:
      return static_cast<float>(kNoteWidthFactor) * std::max(part0, part1);
    case kMarkCentreUpper:
    case kMarkCentreLower:
      return 0;
    default:  // a group or a link inside a mark: its content
      return part0;
  }
}

// Follows the scanner from a mark's opening to its end and gives the mark's units.
// `end` receives the offset after the mark.
float MarkWithContentUnits(TMarkupScanner& scanner, const TMarkupEvent& open, const TMarkupUnits* units,
                           size_t& end) {
  struct Part {
    uint8_t code;
    float widths[2];
    int current;
    float small;
  };
  std::vector<Part> openMarks{{open.Code, {0, 0}, 0, SmallFactor(scanner.Depth())}};
  float result = 0;
  TMarkupEvent event;
  while (!openMarks.empty() && scanner.Next(event)) {
    Part& part = openMarks.back();
    const float small = SmallFactor(scanner.Depth());
    const float bold = scanner.Bold() ? kBoldUnits : 1.0f;
    switch (event.Kind) {
      case TMarkupEventKind::Text:
        part.widths[part.current] += static_cast<float>(event.End - event.Start) * small * bold;
        break;
      case TMarkupEventKind::Glyph:
        part.widths[part.current] += GlyphUnits(event, units, small);
        break;
      case TMarkupEventKind::Button:
        part.widths[part.current] += ButtonUnits(event, units, small);
        break;
      case TMarkupEventKind::Open:
        openMarks.push_back({event.Code, {0, 0}, 0, small});
        break;
      case TMarkupEventKind::NextPart:
        part.current = 1;
        break;
      case TMarkupEventKind::Close: {
        const Part closed = part;
        openMarks.pop_back();
        end = event.End;
        const float width = ClosedUnits(closed.code, closed.widths[0], closed.widths[1], closed.small);
        if (openMarks.empty())
          result = width;
        else
          openMarks.back().widths[openMarks.back().current] += width;
        break;
      }
      default:
        break;
    }
  }
  return result;
}

// ---- Line rules ---------------------------------------------------------------------------------

bool Among(uint8_t byte, std::initializer_list<uint8_t> bytes) {
  return std::find(bytes.begin(), bytes.end(), byte) != bytes.end();
}

bool IsCornerNote(uint8_t byte) { return byte >= kMarkLeftUpper && byte <= kMarkRightLower; }

// The character [from, to) may not end a line.
bool IsOpening(std::string_view c) {
  if (c.size() == 1) return Among(c[0], {'$', '(', '<', '[', '{'});
  if (c.size() != 2) return false;
  const auto first = static_cast<uint8_t>(c[0]), second = static_cast<uint8_t>(c[1]);
  if (first == 0xA1)
    return Among(second, {0xAE, 0xB0, 0xB2, 0xB4, 0xB6, 0xB8, 0xBA, 0xBC, 0xBE, 0xC6, 0xD2, 0xD3, 0xE7,
                          0xEA, 0xEC, 0xED});
  if (first == 0xA3) return Among(second, {0xA4, 0xA8, 0xBC, 0xDB, 0xFB});
  return false;
}

// The character starting at `at` may not start a line.
bool IsClosing(std::string_view text, size_t at) {
  const auto first = static_cast<uint8_t>(text[at]);
  if (IsCornerNote(first)) return true;
  if (GbkCharLength(text, at) == 1) return Among(first, {'!', '%', ')', ',', ':', ';', '>', '?', ']', '}'});
  const auto second = static_cast<uint8_t>(text[at + 1]);
  if (first == 0xA3) return Among(second, {0xA1, 0xA5, 0xA9, 0xAC, 0xBA, 0xBB, 0xBE, 0xBF, 0xDD, 0xFD});
  if (first == 0xA1)
    return Among(second, {0xA2, 0xA3, 0xAF, 0xB1, 0xB3, 0xB5, 0xB7, 0xB9, 0xBB, 0xBD, 0xBF, 0xE3, 0xE6, 0xEB});
  return false;
}

bool IsWordByte(uint8_t byte) {
  return byte == 0x22 || byte == 0x27 || byte == 0x2E || IsAsciiDigit(char(byte)) || IsAsciiLetter(char(byte));
}

bool IsWordCharacter(std::string_view c) {
  if (c.size() == 1) return IsWordByte(static_cast<uint8_t>(c[0]));
  return c.size() == 2 && static_cast<uint8_t>(c[0]) == 0xA3 && static_cast<uint8_t>(c[1]) >= 0x80 &&
         IsWordByte(static_cast<uint8_t>(c[1]) - 0x80);
}

std::string_view CharacterAt(std::string_view text, size_t at) {
  return text.substr(at, GbkCharLength(text, at));
}

// The breaker's undo list: one entry per character or mark taken into the line.
struct TTextWord {
  float WidthBefore;
  size_t Position;  // 0-based offset of the entry's first byte
};
using TTextWordList = std::vector<TTextWord>;

// ---- Selection and hits -------------------------------------------------------------------------

// Where a line's piece ends that is `units` wide from `from` (both 1-based), never past the line.
int SplitAt(std::string_view text, int from, double units, int lineEnd) {
  if (!(units > 1e-8)) return from;
  int position = from;
  BreakLine(text, position, 0, static_cast<float>(units), false);
  return std::min(position, lineEnd);
}

// The selected byte range [first, last) of the line [start, end) (1-based); empty when none.
std::pair<int, int> SelectedRange(const TSelectionRect& selection, std::string_view text, int start, int end, int top,
                                  int bottom, int left, float unitLimit, float pixelsPerUnit) {
  if (selection == TSelectionRect{} || !(pixelsPerUnit > 0)) return {start, start};
  int sx = selection.X1, sy = selection.Y1, ex = selection.X2, ey = selection.Y2;
  if (ey < sy) {
    std::swap(sx, ex);
    std::swap(sy, ey);
  }
  const double right = left + static_cast<double>(unitLimit) * pixelsPerUnit;
  auto split = [&](int from, double pixels) { return SplitAt(text, from, pixels / pixelsPerUnit, end); };
  auto upToEnd = [&]() -> std::pair<int, int> {
    if (ex < right) return {start, split(start, ex - left)};
    return {start, end};
  };
  if (bottom < sy || top >= ey) return {start, start};
  if (top > sy && bottom < ey) return {start, end};
  if (top > sy) return upToEnd();
  if (bottom < ey) {
    if (left >= sx) return {start, end};
    if (sx < right) return {split(start, sx - left), end};
    return {start, start};
  }
  // Both ends on this line: the one further left starts, whichever was pressed first.
  if (ex < sx) std::swap(sx, ex);
  if (sx < left) return upToEnd();
  if (sx >= right) return {start, start};
  const int first = split(start, sx - left);
  if (ex >= right) return {first, end};
  return {first, split(first, ex - sx)};
}

// What has to precede a piece of text for it to read as it reads in place: its small-text levels and
// the link it lies in.
std::string OpenersAt(std::string_view text, size_t offset) {
  const TMarkupPlace place = PlaceAt(text, offset);
  std::string openers;
  for (int level = 0; level < place.Depth; ++level) openers += "\x1B\x10";
  if (place.InLink) openers += "\x03\x10";
  return openers;
}

}  // namespace

namespace {

// A line as the breaker took it: where it ends (0-based, exclusive), its width in units, and whether
// the rules left it as one entry that still breaks one of them.
struct TTakenLine {
  size_t End = 0;
  float Width = 0;
  bool Stuck = false;
  size_t WidthEnd = 0;  // where the width alone ended it
  float WidthAtEnd = 0;
};

TTakenLine TakeLine(std::string_view text, size_t start, int byteLimit, float unitLimit, bool applyRules,
                    int stopByte) {
  const TGroupMarks* marks = CurrentGroupMarks();
  const TMarkupUnits* units = marks ? &marks->Units() : nullptr;
  const bool byWidth = byteLimit <= 0 && unitLimit > 1e-8f;

  TTextWordList words;
  float width = 0;
  size_t at = start;
  bool full = false;
  // Takes one entry [from, to) of the given units; the line is full by bytes or by width.
  auto take = [&](size_t from, size_t to, float entryUnits) {
    words.push_back({width, from});
    width += entryUnits;
    at = to;
    if (byteLimit > 0)
      full = at - start >= static_cast<size_t>(byteLimit);
    else
      full = byWidth && width >= unitLimit;
  };
  auto stopsAt = [&](size_t offset) { return stopByte >= 0 && static_cast<uint8_t>(text[offset]) == stopByte; };

  const TMarkupPlace place = PlaceAt(text, start);
  TMarkupScanner scanner(text, place.ScanFrom, place.ScanBold, place.ScanDepth);
  TMarkupEvent event;
  while (!full && scanner.Next(event)) {
    const auto from = static_cast<size_t>(event.Start);
    if (static_cast<size_t>(event.End) <= start) continue;  // the opening of the link the line starts in
    if (event.Kind == TMarkupEventKind::Text) {
      const float factor = SmallFactor(scanner.Depth()) * (scanner.Bold() ? kBoldUnits : 1.0f);
      for (size_t i = std::max(from, start); i < static_cast<size_t>(event.End) && !full;) {
        if (stopsAt(i)) break;
        const size_t length = CharacterAt(text, i).size();
        take(i, i + length, static_cast<float>(length) * factor);
        i += length;
      }
      if (at < static_cast<size_t>(event.End) && !full) break;  // stopped at the stop byte
      continue;
    }
    if (stopsAt(from)) break;
    const float small = SmallFactor(scanner.Depth());
    if (event.Kind == TMarkupEventKind::Glyph) {
      take(from, event.End, GlyphUnits(event, units, small));
    } else if (event.Kind == TMarkupEventKind::Button) {
      take(from, event.End, ButtonUnits(event, units, small));
    } else if (event.Kind == TMarkupEventKind::Open && event.Code != kMarkLink) {
      size_t end = event.End;
      const float markUnits = MarkWithContentUnits(scanner, event, units, end);  // a mark is never broken
      take(from, end, markUnits);
    } else {
      take(from, event.End, 0);  // bold switch, small-text level, link opening or closing
    }
  }
  auto takeBack = [&]() {
    at = words.back().Position;
    width = words.back().WidthBefore;
    words.pop_back();
  };
  if (byWidth && width > unitLimit && words.size() > 1) takeBack();
  TTakenLine line;
  line.WidthEnd = at;
  line.WidthAtEnd = width;
  if (applyRules && at < text.size() && words.size() > 1) {
    auto endsOpen = [&] { return IsOpening(text.substr(words.back().Position, at - words.back().Position)); };
    auto startsClosed = [&] { return IsClosing(text, at); };
    auto splitsWord = [&] {
      const std::string_view before = text.substr(words.back().Position, at - words.back().Position);
      if (IsWordCharacter(before))
        return IsWordCharacter(CharacterAt(text, at)) || IsCornerNote(static_cast<uint8_t>(text[at]));
      return at >= 2 && text.substr(at - 2, 4) == "\xA1\xAD\xA1\xAD";  // inside an ellipsis
    };
    bool changed = true;
    while (changed) {
      changed = false;
      for (const auto& rule : {std::function<bool()>(endsOpen), std::function<bool()>(startsClosed),
                               std::function<bool()>(splitsWord)})
        while (words.size() > 1 && rule()) {
          takeBack();
          changed = true;
        }
    }
    line.Stuck = words.size() == 1 && (endsOpen() || startsClosed() || splitsWord());
  }
  line.End = at;
  line.Width = width;
  return line;
}

}  // namespace

std::string BreakLine(std::string_view text, int& position, int byteLimit, float unitLimit, bool applyRules,
                      float* widthOut, int stopByte) {
  if (position < 1) position = 1;
  const size_t start = static_cast<size_t>(position) - 1;
  if (widthOut) *widthOut = 0;
  if (start >= text.size()) return {};
  TTakenLine line = TakeLine(text, start, byteLimit, unitLimit, applyRules, stopByte);
  // One entry the rules cannot place (an opening bracket before a word, a word's first letter) stands
  // alone when the next line can break by the rules; when that line cannot either, what follows is a
  // word wider than a line, and the width decides where it is cut.
  if (line.Stuck && TakeLine(text, line.End, byteLimit, unitLimit, applyRules, stopByte).Stuck) {
    line.End = line.WidthEnd;
    line.Width = line.WidthAtEnd;
  }
  if (widthOut) *widthOut = line.Width;
  position = static_cast<int>(line.End) + 1;
  return std::string(text.substr(start, line.End - start));
}

void DrawLine(TDrawContext& context, TCanvas& canvas, std::string_view text, int hitOffset, float unitLimit,
              float pixelsPerUnit, const TPointList& hits, bool selectable, TFocusList* focus, QPoint& point,
              int& position) {
  context.CheckPageBreak(canvas, canvas.TextHeight(text), point);
  if (unitLimit < 1e-8f) unitLimit = static_cast<float>(text.size());
  if (position < 1) position = 1;
  const int start = position;
  const std::string line = BreakLine(text, position, 0, unitLimit, true);
  const int end = position;

  const int lineHeight0 = canvas.TextHeight(line) + context.ParagraphGap;
  const double lines = MarkupTextHeight(line);
  int y = point.y();
  if (lines > 1) y += RoundEven((lines - 1) * lineHeight0) >> 1;
  const int lineHeight = RoundEven(lineHeight0 * lines);

  // The look of every byte of the line: selected (2), a hit (1), both (3).
  std::vector<uint8_t> kinds(static_cast<size_t>(end - start), 0);
  std::pair<int, int> selected{start, start};
  if (SystemParam.TextSelectMode && selectable) {
    selected = SelectedRange(context.SelectionRect, text, start, end, point.y(), point.y() + lineHeight, point.x(),
                             unitLimit, pixelsPerUnit);
    for (int p = selected.first; p < selected.second; ++p) kinds[p - start] |= 2;
  }
  const uint8_t highlight = SystemParam.HighlightStyle;
  for (const THitRange& hit : hits) {
    if (highlight == 0 || (highlight == 1 && hit.Mark == 0) || hit.Length <= 0) continue;
    const int64_t first = int64_t(hit.Start) + hitOffset, last = first + hit.Length;
    for (int64_t p = std::max<int64_t>(first, start); p < std::min<int64_t>(last, end); ++p) kinds[p - start] |= 1;
  }
  TDrawSections pieces;
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i] == 0) continue;
    const int32_t at = start + static_cast<int32_t>(i);
    if (!pieces.empty() && pieces.back().Position + pieces.back().Length == at && pieces.back().Kind == kinds[i])
      ++pieces.back().Length;
    else
      pieces.push_back({kinds[i], at, 1});
  }
  if (selected.second > selected.first) {
    const size_t from = selected.first - 1;
    context.SelectedText +=
        StripMarkup(OpenersAt(text, from) + std::string(text.substr(from, selected.second - selected.first)));
  }

  const uint8_t lineBold = PlaceAt(text, start - 1).Bold ? TCanvasFont::Bold : 0;
  TMarkupPainter painter(context, canvas, text, true, canvas.Font().Style ^ lineBold, true);
  painter.SetFocusList(focus);
  const TSystemParam& s = SystemParam;
  painter.SetPieces(std::move(pieces),
                    {ColorFromBGR(s.MatchFontColor), ColorFromBGR(s.MatchBackColor), TBrushStyle::Solid, false},
                    {ColorFromBGR(s.SelectFontColor), ColorFromBGR(s.SelectBackColor), TBrushStyle::Solid, true},
                    {ColorFromBGR(s.SelectMatchFontColor), ColorFromBGR(s.SelectMatchBackColor), TBrushStyle::Solid,
                     false});
  canvas.MoveTo(painter.Paint(start - 1, end - 1, point.x(), y), y);
  point.ry() += lineHeight;
}
