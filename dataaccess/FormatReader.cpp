// Index files, records, content volumes and blocks of the stored formats.
#include "dataaccess/FormatReader.h"

#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/AtomicFile.h"
#include "platform/GbkText.h"


#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>

// Turns an item kind and record number into stored bytes, pictures or exported page files.
// OpenIndexFile opens a kind's index once, ReadRecord brings one record into that kind's buffer,
// OpenVolume picks the content file the buffered record names, and the block readers follow
// entries decoded from the same buffer. That order matters: RecordEntry and OpenVolume work on
// whatever record is current, so ReadRecord has to succeed first. The per-kind state in files_ is
// shared by these methods and lasts until Clear, which Open calls when the folder changes.
TFormatReader::TFormatReader(const TLayout& layout) : layout_(layout) {
  // The buffers get their size once, here; Clear keeps it, and ReadRecord reads a whole record
  // straight into them.
  for (int kind = 0; kind < ItemKindCount; ++kind)
    files_[kind].Record.resize(static_cast<size_t>(layout_.RecordSizes[kind]));
}

TFormatReader::~TFormatReader() = default;

// A layout with FormatYear 0 accepts any header.
bool TFormatReader::HeaderOfFormat(const TDataFileHeader& header) const {
  return layout_.FormatYear == 0 || header.FormatYear == layout_.FormatYear;
}

uint16_t TFormatReader::U16At(const std::vector<uint8_t>& r, int at) {
  return static_cast<uint16_t>(r[at] | (r[at + 1] << 8));
}

// The bytes are widened to unsigned before shifting, because a top byte of 0x80 or more would not
// fit a signed int shifted by 24. FF FF FF FF gives -1.
int32_t TFormatReader::I32At(const std::vector<uint8_t>& r, int at) {
  return static_cast<int32_t>(static_cast<uint32_t>(r[at]) | (static_cast<uint32_t>(r[at + 1]) << 8) |
                              (static_cast<uint32_t>(r[at + 2]) << 16) |
                              (static_cast<uint32_t>(r[at + 3]) << 24));
}

double TFormatReader::F64At(const std::vector<uint8_t>& r, int at) {
  uint64_t bits = 0;
  // Goes from the highest byte down, so r[at] ends in the lowest eight bits whatever the byte
  // order of the machine.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | r[at + i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void TFormatReader::ClearTitles(TTitleSections& titles) {
  for (auto& title : titles) title.clear();
}

std::string TFormatReader::ContentFileName(TArticleState kind, int32_t volume) const {
  return FormatReplace(GetFileName(ItemKindTable[kind].ContentFileId), {int64_t{volume}}, ' ', '0');
}

void TFormatReader::Open(const std::string& folder) {
  // Kept by value, since the base Open may change Folder and the comparison below needs the old
  // one. Clearing has to come before ReadListFile, or it would drop the tables just read.
  const std::string previous = Folder;
  TDataServer::Open(folder);
  if (Folder != previous) Clear(false);
  ReadListFile();
}

