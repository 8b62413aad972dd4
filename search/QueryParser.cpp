#include "search/QueryParser.h"

#include <algorithm>
#include <utility>

#include "dataaccess/Catalogue.h"
#include "dataaccess/IndexFields.h"
#include "foundation/ParamFiles.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"

namespace {

constexpr uint8_t FullWidthLead = 0xA3;

uint8_t Byte(const std::string& text, size_t i) { return static_cast<uint8_t>(text[i]); }

// The length of mark `mark` at byte i: 1 in ASCII, 2 in its full-width form, 0 when it is not
// there. A mark byte of 0 or above 0x7F is no mark: such a byte only ever starts a double-byte
// character, and a mark must be a character of its own.
size_t MarkWidthAt(const std::string& text, size_t i, char mark) {
  const auto m = static_cast<uint8_t>(mark);
  if (i >= text.size() || m == 0 || m > 0x7F) return 0;
  if (Byte(text, i) == m) return 1;
  if (m > 0x20 && m < 0x7F && Byte(text, i) == FullWidthLead && i + 1 < text.size() &&
      Byte(text, i + 1) == m + 0x80)
    return 2;
  return 0;
}

// The separator mark (0 to 5, first in table order) at byte i, or -1.
int SeparatorAt(const std::string& text, size_t i, const TQuerySyntax& syntax) {
  for (int index = 0; index < CombiningOperatorCount; ++index)
    if (MarkWidthAt(text, i, syntax.Marks[index]) > 0) return index;
  return -1;
}

// Reads the run of `mark` at i in pairs, appending one literal mark per pair to out (as the pair's
// second mark is written), and moves i past the pairs. True when one mark is left over: then i
// stands on it and that mark is the run's separator.
bool ReadMarkPairs(const std::string& text, size_t& i, char mark, std::string& out) {
  for (;;) {
    const size_t first = MarkWidthAt(text, i, mark);
    if (first == 0) return false;
    const size_t second = MarkWidthAt(text, i + first, mark);
    if (second == 0) return true;
    out.append(text, i + first, second);
    i += first + second;
  }
}

std::string TrimBlanks(const std::string& text) { return TrimChar(text, 3, ' '); }

// A separator with operator op ends the last term. A term that is empty once trimmed takes the
// operator instead, so of several separators with only blanks between them the last counts.
void EndTerm(TStrSearchList& terms, uint8_t op) {
  TStrSearch& last = terms.back();
  last.Text = TrimBlanks(last.Text);
  if (last.Text.empty()) {
    last.Operator = op;
  } else {
    TStrSearch next;
    next.Operator = op;
    terms.push_back(std::move(next));
  }
}

void ExpandRelatedWords(TStrSearchList& terms, const TRelatedWordLookup& lookup) {
  for (size_t t = 0; t < terms.size();) {
    TTextStrList related;
    TTextStrList excluded;
    if (!lookup(terms[t].Text, related, excluded)) {
      ++t;
      continue;
    }
    TStrSearchList added;
    auto add = [&added](const TTextStrList& words, uint8_t op) {
      for (const std::string& word : words) {
        if (word.empty()) continue;  // an empty word would match nothing or everything
        TStrSearch term;
        term.Operator = op;
        term.Text = word;
        term.Expanded = 1;
        added.push_back(std::move(term));
      }
    };
    add(related, loOr);
    add(excluded, loAndNot);
    terms.insert(terms.begin() + static_cast<std::ptrdiff_t>(t) + 1, added.begin(), added.end());
    t += 1 + added.size();  // the added words are not expanded again
  }
}

// Low and High of a tree or date term (see ParseTreeTerms).
std::pair<std::string, std::string> SplitTreeRange(const std::string& term, bool firstWordOnly,
                                                   char rangeMark) {
  const std::string text = UpperAscii(term);

  std::string low;
  std::string high;
  std::string* bound = &low;
  for (size_t i = 0; i < text.size();) {
    if (MarkWidthAt(text, i, rangeMark) > 0) {
      if (ReadMarkPairs(text, i, rangeMark, *bound)) {
        const size_t width = MarkWidthAt(text, i, rangeMark);
        // Only the first single mark splits; a later one belongs to the upper bound's text.
        if (bound == &low) {
          bound = &high;
        } else {
          bound->append(text, i, width);
        }
        i += width;
      }
      continue;
    }
    const size_t width = GbkCharLength(text, i);
    bound->append(text, i, width);
    i += width;
  }

  low = TrimBlanks(low);
  high = TrimBlanks(high);
  if (firstWordOnly) {
    low = FirstWord(low);
    high = FirstWord(high);
  }
  if (low.empty()) low = high;
  if (high.empty()) high = low;
  return {low, high};
}


// The number of the digit run (ASCII and full-width digits) that starts at byte i, and the byte
// after the run in end; -1 when it does not fit a key's 24 bits below the no-number value.
// ParseNumberAt wraps on long runs, so the digits are counted first.
int32_t KeyNumberAt(const std::string& text, size_t i, size_t& end) {
  int after = 0;
  const int32_t value = ParseNumberAt(text, static_cast<int>(i) + 1, &after);
  end = static_cast<size_t>(after - 1);
  int significant = 0;
  for (size_t j = i; j < end; j += Byte(text, j) == FullWidthLead ? 2 : 1) {
    const bool zero = Byte(text, j) == '0' || (Byte(text, j) == FullWidthLead && Byte(text, j + 1) == 0xB0);
    if (significant > 0 || !zero) ++significant;
  }
  return significant <= 8 && value < NoKeyNumber ? value : -1;
}

}  // namespace

