/*
 * Exercises the catalogue trees, the item sets their nodes carry, the entry-by-entry combination
 * of search results, and the comparison and marking of queries. Trees are linked by hand with
 * Append, merged node by node through InsertTreeNode and then compared as text through Dump, while
 * ExpectConsistent checks the back links that the text leaves out. Forest frees the trees when a
 * test ends. SearchResultTree and the list of search-freed listeners are global, so the tests that
 * touch them remove their listener and free the tree themselves. When a worker frees a node, the
 * interface thread must keep processing events, or the worker waits forever.
 */
#include "foundation/StructureTrees.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/GbkText.h"

namespace {

// ---- Tree fixtures ------------------------------------------------------------------------------

// Appends a node under parent (or after the last top-level node of first) the way the readers link
// their trees.
TIndexTreeNode* Append(TIndexTreeNode*& first, TIndexTreeNode* parent, uint16_t level, const std::string& caption,
                       int32_t groupId = 0, uint8_t kind = 0) {
  // A group id of 0 means a node without items. Any other id asks for a node with an item list,
  // which the block below fills through node->Items.
  TIndexTreeNode* node = NewTreeNode(groupId != 0);
  node->Level = level;
  node->Caption = caption;
  node->Kind = kind;
  if (groupId != 0) {
    TItemIndex entry;
    entry.GroupId = groupId;
    // Every node built with a group gets the same two article numbers; Dump shows only the group
    // ids.
    entry.Kinds[asArticle] = {1, 2};
    AddItemIndex(*node->Items, groupId, &entry);
  }
  // link points at the pointer to be filled, not at a node, so an empty chain needs no special
  // case: the loop ends at once and the new node is written into first or FirstChild itself.
  TIndexTreeNode** link = parent ? &parent->FirstChild : &first;
  TIndexTreeNode* last = nullptr;
  while (*link) {
    last = *link;
    link = &(*link)->Next;
  }
  *link = node;
  // last is still null when the node opens its chain, which gives a first sibling the null Prev
  // that ExpectConsistent demands.
  node->Prev = last;
  node->Parent = parent;
  return node;
}

// The tree in pre-order, one line per node: level, caption and the groups of its items.
std::string Dump(const TIndexTreeNode* first) {
  std::ostringstream out;
  for (const TIndexTreeNode* n = first; n; n = NextTreeNode(n)) {
    out << n->Level << ' ' << n->Caption;
    // A node without an item list prints no brackets at all, which sets it apart from one whose
    // list is empty.
    if (n->Items) {
      out << " [";
      for (size_t i = 0; i < n->Items->GroupIds.size(); ++i) out << (i ? "," : "") << n->Items->GroupIds[i];
      out << ']';
    }
    out << '\n';
  }
  return out.str();
}

// Checks the links that Dump does not show: Prev mirrors Next, every child names its parent.
void ExpectConsistent(const TIndexTreeNode* first, const TIndexTreeNode* parent = nullptr) {
  const TIndexTreeNode* previous = nullptr;
  for (const TIndexTreeNode* n = first; n; n = n->Next) {
    EXPECT_EQ(n->Prev, previous) << n->Caption;
    EXPECT_EQ(n->Parent, parent) << n->Caption;
    // Recurses once per level, so the depth of the tree sets the depth of the calls.
    ExpectConsistent(n->FirstChild, n);
    previous = n;
  }
}

// Merges every node of a source tree, in its pre-order, into the target.
void MergeTree(TIndexTreeNode*& target, const TIndexTreeNode* source, bool byCode) {
  // Pre-order brings each parent into the target before its children, so the path a child is
  // matched by already exists. A failed ASSERT leaves only this helper; the calling test goes on
  // to its own checks.
  for (const TIndexTreeNode* n = source; n; n = NextTreeNode(n)) ASSERT_NE(InsertTreeNode(target, n, byCode), nullptr);
}

// Owns the trees of one test and frees them in its destructor, so they are released even when an
// ASSERT ends the test early.
struct Forest {
  std::deque<TIndexTreeNode*> roots;  // New() hands out references that must stay valid
  // Adding at the end of a deque leaves references to the earlier elements valid; a vector could
  // move them when it grows.
  TIndexTreeNode*& New() { return roots.emplace_back(nullptr); }
  ~Forest() {
    for (auto*& root : roots) FreeTreeNodes(root);
  }
};

}  // namespace

