// Phrase lookups in the full-text dictionaries of a generated year of a daily paper (the large
// sample archive, bench/LargeSample.h), side by side in one run with SQLite's FTS5 over the same
// texts split into character bigrams (bench/Fts5Bigrams.h). Each lookup searches the whole text
// of every article.
//
// Queries: 500 phrases of 2, 3 and 4 whole Chinese characters taken from the articles' own texts,
// kept only where SQLite finds them too (so every one occurs); 50 phrases of the same characters
// that occur nowhere, reported apart; and the 20 most frequent pairs of characters (by SQLite's
// count of its bigram tokens). Each phrase is looked up by a reader that never uses the pair index
// ("dict"), by one that uses it ("ours") and by SQLite ("fts5"), in turn, a few rounds after one
// round that brings the files into the page cache; a phrase's time in a mode is its fastest round,
// on the wall clock and in processor time (of the looking thread), which a busy machine disturbs
// less. Printed: p50, p95 and p99 in milliseconds by phrase length, ours beside FTS5; how many
// phrases the pair index made slower than the dictionary alone by more than 10% (the slowest are
// named); how many lookups found the same with the index as without it and the same articles as
// SQLite. Also reported: the pair index's build time and size against the dictionaries'.
//
// The pair index is built afresh in $XDG_CACHE_HOME (default here: torva-bench-cache in the
// temporary folder), unless TORVA_LOOKUP_KEEP_INDEX=1 keeps one that a former run left (the build
// time is then that of the check). TORVA_LOOKUP_ROUNDS sets the rounds (default 5);
// TORVA_LOOKUP_PHRASES (UTF-8, separated by blanks) looks up those phrases in place of the sample.
#include "bench/Fts5Bigrams.h"

#include "dataaccess/Data2005.h"
#include "dataaccess/PairIndex.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <random>
#include <set>

namespace {

using Clock = std::chrono::steady_clock;
using largesample::Percentile;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ThreadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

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

class TSqliteLookup {
public:
  explicit TSqliteLookup(sqlite3* db) {
    sqlite3_prepare_v2(db, "SELECT rowid FROM texts WHERE texts MATCH ?1 ORDER BY rowid", -1, &statement_, nullptr);
  }
  ~TSqliteLookup() { sqlite3_finalize(statement_); }
  TSqliteLookup(const TSqliteLookup&) = delete;
  TSqliteLookup& operator=(const TSqliteLookup&) = delete;

  std::vector<int32_t> Rows(const std::string& phrase) {
    std::vector<int32_t> rows;
    const std::string expression = fts5bigrams::Phrase(phrase);
    sqlite3_bind_text(statement_, 1, expression.data(), int(expression.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(statement_) == SQLITE_ROW) rows.push_back(sqlite3_column_int(statement_, 0));
    sqlite3_reset(statement_);
    return rows;
  }

private:
  sqlite3_stmt* statement_ = nullptr;
};

std::vector<int32_t> SelectedRows(const TSearchResults& results) {
  std::vector<int32_t> rows;
  for (size_t i = 0; i < results.size(); ++i)
    if (results[i].Selected) rows.push_back(int32_t(i));
  return rows;
}

bool SameResults(const TSearchResults& a, const TSearchResults& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TSearchResult& x, const TSearchResult& y) {
    return x.Selected == y.Selected && x.Count == y.Count;
  });
}

// A phrase's fastest time in each mode, on the wall clock and in processor time.
struct TTime {
  double Wall = 1e300, Cpu = 1e300;
};
struct TPhraseTimes {
  std::string Phrase;
  TTime Dictionary, Ours, Sqlite;
  bool SameWithPairs = false, SameAsSqlite = false;
  size_t OursFound = 0, SqliteFound = 0;  // articles
};

struct TFixture {
  sqlite3* Db = nullptr;
  TData2005 Alone, Paired;  // one reader per mode: never the pair index, and with it
  TFullTextOptions AloneOptions, PairedOptions;
  std::vector<std::string> Present, Absent, Pairs;
  double BuildSeconds = 0;
  double IndexBytes = 0, DictionaryBytes = 0;
};

// Times one lookup into `time`, keeping the faster figures.
template <typename Lookup>
void Timed(TTime& time, Lookup lookup) {
  const double cpu = ThreadMilliseconds();
  const auto started = Clock::now();
  lookup();
  time.Wall = std::min(time.Wall, Milliseconds(Clock::now() - started));
  time.Cpu = std::min(time.Cpu, ThreadMilliseconds() - cpu);
}

