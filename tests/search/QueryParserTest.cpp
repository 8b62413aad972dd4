/*
 * Checks how query text becomes lists of search terms and how lists of values become query text
 * again. Query turns a UTF-8 literal into GBK and splits it with ParseQueryText; the typed parsers
 * then read that list as tree values, dates, numbers or list values, and the Describe overloads
 * turn each result into one line that the tables compare. The marks and switches travel in a
 * TQuerySyntax handed to the calls, except in the one test that sets the global settings. The last
 * tests write values with FormatListTerms and read them back, then compare whole searches built
 * from text.
 */
#include "search/QueryParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "foundation/ParamFiles.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "support/GlobalsGuard.h"

namespace {

using platform::Gbk;

// Texts in the tables are written in UTF-8 and compared in UTF-8; the parsers see GBK bytes.
// Full-width marks are the mark's code + 0x80 after A3: "＊" is A3 AA, "＠" A3 C0, and for "~" it
// is "￣" A3 FE. Three characters carry a mark in their second byte: 乛 is 81 5E ("^"), 亊 81 7E
// ("~"), 丂 81 40 ("@"); and 乤 is 81 61 ("a"), which upper-casing must not touch.
std::string Utf8(const std::string& gbk) { return platform::GbkToUtf8(gbk).value_or("<bad GBK>"); }

// The position in this table is the operator's value, so the order has to follow the lo constants.
// A value of 8 or more is printed as a number, such as "op9".
const char* const kOperatorNames[] = {"AND", "OR", "XOR", "ANDNOT", "ORNOT", "XORNOT", "RANGE", "WHOLE"};
std::string OpName(uint8_t op) { return op < 8 ? kOperatorNames[op] : "op" + std::to_string(op); }

// Terms as "OP text | OP text"; "+" after the operator marks a term that related words added.
std::string Describe(const TStrSearchList* terms) {
  // A null list prints as "none" and an empty one as an empty string, so a row that expects "none"
  // also checks that the parser returned no list at all.
  if (!terms) return "none";
  std::string out;
  for (const auto& t : *terms)
    out += (out.empty() ? "" : " | ") + OpName(t.Operator) + (t.Expanded ? "+ " : " ") + Utf8(t.Text);
  return out;
}

std::string Describe(const TTreeSearchList* terms) {
  if (!terms) return "none";
  std::string out;
  for (const auto& t : *terms) {
    out += (out.empty() ? "" : " | ") + OpName(t.Operator) + " " + Utf8(t.Low);
    // Equal bounds print as one value. "AND B" therefore stands for a range from B to B, which is
    // what a term with a single bound becomes.
    if (t.High != t.Low) out += ".." + Utf8(t.High);
  }
  return out;
}

// The fields are printed without padding, and one that was not given shows as 0: a bare year 2004
// is 2004-0-0.
std::string DateText(int32_t key) {
  return std::to_string(KeyField(key, DateKeyYearField)) + "-" +
         std::to_string(KeyField(key, DateKeyMonthField)) + "-" + std::to_string(KeyField(key, DateKeyDayField));
}

// Unlike the tree and number forms, this one prints both bounds even when they are equal, so a
// single day reads 2004-5-12..2004-5-12.
std::string Describe(const TDateSearchList* terms) {
  if (!terms) return "none";
  std::string out;
  for (const auto& t : *terms)
    out += (out.empty() ? "" : " | ") + OpName(t.Operator) + " " + DateText(t.From) + ".." + DateText(t.To);
  return out;
}

// A number key as its prefix letter, "Z" for a centre fold, then the number.
std::string NumberText(int32_t key) {
  std::string text;
  // The letter field counts from 1 for A, with 0 for no letter: a key with letter 2 and number 3
  // prints as B3.
  if (const int letter = KeyField(key, KeyLetterField)) text += static_cast<char>('A' + letter - 1);
  if (KeyField(key, KeyCentreFoldField)) text += 'Z';
  return text + std::to_string(KeyField(key, KeyNumberField));
}

std::string Describe(const TNumSearchList* terms) {
  if (!terms) return "none";
  std::string out;
  for (const auto& t : *terms) {
    out += (out.empty() ? "" : " | ") + OpName(t.Operator) + " " + NumberText(t.Low);
    if (t.High != t.Low) out += ".." + NumberText(t.High);
  }
  return out;
}

// Option is the whole-word flag, shown as a suffix so that it cannot be taken for part of the
// text.
std::string Describe(const TListSearchList* terms) {
  if (!terms) return "none";
  std::string out;
  for (const auto& t : *terms)
    out += (out.empty() ? "" : " | ") + OpName(t.Operator) + " " + Utf8(t.Text) + (t.Option ? " (whole)" : "");
  return out;
}

std::unique_ptr<TStrSearchList> Query(const char* utf8, const TQuerySyntax& syntax = TQuerySyntax()) {
  return ParseQueryText(Gbk(utf8), syntax);
}

// Key parsers as the catalogue's behave, enough for the tests: a date is the next three numbers
// (year, month, day); an issue or page number is an optional letter A to Y (a leading Z on pages
// marks a centre fold) followed by digits.
int32_t TestDateKey(const std::string& text, int& position) {
  // The three reads share one position, each starting where the last one stopped. For "2004年5月"
  // they give 2004, 5 and 0, and the caller's position is moved once at the end.
  int end = position;
  const int32_t year = ParseNumberAt(text, end, &end);
  const int32_t month = ParseNumberAt(text, end, &end);
  const int32_t day = ParseNumberAt(text, end, &end);
  position = end;
  return MakeDateKey(year, month, day);
}

int32_t ReadNumberKey(const std::string& text, int& position, bool pages) {
  // Positions in the query text count from 1 and string indexes from 0, hence the - 1 here and the
  // + 1 at the end: reading "A12" from position 1 leaves position 4.
  size_t i = static_cast<size_t>(position - 1);
  // Reading past the end gives 0, which matches no letter, so the callers need no length check.
  // The cast to unsigned char is needed because a GBK byte above 7F may be a negative char, which
  // toupper does not accept.
  auto upper = [&](size_t at) {
    return at < text.size() ? std::toupper(static_cast<unsigned char>(text[at])) : 0;
  };
  // The fold mark is looked for before the letter. With pages false a Z is neither a fold nor a
  // letter, since letters end at Y, so nothing is read and the position stays where it was.
  const bool fold = pages && upper(i) == 'Z';
  if (fold) ++i;
  int letter = 0;
  // A becomes 1 and Y becomes 25, which leaves 0 for "no letter".
  if (upper(i) >= 'A' && upper(i) <= 'Y') letter = upper(i++) - 'A' + 1;
  int32_t number = 0;
  bool digits = false;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    number = number * 10 + (text[i++] - '0');
    digits = true;
  }
  // The position moves past a letter even when no digit follows, but the key is then 0.
  position = static_cast<int>(i) + 1;
  return digits ? MakeNumberKey(number, letter, fold) : 0;
}
int32_t TestIssueKey(const std::string& text, int& position) { return ReadNumberKey(text, position, false); }
int32_t TestPageKey(const std::string& text, int& position) { return ReadNumberKey(text, position, true); }

