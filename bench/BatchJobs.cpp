// The list's batch jobs on their worker thread, without the dialog: sorting 100,000 loaded rows by a
// date column and by a title column, and saving 1,000 checked articles of the large sample archive
// (LargeSample.h) into one file as plain text and as a web page. Reported per run; quote medians
// (--benchmark_repetitions=5 --benchmark_report_aggregates_only=true).
#include "app/BatchJobs.h"
#include "bench/LargeSample.h"
#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <memory>
#include <random>

namespace {

constexpr int kRows = 100000;
constexpr int kArticles = 1000;

// Runs a worker to its end on its own thread and lets it go.
void RunWorker(TProcessThread* worker) {
  worker->start();
  worker->wait();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Rows with a date in column 1 and a title in column 2, as a year of a daily lists them, in a
// shuffled order.
const TRowInfoList& ShuffledRows() {
  static const TRowInfoList rows = [] {
    TRowInfoList list;
    std::mt19937 random(2024);
    const std::string year = platform::Gbk("年");
    const std::string month = platform::Gbk("月");
    const std::string day = platform::Gbk("日");
    const std::string words[] = {platform::Gbk("经济"), platform::Gbk("改革"), platform::Gbk("农业"),
                                 platform::Gbk("城市"), platform::Gbk("教育"), platform::Gbk("科技")};
    for (int i = 0; i < kRows; ++i) {
      TRowInformation row;
      row.Number = i + 1;
      row.ItemNo = i;
      row.Values.resize(3);
      const int d = static_cast<int>(random() % 365);
      row.Values[1].Text = "2003" + year + std::to_string(d / 31 + 1) + month + std::to_string(d % 28 + 1) + day;
      for (int w = 0; w < 4; ++w) row.Values[2].Text += words[random() % 6];
      row.Loaded = true;
      list.Rows.push_back(std::move(row));
    }
    list.Count = kRows;
    return list;
  }();
  return rows;
}

void Sort(benchmark::State& state, int column, uint8_t item) {
  for (auto _ : state) {
    state.PauseTiming();
    TRowInfoList rows = ShuffledRows();
    auto* worker = new TSortThread;
    worker->Column = column;
    worker->SortItem = item;
    worker->Ascending = 1;
    worker->SetItems(&rows);
    state.ResumeTiming();
    RunWorker(worker);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}

void SortByDate(benchmark::State& state) { Sort(state, 1, gyRiQi); }
void SortByTitle(benchmark::State& state) { Sort(state, 2, gyBiaoTi); }

struct TArchiveRows {
  bool Ready = false;
  TRowInfoList Rows;
  std::unique_ptr<QTemporaryDir> Work;
};

// The large archive installed as the one group in use, and 1,000 of its articles spread over the
// year as checked rows.
const TArchiveRows& ArticleRows() {
  static TArchiveRows rows = [] {
    TArchiveRows result;
    const std::string folder = largesample::LargeArchive();
    TDataGroupInfo group;
    if (CheckDataGroupFolder(folder, group.Header, group.FileMask, -1) != gckUsable) return result;
    result.Work = std::make_unique<QTemporaryDir>();
    SetDefaultSystemParam(SystemParam);
    SystemParam.WorkDir = result.Work->path().toStdString() + "/";
    SystemParam.BatchContent = 1;
    group.Folder = folder;
    group.Available = 1;
    group.InUse = 1;
    InstalledGroups.Items = {group};
    TInitDataOptions options;
    options.CacheFileName = SystemParam.WorkDir + "TORVA.DAT";
    BuildCatalogue(options);
    if (!SetCurrentGroup(group.Header.GroupId)) return result;
    const int32_t count = CurrentDataServer()->GetRecordCount(asArticle);
    if (count < kArticles) return result;
    for (int i = 0; i < kArticles; ++i) {
      TRowInformation row;
      row.GroupId = group.Header.GroupId;
      row.ItemNo = static_cast<int32_t>(int64_t(i) * count / kArticles);
      result.Rows.Rows.push_back(row);
    }
    result.Rows.Count = kArticles;
    result.Ready = true;
    return result;
  }();
  return rows;
}

void Save(benchmark::State& state, int fileType, const char* name) {
  const TArchiveRows& archive = ArticleRows();
  if (!archive.Ready) {
    state.SkipWithError("no large sample archive");
    return;
  }
  TRowInfoList rows = archive.Rows;
  QTemporaryDir out;  // each run replaces the file of the run before
  for (auto _ : state) {
    auto* worker = new TCopyThread;
    worker->Text = out.path().toStdString() + "/" + name;
    worker->FileType = fileType;
    worker->SetItems(&rows);
    RunWorker(worker);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kArticles);
}

void SaveAsText(benchmark::State& state) { Save(state, kSaveText, "batch.txt"); }
void SaveAsWebPage(benchmark::State& state) { Save(state, kSaveHtml, "batch.htm"); }

}  // namespace

BENCHMARK(SortByDate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SortByTitle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SaveAsText)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SaveAsWebPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The workers live in the program's library, which needs the widget application object.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
