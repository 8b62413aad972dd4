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

// Index records, in the frame of the 2005 format (record count and deleted items). Dates are
// split: u8 month at 0, u8 day at 1 and a u16 year at an offset of each kind. An entry is i32
// offset + i32 signed size of a content block.
namespace article2004 {  // 38 bytes
constexpr int kYear = 2;            // u16
constexpr int kTiaoHao = 4;         // u16 value id of 条号
constexpr int kProperty = 6;        // entry
constexpr int kBody = 14;           // entry: content sections
constexpr int kQiHao = 22;          // i32 value id of 期号
constexpr int kZongQiHao = 26;      // i32 value id of 总期号
constexpr int kWordCount = 30;      // i32 字数
constexpr int kRelatedAdvert = 34;  // i32, -1 none
}  // namespace article2004

namespace picture2004 {  // 75 bytes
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
constexpr int kQiHao = 47;
constexpr int kZongQiHao = 51;
constexpr int kWordCount = 55;
constexpr int kRelatedAdvert = 59;   // i32, -1 none
constexpr int kRelatedArticle = 63;  // i32, -1 none
constexpr int kFurther1 = 67;        // i32, carried unchanged
constexpr int kFurther2 = 71;
}  // namespace picture2004

namespace table2004 {  // 76 bytes
constexpr int kWidth = 2;            // f64 table units
constexpr int kHeight = 10;          // f64 table units
constexpr int kYear = 18;            // u16
constexpr int kTiaoHao = 20;         // u16; two bytes follow that nothing reads
constexpr int kProperty = 24;        // entry
constexpr int kData = 32;            // entry: the stored table
constexpr int kThumbnail = 40;       // entry, always a bitmap
constexpr int kQiHao = 48;
constexpr int kZongQiHao = 52;
constexpr int kWordCount = 56;
constexpr int kRelatedAdvert = 60;
constexpr int kRelatedArticle = 64;
constexpr int kFurther1 = 68;
constexpr int kFurther2 = 72;
}  // namespace table2004

namespace advert2004 {  // 46 bytes
constexpr int kYear = 2;
constexpr int kTiaoHao = 4;
constexpr int kProperty = 6;         // entry
constexpr int kBody = 14;            // entry: content sections
constexpr int kQiHao = 22;
constexpr int kZongQiHao = 26;
constexpr int kWordCount = 30;
constexpr int kRelatedArticle = 34;  // i32, -1 none
constexpr int kSize = 38;            // i32 value id of 大小, -1 none
constexpr int kColour = 42;          // i32 value id of 色彩, -1 none
}  // namespace advert2004

namespace format2004 {  // 55 bytes: page images
constexpr int kVolume = 2;            // u16
constexpr int kYear = 4;              // u16
constexpr int kThumbnailFormat = 6;   // u8 file-type code of the thumbnail
constexpr int kPageFileOffset = 7;    // i32 offset of the page file's first prefixed block
constexpr int kProperty = 15;         // entry
constexpr int kThumbnail = 23;        // entry
constexpr int kQiHao = 31;
constexpr int kZongQiHao = 35;
constexpr int kWordCount = 39;
constexpr int kColour = 43;           // i32, -1 none
constexpr int kThumbnailWidth = 47;   // i32 pixels
constexpr int kThumbnailHeight = 51;
}  // namespace format2004

constexpr int kMonth = 0;  // u8, in every record
constexpr int kDay = 1;    // u8

// Thumbnails of tables are bitmaps; a picture's thumbnail is shown as a bitmap too.
constexpr uint8_t kBitmapCode = 1;
constexpr uint8_t kJpegCode = 2;

