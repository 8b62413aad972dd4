// Feeds arbitrary bytes as query text to ParseQueryText and to every typed parser, checks what the
// parsers promise about their terms, and checks that what FormatListTerms writes of the parsed
// values reads back as the same values (free text, value lists and trees).
//
// Input: byte 0 chooses the syntax (bit 0: the next eight bytes are the marks, which may then be
// anything, even repeated; bit 1: related words on; bit 2: month and day levels); the rest is the
// query text.
#include "search/QueryParser.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/Tools.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

int32_t DateKey(const std::string& text, int& position) {
  int end = position;
  const int32_t year = ParseNumberAt(text, end, &end);
  const int32_t month = ParseNumberAt(text, end, &end);
  const int32_t day = ParseNumberAt(text, end, &end);
  position = end;
  return MakeDateKey(year, month, day);
}

// An optional Z, an optional letter and at most six digits, like a page number.
int32_t PageKey(const std::string& text, int& position) {
  size_t i = static_cast<size_t>(position - 1);
  const bool fold = i < text.size() && (text[i] == 'Z' || text[i] == 'z');
  if (fold) ++i;
  int letter = 0;
  if (i < text.size() && text[i] >= 'A' && text[i] <= 'Y') letter = text[i++] - 'A' + 1;
  int32_t number = 0;
  for (int digits = 0; digits < 6 && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++digits)
    number = number * 10 + (text[i++] - '0');
  position = static_cast<int>(i) + 1;
  return MakeNumberKey(number, letter, fold);
}

// A malformed tail (a lead byte with nothing after it) reads differently once text follows it.
bool WellFormed(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const bool lead = IsLeadByte(text[i]);
    if (lead && i + 1 == text.size()) return false;
    i += lead ? 2 : 1;
  }
  return true;
}

void CheckTextRoundTrip(const TStrSearchList& terms, const TQuerySyntax& syntax) {
  TTextStrList values;
  TLogicList operators;
  for (const auto& term : terms) {
    if (!WellFormed(term.Text)) return;
    values.push_back(term.Text);
    operators.push_back(term.Operator);
  }
  const auto again = ParseQueryText(FormatListTerms(values, &operators, nullptr, sitText, syntax), syntax);
  Check(again && again->size() == terms.size());
  for (size_t i = 0; i < terms.size(); ++i) {
    Check((*again)[i].Text == terms[i].Text);
    Check((*again)[i].Operator == (i == 0 ? loAnd : terms[i].Operator));
  }
}

void CheckListRoundTrip(const TListSearchList& terms, const TQuerySyntax& syntax) {
  TTextStrList values;
  TLogicList operators;
  TByteList flags;
  for (const auto& term : terms) {
    if (!WellFormed(term.Text) || term.Text.front() == ' ') return;
    values.push_back(term.Text);
    operators.push_back(term.Operator);
    flags.push_back(term.Option);
  }
  TTextStrList readValues;
  TLogicList readOperators;
  TByteList readFlags;
  const std::string text = FormatListTerms(values, &operators, &flags, sitValueList, syntax);
  Check(ParseListTerms(text, readValues, readOperators, &readFlags, syntax));
  Check(readValues == values && readFlags == flags && readOperators.size() == operators.size());
  for (size_t i = 1; i < operators.size(); ++i) Check(readOperators[i] == operators[i]);
}

void CheckTreeRoundTrip(const TTreeSearchList& terms, const TQuerySyntax& syntax) {
  TTextStrList values;
  TLogicList operators;
  for (const auto& term : terms) {
    if (!WellFormed(term.Low) || !WellFormed(term.High)) return;
    values.push_back(term.Low);
    operators.push_back(term.Operator);
    if (term.High == term.Low) continue;
    values.push_back(term.High);
    operators.push_back(loRange);
  }
  const auto query = ParseQueryText(FormatListTerms(values, &operators, nullptr, sitTree, syntax), syntax);
  const auto again = ParseTreeTerms(query.get(), false, syntax);
  Check(again && again->size() == terms.size());
  for (size_t i = 0; i < terms.size(); ++i) {
    Check((*again)[i].Low == terms[i].Low && (*again)[i].High == terms[i].High);
    if (i > 0) Check((*again)[i].Operator == terms[i].Operator);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t options = data[0];
  size_t at = 1;
  TQuerySyntax syntax;
  const bool ownMarks = (options & 1) != 0 && size >= 9;
  if (ownMarks) {
    for (int i = 0; i < LogicOperatorCount; ++i) syntax.Marks[i] = static_cast<char>(data[at++]);
  }
  syntax.UseRelatedWords = (options & 2) != 0;
  syntax.RelatedWords = [](const std::string& word, TTextStrList& related, TTextStrList& excluded) {
    if (word.size() < 2 || word[0] != word[1]) return false;
    related = {word + "x", word};  // the source word itself must not be expanded again
    excluded = {"", word.substr(1)};
    return true;
  };
  syntax.MonthLevel = syntax.DayLevel = (options & 4) != 0;
  syntax.PageKeyParser = &PageKey;
  syntax.PrefixMarks[0] = "A1";
  syntax.PrefixMarks[24] = "\xA3\xAA";
  const std::string text(reinterpret_cast<const char*>(data) + at, size - at);

  const auto terms = ParseQueryText(text, syntax);
  if (!terms) return 0;
  Check(!terms->empty());
  Check(terms->front().Operator == loAnd || terms->front().Operator == loAndNot);
  for (const auto& term : *terms) {
    Check(!term.Text.empty());
    Check(term.Operator < CombiningOperatorCount);
  }

  TStrSearchList split = *terms;
  SplitRangeTerms(split, syntax);
  Check(split.size() >= terms->size());

  const auto trees = ParseTreeTerms(terms.get(), false, syntax);
  if (trees) {
    Check(!trees->empty());
    for (const auto& term : *trees) Check(!term.Low.empty() && !term.High.empty());
  }
  const auto coded = ParseTreeTerms(terms.get(), true, syntax);
  Check(!coded || !coded->empty());

  const auto dates = ParseDateTerms(terms.get(), &DateKey, syntax);
  if (dates) {
    Check(!dates->empty());
    for (const auto& term : *dates) Check(term.From != 0 && term.To != 0 && term.From <= term.To);
  }

  for (const TKeyParser parser : {TKeyParser{nullptr}, &PageKey, &DateKey}) {
    const auto numbers = ParseNumberTerms(terms.get(), parser, syntax);
    if (!numbers) continue;
    Check(!numbers->empty());
    for (const auto& term : *numbers)
      Check(KeyHasNumber(term.Low) && KeyHasNumber(term.High) && term.Low <= term.High);
  }

  const auto values = ParseListSearchTerms(terms.get(), syntax);
  if (values) {
    Check(!values->empty());
    for (const auto& term : *values) Check(!term.Text.empty());
  }

  // What is written must read back only under marks that are distinct characters, and without
  // expansion (which adds words on every reading).
  if (ownMarks || syntax.UseRelatedWords) return 0;
  CheckTextRoundTrip(*terms, syntax);
  if (values) CheckListRoundTrip(*values, syntax);
  if (trees) CheckTreeRoundTrip(*trees, syntax);
  return 0;
}
