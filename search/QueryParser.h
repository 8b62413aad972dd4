#pragma once
// Query text: what the user types into a condition box, and what the value pickers write back
// there. Everything that reads query text goes through here.
//
// The grammar (marks shown with their defaults; the marks in effect are the settings'):
//
//   * + ^ - # !   separators: AND, OR, XOR, AND NOT, OR NOT, XOR NOT before the next term
//   ~             range between two bounds of one term (trees, dates, numbers)
//   @             whole word, before a value-list term
//
// - A mark counts in ASCII and in its GBK full-width form (0xA3, then the mark's code + 0x80:
//   "＊" is A3 AA), and only where a character starts: the second byte of a double-byte character
//   is never a mark, although GBK trail bytes 0x40 to 0x7E look like ASCII.
// - A run of one mark, in either form or both, is read in pairs from the left; each pair is one
//   literal mark, written as the pair's second mark is. An odd run's last mark is a separator. After
//   an even run the next character is plain text whatever it is: "a**+b" is the one term "a*+b".
// - Blanks (0x20 only) around terms are dropped. Of several separators with only blanks between
//   them the last counts; a leading separator sets the first term's operator, which is then made
//   AND NOT for the three negating operators and AND for the others.
// - With related words on, a term equal to a related-word group's source word is followed by the
//   group's related words (OR) and excluded words (AND NOT), marked as added; added terms are not
//   expanded again.
//
// Parsing is two steps: ParseQueryText splits the text into texts with operators, then the parser
// of the summary item's type turns those into tree, date, number or value-list terms (ParseItemTerms
// holds the pairing). A parser returns none rather than an empty list, so a condition never holds
// an empty term list. Parsers never change their input list: a caller that wants it freed lets its
// owner go.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dataaccess/IndexFields.h"
#include "foundation/CountedLists.h"
#include "foundation/StructureTables.h"
#include "foundation/StructureTrees.h"
#include "search/SeleLogic.h"

// The related-word group whose source word is `word` (byte for byte): fills its related and
// excluded words and returns true; false when no group has that source word.
using TRelatedWordLookup =
    std::function<bool(const std::string& word, TTextStrList& related, TTextStrList& excluded)>;

// Everything query text means besides its own bytes: the settings' marks and related-word switch,
// the related-word groups, and what the catalogue says about dates, prefix marks and page numbers.
// QuerySyntax() gathers it from the program's state; tests build their own.
struct TQuerySyntax {
  std::array<char, LogicOperatorCount> Marks{};  // LogicOperatorTable order; default its marks
  bool UseRelatedWords = false;
  TRelatedWordLookup RelatedWords;               // none: there are no groups
  bool MonthLevel = false;                       // the catalogue's dates carry months
  bool DayLevel = false;                         // ... and days
  TPrefixMarkList PrefixMarks;                   // the catalogue's marks of the letters A to Y
  TKeyParser PageKeyParser = nullptr;            // the key parser of page numbers (版号)

  TQuerySyntax();
};

// The syntax in effect: SystemParam.LogicSymbols and UseRelatedWords, the groups of RelatedWords,
// the month and day levels of EditionFeatures, the catalogue's prefix marks and ParsePageKey.
TQuerySyntax QuerySyntax();

// Whether mark `index` (0 to 7) stands at the 1-based position, as one byte or in its full-width
// form. The caller keeps the position on a character boundary.
bool IsLogicMarkAt(const std::string& text, int position, int index,
                   const TQuerySyntax& syntax = QuerySyntax());

// The texts and operators of a query text (see above); none when no term remains. Every term's
// Mark is 0; Expanded is 1 on terms that related-word expansion added.
std::unique_ptr<TStrSearchList> ParseQueryText(const std::string& text,
                                               const TQuerySyntax& syntax = QuerySyntax());

// Cuts every term at its first single range mark (an ASCII mark is looked for first, the
// full-width form only when there is none); the text after it becomes a new term with operator
// loRange right behind, with the same Expanded and Mark. A doubled mark there becomes one literal
// mark and leaves the term whole. The new terms are not cut again.
void SplitRangeTerms(TStrSearchList& terms, const TQuerySyntax& syntax = QuerySyntax());

