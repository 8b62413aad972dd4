#include "app/SearchServices.h"

#include "dataaccess/IndexFields.h"
#include "foundation/Chinese.h"
#include "platform/GbkText.h"
#include "search/QueryParser.h"
#include "search/SearchDescription.h"
#include "search/Searching.h"
#include "search/forms/RelatedWords.h"
#include "search/forms/SearchingForm.h"

#include <QComboBox>
#include <QVariant>

namespace {

// A worker of the search engine seen as an ended search.
class TFinishedWorker : public TFinishedSearch {
 public:
  explicit TFinishedWorker(TSearchThread* worker) : worker_(worker) {}
  uint8_t Status() const override { return worker_->Status; }
  TSearchList* Query() const override { return worker_->Search(); }
  TIndexTreeNode* ResultNode() const override { return worker_->ResultNode(); }
  TIndexTreeNode* TakeResultNode() override { return worker_->TakeResultNode(); }
  std::unique_ptr<TSearchList> TakeQuery() override { return worker_->TakeSearch(); }

 private:
  TSearchThread* worker_;
};

// The text of a condition as the search reads it: simplified characters.
std::string SimplifiedText(const std::string& text) {
  return CurrentScript == csTraditional ? TraditionalToSimplified(text) : text;
}

// Appends (op, item, terms) to query and remembers its words; false when the text gave no terms.
bool AppendCondition(uint8_t op, int item, TSearchTerms terms, TSearchList& query) {
  if (std::holds_alternative<std::monostate>(terms)) return false;
  RememberSearchWords(item, terms);
  query.Conditions.push_back(TSearchCondition{op, std::move(terms), static_cast<uint8_t>(item)});
  return true;
}

// The search engine's own services. The pickers, the search form, the statistics window and the
// related-word editor are not part of the program yet: until they are, each gives the cancelled
// result (2) and changes nothing.
class TProgramSearchServices : public TSearchServices {
 public:
  void StartSearch(std::unique_ptr<TSearchList> query, TIndexTreeNode* scope,
                   TSearchCompletion completion) override {
    ::StartSearch(std::move(query), scope, [&completion](TSearchThread* worker) {
      TFinishedWorker finished(worker);
      if (completion) completion(finished);
    });
  }
  int32_t SearchMatchTotal(const TFinishedSearch& search) override {
    return ::SearchMatchTotal(search.ResultNode());
  }
  void DescribeSearch(int32_t number, int32_t hitTotal, int32_t matchTotal, const TSearchList& query,
                      TSectionList& description) override {
    ::DescribeSearch(number, hitTotal, matchTotal, description, query);
  }
  std::unique_ptr<TStrSearchList> ParseQueryText(const std::string& text) override {
    return ::ParseQueryText(text);
  }
  void RememberSearchWords(int item, const TSearchTerms& terms) override {
    ::RememberSearchWords(item, terms);
  }
  void AddComboCondition(QComboBox* combo, uint8_t op, TSearchList& query) override {
    const int item = combo->property("Tag").toInt();
    if (item < 0 || item >= SummaryItemCount) return;
    const auto text = platform::EncodeGbk(combo->currentText());
    if (!text) return;
    const auto terms = ::ParseQueryText(SimplifiedText(*text));
    if (AppendCondition(op, item, ParseItemTerms(SummaryItemTable[item].ItemType, terms.get(), GetKeyParser(item)),
                        query))
      combo->setCurrentText(QString());
  }
  void AddDateRangeCondition(const std::string& start, const std::string& end, int item, uint8_t op,
                             TSearchList& query) override {
    const TQuerySyntax syntax = QuerySyntax();
    const std::string text = SimplifiedText(start) + syntax.Marks[loRange] + SimplifiedText(end);
    const auto terms = ::ParseQueryText(text, syntax);
    auto dates = ParseDateTerms(terms.get(), GetKeyParser(item), syntax);
    if (dates && !dates->empty()) AppendCondition(op, item, std::move(*dates), query);
  }
  bool ParseListTerms(const TTextStrList* valueList, const std::string& text, TLogicList& operators,
                      TByteList* wholeWords, TIntegerList& indexes, TTextStrList& texts) override {
    return valueList ? ::ParseListTerms(*valueList, text, indexes, operators, wholeWords)
                     : ::ParseListTerms(text, texts, operators, wholeWords);
  }
  std::string FormatListTerms(const TTextStrList* valueList, const TIntegerList& indexes,
                              const TTextStrList& texts, const TLogicList& operators,
                              const TByteList* wholeWords, TSummaryItemType itemType) override {
    return valueList ? ::FormatListTerms(*valueList, indexes, &operators, wholeWords, itemType)
                     : ::FormatListTerms(texts, &operators, wholeWords, itemType);
  }
  int SelectListItems(const TTextStrList&, const TSelectListParam&, TIntegerList&, TLogicList*,
                      TByteList*) override {
    return kCancelled;
  }
  int SelectTreeItems(TIndexTreeNode*, const TSelectTreeParam&, TTextStrList&, TLogicList&) override {
    return kCancelled;
  }
  int SelectCalendarDate(const std::string&, int, uint16_t&, uint8_t&, uint8_t&) override {
    return kCancelled;
  }
  int SelectSearchWords(TArticleState, int, std::string&) override { return kCancelled; }
  int SelectCustomGlyph(int& index) override {
    index = -1;
    return kCancelled;
  }
  int ShowSearchDialog(TArticleState, std::unique_ptr<TSearchList>&, int&, bool&) override {
    return kCancelled;
  }
  int ShowKeywordStatistics(TArticleState, TItemKeyWordList&) override { return kCancelled; }
  int EditRelatedWords(THistoryTarget&) override { return ::EditRelatedWords(); }

 private:
  static constexpr int kCancelled = 2;
};

std::unique_ptr<TSearchServices>& Installed() {
  static std::unique_ptr<TSearchServices> services;
  return services;
}

}  // namespace

TSearchServices& SearchServices() {
  if (!Installed()) Installed() = std::make_unique<TProgramSearchServices>();
  return *Installed();
}

std::unique_ptr<TSearchServices> SetSearchServices(std::unique_ptr<TSearchServices> services) {
  std::unique_ptr<TSearchServices> previous = std::move(Installed());
  Installed() = std::move(services);
  return previous;
}
