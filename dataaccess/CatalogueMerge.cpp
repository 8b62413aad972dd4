#include "dataaccess/CatalogueMerge.h"

#include <algorithm>
#include <iterator>
#include <vector>

// ---- Indexed insertion --------------------------------------------------------------------------

TIndexedTreeInsert::TIndexedTreeInsert(TIndexTreeNode* first, bool byCode) : byCode_(byCode) {
  for (TIndexTreeNode* node = first; node; node = NextTreeNode(node)) {
    std::string path = TreeNodePath(node, byCode_, true);
    if (byCode_) {
      if (!ordered_.empty() && !(std::prev(ordered_.end())->first < path)) {
        Abandon();
        return;
      }
      ordered_.emplace_hint(ordered_.end(), std::move(path), node);
    } else {
      firstByPath_.emplace(std::move(path), node);
      last_ = node;
    }
  }
}

void TIndexedTreeInsert::Abandon() {
  indexed_ = false;
  firstByPath_.clear();
  ordered_.clear();
  last_ = nullptr;
}

// The walk of InsertTreeNode goes on in pre-order while the candidate's path differs from the
// node's (without byCode: it stops at the first node with the path, or passes the last node), or
// while the node's path sorts after the candidate's (with byCode: in a tree whose paths ascend in
// pre-order it stops at the first path not below the node's, its predecessor being the previous
// path). A new node is linked right after the walk's last node; it is recorded when it sits between
// the walk's last node and its stop in pre-order and, with byCode, its path sorts between theirs.
TIndexTreeNode* TIndexedTreeInsert::Insert(TIndexTreeNode*& first, const TIndexTreeNode* node) {
  if (!indexed_) return InsertTreeNode(first, node, byCode_);
  const std::string path = TreeNodePath(node, byCode_, true);
  TTreeNodePlace place;
  auto stop = ordered_.end();
  if (byCode_) {
    stop = ordered_.lower_bound(path);
    if (stop != ordered_.end()) {
      place.Candidate = stop->second;
      place.Equal = stop->first == path;
    }
    if (stop != ordered_.begin()) place.Previous = std::prev(stop)->second;
  } else if (const auto found = firstByPath_.find(path); found != firstByPath_.end()) {
    place.Candidate = found->second;
    place.Equal = true;
  } else {
    place.Previous = last_;
  }

  TIndexTreeNode* target = PlaceTreeNode(first, node, place);
  if (!target || place.Equal) return target;

  bool inPlace = (place.Previous ? NextTreeNode(place.Previous) == target : first == target) &&
                 NextTreeNode(target) == place.Candidate;
  std::string added = TreeNodePath(target, byCode_, true);
  if (byCode_) {
    inPlace = inPlace && (stop == ordered_.begin() || std::prev(stop)->first < added) &&
              (stop == ordered_.end() || added < stop->first);
    if (inPlace) ordered_.emplace_hint(stop, std::move(added), target);
  } else if (inPlace) {
    firstByPath_.emplace(std::move(added), target);
    last_ = target;
  }
  if (!inPlace) Abandon();
  return target;
}

// ---- Trees --------------------------------------------------------------------------------------

namespace {

TIndexTreeNode* LastSibling(TIndexTreeNode* node) {
  while (node && node->Next) node = node->Next;
  return node;
}

void SetParents(TIndexTreeNode* first, TIndexTreeNode* parent) {
  for (TIndexTreeNode* node = first; node; node = node->Next) node->Parent = parent;
}

// The reader's tree of the row, which the reader forgets, as children of parent (none: a top
// level).
TIndexTreeNode* TakeTree(TDataServer& reader, int row, TIndexTreeNode* parent) {
  TIndexTreeNode* tree = reader.SetIndexTree(row, nullptr);
  SetParents(tree, parent);
  return tree;
}

TIndexTreeNode* NewGroupNode(const std::string& name) {
  TIndexTreeNode* node = NewTreeNode(false);
  if (node) {
    node->Kind = RootNodeKind;
    node->Caption = name;
  }
  return node;
}

void AppendSibling(TIndexTreeNode* last, TIndexTreeNode* node) {
  last->Next = node;
  node->Prev = last;
}

// The item groups of `from` that `into` lacks join it; without a list `into` takes from's.
void MergeItemLists(TIndexTreeNode& into, TIndexTreeNode& from) {
  if (!from.Items || !into.OwnsItems() || !from.OwnsItems()) return;
  if (!into.Items) {
    into.Items = std::exchange(from.Items, nullptr);
    return;
  }
  const TItemIndexList& source = *from.Items;
  const size_t groups = std::min(source.GroupIds.size(), source.Items.size());
  for (size_t i = 0; i < groups; ++i) {
    const TIntegerList& present = into.Items->GroupIds;
    if (std::find(present.begin(), present.end(), source.GroupIds[i]) == present.end())
      AddItemIndex(*into.Items, source.GroupIds[i], &source.Items[i]);
  }
}

// `last` is the last node of a level before an appended chain (its next sibling on). While the first
// appended node has last's caption it is merged into last and freed: its followers follow last, its
// items join last's, and its children either become last's or are appended after last's own
// children, where the same joining goes on one level down. So consecutive groups that share a year
// (or a year and a month) give one node for it.
void JoinJunction(TIndexTreeNode* last) {
  while (last && last->Next && last->Next->Caption == last->Caption) {
    TIndexTreeNode* appended = last->Next;
    last->Next = appended->Next;
    if (appended->Next) appended->Next->Prev = last;
    MergeItemLists(*last, *appended);
    TIndexTreeNode* children = std::exchange(appended->FirstChild, nullptr);
    appended->Next = appended->Prev = appended->Parent = nullptr;
    FreeTreeNode(appended);
    if (!children) return;
    SetParents(children, last);
    if (!last->FirstChild) {
      last->FirstChild = children;
      return;
    }
    TIndexTreeNode* lastChild = LastSibling(last->FirstChild);
    AppendSibling(lastChild, children);
    last = lastChild;
  }
}

// chain is appended after the level whose last node is last, and the junction joined.
void AppendAndJoin(TIndexTreeNode* last, TIndexTreeNode* chain) {
  if (!chain) return;
  AppendSibling(last, chain);
  JoinJunction(last);
}

}  // namespace