// ---- Trees --------------------------------------------------------------------------------------

TEST(TreeNodePath, JoinsCaptionsUpToTheFirstRoot) {
  Forest f;
  TIndexTreeNode*& tree = f.New();
  // Its RootNodeKind keeps this caption out of the paths of its descendants. TOP sits at the same
  // level with kind 0, and its caption does appear in the path of its child.
  TIndexTreeNode* root = Append(tree, nullptr, 0, "ROOT", 0, RootNodeKind);
  TIndexTreeNode* a = Append(tree, root, 1, "A01 politics");
  TIndexTreeNode* b = Append(tree, a, 2, "B2 law");
  TIndexTreeNode* top = Append(tree, nullptr, 0, "TOP");
  TIndexTreeNode* under = Append(tree, top, 1, "x y");

  struct Case {
    const TIndexTreeNode* node;
    bool firstWordOnly, withAncestors;
    std::string expected;
  };
  // With firstWordOnly each caption is cut at its first blank before joining: "A01 politics" and
  // "B2 law" become "A01" and "B2", hence "A01B2". Without withAncestors only the node's own part
  // remains.
  const Case cases[] = {
      {top, false, true, "TOP"},              // top level: its caption alone
      {a, false, true, "A01 politics"},       // child of a root: its caption alone
      {b, false, true, "A01 politicsB2 law"}, // ancestors first, no separator
      {b, true, true, "A01B2"},
      {b, true, false, "B2"},
      {under, false, true, "TOPx y"},
      {root, false, true, "ROOT"},
      {nullptr, false, true, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TreeNodePath(c.node, c.firstWordOnly, c.withAncestors), c.expected) << c.expected;
  }
}

// Two groups' date trees, the second holding an issue the first lacks and a later year. Without
// byCode, nodes are matched by their whole path and new ones go where their level belongs after
// the last node of the tree.
TEST(InsertTreeNode, MergesDateTreesOfTwoGroups) {
  Forest f;
  TIndexTreeNode*& group1 = f.New();
  TIndexTreeNode* y = Append(group1, nullptr, 0, "2004", 1);
  TIndexTreeNode* m = Append(group1, y, 1, "01", 1);
  Append(group1, m, 2, "05", 1);
  Append(group1, y, 1, "02", 1);

  TIndexTreeNode*& group2 = f.New();
  // The same year, month and day as in the first group, so these nodes must fold into the existing
  // ones and only add group 2 to their items.
  y = Append(group2, nullptr, 0, "2004", 2);
  m = Append(group2, y, 1, "01", 2);
  Append(group2, m, 2, "05", 2);
  Append(group2, y, 1, "03", 2);
  y = Append(group2, nullptr, 0, "2005", 2);
  // Month 01 also exists under 2004, but the whole path differs, so this one must become a node of
  // its own under 2005.
  Append(group2, y, 1, "01", 2);

  TIndexTreeNode*& catalogue = f.New();
  MergeTree(catalogue, group1, false);
  // The order of the merges matters: group 1 supplies the first nodes, and month 03 and year 2005
  // are then added behind them.
  MergeTree(catalogue, group2, false);

  EXPECT_EQ(Dump(catalogue),
            "0 2004 [1,2]\n"
            "1 01 [1,2]\n"
            "2 05 [1,2]\n"
            "1 02 [1]\n"
            "1 03 [2]\n"
            "0 2005 [2]\n"
            "1 01 [2]\n");
  ExpectConsistent(catalogue);
}

