// Opening a 2005 data group and reading its records: a generated group of articles (in volumes of
// 1,000, three paragraphs each), read in order and by jumps that switch volumes. Reported per
// record.
#include "dataaccess/Data2005.h"

#include "support/Group2005Fixture.h"

#include <benchmark/benchmark.h>

namespace {

// One generated group per size, kept for the whole run.
const fixtures::TScratchFolder& GroupOf(int articles) {
  static std::map<int, std::unique_ptr<fixtures::TScratchFolder>> groups;
  auto& folder = groups[articles];
  if (!folder) {
    folder = std::make_unique<fixtures::TScratchFolder>();
    fixtures::LargeGroup2005(articles).WriteTo(*folder);
  }
  return *folder;
}

void PerRecord(benchmark::State& state, int64_t records) {
  state.counters["per_record"] =
      benchmark::Counter(double(records), benchmark::Counter::kIsIterationInvariantRate |
                                              benchmark::Counter::kInvert);
}

void OpenGroup(benchmark::State& state) {
  const auto& folder = GroupOf(int(state.range(0)));
  for (auto _ : state) {
    TData2005 reader;
    reader.Open(folder.Path());
    benchmark::DoNotOptimize(reader.GetRecordCount(asArticle));
  }
}

void ReadEveryArticleRecord(benchmark::State& state) {
  const auto& folder = GroupOf(int(state.range(0)));
  TData2005 reader;
  reader.Open(folder.Path());
  const int32_t count = reader.GetRecordCount(asArticle);
  TArticleIndex index;
  TTitleSections titles;
  for (auto _ : state)
    for (int32_t n = 0; n < count; ++n) benchmark::DoNotOptimize(reader.ReadArticleIndex(n, index, titles));
  PerRecord(state, count);
}

void LoadEveryArticleContent(benchmark::State& state) {
  const auto& folder = GroupOf(int(state.range(0)));
  TData2005 reader;
  reader.Open(folder.Path());
  const int32_t count = reader.GetRecordCount(asArticle);
  TContentSections sections;
  for (auto _ : state) {
    for (int32_t n = 0; n < count; ++n) {
      benchmark::DoNotOptimize(reader.LoadArticleContent(n, sections, nullptr));
      for (auto& list : sections) ClearSectionList(list);
    }
  }
  PerRecord(state, count);
}

// Every record once, each read in a volume other than the one before (a list sorted by another
// field than the date).
void ReadRecordsAcrossVolumes(benchmark::State& state) {
  const auto& folder = GroupOf(int(state.range(0)));
  TData2005 reader;
  reader.Open(folder.Path());
  const int32_t count = reader.GetRecordCount(asArticle);
  const int32_t volumes = (count + 999) / 1000;
  TArticleIndex index;
  TTitleSections titles;
  for (auto _ : state)
    for (int32_t i = 0; i < count; ++i) {
      const int32_t n = (i % volumes) * 1000 + i / volumes;
      if (n < count) benchmark::DoNotOptimize(reader.ReadArticleIndex(n, index, titles));
    }
  PerRecord(state, count);
}

}  // namespace

BENCHMARK(OpenGroup)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadEveryArticleRecord)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadEveryArticleContent)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadRecordsAcrossVolumes)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
