// The catalogue's questions: sort keys of numbers and dates, item counts within a selection, the
// values and tree levels that have items, value trees and the availability of summary items.
#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/IndexFields.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include "CatalogueDump.h"
#include "support/DataGlobalsGuard.h"

#include <gtest/gtest.h>

using platform::Gbk;
using namespace catalogue_test;

namespace {

// The questions under test read global catalogue state, so the fixture resets it before and after
// each test: leftovers from one test would change the answers of the next.
class IndexFields : public testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    // Marks, groups, edition switches and system parameters are reset one by one because the tests
    // below overwrite each of them.
    ClearCatalogueFields({});
    CataloguePrefixMarks.fill(std::string());
    InstalledGroups = TDataGroupList();
    EditionFeatures = DefaultEditionFeatures();
    SetDefaultSystemParam(SystemParam);
  }
  // Constructed before SetUp runs and destroyed after TearDown, so its lifetime spans both resets.
  TDataGlobalsGuard globals_;
};

// Positions count from 1 in GBK bytes, not in characters: `Ａ１２` is three two-byte characters, so a
// parser that starts at 1 and takes them all ends at 7. `end` is the first byte not consumed.
struct KeyCase {
  const char* text;  // UTF-8
  int position;
  int32_t key;
  int end;
};

void CheckKeys(TKeyParser parser, std::initializer_list<KeyCase> cases) {
  for (const KeyCase& c : cases) {
    // The parser moves the position it is given, so it works on a copy; the case is const and
    // keeps its start.
    int position = c.position;
    EXPECT_EQ(parser(Gbk(c.text), position), c.key) << c.text;
    EXPECT_EQ(position, c.end) << c.text;
  }
}

std::unique_ptr<TItemIndexList> Items(std::initializer_list<std::pair<int32_t, TArticleList>> groups,
                                      int32_t key = 0) {
  auto list = std::make_unique<TItemIndexList>();
  list->Tag = key;
  // Each pair becomes the item numbers of one group, so a single value can hold items of several
  // groups side by side.
  for (const auto& [group, kinds] : groups) {
    TItemIndex entry;
    entry.Kinds = kinds;
    AddItemIndex(*list, group, &entry);
  }
  return list;
}

TArticleList Articles(TIntegerList numbers) {
  TArticleList kinds;
  // The other kinds stay empty, which lets a test ask for one of them and expect nothing.
  kinds[asArticle] = std::move(numbers);
  return kinds;
}

TArticleList Pictures(TIntegerList numbers) {
  TArticleList kinds;
  kinds[asPicture] = std::move(numbers);
  return kinds;
}

}  // namespace

TEST_F(IndexFields, IssueKeysTakeALetterOnlyBeforeANumber) {
  // A counts as 1 and Y as 25, also in full width. `Z3` is refused without moving, while a lone
  // `B` is consumed and still gives 0. Starting at 2 in `x45y` steps past the x, gives a plain 45
  // and stops at the y, position 4.
  CheckKeys(&ParseIssueKey, {
                                {"A12", 1, MakeNumberKey(12, 1), 4},
                                {"Ａ１２", 1, MakeNumberKey(12, 1), 7},
                                {"ｙ3", 1, MakeNumberKey(3, 25), 4},
                                {"0", 1, 0, 2},
                                {"Z3", 1, 0, 1},
                                {"B", 1, 0, 2},
                                {"x45y", 2, MakeNumberKey(45), 4},
                                {"", 1, 0, 1},
                            });
}

TEST_F(IndexFields, PageKeysShiftLettersByOneDecimalPlace) {
  // Unlike in issue keys, a leading Z is accepted and sets the third argument of MakeNumberKey;
  // another letter may follow, so `ｚＢ１` gives number 1, letter 2 and the flag. Letters without a
  // number above 0 are consumed but give key 0: `ZB0` ends at 4.
  CheckKeys(&ParsePageKey, {
                               {"Z3", 1, MakeNumberKey(3, 0, true), 3},
                               {"12B", 1, 131, 4},
                               {"B12", 1, MakeNumberKey(12, 2), 4},
                               {"ｚＢ１", 1, MakeNumberKey(1, 2, true), 7},
                               {"Z", 1, 0, 2},
                               {"ZB0", 1, 0, 4},
                               {"7版", 1, 7, 2},
                           });
}