// Resetting IndexTried lets an index that failed to open be tried again. Current = -1 marks the
// buffered bytes as stale; otherwise ReadRecord would return the old folder's record for the same
// number.
void TFormatReader::Clear(bool forgetFolder) {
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

namespace {

constexpr int64_t kFileHeaderSize = 16;
constexpr int64_t kCountOffset = 16;
constexpr int64_t kCountedRecordsOffset = 24;
constexpr int64_t kDeletedEntrySize = 8;

}  // namespace

int64_t TFormatReader::RecordsOffset() const {
  return layout_.Counted ? kCountedRecordsOffset : kFileHeaderSize;
}

// Index file of one item kind, in the counted frame:
//
//   offset  size  field
//   0       16    file header
//   16      4     i32 record count n
//   20      4     i32 deleted count d
//   24      n*R   records, R bytes each (R by kind)
//   end-8d  8d    deleted items: (i32 item number, i32 -1) each
//
// or in the plain frame: the file header, then records of R bytes as many as fit.
//
// Both counts are checked against the file size before anything is allocated; a file that fails
// leaves the kind without records.
bool TFormatReader::OpenIndexFile(TArticleState kind) {
  TKindFiles& files = files_[kind];
  if (files.Index) return true;
  if (files.IndexTried) return false;
  // Set before the attempt, so a failure is remembered: later calls return false at once, without
  // reopening the file or noting the same damage again, until Clear.
  files.IndexTried = true;
  auto fail = [&] {
    files.Index.reset();
    RecordCounts[kind] = 0;
    DeletedItems[kind].clear();
    return false;
  };
  const int64_t recordSize = layout_.RecordSizes[kind];
  if (recordSize <= 0) return fail();
  files.Index = OpenGroupFile(GetFileName(ItemKindTable[kind].IndexFileId), 1);
  if (!files.Index) return fail();
  const int64_t size = files.Index->Size();
  if (!layout_.Counted) {
    // With 100-byte records, a 1000-byte file gives (1000 - 16) / 100 = 9 records; the 84 bytes
    // left over are ignored.
    RecordCounts[kind] = static_cast<int32_t>(std::min<int64_t>((size - kFileHeaderSize) / recordSize, INT32_MAX));
    DeletedItems[kind].clear();
    return true;
  }
  int32_t count = 0, deleted = 0;
  if (!files.Index->SetPosition(kCountOffset) || !files.Index->ReadI32(count) ||
      !files.Index->ReadI32(deleted))
    return fail();
  // Example: 3 records of 100 bytes and 2 deleted items need 24 + 300 + 16 = 340 bytes. A longer
  // file passes. The 64-bit sizes keep the products from overflowing for large counts.
  if (count < 0 || deleted < 0 || kCountedRecordsOffset + count * recordSize + deleted * kDeletedEntrySize > size) {
    NoteDamage();  // the file is there but cut short or overwritten
    return fail();
  }
  TArticleDeletedList list(static_cast<size_t>(deleted));
  if (deleted > 0) {
    // The deleted items are located from the end of the file, not from the end of the records:
    // with 2 of them in a 340-byte file they start at 324.
    if (!files.Index->SetPosition(size - deleted * kDeletedEntrySize)) return fail();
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

int32_t TFormatReader::GetRecordCount(TArticleState kind) {
  if (kind >= ItemKindCount) return 0;
  // The result can be ignored, because a failed open leaves the count at 0.
  OpenIndexFile(kind);
  return RecordCounts[kind];
}

// Tells a damaged index from an absent one: true only when the format has the kind, its index did
// not open, and the file is nevertheless found in the group.
bool TFormatReader::IndexUnreadable(TArticleState kind) {
  if (kind >= ItemKindCount || OpenIndexFile(kind) || layout_.RecordSizes[kind] <= 0) return false;
  const std::string name = GetFileName(ItemKindTable[kind].IndexFileId);
  return !name.empty() && !FindGroupFile(name).empty();
}

bool TFormatReader::ReadRecord(TArticleState kind, int32_t n) {
  if (kind >= ItemKindCount || !OpenIndexFile(kind)) return false;
  TKindFiles& files = files_[kind];
  if (n < 0 || n >= RecordCounts[kind]) return false;
  if (files.Current == n) return true;
  // A failed read may leave the buffer partly overwritten, so the old number is withdrawn first;
  // otherwise the next request for that record would be served from mixed bytes.
  files.Current = -1;
  const int64_t size = layout_.RecordSizes[kind];
  // Record 2 of 100 bytes starts at 24 + 200 = 224 in the counted frame and at 216 in the plain
  // one.
  if (!files.Index->SetPosition(RecordsOffset() + n * size) ||
      !files.Index->ReadBuffer(files.Record.data(), size)) {
    NoteDamage();
    return false;
  }
  files.Current = n;
  return true;
}

bool TFormatReader::OpenVolume(TArticleState kind) {
  TKindFiles& files = files_[kind];
  if (files.Current < 0) return false;
  const int at = layout_.VolumeOffsets[kind];
  // A kind without a volume field has one content file, kept under number 0.
  const int32_t volume = at < 0 ? 0 : U16At(files.Record, at);
  if (files.Volume && files.VolumeNumber == volume) return true;
  // Both fields are reset before opening, so a failure cannot leave the former volume in use for a
  // record that names another.
  files.Volume.reset();
  files.VolumeNumber = -1;
  files.Volume = OpenGroupFile(ContentFileName(kind, volume), 1);
  if (!files.Volume) return false;
  files.VolumeNumber = volume;
  return true;
}

// Decodes an i32 offset followed by an i32 size, so offset + 8 must lie within the record. The
// entry is a copy and stays valid when another record is read into the buffer.
TBlockEntry TFormatReader::RecordEntry(TArticleState kind, int offset) const {
  const auto& record = files_[kind].Record;
  return TBlockEntry{I32At(record, offset), I32At(record, offset + 4)};
}

bool TFormatReader::ReadVolumeBlock(TArticleState kind, const TBlockEntry& entry, TBufferStream& block) {
  block.Clear();
  // An entry without a block stores nothing; one with a block that cannot be read is damage.
  const bool stored = entry.Offset > 0 && entry.Size != 0;
  bool read = false;
  // A decompression error counts as a failed read, and the block is emptied so that no partial
  // data reaches the caller.
  try {
    read = OpenVolume(kind) && ReadContentBlock(*files_[kind].Volume, &entry, block);
  } catch (const EZLibError&) {
    block.Clear();
  }
  if (!read && stored) NoteDamage();
  return read;
}

// Works on the current record of a kind whose layout has a property offset. For an entry at offset
// 0, PropertyAtZero decides: without it there is no block; with it the result is an empty block,
// provided the size is 0 too and the volume opens.
bool TFormatReader::ReadPropertyBlock(TArticleState kind, TBufferStream& block) {
  const TBlockEntry entry = RecordEntry(kind, layout_.PropertyOffsets[kind]);
  block.Clear();
  if (entry.Offset < 0 || (entry.Offset == 0 && !layout_.PropertyAtZero[kind])) return false;
  if (entry.Offset == 0) return entry.Size == 0 && OpenVolume(kind);
  return ReadVolumeBlock(kind, entry, block);
}

// Judges by the entries and by whether the volume opens; no block is read, so true does not
// promise that the content decodes.
bool TFormatReader::HasContent(TArticleState kind, int32_t n, bool body) {
  if (kind >= ItemKindCount || !ReadRecord(kind, n)) return false;
  if (layout_.PropertyOffsets[kind] >= 0) {
    const TBlockEntry property = RecordEntry(kind, layout_.PropertyOffsets[kind]);
    if (property.Offset < 0 || (property.Offset == 0 && !layout_.PropertyAtZero[kind])) return false;
  }
  if (!OpenVolume(kind)) return false;
  if (!body) return true;
  // A block entry, or the page file's first-block offset and block count.
  const TBlockEntry content = RecordEntry(kind, layout_.ContentOffsets[kind]);
  return content.Offset > 0 && content.Size != 0;
}

// ---- Blocks ---------------------------------------------------------------------------------------

bool TFormatReader::ReadBlockBytes(TArticleState kind, int32_t n, int entryOffset, TByteList& data) {
  data.clear();
  TBufferStream block;
  // The order of the operands matters: RecordEntry decodes the buffer that ReadRecord has just
  // filled.
  if (!ReadRecord(kind, n) || !ReadVolumeBlock(kind, RecordEntry(kind, entryOffset), block))
    return false;
  // A block without data still succeeds, with an empty list; ReadBlockPicture turns that case down
  // itself.
  if (block.Data) data = *block.Data;
  return true;
}

bool TFormatReader::ReadBlockImage(TArticleState kind, int32_t n, int entryOffset, int formatOffset,
                                   QImage& graphic) {
  graphic = QImage();
  // The type code is taken from the buffer, so the record is read first; the second ReadRecord, in
  // ReadBlockGraphic, finds it current and does not read again.
  return ReadRecord(kind, n) &&
         ReadBlockGraphic(kind, n, entryOffset, U8At(files_[kind].Record, formatOffset), graphic);
}

bool TFormatReader::ReadBlockGraphic(TArticleState kind, int32_t n, int entryOffset, uint8_t code,
                                     QImage& graphic) {
  graphic = QImage();
  if (!ReadRecord(kind, n) || !OpenVolume(kind)) return false;
  try {
    return LoadGraphicBlock(files_[kind].Volume.get(), RecordEntry(kind, entryOffset), code, graphic);
  } catch (const EZLibError&) {
    graphic = QImage();
    return false;
  }
}

bool TFormatReader::ReadBlockPicture(TArticleState kind, int32_t n, int entryOffset, QImage& graphic) {
  graphic = QImage();
  TByteList bytes;
  if (!ReadBlockBytes(kind, n, entryOffset, bytes) || bytes.empty()) return false;
  QImage image;
  // No format is named, so Qt detects it from the bytes. The result goes to a local image first,
  // leaving graphic empty on failure.
  if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()))) return false;
  graphic = std::move(image);
  return true;
}

