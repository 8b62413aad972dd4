#include "search/Searching.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/IndexFields.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "search/SeleLogic.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace {

bool IndexedRow(int item) { return item >= 1 && item <= IndexedItemCount; }

// The group's share of an item set; none when the set has no entry for it.
const TItemIndex* GroupEntry(const TItemIndexList* list, int32_t groupId) {
  if (!list) return nullptr;
  const size_t entries = std::min(list->GroupIds.size(), list->Items.size());
  for (size_t i = 0; i < entries; ++i)
    if (list->GroupIds[i] == groupId) return &list->Items[i];
  return nullptr;
}

// Every item of the kind that the entry lists gets a hit and `add` more matches. Numbers outside
// the group's records (a catalogue older than the group) are passed over.
void AddEntryItems(const TItemIndex& entry, TArticleState kind, int32_t add, TSearchResults& set) {
  for (const int32_t n : entry.Kinds[kind]) {
    if (n < 0 || static_cast<size_t>(n) >= set.size()) continue;
    set[n].Selected = 1;
    set[n].Count += add;
  }
}

void AddNodeItems(const TGroupSearch& group, const TIndexTreeNode* node, TSearchResults& set) {
  if (const TItemIndex* entry = GroupEntry(node->Items, group.GroupId))
    AddEntryItems(*entry, group.Kind, 1, set);
}

// The condition's set starts with every item; each term's set (built by termHits from nothing)
// joins it by the term's operator.
template <typename Terms, typename TermHits>
void CombineTerms(const TGroupSearch& group, const Terms& terms, TSearchResults& results,
                  TermHits termHits) {
  results.assign(static_cast<size_t>(group.RecordCount), TSearchResult{0, 1});
  TSearchResults term;
  for (const auto& t : terms) {
    term.assign(results.size(), TSearchResult{});
    termHits(t, term);
    ApplyLogicOperator(t.Operator, term, results);
  }
}

// The pre-order successor of node that still lies below root; none after root's last descendant.
const TIndexTreeNode* NextInSubtree(const TIndexTreeNode* node, const TIndexTreeNode* root) {
  if (node->FirstChild) return node->FirstChild;
  for (; node && node != root; node = node->Parent)
    if (node->Next) return node->Next;
  return nullptr;
}

}  // namespace

// ---- The evaluators -----------------------------------------------------------------------------

void SearchIndexTree(const TGroupSearch& group, int item, const TTreeSearchList& terms,
                     TSearchResults& results) {
  const TIndexTreeNode* first = IndexedRow(item) ? group.Snapshot.Trees[item - 1] : nullptr;
  if (!first) {
    results.clear();
    return;
  }
  // A coded tree's node is named by the code in front of its caption.
  const bool coded = SummaryItemTable[item].ItemType == sitCodedTree;
  TWildcardContents low, high;
  auto begins = [&](TWildcardContents& pattern, const TIndexTreeNode* node) {
    return FindWildcardMatch(coded ? FirstWord(node->Caption) : node->Caption, pattern,
                             group.IgnoreCase, group.IgnoreWidth, 1) == 1;
  };
  CombineTerms(group, terms, results, [&](const TTreeSearch& term, TSearchResults& set) {
    ParseWildcardTerm(term.Low, low, &group.Reader);
    ParseWildcardTerm(term.High, high, &group.Reader);
    const TIndexTreeNode* node = first;
    while (node && !begins(low, node)) node = NextTreeNode(node);
    for (; node && !begins(high, node); node = NextTreeNode(node)) AddNodeItems(group, node, set);
    for (const TIndexTreeNode* below = node; below; below = NextInSubtree(below, node))
      AddNodeItems(group, below, set);
  });
}

