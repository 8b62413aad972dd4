// Full-text searches of the search engine over the large sample archive (bench/LargeSample.h),
// side by side in one run with SQLite's FTS5 over the same texts split into character bigrams.
//
// Queries: single words of 2 to 4 Chinese characters taken from the articles, and two such words
// joined by AND, OR or NOT. The engine's time runs from starting a search worker (a search list
// with one full-text condition, its snapshot, a worker reading through a reader of its own) to the
// result node; SQLite's from binding the MATCH expression (a phrase of the word's bigrams) to the
// last row id read. Reported per query set: median and 95th percentile of both in milliseconds,
// and their ratio (engine / SQLite); the engine's search run on the calling thread without a worker
// ("inline"); how many queries found the same articles; and how long a running search takes to end
// after it is stopped.
//
// The FTS5 database is bench/Fts5Bigrams.h's.
#include "bench/Fts5Bigrams.h"
#include "bench/LargeSample.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/Data2005.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "dataaccess/MarkupText.h"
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
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// ---- The archive as an installed group ----------------------------------------------------------

int32_t InstallArchive() { return largesample::InstallLargeArchive("torva-search-bench-cache.dat"); }

// ---- Queries ------------------------------------------------------------------------------------

struct TQuery {
  std::string First, Second;  // Second empty: a single word
  uint8_t Operator = loAnd;   // between the two
};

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
  while (sqlite3_step(statement) == SQLITE_ROW) rows.push_back(sqlite3_column_int(statement, 0));
  sqlite3_reset(statement);
  return rows;
}

std::unique_ptr<TSearchList> EngineSearchList(const std::vector<TQuery>& queries) {
  auto search = std::make_unique<TSearchList>();
  search->Kind = asArticle;
  for (const TQuery& query : queries) {
    TStrSearchList terms = {TStrSearch{loAnd, query.First, 0, 0}};
    if (!query.Second.empty()) terms.push_back(TStrSearch{query.Operator, query.Second, 0, 0});
    const uint8_t op = search->Conditions.empty() ? loAnd : loOr;
    search->Conditions.push_back(TSearchCondition{op, std::move(terms), FullTextItem});
  }
  return search;
}

// Starts a worker for the search, as the progress window does, and waits for it; the articles
// found, ascending. When stopAfter is given, the worker is stopped that long after it started and
// stopLatency receives how long it then took to end.
std::vector<int32_t> EngineSearch(std::unique_ptr<TSearchList> search, double* stopAfter = nullptr,
                                  double* stopLatency = nullptr) {
  TSearchSnapshot snapshot = TakeSearchSnapshot(*search);
  auto* thread = new TSearchThread(std::move(search), nullptr, std::move(snapshot));
  std::vector<int32_t> rows;
  thread->start();
  if (stopAfter) {
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(*stopAfter));
    const auto stopped = Clock::now();
    thread->Cancel();
    thread->wait();
    *stopLatency = Milliseconds(Clock::now() - stopped);
  } else {
    thread->wait();
  }
  if (const TIndexTreeNode* node = thread->ResultNode())
    for (const TItemIndex& entry : node->Items->Items) rows = entry.Kinds[asArticle];
  // The worker frees itself, and what it found, once its completion hook has run.
  QCoreApplication::sendPostedEvents(thread);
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

struct TTimes {
  std::vector<double> Engine, Inline, Sqlite;
  int Same = 0;
};

TTimes RunQueries(sqlite3* db, const std::vector<TQuery>& queries) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT rowid FROM texts WHERE texts MATCH ?1 ORDER BY rowid", -1, &statement, nullptr);
  TTimes times;
  for (const TQuery& query : queries) {
    auto started = Clock::now();
    const std::vector<int32_t> found = EngineSearch(EngineSearchList({query}));
    times.Engine.push_back(Milliseconds(Clock::now() - started));
    started = Clock::now();
    InlineSearch(EngineSearchList({query}));
    times.Inline.push_back(Milliseconds(Clock::now() - started));
    started = Clock::now();
    const std::vector<int32_t> rows = SqliteSearch(statement, query);
    times.Sqlite.push_back(Milliseconds(Clock::now() - started));
    times.Same += found == rows;
  }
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
};

const TFixture& Fixture() {
  static const TFixture fixture = [] {
    TFixture f;
    InstallArchive();
    f.Db = fts5bigrams::OpenDatabase();
    TData2005 reader;
    reader.Open(largesample::LargeArchive());
    f.Words = largesample::SamplePhrases(reader, 600, 20240623);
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
  for (size_t i = 0; i < 300; ++i) queries.push_back({f.Words[i], {}, loAnd});
  WarmUp(f, queries);
  for (auto _ : state) Report(state, RunQueries(f.Db, queries));
}

void TwoWords(benchmark::State& state) {
  const TFixture& f = Fixture();
  if (!f.Db || f.Words.size() < 600) {
    state.SkipWithError("no sample archive or database");
    return;
  }
  const auto op = static_cast<uint8_t>(state.range(0));
  std::vector<TQuery> queries;
  for (size_t i = 300; i + 1 < 600; i += 2) queries.push_back({f.Words[i], f.Words[i + 1], op});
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
  for (size_t i = 0; i < 80; ++i) conditions.push_back({f.Words[i], {}, loAnd});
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

}  // namespace

BENCHMARK(SingleWords)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(TwoWords)->Arg(loAnd)->Arg(loOr)->Arg(loAndNot)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StopRunningSearch)->Iterations(1)->Unit(benchmark::kMillisecond);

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
