/*
 * Holds the merged catalogue in program-wide tables and finds a row's tree or value list by its
 * number, counted from 1.
 */
#include "dataaccess/Catalogue.h"

std::array<TIndexTreeNode*, IndexedItemCount> CatalogueTrees{};
std::array<std::unique_ptr<TItemIndexStrings>, IndexedItemCount> CatalogueValueLists;
TPrefixMarkList CataloguePrefixMarks;
std::array<TCustomFontList, 2> CatalogueGlyphs;

namespace {

bool IndexedRow(int row) { return row >= 1 && row <= IndexedItemCount; }

}  // namespace

int CataloguePrefixLetter(const std::string& text) {
  // Without this, an empty text would match the first letter whose mark is empty.
  if (text.empty()) return 0;
  for (int i = 0; i < PrefixLetterCount; ++i)
    if (CataloguePrefixMarks[i] == text) return i + 1;
  return 0;
}

TIndexTreeNode* CatalogueTreeOf(int row) {
  // Row 1 reads element 0; rows 0 and 38 give null, not an access outside the array.
  return IndexedRow(row) ? CatalogueTrees[row - 1] : nullptr;
}

TItemIndexStrings* CatalogueValueListOf(int row) {
  return IndexedRow(row) ? CatalogueValueLists[row - 1].get() : nullptr;
}

void ClearCatalogueFields(const TBitSet40& keep) {
  for (int row = 1; row <= IndexedItemCount; ++row) {
    if (keep.Contains(row)) continue;
    // The array holds raw pointers, so the nodes must be freed explicitly.
    FreeTreeNodes(CatalogueTrees[row - 1]);
    FreeItemIndexStrings(CatalogueValueLists[row - 1]);
  }
}