// ---- Syntax -------------------------------------------------------------------------------------

TQuerySyntax::TQuerySyntax() {
  for (int i = 0; i < LogicOperatorCount; ++i) Marks[i] = LogicOperatorTable[i].Mark;
}

TQuerySyntax QuerySyntax() {
  TQuerySyntax syntax;
  syntax.Marks = SystemParam.LogicSymbols;
  syntax.UseRelatedWords = SystemParam.UseRelatedWords != 0;
  syntax.RelatedWords = [](const std::string& word, TTextStrList& related, TTextStrList& excluded) {
    for (const TRelatedWord& group : RelatedWords) {
      if (group.Source != word) continue;
      related = group.Related;
      excluded = group.Excluded;
      return true;
    }
    return false;
  };
  syntax.MonthLevel = EditionFeatures.Contains(MonthLevelFeature);
  syntax.DayLevel = EditionFeatures.Contains(DayLevelFeature);
  syntax.PrefixMarks = CataloguePrefixMarks;
  syntax.PageKeyParser = &ParsePageKey;
  return syntax;
}

bool IsLogicMarkAt(const std::string& text, int position, int index, const TQuerySyntax& syntax) {
  if (position < 1 || index < 0 || index >= LogicOperatorCount) return false;
  return MarkWidthAt(text, static_cast<size_t>(position - 1), syntax.Marks[index]) > 0;
}

// ---- Query text ---------------------------------------------------------------------------------

std::unique_ptr<TStrSearchList> ParseQueryText(const std::string& text, const TQuerySyntax& syntax) {
  auto terms = std::make_unique<TStrSearchList>(1);
  auto takeChar = [&](size_t& i) {
    const size_t width = GbkCharLength(text, i);
    terms->back().Text.append(text, i, width);
    i += width;
  };
  for (size_t i = 0; i < text.size();) {
    const int op = SeparatorAt(text, i, syntax);
    if (op < 0) {
      takeChar(i);
      continue;
    }
    const char mark = syntax.Marks[op];
    if (ReadMarkPairs(text, i, mark, terms->back().Text)) {
      i += MarkWidthAt(text, i, mark);
      EndTerm(*terms, static_cast<uint8_t>(op));
    } else if (i < text.size()) {
      takeChar(i);  // after an even run the next character is text, even another mark
    }
  }

  terms->back().Text = TrimBlanks(terms->back().Text);
  if (terms->back().Text.empty()) terms->pop_back();
  if (terms->empty()) return nullptr;

  uint8_t& first = terms->front().Operator;
  first = (first == loAndNot || first == loOrNot || first == loXorNot) ? loAndNot : loAnd;

  if (syntax.UseRelatedWords && syntax.RelatedWords) ExpandRelatedWords(*terms, syntax.RelatedWords);
  return terms;
}

