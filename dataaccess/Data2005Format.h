#pragma once
// The byte layout of a data group in the 2005 format: file names, index-record layouts, the list
// file's directory keys and the tag order of each minor version. The reader (TData2005) and the
// writer (TDataMaker) both take their numbers from here, so that what one writes the other reads.
// All integers in the files are little-endian; records are packed.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace data2005 {

inline constexpr uint16_t kFormatYear = 2005;
inline constexpr uint16_t kNewestMinorVersion = 13;

// ---------------------------------------------------------------------------------------------
// Files. File id 3k is the index file of item kind k (TArticleState order), 3k + 1 its content
// volumes, 3k + 2 its dictionary volumes; 15 is the list file. "%3X" stands for the volume number
// in upper-case hexadecimal, at least three digits, padded with "0" (volume 26 -> "01A").

inline constexpr int kFileIdCount = 16;
inline constexpr int kListFileId = 15;
inline constexpr std::array<std::string_view, kFileIdCount> kFileNamePatterns = {
    "ARTICLE.IDX", "ARTI%3X.CNT", "ARTI%3X.DIC",  //
    "PICTURE.IDX", "PICT%3X.CNT", "PICT%3X.DIC",  //
    "TABLES.IDX",  "TAB%3X.CNT",  "TAB%3X.DIC",   //
    "ADVERT.IDX",  "ADV%3X.CNT",  "ADV%3X.DIC",   //
    "FORMAT.IDX",  "FMT%3X.CNT",  "FMT%3X.DIC",   //
    "LIST.CNT"};

inline constexpr int IndexFileId(int kind) { return 3 * kind; }
inline constexpr int ContentFileId(int kind) { return 3 * kind + 1; }
inline constexpr int DictionaryFileId(int kind) { return 3 * kind + 2; }

// The pattern with its volume placeholder filled in; a pattern without one comes back unchanged.
inline std::string VolumeFileName(std::string_view pattern, uint32_t volume) {
  std::string name(pattern);
  const auto at = name.find("%3X");
  if (at == std::string::npos) return name;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  do {
    digits.insert(digits.begin(), kHex[volume & 0xF]);
    volume >>= 4;
  } while (volume != 0);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  name.replace(at, 3, digits);
  return name;
}

// ---------------------------------------------------------------------------------------------
// Index files (*.IDX):
//
//   offset  size  field
//   0       16    file header
//   16      4     i32 record count n
//   20      4     i32 deleted count d
//   24      n*R   records, R bytes each (kRecordSizes by kind)
//   end-8d  8d    deleted items: (i32 item number, i32 -1) each, ascending by item number
//
// A block reference ("entry") is i32 offset + i32 signed size of a content block in the item's
// content volume.

inline constexpr int kFileHeaderSize = 16;
inline constexpr int kIndexCountOffset = 16;
inline constexpr int kIndexDeletedCountOffset = 20;
inline constexpr int kIndexRecordsOffset = 24;
inline constexpr int kDeletedEntrySize = 8;
inline constexpr int kBlockEntrySize = 8;

inline constexpr std::array<int, 5> kRecordSizes = {40, 75, 79, 48, 83};

namespace article {  // 40 bytes
inline constexpr int kDate = 0;             // i32 TPackedDate
inline constexpr int kVolume = 4;           // u16
inline constexpr int kTiaoHao = 6;          // u16 value id of 条号
inline constexpr int kProperty = 8;         // entry, readable when offset > 0
inline constexpr int kBody = 16;            // entry: content sections
inline constexpr int kQiHao = 24;           // i32 value id of 期号
inline constexpr int kZongQiHao = 28;       // i32 value id of 总期号
inline constexpr int kWordCount = 32;       // i32 字数
inline constexpr int kRelatedAdvert = 36;   // i32, -1 none
}  // namespace article

namespace picture {  // 75 bytes
inline constexpr int kDate = 0;
inline constexpr int kFormatCode = 4;       // u8 file-type code of the picture and its thumbnail
inline constexpr int kVolume = 5;           // u16
inline constexpr int kTiaoHao = 7;          // u16
inline constexpr int kSequence = 9;         // u16 序号
inline constexpr int kProperty = 11;        // entry, readable when offset >= 0
inline constexpr int kData = 19;            // entry: the picture file
inline constexpr int kThumbnail = 27;       // entry
inline constexpr int kWidth = 35;           // i32 pixels
inline constexpr int kHeight = 39;          // i32 pixels
inline constexpr int kColour = 43;          // i32 value id of 色彩, -1 none
inline constexpr int kQiHao = 47;
inline constexpr int kZongQiHao = 51;
inline constexpr int kWordCount = 55;
inline constexpr int kRelatedAdvert = 59;   // i32, -1 none
inline constexpr int kRelatedArticle = 63;  // i32, -1 none
inline constexpr int kFurther1 = 67;        // i32, carried unchanged (the writer puts the
inline constexpr int kFurther2 = 71;        //   thumbnail's width and height here)
}  // namespace picture

