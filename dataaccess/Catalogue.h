#pragma once
// The catalogue: the trees, value lists, prefix marks and self-made characters merged from every
// data group in use. The main window, the search and the statistics ask it instead of walking the
// groups' own tables. Every build (InitData.h) empties it and fills it again; between builds it
// only changes through BuildValueTree and ClearCatalogueFields (IndexFields.h).

#include "dataaccess/DataServer.h"
#include "foundation/StructureTrees.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One distinct self-made character bitmap and every group that has it: GroupIds[i] holds it as its
// glyph number Glyphs[i] (counted within its half- or full-width set).
struct TCustomFont {
  TIntegerList GroupIds;
  std::vector<uint16_t> Glyphs;
};
using TCustomFontList = std::vector<TCustomFont>;

inline constexpr int HalfWidthGlyphs = 0;
inline constexpr int FullWidthGlyphs = 1;

// Elements of EditionFeatures that a build sets when some group in use dates by month or by day.
inline constexpr int MonthLevelFeature = 15;
inline constexpr int DayLevelFeature = 16;

// Per summary-item row 1..37, indexed by row - 1: the merged tree of a row of types 1 to 3 (or the
// one-level tree BuildValueTree made of a value list), owned; the merged value list of a row of
// types 4 and 5, whose entries' Tag is the value's sort key.
extern std::array<TIndexTreeNode*, IndexedItemCount> CatalogueTrees;
extern std::array<std::unique_ptr<TItemIndexStrings>, IndexedItemCount> CatalogueValueLists;
// Per letter A..Y the mark that stands before the numbers of a special series.
extern TPrefixMarkList CataloguePrefixMarks;
// [HalfWidthGlyphs] and [FullWidthGlyphs].
extern std::array<TCustomFontList, 2> CatalogueGlyphs;

// The letter (1 = A .. 25 = Y) whose catalogue prefix mark equals text, the first from A; 0 when
// none does (an empty text names no letter).
int CataloguePrefixLetter(const std::string& text);

// The tree or value list of a row; none for a row outside 1..37 or one without.
TIndexTreeNode* CatalogueTreeOf(int row);
TItemIndexStrings* CatalogueValueListOf(int row);

// Frees the tree and the value list of every row 1..37 that keep does not contain.
void ClearCatalogueFields(const TBitSet40& keep);
