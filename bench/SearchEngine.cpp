// Full-text searches of the search engine over the large sample archive (bench/LargeSample.h),
// side by side in one run with SQLite's FTS5 over the same texts split into character bigrams.
//
// Queries: single words of 2 to 4 Chinese characters taken from the articles, two such words
// joined by AND, OR or NOT, and a word within a range of dates (a third of the archive's days).
// The engine's time runs from handing a search to the search engine's thread, as the progress
// window does (a search list with one full-text condition, and the date condition, its snapshot,
// the worker reading through a reader of its own), to its completion hook on this thread; SQLite's
// from binding the MATCH expression (a phrase of the word's bigrams) to the last row id read, the
// dates joined from a table of each article's dates. Each mode runs the whole query set a few
// rounds after one that brings its pages in (the modes one after another, so that none takes over
// another's caches between two queries); a query's time in a mode is its fastest round.
// Reported per query set: median and 95th percentile of both in milliseconds, and their ratio (engine /
// SQLite); the engine's search run on the calling thread without a worker ("inline"); how many
// queries found the same articles; and how long a running search takes to end after it is
// stopped. The pair index is made ready before the queries run; how long that took in this run is
// reported as pair_index_ready_ms (a build the first time, a check of its record afterwards).
//
// BuildStop builds the pair index of the archive's dictionary on the threads the worker uses and
// stops it at random moments: how long the build takes to end after its stop flag is set, by the
// clock and by the processor time its threads spent after it (on a busy machine the threads may
// wait for a processor before they see the flag).
//
// The FTS5 database is bench/Fts5Bigrams.h's.
#include "bench/Fts5Bigrams.h"
#include "bench/LargeSample.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/Data2005.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "dataaccess/IndexFields.h"
#include "dataaccess/MarkupText.h"
#include "dataaccess/PairIndex.h"
#include "foundation/StructureTables.h"
#include "platform/GbkText.h"
#include "search/Searching.h"
#include "search/SeleLogic.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// ---- The archive as an installed group ----------------------------------------------------------

int32_t InstallArchive() { return largesample::InstallLargeArchive("torva-search-bench-cache.dat"); }

// ---- Queries ------------------------------------------------------------------------------------

// Dates span from Low to High (date keys), by the catalogue's date tree.
struct TDateRange {
  int32_t Low = 0, High = 0;
};

struct TQuery {
  std::string First, Second;  // Second empty: a single word
  uint8_t Operator = loAnd;   // between the two
  std::optional<TDateRange> Dates;  // articles of these dates only
};

// The catalogue's date row, and the dates of every article by it: what the engine's date
// condition reads, put into SQLite as a table beside the texts.
struct TArticleDates {
  int Row = 0;
  std::vector<std::pair<int32_t, TDateRange>> Articles;  // (article, its node's dates)
  std::vector<int32_t> Keys;                             // every node's key, ascending
};

TArticleDates ArticleDates(int32_t groupId) {
  TArticleDates dates;
  for (int row = 1; row <= IndexedItemCount && !dates.Row; ++row)
    if (SummaryItemTable[row].ItemType == sitDate && CatalogueTreeOf(row) && GetKeyParser(row)) dates.Row = row;
  if (!dates.Row) return dates;
  const TKeyParser keyParser = GetKeyParser(dates.Row);
  const bool months = EditionFeatures.Contains(MonthLevelFeature), days = EditionFeatures.Contains(DayLevelFeature);
  for (const TIndexTreeNode* node = CatalogueTreeOf(dates.Row); node; node = NextTreeNode(node)) {
    if (!node->Items) continue;
    int position = 1;
    TDateRange range;
    range.Low = range.High = keyParser(TreeNodePath(node, false, true), position);
    CompleteDateSpan(range.Low, range.High, months, days);
    for (size_t i = 0; i < node->Items->GroupIds.size() && i < node->Items->Items.size(); ++i)
      if (node->Items->GroupIds[i] == groupId)
        for (const int32_t article : node->Items->Items[i].Kinds[asArticle]) dates.Articles.push_back({article, range});
    dates.Keys.push_back(range.Low);
  }
  std::sort(dates.Keys.begin(), dates.Keys.end());
  return dates;
}