namespace table {  // 79 bytes
inline constexpr int kDate = 0;
inline constexpr int kWidth = 4;            // f64 table units
inline constexpr int kHeight = 12;          // f64 table units
inline constexpr int kFormatCode = 20;      // u8 file-type code of the thumbnail
inline constexpr int kVolume = 21;
inline constexpr int kTiaoHao = 23;
inline constexpr int kSequence = 25;
inline constexpr int kProperty = 27;        // entry, readable when offset >= 0
inline constexpr int kData = 35;            // entry: the stored table
inline constexpr int kThumbnail = 43;
inline constexpr int kQiHao = 51;
inline constexpr int kZongQiHao = 55;
inline constexpr int kWordCount = 59;
inline constexpr int kRelatedAdvert = 63;
inline constexpr int kRelatedArticle = 67;
inline constexpr int kFurther1 = 71;
inline constexpr int kFurther2 = 75;
}  // namespace table

namespace advert {  // 48 bytes
inline constexpr int kDate = 0;
inline constexpr int kVolume = 4;
inline constexpr int kTiaoHao = 6;
inline constexpr int kProperty = 8;         // entry, readable when offset > 0
inline constexpr int kBody = 16;            // entry: content sections
inline constexpr int kQiHao = 24;
inline constexpr int kZongQiHao = 28;
inline constexpr int kWordCount = 32;
inline constexpr int kRelatedArticle = 36;  // i32, -1 none
inline constexpr int kSize = 40;            // i32 value id of 大小, -1 none
inline constexpr int kColour = 44;          // i32 value id of 色彩, -1 none
}  // namespace advert

namespace format {  // 83 bytes: page images
inline constexpr int kDate = 0;
inline constexpr int kVolume = 4;
inline constexpr int kFormatCode = 6;       // u8 file-type code of the page picture and thumbnail
inline constexpr int kProperty = 7;         // entry, readable when offset > 0
inline constexpr int kPageFileOffset = 15;  // i32 offset of the page file's first prefixed block
inline constexpr int kPageFileBlocks = 19;  // i32 number of prefixed blocks
inline constexpr int kPicture = 23;         // entry: the page picture
inline constexpr int kThumbnail = 31;
inline constexpr int kQiHao = 39;
inline constexpr int kZongQiHao = 43;
inline constexpr int kWordCount = 47;
inline constexpr int kColour = 51;          // i32, -1 none
inline constexpr int kAreaCount = 55;       // i32 article areas in the property block
inline constexpr int kPageWidth = 59;       // i32 page units (the areas are given in them)
inline constexpr int kPageHeight = 63;
inline constexpr int kPictureWidth = 67;    // i32 pixels
inline constexpr int kPictureHeight = 71;
inline constexpr int kThumbnailWidth = 75;
inline constexpr int kThumbnailHeight = 79;
}  // namespace format

// Where each kind keeps its u16 content-volume number and its property block.
inline constexpr std::array<int, 5> kVolumeOffsets = {article::kVolume, picture::kVolume, table::kVolume,
                                                      advert::kVolume, format::kVolume};
inline constexpr std::array<int, 5> kPropertyOffsets = {article::kProperty, picture::kProperty,
                                                        table::kProperty, advert::kProperty,
                                                        format::kProperty};
// Pictures and tables accept a property block at offset 0 of their volume; the other kinds
// treat offset 0 as "no property block".
inline constexpr std::array<bool, 5> kPropertyAtZeroAllowed = {false, true, true, false, false};

inline constexpr int kAreaRecordSize = 20;     // i32 left, top, right, bottom, i32 article number
inline constexpr int kRegionValuesSize = 16;   // four i32 of a page-image region
inline constexpr int kPageFilePieceSize = 1048576;  // raw bytes per prefixed block of a page file