TQuerySyntax CatalogueSyntax() {
  TQuerySyntax syntax;
  // The number table expects "3中缝" to give Z3 when read with this parser and plain 3 with the
  // issue parser.
  syntax.PageKeyParser = &TestPageKey;
  syntax.PrefixMarks[1] = Gbk("特刊");  // letter B
  return syntax;
}

// ---- Query text ---------------------------------------------------------------------------------

struct QueryCase {
  const char* text;
  const char* expected;
};

TEST(ParseQueryText, Grammar) {
  // An odd run of marks leaves its last one as the separator: in "a***b" the first two make a
  // literal "*" and the third splits, giving "a*" and "b". In "a*+b" the marks differ and so form
  // no pair, and the last of them sets the operator.
  const QueryCase cases[] = {
      {"经济 + 金融", "AND 经济 | OR 金融"},
      {"  经济  ", "AND 经济"},
      // A leading mark sets the first operator, made AND or AND NOT.
      {"-经济", "ANDNOT 经济"},
      {"#经济", "ANDNOT 经济"},
      {"!经济", "ANDNOT 经济"},
      {"+经济", "AND 经济"},
      {"^经济", "AND 经济"},
      // Runs of one mark are read in pairs; an even run makes the next character text.
      {"a*b", "AND a | AND b"},
      {"a**b", "AND a*b"},
      {"a***b", "AND a* | AND b"},
      {"a****b", "AND a**b"},
      {"a*+b", "AND a | OR b"},
      {"a**+b", "AND a*+b"},
      {"a**-b", "AND a*-b"},
      {"a**", "AND a*"},
      {"a**+", "AND a*+"},
      // Full-width marks, alone and mixed with ASCII ones; a pair is written as its second mark.
      {"a＊b", "AND a | AND b"},
      {"a＊＊b", "AND a＊b"},
      {"a*＊b", "AND a＊b"},
      {"a＊*b", "AND a*b"},
      {"a*＊*b", "AND a＊ | AND b"},
      {"a－b", "AND a | ANDNOT b"},
      // Only blanks between separators: the last one counts.
      {"a + - b", "AND a | ANDNOT b"},
      {"a+  ^ b", "AND a | XOR b"},
      // Nothing left.
      {"", "none"},
      {" ", "none"},
      {"*", "none"},
      {" + ", "none"},
      {"a + ", "AND a"},
      // A trail byte that looks like a mark is part of its character.
      {"乛b", "AND 乛b"},
      {"乛^b", "AND 乛 | XOR b"},
      {"亊~丂@", "AND 亊~丂@"},
      // "~" and "@" belong to the typed parsers and stay in the text.
      {"a~b + @c", "AND a~b | OR @c"},
  };
  const TQuerySyntax syntax;
  for (const auto& c : cases) EXPECT_EQ(Describe(Query(c.text, syntax).get()), c.expected) << c.text;
}

