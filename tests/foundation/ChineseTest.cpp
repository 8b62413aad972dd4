/*
 * Checks three layers that build on each other: letter keys made from GBK text, script conversion
 * driven by an ordered list of word pairs, and the pair list shipped as a program resource.
 * Literals are written in UTF-8 and passed through Gbk, because the tested functions count and
 * compare GBK bytes. The conversion tests build small lists by hand to pin down the matching
 * rules; the last test decodes the real list and runs the same conversion over it. WordPairs and
 * CurrentScript are globals, so the test that assigns them runs under a fixture holding a guard.
 */
#include "foundation/Chinese.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QFile>

#include <cstring>

#include "platform/GbkText.h"
#include "support/GlobalsGuard.h"

using platform::Gbk;

namespace {

// Length counts GBK bytes, not characters: "头发" gives 4. It is taken from the simplified word
// alone, so both words passed here must have equal byte lengths; a pair that breaks this is
// refused by TChineseList::Add with invalid_argument.
TChineseInfo Pair(const char* simplified, const char* traditional) {
  TChineseInfo pair;
  pair.Simplified = Gbk(simplified);
  pair.Traditional = Gbk(traditional);
  pair.Length = static_cast<uint8_t>(pair.Simplified.size());
  return pair;
}

// The order of the arguments becomes the search order of the list, which several cases depend on.
TChineseList ListOf(std::initializer_list<TChineseInfo> pairs) {
  TChineseList list;
  list.Assign(pairs);
  return list;
}

// The guard member is constructed before the test body and destroyed after it, so its lifetime
// encloses each assignment to the globals.
class ChineseGlobals : public testing::Test {
protected:
  TGlobalsGuard globals_;
};

}  // namespace

TEST(PinyinInitials, Cases) {
  struct Case { std::string text; const char* key; };
  // Numbers of ten and more continue as letters: ten gives "a", twelve "c" and twenty "k", which
  // is how the fourth case becomes "akac1". In "3D打印" the leading 3 waits until D, 打 and 印 have
  // given "ddy", and is then appended.
  const Case cases[] = {
      {Gbk("2004年"), "n2004"},        // leading digits move behind the letters after them
      {Gbk("ＡＢ１"), "ab1"},          // full-width letters and digits
      {Gbk("①②"), "12"},              // circled numbers
      {Gbk("⑩⒛㈩Ⅻⅰ"), "akac1"},       // ten and more as "a" upward
      {Gbk("中华人民共和国"), "zhrmghg"},
      {Gbk("啊澳"), "aa"},             // first and last first-level "a" (1601, 1636)
      {Gbk("芭"), "b"},                // 1637
      {Gbk("祸击"), "hj"},             // 2786 is the last "h" (and "i"); 2787 "j"
      {Gbk("骏喀座"), "jkz"},          // 3105, 3106, 5589
      {Gbk("亍丌兀丐廿卅丕亘丞鬲孬噩"), "cjwgnspgcgne"},  // row 56 begins so
      {Gbk("鳌鳍鳎鳏鳐鳓鳔鳕鳗鳘鳙鳜"), "aqtgylbxmmyg"},  // and row 87
      {Gbk("鑫犟"), "xj"},
      {"Hello, World 3", "helloworld3"},
      {Gbk("3D打印"), "ddy3"},
      {Gbk("第１２期"), "d12q"},      // digits not at the start stay where they are
      {Gbk("，。《》"), ""},           // punctuation gives nothing
      {std::string("\xB0\x40"), "z"},  // a second byte not above 0xA0
      {Gbk("犇"), ""},                 // a GBK character outside GB2312 gives nothing
      {std::string("\x81\x41"), ""},   // and its second byte gives no letter
      {std::string("a\xB0"), "a"},     // a lead byte at the very end
      {"", ""},
  };
  // Some inputs, such as a lone lead byte, are not valid GBK, so the failure message needs a
  // fallback when the decoding yields nothing.
  for (const auto& c : cases)
    EXPECT_EQ(PinyinInitials(c.text), c.key) << platform::GbkToUtf8(c.text).value_or("(bytes)");
}

TEST(PinyinInitials, EverySecondLevelCharacterHasOneLetter) {
  // Rows 56 to 87 with 94 columns each are the 3008 second-level characters of GB2312.
  for (int row = 56; row <= 87; ++row) {
    for (int column = 1; column <= 94; ++column) {
      // GB2312 positions become bytes by adding 0xA0 to each half: row 56, column 1 is 0xD8 0xA1.
      std::string character{static_cast<char>(row + 0xA0), static_cast<char>(column + 0xA0)};
      std::string key = PinyinInitials(character);
      ASSERT_EQ(key.size(), 1u) << row << "/" << column;
      // No pinyin syllable begins with i, u or v, so one of these would mean a wrong table entry
      // even though it is a letter.
      EXPECT_TRUE(key[0] >= 'a' && key[0] <= 'z' && key != "i" && key != "u" && key != "v")
          << row << "/" << column << ": " << key;
    }
  }
}