void SplitRangeTerms(TStrSearchList& terms, const TQuerySyntax& syntax) {
  const char mark = syntax.Marks[loRange];
  const std::string ascii(1, mark);
  const std::string fullWidth{static_cast<char>(FullWidthLead), static_cast<char>(mark + 0x80)};
  if (MarkWidthAt(ascii, 0, mark) == 0) return;
  const bool hasFullWidth = MarkWidthAt(fullWidth, 0, mark) == 2;
  for (size_t t = 0; t < terms.size(); ++t) {
    std::string& text = terms[t].Text;
    int position = PosGBK(ascii, text, 1);
    if (position == 0 && hasFullWidth) position = PosGBK(fullWidth, text, 1);
    if (position == 0) continue;

    size_t i = static_cast<size_t>(position - 1);
    std::string literals;
    const size_t runStart = i;
    const bool single = ReadMarkPairs(text, i, mark, literals);
    const size_t runEnd = i + (single ? MarkWidthAt(text, i, mark) : 0);
    std::string rest = text.substr(runEnd);
    text = text.substr(0, runStart) + literals;
    if (!single) {
      text += rest;
      continue;
    }
    TStrSearch upper;
    upper.Operator = loRange;
    upper.Text = std::move(rest);
    upper.Expanded = terms[t].Expanded;
    upper.Mark = terms[t].Mark;
    terms.insert(terms.begin() + static_cast<std::ptrdiff_t>(t) + 1, std::move(upper));
    ++t;  // the upper bound is not cut again
  }
}

// ---- Typed terms --------------------------------------------------------------------------------

std::unique_ptr<TTreeSearchList> ParseTreeTerms(const TStrSearchList* terms, bool firstWordOnly,
                                                const TQuerySyntax& syntax) {
  if (!terms) return nullptr;
  auto result = std::make_unique<TTreeSearchList>();
  for (const TStrSearch& term : *terms) {
    auto [low, high] = SplitTreeRange(term.Text, firstWordOnly, syntax.Marks[loRange]);
    if (low.empty()) continue;
    TTreeSearch tree;
    tree.Operator = term.Operator;
    tree.Option = term.Expanded;
    tree.Low = std::move(low);
    tree.High = std::move(high);
    result->push_back(std::move(tree));
  }
  if (result->empty()) return nullptr;
  return result;
}

void CompleteDateSpan(int32_t& low, int32_t& high, bool monthLevel, bool dayLevel) {
  auto complete = [](int32_t& key, int value, const TBitFieldDesc& field) {
    if (KeyField(key, field) == 0) key = WithKeyField(key, value, field);
  };
  if (monthLevel) {
    complete(low, 1, DateKeyMonthField);
    complete(high, 12, DateKeyMonthField);
  }
  if (dayLevel) {
    complete(low, 1, DateKeyDayField);
    complete(high, 31, DateKeyDayField);
  }
}