std::vector<TPhraseTimes> Run(TFixture& f, const std::vector<std::string>& phrases, int rounds) {
  TSqliteLookup sqlite(f.Db);
  std::vector<TPhraseTimes> times(phrases.size());
  TSearchResults without, with;
  std::vector<int32_t> rows;
  for (int round = 0; round <= rounds; ++round) {
    for (size_t i = 0; i < phrases.size(); ++i) {
      TPhraseTimes& t = times[i];
      const TStrSearchList terms = {TStrSearch{0, phrases[i], 0, 0}};
      TPhraseTimes measured;
      Timed(measured.Dictionary,
            [&] { f.Alone.SearchItemKind(FullTextItem, asArticle, terms, f.AloneOptions, without); });
      Timed(measured.Ours,
            [&] { f.Paired.SearchItemKind(FullTextItem, asArticle, terms, f.PairedOptions, with); });
      Timed(measured.Sqlite, [&] { rows = sqlite.Rows(phrases[i]); });
      if (round == 0) {  // the files come into the page cache
        t.Phrase = phrases[i];
        t.SameWithPairs = SameResults(without, with);
        const std::vector<int32_t> found = SelectedRows(with);
        t.SameAsSqlite = found == rows;
        t.OursFound = found.size();
        t.SqliteFound = rows.size();
        continue;
      }
      for (auto [mode, best] : {std::pair{&measured.Dictionary, &t.Dictionary}, std::pair{&measured.Ours, &t.Ours},
                                std::pair{&measured.Sqlite, &t.Sqlite}}) {
        best->Wall = std::min(best->Wall, mode->Wall);
        best->Cpu = std::min(best->Cpu, mode->Cpu);
      }
    }
  }
  return times;
}

std::string Utf8(const std::string& gbk) { return platform::GbkToUtf8(gbk).value_or("?"); }

// One table of p50, p95 and p99 per group of phrases, ours beside FTS5 and the dictionary alone.
void PrintTable(const char* clock, const std::vector<std::pair<std::string, std::vector<const TPhraseTimes*>>>& groups,
                double TTime::*figure) {
  std::printf("\n%-9s time, ms       phrases |  ours p50    p95    p99 |  fts5 p50    p95    p99 |"
              "  dict p50    p95    p99\n",
              clock);
  for (const auto& [name, members] : groups) {
    if (members.empty()) continue;
    std::vector<double> ours, sqlite, alone;
    for (const TPhraseTimes* t : members) {
      ours.push_back(t->Ours.*figure);
      sqlite.push_back(t->Sqlite.*figure);
      alone.push_back(t->Dictionary.*figure);
    }
    std::printf("  %-22s %5zu", name.c_str(), members.size());
    for (const auto* values : {&ours, &sqlite, &alone})
      std::printf(" | %9.3f %6.3f %6.3f", Percentile(*values, 0.5), Percentile(*values, 0.95),
                  Percentile(*values, 0.99));
    std::printf("\n");
  }
}

// Phrases that the pair index made slower than the dictionary alone by more than 10%, by both
// clocks; the slowest few are named.
void PrintSlower(const std::vector<TPhraseTimes>& times) {
  for (auto [clock, figure] : {std::pair{"wall", &TTime::Wall}, std::pair{"processor", &TTime::Cpu}}) {
    std::vector<const TPhraseTimes*> slower;
    for (const TPhraseTimes& t : times)
      if (t.Ours.*figure > 1.1 * (t.Dictionary.*figure)) slower.push_back(&t);
    std::sort(slower.begin(), slower.end(), [figure](const TPhraseTimes* a, const TPhraseTimes* b) {
      return a->Ours.*figure / a->Dictionary.*figure > b->Ours.*figure / b->Dictionary.*figure;
    });
    std::printf("slower with the pair index by more than 10%% (%s time): %zu of %zu", clock, slower.size(),
                times.size());
    for (size_t i = 0; i < std::min<size_t>(slower.size(), 5); ++i)
      std::printf("%s %s %.3f/%.3f ms", i ? "," : ":", Utf8(slower[i]->Phrase).c_str(), slower[i]->Ours.*figure,
                  slower[i]->Dictionary.*figure);
    std::printf("\n");
  }
}

// Phrases that occur nowhere: characters of the sampled phrases put together anew, kept where
// SQLite finds none.
std::vector<std::string> AbsentPhrases(sqlite3* db, const std::vector<std::string>& present, size_t count) {
  std::vector<std::string> characters;
  for (const std::string& phrase : present)
    for (size_t i = 0; i + 1 < phrase.size(); i += 2) characters.push_back(phrase.substr(i, 2));
  std::mt19937 random(20261218);
  TSqliteLookup sqlite(db);
  std::vector<std::string> absent;
  for (int attempt = 0; absent.size() < count && !characters.empty() && attempt < 100000; ++attempt) {
    std::string phrase;
    for (size_t n = 2 + absent.size() % 3; n > 0; --n) phrase += characters[random() % characters.size()];
    if (sqlite.Rows(phrase).empty()) absent.push_back(phrase);
  }
  return absent;
}

bool KeepIndex() {
  const char* keep = std::getenv("TORVA_LOOKUP_KEEP_INDEX");
  return keep && *keep == '1';
}

