// Phrase lookups in the full-text dictionaries of a generated year of a daily paper (the large
// sample archive, bench/LargeSample.h), side by side in one run with SQLite's FTS5 over the same
// texts split into character bigrams (bench/Fts5Bigrams.h). Each lookup searches the whole text
// of every article.
//
// Queries: 500 phrases of 2 to 4 Chinese characters taken from the articles' own texts, and the
// 20 most frequent pairs of characters (by SQLite's count of its bigram tokens). Each set is
// looked up through the dictionaries alone ("dict_"), through the dictionaries with the volume's
// pair index ("ours_") and through SQLite ("sqlite_"); every set runs once to bring the files into
// the page cache, then once more for the figures: median and 95th percentile in milliseconds and
// their ratios (ours / SQLite). Also reported: the pair index's build time and size against the
// dictionaries', and how many lookups found the same with the pair index as without it.
//
// The pair index is built afresh in $XDG_CACHE_HOME (default here: torva-bench-cache in the
// temporary folder).
#include "bench/Fts5Bigrams.h"

#include "dataaccess/Data2005.h"
#include "dataaccess/PairIndex.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

#include <chrono>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;
using largesample::Percentile;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The n most frequent bigram tokens of the database, in GBK.
std::vector<std::string> FrequentPairs(sqlite3* db, int n) {
  fts5bigrams::Exec(db, "CREATE VIRTUAL TABLE IF NOT EXISTS temp.vocabulary USING fts5vocab(main, texts, 'row');");
  sqlite3_stmt* statement = nullptr;
  std::vector<std::string> pairs;
  sqlite3_prepare_v2(db, "SELECT term FROM temp.vocabulary WHERE term <> 'q' ORDER BY cnt DESC", -1, &statement,
                     nullptr);
  while (int(pairs.size()) < n && sqlite3_step(statement) == SQLITE_ROW) {
    const std::string term = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    const std::optional<std::string> gbk = platform::Utf8ToGbk(term);
    if (gbk && gbk->size() == 4) pairs.push_back(*gbk);
  }
  sqlite3_finalize(statement);
  return pairs;
}

std::vector<int32_t> SqliteRows(sqlite3_stmt* statement, const std::string& phrase) {
  std::vector<int32_t> rows;
  const std::string expression = fts5bigrams::Phrase(phrase);
  sqlite3_bind_text(statement, 1, expression.data(), int(expression.size()), SQLITE_TRANSIENT);
  while (sqlite3_step(statement) == SQLITE_ROW) rows.push_back(sqlite3_column_int(statement, 0));
  sqlite3_reset(statement);
  return rows;
}

struct TTimes {
  std::vector<double> Dictionary, Ours, Sqlite;
  int Same = 0;  // with the pair index as without
};

TTimes Run(TDataServer& reader, sqlite3* db, const std::vector<std::string>& phrases) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT rowid FROM texts WHERE texts MATCH ?1 ORDER BY rowid", -1, &statement, nullptr);
  TFullTextOptions alone, paired;
  alone.PairIndexBlockBytes = 0;
  TTimes times;
  TSearchResults without, with;
  for (const std::string& phrase : phrases) {
    const TStrSearchList terms = {TStrSearch{0, phrase, 0, 0}};
    auto started = Clock::now();
    reader.SearchItemKind(FullTextItem, asArticle, terms, alone, without);
    times.Dictionary.push_back(Milliseconds(Clock::now() - started));
    started = Clock::now();
    reader.SearchItemKind(FullTextItem, asArticle, terms, paired, with);
    times.Ours.push_back(Milliseconds(Clock::now() - started));
    started = Clock::now();
    SqliteRows(statement, phrase);
    times.Sqlite.push_back(Milliseconds(Clock::now() - started));
    times.Same += std::equal(without.begin(), without.end(), with.begin(), with.end(),
                             [](const TSearchResult& a, const TSearchResult& b) {
                               return a.Selected == b.Selected && a.Count == b.Count;
                             });
  }
  sqlite3_finalize(statement);
  return times;
}

