/*
 * Checks how text with embedded control bytes is measured, scanned, stripped and asked for its
 * state at a position. A code byte followed by 0x10 opens a mark, and further 0x10 bytes end its
 * parts and close it. Positions passed to the width and state functions count bytes from 1,
 * whereas the scanner reports offsets from 0. Glyph and button sizes come from TMarkupUnits and
 * matter for the width only. String literals are split after many hex escapes because an escape
 * swallows every hex digit that follows it.
 */
#include "dataaccess/MarkupText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Two half-width and one full-width self-made character; button 0 is twice as wide as high,
// button 1 has no height.
TMarkupUnits SampleUnits() {
  // Glyph numbers run through the half-width ones first: 0 and 1 are half-width, 2 is the
  // full-width one, and 3 is already beyond the group.
  TMarkupUnits units;
  units.HalfGlyphCount = 2;
  units.FullGlyphCount = 1;
  units.ButtonUnits = {2.0, 0.0};
  return units;
}

const std::string kZhongWen = "\xD6\xD0\xCE\xC4";  // two double-byte characters
// Bold characters are wider by this factor: the two characters above measure 4 plain and about
// 4.18 bold.
const double kBold = 23.0 / 22.0;

// Widths are in half-width characters, so a double-byte character counts 2. Heights are in lines
// of plain text.
struct SizeCase {
  const char* name;
  std::string text;
  double width;
  double height;
};

}  // namespace

TEST(MarkupText, WidthAndHeightOfEveryMark) {
  const std::string hex32(32, 'F');
  const std::string hex64(64, '0');
  // Small text scales by 0.8 per level, so nested it is 0.64. Side notes scale by 0.6: "12" over
  // "3" is the wider of 1.2 and 0.6, while a left and a right note of one character add up to 0.6
  // + 0.6. A fraction of "1" and "123" is 3 + 1 = 4. Bold switched on in a fraction's first part
  // also covers the second part and the text after it, hence 2 * kBold + 1.
  const SizeCase cases[] = {
      {"double-byte characters", kZhongWen, 4, 1},
      {"bold switch in front", "\x02" + kZhongWen, 4 * kBold, 1},
      {"bold in a fraction stays on after it", "\x11\x10\x02" "a\x10" "b\x10" "c", 2 * kBold + 1, 2},
      {"fraction takes the wider part plus one", "\x11\x10" "1\x10" "123\x10", 4, 2},
      {"fraction cut off by the end of the text", "\x11\x10" "ab", 3, 2},
      {"small text then plain text", "\x1B\x10" "ab\x10" "c", 0.8 * 2 + 1, 1},
      {"nested small text", "\x1B\x10\x1B\x10" "a\x10\x10" "b", 0.64 + 1, 1},
      {"left notes pair and take the wider", "\x15\x10" "12\x10\x16\x10" "3\x10", 1.2, 1.2},
      {"right note alone", "\x19\x10" "12\x10", 1.2, 1.2},
      {"left note does not pair with a right note", "\x15\x10" "1\x10\x19\x10" "1\x10", 1.2, 1.2},
      {"centre notes add nothing", "\x17\x10" "ab\x10\x18\x10" "c\x10" "d", 1, 1.6},
      {"brace", "\x12\x10" "ab\x10", 3, 1},
      {"radical", "\x13\x10" "a\x10", 2, 1},
      {"box measures as its content", "\x14\x10" "ab\x10", 2, 1},
      {"group at depth 0", "\x10" "ab\x10" "c", 3, 1},
      {"link measures its visible text", "\x03\x10" "ab\x10" "7\x10" "c", 3, 1},
      {"half-width glyph", "\x01" "1\x01", 1, 1},
      {"full-width glyph after the half-width ones", "\x01" "2\x01", 2, 1},
      {"glyph the group lacks", "\x01" "3\x01", 0, 1},
      {"glyphs take no bold or small factor", "\x02\x1B\x10\x01" "0\x01", 1, 1},
      {"query-form glyph, 16-byte bitmap", "\x01\x10" "5\x10" + hex32 + "\x10", 1, 1},
      {"query-form glyph, 32-byte bitmap", "\x01\x10" "5\x10" + hex64 + "\x10", 2, 1},
      {"query-form glyph, odd bitmap", "\x01\x10" "5\x10" "ABCD\x10", 0, 1},
      {"button by width over height", "\x04" "0\x04", 2, 1},
      {"button without height", "\x04" "1\x04", 0, 1},
      {"button beyond the table", "\x04" "9\x04", 0, 1},
      {"stray control byte", "a\x05" "b", 2, 1},
      {"lone lead byte at the end", "a\xD6", 2, 1},
  };
  const TMarkupUnits units = SampleUnits();
  for (const auto& c : cases) {
    EXPECT_NEAR(MarkupTextWidth(c.text, 1, units), c.width, 1e-9) << c.name;
    // No valid baseline is negative, so a call that leaves the output unset fails the check below.
    double baseline = -1;
    EXPECT_NEAR(MarkupTextHeight(c.text, &baseline), c.height, 1e-9) << c.name;
    // Extra height is split evenly above and below the line: a fraction of height 2 has its
    // baseline offset at 0.5, centre notes of height 1.6 at 0.3.
    EXPECT_NEAR(baseline, (c.height - 1) / 2, 1e-9) << c.name;
  }
}

