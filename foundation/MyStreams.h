#pragma once
// The streams that carry all binary input and output of the system: an in-memory buffer that every
// content block is read into and built in, a file stream, a read-only stream over a resource of the
// program, and a reader of bit fields. The first three share one abstract interface, TStream, so
// that the content-block routines (Compress.h) take any of them.
//
// Every transfer reports failure as a false or short result, never as an exception; the only
// exceptions are a file or resource that cannot be opened (the constructors) and the zlib errors of
// a transform (ECompressionError, EDecompressionError from Compress.h), which reach the caller.
//
// Field forms, little-endian:
//   string        i32 byte length L, then L bytes of GBK text, no terminator
//   integer list  i32 count C, then C i32 values

#include "foundation/Compress.h"
#include "foundation/CountedLists.h"

#include <QFile>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A byte array that several holders share: SetData hands the same array to a stream, and the
// loaders replace the array instead of copying into it. A null pointer is an absent (empty) array.
using TSharedBytes = std::shared_ptr<std::vector<uint8_t>>;

// Seek origins: 0 from the start, 1 from the position, 2 from the end.
enum TSeekOrigin : int { soBeginning = 0, soCurrent = 1, soEnd = 2 };

// The abstract stream: byte transfers, positioning and the record-size helpers shared by every
// stream of the system. Positions are 64-bit; the data files' own fields are 32-bit.
class TStream {
public:
  explicit TStream(int32_t recordSize) : RecordSize(recordSize > 0 ? recordSize : 1) {}
  virtual ~TStream() = default;

  // Copies up to count bytes and returns how many were copied (0 at or beyond the end).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes count bytes and returns how many were written.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Returns the new position, or -1 when the stream cannot be positioned there.
  virtual int64_t Seek(int64_t offset, int origin) = 0;
  virtual int64_t Position() const = 0;
  virtual int64_t Size() const = 0;

  int64_t Remaining() const;  // bytes from the position to the end, 0 beyond it
  bool SetPosition(int64_t position) { return Seek(position, soBeginning) == position; }

  // Exact transfers: false when fewer bytes than asked could be moved.
  bool ReadBuffer(void* buffer, int64_t count);
  bool WriteBuffer(const void* buffer, int64_t count);

  // Little-endian fields.
  bool ReadU8(uint8_t& value);
  bool ReadU16(uint16_t& value);
  bool ReadI16(int16_t& value);
  bool ReadU32(uint32_t& value);
  bool ReadI32(int32_t& value);
  bool ReadF32(float& value);
  bool WriteU8(uint8_t value);
  bool WriteU16(uint16_t value);
  bool WriteI16(int16_t value);
  bool WriteU32(uint32_t value);
  bool WriteI32(int32_t value);
  bool WriteF32(float value);

  // The string field: a stated length beyond the bytes left is damage (false, text empty, nothing
  // allocated); a negative length reads nothing and leaves text as it was (true). On success text
  // shorter than minLength is padded with blanks (0x20).
  bool ReadString(std::string& text, int32_t minLength = 0);
  // Pads text with blanks to minLength, then writes its length and bytes.
  bool WriteString(const std::string& text, int32_t minLength = 0);
  // The integer-list field: on any failure, including a negative count or one beyond the bytes
  // left, the list is emptied and false returned. A count of 0 gives an empty list.
  bool ReadIntegerList(TIntegerList& list);
  bool WriteIntegerList(const TIntegerList& list);

  // Record units: a record is RecordSize bytes (every use in the system passes 1 or a record
  // length of an index file).
  int32_t RecordSize;
  int64_t GetRecordCount() const { return Size() / RecordSize; }
  bool SeekRecord(int64_t index) { return SetPosition(index * RecordSize); }
  bool ReadRecords(void* buffer, int64_t n) { return n >= 0 && ReadBuffer(buffer, n * RecordSize); }
  bool WriteRecords(const void* buffer, int64_t n) {
    return n >= 0 && WriteBuffer(buffer, n * RecordSize);
  }

protected:
  // Streams are not copied; a buffer stream may be moved (the derived class decides).
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  TStream(TStream&&) = default;
  TStream& operator=(TStream&&) = default;
};

// The in-memory stream over a shared byte array; its size is the array's length.
class TBufferStream : public TStream {
public:
  explicit TBufferStream(int32_t recordSize = 1, TSharedBytes data = nullptr)
      : TStream(recordSize), Data(std::move(data)) {}

