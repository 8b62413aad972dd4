#include "dataaccess/Data2004.h"

#include <QBuffer>

#include <array>

namespace {

// Files, by file id (kind k: 3k index, 3k + 1 content, 3k + 2 dictionary; 15 the list file).
// Only pictures and page images are split into volumes, numbered in decimal: volume 7 of the
// pictures is PICT007.CNT.
constexpr int kFileIdCount2004 = 16;
constexpr std::array<const char*, kFileIdCount2004> kFileNames2004 = {
    "ARTICLE.IDX", "ARTICLE.CNT", "ARTICLE.DIC",  //
    "PICTURE.IDX", "PICT%3d.CNT", "PICT%3d.DIC",  //
    "TABLE.IDX",   "TABLE.CNT",   "TABLE.DIC",    //
    "ADVERT.IDX",  "ADVERT.CNT",  "ADVERT.DIC",   //
    "FORMAT.IDX",  "FMT%3d.CNT",  "FMT%3d.DIC",   //
    "LIST.CNT"};

// Index records, in the frame of the 2005 format (record count and deleted items). Every record
// starts with the month and day of its date (u8 each); the year lies at an offset of each kind.
// An entry is i32 offset + i32 signed size of a content block.
constexpr int kMonth = 0;
constexpr int kDay = 1;

// ARTICLE.IDX (38-byte records) and ADVERT.IDX (46-byte records) begin alike:
namespace bodied2004 {
constexpr int kYear = 2;            // u16
constexpr int kTiaoHao = 4;         // u16 value id of 条号
constexpr int kProperty = 6;        // entry
constexpr int kBody = 14;           // entry: content sections
constexpr int kQiHao = 22;          // i32 value id of 期号
constexpr int kZongQiHao = 26;      // i32 value id of 总期号
constexpr int kWordCount = 30;      // i32 字数
}  // namespace bodied2004

template <typename A, typename I>
void VisitBodiedRecord2004(A& a, I& index) {
  namespace at = bodied2004;
  a.SplitDate(kMonth, kDay, at::kYear, index.RiQi);
  a.U16(at::kTiaoHao, index.TiaoHao);
  a.I32(at::kQiHao, index.QiHao);
  a.I32(at::kZongQiHao, index.ZQiHao);
  a.I32(at::kWordCount, index.ZiShu);
}

// After that head, an article's record holds:
namespace article2004 {
constexpr int kRelatedAdvert = 34;  // i32, -1 none
}  // namespace article2004

template <typename A, typename I>
void VisitArticleRecord2004(A& a, I& index) {
  VisitBodiedRecord2004(a, index);
  a.I32(article2004::kRelatedAdvert, index.RelatedAdvert);
}

// Pictures and tables end alike, in seven i32 from an offset of each kind: 期号, 总期号, 字数, the
// related advert and the related article (-1 none), and two values carried unchanged.
template <typename A, typename I>
void VisitGraphicTail2004(A& a, I& index, int at) {
  for (int32_t* field : {&index.QiHao, &index.ZQiHao, &index.ZiShu, &index.RelatedAdvert,
                         &index.RelatedArticle, &index.Further[0], &index.Further[1]}) {
    a.I32(at, *field);
    at += 4;
  }
}

// PICTURE.IDX, 75-byte records:
namespace picture2004 {
constexpr int kFormatCode = 2;       // u8 file-type code of the picture
constexpr int kProperty = 3;         // entry
constexpr int kData = 11;            // entry: the picture file
constexpr int kThumbnail = 19;       // entry
constexpr int kVolume = 27;          // u16
constexpr int kYear = 29;            // u16
constexpr int kTiaoHao = 31;         // u16
constexpr int kSequence = 33;        // u16 序号
constexpr int kWidth = 35;           // i32 pixels
constexpr int kHeight = 39;          // i32 pixels
constexpr int kColour = 43;          // i32 value id of 色彩, -1 none
constexpr int kTail = 47;            // the tail, to the end
}  // namespace picture2004

template <typename A, typename I>
void VisitPictureRecord2004(A& a, I& index) {
  namespace at = picture2004;
  a.SplitDate(kMonth, kDay, at::kYear, index.RiQi);
  a.U8(at::kFormatCode, index.FormatCode);
  a.U16(at::kTiaoHao, index.TiaoHao);
  a.U16(at::kSequence, index.Sequence);
  a.I32(at::kWidth, index.Width);
  a.I32(at::kHeight, index.Height);
  a.I32(at::kColour, index.SeCai);
  VisitGraphicTail2004(a, index, at::kTail);
}

// TABLE.IDX, 76-byte records. A 2004 table has no sequence number, and its thumbnail is a bitmap
// whatever the record says.
namespace table2004 {
constexpr int kWidth = 2;            // f64 table units
constexpr int kHeight = 10;          // f64 table units
constexpr int kYear = 18;            // u16
constexpr int kTiaoHao = 20;         // u16; two bytes follow that nothing reads
constexpr int kProperty = 24;        // entry
constexpr int kData = 32;            // entry: the stored table
constexpr int kThumbnail = 40;       // entry, always a bitmap
constexpr int kTail = 48;            // the tail, to the end
}  // namespace table2004

template <typename A, typename I>
void VisitTableRecord2004(A& a, I& index) {
  namespace at = table2004;
  a.SplitDate(kMonth, kDay, at::kYear, index.RiQi);
  a.F64(at::kWidth, index.Width);
  a.F64(at::kHeight, index.Height);
  a.U16(at::kTiaoHao, index.TiaoHao);
  VisitGraphicTail2004(a, index, at::kTail);
}

// And an advert's:
namespace advert2004 {
constexpr int kRelatedArticle = 34;  // i32, -1 none
constexpr int kSize = 38;            // i32 value id of 大小, -1 none
constexpr int kColour = 42;          // i32 value id of 色彩, -1 none
}  // namespace advert2004

template <typename A, typename I>
void VisitAdvertRecord2004(A& a, I& index) {
  namespace at = advert2004;
  VisitBodiedRecord2004(a, index);
  a.I32(at::kRelatedArticle, index.RelatedArticle);
  a.I32(at::kSize, index.DaXiao);
  a.I32(at::kColour, index.SeCai);
}

// FORMAT.IDX, 55-byte records of page images (no page picture, no article areas):
namespace format2004 {
constexpr int kVolume = 2;            // u16
constexpr int kYear = 4;              // u16
constexpr int kThumbnailFormat = 6;   // u8 file-type code of the thumbnail
constexpr int kPageFileOffset = 7;    // i32 offset of the page file's first prefixed block, i32
                                      //   number of blocks
constexpr int kProperty = 15;         // entry
constexpr int kThumbnail = 23;        // entry
constexpr int kQiHao = 31;            // i32
constexpr int kZongQiHao = 35;        // i32
constexpr int kWordCount = 39;        // i32
constexpr int kColour = 43;           // i32, -1 none
constexpr int kThumbnailWidth = 47;   // i32 pixels
constexpr int kThumbnailHeight = 51;  // i32 pixels
}  // namespace format2004

template <typename A, typename I>
void VisitFormatRecord2004(A& a, I& index) {
  namespace at = format2004;
  a.SplitDate(kMonth, kDay, at::kYear, index.RiQi);
  a.U8(at::kThumbnailFormat, index.PictureFormat);
  a.I32(at::kQiHao, index.QiHao);
  a.I32(at::kZongQiHao, index.ZQiHao);
  a.I32(at::kWordCount, index.ZiShu);
  a.I32(at::kColour, index.SeCai);
  a.I32(at::kThumbnailWidth, index.ThumbnailWidth);
  a.I32(at::kThumbnailHeight, index.ThumbnailHeight);
}

// Property blocks, field after field (a string: i32 length and bytes; a list: i32 count and that
// many i32; titles: the lead title, title and subtitle, i32 count and paragraphs each):
//
//   kind             fields
//   article          string 分类, titles, lists 版号 作者 栏目 版名 专题 专刊 关键词, related tables,
//                    related page images, related pictures
//   picture, table   string 分类, lists 栏目 版号 版名, related page images, lists 作者 专题 专刊,
//                    then to the end of the block the caption's section items
//   advert           string 广告分类, titles, lists 关键词 版号 版名, related page images, related
//                    pictures, related tables, lists 产品 单位
//   page image       string name, lists 版号 版名, related articles, related adverts, related
//                    pictures, related tables

template <typename A, typename I>
void VisitArticleProperties2004(A& a, I& index) {
  a(index.FenLei);
  a.Titles();
  for (auto* list : {&index.BanHao, &index.ZuoZhe, &index.LanMu, &index.BanMing, &index.ZhuanTi,
                     &index.ZhuanKan, &index.GuanJC, &index.RelatedTables, &index.RelatedFormats,
                     &index.RelatedPictures})
    a(*list);
}

// The caption that follows is read apart, and only when asked for.
template <typename A, typename I>
void VisitGraphicProperties2004(A& a, I& index) {
  a(index.FenLei);
  for (auto* list : {&index.LanMu, &index.BanHao, &index.BanMing, &index.RelatedFormats, &index.ZuoZhe,
                     &index.ZhuanTi, &index.ZhuanKan})
    a(*list);
}

template <typename A, typename I>
void VisitAdvertProperties2004(A& a, I& index) {
  a(index.GGFenLei);
  a.Titles();
  for (auto* list : {&index.GuanJC, &index.BanHao, &index.BanMing, &index.RelatedFormats,
                     &index.RelatedPictures, &index.RelatedTables, &index.ChanPin, &index.DanWei})
    a(*list);
}

template <typename A, typename I>
void VisitFormatProperties2004(A& a, I& index) {
  a(index.Name);
  for (auto* list : {&index.BanHao, &index.BanMing, &index.RelatedArticles, &index.RelatedAdverts,
                     &index.RelatedPictures, &index.RelatedTables})
    a(*list);
}

// Thumbnails of tables are bitmaps; a picture's thumbnail is shown as a bitmap too.
constexpr uint8_t kBitmapCode = 1;
constexpr uint8_t kJpegCode = 2;

TFormatReader::TLayout Layout2004() {
  TFormatReader::TLayout layout;
  layout.RecordSizes = {38, 75, 76, 46, 55};
  layout.Counted = true;
  layout.FormatYear = 2004;
  layout.VolumeOffsets = {-1, picture2004::kVolume, -1, -1, format2004::kVolume};
  layout.PropertyOffsets = {bodied2004::kProperty, picture2004::kProperty, table2004::kProperty,
                            bodied2004::kProperty, format2004::kProperty};
  layout.PropertyAtZero = {false, false, false, false, false};
  layout.ContentOffsets = {bodied2004::kBody, picture2004::kData, table2004::kData, bodied2004::kBody,
                           format2004::kPageFileOffset};
  layout.CountsLimitLists = true;
  layout.PageFileMayBeAbsent = true;
  return layout;
}

}  // namespace

