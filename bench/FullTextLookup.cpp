// Phrase lookups in the full-text dictionaries of a generated year of a daily paper (the large
// sample archive: about 100,000 articles). Phrases of 2 to 4 Chinese characters are taken from
// the articles' own texts; each lookup searches the whole text of every article. Reported: the
// median and the 95th percentile of one lookup, in milliseconds.
//
// The archive is written once into $TORVA_SAMPLE_LARGE (default: torva-sample-large in the
// temporary folder) and reused by later runs.
#include "dataaccess/Data2005.h"
#include "tools/SampleArchive.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace {

std::string ArchiveFolder() {
  const char* folder = std::getenv("TORVA_SAMPLE_LARGE");
  if (folder && *folder) return std::string(folder) + "/";
  return QDir::tempPath().toStdString() + "/torva-sample-large/";
}

const std::string& LargeArchive() {
  static const std::string folder = [] {
    const std::string path = ArchiveFolder();
    if (!std::filesystem::exists(path + "LIST.CNT")) {
      std::fprintf(stderr, "writing the large sample archive into %s\n", path.c_str());
      samples::TArchiveCounts counts;
      std::string error;
      if (!samples::WriteSampleArchive(path, samples::LargeArchive(), samples::LoadFortunePassages(),
                                       counts, error))
        std::fprintf(stderr, "%s\n", error.c_str());
    }
    return path;
  }();
  return folder;
}

bool IsHanzi(const std::string& text, size_t i) {
  return i + 1 < text.size() && static_cast<uint8_t>(text[i]) >= 0xB0 &&
         static_cast<uint8_t>(text[i]) <= 0xF7 && static_cast<uint8_t>(text[i + 1]) >= 0xA1;
}

// Runs of 2 to 4 Chinese characters from the bodies of randomly chosen articles.
std::vector<std::string> SamplePhrases(TDataServer& reader, size_t count) {
  std::mt19937 random(20240517);
  const int32_t articles = reader.GetRecordCount(asArticle);
  std::vector<std::string> phrases;
  TContentSections content;
  while (phrases.size() < count && articles > 0) {
    if (!reader.LoadArticleContent(int32_t(random() % uint32_t(articles)), content, nullptr)) break;
    std::vector<std::string> texts;
    for (const auto& item : content[1])
      if (const auto* paragraph = item.Record<TParagraphSection>()) texts.push_back(paragraph->Text);
    for (auto& list : content) ClearSectionList(list);
    if (texts.empty()) continue;
    const std::string& text = texts[random() % texts.size()];
    const size_t characters = 2 + random() % 3;
    for (int attempt = 0; attempt < 20; ++attempt) {
      size_t at = random() % text.size();
      if (at > 0 && static_cast<uint8_t>(text[at - 1]) >= 0x81) --at;  // keep to character starts
      size_t end = at;
      while (end < at + 2 * characters && IsHanzi(text, end)) end += 2;
      if (end == at + 2 * characters) {
        phrases.push_back(text.substr(at, end - at));
        break;
      }
    }
  }
  return phrases;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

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
      reader.SearchItemKind(FullTextItem, asArticle, terms, {}, results);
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