TEST(ParseQueryText, KeepsADoubleByteCharacterWholeAndALoneLeadByteAsItIs) {
  // Pins the bytes the cases rely on: the second byte 5E is "^" in ASCII, so a scan that went byte
  // by byte would split the character.
  ASSERT_EQ(Gbk("乛"), "\x81\x5E");
  const TQuerySyntax syntax;
  // A lead byte at the very end has no partner: it stays one byte of the term.
  auto terms = ParseQueryText("a+\x81", syntax);
  // The list may be null when no term is left, so this has to hold before the list is used.
  ASSERT_TRUE(terms);
  ASSERT_EQ(terms->size(), 2u);
  EXPECT_EQ((*terms)[1].Text, "\x81");
  // A lone full-width lead at the end is no mark either.
  terms = ParseQueryText("a\xA3", syntax);
  ASSERT_TRUE(terms);
  EXPECT_EQ(terms->front().Text, "a\xA3");
}

TEST(ParseQueryText, UsesTheMarksOfTheSettings) {
  TQuerySyntax syntax;
  // Changing one mark moves its full-width form along with it: "&" is 26, so its wide form is A3
  // A6. The former "*" then becomes ordinary text, as the third check shows.
  syntax.Marks[loAnd] = '&';
  EXPECT_EQ(Describe(Query("a&b", syntax).get()), "AND a | AND b");
  EXPECT_EQ(Describe(Query("a＆b", syntax).get()), "AND a | AND b");
  EXPECT_EQ(Describe(Query("a*b", syntax).get()), "AND a*b");
  EXPECT_EQ(Describe(Query("a&&b", syntax).get()), "AND a&b");

}

TEST(QuerySyntax, ReadsTheSettingsTheRelatedWordsAndTheCataloguesLevels) {
  // The guard stands before the first write to the global settings and, as the first local, is
  // destroyed last.
  TGlobalsGuard globals;
  // The marks stand in the order of the operator values, so this list puts "&" in place of "*" for
  // AND and keeps the marks of the other operators.
  SystemParam.LogicSymbols = {'&', '+', '^', '-', '#', '!', '~', '@'};
  SystemParam.UseRelatedWords = 1;
  RelatedWords = {TRelatedWord{Gbk("电脑"), {Gbk("计算机")}, {}}};
  EditionFeatures.Include(15);
  EditionFeatures.Include(16);

  // These calls pass no syntax argument, so the global settings written above have to reach the
  // parsers through the default.
  EXPECT_EQ(Describe(ParseQueryText(Gbk("电脑&硬件")).get()), "AND 电脑 | OR+ 计算机 | AND 硬件");
  EXPECT_EQ(Describe(ParseDateTerms(ParseQueryText("2004").get(), &TestDateKey).get()),
            "AND 2004-1-1..2004-12-31");
}

TEST(ParseQueryText, ExpandsRelatedWordsOnceAndOnlyWhenSwitchedOn) {
  // The two groups name each other. If added words were looked up again, 电脑 would bring 计算机, which
  // would bring 电脑 back; the expected lists stop after one round. The first list of a pair is
  // joined by OR and the second by AND NOT.
  const std::map<std::string, std::pair<TTextStrList, TTextStrList>> groups = {
      {Gbk("电脑"), {{Gbk("计算机")}, {Gbk("电脑游戏")}}},
      {Gbk("计算机"), {{Gbk("电脑"), Gbk("微机")}, {}}},
  };
  TQuerySyntax syntax;
  syntax.UseRelatedWords = true;
  // Returning false means the word has no group, and the two output lists are then left as they
  // came.
  syntax.RelatedWords = [&groups](const std::string& word, TTextStrList& related, TTextStrList& excluded) {
    const auto group = groups.find(word);
    if (group == groups.end()) return false;
    related = group->second.first;
    excluded = group->second.second;
    return true;
  };
  EXPECT_EQ(Describe(Query("电脑*硬件", syntax).get()),
            "AND 电脑 | OR+ 计算机 | ANDNOT+ 电脑游戏 | AND 硬件");
  // The related words are joined by OR even though the term they come from is an AND NOT.
  EXPECT_EQ(Describe(Query("-计算机", syntax).get()), "ANDNOT 计算机 | OR+ 电脑 | OR+ 微机");
  EXPECT_EQ(Describe(Query("电脑x", syntax).get()), "AND 电脑x")
      << "the whole term must equal the source word";
  // The lookup stays assigned, so this shows that the switch alone decides about the expansion.
  syntax.UseRelatedWords = false;
  EXPECT_EQ(Describe(Query("电脑*硬件", syntax).get()), "AND 电脑 | AND 硬件");
}