std::unique_ptr<TDateSearchList> ParseDateTerms(const TStrSearchList* terms, TKeyParser keyParser,
                                                const TQuerySyntax& syntax) {
  const auto trees = ParseTreeTerms(terms, false, syntax);
  if (!trees || !keyParser) return nullptr;
  auto keyOf = [keyParser](const std::string& text) {
    int position = 1;
    return keyParser(text, position);
  };
  auto result = std::make_unique<TDateSearchList>();
  for (const TTreeSearch& tree : *trees) {
    TDateSearch date;
    date.Operator = tree.Operator;
    date.Option = tree.Option;
    date.Mark = tree.Mark;
    date.From = keyOf(tree.Low);
    date.To = keyOf(tree.High);
    if (date.From > date.To) std::swap(date.From, date.To);
    if (date.From == 0 || date.To == 0) continue;
    CompleteDateSpan(date.From, date.To, syntax.MonthLevel, syntax.DayLevel);
    result->push_back(date);
  }
  if (result->empty()) return nullptr;
  return result;
}

// Number terms. The scan of one term, with Low as the first target:
//   range mark     pairs are literal marks of the pending text; a single mark ends Low (the
//                  pending text names its prefix letter) and makes High the target
//   digit          the target becomes the number (a page number followed anywhere by 中缝 is a
//                  centre-fold page, and the rest of the term is not read)
//   letter         the key parser reads the target's key from there; without one it is skipped
//   anything else  pending text, which may name a prefix mark of the catalogue
std::unique_ptr<TNumSearchList> ParseNumberTerms(const TStrSearchList* terms, TKeyParser keyParser,
                                                 const TQuerySyntax& syntax) {
  if (!terms) return nullptr;
  static const std::string centreFold = platform::Gbk("中缝");
  const char rangeMark = syntax.Marks[loRange];
  const bool pageNumbers = keyParser && keyParser == syntax.PageKeyParser;
  auto result = std::make_unique<TNumSearchList>();
  for (const TStrSearch& term : *terms) {
    TNumSearch number;
    number.Operator = term.Operator;
    number.Option = term.Expanded;
    number.Mark = 1;
    number.Low = NoKeyNumber;
    number.High = NoKeyNumber;
    int32_t* target = &number.Low;
    std::string pending;
    auto applyPending = [&] {
      const std::string text = TrimBlanks(pending);
      pending.clear();
      if (text.empty()) return;
      for (size_t letter = 0; letter < syntax.PrefixMarks.size(); ++letter) {
        const std::string& mark = syntax.PrefixMarks[letter];
        if (!mark.empty() && PosGBK(mark, text, 1) > 0) {
          *target = WithKeyField(*target, static_cast<int>(letter) + 1, KeyLetterField);
          return;
        }
      }
    };

    const std::string& text = term.Text;
    bool outOfRange = false;
    for (size_t i = 0; i < text.size() && !outOfRange;) {
      if (MarkWidthAt(text, i, rangeMark) > 0) {
        if (ReadMarkPairs(text, i, rangeMark, pending)) {
          i += MarkWidthAt(text, i, rangeMark);
          applyPending();
          target = &number.High;
        }
        continue;
      }
      const uint8_t c = Byte(text, i);
      const bool fullWidth = c == FullWidthLead && i + 1 < text.size();
      const uint8_t second = fullWidth ? Byte(text, i + 1) : 0;
      if (IsAsciiDigit(char(c)) || (fullWidth && second >= 0xB0 && second <= 0xB9)) {
        size_t end = 0;
        const int32_t value = KeyNumberAt(text, i, end);
        if (value < 0) {
          outOfRange = true;  // its bits would spill into the letter and the flags
          continue;
        }
        *target = value;
        i = end;
        if (pageNumbers && PosGBK(centreFold, text, static_cast<int>(end) + 1) > 0) {
          *target = WithKeyField(*target, 1, KeyCentreFoldField);
          break;
        }
        continue;
      }
      const bool fullWidthLetter =
          fullWidth && ((second >= 0xC1 && second <= 0xDA) || (second >= 0xE1 && second <= 0xFA));
      if (IsAsciiLetter(char(c)) || fullWidthLetter) {
        const size_t width = fullWidth ? 2 : 1;
        if (keyParser) {
          int position = static_cast<int>(i) + 1;
          *target = keyParser(text, position);
          // A parser that reads nothing here still lets the scan pass the letter.
          const size_t next = position > 1 ? static_cast<size_t>(position - 1) : 0;
          i = std::min(std::max(next, i + width), text.size());
        } else {
          i += width;
        }
        continue;
      }
      const size_t width = GbkCharLength(text, i);
      pending.append(text, i, width);
      i += width;
    }
    if (outOfRange) continue;
    applyPending();

    if (!KeyHasNumber(number.High)) number.High = number.Low;
    if (!KeyHasNumber(number.Low)) number.Low = number.High;
    if (number.Low > number.High) std::swap(number.Low, number.High);
    if (KeyHasNumber(number.Low)) result->push_back(number);
  }
  if (result->empty()) return nullptr;
  return result;
}