TEST_F(IndexFields, DateKeysNameTheirLetterByLetterOrPrefixMark) {
  // Slot 1 stands for letter 2, so a date after this mark gets the same key as one after a `b`.
  CataloguePrefixMarks[1] = Gbk("特刊");
  // The closing 日 is not consumed: the first text takes 4+2+1+2+2 = 11 bytes and ends at 12, and
  // the four bytes of 特刊 move that to 16. 号外 is not among the marks, so it is stepped over and
  // leaves no letter in the key.
  CheckKeys(&ParseDateKey, {
                               {"2004年5月12日", 1, MakeDateKey(2004, 5, 12), 12},
                               {"特刊2004年5月12日", 1, MakeDateKey(2004, 5, 12, 2), 16},
                               {"号外2004年5月", 1, MakeDateKey(2004, 5, 0), 14},
                               {"b2004-05-12", 1, MakeDateKey(2004, 5, 12, 2), 12},
                               {"Z2004", 1, MakeDateKey(2004, 0, 0), 6},
                               {"2004", 1, MakeDateKey(2004, 0, 0), 5},
                           });
}

TEST_F(IndexFields, KeyParsersByRow) {
  // The three date rows share one parser. Null is the answer for a row without a parser and also
  // for 0, since rows count from 1.
  const std::pair<int, TKeyParser> rows[] = {
      {1, &ParseIssueKey}, {4, &ParsePageKey}, {3, &ParseDateKey}, {22, &ParseDateKey},
      {23, &ParseDateKey}, {2, nullptr},       {11, nullptr},      {0, nullptr},
  };
  for (const auto& [row, parser] : rows) EXPECT_EQ(GetKeyParser(row), parser) << row;
}

TEST_F(IndexFields, ItemCountsFollowTheSelectedGroups) {
  // Group 1 holds two articles and group 2 one, so the unrestricted count is 2 + 1 = 3. The
  // numbers identify items, hence 0 counts like any other.
  const auto list = Items({{1, Articles({0, 1})}, {2, Articles({5})}});
  TSearchList selection;
  EXPECT_EQ(CountItemsOfKind(asArticle, list.get(), nullptr), 3);
  EXPECT_EQ(CountItemsOfKind(asArticle, list.get(), &selection), 3);  // no group named: all
  selection.Groups = {2};
  EXPECT_EQ(CountItemsOfKind(asArticle, list.get(), &selection), 1);
  // A selected group that the list does not hold adds nothing; it does not fall back to counting
  // all groups.
  selection.Groups = {9};
  EXPECT_EQ(CountItemsOfKind(asArticle, list.get(), &selection), 0);
  EXPECT_EQ(CountItemsOfKind(asPicture, list.get(), nullptr), 0);
  EXPECT_EQ(CountItemsOfKind(asArticle, nullptr, nullptr), 0);
}

TEST_F(IndexFields, ValuesWithItemsKeepTheListOrder) {
  // Rows count from 1 and the array from 0, hence the subtraction.
  auto& list = CatalogueValueLists[16 - 1];
  list = std::make_unique<TItemIndexStrings>();
  list->push_back({Gbk("甲"), Items({{1, Articles({0})}})});
  list->push_back({Gbk("乙"), Items({{1, Pictures({3})}})});
  list->push_back({Gbk("丙"), Items({{2, Articles({4})}})});
  auto texts = [](const TValueItemsList& values) {
    std::string joined;
    for (const auto& v : values) joined += Utf8(v.Text);
    return joined;
  };
  EXPECT_EQ(texts(GetValuesWithItems(16, asArticle, nullptr)), "甲丙");
  TSearchList selection;
  selection.Groups = {2};
  // The selection decides which values come back but does not trim their items. The result borrows
  // its item pointers, so it must not outlive the catalogue's list.
  const TValueItemsList chosen = GetValuesWithItems(16, asArticle, &selection);
  EXPECT_EQ(texts(chosen), "丙");
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].Items, (*list)[2].Items.get());  // the catalogue's own set
  // Row 9 has no list at all here, which gives an empty result and not an error.
  EXPECT_TRUE(GetValuesWithItems(9, asArticle, nullptr).empty());
}

