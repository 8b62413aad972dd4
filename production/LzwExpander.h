#pragma once
// The two decoders of the old editions' storage: variable-width LZW, in which their pictures,
// tables and some article texts are kept, and bitwise inversion, in which the oldest editions keep
// their texts.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The largest expansion accepted: a picture of the old discs is a few megabytes, and a hostile
// stream of 16-bit codes could otherwise ask for gigabytes.
inline constexpr size_t kMaxLzwOutput = size_t{64} << 20;

// LZW stream, codes most significant bit first, starting 9 bits wide:
//
//   code      meaning
//   0-255     the byte itself
//   256       end of data
//   257       the codes grow one bit wider (never beyond 16)
//   258       the table is reset: width 9, next code 259; the next code is a literal
//   259-35022 a string of the table: an earlier string followed by one byte
//
// The output is emptied, then filled. A malformed stream (a code beyond the defined ones, a table
// that would outgrow its 35,023 entries, a width beyond 16 bits, the input running out, the output
// reaching maxOutput) ends the expansion; what was produced up to there stays.
void ExpandLzw(std::span<const uint8_t> input, std::vector<uint8_t>& output,
               size_t maxOutput = kMaxLzwOutput);

// output[i] = not input[i]; applying it twice gives the input back.
void InvertBytes(std::span<const uint8_t> input, std::vector<uint8_t>& output);