TEST(WordPairConversion, Cases) {
  struct Case {
    const char* what;
    TChineseList list;
    TChineseScript from;
    std::string text;
    std::string expected;
  };
  // At each position the pairs are tried in list order and the first match wins, whatever its
  // length. With 头 listed before 头发, the text "头发" is consumed as 头 and then 发, giving 頭發. After a
  // miss, an ASCII byte advances the scan by one and a high byte by two: a stray 0xB0 before 发
  // takes the first byte of 发 with it, so the pair is not found.
  const Case cases[] = {
      {"a shorter word first shadows the longer",
       ListOf({Pair("头", "頭"), Pair("发", "發"), Pair("头发", "頭髮")}), csSimplified, Gbk("头发"),
       Gbk("頭發")},
      {"the longer word first wins",
       ListOf({Pair("头发", "頭髮"), Pair("头", "頭"), Pair("发", "發")}), csSimplified, Gbk("头发长"),
       Gbk("頭髮长")},
      {"traditional to simplified",
       ListOf({Pair("头发", "頭髮"), Pair("头", "頭"), Pair("发", "發")}), csTraditional,
       Gbk("頭髮與發展"), Gbk("头发與发展")},
      {"ASCII is stepped over byte by byte", ListOf({Pair("发", "發")}), csSimplified,
       Gbk("a发b发 c"), Gbk("a發b發 c")},
      {"a single trailing lead byte", ListOf({Pair("头", "頭"), Pair("发", "發")}), csSimplified,
       Gbk("头") + "\xB7", Gbk("頭") + "\xB7"},
      {"a one-byte word at the last byte is not tried",
       ListOf({TChineseInfo{1, "\xB7", "\xB8"}}), csSimplified, "a\xB7", "a\xB7"},
      {"a one-byte word before the last byte", ListOf({TChineseInfo{1, "\xB7", "\xB8"}}),
       csSimplified, "\xB7" "a", "\xB8" "a"},
      {"no match steps two bytes", ListOf({Pair("发", "發")}), csSimplified,
       std::string("\xB0") + Gbk("发"), std::string("\xB0") + Gbk("发")},
      {"an empty pair never matches", ListOf({TChineseInfo{}, Pair("发", "發")}), csSimplified,
       Gbk("发"), Gbk("發")},
      {"empty list", TChineseList{}, csSimplified, Gbk("头发"), Gbk("头发")},
  };
  for (const auto& c : cases) {
    // The "from" script names the input, so it picks the function and also which word of each pair
    // is searched for.
    std::string out = c.from == csSimplified ? SimplifiedToTraditional(c.text, c.list)
                                             : TraditionalToSimplified(c.text, c.list);
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

TEST(TChineseList, EditsKeepListOrderForMatching) {
  // Each edit changes which pair is met first. Inserting 头发 at 0 puts it ahead of 头, and deleting
  // it brings back character-by-character conversion. After Replace, 头 and 发 together give 頭髮
  // without a two-character pair.
  TChineseList list = ListOf({Pair("头", "頭"), Pair("发", "發")});
  list.Insert(0, Pair("头发", "頭髮"));
  EXPECT_EQ(SimplifiedToTraditional(Gbk("头发"), list), Gbk("頭髮"));
  list.Delete(0);
  EXPECT_EQ(SimplifiedToTraditional(Gbk("头发"), list), Gbk("頭發"));
  list.Replace(1, Pair("发", "髮"));
  EXPECT_EQ(SimplifiedToTraditional(Gbk("头发"), list), Gbk("頭髮"));
  // Added at the end, this pair has index 2 and is shadowed by 头 at index 0, so FindAt at offset 0
  // still returns 0.
  list.Add(Pair("头发", "頭發"));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.FindAt(Gbk("头发"), 0, csSimplified), 0);
  // The second argument is a byte offset and the result a list index: offset 2 is where 发 starts,
  // and its pair is number 1. The same bytes match no traditional word, hence -1 in the next
  // check.
  EXPECT_EQ(list.FindAt(Gbk("头发"), 2, csSimplified), 1);
  EXPECT_EQ(list.FindAt(Gbk("头发"), 2, csTraditional), -1);
  // The declared length is 2 but the traditional word has 4 bytes. Conversion replaces a word by
  // one of equal byte length, so the pair is rejected.
  EXPECT_THROW(list.Add(TChineseInfo{2, Gbk("头"), Gbk("頭髮")}), std::invalid_argument);
  list.Clear();
  EXPECT_EQ(SimplifiedToTraditional(Gbk("头发"), list), Gbk("头发"));
}

// The script argument describes the text, and CurrentScript is the target. When they agree the
// text comes back unchanged, even if WordPairs could convert it; otherwise the pair list is
// applied in the needed direction.
TEST_F(ChineseGlobals, ConvertTextFollowsCurrentScript) {
  WordPairs.Assign({Pair("发", "發")});
  CurrentScript = csSimplified;
  EXPECT_EQ(ConvertText(Gbk("发"), csSimplified), Gbk("发"));
  EXPECT_EQ(ConvertText(Gbk("發"), csTraditional), Gbk("发"));
  CurrentScript = csTraditional;
  EXPECT_EQ(ConvertText(Gbk("发"), csSimplified), Gbk("發"));
  EXPECT_EQ(ConvertText(Gbk("發"), csTraditional), Gbk("發"));
}

// The word-pair list carried in the program: a file header, then one zlib content block holding
// i32 count and per pair u8 length, simplified word, traditional word.
TEST(BuiltInWordPairs, ResourceHoldsAWellFormedLongestFirstList) {
  QFile file(QStringLiteral(":/res/CHN/CHINESE"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QByteArray bytes = file.readAll();
  // The header takes 16 bytes and the block size 4, so the payload starts at offset 20.
  ASSERT_GT(bytes.size(), 20);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
  auto u16 = [&](int at) { return data[at] | data[at + 1] << 8; };
  // The bytes are widened to uint32_t before shifting because a top byte of 0x80 or more, shifted
  // by 24 as a signed int, would not fit. The final cast turns FF FF FF FF into -1.
  auto i32 = [&](const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
  };
  EXPECT_EQ(u16(0), 2005);
  EXPECT_EQ(u16(2), 13);
  EXPECT_EQ(i32(data + 4), 200501);
  EXPECT_EQ(i32(data + 8), 1);
  EXPECT_EQ(i32(data + 12), -1);
  int32_t size = i32(data + 16);
  // The size is positive, which marks a compressed block, and must cover exactly the rest of the
  // resource.
  ASSERT_EQ(size, bytes.size() - 20);

  // uncompress needs the room in advance and reports an error, not Z_OK, if 4 MiB is too small.
  std::vector<unsigned char> payload(4u << 20);
  uLongf payloadSize = payload.size();
  ASSERT_EQ(uncompress(payload.data(), &payloadSize, data + 20, static_cast<uLong>(size)), Z_OK);
  ASSERT_GE(payloadSize, 4u);
  int32_t count = i32(payload.data());
  EXPECT_GT(count, 10000);

  std::vector<TChineseInfo> pairs;
  size_t at = 4;
  // The largest value a length byte can hold, so the first pair passes the order check whatever
  // its length.
  int previousLength = 255;
  for (int32_t i = 0; i < count; ++i) {
    ASSERT_LT(at, payloadSize);
    uint8_t length = payload[at++];
    // Both words share one length byte, so a pair of length 4 takes 1 + 2 * 4 = 9 bytes. The check
    // comes before the words are read, keeping a bad length from running past the payload.
    ASSERT_LE(at + 2u * length, payloadSize);
    TChineseInfo pair;
    pair.Length = length;
    pair.Simplified.assign(reinterpret_cast<const char*>(payload.data() + at), length);
    pair.Traditional.assign(reinterpret_cast<const char*>(payload.data() + at + length), length);
    at += 2u * length;
    // Words consist of double-byte characters, so an odd length would cut one in half.
    ASSERT_TRUE(length >= 2 && length % 2 == 0) << i;
    // Since the first match wins, a longer word placed after its own beginning would never be
    // reached.
    ASSERT_LE(length, previousLength) << "longer words come first, pair " << i;
    previousLength = length;
    ASSERT_TRUE(platform::DecodeGbk(pair.Simplified).has_value()) << i;
    ASSERT_TRUE(platform::DecodeGbk(pair.Traditional).has_value()) << i;
    pairs.push_back(std::move(pair));
  }
  // No bytes may be left over after the last counted pair.
  EXPECT_EQ(at, payloadSize);

  TChineseList list;
  list.Assign(std::move(pairs));
  struct Case { const char* simplified; const char* traditional; };
  // The third sentence needs whole-word matching: 面 becomes 麪 in 面条 but stays 面 in 里面, which a
  // single-character pair could not tell apart.
  const Case both[] = {
      {"我们的头发很长，干杯！发展中华人民共和国", "我們的頭髮很長，乾杯！發展中華人民共和國"},
      {"计算机软件", "計算機軟件"},
      {"面条和里面", "麪條和裏面"},
  };
  for (const auto& c : both) {
    EXPECT_EQ(SimplifiedToTraditional(Gbk(c.simplified), list), Gbk(c.traditional)) << c.simplified;
    EXPECT_EQ(TraditionalToSimplified(Gbk(c.traditional), list), Gbk(c.simplified)) << c.traditional;
  }
  EXPECT_EQ(TraditionalToSimplified(Gbk("計畫"), list), Gbk("计划"));
}
