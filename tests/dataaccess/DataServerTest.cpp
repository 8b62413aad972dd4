// The format-independent parts of the data-group reader: keys, dates, tag mapping, deleted items
// and file mapping. A 2005 reader that opened nothing stands in for any reader.
#include "dataaccess/Data2005.h"
#include "dataaccess/DataServer.h"
#include "dataaccess/MarkupText.h"
#include "foundation/StructureTrees.h"
#include "platform/GbkText.h"

#include "support/GroupFixtures.h"

#include <gtest/gtest.h>

using platform::Gbk;

namespace {

constexpr int32_t Letter(char c) { return (c - 'A' + 1) << 24; }
constexpr int32_t kZ = 1 << 30;

int32_t ServerDate(int year, int month, int day) { return year | (month << 16) | (day << 24); }

}  // namespace

TEST(DataServer, NumberKeysHaveTheGroupsWidth) {
  TData2005 reader;
  reader.NumberKeyWidth = 3;
  struct Case { int32_t value; const char* key; };
  const Case cases[] = {
      {7, "007"}, {Letter('B') | 7, "B07"}, {kZ | 7, "Z07"}, {1234, "1234"},
      {Letter('B') | kZ | 7, "ZB7"}, {0, "000"}, {Letter('Y') | 123, "Y123"},
  };
  for (const auto& c : cases) EXPECT_EQ(reader.NumberToKey(c.value), c.key) << c.value;
}

TEST(DataServer, DateKeysAndTexts) {
  TData2005 reader;
  EXPECT_EQ(reader.DateToKey(ServerDate(2004, 3, 5)), "20040305");
  EXPECT_EQ(reader.DateToKey(ServerDate(2004, 3, 0)), "200403");  // no day
  EXPECT_EQ(reader.FormatDate(ServerDate(2004, 3, 5)), Gbk("2004年 3月 5日"));
  EXPECT_EQ(reader.FormatDate(ServerDate(0, 3, 0)), Gbk(" 3月"));
  reader.DayFormat.clear();  // the group's dates stop at the month
  EXPECT_EQ(reader.DateToKey(ServerDate(2004, 3, 5)), "200403");
  EXPECT_EQ(reader.FormatDate(ServerDate(2004, 3, 5)), Gbk("2004年 3月"));
  const TDateValueId value = reader.MakeDateValue(ServerDate(2004, 3, 5), Letter('A') | 17);
  EXPECT_EQ(value, (2004 << 10) | (3 << 5) | Letter('A'));
  reader.PrefixMarks[0] = Gbk("增");
  EXPECT_EQ(reader.FormatDateValue(value), Gbk("增2004年 3月"));
}

TEST(DataServer, KeyYearsAndMonthsByWidth) {
  TData2005 reader;
  struct Case { int width; const char* key; int position; int year; };
  const Case years[] = {
      {2, "44", 1, 2044}, {2, "45", 1, 1945}, {2, "00", 1, 2000}, {1, "7", 1, 1997},
      {1, "C", 1, 2002}, {1, "b", 1, 2027}, {1, "#", 1, 0}, {4, "x2005", 2, 2005}, {3, "200", 1, 0},
      {2, "4", 1, 0},
  };
  for (const auto& c : years) {
    reader.YearKeyWidth = uint8_t(c.width);
    int position = c.position;
    EXPECT_EQ(reader.ReadKeyYear(c.key, position), c.year) << c.key;
    EXPECT_EQ(position, c.position + c.width) << c.key;
  }
  reader.MonthKeyWidth = 1;
  int position = 2;
  EXPECT_EQ(reader.ReadKeyMonth("A5", position), 5);  // the character at the position itself
  EXPECT_EQ(position, 3);
  position = 1;
  EXPECT_EQ(reader.ReadKeyMonth("c", position), 12);
  reader.MonthKeyWidth = 2;
  position = 5;
  EXPECT_EQ(reader.ReadKeyMonth("200411", position), 11);
}

TEST(DataServer, PrefixLettersFollowTheGroupsMarks) {
  TData2005 reader;
  reader.PrefixMarks[2] = Gbk("增");  // the group's C
  TPrefixMarkList catalogue;
  catalogue[0] = Gbk("增");          // the catalogue's A
  catalogue[1] = Gbk("特");
  EXPECT_EQ(reader.MapPrefixLetter(Letter('A') | 5, catalogue), Letter('C') | 5);
  EXPECT_EQ(reader.MapPrefixLetter(Letter('B') | 5, catalogue), Letter('B') | 5);  // no such mark
  EXPECT_EQ(reader.MapPrefixLetter(5, catalogue), 5);
}

TEST(DataServer, GroupTagsMapOntoTheFixedCodes) {
  TData2005 reader;
  reader.TagCodes[66] = 0x05;  // bold
  reader.TagCodes[67] = 0x05;  // a second row with the same byte: the lower row wins
  reader.TagCodes[74] = 0x02;  // left-upper note on the byte that is bold elsewhere
  EXPECT_EQ(reader.MapGroupTags("a\x05" "b\x02" "c\x07"), "a\x02" "b\x15" "c\x07");
  // Rows without a byte hold 0, which must not claim the 0 bytes of a text.
  EXPECT_EQ(reader.MapGroupTags(std::string("x\0y", 3)), std::string("x\0y", 3));
}

