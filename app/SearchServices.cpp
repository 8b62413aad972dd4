/*
 * Connects the windows' search interface to the engine's free functions. A caller asks
 * SearchServices() for the installed object, and each call is forwarded to the global function of
 * the same name, with arguments reordered or converted where the two signatures differ. A running
 * search comes back through a callback that sees the engine's worker only as a TFinishedSearch.
 * One slot holds the installed services: it is filled on first use and can be exchanged at run
 * time.
 */
#include "app/SearchServices.h"

#include "search/QueryParser.h"
#include "search/SearchDescription.h"
#include "search/Searching.h"
#include "search/forms/ConditionCombos.h"
#include "search/forms/CustomFonts.h"
#include "search/forms/RelatedWords.h"
#include "search/forms/SearchForm.h"
#include "search/forms/SearchingForm.h"
#include "search/forms/SelectDate.h"
#include "search/forms/SelectWords.h"
#include "search/forms/Statistics.h"

#include "platform/GbkText.h"

#include <QUrl>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// A worker of the search engine seen as an ended search.
class TFinishedWorker : public TFinishedSearch {
 public:
  // Borrows the worker and does not delete it, so this object must not outlive the engine's
  // callback. What the callback wants to keep it must move out with the Take methods.
  explicit TFinishedWorker(TSearchThread* worker) : worker_(worker) {}
  uint8_t Status() const override { return worker_->Status; }
  TSearchList* Query() const override { return worker_->Search(); }
  TIndexTreeNode* ResultNode() const override { return worker_->ResultNode(); }
  TIndexTreeNode* TakeResultNode() override { return worker_->TakeResultNode(); }
  std::unique_ptr<TSearchList> TakeQuery() override { return worker_->TakeSearch(); }

 private:
  TSearchThread* worker_;
};

// The statistics table in the program's browser, with scripts off: the page is built from archive
// and user texts.
class TBrowserTableView : public TStatisticsTableView {
 public:
  // The view is a child of parent, which deletes it; destroying this object leaves the widget
  // alone. Scripts are switched off here, before ShowFile can load a page.
  explicit TBrowserTableView(QWidget* parent) : view_(new QWebEngineView(parent)) {
    view_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
  }
  QWidget* Widget() override { return view_; }
  void ShowFile(const std::string& fileName) override {
    // The name arrives in GBK and is converted before Qt sees it. fromLocalFile then keeps
    // characters such as # as part of the path instead of reading them as URL syntax.
    view_->setUrl(QUrl::fromLocalFile(QString::fromStdString(platform::GbkPathToLocal(fileName))));
  }

 private:
  QWebEngineView* view_;
};

