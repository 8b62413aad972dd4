// Feeds arbitrary bytes as the Format attribute of a formatted-text template: the real-number
// formatter of coordinates and areas and the packed-number text of keys and page numbers must
// take any format, reading no more than their one value and writing a bounded text.
#include "webout/FormatText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12) return 0;
  double value = 0;
  int32_t number = 0;
  std::memcpy(&value, data, sizeof value);
  std::memcpy(&number, data + 8, sizeof number);
  const std::string format(reinterpret_cast<const char*>(data) + 12, size - 12);
  // A real-number directive writes at most a few hundred bytes; a text far longer than the format
  // means a width or precision was taken from the format unchecked. Whole-number directives are
  // the shared formatter's, whose widths are capped in its own way.
  if (FormatReal(format, value).size() > format.size() + 400) __builtin_trap();
  PackedNumberText(number, format);
  return 0;
}
