#pragma once
// The catalogue cache "TORVA.DAT": a catalogue merged from two or more groups, kept so that the next
// start with the same groups in use reads it instead of merging again.

#include <cstdint>
#include <string>
#include <vector>

// One merged group as the cache names it.
struct TDataTagInfo {
  std::string Name;
  int32_t GroupId = 0;
};
using TDataTagList = std::vector<TDataTagInfo>;  // in merge order

// A block of the cache is closed once it has grown beyond this many bytes.
inline constexpr int64_t CatalogueBlockLimit = 1048576;

// Fills the catalogue (Catalogue.h) from the cache file when the file was written by this program
// with the same three group-list switches for exactly the installed groups that are available and
// in use. False when there is no such file or it is damaged; the catalogue may then hold part of
// it, which the caller empties. columnTreeItem (1 to 37, else none) is the row whose tree the file
// carries once more at its end.
bool LoadCatalogueCache(const std::string& fileName, int columnTreeItem);

// Writes the catalogue with the groups it was merged from, replacing the file only when every
// block was written. False when the file cannot be written or the catalogue holds what the format
// cannot carry (a text longer than 65535 bytes, a tree level whose low byte is 255).
bool SaveCatalogueCache(const std::string& fileName, const TDataTagList& tags, int columnTreeItem,
                        int64_t blockLimit = CatalogueBlockLimit);