// Tree terms: each text upper-cased in its ASCII letters and split at its first single range mark
// into Low and High (pairs of range marks are literal marks on both sides), each trimmed and, with
// firstWordOnly, cut to its FirstWord; an empty bound takes the other. Terms left empty are
// dropped. Option carries Expanded; Mark is 0.
std::unique_ptr<TTreeSearchList> ParseTreeTerms(const TStrSearchList* terms, bool firstWordOnly,
                                                const TQuerySyntax& syntax = QuerySyntax());

// The dates from low to high as far as the catalogue's levels go: where the catalogue dates by
// months, a key without a month stands for the whole year (month 1 in low, 12 in high); where it
// dates by days, a key without a day for the whole month (day 1 in low, 31 in high).
void CompleteDateSpan(int32_t& low, int32_t& high, bool monthLevel, bool dayLevel);

// Date terms: the tree terms' bounds read by keyParser into date keys, put in order, dropped when
// either key is 0, and completed by CompleteDateSpan.
std::unique_ptr<TDateSearchList> ParseDateTerms(const TStrSearchList* terms, TKeyParser keyParser,
                                                const TQuerySyntax& syntax = QuerySyntax());

// Number terms (see the definition for the scan): digits give the number, letters go to keyParser
// (skipped without one), other text before a bound names a prefix mark of the catalogue; a single
// range mark starts High. A bound without number takes the other's; the bounds are put in order;
// a term with no number, or a number of more than 24 bits, is dropped. Mark is 1.
std::unique_ptr<TNumSearchList> ParseNumberTerms(const TStrSearchList* terms, TKeyParser keyParser,
                                                 const TQuerySyntax& syntax = QuerySyntax());

// Value-list terms: a leading run of k whole-word marks leaves k div 2 literal marks and makes the
// term a whole word when k is odd; later marks are text. Option is the whole-word flag, Option2
// carries Expanded, Mark is 1. Terms left empty are dropped.
std::unique_ptr<TListSearchList> ParseListSearchTerms(const TStrSearchList* terms,
                                                      const TQuerySyntax& syntax = QuerySyntax());

// The term list of a condition on an item of the given type, from parsed query text: trees by
// ParseTreeTerms (first word only for coded trees), dates, numbers and measures by their parsers
// with keyParser, value lists by ParseListSearchTerms, free text as it is. Empty (monostate) when
// no term remains or the type takes no conditions.
TSearchTerms ParseItemTerms(TSummaryItemType type, const TStrSearchList* terms, TKeyParser keyParser,
                            const TQuerySyntax& syntax = QuerySyntax());

// A picker's reading of a condition box: the text's value-list terms as indexes into valueList
// (exact match, first occurrence; a text not in the list is dropped with its operator and flag),
// their operators and, when asked for, their whole-word flags. When the text gives no term,
// nothing is changed and false is returned.
bool ParseListTerms(const TTextStrList& valueList, const std::string& text, TIntegerList& values,
                    TLogicList& operators, TByteList* wholeWords,
                    const TQuerySyntax& syntax = QuerySyntax());
// The same without a value list: the values are the term texts.
bool ParseListTerms(const std::string& text, TTextStrList& values, TLogicList& operators,
                    TByteList* wholeWords, const TQuerySyntax& syntax = QuerySyntax());

// The query text of a list of values, which the parser of an item of itemType reads back as the
// same values: non-empty values joined by " mark " of their operators (the first value's is not
// written; without operators by a blank), the whole-word mark before a flagged value, and every
// mark inside a value written so that it reads as itself: separator marks doubled (a mark right
// after a doubled run once, as that run makes it literal), range marks doubled for trees, dates,
// numbers and measures, whole-word marks doubled in a value list's leading run only. A missing
// operator or flag counts as AND or unset.
std::string FormatListTerms(const TTextStrList& values, const TLogicList* operators,
                            const TByteList* wholeWords, TSummaryItemType itemType,
                            const TQuerySyntax& syntax = QuerySyntax());
// The same with values as indexes into valueList (an index outside it gives an empty value).
std::string FormatListTerms(const TTextStrList& valueList, const TIntegerList& values,
                            const TLogicList* operators, const TByteList* wholeWords,
                            TSummaryItemType itemType, const TQuerySyntax& syntax = QuerySyntax());