TFormatReader::TLayout Layout2004() {
  TFormatReader::TLayout layout;
  layout.RecordSizes = {38, 75, 76, 46, 55};
  layout.Counted = true;
  layout.VolumeOffsets = {-1, picture2004::kVolume, -1, -1, format2004::kVolume};
  layout.PropertyOffsets = {article2004::kProperty, picture2004::kProperty, table2004::kProperty,
                            advert2004::kProperty, format2004::kProperty};
  layout.PropertyAtZero = {false, false, false, false, false};
  layout.ContentOffsets = {article2004::kBody, picture2004::kData, table2004::kData, advert2004::kBody,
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

TPackedDate TData2004::RecordDate(TArticleState kind, int yearOffset) const {
  const auto& r = CurrentRecord(kind);
  return PackDate(U16At(r, yearOffset), U8At(r, kMonth), U8At(r, kDay));
}

// Property block: string 分类; titles; lists 版号, 作者, 栏目, 版名, 专题, 专刊, 关键词, related
// tables, related page images, related pictures.
bool TData2004::ReadArticleIndex(int32_t n, TArticleIndex& index, TTitleSections& titles) {
  ClearArticleIndex(index);
  ClearTitles(titles);
  auto fail = [&] {
    ClearArticleIndex(index);
    ClearTitles(titles);
    return false;
  };
  namespace at = article2004;
  if (!ReadRecord(asArticle, n)) return false;
  const auto& r = CurrentRecord(asArticle);
  TBufferStream block;
  if (!ReadPropertyBlock(asArticle, block)) return fail();
  index.RiQi = RecordDate(asArticle, at::kYear);
  index.TiaoHao = U16At(r, at::kTiaoHao);
  index.QiHao = I32At(r, at::kQiHao);
  index.ZQiHao = I32At(r, at::kZongQiHao);
  index.ZiShu = I32At(r, at::kWordCount);
  index.RelatedAdvert = I32At(r, at::kRelatedAdvert);
  const bool ok = block.ReadString(index.FenLei) && ReadTitles(block, titles) &&
                  block.ReadIntegerList(index.BanHao) && block.ReadIntegerList(index.ZuoZhe) &&
                  block.ReadIntegerList(index.LanMu) && block.ReadIntegerList(index.BanMing) &&
                  block.ReadIntegerList(index.ZhuanTi) && block.ReadIntegerList(index.ZhuanKan) &&
                  block.ReadIntegerList(index.GuanJC) && block.ReadIntegerList(index.RelatedTables) &&
                  block.ReadIntegerList(index.RelatedFormats) &&
                  block.ReadIntegerList(index.RelatedPictures);
  if (!ok) return fail();
  index.FenLei = MapGroupTags(index.FenLei);
  return true;
}

template <typename I>
bool TData2004::ReadGraphicProperties(TArticleState kind, int32_t n, TBufferStream& block, I& index,
                                      TSectionList* caption) {
  bool ok = block.ReadString(index.FenLei) && block.ReadIntegerList(index.LanMu) &&
            block.ReadIntegerList(index.BanHao) && block.ReadIntegerList(index.BanMing) &&
            block.ReadIntegerList(index.RelatedFormats) && block.ReadIntegerList(index.ZuoZhe) &&
            block.ReadIntegerList(index.ZhuanTi) && block.ReadIntegerList(index.ZhuanKan);
  if (ok && caption) ok = ReadCaption(kind, n, block, *caption);
  if (!ok) return false;
  index.FenLei = MapGroupTags(index.FenLei);
  return true;
}

// Property block: string 分类 (no titles); lists 栏目, 版号, 版名, related page images, 作者, 专题,
// 专刊; then, up to the end of the block, the caption's section items (read only when asked for).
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
  namespace at = picture2004;
  if (!ReadRecord(asPicture, n)) return false;
  const auto& r = CurrentRecord(asPicture);
  TBufferStream block;
  if (!ReadPropertyBlock(asPicture, block)) return fail();
  index.RiQi = RecordDate(asPicture, at::kYear);
  index.FormatCode = U8At(r, at::kFormatCode);
  index.TiaoHao = U16At(r, at::kTiaoHao);
  index.Sequence = U16At(r, at::kSequence);
  index.Width = I32At(r, at::kWidth);
  index.Height = I32At(r, at::kHeight);
  index.SeCai = I32At(r, at::kColour);
  index.QiHao = I32At(r, at::kQiHao);
  index.ZQiHao = I32At(r, at::kZongQiHao);
  index.ZiShu = I32At(r, at::kWordCount);
  index.RelatedAdvert = I32At(r, at::kRelatedAdvert);
  index.RelatedArticle = I32At(r, at::kRelatedArticle);
  index.Further = {I32At(r, at::kFurther1), I32At(r, at::kFurther2)};
  if (!ReadGraphicProperties(asPicture, n, block, index, caption)) return fail();
  return true;
}

// Property block as the picture's. A 2004 table has no sequence number, and its thumbnail is a
// bitmap whatever the record says.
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
  namespace at = table2004;
  if (!ReadRecord(asTable, n)) return false;
  const auto& r = CurrentRecord(asTable);
  TBufferStream block;
  if (!ReadPropertyBlock(asTable, block)) return fail();
  index.RiQi = RecordDate(asTable, at::kYear);
  index.Width = F64At(r, at::kWidth);
  index.Height = F64At(r, at::kHeight);
  index.TiaoHao = U16At(r, at::kTiaoHao);
  index.Sequence = 0;
  index.ThumbnailFormat = kBitmapCode;
  index.QiHao = I32At(r, at::kQiHao);
  index.ZQiHao = I32At(r, at::kZongQiHao);
  index.ZiShu = I32At(r, at::kWordCount);
  index.RelatedAdvert = I32At(r, at::kRelatedAdvert);
  index.RelatedArticle = I32At(r, at::kRelatedArticle);
  index.Further = {I32At(r, at::kFurther1), I32At(r, at::kFurther2)};
  if (!ReadGraphicProperties(asTable, n, block, index, caption)) return fail();
  return true;
}

