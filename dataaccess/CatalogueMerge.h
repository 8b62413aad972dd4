#pragma once
// Merging the data groups' own trees, value lists and self-made characters into the catalogue
// (Catalogue.h), one group after another.
//
// A catalogue of tens of groups holds thousands of tree nodes and hundreds of thousands of values.
// Looking a node up by walking the tree, or a value by walking the list, for every node and value
// of every group would make a build quadratic; a merger indexes nodes by path and values by text
// and key while it works.

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataServer.h"
#include "foundation/StructureTrees.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

// Merges whole trees of data groups into one catalogue tree, node by node in pre-order. A node joins
// the first node in pre-order whose path (TreeNodePath: the captions from the top, with byCode
// their first words) equals its own; otherwise a copy of it goes in:
// - with byCode exactly where InsertTreeNode puts it, the siblings kept in code order. While the
//   tree's paths ascend in pre-order, an ordered index of them answers InsertTreeNode's walk;
//   otherwise the walk itself is made.
// - without byCode as the last child of the node that its parent joined, or after the last top
//   node. (InsertTreeNode's walk links a node it does not find after the last node of the whole
//   tree, which puts it under whatever parent comes last: a second group's 北京/朝阳 would go
//   under the first group's 上海.) The nodes are found through an index of their paths. Levels
//   that do not step down from parent to child leave the shape to InsertTreeNode.
class TCatalogueTreeMerge {
 public:
  // Indexes the tree that starts at first as it stands; every later change goes through Merge.
  TCatalogueTreeMerge(TIndexTreeNode* first, bool byCode);

  // Every node of groupTree joins the tree; false when memory ran out part of the way.
  bool Merge(TIndexTreeNode*& first, const TIndexTreeNode* groupTree);
  // Whether the index still answers (false: InsertTreeNode walks from now on).
  bool Indexed() const { return indexed_; }

 private:
  TIndexTreeNode* InsertInOrder(TIndexTreeNode*& first, const TIndexTreeNode* node);
  TIndexTreeNode* InsertByPath(TIndexTreeNode*& first, const TIndexTreeNode* node,
                               TIndexTreeNode* parent);
  void Abandon();

  bool byCode_;
  bool indexed_ = true;
  std::map<std::string, TIndexTreeNode*> ordered_;                 // with byCode
  std::unordered_map<std::string, TIndexTreeNode*> firstByPath_;  // without byCode
  std::unordered_map<const TIndexTreeNode*, TIndexTreeNode*> lastChild_;
  TIndexTreeNode* lastTop_ = nullptr;
};

// One build's merging. The catalogue starts empty (ClearCatalogueFields); every group in use is
// merged row by row, then its self-made characters. A merger keeps its indexes between the groups
// of one build, so the catalogue must change only through it meanwhile.
class TCatalogueMerger {
 public:
  TCatalogueMerger(bool listGroupNames, bool checkDateOverlap);
  ~TCatalogueMerger();
  TCatalogueMerger(const TCatalogueMerger&) = delete;
  TCatalogueMerger& operator=(const TCatalogueMerger&) = delete;

  // The reader's tree of a row of types 1 to 3 joins the row's catalogue tree; the reader forgets
  // its tree. groupName names the group's node of the date tree when group names are listed.
  void MergeIndexTree(int row, TDataServer& reader, const std::string& groupName);
  // The reader's value list of a row of types 4 and 5 joins the row's catalogue list; the reader
  // forgets its list.
  void MergeValueList(int row, TDataServer& reader);
  // Every self-made character of the reader joins the entry of its bitmap in CatalogueGlyphs.
  void MergeGlyphs(const TDataServer& reader, int32_t groupId);

 private:
  struct TValueIndex;

  TIndexTreeNode* MergeNodes(int row, const TIndexTreeNode* scope, TIndexTreeNode* first,
                             const TIndexTreeNode* groupTree, bool byCode);
  TValueIndex& ValueIndexOf(int row);

  bool listGroupNames_;
  bool checkDateOverlap_;
  // By (row, the node whose children they are; none for the row's top level).
  std::map<std::pair<int, const TIndexTreeNode*>, std::unique_ptr<TCatalogueTreeMerge>> treeMerges_;
  std::map<int, std::unique_ptr<TValueIndex>> valueIndexes_;
  std::array<std::unordered_map<std::string, size_t>, 2> glyphIndexes_;
};

// The date tree (row 3) with its years in descending order: the top level, or with listGroupNames
// and a group-name node first each group's level. Nodes named by a prefix mark go after the others
// in their own order, their children ordered the same way; deeper levels keep their order.
void OrderDateTreeDescending(bool listGroupNames);
