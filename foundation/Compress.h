#pragma once
// The 16-byte header at the start of every file the system reads or writes for itself, and the
// content-block codec that carries every payload in those files.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

class QDateTime;
class QImage;
class TStream;
class TBufferStream;

// Data-file header, 16 bytes at file offset 0, little-endian:
//
//   offset  size  field
//   0       2     u16 FormatYear     format generation: 2003, 2004 or 2005
//   2       2     u16 MinorVersion   minor version of that generation (2005: 0 to 13)
//   4       4     u32 UnitCode       the edition's unit code (200501 built in)
//   8       4     u32 ProductCode    the edition's product code (1 built in)
//   12      4     i32 GroupId        the data group's creation stamp (PackedNow); -1 in parameter
//                                    and cache files
struct TDataFileHeader {
  static constexpr int kSize = 16;
  uint16_t FormatYear = 0;
  uint16_t MinorVersion = 0;
  uint32_t UnitCode = 0;
  uint32_t ProductCode = 0;
  int32_t GroupId = 0;
  bool operator==(const TDataFileHeader&) const = default;
};

// The header of this program as built in.
inline constexpr TDataFileHeader kBuiltInFileHeader{2005, 13, 200501, 1, -1};

// The header of this program: the start-up configuration replaces UnitCode and ProductCode with
// the edition's codes before any file is read or written. Parameter and cache files are written
// with it as it then stands; a new data group starts from it.
extern TDataFileHeader ProgramFileHeader;

// Field by field; false when the stream holds fewer than 16 bytes or a write fails.
bool ReadFileHeader(TStream& stream, TDataFileHeader& header);
bool WriteFileHeader(TStream& stream, const TDataFileHeader& header);

// True unless the header is newer than the program's: FormatYear < 2005, or 2005 with
// MinorVersion <= 13.
bool HeaderAcceptable(const TDataFileHeader& header);
// Same unit code and both acceptable; with strict also the same year, minor version, product code
// and group id.
bool SameFileHeader(const TDataFileHeader& a, const TDataFileHeader& b, bool strict);

// Creation stamp of a local date and time: ((year*512 + month*32 + day) - 2000*512) << 17, plus
// hour << 12, minute << 6 and second, in 32-bit arithmetic that wraps.
int32_t PackedStamp(const QDateTime& local);
// The creation stamp of the current local date and time.
int32_t PackedNow();

// How a whole byte array is transformed on its way to or from a file. Any other value leaves the
// bytes unchanged.
enum TByteTransform : uint8_t { btNone = 0, btCompress = 1, btDecompress = 2, btScramble = 3 };

// zlib errors. The messages are GBK: "压缩数据错误！" and "解压缩数据错误".
class EZLibError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
class ECompressionError : public EZLibError {
public:
  ECompressionError();
};
class EDecompressionError : public EZLibError {
public:
  EDecompressionError();
};

// A decompressed payload may not grow beyond this: a damaged or hostile block fails with
// EDecompressionError instead of exhausting memory. The largest legitimate payload (the start-up
// catalogue cache) is tens of megabytes.
inline constexpr size_t kMaxDecompressedSize = size_t{256} << 20;

// The zlib level of every stream the program writes, unless a writer that the user waits for
// trades size for speed.
inline constexpr int kBestCompression = 9;

// A zlib stream (RFC 1950) of the bytes at the level (0 to 9). Throws ECompressionError on any zlib
// error.
std::vector<uint8_t> CompressBytes(std::span<const uint8_t> bytes, int level = kBestCompression);
// The inverse. Throws EDecompressionError on any zlib error, on a stream cut short and on output
// beyond maxSize bytes.
std::vector<uint8_t> DecompressBytes(std::span<const uint8_t> bytes,
                                     size_t maxSize = kMaxDecompressedSize);

// The scrambler of content blocks that compression does not shrink. Every byte is combined by
// exclusive or with one key byte, ScrambleKey(length): the length's low byte, or 0xFF when that is
// 0. Applying it twice restores the input.
//
// FROZEN: every file this program writes (data groups, parameter files, personal-library files, the
// catalogue cache) depends on this rule. Never change it.
uint8_t ScrambleKey(size_t length);
std::vector<uint8_t> XorScramble(std::span<const uint8_t> bytes);

// Applies one TByteTransform (may throw the zlib errors).
std::vector<uint8_t> TransformBytes(std::span<const uint8_t> bytes, TByteTransform transform);

// Where an indexed content block lies: absolute file offset of its first byte and its signed size.
struct TBlockEntry {
  int32_t Offset = 0;
  int32_t Size = 0;
  bool operator==(const TBlockEntry&) const = default;
};

// Content block: a signed size n and |n| bytes. n > 0: a zlib stream of the payload; n < 0: the
// payload passed through XorScramble; n = 0: empty payload, no bytes. The prefixed form (entry
// nullptr) stores n as an i32 just before the bytes; the indexed form keeps n and the offset of the
// bytes in a TBlockEntry elsewhere.
//
// ReadContentBlock: the payload replaces the buffer's array, positioned at 0. True when a prefixed
// block is empty (the buffer is emptied) or when the transformed payload is not empty. False, with
// nothing allocated, for an indexed entry with Offset <= 0 or Size = 0, for a size of INT32_MIN and
// for a size beyond the bytes left in the stream. A damaged zlib stream throws EDecompressionError.
bool ReadContentBlock(TStream& stream, const TBlockEntry* entry, TBufferStream& buffer);

// WriteContentBlock: stores the buffer's payload at the stream's position, compressed (at the
// level) when that makes it smaller and scrambled otherwise. With an entry no size is written and the entry gets the
// position and n. The buffer is emptied whether or not the writes succeeded; false when a write
// failed. ECompressionError reaches the caller.
bool WriteContentBlock(TStream& stream, TBlockEntry* entry, TBufferStream& buffer,
                       int level = kBestCompression);

// Reads an indexed block and loads it as a picture of the graphic class that the file-type row of
// formatCode names (FileFormats.h): JPEG, bitmap and icon load through QImage. True with a null
// picture when there is no stream, no row for the code, entry.Offset <= 0 or entry.Size = 0. False
// with a null picture when the block cannot be read or loaded, and for rows whose class has no
// reader here (metafiles) or that name no picture class.
bool LoadGraphicBlock(TStream* stream, const TBlockEntry& entry, uint8_t formatCode,
                      QImage& graphic);
