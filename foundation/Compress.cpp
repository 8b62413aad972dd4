/*
 * Converts the file header between its struct and 16 raw bytes, and stores payloads as blocks that
 * are either zlib streams or scrambled bytes. The sign of a block's size carries that choice:
 * WriteContentBlock sets it after trying compression, and ReadContentBlock picks the inverse
 * transform from it. LoadGraphicBlock builds on that reader and hands the bytes to QImage. zlib
 * failures travel as exceptions derived from EZLibError, while stream failures come back as false.
 * ProgramFileHeader is the only mutable global here; the acceptance checks use the constant
 * built-in header instead.
 */
#include "foundation/Compress.h"

#include "foundation/FileFormats.h"
#include "foundation/MyStreams.h"
#include "platform/GbkText.h"

#include <QDateTime>
#include <QImage>

#include <zlib.h>

#include <climits>

TDataFileHeader ProgramFileHeader = kBuiltInFileHeader;

namespace {

// Built byte by byte, so neither host byte order nor alignment matters: 35 0F 03 00 gives
// 0x00030F35, which is 200501. The casts keep the top byte out of a signed shift.
uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

}  // namespace

bool ReadFileHeader(TStream& stream, TDataFileHeader& header) {
  uint8_t raw[TDataFileHeader::kSize];
  if (!stream.ReadBuffer(raw, sizeof raw)) return false;
  header.FormatYear = uint16_t(raw[0] | raw[1] << 8);
  header.MinorVersion = uint16_t(raw[2] | raw[3] << 8);
  header.UnitCode = GetU32(raw + 4);
  header.ProductCode = GetU32(raw + 8);
  header.GroupId = static_cast<int32_t>(GetU32(raw + 12));
  return true;
}

bool WriteFileHeader(TStream& stream, const TDataFileHeader& header) {
  uint8_t raw[TDataFileHeader::kSize];
  raw[0] = uint8_t(header.FormatYear);
  raw[1] = uint8_t(header.FormatYear >> 8);
  raw[2] = uint8_t(header.MinorVersion);
  raw[3] = uint8_t(header.MinorVersion >> 8);
  PutU32(raw + 4, header.UnitCode);
  PutU32(raw + 8, header.ProductCode);
  PutU32(raw + 12, static_cast<uint32_t>(header.GroupId));
  return stream.WriteBuffer(raw, sizeof raw);
}

bool HeaderAcceptable(const TDataFileHeader& header) {
  // Compared with the built-in numbers, not with ProgramFileHeader: the edition replaces only the
  // unit and product codes, and a new group changes its own minor version.
  return header.FormatYear < kBuiltInFileHeader.FormatYear ||
         (header.FormatYear == kBuiltInFileHeader.FormatYear &&
          header.MinorVersion <= kBuiltInFileHeader.MinorVersion);
}

// Two identical headers still do not match when they are newer than the built-in one, because
// acceptability is tested before the strict flag.
bool SameFileHeader(const TDataFileHeader& a, const TDataFileHeader& b, bool strict) {
  if (a.UnitCode != b.UnitCode || !HeaderAcceptable(a) || !HeaderAcceptable(b)) return false;
  if (!strict) return true;
  return a.FormatYear == b.FormatYear && a.MinorVersion == b.MinorVersion &&
         a.ProductCode == b.ProductCode && a.GroupId == b.GroupId;
}

// Bit fields from the low end: 6 for seconds, 6 for minutes, 5 for hours, then day, month and
// years since 2000. 2005-03-01 12:30:15 gives days 2657 and stamp 348309391. From 2032 the top bit
// is set and the result is negative, so stamps do not sort by time across that year.
int32_t PackedStamp(const QDateTime& local) {
  const QDate date = local.date();
  const QTime time = local.time();
  const uint32_t days = uint32_t(date.year()) * 512 + uint32_t(date.month()) * 32 +
                        uint32_t(date.day()) - 2000u * 512;
  const uint32_t stamp = (days << 17) + (uint32_t(time.hour()) << 12) +
                         (uint32_t(time.minute()) << 6) + uint32_t(time.second());
  return static_cast<int32_t>(stamp);
}

int32_t PackedNow() { return PackedStamp(QDateTime::currentDateTime()); }

ECompressionError::ECompressionError() : EZLibError(platform::Gbk("压缩数据错误！")) {}
EDecompressionError::EDecompressionError() : EZLibError(platform::Gbk("解压缩数据错误")) {}

std::vector<uint8_t> CompressBytes(std::span<const uint8_t> bytes, int level) {
  z_stream z{};
  if (deflateInit(&z, level) != Z_OK) throw ECompressionError();
  std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(bytes.size())));
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  int rc;
  do {
    // Under Z_FINISH, deflate returns Z_OK when it ran out of output room, so another pass needs
    // more space. The pointers are set again on each pass because resize may move the array.
    if (z.total_out == out.size()) out.resize(out.size() + 256);
    z.next_out = out.data() + z.total_out;
    z.avail_out = static_cast<uInt>(out.size() - z.total_out);
    rc = deflate(&z, Z_FINISH);
  } while (rc == Z_OK);
  const size_t written = z.total_out;
  if (deflateEnd(&z) < 0 || rc != Z_STREAM_END) throw ECompressionError();
  out.resize(written);
  return out;
}

