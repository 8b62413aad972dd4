#pragma once
// The pieces that every data set of the parameter file is written and read with. Internal to the
// parameter-file units.

#include <cstdint>

#include "foundation/MyStreams.h"
#include "foundation/StructureTrees.h"

namespace param_files {

// Writes the payload as one prefixed content block and empties it; false when a write failed or
// the payload could not be compressed.
bool WriteBlock(TStream& stream, TBufferStream& payload);
// Reads the next prefixed block into payload; false when it is missing, cut short or damaged
// (a damaged zlib stream included).
bool ReadBlock(TStream& stream, TBufferStream& payload);

// A count of elements that take at least minBytes each: false when it is negative or when that
// many elements cannot fit in the bytes that remain.
bool ReadCount(TStream& stream, int32_t& count, int64_t minBytes);
// The same for a count stored in two bytes.
bool ReadCount16(TStream& stream, int32_t& count, int64_t minBytes);

// A usage record: UseCount, FirstUsed, LastUsed (12 bytes).
bool WriteUsage(TStream& stream, const TUsageRecord& usage);
bool ReadUsage(TStream& stream, TUsageRecord& usage);

inline constexpr int64_t UsageSize = 12;
inline constexpr int64_t StringMinSize = 4;  // the length of an empty string
inline constexpr int64_t ListMinSize = 4;    // the count of an empty list

}  // namespace param_files
