/*
 * Reads articles, pictures, tables, adverts and page images of data groups in the 2005 format, on
 * top of the shared TFormatReader. The constructor hands the base a layout of record sizes and
 * offsets. An index read then goes in a fixed order: load the item's record, fetch its property
 * block, take fixed-offset fields from the record, and walk the block field by field. The base
 * keeps a current record per kind, so ReadRecord has to come before CurrentRecord. Contents,
 * pictures and thumbnails skip the property walk and go straight to a block through its entry
 * offset in the record. The group's minor version is passed along wherever the stored form depends
 * on it.
 */
#include "dataaccess/Data2005.h"

#include "dataaccess/Data2005Format.h"
#include "dataaccess/Data2005Records.h"

#include <type_traits>

namespace fmt = data2005;

namespace {

// The layout of the 2005 format (see Data2005Format.h).
TFormatReader::TLayout Layout2005() {
  TFormatReader::TLayout layout;
  for (int kind = 0; kind < ItemKindCount; ++kind) {
    layout.RecordSizes[kind] = fmt::kRecordSizes[kind];
    layout.VolumeOffsets[kind] = fmt::kVolumeOffsets[kind];
    layout.PropertyOffsets[kind] = fmt::kPropertyOffsets[kind];
    layout.PropertyAtZero[kind] = fmt::kPropertyAtZeroAllowed[kind];
  }
  // The initialiser follows the order of the item kinds (article, picture, table, advert, page
  // image), the same order that indexes the per-kind tables above. Swapping two entries would
  // still compile but would send content reads to the wrong offset.
  layout.ContentOffsets = {fmt::article::kBody, fmt::picture::kData, fmt::table::kData,
                           fmt::advert::kBody, fmt::format::kPageFileOffset};
  layout.FormatYear = 2005;
  return layout;
}

}  // namespace

TData2005::TData2005() : TFormatReader(Layout2005()) {}

TData2005::~TData2005() = default;

std::unique_ptr<TDataServer> TData2005::Create() { return std::make_unique<TData2005>(); }

std::string TData2005::FileNamePattern(int fileId) {
  // The range is checked before the table is indexed, so an id outside 0 to kFileIdCount - 1 gives
  // an empty name.
  if (fileId < 0 || fileId >= fmt::kFileIdCount) return {};
  return std::string(fmt::kFileNamePatterns[fileId]);
}

std::vector<uint8_t> TData2005::GetTagOrder(int minor) { return fmt::TagOrder(minor); }

// ---- Files and records ------------------------------------------------------------------------

std::string TData2005::ContentFileName(TArticleState kind, int32_t volume) const {
  return fmt::VolumeFileName(FileNamePattern(fmt::ContentFileId(kind)), static_cast<uint32_t>(volume));
}

// From minor version 8 the dictionaries code a GBK character lead byte first and hold the
// group's self-made characters.
void TData2005::GetCharVariants(const std::string& text, size_t& position, const TFullTextOptions& options,
                                TWordList& codes) {
  CodeCharacter(text, position, options, codes, fmt::NewCharacterCodes(Minor()));
}

// ---- Item records -------------------------------------------------------------------------------

bool TData2005::ReadArticleIndex(int32_t n, TArticleIndex& index, TTitleSections& titles) {
  ClearArticleIndex(index);
  ClearTitles(titles);
  TBufferStream block;
  // ReadPropertyBlock takes no item number, so it must follow ReadRecord for the same kind.
  // Nothing has been put into index yet, so a failure here returns it as cleared above.
  if (!ReadRecord(asArticle, n) || !ReadPropertyBlock(asArticle, block)) return false;
  TRecordReader record{CurrentRecord(asArticle)};
  fmt::VisitArticleRecord(record, index);
  // The titles lie in the middle of the property block. The callback reads them from the same
  // stream at the point where the visitor reaches them, which leaves the position right for the
  // lists that follow.
  TPropertyReader properties{block, [&] { return ReadTitles(block, titles); }, kWithoutAreas};
  fmt::VisitArticleProperties(properties, index, Minor());
  // A block that breaks off midway may have filled some fields already, so everything is cleared
  // again and the caller never gets half an item.
  if (!properties.Ok) {
    ClearArticleIndex(index);
    ClearTitles(titles);
    return false;
  }
  index.FenLei = MapGroupTags(index.FenLei);
  index.DiQu = MapGroupTags(index.DiQu);
  return true;
}

