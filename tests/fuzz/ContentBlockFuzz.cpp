// Feeds arbitrary bytes to the content-block reader (both forms), to the string, integer-list and
// number fields of the buffer stream and to the bit reader, and checks that every payload written
// as a content block reads back unchanged.
#include "foundation/Compress.h"
#include "foundation/MyStreams.h"

#include <cstddef>
#include <cstdint>

namespace {

// Copies the input, so each check reads its own stream and none disturbs the next.
TBufferStream Over(const uint8_t* data, size_t size) {
  return TBufferStream(1, std::make_shared<std::vector<uint8_t>>(data, data + size));
}

void PrefixedBlocks(const uint8_t* data, size_t size) {
  TBufferStream s = Over(data, size);
  // The cap of 64 ends the loop even if a block were to consume no bytes.
  for (int i = 0; i < 64; ++i) {
    TBufferStream block;
    try {
      if (!ReadContentBlock(s, nullptr, block)) return;
    } catch (const EZLibError&) {
      return;
    }
    // A block read successfully comes back rewound, with the source not past its end.
    if (block.Position() != 0 || s.Position() > int64_t(size)) __builtin_trap();
  }
}

void IndexedBlock(const uint8_t* data, size_t size) {
  TBufferStream s = Over(data, size);
  TBlockEntry entry;
  if (!s.ReadI32(entry.Offset) || !s.ReadI32(entry.Size)) return;
  TBufferStream block;
  try {
    // A negative size fixes the block's length: -5 must give 5 bytes. Widening before negating
    // keeps the lowest int32 from overflowing.
    if (ReadContentBlock(s, &entry, block) && entry.Size < 0 && block.Size() != -int64_t(entry.Size))
      __builtin_trap();
  } catch (const EZLibError&) {
  }
}

void Fields(const uint8_t* data, size_t size) {
  TBufferStream s = Over(data, size);
  uint8_t selector;
  while (s.ReadU8(selector)) {
    const int64_t before = s.Remaining();
    if (selector & 1) {
      std::string text;
      if (!s.ReadString(text, selector >> 4)) return;
      // With selector 0x51 and 2 bytes left, a text of 5 passes and one of 6 traps.
      if (int64_t(text.size()) > before && int(text.size()) > (selector >> 4)) __builtin_trap();
    } else {
      TIntegerList list;
      if (!s.ReadIntegerList(list)) return;
      // Each entry takes four bytes, so 10 remaining bytes allow two entries at most.
      if (int64_t(list.size()) * 4 > before) __builtin_trap();
    }
  }
}

void Bits(const uint8_t* data, size_t size) {
  TBitFileStream bits(std::vector<uint8_t>(data, data + size));
  // Widths cycle from -1 to 16 and add up to more bits than the input holds, so reads also run
  // past the end.
  for (size_t i = 0; i < size * 2 + 4; ++i) bits.ReadBits(int(i % 18) - 1);
}

void RoundTrip(const uint8_t* data, size_t size) {
  TBufferStream payload = Over(data, size);
  TBufferStream file;
  // No EZLibError is caught here, so one thrown on the harness's own block also counts as a
  // failure.
  if (!WriteContentBlock(file, nullptr, payload)) __builtin_trap();
  file.Seek(0, soBeginning);
  TBufferStream back;
  if (!ReadContentBlock(file, nullptr, back)) __builtin_trap();
  if (back.Size() != int64_t(size)) __builtin_trap();
  if (size > 0 && std::vector<uint8_t>(data, data + size) != *back.Data) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PrefixedBlocks(data, size);
  IndexedBlock(data, size);
  Fields(data, size);
  Bits(data, size);
  RoundTrip(data, size);
  return 0;
}
