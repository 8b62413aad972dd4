#pragma once
// What the windows ask of the search and the statistics: running a search behind its progress
// window, describing it, reading and writing query texts, the pickers of condition values, the
// search form, the statistics window and the related-word editor. The windows reach them only
// through TSearchServices, so that tests put a fake in their place and the engine's own windows
// come in without a change to the callers.

#include "foundation/CountedLists.h"
#include "foundation/StructureRecords.h"
#include "foundation/StructureTrees.h"
#include "search/SeleLogic.h"
#include "search/Statistics.h"
#include "search/forms/SelectList.h"
#include "search/forms/SelectTree.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
struct THistoryTarget;

// A search that has ended, as its completion callback sees it: Status 0 normal, 1 error,
// 2 cancelled. The new result node carries the query and its items; it is linked nowhere and the
// caller files it. The query belongs to the node when there is one; otherwise the caller takes
// the query and frees it.
class TFinishedSearch {
 public:
  virtual ~TFinishedSearch() = default;
  virtual uint8_t Status() const = 0;
  virtual TSearchList* Query() const = 0;
  virtual TIndexTreeNode* ResultNode() const = 0;
  virtual TIndexTreeNode* TakeResultNode() = 0;
  virtual std::unique_ptr<TSearchList> TakeQuery() = 0;
};
using TSearchCompletion = std::function<void(TFinishedSearch& search)>;

// Modal results of the pickers and forms: 1 OK after a change, 5 OK without one, 2 cancelled.
class TSearchServices {
 public:
  virtual ~TSearchServices() = default;

  // Runs query (owned from here) modally behind the progress window, within the earlier result
  // scope (or none); completion gets the ended search on the user-interface thread before the
  // window goes.
  virtual void StartSearch(std::unique_ptr<TSearchList> query, TIndexTreeNode* scope,
                           TSearchCompletion completion) = 0;
  // The sum of the match counts of the search's result node for its kind; 0 without a node.
  virtual int32_t SearchMatchTotal(const TFinishedSearch& search) = 0;
  // The two-column table headed "第" + number + "次检索" that stored searches show.
  virtual void DescribeSearch(int32_t number, int32_t hitTotal, int32_t matchTotal,
                              const TSearchList& query, TSectionList& description) = 0;
  // The terms of a query text; none when no term remains. The caller owns the result.
  virtual std::unique_ptr<TStrSearchList> ParseQueryText(const std::string& text) = 0;
  virtual void RememberSearchWords(int item, const TSearchTerms& terms) = 0;
  // The condition of a combo whose Tag is its summary item, appended to query when it gives terms
  // (the combo is then emptied and its words remembered).
  virtual void AddComboCondition(QComboBox* combo, uint8_t op, TSearchList& query) = 0;
  virtual void AddDateRangeCondition(const std::string& start, const std::string& end, int item,
                                     uint8_t op, TSearchList& query) = 0;
  // With a value list the terms are indexes into it; without one, the texts themselves.
  virtual bool ParseListTerms(const TTextStrList* valueList, const std::string& text,
                              TLogicList& operators, TByteList* wholeWords, TIntegerList& indexes,
                              TTextStrList& texts) = 0;
  virtual std::string FormatListTerms(const TTextStrList* valueList, const TIntegerList& indexes,
                                      const TTextStrList& texts, const TLogicList& operators,
                                      const TByteList* wholeWords, TSummaryItemType itemType) = 0;
  // The pickers of search/forms. Values appended in the list picker stay in values whatever the
  // result.
  virtual int SelectListItems(TTextStrList& values, const TSelectListParam& param,
                              TIntegerList& selection, TLogicList* operators,
                              TByteList* wholeWords) = 0;
  virtual int SelectTreeItems(TIndexTreeNode* root, const TSelectTreeParam& param,
                              TTextStrList& texts, TLogicList& operators) = 0;
  virtual int SelectCalendarDate(const std::string& caption, int item, uint16_t& year,
                                 uint8_t& month, uint8_t& day) = 0;
  virtual int SelectSearchWords(TArticleState kind, int item, std::string& text) = 0;
  // index counts the half-width characters first; -1 unless the result is 1.
  virtual int SelectCustomGlyph(int& index) = 0;
  // scope: 0 all data, n the n-th stored search. On 1 the query is the caller's.
  virtual int ShowSearchDialog(TArticleState kind, std::unique_ptr<TSearchList>& query,
                               int& scope, bool& nothingFilled) = 0;
  virtual int ShowKeywordStatistics(TArticleState kind, TItemKeyWordList& request) = 0;
  // Sets target's index to -1; 1 stored after a change, 5 no change, 2 abandoned.
  virtual int EditRelatedWords(THistoryTarget& target) = 0;
};

// The services the windows use; the program's own unless a test put others in place.
TSearchServices& SearchServices();
// Puts services in place of the program's own (none: the program's own again); returns the one
// that was in place, which stays in use by nobody.
std::unique_ptr<TSearchServices> SetSearchServices(std::unique_ptr<TSearchServices> services);
