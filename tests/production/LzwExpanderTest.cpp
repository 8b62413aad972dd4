// The LZW expander and the byte inversion of the old editions' storage.
#include "production/oldeditions/OldEditionFixtures.h"

#include "production/LzwExpander.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The width is stated with each code because it depends on the codes before it: a stream starts at
// 9 bits, and code 257 makes the codes after it one bit wider.
struct TCode {
  uint16_t Code;
  int Width;
};

std::vector<uint8_t> Stream(const std::vector<TCode>& codes) {
  oldfix::TCodeStream stream;
  for (const TCode& c : codes) stream.Code(c.Code, c.Width);
  const std::string bytes = stream.Bytes();
  return {bytes.begin(), bytes.end()};
}

// The output starts with an 'x' that no expected text contains, so a match also shows that
// ExpandLzw drops what the vector held before.
std::string Expand(const std::vector<uint8_t>& input, size_t maxOutput = kMaxLzwOutput) {
  std::vector<uint8_t> output{'x'};
  ExpandLzw(input, output, maxOutput);
  return {output.begin(), output.end()};
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

struct TStreamCase {
  const char* name;
  std::vector<TCode> codes;
  const char* expected;
};

// 256 ends a stream, 258 empties the string table, and strings are numbered from 259. In the first
// case, 66 defines 259 = AB and 259 defines 260 = BA. Code 261 is then the one about to be
// defined, so it means the previous string plus its own first letter, ABA: A, B, AB, ABA.
const TStreamCase kStreams[] = {
    {"strings and a code equal to the next", {{65, 9}, {66, 9}, {259, 9}, {261, 9}, {256, 9}}, "ABABABA"},
    {"end first", {{256, 9}, {65, 9}}, ""},
    {"reset in the middle", {{65, 9}, {66, 9}, {258, 9}, {67, 9}, {68, 9}, {259, 9}, {256, 9}}, "ABCDCD"},
    {"widened twice", {{65, 9}, {257, 9}, {66, 10}, {257, 10}, {259, 11}, {256, 11}}, "ABAB"},
    {"code beyond the next", {{65, 9}, {66, 9}, {300, 9}, {67, 9}, {256, 9}}, "AB"},
    {"string code right after a reset", {{65, 9}, {258, 9}, {300, 9}, {66, 9}}, "A"},
    {"no end code", {{65, 9}, {66, 9}, {259, 9}}, "ABAB"},
    {"first string repeats the literal", {{65, 9}, {259, 9}, {256, 9}}, "AAA"},
};

}  // namespace

TEST(ExpandLzw, CodeStreams) {
  for (const auto& c : kStreams) EXPECT_EQ(Expand(Stream(c.codes)), c.expected) << c.name;
}

// The same five codes as the first case above, packed high bit first: 0x20 and the top bit of 0x90
// make 65. The 45 bits are padded with zeros to six bytes.
TEST(ExpandLzw, GoldenBytes) {
  EXPECT_EQ(Expand({0x20, 0x90, 0xA0, 0x70, 0x58, 0x00}), "ABABABA");
  EXPECT_EQ(Expand({}), "");
}

TEST(ExpandLzw, WidthEndsAtSixteenBits) {
  std::vector<TCode> codes{{65, 9}};
  // Seven widening codes, each written at the width then in force, take the stream from 9 to 16
  // bits.
  for (int width = 9; width < 16; ++width) codes.push_back({257, width});
  codes.push_back({66, 16});
  codes.push_back({257, 16});  // a seventeenth bit is refused: the expansion ends here
  codes.push_back({67, 16});
  EXPECT_EQ(Expand(Stream(codes)), "AB");
}

TEST(ExpandLzw, TableThatWouldOverflowEndsTheExpansion) {
  // 40,000 literals at 16 bits without a reset: every one after the first defines a string, and
  // the table holds 35,023 - 259 of them.
  std::vector<TCode> codes{{65, 9}};
  for (int width = 9; width < 16; ++width) codes.push_back({257, width});
  for (int i = 0; i < 40000; ++i) codes.push_back({65, 16});
  const std::string out = Expand(Stream(codes));
  // 34,766 bytes: the first literal defines nothing, 34,764 more fill the table, and one last
  // literal is output before its string finds no room.
  EXPECT_EQ(out.size(), size_t(1 + (35023 - 259) + 1));
  EXPECT_EQ(out.find_first_not_of('A'), std::string::npos);
}

TEST(ExpandLzw, OutputStopsAtItsLimit) {
  const std::string data(5000, 'q');
  EXPECT_EQ(Expand(Bytes(oldfix::EncodeLzw(data)), 1000), std::string(1000, 'q'));
}

TEST(ExpandLzw, EncodedDataComesBack) {
  std::mt19937 random(7);
  // 30,000 codes define at most 29,999 strings, so even noise without repeats fits the table with
  // no reset. The fixed seed gives the same noise on each run.
  std::string noise(30000, '\0');
  for (char& c : noise) c = char(random() % 256);
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "old disc text " + std::to_string(i % 97) + "; ";
  const struct {
    const char* name;
    std::string data;
    int resetEvery;
  } cases[] = {
      {"empty", "", 0},
      {"one byte", "Z", 0},
      {"noise", noise, 0},
      {"text widening to 16 bits", text, 0},
      {"text with resets", text, 500},
      {"long run of one byte", std::string(200000, 'a'), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Expand(Bytes(oldfix::EncodeLzw(c.data, c.resetEvery))), c.data) << c.name;
}

TEST(ExpandLzw, CutStreamsGiveAPrefixOfTheData) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "abcabcabd" + std::to_string(i);
  const std::string stream = oldfix::EncodeLzw(text);
  for (size_t cut = 0; cut < stream.size(); cut += 37) {
    const std::string out = Expand(Bytes(stream.substr(0, cut)));
    // Output longer than the text fails too, since compare stops at the end of the text and then
    // finds the lengths unequal.
    EXPECT_EQ(text.compare(0, out.size(), out), 0) << cut;
  }
}

// The output is replaced, not appended to: empty input leaves it empty. Inverting twice restores
// the data, so one function serves both directions.
TEST(InvertBytes, InvertsEveryByte) {
  std::vector<uint8_t> out{1, 2, 3};
  InvertBytes({}, out);
  EXPECT_TRUE(out.empty());
  InvertBytes(std::vector<uint8_t>{0x00, 0xFF}, out);
  EXPECT_EQ(out, (std::vector<uint8_t>{0xFF, 0x00}));
  const std::vector<uint8_t> text{'a', 0x81, 0x40, 12};
  std::vector<uint8_t> back;
  InvertBytes(text, out);
  InvertBytes(out, back);
  EXPECT_EQ(back, text);
}