// ---------------------------------------------------------------------------------------------
// Minor versions from which the property blocks and section lists carry a field.
inline constexpr int kMinorCharacterLists = 3;  // 体裁, 人物, 机构 lists
inline constexpr int kMinorPageSpecial = 4;     // 专刊 list of page images
inline constexpr int kMinorRegionText = 6;      // 地区 text
inline constexpr int kMinorLinkText = 7;        // Text of item links (type 1)
inline constexpr int kMinorDictionaryCodes = 8; // double-byte codes lead byte first, glyphs indexed
inline constexpr int kMinorAdvertArea = 10;     // advert 面积, 品牌, 类型
inline constexpr int kMinorEditorSource = 11;   // 编辑, 来源 lists; per-area names of page images
inline constexpr int kMinorIssueDates = 12;     // 发布, 实施 dates
inline constexpr int kMinorPageRegions = 13;    // section items of kind 8

// Whether the dictionaries of a group of this minor version use the new character codes.
inline constexpr bool NewCharacterCodes(int minor) { return minor >= kMinorDictionaryCodes; }

// ---------------------------------------------------------------------------------------------
// The list file LIST.CNT:
//
//   offset      size  field
//   0           16    file header
//   16          4     i32 L, signed size of the settings block
//   20          ...   directory sections, link contents and button pictures (referenced blocks)
//   size - |L|  |L|   the settings block (a content block of signed size L)
//
// Settings block, decompressed: u16 half-width glyph count h, u16 full-width count f, h * 16 and
// f * 32 bytes of bitmaps; i32 directory count, that many 10-byte entries (u16 key, i32 offset,
// i32 signed size); the settings line (string); one tag byte per row of the minor version's tag
// order; mark-item strings up to the end.

inline constexpr int kListTrailerSizeOffset = 16;
inline constexpr int kListDirEntrySize = 10;
inline constexpr int kButtonInfoSize = 13;   // u16 width, u16 height, entry, u8 format code
inline constexpr int kHalfGlyphSize = 16;    // 8 x 16 pixels, one byte per row
inline constexpr int kFullGlyphSize = 32;    // 16 x 16 pixels, two bytes per row
inline constexpr int kPrefixMarkCount = 25;  // letters A to Y

inline constexpr uint16_t kLinkTableKey = 0xFFFF;
inline constexpr uint16_t kButtonTableKey = 0xFFFE;

// The directory as the writer lays it out: the value lists, the index trees, the quantity arrays
// (keys are the summary items' field numbers), then the link table and the button table. The
// reader finds sections by key and does not depend on this order.
inline constexpr std::array<uint16_t, 31> kListDirectoryKeys = {
    1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 19, 20, 21, 23, 24, 26, 27,  // lists
    15, 16, 22, 17, 28, 29,                                                            // trees
    18, 25,                                                                            // quantities
    kLinkTableKey, kButtonTableKey};

// Link types of the link table.
inline constexpr uint8_t kLinkToItem = 1;      // u8 kind, string text (minor >= 7), i32 item number
inline constexpr uint8_t kLinkByTreePath = 2;  // u8 kind, string text
inline constexpr uint8_t kLinkToNote = 3;      // entry of the note's content in the list file
inline constexpr uint8_t kLinkToWebPage = 4;   // string text (any other type: string text)
inline constexpr uint8_t kLinkToShell = 5;

// Index-tree records: a node of Kind kTreeLeafKind is followed by a sibling of some ancestor, a
// node of any other Kind by its own first child.
inline constexpr uint8_t kTreeParentKind = 2;
inline constexpr uint8_t kTreeLeafKind = 3;

// ---------------------------------------------------------------------------------------------
// Tag order: which TagTable rows the list file stores a control byte for, and in which order.
// The newest minor version stores all 82 rows; older ones leave out the rows that did not exist
// yet, keeping the relative order.

inline constexpr std::array<uint8_t, 82> kFullTagOrder = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
    23, 24, 25, 9,  10, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,
    42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62,
    63, 64, 65, 66, 67, 81, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80};

// The first minor version that stores a byte for the row.
inline constexpr int FirstMinorOfTagRow(int row) {
  switch (row) {
    case 69: return 1;
    case 59: return 2;
    case 16: case 17: case 18: return 3;
    case 67: return 5;
    case 19: return 6;
    case 80: return 9;
    case 28: case 29: case 30: return 10;
    case 9: case 10: return 11;
    case 20: case 21: return 12;
    case 57: case 58: return 13;
    default: return 0;
  }
}

// The rows whose tag bytes a group of this minor version stores, in stored order.
inline std::vector<uint8_t> TagOrder(int minor) {
  std::vector<uint8_t> rows;
  rows.reserve(kFullTagOrder.size());
  for (uint8_t row : kFullTagOrder)
    if (FirstMinorOfTagRow(row) <= minor) rows.push_back(row);
  return rows;
}

}  // namespace data2005
