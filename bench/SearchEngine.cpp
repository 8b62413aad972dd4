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
// The FTS5 database is built once into $TORVA_FTS5_BIGRAMS (default: torva-sample-large-bigrams.db
// in the temporary folder) and rebuilt when the archive's list file changes.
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

int32_t InstallArchive() {
  static const int32_t id = [] {
    TDataGroupInfo group;
    group.Folder = largesample::LargeArchive();
    group.Name = "large";
    CheckDataGroupFolder(group.Folder, group.Header, group.FileMask, -1);
    group.Available = 1;
    group.InUse = 1;
    InstalledGroups.Items = {group};
    TInitDataOptions options;
    options.CacheFileName = QDir::tempPath().toStdString() + "/torva-search-bench-cache.dat";
    BuildCatalogue(options);
    return group.Header.GroupId;
  }();
  return id;
}

// ---- SQLite over bigrams ------------------------------------------------------------------------

std::string DatabasePath() {
  const char* path = std::getenv("TORVA_FTS5_BIGRAMS");
  if (path && *path) return path;
  return QDir::tempPath().toStdString() + "/torva-sample-large-bigrams.db";
}

// The archive a database was built from (its list file's size and time), after the version of
// the token extraction.
std::string ArchiveStamp() {
  const QFileInfo list(QString::fromStdString(largesample::LargeArchive() + "LIST.CNT"));
  return "3:" + std::to_string(list.size()) + ":" + std::to_string(list.lastModified().toMSecsSinceEpoch());
}

// The text as FTS5 tokens: every run of Chinese characters as its overlapping pairs (a run of
// one as that character), in UTF-8, separated by blanks; a token that no query holds ends each
// run, so that a phrase cannot reach from one run into the next.
std::string Bigrams(const std::string& gbk) {
  std::string out;
  size_t i = 0;
  while (i < gbk.size()) {
    if (!largesample::IsHanzi(gbk, i)) {
      i += static_cast<uint8_t>(gbk[i]) >= 0x81 ? 2 : 1;
      continue;
    }
    size_t end = i;
    while (largesample::IsHanzi(gbk, end)) end += 2;
    if (end - i == 2) {
      out += *platform::GbkToUtf8(gbk.substr(i, 2)) + ' ';
    } else {
      for (size_t k = i; k + 2 < end; k += 2) out += *platform::GbkToUtf8(gbk.substr(k, 4)) + ' ';
    }
    out += "q\n";
    i = end;
  }
  return out;
}

// The MATCH phrase of a word: its bigrams in order.
std::string Phrase(const std::string& word) {
  std::string tokens = Bigrams(word);
  tokens.resize(tokens.size() > 3 ? tokens.size() - 3 : 0);  // without the run's end
  return "\"" + tokens + "\"";
}

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", error ? error : "?");
    sqlite3_free(error);
  }
}

bool DatabaseFits(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  bool fits = false;
  if (sqlite3_prepare_v2(db, "SELECT stamp FROM archive", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    fits = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)) == ArchiveStamp();
  sqlite3_finalize(statement);
  return fits;
}

// A paragraph's visible text, a self-made character breaking it as it breaks a phrase.
std::string PlainText(const std::string& marked) {
  std::string text = marked;
  for (size_t at = text.find('\x01'); at != std::string::npos; at = text.find('\x01', at)) {
    const size_t end = text.find('\x01', at + 1);
    text.replace(at, end == std::string::npos ? std::string::npos : end + 1 - at, " ");
  }
  return StripMarkup(text);
}

// The tokens of every text of a section list that the dictionaries index with the article:
// paragraphs, headings and the cells of text tables (a picture's or a table's caption belongs to
// that item).
void AddBigrams(const TSectionList& sections, std::string& tokens) {
  auto paragraphs = [&](const TParagraphSections& list) {
    for (const TParagraphSection& p : list) tokens += Bigrams(PlainText(p.Text));
  };
  for (const TSectionItem& item : sections) {
    if (const auto* paragraph = item.Record<TParagraphSection>()) tokens += Bigrams(PlainText(paragraph->Text));
    if (const auto* heading = item.Record<TCatalogSection>()) tokens += Bigrams(PlainText(heading->Paragraph.Text));
    if (const auto* table = item.Record<TTextTableSection>()) {
      paragraphs(table->Caption.Paragraphs);
      for (const TTableColumInfo& column : table->Columns)
        for (const TTableCellInfo& cell : column.Cells) paragraphs(cell.Paragraphs);
    }
  }
}

// Every article's prologue, body and epilogue, in bigrams, with the article's number as row id.
void BuildDatabase(sqlite3* db) {
  std::fprintf(stderr, "building the FTS5 bigram index in %s\n", DatabasePath().c_str());
  const auto started = Clock::now();
  Exec(db, "DROP TABLE IF EXISTS texts; DROP TABLE IF EXISTS archive;"
           "CREATE VIRTUAL TABLE texts USING fts5(body);"
           "CREATE TABLE archive(stamp TEXT); BEGIN;");
  TData2005 reader;
  reader.Open(largesample::LargeArchive());
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO texts(rowid, body) VALUES(?1, ?2)", -1, &insert, nullptr);
  TContentSections content;
  const int32_t articles = reader.GetRecordCount(asArticle);
  for (int32_t n = 0; n < articles; ++n) {
    std::string tokens;
    if (reader.LoadArticleContent(n, content, nullptr)) {
      for (auto& list : content) {
        AddBigrams(list, tokens);
        ClearSectionList(list);
      }
    }
    sqlite3_bind_int(insert, 1, n);
    sqlite3_bind_text(insert, 2, tokens.data(), int(tokens.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  const std::string stamp = "INSERT INTO archive VALUES('" + ArchiveStamp() + "'); COMMIT;";
  Exec(db, stamp.c_str());
  Exec(db, "INSERT INTO texts(texts) VALUES('optimize');");
  std::fprintf(stderr, "built in %.0f s\n", Milliseconds(Clock::now() - started) / 1000);
}

sqlite3* OpenDatabase() {
  sqlite3* db = nullptr;
  if (sqlite3_open(DatabasePath().c_str(), &db) != SQLITE_OK) return nullptr;
  if (!DatabaseFits(db)) BuildDatabase(db);
  return db;
}

// ---- Queries ------------------------------------------------------------------------------------

struct TQuery {
  std::string First, Second;  // Second empty: a single word
  uint8_t Operator = loAnd;   // between the two
};

std::string MatchExpression(const TQuery& query) {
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
    f.Db = OpenDatabase();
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