TData2004::TData2004() : TFormatReader(Layout2004()) {}

TData2004::~TData2004() = default;

std::unique_ptr<TDataServer> TData2004::Create() { return std::make_unique<TData2004>(); }

std::string TData2004::FileNamePattern(int fileId) {
  if (fileId < 0 || fileId >= kFileIdCount2004) return {};
  return kFileNames2004[fileId];
}

// 62 rows: 0 to 8, 11 to 15, 22 to 27, 32 to 42, 44 to 48, 50 to 56, 60, 65, 66, 64, 63, 62, 61,
// 81, 68, 70 to 79. The other rows (buttons, links and small text among them) have no byte.
const std::vector<uint8_t>& TData2004::TagOrder() {
  static const std::vector<uint8_t> order = [] {
    std::vector<uint8_t> rows;
    auto run = [&rows](int first, int last) {
      for (int row = first; row <= last; ++row) rows.push_back(static_cast<uint8_t>(row));
    };
    run(0, 8);
    run(11, 15);
    run(22, 27);
    run(32, 42);
    run(44, 48);
    run(50, 56);
    for (int row : {60, 65, 66, 64, 63, 62, 61, 81, 68}) rows.push_back(static_cast<uint8_t>(row));
    run(70, 79);
    return rows;
  }();
  return order;
}

