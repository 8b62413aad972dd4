/*
 * Checks the text, number and file helpers, mostly through tables of input and expected output.
 * The text cases centre on GBK, where the second byte of a character can equal an ASCII letter, a
 * backslash or a lead byte, so a helper must walk whole characters from the start. Positions in
 * the copy, search, overwrite and parse helpers count bytes from 1. Number helpers convert to and
 * from text in a given radix. File tests build their tree with WriteFile in a temporary folder of
 * their own, which QTemporaryDir removes when the test ends.
 */
#include "foundation/Tools.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/GbkText.h"

using platform::Gbk;
namespace fs = std::filesystem;

TEST(CopyGBK, NeverEndsInsideADoubleByteCharacter) {
  // The dropped value is count minus the bytes returned. Asking for 10 bytes of a 4-byte text
  // gives 6, and cutting after 3 bytes returns 2 and drops 1. A start of 0 behaves like 1, and a
  // start past the end returns nothing.
  struct Case { std::string text; int from; int count; std::string expected; int dropped; };
  const std::string zhongwen = Gbk("中文");  // D6 D0 CE C4
  const Case cases[] = {
      {zhongwen, 1, 3, Gbk("中"), 1},
      {zhongwen, 1, 4, zhongwen, 0},
      {zhongwen, 1, 10, zhongwen, 6},
      {zhongwen, 3, 1, "", 1},
      {zhongwen, 0, 2, Gbk("中"), 0},
      {zhongwen, 5, 2, "", 2},
      {"a" + zhongwen, 1, 2, "a", 1},
      {"a" + zhongwen, 2, 3, Gbk("中"), 1},
      {"abc", 2, 5, "bc", 3},
      // A lead byte of 0x81 to 0xA0, which a count of trailing 0xA1-0xFE bytes does not see.
      {"\x81\x40\x81\x40", 1, 3, "\x81\x40", 1},
      {"\xB0\xA1\x81\xA1", 1, 3, "\xB0\xA1", 1},
      {"\x81\xA1\xB0\xA1", 1, 3, "\x81\xA1", 1},
      // Trail bytes of 0x40 to 0xA0.
      {"\xB0\x40\xB0\xA1", 1, 3, "\xB0\x40", 1},
      {"\xB0\x80\xB0\xA0x", 1, 4, "\xB0\x80\xB0\xA0", 0},
      {"\xB0\x80\xB0\xA0x", 1, 3, "\xB0\x80", 1},
      // Whole characters whose bytes make an odd run of 0xA1-0xFE are kept whole.
      {"\x81\xB0\xB0\xA1x", 1, 4, "\x81\xB0\xB0\xA1", 0},
  };
  for (const Case& c : cases) {
    // An expected text would mean nothing for bytes that are not valid GBK, so the table itself is
    // tested first.
    ASSERT_TRUE(platform::DecodeGbk(c.text).has_value()) << "bad fixture " << c.text;
    // No case expects -99, so the value shows up if CopyGBK leaves the output unwritten.
    int dropped = -99;
    EXPECT_EQ(CopyGBK(c.text, c.from, c.count, &dropped), c.expected) << c.text << " " << c.from << " " << c.count;
    EXPECT_EQ(dropped, c.dropped) << c.text << " " << c.from << " " << c.count;
  }
}