bool TFormatReader::ReadChainedFile(TArticleState kind, int32_t n, int32_t offset, int32_t count,
                                    const std::string& fileName) {
  if (kind >= ItemKindCount || !ReadRecord(kind, n) || !OpenVolume(kind)) return false;
  return WriteChainedFile(*files_[kind].Volume, offset, count, fileName);
}

// Chained file: count prefixed content blocks from offset on, their payloads one after another.
bool TFormatReader::WriteChainedFile(TStream& volume, int32_t offset, int32_t count,
                                     const std::string& fileName) {
  // Bounds count before any output is created: from offset 900 of a 1000-byte volume at most 100 /
  // 4 = 25 blocks can follow.
  constexpr int64_t kSmallestPrefixedBlock = 4;
  if (offset <= 0 || count <= 0 || offset >= volume.Size() ||
      count > (volume.Size() - offset) / kSmallestPrefixedBlock || !volume.SetPosition(offset))
    return false;
  // Unless committed, the file is dropped, and what was there before stays.
  platform::TAtomicFile file(QString::fromStdString(platform::GbkPathToLocal(fileName)));
  if (!file.IsOpen()) return false;
  TBufferStream piece;
  try {
    for (int32_t i = 0; i < count; ++i) {
      // Without an entry the block is read at the stream's position, so each read has to leave the
      // stream at the start of the next block.
      if (!ReadContentBlock(volume, nullptr, piece)) return false;
      const auto length = static_cast<qint64>(piece.Size());
      if (length > 0 && !file.Write(piece.Bytes(), length)) return false;
    }
  } catch (const EZLibError&) {
    return false;
  }
  // Blocks that yield no bytes at all count as failure, and nothing is committed.
  return file.Size() > 0 && file.Commit();
}

