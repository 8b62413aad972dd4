/*
 * Puts a stored search into words, lays them out as a two-column table, and keeps a history of the
 * words searched for. A condition becomes one paragraph: its operator and bold item caption, then
 * its terms, worded by the type of list the variant holds. Paragraphs are gathered into cells and
 * cells into columns, each level taking the greatest width of the one below. Naming the data
 * groups switches the current group and the history functions change shared word lists, so these
 * parts do more than format. The functions that turn keys into text serve both the table and the
 * history.
 */
#include "search/SearchDescription.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/IndexFields.h"
#include "dataaccess/MarkupText.h"
#include "foundation/StructureSettings.h"
#include "foundation/StructureTables.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "search/SeleLogic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <variant>

using platform::Gbk;

namespace {

// The TagTable row of the bold switch of marked-up text.
constexpr int kBoldTagRow = 66;

// The code is a switch, so the same character turns bold on before the text and off after it.
std::string Bold(const std::string& text) {
  const std::string b(1, static_cast<char>(TagTable[kBoldTagRow].Code));
  return b + text + b;
}

std::string Number(int64_t n) { return FormatString("%d", {n}); }

std::string Quoted(const std::string& text) { return Gbk("“") + text + Gbk("”"); }

std::string Between(const std::string& low, const std::string& high) {
  return Gbk("在") + Quoted(low) + Gbk("到") + Quoted(high) + Gbk("之间");
}

bool Negating(uint8_t op) { return op == loAndNot || op == loOrNot || op == loXorNot; }

// ---- Terms in words -------------------------------------------------------------------------------

std::string TreeTermText(const TTreeSearch& term) {
  // Equal bounds mean a single value, which is worded as containing it; different bounds read as a
  // range.
  return term.Low == term.High ? Gbk("包含") + Quoted(term.Low) : Between(term.Low, term.High);
}

std::string DateTermText(int item, const TDateSearch& term) {
  if (term.From == term.To) return Gbk("为") + Quoted(DateKeyText(item, term.From));
  return Between(DateKeyText(item, term.From), DateKeyText(item, term.To));
}

// A number term names the values of the catalogue's list that open and close it, as the user
// picked them: the first value from Low and the last up to High. A bound that no value of the term
// stands for (the list has none from Low to High) is shown as it is.
std::string NumberTermText(int item, const TNumSearch& term) {
  // Without a value list in the catalogue the term has no text at all.
  const TItemIndexStrings* values = CatalogueValueListOf(item);
  if (!values) return {};
  auto inTerm = [&](const TItemIndexString& value) {
    // A value without an item set counts as key 0.
    const int32_t key = value.Items ? value.Items->Tag : 0;
    return term.Low <= key && key <= term.High;
  };
  // The key texts are the fallback, replaced below only when a listed value falls within the term.
  std::string low = NumberKeyText(term.Low), high = NumberKeyText(term.High);
  if (const auto first = std::find_if(values->begin(), values->end(), inTerm); first != values->end())
    low = first->Text;
  // Searching from the back finds the last listed value in the term. For a term from 10 to 20 and
  // listed keys 8, 12, 15 and 30, the text names the values of 12 and 15.
  if (const auto last = std::find_if(values->rbegin(), values->rend(), inTerm); last != values->rend())
    high = last->Text;
  std::string text = (term.Low == term.High ? Gbk("等于") : Gbk("在")) + Quoted(low);
  if (term.Low < term.High) text += Gbk("到") + Quoted(high) + Gbk("之间");
  return text;
}

// A measure term holds plain numbers rather than packed keys, so its bounds are written directly,
// without the value list or NumberKeyText.
std::string MeasureTermText(const TNumSearch& term) {
  if (term.Low == term.High) return Gbk("等于") + Quoted(Number(term.Low));
  std::string text = Gbk("在") + Quoted(Number(term.Low));
  if (term.Low < term.High) text += Gbk("到") + Quoted(Number(term.High)) + Gbk("之间");
  return text;
}

std::string ListTermText(const TListSearch& term) {
  return (term.Option != 0 ? Gbk("等于") : Gbk("包含")) + Quoted(term.Text);
}

std::string TextTermText(const TStrSearch& term) { return Gbk("包含") + Quoted(term.Text); }

// Whether related-word expansion added the term (each list keeps that in a field of its own).
bool Related(const TTreeSearch& t) { return t.Option != 0; }
bool Related(const TDateSearch& t) { return t.Option != 0; }
bool Related(const TNumSearch& t) { return t.Option != 0; }
bool Related(const TListSearch& t) { return t.Option2 != 0; }
bool Related(const TStrSearch& t) { return t.Expanded != 0; }

std::string TermText(int, const TTreeSearch& t) { return TreeTermText(t); }
std::string TermText(int item, const TDateSearch& t) { return DateTermText(item, t); }
std::string TermText(int item, const TNumSearch& t) {
  // Measures and page-like numbers share one list type, so only the item's type tells how the
  // bounds are to be read.
  return SummaryItemTable[item].ItemType == sitMeasure ? MeasureTermText(t) : NumberTermText(item, t);
}
std::string TermText(int, const TListSearch& t) { return ListTermText(t); }
std::string TermText(int, const TStrSearch& t) { return TextTermText(t); }

// The terms: the first without an operator word (but with 不 when it negates), the others after
// their operator's word; terms that related-word expansion added are not shown.
std::string TermsText(int item, const TSearchTerms& terms) {
  // A condition without terms holds monostate and gives empty text, which leaves just the subject
  // in its paragraph.
  return std::visit(
      [item](const auto& list) {
        std::string text;
        if constexpr (!std::is_same_v<std::decay_t<decltype(list)>, std::monostate>) {
          for (size_t k = 0; k < list.size(); ++k) {
            const auto& term = list[k];
            // The first term is not tested for expansion, so it is shown in any case and the text
            // has something to follow on from.
            if (k == 0) {
              if (term.Operator == loAndNot || term.Operator == loOrNot) text += Gbk("不");
            } else if (Related(term)) {
              continue;
            } else {
              // The subject is empty here, so only the operator's words are added: operator 4
              // gives 或者不, and the term's own text follows.
              text += OperatorText(term.Operator, std::string(), true);
            }
            text += TermText(item, term);
          }
        }
        return text;
      },
      terms);
}

std::string ConditionSubject(const TSearchCondition& condition, const TSearchList& search,
                             TArticleState kind) {
  std::string subject = Bold(SummaryItemCaption(condition.Item, kind));
  // Only a full-text condition can have other items searched along with it; an empty set means it
  // has none.
  if (condition.Item != FullTextItem || search.FullTextItems == TBitSet40{}) return subject;
  std::string also;
  for (int row = 1; row <= IndexedItemCount; ++row) {
    const std::string& caption = SummaryItemCaption(row, kind);
    // An item with an empty caption for this kind is left out, as there is nothing to name it by.
    if (!search.FullTextItems.Contains(row) || caption.empty()) continue;
    if (!also.empty()) also += Gbk("、");
    also += Bold(caption);
  }
  return subject + Gbk("(含") + also + ")";
}

// ---- The groups -----------------------------------------------------------------------------------

std::string GroupIdText(int32_t groupId) { return Gbk("数据组") + FormatString("%08X", {int64_t(groupId)}); }

// A group by its name and dates. A group no longer installed is named by its id; one whose dates
// cannot be read says so after its name.
std::string GroupText(int32_t groupId) {
  const int index = FindGroupById(groupId);
  if (index < 0) return GroupIdText(groupId) + Gbk("（未安装）");
  const std::string& name = InstalledGroups.Items[static_cast<size_t>(index)].Name;
  // A group that bears the placeholder name is shown by its dates alone, or by its id when the
  // dates cannot be read.
  const bool named = name != Gbk("<未命名>");
  std::string text = named ? Gbk("《") + name + Gbk("》") : std::string();
  // The group must be made current before its reader is asked for, because CurrentDataServer takes
  // no group. The previous group is not restored afterwards.
  TDataServer* reader = SetCurrentGroup(groupId) ? CurrentDataServer() : nullptr;
  const std::string first = reader ? reader->GetFirstDate() : std::string();
  // An empty first date stands for both failures, no reader and no readable date. Returning here
  // also keeps the null reader from being used below.
  if (first.empty()) return (named ? text : GroupIdText(groupId)) + Gbk("（无法读取）");
  text += first;
  const std::string last = reader->GetLastDate();
  // A group that covers a single date shows it once instead of as a range.
  if (last != first) text += Gbk("到") + last;
  return text;
}

// ---- The table ------------------------------------------------------------------------------------

TParagraphSection DescriptionParagraph(const std::string& text) {
  TParagraphSection paragraph;
  paragraph.Text = text;
  paragraph.Width = static_cast<float>(MarkupTextWidth(text, 1));
  paragraph.Height = 1.0f;
  return paragraph;
}

// A cell keeps its width, that of its widest paragraph, in its leading word.
TTableCellInfo Cell(const std::vector<std::string>& texts) {
  TTableCellInfo cell;
  float width = 0;
  for (const std::string& text : texts) {
    cell.Paragraphs.push_back(DescriptionParagraph(text));
    width = std::max(width, cell.Paragraphs.back().Width);
  }
  // Rounded up, so that the whole number is not narrower than the widest paragraph: 12.25 is kept
  // as 13.
  cell.Attribute = static_cast<int32_t>(std::ceil(width));
  return cell;
}

// Measured again from the paragraphs, because the cell's Attribute holds the rounded width and a
// column uses the exact one.
float CellWidth(const TTableCellInfo& cell) {
  float width = 0;
  for (const TParagraphSection& paragraph : cell.Paragraphs) width = std::max(width, paragraph.Width);
  return width;
}

TTableColumInfo Column(std::vector<TTableCellInfo> cells) {
  TTableColumInfo column;
  for (const TTableCellInfo& cell : cells) column.Width = std::max(column.Width, CellWidth(cell));
  // The count has to be taken before the cells are moved away on the next line.
  column.CellCount = static_cast<int32_t>(cells.size());
  column.Cells = std::move(cells);
  return column;
}

std::vector<std::string> ConditionTexts(const TSearchList& search, TArticleState kind) {
  std::vector<std::string> texts;
  // A search without conditions finds everything of its kind, and says so instead of leaving the
  // cell empty.
  if (search.Conditions.empty()) texts.push_back(Gbk("所有") + ItemKindTable[kind].Name);
  for (size_t k = 0; k < search.Conditions.size(); ++k) {
    const TSearchCondition& condition = search.Conditions[k];
    // An item number beyond the table, as a damaged stored search may hold, is skipped because it
    // would index past the end of SummaryItemTable.
    if (condition.Item >= SummaryItemCount) continue;
    // The first condition gets no operator word, having nothing to be joined to, but still gets
    // its 不 when its operator negates.
    texts.push_back(OperatorText(condition.Operator, ConditionSubject(condition, search, kind), k > 0) +
                    TermsText(condition.Item, condition.Terms));
  }
  // The matching options apply to the whole search, so they share one closing paragraph in
  // brackets, which is left out when neither is set.
  std::vector<std::string> options;
  if (search.IgnoreCase) options.push_back(Gbk("忽略大小写"));
  if (search.IgnoreWidth) options.push_back(Gbk("忽略全半角"));
  if (!options.empty()) {
    std::string text = Gbk("（") + options[0];
    for (size_t i = 1; i < options.size(); ++i) text += Gbk("，") + options[i];
    texts.push_back(text + Gbk("）"));
  }
  return texts;
}

std::vector<std::string> GroupTexts(const TSearchList& search) {
  // An empty group list means no restriction, not that nothing was searched.
  if (search.Groups.empty()) return {Gbk("所有数据组")};
  std::vector<std::string> texts;
  for (const int32_t id : search.Groups) texts.push_back(GroupText(id));
  return texts;
}

}  // namespace