void SearchDates(const TGroupSearch& group, int item, const TDateSearchList& terms,
                 TSearchResults& results) {
  const TIndexTreeNode* first = IndexedRow(item) ? group.Snapshot.Trees[item - 1] : nullptr;
  const TKeyParser keyParser = GetKeyParser(item);
  if (!first || !keyParser) {
    results.clear();
    return;
  }
  // The nodes that list items of the group, with the dates their paths stand for. A node of a
  // group that dates by months only, in a catalogue that dates by days, stands for its whole
  // month, as a search's own bounds do.
  struct TDatedNode {
    const TItemIndex* Entry;
    int32_t Low;
    int32_t High;
  };
  std::vector<TDatedNode> nodes;
  for (const TIndexTreeNode* node = first; node; node = NextTreeNode(node)) {
    const TItemIndex* entry = GroupEntry(node->Items, group.GroupId);
    if (!entry) continue;
    int position = 1;
    const int32_t key = keyParser(TreeNodePath(node, false, true), position);
    TDatedNode dated{entry, key, key};
    CompleteDateSpan(dated.Low, dated.High, group.Snapshot.MonthLevel, group.Snapshot.DayLevel);
    nodes.push_back(dated);
  }
  CombineTerms(group, terms, results, [&](const TDateSearch& term, TSearchResults& set) {
    for (const TDatedNode& node : nodes)
      if (term.From <= node.Low && node.High <= term.To) AddEntryItems(*node.Entry, group.Kind, 1, set);
  });
}

void SearchNumbers(const TGroupSearch& group, int item, const TNumSearchList& terms,
                   TSearchResults& results) {
  const TItemIndexStrings* values = IndexedRow(item) ? group.Snapshot.ValueLists[item - 1] : nullptr;
  if (!values || values->empty()) {
    results.clear();
    return;
  }
  // The list ascends by key, the leading integer of each value's item set.
  auto keyOf = [](const TItemIndexString& value) { return value.Items ? value.Items->Tag : 0; };
  CombineTerms(group, terms, results, [&](const TNumSearch& term, TSearchResults& set) {
    auto value = values->begin();
    while (value != values->end() && keyOf(*value) < term.Low) ++value;
    for (; value != values->end() && keyOf(*value) <= term.High; ++value)
      if (const TItemIndex* entry = GroupEntry(value->Items.get(), group.GroupId))
        AddEntryItems(*entry, group.Kind, 1, set);
  });
}

void SearchValueList(const TGroupSearch& group, int item, const TListSearchList& terms,
                     TSearchResults& results) {
  const TItemIndexStrings* values = IndexedRow(item) ? group.Snapshot.ValueLists[item - 1] : nullptr;
  if (!values || values->empty()) {
    results.clear();
    return;
  }
  TWildcardContents pattern;
  CombineTerms(group, terms, results, [&](const TListSearch& term, TSearchResults& set) {
    const bool wholeWord = term.Option != 0;
    ParseWildcardTerm(term.Text, pattern, &group.Reader);
    // Each match is counted once: the next is looked for a term's length further on.
    const int step = std::max<int>(static_cast<int>(term.Text.size()), 1);
    for (const TItemIndexString& value : *values) {
      const TItemIndex* entry = GroupEntry(value.Items.get(), group.GroupId);
      if (!entry) continue;
      int32_t score = 0;
      if (wholeWord) {
        score = value.Text == term.Text ? 1 : 0;
      } else {
        for (int at = FindWildcardMatch(value.Text, pattern, group.IgnoreCase, group.IgnoreWidth, 1);
             at > 0; at = FindWildcardMatch(value.Text, pattern, group.IgnoreCase, group.IgnoreWidth, at + step))
          ++score;
      }
      if (score > 0) AddEntryItems(*entry, group.Kind, score, set);
    }
  });
}

void SearchIntegerField(const TGroupSearch& group, int item, const TNumSearchList& terms,
                        TSearchResults& results) {
  const auto* arrays = IndexedRow(item) ? group.Reader.GetNumberArrays(item) : nullptr;
  if (!arrays || (*arrays)[group.Kind].empty()) {
    results.clear();
    return;
  }
  const TIntegerList& numbers = (*arrays)[group.Kind];
  CombineTerms(group, terms, results, [&](const TNumSearch& term, TSearchResults& set) {
    const size_t items = std::min(numbers.size(), set.size());
    for (size_t n = 0; n < items; ++n)
      if (term.Low <= numbers[n] && numbers[n] <= term.High) set[n] = TSearchResult{1, 1};
  });
}

void SearchFullText(const TGroupSearch& group, int item, const TStrSearchList& terms,
                    TSearchResults& results) {
  TFullTextOptions options;
  options.IgnoreCase = group.IgnoreCase;
  options.IgnoreWidth = group.IgnoreWidth;
  options.OnlySelectedCounts = group.OnlySelectedCounts;
  group.Reader.SearchItemKind(item, group.Kind, terms, options, results);
}