TEST(TextHelpers, EdgeCases) {
  // The limit of 5 bytes includes the suffix. That leaves 3 bytes for text, which hold one whole
  // character, so the result is 4 bytes long.
  EXPECT_EQ(TruncateText(Gbk("中文字"), 5, ".."), Gbk("中") + "..");
  EXPECT_EQ(TruncateText("abc", 3, ".."), "abc");
  EXPECT_EQ(TruncateText("abcdef", 4, ".."), "ab..");
  EXPECT_EQ(RepeatString(3, "ab"), "ababab");
  EXPECT_EQ(RepeatString(0, "ab"), "");
  EXPECT_EQ(RepeatString(4, ""), "");
  EXPECT_EQ(OverwriteAt("abcdef", "XY", 3), "abXYef");
  // Writing past the end lengthens the text, and position 4, just behind it, appends.
  EXPECT_EQ(OverwriteAt("abc", "XY", 3), "abXY");
  EXPECT_EQ(OverwriteAt("abc", "XY", 4), "abcXY");
  // Position 0 overwrites nothing; the new text goes in front.
  EXPECT_EQ(OverwriteAt("abc", "XY", 0), "XYabc");
  // An empty path stays empty, since a lone slash would turn it into the root folder.
  EXPECT_EQ(AddPathDelimiter(""), "");
  EXPECT_EQ(AddPathDelimiter("/tmp/a"), "/tmp/a/");
  EXPECT_EQ(AddPathDelimiter("/tmp/a/"), "/tmp/a/");
  // A backslash at the end already counts as a delimiter.
  EXPECT_EQ(AddPathDelimiter("a\\"), "a\\");
  // The width in the directive sets the number of question marks, so the mask fits file names made
  // from the same template.
  EXPECT_EQ(TemplateToMask("FMT%3X.CNT"), "FMT???.CNT");
  EXPECT_EQ(TemplateToMask("ARTI%3X.CNT"), "ARTI???.CNT");
  EXPECT_EQ(TemplateToMask("A%3X"), "A???");
  EXPECT_EQ(TemplateToMask("LIST.CNT"), "LIST.CNT");
}

// The folder keeps its trailing separator, so folder and name joined give back the path. Both
// slash and backslash separate.
TEST(SplitGbkPath, SplitsAtTheLastSeparatorBetweenCharacters) {
  const struct {
    std::string path, folder, name;
  } cases[] = {
      {"", "", ""},
      {"P0001", "", "P0001"},
      {"a/b/P", "a/b/", "P"},
      {"a\\b\\P", "a\\b\\", "P"},
      {"dir/", "dir/", ""},
      {"\x95\x5C" "P", "", "\x95\x5C" "P"},  // the second byte of a GBK character, not a separator
      {"a\\\x95\x5C", "a\\", "\x95\x5C"},
  };
  for (const auto& c : cases) {
    std::string folder, name;
    SplitGbkPath(c.path, folder, name);
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
}

// The folder part goes first, then what remains is judged. A remainder of "..", or one holding a
// colon or an asterisk, gives an empty name, so callers must expect an empty result.
TEST(BareFileName, KeepsOnlyTheLastPartOfAStoredName) {
  struct Case { std::string stored, expected; };
  const Case cases[] = {
      {"3.pdf", "3.pdf"},
      {"..\\evil/3.pdf", "3.pdf"},
      {"/etc/passwd", "passwd"},
      {"a/..", ""},
      {"dir/", ""},
      {"c:name.pdf", ""},
      {"*.pdf", ""},
      // A double-byte character whose second byte is 0x5C ("\\") holds no separator.
      {"\xB0\x5C.pdf", "\xB0\x5C.pdf"},
  };
  for (const Case& c : cases) EXPECT_EQ(BareFileName(c.stored), c.expected) << c.stored;
}

TEST(TrimChar, Modes) {
  // Mode 0 trims the start, 1 the end, 2 removes the character everywhere and 3 trims both ends; 7
  // changes nothing. Mode 1 never removes the first character, so "xxx" becomes "x", while modes 0
  // and 3 empty it.
  struct Case { const char* text; int mode; const char* expected; };
  const Case cases[] = {
      {"xxx", 1, "x"},    {"xxaxx", 0, "axx"}, {"xxaxx", 1, "xxa"}, {"xaxbx", 2, "ab"},
      {"xxaxx", 3, "a"},  {"xxx", 3, ""},      {"xxx", 0, ""},      {"xxaxx", 7, "xxaxx"},
      {"", 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimChar(c.text, c.mode, 'x'), c.expected) << c.text << " " << c.mode;
}

// "\xB0\x61" and "\xB0\x41" are two different characters whose second bytes are "a" and "A":
// case changes and case-free comparisons must leave such bytes alone.
TEST(GbkAndAscii, SecondBytesAreNeverLetters) {
  struct Case { std::string text; std::string upper; std::string lower; };
  const Case cases[] = {
      {"abcXYZ09", "ABCXYZ09", "abcxyz09"},
      {"a\xB0\x61z", "A\xB0\x61Z", "a\xB0\x61z"},
      {"\xB0\x41q", "\xB0\x41Q", "\xB0\x41q"},
      {"x\xB0", "X\xB0", "x\xB0"},  // a lead byte at the end stands alone
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpperAscii(c.text), c.upper) << c.text;
    EXPECT_EQ(LowerAscii(c.text), c.lower) << c.text;
  }
  // Bytes from 0x80 up pass through unchanged, here a two-byte UTF-8 letter.
  EXPECT_EQ(UpperAsciiBytes("a\xC3\xA9z"), "A\xC3\xA9Z");
}

TEST(GbkAndAscii, CaseFreeComparison) {
  struct Case { std::string a; std::string b; bool same; };
  const Case cases[] = {
      {"Host", "host", true},      {"HOST", "hosT", true},       {"host", "hosts", false},
      {"\xB0\x61", "\xB0\x41", false},  // two characters, not one in two cases
      {"x\xB0\x61Y", "X\xB0\x61y", true}, {"", "", true},        {"a", "b", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameTextNoCase(c.a, c.b), c.same) << c.a << " / " << c.b;
  EXPECT_TRUE(StartsWithNoCase("words=1", "WORDS"));
  // A text shorter than the prefix does not match, even if it agrees as far as it goes.
  EXPECT_FALSE(StartsWithNoCase("word", "WORDS"));
  EXPECT_FALSE(StartsWithNoCase("\xB0\x61", "\xB0\x41"));
}

TEST(GbkAndAscii, CharacterLengths) {
  // The literal is split because "b" would otherwise be read as a further hex digit of the escape
  // before it.
  const std::string text = "a\xB0\xA1" "b\xB0";
  const size_t expected[] = {1, 2, 0, 1, 1};
  // Index 2 is the second byte of a character, not a valid start, so its 0 in the table is never
  // compared. The lone lead byte at index 4 has length 1.
  for (size_t i : {0u, 1u, 3u, 4u}) EXPECT_EQ(GbkCharLength(text, i), expected[i]) << i;
  EXPECT_EQ(GbkCharLength(text, 1, 2), 1u);  // the second byte lies beyond the end given
}

TEST(GbkAndAscii, HexBytes) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(DecodeHexBytes("00fFa5", bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0xFF, 0xA5}));
  for (const char* bad : {"0", "0g", "abc", " 1"}) {
    EXPECT_FALSE(DecodeHexBytes(bad, bytes)) << bad;
    // A failure leaves the output empty. "abc" starts with a valid pair, yet neither that byte nor
    // the earlier contents may remain.
    EXPECT_TRUE(bytes.empty()) << bad;
  }
  // Empty text is valid and stands for zero bytes.
  EXPECT_TRUE(DecodeHexBytes("", bytes));
}

