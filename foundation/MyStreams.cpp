/*
 * Reads and writes binary data, low byte first, over interchangeable sources: memory, files and
 * built-in resources. The typed calls of TStream rest on Read, Write and Seek, which TBufferStream
 * and TDeviceStream supply, so a format written once works on either. Failures show as false, a
 * short count or an empty vector, while the constructors for files and resources throw. Transforms
 * apply to whole blocks when loading or saving, never to single reads. TBitFileStream stands apart
 * and takes bits out of bytes it already holds.
 */
#include "foundation/MyStreams.h"

#include "platform/AtomicFile.h"
#include "platform/GbkText.h"

#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <type_traits>

// ---- TStream ----------------------------------------------------------------------------------

int64_t TStream::Remaining() const {
  const int64_t position = Position();
  const int64_t size = Size();
  // A position beyond the end is possible, since a buffer stream may be moved there; it counts as
  // nothing left, not as a negative amount.
  return position >= 0 && position < size ? size - position : 0;
}

bool TStream::ReadBuffer(void* buffer, int64_t count) {
  // A short read is a failure, but the bytes it did get are consumed and the position has moved. A
  // count of 0 succeeds without touching the buffer.
  return count >= 0 && (count == 0 || Read(buffer, count) == count);
}

bool TStream::WriteBuffer(const void* buffer, int64_t count) {
  return count >= 0 && (count == 0 || Write(buffer, count) == count);
}

namespace {

// Builds the value from single bytes, so the result does not depend on the machine's byte order:
// the bytes 34 12 (hex) give 0x1234. On failure value is left unchanged.
template <typename T>
bool ReadLE(TStream& s, T& value) {
  uint8_t raw[sizeof(T)];
  if (!s.ReadBuffer(raw, sizeof raw)) return false;
  std::make_unsigned_t<T> v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) v |= std::make_unsigned_t<T>(raw[i]) << (8 * i);
  value = static_cast<T>(v);
  return true;
}

template <typename T>
bool WriteLE(TStream& s, T value) {
  uint8_t raw[sizeof(T)];
  // Shifting is done on the unsigned type, so negative numbers are written as their two's
  // complement bytes.
  auto v = static_cast<std::make_unsigned_t<T>>(value);
  for (size_t i = 0; i < sizeof(T); ++i) raw[i] = static_cast<uint8_t>(v >> (8 * i));
  return s.WriteBuffer(raw, sizeof raw);
}

}  // namespace

bool TStream::ReadU8(uint8_t& value) { return ReadBuffer(&value, 1); }
bool TStream::ReadU16(uint16_t& value) { return ReadLE(*this, value); }
bool TStream::ReadI16(int16_t& value) { return ReadLE(*this, value); }
bool TStream::ReadU32(uint32_t& value) { return ReadLE(*this, value); }
bool TStream::ReadI32(int32_t& value) { return ReadLE(*this, value); }
bool TStream::ReadF32(float& value) {
  uint32_t bits;
  if (!ReadLE(*this, bits)) return false;
  // The float travels as its 32-bit pattern, so it gets the same byte order as the integers and
  // comes back bit for bit.
  value = std::bit_cast<float>(bits);
  return true;
}
bool TStream::WriteU8(uint8_t value) { return WriteBuffer(&value, 1); }
bool TStream::WriteU16(uint16_t value) { return WriteLE(*this, value); }
bool TStream::WriteI16(int16_t value) { return WriteLE(*this, value); }
bool TStream::WriteU32(uint32_t value) { return WriteLE(*this, value); }
bool TStream::WriteI32(int32_t value) { return WriteLE(*this, value); }
bool TStream::WriteF32(float value) { return WriteLE(*this, std::bit_cast<uint32_t>(value)); }

// The format is a 32-bit length followed by that many bytes. A negative length reads no bytes and
// leaves text as the caller passed it, apart from the padding at the end.
bool TStream::ReadString(std::string& text, int32_t minLength) {
  int32_t length;
  if (!ReadI32(length)) {
    text.clear();
    return false;
  }
  if (length == 0) {
    text.clear();
  } else if (length > 0) {
    if (length > Remaining()) {  // damage: never allocate what the data cannot hold
      text.clear();
      return false;
    }
    // The bytes go into a local string first, so a read that fails halfway never leaves a partial
    // text with the caller.
    std::string read(static_cast<size_t>(length), '\0');
    if (!ReadBuffer(read.data(), length)) {
      text.clear();
      return false;
    }
    text = std::move(read);
  }
  // Padding applies only after a successful read: with minLength 5, "abc" becomes "abc" and two
  // blanks. Longer text is not cut.
  if (minLength > 0 && text.size() < static_cast<size_t>(minLength))
    text.resize(static_cast<size_t>(minLength), ' ');
  return true;
}

