#pragma once
// A file that the data-group writer creates and fills from the start. Writes are buffered, so a
// full disk may show only when the buffer goes out: Finish reports that too.

#include "foundation/MyStreams.h"

#include <algorithm>
#include <string>

class TOutputFile : public TRecordStream {
public:
  // Creates or empties the file (a GBK path); throws EFOpenError when it cannot.
  explicit TOutputFile(const std::string& fileName) : TRecordStream(fileName, fmCreate, 1) {}

  int64_t Write(const void* buffer, int64_t count) override {
    const int64_t written = TRecordStream::Write(buffer, count);
    End = std::max(End, Position());
    return written;
  }
  // The writer asks for the size before every item: the file's own answer would first write out
  // the buffer, a system call per item. The file only grows by these writes, so its size is the
  // furthest position written.
  int64_t Size() const override { return std::max(End, Position()); }

  // Writes out what is buffered and closes the file. False when any write to it failed.
  bool Finish() {
    bool ok = File.flush() && File.error() == QFileDevice::NoError;
    File.close();
    return ok && File.error() == QFileDevice::NoError;
  }

private:
  int64_t End = 0;
};
