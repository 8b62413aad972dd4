#pragma once
// The rules of the reader pages that need no window: the text and element zoom steps, the scale
// edit, link paths, the names the local server may serve and the rewriting of article links
// inside page PDFs.

#include "foundation/StructureRecords.h"
#include "foundation/StructureTrees.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TDataServer;

// ---- Text zoom ----
inline constexpr float MinTextScale = 0.1f;
inline constexpr float MaxTextScale = 4.0f;
inline constexpr int MinScalePercent = 10;
inline constexpr int MaxScalePercent = 400;

// Moves the scale by 0.1 up (direction > 0) or down; false, and the scale unchanged, when it is
// already at that limit (the limits compared after rounding to two decimals).
bool StepTextScale(float& scale, int direction);
bool AtTextScaleLimit(float scale, int direction);
// The leading decimal number of the scale edit, blanks skipped; false when there is none or it
// lies outside 10 to 400.
bool ParseScalePercent(std::string_view text, int& percent);
// The edit text with the scale in percent, a whole number right-aligned in three characters,
// written over the first three characters of the current text.
std::string ScaleEditText(std::string_view current, float scale);
// The box text for a typed scale out of range (GBK).
std::string ScaleRangeMessage();

// ---- Element scales (negative: fit to the window width; the magnitude is kept) ----
// Enlarge and shrink clear the fixed-width state and then step unless at the limit.
void StepElementScale(float& scale, int direction);
void ToggleFixedWidth(float& scale);

// ---- Link paths ----
// The last folder of a link path (backslashes) with its trailing backslash, and the name after it.
struct TLinkPath {
  std::string Folder;
  std::string Name;
};
TLinkPath SplitLinkPath(std::string_view path);
// The text before the first "," and the anchor path after it; hasAnchor tells whether there was one.
void SplitLinkTarget(std::string_view target, std::string& path, std::string& anchors, bool& hasAnchor);
// Walks the catalogue from its first level, one comma-separated heading text per level (exact);
// the pre-order index of the last matched node, -1 when a text is not found.
int FindAnchorNode(const TIndexTreeNode* first, std::string_view anchors);

// ---- The local server ----
// A request's document names a file of the work folder only when it holds no separator, no colon
// and no parent reference.
bool IsPlainFileName(std::string_view document);
// A name that leads into the program: without a file extension, or with ".txt".
bool IsArticleLinkName(std::string_view name);
// "http://" + the loopback host: the start of every local link inside a page PDF.
std::string LocalLinkPrefix();
// Puts ":" + port in front of the path of every local link of a page PDF; a path that does not
// start with "/a" names an item key and becomes "/a/" + the article number when findArticle knows
// it. Port 80 leaves the buffer as it is. True when the buffer changed.
bool RewritePdfLinks(std::string& buffer, int port, const std::function<int32_t(const std::string& key)>& findArticle);

// The fragment that opens a page PDF at an article: at 100 % with the corner of the article's area
// (page units) at the top left when the page has an area of that article, else at the named
// destination of the item key; empty when there is neither.
std::string PdfLocationFragment(const TFormatIndex& page, int32_t article, const std::string& itemKey);

// ---- Linked items ----
// The items an item's record links to, per kind; its own kind's list stays empty.
using TLinkedItems = std::array<TIntegerList, ItemKindCount>;
TLinkedItems LinkedItemsOf(const TArticleIndex& article);
TLinkedItems LinkedItemsOf(const TPictureIndex& picture);
TLinkedItems LinkedItemsOf(const TTableIndex& table);
TLinkedItems LinkedItemsOf(const TAdvertIndex& advert);
TLinkedItems LinkedItemsOf(const TFormatIndex& page);
// The order in which the other kinds follow an item that is shown in its page, and a row that is
// selected in the list.
using TFollowOrder = std::array<TArticleState, ItemKindCount - 1>;
TFollowOrder DisplayFollowOrder(TArticleState shown);
TFollowOrder SelectionFollowOrder(TArticleState selected);

