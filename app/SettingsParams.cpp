/*
 * Keeps the settings dialog's rules apart from its widgets: which settings belong to which page,
 * how numbers and indents turn into text or list entries and back, and what input is refused. A
 * page number is the index into both the caption table and the table of copiers, so the two must
 * stay in the same order. SettingsWorkingCopy makes the copy to be edited, CopyPageSettings moves
 * one page or all of them between two sets of settings, and SettingsChangeMask compares two sets
 * afterwards. Nothing here keeps state; results depend on the arguments and on the constant
 * tables.
 */
#include "app/SettingsParams.h"

#include "dataaccess/IndexFields.h"
#include "platform/GbkText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The position is the page number. After "&" and the access key each caption has exactly two
// Chinese characters, which SettingsHelpTopic relies on when it cuts the name out by byte count.
const char* const kPageCaptions[SettingsPageCount] = {"&1背景", "&2概要", "&3正文", "&4图说",
                                                      "&5图表", "&6检索", "&7列表", "&8其它"};

// The position is the entry number IndentCodeToIndex returns: entries 0 to 2 are alignments, 3 to
// 6 are indents in steps of two characters. Reordering them would change the meaning of stored
// codes.
const char* const kIndentEntries[7] = {"居右", "居中", "居左", "2汉字", "4汉字", "6汉字", "8汉字"};

// Like the other page copiers, it names its settings one by one. A setting added to a page must be
// added to that page's copier too, or CopyPageSettings leaves the target's old value in place.
void CopyBackgroundPage(const TSystemParam& from, TSystemParam& to) {
  to.TextScale = from.TextScale;
  to.PageImageScale = from.PageImageScale;
  to.PageImageZoom = from.PageImageZoom;
  to.OddRowColor = from.OddRowColor;
  to.EvenRowColor = from.EvenRowColor;
  to.MusicMode = from.MusicMode;
  to.SingleMusic = from.SingleMusic;
  to.RowSpace = from.RowSpace;
  to.HorzEdge = from.HorzEdge;
  to.VertEdge = from.VertEdge;
  to.FillWithPicture = from.FillWithPicture;
  to.BackColor = from.BackColor;
  to.BackPicture = from.BackPicture;
}

// ListItems holds a list for each kind, so this replaces the choices of every kind, not just of
// the one on show. The lists come over unfiltered; rows a kind cannot show are dropped only in
// SettingsWorkingCopy.
void CopySummaryPage(const TSystemParam& from, TSystemParam& to) {
  to.ListItems = from.ListItems;
  to.ShowItemNames = from.ShowItemNames;
  to.ItemNameFonts = from.ItemNameFonts;
  to.ItemFonts = from.ItemFonts;
  to.ItemAligns = from.ItemAligns;
}

void CopyContentPage(const TSystemParam& from, TSystemParam& to) {
  to.CatalogFonts = from.CatalogFonts;
  to.CatalogIndents = from.CatalogIndents;
  to.SubtitleFonts = from.SubtitleFonts;
  to.SubtitleIndents = from.SubtitleIndents;
  to.ParagraphFonts = from.ParagraphFonts;
  to.ParagraphIndent = from.ParagraphIndent;
  to.FormatTextFirst = from.FormatTextFirst;
}

void CopyCaptionPage(const TSystemParam& from, TSystemParam& to) {
  to.CaptionSubtitleFonts = from.CaptionSubtitleFonts;
  to.CaptionSubtitleIndents = from.CaptionSubtitleIndents;
  to.CaptionParagraphFonts = from.CaptionParagraphFonts;
  to.CaptionParagraphIndent = from.CaptionParagraphIndent;
  to.SameWidthCaption = from.SameWidthCaption;
}

void CopyTablePage(const TSystemParam& from, TSystemParam& to) {
  to.InTableFont = from.InTableFont;
  to.OutTableFont = from.OutTableFont;
  to.TableLineWidth = from.TableLineWidth;
  to.TableLineColor = from.TableLineColor;
  to.PackLineTable = from.PackLineTable;
  to.Transparent = from.Transparent;
  to.TransColor = from.TransColor;
  to.AroundSpace = from.AroundSpace;
  to.TextTableScale = from.TextTableScale;
  to.LineTableScale = from.LineTableScale;
  to.PictureScale = from.PictureScale;
  to.ZoomPicture = from.ZoomPicture;
  to.ZoomWidth = from.ZoomWidth;
  to.ZoomHeight = from.ZoomHeight;
  to.ZoomBorderWidth = from.ZoomBorderWidth;
  to.ZoomBorderColor = from.ZoomBorderColor;
  to.TextTableFonts = from.TextTableFonts;
}

