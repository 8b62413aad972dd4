// Feeds arbitrary bytes to the 2004 reader as a group's LIST.CNT and asks for every table the list
// file holds. The first byte chooses the form: even, the rest is the whole file; odd, the rest is
// the settings block, which the harness stores scrambled behind a valid 2004 header so that the
// fuzzer reaches the skipped sections, the directory and its sections without having to forge the
// block codec.
#include "FuzzGroupFolder.h"
#include "tests/support/ReadEverything.h"

#include "dataaccess/Data2004.h"
#include "foundation/Compress.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TFuzzGroupFolder folder;
  if (size < 1) return 0;
  const bool settingsOnly = data[0] & 1;
  ++data;
  --size;
  folder.Clear();
  if (!settingsOnly) {
    folder.Write("LIST.CNT", data, size);
  } else {
    std::vector<uint8_t> file = {0xD4, 0x07, 3, 0, 0x35, 0x0F, 0x03, 0x00,
                                 1, 0, 0, 0, 0x01, 0x00, 0x04, 0x20};
    const int32_t length = -static_cast<int32_t>(size);
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(uint32_t(length) >> (8 * i)));
    const std::vector<uint8_t> scrambled = XorScramble(std::span<const uint8_t>(data, size));
    file.insert(file.end(), scrambled.begin(), scrambled.end());
    folder.Write("LIST.CNT", file.data(), file.size());
  }
  TData2004 reader;
  reader.Open(folder.Path());
  ReadEverything(reader);
  return 0;
}
