// Merging the groups' trees, value lists and self-made characters into the catalogue. Readers that
// opened no folder stand in for the groups: each is handed its tables directly.
#include "dataaccess/Catalogue.h"
#include "dataaccess/CatalogueMerge.h"
#include "dataaccess/Data2005.h"
#include "dataaccess/DataInfo.h"
#include "platform/GbkText.h"

#include "CatalogueDump.h"
#include "support/DataGlobalsGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

using platform::Gbk;
using namespace catalogue_test;

namespace {

// Checks merging at two levels. For single trees, the dump from TCatalogueTreeMerge is compared
// with a reference that InsertEveryNode builds node by node, or with a literal dump. For whole
// groups, TFakeGroup readers are handed to TCatalogueMerger and the global catalogue is compared
// with literal dumps. The last test fills the date tree directly and checks its descending order.
// Because results land in globals, the fixture clears them before and after each test.
class CatalogueMerge : public testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    ClearCatalogueFields({});
    CataloguePrefixMarks.fill(std::string());
    for (auto& fonts : CatalogueGlyphs) fonts.clear();
  }
  TDataGlobalsGuard globals_;
};

// Every node of each tree, in pre-order, through InsertTreeNode.
TIndexTreeNode* InsertEveryNode(const std::vector<TIndexTreeNode*>& trees, bool byCode) {
  // The source trees are only read, so the caller still owns them and can merge the same trees
  // again for comparison. The returned catalogue is the caller's to free.
  TIndexTreeNode* catalogue = nullptr;
  for (const TIndexTreeNode* tree : trees)
    for (const TIndexTreeNode* node = tree; node; node = NextTreeNode(node))
      InsertTreeNode(catalogue, node, byCode);
  return catalogue;
}

// The indexed flag tells whether the index placed every node; it is false once a build has fallen
// back to walking the tree.
struct MergeResult {
  std::string dump;
  bool indexed;
};

// One merge object serves all the trees, so what it has indexed from earlier trees is used for
// later ones. The source trees stay with the caller.
MergeResult MergeEveryTree(const std::vector<TIndexTreeNode*>& trees, bool byCode) {
  TIndexTreeNode* catalogue = nullptr;
  TCatalogueTreeMerge merge(catalogue, byCode);
  for (const TIndexTreeNode* tree : trees) EXPECT_TRUE(merge.Merge(catalogue, tree));
  // The result is taken as text before the catalogue is freed, so nothing in it points into the
  // tree.
  MergeResult result{DumpTree(catalogue), merge.Indexed()};
  FreeTreeNodes(catalogue);
  return result;
}

void FreeTrees(std::vector<TIndexTreeNode*>& trees) {
  for (TIndexTreeNode*& tree : trees) FreeTreeNodes(tree);
}

// Coded group trees: codes of `width` digits, in a shuffled order, with items.
std::vector<TIndexTreeNode*> CodedTrees(unsigned seed, bool variableWidth) {
  std::mt19937 random(seed);
  std::vector<TIndexTreeNode*> trees;
  for (int group = 1; group <= 6; ++group) {
    // Each group uses the first 7 of 12 shuffled codes, so two groups share at least 7 + 7 - 12 =
    // 2 of them and the merge meets both common and new nodes.
    std::vector<int> tops(12);
    for (int i = 0; i < 12; ++i) tops[i] = i + 1;
    std::shuffle(tops.begin(), tops.end(), random);
    std::vector<std::string> lines;
    for (int t = 0; t < 7; ++t) {
      // Fixed width gives A11 to A22 with children such as A115. Variable width gives 1 to 12,
      // where child 1 of "1" has the code "11", the same as a top code.
      const std::string code = variableWidth ? std::to_string(tops[t]) : "A" + std::to_string(10 + tops[t]);
      lines.push_back(code + " top");
      for (int c = 0; c < 4; ++c) {
        // The digit is drawn with repetition, so one parent can have two children with the same
        // code.
        const int child = static_cast<int>(random() % 9) + 1;
        // Numbers run from 0 to 63 (t = 6, c = 3) without repeating inside a group, so an article
        // that lands on the wrong node shows up in the dump.
        lines.push_back("  " + code + std::to_string(child) + " leaf|" + std::to_string(group) + ":" +
                        std::to_string(t * 10 + c));
      }
    }
    trees.push_back(BuildTree(lines));
  }
  return trees;
}