std::unique_ptr<TListSearchList> ParseListSearchTerms(const TStrSearchList* terms,
                                                      const TQuerySyntax& syntax) {
  if (!terms) return nullptr;
  const char mark = syntax.Marks[loWholeWord];
  auto result = std::make_unique<TListSearchList>();
  for (const TStrSearch& term : *terms) {
    std::string text = term.Text;
    // The leading marks in pairs: each pair one literal mark, an odd one left over the switch.
    bool wholeWord = MarkWidthAt(text, 0, mark) > 0;
    for (size_t i = 0; wholeWord;) {
      text.erase(i, MarkWidthAt(text, i, mark));
      const size_t literal = MarkWidthAt(text, i, mark);
      if (literal == 0) break;
      i += literal;
      wholeWord = MarkWidthAt(text, i, mark) > 0;
    }
    if (text.empty()) continue;
    TListSearch value;
    value.Operator = term.Operator;
    value.Text = std::move(text);
    value.Option = wholeWord ? 1 : 0;
    value.Option2 = term.Expanded;
    value.Mark = 1;
    result->push_back(std::move(value));
  }
  if (result->empty()) return nullptr;
  return result;
}

TSearchTerms ParseItemTerms(TSummaryItemType type, const TStrSearchList* terms, TKeyParser keyParser,
                            const TQuerySyntax& syntax) {
  auto take = [](auto list) -> TSearchTerms {
    if (!list) return std::monostate{};
    return std::move(*list);
  };
  switch (type) {
    case sitTree:
      return take(ParseTreeTerms(terms, false, syntax));
    case sitCodedTree:
      return take(ParseTreeTerms(terms, true, syntax));
    case sitDate:
      return take(ParseDateTerms(terms, keyParser, syntax));
    case sitNumber:
    case sitMeasure:
      return take(ParseNumberTerms(terms, keyParser, syntax));
    case sitValueList:
      return take(ParseListSearchTerms(terms, syntax));
    case sitText:
      if (terms && !terms->empty()) return *terms;
      return std::monostate{};
    default:
      return std::monostate{};
  }
}

// ---- Picker values ------------------------------------------------------------------------------