void CopySearchPage(const TSystemParam& from, TSystemParam& to) {
  to.SaveResultMode = from.SaveResultMode;
  to.ResultFile = from.ResultFile;
  to.LocateMatch = from.LocateMatch;
  to.HighlightStyle = from.HighlightStyle;
  to.MatchFontColor = from.MatchFontColor;
  to.MatchBackColor = from.MatchBackColor;
  to.ListHighlight = from.ListHighlight;
  to.LogicSymbols = from.LogicSymbols;
}

void CopyListPage(const TSystemParam& from, TSystemParam& to) {
  to.ResultSortItem = from.ResultSortItem;
  to.ResultSortOrder = from.ResultSortOrder;
  to.NormalSortItem = from.NormalSortItem;
  to.NormalSortOrder = from.NormalSortOrder;
  to.ListOrder = from.ListOrder;
  to.ShowItemCount = from.ShowItemCount;
  to.ThumbnailMode = from.ThumbnailMode;
  to.ThumbColor = from.ThumbColor;
  to.ThumbPicture = from.ThumbPicture;
  to.SkipSingleList = from.SkipSingleList;
  to.ListStyle = from.ListStyle;
}

// The work folder is the program's private folder and is not among the values a page copies.
void CopyOtherPage(const TSystemParam& from, TSystemParam& to) {
  to.SelectFontColor = from.SelectFontColor;
  to.SelectBackColor = from.SelectBackColor;
  to.SelectMatchFontColor = from.SelectMatchFontColor;
  to.SelectMatchBackColor = from.SelectMatchBackColor;
  to.ReadAllItems = from.ReadAllItems;
  to.PdfPageImages = from.PdfPageImages;
  to.ChineseScript = from.ChineseScript;
  to.AutoHideIndex = from.AutoHideIndex;
  to.HistoryDays = from.HistoryDays;
  to.BatchContent = from.BatchContent;
  to.LinkColor = from.LinkColor;
  to.LinkStyle = from.LinkStyle;
  to.ShowRelated = from.ShowRelated;
  to.OpenLinkStyle = from.OpenLinkStyle;
  to.ShowEmptyNodes = from.ShowEmptyNodes;
}

using TPageCopier = void (*)(const TSystemParam&, TSystemParam&);
// Indexed by page number, in the order of kPageCaptions. The array has SettingsPageCount places,
// so a page added without its copier would leave a null pointer that CopyPageSettings would call.
const TPageCopier kPageCopiers[SettingsPageCount] = {CopyBackgroundPage, CopySummaryPage, CopyContentPage,
                                                      CopyCaptionPage,    CopyTablePage,   CopySearchPage,
                                                      CopyListPage,       CopyOtherPage};

}  // namespace

std::span<const char* const> SettingsPageCaptions() { return kPageCaptions; }

// A page outside 0 to 7 gives an empty topic; AllSettingsPages is -1 and so has none either.
std::string SettingsHelpTopic(int page) {
  if (page < 0 || page >= SettingsPageCount) return {};
  // "&1" and then two double-byte characters.
  return platform::Gbk(kPageCaptions[page]).substr(2, 4) + platform::Gbk("参数");
}

// A page number that is neither AllSettingsPages nor 0 to 7 copies nothing and reports nothing.
void CopyPageSettings(int page, const TSystemParam& from, TSystemParam& to) {
  if (page == AllSettingsPages) {
    for (TPageCopier copy : kPageCopiers) copy(from, to);
  } else if (page >= 0 && page < SettingsPageCount) {
    kPageCopiers[page](from, to);
  }
}

std::vector<uint8_t> ChoosableSummaryItems(TArticleState kind) {
  std::vector<uint8_t> rows;
  // Rows count from 1 and IndexedItemCount is itself a row, hence the inclusive end.
  for (int row = 1; row <= IndexedItemCount; ++row)
    if (FieldAvailable(kind, row, nullptr)) rows.push_back(static_cast<uint8_t>(row));
  return rows;
}

// The source is left untouched; only the copy's lists are pruned. The rows that remain keep their
// order, and a kind that can show none of its rows ends with an empty list.
TSystemParam SettingsWorkingCopy(const TSystemParam& source) {
  TSystemParam copy = source;
  for (int kind = 0; kind < ItemKindCount; ++kind) {
    const std::vector<uint8_t> choosable = ChoosableSummaryItems(static_cast<TArticleState>(kind));
    TGaiYaoItemList& shown = copy.ListItems[kind];
    std::erase_if(shown, [&](uint8_t row) { return std::find(choosable.begin(), choosable.end(), row) == choosable.end(); });
  }
  return copy;
}

std::span<const char* const> IndentEntries() { return kIndentEntries; }