void Report(benchmark::State& state, const TTimes& times) {
  const auto figure = [&](const char* name, const std::vector<double>& values) {
    state.counters[std::string(name) + "_median_ms"] = Percentile(values, 0.5);
    state.counters[std::string(name) + "_p95_ms"] = Percentile(values, 0.95);
  };
  figure("dict", times.Dictionary);
  figure("ours", times.Ours);
  figure("sqlite", times.Sqlite);
  const double sqliteMedian = Percentile(times.Sqlite, 0.5), sqliteP95 = Percentile(times.Sqlite, 0.95);
  state.counters["median_ratio"] = sqliteMedian > 0 ? Percentile(times.Ours, 0.5) / sqliteMedian : 0;
  state.counters["p95_ratio"] = sqliteP95 > 0 ? Percentile(times.Ours, 0.95) / sqliteP95 : 0;
  state.counters["lookups"] = double(times.Ours.size());
  state.counters["same_with_pairs"] = double(times.Same);
}

struct TFixture {
  sqlite3* Db = nullptr;
  TData2005 Reader;
  std::vector<std::string> Phrases, Pairs;
  double BuildSeconds = 0;
  double IndexBytes = 0, DictionaryBytes = 0;
};

// Opens the archive and the database, and builds the pair index of the archive's article
// dictionary (removing one a former run left) as a lookup asks for it.
TFixture& Fixture() {
  static TFixture f;
  static const bool prepared = [] {
    const std::string folder = largesample::LargeArchive();
    f.Db = fts5bigrams::OpenDatabase();
    f.Reader.Open(folder);
    f.Phrases = largesample::SamplePhrases(f.Reader, 500);
    if (f.Db) f.Pairs = FrequentPairs(f.Db, 20);
    const std::string dictionary = folder + "ARTI000.DIC";
    const auto key = pairindex::DictionaryKey(dictionary);
    const std::string index = key ? pairindex::PairIndexPath(key->GroupId, dictionary) : std::string();
    std::filesystem::remove(index);
    const auto started = Clock::now();
    TSearchResults results;
    f.Reader.SearchItemKind(FullTextItem, asArticle, {TStrSearch{0, "a", 0, 0}}, {}, results);
    pairindex::WaitForPairIndexes();
    f.BuildSeconds = Milliseconds(Clock::now() - started) / 1000;
    std::error_code error;
    f.IndexBytes = double(std::filesystem::file_size(index, error));
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      if (entry.path().filename().string().starts_with("ARTI") && entry.path().extension() == ".DIC")
        f.DictionaryBytes += double(entry.file_size());
    return true;
  }();
  (void)prepared;
  return f;
}

void Lookups(benchmark::State& state, bool frequentPairs) {
  TFixture& f = Fixture();
  const std::vector<std::string>& phrases = frequentPairs ? f.Pairs : f.Phrases;
  if (!f.Db || phrases.empty() || f.IndexBytes == 0) {
    state.SkipWithError("no sample archive, database or pair index");
    return;
  }
  Run(f.Reader, f.Db, phrases);
  for (auto _ : state) Report(state, Run(f.Reader, f.Db, phrases));
  state.counters["index_build_s"] = f.BuildSeconds;
  state.counters["index_MB"] = f.IndexBytes / 1e6;
  state.counters["dictionaries_MB"] = f.DictionaryBytes / 1e6;
  state.counters["index_share"] = f.DictionaryBytes > 0 ? f.IndexBytes / f.DictionaryBytes : 0;
}

void RandomPhrases(benchmark::State& state) { Lookups(state, false); }
void FrequentPairLookups(benchmark::State& state) { Lookups(state, true); }

}  // namespace

BENCHMARK(RandomPhrases)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(FrequentPairLookups)->Iterations(1)->Unit(benchmark::kMillisecond);

// Writing the sample archive draws tables and glyphs, which needs the application's fonts.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("XDG_CACHE_HOME"))
    qputenv("XDG_CACHE_HOME", (QDir::tempPath() + "/torva-bench-cache").toLocal8Bit());
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