// Without byCode arrival order stands; with it the siblings are kept in the order of their codes
// (the first word of a caption), whatever order the groups bring them in.
TEST(InsertTreeNode, ByCodeKeepsSiblingsInCodeOrder) {
  Forest f;
  TIndexTreeNode*& group1 = f.New();
  TIndexTreeNode* b = Append(group1, nullptr, 0, "B philosophy", 1);
  Append(group1, b, 1, "B1 theory", 1);

  TIndexTreeNode*& group2 = f.New();
  TIndexTreeNode* a = Append(group2, nullptr, 0, "A marxism", 2);
  Append(group2, a, 1, "A1 works", 2);
  // By code this meets "B philosophy" and joins it; the caption that came first stays, and only
  // the items are merged.
  b = Append(group2, nullptr, 0, "B philo.", 2);  // another caption, the same code
  Append(group2, b, 1, "B2 history", 2);
  // Codes are compared as text, not as numbers: "B15" sorts before "B2" because '1' is less than
  // '2', although it arrives later.
  Append(group2, b, 1, "B15 logic", 2);
  Append(group2, nullptr, 0, "D politics", 2);
  Append(group2, nullptr, 0, "C military", 2);
  Append(group2, nullptr, 0, "A0 general", 2);  // sorts after A's subtree, before B

  TIndexTreeNode*& byCode = f.New();
  MergeTree(byCode, group1, true);
  MergeTree(byCode, group2, true);
  EXPECT_EQ(Dump(byCode),
            "0 A marxism [2]\n"
            "1 A1 works [2]\n"
            "0 A0 general [2]\n"
            "0 B philosophy [1,2]\n"
            "1 B1 theory [1]\n"
            "1 B15 logic [2]\n"
            "1 B2 history [2]\n"
            "0 C military [2]\n"
            "0 D politics [2]\n");
  ExpectConsistent(byCode);

  // The same two sources can be merged a second time because merging copies nodes and does not
  // move them.
  TIndexTreeNode*& inArrivalOrder = f.New();
  MergeTree(inArrivalOrder, group1, false);
  MergeTree(inArrivalOrder, group2, false);
  // Matching by the whole caption keeps "B philosophy" and "B philo." apart, so B1 stays under the
  // first while B2 and B15 go under the second.
  EXPECT_EQ(Dump(inArrivalOrder),
            "0 B philosophy [1]\n"
            "1 B1 theory [1]\n"
            "0 A marxism [2]\n"
            "1 A1 works [2]\n"
            "0 B philo. [2]\n"
            "1 B2 history [2]\n"
            "1 B15 logic [2]\n"
            "0 D politics [2]\n"
            "0 C military [2]\n"
            "0 A0 general [2]\n");
  ExpectConsistent(inArrivalOrder);
}

TEST(InsertTreeNode, CopiesTheNodeAndLeavesItsSourceAlone) {
  Forest f;
  TIndexTreeNode*& source = f.New();
  TIndexTreeNode* node = Append(source, nullptr, 3, "caption", 7, 2);
  // Search and Description hold objects owned through unique_ptr, so copying the node means
  // cloning both.
  node->Search = std::make_unique<TSearchList>();
  node->Search->Kind = asPicture;
  TSectionItem description;
  description.Kind = skTextTable;
  auto table = std::make_unique<TTextTableSection>();
  table->ColumnCount = 2;
  description.Section = std::move(table);
  node->Description.push_back(std::move(description));

  TIndexTreeNode*& target = f.New();
  TIndexTreeNode* copy = InsertTreeNode(target, node, false);
  // The target was empty, so the copy becomes its first node. It keeps level 3 even though it has
  // no parent.
  ASSERT_EQ(copy, target);
  EXPECT_NE(copy, node);
  EXPECT_EQ(copy->Level, 3);
  EXPECT_EQ(copy->Kind, 2);
  EXPECT_EQ(copy->Caption, "caption");
  ASSERT_TRUE(copy->Search);
  // The two nodes must own separate searches: one object shared by both would be freed once with
  // each tree.
  EXPECT_NE(copy->Search.get(), node->Search.get());
  EXPECT_EQ(copy->Search->Kind, asPicture);
  ASSERT_EQ(copy->Description.size(), 1u);
  ASSERT_NE(copy->Description[0].Record<TTextTableSection>(), nullptr);
  EXPECT_EQ(copy->Description[0].Record<TTextTableSection>()->ColumnCount, 2);
  // The source keeps its item list and gains no sibling, so it was neither emptied nor linked into
  // the target.
  EXPECT_EQ(node->Items->Count(), 1);
  EXPECT_EQ(node->Next, nullptr);
}