bool TStream::WriteString(const std::string& text, int32_t minLength) {
  if (minLength > 0 && text.size() < static_cast<size_t>(minLength)) {
    std::string padded = text;
    padded.resize(static_cast<size_t>(minLength), ' ');
    // Passing 0 stops the padding from being tried again. The stored length then includes the
    // blanks.
    return WriteString(padded, 0);
  }
  if (text.size() > size_t(INT32_MAX)) return false;
  return WriteI32(static_cast<int32_t>(text.size())) &&
         WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

bool TStream::ReadIntegerList(TIntegerList& list) {
  list.clear();
  int32_t count;
  if (!ReadI32(count) || count < 0) return false;
  if (count == 0) {
    // clear() alone would keep the old memory allocated.
    list.shrink_to_fit();
    return true;
  }
  // The product is formed in 64 bits so that it cannot overflow, and is checked before allocating:
  // a count of 1000 is refused unless 4000 bytes remain.
  if (int64_t(count) * 4 > Remaining()) return false;
  std::vector<uint8_t> raw(size_t(count) * 4);
  if (!ReadBuffer(raw.data(), int64_t(raw.size()))) return false;
  list.resize(size_t(count));
  for (size_t i = 0; i < list.size(); ++i) {
    const uint8_t* p = raw.data() + 4 * i;
    // The bytes are widened to unsigned before shifting, because a byte of 128 or more shifted by
    // 24 would not fit a signed int.
    list[i] = static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                   uint32_t(p[3]) << 24);
  }
  return true;
}

bool TStream::WriteIntegerList(const TIntegerList& list) {
  // The limit keeps the byte size, four times the count, within 32 bits as well.
  if (list.size() > size_t(INT32_MAX / 4)) return false;
  if (!WriteI32(static_cast<int32_t>(list.size()))) return false;
  if (list.empty()) return true;
  std::vector<uint8_t> raw(list.size() * 4);
  for (size_t i = 0; i < list.size(); ++i) {
    const auto v = static_cast<uint32_t>(list[i]);
    raw[4 * i] = uint8_t(v);
    raw[4 * i + 1] = uint8_t(v >> 8);
    raw[4 * i + 2] = uint8_t(v >> 16);
    raw[4 * i + 3] = uint8_t(v >> 24);
  }
  return WriteBuffer(raw.data(), int64_t(raw.size()));
}

namespace {

bool IsTransform(TByteTransform t) { return t == btCompress || t == btDecompress || t == btScramble; }

// Applies a transform in place; the bytes stay where they are when it changes nothing.
void Transform(std::vector<uint8_t>& bytes, TByteTransform t) {
  if (IsTransform(t)) bytes = TransformBytes(bytes, t);
}

}  // namespace

// ---- TBufferStream ----------------------------------------------------------------------------

int64_t TBufferStream::Read(void* buffer, int64_t count) {
  const int64_t size = Size();
  if (count <= 0 || Pos < 0 || Pos >= size) return 0;
  // At the end of the data the read is shortened: with 10 bytes, Pos 8 and count 5, it copies and
  // returns 2.
  const int64_t n = std::min(count, size - Pos);
  std::memcpy(buffer, Data->data() + Pos, size_t(n));
  Pos += n;
  return n;
}

int64_t TBufferStream::Write(const void* buffer, int64_t count) {
  if (count <= 0 || Pos < 0) return 0;
  try {
    if (!Data) Data = std::make_shared<std::vector<uint8_t>>();
    // Writing beyond the end fills the gap with zeros: with 4 bytes, Pos 6 and count 2, the buffer
    // grows to 8 and bytes 4 and 5 are zero. The vector is shared, so other holders of it see the
    // change.
    if (Size() < Pos + count) Data->resize(size_t(Pos + count));
  } catch (const std::exception&) {  // bad_alloc, length_error
    return 0;
  }
  std::memcpy(Data->data() + Pos, buffer, size_t(count));
  Pos += count;
  return count;
}