// Property block: string 广告分类; titles; lists 关键词, 版号, 版名, related page images, related
// pictures, related tables, 产品, 单位.
bool TData2004::ReadAdvertIndex(int32_t n, TAdvertIndex& index, TTitleSections& titles) {
  ClearAdvertIndex(index);
  ClearTitles(titles);
  auto fail = [&] {
    ClearAdvertIndex(index);
    ClearTitles(titles);
    return false;
  };
  namespace at = advert2004;
  if (!ReadRecord(asAdvert, n)) return false;
  const auto& r = CurrentRecord(asAdvert);
  TBufferStream block;
  if (!ReadPropertyBlock(asAdvert, block)) return fail();
  index.RiQi = RecordDate(asAdvert, at::kYear);
  index.TiaoHao = U16At(r, at::kTiaoHao);
  index.QiHao = I32At(r, at::kQiHao);
  index.ZQiHao = I32At(r, at::kZongQiHao);
  index.ZiShu = I32At(r, at::kWordCount);
  index.RelatedArticle = I32At(r, at::kRelatedArticle);
  index.DaXiao = I32At(r, at::kSize);
  index.SeCai = I32At(r, at::kColour);
  const bool ok = block.ReadString(index.GGFenLei) && ReadTitles(block, titles) &&
                  block.ReadIntegerList(index.GuanJC) && block.ReadIntegerList(index.BanHao) &&
                  block.ReadIntegerList(index.BanMing) && block.ReadIntegerList(index.RelatedFormats) &&
                  block.ReadIntegerList(index.RelatedPictures) &&
                  block.ReadIntegerList(index.RelatedTables) && block.ReadIntegerList(index.ChanPin) &&
                  block.ReadIntegerList(index.DanWei);
  if (!ok) return fail();
  index.GGFenLei = MapGroupTags(index.GGFenLei);
  return true;
}

// Property block: string Name; lists 版号, 版名, related articles, related adverts, related
// pictures, related tables. A 2004 page has no page picture and no article areas.
bool TData2004::ReadFormatIndex(int32_t n, TFormatIndex& index) {
  ClearFormatIndex(index);
  auto fail = [&] {
    ClearFormatIndex(index);
    return false;
  };
  namespace at = format2004;
  if (!ReadRecord(asFormat, n)) return false;
  const auto& r = CurrentRecord(asFormat);
  TBufferStream block;
  if (!ReadPropertyBlock(asFormat, block)) return fail();
  index.RiQi = RecordDate(asFormat, at::kYear);
  index.PictureFormat = U8At(r, at::kThumbnailFormat);
  index.QiHao = I32At(r, at::kQiHao);
  index.ZQiHao = I32At(r, at::kZongQiHao);
  index.ZiShu = I32At(r, at::kWordCount);
  index.SeCai = I32At(r, at::kColour);
  index.ThumbnailWidth = I32At(r, at::kThumbnailWidth);
  index.ThumbnailHeight = I32At(r, at::kThumbnailHeight);
  const bool ok = block.ReadString(index.Name) && block.ReadIntegerList(index.BanHao) &&
                  block.ReadIntegerList(index.BanMing) &&
                  block.ReadIntegerList(index.RelatedArticles) &&
                  block.ReadIntegerList(index.RelatedAdverts) &&
                  block.ReadIntegerList(index.RelatedPictures) &&
                  block.ReadIntegerList(index.RelatedTables);
  if (!ok) return fail();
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
  return LoadContentBlock(asArticle, n, article2004::kBody, sections, catalogue);
}

bool TData2004::LoadAdvertContent(int32_t n, TContentSections& sections, TIndexTreeNode** catalogue) {
  return LoadContentBlock(asAdvert, n, advert2004::kBody, sections, catalogue);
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