TEST(NextTreeNode, WalksInPreOrderAcrossAncestors) {
  Forest f;
  TIndexTreeNode*& tree = f.New();
  TIndexTreeNode* a = Append(tree, nullptr, 0, "a");
  TIndexTreeNode* b = Append(tree, a, 1, "b");
  TIndexTreeNode* c = Append(tree, b, 2, "c");
  TIndexTreeNode* d = Append(tree, nullptr, 0, "d");
  // A first child goes before a next sibling: a has both b below it and d beside it, and b comes
  // first.
  EXPECT_EQ(NextTreeNode(a), b);
  EXPECT_EQ(NextTreeNode(b), c);
  EXPECT_EQ(NextTreeNode(c), d);  // the next sibling of the nearest ancestor that has one
  EXPECT_EQ(NextTreeNode(d), nullptr);
  EXPECT_EQ(NextTreeNode(nullptr), nullptr);
}

TEST(FreeTreeNode, UnlinksFromSiblingsAndParent) {
  Forest f;
  TIndexTreeNode*& tree = f.New();
  TIndexTreeNode* parent = Append(tree, nullptr, 0, "p");
  TIndexTreeNode* first = Append(tree, parent, 1, "1");
  TIndexTreeNode* second = Append(tree, parent, 1, "2");
  TIndexTreeNode* third = Append(tree, parent, 1, "3");

  // Taking a node out of the middle has to join its two neighbours in both directions.
  FreeTreeNode(second);
  EXPECT_EQ(first->Next, third);
  EXPECT_EQ(third->Prev, first);
  // The first child has no left neighbour, so here the parent's FirstChild has to move on to the
  // next sibling.
  FreeTreeNode(first);
  EXPECT_EQ(parent->FirstChild, third);
  EXPECT_EQ(third->Prev, nullptr);
  EXPECT_EQ(Dump(tree), "0 p\n1 3\n");
}

TEST(FreeTreeNode, ToldListenersDropTheirReferencesToItsSearch) {
  // Stands in for the bookmarks and the reading history, which keep the search whose hits they showed.
  std::vector<const TSearchList*> bookmarks;
  // The listener holds a reference to the local vector, so it must be removed by this id before
  // the test returns.
  const int id = AddSearchFreedListener([&bookmarks](const TSearchList* search) {
    for (auto& entry : bookmarks) {
      if (entry == search) entry = nullptr;
    }
  });

  TIndexTreeNode* root = EnsureSearchResultTree();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Caption, platform::Gbk("检索结果"));
  EXPECT_EQ(root->Kind, RootNodeKind);
  // A second call returns the existing root and does not build another.
  EXPECT_EQ(EnsureSearchResultTree(), root);

  TIndexTreeNode* stored = Append(SearchResultTree, root, 1, "search 1");
  stored->Search = std::make_unique<TSearchList>();
  TIndexTreeNode* other = Append(SearchResultTree, root, 1, "search 2");
  other->Search = std::make_unique<TSearchList>();
  // The search about to be freed is listed twice, so the listener has to clear each reference and
  // not stop at the first.
  bookmarks = {stored->Search.get(), other->Search.get(), stored->Search.get()};
  const TSearchList* kept = other->Search.get();

  FreeTreeNode(stored);
  EXPECT_EQ(bookmarks, (std::vector<const TSearchList*>{nullptr, kept, nullptr}));
  EXPECT_EQ(root->FirstChild, other);

  // Removing the listener first means that freeing the whole tree tells nobody, and bookmarks[1]
  // keeps its old address. Only the value of that pointer is compared afterwards; it is not
  // followed.
  RemoveSearchFreedListener(id);
  FreeTreeNodes(SearchResultTree);
  EXPECT_EQ(SearchResultTree, nullptr);
  EXPECT_EQ(bookmarks[1], kept);  // no listener any more
}