// Whole division maps codes 4, 8, 12, 16 to entries 3, 4, 5, 6. Code 3 shares entry 3 with code 4,
// so it comes back from IndexToIndentCode as 4.
int IndentCodeToIndex(int code) { return code < 4 ? code : code / 4 + 2; }

// Entry 2 stays code 2, entry 3 gives (3 - 2) x 4 = 4 and entry 6 gives 16. The check for a
// negative index comes first, since it would otherwise pass as an alignment.
uint8_t IndexToIndentCode(int index) {
  if (index < 0) return 255;
  return static_cast<uint8_t>(index < 3 ? index : (index - 2) * 4);
}

// Blanks may stand before and after the sign, and reading stops at the first character that is not
// a digit, so a unit does no harm: " - 12 %" gives -12. Only spaces count as blanks.
int LeadingNumber(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  while (at < text.size() && text[at] == ' ') ++at;
  long value = 0;
  // The cast keeps GBK bytes above 127 from reaching isdigit as negative values. Capping at
  // 99999999 on each step means the next value x 10 + 9 is at most 999999999, which fits even a
  // 32-bit long, however many digits are typed.
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
    value = std::min(value * 10 + (text[at] - '0'), 99999999L);
  return static_cast<int>(negative ? -value : value);
}

// The width is a minimum: 50 in 7 places gets five leading blanks, while a longer number is shown
// whole. The buffer limits the number to 31 characters, so places must stay below 32.
std::string PlacesText(int value, int places, const std::string& unit) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%*d", places, value);
  return buffer + unit;
}

// Rounding matters because a factor such as 0.29 times 100 comes out just under 29 in binary;
// cutting off the fraction would show 28.
std::string PercentText(double factor) { return PlacesText(static_cast<int>(std::lround(factor * 100)), 7, " %"); }

// The sign is ignored, so -50 is accepted like 50, and both limits are allowed. An edit without a
// number reads as 0 through LeadingNumber and is refused.
bool SettingsScaleValid(int percent) {
  const int magnitude = std::abs(percent);
  return magnitude >= SettingsScaleMin && magnitude <= SettingsScaleMax;
}

// The numbers come from the same constants SettingsScaleValid tests, so message and check cannot
// drift apart. They are doubles, hence "%.0f" to print 10 and 400 without decimals.
std::string SettingsScaleMessage() {
  char numbers[2][16];
  std::snprintf(numbers[0], sizeof numbers[0], "%.0f", SettingsScaleMin);
  std::snprintf(numbers[1], sizeof numbers[1], "%.0f", SettingsScaleMax);
  return platform::Gbk("文本和图表的放缩比例应该在±") + numbers[0] + platform::Gbk("％到±") + numbers[1] +
         platform::Gbk("％之间。");
}

// Blank is tested before duplicate, so two empty marks are reported as blank. The index is not
// checked and must be 0 to 7; the mark is skipped when compared with the others, or it would
// always equal itself.
TMarkProblem CheckLogicMark(const std::array<std::string, 8>& marks, int index) {
  const std::string& mark = marks[index];
  if (mark.empty() || mark.find_first_not_of(' ') == std::string::npos) return mpBlank;
  for (int other = 0; other < static_cast<int>(marks.size()); ++other)
    if (other != index && marks[other] == mark) return mpDuplicate;
  return mpNone;
}

std::string MarkProblemMessage(TMarkProblem problem) {
  switch (problem) {
    case mpBlank: return platform::Gbk("逻辑连接符号不能被设置为空格。");
    case mpDuplicate: return platform::Gbk("逻辑连接符号不能与其它逻辑连接符号相同。");
    default: return {};
  }
}

// Only the first three entries are searched; the last option catches everything else. Row 32 gives
// 2, row 33 gives 3, and so does an unknown row.
int SortOptionOfItem(uint8_t item) {
  for (int option = 0; option < 3; ++option)
    if (SortItemTable[option] == item) return option;
  return 3;
}

// Differences add up as bits: a new ListStyle and ListOrder give 4 + 16 = 20. Changes to other
// settings leave the mask at 0, so 0 does not mean that the two sets are equal.
uint8_t SettingsChangeMask(const TSystemParam& before, const TSystemParam& after) {
  uint8_t mask = 0;
  if (before.ChineseScript != after.ChineseScript) mask |= scScript;
  if (before.MusicMode != after.MusicMode || before.SingleMusic != after.SingleMusic) mask |= scMusic;
  if (before.ListStyle != after.ListStyle) mask |= scListStyle;
  if (before.ShowItemCount != after.ShowItemCount) mask |= scItemCount;
  if (before.ListOrder != after.ListOrder) mask |= scListOrder;
  if (before.ListHighlight != after.ListHighlight) mask |= scListHighlight;
  return mask;
}
