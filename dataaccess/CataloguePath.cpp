/*
 * Resolves a caption path one level of shown nodes at a time, taking the first match among
 * siblings and never backtracking.
 */
#include "dataaccess/CataloguePath.h"

#include "foundation/Tools.h"

namespace {

TIndexTreeNode* FirstShown(TIndexTreeNode* node, const TShownNode& shown) {
  while (node && !shown(node)) node = node->Next;
  return node;
}

TIndexTreeNode* ShownWithCaption(TIndexTreeNode* node, const std::string& caption, const TShownNode& shown) {
  for (node = FirstShown(node, shown); node; node = FirstShown(node->Next, shown))
    if (node->Caption == caption) return node;
  return nullptr;
}

}  // namespace

TCataloguePlace FindCataloguePath(TIndexTreeNode* first, const std::vector<std::string>& path, bool skipGroupLevel,
                                  const TShownNode& shown) {
  TIndexTreeNode* node = FirstShown(first, shown);
  if (path.empty() || !node) return {};
  if (skipGroupLevel && !(node = FirstShown(node->FirstChild, shown))) return {};
  const size_t last = path.size() - 1;
  // Stops on the parent of the last part: 2003年/12月/16日 leaves node at 12月. A one-part path skips
  // the loop, so its part is sought below the first shown node.
  for (size_t i = 0; i < last; ++i) {
    if (!(node = ShownWithCaption(node, path[i], shown))) return {};
    if (i + 1 != last && !(node = FirstShown(node->FirstChild, shown))) return {};
  }
  TIndexTreeNode* child = FirstShown(node->FirstChild, shown);
  // A node whose children are all hidden also counts as childless here.
  if (!child) return {node, RadixToInt(path[last], 0, ' ', 10)};
  TIndexTreeNode* match = ShownWithCaption(child, path[last], shown);
  return match ? TCataloguePlace{match, 0} : TCataloguePlace{};
}