TEST(FreeTreeNodes, FreesFollowingSiblingsAndDescendantsOnly) {
  Forest f;
  TIndexTreeNode*& tree = f.New();
  TIndexTreeNode* parent = Append(tree, nullptr, 0, "p", 1);
  TIndexTreeNode* a = Append(tree, parent, 1, "a", 1);
  TIndexTreeNode* b = Append(tree, parent, 1, "b", 1);
  TIndexTreeNode* deep = b;
  // Builds levels 2 to 1999 below b, each node the only child of the one before. A free that
  // recursed would need a call for every one of these levels.
  for (int level = 2; level < 2000; ++level) deep = Append(tree, deep, static_cast<uint16_t>(level), "d", 1);
  Append(tree, parent, 1, "c", 1);

  TIndexTreeNode* chain = b;
  // Starting at b this takes b, the deep chain below it and the later sibling c, while a and the
  // parent stay. It also has to clear a->Next, which would otherwise point at freed memory.
  FreeTreeNodes(chain);
  EXPECT_EQ(chain, nullptr);
  EXPECT_EQ(a->Next, nullptr);
  EXPECT_EQ(Dump(tree), "0 p [1]\n1 a [1]\n");

  // Only a local copy of the pointer is passed, so parent->FirstChild must be cleared by
  // FreeTreeNodes itself and not through its argument.
  TIndexTreeNode* children = parent->FirstChild;
  FreeTreeNodes(children);
  EXPECT_EQ(parent->FirstChild, nullptr);
}

TEST(FreeTreeNode, LeavesAListOfAnotherStructureAlone) {
  auto topic = std::make_unique<TItemIndexList>();
  ASSERT_TRUE(AddItemIndex(*topic, 5, nullptr));
  // Nodes of kinds 4 and 5 only borrow their item list. Both nodes point at the one that topic
  // owns, so freeing them must leave it untouched.
  for (uint8_t kind : {uint8_t{4}, uint8_t{5}}) {
    TIndexTreeNode* node = NewTreeNode(false);
    node->Kind = kind;
    node->Items = topic.get();
    FreeTreeNode(node);
  }
  EXPECT_EQ(topic->Count(), 1);  // still there (the address sanitizer would report a double free)
}

// ---- Item sets ----------------------------------------------------------------------------------

TEST(ItemIndexList, AddCountsItemsPerKindAndClearKeepsTheOwnersValue) {
  TItemIndexList list;
  list.Tag = 42;
  TItemIndex entry;
  entry.GroupId = 9;
  entry.Kinds[asArticle] = {1, 2, 3};
  entry.Kinds[asFormat] = {7};
  ASSERT_TRUE(AddItemIndex(list, 100, &entry));
  ASSERT_TRUE(AddItemIndex(list, 200, nullptr));
  // The same entry is added twice under different group ids, so its items count twice: 3 articles
  // give 6 and 1 page image gives 2. The group added without an entry contributes nothing.
  ASSERT_TRUE(AddItemIndex(list, 300, &entry));

  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GroupIds, (TIntegerList{100, 200, 300}));
  EXPECT_EQ(list.Totals, (std::array<int32_t, 5>{6, 0, 0, 0, 2}));
  // The entry keeps its own group id, 9, although it was added under 100. The id passed to
  // AddItemIndex goes into GroupIds, and a group added without an entry gets -1 inside its item.
  EXPECT_EQ(list.Items[0].GroupId, 9);
  EXPECT_EQ(list.Items[1].GroupId, -1);
  EXPECT_TRUE(list.Items[1].Kinds[asArticle].empty());

  // Clearing empties the groups, items and totals, but Tag belongs to the list's owner and must
  // survive.
  ClearItemIndexList(list);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.Items.empty());
  EXPECT_EQ(list.Totals, (std::array<int32_t, 5>{}));
  EXPECT_EQ(list.Tag, 42);
}

TEST(InsertSortedUnique, InsertsOnlyWhatIsMissing) {
  struct Case {
    int32_t value;
    bool inserted;
    int32_t position;
  };
  // The position is reported whether or not the value was inserted: 5 is found at 2, 4 goes in at
  // 2 before the 5, and 9 goes in at 4, the old length.
  const Case cases[] = {{5, false, 2}, {4, true, 2}, {0, true, 0}, {9, true, 4}, {1, false, 0}};
  for (const auto& c : cases) {
    // Built afresh for each case, so an insertion does not shift the positions expected by the
    // next one.
    TIntegerList list{1, 3, 5, 7};
    int32_t position = -1;
    EXPECT_EQ(InsertSortedUnique(list, c.value, position), c.inserted) << c.value;
    EXPECT_EQ(position, c.position) << c.value;
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    EXPECT_EQ(list.size(), c.inserted ? 5u : 4u);
  }
}