TEST_F(IndexFields, TreeLevelsAreSortedDistinctTexts) {
  CatalogueTrees[10 - 1] = BuildTree({"2004", "  1", "  2", "  10", "  11", "  12", "2005", "  2",
                                      "    1", "    30"});
  TTextStrList years, months, days;
  // A null output list stands for a level the caller does not want.
  GetTreeFieldValues(10, years, nullptr, nullptr);
  EXPECT_EQ(years, (TTextStrList{"2004", "2005"}));
  years.clear();
  GetTreeFieldValues(10, years, &months, &days);
  // The order is that of text, not of numbers, so "10" comes before "2". Month 2 occurs under both
  // years and is listed once.
  EXPECT_EQ(months, (TTextStrList{"1", "10", "11", "12", "2"}));
  EXPECT_EQ(days, (TTextStrList{"1", "30"}));
}

TEST_F(IndexFields, DateLevelsFollowTheEditionsMonthAndDayLevels) {
  CatalogueTrees[3 - 1] = BuildTree({"2004", "  3", "    9"});
  // Each digit is the number of texts found on one level, so "110" means one year, one month and
  // no day.
  auto levels = [] {
    TTextStrList years, months, days;
    GetTreeFieldValues(3, years, &months, &days);
    return std::to_string(years.size()) + std::to_string(months.size()) + std::to_string(days.size());
  };
  // Both levels are switched off first, so the result does not depend on what the default edition
  // includes.
  EditionFeatures.Exclude(MonthLevelFeature);
  EditionFeatures.Exclude(DayLevelFeature);
  EXPECT_EQ(levels(), "100");
  EditionFeatures.Include(MonthLevelFeature);
  EXPECT_EQ(levels(), "110");
  EditionFeatures.Include(DayLevelFeature);
  EXPECT_EQ(levels(), "111");
}

TEST_F(IndexFields, PrefixRootsAndGroupNamesAreNoLevelOfTheirOwn) {
  EditionFeatures.Include(MonthLevelFeature);
  CataloguePrefixMarks[0] = Gbk("增刊");
  InstalledGroups.ListGroupNames = 1;
  // 甲报 and 乙报 are group names and drop out, while 增刊 is a prefix mark and is joined to the year
  // below it. So 2004 appears once plain and once as 增刊2004, and months 5, 3 and 1 from all three
  // years merge into one list.
  CatalogueTrees[3 - 1] = BuildTree({"甲报", "  2004", "    5", "  增刊", "    2004", "      3", "乙报",
                                     "  2005", "    1"});
  // Both group roots are given the root kind by hand; `Next` leads from 甲报 to its sibling 乙报.
  CatalogueTrees[3 - 1]->Kind = RootNodeKind;
  CatalogueTrees[3 - 1]->Next->Kind = RootNodeKind;
  TTextStrList years, months;
  GetTreeFieldValues(3, years, &months, nullptr);
  ASSERT_EQ(years.size(), 3u);
  EXPECT_EQ(Utf8(years[0]), "2004");
  EXPECT_EQ(Utf8(years[1]), "2005");
  EXPECT_EQ(Utf8(years[2]), "增刊2004");
  EXPECT_EQ(months, (TTextStrList{"1", "3", "5"}));
}

TEST_F(IndexFields, ValueTreesFollowTheListOrderSetting) {
  auto& list = CatalogueValueLists[9 - 1];
  list = std::make_unique<TItemIndexStrings>();
  // The keys 2, 0, 1 follow neither the list order nor the text order, so no two settings can give
  // the same tree.
  list->push_back({"b", Items({{1, Articles({0})}}, 2)});
  list->push_back({"A", Items({{1, Articles({1})}}, 0)});
  list->push_back({"c", Items({{2, Articles({2})}}, 1)});
  const std::pair<uint8_t, const char*> orders[] = {
      {0, "c L0 k3 2:D[2]\nb L0 k3 1:D[0]\nA L0 k3 1:D[1]\n"},
      {1, "b L0 k3 1:D[0]\nA L0 k3 1:D[1]\nc L0 k3 2:D[2]\n"},
      {2, "A L0 k3 1:D[1]\nc L0 k3 2:D[2]\nb L0 k3 1:D[0]\n"},
  };
  // Setting 0 sorts the texts descending, 1 keeps the list order and 2 sorts by ascending key.
  // Each pass builds over the tree of the pass before, and the exact dump shows that the old nodes
  // are replaced, not added to.
  for (const auto& [order, expected] : orders) {
    SystemParam.ListOrder = order;
    EXPECT_TRUE(BuildValueTree(9));
    EXPECT_EQ(DumpTree(CatalogueTreeOf(9)), expected) << int(order);
  }
  // Setting 2 ran last, so the second node is `c` with key 1; reordering the cases would change
  // this check.
  EXPECT_EQ(CatalogueTreeOf(9)->Next->Items->Tag, 1);  // the value's key travels with its copy
  EXPECT_EQ(list->size(), 3u);

  // A list without values still builds successfully, and the tree from the last pass must be gone
  // afterwards.
  list->clear();
  EXPECT_TRUE(BuildValueTree(9));
  EXPECT_EQ(CatalogueTreeOf(9), nullptr);
}

