// Keyword statistics over the large sample archive (bench/LargeSample.h), beside the search engine
// running the same searches.
//
// Ten words of 2 to 4 Chinese characters taken from the articles are counted as full-text keywords
// (正文) by month, once in each unit. One count of the ten is timed from the start of Recount to its
// end, through the statistics' own reader; building the segment tables is timed apart. Beside it,
// the engine's time for the same ten words as ten one-condition searches run on the calling thread
// (RunSearch through the search's readers). Reported: the median over several rounds of both in
// milliseconds, their ratio (statistics / searches), and the peak resident memory with the size of
// the segment tables.
#include "bench/LargeSample.h"

#include "dataaccess/Data2005.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "search/Searching.h"
#include "search/Statistics.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>

#include <sys/resource.h>

#include <chrono>
#include <memory>

namespace {

using StatClock = std::chrono::steady_clock;
constexpr int kStatRounds = 5;

double StatMilliseconds(StatClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void InstallStatisticsArchive() { largesample::InstallLargeArchive("torva-statistics-bench-cache.dat"); }

const std::vector<std::string>& TenWords() {
  static const std::vector<std::string> words = [] {
    InstallStatisticsArchive();
    TData2005 reader;
    reader.Open(largesample::LargeArchive());
    return largesample::SamplePhrases(reader, 10);
  }();
  return words;
}

TItemKeyWordList TenKeywords() {
  TItemKeyWordList list;
  TItemKeyWords group{0, FullTextItem, {}};
  for (const std::string& word : TenWords()) group.Words.push_back(TWordInfo{word, {}, 0, 0});
  group.WordCount = static_cast<int32_t>(group.Words.size());
  list.Groups.push_back(std::move(group));
  list.GroupCount = 1;
  list.WordCount = list.Groups[0].WordCount;
  return list;
}

// The ten words as ten searches, each one full-text condition, on the calling thread.
double TenSearchesMs() {
  const auto started = StatClock::now();
  for (const std::string& word : TenWords()) {
    auto search = std::make_unique<TSearchList>();
    search->Kind = asArticle;
    search->Conditions.push_back(TSearchCondition{loAnd, TStrSearchList{TStrSearch{loAnd, word, 0, 0}}, FullTextItem});
    const TSearchSnapshot snapshot = TakeSearchSnapshot(*search);
    std::atomic<uint8_t> status{0};
    TIndexTreeNode* node = RunSearch(search, nullptr, snapshot, status, {});
    FreeTreeNodes(node);
  }
  return StatMilliseconds(StatClock::now() - started);
}

size_t SegmentTableBytes(const TKeywordStatistics& statistics) {
  size_t bytes = 0;
  for (int s = 0; s < SegmentationCount; ++s) {
    const TSegmentInformation& table = statistics.Segments(s);
    bytes += table.Segments.capacity() * sizeof(int32_t) + table.Pages.capacity() * sizeof(TIntegerList);
    for (const TIntegerList& pages : table.Pages) bytes += pages.capacity() * sizeof(int32_t);
  }
  return bytes;
}

void CountTenKeywordsByMonth(benchmark::State& state) {
  InstallStatisticsArchive();
  const auto unit = static_cast<uint8_t>(state.range(0));
  TKeywordStatistics statistics(TakeStatisticsSnapshot(asArticle));
  const auto built = StatClock::now();
  statistics.BuildSegments();
  const double buildMs = StatMilliseconds(StatClock::now() - built);
  TItemKeyWordList keywords = TenKeywords();
  TStatisticsRequest request;
  request.Segmentation = ssMonth;
  request.Unit = unit;
  TenSearchesMs();  // both sides start with their readers open and their dictionaries mapped
  statistics.Recount(keywords, request);
  std::vector<double> counts, searches;
  for (auto _ : state) {
    for (int round = 0; round < kStatRounds; ++round) {
      const auto started = StatClock::now();
      statistics.Recount(keywords, request);
      counts.push_back(StatMilliseconds(StatClock::now() - started));
      searches.push_back(TenSearchesMs());
    }
  }
  const double countMedian = largesample::Percentile(counts, 0.5);
  const double searchMedian = largesample::Percentile(searches, 0.5);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["items"] = statistics.ItemCount();
  state.counters["build_ms"] = buildMs;
  state.counters["count_median_ms"] = countMedian;
  state.counters["searches_median_ms"] = searchMedian;
  state.counters["ratio"] = searchMedian > 0 ? countMedian / searchMedian : 0;
  state.counters["tables_MB"] = double(SegmentTableBytes(statistics)) / (1024 * 1024);
  state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024;
}

}  // namespace

BENCHMARK(CountTenKeywordsByMonth)
    ->Arg(suItems)
    ->Arg(suMatches)
    ->Arg(suCharacters)
    ->Arg(suPageArea)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Writing the sample archive draws tables and glyphs, which needs the application's fonts.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
