#pragma once
// Index fields: the questions the main window, the search forms, the statistics and the exports ask
// the catalogue (Catalogue.h): which summary items a kind can use, which values have items, the
// distinct captions of a tree's levels, and how the text of a number or a date sorts. (A paragraph
// text without its inline marks is StripMarkup of MarkupText.h; a tree level shown in a tree view
// is FillTreeNodes of forms/IndexTreeView.h.)
//
// Sort keys are 32-bit integers.
//
// Number key (期号, 总期号, 版号, 条号 and the measures):
//
//   bits   field
//   0-23   the number; 16777215 (all 24 bits) means no number to the search
//   24-29  prefix letter, 1 = A up to 25 = Y, 0 none
//   30     centre-fold page (中缝, written "Z" before a page number)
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

#include "dataaccess/Catalogue.h"
#include "foundation/StructureTrees.h"
#include "foundation/Tools.h"

#include <cstdint>
#include <string>
#include <vector>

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

// The sort-key reader of a numbered or dated summary item: reads the key that starts at the 1-based
// position and moves the position past what it read.
using TKeyParser = int32_t (*)(const std::string& text, int& position);

// Issue numbers: an optional prefix letter A..Y (either case, ASCII or full-width; Z is none), then
// decimal digits (ASCII or full-width). The letter counts only when the number is above 0.
int32_t ParseIssueKey(const std::string& text, int& position);
// Page numbers: an optional Z (the centre-fold flag), an optional prefix letter A..Y, then digits
// and letters, each multiplying the value by ten before it adds its own (0-9, letters 10-35: "12B"
// is 131). Letter and flag count only when the value is above 0.
int32_t ParsePageKey(const std::string& text, int& position);
// Dates: the next three numbers are year, month and day. The text passed over before the year names
// the prefix letter when it is a single letter A..Y (either case) or equals the catalogue's mark of
// a letter (the first from A).
int32_t ParseDateKey(const std::string& text, int& position);

// 期号 ParseIssueKey, 版号 ParsePageKey, 日期, 发布 and 实施 ParseDateKey; none for other rows.
TKeyParser GetKeyParser(int row);

// ---- The catalogue's values ---------------------------------------------------------------------

// The items of a kind in list: its total with no selection or a selection naming no group; else the
// sum over the list's groups that the selection names. 0 without a list.
int32_t CountItemsOfKind(TArticleState kind, const TItemIndexList* list,
                         const TSearchList* selection);

// A value of the catalogue with the items that carry it; the item set belongs to the catalogue.
struct TValueItems {
  std::string Text;
  TItemIndexList* Items = nullptr;
};
using TValueItemsList = std::vector<TValueItems>;

// The values of the row's catalogue list, in list order, that have items of the kind within the
// selection.
TValueItemsList GetValuesWithItems(int row, TArticleState kind, const TSearchList* selection);

// The distinct captions of the row's catalogue tree by level, each list sorted by bytes: list1 the
// first level (a prefix root's children as mark + caption), list2 (when given) the second and list3
// (when given) every deeper one. A level goes on only below nodes whose first child's caption
// begins with a number above 0; for 日期 the second level only with the month level of
// EditionFeatures and deeper ones only with the day level. For 日期 under group names the
// group-name level is passed over.
void GetTreeFieldValues(int row, TTextStrList& list1, TTextStrList* list2, TTextStrList* list3);

// Replaces the row's catalogue tree by a one-level tree of its value list (node kind 3, each with a
// copy of the value's items), ordered by SystemParam.ListOrder: 0 descending by text (ASCII case
// ignored), 1 as the list stands, 2 ascending by sort key. Without values the row has no tree.
bool BuildValueTree(int row);

// Whether a summary item can be shown (FieldAvailable) or searched (FieldAvailableFor) for a kind:
// the kind has a caption for it and the kind's bit in the item's kind set (FieldAvailable) or in the
// set of search surface maskIndex - 1 (maskIndex 1 to 3; 0: in any of the three); then a tree or
// value list needs a value with items of the kind within the selection, and for FieldAvailableFor
// free text needs the kind's dictionary in some group in use (within the selection). Items without
// values of their own are always available.
bool FieldAvailable(TArticleState kind, int row, const TSearchList* selection);
bool FieldAvailableFor(TArticleState kind, int row, int maskIndex, const TSearchList* selection);

using TFieldTest = bool (*)(TArticleState kind, int row, int maskIndex,
                            const TSearchList* selection);
// The distinct captions of the row for the kinds that pass test(kind, row, 0, none), in kind order,
// joined by "/".
std::string FieldKindCaptions(int row, TFieldTest test);