TEST(DataServer, DeletedItemsStaySortedAndUnique) {
  TData2005 reader;
  reader.DeleteItems(asTable, {5, 1, 5, 3});
  EXPECT_EQ(reader.Modified, 1);
  auto numbers = [&] {
    TIntegerList list;
    for (const auto& d : reader.DeletedItems[asTable]) {
      list.push_back(d.ItemNumber);
      EXPECT_EQ(d.Flag, -1);
    }
    return list;
  };
  EXPECT_EQ(numbers(), (TIntegerList{1, 3, 5}));
  reader.Modified = 0;
  reader.RestoreItems(asTable, {9});
  EXPECT_EQ(reader.Modified, 0);
  reader.RestoreItems(asTable, {3, 1});
  EXPECT_EQ(numbers(), TIntegerList{5});
  EXPECT_EQ(reader.Modified, 1);
}

TEST(DataServer, GroupNumberFormats) {
  struct Case { const char* format; bool accepted; };
  const Case cases[] = {
      {"%4d", true}, {"%2d\xD4\xC2", true}, {"%d%%", true}, {"%-02.2d", true}, {"", false},
      {"%s", false}, {"%n", false}, {"%4d%4d", false}, {"%999d", false}, {"%", false}, {"abc", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsGroupNumberFormat(c.format), c.accepted) << c.format;
}

// A code found in stored text names the tag row of its class: record fields, block structure,
// inline marks.
TEST(DataServer, FindTagByCode) {
  struct Case { int tagClass; uint8_t code; int row; };
  const Case cases[] = {
      {0, 0, 0},     {0, 1, 5},     {0, 2, 6},     {0, 3, 7},     // date, lead title, title, subtitle
      {1, 4, 32},    {1, 5, 33},    {1, 6, 34},    {1, 0, 35},    // prologue, body, epilogue, paragraph
      {2, 0x01, 65}, {2, 0x02, 66}, {2, 0x04, 67}, {2, 0x10, 68}, // glyph, bold, button, boundary
      {2, 0x03, 69}, {2, 0x11, 70}, {2, 0x14, 73}, {2, 0x15, 74}, // link, fraction, box, first note
      {2, 0x1A, 79}, {2, 0x1B, 80},                               // last note, small text
      {2, 0x77, 81},  // no such mark: the row after the class
  };
  for (const Case& c : cases) EXPECT_EQ(FindTagByCode(c.tagClass, c.code), c.row) << c.tagClass << "/" << int(c.code);
}

TEST(DataServer, AddParagraphSection) {
  TParagraphSections list;
  AddParagraphSection("", list);
  EXPECT_TRUE(list.empty());
  AddParagraphSection("\x11\x10" "1\x10" "123\x10", list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FLOAT_EQ(list[0].Width, 4.0f);
  EXPECT_FLOAT_EQ(list[0].Height, 2.0f);
}

TEST(FileMapping, ViewsStartOnTheGranularity) {
  fixtures::TScratchFolder folder;
  const int64_t page = MappingGranularity();
  std::string bytes(static_cast<size_t>(3 * page), '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
  folder.Write("MAP.DIC", bytes);
  TFileMapping mapping;
  mapping.FileName = folder.Path() + "MAP.DIC";
  ASSERT_TRUE(MapFileView(mapping, page, 16));
  EXPECT_EQ(mapping.ViewOffset, 0);
  EXPECT_EQ(mapping.View[mapping.ViewOffset], char(page * 7));
  ASSERT_TRUE(MapFileView(mapping, page + 5, 16));
  EXPECT_EQ(mapping.ViewOffset, 5);
  EXPECT_EQ(mapping.View[mapping.ViewOffset + 3], char((page + 8) * 7));
  ASSERT_TRUE(MapFileView(mapping, 10, 0));  // to the end of the file
  EXPECT_EQ(mapping.ViewLength, 3 * page);
  // A region past the end would fault when touched: refused, and the mapping is closed.
  EXPECT_FALSE(MapFileView(mapping, 3 * page - 4, 8));
  EXPECT_EQ(mapping.View, nullptr);
  EXPECT_EQ(mapping.Handle, -1);
  mapping.FileName = folder.Path() + "NONE.DIC";
  EXPECT_FALSE(MapFileView(mapping, 0, 0));
}

TEST(DataServer, FirstAndLastDatesSkipAPrefixRoot) {
  // 增 > (2004年 > 12月 > 30日, 31日), (2005年 > 01月 > 02日)
  auto node = [](const std::string& caption, TIndexTreeNode* parent, TIndexTreeNode* previous) {
    TIndexTreeNode* made = NewTreeNode(false);
    made->Caption = caption;
    made->Parent = parent;
    if (previous) {
      previous->Next = made;
      made->Prev = previous;
    } else if (parent) {
      parent->FirstChild = made;
    }
    return made;
  };
  TIndexTreeNode* prefix = node(Gbk("增"), nullptr, nullptr);
  TIndexTreeNode* y2004 = node(Gbk("2004年"), prefix, nullptr);
  TIndexTreeNode* december = node(Gbk("12月"), y2004, nullptr);
  node(Gbk("31日"), december, node(Gbk("30日"), december, nullptr));
  TIndexTreeNode* y2005 = node(Gbk("2005年"), prefix, y2004);
  node(Gbk("02日"), node(Gbk("01月"), y2005, nullptr), nullptr);
  TData2005 reader;
  reader.PrefixMarks[0] = Gbk("增");
  reader.SetIndexTree(3, prefix);
  EXPECT_EQ(reader.GetFirstDate(), Gbk("增2004年12月30日"));
  EXPECT_EQ(reader.GetLastDate(), Gbk("增2005年01月02日"));  // under the prefix, its last year
  reader.DayFormat.clear();
  EXPECT_EQ(reader.GetLastDate(), Gbk("增2005年01月"));
}
