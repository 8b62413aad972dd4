/*
 * Turns an item's date, first page and 条号 into a text key, and finds the item that such a key
 * names. Writing a key formats the values through the group's reader; the lookup cuts the key
 * apart again, the date from the left and the 条号 from the right, with the page in between. It then
 * searches the catalogue's value lists and date tree, so the catalogue must be built before it is
 * called.
 */
#include "dataaccess/ItemKeys.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataServer.h"
#include "dataaccess/IndexFields.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/Tools.h"
#include "foundation/SummaryItems.h"

#include <algorithm>
#include <cctype>

namespace {


// The items of a kind that a set holds in one group.
const TIntegerList* ItemsInGroup(const TItemIndexList* items, int32_t groupId, TArticleState kind) {
  if (!items) return nullptr;
  for (int g = 0; g < items->Count(); ++g)
    if (items->GroupIds[g] == groupId) return &items->Items[g].Kinds[kind];
  return nullptr;
}

// A null list holds nothing, so the result of a failed lookup can be passed straight in.
bool Holds(const TIntegerList* list, int32_t item) {
  return list && std::find(list->begin(), list->end(), item) != list->end();
}

// The leading number of each caption on the way down to a date node ("2003年", "12月", "16日"
// give 2003, 12, 16); levels whose caption starts with no number are passed over.
std::vector<int> DateNumbersOf(const TIndexTreeNode* node) {
  std::vector<int> numbers;
  for (; node; node = node->Parent) {
    const std::string& caption = node->Caption;
    size_t i = 0;
    while (i < caption.size() && caption[i] == ' ') ++i;
    if (i >= caption.size() || !std::isdigit(static_cast<unsigned char>(caption[i]))) continue;
    int value = 0;
    // Reading stops once the value reaches 100000, so a long run of digits cannot overflow the
    // int.
    for (; i < caption.size() && std::isdigit(static_cast<unsigned char>(caption[i])) && value < 100000; ++i)
      value = value * 10 + (caption[i] - '0');
    // The climb goes from the node up to the root, so inserting at the front leaves the year at
    // index 0, where FindItemByKey compares it.
    numbers.insert(numbers.begin(), value);
  }
  return numbers;
}

}  // namespace

std::string ItemKeyText(const std::string& dateKey, const std::string& pageKey, int tiaoHao) {
  std::string key = dateKey + pageKey + FormatReplace("%2d", {int64_t{tiaoHao}}, ' ', '0');
  // Blanks in the date and page parts become zeros too, not just the one before a short 条号: 7 ends
  // the key as "07".
  std::replace(key.begin(), key.end(), ' ', '0');
  return key;
}

std::string ElementKeySuffix(TArticleState kind, int sequence) {
  if (kind != asPicture && kind != asTable) return {};
  return FormatReplace(kind == asPicture ? ".T%2d" : ".B%2d", {int64_t{sequence}}, ' ', '0');
}

std::string ItemKeyOf(TDataServer& reader, TPackedDate date, const TIntegerList& pages, int32_t tiaoHaoId,
                      bool zeroLargeNumbers) {
  // Numbered values are their own ids: a page's id is its packed page number.
  const int32_t page = pages.empty() ? 0 : pages.front();
  int tiaoHao = tiaoHaoId & 0xFFFFFF;
  // The key keeps two places for the 条号, and FindItemByKey reads two back. With the flag set, 123
  // is written as "00".
  if (zeroLargeNumbers && tiaoHao >= 100) tiaoHao = 0;
  return ItemKeyText(reader.DateToKey(date), reader.NumberToKey(page), tiaoHao);
}

std::string PageImageFileName(TDataServer& reader, const TFormatIndex& page) {
  return reader.DateToKey(page.RiQi) + reader.NumberToKey(page.BanHao.empty() ? 0 : page.BanHao.front());
}