// ---- The list file ------------------------------------------------------------------------------

// The settings block (see OpenSettingsBlock): glyph sets; two sections that nothing reads, each
// an i32 n and n bytes (none when n <= 0); the directory; the settings line (no key widths: a 2004
// group's compact dates use four digits for the year and two for the month); 62 tag bytes;
// mark-item strings.
void TData2004::ReadListFile() {
  TBufferStream block;
  if (listFile_ || !OpenSettingsBlock(block)) return;
  ReadGlyphSets(block);
  for (int skipped = 0; skipped < 2; ++skipped) {
    int32_t size = 0;
    if (!block.ReadI32(size) || size > block.Remaining() ||
        (size > 0 && !block.SetPosition(block.Position() + size))) {
      listFile_.reset();
      return;
    }
  }
  ReadDirectoryAndSettings(block, TagOrder(), false);
}

// ---- Item records -------------------------------------------------------------------------------

bool TData2004::ReadArticleIndex(int32_t n, TArticleIndex& index, TTitleSections& titles) {
  ClearArticleIndex(index);
  ClearTitles(titles);
  auto fail = [&] {
    ClearArticleIndex(index);
    ClearTitles(titles);
    return false;
  };
  if (!ReadRecord(asArticle, n)) return false;
  TBufferStream block;
  if (!ReadPropertyBlock(asArticle, block)) return fail();
  TRecordReader record{CurrentRecord(asArticle)};
  VisitArticleRecord2004(record, index);
  TPropertyReader properties{block, [&] { return ReadTitles(block, titles); }, kWithoutAreas};
  VisitArticleProperties2004(properties, index);
  if (!properties.Ok) return fail();
  index.FenLei = MapGroupTags(index.FenLei);
  return true;
}