TEST(FreeItemIndexStrings, FreesTheListAndItsSets) {
  auto strings = std::make_unique<TItemIndexStrings>();
  strings->push_back({"value", std::make_unique<TItemIndexList>()});
  // The pointer is taken by reference and left null, so the caller holds no stale pointer to the
  // freed list.
  FreeItemIndexStrings(strings);
  EXPECT_EQ(strings, nullptr);
}

// ---- Result sets --------------------------------------------------------------------------------

namespace {
// Each pair is a hit count followed by the selected flag, 1 or 0.
TSearchResults Results(std::initializer_list<std::pair<int32_t, uint8_t>> entries) {
  TSearchResults results;
  for (auto [count, selected] : entries) results.push_back({count, selected});
  return results;
}
}  // namespace

TEST(SearchResults, CombineEntryByEntryOverTheCommonLength) {
  const TSearchResults mine = Results({{1, 1}, {2, 1}, {3, 0}, {4, 1}});
  const TSearchResults other = Results({{10, 1}, {20, 0}, {30, 1}});
  struct Case {
    const char* name;
    // The second argument is both an operand and the result; the first is only read.
    void (*combine)(const TSearchResults&, TSearchResults&);
    TSearchResults expected;
  };
  // Over the common length the counts are added whatever the operation, 1 + 10 = 11, and only the
  // flags differ: for the first entry 1 and 1 give 1 with AND and OR but 0 with XOR.
  const Case cases[] = {
      // The tail beyond the other set keeps its count; only AND deselects it.
      {"and", AndSearchResults, Results({{11, 1}, {22, 0}, {33, 0}, {4, 0}})},
      {"or", OrSearchResults, Results({{11, 1}, {22, 1}, {33, 1}, {4, 1}})},
      {"xor", XorSearchResults, Results({{11, 0}, {22, 1}, {33, 1}, {4, 1}})},
  };
  for (const auto& c : cases) {
    TSearchResults results = mine;
    c.combine(other, results);
    EXPECT_EQ(results, c.expected) << c.name;
  }

  // The result never grows to the length of the other set: its single entry becomes 1 + 1 = 2, and
  // the other three entries of mine are ignored.
  TSearchResults shorter = Results({{1, 1}});
  AndSearchResults(mine, shorter);
  EXPECT_EQ(shorter, Results({{2, 1}}));
}

TEST(SearchResults, NotTwiceRestoresSelectionButNotCounts) {
  TSearchResults results = Results({{5, 1}, {6, 0}});
  // Negation flips the flags and sets the counts to 0, so {5, 1} becomes {0, 0}. The second call
  // brings back the flag but cannot bring back the 5.
  NotSearchResults(results);
  EXPECT_EQ(results, Results({{0, 0}, {0, 1}}));
  NotSearchResults(results);
  EXPECT_EQ(results, Results({{0, 1}, {0, 0}}));
  // Sets every flag to the given value, whatever it was before.
  FillSearchResults(1, results);
  EXPECT_EQ(results, Results({{0, 1}, {0, 1}}));
}

// ---- Searches -----------------------------------------------------------------------------------

namespace {

// Holds one condition for each type of term, in the order text, tree, date, number, list. The
// tests below reach them by these positions, 0 to 4, so the order must not change.
TSearchList SampleQuery() {
  TSearchList q;
  q.Groups = {11, 22, 33};
  q.Kind = asArticle;
  q.FullTextItems.Include(13);
  q.Conditions.push_back({0, TStrSearchList{{0, "text", 0, 0}, {3, "not", 0, 0}}, 0});
  q.Conditions.push_back({1, TTreeSearchList{{0, 1, 0, "A", "B"}}, 10});
  q.Conditions.push_back({0, TDateSearchList{{0, 0, 0, PackDate(2004, 1, 0), PackDate(2004, 12, 31)}}, 3});
  q.Conditions.push_back({0, TNumSearchList{{0, 1, 9, 0, 0}}, 1});
  q.Conditions.push_back({2, TListSearchList{{0, "name", 1, 0, 0}}, 17});
  return q;
}

// std::get throws when the condition holds another type of list, so a wrong index or type fails
// the test at once and does not read foreign data.
template <typename List>
List& TermsOf(TSearchList& q, size_t condition) {
  return std::get<List>(q.Conditions[condition].Terms);
}

}  // namespace

