// Feeds arbitrary bytes to the LZW expander of the old editions; the expansion must end inside
// its table and output bounds.
#include "production/LzwExpander.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> output;
  ExpandLzw({data, size}, output, size_t{4} << 20);
  if (output.size() > (size_t{4} << 20)) std::abort();
  return 0;
}
