#pragma once
// The shared shapes of the catalogue and of searching: one node type for every tree (the date and
// column indexes, a data group's index trees, the tree of stored searches), the item set that spans
// several data groups, the per-item result entries of the search engine, and the description of a
// search with its conditions and terms.
//
// Nothing here holds a pointer inside a field that is written to a file: the tree links, the owned
// search and the item list are run-time links kept beside the stored fields.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "foundation/CountedLists.h"
#include "foundation/StructureRecords.h"
#include "foundation/StructureTables.h"
#include "foundation/ToolsDates.h"

// ---- Dates and usage ----------------------------------------------------------------------------

// TPackedDate: year in bits 0 to 15, month in 16 to 23, day in 24 to 31; 0 in month or day means
// that part is not given.
constexpr TPackedDate PackDate(int year, int month, int day) {
  return static_cast<TPackedDate>((static_cast<uint32_t>(year) & 0xFFFFu) |
                                  ((static_cast<uint32_t>(month) & 0xFFu) << 16) |
                                  ((static_cast<uint32_t>(day) & 0xFFu) << 24));
}

// How often and when a stored search, a bookmark, a topic or a used word was used (12 bytes on disc).
struct TUsageRecord {
  int32_t UseCount = 0;
  TPackedDate FirstUsed = 0;
  TPackedDate LastUsed = 0;
  bool operator==(const TUsageRecord&) const = default;
};

// A set of the elements 0 to 39 kept as five bytes, element n being bit n mod 8 of byte n div 8:
// the summary-item rows searched with a full-text condition, the edition's feature switches.
struct TBitSet40 {
  std::array<uint8_t, 5> Bytes{};

  bool Contains(int element) const {
    return element >= 0 && element < 40 && (Bytes[element / 8] >> (element % 8) & 1) != 0;
  }
  void Include(int element) {
    if (element >= 0 && element < 40) Bytes[element / 8] |= static_cast<uint8_t>(1u << (element % 8));
  }
  void Exclude(int element) {
    if (element >= 0 && element < 40) Bytes[element / 8] &= static_cast<uint8_t>(~(1u << (element % 8)));
  }
  bool operator==(const TBitSet40&) const = default;
};

// ---- Item sets ----------------------------------------------------------------------------------

// One data group's share of an item set.
struct TItemIndex {
  int32_t GroupId = 0;
  TIntegerList Hits;   // per item of the searched kind its hit count, parallel to that kind's list
  TArticleList Kinds;  // item numbers per kind
};

// A set of items across data groups. GroupIds and Items are parallel; their length is the count.
struct TItemIndexList {
  int32_t Tag = 0;  // the owner's own value (a sort key, a value id, a topic's index); never touched here
  TIntegerList GroupIds;
  std::array<int32_t, ItemKindCount> Totals{};  // item count per kind over all groups
  std::vector<TItemIndex> Items;

  int32_t Count() const { return static_cast<int32_t>(GroupIds.size()); }
};

// A value list of the catalogue: texts, each with the items that carry it.
struct TItemIndexString {
  std::string Text;
  std::unique_ptr<TItemIndexList> Items;
};
using TItemIndexStrings = std::vector<TItemIndexString>;

// Count 0, both arrays released, totals 0; the owner's Tag stays.
void ClearItemIndexList(TItemIndexList& list);

// Appends groupId and a copy of index (without one: an entry with GroupId -1 and empty lists) and
// adds the index's item counts per kind to Totals. False, with the list as it was, when the arrays
// cannot grow.
bool AddItemIndex(TItemIndexList& list, int32_t groupId, const TItemIndex* index);

// Inserts value into the ascending list unless it is there already. position receives the index
// of the first element not below value. True when inserted.
bool InsertSortedUnique(TIntegerList& list, int32_t value, int32_t& position);

// Frees the value list with every item set it holds; strings becomes none.
void FreeItemIndexStrings(std::unique_ptr<TItemIndexStrings>& strings);

// ---- Result sets --------------------------------------------------------------------------------

