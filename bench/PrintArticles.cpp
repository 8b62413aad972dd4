// Printing sample articles as the batch print prints checked rows: the first 20 articles (about
// 3,000 characters each, with pictures and tables) of a one-issue sample archive in one job to an A4 PDF at 300 pixels per inch, with the default header
// and footer. Reported: pages per second (the goal is at least 100). And the preview's unit of
// work: a chunk of five pages of one long article rendered into the preview's bitmap (a page 400
// pixels high), as the median in milliseconds.
#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "render/ItemContent.h"
#include "render/PrintEngine.h"
#include "support/GroupFixtures.h"
#include "bench/OneIssueArchive.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {

constexpr int kArticles = 20, kDpi = 300;

struct TArticles {
  fixtures::TScratchFolder folder, work, output;
  std::vector<std::unique_ptr<TShownItem>> items;
  bool ready = false;

  TArticles() {
    if (!oneissue::WriteArchive(folder.Path(), 6000) || !oneissue::InstallArchive(folder.Path(), work.Path()))
      return;
    for (int32_t number = 0; number < kArticles; ++number) {
      auto item = std::make_unique<TShownItem>();
      if (!LoadShownItem(asArticle, number, nullptr, *item)) return;
      items.push_back(std::move(item));
    }
    ready = true;
  }
};

TArticles& Articles() {
  static TArticles articles;
  return articles;
}

void PrintToPdf(benchmark::State& state) {
  TArticles& articles = Articles();
  if (!articles.ready) {
    state.SkipWithError("no sample articles");
    return;
  }
  int64_t pages = 0;
  for (auto _ : state) {
    TPdfPrintTarget pdf(articles.output.Path() + "print.pdf", 210, 297, kDpi);
    const QSize page = pdf.PageSize();
    const TPrintArea area{page.width() / 10, page.height() / 20, page.width() * 9 / 10, page.height() * 19 / 20};
    TPrintJob job(pdf, area, -static_cast<float>(kDpi) / 96);
    QPoint origin;
    bool ok = job.Begin("bench", origin);
    for (size_t i = 0; i < articles.items.size(); ++i) {
      TShownItem& item = *articles.items[i];
      ok = job.PrintItem(origin, item.Summary, &item.Content, asArticle, i > 0) && ok;
    }
    ok = job.End() && ok;
    if (!ok) {
      state.SkipWithError("the print failed");
      return;
    }
    pages += job.Pages();
  }
  state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
  state.counters["pages_per_job"] = static_cast<double>(pages) / static_cast<double>(state.iterations());
}

void PreviewChunk(benchmark::State& state) {
  TArticles& articles = Articles();
  if (!articles.ready) {
    state.SkipWithError("no sample articles");
    return;
  }
  // The longest of the articles, so that the chunk has five pages to draw.
  TShownItem* longest = articles.items.front().get();
  size_t most = 0;
  for (auto& item : articles.items) {
    size_t bytes = 0;
    for (const TSectionList& list : item->Content)
      for (const TSectionItem& section : list)
        if (const auto* paragraph = section.Record<TParagraphSection>()) bytes += paragraph->Text.size();
    if (bytes > most) most = bytes, longest = item.get();
  }
  // A4 at 600 pixels per inch with 10% margins, previewed 400 pixels high.
  constexpr int printerWidth = 4961, printerHeight = 7016;
  const double ratio = 400.0 / printerHeight;
  const int pageWidth = static_cast<int>(400.0 * printerWidth / printerHeight), pageHeight = 400;
  const TPrintArea area{static_cast<int>(printerWidth * 0.1 * ratio), static_cast<int>(printerHeight * 0.05 * ratio),
                        static_cast<int>(printerWidth * 0.9 * ratio), static_cast<int>(printerHeight * 0.95 * ratio)};
  const float factor = pageWidth * (600.0f / 96) / printerWidth;
  QImage bitmap(pageWidth, 5 * pageHeight, QImage::Format_RGB32);
  int total = 0;
  for (auto _ : state) {
    bitmap.fill(Qt::white);
    total = RenderPreviewPages(area, pageWidth, pageHeight, 0, factor, &longest->Summary, &longest->Content,
                               asArticle, bitmap);
  }
  state.counters["item_pages"] = total;
}

}  // namespace

BENCHMARK(PrintToPdf)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(PreviewChunk)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

// Writing the sample archive and drawing need the application's fonts.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
