#include "production/LzwExpander.h"

#include "foundation/MyStreams.h"

namespace {

constexpr int kTableSize = 35023;
constexpr int kFirstFree = 259;
constexpr int kStartWidth = 9;
constexpr int kMaxWidth = 16;
constexpr uint16_t kEnd = 256, kWiden = 257, kReset = 258;

// A string of the table: an earlier string (or a literal) followed by one byte. Entries from the
// next code on are never read, so a reset needs no clearing.
struct TLzwEntry {
  int32_t Prefix = 0;
  uint8_t Byte = 0;
};

// Codes from the input; running out of input counts as the end of data (the bit stream itself
// reads zeros there, which would only add literal garbage).
class TCodeReader {
public:
  explicit TCodeReader(std::span<const uint8_t> input)
      : Bits(std::vector<uint8_t>(input.begin(), input.end())), Available(uint64_t(input.size()) * 8) {}
  bool Next(int width, uint16_t& code) {
    if (Consumed + uint64_t(width) > Available) return false;
    Consumed += uint64_t(width);
    code = Bits.ReadBits(width);
    return true;
  }

private:
  TBitFileStream Bits;
  uint64_t Available;
  uint64_t Consumed = 0;
};

}  // namespace

void ExpandLzw(std::span<const uint8_t> input, std::vector<uint8_t>& output, size_t maxOutput) {
  output.clear();
  TCodeReader reader(input);
  std::vector<TLzwEntry> table(kTableSize);
  std::vector<uint8_t> stack;  // the string being expanded, last byte first
  stack.reserve(kTableSize);

  // Every prefix is a literal or an earlier defined code, so the walk ends below 256.
  const auto pushString = [&](int code) {
    for (; code >= 256; code = table[size_t(code)].Prefix) stack.push_back(table[size_t(code)].Byte);
    stack.push_back(uint8_t(code));
  };
  const auto append = [&](uint8_t byte) {
    if (output.size() >= maxOutput) return false;
    output.push_back(byte);
    return true;
  };

  for (;;) {  // one pass per table reset
    int width = kStartWidth;
    int next = kFirstFree;

    uint16_t code = 0;
    if (!reader.Next(width, code) || code == kEnd) return;
    // The first code after a reset is a literal; a string code cannot be defined yet.
    if (code >= kFirstFree) return;
    int previous = code & 0xFF;
    uint8_t previousFirst = uint8_t(previous);
    if (!append(previousFirst)) return;

    for (;;) {
      if (!reader.Next(width, code) || code == kEnd) return;
      if (code == kReset) break;
      if (code == kWiden) {
        if (width == kMaxWidth) return;
        ++width;
        continue;
      }
      if (code > next) return;
      stack.clear();
      if (code == next) {
        // A string followed by its own first byte: the previous string + its first byte.
        stack.push_back(previousFirst);
        pushString(previous);
      } else {
        pushString(code);
      }
      const uint8_t first = stack.back();
      for (auto byte = stack.rbegin(); byte != stack.rend(); ++byte)
        if (!append(*byte)) return;
      if (next >= kTableSize) return;
      table[next].Prefix = previous;
      table[next].Byte = first;
      ++next;
      previous = code;
      previousFirst = first;
    }
  }
}

void InvertBytes(std::span<const uint8_t> input, std::vector<uint8_t>& output) {
  output.resize(input.size());
  for (size_t i = 0; i < input.size(); ++i) output[i] = uint8_t(~input[i]);
}
