#pragma once
// What a search is made of beyond its records (TSearchList and its term lists live with the other
// shared structures in foundation/StructureTrees.h): the operators that join terms and conditions,
// how a result set is combined by an operator, and the two 32-bit sort keys of numbered and dated
// summary items.
//
// Number key (期号, 总期号, 版号, 条号 and the measures):
//
//   bits   field
//   0-23   the number; 16777215 (all 24 bits) means no number
//   24-29  prefix letter, 1 = A up to 25 = Y, 0 none
//   30     centre-fold page (中缝, written "Z" before the number)
//   31     always 0
//
// Date key (日期, 发布日期, 实施日期):
//
//   bits   field
//   0-4    day, 0 = not given
//   5-9    month, 0 = not given
//   10-23  year
//   24-29  prefix letter as above
//
// Within one prefix letter a key's integer order is the order of its numbers or dates, which is
// what the catalogue's trees and value lists are sorted by.

#include <cstdint>
#include <vector>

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
inline constexpr int LogicOperatorCount = 8;
inline constexpr int CombiningOperatorCount = 6;

// One operator byte per value, beside a list of values (the pickers and the list-term parser).
using TLogicList = std::vector<uint8_t>;

// Combines newSet into running by op: AND NOT, OR NOT and XOR NOT first invert newSet (flags
// inverted, counts 0; newSet is changed), then AND, OR or XOR entry by entry with the counts added.
// Any other op leaves running as it is. Sets of unequal length follow the rules of the result-set
// routines: an empty new set clears everything under AND and changes nothing under OR and XOR.
void ApplyLogicOperator(uint8_t op, TSearchResults& newSet, TSearchResults& running);

// ---- Keys ---------------------------------------------------------------------------------------

inline constexpr TBitFieldDesc KeyNumberField{0, 0x00FFFFFFu};
inline constexpr TBitFieldDesc KeyLetterField{24, 0x3F000000u};
inline constexpr TBitFieldDesc KeyCentreFoldField{30, 0x40000000u};
inline constexpr TBitFieldDesc DateKeyDayField{0, 0x0000001Fu};
inline constexpr TBitFieldDesc DateKeyMonthField{5, 0x000003E0u};
inline constexpr TBitFieldDesc DateKeyYearField{10, 0x00FFFC00u};

inline constexpr int32_t NoKeyNumber = 0x00FFFFFF;

// The value of one field of a key.
constexpr int KeyField(int32_t key, const TBitFieldDesc& field) {
  return static_cast<int>((static_cast<uint32_t>(key) & field.Mask) >> field.Shift);
}

// key with one field replaced by value (cut to the field's bits).
constexpr int32_t WithKeyField(int32_t key, int value, const TBitFieldDesc& field) {
  return static_cast<int32_t>((static_cast<uint32_t>(key) & ~field.Mask) |
                              ((static_cast<uint32_t>(value) << field.Shift) & field.Mask));
}

// A number key; number is cut to its 24 bits and letter (0 none, 1 = A ... 25 = Y) to its 6.
constexpr int32_t MakeNumberKey(int32_t number, int letter = 0, bool centreFold = false) {
  const int32_t key = WithKeyField(WithKeyField(0, number, KeyNumberField), letter, KeyLetterField);
  return WithKeyField(key, centreFold ? 1 : 0, KeyCentreFoldField);
}

// A date key; each part is cut to its bits.
constexpr int32_t MakeDateKey(int year, int month, int day, int letter = 0) {
  int32_t key = WithKeyField(0, year, DateKeyYearField);
  key = WithKeyField(key, month, DateKeyMonthField);
  key = WithKeyField(key, day, DateKeyDayField);
  return WithKeyField(key, letter, KeyLetterField);
}

constexpr bool KeyHasNumber(int32_t key) { return KeyField(key, KeyNumberField) != NoKeyNumber; }