// One item of one kind in one data group, as the search engine combines them.
struct TSearchResult {
  int32_t Count = 0;     // hit count
  uint8_t Selected = 0;  // 0 or 1
  bool operator==(const TSearchResult&) const = default;
};
using TSearchResults = std::vector<TSearchResult>;

// The combining rules work entry by entry over the length the two sets have in common.
void FillSearchResults(uint8_t flag, TSearchResults& results);
void AndSearchResults(const TSearchResults& other, TSearchResults& results);
void OrSearchResults(const TSearchResults& other, TSearchResults& results);
void XorSearchResults(const TSearchResults& other, TSearchResults& results);
void NotSearchResults(TSearchResults& results);

// ---- Searches -----------------------------------------------------------------------------------

// The terms of one condition. Every term begins with its own Operator (how it combines with the
// previous term of the condition; the first is 0 AND or 3 AND NOT) and has a run-time Mark
// (1 = highlight the term). The Option bytes belong to the query editors and the search engine.
// TDateSearch and TNumSearch keep their fields in the order of their 11 stored bytes.
struct TTreeSearch {
  uint8_t Operator = 0;
  uint8_t Option = 0;
  uint8_t Mark = 0;
  std::string Low;
  std::string High;
};
struct TDateSearch {
  uint8_t Operator = 0;
  uint8_t Option = 0;
  uint8_t Mark = 0;
  TPackedDate From = 0;
  TPackedDate To = 0;
};
struct TNumSearch {
  uint8_t Operator = 0;
  int32_t Low = 0;
  int32_t High = 0;
  uint8_t Option = 0;
  uint8_t Mark = 0;
};
struct TListSearch {
  uint8_t Operator = 0;
  std::string Text;
  uint8_t Option = 0;   // whole-word switch; the one option byte that makes two queries differ
  uint8_t Option2 = 0;  // related-word switch
  uint8_t Mark = 0;
};
struct TStrSearch {
  uint8_t Operator = 0;
  std::string Text;
  uint8_t Expanded = 0;  // 1: added from a related-word group
  uint8_t Mark = 0;
};

using TTreeSearchList = std::vector<TTreeSearch>;  // item types 1 and 2
using TDateSearchList = std::vector<TDateSearch>;  // type 3
using TNumSearchList = std::vector<TNumSearch>;    // types 4 and 6
using TListSearchList = std::vector<TListSearch>;  // type 5
using TStrSearchList = std::vector<TStrSearch>;    // type 7 and the full text (row 0)

// The term list of a condition; its alternative follows the type of the condition's item, and an
// item of type 0 has none.
using TSearchTerms = std::variant<std::monostate, TTreeSearchList, TDateSearchList, TNumSearchList,
                                  TListSearchList, TStrSearchList>;

// An empty term list of the alternative that fits a summary item of the given type.
TSearchTerms TermListForItemType(TSummaryItemType type);

struct TSearchCondition {
  uint8_t Operator = 0;  // LogicOperatorTable index: how this result combines with the running one
  TSearchTerms Terms;
  uint8_t Item = 0;      // summary-item row
};

struct TSearchList {
  TIntegerList Groups;    // data-group ids to search; empty = every enabled group
  uint8_t Kind = 0;       // TArticleState searched
  uint32_t ElapsedMs = 0; // run time, set by the engine; never stored
  std::vector<TSearchCondition> Conditions;  // in evaluation order
  TUsageRecord Usage;
  TBitSet40 FullTextItems;  // summary-item rows searched together with a full-text condition
  uint8_t IgnoreCase = 0;
  uint8_t IgnoreWidth = 0;  // full- and half-width forms equal
};

// Frees the search with its conditions and terms; list becomes none.
void FreeSearchList(std::unique_ptr<TSearchList>& list);

// Sets Mark on every term of every condition; returns list (none gives none).
TSearchList* MarkAllSearchTerms(TSearchList* list);

// Whether two searches ask the same: kind, groups as sets of equal size, FullTextItems and every
// condition's operator, item and terms. Run time, usage, marks, the switches and the option bytes
// other than a value-list term's first are not compared.
bool SameSearchList(const TSearchList& a, const TSearchList& b);

