// The reading window on the large sample archive (a year of a daily, about 100,000 articles), at
// 1280 x 1024: a node listing every article built and its first screen painted; the list
// scrolled a screen at a time, each screen painted; the memory the list holds for its rows; and an
// article opened from the list to its first screen painted in its page.
#include "app/UnitMain.h"
#include "app/ListPage.h"
#include "app/IndexColumn.h"
#include "app/ReaderPages.h"
#include "app/ItemList.h"

#include "bench/LargeSample.h"
#include "bench/OneIssueArchive.h"
#include "dataaccess/DataInfo.h"
#include "foundation/StructureSettings.h"
#include "render/forms/Viewor.h"
#include "support/GroupFixtures.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>

#include <memory>

namespace {

constexpr int kWindowWidth = 1280, kWindowHeight = 1024;

// The window, shown, with a node that lists every article of the archive.
struct TLargeList {
  fixtures::TScratchFolder work;
  std::unique_ptr<TfrmMain> window;
  TIndexTreeNode node;
  int reads = 0;
  bool ready = false;

  TLargeList() {
    if (!oneissue::InstallArchive(largesample::LargeArchive(), work.Path())) return;
    SystemParam.ListStyle = 1;
    TDataServer* reader = CurrentDataServer();
    node.Caption = "all";
    node.Kind = 3;
    node.Items = new TItemIndexList;  // the node owns it
    AddItemIndex(*node.Items, InstalledGroups.Items.front().Header.GroupId, nullptr);
    TIntegerList& articles = node.Items->Items[0].Kinds[asArticle];
    for (int32_t n = 0; n < reader->GetRecordCount(asArticle); ++n) articles.push_back(n);
    node.Items->Totals[asArticle] = static_cast<int32_t>(articles.size());
    window = std::make_unique<TfrmMain>();
    window->resize(kWindowWidth, kWindowHeight);
    window->show();
    window->Index->CurrentTreeNode = nullptr;
    window->Index->CurrentIndexNode = &node;
    window->List->ListRows.Kind = asArticle;
    window->List->OnRowLoad = [this](int) { ++reads; };
    ready = true;
  }
};

// Made on first use and gone before the application object (a window must not outlive it).
std::unique_ptr<TLargeList> large;

TLargeList& Large() {
  if (!large) large = std::make_unique<TLargeList>();
  return *large;
}

void Paint(QWidget* widget) {
  QPixmap screen(widget->size());
  widget->render(&screen);
}

void OpenNodeFirstScreen(benchmark::State& state) {
  TLargeList& large = Large();
  if (!large.ready) {
    state.SkipWithError("no large sample archive");
    return;
  }
  int readsBeforePaint = 0, readsForScreen = 0;
  for (auto _ : state) {
    large.reads = 0;
    large.window->ListPage->BuildList(-1);
    readsBeforePaint = large.reads;
    Paint(large.window->List->sgListView->viewport());
    readsForScreen = large.reads;
  }
  state.counters["rows"] = large.window->List->ListRows.Count;
  state.counters["reads_before_paint"] = readsBeforePaint;
  state.counters["reads_first_screen"] = readsForScreen;
}

void ScrollAScreen(benchmark::State& state) {
  TLargeList& large = Large();
  if (!large.ready) {
    state.SkipWithError("no large sample archive");
    return;
  }
  large.window->ListPage->BuildList(-1);
  QScrollBar* bar = large.window->List->sgListView->verticalScrollBar();
  QWidget* viewport = large.window->List->sgListView->viewport();
  for (auto _ : state) {
    const int next = bar->value() + bar->pageStep();
    bar->setValue(next > bar->maximum() ? 0 : next);
    Paint(viewport);
  }
  state.counters["rows_per_screen"] = bar->pageStep();
}

void ListMemory(benchmark::State& state) {
  TLargeList& large = Large();
  if (!large.ready) {
    state.SkipWithError("no large sample archive");
    return;
  }
  size_t held = 0;
  for (auto _ : state) {
    large.window->ListPage->BuildList(-1);
    Paint(large.window->List->sgListView->viewport());
    // The rows and the cells read so far, with their texts.
    const TRowInfoList& rows = large.window->List->ListRows;
    held = rows.Rows.capacity() * sizeof(TRowInformation);
    for (const TRowInformation& row : rows.Rows) {
      held += row.Values.capacity() * sizeof(TRowValue);
      for (const TRowValue& value : row.Values) held += value.Text.capacity() + value.Hits.capacity() * sizeof(THitRange);
    }
  }
  state.counters["list_MB"] = held / 1e6;
  state.counters["bytes_per_row"] = double(held) / std::max(1, large.window->List->ListRows.Count);
}

void OpenArticleFromList(benchmark::State& state) {
  TLargeList& large = Large();
  if (!large.ready) {
    state.SkipWithError("no large sample archive");
    return;
  }
  large.window->ListPage->BuildList(-1);
  int row = 0;
  for (auto _ : state) {
    large.window->ListPage->OpenListRow(row);
    Paint(large.window->Reader->KindViewer(asArticle));
    state.PauseTiming();
    row = (row + 997) % large.window->List->ListRows.Count;
    large.window->pcViewer->setCurrentWidget(large.window->tsListView);
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(OpenNodeFirstScreen)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(ScrollAScreen)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(ListMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(OpenArticleFromList)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The window is a widget: the application object comes first, offscreen unless told otherwise.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  large.reset();
  return 0;
}
