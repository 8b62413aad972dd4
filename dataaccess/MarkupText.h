#pragma once
// Marked-up paragraph text: GBK text in which inline marks are control bytes below 0x20.
//
//   code  mark                 bytes                                          width (units)
//   0x01  self-made character  01 digits 01  (stored)                         1 half-, 2 full-width
//                              01 B digits B hex-bitmap B  (query form)       by bitmap length
//   0x02  bold switch          02                                             0
//   0x03  link                 03 B visible-text B target-digits B            the visible text
//   0x04  button               04 digits 04                                   button width / height
//   0x10  boundary B           closes small text; elsewhere opens a group     the group's content
//   0x11  fraction             11 B numerator B denominator B                 wider part + 1
//   0x12  brace                12 B content B                                 content + 1
//   0x13  radical              13 B content B                                 content + 1
//   0x14  box                  14 B content B                                 content
//   0x15  0x16  left notes     code B note B  (a following left note pairs)   0.6 x wider note
//   0x17  0x18  centre notes   code B note B  (a following centre note pairs) 0
//   0x19  0x1A  right notes    code B note B  (a following right note pairs)  0.6 x wider note
//   0x1B  small text           1B B text B, may nest                          0.8 per open level
//
// A byte of 0x81 or more starts a two-byte character (2 units), 0x20..0x80 is one unit, bold text
// is 23/22 as wide. Every consumer (measuring, line breaking, drawing, HTML and plain-text output)
// walks a text with TMarkupScanner, so that they all agree on where a mark starts and ends.
// Contents may nest to any depth; the scanner keeps its own stack instead of recursing.

#include "foundation/StructureRecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The fixed in-memory codes of the inline marks.
inline constexpr uint8_t kMarkGlyph = 0x01;
inline constexpr uint8_t kMarkBold = 0x02;
inline constexpr uint8_t kMarkLink = 0x03;
inline constexpr uint8_t kMarkButton = 0x04;
inline constexpr uint8_t kMarkBoundary = 0x10;
inline constexpr uint8_t kMarkFraction = 0x11;
inline constexpr uint8_t kMarkBrace = 0x12;
inline constexpr uint8_t kMarkRadical = 0x13;
inline constexpr uint8_t kMarkBox = 0x14;
inline constexpr uint8_t kMarkLeftUpper = 0x15;
inline constexpr uint8_t kMarkLeftLower = 0x16;
inline constexpr uint8_t kMarkCentreUpper = 0x17;
inline constexpr uint8_t kMarkCentreLower = 0x18;
inline constexpr uint8_t kMarkRightUpper = 0x19;
inline constexpr uint8_t kMarkRightLower = 0x1A;
inline constexpr uint8_t kMarkSmall = 0x1B;

inline constexpr double kBoldWidthFactor = 23.0 / 22.0;
inline constexpr double kSmallWidthFactor = 0.8;
inline constexpr double kNoteWidthFactor = 0.6;

// What the widths of self-made characters and buttons depend on: the current data group's glyph
// sets and button table.
struct TMarkupUnits {
  int HalfGlyphCount = 0;
  int FullGlyphCount = 0;
  std::vector<double> ButtonUnits;  // per button: width / height (0 when the height is 0)
  bool operator==(const TMarkupUnits&) const = default;
};

enum class TMarkupEventKind : uint8_t {
  Text,        // a run of characters without control bytes
  Glyph,       // a self-made character: Number in the stored form, or Bitmap in the query form
  Button,      // an in-text button: Number
  Bold,        // the bold switch; the scanner's Bold() is the new state
  SmallOpen,   // one small-text level more
  SmallClose,  // a boundary byte closed one small-text level
  Open,        // a mark with content opens (Code: 0x03, 0x10 group, 0x11..0x1A)
  NextPart,    // the second part begins: a fraction's denominator or a paired note (Code: its code)
  Close,       // the mark opened last ends (Code: its opening code; links: Number = target)
  Control,     // a control byte that opens no mark (Code: the byte)
};