std::vector<uint8_t> DecompressBytes(std::span<const uint8_t> bytes, size_t maxSize) {
  z_stream z{};
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  if (inflateInit(&z) != Z_OK) throw EDecompressionError();
  // The output starts at the input length rounded up to 256 bytes and doubles; it may reach one
  // byte more than maxSize, so that an output beyond the limit shows.
  const size_t ceiling = maxSize + 1;
  std::vector<uint8_t> out;
  int rc = Z_OK;
  try {
    // 1000 input bytes start with 1280 bytes of output, then 2560, 5120 and so on up to the
    // ceiling. The extra 256 gives inflate room even for empty input.
    out.resize(std::min((bytes.size() + 255) / 256 * 256 + 256, ceiling));
    for (;;) {
      z.next_out = out.data() + z.total_out;
      z.avail_out = static_cast<uInt>(out.size() - z.total_out);
      // A stream cut short also ends the loop: with no input left inflate makes no progress and
      // returns Z_BUF_ERROR, which the final test rejects.
      rc = inflate(&z, Z_NO_FLUSH);
      // Z_NEED_DICT is positive but just as fatal: this program never writes a preset dictionary.
      if (rc != Z_OK) break;
      if (z.avail_out == 0) {
        // rc is still Z_OK here, so a stream that fills the spare byte without ending is refused
        // below.
        if (out.size() == ceiling) break;
        out.resize(std::min(out.size() * 2, ceiling));
      }
    }
  } catch (const std::bad_alloc&) {
    // Caught so that inflateEnd still runs and the caller sees the ordinary decompression error.
    rc = Z_MEM_ERROR;
  }
  const size_t written = z.total_out;
  inflateEnd(&z);
  if (rc != Z_STREAM_END || written > maxSize) throw EDecompressionError();
  out.resize(written);
  return out;
}

// A zero key would leave the bytes unchanged, hence the substitute: 300 bytes give key 44, 512
// bytes give 0xFF.
uint8_t ScrambleKey(size_t length) {
  const uint8_t low = static_cast<uint8_t>(length & 0xFF);
  return low != 0 ? low : 0xFF;
}

std::vector<uint8_t> XorScramble(std::span<const uint8_t> bytes) {
  const uint8_t key = ScrambleKey(bytes.size());
  std::vector<uint8_t> out(bytes.begin(), bytes.end());
  for (uint8_t& b : out) b ^= key;
  return out;
}

std::vector<uint8_t> TransformBytes(std::span<const uint8_t> bytes, TByteTransform transform) {
  switch (transform) {
    case btCompress: return CompressBytes(bytes);
    case btDecompress: return DecompressBytes(bytes);
    case btScramble: return XorScramble(bytes);
    default: return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
}

bool ReadContentBlock(TStream& stream, const TBlockEntry* entry, TBufferStream& buffer) {
  int32_t n;
  int64_t position = -1;  // the prefixed form reads on from where the stream stands
  if (entry) {
    if (entry->Offset <= 0 || entry->Size == 0) return false;
    n = entry->Size;
    position = entry->Offset;
  } else if (!stream.ReadI32(n)) {
    return false;
  }
  if (n == 0) {
    buffer.Clear();
    return true;
  }
  if (n == INT32_MIN) {  // |n| does not exist: damage
    buffer.Clear();
    return false;
  }
  return buffer.LoadFromStream(stream, position, n > 0 ? n : -int64_t(n),
                               n > 0 ? btDecompress : btScramble);
}

bool WriteContentBlock(TStream& stream, TBlockEntry* entry, TBufferStream& buffer, int level) {
  // The caller's buffer is emptied on every way out, exceptions included.
  struct EmptyOnExit {
    TBufferStream& b;
    ~EmptyOnExit() { b.Clear(); }
  } emptyOnExit{buffer};

  const int64_t start = stream.Position();
  const std::span<const uint8_t> payload(buffer.Bytes(), static_cast<size_t>(buffer.Size()));
  // Keeps the count, and its negation for a scrambled block, inside int32_t, so INT32_MIN is never
  // written as a size.
  if (payload.size() > size_t(INT32_MAX)) return false;
  std::vector<uint8_t> stored;
  int32_t n = 0;
  if (!payload.empty()) {
    stored = CompressBytes(payload, level);
    // A tie also goes to scrambling: a 300-byte payload that deflates to 120 gets n = 120, one
    // that deflates to 300 or more gets n = -300.
    if (stored.empty() || stored.size() >= payload.size()) {
      stored = XorScramble(payload);
      n = -static_cast<int32_t>(stored.size());
    } else {
      n = static_cast<int32_t>(stored.size());
    }
  }
  if (entry) {
    // The entry keeps a 32-bit offset: a writer starts a new volume long before 2 GB.
    if (start < 0 || start > INT32_MAX) return false;
    // Filled in before the bytes are written, so after a false result the entry may describe an
    // incomplete block.
    entry->Offset = static_cast<int32_t>(start);
    entry->Size = n;
  } else if (!stream.WriteI32(n)) {
    return false;
  }
  return stream.WriteBuffer(stored.data(), static_cast<int64_t>(stored.size()));
}

bool LoadGraphicBlock(TStream* stream, const TBlockEntry& entry, uint8_t formatCode,
                      QImage& graphic) {
  // Cleared first, so each early return leaves a null picture; the loaded image is moved in only
  // after success.
  graphic = QImage();
  const TFileFormatInfo* row = FileFormats().FindByCode(formatCode);
  if (!stream || !row || entry.Offset <= 0 || entry.Size == 0) return true;
  const char* format = QImageFormatOf(row->GraphicClass);
  if (!format) return false;
  TBufferStream block;
  try {
    if (!ReadContentBlock(*stream, &entry, block)) return false;
  } catch (const EZLibError&) {
    // A damaged picture is a failed load like any other, not an error of the caller.
    return false;
  }
  QImage image;
  if (!image.loadFromData(block.Bytes(), static_cast<int>(block.Size()), format)) return false;
  graphic = std::move(image);
  return true;
}
