/*
 * Turns the text of issue numbers, page numbers and dates into integer sort keys, and answers
 * queries on the values held in the catalogue's lists and trees. The key parsers share one
 * contract: they take a 1-based position by reference, move it on and pack the parts they found
 * into one key. The availability tests go from cheap to costly: bounds and caption first, then the
 * kind's bit, then a search that stops at the first hit. Item counts go through CountItemsOfKind,
 * so a selection means the same in each of these queries. The catalogue is shared state, and
 * BuildValueTree is the one function here that changes it.
 */
#include "dataaccess/IndexFields.h"

#include "dataaccess/DataInfo.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint8_t FullWidthLead = 0xA3;

// The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and fail
// the range tests in AsciiAt. Past the end it gives 0, which ends the parsers' loops.
uint8_t ByteAt(const std::string& text, size_t i) {
  return i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
}

// The character at byte i (0-based) as an ASCII letter or digit: full-width forms (0xA3 then the
// ASCII code + 0x80) are folded to ASCII; width receives the bytes it takes. 0 for anything else.
char AsciiAt(const std::string& text, size_t i, size_t& width) {
  const uint8_t c = ByteAt(text, i);
  if (c != 0 && c < 0x80) {
    width = 1;
    return static_cast<char>(c);
  }
  const uint8_t second = ByteAt(text, i + 1);
  // The bytes A3 B1 give 0xB1 - 0x80 = 0x31, the digit 1, with width 2. Punctuation in this range
  // is folded as well, so callers still have to test the class of the character.
  if (c == FullWidthLead && i + 1 < text.size() && second >= 0xB0 && second < 0xFF) {
    width = 2;
    return static_cast<char>(second - 0x80);
  }
  width = 0;
  return 0;
}


// 1 for A up to 25 for Y (either case); 0 for any other character, Z included.
int PrefixLetterOf(char c) {
  c = AsciiUpper(c);
  return c >= 'A' && c <= 'Y' ? c - 'A' + 1 : 0;
}

// Turns a 1-based position into a 0-based index; zero and negative positions start at the first
// byte.
size_t StartOf(int position) { return position > 1 ? static_cast<size_t>(position - 1) : 0; }

}  // namespace

// ---- Keys ---------------------------------------------------------------------------------------

int32_t ParseIssueKey(const std::string& text, int& position) {
  // "A12" from position 1 gives letter 1 and number 12, so the key is 0x0100000C and the position
  // becomes 4. A letter with no digits after it is still consumed, though the key is then 0.
  size_t i = StartOf(position);
  size_t width = 0;
  int letter = PrefixLetterOf(AsciiAt(text, i, width));
  if (letter > 0) i += width;
  uint32_t number = 0;
  for (char c; IsAsciiDigit(c = AsciiAt(text, i, width)); i += width)
    number = number * 10 + static_cast<uint32_t>(c - '0');
  position = static_cast<int>(i) + 1;
  // The unsigned sum wraps without undefined behaviour, and the mask keeps the number modulo 2^24.
  // The cut comes before the zero test, so a number whose low 24 bits are all 0 loses its letter
  // too.
  number &= KeyNumberField.Mask;
  if (number == 0) letter = 0;
  return MakeNumberKey(static_cast<int32_t>(number), letter);
}

int32_t ParsePageKey(const std::string& text, int& position) {
  size_t i = StartOf(position);
  size_t width = 0;
  // Z has to be tested before the prefix letter, because PrefixLetterOf does not accept it. "ZA12"
  // sets the flag, takes A as letter 1 and reads 12, which gives 0x4100000C.
  const bool centreFold = AsciiUpper(AsciiAt(text, i, width)) == 'Z';
  if (centreFold) i += width;
  int letter = PrefixLetterOf(AsciiAt(text, i, width));
  if (letter > 0) i += width;
  // Letters weigh 10 to 35 but still shift the value by one decimal place, as the page keys of
  // the data groups were built.
  uint32_t value = 0;
  // The first test assigns c, so the letter test after it sees the same character. Only the first
  // letter A to Y is a prefix: in "AB12" the B is already a digit of weight 11, and the value runs
  // 11, 111, 1112.
  for (char c; IsAsciiDigit(c = AsciiAt(text, i, width)) || IsAsciiLetter(c); i += width)
    value = value * 10 + static_cast<uint32_t>(IsAsciiDigit(c) ? c - '0' : AsciiUpper(c) - 'A' + 10);
  position = static_cast<int>(i) + 1;
  value &= KeyNumberField.Mask;
  if (value == 0) return 0;
  return MakeNumberKey(static_cast<int32_t>(value), letter, centreFold);
}