namespace {

// Fills values, operators and flags from the value-list terms of text; valueOf turns a term's text
// into a value and may refuse it. False, with nothing changed, when the text gives no term.
template <typename Value, typename ValueOf>
bool CollectListTerms(const std::string& text, std::vector<Value>& values, TLogicList& operators,
                      TByteList* wholeWords, const TQuerySyntax& syntax, ValueOf valueOf) {
  const auto query = ParseQueryText(text, syntax);
  const auto terms = ParseListSearchTerms(query.get(), syntax);
  if (!terms) return false;
  values.clear();
  operators.clear();
  if (wholeWords) wholeWords->clear();
  for (const TListSearch& term : *terms) {
    Value value;
    if (!valueOf(term.Text, value)) continue;
    values.push_back(std::move(value));
    operators.push_back(term.Operator);
    if (wholeWords) wholeWords->push_back(term.Option);
  }
  return true;
}

// Appends value so that the parser of itemType reads it back as itself (see FormatListTerms).
void AppendValueText(std::string& out, const std::string& value, TSummaryItemType itemType,
                     const TQuerySyntax& syntax) {
  const bool rangeIsSyntax = itemType == sitTree || itemType == sitCodedTree || itemType == sitDate ||
                             itemType == sitNumber || itemType == sitMeasure;
  const bool wholeWordIsSyntax = itemType == sitValueList;
  bool afterEvenRun = false;  // the parser takes the next character as text, whatever it is
  bool leading = true;        // still in the value's leading run of whole-word marks
  auto twice = [&](size_t i, size_t width) {
    out.append(value, i, width);
    out.append(value, i, width);
  };
  for (size_t i = 0; i < value.size();) {
    const int op = SeparatorAt(value, i, syntax);
    if (op >= 0) {
      int count = 0;
      for (size_t width; (width = MarkWidthAt(value, i, syntax.Marks[op])) > 0; i += width, ++count) {
        if (count == 0 && afterEvenRun) {
          out.append(value, i, width);
        } else {
          twice(i, width);
        }
      }
      afterEvenRun = !(afterEvenRun && count == 1);
      leading = false;
      continue;
    }
    afterEvenRun = false;
    size_t width = 0;
    if (rangeIsSyntax && (width = MarkWidthAt(value, i, syntax.Marks[loRange])) > 0) {
      twice(i, width);
      leading = false;
    } else if (wholeWordIsSyntax && leading &&
               (width = MarkWidthAt(value, i, syntax.Marks[loWholeWord])) > 0) {
      twice(i, width);
    } else {
      width = GbkCharLength(value, i);
      out.append(value, i, width);
      leading = false;
    }
    i += width;
  }
}

}  // namespace

bool ParseListTerms(const TTextStrList& valueList, const std::string& text, TIntegerList& values,
                    TLogicList& operators, TByteList* wholeWords, const TQuerySyntax& syntax) {
  return CollectListTerms(text, values, operators, wholeWords, syntax,
                          [&valueList](const std::string& term, int32_t& index) {
                            const auto at = std::find(valueList.begin(), valueList.end(), term);
                            index = static_cast<int32_t>(at - valueList.begin());
                            return at != valueList.end();
                          });
}

bool ParseListTerms(const std::string& text, TTextStrList& values, TLogicList& operators,
                    TByteList* wholeWords, const TQuerySyntax& syntax) {
  return CollectListTerms(text, values, operators, wholeWords, syntax,
                          [](const std::string& term, std::string& value) {
                            value = term;
                            return true;
                          });
}

std::string FormatListTerms(const TTextStrList& values, const TLogicList* operators,
                            const TByteList* wholeWords, TSummaryItemType itemType,
                            const TQuerySyntax& syntax) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i].empty()) continue;
    text += ' ';
    if (operators) {
      const bool known = i < operators->size() && (*operators)[i] < LogicOperatorCount;
      const uint8_t op = known ? (*operators)[i] : uint8_t{loAnd};
      text += syntax.Marks[op];
      text += ' ';
    }
    if (wholeWords && i < wholeWords->size() && (*wholeWords)[i] != 0) text += syntax.Marks[loWholeWord];
    AppendValueText(text, values[i], itemType, syntax);
  }
  // The first value's operator is not written: the first term is always joined to all items.
  return text.substr(std::min<size_t>(text.size(), operators ? 3 : 1));
}

std::string FormatListTerms(const TTextStrList& valueList, const TIntegerList& values,
                            const TLogicList* operators, const TByteList* wholeWords,
                            TSummaryItemType itemType, const TQuerySyntax& syntax) {
  TTextStrList texts;
  texts.reserve(values.size());
  for (const int32_t index : values) {
    const bool inList = index >= 0 && static_cast<size_t>(index) < valueList.size();
    texts.push_back(inList ? valueList[index] : std::string());
  }
  return FormatListTerms(texts, operators, wholeWords, itemType, syntax);
}