// The position is not checked here and may end up negative or beyond the end. Read and Write
// return 0 for a negative one; an unknown origin changes nothing.
int64_t TBufferStream::Seek(int64_t offset, int origin) {
  switch (origin) {
    case soBeginning: Pos = offset; break;
    case soCurrent: Pos += offset; break;
    case soEnd: Pos = Size() + offset; break;
    default: break;
  }
  return Pos;
}

bool TBufferStream::SetRecordCount(int64_t n) {
  if (n < 0) return false;
  if (n == 0) {
    // Lets go of the vector instead of emptying it, so others who share it keep their bytes.
    Data.reset();
    return true;
  }
  try {
    if (!Data) Data = std::make_shared<std::vector<uint8_t>>();
    Data->resize(size_t(n * RecordSize));
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void TBufferStream::SetData(TSharedBytes data) {
  Data = std::move(data);
  Pos = 0;
}

// MoveRecords (from, to), in records (byte address = index * RecordSize); it opens a gap or closes
// one in the middle of the buffer:
//   from = to, or from >= count: nothing to do.
//   to < from (closing): the records from `from` to the end move down to `to`; count - from + to
//     records remain.
//   to > from (opening): the array first grows to count - from + to records, then the old records
//     from `from` to the end move up to `to`; those between keep their old contents.
bool TBufferStream::MoveRecords(int64_t from, int64_t to) {
  const int64_t count = GetRecordCount();
  if (from < 0 || to < 0) return false;
  if (from == to || from >= count) return true;
  const int64_t r = RecordSize;
  if (to < from) {
    // The records must move before the buffer shrinks, or the tail would be cut off first. With 5
    // records, from 3 and to 1, records 3 and 4 land on 1 and 2 and 3 records remain. The ranges
    // may overlap, hence memmove.
    std::memmove(Data->data() + to * r, Data->data() + from * r, size_t((count - from) * r));
    return SetRecordCount(count - from + to);
  }
  // Here growth comes first to make room: with 5 records, from 1 and to 3, the buffer grows to 7
  // and records 1 to 4 move to 3 to 6. Growing may relocate the bytes, so their address is taken
  // afterwards.
  if (!SetRecordCount(count - from + to)) return false;
  std::memmove(Data->data() + to * r, Data->data() + from * r, size_t((count - from) * r));
  return true;
}

bool TBufferStream::SaveToFile(const std::string& fileName, TByteTransform transform) const {
  if (Size() == 0) return false;
  std::vector<uint8_t> transformed;
  if (IsTransform(transform)) transformed = TransformBytes(*Data, transform);
  // Without a transform the bytes are used where they lie, with no copy. With one, the buffer
  // itself stays untransformed.
  const std::vector<uint8_t>& bytes = IsTransform(transform) ? transformed : *Data;
  return platform::SaveFileAtomically(QString::fromStdString(platform::GbkPathToLocal(fileName)),
                                      QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

bool TBufferStream::LoadFromFile(const std::string& fileName, TByteTransform transform) {
  auto bytes = std::make_shared<std::vector<uint8_t>>(LoadFileBytes(fileName, transform));
  // An empty result stands for an unreadable file as well as one without content; both drop the
  // old data and return false.
  if (bytes->empty()) {
    Data.reset();
    return false;
  }
  SetData(std::move(bytes));
  return true;
}

bool TBufferStream::LoadFromStream(TStream& source, int64_t position, int64_t size,
                                   TByteTransform transform) {
  // The old content goes before the source is examined, so a failed load does not bring it back.
  Clear();
  // A negative position means reading from where the source stands now.
  if (position >= 0 && !source.SetPosition(position)) return false;
  const int64_t available = source.Remaining();
  // A size of 0 or less takes everything that is left: from position 40 of 100 bytes it takes 60.
  // An explicit 80 there is refused, not shortened.
  if (size <= 0) size = available;
  if (size <= 0 || size > available) return false;
  std::vector<uint8_t> raw;
  try {
    raw.resize(size_t(size));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!source.ReadBuffer(raw.data(), size)) return false;
  Transform(raw, transform);
  // A transform that yields nothing counts as a failed load.
  if (raw.empty()) return false;
  auto bytes = std::make_shared<std::vector<uint8_t>>(std::move(raw));
  SetData(std::move(bytes));
  return true;
}

std::vector<uint8_t> LoadFileBytes(const std::string& fileName, TByteTransform transform) {
  QFile file(QString::fromStdString(platform::GbkPathToLocal(fileName)));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const qint64 size = file.size();
  if (size <= 0) return {};
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(size_t(size));
  } catch (const std::bad_alloc&) {
    return {};
  }
  // A file that delivers fewer bytes than its size gives an empty result, so callers never get
  // part of one.
  if (file.read(reinterpret_cast<char*>(bytes.data()), size) != size) return {};
  Transform(bytes, transform);
  return bytes;
}

// ---- TDeviceStream, TRecordStream, TResourceRecordStream ---------------------------------------

int64_t TDeviceStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const qint64 n = File.read(static_cast<char*>(buffer), count);
  // QFile reports errors as -1; turning that into 0 lets ReadBuffer treat it as a short read.
  return n > 0 ? n : 0;
}

int64_t TDeviceStream::Write(const void* buffer, int64_t count) {
  if (count <= 0 || !File.isWritable()) return 0;
  const qint64 n = File.write(static_cast<const char*>(buffer), count);
  return n > 0 ? n : 0;
}

// Works out an absolute target first. Unlike TBufferStream, a negative target is refused with -1,
// and so is a seek that the file rejects.
int64_t TDeviceStream::Seek(int64_t offset, int origin) {
  int64_t target;
  switch (origin) {
    case soBeginning: target = offset; break;
    case soCurrent: target = File.pos() + offset; break;
    case soEnd: target = File.size() + offset; break;
    default: return File.pos();
  }
  // Seeking to where the file already stands would throw its read buffer away: records read one
  // after another would each cost a system call.
  if (target < 0 || (target != File.pos() && !File.seek(target))) return -1;
  return target;
}

int64_t TDeviceStream::Position() const { return File.pos(); }

int64_t TDeviceStream::Size() const { return File.size(); }

TRecordStream::TRecordStream(const std::string& fileName, TFileOpenMode mode, int32_t recordSize)
    : TDeviceStream(recordSize, QString::fromStdString(platform::GbkPathToLocal(fileName))) {
  QIODevice::OpenMode openMode = QIODevice::ReadOnly;
  switch (mode) {
    case fmOpenRead: break;
    // ReadWrite alone would create a missing file; ExistingOnly makes that an error.
    case fmOpenReadWrite: openMode = QIODevice::ReadWrite | QIODevice::ExistingOnly; break;
    // An existing file loses its content here.
    case fmCreate: openMode = QIODevice::ReadWrite | QIODevice::Truncate; break;
  }
  // Throwing means that a constructed stream always begins with an open file.
  if (!File.open(openMode))
    throw EFOpenError(platform::Gbk("无法打开文件：") + fileName);
}

// Both parts are put in upper case because Qt resource paths are case-sensitive: name "logo" and
// type "png" give ":/res/PNG/LOGO".
QString ResourcePath(const std::string& name, const std::string& type) {
  return QStringLiteral(":/res/") + platform::ToQString(type).toUpper() + QLatin1Char('/') +
         platform::ToQString(name).toUpper();
}

TResourceRecordStream::TResourceRecordStream(const std::string& resourceName,
                                             const std::string& resourceType, int32_t recordSize)
    : TDeviceStream(recordSize, ResourcePath(resourceName, resourceType)) {
  // Resources are opened for reading only, so Write on such a stream returns 0.
  if (!File.open(QIODevice::ReadOnly))
    throw EResNotFound(platform::Gbk("找不到资源：") + resourceType + "/" + resourceName);
}

// ---- TBitFileStream ---------------------------------------------------------------------------

// For each result bit from the highest down: when the mask is 128 the next byte becomes the current
// one; the bit is set when the current byte has the mask's bit; the mask then moves one bit right,
// back to 128 after bit 0. Past the end of the data the current byte is 0.
uint16_t TBitFileStream::ReadBits(int n) {
  if (Empty || n <= 0) return 0;
  // The result has 16 bits, so a larger request takes just 16 from the data.
  n = std::min(n, 16);
  uint16_t value = 0;
  for (int bit = n - 1; bit >= 0; --bit) {
    // Mask and Current survive between calls, so a read can start in the middle of a byte. From
    // the byte 10100101, ReadBits(3) gives 101 (5) and leaves Mask at 16; ReadBits(5) then gives
    // 00101 (5) and returns Mask to 128.
    if (Mask == 128) {
      Current = Index < Data.size() ? Data[Index] : 0;
      ++Index;
    }
    if (Current & Mask) value |= uint16_t(1u << bit);
    Mask = Mask == 1 ? 128 : uint8_t(Mask >> 1);
  }
  return value;
}
