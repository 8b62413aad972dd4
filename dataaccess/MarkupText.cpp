/*
 * Reads text with embedded control codes and measures it, strips it or reports the state at a
 * position. TMarkupScanner turns the bytes into a run of events and keeps a stack of open marks,
 * the bold state and the small-text depth; the width, height, state and strip functions are loops
 * over those events. Since one boundary byte serves to open, divide and close, its meaning depends
 * on what is open, and the text has to be scanned in order. Glyph and button widths come from the
 * units of a data group, by default the current one.
 */
#include "dataaccess/MarkupText.h"

#include "dataaccess/DataInfo.h"
#include "foundation/Tools.h"

#include <algorithm>
#include <cmath>

namespace {

// Operand numbers beyond this are damage: they would overflow and name nothing anyway.
constexpr int32_t kLargestOperand = 99999999;

bool IsContentMark(uint8_t code) { return code >= kMarkFraction && code <= kMarkRightLower; }

bool IsNote(uint8_t code) { return code >= kMarkLeftUpper && code <= kMarkRightLower; }

// Gives -1 for no digits, for a character that is not a digit and for a value above the limit. The
// limit is tested after each digit, so the 64-bit sum cannot overflow however long the run is:
// 99999999 passes, 100000000 does not.
int32_t ParseDigits(std::string_view digits) {
  int64_t value = 0;
  bool any = false;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    if (value > kLargestOperand) return -1;
    any = true;
  }
  return any ? static_cast<int32_t>(value) : -1;
}

}  // namespace

// A caller that starts in the middle of a text passes the bold state and depth in force there. The
// stack starts empty, so marks opened before that offset are not known to the scanner.
TMarkupScanner::TMarkupScanner(std::string_view text, size_t from, bool bold, int depth)
    : text_(text), pos_(std::min(from, text.size())), bold_(bold), depth_(std::max(depth, 0)) {}

// Each call gives one event, with Start taken before and End after the bytes it covers. Every path
// either moves the position on or pops an open mark, so a loop over Next comes to an end.
bool TMarkupScanner::Next(TMarkupEvent& event) {
  event = TMarkupEvent{};
  event.Start = static_cast<int32_t>(pos_);
  if (pos_ >= text_.size()) {
    // Marks still open at the end of the text are closed one per call, innermost first and flagged
    // as truncated. A caller therefore gets a Close for every Open, even in damaged text.
    if (stack_.empty()) return false;
    Close(event, true);
    return true;
  }
  const uint8_t byte = At(pos_);
  if (byte >= 0x20) {
    ScanText(event);
    return true;
  }
  switch (byte) {
    case kMarkGlyph:
      ScanGlyph(event);
      break;
    case kMarkBold:
      event.Kind = TMarkupEventKind::Bold;
      bold_ = !bold_;
      ++pos_;
      break;
    case kMarkButton:
      ScanButton(event);
      break;
    case kMarkBoundary:
      ScanBoundary(event);
      break;
    case kMarkSmall:
      // The code opens small text only with a boundary byte after it; otherwise it is treated like
      // the codes under default.
      if (BoundaryAt(pos_ + 1)) {
        event.Kind = TMarkupEventKind::SmallOpen;
        ++depth_;
        pos_ += 2;
        break;
      }
      [[fallthrough]];
    default:
      if ((byte == kMarkLink || IsContentMark(byte)) && BoundaryAt(pos_ + 1)) {
        Open(event, byte, 2);
      } else {
        event.Kind = TMarkupEventKind::Control;
        event.Code = byte;
        ++pos_;
      }
      break;
  }
  event.End = static_cast<int32_t>(pos_);
  return true;
}

void TMarkupScanner::ScanText(TMarkupEvent& event) {
  event.Kind = TMarkupEventKind::Text;
  while (pos_ < text_.size()) {
    const uint8_t byte = At(pos_);
    if (byte < 0x20) break;
    // A lead byte takes the next byte with it, whatever that byte is.
    pos_ += GbkCharLength(text_, pos_);
  }
  event.End = static_cast<int32_t>(pos_);
}

