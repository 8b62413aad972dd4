#pragma once
// A file that the data-group writer creates and fills from the start. Writes are buffered, so a
// full disk may show only when the buffer goes out: Finish reports that too.

#include "foundation/MyStreams.h"

#include <string>

class TOutputFile : public TRecordStream {
public:
  // Creates or empties the file (a GBK path); throws EFOpenError when it cannot.
  explicit TOutputFile(const std::string& fileName) : TRecordStream(fileName, fmCreate, 1) {}

  // Writes out what is buffered and closes the file. False when any write to it failed.
  bool Finish() {
    bool ok = File.flush() && File.error() == QFileDevice::NoError;
    File.close();
    return ok && File.error() == QFileDevice::NoError;
  }
};