// Pictures and tables: a property block of size 0 leaves the item without its texts and lists.
template <typename I>
bool TData2005::ReadGraphicIndex(TArticleState kind, int32_t n, I& index, TTitleSections& titles,
                                 TSectionList* caption, void (*clear)(I&)) {
  // The clearing function comes in as a pointer because pictures and tables each have their own,
  // while the rest of the read is shared.
  clear(index);
  ClearTitles(titles);
  if (caption) ClearSectionList(*caption);
  TBufferStream block;
  if (!ReadRecord(kind, n) || !ReadPropertyBlock(kind, block)) return false;
  TRecordReader record{CurrentRecord(kind)};
  // The choice is made at compile time: each record visitor fits only its own index type, and the
  // branch not taken is not instantiated.
  if constexpr (std::is_same_v<I, TPictureIndex>)
    fmt::VisitPictureRecord(record, index);
  else
    fmt::VisitTableRecord(record, index);
  // This counts as success: the fields from the fixed record are kept, while titles, lists and
  // caption stay as cleared.
  if (block.Size() == 0) return true;
  TPropertyReader properties{block, [&] { return ReadTitles(block, titles); }, kWithoutAreas};
  fmt::VisitGraphicProperties(properties, index, Minor());
  // The caption is read from the same block after the properties, so it is tried only once they
  // were read whole. A null caption means the caller does not want it, and the rest of the block
  // is left unread.
  if (!properties.Ok || (caption && !ReadCaption(kind, n, block, *caption))) {
    clear(index);
    ClearTitles(titles);
    if (caption) ClearSectionList(*caption);
    return false;
  }
  index.FenLei = MapGroupTags(index.FenLei);
  index.DiQu = MapGroupTags(index.DiQu);
  return true;
}

bool TData2005::ReadPictureIndex(int32_t n, TPictureIndex& index, TTitleSections& titles,
                                 TSectionList* caption) {
  return ReadGraphicIndex(asPicture, n, index, titles, caption, &ClearPictureIndex);
}

bool TData2005::ReadTableIndex(int32_t n, TTableIndex& index, TTitleSections& titles,
                               TSectionList* caption) {
  return ReadGraphicIndex(asTable, n, index, titles, caption, &ClearTableIndex);
}

bool TData2005::ReadAdvertIndex(int32_t n, TAdvertIndex& index, TTitleSections& titles) {
  ClearAdvertIndex(index);
  ClearTitles(titles);
  TBufferStream block;
  if (!ReadRecord(asAdvert, n) || !ReadPropertyBlock(asAdvert, block)) return false;
  TRecordReader record{CurrentRecord(asAdvert)};
  fmt::VisitAdvertRecord(record, index);
  TPropertyReader properties{block, [&] { return ReadTitles(block, titles); }, kWithoutAreas};
  fmt::VisitAdvertProperties(properties, index, Minor());
  if (!properties.Ok) {
    ClearAdvertIndex(index);
    ClearTitles(titles);
    return false;
  }
  index.GGFenLei = MapGroupTags(index.GGFenLei);
  index.DiQu = MapGroupTags(index.DiQu);
  return true;
}