namespace {

// The set of terms of an item, by the list's type (the item's type decides between the two types
// that share a list).
void EvaluateTerms(const TGroupSearch& group, int item, const TSearchTerms& terms,
                   TSearchResults& results) {
  std::visit(
      [&](const auto& list) {
        using T = std::decay_t<decltype(list)>;
        if constexpr (std::is_same_v<T, TTreeSearchList>) {
          SearchIndexTree(group, item, list, results);
        } else if constexpr (std::is_same_v<T, TDateSearchList>) {
          SearchDates(group, item, list, results);
        } else if constexpr (std::is_same_v<T, TNumSearchList>) {
          if (SummaryItemTable[item].ItemType == sitMeasure)
            SearchIntegerField(group, item, list, results);
          else
            SearchNumbers(group, item, list, results);
        } else if constexpr (std::is_same_v<T, TListSearchList>) {
          SearchValueList(group, item, list, results);
        } else if constexpr (std::is_same_v<T, TStrSearchList>) {
          SearchFullText(group, item, list, results);
        } else {
          results.clear();
        }
      },
      terms);
}

}  // namespace

void EvaluateCondition(const TGroupSearch& group, const TSearchCondition& condition,
                       const std::vector<TFullTextRow>& rows, TSearchResults& results) {
  try {
    if (condition.Item >= SummaryItemCount) {
      results.clear();
      return;
    }
    EvaluateTerms(group, condition.Item, condition.Terms, results);
    TSearchResults row;
    for (const TFullTextRow& other : rows) {
      EvaluateTerms(group, other.Row, other.Terms, row);
      OrSearchResults(row, results);
    }
  } catch (const std::bad_alloc&) {
    results.clear();
  }
}

// ---- A run --------------------------------------------------------------------------------------

namespace {

struct TNodeDeleter {
  void operator()(TIndexTreeNode* node) const { FreeTreeNode(node); }
};
using TOwnedNode = std::unique_ptr<TIndexTreeNode, TNodeDeleter>;

// Where a group starts: every item, or within a scope only the scope's items of the group, with
// their match counts when the scope searched the same kind and 1 each otherwise.
void StartingSet(const TGroupSearch& group, const TIndexTreeNode* scope, TSearchResults& running) {
  if (!scope) {
    running.assign(static_cast<size_t>(group.RecordCount), TSearchResult{0, 1});
    return;
  }
  running.assign(static_cast<size_t>(group.RecordCount), TSearchResult{});
  const TItemIndex* entry = GroupEntry(scope->Items, group.GroupId);
  if (!entry) return;
  const bool sameKind = scope->Search && scope->Search->Kind == group.Kind;
  const TIntegerList& items = entry->Kinds[group.Kind];
  for (size_t i = 0; i < items.size(); ++i) {
    const int32_t n = items[i];
    if (n < 0 || static_cast<size_t>(n) >= running.size()) continue;
    running[n].Selected = 1;
    running[n].Count += sameKind ? (i < entry->Hits.size() ? entry->Hits[i] : 0) : 1;
  }
}

// The group's entry of the result: its selected items ascending, each with its match count. The set
// has an entry for every item of the group, so it is read without a branch per item: every item is
// written at the next free place, which only a selected one then takes (one place more than the
// hits for the items after the last of them).
void CollectGroupHits(const TGroupSearch& group, const TSearchResults& running, TItemIndexList& result) {
  size_t hits = 0;
  for (const TSearchResult& item : running) hits += item.Selected != 0;
  if (hits == 0) return;
  TItemIndex entry;
  entry.GroupId = -1;
  TIntegerList& items = entry.Kinds[group.Kind];
  items.resize(hits + 1);
  entry.Hits.resize(hits + 1);
  size_t next = 0;
  for (size_t n = 0; n < running.size(); ++n) {
    items[next] = static_cast<int32_t>(n);
    entry.Hits[next] = running[n].Count;
    next += running[n].Selected != 0;
  }
  items.resize(hits);
  entry.Hits.resize(hits);
  AddItemIndex(result, group.GroupId, &entry);
}

bool GroupSearched(const TSearchSnapshot::TGroup& group, const TSearchList& search) {
  return group.InUse && (search.Groups.empty() || IndexOfInteger(search.Groups, group.Header.GroupId) >= 0);
}

// The readers of the searches, one per data group (see the header). A reader is known by its
// group's folder, the generation of its entry (a group the writer rewrote has a new one) and the
// size and time of its list file.
class TSearchReaders {
 public:
  // Held for the whole of one search.
  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }

  // Forgets the readers of groups that are no longer installed.
  void KeepOnly(const std::vector<TSearchSnapshot::TGroup>& groups) {
    std::erase_if(readers_, [&](const auto& entry) {
      return std::none_of(groups.begin(), groups.end(),
                          [&](const auto& group) { return group.Header.GroupId == entry.first; });
    });
  }

  // The reader of the group, opened afresh when there is none yet or the group's files changed;
  // none when the group's format has no reader.
  TDataServer* Reader(const TSearchSnapshot::TGroup& group) {
    TEntry& entry = readers_[group.Header.GroupId];
    if (entry.Reader && entry.Folder == group.Folder && entry.Generation == group.Generation &&
        entry.Stamp == ListFileStamp(entry.ListFile))
      return entry.Reader.get();
    const TDataServerClass readerClass = ReaderClassOf(group.Header);
    if (!readerClass) {
      readers_.erase(group.Header.GroupId);
      return nullptr;
    }
    entry.Reader = readerClass();
    entry.Reader->Open(group.Folder);
    entry.Folder = group.Folder;
    entry.Generation = group.Generation;
    entry.ListFile = entry.Reader->FindGroupFile(TDataServer::ListFileName());
    entry.Stamp = ListFileStamp(entry.ListFile);
    return entry.Reader.get();
  }

 private:
  static std::pair<qint64, qint64> ListFileStamp(const std::string& path) {
    const QFileInfo file(QString::fromStdString(platform::GbkPathToLocal(path)));
    return {file.exists() ? file.size() : -1, file.lastModified().toMSecsSinceEpoch()};
  }

  struct TEntry {
    std::unique_ptr<TDataServer> Reader;
    std::string Folder;
    uint64_t Generation = 0;
    std::string ListFile;  // GBK; empty when the group has none
    std::pair<qint64, qint64> Stamp;
  };
  std::mutex mutex_;
  std::unordered_map<int32_t, TEntry> readers_;
};

// Never destroyed: the search thread, a worker of the whole process, can still be reading while
// the program's exit destroys static objects, before the worker is stopped.
TSearchReaders& SearchReaders() {
  static auto& readers = *new TSearchReaders;
  return readers;
}

}  // namespace

TIndexTreeNode* RunSearch(std::unique_ptr<TSearchList>& search, TIndexTreeNode* scope,
                          const TSearchSnapshot& snapshot, std::atomic<uint8_t>& status,
                          const TSearchProgress& progress) {
  const auto started = std::chrono::steady_clock::now();
  TOwnedNode node(NewTreeNode(true));
  if (!node) {
    status = TTORVAThread::tsError;
    return nullptr;
  }
  // A list of a kind that does not exist (a damaged stored search) finds nothing.
  if (search && search->Kind < ItemKindCount) {
    const TSearchList& list = *search;
    const auto kind = static_cast<TArticleState>(list.Kind);
    const auto groups = static_cast<int32_t>(snapshot.Groups.size());
    const auto conditions = static_cast<int32_t>(list.Conditions.size());
    const int32_t maximum = conditions > 0 ? groups * conditions : groups;
    int32_t position = 0;
    static const std::vector<TFullTextRow> kNoRows;
    TSearchReaders& readers = SearchReaders();
    const auto lock = readers.Lock();
    readers.KeepOnly(snapshot.Groups);
    try {
      for (const auto& installed : snapshot.Groups) {
        if (status != TTORVAThread::tsNormal) break;
        if (!GroupSearched(installed, list)) continue;
        TDataServer* reader = readers.Reader(installed);
        if (!reader) continue;
        TGroupSearch group{*reader, installed.Header.GroupId, kind, std::max(reader->GetRecordCount(kind), 0),
                           list.IgnoreCase != 0, list.IgnoreWidth != 0, snapshot};
        TSearchResults running;
        bool complete = true;
        if (conditions == 0) {
          running.assign(static_cast<size_t>(group.RecordCount), TSearchResult{0, 1});
          if (progress) progress(maximum, ++position);
        } else {
          // Every item AND the first condition's set is that set: it becomes the running set
          // without a pass over every item to start from and one to join.
          const bool firstSetStarts = !scope && list.Conditions[0].Operator == loAnd;
          if (!firstSetStarts) StartingSet(group, scope, running);
          TSearchResults set;
          for (int32_t c = 0; c < conditions; ++c) {
            if (status != TTORVAThread::tsNormal) {
              complete = false;
              break;
            }
            const TSearchCondition& condition = list.Conditions[c];
            const auto& rows = static_cast<size_t>(c) < snapshot.FullTextRows.size()
                                   ? snapshot.FullTextRows[c]
                                   : kNoRows;
            group.OnlySelectedCounts = rows.empty() && !JoinsByOrOrXor(condition.Operator) &&
                                       std::none_of(list.Conditions.begin() + c + 1, list.Conditions.end(),
                                                    [](const TSearchCondition& later) {
                                                      return JoinsByOrOrXor(later.Operator);
                                                    });
            EvaluateCondition(group, condition, rows, set);
            if (c == 0 && firstSetStarts) {
              running.swap(set);
              running.resize(static_cast<size_t>(group.RecordCount));
            } else {
              ApplyLogicOperator(condition.Operator, set, running);
            }
            if (progress) progress(maximum, ++position);
          }
        }
        if (complete) CollectGroupHits(group, running, *node->Items);
      }
    } catch (...) {
      uint8_t expected = TTORVAThread::tsNormal;
      status.compare_exchange_strong(expected, TTORVAThread::tsError);
    }
  }
  if (node->Items->Count() == 0) return nullptr;
  node->Search = std::move(search);
  const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - started;
  node->Search->ElapsedMs = static_cast<uint32_t>(std::lround(elapsed.count()));
  if (scope && scope->Search)
    for (TSearchCondition& condition : scope->Search->Conditions)
      MergeSearchCondition(condition, true, false, node->Search);
  return node.release();
}

