#include "dataaccess/Data2005.h"

#include "dataaccess/Data2005Format.h"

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
  layout.ContentOffsets = {fmt::article::kBody, fmt::picture::kData, fmt::table::kData,
                           fmt::advert::kBody, fmt::format::kPageFileOffset};
  return layout;
}

}  // namespace

TData2005::TData2005() : TFormatReader(Layout2005()) {}

TData2005::~TData2005() = default;

std::unique_ptr<TDataServer> TData2005::Create() { return std::make_unique<TData2005>(); }

std::string TData2005::FileNamePattern(int fileId) {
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
void TData2005::GetCharVariants(const std::string& text, size_t& position, TWordList& codes) {
  CodeCharacter(text, position, codes, fmt::NewCharacterCodes(Minor()));
}

// ---- Item records -------------------------------------------------------------------------------

bool TData2005::ReadArticleIndex(int32_t n, TArticleIndex& index, TTitleSections& titles) {
  ClearArticleIndex(index);
  ClearTitles(titles);
  auto fail = [&] {
    ClearArticleIndex(index);
    ClearTitles(titles);
    return false;
  };
  namespace at = fmt::article;
  if (!ReadRecord(asArticle, n)) return false;
  const auto& r = CurrentRecord(asArticle);
  TBufferStream block;
  if (!ReadPropertyBlock(asArticle, block)) return fail();
  index.TiaoHao = U16At(r, at::kTiaoHao);
  index.RiQi = I32At(r, at::kDate);
  index.RelatedAdvert = I32At(r, at::kRelatedAdvert);
  index.QiHao = I32At(r, at::kQiHao);
  index.ZQiHao = I32At(r, at::kZongQiHao);
  index.ZiShu = I32At(r, at::kWordCount);
  const int m = Minor();
  bool ok = block.ReadString(index.FenLei);
  if (ok && m >= fmt::kMinorRegionText) ok = block.ReadString(index.DiQu);
  ok = ok && ReadTitles(block, titles);
  if (ok && m >= fmt::kMinorIssueDates) ok = block.ReadI32(index.FaBu) && block.ReadI32(index.ShiShi);
  ok = ok && block.ReadIntegerList(index.BanHao) && block.ReadIntegerList(index.ZuoZhe) &&
       block.ReadIntegerList(index.LanMu) && block.ReadIntegerList(index.BanMing) &&
       block.ReadIntegerList(index.ZhuanTi) && block.ReadIntegerList(index.ZhuanKan);
  if (ok && m >= fmt::kMinorCharacterLists)
    ok = block.ReadIntegerList(index.TiCai) && block.ReadIntegerList(index.RenWu) &&
         block.ReadIntegerList(index.JiGou);
  if (ok && m >= fmt::kMinorEditorSource)
    ok = block.ReadIntegerList(index.BianJi) && block.ReadIntegerList(index.LaiYuan);
  ok = ok && block.ReadIntegerList(index.GuanJC) && block.ReadIntegerList(index.RelatedTables) &&
       block.ReadIntegerList(index.RelatedFormats) && block.ReadIntegerList(index.RelatedPictures);
  if (!ok) return fail();
  index.FenLei = MapGroupTags(index.FenLei);
  index.DiQu = MapGroupTags(index.DiQu);
  return true;
}

bool TData2005::ReadPictureIndex(int32_t n, TPictureIndex& index, TTitleSections& titles,
                                 TSectionList* caption) {
  ClearPictureIndex(index);
  ClearTitles(titles);
  if (caption) ClearSectionList(*caption);
  auto fail = [&] {
    ClearPictureIndex(index);
    ClearTitles(titles);
    if (caption) ClearSectionList(*caption);
    return false;
  };
  namespace at = fmt::picture;
  if (!ReadRecord(asPicture, n)) return false;
  const auto& r = CurrentRecord(asPicture);
  TBufferStream block;
  if (!ReadPropertyBlock(asPicture, block)) return fail();
  index.TiaoHao = U16At(r, at::kTiaoHao);
  index.Sequence = U16At(r, at::kSequence);
  index.FormatCode = U8At(r, at::kFormatCode);
  index.RiQi = I32At(r, at::kDate);
  index.Width = I32At(r, at::kWidth);
  index.Height = I32At(r, at::kHeight);
  index.QiHao = I32At(r, at::kQiHao);
  index.ZQiHao = I32At(r, at::kZongQiHao);
  index.ZiShu = I32At(r, at::kWordCount);
  index.SeCai = I32At(r, at::kColour);
  index.RelatedArticle = I32At(r, at::kRelatedArticle);
  index.RelatedAdvert = I32At(r, at::kRelatedAdvert);
  index.Further = {I32At(r, at::kFurther1), I32At(r, at::kFurther2)};
  if (block.Size() == 0) return true;
  const int m = Minor();
  bool ok = block.ReadString(index.FenLei);
  if (ok && m >= fmt::kMinorRegionText) ok = block.ReadString(index.DiQu);
  ok = ok && ReadTitles(block, titles);
  if (ok && m >= fmt::kMinorIssueDates) ok = block.ReadI32(index.FaBu) && block.ReadI32(index.ShiShi);
  ok = ok && block.ReadIntegerList(index.LanMu) && block.ReadIntegerList(index.BanHao) &&
       block.ReadIntegerList(index.BanMing) && block.ReadIntegerList(index.RelatedFormats) &&
       block.ReadIntegerList(index.RelatedPictures) && block.ReadIntegerList(index.RelatedTables) &&
       block.ReadIntegerList(index.ZuoZhe) && block.ReadIntegerList(index.ZhuanTi) &&
       block.ReadIntegerList(index.ZhuanKan);
  if (ok && m >= fmt::kMinorCharacterLists)
    ok = block.ReadIntegerList(index.RenWu) && block.ReadIntegerList(index.JiGou);
  if (ok && m >= fmt::kMinorEditorSource)
    ok = block.ReadIntegerList(index.BianJi) && block.ReadIntegerList(index.LaiYuan);
  if (ok && caption) ok = ReadCaption(asPicture, n, block, *caption);
  if (!ok) return fail();
  index.FenLei = MapGroupTags(index.FenLei);
  index.DiQu = MapGroupTags(index.DiQu);
  return true;
}

bool TData2005::ReadTableIndex(int32_t n, TTableIndex& index, TTitleSections& titles,
                               TSectionList* caption) {
  ClearTableIndex(index);
  ClearTitles(titles);
  if (caption) ClearSectionList(*caption);
  auto fail = [&] {
    ClearTableIndex(index);
    ClearTitles(titles);
    if (caption) ClearSectionList(*caption);
    return false;
  };
  namespace at = fmt::table;
  if (!ReadRecord(asTable, n)) return false;
  const auto& r = CurrentRecord(asTable);
  TBufferStream block;
  if (!ReadPropertyBlock(asTable, block)) return fail();
  index.TiaoHao = U16At(r, at::kTiaoHao);
  index.Sequence = U16At(r, at::kSequence);
  index.Width = F64At(r, at::kWidth);
  index.Height = F64At(r, at::kHeight);
  index.ThumbnailFormat = U8At(r, at::kFormatCode);
  index.RiQi = I32At(r, at::kDate);
  index.QiHao = I32At(r, at::kQiHao);
  index.ZQiHao = I32At(r, at::kZongQiHao);
  index.ZiShu = I32At(r, at::kWordCount);
  index.RelatedArticle = I32At(r, at::kRelatedArticle);
  index.RelatedAdvert = I32At(r, at::kRelatedAdvert);
  index.Further = {I32At(r, at::kFurther1), I32At(r, at::kFurther2)};
  if (block.Size() == 0) return true;
  const int m = Minor();
  bool ok = block.ReadString(index.FenLei);
  if (ok && m >= fmt::kMinorRegionText) ok = block.ReadString(index.DiQu);
  ok = ok && ReadTitles(block, titles);
  if (ok && m >= fmt::kMinorIssueDates) ok = block.ReadI32(index.FaBu) && block.ReadI32(index.ShiShi);
  ok = ok && block.ReadIntegerList(index.LanMu) && block.ReadIntegerList(index.BanHao) &&
       block.ReadIntegerList(index.BanMing) && block.ReadIntegerList(index.RelatedFormats) &&
       block.ReadIntegerList(index.RelatedPictures) && block.ReadIntegerList(index.RelatedTables) &&
       block.ReadIntegerList(index.ZuoZhe) && block.ReadIntegerList(index.ZhuanTi) &&
       block.ReadIntegerList(index.ZhuanKan);
  if (ok && m >= fmt::kMinorCharacterLists)
    ok = block.ReadIntegerList(index.RenWu) && block.ReadIntegerList(index.JiGou);
  if (ok && m >= fmt::kMinorEditorSource)
    ok = block.ReadIntegerList(index.BianJi) && block.ReadIntegerList(index.LaiYuan);
  if (ok && caption) ok = ReadCaption(asTable, n, block, *caption);
  if (!ok) return fail();
  index.FenLei = MapGroupTags(index.FenLei);
  index.DiQu = MapGroupTags(index.DiQu);
  return true;
}

bool TData2005::ReadAdvertIndex(int32_t n, TAdvertIndex& index, TTitleSections& titles) {
  ClearAdvertIndex(index);
  ClearTitles(titles);
  auto fail = [&] {
    ClearAdvertIndex(index);
    ClearTitles(titles);
    return false;
  };
  namespace at = fmt::advert;
  if (!ReadRecord(asAdvert, n)) return false;
  const auto& r = CurrentRecord(asAdvert);
  TBufferStream block;
  if (!ReadPropertyBlock(asAdvert, block)) return fail();
  index.TiaoHao = U16At(r, at::kTiaoHao);
  index.RiQi = I32At(r, at::kDate);
  index.QiHao = I32At(r, at::kQiHao);
  index.ZQiHao = I32At(r, at::kZongQiHao);
  index.ZiShu = I32At(r, at::kWordCount);
  index.RelatedArticle = I32At(r, at::kRelatedArticle);
  index.DaXiao = I32At(r, at::kSize);
  index.SeCai = I32At(r, at::kColour);
  const int m = Minor();
  bool ok = block.ReadString(index.GGFenLei);
  if (ok && m >= fmt::kMinorRegionText) ok = block.ReadString(index.DiQu);
  ok = ok && ReadTitles(block, titles);
  if (ok && m >= fmt::kMinorIssueDates) ok = block.ReadI32(index.FaBu) && block.ReadI32(index.ShiShi);
  if (ok && m >= fmt::kMinorAdvertArea) ok = block.ReadI32(index.MianJi);
  ok = ok && block.ReadIntegerList(index.GuanJC) && block.ReadIntegerList(index.BanHao) &&
       block.ReadIntegerList(index.BanMing) && block.ReadIntegerList(index.RelatedFormats) &&
       block.ReadIntegerList(index.RelatedPictures) && block.ReadIntegerList(index.RelatedTables) &&
       block.ReadIntegerList(index.ChanPin) && block.ReadIntegerList(index.DanWei);
  if (ok && m >= fmt::kMinorAdvertArea)
    ok = block.ReadIntegerList(index.PinPai) && block.ReadIntegerList(index.LeiXing);
  if (!ok) return fail();
  index.GGFenLei = MapGroupTags(index.GGFenLei);
  index.DiQu = MapGroupTags(index.DiQu);
  return true;
}

bool TData2005::ReadFormatIndex(int32_t n, TFormatIndex& index) {
  ClearFormatIndex(index);
  auto fail = [&] {
    ClearFormatIndex(index);
    return false;
  };
  namespace at = fmt::format;
  if (!ReadRecord(asFormat, n)) return false;
  const auto& r = CurrentRecord(asFormat);
  TBufferStream block;
  if (!ReadPropertyBlock(asFormat, block)) return fail();
  index.RiQi = I32At(r, at::kDate);
  index.PictureFormat = U8At(r, at::kFormatCode);
  index.QiHao = I32At(r, at::kQiHao);
  index.ZQiHao = I32At(r, at::kZongQiHao);
  index.ZiShu = I32At(r, at::kWordCount);
  index.SeCai = I32At(r, at::kColour);
  index.PdfWidth = I32At(r, at::kPageWidth);
  index.PdfHeight = I32At(r, at::kPageHeight);
  index.PictureWidth = I32At(r, at::kPictureWidth);
  index.PictureHeight = I32At(r, at::kPictureHeight);
  index.ThumbnailWidth = I32At(r, at::kThumbnailWidth);
  index.ThumbnailHeight = I32At(r, at::kThumbnailHeight);
  const int32_t areas = I32At(r, at::kAreaCount);
  const int m = Minor();
  bool ok = block.ReadString(index.Name);
  if (ok && areas > 0) {
    ok = areas <= block.Remaining() / fmt::kAreaRecordSize;
    if (ok) index.Areas.resize(static_cast<size_t>(areas));
    for (size_t i = 0; ok && i < index.Areas.size(); ++i) {
      TArticleRect& area = index.Areas[i];
      ok = block.ReadI32(area.Left) && block.ReadI32(area.Top) && block.ReadI32(area.Right) &&
           block.ReadI32(area.Bottom) && block.ReadI32(area.ArticleNo);
    }
    if (ok) index.AreaFiles.resize(static_cast<size_t>(areas));
    for (size_t i = 0; ok && m >= fmt::kMinorEditorSource && i < index.AreaFiles.size(); ++i)
      ok = block.ReadString(index.AreaFiles[i]);
  }
  ok = ok && block.ReadIntegerList(index.BanHao) && block.ReadIntegerList(index.BanMing);
  if (ok && m >= fmt::kMinorPageSpecial) ok = block.ReadIntegerList(index.ZhuanKan);
  if (ok && m >= fmt::kMinorEditorSource) ok = block.ReadIntegerList(index.BianJi);
  ok = ok && block.ReadIntegerList(index.RelatedArticles) &&
       block.ReadIntegerList(index.RelatedAdverts) && block.ReadIntegerList(index.RelatedPictures) &&
       block.ReadIntegerList(index.RelatedTables);
  if (!ok) return fail();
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
  data.clear();
  int entry = 0, format = 0;
  return ThumbnailFields(kind, entry, format) && ReadBlockBytes(kind, n, entry, data);
}

bool TData2005::GetThumbnail(TArticleState kind, int32_t n, QImage& graphic) {
  graphic = QImage();
  int entry = 0, format = 0;
  return ThumbnailFields(kind, entry, format) && ReadBlockImage(kind, n, entry, format, graphic);
}