struct TMarkupEvent {
  TMarkupEventKind Kind = TMarkupEventKind::Text;
  uint8_t Code = 0;
  int32_t Start = 0;   // 0-based offset of the event's first byte
  int32_t End = 0;     // one past its last byte
  int32_t Number = -1; // glyph or button number, link target; -1 when missing or out of range
  bool Query = false;       // a glyph in the query form
  std::string_view Bitmap;  // query-form glyph: its hexadecimal bitmap
  bool Truncated = false;   // Close: the text ended before the mark did
};

// Walks a marked-up text from a byte offset, with an initial bold state and small-text depth
// (what MarkupStateAt gives for that offset). Marks cut off by the end of the text are closed
// there, each with a Close event marked Truncated.
class TMarkupScanner {
 public:
  explicit TMarkupScanner(std::string_view text, size_t from = 0, bool bold = false, int depth = 0);

  bool Next(TMarkupEvent& event);

  // State after the last event: text that follows is bold / in this many small-text levels.
  bool Bold() const { return bold_; }
  int Depth() const { return depth_; }
  // Marks with content that are open around the position reached.
  size_t OpenMarks() const { return stack_.size(); }

 private:
  struct Frame {
    uint8_t code;
    uint8_t part;
    bool savedBold;  // a link restores the state it opened with
    int savedDepth;
  };

  uint8_t At(size_t i) const { return static_cast<uint8_t>(text_[i]); }
  bool BoundaryAt(size_t i) const { return i < text_.size() && At(i) == kMarkBoundary; }
  void ScanText(TMarkupEvent& event);
  void ScanGlyph(TMarkupEvent& event);
  void ScanButton(TMarkupEvent& event);
  void ScanBoundary(TMarkupEvent& event);
  void EndPart(TMarkupEvent& event);
  void Open(TMarkupEvent& event, uint8_t code, size_t length);
  void Close(TMarkupEvent& event, bool truncated);

  std::string_view text_;
  size_t pos_;
  bool bold_;
  int depth_;
  std::vector<Frame> stack_;
};

// Width in units of a self-made character or a button event (no bold or small-text factor
// applies to them); 0 for every other event.
double MarkUnits(const TMarkupEvent& event, const TMarkupUnits& units);

// Width of a closed mark from the widths of its parts (part 1 is 0 for one-part marks).
double ClosedMarkWidth(uint8_t code, double part0, double part1);

// True for the two codes of one note pair class (left, centre or right).
bool NotesPair(uint8_t first, uint8_t second);

// State of one mark kind at the 1-based byte position: 'B' 1 when bold is on, 'P' the number of
// open small-text levels, 'E' the target + 1 of the link whose mark holds the position (0 none).
int MarkupStateAt(std::string_view text, int position, char tag);

// Width in character units of the text from the 1-based byte position to its end.
double MarkupTextWidth(std::string_view text, int from, const TMarkupUnits& units);

// The same, measured against the calling thread's current data group (glyph and button widths are
// 0 when there is none).
double MarkupTextWidth(std::string_view text, int from);

// Height in lines; baseline (when given) receives half of the extra height.
double MarkupTextHeight(std::string_view text, double* baseline = nullptr);

// Appends a paragraph of the text, measured against the current data group, with no hit ranges;
// an empty text adds nothing.
void AddParagraphSection(const std::string& text, TParagraphSections& list);

// The first TagTable row of the class (a TagClassTable index) whose code is `code`; the class's
// last row + 1 when none (for inline marks, row 81, which every user treats as no mark).
int FindTagByCode(int tagClass, uint8_t code);

// The text without its marks: the characters of plain text and of every mark's content (a link's
// visible text, a fraction's parts, notes, small text), without the operands that are not text
// (self-made character numbers and bitmaps, button numbers, link targets) and without control
// bytes. Built on TMarkupScanner, so that a button's digits or a self-made character in the query
// form never leak into the result.
std::string StripMarkup(std::string_view text);

// Index of the first array whose first `length` bytes equal those of `bytes` (length 0: all of
// `bytes`); -1 when none. Finds a self-made character by its bitmap.
int IndexOfBytes(const std::vector<std::vector<uint8_t>>& arrays, const std::vector<uint8_t>& bytes,
                 size_t length = 0);