template <typename I>
bool TData2004::ReadGraphicProperties(TArticleState kind, int32_t n, TBufferStream& block, I& index,
                                      TSectionList* caption) {
  TPropertyReader properties{block, [] { return true; }, kWithoutAreas};
  VisitGraphicProperties2004(properties, index);
  if (!properties.Ok || (caption && !ReadCaption(kind, n, block, *caption))) return false;
  index.FenLei = MapGroupTags(index.FenLei);
  return true;
}

bool TData2004::ReadPictureIndex(int32_t n, TPictureIndex& index, TTitleSections& titles,
                                 TSectionList* caption) {
  ClearPictureIndex(index);
  ClearTitles(titles);
  if (caption) ClearSectionList(*caption);
  auto fail = [&] {
    ClearPictureIndex(index);
    if (caption) ClearSectionList(*caption);
    return false;
  };
  if (!ReadRecord(asPicture, n)) return false;
  TBufferStream block;
  if (!ReadPropertyBlock(asPicture, block)) return fail();
  TRecordReader record{CurrentRecord(asPicture)};
  VisitPictureRecord2004(record, index);
  if (!ReadGraphicProperties(asPicture, n, block, index, caption)) return fail();
  return true;
}

bool TData2004::ReadTableIndex(int32_t n, TTableIndex& index, TTitleSections& titles,
                               TSectionList* caption) {
  ClearTableIndex(index);
  ClearTitles(titles);
  if (caption) ClearSectionList(*caption);
  auto fail = [&] {
    ClearTableIndex(index);
    if (caption) ClearSectionList(*caption);
    return false;
  };
  if (!ReadRecord(asTable, n)) return false;
  TBufferStream block;
  if (!ReadPropertyBlock(asTable, block)) return fail();
  TRecordReader record{CurrentRecord(asTable)};
  VisitTableRecord2004(record, index);
  index.Sequence = 0;
  index.ThumbnailFormat = kBitmapCode;
  if (!ReadGraphicProperties(asTable, n, block, index, caption)) return fail();
  return true;
}