int32_t ParseDateKey(const std::string& text, int& position) {
  std::string skipped;
  int end = 0;
  // Each call starts where the one before it ended, so the order year, month, day is fixed. Only
  // the text skipped before the year is kept, as it may hold the prefix.
  const int32_t year = ParseNumberAt(text, std::max(position, 1), &end, &skipped);
  const int32_t month = ParseNumberAt(text, end, &end);
  const int32_t day = ParseNumberAt(text, end, &end);
  position = end;
  int letter = skipped.size() == 1 ? PrefixLetterOf(skipped[0]) : 0;
  if (letter == 0) letter = CataloguePrefixLetter(skipped);
  // Year 2003, month 5, day 12 and letter 1 pack to 0x011F4CAC: 2003 shifted by 10, 5 shifted by
  // 5, 12, and the letter from bit 24.
  return MakeDateKey(year, month, day, letter);
}

// The result is null for rows without a parser, so it must be tested before it is called.
TKeyParser GetKeyParser(int row) {
  switch (row) {
    case 1:
      return &ParseIssueKey;
    case 4:
      return &ParsePageKey;
    case 3:
    case 22:
    case 23:
      return &ParseDateKey;
    default:
      return nullptr;
  }
}

// ---- The catalogue's values ---------------------------------------------------------------------

int32_t CountItemsOfKind(TArticleState kind, const TItemIndexList* list,
                         const TSearchList* selection) {
  if (!list || kind >= ItemKindCount) return 0;
  // The stored total covers every group of the list, so the walk over groups is needed only when
  // the selection names some.
  if (!selection || selection->Groups.empty()) return list->Totals[kind];
  int32_t count = 0;
  // GroupIds and Items are parallel arrays; taking the shorter length keeps the index valid in
  // both.
  const size_t groups = std::min(list->GroupIds.size(), list->Items.size());
  for (size_t i = 0; i < groups; ++i) {
    const auto& chosen = selection->Groups;
    if (std::find(chosen.begin(), chosen.end(), list->GroupIds[i]) != chosen.end())
      count += static_cast<int32_t>(list->Items[i].Kinds[kind].size());
  }
  return count;
}

// Values without an item set count as 0 and drop out. The returned pointers are borrowed and must
// not be used after the catalogue's list is changed or released.
TValueItemsList GetValuesWithItems(int row, TArticleState kind, const TSearchList* selection) {
  TValueItemsList values;
  if (const TItemIndexStrings* list = CatalogueValueListOf(row)) {
    for (const TItemIndexString& value : *list)
      if (CountItemsOfKind(kind, value.Items.get(), selection) > 0)
        values.push_back({value.Text, value.Items.get()});
  }
  return values;
}

namespace {

// Inserts caption unless the list, kept ascending by bytes, holds it already.
void AddCaption(TTextStrList& list, const std::string& caption) {
  // The binary search relies on the list already being in order, so a list handed in with content
  // must be sorted the same way.
  const auto at = std::lower_bound(list.begin(), list.end(), caption);
  if (at == list.end() || *at != caption) list.insert(at, caption);
}

// Whether the node's children are a level of numbers (months, days): its first child's caption
// begins with a number above 0.
bool ChildrenNumbered(const TIndexTreeNode* node) {
  if (!node->FirstChild) return false;
  std::string skipped;
  const int32_t number = ParseNumberAt(node->FirstChild->Caption, 1, nullptr, &skipped);
  // Only the first child is looked at, and the number must start at its first byte: "5" qualifies,
  // while a caption with other text before the number does not.
  return skipped.empty() && number > 0;
}

// The captions of a level into list; with list3 the numbered levels below it into list3.
void AddLevel(const TIndexTreeNode* first, TTextStrList& list, TTextStrList* list3,
              bool deeperLevels) {
  // The recursion passes list3 as both target and deeper list, so all levels from the third down
  // merge into one list. Without list3 it stops after one level.
  for (const TIndexTreeNode* node = first; node; node = node->Next) {
    AddCaption(list, node->Caption);
    if (list3 && deeperLevels && ChildrenNumbered(node))
      AddLevel(node->FirstChild, *list3, list3, deeperLevels);
  }
}

}  // namespace

