// The reading window on the sample archive (12 issues of 4 pages, a page PDF for every page) over
// the whole screen, measured on a real display: a page opened in the PDF view until the browser's
// PDF viewer has drawn the page on the screen, and an article opened from the list until its first
// screen is on the screen.
//
// The browser draws in processes of its own, so the PDF figure watches the screen itself: before
// each opening the browser shows a red page; the clock stops at the first look at the screen that
// finds the viewer's dark tool bar and the white of the page where the red was. Looks are a few
// milliseconds apart, which bounds the figure's resolution.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_PageFirstPaint
//
// (QTWEBENGINE_DISABLE_SANDBOX=1 as root; QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu without a GPU.)
#include "app/UnitMain.h"
#include "app/ListPage.h"
#include "app/ReaderPages.h"
#include "app/ItemList.h"

#include "bench/OneIssueArchive.h"
#include "foundation/StructureSettings.h"
#include "render/forms/Viewor.h"
#include "support/GroupFixtures.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QWebEngineView>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

constexpr qint64 kGiveUpMs = 30000;

// The window over the whole screen on the sample archive.
struct TSampleWindow {
  fixtures::TScratchFolder archive, work;
  std::unique_ptr<TfrmMain> window;
  int32_t group = 0;
  int32_t pages = 0;
  bool ready = false;

  TSampleWindow() {
    samples::TArchiveCounts counts;
    std::string error;
    if (!samples::WriteSampleArchive(archive.Path(), samples::SmallArchive(), samples::LoadFortunePassages(), counts,
                                     error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return;
    }
    if (!oneissue::InstallArchive(archive.Path(), work.Path())) return;
    group = InstalledGroups.Items.front().Header.GroupId;
    pages = counts.Pages;
    window = std::make_unique<TfrmMain>();
    window->Tag = -1;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) window->setGeometry(screen->availableGeometry());
    window->show();
    ready = window->List->ListRows.Count > 1 && pages > 1;
  }
};

std::unique_ptr<TSampleWindow> sample;

TSampleWindow& Sample() {
  if (!sample) sample = std::make_unique<TSampleWindow>();
  return *sample;
}

// The colour of one screen pixel at a point of a widget.
QRgb ScreenPixel(const QWidget* widget, QPoint at) {
  const QPoint global = widget->mapToGlobal(at);
  return QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixel(0, 0);
}

bool Near(QRgb colour, int red, int green, int blue) {
  return std::abs(qRed(colour) - red) < 24 && std::abs(qGreen(colour) - green) < 24 && std::abs(qBlue(colour) - blue) < 24;
}

bool Dark(QRgb colour) { return qRed(colour) < 0x60 && qGreen(colour) < 0x60 && qBlue(colour) < 0x60; }

// Runs the event loop, a few milliseconds at a time, until done holds; false after kGiveUpMs.
template <typename Done>
bool RunUntil(Done&& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    QApplication::processEvents(QEventLoop::AllEvents, 2);
    if (waited.elapsed() > kGiveUpMs) return false;
  }
  return true;
}

// Where the PDF viewer draws its tool bar and the middle of the page, in the browser.
QPoint ToolBarPoint(const QWidget* browser) { return {browser->width() / 4, 8}; }
QPoint PagePoint(const QWidget* browser) { return {browser->width() * 3 / 5, browser->height() / 2}; }

void OpenPagePdf(benchmark::State& state) {
  TSampleWindow& sample = Sample();
  if (!sample.ready) {
    state.SkipWithError("no sample window");
    return;
  }
  TfrmMain& window = *sample.window;
  SystemParam.PdfPageImages = 1;
  // The browser is made by the first page shown.
  window.Reader->OpenKindItem(asFormat, sample.group, 0, 0);
  auto* browser = window.webFormat->findChild<QWebEngineView*>();
  if (!browser) {
    state.SkipWithError("no page browser");
    return;
  }
  // When the browser reports the document complete, beside the first paint.
  std::chrono::steady_clock::time_point loaded;
  QObject::connect(browser, &QWebEngineView::loadFinished, browser, [&loaded] { loaded = std::chrono::steady_clock::now(); });
  double loadedTotal = 0;
  int32_t page = 1;
  for (auto _ : state) {
    browser->setHtml(QStringLiteral("<html><body style='background:#ff0000'></body></html>"));
    if (!RunUntil([&] { return Near(ScreenPixel(browser, PagePoint(browser)), 255, 0, 0); })) {
      state.SkipWithError("the browser never showed the red page");
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    window.Reader->OpenKindItem(asFormat, sample.group, page, 0);
    const bool drawn = RunUntil([&] {
      return Near(ScreenPixel(browser, PagePoint(browser)), 255, 255, 255) &&
             Dark(ScreenPixel(browser, ToolBarPoint(browser)));
    });
    const auto end = std::chrono::steady_clock::now();
    if (!drawn) {
      state.SkipWithError("the page PDF never appeared");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    loadedTotal += std::chrono::duration<double, std::milli>(loaded - start).count();
    page = (page + 1) % sample.pages;
  }
  state.counters["document_complete_ms"] = loadedTotal / std::max<int64_t>(1, state.iterations());
}

void OpenArticleFromList(benchmark::State& state) {
  TSampleWindow& sample = Sample();
  if (!sample.ready) {
    state.SkipWithError("no sample window");
    return;
  }
  TfrmMain& window = *sample.window;
  int row = 0;
  for (auto _ : state) {
    window.pcViewer->setCurrentWidget(window.tsListView);
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    window.ListPage->OpenListRow(row);
    // The window's pending paints, the article page's among them, drawn and flushed to the screen.
    window.repaint();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    row = (row + 7) % window.List->ListRows.Count;
  }
}

}  // namespace

BENCHMARK(OpenPagePdf)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(OpenArticleFromList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The browser draws only on a real display; the application object comes first.
int main(int argc, char** argv) {
  if (qEnvironmentVariable("QT_QPA_PLATFORM") == QStringLiteral("offscreen")) qunsetenv("QT_QPA_PLATFORM");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  sample.reset();
  return 0;
}
