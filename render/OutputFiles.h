#pragma once
// Files that the output writers (HTML pages, plain text, record files) leave beside their output.
// A write replaces a file atomically (a temporary file beside it, flushed, then renamed over it),
// so that a failed write leaves the previous file as it was, and it leaves a file that already
// holds the same bytes untouched, so that writing the same output again changes nothing on disk.
// Paths are GBK; "\" in them is a folder separator.
//
// A job that writes many files saves them in one platform::TSaveBatch; until it finishes, what the
// job wrote reads back through these functions as written.

#include "foundation/CountedLists.h"

#include <QString>

#include <string>
#include <string_view>

// The local path to read the file at: a save of the calling thread's batch that waits for the
// batch's end, or the file itself.
QString OutputFileReadPath(const std::string& fileName);

bool OutputFileExists(const std::string& fileName);
// Whether the file is there and holds exactly the bytes.
bool OutputFileHolds(const std::string& fileName, std::string_view bytes);

// Whether the file is there whole, so that a writer that keeps files already written may keep it:
// not empty, a JPEG with its end marker and a PDF with its end-of-file mark. A file left empty or
// cut short by a full disk (before every write was checked) counts as missing.
bool OutputFileComplete(const std::string& fileName);

// Whether the disk that holds folder has no room left for `needed` more bytes and a few blocks.
bool DiskIsFull(const std::string& folder, int64_t needed = 0);
// The one message of a job that stopped because the disk was full, naming the disk and the folder.
std::string DiskFullText(const std::string& folder);

// Whether a write first reads the file there and leaves it when it holds the bytes already, or
// writes without reading it: for a writer that has just found the file missing or cut short.
enum class TOutputWrite { IfChanged, Replace };

// Writes the bytes as the file, creating its folder. False when it cannot be written.
bool WriteOutputFile(const std::string& fileName, std::string_view bytes, TOutputWrite how);
bool WriteFileIfChanged(const std::string& fileName, std::string_view bytes);

// Copies the file `source` to `target` the same way. False when source cannot be read or target
// cannot be written.
bool CopyFileIfChanged(const std::string& source, const std::string& target);

// The lines, each followed by CRLF, written as the file.
bool SaveTextLines(const TTextStrList& lines, const std::string& fileName);
