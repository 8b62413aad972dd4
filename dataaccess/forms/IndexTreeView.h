#pragma once
// A level of a catalogue tree shown in a tree view. The view is filled one level at a time, as the
// user opens a node, so that a tree of thousands of nodes costs nothing until it is looked at.

#include "foundation/StructureTables.h"
#include "foundation/StructureTrees.h"

#include <Qt>

#include <string>

class QTreeWidget;
class QTreeWidgetItem;

// What a tree-view item carries besides its text (column 0): the catalogue node it shows and the
// indexes of its image and of its image while selected in the view's image list (1/2 a node of
// kind 1, 3/4 kind 2, 5/6 kind 3, 0/0 any other).
inline constexpr int TreeNodeRole = Qt::UserRole;
inline constexpr int ImageIndexRole = Qt::UserRole + 1;
inline constexpr int SelectedImageIndexRole = Qt::UserRole + 2;

// The catalogue node an item shows; none for an item that shows none.
TIndexTreeNode* TreeNodeOfItem(const QTreeWidgetItem* item);

// Whether a view shows node: unless SystemParam.ShowEmptyNodes is on, only when it or a
// descendant has an item of its kind (its stored search's, else `kind`) whose content the item's
// group can show (this makes groups current).
bool NodeShownInView(TArticleState kind, const TIndexTreeNode* node);

// The caption a view gives node: its caption, followed by its item count and the kind's measure
// word when SystemParam.ShowItemCount is on and it has items of its kind (its stored search's, else
// `kind`), converted to the display script and cut to 100 bytes with "...".
std::string TreeNodeCaption(const TIndexTreeNode* node, TArticleState kind);

// Adds node and its following siblings, at most `most` of them when most > 0, to the view: below
// parent (none: at the top), except that a node of kind 1 goes to the top and takes its following
// siblings with it. Unless SystemParam.ShowEmptyNodes is on, a node is left out when neither it
// nor a descendant has an item of its kind whose content the item's group can show (this makes
// groups current). The caption gets the item count and the kind's measure word with
// SystemParam.ShowItemCount, is converted to the display script and cut to 100 bytes with "...".
// A node's kind is that of its stored search when it has one, else `kind`. Returns how many items
// were added.
int FillTreeNodes(TArticleState kind, TIndexTreeNode* node, QTreeWidget* nodes,
                  QTreeWidgetItem* parent, int most);