TEST(SameSearchList, ComparesWhatTheQueryAsksForOnly) {
  struct Case {
    const char* change;
    void (*apply)(TSearchList&);
    bool same;
  };
  // Each row changes one aspect of the sample and says whether the query still counts as the same.
  // Options are not treated alike: those of tree and number terms are ignored, but the first
  // option of a list term matters. Groups may come in any order, yet repeating one makes a
  // different query.
  const Case cases[] = {
      {"nothing", [](TSearchList&) {}, true},
      {"IgnoreCase", [](TSearchList& q) { q.IgnoreCase = 1; }, true},
      {"IgnoreWidth, run time, usage", [](TSearchList& q) { q.IgnoreWidth = 1; q.ElapsedMs = 9; q.Usage.UseCount = 4; }, true},
      {"marks", [](TSearchList& q) { MarkAllSearchTerms(&q); }, true},
      {"groups reordered", [](TSearchList& q) { q.Groups = {33, 11, 22}; }, true},
      {"group repeated", [](TSearchList& q) { q.Groups = {11, 22, 33, 11}; }, false},
      {"group replaced", [](TSearchList& q) { q.Groups = {11, 22, 44}; }, false},
      {"kind", [](TSearchList& q) { q.Kind = asTable; }, false},
      {"full-text items", [](TSearchList& q) { q.FullTextItems.Include(12); }, false},
      {"condition operator", [](TSearchList& q) { q.Conditions[1].Operator = 0; }, false},
      {"condition item", [](TSearchList& q) { q.Conditions[1].Item = 28; }, false},
      {"condition dropped", [](TSearchList& q) { q.Conditions.pop_back(); }, false},
      {"text term", [](TSearchList& q) { TermsOf<TStrSearchList>(q, 0)[1].Text = "now"; }, false},
      {"text term operator", [](TSearchList& q) { TermsOf<TStrSearchList>(q, 0)[1].Operator = 0; }, false},
      {"text term expanded", [](TSearchList& q) { TermsOf<TStrSearchList>(q, 0)[1].Expanded = 1; }, true},
      {"text term added", [](TSearchList& q) { TermsOf<TStrSearchList>(q, 0).push_back({}); }, false},
      {"tree second text", [](TSearchList& q) { TermsOf<TTreeSearchList>(q, 1)[0].High = "C"; }, false},
      {"tree option", [](TSearchList& q) { TermsOf<TTreeSearchList>(q, 1)[0].Option = 0; }, true},
      {"date to", [](TSearchList& q) { TermsOf<TDateSearchList>(q, 2)[0].To = PackDate(2005, 1, 1); }, false},
      {"number high", [](TSearchList& q) { TermsOf<TNumSearchList>(q, 3)[0].High = 8; }, false},
      {"number option", [](TSearchList& q) { TermsOf<TNumSearchList>(q, 3)[0].Option = 1; }, true},
      {"list first option", [](TSearchList& q) { TermsOf<TListSearchList>(q, 4)[0].Option = 0; }, false},
      {"list second option", [](TSearchList& q) { TermsOf<TListSearchList>(q, 4)[0].Option2 = 1; }, true},
      {"terms of another type", [](TSearchList& q) { q.Conditions[4].Terms = TStrSearchList{{0, "name", 0, 0}}; }, false},
  };
  const TSearchList base = SampleQuery();
  for (const auto& c : cases) {
    // Starts from a new sample each time, so the changes do not add up from case to case.
    TSearchList changed = SampleQuery();
    c.apply(changed);
    EXPECT_EQ(SameSearchList(base, changed), c.same) << c.change;
    // Both directions are checked because a one-sided test could miss extras: every group of {11,
    // 22, 33} is found in {11, 22, 33, 11}, although the lists differ in length.
    EXPECT_EQ(SameSearchList(changed, base), c.same) << c.change;
  }
}