TEST(GbkAndAscii, Trimming) {
  EXPECT_EQ(TrimBlanksAndTabs(" \t key = v \t"), "key = v");
  EXPECT_EQ(TrimBlanksAndTabs(" \t "), "");
  EXPECT_EQ(TrimBlanksAndTabs("\r\nx\n"), "\r\nx\n");  // only blanks and tabs go
  // Blanks and control characters go from both ends, while the blank inside stays.
  EXPECT_EQ(TrimControls("\r\n\t x y\x01 "), "x y");
  EXPECT_EQ(TrimControls("\x01\x02"), "");
}

// Mode 0 pads on the left and mode 1 on the right; mode 2 acts like 0 here. A longer text is cut
// to its first characters.
TEST(PadText, PadsOrCuts) {
  EXPECT_EQ(PadText("ab", 5, 0, '.'), "...ab");
  EXPECT_EQ(PadText("ab", 5, 1, '.'), "ab...");
  EXPECT_EQ(PadText("ab", 5, 2, '.'), "...ab");
  EXPECT_EQ(PadText("abcdef", 3, 1, '.'), "abc");
  EXPECT_EQ(PadText("abc", 3, 0, '.'), "abc");
}

TEST(PosGBK, StepsOverDoubleByteCharacters) {
  const std::string zhongwen = Gbk("中文");
  EXPECT_EQ(PosGBK("b", "abcb", 1), 2);
  EXPECT_EQ(PosGBK("b", "abcb", 3), 4);
  // Both an empty search text and a failed search give 0, which cannot be confused with a position
  // because those start at 1.
  EXPECT_EQ(PosGBK("", "abc", 1), 0);
  EXPECT_EQ(PosGBK("x", "abc", 1), 0);
  EXPECT_EQ(PosGBK(Gbk("文"), zhongwen, 1), 3);
  // In D6 D0 CE C4 a plain byte search would report position 2, in the middle of the first
  // character.
  EXPECT_EQ(PosGBK("\xD0\xCE", zhongwen, 1), 0);  // the bytes straddle two characters
}