TEST(IsLogicMarkAt, MatchesBothFormsAtTheGivenPosition) {
  const TQuerySyntax syntax;
  // Positions count bytes from 1: "a" is 1, the full-width mark fills 2 and 3, and the ASCII mark
  // is 4.
  const std::string text = Gbk("a＊*");
  EXPECT_FALSE(IsLogicMarkAt(text, 1, loAnd, syntax));
  EXPECT_TRUE(IsLogicMarkAt(text, 2, loAnd, syntax));
  EXPECT_TRUE(IsLogicMarkAt(text, 4, loAnd, syntax));
  EXPECT_FALSE(IsLogicMarkAt(text, 4, loOr, syntax));
  // A position past the end, a position of 0 and the operator value 8, for which there is no mark,
  // must each answer false and not read outside the text or the table.
  EXPECT_FALSE(IsLogicMarkAt(text, 5, loAnd, syntax));
  EXPECT_FALSE(IsLogicMarkAt(text, 0, loAnd, syntax));
  EXPECT_FALSE(IsLogicMarkAt(text, 2, 8, syntax));
  EXPECT_TRUE(IsLogicMarkAt(Gbk("￣"), 1, loRange, syntax));
  EXPECT_TRUE(IsLogicMarkAt(Gbk("＠"), 1, loWholeWord, syntax));
}

// ---- Typed terms --------------------------------------------------------------------------------

TEST(ParseTreeTerms, SplitsRangesAndUpperCasesAsciiOnly) {
  // A range with one side missing takes the other side for both bounds, so "~b" and "a~" print one
  // value. In "a~~~b" the first two marks are a literal "~" that belongs to the lower bound, and
  // the third one cuts.
  const QueryCase cases[] = {
      {"a~b", "AND A..B"},
      {"a~~b", "AND A~B"},
      {"a~~~b", "AND A~..B"},
      {"~b", "AND B"},
      {"a~", "AND A"},
      {"~", "none"},
      {"a￣b", "AND A..B"},
      {"a￣~b", "AND A~B"},
      {" 北京 ~ 上海 ", "AND 北京..上海"},
      {"-x+y~z", "ANDNOT X | OR Y..Z"},
      // Marks in the upper bound: pairs are literal marks, a further single mark is text.
      {"a~b~~c", "AND A..B~C"},
      {"a~b~c", "AND A..B~C"},
      // The trail bytes 7E and 61 are neither a range mark nor a letter.
      {"亊b", "AND 亊B"},
      {"乤~a", "AND 乤..A"},
  };
  const TQuerySyntax syntax;
  for (const auto& c : cases) {
    const auto query = Query(c.text, syntax);
    EXPECT_EQ(Describe(ParseTreeTerms(query.get(), false, syntax).get()), c.expected) << c.text;
  }
  EXPECT_EQ(ParseTreeTerms(nullptr, false, syntax), nullptr);
}

TEST(ParseTreeTerms, FirstWordOnlyKeepsTheCodeOfACodedValue) {
  const TQuerySyntax syntax;
  // The true argument keeps the code in front of each bound and drops the caption after it: "A01
  // 政治" becomes A01 and "B02 经济" becomes B02.
  auto query = Query("A01 政治 ~ B02 经济 + 政治", syntax);
  // A caption without a code has no first word and gives no term.
  EXPECT_EQ(Describe(ParseTreeTerms(query.get(), true, syntax).get()), "AND A01..B02");
}

TEST(ParseTreeTerms, LeavesItsInputAsItWas) {
  const TQuerySyntax syntax;
  // The doubled "~" is what makes this text useful here. The tree parser reads it as a single
  // mark, so a parser that worked in the caller's list would change the description.
  const auto query = Query("a~~b + c", syntax);
  const std::string before = Describe(query.get());
  ParseTreeTerms(query.get(), false, syntax);
  ParseDateTerms(query.get(), &TestDateKey, syntax);
  ParseNumberTerms(query.get(), &TestIssueKey, syntax);
  ParseListSearchTerms(query.get(), syntax);
  EXPECT_EQ(Describe(query.get()), before);
}