// ---- Merging and totals -------------------------------------------------------------------------

void MergeSearchCondition(TSearchCondition& condition, bool inFront, bool freeSource,
                          std::unique_ptr<TSearchList>& list) {
  if (!list) list = std::make_unique<TSearchList>();
  auto& conditions = list->Conditions;
  const auto found = std::find_if(conditions.begin(), conditions.end(), [&](const TSearchCondition& c) {
    return c.Item == condition.Item;
  });
  bool merged = false;
  if (found != conditions.end()) {
    // The two lists are of one type, that of their item; a list read from a file might not be.
    merged = std::visit(
        [&](auto& own) {
          using T = std::decay_t<decltype(own)>;
          const T* source = std::get_if<T>(&condition.Terms);
          if constexpr (std::is_same_v<T, std::monostate>) {
            return false;
          } else {
            if (!source) return false;
            own.insert(inFront ? own.begin() : own.end(), source->begin(), source->end());
            return true;
          }
        },
        found->Terms);
  }
  if (!merged) conditions.push_back(TSearchCondition{condition.Operator, condition.Terms, condition.Item});
  if (freeSource) condition.Terms = std::monostate{};
}

int32_t SearchMatchTotal(const TIndexTreeNode* resultNode) {
  if (!resultNode || !resultNode->Items) return 0;
  int32_t total = 0;
  for (const TItemIndex& entry : resultNode->Items->Items)
    for (const int32_t count : entry.Hits) total += count;
  return total;
}

// ---- The snapshot -------------------------------------------------------------------------------

namespace {

// The terms of a full-text condition read as those of another row's type; none when nothing is
// left of them. Trees are read whole, coded or not.
TSearchTerms TermsForRow(int row, const TStrSearchList& terms, const TQuerySyntax& syntax) {
  const TSummaryItemType type = SummaryItemTable[row].ItemType;
  return ParseItemTerms(type == sitCodedTree ? sitTree : type, &terms, GetKeyParser(row), syntax);
}

std::vector<TFullTextRow> FullTextRowsOf(const TSearchList& search, const TSearchCondition& condition,
                                         const TQuerySyntax& syntax) {
  std::vector<TFullTextRow> rows;
  const auto* terms = std::get_if<TStrSearchList>(&condition.Terms);
  if (condition.Item != FullTextItem || !terms || search.FullTextItems == TBitSet40{} ||
      search.Kind >= ItemKindCount)
    return rows;
  const auto kind = static_cast<TArticleState>(search.Kind);
  for (int row = 1; row <= IndexedItemCount; ++row) {
    if (!search.FullTextItems.Contains(row) || !SummaryItemShown(row, kind) ||
        !FieldAvailableFor(kind, row, 3, &search))
      continue;
    TSearchTerms parsed = TermsForRow(row, *terms, syntax);
    if (!std::holds_alternative<std::monostate>(parsed)) rows.push_back({row, std::move(parsed)});
  }
  return rows;
}

}  // namespace

