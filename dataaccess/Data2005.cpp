#include "dataaccess/Data2005.h"

#include "dataaccess/Data2005Format.h"
#include "dataaccess/Data2005Records.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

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

// Reads the fixed fields of a record buffer for the record visitors of Data2005Records.h.
struct TRecordReader {
  const std::vector<uint8_t>& Record;
  void U8(int at, uint8_t& value) const { value = U8At(Record, at); }
  void U16(int at, uint16_t& value) const { value = U16At(Record, at); }
  void I32(int at, int32_t& value) const { value = I32At(Record, at); }
  void F64(int at, double& value) const { value = F64At(Record, at); }
};

// Reads a property block for the block visitors of Data2005Records.h. Ok turns false at the first
// field that cannot be read, and nothing is read after it.
template <typename TitlesReader, typename AreasReader>
struct TPropertyReader {
  TBufferStream& Block;
  TitlesReader ReadTitleLists;
  AreasReader ReadAreas;
  bool Ok = true;

  void operator()(std::string& text) { Ok = Ok && Block.ReadString(text); }
  void operator()(int32_t& value) { Ok = Ok && Block.ReadI32(value); }
  void operator()(TIntegerList& list) { Ok = Ok && Block.ReadIntegerList(list); }
  void Titles() { Ok = Ok && ReadTitleLists(); }
  void Areas() { Ok = Ok && ReadAreas(); }
};
template <typename T, typename A>
TPropertyReader(TBufferStream&, T, A) -> TPropertyReader<T, A>;

// Every kind's block but the page images' has no areas.
const auto kNoAreas = [] { return true; };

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
void TData2005::GetCharVariants(const std::string& text, size_t& position, const TFullTextOptions& options,
                                TWordList& codes) {
  CodeCharacter(text, position, options, codes, fmt::NewCharacterCodes(Minor()));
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
  TBufferStream block;
  if (!ReadRecord(asArticle, n) || !ReadPropertyBlock(asArticle, block)) return false;
  TRecordReader record{files_[asArticle].Record};
  fmt::VisitArticleRecord(record, index);
  TPropertyReader properties{block, [&] { return ReadTitles(block, titles); }, kNoAreas};
  fmt::VisitArticleProperties(properties, index, Minor());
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
  clear(index);
  ClearTitles(titles);
  if (caption) ClearSectionList(*caption);
  TBufferStream block;
  if (!ReadRecord(kind, n) || !ReadPropertyBlock(kind, block)) return false;
  TRecordReader record{files_[kind].Record};
  if constexpr (std::is_same_v<I, TPictureIndex>)
    fmt::VisitPictureRecord(record, index);
  else
    fmt::VisitTableRecord(record, index);
  if (block.Size() == 0) return true;
  TPropertyReader properties{block, [&] { return ReadTitles(block, titles); }, kNoAreas};
  fmt::VisitGraphicProperties(properties, index, Minor());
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
  TRecordReader record{files_[asAdvert].Record};
  fmt::VisitAdvertRecord(record, index);
  TPropertyReader properties{block, [&] { return ReadTitles(block, titles); }, kNoAreas};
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
  TRecordReader record{files_[asFormat].Record};
  fmt::VisitFormatRecord(record, index);
  const int32_t areas = I32At(record.Record, fmt::format::kAreaCount);
  const int m = Minor();
  // The record gives the number of areas; a number the block cannot hold is damage.
  const auto readAreas = [&] {
    if (areas <= 0) return true;
    if (areas > block.Remaining() / fmt::kAreaRecordSize) return false;
    index.Areas.resize(static_cast<size_t>(areas));
    for (TArticleRect& area : index.Areas)
      if (!block.ReadI32(area.Left) || !block.ReadI32(area.Top) || !block.ReadI32(area.Right) ||
          !block.ReadI32(area.Bottom) || !block.ReadI32(area.ArticleNo))
        return false;
    index.AreaFiles.resize(static_cast<size_t>(areas));
    if (m >= fmt::kMinorEditorSource)
      for (std::string& name : index.AreaFiles)
        if (!block.ReadString(name)) return false;
    return true;
  };
  TPropertyReader properties{block, [] { return true; }, readAreas};
  fmt::VisitFormatProperties(properties, index, m);
  if (!properties.Ok) {
    ClearFormatIndex(index);
    return false;
  }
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