TEST_F(IndexFields, FieldsAreAvailableWhereTheirValuesHaveItems) {
  auto& authors = CatalogueValueLists[16 - 1];
  authors = std::make_unique<TItemIndexStrings>();
  authors->push_back({Gbk("甲"), Items({{1, Articles({0})}})});
  CatalogueTrees[21 - 1] = BuildTree({"北京|2:4"});
  // Group 2 holds the item of row 21 but none of row 16, so the same selection gives opposite
  // answers for the two rows.
  TSearchList other;
  other.Groups = {2};

  EXPECT_TRUE(FieldAvailable(asArticle, 16, nullptr));
  EXPECT_FALSE(FieldAvailable(asArticle, 16, &other));
  EXPECT_FALSE(FieldAvailable(asPicture, 16, nullptr));  // a caption, but no picture has a value
  EXPECT_FALSE(FieldAvailable(asAdvert, 16, nullptr));   // no caption for adverts
  EXPECT_TRUE(FieldAvailable(asArticle, 21, &other));
  EXPECT_FALSE(FieldAvailable(asArticle, 9, nullptr));   // a list row without a list
  EXPECT_TRUE(FieldAvailable(asArticle, 34, nullptr));   // no values of its own

  // The third argument narrows the question to one search surface: row 16 passes for 1 and fails
  // for 4 although its values are the same.
  EXPECT_TRUE(FieldAvailableFor(asArticle, 16, 1, nullptr));
  EXPECT_FALSE(FieldAvailableFor(asArticle, 12, 0, nullptr));  // 引题 is on no search surface
  EXPECT_FALSE(FieldAvailableFor(asArticle, 16, 4, nullptr));
  EXPECT_TRUE(FieldAvailableFor(asArticle, 32, 2, nullptr));  // a measure

  // Free text needs the kind's dictionary in a group in use, within the selection.
  TDataGroupInfo group;
  group.Header.GroupId = 1;
  // The mask has one bit per file id, so a dictionary id of 3 would set the value 8. Only the bit
  // of the article dictionary is set here.
  group.FileMask = 1u << ItemKindTable[asArticle].DictFileId;
  InstalledGroups.Items = {group};
  EXPECT_TRUE(FieldAvailableFor(asArticle, 13, 0, nullptr));
  EXPECT_FALSE(FieldAvailableFor(asArticle, 13, 0, &other));
  EXPECT_FALSE(FieldAvailableFor(asPicture, 13, 0, nullptr));
  // The mask still names the dictionary; being out of use is enough to hide it.
  InstalledGroups.Items[0].InUse = 0;
  EXPECT_FALSE(FieldAvailableFor(asArticle, 13, 0, nullptr));
}

TEST_F(IndexFields, KindCaptionsAreDistinctAndJoined) {
  // The question is passed in as a function, so accepting everything lists the captions of all
  // kinds, with a shared caption appearing once.
  EXPECT_EQ(Utf8(FieldKindCaptions(0, [](TArticleState, int, int, const TSearchList*) { return true; })),
            "正文/说明/内容");
  EXPECT_EQ(FieldKindCaptions(0, [](TArticleState, int, int, const TSearchList*) { return false; }), "");
  // With the real question in its place, only kinds with a caption and items in this tree
  // contribute.
  CatalogueTrees[22 - 1] = BuildTree({"2004|1:0"});
  EXPECT_EQ(Utf8(FieldKindCaptions(22, &FieldAvailableFor)), "发布日期");
}