  // Reading at a position at or beyond the end (or before the start) copies nothing.
  int64_t Read(void* buffer, int64_t count) override;
  // Grows the array to Position + count when it is shorter (new bytes zero). 0 when the array
  // cannot grow or the position is negative.
  int64_t Write(const void* buffer, int64_t count) override;
  // No bounds check: the position may lie beyond the end. An unknown origin leaves the position.
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Position() const override { return Pos; }
  int64_t Size() const override { return Data ? static_cast<int64_t>(Data->size()) : 0; }

  // Data length := n records (new bytes zero); n = 0 releases the array.
  bool SetRecordCount(int64_t n);
  // Shares the array (no copy) and rewinds; SetData(nullptr) empties the stream.
  void SetData(TSharedBytes data);
  // Releases the array and rewinds.
  void Clear() { SetData(nullptr); }
  // Opens (to > from) or closes (to < from) a gap of records; see the definition.
  bool MoveRecords(int64_t from, int64_t to);

  // False when the array is empty or the file cannot be written. The file is replaced atomically:
  // a temporary file beside it is written, flushed and renamed over it, so a failed save leaves the
  // old file as it was. The bytes pass through transform first.
  bool SaveToFile(const std::string& fileName, TByteTransform transform) const;
  // Data := LoadFileBytes(fileName, transform); true when Data is not empty.
  bool LoadFromFile(const std::string& fileName, TByteTransform transform);
  // Reads size bytes of source (size <= 0: up to its end) from position (-1: where it stands) into a
  // fresh array and applies transform; true when the result is not empty. A size beyond the bytes
  // that the source holds is false, with nothing allocated.
  bool LoadFromStream(TStream& source, int64_t position, int64_t size, TByteTransform transform);

  // Direct access for code that builds or parses a whole array.
  const uint8_t* Bytes() const { return Data && !Data->empty() ? Data->data() : nullptr; }

  TSharedBytes Data;

private:
  int64_t Pos = 0;
};

// The whole content of a file (a GBK path), passed through transform when it is not empty. Empty
// when the file is missing, cannot be read or is empty.
std::vector<uint8_t> LoadFileBytes(const std::string& fileName, TByteTransform transform);

// Raised by TRecordStream when its file cannot be opened or created; callers guard it.
class EFOpenError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Raised by TResourceRecordStream when the program carries no such resource.
class EResNotFound : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A stream over a Qt I/O device: the shared part of the file and resource streams.
class TDeviceStream : public TStream {
public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Position() const override;
  int64_t Size() const override;

protected:
  TDeviceStream(int32_t recordSize, const QString& path) : TStream(recordSize), File(path) {}
  QFile File;
};

// File open modes used by the system. Sharing modes have no meaning here: every file is opened so
// that others may read and write it too.
enum TFileOpenMode { fmOpenRead, fmOpenReadWrite, fmCreate };

// A file stream with a record size. The file name is GBK ("\" reads as a folder separator).
// fmOpenRead and fmOpenReadWrite need an existing file; fmCreate creates or empties it.
class TRecordStream : public TDeviceStream {
public:
  // Throws EFOpenError when the file cannot be opened or created.
  TRecordStream(const std::string& fileName, TFileOpenMode mode, int32_t recordSize);
};

// The Qt resource path of the program's resource (name, type): ":/res/TYPE/NAME", carried in
// resources/res/TYPE/NAME. Resources are carried under upper-case names and found without regard
// to the case the caller writes (a picture type comes lower-case from the file-type table).
QString ResourcePath(const std::string& name, const std::string& type);

// A read-only stream over one of the program's own resources (see ResourcePath).
class TResourceRecordStream : public TDeviceStream {
public:
  // Throws EResNotFound when the program carries no such resource.
  TResourceRecordStream(const std::string& resourceName, const std::string& resourceType,
                        int32_t recordSize);
};

// Reads bit fields, most significant bit first, from a byte array.
class TBitFileStream {
public:
  explicit TBitFileStream(std::vector<uint8_t> data)
      : Data(std::move(data)), Empty(Data.empty()) {}
  // The next n bits (n from 1 to 16) as a number. An empty stream and n = 0 give 0; bits past the
  // end of the data read as 0.
  uint16_t ReadBits(int n);

private:
  std::vector<uint8_t> Data;
  bool Empty;
  uint8_t Current = 0;
  uint8_t Mask = 128;
  size_t Index = 0;
};
