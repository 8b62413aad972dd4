#pragma once
// A file that the data-group writer creates and fills from the start. Writes are buffered, so a
// full disk may show only when the buffer goes out: Finish reports that too.

#include "foundation/MyStreams.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

class TOutputFile : public TRecordStream {
public:
  // Creates or empties the file (a GBK path); throws EFOpenError when it cannot.
  explicit TOutputFile(const std::string& fileName) : TRecordStream(fileName, fmCreate, 1) {}

  // The writer stores many small blocks and records: they gather here and go out in large writes,
  // a system call for a good many of them.
  int64_t Write(const void* buffer, int64_t count) override {
    if (count <= 0) return 0;
    if (Pending.size() + size_t(count) > kBufferSize && !Flush()) return 0;
    int64_t written = count;
    if (size_t(count) >= kBufferSize) {
      written = TRecordStream::Write(buffer, count);
    } else {
      if (Pending.capacity() < kBufferSize) Pending.reserve(kBufferSize);
      const size_t at = Pending.size();
      Pending.resize(at + size_t(count));
      std::memcpy(Pending.data() + at, buffer, size_t(count));
    }
    End = std::max(End, Position());
    return written;
  }
  int64_t Read(void* buffer, int64_t count) override { return Flush() ? TRecordStream::Read(buffer, count) : 0; }
  int64_t Seek(int64_t offset, int origin) override { return Flush() ? TRecordStream::Seek(offset, origin) : -1; }
  int64_t Position() const override { return TRecordStream::Position() + int64_t(Pending.size()); }
  // The writer asks for the size before every item: the file only grows by these writes, so its
  // size is the furthest position written, known without writing anything out.
  int64_t Size() const override { return std::max(End, Position()); }

  // Writes out what is buffered and closes the file. False when any write to it failed.
  bool Finish() {
    bool ok = Flush() && !Failed;
    ok = File.flush() && File.error() == QFileDevice::NoError && ok;
    File.close();
    return ok && File.error() == QFileDevice::NoError;
  }

private:
  static constexpr size_t kBufferSize = size_t(64) << 10;

  bool Flush() {
    if (Pending.empty()) return true;
    const bool ok = TRecordStream::Write(Pending.data(), int64_t(Pending.size())) == int64_t(Pending.size());
    Pending.clear();
    Failed = Failed || !ok;
    return ok;
  }

  std::vector<uint8_t> Pending;
  int64_t End = 0;
  bool Failed = false;
};
