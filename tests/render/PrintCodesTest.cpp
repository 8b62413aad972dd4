// Header and footer codes in their two stages.

#include "render/PrintCodes.h"

#include "ItemGroupFixture.h"
#include "foundation/StructureSettings.h"
#include "foundation/ToolsDates.h"
#include "platform/GbkText.h"

#include <gtest/gtest.h>

namespace {

using platform::Gbk;

TParagraphSection Value(const std::string& text) {
  TParagraphSection value;
  value.Text = text;
  return value;
}

// Both stages on page 2, as a footer on the second page prints.
std::string Printed(const std::string& text, const TGaiYaoSections* values, const TDateType& date,
                    const TTimeType& time) {
  // The item stage must run first: it doubles the "&" inside inserted values and the page stage
  // undoes that. For "&I16" the text goes from "A&&B" to "A&B".
  return ExpandPageCodes(ExpandItemCodes(text, values), 2, date, time);
}

}  // namespace

TEST(PrintCodes, ExpandBothStages) {
  TGaiYaoSections values;
  // Rows count from 1 and the array from 0, so &I13 reads values[12]. Two sections in a row are
  // printed one after the other with nothing between them.
  values[12] = {Value(Gbk("标题甲")), Value(Gbk("标题乙"))};  // row 13
  values[15] = {Value("A&B")};                                // row 16
  values[36] = {Value(Gbk("末项"))};                           // row 37
  TDateType date;
  date.SetDate(2024, 3, 9);
  TTimeType time;
  time.SetTime(8, 5, 7, 0);
  struct Case {
    const char* text;
    std::string printed;
  };
  // Numbers out of range, such as &I38, &D23 or &T9, print nothing, and the bars show that the
  // text after them survives. An unknown code loses its "&" and the whole next character, also
  // when that takes two bytes in GBK. A lone "&" at the end is dropped.
  const Case cases[] = {
      {"第&P页", Gbk("第2页")},
      {"&p/&P", "2/2"},
      {"&&", "&"},
      {"a&&P", "a&P"},
      {"&I16", "A&B"},
      {"&i13", Gbk("标题甲标题乙")},
      {"&I37", Gbk("末项")},
      {"&I0|&I38|&I", "||"},
      {"&I１３", Gbk("标题甲标题乙")},
      {"&I:13", Gbk("标题甲标题乙")},
      {"&D0", date.FormatText(0)},
      {"&d22", date.FormatText(22)},
      {"&D23|", "|"},
      {"&T0", time.FormatText(0)},
      {"&T8", time.FormatText(8)},
      {"&T9|", "|"},
      {"x&Xy", "xy"},
      {"x&中y", "xy"},
      {"end&", "end"},
      {"&U", ProductTitle},
      {"&j", PrintTitleText},
  };
  for (const Case& c : cases) EXPECT_EQ(Printed(Gbk(c.text), &values, date, time), c.printed) << c.text;
}

TEST(PrintCodes, ItemStageKeepsPageCodesForTheirPages) {
  // Without values the item stage must hand page, date, time, doubled and unknown codes on
  // unchanged.
  EXPECT_EQ(ExpandItemCodes(Gbk("&P&&&D1&t2&中&Q"), nullptr), Gbk("&P&&&D1&t2&中&Q"));
  // A value's "&" is doubled so that the page stage prints it once and never reads it as a code.
  TGaiYaoSections values;
  values[0] = {Value("&P")};
  EXPECT_EQ(ExpandItemCodes("&I1", &values), "&&P");
  EXPECT_EQ(ExpandPageCodes("&&P", 7, TDateType(), TTimeType()), "&P");
}

TEST(PrintCodes, GroupNameOfTheCurrentGroup) {
  item_group::TCurrentItemGroup group;
  ASSERT_TRUE(group.Current);
  InstalledGroups.Items[0].Name = Gbk("晚报");
  EXPECT_EQ(ExpandItemCodes("[&G]", nullptr), Gbk("[晚报]"));
  // This placeholder name counts as no name, so the code prints as nothing.
  InstalledGroups.Items[0].Name = Gbk("<未命名>");
  EXPECT_EQ(ExpandItemCodes("[&g]", nullptr), "[]");
}
