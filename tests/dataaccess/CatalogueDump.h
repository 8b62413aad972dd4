#pragma once
// Printing the catalogue for comparisons, texts in UTF-8: trees in pre-order, one node a line,
// indented by its depth in the links (each link checked), with its level and kind; values in list
// order with their sort key; every item set as group:kind-letter[item numbers]. Also a small
// builder of trees in memory.

#include "dataaccess/Catalogue.h"
#include "foundation/StructureTrees.h"
#include "platform/GbkText.h"

#include <sstream>
#include <string>
#include <vector>

namespace catalogue_test {

inline std::string Utf8(const std::string& gbk) { return platform::GbkToUtf8(gbk).value_or("<bad>"); }

inline std::string DumpItems(const TItemIndexList* items) {
  if (!items) return "";
  std::ostringstream out;
  for (size_t i = 0; i < items->GroupIds.size() && i < items->Items.size(); ++i) {
    out << " " << std::hex << items->GroupIds[i] << std::dec << ":";
    for (int k = 0; k < ItemKindCount; ++k) {
      const TIntegerList& numbers = items->Items[i].Kinds[k];
      if (numbers.empty()) continue;
      out << "DPTAF"[k] << "[";
      for (size_t j = 0; j < numbers.size(); ++j) out << (j ? "," : "") << numbers[j];
      out << "]";
    }
  }
  return out.str();
}

// Walks the tree by its links and reports any link that does not match its neighbour's.
inline std::string DumpTree(const TIndexTreeNode* tree) {
  std::ostringstream out;
  int depth = 0;
  const TIndexTreeNode* parent = tree ? tree->Parent : nullptr;
  for (const TIndexTreeNode* node = tree; node;) {
    if (node->Parent != parent) out << "!parent ";
    if (node->Next && node->Next->Prev != node) out << "!prev ";
    out << std::string(2 * depth, ' ') << Utf8(node->Caption) << " L" << node->Level << " k"
        << int(node->Kind) << DumpItems(node->Items) << "\n";
    if (node->FirstChild) {
      if (node->FirstChild->Prev) out << "!first ";
      parent = node;
      node = node->FirstChild;
      ++depth;
      continue;
    }
    while (node && !node->Next && depth > 0) {
      node = node->Parent;
      parent = node ? node->Parent : nullptr;
      --depth;
    }
    node = node ? node->Next : nullptr;
  }
  return out.str();
}

inline std::string DumpValues(const TItemIndexStrings* list) {
  std::ostringstream out;
  if (!list) return out.str();
  for (const TItemIndexString& value : *list)
    out << Utf8(value.Text) << " #" << (value.Items ? value.Items->Tag : -1)
        << DumpItems(value.Items.get()) << "\n";
  return out.str();
}

// Every row that holds a tree or values, the prefix marks (unless left out: the cache does not keep
// them) and the glyphs.
inline std::string DumpCatalogue(bool withMarks = true) {
  std::ostringstream out;
  for (int row = 1; row <= IndexedItemCount; ++row) {
    if (const TIndexTreeNode* tree = CatalogueTreeOf(row))
      out << "tree " << row << "\n" << DumpTree(tree);
    if (const TItemIndexStrings* list = CatalogueValueListOf(row))
      out << "list " << row << "\n" << DumpValues(list);
  }
  for (int i = 0; i < PrefixLetterCount && withMarks; ++i)
    if (!CataloguePrefixMarks[i].empty())
      out << "mark " << char('A' + i) << " " << Utf8(CataloguePrefixMarks[i]) << "\n";
  for (int set = 0; set < 2; ++set)
    for (const TCustomFont& font : CatalogueGlyphs[set]) {
      out << "glyph " << set;
      for (size_t i = 0; i < font.GroupIds.size(); ++i)
        out << " " << std::hex << font.GroupIds[i] << std::dec << ":" << font.Glyphs[i];
      out << "\n";
    }
  return out.str();
}

// The dump with the groups' ids replaced by 1, 2, ... in the order given.
inline std::string WithSmallIds(std::string dump, const std::vector<int32_t>& ids) {
  for (size_t i = 0; i < ids.size(); ++i) {
    std::ostringstream hex;
    hex << " " << std::hex << ids[i] << ":";
    const std::string from = hex.str();
    const std::string to = " " + std::to_string(i + 1) + ":";
    for (size_t at = dump.find(from); at != std::string::npos; at = dump.find(from, at + to.size()))
      dump.replace(at, from.size(), to);
  }
  return dump;
}

// A tree from lines "  caption" (two blanks per depth, UTF-8); a node's level is its depth + 1,
// its kind 3 when no line below it is deeper, else 2. A line "caption|id:a,b" gives the node the
// articles a, b of group id.
inline TIndexTreeNode* BuildTree(const std::vector<std::string>& lines) {
  TIndexTreeNode* first = nullptr;
  TIndexTreeNode* previous = nullptr;
  int previousDepth = -1;
  for (std::string line : lines) {
    int depth = 0;
    while (line.compare(0, 2, "  ") == 0) {
      line.erase(0, 2);
      ++depth;
    }
    TIndexTreeNode* node = NewTreeNode(false);
    const size_t bar = line.find('|');
    node->Caption = platform::Gbk(line.substr(0, bar));
    node->Level = static_cast<uint16_t>(depth + 1);
    node->Kind = 3;
    if (bar != std::string::npos) {
      std::istringstream items(line.substr(bar + 1));
      int32_t group = 0;
      char colon = 0;
      items >> group >> colon;
      TItemIndex entry;
      for (int32_t n; items >> n;) {
        entry.Kinds[asArticle].push_back(n);
        if (items.peek() == ',') items.get();
      }
      node->Items = new TItemIndexList();
      AddItemIndex(*node->Items, group, &entry);
    }
    if (!previous) {
      first = node;
    } else if (depth > previousDepth) {
      previous->Kind = 2;
      node->Parent = previous;
      previous->FirstChild = node;
    } else {
      TIndexTreeNode* at = previous;
      for (int d = previousDepth; d > depth; --d) at = at->Parent;
      node->Parent = at->Parent;
      node->Prev = at;
      at->Next = node;
    }
    previous = node;
    previousDepth = depth;
  }
  return first;
}

}  // namespace catalogue_test