bool TData2004::ReadAdvertIndex(int32_t n, TAdvertIndex& index, TTitleSections& titles) {
  ClearAdvertIndex(index);
  ClearTitles(titles);
  auto fail = [&] {
    ClearAdvertIndex(index);
    ClearTitles(titles);
    return false;
  };
  if (!ReadRecord(asAdvert, n)) return false;
  TBufferStream block;
  if (!ReadPropertyBlock(asAdvert, block)) return fail();
  TRecordReader record{CurrentRecord(asAdvert)};
  VisitAdvertRecord2004(record, index);
  TPropertyReader properties{block, [&] { return ReadTitles(block, titles); }, kWithoutAreas};
  VisitAdvertProperties2004(properties, index);
  if (!properties.Ok) return fail();
  index.GGFenLei = MapGroupTags(index.GGFenLei);
  return true;
}

bool TData2004::ReadFormatIndex(int32_t n, TFormatIndex& index) {
  ClearFormatIndex(index);
  auto fail = [&] {
    ClearFormatIndex(index);
    return false;
  };
  if (!ReadRecord(asFormat, n)) return false;
  TBufferStream block;
  if (!ReadPropertyBlock(asFormat, block)) return fail();
  TRecordReader record{CurrentRecord(asFormat)};
  VisitFormatRecord2004(record, index);
  TPropertyReader properties{block, [] { return true; }, kWithoutAreas};
  VisitFormatProperties2004(properties, index);
  if (!properties.Ok) return fail();
  index.Name = MapGroupTags(index.Name);
  return true;
}

// ---- Contents -----------------------------------------------------------------------------------

bool TData2004::ReadSectionItem(TStream& stream, TSectionItem& item, bool& kept,
                                TSectionSource& source) {
  kept = true;
  if (!ReadCommonSectionItem(stream, item, source)) return false;
  if (item.Kind == skPicture && item.Style > 2) item.Style = 1;
  return true;
}

bool TData2004::LoadArticleContent(int32_t n, TContentSections& sections, TIndexTreeNode** catalogue) {
  return LoadContentBlock(asArticle, n, bodied2004::kBody, sections, catalogue);
}

bool TData2004::LoadAdvertContent(int32_t n, TContentSections& sections, TIndexTreeNode** catalogue) {
  return LoadContentBlock(asAdvert, n, bodied2004::kBody, sections, catalogue);
}

// ---- Pictures, tables and thumbnails ------------------------------------------------------------

bool TData2004::GetTableData(int32_t n, TByteList& data) {
  return ReadBlockBytes(asTable, n, table2004::kData, data);
}

bool TData2004::GetPictureData(int32_t n, TByteList& data) {
  return ReadBlockBytes(asPicture, n, picture2004::kData, data);
}

bool TData2004::GetPictureImage(int32_t n, QImage& graphic) {
  return ReadBlockImage(asPicture, n, picture2004::kData, picture2004::kFormatCode, graphic);
}

namespace {

int ThumbnailEntry(TArticleState kind) {
  switch (kind) {
    case asPicture: return picture2004::kThumbnail;
    case asTable: return table2004::kThumbnail;
    case asFormat: return format2004::kThumbnail;
    default: return -1;
  }
}

}  // namespace

// The record names the thumbnail's type only for page images, and pictures stored as JPEG may
// keep theirs as a bitmap or as a JPEG: the picture is taken for what its bytes hold.
bool TData2004::GetThumbnail(TArticleState kind, int32_t n, QImage& graphic) {
  graphic = QImage();
  const int entry = ThumbnailEntry(kind);
  return entry >= 0 && ReadBlockPicture(kind, n, entry, graphic);
}

// The thumbnail's bytes; a JPEG picture's thumbnail is given as a bitmap, whichever form it was
// kept in.
bool TData2004::GetThumbnailData(TArticleState kind, int32_t n, TByteList& data) {
  data.clear();
  const int entry = ThumbnailEntry(kind);
  if (entry < 0 || !ReadBlockBytes(kind, n, entry, data)) return false;
  if (kind != asPicture || U8At(CurrentRecord(asPicture), picture2004::kFormatCode) != kJpegCode) return true;
  QImage image;
  QByteArray bitmap;
  QBuffer buffer(&bitmap);
  if (data.empty() || !image.loadFromData(data.data(), static_cast<int>(data.size())) ||
      !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP")) {
    data.clear();
    return false;
  }
  data.assign(bitmap.begin(), bitmap.end());
  return true;
}
