#include "foundation/GbkIniFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/GbkText.h"

using platform::Gbk;

namespace {

TEST(GbkIniFile, ReadsKeysOfTheirOwnSectionIgnoringAsciiCase) {
  TGbkIniFile ini;
  ini.SetText(Gbk("; 注释\r\n[外观]\r\n外观 = skin.qss \r\n[Data]\r\nCount=12abc\r\nFlag=0\r\n"
                  "[数据]\r\n数量=3\r\n"));
  EXPECT_EQ(ini.ReadString(Gbk("外观"), Gbk("外观"), "-"), "skin.qss");
  EXPECT_EQ(ini.ReadString("DATA", "count", "-"), "12abc");
  EXPECT_EQ(ini.ReadInteger("data", "COUNT", -1), 12);
  EXPECT_FALSE(ini.ReadBool("Data", "Flag", true));
  EXPECT_EQ(ini.ReadInteger(Gbk("数据"), Gbk("数量"), 0), 3);
  EXPECT_EQ(ini.ReadInteger(Gbk("数据"), "Count", -1), -1);  // a key of another section
  EXPECT_EQ(ini.ReadSection("data"), (std::vector<std::string>{"Count", "Flag"}));
  EXPECT_FALSE(ini.ValueExists(Gbk("外观"), Gbk("注释")));
}

TEST(GbkIniFile, ComparesDoubleByteCharactersExactly) {
  // "]" (0x5D) and "a" (0x61) as second bytes of double-byte characters: the first must not end
  // the section name, the second must not be folded to "A".
  const std::string bracketChar = "\x81\x5D";
  const std::string letterChar = "\x81\x61";
  TGbkIniFile ini;
  ini.SetText("[" + bracketChar + "x]\n" + letterChar + "=1\n");
  EXPECT_TRUE(ini.SectionExists(bracketChar + "x"));
  EXPECT_TRUE(ini.ValueExists(bracketChar + "X", letterChar));
  EXPECT_FALSE(ini.ValueExists(bracketChar + "x", "\x81\x41"));
}

TEST(GbkIniFile, WritingKeepsEveryOtherLine) {
  TGbkIniFile ini;
  ini.SetText(Gbk("[外观]\r\n;皮肤\r\n外观=a\r\n\r\n[路径]\r\n网页=web\r\n"));
  ini.WriteString(Gbk("外观"), Gbk("外观"), "b");       // replaced in place
  ini.WriteString(Gbk("外观"), Gbk("音量"), "7");       // added after the last line of the section
  ini.WriteBool(Gbk("数据"), Gbk("组名"), true);        // a new section at the end
  ini.DeleteKey(Gbk("路径"), Gbk("网页"));
  EXPECT_EQ(ini.Text(), Gbk("[外观]\r\n;皮肤\r\n外观=b\r\n音量=7\r\n\r\n[路径]\r\n\r\n[数据]\r\n"
                            "组名=1\r\n"));
}

TEST(GbkIniFile, KeepsTheLineBreaksOfItsFile) {
  TGbkIniFile ini;
  ini.SetText("[a]\nx=1");
  ini.WriteInteger("a", "y", -2);
  EXPECT_EQ(ini.Text(), "[a]\nx=1\ny=-2\n");
  TGbkIniFile fresh;
  fresh.WriteString("a", "x", "1");
  EXPECT_EQ(fresh.Text(), "[a]\r\nx=1\r\n");
}

TEST(GbkIniFile, SavesAndLoadsThroughGbkPaths) {
  QTemporaryDir folder;
  const std::string fileName = platform::FromQString(folder.filePath("配置.ini"));
  TGbkIniFile ini;
  EXPECT_FALSE(ini.LoadFromFile(fileName));
  ini.WriteString(Gbk("数据"), Gbk("数量"), "2");
  ASSERT_TRUE(ini.SaveToFile(fileName));
  TGbkIniFile again;
  ASSERT_TRUE(again.LoadFromFile(fileName));
  EXPECT_EQ(again.Text(), ini.Text());
}

}  // namespace
