// Writing a data group: throughput in MB of GBK article text per second, full-text dictionaries
// included, beside zlib deflate at level 9 alone over the same texts (one stream per article, as
// the writer compresses one content block per article). Both run on the same texts in one run and
// are rated the same way: by wall-clock time (the benchmark's time) and by the processor time of
// the whole process, all its threads ("cpu_ms_per_MB", "MB_per_cpu_s", "MB_per_wall_s"). On a busy
// machine the wall-clock rate follows the share of the processors the program gets, the processor
// time does not. "peak_MB" is the process's peak resident memory after the benchmark (the texts
// included).
//
//   build/bench/bench_DataMakerBench --benchmark_min_time=2
//   taskset -c 0,1 build/bench/bench_DataMakerBench     (on two cores)
#include "production/DataMaker.h"
#include "tools/SampleContent.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QTemporaryDir>

#include <sys/resource.h>
#include <time.h>

namespace {

struct TBenchArticle {
  std::string Title;
  std::vector<std::string> Paragraphs;
};

// 2,000 articles of about 2,000 characters each, drawn from the fortunes-zh texts.
const std::vector<TBenchArticle>& Articles(int64_t& bytes) {
  static int64_t total = 0;
  static const std::vector<TBenchArticle> articles = [] {
    samples::TTextSource text(samples::LoadFortunePassages(), 2005);
    std::vector<TBenchArticle> list(2000);
    for (auto& article : list) {
      article.Title = text.Title();
      article.Paragraphs = text.Paragraphs(4000);
      total += int64_t(article.Title.size());
      for (const auto& paragraph : article.Paragraphs) total += int64_t(paragraph.size());
    }
    return list;
  }();
  bytes = total;
  return articles;
}

// The wall-clock and processor time of the timed parts of a benchmark, for its rates.
class TRunTimes {
public:
  void Start() {
    wallStart_ = Now(CLOCK_MONOTONIC);
    cpuStart_ = Now(CLOCK_PROCESS_CPUTIME_ID);
  }
  void Stop() {
    wall_ += Now(CLOCK_MONOTONIC) - wallStart_;
    cpu_ += Now(CLOCK_PROCESS_CPUTIME_ID) - cpuStart_;
  }
  void Report(benchmark::State& state, int64_t bytes) const {
    const double mb = double(bytes) * double(state.iterations()) / 1e6;
    if (mb <= 0 || wall_ <= 0 || cpu_ <= 0) return;
    state.counters["MB_per_wall_s"] = mb / wall_;
    state.counters["MB_per_cpu_s"] = mb / cpu_;
    state.counters["cpu_ms_per_MB"] = cpu_ * 1e3 / mb;
    state.counters["wall_ms_per_MB"] = wall_ * 1e3 / mb;
  }

private:
  static double Now(clockid_t clock) {
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
  }
  double wallStart_ = 0, cpuStart_ = 0, wall_ = 0, cpu_ = 0;
};

// The articles' texts, each title and paragraphs joined as the writer's content block holds them.
const std::vector<std::string>& JoinedTexts(const std::vector<TBenchArticle>& articles) {
  static const std::vector<std::string> texts = [&] {
    std::vector<std::string> list;
    for (const TBenchArticle& article : articles) {
      std::string text = article.Title;
      for (const auto& paragraph : article.Paragraphs) text += paragraph;
      list.push_back(std::move(text));
    }
    return list;
  }();
  return texts;
}

void Deflate9(benchmark::State& state) {
  int64_t bytes = 0;
  const auto& articles = Articles(bytes);
  if (bytes == 0) return state.SkipWithError("the fortunes-zh texts are not installed");
  const std::vector<std::string>& texts = JoinedTexts(articles);
  std::vector<Bytef> out;
  TRunTimes times;
  for (auto _ : state) {
    times.Start();
    for (const std::string& text : texts) {
      uLongf length = compressBound(uLong(text.size()));
      out.resize(length);
      compress2(out.data(), &length, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()), 9);
      benchmark::DoNotOptimize(out.data());
    }
    times.Stop();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  times.Report(state, bytes);
}

// What a driver hands the writer for one article.
struct TArticleInput {
  TArticleIndex Index;
  TTitleSections Titles;
  TContentSections Content;
  TTableImageList Tables;
};

std::vector<TArticleInput> Inputs(const std::vector<TBenchArticle>& articles) {
  std::vector<TArticleInput> inputs(articles.size());
  for (size_t n = 0; n < articles.size(); ++n) {
    TArticleInput& input = inputs[n];
    input.Index.QiHao = 1 + int32_t(n / 100);
    input.Index.RiQi = PackDate(2005, 1 + int(n / 200) % 12, 1 + int(n % 28));
    input.Titles[1].push_back(TParagraphSection{articles[n].Title, {}, float(articles[n].Title.size()), 1});
    for (const auto& paragraph : articles[n].Paragraphs) {
      TSectionItem item;
      item.Section = std::make_unique<TParagraphSection>(TParagraphSection{paragraph, {}, float(paragraph.size()), 1});
      input.Content[1].push_back(std::move(item));
    }
  }
  return inputs;
}

// Arg: 1 with full-text dictionaries, 0 without. The writer works on several threads: "CPU" is
// the processor time of all of them.
void WriteGroup(benchmark::State& state) {
  int64_t bytes = 0;
  const auto& articles = Articles(bytes);
  if (bytes == 0) return state.SkipWithError("the fortunes-zh texts are not installed");
  TRunTimes times;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<TArticleInput> inputs = Inputs(articles);
    QTemporaryDir folder;
    state.ResumeTiming();
    times.Start();
    TDataMaker maker(KindBit(asArticle));
    maker.OpenOutput(folder.path().toStdString());
    maker.SetMakeDictionary(state.range(0) != 0);
    for (TArticleInput& input : inputs)
      maker.AddArticle(input.Index, input.Titles, input.Content[0], input.Content[1], input.Content[2],
                       input.Tables);
    maker.WriteListFile();
    if (!maker.FinishKind(asArticle)) state.SkipWithError("the group could not be written");
    times.Stop();
    state.PauseTiming();
    inputs.clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  times.Report(state, bytes);
  rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024;
}

}  // namespace

BENCHMARK(Deflate9)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(WriteGroup)->Arg(1)->Arg(0)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
