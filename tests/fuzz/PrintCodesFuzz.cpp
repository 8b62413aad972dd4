// Feeds arbitrary bytes as a print header or footer template (read from the settings file) through
// both stages of code expansion, with summary values taken from the same bytes.
#include "foundation/ToolsDates.h"
#include "render/PrintCodes.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TGaiYaoSections values;
  for (size_t row = 0; row < values.size(); ++row) {
    TParagraphSection value;
    value.Text = text.substr(std::min(row, text.size()), 8);
    values[row].push_back(value);
  }
  static const TDateType date;
  static const TTimeType time;
  const std::string item = ExpandItemCodes(text, &values);
  const std::string page = ExpandPageCodes(item, static_cast<int>(size), date, time);
  if (page.size() > item.size() * 40 + 64) __builtin_trap();
  return 0;
}
