/*
 * Loads items of the fixture's data group through LoadShownItem and checks which content list,
 * section kind and style each kind of item ends up with. A second suite, which needs no group,
 * gives PageAreaZones hand-made areas and zones and compares the whole resulting list, so the
 * order of the zones counts too.
 */
#include "render/ItemContent.h"

#include "ItemGroupFixture.h"
#include "render/DrawText.h"

#include <gtest/gtest.h>

namespace {

class ShownItems : public testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no item is loaded unless the
  // group is current.
  void SetUp() override { ASSERT_TRUE(reader_.Current); }
  item_group::TCurrentItemGroup reader_;
};

TFocus Zone(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t number, uint8_t kind) {
  TFocus zone;
  zone.Left = left;
  zone.Top = top;
  zone.Right = right;
  zone.Bottom = bottom;
  zone.Number = number;
  zone.Kind = kind;
  return zone;
}

}  // namespace

// A picture, a table or a page image is shown as one centred section of the body.
TEST_F(ShownItems, PicturesTablesAndPagesAreOneSectionOfTheBody) {
  struct Case {
    TArticleState kind;
    TSectionKind section;
    uint8_t style;
  };
  const Case cases[] = {{asPicture, skPicture, 1}, {asTable, skLineTable, 1}, {asFormat, skPicture, 7}};
  for (const auto& c : cases) {
    TShownItem item;
    ASSERT_TRUE(LoadShownItem(c.kind, 0, nullptr, item)) << int(c.kind);
    EXPECT_TRUE(item.Content[0].empty() && item.Content[2].empty()) << int(c.kind);
    ASSERT_EQ(item.Content[1].size(), 1u) << int(c.kind);
    EXPECT_EQ(item.Content[1][0].Kind, c.section) << int(c.kind);
    EXPECT_EQ(item.Content[1][0].Style, c.style) << int(c.kind);
  }
  TShownItem picture;
  ASSERT_TRUE(LoadShownItem(asPicture, item_group::kPicture, nullptr, picture));
  const auto* section = picture.Content[1][0].Record<TPictureSection>();
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(QSize(section->StoredWidth, section->StoredHeight), QSize(4, 3));
  EXPECT_FALSE(section->Caption.empty()) << "the picture's caption follows it";
  TShownItem page;
  ASSERT_TRUE(LoadShownItem(asFormat, 0, nullptr, page));
  EXPECT_EQ(page.Page.Areas.size(), 2u);
}

TEST_F(ShownItems, AnArticleShowsItsOwnContentAndAMissingItemNothing) {
  // The same item is loaded twice, so the second load, which fails, has to clear the content and
  // title that article 0 left in it.
  TShownItem item;
  ASSERT_TRUE(LoadShownItem(asArticle, 0, nullptr, item));
  EXPECT_FALSE(item.Content[1].empty());
  EXPECT_FALSE(item.Summary[12].empty()) << "its title";
  EXPECT_FALSE(LoadShownItem(asArticle, 99, nullptr, item));
  EXPECT_TRUE(item.Content[1].empty());
  EXPECT_TRUE(item.Summary[12].empty());
}

// The page picture's zone turns into the article areas, scaled from page units to its pixels.
TEST(PageAreas, ThePictureZoneBecomesTheArticleAreas) {
  TFormatIndex page;
  page.PdfWidth = 600;
  page.Areas = {{0, 0, 300, 150, 7}, {300, 150, 599, 899, 8}};
  // The picture's zone is 300 pixels wide (100 to 399, both counted) for 600 page units, a scale
  // of one half. The first area's corner 300, 150 becomes 150, 75, and adding the zone's own
  // corner gives 250, 125.
  TFocusList zones = {Zone(100, 50, 399, 499, 0, 1), Zone(0, 600, 20, 620, 3, 2)};
  PageAreaZones(page, zones);
  const TFocusList expected = {Zone(100, 50, 250, 125, 7, 3), Zone(250, 125, 399, 499, 8, 3),
                               Zone(0, 600, 20, 620, 3, 2)};
  EXPECT_EQ(zones, expected);

  struct Case {
    const char* name;
    int32_t pdfWidth;
    TArticleRectList areas;
    TFocusList zones;
    TFocusList after;
  };
  // In the last case a zone 1000 pixels wide shows a page one unit wide, a scale of 1000. The
  // right edge would come to 2000000000000, beyond 32 bits, and is capped.
  const Case cases[] = {
      {"no areas: the picture's zone goes", 600, {}, {Zone(0, 0, 9, 9, 0, 1)}, {}},
      {"no page width: likewise", 0, {{0, 0, 1, 1, 1}}, {Zone(0, 0, 9, 9, 0, 1)}, {}},
      {"no picture zone: nothing changes", 600, {{0, 0, 1, 1, 1}}, {Zone(0, 0, 9, 9, 0, 2)}, {Zone(0, 0, 9, 9, 0, 2)}},
      {"damaged areas stay in range",
       1,
       {{0, 0, 2000000000, 1, 1}},
       {Zone(0, 0, 999, 9, 0, 1)},
       {Zone(0, 0, kLargestLayoutLength, 1000, 1, 3)}},
  };
  for (const auto& c : cases) {
    TFormatIndex other;
    other.PdfWidth = c.pdfWidth;
    other.Areas = c.areas;
    TFocusList list = c.zones;
    PageAreaZones(other, list);
    EXPECT_EQ(list, c.after) << c.name;
  }
}