// The lists are added to and not cleared, so values from several calls can be merged. A row
// without a tree leaves them as they were.
void GetTreeFieldValues(int row, TTextStrList& list1, TTextStrList* list2, TTextStrList* list3) {
  const TIndexTreeNode* root = CatalogueTreeOf(row);
  if (!root) return;
  const bool dates = row == gyRiQi;
  const bool monthLevel = !dates || EditionFeatures.Contains(MonthLevelFeature);
  const bool dayLevel = !dates || EditionFeatures.Contains(DayLevelFeature);

  auto firstLevel = [&](const TIndexTreeNode* first) {
    for (const TIndexTreeNode* node = first; node; node = node->Next) {
      // A prefix node adds no entry of its own: its children move up into the first level with the
      // mark in front, and their children form the second level. A mark without children is listed
      // like an ordinary caption.
      if (CataloguePrefixLetter(node->Caption) > 0 && node->FirstChild) {
        for (const TIndexTreeNode* child = node->FirstChild; child; child = child->Next) {
          AddCaption(list1, node->Caption + child->Caption);
          if (list2 && EditionFeatures.Contains(MonthLevelFeature) && ChildrenNumbered(child))
            AddLevel(child->FirstChild, *list2, list3, dayLevel);
        }
      } else {
        AddCaption(list1, node->Caption);
        if (list2 && monthLevel && ChildrenNumbered(node))
          AddLevel(node->FirstChild, *list2, list3, dayLevel);
      }
    }
  };

  // Here the root and its siblings are groups, so the first level starts at each group's children.
  // AddCaption drops values that several groups share.
  if (dates && InstalledGroups.ListGroupNames && root->Kind == RootNodeKind) {
    for (const TIndexTreeNode* group = root; group; group = group->Next) firstLevel(group->FirstChild);
  } else {
    firstLevel(root);
  }
}

bool BuildValueTree(int row) {
  if (row < 1 || row > IndexedItemCount) return true;
  // A reference to the row's slot, so assigning tree below stores the new root in the catalogue.
  // Rows count from 1 and slots from 0.
  TIndexTreeNode*& tree = CatalogueTrees[row - 1];
  FreeTreeNodes(tree);
  const TItemIndexStrings* list = CatalogueValueListOf(row);
  if (!list || list->empty()) return true;

  // (text, key) with the position in the list, so that equal values keep the list's order.
  std::vector<std::pair<TTextValue, size_t>> order;
  order.reserve(list->size());
  for (size_t i = 0; i < list->size(); ++i) {
    const TItemIndexList* items = (*list)[i].Items.get();
    // The index leads back to the item set once sorting has moved the text. A value without items
    // sorts with key 0 and gets no node later.
    order.push_back({{(*list)[i].Text, items ? items->Tag : 0}, i});
  }
  if (SystemParam.ListOrder == 0)
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return CompareTextDesc(a.first, b.first); });
  else if (SystemParam.ListOrder == 2)
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
      return CompareObjectValues(a.first, b.first);
    });

  TIndexTreeNode* last = nullptr;
  for (const auto& [value, index] : order) {
    const TItemIndexList* items = (*list)[index].Items.get();
    if (!items) continue;
    TIndexTreeNode* node = NewTreeNode(false);
    // When no node can be had, the nodes linked so far stay as the row's tree.
    if (!node) break;
    node->Kind = 3;
    node->Caption = value.first;
    // The node gets its own copy, so the tree and the value list do not share an item set.
    node->Items = new TItemIndexList(*items);
    if (last) {
      last->Next = node;
      node->Prev = last;
    } else {
      tree = node;
    }
    last = node;
  }
  return true;
}