// The search engine's own services, its pickers, the search forms, the statistics window and the
// related-word editor.
class TProgramSearchServices : public TSearchServices {
 public:
  // The inner callback holds completion by reference, which works because the search runs modally:
  // the callback must have run before this function returns and its parameter ends.
  void StartSearch(std::unique_ptr<TSearchList> query, TIndexTreeNode* scope,
                   TSearchCompletion completion) override {
    ::StartSearch(std::move(query), scope, [&completion](TSearchThread* worker) {
      // Lives only for this call, so completion must not store the reference it is given.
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
  // The leading :: is essential: inside the class the plain name finds this member first, and the
  // call would recurse without end.
  std::unique_ptr<TStrSearchList> ParseQueryText(const std::string& text) override {
    return ::ParseQueryText(text);
  }
  void RememberSearchWords(int item, const TSearchTerms& terms) override {
    ::RememberSearchWords(item, terms);
  }
  void AddComboCondition(QComboBox* combo, uint8_t op, TSearchList& query) override {
    ::AddComboCondition(combo, op, query);
  }
  void AddDateRangeCondition(const std::string& start, const std::string& end, int item, uint8_t op,
                             TSearchList& query) override {
    ::AddDateRangeCondition(start, end, item, op, query);
  }
  bool ParseListTerms(const TTextStrList* valueList, const std::string& text, TLogicList& operators,
                      TByteList* wholeWords, TIntegerList& indexes, TTextStrList& texts) override {
    // With a value list only indexes is passed on and texts stays untouched; without one it is the
    // other way round.
    return valueList ? ::ParseListTerms(*valueList, text, indexes, operators, wholeWords)
                     : ::ParseListTerms(text, texts, operators, wholeWords);
  }
  std::string FormatListTerms(const TTextStrList* valueList, const TIntegerList& indexes,
                              const TTextStrList& texts, const TLogicList& operators,
                              const TByteList* wholeWords, TSummaryItemType itemType) override {
    return valueList ? ::FormatListTerms(*valueList, indexes, &operators, wholeWords, itemType)
                     : ::FormatListTerms(texts, &operators, wholeWords, itemType);
  }
  int SelectListItems(TTextStrList& values, const TSelectListParam& param, TIntegerList& selection,
                      TLogicList* operators, TByteList* wholeWords) override {
    // The engine takes wholeWords before operators, the reverse of the interface.
    return ::SelectListItems(values, param, selection, wholeWords, operators);
  }
  int SelectTreeItems(TIndexTreeNode* root, const TSelectTreeParam& param, TTextStrList& texts,
                      TLogicList& operators) override {
    return ::SelectTreeItems(root, param, texts, operators);
  }
  int SelectCalendarDate(const std::string& caption, int item, uint16_t& year, uint8_t& month,
                         uint8_t& day) override {
    TPackedDate date = PackDate(year, month, day);
    const int result = ::SelectCalendarDate(caption, item, date);
    if (result == 1) {
      // The year is in the low 16 bits, the month in the next 8 and the day in the top 8: 15 March
      // 2024 is 0x0F0307E8, giving 0x07E8 = 2024, 0x03 and 0x0F = 15. On any result but 1 the
      // caller's date stays as it was.
      year = static_cast<uint16_t>(date & 0xFFFF);
      month = static_cast<uint8_t>(date >> 16 & 0xFF);
      day = static_cast<uint8_t>(date >> 24 & 0xFF);
    }
    return result;
  }
  int SelectSearchWords(TArticleState kind, int item, std::string& text) override {
    return ::SelectSearchWords(kind, item, text);
  }
  int SelectCustomGlyph(int& index) override { return ::SelectCustomGlyph(index); }
  int ShowSearchDialog(TArticleState kind, std::unique_ptr<TSearchList>& query, int& scope,
                       bool& nothingFilled) override {
    // A bool cannot bind to the engine's uint8_t reference, so a local byte carries the flag in
    // and out. It is copied back whatever the result.
    uint8_t nothingEntered = nothingFilled ? 1 : 0;
    const int result = ::ShowSearchDialog(kind, query, scope, nothingEntered);
    nothingFilled = nothingEntered != 0;
    return result;
  }
  int ShowKeywordStatistics(TArticleState kind, TItemKeyWordList& request) override {
    // A factory already set is kept. The lambda captures nothing, so it stays valid after this
    // services object is replaced.
    if (!StatisticsTableViewFactory)
      StatisticsTableViewFactory = [](QWidget* parent) { return std::make_unique<TBrowserTableView>(parent); };
    return ::ShowKeywordStatistics(kind, request);
  }
  int EditRelatedWords(THistoryTarget&) override { return ::EditRelatedWords(); }
};

// Returns the slot itself, so that callers can fill or replace it; being a local static, it exists
// from the first call, whatever the start-up order.
std::unique_ptr<TSearchServices>& Installed() {
  static std::unique_ptr<TSearchServices> services;
  return services;
}

}  // namespace

// The reference is good only while this object exists, so fetch it anew after an exchange instead
// of keeping it.
TSearchServices& SearchServices() {
  if (!Installed()) Installed() = std::make_unique<TProgramSearchServices>();
  return *Installed();
}

// Ownership of the previous object passes to the caller, and dropping the result destroys it. The
// result is null when nothing was installed yet; handing it back later restores the earlier state
// in either case.
std::unique_ptr<TSearchServices> SetSearchServices(std::unique_ptr<TSearchServices> services) {
  std::unique_ptr<TSearchServices> previous = std::move(Installed());
  Installed() = std::move(services);
  return previous;
}