// A reader standing in for a group, with the given tables.
struct TFakeGroup {
  TData2005 reader;
  // Rows count from 1, while the reader's own arrays are indexed with row - 1. The reader receives
  // the new tree.
  void Tree(int row, const std::vector<std::string>& lines) { reader.SetIndexTree(row, BuildTree(lines)); }
  // Each tuple is a text, its sort key and one article number.
  void Values(int row, int32_t group, std::initializer_list<std::tuple<const char*, int32_t, int32_t>> values) {
    auto list = std::make_unique<TItemIndexStrings>();
    for (const auto& [text, id, article] : values) {
      TItemIndex entry;
      // The key is stored in the entry and again in the list's Tag, which DumpValues prints after
      // "#"; the group's id is passed separately to AddItemIndex.
      entry.GroupId = id;
      entry.Kinds[asArticle] = {article};
      auto items = std::make_unique<TItemIndexList>();
      AddItemIndex(*items, group, &entry);
      items->Tag = id;
      list->push_back({Gbk(text), std::move(items)});
    }
    reader.SetValueList(row, std::move(list));
  }
};

}  // namespace

TEST_F(CatalogueMerge, CodedTreesGoWhereInsertTreeNodePutsThem) {
  for (bool variableWidth : {false, true}) {
    int walked = 0;
    for (unsigned seed = 1; seed <= 20; ++seed) {
      std::vector<TIndexTreeNode*> trees = CodedTrees(seed, variableWidth);
      // The reference is built from the same trees before the merge, and the dumps must agree
      // whether or not the index was used.
      TIndexTreeNode* expected = InsertEveryNode(trees, true);
      const MergeResult merged = MergeEveryTree(trees, true);
      EXPECT_EQ(merged.dump, DumpTree(expected)) << seed << " " << variableWidth;
      walked += merged.indexed ? 0 : 1;
      FreeTreeNodes(expected);
      FreeTrees(trees);
    }
    // Codes of one width keep the paths ascending, so the index answers every insertion; codes of
    // several widths ("1" + "15" sorts after "10") leave some builds to the walk.
    if (variableWidth) {
      EXPECT_GT(walked, 0);
    } else {
      EXPECT_EQ(walked, 0);
    }
  }
}

TEST_F(CatalogueMerge, PlainTreesJoinNodesOfTheSamePathUnderTheirOwnParent) {
  // Groups that carry on where the one before stopped: the same as InsertTreeNode.
  std::vector<TIndexTreeNode*> trees = {
      BuildTree({"2003", "  11|1:0", "  12|1:1", "2004", "  1|1:2", "  2|1:3"}),
      BuildTree({"2004", "  2|2:0", "  3|2:1", "2005", "  1|2:2"}),
  };
  TIndexTreeNode* expected = InsertEveryNode(trees, false);
  const MergeResult merged = MergeEveryTree(trees, false);
  EXPECT_EQ(merged.dump, DumpTree(expected));
  EXPECT_TRUE(merged.indexed);
  FreeTreeNodes(expected);
  FreeTrees(trees);

  // A node whose parent is not the last one goes under that parent, where InsertTreeNode would
  // have put it under the last parent.
  trees = {BuildTree({"北京", "  海淀|1:0", "上海", "  浦东|1:1"}), BuildTree({"北京", "  朝阳|2:0"})};
  EXPECT_EQ(MergeEveryTree(trees, false).dump,
            "北京 L1 k2\n"
            "  海淀 L2 k3 1:D[0]\n"
            "  朝阳 L2 k3 2:D[0]\n"
            "上海 L1 k2\n"
            "  浦东 L2 k3 1:D[1]\n");
  FreeTrees(trees);

  // Levels that do not step down from parent to child leave the shape to InsertTreeNode.
  trees = {BuildTree({"a", "  b|1:0"}), BuildTree({"a", "  c|2:0"})};
  // BuildTree gave this child level 2. With level 1 it equals its parent, so the merge must give
  // up its index and still produce the reference tree.
  trees[1]->FirstChild->Level = 1;
  expected = InsertEveryNode(trees, false);
  const MergeResult odd = MergeEveryTree(trees, false);
  EXPECT_EQ(odd.dump, DumpTree(expected));
  EXPECT_FALSE(odd.indexed);
  FreeTreeNodes(expected);
  FreeTrees(trees);
}

