#pragma once
// What the settings dialog knows apart from its widgets: the pages and the settings each page
// edits, how numbers, indents and marks are shown and checked, the summary items a kind may show,
// and which changes the open reading window must react to. Texts are GBK.

#include "foundation/StructureSettings.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

inline constexpr int SettingsPageCount = 8;
inline constexpr int AllSettingsPages = -1;

// Page captions in page order (UTF-8): "&1背景" ... "&8其它".
std::span<const char* const> SettingsPageCaptions();
// The help topic of a page: the two characters of its caption followed by "参数" (GBK).
std::string SettingsHelpTopic(int page);

// Copies the settings that page edits (every page for AllSettingsPages) from `from` into `to`;
// the settings no page shows (window parts, printing, statistics, search options) stay.
void CopyPageSettings(int page, const TSystemParam& from, TSystemParam& to);

// The working copy the dialog edits: source's settings, each kind's shown summary items without
// those the kind can no longer show.
TSystemParam SettingsWorkingCopy(const TSystemParam& source);
// Rows 1 to 37 the kind can show, in row order.
std::vector<uint8_t> ChoosableSummaryItems(TArticleState kind);

// ---- Indent codes -------------------------------------------------------------------------------

// The seven entries of the indent lists (UTF-8): "居右", "居中", "居左", "2汉字" ... "8汉字".
std::span<const char* const> IndentEntries();
// Code to entry: c below 4 is its own entry, else c div 4 + 2 (3 gives entry 3).
int IndentCodeToIndex(int code);
// Entry to code: i below 3 is its own code, else (i - 2) x 4; no entry (-1) gives 255.
uint8_t IndexToIndentCode(int index);

// ---- Number edits -------------------------------------------------------------------------------

// The number a number edit's text begins with (leading blanks skipped, a sign allowed); 0 for none.
int LeadingNumber(const std::string& text);
// A factor as a percent edit shows it: factor x 100 as a whole number right-aligned in 7 places, " %".
std::string PercentText(double factor);
// A whole number right-aligned in `places`, then `unit` (GBK, may be empty).
std::string PlacesText(int value, int places, const std::string& unit);

inline constexpr double SettingsScaleMin = 10;
inline constexpr double SettingsScaleMax = 400;
// Whether a scale percent's magnitude lies in 10 .. 400.
bool SettingsScaleValid(int percent);
// "文本和图表的放缩比例应该在±10％到±400％之间。"
std::string SettingsScaleMessage();

// ---- Operator marks -----------------------------------------------------------------------------

enum TMarkProblem { mpNone, mpBlank, mpDuplicate };
// What is wrong with mark `index` among the eight mark texts: blank, or equal to another's text.
TMarkProblem CheckLogicMark(const std::array<std::string, 8>& marks, int index);
// The error text of a problem (GBK); empty for mpNone.
std::string MarkProblemMessage(TMarkProblem problem);

// ---- Options ------------------------------------------------------------------------------------

// The list sort options in order: natural order, 日期, 字数, 匹配 (summary-item rows).
inline constexpr std::array<uint8_t, 4> SortItemTable = {38, 3, 32, 33};
// The option of a sort item among the first three entries, 3 when it is none of them.
int SortOptionOfItem(uint8_t item);

// ---- Changes the reading window reacts to -------------------------------------------------------

inline constexpr uint8_t scScript = 1;        // ChineseScript
inline constexpr uint8_t scMusic = 2;         // MusicMode or SingleMusic
inline constexpr uint8_t scListStyle = 4;     // ListStyle
inline constexpr uint8_t scItemCount = 8;     // ShowItemCount
inline constexpr uint8_t scListOrder = 16;    // ListOrder
inline constexpr uint8_t scListHighlight = 32;  // ListHighlight
// The bits of the settings that differ between before and after.
uint8_t SettingsChangeMask(const TSystemParam& before, const TSystemParam& after);
