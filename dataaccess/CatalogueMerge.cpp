#include "dataaccess/CatalogueMerge.h"

#include <algorithm>
#include <iterator>
#include <vector>

// ---- Tree merging -------------------------------------------------------------------------------

namespace {

TIndexTreeNode* LastSiblingOf(TIndexTreeNode* node) {
  while (node && node->Next) node = node->Next;
  return node;
}

}  // namespace

TCatalogueTreeMerge::TCatalogueTreeMerge(TIndexTreeNode* first, bool byCode)
    : byCode_(byCode), lastTop_(LastSiblingOf(first)) {
  for (TIndexTreeNode* node = first; node; node = NextTreeNode(node)) {
    std::string path = TreeNodePath(node, byCode_, true);
    if (!byCode_) {
      firstByPath_.emplace(std::move(path), node);
    } else if (ordered_.empty() || std::prev(ordered_.end())->first < path) {
      ordered_.emplace_hint(ordered_.end(), std::move(path), node);
    } else {
      Abandon();
      return;
    }
  }
}

void TCatalogueTreeMerge::Abandon() {
  indexed_ = false;
  ordered_.clear();
  firstByPath_.clear();
  lastChild_.clear();
}

bool TCatalogueTreeMerge::Merge(TIndexTreeNode*& first, const TIndexTreeNode* groupTree) {
  // Which catalogue node each node of the group's tree joined, for its children.
  std::unordered_map<const TIndexTreeNode*, TIndexTreeNode*> joined;
  for (const TIndexTreeNode* node = groupTree; node; node = NextTreeNode(node)) {
    TIndexTreeNode* target = nullptr;
    if (!indexed_) {
      target = InsertTreeNode(first, node, byCode_);
    } else if (byCode_) {
      target = InsertInOrder(first, node);
    } else {
      const auto parent = node->Parent ? joined.find(node->Parent) : joined.end();
      target = InsertByPath(first, node, parent != joined.end() ? parent->second : nullptr);
    }
    if (!target) return false;
    if (!byCode_) joined[node] = target;
  }
  return true;
}

// InsertTreeNode's walk goes on in pre-order while the node's path sorts after the candidate's; in a
// tree whose paths ascend in pre-order it stops at the first path not below the node's, having
// passed the one before. The new node is recorded when it lies between those two in pre-order and
// its path sorts between theirs, which keeps the paths ascending.
TIndexTreeNode* TCatalogueTreeMerge::InsertInOrder(TIndexTreeNode*& first,
                                                   const TIndexTreeNode* node) {
  const std::string path = TreeNodePath(node, true, true);
  TTreeNodePlace place;
  const auto stop = ordered_.lower_bound(path);
  if (stop != ordered_.end()) {
    place.Candidate = stop->second;
    place.Equal = stop->first == path;
  }
  if (stop != ordered_.begin()) place.Previous = std::prev(stop)->second;

  TIndexTreeNode* target = PlaceTreeNode(first, node, place);
  if (!target || place.Equal) return target;
  std::string added = TreeNodePath(target, true, true);
  const bool inOrder =
      (place.Previous ? NextTreeNode(place.Previous) == target : first == target) &&
      NextTreeNode(target) == place.Candidate &&
      (stop == ordered_.begin() || std::prev(stop)->first < added) &&
      (stop == ordered_.end() || added < stop->first);
  if (inOrder)
    ordered_.emplace_hint(stop, std::move(added), target);
  else
    Abandon();
  return target;
}

TIndexTreeNode* TCatalogueTreeMerge::InsertByPath(TIndexTreeNode*& first, const TIndexTreeNode* node,
                                                  TIndexTreeNode* parent) {
  const std::string path = TreeNodePath(node, false, true);
  if (const auto found = firstByPath_.find(path); found != firstByPath_.end())
    return PlaceTreeNode(first, node, {nullptr, found->second, true});

  // PlaceTreeNode links a node below the node before it when that lies at a lower level, else
  // beside it: after the parent's last child (or as the parent's first), or after the last top node.
  TTreeNodePlace place;
  bool levelsFit = true;
  if (parent) {
    const auto [entry, added] = lastChild_.try_emplace(parent, nullptr);
    if (added) entry->second = LastSiblingOf(parent->FirstChild);
    const TIndexTreeNode* last = entry->second;
    place.Previous = last ? entry->second : parent;
    levelsFit = last ? last->Level == node->Level : parent->Level < node->Level;
  } else {
    place.Previous = lastTop_;
    levelsFit = !lastTop_ || lastTop_->Level >= node->Level;
  }
  if (!levelsFit) {
    Abandon();
    return InsertTreeNode(first, node, false);
  }
  TIndexTreeNode* target = PlaceTreeNode(first, node, place);
  if (!target) return nullptr;
  firstByPath_.emplace(TreeNodePath(target, false, true), target);
  if (parent)
    lastChild_[parent] = target;
  else
    lastTop_ = target;
  return target;
}

// ---- Trees --------------------------------------------------------------------------------------

namespace {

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
    TIndexTreeNode* lastChild = LastSiblingOf(last->FirstChild);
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

// The nodes below a group-name node are merged as a tree of their own: while they are merged they
// are cut loose from that node, so that paths and links stay within the group's own dates.
TIndexTreeNode* TCatalogueMerger::MergeNodes(int row, const TIndexTreeNode* scope,
                                             TIndexTreeNode* first, const TIndexTreeNode* groupTree,
                                             bool byCode) {
  auto& merge = treeMerges_[{row, scope}];
  if (!merge) merge = std::make_unique<TCatalogueTreeMerge>(first, byCode);
  merge->Merge(first, groupTree);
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
  const bool groupNames = row == gyRiQi && listGroupNames_;

  if (!tree) {
    if (dates && groupNames) {
      tree = NewGroupNode(groupName);
      if (tree) tree->FirstChild = TakeTree(reader, row, tree);
    } else if (dates) {
      tree = TakeTree(reader, row, nullptr);
    } else {
      tree = MergeNodes(row, nullptr, tree, groupTree, byCode);
    }
  } else if (groupNames) {
    TIndexTreeNode* group = tree;
    while (group && group->Caption != groupName) group = group->Next;
    if (!group) {
      group = NewGroupNode(groupName);
      if (group) AppendSibling(LastSiblingOf(tree), group);
    }
    if (!group) {
      // Out of memory: the group's dates are left out.
    } else if (!group->FirstChild) {
      group->FirstChild = TakeTree(reader, row, group);
    } else if (!checkDateOverlap_) {
      AppendAndJoin(LastSiblingOf(group->FirstChild), TakeTree(reader, row, group));
    } else {
      SetParents(group->FirstChild, nullptr);
      group->FirstChild = MergeNodes(row, group, group->FirstChild, groupTree, byCode);
      SetParents(group->FirstChild, group);
    }
  } else if (!dates || checkDateOverlap_) {
    tree = MergeNodes(row, nullptr, tree, groupTree, byCode);
  } else {
    AppendAndJoin(LastSiblingOf(tree), TakeTree(reader, row, nullptr));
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
  TIndexTreeNode*& tree = CatalogueTrees[gyRiQi - 1];
  if (!tree) return;
  if (listGroupNames && tree->Kind == RootNodeKind) {
    for (TIndexTreeNode* group = tree; group; group = group->Next)
      group->FirstChild = OrderLevelDescending(group->FirstChild);
  } else {
    tree = OrderLevelDescending(tree);
  }
}