void TMarkupScanner::ScanGlyph(TMarkupEvent& event) {
  event.Kind = TMarkupEventKind::Glyph;
  event.Code = kMarkGlyph;
  if (BoundaryAt(pos_ + 1)) {
    // Query form: 01 B number B bitmap B.
    event.Query = true;
    size_t numberStart = pos_ + 2;
    // A missing end byte makes find return npos, which std::min turns into the text size, so the
    // operand runs to the end of the text.
    size_t numberEnd = std::min(text_.find(char(kMarkBoundary), numberStart), text_.size());
    event.Number = ParseDigits(text_.substr(numberStart, numberEnd - numberStart));
    size_t bitmapStart = std::min(numberEnd + 1, text_.size());
    size_t bitmapEnd = std::min(text_.find(char(kMarkBoundary), bitmapStart), text_.size());
    event.Bitmap = text_.substr(bitmapStart, bitmapEnd - bitmapStart);
    pos_ = std::min(bitmapEnd + 1, text_.size());
    return;
  }
  size_t numberStart = pos_ + 1;
  size_t numberEnd = std::min(text_.find(char(kMarkGlyph), numberStart), text_.size());
  event.Number = ParseDigits(text_.substr(numberStart, numberEnd - numberStart));
  pos_ = std::min(numberEnd + 1, text_.size());
}

void TMarkupScanner::ScanButton(TMarkupEvent& event) {
  event.Kind = TMarkupEventKind::Button;
  event.Code = kMarkButton;
  size_t numberStart = pos_ + 1;
  size_t numberEnd = std::min(text_.find(char(kMarkButton), numberStart), text_.size());
  event.Number = ParseDigits(text_.substr(numberStart, numberEnd - numberStart));
  pos_ = std::min(numberEnd + 1, text_.size());
}

void TMarkupScanner::ScanBoundary(TMarkupEvent& event) {
  // The order of the tests settles what the byte means: it first ends a part of the innermost open
  // mark, then closes a level of small text, and opens a group only when neither is pending.
  if (!stack_.empty()) {
    EndPart(event);
    return;
  }
  if (depth_ > 0) {
    event.Kind = TMarkupEventKind::SmallClose;
    --depth_;
    ++pos_;
    return;
  }
  Open(event, kMarkBoundary, 1);  // a group, up to the next boundary byte
}

// A boundary byte inside a mark ends the current part of the innermost open mark.
void TMarkupScanner::EndPart(TMarkupEvent& event) {
  Frame& frame = stack_.back();
  ++pos_;
  // A fraction has two parts, so its first boundary byte divides them and its second closes it.
  if (frame.code == kMarkFraction && frame.part == 0) {
    frame.part = 1;
    event.Kind = TMarkupEventKind::NextPart;
    event.Code = kMarkFraction;
    event.End = static_cast<int32_t>(pos_);
    return;
  }
  // Two paired notes share one mark. If the boundary byte is followed by the partner's code and
  // another boundary byte, the second note becomes part 1 and all three bytes are consumed;
  // otherwise the note closes here.
  if (IsNote(frame.code) && frame.part == 0 && pos_ + 1 < text_.size() &&
      NotesPair(frame.code, At(pos_)) && BoundaryAt(pos_ + 1)) {
    frame.part = 1;
    event.Kind = TMarkupEventKind::NextPart;
    event.Code = At(pos_);
    pos_ += 2;
    event.End = static_cast<int32_t>(pos_);
    return;
  }
  if (frame.code == kMarkLink) {
    // The target's digits follow the visible text, up to the closing boundary byte.
    size_t digitsEnd = std::min(text_.find(char(kMarkBoundary), pos_), text_.size());
    event.Number = ParseDigits(text_.substr(pos_, digitsEnd - pos_));
    const bool truncated = digitsEnd >= text_.size();
    pos_ = std::min(digitsEnd + 1, text_.size());
    Close(event, truncated);
    return;
  }
  Close(event, false);
}

void TMarkupScanner::Open(TMarkupEvent& event, uint8_t code, size_t length) {
  event.Kind = TMarkupEventKind::Open;
  event.Code = code;
  // The bold state and depth are saved with the frame so that Close can put them back after a
  // link.
  stack_.push_back(Frame{code, 0, bold_, depth_});
  pos_ += length;
}

void TMarkupScanner::Close(TMarkupEvent& event, bool truncated) {
  const Frame frame = stack_.back();
  stack_.pop_back();
  event.Kind = TMarkupEventKind::Close;
  event.Code = frame.code;
  event.Truncated = truncated;
  event.End = static_cast<int32_t>(pos_);
  if (frame.code == kMarkLink) {
    // A link changes neither the bold state nor the small-text depth around it.
    bold_ = frame.savedBold;
    depth_ = frame.savedDepth;
  } else {
    event.Number = -1;
  }
}