TEST(MarkAllSearchTerms, MarksEveryTermOfEveryCondition) {
  TSearchList q = SampleQuery();
  q.Conditions.push_back({0, std::monostate(), 38});  // an item without values has no terms
  // Returns its argument, so the call can stand inside an expression; null is handed back
  // unchanged.
  EXPECT_EQ(MarkAllSearchTerms(&q), &q);
  // Looks at the second text term, which would stay unmarked if only the first of each condition
  // were marked.
  EXPECT_EQ(TermsOf<TStrSearchList>(q, 0)[1].Mark, 1);
  EXPECT_EQ(TermsOf<TTreeSearchList>(q, 1)[0].Mark, 1);
  EXPECT_EQ(TermsOf<TDateSearchList>(q, 2)[0].Mark, 1);
  EXPECT_EQ(TermsOf<TNumSearchList>(q, 3)[0].Mark, 1);
  EXPECT_EQ(TermsOf<TListSearchList>(q, 4)[0].Mark, 1);
  EXPECT_EQ(MarkAllSearchTerms(nullptr), nullptr);
}

TEST(TermListForItemType, FollowsTheItemType) {
  struct Case {
    TSummaryItemType type;
    size_t alternative;
  };
  // The numbers are positions in the variant of term lists, so reordering its alternatives changes
  // them. Coded trees share a list type with trees, and measures share one with numbers. An
  // unknown type such as 99 falls back to position 0, like an item without values.
  const Case cases[] = {{sitNone, 0},  {sitTree, 1},    {sitCodedTree, 1}, {sitDate, 2},
                        {sitNumber, 3}, {sitMeasure, 3}, {sitValueList, 4}, {sitText, 5},
                        {static_cast<TSummaryItemType>(99), 0}};
  for (const auto& c : cases) EXPECT_EQ(TermListForItemType(c.type).index(), c.alternative) << int(c.type);
}

TEST(PackDate, PutsYearMonthAndDayInTheirBits) {
  // The year takes the low 16 bits, the month starts at bit 16 and the day at bit 24. With the day
  // on top, packed values do not sort by date: 31 January 2004 is a larger number than 1 January
  // 2005.
  EXPECT_EQ(PackDate(2004, 3, 5), 2004 | 3 << 16 | 5 << 24);
  // A month and day of 0 add no bits, so a year alone packs to the year itself.
  EXPECT_EQ(PackDate(2004, 0, 0), 2004);
  // Read by bytes: 0x1F is day 31, 0x0C is month 12 and 0x07D4 is 2004.
  EXPECT_EQ(static_cast<uint32_t>(PackDate(2004, 12, 31)), 0x1F0C07D4u);
}

// A worker that frees a stored search waits while the listeners, which keep their references on
// the interface thread, are told there.
TEST(FreeTreeNode, ListenersAreToldOnTheInterfaceThreadWhenAWorkerFreesTheNode) {
  std::thread::id toldOn;
  // Holds the address as a plain number, since the search itself is gone by the time the two are
  // compared.
  uintptr_t toldSearch = 0;
  const int id = AddSearchFreedListener([&](const TSearchList* search) {
    toldOn = std::this_thread::get_id();
    toldSearch = reinterpret_cast<uintptr_t>(search);
  });
  TIndexTreeNode* node = NewTreeNode(false);
  node->Search = std::make_unique<TSearchList>();
  // Has to be read before the worker starts, because the worker frees the node and its search.
  const auto search = reinterpret_cast<uintptr_t>(node->Search.get());
  // Written by the worker and polled by this thread, hence atomic. It is set only after
  // FreeTreeNode has returned, so the loop below runs until the listeners have been told.
  std::atomic<bool> freed = false;
  std::thread worker([&] {
    FreeTreeNode(node);
    freed = true;
  });
  while (!freed) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Joining has to wait until the loop has ended. Joined earlier, this thread would stop
  // processing the events the worker is waiting on, and neither would go on.
  worker.join();
  RemoveSearchFreedListener(id);
  // The listener ran on the thread that processed the events, although another thread freed the
  // node.
  EXPECT_EQ(toldOn, std::this_thread::get_id());
  EXPECT_EQ(toldSearch, search);
}