// The table of the articles' dates, in memory beside the texts.
void AddDatesTable(sqlite3* db, const TArticleDates& dates) {
  fts5bigrams::Exec(db, "ATTACH ':memory:' AS dated; CREATE TABLE dated.dates(rowid INTEGER PRIMARY KEY, low, high);"
                        "CREATE INDEX dated.dates_low ON dates(low); BEGIN;");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO dated.dates VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
  for (const auto& [article, range] : dates.Articles) {
    sqlite3_bind_int(insert, 1, article);
    sqlite3_bind_int(insert, 2, range.Low);
    sqlite3_bind_int(insert, 3, range.High);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  fts5bigrams::Exec(db, "COMMIT;");
}

std::string MatchExpression(const TQuery& query) {
  using fts5bigrams::Phrase;
  if (query.Second.empty()) return Phrase(query.First);
  const char* op = query.Operator == loOr ? " OR " : query.Operator == loAndNot ? " NOT " : " AND ";
  return Phrase(query.First) + op + Phrase(query.Second);
}

std::vector<int32_t> SqliteSearch(sqlite3_stmt* statement, const TQuery& query) {
  std::vector<int32_t> rows;
  const std::string expression = MatchExpression(query);
  sqlite3_bind_text(statement, 1, expression.data(), int(expression.size()), SQLITE_TRANSIENT);
  if (query.Dates) {
    sqlite3_bind_int(statement, 2, query.Dates->Low);
    sqlite3_bind_int(statement, 3, query.Dates->High);
  }
  while (sqlite3_step(statement) == SQLITE_ROW) rows.push_back(sqlite3_column_int(statement, 0));
  sqlite3_reset(statement);
  return rows;
}

int DateRow() {
  static const int row = ArticleDates(0).Row;
  return row;
}

std::unique_ptr<TSearchList> EngineSearchList(const std::vector<TQuery>& queries) {
  auto search = std::make_unique<TSearchList>();
  search->Kind = asArticle;
  for (const TQuery& query : queries) {
    TStrSearchList terms = {TStrSearch{loAnd, query.First, 0, 0}};
    if (!query.Second.empty()) terms.push_back(TStrSearch{query.Operator, query.Second, 0, 0});
    const uint8_t op = search->Conditions.empty() ? loAnd : loOr;
    search->Conditions.push_back(TSearchCondition{op, std::move(terms), FullTextItem});
    if (query.Dates) {
      TDateSearch dates;
      dates.From = query.Dates->Low;
      dates.To = query.Dates->High;
      search->Conditions.push_back(TSearchCondition{loAnd, TDateSearchList{dates}, static_cast<uint8_t>(DateRow())});
    }
  }
  return search;
}

// Hands the search to the search engine's thread, as the progress window does, and runs this
// thread's events until its completion hook has run; the articles found, ascending. When stopAfter
// is given, the worker is stopped that long after it started and stopLatency receives how long it
// then took to end.
std::vector<int32_t> EngineSearch(std::unique_ptr<TSearchList> search, double* stopAfter = nullptr,
                                  double* stopLatency = nullptr) {
  TSearchSnapshot snapshot = TakeSearchSnapshot(*search);
  auto* thread = new TSearchThread(std::move(search), nullptr, std::move(snapshot));
  std::vector<int32_t> rows;
  bool ended = false;
  thread->OnTerminate = [&rows, &ended](TTORVAThread* sender) {
    if (const TIndexTreeNode* node = static_cast<TSearchThread*>(sender)->ResultNode())
      for (const TItemIndex& entry : node->Items->Items) rows = entry.Kinds[asArticle];
    ended = true;
  };
  thread->StartOnSearchWorker();
  Clock::time_point stopped;
  if (stopAfter) {
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(*stopAfter));
    stopped = Clock::now();
    thread->Cancel();
  }
  while (!ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  if (stopAfter) *stopLatency = Milliseconds(Clock::now() - stopped);
  // The worker frees itself, and what it found, after its completion hook.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return rows;
}

// The same search run on the calling thread, without a worker: what the search itself costs.
std::vector<int32_t> InlineSearch(std::unique_ptr<TSearchList> search) {
  const TSearchSnapshot snapshot = TakeSearchSnapshot(*search);
  std::atomic<uint8_t> status{0};
  TIndexTreeNode* node = RunSearch(search, nullptr, snapshot, status, {});
  std::vector<int32_t> rows;
  if (node)
    for (const TItemIndex& entry : node->Items->Items) rows = entry.Kinds[asArticle];
  FreeTreeNodes(node);
  return rows;
}

// Timed rounds of a query set per mode, after one untimed round.
constexpr int kRounds = 3;

struct TTimes {
  std::vector<double> Engine, Inline, Sqlite;
  int Same = 0;
};

TTimes RunQueries(sqlite3* db, const std::vector<TQuery>& queries) {
  sqlite3_stmt* statement = nullptr;
  const bool dated = !queries.empty() && queries[0].Dates;
  sqlite3_prepare_v2(db,
                     dated ? "SELECT texts.rowid FROM texts JOIN dated.dates ON dates.rowid = texts.rowid "
                             "WHERE texts MATCH ?1 AND dates.low >= ?2 AND dates.high <= ?3 ORDER BY texts.rowid"
                           : "SELECT rowid FROM texts WHERE texts MATCH ?1 ORDER BY rowid",
                     -1, &statement, nullptr);
  TTimes times;
  std::vector<std::vector<int32_t>> found(queries.size()), rows(queries.size());
  // Each mode runs the whole set in turn, so that its threads keep their own caches, as a reader's
  // searches do one after another: one round brings its pages in, then a query's time is its
  // fastest of the rounds.
  const auto timeEach = [&](std::vector<double>& figures, const auto& search) {
    figures.assign(queries.size(), 1e300);
    for (int round = 0; round <= kRounds; ++round)
      for (size_t i = 0; i < queries.size(); ++i) {
        const auto started = Clock::now();
        search(i);
        if (round > 0) figures[i] = std::min(figures[i], Milliseconds(Clock::now() - started));
      }
  };
  timeEach(times.Engine, [&](size_t i) { found[i] = EngineSearch(EngineSearchList({queries[i]})); });
  timeEach(times.Inline, [&](size_t i) { InlineSearch(EngineSearchList({queries[i]})); });
  timeEach(times.Sqlite, [&](size_t i) { rows[i] = SqliteSearch(statement, queries[i]); });
  for (size_t i = 0; i < queries.size(); ++i) times.Same += found[i] == rows[i];
  sqlite3_finalize(statement);
  return times;
}

void Report(benchmark::State& state, const TTimes& times) {
  const double engineMedian = largesample::Percentile(times.Engine, 0.5);
  const double engineP95 = largesample::Percentile(times.Engine, 0.95);
  const double sqliteMedian = largesample::Percentile(times.Sqlite, 0.5);
  const double sqliteP95 = largesample::Percentile(times.Sqlite, 0.95);
  state.counters["engine_median_ms"] = engineMedian;
  state.counters["engine_p95_ms"] = engineP95;
  state.counters["sqlite_median_ms"] = sqliteMedian;
  state.counters["sqlite_p95_ms"] = sqliteP95;
  state.counters["inline_median_ms"] = largesample::Percentile(times.Inline, 0.5);
  state.counters["inline_p95_ms"] = largesample::Percentile(times.Inline, 0.95);
  state.counters["median_ratio"] = sqliteMedian > 0 ? engineMedian / sqliteMedian : 0;
  state.counters["p95_ratio"] = sqliteP95 > 0 ? engineP95 / sqliteP95 : 0;
  state.counters["queries"] = double(times.Engine.size());
  state.counters["same_articles"] = double(times.Same);
}

struct TFixture {
  sqlite3* Db = nullptr;
  std::vector<std::string> Words;
  TDateRange MiddleThird;  // of the archive's days
  double PairIndexReadyMs = 0;
};

const TFixture& Fixture() {
  static const TFixture fixture = [] {
    TFixture f;
    const int32_t groupId = InstallArchive();
    f.Db = fts5bigrams::OpenDatabase();
    TData2005 reader;
    reader.Open(largesample::LargeArchive());
    f.Words = largesample::SamplePhrases(reader, 600, 20240623);
    const TArticleDates dates = ArticleDates(groupId);
    if (f.Db && !dates.Keys.empty()) {
      AddDatesTable(f.Db, dates);
      f.MiddleThird = {dates.Keys[dates.Keys.size() / 3], dates.Keys[dates.Keys.size() * 2 / 3]};
    }
    // The first search asks for the pair index; the measured ones use it.
    const auto started = Clock::now();
    if (!f.Words.empty()) InlineSearch(EngineSearchList({{f.Words[0], {}, loAnd, {}}}));
    pairindex::WaitForPairIndexes();
    f.PairIndexReadyMs = Milliseconds(Clock::now() - started);
    return f;
  }();
  return fixture;
}

// Each query once through both, after a first pass that brings the files into the page cache.
void WarmUp(const TFixture& f, const std::vector<TQuery>& queries) {
  static bool warm = false;
  if (warm) return;
  warm = true;
  RunQueries(f.Db, queries);
}

void SingleWords(benchmark::State& state) {
  const TFixture& f = Fixture();
  if (!f.Db || f.Words.size() < 600) {
    state.SkipWithError("no sample archive or database");
    return;
  }
  std::vector<TQuery> queries;
  for (size_t i = 0; i < 300; ++i) queries.push_back({f.Words[i], {}, loAnd, {}});
  WarmUp(f, queries);
  for (auto _ : state) Report(state, RunQueries(f.Db, queries));
  state.counters["pair_index_ready_ms"] = f.PairIndexReadyMs;
}

void TwoWords(benchmark::State& state) {
  const TFixture& f = Fixture();
  if (!f.Db || f.Words.size() < 600) {
    state.SkipWithError("no sample archive or database");
    return;
  }
  const auto op = static_cast<uint8_t>(state.range(0));
  std::vector<TQuery> queries;
  for (size_t i = 300; i + 1 < 600; i += 2) queries.push_back({f.Words[i], f.Words[i + 1], op, {}});
  for (auto _ : state) Report(state, RunQueries(f.Db, queries));
}

void WordWithinDates(benchmark::State& state) {
  const TFixture& f = Fixture();
  if (!f.Db || f.Words.size() < 600 || !DateRow()) {
    state.SkipWithError("no sample archive, database or date row");
    return;
  }
  std::vector<TQuery> queries;
  for (size_t i = 0; i < 300; ++i) queries.push_back({f.Words[i], {}, loAnd, f.MiddleThird});
  for (auto _ : state) Report(state, RunQueries(f.Db, queries));
}

// A search of many conditions, stopped at random moments while it runs.
void StopRunningSearch(benchmark::State& state) {
  const TFixture& f = Fixture();
  if (f.Words.size() < 600) {
    state.SkipWithError("no sample archive");
    return;
  }
  std::vector<TQuery> conditions;
  for (size_t i = 0; i < 80; ++i) conditions.push_back({f.Words[i], {}, loAnd, {}});
  auto started = Clock::now();
  EngineSearch(EngineSearchList(conditions));
  const double whole = Milliseconds(Clock::now() - started);
  std::mt19937 random(5);
  std::vector<double> latencies;
  for (auto _ : state) {
    for (int trial = 0; trial < 40; ++trial) {
      double after = whole * (0.05 + 0.8 * double(random() % 1000) / 1000.0), latency = 0;
      EngineSearch(EngineSearchList(conditions), &after, &latency);
      latencies.push_back(latency);
    }
  }
  state.counters["whole_search_ms"] = whole;
  state.counters["stop_median_ms"] = largesample::Percentile(latencies, 0.5);
  state.counters["stop_p95_ms"] = largesample::Percentile(latencies, 0.95);
  state.counters["stop_max_ms"] = largesample::Percentile(latencies, 1.0);
}

// The pair index of the archive's largest dictionary volume built into the temporary folder,
// stopped at random moments: the time from setting the stop flag to the build's end.
void BuildStop(benchmark::State& state) {
  const QFileInfoList volumes = QDir(QString::fromStdString(largesample::LargeArchive()), "*.DIC", QDir::Size).entryInfoList(QDir::Files);
  if (volumes.isEmpty()) {
    state.SkipWithError("no dictionary");
    return;
  }
  const std::string dictionary = volumes.front().absoluteFilePath().toStdString();
  const std::optional<pairindex::TKey> key = pairindex::DictionaryKey(dictionary);
  if (!key) {
    state.SkipWithError("no dictionary");
    return;
  }
  const std::string index = QDir::tempPath().toStdString() + "/torva-bench-stop.pairs";
  const unsigned threads = pairindex::PairIndexBuildThreads();
  std::mt19937 random(11);
  std::vector<double> latencies, processor;
  const auto processorMs = [] {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
  };
  for (auto _ : state) {
    for (int trial = 0; trial < 30; ++trial) {
      std::atomic<bool> stop{false};
      std::thread build([&] { pairindex::BuildPairIndex(dictionary, index, *key, pairindex::kCommonBlockBytes, stop, threads); });
      std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 4000));
      const auto stopped = Clock::now();
      const double processorStopped = processorMs();
      stop = true;
      build.join();
      latencies.push_back(Milliseconds(Clock::now() - stopped));
      processor.push_back(processorMs() - processorStopped);
    }
  }
  state.counters["stop_cpu_median_ms"] = largesample::Percentile(processor, 0.5);
  state.counters["stop_cpu_p95_ms"] = largesample::Percentile(processor, 0.95);
  state.counters["stop_cpu_max_ms"] = largesample::Percentile(processor, 1.0);
  state.counters["threads"] = threads;
  state.counters["stop_median_ms"] = largesample::Percentile(latencies, 0.5);
  state.counters["stop_p95_ms"] = largesample::Percentile(latencies, 0.95);
  state.counters["stop_max_ms"] = largesample::Percentile(latencies, 1.0);
}

}  // namespace

BENCHMARK(SingleWords)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TwoWords)->Arg(loAnd)->Arg(loOr)->Arg(loAndNot)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WordWithinDates)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StopRunningSearch)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildStop)->Iterations(1)->Unit(benchmark::kMillisecond);

// Writing the sample archive draws tables and glyphs, which needs the application's fonts; the
// search worker reports to the application's thread.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
