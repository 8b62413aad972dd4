#include "dataaccess/Data2005.h"

#include "dataaccess/Data2005Format.h"

#include <algorithm>
#include <cstring>

namespace fmt = data2005;

namespace {

// Little-endian fields of a record buffer; the caller keeps offset + width within the record.
uint8_t U8At(const std::vector<uint8_t>& r, int at) { return r[at]; }
uint16_t U16At(const std::vector<uint8_t>& r, int at) {
  return static_cast<uint16_t>(r[at] | (r[at + 1] << 8));
}
int32_t I32At(const std::vector<uint8_t>& r, int at) {
  return static_cast<int32_t>(static_cast<uint32_t>(r[at]) | (static_cast<uint32_t>(r[at + 1]) << 8) |
                              (static_cast<uint32_t>(r[at + 2]) << 16) |
                              (static_cast<uint32_t>(r[at + 3]) << 24));
}
double F64At(const std::vector<uint8_t>& r, int at) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | r[at + i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void ClearTitles(TTitleSections& titles) {
  for (auto& title : titles) title.clear();
}

}  // namespace

TData2005::TData2005() {
  for (int kind = 0; kind < ItemKindCount; ++kind) files_[kind].Record.resize(fmt::kRecordSizes[kind]);
}

TData2005::~TData2005() = default;

std::unique_ptr<TDataServer> TData2005::Create() { return std::make_unique<TData2005>(); }

std::string TData2005::FileNamePattern(int fileId) {
  if (fileId < 0 || fileId >= fmt::kFileIdCount) return {};
  return std::string(fmt::kFileNamePatterns[fileId]);
}

std::vector<uint8_t> TData2005::GetTagOrder(int minor) { return fmt::TagOrder(minor); }

void TData2005::Open(const std::string& folder) {
  const std::string previous = Folder;
  TDataServer::Open(folder);
  if (Folder != previous) Clear(false);
  if (!listFile_) OpenListFile();
}

void TData2005::Clear(bool forgetFolder) {
  TDataServer::Clear(forgetFolder);
  ResetDateFormats();
  listFile_.reset();
  for (auto& files : files_) {
    files.Index.reset();
    files.IndexTried = false;
    files.Current = -1;
    files.Volume.reset();
    files.VolumeNumber = -1;
  }
}

// ---- Index files and records --------------------------------------------------------------------

// Index file of one item kind:
//
//   offset  size  field
//   0       16    file header
//   16      4     i32 record count n
//   20      4     i32 deleted count d
//   24      n*R   records, R bytes each (R by kind)
//   end-8d  8d    deleted items: (i32 item number, i32 -1) each
//
// Both counts are checked against the file size before anything is allocated; a file that fails
// leaves the kind without records.
bool TData2005::OpenIndexFile(TArticleState kind) {
  TKindFiles& files = files_[kind];
  if (files.Index) return true;
  if (files.IndexTried) return false;
  files.IndexTried = true;
  auto fail = [&] {
    files.Index.reset();
    RecordCounts[kind] = 0;
    DeletedItems[kind].clear();
    return false;
  };
  files.Index = OpenGroupFile(FileNamePattern(fmt::IndexFileId(kind)), 1);
  if (!files.Index) return fail();
  const int64_t size = files.Index->Size();
  const int64_t recordSize = fmt::kRecordSizes[kind];
  int32_t count = 0, deleted = 0;
  if (!files.Index->SetPosition(fmt::kIndexCountOffset) || !files.Index->ReadI32(count) ||
      !files.Index->ReadI32(deleted))
    return fail();
  if (count < 0 || deleted < 0 ||
      fmt::kIndexRecordsOffset + count * recordSize + deleted * int64_t{fmt::kDeletedEntrySize} > size)
    return fail();
  TArticleDeletedList list(static_cast<size_t>(deleted));
  if (deleted > 0) {
    if (!files.Index->SetPosition(size - deleted * int64_t{fmt::kDeletedEntrySize})) return fail();
    for (auto& entry : list)
      if (!files.Index->ReadI32(entry.ItemNumber) || !files.Index->ReadI32(entry.Flag)) return fail();
    // Deleting and restoring search the list by halves: keep it in order whatever the file says.
    std::stable_sort(list.begin(), list.end(),
                     [](const TDeletedItem& a, const TDeletedItem& b) { return a.ItemNumber < b.ItemNumber; });
  }
  RecordCounts[kind] = count;
  DeletedItems[kind] = std::move(list);
  return true;
}

int32_t TData2005::GetRecordCount(TArticleState kind) {
  if (kind >= ItemKindCount) return 0;
  OpenIndexFile(kind);
  return RecordCounts[kind];
}

// From minor version 8 the dictionaries code a GBK character lead byte first and hold the
// group's self-made characters.
void TData2005::GetCharVariants(const std::string& text, size_t& position, TWordList& codes) {
  CodeCharacter(text, position, codes, fmt::NewCharacterCodes(Minor()));
}

bool TData2005::ReadRecord(TArticleState kind, int32_t n) {
  if (kind >= ItemKindCount || !OpenIndexFile(kind)) return false;
  TKindFiles& files = files_[kind];
  if (n < 0 || n >= RecordCounts[kind]) return false;
  if (files.Current == n) return true;
  files.Current = -1;
  const int64_t size = fmt::kRecordSizes[kind];
  if (!files.Index->SetPosition(fmt::kIndexRecordsOffset + n * size) ||
      !files.Index->ReadBuffer(files.Record.data(), size))
    return false;
  files.Current = n;
  return true;
}

bool TData2005::OpenVolume(TArticleState kind) {
  TKindFiles& files = files_[kind];
  if (files.Current < 0) return false;
  const int32_t volume = U16At(files.Record, fmt::kVolumeOffsets[kind]);
  if (files.Volume && files.VolumeNumber == volume) return true;
  files.Volume.reset();
  files.VolumeNumber = -1;
  files.Volume = OpenGroupFile(
      fmt::VolumeFileName(FileNamePattern(fmt::ContentFileId(kind)), static_cast<uint32_t>(volume)), 1);
  if (!files.Volume) return false;
  files.VolumeNumber = volume;
  return true;
}

TBlockEntry TData2005::RecordEntry(TArticleState kind, int offset) const {
  const auto& record = files_[kind].Record;
  return TBlockEntry{I32At(record, offset), I32At(record, offset + 4)};
}

bool TData2005::ReadVolumeBlock(TArticleState kind, const TBlockEntry& entry, TBufferStream& block) {
  block.Clear();
  if (!OpenVolume(kind)) return false;
  try {
    return ReadContentBlock(*files_[kind].Volume, &entry, block);
  } catch (const EZLibError&) {
    block.Clear();
    return false;
  }
}

// The property block of the current record. Pictures and tables accept one at offset 0 with size
// 0, which is an empty block; the other kinds need a block behind the file header.
bool TData2005::ReadPropertyBlock(TArticleState kind, TBufferStream& block) {
  const TBlockEntry entry = RecordEntry(kind, fmt::kPropertyOffsets[kind]);
  block.Clear();
  if (entry.Offset < 0 || (entry.Offset == 0 && !fmt::kPropertyAtZeroAllowed[kind])) return false;
  if (entry.Offset == 0) return entry.Size == 0 && OpenVolume(kind);
  return ReadVolumeBlock(kind, entry, block);
}

bool TData2005::HasContent(TArticleState kind, int32_t n, bool body) {
  if (kind >= ItemKindCount || !ReadRecord(kind, n)) return false;
  const TBlockEntry property = RecordEntry(kind, fmt::kPropertyOffsets[kind]);
  if (property.Offset < 0 || (property.Offset == 0 && !fmt::kPropertyAtZeroAllowed[kind])) return false;
  if (!OpenVolume(kind)) return false;
  if (!body) return true;
  const auto& record = files_[kind].Record;
  auto present = [](const TBlockEntry& e) { return e.Offset > 0 && e.Size != 0; };
  switch (kind) {
    case asArticle: return present(RecordEntry(kind, fmt::article::kBody));
    case asPicture: return present(RecordEntry(kind, fmt::picture::kData));
    case asTable: return present(RecordEntry(kind, fmt::table::kData));
    case asAdvert: return present(RecordEntry(kind, fmt::advert::kBody));
    case asFormat:
      return I32At(record, fmt::format::kPageFileOffset) > 0 &&
             I32At(record, fmt::format::kPageFileBlocks) != 0;
  }
  return false;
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
  const auto& r = files_[asArticle].Record;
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
  const auto& r = files_[asPicture].Record;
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
  const auto& r = files_[asTable].Record;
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
  const auto& r = files_[asAdvert].Record;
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
  const auto& r = files_[asFormat].Record;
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

// The caption items that end the property block of a picture or a table. A caption that shows
// the item it belongs to, directly or through others, would be read without end: such an item
// fails, and the list that shows it drops it.
bool TData2005::ReadCaption(TArticleState kind, int32_t n, TBufferStream& block, TSectionList& caption) {
  const auto reading = std::make_pair(int{kind}, n);
  if (std::find(itemsBeingRead_.begin(), itemsBeingRead_.end(), reading) != itemsBeingRead_.end())
    return false;
  itemsBeingRead_.push_back(reading);
  TSectionSource source;
  source.Kind = kind;
  source.Record = n;
  const bool ok = ReadSectionsToEnd(block, caption, source);
  itemsBeingRead_.pop_back();
  return ok;
}

// ---- Content ------------------------------------------------------------------------------------

// Body block of an article or an advert: the prologue, body and epilogue lists, each an i32 count
// followed by that many section items.
bool TData2005::LoadContent(TArticleState kind, int32_t n, TContentSections& sections,
                            TIndexTreeNode** catalogue) {
  for (auto& list : sections) ClearSectionList(list);
  if (catalogue) FreeTreeNodes(*catalogue);
  if (!ReadRecord(kind, n)) return false;
  const int bodyOffset = kind == asArticle ? fmt::article::kBody : fmt::advert::kBody;
  TBufferStream block;
  if (!ReadVolumeBlock(kind, RecordEntry(kind, bodyOffset), block)) return false;
  TSectionSource source;
  source.Kind = kind;
  source.Record = n;
  source.Catalogue = catalogue;
  for (auto& list : sections) {
    int32_t count = 0;
    if (!block.ReadI32(count) || !ReadSectionList(block, count, list, source)) {
      for (auto& emptied : sections) ClearSectionList(emptied);
      if (catalogue) FreeTreeNodes(*catalogue);
      return false;
    }
  }
  return true;
}

bool TData2005::LoadArticleContent(int32_t n, TContentSections& sections, TIndexTreeNode** catalogue) {
  return LoadContent(asArticle, n, sections, catalogue);
}

bool TData2005::LoadAdvertContent(int32_t n, TContentSections& sections, TIndexTreeNode** catalogue) {
  return LoadContent(asAdvert, n, sections, catalogue);
}

// ---- Pictures, tables and page files ------------------------------------------------------------

bool TData2005::ReadBlockBytes(TArticleState kind, int32_t n, int entryOffset, TByteList& data) {
  data.clear();
  TBufferStream block;
  if (!ReadRecord(kind, n) || !ReadVolumeBlock(kind, RecordEntry(kind, entryOffset), block))
    return false;
  if (block.Data) data = *block.Data;
  return true;
}

bool TData2005::ReadBlockImage(TArticleState kind, int32_t n, int entryOffset, int formatOffset,
                               QImage& graphic) {
  graphic = QImage();
  if (!ReadRecord(kind, n) || !OpenVolume(kind)) return false;
  const uint8_t code = U8At(files_[kind].Record, formatOffset);
  try {
    return LoadGraphicBlock(files_[kind].Volume.get(), RecordEntry(kind, entryOffset), code, graphic);
  } catch (const EZLibError&) {
    graphic = QImage();
    return false;
  }
}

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

bool TData2005::ReadChainedFile(TArticleState kind, int32_t n, int32_t offset, int32_t count,
                                const std::string& fileName) {
  if (kind >= ItemKindCount || !ReadRecord(kind, n) || !OpenVolume(kind)) return false;
  return WriteChainedFile(*files_[kind].Volume, offset, count, fileName);
}