TEST_F(CatalogueMerge, ConsecutiveGroupsShareTheirCommonYear) {
  InstalledGroups.ListGroupNames = 0;
  TFakeGroup first, second;
  first.Tree(3, {"2003", "  11|1:0", "  12|1:1", "2004", "  1|1:2", "  2|1:3"});
  second.Tree(3, {"2004", "  2|2:0", "  3|2:1", "2005", "  1|2:2"});
  const char* expected =
      "2003 L1 k2\n"
      "  11 L2 k3 1:D[0]\n"
      "  12 L2 k3 1:D[1]\n"
      "2004 L1 k2\n"
      "  1 L2 k3 1:D[2]\n"
      "  2 L2 k3 1:D[3] 2:D[0]\n"
      "  3 L2 k3 2:D[1]\n"
      "2005 L1 k2\n"
      "  1 L2 k3 2:D[2]\n";
  TCatalogueMerger merger(false, false);
  merger.MergeIndexTree(3, first.reader, "");
  merger.MergeIndexTree(3, second.reader, "");
  EXPECT_EQ(DumpTree(CatalogueTreeOf(3)), expected);
  EXPECT_EQ(second.reader.IndexTrees[3 - 1], nullptr);  // taken over
}

// Group a covers 2003 to 2004 and b starts again in 2003. Without the overlap check b is appended,
// which leaves a second 2003 after 2004; with it, b's "2" goes under the existing 2003.
TEST_F(CatalogueMerge, DateOverlapDecidesBetweenJoiningAndMerging) {
  struct Case {
    bool listGroupNames;
    bool checkDateOverlap;
    const char* expected;
  };
  const Case cases[] = {
      {false, false,
       "2003 L1 k2\n  1 L2 k3 1:D[0]\n2004 L1 k2\n  1 L2 k3 1:D[1]\n"
       "2003 L1 k2\n  2 L2 k3 2:D[0]\n"},
      {false, true,
       "2003 L1 k2\n  1 L2 k3 1:D[0]\n  2 L2 k3 2:D[0]\n2004 L1 k2\n  1 L2 k3 1:D[1]\n"},
      {true, false,
       "甲报 L0 k1\n  2003 L1 k2\n    1 L2 k3 1:D[0]\n  2004 L1 k2\n    1 L2 k3 1:D[1]\n"
       "  2003 L1 k2\n    2 L2 k3 2:D[0]\n"
       "乙报 L0 k1\n  2004 L1 k2\n    5 L2 k3 3:D[0]\n"},
      {true, true,
       "甲报 L0 k1\n  2003 L1 k2\n    1 L2 k3 1:D[0]\n    2 L2 k3 2:D[0]\n  2004 L1 k2\n"
       "    1 L2 k3 1:D[1]\n"
       "乙报 L0 k1\n  2004 L1 k2\n    5 L2 k3 3:D[0]\n"},
  };
  for (const Case& c : cases) {
    // All cases write to the same global tree of row 3, so each has to start from an empty one.
    Reset();
    TFakeGroup a, b, other;
    a.Tree(3, {"2003", "  1|1:0", "2004", "  1|1:1"});
    b.Tree(3, {"2003", "  2|2:0"});
    other.Tree(3, {"2004", "  5|3:0"});
    TCatalogueMerger merger(c.listGroupNames, c.checkDateOverlap);
    merger.MergeIndexTree(3, a.reader, Gbk("甲报"));
    // Merged between a and b, so that b has to find the name node "甲报" when it is no longer the
    // last root.
    if (c.listGroupNames) merger.MergeIndexTree(3, other.reader, Gbk("乙报"));
    merger.MergeIndexTree(3, b.reader, Gbk("甲报"));
    EXPECT_EQ(DumpTree(CatalogueTreeOf(3)), c.expected) << c.listGroupNames << c.checkDateOverlap;
  }
}

// "甲报" ends at 2003/1 when c arrives, and c begins there, so that node collects articles of groups
// 1 and 3 even with the overlap check off. The rest of c, 2004/2, follows under "甲报" although "乙报"
// was merged in between.
TEST_F(CatalogueMerge, GroupNameNodesTakeTheirGroupsDatesAndJoinTheJunction) {
  TFakeGroup a, b, c;
  a.Tree(3, {"2003", "  1|1:0"});
  b.Tree(3, {"2004", "  1|2:0"});
  c.Tree(3, {"2003", "  1|3:0", "2004", "  2|3:1"});
  TCatalogueMerger merger(true, false);
  merger.MergeIndexTree(3, a.reader, Gbk("甲报"));
  merger.MergeIndexTree(3, b.reader, Gbk("乙报"));
  merger.MergeIndexTree(3, c.reader, Gbk("甲报"));
  EXPECT_EQ(DumpTree(CatalogueTreeOf(3)),
            "甲报 L0 k1\n"
            "  2003 L1 k2\n"
            "    1 L2 k3 1:D[0] 3:D[0]\n"
            "  2004 L1 k2\n"
            "    2 L2 k3 3:D[1]\n"
            "乙报 L0 k1\n"
            "  2004 L1 k2\n"
            "    1 L2 k3 2:D[0]\n");
}