// ---- Page files ---------------------------------------------------------------------------------

void TFormatReader::ExportFormatFile(int32_t n, TSearchList* search, const std::string& fileName,
                                     std::string& name) {
  std::string folder, stem;
  SplitGbkPath(fileName, folder, stem);
  if (folder.empty()) folder = SystemParam.WorkDir;
  // The base call comes first because the path below is built from the name it leaves; from here
  // on, clearing name is how failure is reported.
  TDataServer::ExportFormatFile(n, search, fileName, name);
  if (folder.empty()) {
    name.clear();  // no work folder to write into
    return;
  }
  const std::string path = AddPathDelimiter(folder) + name;
  std::error_code error;
  // A PDF already under this name is kept and ends the export with the name intact. Passing an
  // error code keeps exists from throwing; an error then reads as no file.
  if (std::filesystem::exists(platform::GbkPathToLocal(path + ".PDF"), error)) return;
  TFormatIndex page;
  if (!ReadFormatIndex(n, page) || !ReadRecord(asFormat, n) || !OpenVolume(asFormat)) {
    name.clear();
    return;
  }
  const TBlockEntry pageFile = RecordEntry(asFormat, layout_.ContentOffsets[asFormat]);
  const bool absent = pageFile.Size <= 0;  // the block count
  // A page without blocks passes only when the layout allows it: no PDF is written, the name
  // stays, and a highlight file may still follow. In other layouts the count of 0 makes
  // WriteChainedFile fail.
  if (!(absent && layout_.PageFileMayBeAbsent) &&
      !WriteChainedFile(*files_[asFormat].Volume, pageFile.Offset, pageFile.Size, path + ".PDF")) {
    name.clear();
    return;
  }
  if (EditionFeatures.Contains(HighlightFileFeature)) WriteHighlightFile(path, page, search);
}
