#pragma once
// The open and save dialogs through which the user picks every file the program reads or writes.
// Their filters come from the file-type table; the row of the chosen file's extension comes back,
// so that the caller branches on its format code.
//
// The dialogs are Qt's own (not the desktop's), so that the chosen filter is always known. Filters
// keep the form "description|patterns|description|patterns" inside the program; only the dialog
// sees Qt's form.

#include "foundation/FileFormats.h"

#include <cstdint>
#include <string>

// The open dialog over the rows whose code bit is set in codeMask (every row when the mask names
// none), led by an entry of all of them and closed by the all-files entry. fileName (GBK) gives the
// initial name and receives the chosen one, with the chosen filter's extension added when needed.
// Cancel: nullptr, fileName unchanged. A chosen file that does not exist is reported; fileName is
// then emptied and the result is nullptr. Otherwise the row of its extension (nullptr for one the
// table lacks).
const TFileFormatInfo* SelectOpenFile(const std::string& title, uint32_t codeMask,
                                      std::string& fileName);

// The save dialog over the rows of codeMask (every row for 0; bit 0 adds the all-files entry).
// fileName as above. An existing file is written over only when the user confirms it, and loses
// its read-only attribute; No, or an attribute that cannot be cleared, empties fileName and gives
// nullptr. Otherwise the row of the name's extension.
const TFileFormatInfo* SelectSaveFile(const std::string& title, uint32_t codeMask,
                                      std::string& fileName);

// fileName with the first plain extension of the filter entry `filterIndex` (1-based) appended,
// unless the name already has the extension of any entry of the filter (compared in lower case)
// or every pattern of the chosen entry is a wildcard pattern (the all-files entry). An index
// outside the filter changes nothing.
std::string AddFilterExtension(int filterIndex, const std::string& filter,
                               const std::string& fileName);

// The folder under the user's documents in which the output of the export dialogs lies by default
// (GBK, ending in "/"), so that the output outlives the program's private work folder.
std::string DefaultOutputFolder();