TSearchSnapshot TakeSearchSnapshot(const TSearchList& search) {
  TSearchSnapshot snapshot;
  for (const TDataGroupInfo& group : InstalledGroups.Items)
    snapshot.Groups.push_back({group.Header, group.Folder, group.InUse != 0, group.Generation.Value()});
  for (int row = 1; row <= IndexedItemCount; ++row) {
    snapshot.Trees[row - 1] = CatalogueTreeOf(row);
    snapshot.ValueLists[row - 1] = CatalogueValueListOf(row);
  }
  snapshot.MonthLevel = EditionFeatures.Contains(MonthLevelFeature);
  snapshot.DayLevel = EditionFeatures.Contains(DayLevelFeature);
  const TQuerySyntax syntax = QuerySyntax();
  for (const TSearchCondition& condition : search.Conditions)
    snapshot.FullTextRows.push_back(FullTextRowsOf(search, condition, syntax));
  return snapshot;
}

// ---- The worker ---------------------------------------------------------------------------------

namespace {

// The search engine's thread: runs the jobs handed to it one after another, in order.
class TSearchWorker {
 public:
  static TSearchWorker& Instance() {
    static TSearchWorker worker;
    return worker;
  }

  void Post(std::function<void()> job) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

  // Runs what is still queued, then ends.
  ~TSearchWorker() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

 private:
  TSearchWorker() : thread_([this] { Run(); }) {}

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      const std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace

TSearchThread::TSearchThread(std::unique_ptr<TSearchList> search, TIndexTreeNode* scope,
                             TSearchSnapshot snapshot)
    : Scope(scope), search_(std::move(search)), snapshot_(std::move(snapshot)) {}

TSearchThread::~TSearchThread() {
  // A worker that is still running is waited for by the base; what no one took is freed after.
  if (isRunning()) {
    Cancel();
    wait();
  }
  if (ended_.valid()) {
    Cancel();
    ended_.wait();
  }
  FreeTreeNodes(resultNode_);
}

TSearchList* TSearchThread::Search() const {
  if (search_) return search_.get();
  return resultNode_ ? resultNode_->Search.get() : nullptr;
}

TIndexTreeNode* TSearchThread::TakeResultNode() { return std::exchange(resultNode_, nullptr); }

void TSearchThread::Execute() {
  resultNode_ = RunSearch(search_, Scope, snapshot_, Status, [this](int32_t maximum, int32_t position) {
    ProgressMax = maximum;
    ProgressPosition = position;
    ReportSearchProgress(this);
  });
}

void TSearchThread::StartOnSearchWorker() {
  if (ended_.valid() || isRunning() || isFinished()) return;
  // The promise is the job's own: the worker may still be setting it while this object goes.
  auto ended = std::make_shared<std::promise<void>>();
  ended_ = ended->get_future();
  TSearchWorker::Instance().Post([this, ended] {
    try {
      Execute();
    } catch (...) {
      uint8_t expected = tsNormal;
      Status.compare_exchange_strong(expected, tsError);
    }
    // Posted before the end is marked: until then this object waits for the job before it goes.
    QMetaObject::invokeMethod(this, [this] { EndOnSearchWorker(); }, Qt::QueuedConnection);
    ended->set_value();
  });
}

void TSearchThread::EndOnSearchWorker() {
  ended_.wait();  // what the job wrote is seen from here on
  if (OnTerminate) OnTerminate(this);
  deleteLater();
}

void ReportSearchProgress(TSearchThread* thread) {
  if (!thread->OnProgress) return;
  TTORVAThread::Synchronize([thread] {
    if (thread->OnProgress) thread->OnProgress(thread, thread->ProgressMax, thread->ProgressPosition);
  });
}

int32_t SearchMatchTotal(const TSearchThread* thread) {
  return thread ? SearchMatchTotal(thread->ResultNode()) : 0;
}
