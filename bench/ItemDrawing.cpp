// Laying out and drawing a typical article as the viewer does, 1280 pixels wide: about 3,000
// characters of text with the summary block, one picture and one ruled table (the lead article of
// a one-issue sample archive). Reported: the median of a whole layout pass, and of drawing the
// first screen (1280 x 1024: the summary, the first paragraphs and the picture) into the back
// buffer, in milliseconds.
#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "foundation/StructureSettings.h"
#include "render/Canvas.h"
#include "render/ItemContent.h"
#include "render/SectionItems.h"
#include "render/SummaryBlock.h"
#include "support/GroupFixtures.h"
#include "bench/OneIssueArchive.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {

constexpr int kWindowWidth = 1280, kWindowHeight = 1024, kMargin = 15;
constexpr int kWidth = kWindowWidth - 2 * kMargin, kViewHeight = kWindowHeight - 2 * kMargin;

struct TArticle {
  fixtures::TScratchFolder folder, work;
  TShownItem item;
  bool ready = false;

  TArticle() {
    ready = oneissue::WriteArchive(folder.Path(), 6000) && oneissue::InstallArchive(folder.Path(), work.Path()) &&
            LoadShownItem(asArticle, 0, nullptr, item);
  }

  // One layout pass; gives the height laid out.
  int LayOut() {
    TDrawContext context(1);
    QPoint total(0, kMargin);
    TIntegerList hitLines;
    MeasureSummary(context, kWidth, item.Summary, asArticle, &hitLines, &total);
    MeasureContentSections(context, kWidth, kViewHeight, item.Content, nullptr, &hitLines, &total);
    return total.y();
  }
};

TArticle& Article() {
  static TArticle article;
  return article;
}

void ItemLayout(benchmark::State& state) {
  TArticle& article = Article();
  if (!article.ready) {
    state.SkipWithError("no sample article");
    return;
  }
  int height = 0;
  for (auto _ : state) height = article.LayOut();
  state.counters["height_px"] = height;
  int characters = 0;
  for (const TSectionList& list : article.item.Content)
    for (const TSectionItem& section : list)
      if (const auto* paragraph = section.Record<TParagraphSection>())
        characters += static_cast<int>(paragraph->Text.size() / 2);
  state.counters["characters"] = characters;
}

void ScreenBand(benchmark::State& state) {
  TArticle& article = Article();
  if (!article.ready) {
    state.SkipWithError("no sample article");
    return;
  }
  article.LayOut();
  QImage buffer = NewCanvasImage(kWindowWidth, kWindowHeight);
  size_t zones = 0;
  for (auto _ : state) {
    buffer.fill(Qt::white);
    TDrawContext context(1);
    TImageCanvas canvas(buffer);
    TFocusList focus;
    QPoint point(kMargin, kMargin);
    DrawSummary(context, canvas, kWidth, asArticle, TBrushStyle::Clear, article.item.Summary, point);
    DrawContentSections(context, canvas, kWidth, kWindowHeight, TBrushStyle::Clear, article.item.Content, nullptr,
                        &focus, point);
    zones = focus.size();
  }
  state.counters["zones"] = static_cast<double>(zones);
}

}  // namespace

BENCHMARK(ItemLayout)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(ScreenBand)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

// Writing the sample archive and drawing need the application's fonts.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
