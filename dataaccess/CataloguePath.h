#pragma once
// A place in a catalogue tree named by a path of captions, as the program's start arguments give
// it ("2003年/12月/16日", or a column path ending in a list row's number).

#include "foundation/StructureTrees.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The node a path names, and the list row its last part gives when the node has no children to
// show (0 otherwise); Node is none when a part names nothing.
struct TCataloguePlace {
  TIndexTreeNode* Node = nullptr;
  int32_t Row = -1;
};

// Whether a reader sees a node of the tree (the tree views leave out nodes without content).
using TShownNode = std::function<bool(const TIndexTreeNode* node)>;

// Walks the tree from first as a reader sees it: only nodes that shown lets through count. The
// first of them is the top, or with skipGroupLevel its first child; each part of the path but the
// last names a node by its caption among the siblings of its level, and below it the next level
// goes on. The last part names a child of the node reached, or, when it has none, a list row by
// its number.
TCataloguePlace FindCataloguePath(TIndexTreeNode* first, const std::vector<std::string>& path, bool skipGroupLevel,
                                  const TShownNode& shown);