TEST(ParseDateTerms, OrdersBoundsAndCompletesThemToTheCataloguesLevels) {
  struct DateCase {
    const char* text;
    bool levels;
    const char* expected;
  };
  // Bounds in the wrong order are swapped before they are completed: "2004~2003" runs from the
  // first day of 2003 to the last day of 2004. Without the levels the month and day stay 0. A term
  // with a bound that holds no date is dropped whole, as in "2003~往年", while the other terms of
  // the query are kept.
  const DateCase cases[] = {
      {"2004~2003", true, "AND 2003-1-1..2004-12-31"},
      {"2004~2003", false, "AND 2003-0-0..2004-0-0"},
      {"2004年5月", true, "AND 2004-5-1..2004-5-31"},
      {"2004年5月12日", true, "AND 2004-5-12..2004-5-12"},
      {"2004 + 往年", true, "AND 2004-1-1..2004-12-31"},
      {"往年", true, "none"},
      {"2003~往年", true, "none"},
  };
  for (const auto& c : cases) {
    TQuerySyntax syntax;
    // The two levels are switched together, so the table covers a catalogue with both or with
    // neither.
    syntax.MonthLevel = syntax.DayLevel = c.levels;
    const auto query = Query(c.text, syntax);
    EXPECT_EQ(Describe(ParseDateTerms(query.get(), &TestDateKey, syntax).get()), c.expected) << c.text;
  }
  const TQuerySyntax syntax;
  // Without a key parser there is no way to read a date, and the result is null even for a good
  // year.
  EXPECT_EQ(ParseDateTerms(Query("2004", syntax).get(), nullptr, syntax), nullptr);
}

TEST(ParseNumberTerms, ReadsBoundsLettersAndPrefixMarks) {
  struct NumberCase {
    const char* text;
    TKeyParser parser;
    const char* expected;
  };
  // Without a key parser the digits alone count, so "A12" gives 12 where the issue parser gives
  // A12; the prefix mark 特刊 is still read and gives B. The value 4294967299 is 2^32 + 3 and would
  // pass as 3 if it were cut to 32 bits. Leading zeros do not count against the limit, so the
  // check is on the value and not on the number of digits.
  const NumberCase cases[] = {
      {"12~5", nullptr, "AND 5..12"},
      {"12~", nullptr, "AND 12"},
      {"~12", nullptr, "AND 12"},
      {"１２￣５", nullptr, "AND 5..12"},
      {"abc", nullptr, "none"},
      {"3中缝", &TestPageKey, "AND Z3"},
      {"3中缝", &TestIssueKey, "AND 3"},
      {"A12", &TestIssueKey, "AND A12"},
      {"A12", nullptr, "AND 12"},
      {"Z3", &TestPageKey, "AND Z3"},
      {"特刊3~特刊7", nullptr, "AND B3..B7"},
      {"3 + 特刊", nullptr, "AND 3"},
      {"16777214", nullptr, "AND 16777214"},
      // A number wider than the key's 24 bits would spill into its letter: the term is dropped.
      {"16777215", nullptr, "none"},
      {"4294967299", nullptr, "none"},
      {"00000000012", nullptr, "AND 12"},
      {"1~~2", nullptr, "AND 2"},
  };
  const TQuerySyntax syntax = CatalogueSyntax();
  for (const auto& c : cases) {
    const auto query = Query(c.text, syntax);
    EXPECT_EQ(Describe(ParseNumberTerms(query.get(), c.parser, syntax).get()), c.expected) << c.text;
  }
  const auto terms = ParseNumberTerms(Query("5", syntax).get(), nullptr, syntax);
  ASSERT_TRUE(terms);
  EXPECT_EQ(terms->front().Mark, 1);
}

TEST(ParseNumberTerms, PassesALetterThatTheKeyParserDoesNotRead) {
  const TQuerySyntax syntax = CatalogueSyntax();
  // The test issue parser reads nothing at "Z": the scan must still move on.
  const auto query = Query("Z", syntax);
  // TestIssueKey returns 0 here with its position unchanged, so a scan that relied on the parser
  // to advance would never end. The term is kept with the key 0, unlike "abc" without a key
  // parser, which gives no term.
  EXPECT_EQ(Describe(ParseNumberTerms(query.get(), &TestIssueKey, syntax).get()), "AND 0");
}

TEST(ParseListSearchTerms, ReadsLeadingWholeWordMarksInPairs) {
  // Half of the leading marks, rounded down, stay as text, and an odd one left over asks for the
  // whole word: three marks give one "@" and the flag. In "@ + 上海" the first term is dropped, and
  // the second keeps its OR although it now stands first.
  const QueryCase cases[] = {
      {"@北京", "AND 北京 (whole)"},
      {"@@北京", "AND @北京"},
      {"@@@北京", "AND @北京 (whole)"},
      {"@@@@北京", "AND @@北京"},
      {"北@京", "AND 北@京"},
      {"＠北京", "AND 北京 (whole)"},
      {"＠@北京", "AND @北京"},
      {"@", "none"},
      {"@ + 上海", "OR 上海"},
      {"丂北京", "AND 丂北京"},
  };
  const TQuerySyntax syntax;
  for (const auto& c : cases) {
    const auto query = Query(c.text, syntax);
    EXPECT_EQ(Describe(ParseListSearchTerms(query.get(), syntax).get()), c.expected) << c.text;
  }
}