void DescribeSearch(int32_t searchNumber, int32_t itemsFound, int32_t matchTotal,
                    TSectionList& description, const TSearchList& search) {
  ClearSectionList(description);
  // Held to the last valid kind, since it indexes ItemKindTable several times below.
  const auto kind = static_cast<TArticleState>(std::min<int>(search.Kind, ItemKindCount - 1));
  auto table = std::make_unique<TTextTableSection>();
  table->Caption = Cell({Gbk("第") + Number(searchNumber) + Gbk("次检索")});

  // Labels and values are separate columns matched only by position, so a row added to or moved in
  // one must be added or moved in the other. RowCount is taken from the labels alone.
  std::vector<TTableCellInfo> labels;
  for (const char* label : {"检索条件", "检索类别", "检索结果", "匹配次数", "检索耗时", "检索内容"})
    labels.push_back(Cell({Gbk(label) + Gbk("：")}));
  std::vector<TTableCellInfo> values;
  values.push_back(Cell(ConditionTexts(search, kind)));
  values.push_back(Cell({ItemKindTable[kind].Name}));
  values.push_back(Cell({Number(itemsFound) + ItemKindTable[kind].Measure}));
  values.push_back(Cell({Number(matchTotal) + Gbk("次")}));
  // The stored time is unsigned; capping it first keeps a value above INT32_MAX from turning
  // negative in the cast.
  values.push_back(Cell({FormatElapsedTime(static_cast<int32_t>(std::min<uint32_t>(search.ElapsedMs, INT32_MAX)))}));
  values.push_back(Cell(GroupTexts(search)));

  // Read before the labels are moved into their column, after which their size could no longer be
  // relied on.
  table->RowCount = static_cast<int32_t>(labels.size());
  table->Columns.push_back(Column(std::move(labels)));
  table->Columns.push_back(Column(std::move(values)));
  table->ColumnCount = static_cast<int32_t>(table->Columns.size());

  TSectionItem item;
  item.Kind = skTextTable;
  item.Style = 3;
  // The section item takes over the table here, so the pointer must not be used after this line.
  item.Section = std::move(table);
  description.push_back(std::move(item));
}

