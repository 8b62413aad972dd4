#pragma once
// What a stored search shows when its result node is selected: a two-column text table (a
// section the viewer draws like any unruled table of an article) with the conditions in words,
// the item kind, the items and matches found, the time taken and the data groups searched. And
// the used-word history: every condition a search form or the main window builds is remembered
// word by word under its summary item, for the forms to offer again.
//
// Condition paragraphs name their summary items in bold (the bold switch of marked-up text on
// both sides of the name):
//   标题 包含“经济”或者包含“金融”        terms after the first carry their operator's word
//   并且 作者 不包含“张三”                a negated condition says 不 after its item
//   正文(含 标题、作者)包含“改革”         a full-text condition names the items searched with it

#include "foundation/StructureRecords.h"
#include "foundation/StructureTrees.h"

#include <cstdint>
#include <string>

// Fills description (which the caller passes empty) with the table of a search that found
// itemsFound items with matchTotal matches: its title "第<searchNumber>次检索", and rows
// 检索条件, 检索类别, 检索结果, 匹配次数, 检索耗时 and 检索内容. Each data group named by the
// search is made current on the calling thread to read its dates.
void DescribeSearch(int32_t searchNumber, int32_t itemsFound, int32_t matchTotal,
                    TSectionList& description, const TSearchList& search);

// A duration: days, hours, minutes, seconds and milliseconds, each only when not 0 ("1时2分3秒4毫秒");
// 0 reads 1毫秒.
std::string FormatElapsedTime(int32_t milliseconds);

// With withWord and an operator 0 to 5 the word of its kind (并且, 或者, 异或), then subject, then
// 不 for the negating operators 3 to 5.
std::string OperatorText(uint8_t op, const std::string& subject, bool withWord);

// The text of a date key of a summary item: for 日期 the year, then month and day as far as the
// catalogue dates by them ("2004/3/15"), after the catalogue's mark of its prefix letter or the
// letter itself; for the other date items "2004年03月15日".
std::string DateKeyText(int row, int32_t key);
// The text of a number key: Z for a centre-fold page, the prefix letter, the number ("ZA12").
std::string NumberKeyText(int32_t key);

// Moves word to the top of the row's used-word history (adding it when new) and counts a use.
void AddUsedWord(int row, const std::string& word);
// Every term of a condition on the row, by the list's type: both bounds of a tree, date, number
// or measure term as their texts (a single value counts twice), the text of any other.
void RememberSearchWords(int row, const TSearchTerms& terms);