TEST(SplitRangeTerms, CutsAtTheFirstSingleRangeMark) {
  // The part after the cut becomes a term of its own with the RANGE operator, and a further mark
  // in it stays text. Where a term holds both forms, the ASCII mark is the cut even if the
  // full-width one stands before it, as in "a￣b~c".
  const QueryCase cases[] = {
      {"a~b", "AND a | RANGE b"},
      {"a~~b", "AND a~b"},
      {"a~~~b", "AND a~ | RANGE b"},
      {"a~b~c", "AND a | RANGE b~c"},
      {"a￣b", "AND a | RANGE b"},
      {"a￣b~c", "AND a￣b | RANGE c"},
      {"a~b + c~d", "AND a | RANGE b | OR c | RANGE d"},
      {"亊b", "AND 亊b"},
  };
  const TQuerySyntax syntax;
  for (const auto& c : cases) {
    auto query = Query(c.text, syntax);
    ASSERT_TRUE(query) << c.text;
    // The list is changed in place, unlike with the typed parsers, so each row parses its own
    // query.
    SplitRangeTerms(*query, syntax);
    EXPECT_EQ(Describe(query.get()), c.expected) << c.text;
  }
  // A term built by hand, so that both flags are set before the split. The new upper half must
  // carry them too, or it would no longer count as belonging to the same source as the lower half.
  TStrSearchList marked(1);
  marked[0].Text = "a~b";
  marked[0].Expanded = 1;
  marked[0].Mark = 1;
  SplitRangeTerms(marked, syntax);
  ASSERT_EQ(marked.size(), 2u);
  EXPECT_EQ(marked[1].Expanded, 1);
  EXPECT_EQ(marked[1].Mark, 1);
}

TEST(ParseItemTerms, PairsEachItemTypeWithItsParser) {
  const TQuerySyntax syntax;
  // One text is read by each parser in turn, so the differences between the results come from the
  // item type alone.
  const auto query = Query("a01 x~b", syntax);
  auto terms = ParseItemTerms(sitTree, query.get(), nullptr, syntax);
  // The type is asserted first because std::get throws when the variant holds another one.
  ASSERT_TRUE(std::holds_alternative<TTreeSearchList>(terms));
  EXPECT_EQ(Describe(&std::get<TTreeSearchList>(terms)), "AND A01 X..B");
  terms = ParseItemTerms(sitCodedTree, query.get(), nullptr, syntax);
  EXPECT_EQ(Describe(&std::get<TTreeSearchList>(terms)), "AND A01..B");
  terms = ParseItemTerms(sitValueList, query.get(), nullptr, syntax);
  EXPECT_EQ(Describe(&std::get<TListSearchList>(terms)), "AND a01 x~b");
  terms = ParseItemTerms(sitText, query.get(), nullptr, syntax);
  EXPECT_EQ(Describe(&std::get<TStrSearchList>(terms)), "AND a01 x~b");
  // Without a key parser the letters are passed over and "01" reads as 1. The upper bound "b"
  // holds no number, so the term is the single value 1.
  terms = ParseItemTerms(sitNumber, query.get(), nullptr, syntax);
  EXPECT_EQ(Describe(&std::get<TNumSearchList>(terms)), "AND 1");
  terms = ParseItemTerms(sitDate, query.get(), &TestDateKey, syntax);
  // An empty variant is the common answer for a text that leaves no term, for an item type without
  // a parser and for a null query.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(terms));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(ParseItemTerms(sitNone, query.get(), nullptr, syntax)));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(ParseItemTerms(sitText, nullptr, nullptr, syntax)));
}

// ---- Picker values ------------------------------------------------------------------------------

TEST(ParseListTerms, DropsTextsThatAreNotInTheList) {
  const TQuerySyntax syntax;
  const TTextStrList list = {Gbk("甲"), Gbk("乙"), Gbk("丙")};
  // The outputs start with a value that no result contains, which shows that a successful call
  // replaces the lists and does not append to them.
  TIntegerList values = {9};
  TLogicList operators = {9};
  TByteList flags = {9};
  // 丁 is not in the list and goes together with its operator. 乙 is index 1 with OR, and 丙 is index
  // 2 with AND and the whole-word flag, so the three outputs stay the same length.
  ASSERT_TRUE(ParseListTerms(list, Gbk("丁+乙*@丙"), values, operators, &flags, syntax));
  EXPECT_EQ(values, (TIntegerList{1, 2}));
  EXPECT_EQ(operators, (TLogicList{loOr, loAnd}));
  EXPECT_EQ(flags, (TByteList{0, 1}));

  // No term at all leaves the outputs as they were.
  EXPECT_FALSE(ParseListTerms(list, " + ", values, operators, nullptr, syntax));
  EXPECT_EQ(values, (TIntegerList{1, 2}));
  EXPECT_FALSE(ParseListTerms(list, "@", values, operators, nullptr, syntax));
  EXPECT_EQ(values, (TIntegerList{1, 2}));
}