// Takes out the largest unit first and passes the remainder on. 3723004 gives 1时 and leaves
// 123004, then 2分 and 3004, then 3秒 and 4, which is written as 4毫秒. A negative duration gives
// empty text.
std::string FormatElapsedTime(int32_t milliseconds) {
  if (milliseconds == 0) return Gbk("1毫秒");
  struct TUnit {
    int32_t Milliseconds;
    const char* Name;
  };
  // Must stay in descending order, because each unit divides what the larger ones left over.
  static const TUnit kUnits[] = {{86400000, "日"}, {3600000, "时"}, {60000, "分"}, {1000, "秒"}};
  std::string text;
  int32_t rest = milliseconds;
  for (const TUnit& unit : kUnits) {
    const int32_t q = rest / unit.Milliseconds;
    rest %= unit.Milliseconds;
    if (q > 0) text += Number(q) + Gbk(unit.Name);
  }
  if (rest > 0) text += Number(rest) + Gbk("毫秒");
  return text;
}

std::string OperatorText(uint8_t op, const std::string& subject, bool withWord) {
  std::string text;
  // The remainder folds a negating operator onto the word of its plain form, so 1 and 4 both read
  // 或者. An operator outside the table gets no word.
  if (withWord && op < CombiningOperatorCount) text = LogicOperatorTable[op % 3].Name;
  text += subject;
  // Added whether or not the word was asked for, which is how a first condition can still be
  // negated.
  if (Negating(op)) text += Gbk("不");
  return text;
}