bool NotesPair(uint8_t first, uint8_t second) {
  if (!IsNote(first) || !IsNote(second)) return false;
  // Neighbouring codes share a quotient: offsets 0 and 1 from the first note code give 0, offsets
  // 2 and 3 give 1. A code also pairs with itself.
  return (first - kMarkLeftUpper) / 2 == (second - kMarkLeftUpper) / 2;
}

// Widths are in units of one text byte, so a two-byte character takes 2. An operand that names no
// glyph or button counts as 0.
double MarkUnits(const TMarkupEvent& event, const TMarkupUnits& units) {
  if (event.Kind == TMarkupEventKind::Glyph) {
    if (event.Query) {
      if (event.Bitmap.size() == 32) return 1;
      if (event.Bitmap.size() == 64) return 2;
      return 0;
    }
    if (event.Number < 0) return 0;
    if (event.Number < units.HalfGlyphCount) return 1;
    // Numbers run through the half-width glyphs first, then the full-width ones: with 100 half and
    // 50 full, 99 gives 1, 149 gives 2 and 150 gives 0.
    if (event.Number - units.HalfGlyphCount < units.FullGlyphCount) return 2;
    return 0;
  }
  if (event.Kind == TMarkupEventKind::Button) {
    if (event.Number < 0 || static_cast<size_t>(event.Number) >= units.ButtonUnits.size()) return 0;
    return units.ButtonUnits[event.Number];
  }
  return 0;
}

double ClosedMarkWidth(uint8_t code, double part0, double part1) {
  switch (code) {
    case kMarkFraction:
      // The parts lie one above the other, so the wider one counts: parts of 6 and 4 units give 7.
      return std::max(part0, part1) + 1;
    case kMarkBrace:
    case kMarkRadical:
      return part0 + 1;
    case kMarkLeftUpper:
    case kMarkLeftLower:
    case kMarkRightUpper:
    case kMarkRightLower:
      return kNoteWidthFactor * std::max(part0, part1);
    case kMarkCentreUpper:
    case kMarkCentreLower:
      return 0;
    default:  // link, group, box
      return part0;
  }
}

// Position counts from 1. Tag 'B' asks for bold (1 or 0), 'P' for the small-text depth and 'E' for
// the target of the link around the position; other tags give 0.
int MarkupStateAt(std::string_view text, int position, char tag) {
  const int64_t target = static_cast<int64_t>(position) - 1;  // 0-based
  TMarkupScanner scanner(text);
  TMarkupEvent event;
  int openLinks = 0;
  bool bold = false;
  int depth = 0;
  while (scanner.Next(event)) {
    // The scan stops before the first event at or after the position, except that a link whose
    // visible text holds the position is followed to its target.
    if (event.Start >= target && openLinks == 0) break;
    if (event.Code == kMarkLink && event.Kind == TMarkupEventKind::Open) {
      ++openLinks;
    } else if (event.Code == kMarkLink && event.Kind == TMarkupEventKind::Close) {
      --openLinks;
      const int64_t closingByte = event.Truncated ? event.End : event.End - 1;
      // The target number is raised by one so that 0 can mean no link: target 5 is returned as 6.
      // Positions in the target's digits still belong to the link, its closing byte does not.
      if (tag == 'E' && target < closingByte) return event.Number >= 0 ? event.Number + 1 : 0;
    }
    bold = scanner.Bold();
    depth = scanner.Depth();
  }
  if (tag == 'B') return bold ? 1 : 0;
  if (tag == 'P') return depth;
  return 0;
}

