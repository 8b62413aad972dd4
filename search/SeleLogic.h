#pragma once
// What a search is made of beyond its records (TSearchList and its term lists live with the other
// shared structures in foundation/StructureTrees.h): the operators that join terms and conditions
// and how a result set is combined by an operator. The sort keys of numbered and dated summary
// items are laid out with the catalogue's key parsers in dataaccess/IndexFields.h.

#include <cstdint>
#include <vector>

#include "dataaccess/IndexFields.h"
#include "foundation/StructureTrees.h"
#include "foundation/Tools.h"

// Indexes into LogicOperatorTable (and into TSystemParam.LogicSymbols). 0 to 5 combine result
// sets; 6 and 7 are syntax inside one term.
enum TLogicOperator : uint8_t {
  loAnd = 0,        // 并且
  loOr = 1,         // 或者
  loXor = 2,        // 异或
  loAndNot = 3,     // 与非
  loOrNot = 4,      // 或非
  loXorNot = 5,     // 异或非
  loRange = 6,      // 区间: a value that closes the range opened by the value before it
  loWholeWord = 7,  // 全词: written before a value that must equal a list value exactly
};
// The full-text lookup below the search joins its terms by these numbers (JoinsByOrOrXor).
static_assert(loOr == 1 && loXor == 2 && loAndNot == 3 && loOrNot == 4 && loXorNot == 5);
inline constexpr int LogicOperatorCount = 8;
inline constexpr int CombiningOperatorCount = 6;

// One operator byte per value, beside a list of values (the pickers and the list-term parser).
using TLogicList = std::vector<uint8_t>;

// Combines newSet into running by op: AND NOT, OR NOT and XOR NOT first invert newSet (flags
// inverted, counts 0; newSet is changed), then AND, OR or XOR entry by entry with the counts added.
// Any other op leaves running as it is. Sets of unequal length follow the rules of the result-set
// routines: an empty new set clears everything under AND and changes nothing under OR and XOR.
void ApplyLogicOperator(uint8_t op, TSearchResults& newSet, TSearchResults& running);