struct TCatalogueMerger::TValueIndex {
  std::unordered_map<std::string, TItemIndexList*> byText;  // the first value of each text
  bool keysAscend = true;  // the list stands in ascending order of its keys
};

TCatalogueMerger::TCatalogueMerger(bool listGroupNames, bool checkDateOverlap)
    : listGroupNames_(listGroupNames), checkDateOverlap_(checkDateOverlap) {}

TCatalogueMerger::~TCatalogueMerger() = default;

// Every node of the group's tree, in pre-order, goes in with InsertTreeNode. The nodes below a
// group-name node are indexed as a tree of their own: while they are merged they are cut loose from
// that node, so that the paths, the walk and the linking stay within the group's own dates.
TIndexTreeNode* TCatalogueMerger::InsertAll(int row, const TIndexTreeNode* scope,
                                            TIndexTreeNode* first, const TIndexTreeNode* groupTree,
                                            bool byCode) {
  auto& inserter = inserters_[{row, scope}];
  if (!inserter) inserter = std::make_unique<TIndexedTreeInsert>(first, byCode);
  for (const TIndexTreeNode* node = groupTree; node; node = NextTreeNode(node))
    if (!inserter->Insert(first, node)) break;
  return first;
}

void TCatalogueMerger::MergeIndexTree(int row, TDataServer& reader, const std::string& groupName) {
  if (row < 1 || row > IndexedItemCount) return;
  const TSummaryItemType type = SummaryItemTable[row].ItemType;
  if (type < sitTree || type > sitDate) return;
  const TIndexTreeNode* groupTree = reader.GetIndexTree(row);
  if (!groupTree) return;
  TIndexTreeNode*& tree = CatalogueTrees[row - 1];
  const bool byCode = type == sitCodedTree;
  const bool dates = type == sitDate;
  const bool groupNames = row == 3 && listGroupNames_;

  if (!tree) {
    if (dates && groupNames) {
      tree = NewGroupNode(groupName);
      if (tree) tree->FirstChild = TakeTree(reader, row, tree);
    } else if (dates) {
      tree = TakeTree(reader, row, nullptr);
    } else {
      tree = InsertAll(row, nullptr, tree, groupTree, byCode);
    }
  } else if (groupNames) {
    TIndexTreeNode* group = tree;
    while (group && group->Caption != groupName) group = group->Next;
    if (!group) {
      group = NewGroupNode(groupName);
      if (group) AppendSibling(LastSibling(tree), group);
    }
    if (!group) {
      // Out of memory: the group's dates are left out.
    } else if (!group->FirstChild) {
      group->FirstChild = TakeTree(reader, row, group);
    } else if (!checkDateOverlap_) {
      AppendAndJoin(LastSibling(group->FirstChild), TakeTree(reader, row, group));
    } else {
      SetParents(group->FirstChild, nullptr);
      group->FirstChild = InsertAll(row, group, group->FirstChild, groupTree, byCode);
      SetParents(group->FirstChild, group);
    }
  } else if (!dates || checkDateOverlap_) {
    tree = InsertAll(row, nullptr, tree, groupTree, byCode);
  } else {
    AppendAndJoin(LastSibling(tree), TakeTree(reader, row, nullptr));
  }
  // What the catalogue did not take was copied; the reader need not keep it.
  TIndexTreeNode* rest = reader.SetIndexTree(row, nullptr);
  FreeTreeNodes(rest);
}

// ---- Value lists --------------------------------------------------------------------------------