namespace {

// Indexes the item table without a check, so callers must have passed ValidField first.
bool HasItemsOfKind(TArticleState kind, int row, const TSearchList* selection) {
  const TGaiYaoItemProperty& item = SummaryItemTable[row];
  switch (item.ItemType) {
    case sitTree:
    case sitCodedTree:
    case sitDate:
      for (const TIndexTreeNode* node = CatalogueTreeOf(row); node; node = NextTreeNode(node))
        if (node->Items && CountItemsOfKind(kind, node->Items, selection) > 0) return true;
      return false;
    case sitNumber:
    case sitValueList:
      if (const TItemIndexStrings* list = CatalogueValueListOf(row))
        for (const TItemIndexString& value : *list)
          if (CountItemsOfKind(kind, value.Items.get(), selection) > 0) return true;
      return false;
    default:
      // Free text ends up here too, which is why FieldAvailableFor asks for a dictionary before it
      // comes to this test.
      return true;
  }
}

// Free text is searched in the kind's dictionary files: some group in use (within the selection)
// must have them.
bool HasDictionary(TArticleState kind, const TSearchList* selection) {
  // The file id is a bit number: id 3 gives 0x0008. The mask has 16 bits, so only ids 0 to 15 can
  // match a group.
  const uint16_t bit = static_cast<uint16_t>(1u << ItemKindTable[kind].DictFileId);
  for (const TDataGroupInfo& group : InstalledGroups.Items) {
    if (!group.InUse || (group.FileMask & bit) == 0) continue;
    if (selection && !selection->Groups.empty() &&
        std::find(selection->Groups.begin(), selection->Groups.end(), group.Header.GroupId) ==
            selection->Groups.end())
      continue;
    return true;
  }
  return false;
}

bool ValidField(TArticleState kind, int row) {
  // The bounds come first because the caption lookup takes the row and kind as given.
  return kind < ItemKindCount && row >= 0 && row < SummaryItemCount &&
         !SummaryItemCaption(row, kind).empty();
}

}  // namespace

bool FieldAvailable(TArticleState kind, int row, const TSearchList* selection) {
  if (!ValidField(kind, row) || (SummaryItemTable[row].ItemKinds & KindBit(kind)) == 0) return false;
  return HasItemsOfKind(kind, row, selection);
}

bool FieldAvailableFor(TArticleState kind, int row, int maskIndex, const TSearchList* selection) {
  if (!ValidField(kind, row) || maskIndex < 0 || maskIndex > 3) return false;
  const TGaiYaoItemProperty& item = SummaryItemTable[row];
  const std::array<TKindSet, 3> masks = {item.SearchPanelKinds, item.SearchFormKinds,
                                         item.AdvancedSearchKinds};
  // Index 0 accepts any surface, while 1 to 3 pick one set: index 2 tests masks[1], the search
  // form's kinds.
  const bool offered = maskIndex == 0
                           ? std::any_of(masks.begin(), masks.end(),
                                         [kind](TKindSet m) { return (m & KindBit(kind)) != 0; })
                           : (masks[maskIndex - 1] & KindBit(kind)) != 0;
  if (!offered) return false;
  if (item.ItemType == sitText) return HasDictionary(kind, selection);
  return HasItemsOfKind(kind, row, selection);
}

std::string FieldKindCaptions(int row, TFieldTest test) {
  TTextStrList captions;
  if (row < 0 || row >= SummaryItemCount) return {};
  for (int k = 0; k < ItemKindCount; ++k) {
    const auto kind = static_cast<TArticleState>(k);
    if (!test || !test(kind, row, 0, nullptr)) continue;
    const std::string& caption = SummaryItemCaption(row, kind);
    // A linear search instead of a sorted list keeps the captions in the order of the kinds.
    if (!caption.empty() && std::find(captions.begin(), captions.end(), caption) == captions.end())
      captions.push_back(caption);
  }
  std::string text;
  for (const std::string& caption : captions) text += (text.empty() ? "" : "/") + caption;
  return text;
}
