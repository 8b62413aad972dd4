// Item keys and the lookup of a catalogue place by a path of captions.
#include "dataaccess/CataloguePath.h"
#include "dataaccess/ItemKeys.h"

#include "platform/GbkText.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct ItemKeyCase {
  const char* Date;
  const char* Page;
  int TiaoHao;
  const char* Key;
};

TEST(ItemKeys, BlanksOfEveryPartBecomeZeros) {
  const ItemKeyCase cases[] = {
      {"20031216", "05", 3, "200312160503"},
      {"20031216", "05", 12, "200312160512"},
      {"2003", " 5", 7, "20030507"},
      {"200312", "A1", 0, "200312A100"},
      {"20031216", "05", 123, "2003121605123"},  // three places: such a key finds nothing back
  };
  for (const ItemKeyCase& c : cases) EXPECT_EQ(ItemKeyText(c.Date, c.Page, c.TiaoHao), c.Key) << c.Key;
  EXPECT_EQ(ElementKeySuffix(asPicture, 3), ".T03");
  EXPECT_EQ(ElementKeySuffix(asTable, 12), ".B12");
  EXPECT_EQ(ElementKeySuffix(asArticle, 3), "");
}

// A small date tree: 2003年 (12月: 15日, 16日), 2004年 (01月 without days), linked as the
// catalogue links its nodes.
class PathTree {
 public:
  PathTree() {
    using platform::Gbk;
    TIndexTreeNode* y2003 = Add(nullptr, Gbk("2003年"));
    TIndexTreeNode* december = Add(y2003, Gbk("12月"));
    Add(december, Gbk("15日"));
    Add(december, Gbk("16日"));
    TIndexTreeNode* y2004 = Add(nullptr, Gbk("2004年"));
    Add(y2004, Gbk("01月"));
  }
  ~PathTree() { FreeTreeNodes(first_); }

  TIndexTreeNode* First() { return first_; }
  // The node at a path of captions, walked directly.
  TIndexTreeNode* At(const std::vector<std::string>& captions) {
    TIndexTreeNode* level = first_;
    TIndexTreeNode* node = nullptr;
    for (const std::string& caption : captions) {
      for (node = level; node && node->Caption != caption; node = node->Next) {
      }
      if (!node) return nullptr;
      level = node->FirstChild;
    }
    return node;
  }

 private:
  TIndexTreeNode* Add(TIndexTreeNode* parent, const std::string& caption) {
    TIndexTreeNode* node = NewTreeNode(false);
    node->Caption = caption;
    node->Parent = parent;
    TIndexTreeNode*& head = parent ? parent->FirstChild : first_;
    TIndexTreeNode* last = head;
    while (last && last->Next) last = last->Next;
    node->Prev = last;
    (last ? last->Next : head) = node;
    return node;
  }
  TIndexTreeNode* first_ = nullptr;
};

TEST(CataloguePath, CaptionsLeadDownTheShownLevelsAndANumberNamesARowBelowALeaf) {
  using platform::Gbk;
  PathTree tree;
  const TShownNode all = [](const TIndexTreeNode*) { return true; };
  struct PathCase {
    std::vector<std::string> Path;
    std::vector<std::string> Expected;  // empty: nothing found
    int32_t Row;
  };
  const PathCase cases[] = {
      {{Gbk("2003年"), Gbk("12月"), Gbk("16日")}, {Gbk("2003年"), Gbk("12月"), Gbk("16日")}, 0},
      {{Gbk("2003年"), Gbk("12月")}, {Gbk("2003年"), Gbk("12月")}, 0},
      // Below a node without children the last part is the list row.
      {{Gbk("2004年"), Gbk("01月"), "7"}, {Gbk("2004年"), Gbk("01月")}, 7},
      {{Gbk("2003年"), Gbk("11月"), Gbk("16日")}, {}, -1},
      {{Gbk("2005年"), Gbk("01月")}, {}, -1},
      {{Gbk("2003年"), Gbk("12月"), Gbk("17日")}, {}, -1},
      {{}, {}, -1},
  };
  for (const PathCase& c : cases) {
    const TCataloguePlace place = FindCataloguePath(tree.First(), c.Path, false, all);
    EXPECT_EQ(place.Node, c.Expected.empty() ? nullptr : tree.At(c.Expected)) << c.Path.size();
    if (place.Node) {
      EXPECT_EQ(place.Row, c.Row);
    }
  }
}

TEST(CataloguePath, HiddenNodesAreNotMatchedAndTheGroupLevelIsSkippedOnRequest) {
  using platform::Gbk;
  PathTree tree;
  // 2003年 is hidden: the top the reader sees is 2004年.
  std::set<const TIndexTreeNode*> hidden = {tree.At({Gbk("2003年")})};
  const TShownNode shown = [&hidden](const TIndexTreeNode* node) { return !hidden.contains(node); };
  EXPECT_EQ(FindCataloguePath(tree.First(), {Gbk("2003年"), Gbk("12月")}, false, shown).Node, nullptr);
  EXPECT_EQ(FindCataloguePath(tree.First(), {Gbk("2004年"), Gbk("01月")}, false, shown).Node,
            tree.At({Gbk("2004年"), Gbk("01月")}));
  // A hidden day leaves its month with one child to match.
  hidden = {tree.At({Gbk("2003年"), Gbk("12月"), Gbk("15日")})};
  EXPECT_EQ(FindCataloguePath(tree.First(), {Gbk("2003年"), Gbk("12月"), Gbk("15日")}, false, shown).Node, nullptr);
  // With the group level skipped the path starts below the first shown node: 2003年's months.
  hidden.clear();
  const TCataloguePlace place = FindCataloguePath(tree.First(), {Gbk("12月"), Gbk("16日")}, true, shown);
  EXPECT_EQ(place.Node, tree.At({Gbk("2003年"), Gbk("12月"), Gbk("16日")}));
  EXPECT_EQ(place.Row, 0);
}

}  // namespace