// The run ends at a blank, a control character or the first byte outside ASCII. The length is
// written even when no word is found.
TEST(FirstWord, LeadingRunOfPrintableAscii) {
  int length = -1;
  EXPECT_EQ(FirstWord("A01 " + Gbk("政治"), &length), "A01");
  EXPECT_EQ(length, 3);
  EXPECT_EQ(FirstWord(Gbk("政治"), &length), "");
  EXPECT_EQ(length, 0);
  EXPECT_EQ(FirstWord("ab\x01" "c"), "ab");
  EXPECT_EQ(FirstWord("ab" + Gbk("中")), "ab");
}

TEST(FormatString, TypedDirectives) {
  // Arguments carry their own type, so a mismatch such as %d with a string prints the string. A
  // directive without an argument is copied as it stands. The unknown %q is copied too and uses up
  // no argument, so the %d after it still gets the 3. A negative int in hex shows its 32-bit
  // pattern, and zero padding goes between sign and digits.
  struct Case { const char* format; std::vector<TFormatArg> args; const char* expected; };
  const Case cases[] = {
      {"ARTI%3X.CNT", {1}, "ARTI  1.CNT"},
      {"%X", {int64_t{2748}}, "ABC"},
      {"%x", {255}, "ff"},
      {"%X", {-1}, "FFFFFFFF"},
      {"%d", {-5}, "-5"},
      {"%05d", {-42}, "-0042"},
      {"%-4d|", {7}, "7   |"},
      {"%3.2d", {5}, " 05"},
      {"%u", {12}, "12"},
      {"%s", {std::string("ab")}, "ab"},
      {"%5s|%-3s|", {std::string("ab"), std::string("c")}, "   ab|c  |"},
      {"%.1s", {std::string("ab")}, "a"},
      {"%s", {12}, "12"},
      {"%d", {std::string("x")}, "x"},
      {"100%%", {}, "100%"},
      {"%d and %d", {1}, "1 and %d"},
      {"%q%d", {3}, "%q3"},
      {"end%", {}, "end%"},
      {"%2d时%2d分", {1, 30}, " 1时30分"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatString(c.format, c.args), c.expected) << c.format;
  EXPECT_EQ(FormatString("%99999999d", {1}).size(), 1024u);  // widths are capped
}

TEST(ElapsedTimeText, HoursMinutesAndSecondsInTwoDigits) {
  EXPECT_EQ(ElapsedTimeText(0), Gbk("00时00分00秒"));
  EXPECT_EQ(ElapsedTimeText(3723), Gbk("01时02分03秒"));
  // Hours are not carried into days: 360059 seconds give 100 hours, and the field grows to three
  // digits.
  EXPECT_EQ(ElapsedTimeText(100 * 3600 + 59), Gbk("100时00分59秒"));
}

TEST(FormatReplace, PadsVolumeNumbersWithZeros) {
  // %3X pads with blanks, giving "ARTI  1.CNT", and those blanks come out as zeros. A number of
  // three digits leaves nothing to replace.
  EXPECT_EQ(FormatReplace("ARTI%3X.CNT", {1}, ' ', '0'), "ARTI001.CNT");
  EXPECT_EQ(FormatReplace("FMT%3X.CNT", {0x1AB}, ' ', '0'), "FMT1AB.CNT");
}

TEST(ParseNumberAt, AsciiAndFullWidthDigits) {
  int end = 0;
  std::string skipped;
  // The leading character fills bytes 1 and 2 and the full-width digits bytes 3 to 6, so end is 7,
  // the position just behind the number.
  EXPECT_EQ(ParseNumberAt(Gbk("第１２期"), 1, &end, &skipped), 12);
  EXPECT_EQ(skipped, Gbk("第"));
  EXPECT_EQ(end, 7);
  EXPECT_EQ(ParseNumberAt("ab12cd", 1, &end, &skipped), 12);
  EXPECT_EQ(skipped, "ab");
  EXPECT_EQ(end, 5);
  EXPECT_EQ(ParseNumberAt("1x23", 2, &end, &skipped), 23);
  EXPECT_EQ(skipped, "x");
  // ASCII and full-width digits may mix within one number. The last argument may be left out.
  EXPECT_EQ(ParseNumberAt("1" + Gbk("２") + "3", 1, &end), 123);
  EXPECT_EQ(ParseNumberAt("abc", 1, &end, &skipped), 0);
  // Without a digit the scan runs to the end: the result is 0, end is one past the last byte and
  // the whole text counts as skipped. A 0 alone therefore does not prove that a number was found.
  EXPECT_EQ(end, 4);
  EXPECT_EQ(skipped, "abc");
  // A character whose second byte is 0xA3 does not begin a full-width digit.
  const std::string trap = "\xB0\xA3\xB0\xA1" "5";
  ASSERT_TRUE(platform::DecodeGbk(trap).has_value());
  EXPECT_EQ(ParseNumberAt(trap, 1, &end), 5);
  EXPECT_EQ(end, 6);
}

TEST(ColorToHex, RedGreenBlue) {
  // Red sits in the lowest byte of the value, so 99, 66, 33 come out in the reverse of their order
  // in the literal.
  EXPECT_EQ(ColorToHex(0x00336699), "996633");
  EXPECT_EQ(ColorToHex(0x000000FF), "FF0000");
  EXPECT_EQ(ColorToHex(0), "000000");
}

TEST(RadixText, Numbers) {
  // Arguments run value, width, then decimals for floats, fill and radix. Width 0 means no limit,
  // and a number that does not fit becomes asterisks over the full width. Radix 99 falls back to
  // 10. Halves round away from zero, so -2.5 gives -3. When decimals are dropped to fit, digits
  // are cut, not rounded: 9.96 in width 3 gives 9.9, since 10.0 would need four places. The lowest
  // int is written as a subtraction because 2147483648 does not fit an int literal.
  struct Case { std::string actual; const char* expected; };
  const Case cases[] = {
      {CardinalToRadix(255, 0, ' ', 16), "FF"},
      {CardinalToRadix(255, 1, ' ', 16), "*"},
      {CardinalToRadix(255, 4, '0', 16), "00FF"},
      {CardinalToRadix(35, 0, ' ', 36), "Z"},
      {CardinalToRadix(5, 0, ' ', 2), "101"},
      {CardinalToRadix(12, 0, ' ', 99), "12"},
      {CardinalToRadix(0, 0, ' ', 10), "0"},
      {CardinalToRadix(4294967295u, 0, ' ', 10), "4294967295"},
      {IntToRadix(-5, 3, ' ', 10), " -5"},
      {IntToRadix(-5, 1, ' ', 10), "*"},
      {IntToRadix(-5, 2, ' ', 10), "-5"},
      {IntToRadix(-2147483647 - 1, 0, ' ', 16), "-80000000"},
      {IntToRadix(42, 5, '0', 10), "00042"},
      {FloatToRadix(3.14159, 0, 2, ' ', 10), "3.14"},
      {FloatToRadix(-2.5, 0, 0, ' ', 10), "-3"},
      {FloatToRadix(0.05, 0, 1, ' ', 10), "0.1"},
      {FloatToRadix(1.5, 6, 1, '0', 10), "0001.5"},
      {FloatToRadix(-1.25, 0, 1, ' ', 10), "-1.3"},
      {FloatToRadix(1234.5, 3, 1, ' ', 10), "***"},
      {FloatToRadix(-12.0, 2, 0, ' ', 10), "**"},
      {FloatToRadix(9.96, 3, 2, ' ', 10), "9.9"},   // decimals reduced to fit
      {FloatToRadix(9.96, 2, 2, ' ', 10), " 9"},
      {FloatToRadix(123456789012.0, 0, 0, ' ', 10), "123456789012"},
      {FloatToRadix(100000000.5, 0, 1, ' ', 10), "100000000.5"},
      {FloatToRadix(10.5, 0, 1, ' ', 16), "A.8"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(RadixText, RoundToDecimals) {
  // The number of decimals comes first, the value second.
  EXPECT_DOUBLE_EQ(RoundToDecimals(1, -2.25), -2.3);
  EXPECT_DOUBLE_EQ(RoundToDecimals(0, 2.5), 3);
  EXPECT_DOUBLE_EQ(RoundToDecimals(0, -2.4), -2);
  EXPECT_DOUBLE_EQ(RoundToDecimals(2, 3.14159), 3.14);
}

TEST(RadixText, Parsing) {
  // Leading skip characters are passed over, then a sign is read, then digits up to the first
  // character that is none in this radix. No digits gives 0, not an error.
  EXPECT_EQ(RadixToInt("  -12x", 0, ' ', 10), -12);
  EXPECT_EQ(RadixToInt("+7", 0, ' ', 10), 7);
  EXPECT_EQ(RadixToInt("-", 0, ' ', 10), 0);
  EXPECT_EQ(RadixToInt("-ff", 0, ' ', 16), -255);
  EXPECT_EQ(RadixToCardinal("7", 0, '7', 10), 7u);  // the last character is never skipped
  EXPECT_EQ(RadixToCardinal("0012", 0, '0', 10), 12u);
  EXPECT_EQ(RadixToCardinal("ff", 0, ' ', 16), 255u);
  // The largest digit in radix 36 is 35, so this is 35 * 36 + 35.
  EXPECT_EQ(RadixToCardinal("zz", 0, ' ', 36), 1295u);
  // A count above 0 limits how many characters are read; 0 takes the whole text.
  EXPECT_EQ(RadixToCardinal("12345", 3, ' ', 10), 123u);
  EXPECT_EQ(RadixToCardinal("1g", 0, ' ', 16), 1u);
  EXPECT_EQ(RadixToCardinal("4294967296", 0, ' ', 10), 0u);  // wraps at 32 bits
  EXPECT_EQ(RadixToCardinal("xxa", 0, 'x', 16), 10u);  // the skip character is upper-cased too
  EXPECT_DOUBLE_EQ(RadixToFloat("  -1.5", 0, ' ', 10), -1.5);
  EXPECT_DOUBLE_EQ(RadixToFloat("   ", 0, ' ', 10), 0);
  EXPECT_DOUBLE_EQ(RadixToFloat("a.8", 0, ' ', 16), 10.5);
  EXPECT_DOUBLE_EQ(RadixToFloat("12.5", 2, ' ', 10), 12);
  // Start position from 1, then the number of characters.
  EXPECT_EQ(HexToInt("1f", 1, 2), 31);
  EXPECT_EQ(HexToInt("1#", 1, 2), 1);
  EXPECT_EQ(HexToInt("xx10", 3, 2), 16);
  EXPECT_EQ(HexToInt("FF", 1, 1), 15);
  EXPECT_EQ(HexToInt("", 1, 4), 0);
}

TEST(NumberHelpers, DivisionSearchBitsAndSwap) {
  EXPECT_EQ(SafeDivide(1, 0), 0);
  // A divisor very close to zero is treated like zero and gives 0 instead of a huge quotient.
  EXPECT_EQ(SafeDivide(1, 1e-9), 0);
  EXPECT_EQ(SafeDivide(1, 2), 0.5);
  EXPECT_EQ(IndexOfInteger({3, 5, 5}, 5), 1);
  EXPECT_EQ(IndexOfInteger({3, 5, 5}, 7), -1);
  // Shift 4 and mask 0xF0 describe the upper half of a byte. Setting 5 in 0xAB clears A0, adds 5
  // << 4 and gives 0x5B.
  const TBitFieldDesc high{4, 0xF0};
  EXPECT_EQ(GetBitField(0xAB, high), 0xAu);
  EXPECT_EQ(SetBitField(0xAB, 0x5, high), 0x5Bu);
  // 0x15 << 4 is 0x150, so the extra bit lands above the field. Callers must pass values that fit.
  EXPECT_EQ(SetBitField(0x0B, 0x15, high), 0x15Bu);  // bits are not masked
  int a = 1, b = 2;
  SwapMemory(sizeof a, &a, &b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
}

// The result is 0 for less, 1 for equal and 2 for greater, so it must not be tested as a sign or
// as a truth value.
TEST(Comparisons, ThreeWay) {
  EXPECT_EQ(CompareIntegers(1, 2), 0);
  EXPECT_EQ(CompareIntegers(2, 2), 1);
  EXPECT_EQ(CompareIntegers(3, 2), 2);
  EXPECT_EQ(CompareStrings("a", "b"), 0);
  EXPECT_EQ(CompareStrings("a", "a"), 1);
  // As a signed char 0x80 would be negative and sort before the letter.
  EXPECT_EQ(CompareStrings("\x80", "a"), 2);  // unsigned bytes
  EXPECT_EQ(CompareStrings("A", "a"), 0);     // case-sensitive
  EXPECT_EQ(CompareBytes("ab", "ac", 2), 0);
  EXPECT_EQ(CompareBytes("ab", "ac", 1), 1);
  EXPECT_EQ(CompareBytes("b", "a", 0), 2);  // n below 1 compares the first byte
  EXPECT_EQ(CompareBytes("\xFF", "\x01", 1), 2);
}

TEST(Comparisons, SortOrdersOfTextValuePairs) {
  std::vector<TTextValue> list = {{"b", 3}, {"A", 1}, {"c", 2}};
  std::sort(list.begin(), list.end(), CompareObjectValues);
  EXPECT_EQ(list, (std::vector<TTextValue>{{"A", 1}, {"c", 2}, {"b", 3}}));
  std::sort(list.begin(), list.end(), CompareObjectValuesDesc);
  EXPECT_EQ(list, (std::vector<TTextValue>{{"b", 3}, {"c", 2}, {"A", 1}}));
  std::sort(list.begin(), list.end(), CompareTextDesc);
  EXPECT_EQ(list, (std::vector<TTextValue>{{"c", 2}, {"b", 3}, {"A", 1}}));
  // Texts that differ in case alone are equal, so neither comes before the other. std::sort needs
  // false both ways for equal elements.
  EXPECT_FALSE(CompareTextDesc({"abc", 0}, {"ABC", 0}));
  EXPECT_FALSE(CompareTextDesc({"ABC", 0}, {"abc", 0}));
}

namespace {

// Creates missing parent folders first. The stream is a temporary, so the file is written and
// closed before the function returns and the helper under test sees its full contents.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST(FileHelpers, DeleteFilesByMask) {
  QTemporaryDir temp;
  const fs::path root = temp.path().toStdString();
  WriteFile(root / "a.tmp", "1");
  WriteFile(root / "B.TMP", "1");
  WriteFile(root / "b.txt", "1");
  WriteFile(root / "sub.tmp" / "c.tmp", "1");
  WriteFile(root / "sub" / "d.tmp", "1");
  // Without recursion the folder sub.tmp and its contents stay, although its name matches the
  // mask.
  DeleteFiles(root.string(), "*.tmp", false);
  EXPECT_FALSE(fs::exists(root / "a.tmp"));
  EXPECT_FALSE(fs::exists(root / "B.TMP"));  // masks ignore case
  EXPECT_TRUE(fs::exists(root / "b.txt"));
  EXPECT_TRUE(fs::exists(root / "sub.tmp" / "c.tmp"));
  DeleteFiles(root.string(), "*.tmp", true);  // descends into matching folders only
  EXPECT_FALSE(fs::exists(root / "sub.tmp" / "c.tmp"));
  EXPECT_TRUE(fs::exists(root / "sub.tmp"));
  EXPECT_TRUE(fs::exists(root / "sub" / "d.tmp"));
}

// With "*.*" and recursion the folder passed in disappears as well, and a name without a dot such
// as "a" matches too. The link is removed but its target keeps its file.
TEST(FileHelpers, DeleteEverythingRemovesTheFolderButFollowsNoLink) {
  QTemporaryDir temp;
  const fs::path root = fs::path(temp.path().toStdString());
  const fs::path work = root / "work";
  const fs::path outside = root / "outside";
  WriteFile(work / "a", "1");
  WriteFile(work / "sub" / "b.htm", "1");
  WriteFile(outside / "keep.txt", "1");
  fs::create_directory_symlink(outside, work / "link");
  DeleteFiles(work.string(), "*.*", true);
  EXPECT_FALSE(fs::exists(work));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

// A file matches if its name is the stem itself or the stem followed by a dot, ignoring case.
// T10.htm and T1x therefore stay, and so does the folder T1.FILES with its contents.
TEST(FileHelpers, DeleteFilesWithStemMatchesLiterally) {
  QTemporaryDir temp;
  const fs::path root = temp.path().toStdString();
  for (const char* name : {"T1", "T1.htm", "t1.JPG", "T1.a.b", "T10.htm", "XT1.htm", "T1x", ".hidden", "a.htm"})
    WriteFile(root / name, "1");
  WriteFile(root / "T1.FILES" / "x.jpg", "1");
  WriteFile(root / "表格.htm", "1");
  DeleteFilesWithStem(root.string(), "T1");
  for (const char* gone : {"T1", "T1.htm", "t1.JPG", "T1.a.b"}) EXPECT_FALSE(fs::exists(root / gone)) << gone;
  for (const char* kept : {"T10.htm", "XT1.htm", "T1x", ".hidden", "a.htm", "T1.FILES/x.jpg"})
    EXPECT_TRUE(fs::exists(root / kept)) << kept;
  // Read as a mask, "*" would delete everything here, and an empty stem followed by a dot would
  // match ".hidden".
  DeleteFilesWithStem(root.string(), "*");
  DeleteFilesWithStem(root.string(), "");
  DeleteFilesWithStem(root.string(), "../a");
  EXPECT_TRUE(fs::exists(root / "a.htm"));
  EXPECT_TRUE(fs::exists(root / ".hidden"));
  DeleteFilesWithStem(root.string(), Gbk("表格"));  // a GBK name meets its UTF-8 file
  EXPECT_FALSE(fs::exists(root / "表格.htm"));
}

TEST(FileHelpers, ReadOnlyMapsOntoOwnerWrite) {
  QTemporaryDir temp;
  const fs::path file = fs::path(temp.path().toStdString()) / "f.txt";
  WriteFile(file, "abc");
  // Reads the permissions from disk at each call, so the checks see the current state.
  auto ownerWrite = [&] { return (fs::status(file).permissions() & fs::perms::owner_write) != fs::perms::none; };
  ASSERT_TRUE(ownerWrite());
  // Mode 0 sets the attribute and mode 1 clears it. Read-only is mapped to a missing owner write
  // permission, while the hidden attribute leaves that permission alone.
  EXPECT_TRUE(ChangeFileAttr(file.string(), faReadOnly, 0));
  EXPECT_FALSE(ownerWrite());
  EXPECT_TRUE(ChangeFileAttr(file.string(), faReadOnly, 0));  // nothing to change
  EXPECT_TRUE(ChangeFileAttr(file.string(), faReadOnly, 5));  // other modes change nothing
  EXPECT_FALSE(ownerWrite());
  EXPECT_TRUE(ChangeFileAttr(file.string(), faReadOnly | faArchive, 1));
  EXPECT_TRUE(ownerWrite());
  EXPECT_TRUE(ChangeFileAttr(file.string(), faHidden, 0));
  EXPECT_TRUE(ownerWrite());
  // A missing file also returns true, so the result does not show that the file exists.
  EXPECT_TRUE(ChangeFileAttr(file.string() + ".missing", faReadOnly, 0));
}

TEST(FileHelpers, FileSizeByName) {
  QTemporaryDir temp;
  const fs::path root = temp.path().toStdString();
  WriteFile(root / "a2.dat", "12345");
  WriteFile(root / "a1.dat", "123");
  // With several matches one file's size is returned, not the sum. It is that of a1.dat, although
  // a2.dat was written first.
  EXPECT_EQ(FileSizeByName((root / "a?.dat").string()), 3);
  EXPECT_EQ(FileSizeByName((root / "a2.dat").string()), 5);
  // No match gives 0, the same result as for an empty file.
  EXPECT_EQ(FileSizeByName((root / "*.none").string()), 0);
  EXPECT_EQ(FileSizeByName((root / "missing").string()), 0);
}
