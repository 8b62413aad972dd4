#pragma once
// The codes of print headers and footers, expanded in two stages: once per printed item (the data
// group's name, summary values, the product titles) and once per page (date, time, page number).
// A code is "&" and a letter in either case:
//
//   code         stage  expansion
//   &G           item   the current data group's name in the installed-group list; nothing when
//                       the group is not listed or has no name of its own ("<未命名>")
//   &I number    item   every value of summary item `number` (1 to 37) one after another, each
//                       "&" in a value doubled; nothing for other numbers
//   &J           item   PrintTitleText
//   &U           item   ProductTitle
//   &D number    page   today's date in date style `number` (0 to 22); nothing for others
//   &P           page   the page number in decimal
//   &T number    page   the time in time style `number` (0 to 8); nothing for others
//   &&           page   one "&"
//
// The item stage keeps every other code as it stands (so "&&" survives it); the page stage drops
// every code it does not know. The number after &I, &D and &T is the first number at or after the
// character behind the letter (ASCII or full-width digits); what lies before it is dropped.

#include "foundation/StructureRecords.h"

#include <string>
#include <string_view>

class TDateType;
class TTimeType;

// What &J inserts: the product's full title, a text of the edition's configuration.
extern std::string PrintTitleText;

// The item stage over a template; values may be null (no summary values).
std::string ExpandItemCodes(std::string_view text, const TGaiYaoSections* values);

// The page stage over an item-expanded text, with the date and time as given (taken once by the
// caller) and the page number.
std::string ExpandPageCodes(std::string_view text, int page, const TDateType& date, const TTimeType& time);