// The catalogue's value list keeps, per group, the group's own value id, which for a numbered
// item is the number itself.
const TIntegerList* NumberedItems(int item, int32_t number, int32_t groupId, TArticleState kind) {
  const TItemIndexStrings* list = CatalogueValueListOf(item);
  if (!list) return nullptr;
  for (const TItemIndexString& value : *list) {
    const TItemIndexList* items = value.Items.get();
    // GroupIds[g] is the data group of entry g, while Items[g].GroupId is the value's id within
    // that group; both have to match.
    for (int g = 0; items && g < items->Count(); ++g)
      if (items->GroupIds[g] == groupId && items->Items[g].GroupId == number) return &items->Items[g].Kinds[kind];
  }
  return nullptr;
}

int32_t FindItemByKey(TDataServer& reader, const std::string& key, TArticleState kind) {
  const int32_t group = reader.Header.GroupId;
  std::string text = key;
  while (!text.empty() && text.back() == '\0') text.pop_back();
  int letter = 0;
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Y') letter = text[0] - 'A' + 1;
  // Positions in the key count from 1, so a prefix letter moves the start of the date to 2.
  int position = letter ? 2 : 1;
  const int year = reader.ReadKeyYear(text, position);
  const bool months = !reader.MonthFormat.empty(), days = !reader.DayFormat.empty();
  const int month = months ? reader.ReadKeyMonth(text, position) : 0;
  int day = 0;
  if (days) {
    const size_t at = static_cast<size_t>(position - 1);
    if (at + 2 > text.size() || !std::isdigit(static_cast<unsigned char>(text[at])) ||
        !std::isdigit(static_cast<unsigned char>(text[at + 1])))
      return -1;
    day = (text[at] - '0') * 10 + (text[at + 1] - '0');
    position += 2;
  }
  const int pageStart = position - 1;
  // The size is made an int before 2 is taken off; as an unsigned value it would wrap round for a
  // key shorter than two characters.
  if (year <= 0 || pageStart < 0 || static_cast<int>(text.size()) - 2 < pageStart) return -1;
  // If "0507" is left after the date, the page text is "05" and the 条号 "07".
  const std::string pageText = text.substr(pageStart, text.size() - 2 - pageStart);
  const std::string numberText = text.substr(text.size() - 2);
  const TKeyParser parse = GetKeyParser(gyBanHao);
  int pagePosition = 1;
  int32_t page = parse ? parse(pageText, pagePosition) : 0;
  if (page <= 0) return -1;
  // The letter stands before the date but is part of the page value, so it must be joined to the
  // page number before the lookup.
  if (letter) page = MakeNumberKey(page & 0xFFFFFF, letter, ((page >> 30) & 1) != 0);

  const TIntegerList* candidates = NumberedItems(gyBanHao, page, group, kind);
  // The digits are checked before std::stoi, which throws on text without a number.
  if (!candidates || candidates->empty() || !std::isdigit(static_cast<unsigned char>(numberText[0])) ||
      !std::isdigit(static_cast<unsigned char>(numberText[1])))
    return -1;
  const TIntegerList* numbered = NumberedItems(gyTiaoHao, MakeNumberKey(std::stoi(numberText)), group, kind);
  // Keeps the items that carry both the page and the 条号. Other days can have the same pair, so the
  // date tree decides between them.
  TIntegerList kept;
  for (int32_t item : *candidates)
    if (Holds(numbered, item)) kept.push_back(item);
  if (kept.empty()) return -1;

  for (TIndexTreeNode* node = CatalogueTreeOf(DateTreeItem); node; node = NextTreeNode(node)) {
    const std::vector<int> numbers = DateNumbersOf(node);
    if (numbers.empty() || numbers[0] != year) continue;
    // Nodes above the wanted level have too few numbers: for a key with month and day, "2003年"
    // gives one number and is passed over.
    if (months && (numbers.size() < 2 || numbers[1] != month)) continue;
    if (days && (numbers.size() < 3 || numbers[2] != day)) continue;
    const TIntegerList* listed = ItemsInGroup(node->Items, group, kind);
    if (!listed) continue;
    for (int32_t item : *listed)
      if (Holds(&kept, item)) return item;
  }
  return -1;
}