// Marks before the position still take effect although their width is not counted. In the third
// line position 4 is the "b" inside the small text: 0.8 for it and 1 for the plain "c". A start
// past the end measures nothing.
TEST(MarkupText, WidthFromAPositionStartsWithTheStateThere) {
  const TMarkupUnits units;
  EXPECT_NEAR(MarkupTextWidth("abc", 2, units), 2, 1e-9);
  EXPECT_NEAR(MarkupTextWidth("\x02" "ab", 3, units), kBold, 1e-9);
  EXPECT_NEAR(MarkupTextWidth("\x1B\x10" "ab\x10" "c", 4, units), 0.8 + 1, 1e-9);
  EXPECT_NEAR(MarkupTextWidth("abc", 9, units), 0, 1e-9);
}

TEST(MarkupText, StateAtAPosition) {
  struct Case {
    const char* name;
    std::string text;
    int position;
    char tag;
    // The meaning depends on the tag: 'P' gives the depth of small text, 'B' is 1 while bold is
    // on, and 'E' gives the position of the closing byte of the link around the position, or 0
    // outside one.
    int expected;
  };
  const std::string link7 = "x\x03\x10" "ab\x10" "7\x10" "y";  // visible text at 4-5, closing B at 8
  // The text has 11 bytes with switches at 1, 3 and 10. Position 12 is just past the end and sees
  // all three, so bold is on; position 4 sees two, so it is off.
  const std::string switches = "\x02" "a\x02\x03\x10" "l\x10" "0\x10\x02" "b";
  const Case cases[] = {
      {"small text at its second character", "\x1B\x10" "ab\x10" "c", 4, 'P', 1},
      {"small text at the plain character", "\x1B\x10" "ab\x10" "c", 6, 'P', 0},
      {"nested small text", "\x1B\x10\x1B\x10" "a", 5, 'P', 2},
      {"inside a link's visible text", link7, 4, 'E', 8},
      {"on the link's second byte", link7, 3, 'E', 8},
      {"on the link's code byte", link7, 2, 'E', 0},
      {"among the target digits", link7, 7, 'E', 8},
      {"on the closing byte", link7, 8, 'E', 0},
      {"after the link", link7, 9, 'E', 0},
      {"three bold switches with a link between", switches, 12, 'B', 1},
      {"bold after two switches", switches, 4, 'B', 0},
      {"bold inside a link does not leak out", "\x03\x10\x02" "a\x10" "1\x10" "b", 8, 'B', 0},
      {"small text inside a note counts", "\x15\x10\x1B\x10" "ab\x10", 6, 'P', 1},
      {"position 1 has the initial state", "\x02" "a", 1, 'B', 0},
      {"position past the end", "\x02" "a", 9, 'B', 1},
  };
  // The state is the one before the byte at the position takes effect, which is why position 1
  // reports no bold even when that byte is the switch.
  for (const auto& c : cases)
    EXPECT_EQ(MarkupStateAt(c.text, c.position, c.tag), c.expected) << c.name;
}