// ---- Trees --------------------------------------------------------------------------------------

// Node kinds with a meaning of their own here.
inline constexpr uint8_t RootNodeKind = 1;  // a node path stops at it

// A node of any index tree. Siblings form a doubly linked chain; a parent points to its first
// child only. Nodes are made by NewTreeNode and freed by FreeTreeNode or FreeTreeNodes, never
// otherwise.
struct TIndexTreeNode {
  uint16_t Level = 0;
  std::string Caption;
  uint8_t Kind = 0;
  std::unique_ptr<TSearchList> Search;  // a stored search, owned
  // Nodes of kinds 4 and 5 show a list that belongs to another structure; all others own theirs.
  TItemIndexList* Items = nullptr;
  TSectionList Description;  // the displayed description of a stored search, owned

  TIndexTreeNode* Parent = nullptr;
  TIndexTreeNode* FirstChild = nullptr;
  TIndexTreeNode* Prev = nullptr;
  TIndexTreeNode* Next = nullptr;

  TIndexTreeNode() = default;
  TIndexTreeNode(const TIndexTreeNode&) = delete;
  TIndexTreeNode& operator=(const TIndexTreeNode&) = delete;
  ~TIndexTreeNode();

  bool OwnsItems() const { return Kind != 4 && Kind != 5; }
};

// A zeroed node, with an empty item list when withItems; none when memory runs out.
TIndexTreeNode* NewTreeNode(bool withItems);

// Merges node into the tree that starts at first (see the definition) and returns the node that now
// holds its content, or none when memory runs out. node itself is not linked or changed.
TIndexTreeNode* InsertTreeNode(TIndexTreeNode*& first, const TIndexTreeNode* node, bool byCode);

// Where InsertTreeNode's walk stops for a node: the candidate it stopped at (none at the end), the
// node it passed last (none when it stopped at first) and whether the candidate's path equals the
// node's.
struct TTreeNodePlace {
  TIndexTreeNode* Previous = nullptr;
  TIndexTreeNode* Candidate = nullptr;
  bool Equal = false;
};

// The second half of InsertTreeNode, for a caller that finds the walk's stop by other means (an
// index over the paths): merges node at that place and returns the node that now holds its content.
TIndexTreeNode* PlaceTreeNode(TIndexTreeNode*& first, const TIndexTreeNode* node,
                              const TTreeNodePlace& place);

// The pre-order successor: the first child, else the next sibling, else the next sibling of the
// nearest ancestor that has one.
TIndexTreeNode* NextTreeNode(const TIndexTreeNode* node);

// The node's caption (its first word when firstWordOnly); with withAncestors the ancestors' captions
// in front, outermost first, up to but not including the first ancestor of RootNodeKind. No
// separator. Empty for none.
std::string TreeNodePath(const TIndexTreeNode* node, bool firstWordOnly, bool withAncestors);

// Unlinks node from its siblings and its parent and frees it with its description, its search and
// (unless it only shows another structure's list) its item list. Its children are not touched.
void FreeTreeNode(TIndexTreeNode* node);

// Frees node, all its following siblings and all their descendants; node becomes none.
void FreeTreeNodes(TIndexTreeNode*& node);

// Bookmarks and the reading history refer to the search whose hits they showed. Whoever keeps such
// references registers here and is told before a search of a tree node is freed. Listeners are
// added, removed and called on the interface thread only: a worker that frees a node with a
// search waits while the interface thread tells them (it must not free one while the interface
// thread waits for the worker without running its event loop).
using TSearchFreedListener = std::function<void(const TSearchList* search)>;
int AddSearchFreedListener(TSearchFreedListener listener);
void RemoveSearchFreedListener(int id);

// The root ("检索结果", RootNodeKind) under which every stored search hangs; none until created.
extern TIndexTreeNode* SearchResultTree;

// SearchResultTree, created first when it is absent (none when memory runs out).
TIndexTreeNode* EnsureSearchResultTree();
