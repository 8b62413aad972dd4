/*
 * Turns one run of sibling catalogue nodes into tree-view items. FillTreeNodes settles each node's
 * kind, leaves out nodes whose subtree shows no content, and stores caption, images and node
 * pointer in the item. The content test changes the current data group and does not restore it, so
 * callers cannot rely on the group they had before.
 */
#include "dataaccess/forms/IndexTreeView.h"

#include "dataaccess/DataInfo.h"
#include "foundation/Chinese.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <utility>

namespace {

constexpr int MaxCaptionBytes = 100;

// The node's own first item of the kind, group by group, until a group shows its content.
bool NodeShowsContent(const TIndexTreeNode* node, TArticleState kind) {
  if (!node->Items) return false;
  const TItemIndexList& items = *node->Items;
  const size_t groups = std::min(items.GroupIds.size(), items.Items.size());
  for (size_t i = 0; i < groups; ++i) {
    // Only the first item of each group is tried. The empty test comes first, so a group without
    // items of this kind is never made current.
    const TIntegerList& numbers = items.Items[i].Kinds[kind];
    if (numbers.empty() || !SetCurrentGroup(items.GroupIds[i])) continue;
    if (TDataServer* reader = CurrentDataServer(); reader && reader->HasContent(kind, numbers[0], true))
      return true;
  }
  return false;
}

// The node or one of its descendants, in pre-order, shows content. The walk stays inside the
// node's subtree and stops at the first success, so a level costs a few record reads per node.
bool SubtreeShowsContent(const TIndexTreeNode* node, TArticleState kind) {
  for (const TIndexTreeNode* at = node; at;) {
    if (NodeShowsContent(at, kind)) return true;
    if (at->FirstChild) {
      at = at->FirstChild;
      continue;
    }
    while (at && at != node && !at->Next) at = at->Parent;
    // Climbing stops at node itself, so its own siblings are never visited. With children A (child
    // A1) and B, the order is node, A, A1, B; from B the climb reaches node and the walk ends.
    at = at && at != node ? at->Next : nullptr;
  }
  return false;
}

TArticleState KindOfNode(const TIndexTreeNode* node, TArticleState kind) {
  // A stored kind outside the table is ignored in favour of the caller's.
  if (node->Search && node->Search->Kind < ItemKindCount)
    return static_cast<TArticleState>(node->Search->Kind);
  return kind;
}

std::string CaptionOf(const TIndexTreeNode* node, TArticleState kind) {
  std::string caption = node->Caption;
  if (SystemParam.ShowItemCount && node->Items && node->Items->Totals[kind] > 0)
    caption += FormatString("(%d%s)", {int64_t{node->Items->Totals[kind]}, ItemKindTable[kind].Measure});
  // The count is appended before the cut, so the byte limit covers it too.
  return TruncateText(ConvertText(caption, csSimplified), MaxCaptionBytes, "...");
}

std::pair<int, int> ImagesOf(uint8_t nodeKind) {
  switch (nodeKind) {
    case 1:
      return {1, 2};
    case 2:
      return {3, 4};
    case 3:
      return {5, 6};
    default:
      return {0, 0};
  }
}

}  // namespace

TIndexTreeNode* TreeNodeOfItem(const QTreeWidgetItem* item) {
  return item ? static_cast<TIndexTreeNode*>(item->data(0, TreeNodeRole).value<void*>()) : nullptr;
}

// The kind is not range-checked here as in FillTreeNodes, yet it indexes the totals and
// ItemKindTable.
std::string TreeNodeCaption(const TIndexTreeNode* node, TArticleState kind) {
  return CaptionOf(node, KindOfNode(node, kind));
}

bool NodeShownInView(TArticleState kind, const TIndexTreeNode* node) {
  return SystemParam.ShowEmptyNodes || SubtreeShowsContent(node, KindOfNode(node, kind));
}

int FillTreeNodes(TArticleState kind, TIndexTreeNode* node, QTreeWidget* nodes,
                  QTreeWidgetItem* parent, int most) {
  if (!nodes || kind >= ItemKindCount) return 0;
  int added = 0;
  // Only added items count towards most: with most = 2, hidden nodes between two shown ones are
  // passed over.
  for (; node && (most <= 0 || added < most); node = node->Next) {
    if (!NodeShownInView(kind, node)) continue;
    const TArticleState nodeKind = KindOfNode(node, kind);

    if (node->Kind == RootNodeKind) parent = nullptr;
    auto* item = new QTreeWidgetItem();
    item->setText(0, platform::ToQString(CaptionOf(node, nodeKind)));
    // The item borrows the node, so the catalogue tree must outlive it.
    item->setData(0, TreeNodeRole, QVariant::fromValue(static_cast<void*>(node)));
    const auto [image, selected] = ImagesOf(node->Kind);
    item->setData(0, ImageIndexRole, image);
    item->setData(0, SelectedImageIndexRole, selected);
    if (parent)
      parent->addChild(item);
    else
      nodes->addTopLevelItem(item);
    ++added;
  }
  return added;
}
