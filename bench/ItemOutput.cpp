// Writing items out, as the batch save-as job does: 1,000 articles of the large sample archive
// (LargeSample.h), spread over the whole year, each read with its summary texts and content and
// then written as an HTML page with its files, or as plain text. Beside them, the same items only
// read, so that the writers' own share shows. Reported per run of 1,000 items and as items per
// second of elapsed time (the files are written to disc: every file is saved atomically, and each
// run's files are made lasting together at its end, as a job's are, which the processor time does
// not show).
//
// A page per item goes into a fresh folder in each run ("into an empty folder": every picture, table
// image and self-made character is written, each page having a files folder of its own) or into
// the folder of the run before ("again": everything is there already and nothing unchanged is
// written). The batch job's way, all items on one page whose files folder they share, is "one
// page".
#include "bench/LargeSample.h"
#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "dataaccess/InitData.h"
#include "platform/AtomicFile.h"
#include "render/ItemHtml.h"
#include "render/OutputFiles.h"
#include "render/TextOutput.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kItems = 1000;

struct TArchiveItems {
  bool Ready = false;
  std::vector<int32_t> Articles;
  std::unique_ptr<QTemporaryDir> Work;
};

// Installs the archive as the one group in use, builds the catalogue (the summary block shows what
// it holds) and makes the group current; the articles to write, every n-th of the archive.
const TArchiveItems& Items() {
  static TArchiveItems items = [] {
    TArchiveItems result;
    const std::string folder = largesample::LargeArchive();
    TDataGroupInfo group;
    if (CheckDataGroupFolder(folder, group.Header, group.FileMask, -1) != gckUsable) return result;
    result.Work = std::make_unique<QTemporaryDir>();
    SetDefaultSystemParam(SystemParam);
    SystemParam.WorkDir = result.Work->path().toStdString() + "/";
    group.Folder = folder;
    group.Available = 1;
    group.InUse = 1;
    InstalledGroups.Items = {group};
    TInitDataOptions options;
    options.CacheFileName = SystemParam.WorkDir + "TORVA.DAT";
    BuildCatalogue(options);
    if (!SetCurrentGroup(group.Header.GroupId)) return result;
    const int32_t count = CurrentDataServer()->GetRecordCount(asArticle);
    if (count < kItems) return result;
    for (int i = 0; i < kItems; ++i) result.Articles.push_back(int32_t(int64_t(i) * count / kItems));
    result.Ready = true;
    return result;
  }();
  return items;
}

// One article read as the writers need it; false when it cannot be read.
bool ReadArticle(int32_t n, TGaiYaoSections& values, TContentSections& content) {
  for (auto& list : content) ClearSectionList(list);
  TDataServer* reader = CurrentDataServer();
  return reader->LoadArticleFields(n, nullptr, &values) && reader->LoadArticleContent(n, content, nullptr);
}

template <typename Write>
void RunItems(benchmark::State& state, Write write) {
  const TArchiveItems& items = Items();
  if (!items.Ready) {
    state.SkipWithError("no large sample archive");
    return;
  }
  TGaiYaoSections values;
  TContentSections content;
  for (auto _ : state) {
    platform::TSaveBatch saves;
    for (int32_t n : items.Articles) {
      if (!ReadArticle(n, values, content)) state.SkipWithError("an article cannot be read");
      write(n, values, content);
    }
    if (!saves.Finish()) state.SkipWithError("the files cannot be made lasting");
  }
  for (auto& list : content) ClearSectionList(list);
  state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}

std::string PageName(const std::string& folder, int32_t n) { return folder + "A" + std::to_string(n) + ".htm"; }

void WritePage(const std::string& folder, int32_t n, const TGaiYaoSections& values, const TContentSections& content) {
  const std::string page = PageName(folder, n);
  TTextStrList lines;
  if (!OpenHtmlPage(page, "", asArticle, lines) || !ItemToHtml(page, values, &content, asArticle, lines) ||
      !CloseHtmlPage(lines) || !SaveTextLines(lines, page))
    std::abort();
}

void ReadOnly(benchmark::State& state) {
  RunItems(state, [](int32_t, const TGaiYaoSections& values, const TContentSections&) {
    benchmark::DoNotOptimize(values.data());
  });
}

void PagesIntoAnEmptyFolder(benchmark::State& state) {
  std::unique_ptr<QTemporaryDir> out;
  std::string folder;
  const TArchiveItems& items = Items();
  TGaiYaoSections values;
  TContentSections content;
  if (!items.Ready) {
    state.SkipWithError("no large sample archive");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    out = std::make_unique<QTemporaryDir>();
    folder = out->path().toStdString() + "/";
    state.ResumeTiming();
    platform::TSaveBatch saves;
    for (int32_t n : items.Articles) {
      if (!ReadArticle(n, values, content)) state.SkipWithError("an article cannot be read");
      WritePage(folder, n, values, content);
    }
    if (!saves.Finish()) state.SkipWithError("the files cannot be made lasting");
    state.PauseTiming();
    out.reset();
    state.ResumeTiming();
  }
  for (auto& list : content) ClearSectionList(list);
  state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}

void OnePage(benchmark::State& state) {
  const TArchiveItems& items = Items();
  if (!items.Ready) {
    state.SkipWithError("no large sample archive");
    return;
  }
  TGaiYaoSections values;
  TContentSections content;
  for (auto _ : state) {
    state.PauseTiming();
    auto out = std::make_unique<QTemporaryDir>();
    const std::string page = out->path().toStdString() + "/items.htm";
    state.ResumeTiming();
    platform::TSaveBatch saves;
    TTextStrList lines;
    bool ok = OpenHtmlPage(page, "", asArticle, lines);
    for (int32_t n : items.Articles)
      ok = ReadArticle(n, values, content) && ItemToHtml(page, values, &content, asArticle, lines) && ok;
    if (!ok || !CloseHtmlPage(lines) || !SaveTextLines(lines, page) || !saves.Finish())
      state.SkipWithError("the page cannot be written");
    state.PauseTiming();
    out.reset();
    state.ResumeTiming();
  }
  for (auto& list : content) ClearSectionList(list);
  state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}

void PagesAgain(benchmark::State& state) {
  QTemporaryDir out;
  const std::string folder = out.path().toStdString() + "/";
  const TArchiveItems& items = Items();
  TGaiYaoSections values;
  TContentSections content;
  if (items.Ready)
    for (int32_t n : items.Articles)
      if (ReadArticle(n, values, content)) WritePage(folder, n, values, content);
  RunItems(state, [&](int32_t n, const TGaiYaoSections& v, const TContentSections& c) { WritePage(folder, n, v, c); });
  for (auto& list : content) ClearSectionList(list);
}

void PlainText(benchmark::State& state) {
  QTemporaryDir out;
  const std::string folder = out.path().toStdString() + "/";
  std::string summary, sections;
  RunItems(state, [&](int32_t n, const TGaiYaoSections& values, const TContentSections& content) {
    SummaryToText(asArticle, values, summary);
    SectionsToText(content, true, sections);
    if (!WriteFileIfChanged(folder + "A" + std::to_string(n) + ".txt", summary + sections)) std::abort();
  });
}

}  // namespace

BENCHMARK(ReadOnly)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(PagesIntoAnEmptyFolder)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(OnePage)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(PagesAgain)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(PlainText)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// Drawing tables and self-made characters needs the application's fonts.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
