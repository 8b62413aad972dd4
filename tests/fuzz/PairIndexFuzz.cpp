// Feeds arbitrary bytes to the pair index: as a dictionary file that an index is built from (the
// index must then open checked and read to its end), or as changes to a well-formed index (which
// must open checked or be refused, and read within its bytes unchecked). Input: u8 mode, then by
// mode: even: the dictionary file; odd: changes, each u16 offset and u8 value, the offset taken
// modulo the index's size, the value stored there; an odd count of leftover bytes cuts the index
// to the size that its last byte names, in 256ths.
#include "FuzzGroupFolder.h"

#include "dataaccess/PairIndex.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace pairindex;

// Every list of every pair of the codes, read from its start and from a checkpoint.
void ReadAll(const TPairIndex& index) {
  static const uint16_t codes[] = {'A', 'a', 'b', 'x', 0xD6D0, 0xCEC4, 0x0101};
  uint32_t record = 0;
  std::vector<uint32_t> positions;
  for (const uint16_t code : codes) {
    const TCheckpoints block = index.BlockCheckpoints(code);
    for (size_t i = 0; i < block.Size(); ++i) block.At(i);
    for (const uint16_t second : codes) {
      const std::optional<TPairList> list = index.Pair(code, second);
      if (!list) continue;
      TPairListReader whole(*list);
      while (whole.Next(record, positions)) {}
      TPairListReader skipping(*list);
      skipping.SkipTowards(40);
      while (skipping.Next(record, positions)) skipping.SkipTowards(record + 33);
    }
  }
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The index of a dictionary written in the folder, its every code common.
std::vector<uint8_t> IndexOf(const TFuzzGroupFolder& folder) {
  const std::string dictionary = folder.Path() + "ARTI000.DIC", index = folder.Path() + "index.pairs";
  const std::optional<TKey> key = DictionaryKey(dictionary);
  const std::atomic<bool> stop{false};
  if (!key || !BuildPairIndex(dictionary, index, *key, 1, stop)) return {};
  return ReadFile(index);
}

// A small dictionary of well-formed postings: "ab" in records 0 to 99, "ba" in every third.
std::vector<uint8_t> SampleDictionary() {
  std::vector<uint8_t> file(16, 0);
  file[12] = 0x78;
  const auto u16 = [&](uint16_t v) { file.push_back(uint8_t(v)), file.push_back(uint8_t(v >> 8)); };
  const auto u32 = [&](uint32_t v) { u16(uint16_t(v)), u16(uint16_t(v >> 16)); };
  std::vector<uint8_t> blocks[2];
  for (int code = 0; code < 2; ++code)
    for (uint32_t record = 0; record < 100; ++record) {
      std::vector<uint16_t> positions = {uint16_t(code)};
      if (record % 3 == 0) positions.push_back(uint16_t(3 - code));
      std::vector<uint8_t>& b = blocks[code];
      for (int i = 0; i < 4; ++i) b.push_back(uint8_t(record >> (8 * i)));
      b.insert(b.end(), {1, 0, 5, 0, uint8_t(positions.size()), 0});
      for (uint16_t p : positions) b.insert(b.end(), {uint8_t(p), uint8_t(p >> 8)});
    }
  u16(2);
  const uint32_t first = 18 + 20;
  u16('a'), u32(first), u32(uint32_t(blocks[0].size()));
  u16('b'), u32(first + uint32_t(blocks[0].size())), u32(uint32_t(blocks[1].size()));
  for (const auto& b : blocks) file.insert(file.end(), b.begin(), b.end());
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const TFuzzGroupFolder folder;
  static const std::vector<uint8_t> sample = [] {
    const std::vector<uint8_t> dictionary = SampleDictionary();
    folder.Write("ARTI000.DIC", dictionary.data(), dictionary.size());
    return IndexOf(folder);
  }();
  if (size < 1 || sample.empty()) return 0;

  TPairIndex index;
  if (data[0] % 2 == 0) {
    folder.Write("ARTI000.DIC", data + 1, size - 1);
    const std::vector<uint8_t> built = IndexOf(folder);
    if (built.empty()) return 0;
    // What this program builds it can read back.
    if (!index.Open(built, true)) __builtin_trap();
    ReadAll(index);
    return 0;
  }
  std::vector<uint8_t> bytes = sample;
  size_t at = 1;
  for (; at + 3 <= size; at += 3)
    bytes[(size_t(data[at]) | size_t(data[at + 1]) << 8) % bytes.size()] = data[at + 2];
  if (at < size) bytes.resize(bytes.size() * data[size - 1] / 256);
  if (index.Open(bytes, true)) ReadAll(index);
  if (index.Open(bytes, false)) ReadAll(index);
  return 0;
}