std::string DateKeyText(int row, int32_t key) {
  const int year = KeyField(key, DateKeyYearField), month = KeyField(key, DateKeyMonthField),
            day = KeyField(key, DateKeyDayField), letter = KeyField(key, KeyLetterField);
  if (row != gyRiQi)
    return FormatReplace(Gbk("%4d年%2d月%2d日"), {int64_t(year), int64_t(month), int64_t(day)}, ' ', '0');
  std::string text = Number(year);
  // A month or day of 0 means the key does not go that deep, so that part is left out.
  if (EditionFeatures.Contains(MonthLevelFeature) && month != 0) text += "/" + Number(month);
  if (EditionFeatures.Contains(DayLevelFeature) && day != 0) text += "/" + Number(day);
  // Letters count from 1 for A and the marks from 0. Outside this range, 0 included, there is no
  // prefix and the table must not be read.
  if (letter >= 1 && letter <= PrefixLetterCount) {
    const std::string& mark = CataloguePrefixMarks[static_cast<size_t>(letter - 1)];
    text = (mark.empty() ? std::string(1, static_cast<char>('A' + letter - 1)) : mark) + text;
  }
  return text;
}

std::string NumberKeyText(int32_t key) {
  std::string text;
  if (KeyField(key, KeyCentreFoldField) != 0) text += "Z";
  // Letter 1 is A. A centre-fold key with letter 1 and number 12 gives ZA12.
  if (const int letter = KeyField(key, KeyLetterField); letter > 0) text += static_cast<char>('A' + letter - 1);
  return text + Number(KeyField(key, KeyNumberField));
}

