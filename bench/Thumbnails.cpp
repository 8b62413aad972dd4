// Thumbnails for the item list: a group of 1,000 pictures (600 x 400 JPEG) that stores no
// thumbnails, so that each is made from its picture (ThumbnailMode 2). Measured: making all 1,000
// into an empty cache, and asking for all 1,000 again once they are cached; reported per
// thumbnail, with the memory the cache then holds.
#include "dataaccess/Data2005.h"
#include "dataaccess/ThumbnailCache.h"
#include "foundation/StructureSettings.h"

#include "support/MediaGroupFixture.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPictures = 1000;

const fixtures::TScratchFolder& PictureGroup() {
  static std::unique_ptr<fixtures::TScratchFolder> folder;
  if (!folder) {
    folder = std::make_unique<fixtures::TScratchFolder>();
    fixtures::TGroup2005Builder group = fixtures::MediaGroup2005(0x7E5701D5);
    const std::string picture = fixtures::SampleJpeg(600, 400);
    for (int n = 0; n < kPictures; ++n) fixtures::AddPicture(group, {picture, "", fixtures::kJpegCode});
    group.WriteTo(*folder);
  }
  return *folder;
}

void Report(benchmark::State& state) {
  state.counters["per_thumbnail"] = benchmark::Counter(
      kPictures, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["cached"] = double(MadeThumbnails().Count());
  state.counters["cache_MiB"] = double(MadeThumbnails().Bytes()) / (1 << 20);
}

void MakeThumbnails(TDataServer& reader, benchmark::State& state) {
  QImage thumbnail;
  for (int32_t n = 0; n < kPictures; ++n)
    if (!reader.MakeThumbnail(asPicture, n, thumbnail)) state.SkipWithError("no thumbnail made");
}

void MakeThousandThumbnails(benchmark::State& state) {
  TData2005 reader;
  reader.Open(PictureGroup().Path());
  SystemParam.ThumbnailMode = 2;
  for (auto _ : state) {
    state.PauseTiming();
    MadeThumbnails().Clear();
    state.ResumeTiming();
    MakeThumbnails(reader, state);
  }
  Report(state);
}

void CachedThousandThumbnails(benchmark::State& state) {
  TData2005 reader;
  reader.Open(PictureGroup().Path());
  SystemParam.ThumbnailMode = 2;
  MadeThumbnails().Clear();
  MakeThumbnails(reader, state);
  for (auto _ : state) MakeThumbnails(reader, state);
  Report(state);
}

}  // namespace

BENCHMARK(MakeThousandThumbnails)->Unit(benchmark::kMillisecond);
BENCHMARK(CachedThousandThumbnails)->Unit(benchmark::kMillisecond);

// Picture decoding loads the image plugins through the application object.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
