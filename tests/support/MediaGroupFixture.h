#pragma once
// Pictures, tables and page images of a 2005 group (minor version 13) whose stored media each test
// chooses: the picture or table data, the thumbnail or none, the page file's pieces or a page-file
// entry of its own. Every item lies in volume 0 of its kind, with an empty property block apart
// from a page's name text.

#include "Group2005Fixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// File-type codes of the stored graphics.
inline constexpr uint8_t kBitmapCode = 1;
inline constexpr uint8_t kJpegCode = 2;

struct TMediaPicture {
  std::string Data;       // the picture file
  std::string Thumbnail;  // empty: none stored
  uint8_t FormatCode = kBitmapCode;
};

struct TMediaTable {
  std::string Data;       // the stored table block
  std::string Thumbnail;  // empty: none stored
  uint8_t FormatCode = kJpegCode;
};

struct TMediaPage {
  std::string Name;                     // the page's text
  std::vector<std::string> PageFile;    // the page file's pieces, each a prefixed block
  std::string Picture;                  // empty: none stored
  std::string Thumbnail;                // empty: none stored
  uint8_t FormatCode = kJpegCode;
  int32_t Date = 0;                     // TPackedDate
  int32_t QiHao = 0;
  // When set, the record's page-file entry, in place of where the pieces were written.
  bool OwnEntry = false;
  int32_t PageFileOffset = 0;
  int32_t PageFileBlocks = 0;
  // Pieces stored from this one on are damaged zlib streams.
  size_t FirstDamagedPiece = SIZE_MAX;
};

// A group of minor version 13 with no list sections; add media to it.
TGroup2005Builder MediaGroup2005(int32_t groupId);
void AddPicture(TGroup2005Builder& group, const TMediaPicture& picture);
void AddTable(TGroup2005Builder& group, const TMediaTable& table);
void AddPage(TGroup2005Builder& group, const TMediaPage& page);

// A stored table block of form 1 with no records: only its size.
std::string TableBlockOfSize(double width, double height);

}  // namespace fixtures