void AddUsedWord(int row, const std::string& word) {
  // Rows outside the table are ignored, which protects the index into ItemWords.
  if (row < 0 || row >= SummaryItemCount) return;
  TGYItemWords& words = ItemWords[static_cast<size_t>(row)];
  const int index = IndexOfItemWord(row, word);
  if (index < 0) {
    words.insert(words.begin(), TGYItemWord{word, TUsageRecord{}});
  } else {
    // Brings the word to the front and shifts those before it down by one, keeping their order and
    // the word's own usage record: a, b, c with index 2 becomes c, a, b.
    std::rotate(words.begin(), words.begin() + index, words.begin() + index + 1);
  }
  // Relies on the word being at the front by now, on either path above.
  TouchUsage(words.front().Usage);
}

// Every word added goes to the top, so after a call the upper bound or text of the last term
// stands first in the history. A condition without terms changes nothing.
void RememberSearchWords(int row, const TSearchTerms& terms) {
  std::visit(
      [row](const auto& list) {
        using T = std::decay_t<decltype(list)>;
        if constexpr (std::is_same_v<T, TTreeSearchList>) {
          for (const TTreeSearch& t : list) {
            AddUsedWord(row, t.Low);
            AddUsedWord(row, t.High);
          }
        } else if constexpr (std::is_same_v<T, TDateSearchList>) {
          for (const TDateSearch& t : list) {
            // The history stores text, not keys, so a bound is written as the description would
            // show it.
            AddUsedWord(row, DateKeyText(row, t.From));
            AddUsedWord(row, DateKeyText(row, t.To));
          }
        } else if constexpr (std::is_same_v<T, TNumSearchList>) {
          for (const TNumSearch& t : list) {
            AddUsedWord(row, NumberKeyText(t.Low));
            AddUsedWord(row, NumberKeyText(t.High));
          }
        } else if constexpr (!std::is_same_v<T, std::monostate>) {
          // The list and full-text types remain here, and both keep their word in Text.
          for (const auto& t : list) AddUsedWord(row, t.Text);
        }
      },
      terms);
}