TEST(MarkupText, ScannerReportsMarksWithTheirOperands) {
  const std::string text = "a\x03\x10" "b\x10" "12\x10\x01" "3\x01\x04" "0\x04\x11\x10" "x\x10" "y\x10";
  TMarkupScanner scanner(text);
  TMarkupEvent e;
  std::string trace;
  while (scanner.Next(e)) {
    // Each event is written as kind:start-end, with the end exclusive and the number added only
    // when there is one. A link's target belongs to its closing event: 8:4-8#12 covers the 0x10,
    // both digits and the last 0x10. Kinds are printed as integers, so reordering the enumeration
    // changes the expected string.
    trace += std::to_string(int(e.Kind)) + ":" + std::to_string(e.Start) + "-" +
             std::to_string(e.End) + (e.Number >= 0 ? "#" + std::to_string(e.Number) : "") + " ";
  }
  // Text, link open, text, link close with target 12, glyph 3, button 0, fraction with two parts.
  EXPECT_EQ(trace,
            "0:0-1 6:1-3 0:3-4 8:4-8#12 1:8-11#3 2:11-14#0 6:14-16 0:16-17 7:17-18 0:18-19 "
            "8:19-20 ");
}

// Each brace adds 1 to the width, so 200000 of them around one character give 200001. A scanner
// that called itself for each level could exhaust the stack at this depth.
TEST(MarkupText, DeepNestingNeedsNoRecursion) {
  const size_t depth = 200000;
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += "\x12\x10";
  text += "a";
  for (size_t i = 0; i < depth; ++i) text += "\x10";
  EXPECT_NEAR(MarkupTextWidth(text, 1, TMarkupUnits{}), depth + 1.0, 1e-6);
  // Braces are not small text, so the depth for 'P' stays 0 however many are open.
  EXPECT_EQ(MarkupStateAt(text, static_cast<int>(text.size()), 'P'), 0);
  // Cut off in the middle, every open brace still closes.
  EXPECT_NEAR(MarkupTextWidth(text.substr(0, 2 * depth + 1), 1, TMarkupUnits{}), depth + 1.0, 1e-6);
}

// The optional last argument limits the comparison to that many leading bytes: with 2 only {4, 5}
// counts, and the first array that begins so wins, index 1 instead of 2.
TEST(MarkupText, IndexOfBytesComparesTheGivenLength) {
  const std::vector<std::vector<uint8_t>> arrays = {{1, 2, 3}, {4, 5, 6}, {4, 5, 7}};
  EXPECT_EQ(IndexOfBytes(arrays, {4, 5, 7}), 2);
  EXPECT_EQ(IndexOfBytes(arrays, {4, 5, 7}, 2), 1);
  EXPECT_EQ(IndexOfBytes(arrays, {9}), -1);
}

// Text parts of links, fractions and notes stay and run together without a separator, so 1 over 2
// becomes "12". Link targets, glyph and button numbers and bitmap digits vanish with their marks.
// A link cut off by the end keeps the text it has.
TEST(MarkupText, StripMarkupKeepsOnlyTheCharacters) {
  const struct {
    std::string text;
    std::string stripped;
  } cases[] = {
      {"plain " + kZhongWen, "plain " + kZhongWen},
      {"a\x03\x10" "link\x10" "12\x10" "b", "alinkb"},
      {"x\x01" "3\x01" "y\x04" "12\x04" "z", "xyz"},
      {"q\x01\x10" "7\x10" "00FF\x10" "r", "qr"},
      {"\x02" "b\x02\x11\x10" "1\x10" "2\x10\x1B\x10" "s\x10" "t", "b12st"},
      {"\x15\x10" "14\x10" "C\x17\x10" "-\x10", "14C-"},
      {"cut \x03\x10" "li", "cut li"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripMarkup(c.text), c.stripped) << c.text;
}
