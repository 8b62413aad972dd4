#include "foundation/StructureTrees.h"

#include <algorithm>
#include <map>
#include <new>
#include <type_traits>
#include <utility>

#include "foundation/Tools.h"
#include "foundation/TorvaThread.h"
#include "platform/GbkText.h"

// ---- Item sets ----------------------------------------------------------------------------------

void ClearItemIndexList(TItemIndexList& list) {
  TIntegerList().swap(list.GroupIds);
  std::vector<TItemIndex>().swap(list.Items);
  list.Totals.fill(0);
}

bool AddItemIndex(TItemIndexList& list, int32_t groupId, const TItemIndex* index) {
  try {
    TItemIndex entry;
    if (index) {
      entry = *index;
    } else {
      entry.GroupId = -1;
    }
    list.GroupIds.push_back(groupId);
    try {
      list.Items.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
      list.GroupIds.pop_back();
      throw;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (index) {
    for (int kind = 0; kind < ItemKindCount; ++kind) {
      list.Totals[kind] += static_cast<int32_t>(index->Kinds[kind].size());
    }
  }
  return true;
}

bool InsertSortedUnique(TIntegerList& list, int32_t value, int32_t& position) {
  const auto at = std::lower_bound(list.begin(), list.end(), value);
  position = static_cast<int32_t>(at - list.begin());
  if (at != list.end() && *at == value) return false;
  list.insert(at, value);
  return true;
}

void FreeItemIndexStrings(std::unique_ptr<TItemIndexStrings>& strings) { strings.reset(); }

// ---- Result sets --------------------------------------------------------------------------------

namespace {

uint8_t Flag(bool value) { return value ? 1 : 0; }

template <typename Combine>
void CombineSearchResults(const TSearchResults& other, TSearchResults& results, Combine combine) {
  const size_t common = std::min(other.size(), results.size());
  for (size_t i = 0; i < common; ++i) {
    results[i].Count += other[i].Count;
    results[i].Selected = Flag(combine(results[i].Selected != 0, other[i].Selected != 0));
  }
}

}  // namespace

void FillSearchResults(uint8_t flag, TSearchResults& results) {
  for (auto& entry : results) entry = TSearchResult{0, flag};
}

void AndSearchResults(const TSearchResults& other, TSearchResults& results) {
  CombineSearchResults(other, results, [](bool a, bool b) { return a && b; });
  // An item the other set does not reach cannot satisfy both; its hits still count.
  for (size_t i = other.size(); i < results.size(); ++i) results[i].Selected = 0;
}

void OrSearchResults(const TSearchResults& other, TSearchResults& results) {
  CombineSearchResults(other, results, [](bool a, bool b) { return a || b; });
}

void XorSearchResults(const TSearchResults& other, TSearchResults& results) {
  CombineSearchResults(other, results, [](bool a, bool b) { return a != b; });
}

void NotSearchResults(TSearchResults& results) {
  for (auto& entry : results) entry = TSearchResult{0, Flag(entry.Selected == 0)};
}

// ---- Searches -----------------------------------------------------------------------------------

TSearchTerms TermListForItemType(TSummaryItemType type) {
  switch (type) {
    case sitTree:
    case sitCodedTree:
      return TTreeSearchList();
    case sitDate:
      return TDateSearchList();
    case sitNumber:
    case sitMeasure:
      return TNumSearchList();
    case sitValueList:
      return TListSearchList();
    case sitText:
      return TStrSearchList();
    default:
      return std::monostate();
  }
}

void FreeSearchList(std::unique_ptr<TSearchList>& list) { list.reset(); }

TSearchList* MarkAllSearchTerms(TSearchList* list) {
  if (!list) return nullptr;
  for (auto& condition : list->Conditions) {
    std::visit(
        [](auto& terms) {
          if constexpr (!std::is_same_v<std::decay_t<decltype(terms)>, std::monostate>) {
            for (auto& term : terms) term.Mark = 1;
          }
        },
        condition.Terms);
  }
  return list;
}

namespace {

// The fields that decide what a term asks for.
bool SameTerm(const TTreeSearch& a, const TTreeSearch& b) {
  return a.Operator == b.Operator && a.Low == b.Low && a.High == b.High;
}
bool SameTerm(const TDateSearch& a, const TDateSearch& b) {
  return a.Operator == b.Operator && a.From == b.From && a.To == b.To;
}
bool SameTerm(const TNumSearch& a, const TNumSearch& b) {
  return a.Operator == b.Operator && a.Low == b.Low && a.High == b.High;
}
bool SameTerm(const TListSearch& a, const TListSearch& b) {
  return a.Operator == b.Operator && a.Text == b.Text && a.Option == b.Option;
}
bool SameTerm(const TStrSearch& a, const TStrSearch& b) {
  return a.Operator == b.Operator && a.Text == b.Text;
}

bool SameTerms(const TSearchTerms& a, const TSearchTerms& b) {
  if (a.index() != b.index()) return false;
  return std::visit(
      [&b](const auto& termsA) {
        using List = std::decay_t<decltype(termsA)>;
        if constexpr (std::is_same_v<List, std::monostate>) {
          return true;
        } else {
          const List& termsB = std::get<List>(b);
          return std::equal(termsA.begin(), termsA.end(), termsB.begin(), termsB.end(),
                            [](const auto& x, const auto& y) { return SameTerm(x, y); });
        }
      },
      a);
}

}  // namespace

bool SameSearchList(const TSearchList& a, const TSearchList& b) {
  if (a.Kind != b.Kind || a.Conditions.size() != b.Conditions.size()) return false;
  // The groups are compared as sets, but a repeated id makes the sizes differ and the searches too.
  if (a.Groups.size() != b.Groups.size()) return false;
  for (int32_t id : a.Groups) {
    if (std::find(b.Groups.begin(), b.Groups.end(), id) == b.Groups.end()) return false;
  }
  if (!(a.FullTextItems == b.FullTextItems)) return false;
  for (size_t i = 0; i < a.Conditions.size(); ++i) {
    const TSearchCondition& x = a.Conditions[i];
    const TSearchCondition& y = b.Conditions[i];
    if (x.Operator != y.Operator || x.Item != y.Item || !SameTerms(x.Terms, y.Terms)) return false;
  }
  return true;
}

// ---- Trees --------------------------------------------------------------------------------------

namespace {

std::map<int, TSearchFreedListener>& SearchFreedListeners() {
  static std::map<int, TSearchFreedListener> listeners;
  return listeners;
}

// Frees one node that is already out of every chain, telling the listeners about its search first
// so that no bookmark keeps pointing at it. The listeners keep their references on the interface
// thread, so they are told there, and the thread that frees the node waits for them: a search
// freed by a worker is gone only once no bookmark points at it any more.
void DisposeNode(TIndexTreeNode* node) {
  if (const TSearchList* search = node->Search.get()) {
    TTORVAThread::Synchronize([search] {
      for (const auto& [id, listener] : SearchFreedListeners()) listener(search);
    });
  }
  delete node;
}

// A description is one text table with its caption, or plain paragraphs; those records are copied.
// Pictures, ruled tables and page regions own viewer controls and work-folder files that a second
// node must not share, so such entries are not carried over.
TSectionList CopyDescription(const TSectionList& source) {
  TSectionList copy;
  for (const TSectionItem& item : source) {
    TSectionItem entry;
    entry.Style = item.Style;
    entry.Width = item.Width;
    entry.Height = item.Height;
    entry.Kind = item.Kind;
    if (const auto* paragraph = item.Record<TParagraphSection>()) {
      entry.Section = std::make_unique<TParagraphSection>(*paragraph);
    } else if (const auto* table = item.Record<TTextTableSection>()) {
      entry.Section = std::make_unique<TTextTableSection>(*table);
    } else if (const auto* heading = item.Record<TCatalogSection>()) {
      entry.Section = std::make_unique<TCatalogSection>(*heading);
    } else if (std::holds_alternative<TBlankLines>(item.Section)) {
      entry.Section = std::get<TBlankLines>(item.Section);
    } else if (!std::holds_alternative<std::monostate>(item.Section)) {
      continue;
    }
    copy.push_back(std::move(entry));
  }
  return copy;
}

}  // namespace

TIndexTreeNode::~TIndexTreeNode() {
  ClearSectionList(Description);
  if (OwnsItems()) delete Items;
}

TIndexTreeNode* NewTreeNode(bool withItems) {
  try {
    auto node = std::make_unique<TIndexTreeNode>();
    if (withItems) node->Items = new TItemIndexList();
    return node.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

TIndexTreeNode* NextTreeNode(const TIndexTreeNode* node) {
  if (!node) return nullptr;
  if (node->FirstChild) return node->FirstChild;
  for (const TIndexTreeNode* at = node; at; at = at->Parent) {
    if (at->Next) return at->Next;
  }
  return nullptr;
}

std::string TreeNodePath(const TIndexTreeNode* node, bool firstWordOnly, bool withAncestors) {
  if (!node) return {};
  auto part = [firstWordOnly](const TIndexTreeNode* n) {
    return firstWordOnly ? FirstWord(n->Caption) : n->Caption;
  };
  std::string path = part(node);
  if (withAncestors) {
    for (const TIndexTreeNode* at = node->Parent; at && at->Kind != RootNodeKind; at = at->Parent) {
      path.insert(0, part(at));
    }
  }
  return path;
}

// Builds a catalogue tree from nodes that arrive one by one, in their own tree's pre-order. A node
// is identified by the captions of its path; with byCode (trees whose values are named by a code,
// the first word of a caption) only the codes count and the siblings are kept in code order.
//
// The tree is walked in pre-order while the candidate differs from node (without byCode) or while
// node's path sorts after the candidate's (with byCode). A candidate with an equal path takes the
// node's items. Otherwise a copy of node is linked in after the last node passed: as the first node
// when there is none, as its first child when it lies at a lower level, else as the next sibling
// of its nearest ancestor-or-self at a level not above node's.
TIndexTreeNode* InsertTreeNode(TIndexTreeNode*& first, const TIndexTreeNode* node, bool byCode) {
  const std::string path = TreeNodePath(node, byCode, true);
  TTreeNodePlace place;
  place.Candidate = first;
  while (place.Candidate) {
    const std::string candidatePath = TreeNodePath(place.Candidate, byCode, true);
    place.Equal = candidatePath == path;
    const bool goOn = byCode ? path > candidatePath : !place.Equal;
    if (!goOn) break;
    place.Previous = place.Candidate;
    place.Candidate = NextTreeNode(place.Candidate);
  }
  if (!place.Candidate) place.Equal = false;
  return PlaceTreeNode(first, node, place);
}

TIndexTreeNode* PlaceTreeNode(TIndexTreeNode*& first, const TIndexTreeNode* node,
                              const TTreeNodePlace& place) {
  TIndexTreeNode* const previous = place.Previous;
  TIndexTreeNode* target = nullptr;
  if (place.Candidate && place.Equal) {
    target = place.Candidate;
  } else {
    TIndexTreeNode* added = NewTreeNode(node->Items != nullptr);
    if (!added) return nullptr;
    try {
      added->Level = node->Level;
      added->Caption = node->Caption;
      added->Kind = node->Kind;
      if (node->Search) added->Search = std::make_unique<TSearchList>(*node->Search);
      added->Description = CopyDescription(node->Description);
    } catch (const std::bad_alloc&) {
      DisposeNode(added);
      return nullptr;
    }

    if (!previous) {
      added->Next = first;
      if (first) {
        added->Parent = first->Parent;
        if (first->Parent && first->Parent->FirstChild == first) first->Parent->FirstChild = added;
        first->Prev = added;
      }
      first = added;
    } else if (previous->Level < added->Level) {
      added->Parent = previous;
      added->Next = previous->FirstChild;
      if (previous->FirstChild) previous->FirstChild->Prev = added;
      previous->FirstChild = added;
    } else {
      TIndexTreeNode* sibling = previous;
      while (sibling->Level > added->Level && sibling->Parent) sibling = sibling->Parent;
      // In a tree whose levels step by one from parent to child, a stop candidate at node's level
      // is exactly this sibling's successor, so it follows the new node.
      added->Parent = sibling->Parent;
      added->Prev = sibling;
      added->Next = sibling->Next;
      if (sibling->Next) sibling->Next->Prev = added;
      sibling->Next = added;
    }
    target = added;
  }

  if (node->Items) {
    if (!target->Items) {
      target->Items = new (std::nothrow) TItemIndexList();
      if (!target->Items) return nullptr;
    }
    // Only the first group's entry travels: a node arrives from one data group's own tree.
    if (node->Items->Count() > 0 && !node->Items->Items.empty() &&
        !AddItemIndex(*target->Items, node->Items->GroupIds[0], &node->Items->Items[0])) {
      return nullptr;
    }
  }
  return target;
}

void FreeTreeNode(TIndexTreeNode* node) {
  if (!node) return;
  if (node->Prev) node->Prev->Next = node->Next;
  if (node->Next) node->Next->Prev = node->Prev;
  if (node->Parent && node->Parent->FirstChild == node) node->Parent->FirstChild = node->Next;
  DisposeNode(node);
}

void FreeTreeNodes(TIndexTreeNode*& node) {
  TIndexTreeNode* top = node;
  node = nullptr;
  if (!top) return;
  // The freed chain runs to its end, so whatever led to it must not lead there any more.
  TIndexTreeNode* const topParent = top->Parent;
  if (top->Prev) top->Prev->Next = nullptr;
  if (topParent && topParent->FirstChild == top) topParent->FirstChild = nullptr;

  // Depth first without recursion (a damaged index may nest deeply): always free the first child
  // of the deepest node reached, then climb back to its parent once the chain below is gone.
  TIndexTreeNode* at = top;
  while (at) {
    if (at->FirstChild) {
      at = at->FirstChild;
      continue;
    }
    TIndexTreeNode* const next = at->Next;
    TIndexTreeNode* const parent = at->Parent;
    const bool inTopChain = parent == topParent;
    if (!inTopChain && parent) parent->FirstChild = next;
    DisposeNode(at);
    at = next ? next : (inTopChain ? nullptr : parent);
  }
}

int AddSearchFreedListener(TSearchFreedListener listener) {
  static int lastId = 0;
  SearchFreedListeners().emplace(++lastId, std::move(listener));
  return lastId;
}

void RemoveSearchFreedListener(int id) { SearchFreedListeners().erase(id); }

TIndexTreeNode* SearchResultTree = nullptr;

TIndexTreeNode* EnsureSearchResultTree() {
  if (!SearchResultTree) {
    SearchResultTree = NewTreeNode(false);
    if (SearchResultTree) {
      SearchResultTree->Caption = platform::Gbk("检索结果");
      SearchResultTree->Kind = RootNodeKind;
    }
  }
  return SearchResultTree;
}