TEST(FormatListTerms, DoublesMarksAndLeavesOutTheFirstOperator) {
  const TQuerySyntax syntax;
  const TLogicList operators = {loAnd, loOr};
  // The "+" inside a value is doubled so that it reads back as text, while the separator stays
  // single with blanks around it. With no operators the values are parted by a blank alone.
  EXPECT_EQ(FormatListTerms({"a+b", "c"}, &operators, nullptr, sitText, syntax), "a++b + c");
  EXPECT_EQ(FormatListTerms({"a+b", "c"}, nullptr, nullptr, sitText, syntax), "a++b c");
  const TByteList flags = {1, 1};
  EXPECT_EQ(FormatListTerms({"a", "b"}, &operators, &flags, sitValueList, syntax), "@a + @b");
  // An empty value is left out, and "b" then counts as the first term, so its OR is not written
  // either.
  EXPECT_EQ(FormatListTerms({"", "b"}, &operators, nullptr, sitText, syntax), "b");
  EXPECT_EQ(FormatListTerms({}, &operators, nullptr, sitText, syntax), "");
  const TTextStrList list = {"x", "y"};
  // The indexes choose the values and their order. Index 5 lies outside the list of two and is
  // passed over.
  EXPECT_EQ(FormatListTerms(list, TIntegerList{1, 5, 0}, nullptr, nullptr, sitText, syntax), "y x");
  EXPECT_EQ(Utf8(FormatListTerms({Gbk("甲＊乙")}, nullptr, nullptr, sitText, syntax)), "甲＊＊乙");
}

// What the pickers write must read back as the same values through the parser of the item's
// type: value lists keep "~" single and double "@" only at the start; trees, dates and numbers
// double "~".
TEST(FormatListTerms, ReadsBackThroughTheParserOfEveryItemType) {
  const TQuerySyntax syntax = CatalogueSyntax();
  // Operators and flags go by position with the values. A loRange operator makes its value the
  // upper bound of the term before it, so 5 and 12 come back as 5..12.
  struct RoundTrip {
    TSummaryItemType type;
    TTextStrList values;
    TLogicList operators;
    TByteList flags;
    const char* expected;  // the values as the item type's parser reads the written text
  };
  const RoundTrip cases[] = {
      {sitText,
       {"a~b", "@c", "d*+e", "f**", "+g", "h*++i", "j*+*k", Gbk("电脑^")},
       {loAnd, loOr, loAndNot, loXor, loOr, loOr, loOr, loOrNot},
       {},
       "AND a~b | OR @c | ANDNOT d*+e | XOR f** | OR +g | OR h*++i | OR j*+*k | ORNOT 电脑^"},
      {sitValueList,
       {Gbk("@北京"), "a~b", "x@y", "+", "@@z", Gbk("乛丂")},
       {loAnd, loOr, loOr, loAndNot, loOr, loOr},
       {1, 0, 1, 0, 0, 1},
       "AND @北京 (whole) | OR a~b | OR x@y (whole) | ANDNOT + | OR @@z | OR 乛丂 (whole)"},
      {sitTree,
       {"A+B", "C~D", "E*", Gbk("北京"), "F@G~"},
       {loAnd, loOr, loRange, loAndNot, loOr},
       {},
       "AND A+B | OR C~D..E* | ANDNOT 北京 | OR F@G~"},
      {sitCodedTree, {"A01", "B~2"}, {loAnd, loRange}, {}, "AND A01..B~2"},
      {sitDate, {Gbk("2003年2月"), Gbk("2004年")}, {loAnd, loRange}, {}, "AND 2003-2-0..2004-0-0"},
      {sitNumber, {"5", "12", Gbk("特刊3")}, {loAnd, loRange, loOr}, {}, "AND 5..12 | OR B3"},
      {sitMeasure, {"100", "2000"}, {loAnd, loRange}, {}, "AND 100..2000"},
  };
  for (const auto& c : cases) {
    // An empty list in the table stands for "no flags" and is passed as a null pointer, as the
    // writer has no flags to match with the values.
    const TByteList* flags = c.flags.empty() ? nullptr : &c.flags;
    const std::string text = FormatListTerms(c.values, &c.operators, flags, c.type, syntax);
    const auto query = ParseQueryText(text, syntax);
    std::string read;
    // The query text is read by the parser that belongs to the item type, since the writer doubles
    // different marks for different types. Plain text needs no second parser.
    switch (c.type) {
      case sitText:
        read = Describe(query.get());
        break;
      case sitValueList:
        read = Describe(ParseListSearchTerms(query.get(), syntax).get());
        break;
      case sitTree:
      case sitCodedTree:
        read = Describe(ParseTreeTerms(query.get(), c.type == sitCodedTree, syntax).get());
        break;
      case sitDate:
        // CatalogueSyntax leaves the month and day levels unset, so the expected dates keep 0
        // where the text gives no month or day.
        read = Describe(ParseDateTerms(query.get(), &TestDateKey, syntax).get());
        break;
      default:
        // Numbers and measures share this branch. No key parser is passed, so the B in B3 can come
        // only from the prefix mark.
        read = Describe(ParseNumberTerms(query.get(), nullptr, syntax).get());
        break;
    }
    EXPECT_EQ(read, c.expected) << "type " << int(c.type) << ": " << Utf8(text);
  }
}

