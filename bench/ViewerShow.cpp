// The viewer as the reader meets it, 1280 x 1024: opening an article and showing its first screen
// (loading, the layout pass, rendering the back buffer, painting the window), scrolling through a
// long article a wheel notch per frame (each frame painted; the buffer is re-rendered whenever
// the window leaves it), and the memory one open viewer holds. The articles are those of a
// one-issue sample archive: the lead article (about 3,000 characters, a picture and a ruled table)
// and, for scrolling, a lead article of about 30,000 characters.
#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "foundation/StructureSettings.h"
#include "render/forms/Viewor.h"
#include "support/GroupFixtures.h"
#include "bench/OneIssueArchive.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>

#include <cstdio>
#include <malloc.h>
#include <memory>

namespace {

constexpr int kWindowWidth = 1280, kWindowHeight = 1024;
constexpr int kNotch = 30;  // pixels a wheel notch scrolls

struct TArchive {
  fixtures::TScratchFolder folder, work;
  int32_t groupId = 0;
  bool ready = false;

  explicit TArchive(size_t articleBytes) : ready(oneissue::WriteArchive(folder.Path(), articleBytes)) {}

  // Makes this archive the installed group.
  bool Install() {
    if (!ready || !oneissue::InstallArchive(folder.Path(), work.Path())) return false;
    groupId = InstalledGroups.Items.front().Header.GroupId;
    return true;
  }
};

TArchive& Typical() {
  static TArchive archive(6000);
  return archive;
}

TArchive& Long() {
  static TArchive archive(60000);
  return archive;
}

// Bytes the program holds on its heap, mapped blocks included.
long HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long>(info.uordblks + info.hblkhd);
}

void ShowFirstScreen(benchmark::State& state) {
  if (!Typical().Install()) {
    state.SkipWithError("no sample archive");
    return;
  }
  TTORVAViewor viewer;
  viewer.resize(kWindowWidth, kWindowHeight);
  QPixmap screen(kWindowWidth, kWindowHeight);
  for (auto _ : state) {
    viewer.ShowItem(asArticle, TItemRef{Typical().groupId, 0}, nullptr, nullptr, 0, nullptr);
    viewer.render(&screen);
  }
  state.counters["content_px"] = viewer.ContentExtent().y();
}

void ScrollLongArticle(benchmark::State& state) {
  if (!Long().Install()) {
    state.SkipWithError("no sample archive");
    return;
  }
  TTORVAViewor viewer;
  viewer.resize(kWindowWidth, kWindowHeight);
  viewer.ShowItem(asArticle, TItemRef{Long().groupId, 0}, nullptr, nullptr, 0, nullptr);
  QPixmap screen(kWindowWidth, kWindowHeight);
  const int end = viewer.VertScrollBar()->maximum();
  int64_t frames = 0;
  for (auto _ : state) {
    for (int position = 0; position <= end; position += kNotch) {
      viewer.SetScrollPosition(position);
      viewer.render(&screen);
      ++frames;
    }
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["content_px"] = viewer.ContentExtent().y();
}

void OpenViewerMemory(benchmark::State& state) {
  if (!Typical().Install()) {
    state.SkipWithError("no sample archive");
    return;
  }
  long held = 0, buffer = 0;
  for (auto _ : state) {
    const long before = HeapBytes();
    auto viewer = std::make_unique<TTORVAViewor>();
    viewer->resize(kWindowWidth, kWindowHeight);
    viewer->ShowItem(asArticle, TItemRef{Typical().groupId, 0}, nullptr, nullptr, 0, nullptr);
    held = HeapBytes() - before;
    buffer = viewer->Buffer().sizeInBytes();
  }
  state.counters["heap_MB"] = held / 1e6;
  state.counters["buffer_MB"] = buffer / 1e6;
}

}  // namespace

BENCHMARK(ShowFirstScreen)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(ScrollLongArticle)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(OpenViewerMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// The viewer is a widget: the application object comes first, offscreen unless told otherwise.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
