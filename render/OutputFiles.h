#pragma once
// Files that the output writers (HTML pages, plain text, record files) leave beside their output.
// A write replaces a file atomically (a temporary file beside it, flushed, then renamed over it),
// so that a failed write leaves the previous file as it was, and it leaves a file that already
// holds the same bytes untouched, so that writing the same output again changes nothing on disk.
// Paths are GBK; "\" in them is a folder separator.

#include "foundation/CountedLists.h"

#include <string>
#include <string_view>

bool OutputFileExists(const std::string& fileName);

// Writes the bytes as the file, creating its folder. False when it cannot be written.
bool WriteFileIfChanged(const std::string& fileName, std::string_view bytes);

// Copies the file `source` to `target` the same way. False when source cannot be read or target
// cannot be written.
bool CopyFileIfChanged(const std::string& source, const std::string& target);

// The lines, each followed by CRLF, written as the file.
bool SaveTextLines(const TTextStrList& lines, const std::string& fileName);