TEST(FormatListTerms, ParseListTermsReadsBackIndexesOperatorsAndFlags) {
  const TQuerySyntax syntax;
  const TTextStrList list = {"a*b", "@c", Gbk("北京"), "d~e", "+"};
  // The indexes are out of the list's order on purpose of the check: operators and flags follow
  // the position in this list, not the index. The third term is index 1, "@c", with AND NOT and
  // the whole-word flag.
  const TIntegerList values = {3, 0, 1, 4, 2};
  const TLogicList operators = {loAnd, loXor, loAndNot, loOr, loOrNot};
  const TByteList flags = {0, 1, 1, 0, 1};
  const std::string text = FormatListTerms(list, values, &operators, &flags, sitValueList, syntax);
  TIntegerList readValues;
  TLogicList readOperators;
  TByteList readFlags;
  ASSERT_TRUE(ParseListTerms(list, text, readValues, readOperators, &readFlags, syntax)) << text;
  EXPECT_EQ(readValues, values) << text;
  EXPECT_EQ(readOperators, operators) << text;
  EXPECT_EQ(readFlags, flags) << text;
}

}  // namespace

namespace {

// A condition on each of several rows, its terms read from text by the parser of the row's type.
std::unique_ptr<TSearchList> SearchFromTexts(const std::vector<std::pair<int, const char*>>& rows) {
  const TQuerySyntax syntax;
  auto search = std::make_unique<TSearchList>();
  for (const auto& [row, text] : rows) {
    const auto query = Query(text, syntax);
    TSearchCondition condition;
    condition.Item = static_cast<uint8_t>(row);
    condition.Terms = ParseItemTerms(SummaryItemTable[row].ItemType, query.get(), &TestDateKey, syntax);
    // A text that left no term would otherwise add a condition that asks nothing, so the row is
    // skipped.
    if (std::holds_alternative<std::monostate>(condition.Terms)) continue;
    search->Conditions.push_back(std::move(condition));
  }
  return search;
}

int FirstRowOfType(TSummaryItemType type) {
  for (int row = 0; row < SummaryItemCount; ++row)
    if (SummaryItemTable[row].ItemType == type) return row;
  // The -1 must not be used as a row; the caller checks for it before the table is indexed.
  return -1;
}

}  // namespace

TEST(SearchList, ConditionsFromQueryTextCompareByWhatTheyAsk) {
  const int text = FirstRowOfType(sitText);
  const int date = FirstRowOfType(sitDate);
  const int tree = FirstRowOfType(sitTree);
  const int list = FirstRowOfType(sitValueList);
  // The smallest of the four is at least 0 only if every type was found, so one check covers all
  // the rows.
  ASSERT_GE(std::min({text, date, tree, list}), 0);

  // The second search spells the same conditions differently: other blanks, swapped date bounds, a
  // range from 北京 to itself and a full-width "@". The third differs from the first only in the
  // missing whole-word mark.
  auto a = SearchFromTexts({{text, "经济 + 金融"}, {date, "2003~2004"}, {tree, "北京"}, {list, "@张三"}});
  auto b = SearchFromTexts({{text, " 经济+金融 "}, {date, "2004 ~ 2003"}, {tree, "北京~北京"}, {list, "＠张三"}});
  auto c = SearchFromTexts({{text, "经济 + 金融"}, {date, "2003~2004"}, {tree, "北京"}, {list, "张三"}});
  // Guards the comparisons below: if rows had been dropped, two shorter searches could still come
  // out equal.
  ASSERT_EQ(a->Conditions.size(), 4u);
  EXPECT_TRUE(SameSearchList(*a, *b));
  EXPECT_FALSE(SameSearchList(*a, *c)) << "whole word or not asks differently";

  // A text that leaves no term adds no condition.
  EXPECT_TRUE(SearchFromTexts({{text, " + "}, {date, "往年"}})->Conditions.empty());

  // The call frees the list and also resets the caller's pointer, so a must not be read after it.
  FreeSearchList(a);
  EXPECT_EQ(a, nullptr);
}
