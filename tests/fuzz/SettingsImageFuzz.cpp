// Reads arbitrary bytes as the stored images of the settings, the chart and the series settings,
// and checks that an image read and written once comes back unchanged from a second round.
#include "foundation/StructureSettings.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The input repeated to the image's size (an empty input gives zeros).
std::vector<uint8_t> Image(const uint8_t* data, size_t size, size_t imageSize) {
  std::vector<uint8_t> image(imageSize, 0);
  for (size_t i = 0; size > 0 && i < imageSize; ++i) image[i] = data[i % size];
  return image;
}

template <typename Record, typename Read, typename Write>
void RoundTrip(const std::vector<uint8_t>& image, Read read, Write write) {
  Record first;
  if (!read(image, first)) __builtin_trap();
  const std::vector<uint8_t> once = write(first);
  if (once.size() != image.size()) __builtin_trap();
  Record second;
  if (!read(once, second) || write(second) != once) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RoundTrip<TSystemParam>(Image(data, size, SystemParamPlainSize), ReadSystemParamPlainBytes,
                          SystemParamPlainBytes);
  RoundTrip<TChartProperties>(Image(data, size, ChartRecordSize), ReadChartRecordBytes, ChartRecordBytes);
  RoundTrip<TSeriesProperties>(Image(data, size, SeriesRecordSize), ReadSeriesRecordBytes, SeriesRecordBytes);

  TSystemParam param;
  ReadSystemParamPlainBytes(Image(data, size, SystemParamPlainSize), param);
  for (const auto& font : param.ItemNameFonts) {
    const int32_t color = InkColor(font.InkIndex, font.InkPercent);
    if (color < 0 || color > 0xFFFFFF) __builtin_trap();
  }
  return 0;
}