TCatalogueMerger::TValueIndex& TCatalogueMerger::ValueIndexOf(int row) {
  auto& index = valueIndexes_[row];
  if (!index) {
    index = std::make_unique<TValueIndex>();
    const TItemIndexStrings& list = *CatalogueValueLists[row - 1];
    for (size_t i = 0; i < list.size(); ++i) {
      index->byText.emplace(list[i].Text, list[i].Items.get());
      if (i > 0 && list[i].Items->Tag < list[i - 1].Items->Tag) index->keysAscend = false;
    }
  }
  return *index;
}

// A value whose text the catalogue has joins that value. A new number (type 4) goes before the
// first value whose key is not below its own, or joins that value when the keys are equal; a new
// value of a list (type 5) is appended with the list's count as its key.
void TCatalogueMerger::MergeValueList(int row, TDataServer& reader) {
  if (row < 1 || row > IndexedItemCount) return;
  const TSummaryItemType type = SummaryItemTable[row].ItemType;
  if (type != sitNumber && type != sitValueList) return;
  if (!reader.GetValueList(row)) return;
  std::unique_ptr<TItemIndexStrings> values = reader.SetValueList(row, nullptr);
  std::erase_if(*values, [](const TItemIndexString& v) { return !v.Items || v.Items->Count() == 0; });
  auto& list = CatalogueValueLists[row - 1];
  if (!list) {
    list = std::move(values);
    return;
  }

  TValueIndex& index = ValueIndexOf(row);
  auto join = [](TItemIndexList& into, const TItemIndexList& from) {
    AddItemIndex(into, from.GroupIds[0], &from.Items[0]);
  };
  for (TItemIndexString& value : *values) {
    if (const auto found = index.byText.find(value.Text); found != index.byText.end()) {
      join(*found->second, *value.Items);
      continue;
    }
    if (type == sitNumber) {
      const int32_t key = value.Items->Tag;
      const auto keyBelow = [key](const TItemIndexString& v) { return v.Items->Tag < key; };
      const auto at =
          index.keysAscend
              ? std::partition_point(list->begin(), list->end(), keyBelow)
              : std::find_if_not(list->begin(), list->end(), keyBelow);
      if (at != list->end() && at->Items->Tag == key) {
        join(*at->Items, *value.Items);
        continue;
      }
      index.byText.emplace(value.Text, value.Items.get());
      list->insert(at, std::move(value));
    } else {
      value.Items->Tag = static_cast<int32_t>(list->size());
      index.byText.emplace(value.Text, value.Items.get());
      list->push_back(std::move(value));
    }
  }
}

// ---- Self-made characters -----------------------------------------------------------------------

void TCatalogueMerger::MergeGlyphs(const TDataServer& reader, int32_t groupId) {
  const std::array<const std::vector<std::vector<uint8_t>>*, 2> sets = {&reader.HalfGlyphs,
                                                                        &reader.FullGlyphs};
  for (int set = 0; set < 2; ++set) {
    TCustomFontList& fonts = CatalogueGlyphs[set];
    const size_t count = std::min(sets[set]->size(), size_t{0xFFFF});
    for (size_t n = 0; n < count; ++n) {
      const std::vector<uint8_t>& bitmap = (*sets[set])[n];
      const auto [at, added] =
          glyphIndexes_[set].emplace(std::string(bitmap.begin(), bitmap.end()), fonts.size());
      if (added) fonts.emplace_back();
      fonts[at->second].GroupIds.push_back(groupId);
      fonts[at->second].Glyphs.push_back(static_cast<uint16_t>(n));
    }
  }
}

// ---- Descending years ---------------------------------------------------------------------------

namespace {

// The level ordered as OrderDateTreeDescending says; returns its new first node.
TIndexTreeNode* OrderLevelDescending(TIndexTreeNode* first) {
  std::vector<TIndexTreeNode*> others;
  std::vector<TIndexTreeNode*> marks;
  for (TIndexTreeNode* node = first; node; node = node->Next)
    (CataloguePrefixLetter(node->Caption) > 0 ? marks : others).push_back(node);
  std::stable_sort(others.begin(), others.end(),
                   [](const TIndexTreeNode* a, const TIndexTreeNode* b) {
                     return b->Caption < a->Caption;
                   });
  for (TIndexTreeNode* mark : marks) {
    mark->FirstChild = OrderLevelDescending(mark->FirstChild);
    others.push_back(mark);
  }
  TIndexTreeNode* previous = nullptr;
  for (TIndexTreeNode* node : others) {
    node->Prev = previous;
    node->Next = nullptr;
    if (previous) previous->Next = node;
    previous = node;
  }
  return others.empty() ? nullptr : others.front();
}

}  // namespace

void OrderDateTreeDescending(bool listGroupNames) {
  TIndexTreeNode*& tree = CatalogueTrees[3 - 1];
  if (!tree) return;
  if (listGroupNames && tree->Kind == RootNodeKind) {
    for (TIndexTreeNode* group = tree; group; group = group->Next)
      group->FirstChild = OrderLevelDescending(group->FirstChild);
  } else {
    tree = OrderLevelDescending(tree);
  }
}