double MarkupTextWidth(std::string_view text, int from, const TMarkupUnits& units) {
  if (from < 1) from = 1;
  TMarkupScanner scanner(text, static_cast<size_t>(from - 1), MarkupStateAt(text, from, 'B') == 1,
                         MarkupStateAt(text, from, 'P'));
  struct Part {
    double widths[2] = {0, 0};
    int current = 0;
  };
  // Runs in step with the scanner's stack: Open pushes, Close pops, and a closed mark's width is
  // added to the current part of the mark around it.
  std::vector<Part> open;  // one per open mark with content
  double total = 0;
  auto add = [&](double width) {
    if (open.empty())
      total += width;
    else
      open.back().widths[open.back().current] += width;
  };
  TMarkupEvent event;
  while (scanner.Next(event)) {
    switch (event.Kind) {
      case TMarkupEventKind::Text:
        // End minus Start is a count of bytes. The small factor applies once per level of depth;
        // glyphs and buttons are not scaled.
        add((event.End - event.Start) * std::pow(kSmallWidthFactor, scanner.Depth()) *
            (scanner.Bold() ? kBoldWidthFactor : 1.0));
        break;
      case TMarkupEventKind::Glyph:
      case TMarkupEventKind::Button:
        add(MarkUnits(event, units));
        break;
      case TMarkupEventKind::Open:
        open.push_back(Part{});
        break;
      case TMarkupEventKind::NextPart:
        open.back().current = 1;
        break;
      case TMarkupEventKind::Close: {
        const Part part = open.back();
        open.pop_back();
        add(ClosedMarkWidth(event.Code, part.widths[0], part.widths[1]));
        break;
      }
      default:
        break;
    }
  }
  return total;
}

// The result depends on the current data group, so the group the text belongs to must be current.
// With no group, default units are used.
double MarkupTextWidth(std::string_view text, int from) {
  TDataServer* group = CurrentDataServer();
  return MarkupTextWidth(text, from, group ? group->MarkupUnits() : TMarkupUnits{});
}

// Height is in lines and takes the largest extra found, not the sum: text with fractions, nested
// or not, is 2 high with its baseline at 0.5, and text with side notes alone is 1.2 high.
double MarkupTextHeight(std::string_view text, double* baseline) {
  double extra = 0;
  TMarkupScanner scanner(text);
  TMarkupEvent event;
  while (scanner.Next(event)) {
    if (event.Kind != TMarkupEventKind::Open && event.Kind != TMarkupEventKind::NextPart) continue;
    if (event.Code == kMarkFraction)
      extra = std::max(extra, 1.0);
    else if (event.Code == kMarkCentreUpper || event.Code == kMarkCentreLower)
      extra = std::max(extra, 0.6);
    else if (IsNote(event.Code))
      extra = std::max(extra, 0.2);
  }
  if (baseline) *baseline = 0.5 * extra;
  return 1 + extra;
}

// Keeps the visible text of links but not their target digits, which the scanner consumes with the
// closing byte. Parts of a mark run together: 1 over 2 becomes "12".
std::string StripMarkup(std::string_view text) {
  std::string result;
  TMarkupScanner scanner(text);
  TMarkupEvent event;
  while (scanner.Next(event))
    if (event.Kind == TMarkupEventKind::Text) result.append(text.substr(event.Start, event.End - event.Start));
  return result;
}

// Finds the first array that begins with the leading bytes; a length of 0 means all of them. With
// length 2, {1,2,3} matches {1,2,9}. Empty bytes match the first array there is.
int IndexOfBytes(const std::vector<std::vector<uint8_t>>& arrays, const std::vector<uint8_t>& bytes,
                 size_t length) {
  const size_t n = length == 0 ? bytes.size() : std::min(length, bytes.size());
  for (size_t i = 0; i < arrays.size(); ++i) {
    const auto& candidate = arrays[i];
    if (candidate.size() >= n && std::equal(bytes.begin(), bytes.begin() + n, candidate.begin()))
      return static_cast<int>(i);
  }
  return -1;
}

void AddParagraphSection(const std::string& text, TParagraphSections& list) {
  if (text.empty()) return;
  TParagraphSection paragraph;
  paragraph.Text = text;
  paragraph.Width = static_cast<float>(MarkupTextWidth(text, 1));
  paragraph.Height = static_cast<float>(MarkupTextHeight(text));
  list.push_back(std::move(paragraph));
}

// A class out of range gives TagCount, but a code not found in a valid class gives the row after
// that class, which may belong to another one. Check the result against the class's LastRow before
// using it as an index.
int FindTagByCode(int tagClass, uint8_t code) {
  if (tagClass < 0 || static_cast<size_t>(tagClass) >= TagClassTable.size()) return TagCount;
  const TMarkItemGroupInfo& group = TagClassTable[tagClass];
  for (int row = group.FirstRow; row <= group.LastRow && row < TagCount; ++row)
    if (TagTable[row].Code == code) return row;
  return group.LastRow + 1;
}
