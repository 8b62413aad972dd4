// Phrase lookups in the full-text dictionaries of a generated year of a daily paper (the large
// sample archive, bench/LargeSample.h). Phrases of 2 to 4 Chinese characters are taken from the
// articles' own texts; each lookup searches the whole text of every article. Reported: the median
// and the 95th percentile of one lookup, in milliseconds.
#include "dataaccess/Data2005.h"
#include "bench/LargeSample.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <chrono>

namespace {

using largesample::LargeArchive;
using largesample::Percentile;
using largesample::SamplePhrases;

// Every phrase once through a reader that has just opened the group (its dictionary pages are
// mapped as the lookups reach them), then once more: "first_*" and the steady "median_ms" and
// "p95_ms".
void PhraseLookup(benchmark::State& state) {
  TData2005 reader;
  reader.Open(LargeArchive());
  const std::vector<std::string> phrases = SamplePhrases(reader, 500);
  if (phrases.empty()) {
    state.SkipWithError("no sample archive");
    return;
  }
  TSearchResults results;
  double found = 0;
  auto pass = [&] {
    std::vector<double> milliseconds;
    for (const std::string& phrase : phrases) {
      const TStrSearchList terms = {TStrSearch{0, phrase, 0, 0}};
      const auto start = std::chrono::steady_clock::now();
      reader.SearchItemKind(FullTextItem, asArticle, terms, results);
      const auto stop = std::chrono::steady_clock::now();
      milliseconds.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
      found += double(std::count_if(results.begin(), results.end(),
                                    [](const TSearchResult& r) { return r.Selected != 0; }));
    }
    return milliseconds;
  };
  for (auto _ : state) {
    const std::vector<double> first = pass();
    const std::vector<double> again = pass();
    state.counters["first_median_ms"] = Percentile(first, 0.5);
    state.counters["first_p95_ms"] = Percentile(first, 0.95);
    state.counters["median_ms"] = Percentile(again, 0.5);
    state.counters["p95_ms"] = Percentile(again, 0.95);
    state.counters["max_ms"] = Percentile(again, 1.0);
  }
  state.counters["phrases"] = double(phrases.size());
  state.counters["articles_found"] = found / double(2 * phrases.size());
}

}  // namespace

BENCHMARK(PhraseLookup)->Iterations(1)->Unit(benchmark::kMillisecond);

// Writing the sample archive draws tables and glyphs, which needs the application's fonts.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
