// Writing a data group: throughput in MB of GBK article text per second, full-text dictionaries
// included, beside zlib deflate at level 9 alone over the same texts (one stream per article, as
// the writer compresses one content block per article). Both run on the same texts in one run.
// "peak_MB" is the process's peak resident memory after the benchmark (the texts included).
//
//   build/bench/bench_DataMakerBench --benchmark_min_time=2
//   taskset -c 2,3 build/bench/bench_DataMakerBench     (on two cores)
#include "production/DataMaker.h"
#include "tools/SampleContent.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QTemporaryDir>

#include <sys/resource.h>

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

void Deflate9(benchmark::State& state) {
  int64_t bytes = 0;
  const auto& articles = Articles(bytes);
  if (bytes == 0) return state.SkipWithError("the fortunes-zh texts are not installed");
  std::vector<Bytef> out;
  for (auto _ : state) {
    for (const TBenchArticle& article : articles) {
      std::string text = article.Title;
      for (const auto& paragraph : article.Paragraphs) text += paragraph;
      uLongf length = compressBound(uLong(text.size()));
      out.resize(length);
      compress2(out.data(), &length, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()), 9);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes);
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

// Arg: 1 with full-text dictionaries, 0 without. The writer works on several threads, so the
// time is the wall-clock time and "CPU" the processor time of all its threads: on a busy machine
// the wall-clock rate follows the share of the processors the writer gets, the processor time
// does not.
void WriteGroup(benchmark::State& state) {
  int64_t bytes = 0;
  const auto& articles = Articles(bytes);
  if (bytes == 0) return state.SkipWithError("the fortunes-zh texts are not installed");
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<TArticleInput> inputs = Inputs(articles);
    QTemporaryDir folder;
    state.ResumeTiming();
    TDataMaker maker(KindBit(asArticle));
    maker.OpenOutput(folder.path().toStdString());
    maker.SetMakeDictionary(state.range(0) != 0);
    for (TArticleInput& input : inputs)
      maker.AddArticle(input.Index, input.Titles, input.Content[0], input.Content[1], input.Content[2],
                       input.Tables);
    maker.WriteListFile();
    if (!maker.FinishKind(asArticle)) state.SkipWithError("the group could not be written");
    state.PauseTiming();
    inputs.clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024;
}

}  // namespace

BENCHMARK(Deflate9)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteGroup)->Arg(1)->Arg(0)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