// Row 1 matches by key: "05" has key 5 and joins "5", whose text stays, and 4 is put between 3 and
// 5. Row 16 matches by text: "甲" joins "甲", while "丙" arrives with key 0, already used by "乙", and
// gets 2.
TEST_F(CatalogueMerge, NumbersGoInKeyOrderAndListValuesAreAppended) {
  TFakeGroup a, b;
  a.Values(1, 1, {{"1", 1, 0}, {"3", 3, 1}, {"5", 5, 2}});
  b.Values(1, 2, {{"3", 3, 0}, {"4", 4, 1}, {"05", 5, 2}, {"9", 9, 3}});
  a.Values(16, 1, {{"乙", 0, 0}, {"甲", 1, 1}});
  b.Values(16, 2, {{"丙", 0, 0}, {"甲", 1, 1}});
  TCatalogueMerger merger(true, false);
  for (TFakeGroup* group : {&a, &b}) {
    merger.MergeValueList(1, group->reader);
    merger.MergeValueList(16, group->reader);
  }
  // A new text whose key a value has already joins that value.
  EXPECT_EQ(DumpValues(CatalogueValueListOf(1)),
            "1 #1 1:D[0]\n3 #3 1:D[1] 2:D[0]\n4 #4 2:D[1]\n5 #5 1:D[2] 2:D[2]\n9 #9 2:D[3]\n");
  // A new value of a list takes the next key.
  EXPECT_EQ(DumpValues(CatalogueValueListOf(16)), "乙 #0 1:D[0]\n甲 #1 1:D[1] 2:D[1]\n丙 #2 2:D[0]\n");
  // The merger has taken the list out of the reader, as it does with trees.
  EXPECT_EQ(b.reader.ValueLists[16 - 1], nullptr);
}

// Bitmap 2 is glyph 1 of group a and glyph 0 of group b, so one entry lists both as "a:1 b:0". Set
// 0 holds the half-width glyphs and set 1 the full-width ones.
TEST_F(CatalogueMerge, GlyphsWithOneBitmapShareAnEntry) {
  TFakeGroup a, b;
  const auto bitmap = [](char fill, size_t size) { return std::vector<uint8_t>(size, uint8_t(fill)); };
  a.reader.HalfGlyphs = {bitmap(1, 16), bitmap(2, 16)};
  a.reader.FullGlyphs = {bitmap(3, 32)};
  b.reader.HalfGlyphs = {bitmap(2, 16), bitmap(4, 16)};
  TCatalogueMerger merger(true, false);
  merger.MergeGlyphs(a.reader, 0xA);
  merger.MergeGlyphs(b.reader, 0xB);
  // The dump covers the whole catalogue, so this also requires that no trees, value lists or marks
  // are present.
  EXPECT_EQ(DumpCatalogue(), "glyph 0 a:0\nglyph 0 a:1 b:0\nglyph 0 b:1\nglyph 1 a:0\n");
}

TEST_F(CatalogueMerge, DescendingYearsPutPrefixRootsLast) {
  // The mark has to be set before ordering, since it is what identifies "增刊" as a prefix root and
  // not a year.
  CataloguePrefixMarks[0] = Gbk("增刊");
  CatalogueTrees[3 - 1] =
      BuildTree({"2003", "  2", "  1", "增刊", "  2003", "  2004", "2005", "2004"});
  // Years are reversed at the top and under the prefix root, but the months "2" and "1" below 2003
  // keep their order.
  OrderDateTreeDescending(false);
  EXPECT_EQ(DumpTree(CatalogueTreeOf(3)),
            "2005 L1 k3\n2004 L1 k3\n2003 L1 k2\n  2 L2 k3\n  1 L2 k3\n"
            "增刊 L1 k2\n  2004 L2 k3\n  2003 L2 k3\n");

  // The slot is a plain pointer, so the first tree is freed before the second takes its place.
  FreeTreeNodes(CatalogueTrees[3 - 1]);
  CatalogueTrees[3 - 1] = BuildTree({"甲报", "  2003", "  2004", "乙报", "  2001", "  2002"});
  // BuildTree marks a node with children as kind 2, so the roots are turned into group name nodes
  // by hand. With the flag true they keep their own order and the years below each are reversed.
  for (TIndexTreeNode* group = CatalogueTrees[3 - 1]; group; group = group->Next)
    group->Kind = RootNodeKind;
  OrderDateTreeDescending(true);
  EXPECT_EQ(DumpTree(CatalogueTreeOf(3)),
            "甲报 L1 k1\n  2004 L2 k3\n  2003 L2 k3\n乙报 L1 k1\n  2002 L2 k3\n  2001 L2 k3\n");
}