// Opens the archive, the database and a reader per mode, draws the phrases, and builds the pair
// index of the archive's article dictionary (removing one a former run left) as a lookup asks for
// it.
TFixture& Fixture() {
  static TFixture f;
  static const bool prepared = [] {
    const std::string folder = largesample::LargeArchive();
    f.Db = fts5bigrams::OpenDatabase();
    if (!f.Db) return false;
    f.Alone.Open(folder);
    f.Paired.Open(folder);
    f.AloneOptions.PairIndexBlockBytes = 0;
    TSqliteLookup sqlite(f.Db);
    if (const char* only = std::getenv("TORVA_LOOKUP_PHRASES"); only && *only) {
      for (const QString& phrase : QString::fromUtf8(only).split(' ', Qt::SkipEmptyParts))
        f.Present.push_back(platform::Utf8ToGbk(phrase.toStdString()).value_or(""));
    }
    for (const std::string& phrase : largesample::SamplePhrases(f.Alone, f.Present.empty() ? 520 : 0))
      if (f.Present.size() < 500 && !sqlite.Rows(phrase).empty()) f.Present.push_back(phrase);
    f.Absent = AbsentPhrases(f.Db, f.Present, 50);
    f.Pairs = FrequentPairs(f.Db, 20);
    const std::string dictionary = folder + "ARTI000.DIC";
    const auto key = pairindex::DictionaryKey(dictionary);
    const std::string index = key ? pairindex::PairIndexPath(key->GroupId, dictionary) : std::string();
    if (!KeepIndex()) std::filesystem::remove(index);
    const auto started = Clock::now();
    TSearchResults results;
    f.Paired.SearchItemKind(FullTextItem, asArticle, {TStrSearch{0, "a", 0, 0}}, f.PairedOptions, results);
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

int Rounds() {
  const char* rounds = std::getenv("TORVA_LOOKUP_ROUNDS");
  return rounds && std::atoi(rounds) > 0 ? std::atoi(rounds) : 5;
}

void PhraseLookups(benchmark::State& state) {
  TFixture& f = Fixture();
  if (!f.Db || f.Present.empty() || f.IndexBytes == 0) {
    state.SkipWithError("no sample archive, database or pair index");
    return;
  }
  for (auto _ : state) {
    const std::vector<TPhraseTimes> present = Run(f, f.Present, Rounds());
    const std::vector<TPhraseTimes> absent = Run(f, f.Absent, Rounds());
    const std::vector<TPhraseTimes> pairs = Run(f, f.Pairs, Rounds());
    std::vector<std::pair<std::string, std::vector<const TPhraseTimes*>>> groups = {
        {"2 characters", {}}, {"3 characters", {}}, {"4 characters", {}}, {"all that occur", {}},
        {"absent", {}},       {"frequent pairs", {}}};
    int same = 0, asSqlite = 0;
    std::string differing;  // the first few phrases whose articles differ from FTS5's (ours/FTS5's counts)
    for (const TPhraseTimes& t : present) {
      groups[t.Phrase.size() / 2 - 2].second.push_back(&t);
      groups[3].second.push_back(&t);
    }
    for (const TPhraseTimes& t : absent) groups[4].second.push_back(&t);
    for (const TPhraseTimes& t : pairs) groups[5].second.push_back(&t);
    for (const auto* set : {&present, &absent, &pairs})
      for (const TPhraseTimes& t : *set) {
        same += t.SameWithPairs;
        asSqlite += t.SameAsSqlite;
        if (!t.SameAsSqlite && std::count(differing.begin(), differing.end(), ' ') < 8)
          differing += " " + Utf8(t.Phrase) + " (" + std::to_string(t.OursFound) + "/" +
                       std::to_string(t.SqliteFound) + ")";
      }
    PrintTable("wall", groups, &TTime::Wall);
    PrintTable("processor", groups, &TTime::Cpu);
    PrintSlower(present);
    std::printf("same with the pair index as without: %d of %zu; same articles as FTS5: %d\n", same,
                present.size() + absent.size() + pairs.size(), asSqlite);
    if (!differing.empty()) std::printf("differing from FTS5:%s\n", differing.c_str());
    std::fflush(stdout);
    state.counters["phrases"] = double(present.size());
    state.counters["absent"] = double(absent.size());
    state.counters["same_with_pairs"] = same;
    state.counters["same_as_fts5"] = asSqlite;
  }
  state.counters["index_build_s"] = f.BuildSeconds;
  state.counters["index_MB"] = f.IndexBytes / 1e6;
  state.counters["dictionaries_MB"] = f.DictionaryBytes / 1e6;
  state.counters["index_share"] = f.DictionaryBytes > 0 ? f.IndexBytes / f.DictionaryBytes : 0;
}

}  // namespace

BENCHMARK(PhraseLookups)->Iterations(1)->Unit(benchmark::kMillisecond);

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