bool TData2005::ReadFormatIndex(int32_t n, TFormatIndex& index) {
  ClearFormatIndex(index);
  TBufferStream block;
  if (!ReadRecord(asFormat, n) || !ReadPropertyBlock(asFormat, block)) return false;
  TRecordReader record{CurrentRecord(asFormat)};
  fmt::VisitFormatRecord(record, index);
  // The count comes from the fixed record, but the areas themselves lie in the property block, so
  // the two can disagree in a damaged group.
  const int32_t areas = I32At(record.Record, fmt::format::kAreaCount);
  const int m = Minor();
  // The record gives the number of areas; a number the block cannot hold is damage.
  const auto readAreas = [&] {
    if (areas <= 0) return true;
    // Dividing the remaining bytes avoids the overflow that multiplying a damaged count could
    // cause, and it bounds the resize below. With 20 bytes per area and 50 bytes left, 50 / 20
    // gives 2, so a count of 3 is refused before anything is allocated.
    if (areas > block.Remaining() / fmt::kAreaRecordSize) return false;
    index.Areas.resize(static_cast<size_t>(areas));
    for (TArticleRect& area : index.Areas)
      if (!block.ReadI32(area.Left) || !block.ReadI32(area.Top) || !block.ReadI32(area.Right) ||
          !block.ReadI32(area.Bottom) || !block.ReadI32(area.ArticleNo))
        return false;
    // AreaFiles gets the length of Areas in every minor version, so one index serves both lists;
    // before kMinorEditorSource the names simply stay empty. Where names are stored, they follow
    // as a run after the last rectangle, hence the second loop.
    index.AreaFiles.resize(static_cast<size_t>(areas));
    if (m >= fmt::kMinorEditorSource)
      for (std::string& name : index.AreaFiles)
        if (!block.ReadString(name)) return false;
    return true;
  };
  // A page image has no titles to read, so that callback only reports success; the areas take the
  // third place, which the other kinds fill with kWithoutAreas.
  TPropertyReader properties{block, [] { return true; }, readAreas};
  fmt::VisitFormatProperties(properties, index, m);
  if (!properties.Ok) {
    ClearFormatIndex(index);
    return false;
  }
  index.Name = MapGroupTags(index.Name);
  return true;
}

// ---- Content ------------------------------------------------------------------------------------

bool TData2005::LoadArticleContent(int32_t n, TContentSections& sections, TIndexTreeNode** catalogue) {
  return LoadContentBlock(asArticle, n, fmt::article::kBody, sections, catalogue);
}

bool TData2005::LoadAdvertContent(int32_t n, TContentSections& sections, TIndexTreeNode** catalogue) {
  return LoadContentBlock(asAdvert, n, fmt::advert::kBody, sections, catalogue);
}

// ---- Pictures, tables and page files ------------------------------------------------------------

bool TData2005::GetTableData(int32_t n, TByteList& data) {
  return ReadBlockBytes(asTable, n, fmt::table::kData, data);
}

bool TData2005::GetPictureData(int32_t n, TByteList& data) {
  return ReadBlockBytes(asPicture, n, fmt::picture::kData, data);
}

bool TData2005::GetPictureImage(int32_t n, QImage& graphic) {
  return ReadBlockImage(asPicture, n, fmt::picture::kData, fmt::picture::kFormatCode, graphic);
}

bool TData2005::GetFormatData(int32_t n, TByteList& data) {
  // This is the entry of the page's picture, not the page file that the layout names as the
  // content of a page image.
  return ReadBlockBytes(asFormat, n, fmt::format::kPicture, data);
}

bool TData2005::GetFormatImage(int32_t n, QImage& graphic) {
  return ReadBlockImage(asFormat, n, fmt::format::kPicture, fmt::format::kFormatCode, graphic);
}

namespace {

// Where the thumbnail and its format code lie; only pictures, tables and page images have one.
bool ThumbnailFields(TArticleState kind, int& entry, int& format) {
  switch (kind) {
    case asPicture:
      entry = fmt::picture::kThumbnail;
      // A picture's thumbnail is decoded by the same format code that GetPictureImage uses for the
      // picture itself.
      format = fmt::picture::kFormatCode;
      return true;
    case asTable:
      entry = fmt::table::kThumbnail;
      format = fmt::table::kFormatCode;
      return true;
    case asFormat:
      entry = fmt::format::kThumbnail;
      format = fmt::format::kFormatCode;
      return true;
    default:
      return false;
  }
}

}  // namespace

bool TData2005::GetThumbnailData(TArticleState kind, int32_t n, TByteList& data) {
  // Cleared first because an article or advert stops at ThumbnailFields and never reaches the
  // read, which would otherwise leave the caller's old bytes in place.
  data.clear();
  int entry = 0, format = 0;
  return ThumbnailFields(kind, entry, format) && ReadBlockBytes(kind, n, entry, data);
}

bool TData2005::GetThumbnail(TArticleState kind, int32_t n, QImage& graphic) {
  graphic = QImage();
  int entry = 0, format = 0;
  return ThumbnailFields(kind, entry, format) && ReadBlockImage(kind, n, entry, format, graphic);
}
