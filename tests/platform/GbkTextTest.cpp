#include "platform/GbkText.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform;

TEST(GbkText, LiteralBecomesGbkBytes) {
  EXPECT_EQ(Gbk("中文"), std::string("\xD6\xD0\xCE\xC4"));
  EXPECT_EQ(Gbk("A1 "), "A1 ");
  EXPECT_EQ(Gbk("〖"), std::string("\xA1\xBC"));
}

TEST(GbkText, LiteralWithoutGbkFormThrows) {
  EXPECT_THROW(Gbk("\xF0\x9F\x98\x80"), std::invalid_argument);  // an emoji
}

TEST(GbkText, StrictDecodeReportsInvalidBytes) {
  struct Case { std::string gbk; bool valid; };
  const Case cases[] = {
      {"\xD6\xD0\xCE\xC4", true},
      {"", true},
      {"abc", true},
      {"\xD6", false},          // a lead byte cut at the end
      {"\xFF\xFF", false},      // not a GBK sequence
      {"a\xD6\x7F", false},     // 0x7F is no trail byte
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeGbk(c.gbk).has_value(), c.valid) << c.gbk;
}

TEST(GbkText, DisplayConversionMarksDamageButKeepsTheRest) {
  bool ok = true;
  QString shown = ToQString(std::string("\xD6\xD0\xFF" "A"), &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(shown, QString::fromUtf8("中\xEF\xBF\xBD" "A"));
  EXPECT_EQ(ToQString(Gbk("文章"), &ok), QString::fromUtf8("文章"));
  EXPECT_TRUE(ok);
}

TEST(GbkText, RoundTripThroughQString) {
  std::string gbk = Gbk("泓卷阅藏，第１２期");
  EXPECT_EQ(FromQString(ToQString(gbk)), gbk);
  bool ok = true;
  EXPECT_EQ(FromQString(QString::fromUtf8("a\xF0\x9F\x98\x80" "b"), &ok), "a?b");
  EXPECT_FALSE(ok);
  EXPECT_FALSE(EncodeGbk(QString::fromUtf8("\xF0\x9F\x98\x80")).has_value());
}

TEST(GbkText, PathTrailByteBackslashIsNotASeparator) {
  // 0x5C is a trail byte of some GBK characters (such as 0x965C); only a real "\" separates.
  std::string path = std::string("a\\") + "\x96\x5C" + "\\b.txt";
  std::string local = GbkPathToLocal(path);
  EXPECT_EQ(local, "a/" + *GbkToUtf8("\x96\x5C") + "/b.txt");
}
