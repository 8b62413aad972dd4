#pragma once
// The condition combos that the main window's search panel and the two search forms share: a
// combo's text (or a date row's range) turned into a condition of the search, the date combos of a
// row, the values their pickers offer, the self-made character typed into a condition, and the
// drawing of used words that hold such characters.

#include "dataaccess/IndexFields.h"
#include "foundation/CountedLists.h"
#include "foundation/StructureTables.h"
#include "foundation/StructureTrees.h"
#include "search/forms/SelectList.h"

#include <QStyledItemDelegate>

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

// ---- Conditions ----------------------------------------------------------------------------------

// The terms of a condition text on a summary item: read in simplified characters whatever script
// the user typed in (the catalogue holds simplified ones), parsed and turned into the term list of
// the item's type. Empty (monostate) when no term remains.
TSearchTerms ConditionTerms(int item, const std::string& text);

// Appends the condition (op, terms, item) to query and remembers its words; false (nothing done)
// when terms is empty.
bool AppendCondition(uint8_t op, int item, TSearchTerms terms, TSearchList& query);

// The condition of a combo whose Tag is its summary item, appended to query when its text gives
// terms; the combo is then emptied. A text without terms stays for the user to mend.
void AddComboCondition(QComboBox* combo, uint8_t op, TSearchList& query);

// The date range start ~ end (the settings' range mark between) on a date item, appended to query
// when it gives a date term.
void AddDateRangeCondition(const std::string& start, const std::string& end, int item, uint8_t op,
                           TSearchList& query);

// ---- Date rows -----------------------------------------------------------------------------------

// One end of a date row: the combos "cb" + key + end + "Year", "Month" and "Day" (none when the row
// has no such combo).
struct TDateLine {
  QComboBox* Year = nullptr;
  QComboBox* Month = nullptr;
  QComboBox* Day = nullptr;
};
TDateLine DateLine(const QWidget* row, const std::string& key, const char* end);

// Selects the first (start) or last (end) entry of each combo of a line.
void ResetDateLine(const TDateLine& line, bool start);

// Whether a date row asks for less than its whole range, and then the texts of its two ends: year,
// month and day as far as both ends have the level's combo shown. The combos whose text was taken
// go back to their whole range. False (nothing changed) for a row left at first to last.
bool TakeDateRange(const TDateLine& start, const TDateLine& end, std::string& from, std::string& to);

// A date path of the tree picker ("2004年03月15日") selects the line's entries: the part up to 年
// the year, then up to 月 the month, then up to 日 the day; a missing part selects the line's first
// (start) or last entry.
void SelectDatePath(const TDateLine& line, const std::string& path, bool start);

// The calendar's date selects the entries "%4d年", "%2d月" and "%2d日" (blanks as "0"); an entry the
// combo lacks leaves it as it is.
void SelectDateEntries(const TDateLine& line, int year, int month, int day);

// ---- Pickers -------------------------------------------------------------------------------------

// The combo's drop-down list becomes the item's used words, newest first; its text stays.
void LoadUsedWords(QComboBox* combo, int item);

// The catalogue's values of an item that have items of the kind, in the order the settings ask
// (SystemParam.ListOrder): for numbers 0 sorts by number descending, otherwise the catalogue's
// order; for value lists 0 by text descending (ASCII case ignored), 2 by number ascending, 1 the
// catalogue's order.
TValueItemsList PickerValues(int item, TArticleState kind, bool valueList);
TTextStrList ValueTexts(const TValueItemsList& values);

// "(count measure)" after a value in the pickers when the settings show counts and the value has
// items of the kind. values must outlive the hook.
TListSuffixHook ValueCountSuffix(const TValueItemsList& values, TArticleState kind);

// Counts a use of every user topic (自定义) chosen in a picker.
void TouchChosenTopics(const TTextStrList& texts, const TIntegerList& selection);

// ---- Self-made characters ------------------------------------------------------------------------

// Whether the catalogue holds any self-made character.
bool CustomGlyphsExist();

// A self-made character as query text: 01 10, its number (half-width ones first) in decimal, 10,
// its bitmap as two upper-case hexadecimal digits a byte (16 bytes half-width, 32 full-width), 10.
// Empty when the number names no character or its bitmap cannot be read.
std::string CustomGlyphQueryText(int index);

// GBK text with insert put in at a caret counted in characters (a byte from 0x81 on starts a
// double-byte one); caret moves behind the inserted text.
std::string InsertAtCaret(const std::string& text, int& caret, const std::string& insert);

// Alt+C in a condition combo: the self-made character picker, and the chosen character put in at
// the caret. False (the key goes on) when the catalogue has no self-made character.
bool InsertCustomGlyph(QComboBox* combo);

// ---- What both search forms show ----------------------------------------------------------------

// The big title of a search form: the kind's name drawn twice, a grey copy a little lower right
// standing as its shadow, and below it a subtitle (UTF-8 here). The labels are named as the forms
// name them.
struct TKindTitle {
  QLabel* Shadow;
  QLabel* Name;
  QLabel* Subtitle;
};
TKindTitle AddKindTitle(QWidget* form, const char* subtitle);

// The scope list of a search form: the captions of the earlier results, newest first, the first
// chosen; without any, the scope box cannot be ticked.
void LoadScopeList(QCheckBox* ckScope, QComboBox* cbScope);

// The switches right of a search form's conditions, in the panel pnlRights of the given height,
// one row of 20 each: 使用关联词组 (each form gives it its own key) beside its 编辑 button, 二次检索
// beside the scope list, 忽略大小写 and 忽略全半角. They are ticked as the last search left them,
// and a tick enables the control beside it. The widgets are named as the forms name them and go
// into the form's members.
struct TSearchSwitches {
  QWidget*& Panel;
  QCheckBox*& UseRelated;
  QPushButton*& RelatedWords;
  QCheckBox*& Scope;
  QComboBox*& ScopeList;
  QCheckBox*& IgnoreCase;
  QCheckBox*& IgnoreSDBC;
};
void AddSearchSwitches(QWidget* form, const char* useRelatedCaption, int height, const TSearchSwitches& into);
// A further switch of the panel, on the row at top.
QCheckBox* AddSearchSwitch(QWidget* panel, const char* name, const char* caption, int top);

// ---- Drawing -------------------------------------------------------------------------------------

// Draws a combo's drop-down entries as marked-up paragraphs, so that a used word with a self-made
// character shows the character, not its query text.
class TMarkupItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
