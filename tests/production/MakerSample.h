#pragma once
// A small data group with every item kind and every kind of content, described once and written
// through TDataMaker, so that the tests can read it back and compare field by field.

#include "dataaccess/DataServer.h"
#include "foundation/StructureRecords.h"
#include "production/DataMaker.h"

#include <array>
#include <string>
#include <vector>

namespace makertest {

// Self-made characters of the sample: two of each width. In texts a full-width one is written as
// the half-width count plus its number.
std::array<uint8_t, 16> HalfGlyph(int n);
std::array<uint8_t, 32> FullGlyph(int n);

TParagraphSection Paragraph(const std::string& text, float width = 0, float height = 1);
TSectionItem ParagraphItem(const std::string& text, uint8_t style = 0);
// A page region showing the work folder's region file, with one paragraph of its own.
TSectionItem RegionItem(const std::string& text);

// Everything the sample holds, in the form the writer takes it; built fresh for every use since
// the writer empties what it is handed.
struct TSampleArticle {
  TArticleIndex Index;
  TTitleSections Titles;
  TContentSections Content;
  TTableImageList Tables;
};
struct TSamplePicture {
  TPictureIndex Index;
  TTitleSections Titles;
  TSectionList Description;
  TByteList Picture, Thumbnail;
};
struct TSampleTable {
  TTableIndex Index;
  TTitleSections Titles;
  TSectionList Description;
  TByteList Data, Thumbnail;
};
struct TSampleAdvert {
  TAdvertIndex Index;
  TTitleSections Titles;
  TContentSections Content;
};
struct TSampleFormat {
  TFormatIndex Index;
  TByteList Picture, Thumbnail;
};

// The texts that the first article's content and the values use.
std::string GlyphText();  // a half-width and a full-width self-made character among words
TSampleArticle FirstArticle();
TSampleArticle SecondArticle();
TSamplePicture Picture();
TSampleTable Table();
TSampleAdvert Advert();
TSampleFormat Format();
TByteList ButtonPicture();
// The page file the sample's page image names (pageFileName + ".PDF" in the work folder): more
// than one 1 MB piece.
std::string PageFileBytes();
inline constexpr const char* kPageFileName = "P0001";
inline constexpr const char* kRegionFileName = "REGION.PDF";
std::string RegionFileBytes();

// Writes the whole sample at the minor version into folder through a new writer; the work folder
// (set by the caller) must hold the page file and the region file. Returns the writer's group id:
// groupId when it is given, else a fresh one.
int32_t WriteSample(const std::string& folder, uint16_t minor, bool compress = true, int32_t groupId = 0);

}  // namespace makertest
