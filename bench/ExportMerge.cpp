// Merging two years of the large sample archive into one new data group (every kind, full-text
// dictionaries included): items per second, beside the writer alone taking articles already in
// memory (read from the same archive beforehand, outside the timing).
//
// The first year is the large sample archive (bench/LargeSample.h); the second is written beside
// it (its folder + "-2", the year after) on first use and reused by later runs.
//
//   TORVA_SAMPLE_LARGE=/path build/bench/bench_ExportMerge
#include "LargeSample.h"

#include "dataaccess/DataInfo.h"
#include "foundation/StructureSettings.h"
#include "production/DataMaker.h"
#include "production/ExportGroup.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

const std::string& SecondYear() {
  static const std::string folder = [] {
    std::string path = largesample::ArchiveFolder();
    path.pop_back();
    path += "-2/";
    if (!std::filesystem::exists(path + "LIST.CNT")) {
      std::fprintf(stderr, "writing the second year of the large sample archive into %s\n", path.c_str());
      samples::TArchivePlan plan = samples::LargeArchive();
      ++plan.Year;
      samples::TArchiveCounts counts;
      std::string error;
      if (!samples::WriteSampleArchive(path, plan, samples::LoadFortunePassages(), counts, error))
        std::fprintf(stderr, "%s\n", error.c_str());
    }
    return path;
  }();
  return folder;
}

bool InstallBothYears() {
  InstalledGroups.Items.clear();
  for (const std::string& folder : {largesample::LargeArchive(), SecondYear()}) {
    TDataGroupInfo info;
    if (CheckDataGroupFolder(folder, info.Header, info.FileMask, -1) != gckUsable) return false;
    info.Folder = folder;
    info.Available = 1;
    InstalledGroups.Items.push_back(info);
  }
  return true;
}

void MergeTwoYears(benchmark::State& state) {
  QTemporaryDir work;
  SystemParam.WorkDir = work.path().toStdString() + "/";
  if (!InstallBothYears()) return state.SkipWithError("the two years could not be written");
  int64_t items = 0;
  for (auto _ : state) {
    QTemporaryDir output;
    TDeriveJob job;
    job.Mode = dmMerge;
    job.OutputFolder = output.path().toStdString() + "/merged/";
    job.Collector = [](int, TItemIndexList& list) {
      ClearItemIndexList(list);
      for (const auto& group : InstalledGroups.Items) AddItemIndex(list, group.Header.GroupId, nullptr);
    };
    job.TakeSnapshot();
    if (!job.Run()) return state.SkipWithError("the merge failed");
    for (const auto& group : InstalledGroups.Items) {
      SetCurrentGroup(group.Header.GroupId);
      for (int k = 0; k < ItemKindCount; ++k) items += CurrentDataServer()->GetRecordCount(TArticleState(k));
    }
  }
  state.counters["items_per_s"] = benchmark::Counter(double(items), benchmark::Counter::kIsRate);
}

// What the merge hands the writer for one article.
struct TArticleInput {
  TArticleIndex Index;
  TTitleSections Titles;
  TContentSections Content;
  TTableImageList Tables;
};

// The stored tables of the ruled tables, in the order the sections are met.
void CollectTables(TDataServer& reader, const TSectionList& list, TTableImageList& tables) {
  for (const TSectionItem& item : list) {
    if (const auto* table = item.Record<TLineTableSection>()) {
      tables.emplace_back();
      reader.GetTableData(table->TableNo, tables.back());
      CollectTables(reader, table->Cells, tables);
    } else if (const auto* picture = item.Record<TPictureSection>()) {
      CollectTables(reader, picture->Caption, tables);
    } else if (const auto* region = item.Record<TFormatSection>()) {
      CollectTables(reader, region->Sections, tables);
    }
  }
}

void WriterAlone(benchmark::State& state) {
  QTemporaryDir work;
  SystemParam.WorkDir = work.path().toStdString() + "/";
  if (!InstallBothYears()) return state.SkipWithError("the two years could not be written");
  SetCurrentGroup(InstalledGroups.Items.front().Header.GroupId);
  TDataServer* reader = CurrentDataServer();
  const int32_t count = std::min<int32_t>(int32_t(state.range(0)), reader->GetRecordCount(asArticle));
  int64_t items = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<TArticleInput> inputs(static_cast<size_t>(count));
    for (int32_t n = 0; n < count; ++n) {
      TArticleInput& input = inputs[size_t(n)];
      reader->ReadArticleIndex(n, input.Index, input.Titles);
      reader->LoadArticleContent(n, input.Content, nullptr);
      for (const TSectionList& list : input.Content) CollectTables(*reader, list, input.Tables);
    }
    QTemporaryDir output;
    state.ResumeTiming();
    TDataMaker maker(KindBit(asArticle));
    maker.OpenOutput(output.path().toStdString() + "/");
    for (TArticleInput& input : inputs)
      maker.AddArticle(input.Index, input.Titles, input.Content[0], input.Content[1], input.Content[2],
                       input.Tables);
    maker.WriteListFile();
    if (!maker.FinishKind(asArticle)) state.SkipWithError("the group could not be written");
    items += count;
  }
  state.counters["items_per_s"] = benchmark::Counter(double(items), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(WriterAlone)->Arg(10000)->Iterations(3)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(MergeTwoYears)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);  // writing the archive draws tables and glyphs
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
