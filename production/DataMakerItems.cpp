// The items of a data group: their index records, property blocks, content blocks, stored section
// items and the files chained into the content volumes.
#include "dataaccess/Data2005Format.h"
#include "dataaccess/Data2005Records.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "production/DataMaker.h"
#include "production/DataMakerInternal.h"
#include "production/OutputFile.h"

#include <bit>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace fmt = data2005;
namespace fs = std::filesystem;
using namespace maker_record;
using namespace maker_rows;

namespace {

// Puts the fixed fields of an index record for the record visitors of Data2005Records.h.
struct TRecordWriter {
  // The record is held by reference and must already have its kind's full size: the Put functions
  // use at(), which throws past the end instead of growing the vector.
  std::vector<uint8_t>& Record;
  void U8(int at, uint8_t value) { PutU8(Record, at, value); }
  void U16(int at, uint16_t value) { PutU16(Record, at, value); }
  void I32(int at, int32_t value) { PutI32(Record, at, value); }
  void F64(int at, double value) { PutF64(Record, at, value); }
};

// Writes a property block for the block visitors of Data2005Records.h.
template <typename TitlesWriter, typename AreasWriter>
struct TPropertyWriter {
  // The calls below and the two callbacks append to this one stream, so the order in which a
  // visitor calls them is the order of the bytes on disc.
  TBufferStream& Block;
  TitlesWriter WriteTitleLists;
  AreasWriter WriteAreas;

  // The type of a field picks the overload and with it the stored form, so changing the type of a
  // visited field can change the block's layout.
  void operator()(const std::string& text) { Block.WriteString(text); }
  void operator()(int32_t value) { Block.WriteI32(value); }
  void operator()(const TIntegerList& list) { Block.WriteIntegerList(list); }
  void Titles() { WriteTitleLists(); }
  void Areas() { WriteAreas(); }
};
// The callers pass lambdas, whose types have no names; this guide lets the compiler deduce both
// from the braces.
template <typename T, typename A>
TPropertyWriter(TBufferStream&, T, A) -> TPropertyWriter<T, A>;

// Every kind's block but the page images' has no areas.
const auto kNoAreas = [] {};

// A negative number stands for no related item and is dropped here, so callers can pass a field
// that holds -1 without testing it first.
void AddRelated(TIntegerList& target, int32_t number) {
  int32_t position = 0;
  if (number >= 0) InsertSortedUnique(target, number, position);
}

// Each number goes through the single-number overload, so negative entries are dropped and
// repeated ones are merged here too.
void AddRelated(TIntegerList& target, const TIntegerList& numbers) {
  for (int32_t number : numbers) AddRelated(target, number);
}

// A file of the work folder (GBK names), looked up without regard to case; empty when absent.
fs::path FindWorkFile(const std::string& folder, const std::string& name) {
  // AddFormat passes an empty name for an item without a page file; it ends here with an empty
  // path, which StorePageFile takes as nothing to store.
  if (folder.empty() || name.empty()) return {};
  const fs::path local = platform::GbkPathToLocal(AddPathDelimiter(folder));
  const std::string localName = platform::GbkPathToLocal(name);
  std::error_code ec;
  // The exact spelling is tried first, which spares a walk through the folder. Only when it fails
  // are the entries compared in upper case, so that "a01.PDF" also finds "A01.pdf" on a file
  // system that tells case apart.
  if (fs::is_regular_file(local / localName, ec)) return local / localName;
  const std::string wanted = UpperAsciiBytes(localName);
  // With the error code, a folder that cannot be opened gives an empty range and the function
  // returns an empty path instead of throwing.
  for (const auto& entry : fs::directory_iterator(local, ec))
    if (entry.is_regular_file(ec) && UpperAsciiBytes(entry.path().filename().string()) == wanted)
      return entry.path();
  return {};
}

// The dot belongs to the result: "P1.PDF" gives ".PDF". A dot in a folder name does not count: in
// "a.b/c" the dot is at 1 and the last slash at 3, so the result is empty.
std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of("/\\");
  return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string()
                                                                                  : name.substr(dot);
}

// Shifting instead of copying memory gives the same bytes on any processor: 0x01020304 is stored
// as 04 03 02 01. The caller provides room for four bytes.
void PutLittleEndian(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

// A new, empty buffer stream for building a block.
TBufferStream BlockBuffer() {
  // The bytes sit behind a shared pointer, so a caller can swap or move the vector out of *Data
  // once the block is complete.
  TBufferStream buffer;
  buffer.Data = std::make_shared<std::vector<uint8_t>>();
  return buffer;
}

// Frees what an add operation was handed, however it returns.
class TInputsGuard {
public:
  // Only pointers are kept, so the inputs must outlive the guard. The add operations declare it
  // before anything else; it is therefore destroyed last, after the code that reads the inputs,
  // and it also covers the early returns for kinds that are not written.
  TInputsGuard(std::initializer_list<TSectionList*> lists, TTableImageList* tables,
               std::initializer_list<TByteList*> bytes)
      : lists_(lists), tables_(tables), bytes_(bytes) {}
  ~TInputsGuard() {
    for (TSectionList* list : lists_) ClearSectionList(*list);
    if (tables_) tables_->clear();
    for (TByteList* b : bytes_) b->clear();
  }
  // A copy would clear the same lists when it died, perhaps while the add operation still reads
  // them.
  TInputsGuard(const TInputsGuard&) = delete;
  TInputsGuard& operator=(const TInputsGuard&) = delete;

private:
  std::vector<TSectionList*> lists_;
  TTableImageList* tables_;
  std::vector<TByteList*> bytes_;
};

}  // namespace

// ---- Blocks -----------------------------------------------------------------------------------

bool TDataMaker::WriteBlock(std::vector<uint8_t>& buffer, TStream& stream, TBlockEntry* pair) {
  // Encodes on the calling thread, unlike the blocks of articles and adverts, which StoreTextItem
  // hands to the encoder.
  TEncodedBlock block;
  EncodeBlock(buffer, Compress != 0, Deflater, block);
  // The caller's bytes are gone after this call, even when it fails. Whatever needs their size or
  // content, such as choosing the volume or indexing a table's cells, must come first.
  buffer.clear();
  return WriteEncoded(block, stream, pair);
}

// Referenced: the pair gets the offset and the signed size ((0, 0) when the write failed).
// Prefixed: the signed size goes in front of the bytes.
bool TDataMaker::WriteEncoded(const TEncodedBlock& block, TStream& stream, TBlockEntry* pair) {
  // Taken before anything is written. A referenced block has no size in front, so its offset
  // points straight at its first encoded byte.
  const int64_t start = stream.Position();
  // Offsets are 32-bit: a volume ends long before 2 GB.
  bool ok = !block.Failed && start >= 0 && start <= INT32_MAX &&
            (pair || stream.WriteI32(block.Size)) &&
            stream.WriteBuffer(block.Bytes.data(), int64_t(block.Bytes.size()));
  // A failed write gives (0, 0), while the add operations start from (-1, 0), which stays in the
  // record when a block was never attempted.
  if (pair) *pair = ok ? TBlockEntry{int32_t(start), block.Size} : TBlockEntry{0, 0};
  return ok || Fail();
}

// Each add operation asks this first, because WriteIndexRecord uses the kind's index stream
// without testing it for null.
bool TDataMaker::BeginItem(TArticleState kind) { return IndexStreams[kind] != nullptr; }

bool TDataMaker::WriteReferenced(TArticleState kind, const std::vector<uint8_t>& bytes, TBlockEntry& pair) {
  // WriteBlock empties the buffer it is given, so the constant input is copied.
  std::vector<uint8_t> buffer = bytes;
  return WriteBlock(buffer, *ContentStreams[kind], &pair);
}

// Records of a kind have one size and follow each other without a header of their own, so the
// order of these calls decides which item a record belongs to.
bool TDataMaker::WriteIndexRecord(TArticleState kind, const std::vector<uint8_t>& record) {
  return IndexStreams[kind]->WriteBuffer(record.data(), int64_t(record.size())) || Fail();
}

// A snapshot of the stream and the volume number that does not own the stream. Take it after
// NextVolume has chosen the volume for the item, as the callers do.
TDataMaker::TRegionTarget TDataMaker::VolumeTarget(TArticleState kind) {
  return TRegionTarget{ContentStreams[kind].get(), &RegionFiles[kind], Volumes[kind]};
}

// A file of the work folder as a run of prefixed blocks of at most 1 MB each, at the stream's end.
// A file that is not there is not stored (offset -1, no pieces), which is no failure.
bool TDataMaker::StorePageFile(const TRegionTarget& target, const std::string& name,
                               int32_t& offset, int32_t& pieces, bool keepSource) {
  // Set first, so that each early return leaves the values that mean no stored file.
  offset = -1;
  pieces = 0;
  const fs::path path = FindWorkFile(WorkFolder, name);
  if (path.empty()) return true;
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;
  // Items waiting for their blocks go first: the pieces must not land between them.
  if (!PendingItems.empty() && !FlushPending()) return false;
  // Read only after the flush above, which may write to this same stream and move its end.
  const int64_t start = target.Stream->Position();
  std::vector<uint8_t> piece(fmt::kPageFilePieceSize);
  int32_t stored = 0;
  // The last, short read sets the fail state but still delivers bytes, which gcount() shows. A
  // file of two and a half pieces gives two full blocks and one half; one of exactly two pieces
  // ends when the third read delivers nothing.
  while (in.read(reinterpret_cast<char*>(piece.data()), std::streamsize(piece.size())) || in.gcount() > 0) {
    std::vector<uint8_t> buffer(piece.begin(), piece.begin() + in.gcount());
    // Without a pair each block carries its size in front. The record keeps just the first offset
    // and the number of pieces, so the sizes are what leads from one piece to the next.
    if (!WriteBlock(buffer, *target.Stream, nullptr)) return false;
    ++stored;
  }
  // Closed before the removal below, since Windows does not normally delete a file that is still
  // open.
  in.close();
  // An empty file yields no piece and keeps offset -1, as if it were absent, though its source is
  // still removed unless keepSource is set.
  if (stored > 0) {
    offset = int32_t(start);
    pieces = stored;
  }
  std::error_code ec;
  if (!keepSource) fs::remove(path, ec);
  return true;
}

// ---- Stored paragraphs and section items ----------------------------------------------------------

// Paragraph: f32 width, f32 height (character units), string text.
// A content block holds thousands of paragraphs: the fixed fields go in one write.
void TDataMaker::WriteParagraph(TStream& out, const TParagraphSection& paragraph) {
  const std::string& text = paragraph.Text;
  uint8_t head[12];
  // bit_cast compiles only when both types have the same size, so the field cannot become a double
  // without this line being noticed.
  PutLittleEndian(head, std::bit_cast<uint32_t>(paragraph.Width));
  PutLittleEndian(head + 4, std::bit_cast<uint32_t>(paragraph.Height));
  if (text.size() > size_t(INT32_MAX)) {  // no length field stands for it: the text is left out
    out.WriteBuffer(head, 8);
    return;
  }
  PutLittleEndian(head + 8, uint32_t(text.size()));
  // For width 2.0, height 1.0 and text "ABC" the head is 00 00 00 40, 00 00 80 3F, 03 00 00 00 and
  // the paragraph takes 15 bytes in all.
  out.WriteBuffer(head, sizeof head);
  out.WriteBuffer(text.data(), int64_t(text.size()));
}

void TDataMaker::WriteParagraphs(TStream& out, const TParagraphSections& paragraphs) {
  out.WriteI32(int32_t(paragraphs.size()));
  for (const auto& paragraph : paragraphs) WriteParagraph(out, paragraph);
}

void TDataMaker::WriteTitles(TStream& out, const TTitleSections& titles) {
  // No number of title lists goes in front; each list starts with its own paragraph count, which
  // is 0 for an empty one.
  for (const auto& title : titles) WriteParagraphs(out, title);
}

// Page regions exist from minor version 13; older groups leave them out altogether.
bool TDataMaker::WritesSection(const TSectionItem& item) const {
  return item.Kind != skFormat || Header.MinorVersion >= fmt::kMinorPageRegions;
}

// i32 count of the items written, then the items.
bool TDataMaker::WriteSectionList(TStream& out, const TSectionList& list, const TRegionTarget& target) {
  // Counted with the same test that the writing loop uses, because the count must match the items
  // that follow. Three items of which one is a page region give 2 in a group older than page
  // regions.
  int32_t count = 0;
  for (const auto& item : list) count += WritesSection(item) ? 1 : 0;
  out.WriteI32(count);
  for (const auto& item : list)
    if (WritesSection(item) && !SerialiseSection(out, item, target)) return false;
  return true;
}

// Section item: u8 kind, u8 style, then by kind:
//   0, 1  paragraph                 5  catalogue heading (a paragraph)
//   2     text table                6  i32 blank lines
//   3     i32 picture number        7, 9  nothing
//   4     i32 table number          8  page region (its file stored in the target first)
bool TDataMaker::SerialiseSection(TStream& out, const TSectionItem& item, const TRegionTarget& target) {
  const uint8_t head[2] = {item.Kind, item.Style};
  out.WriteBuffer(head, sizeof head);
  switch (item.Kind) {
    case skParagraph:
    case skSubtitle: {
      // An item without a record is written as a default paragraph, so the fields that follow the
      // kind byte are present in either case.
      const TParagraphSection* paragraph = item.Record<TParagraphSection>();
      WriteParagraph(out, paragraph ? *paragraph : TParagraphSection());
      return true;
    }
    case skTextTable: {
      const TTextTableSection none;
      const TTextTableSection* table = item.Record<TTextTableSection>();
      if (!table) table = &none;
      out.WriteI32(table->Caption.Attribute);
      WriteParagraphs(out, table->Caption.Paragraphs);
      out.WriteI32(int32_t(table->Columns.size()));
      out.WriteI32(table->RowCount);
      // Cells are stored column by column, each column with its own cell count, which is
      // independent of the row count above. lround rounds halves away from zero: a width of 3.5 is
      // stored as 4.
      for (const auto& column : table->Columns) {
        // Whole character units on disc.
        out.WriteI32(int32_t(std::lround(column.Width)));
        out.WriteI32(int32_t(column.Cells.size()));
        for (const auto& cell : column.Cells) {
          out.WriteI32(cell.Attribute);
          WriteParagraphs(out, cell.Paragraphs);
        }
      }
      return true;
    }
    case skPicture: {
      const TPictureSection* picture = item.Record<TPictureSection>();
      out.WriteI32(picture ? picture->PictureNo : -1);
      return true;
    }
    case skLineTable: {
      const TLineTableSection* table = item.Record<TLineTableSection>();
      out.WriteI32(table ? table->TableNo : -1);
      return true;
    }
    case skCatalog: {
      const TCatalogSection* heading = item.Record<TCatalogSection>();
      WriteParagraph(out, heading ? heading->Paragraph : TParagraphSection());
      return true;
    }
    case skBlankLines:
      out.WriteI32(item.BlankLines());
      return true;
    case skFormat: {
      const TFormatSection none;
      const TFormatSection* region = item.Record<TFormatSection>();
      if (!region) region = &none;
      // A region file goes once into each volume that refers to it; its number names it.
      const TStoredFile* stored = nullptr;
      // The number is taken from a copy in any volume, the offset only from one in the target's
      // volume. A file stored in volume 1 as number 7 and met again in volume 2 is stored there
      // once more, still as number 7.
      int32_t number = 0;
      for (const auto& file : *target.Stored)
        if (file.Name == region->FileName) {
          number = file.Number;
          if (file.Volume == target.Volume) stored = &file;
        }
      if (!stored && !region->FileName.empty()) {
        TStoredFile file;
        file.Name = region->FileName;
        file.Volume = target.Volume;
        // The source is kept because a region in a later volume may need the same file again. The
        // pieces go straight to the content volume, not to the block being built in out.
        if (!StorePageFile(target, region->FileName, file.Offset, file.Pieces, true)) return false;
        if (file.Pieces > 0) {
          // A new number is drawn only after pieces were really stored, so a missing or empty file
          // uses none up.
          file.Number = number > 0 ? number : ++RegionFileCount;
          UsedRegionFiles.push_back(file.Name);
          target.Stored->push_back(file);
          // This pointer is used only for the three fields below. The nested sections written
          // after them may add files to the same list, which can move its elements.
          stored = &target.Stored->back();
        }
      }
      out.WriteI32(stored ? stored->Offset : -1);
      out.WriteI32(stored ? stored->Pieces : 0);
      // The stored name is the number with the old extension: file 7 from "A01.PDF" becomes
      // "7.PDF". When nothing is stored the fields are -1, 0 and an empty name.
      out.WriteString(stored ? std::to_string(stored->Number) + ExtensionOf(region->FileName) : std::string());
      out.WriteString(region->Text);
      for (int32_t value : region->Region) out.WriteI32(value);
      // A region holds a section list of its own, so this recurses, with the same target, and
      // regions inside it are stored in the same volume.
      return WriteSectionList(out, region->Sections, target);
    }
    // Kinds without data, and unknown ones, consist of the two head bytes alone.
    default:
      return true;
  }
}

// An article or an advert: its content is serialised here, then its content and property blocks
// are compressed on the encoder's threads while its words are indexed here and while the driver
// prepares the next items; they are written, with the index record, a few items later (or when
// the kind is finished), oldest first, so that blocks and records keep the order of the items.
bool TDataMaker::StoreTextItem(TArticleState kind, std::vector<uint8_t> record, int summaryAt,
                               int contentAt, const TTitleSections& titles,
                               const std::array<const TSectionList*, 3>& contents,
                               std::vector<uint8_t> summary, const TTableImageList& tables) {
  bool ok = true;
  // The volume is settled before its number goes into the record and before VolumeTarget is
  // called, since region files are written to it during serialising.
  const bool volumeOpen = NextVolume(kind, 0);
  PutU16(record, fmt::kVolumeOffsets[kind], Volumes[kind]);
  if (!volumeOpen) {
    // The waiting items are written first, so that this record does not overtake them in the
    // index. It keeps the (-1, 0) entries that the caller put in.
    ok = FlushPending();
    return WriteIndexRecord(kind, record) && ok;
  }
  // With 17 items waiting, the writer sleeps until the eighth oldest is done, writes eight and
  // leaves nine, to which the new one is added.
  if (PendingItems.size() > kPendingItems) {
    Encoder->Wait(PendingItems[kFlushBatch - 1]->Job);
    for (size_t n = 0; n < kFlushBatch; ++n) ok = FlushOldest() && ok;
  }
  std::unique_ptr<TPendingItem> item;
  if (SpareItems.empty()) {
    item = std::make_unique<TPendingItem>();
  } else {
    // A used item brings its allocated buffers along but also its old contents, so each field must
    // be set or cleared again before the item is submitted.
    item = std::move(SpareItems.back());
    SpareItems.pop_back();
  }
  TBufferStream content = BlockBuffer();
  item->Content.clear();
  // Lends the item's old buffer to the stream, so that its capacity is used again; the swap after
  // serialising gives it back filled.
  content.Data->swap(item->Content);
  const TRegionTarget target = VolumeTarget(kind);
  // Storing a region file may flush the whole queue. This item is not in the queue yet, so its
  // blocks are written after that file. After a failure the remaining lists are skipped, but the
  // item is still submitted and gets its index record.
  for (const TSectionList* list : contents) ok = ok && WriteSectionList(content, *list, target);
  item->Kind = kind;
  item->Content.swap(*content.Data);
  item->Summary = std::move(summary);
  item->Record = std::move(record);
  item->SummaryAt = summaryAt;
  item->ContentAt = contentAt;
  // The job points into the item. The item lives on the heap, so these addresses stay valid while
  // its unique_ptr moves into the queue.
  item->Job.Blocks = {{&item->Content, &item->ContentBlock}, {&item->Summary, &item->SummaryBlock}};
  item->Job.Compress = Compress != 0;
  item->Indexed = MakeDictionary;
  // A reused item may still hold the previous item's task, which must not run when no dictionary
  // is made.
  item->Job.Also = nullptr;
  if (item->Indexed) {
    // The callers call AppendRecord only after this function, so the count read here is the same
    // number they entered in the item's own list.
    item->Number = uint32_t(RecordCounts[kind]);
    item->Coding = Coding();
    item->Texts.Clear();
    // Gathered on this thread, because the caller's lists are cleared when the add operation
    // returns, possibly before the job has run.
    GatherTexts(&titles, contents, &tables, nullptr, item->Texts);
    item->Job.Also = [pending = item.get()] { MakePostings(*pending); };
  }
  // From here until Wait returns the encoder's threads use the item, so nothing in it may be
  // changed.
  Encoder->Submit(item->Job);
  PendingItems.push_back(std::move(item));
  return ok || Fail();
}

// On an encoder's thread: the words of each encoder's items are put in order in a dictionary of
// its own.
void TDataMaker::MakePostings(TPendingItem& item) {
  // One dictionary per thread needs no lock and is reused from item to item, hence the Clear
  // before each use.
  thread_local TDictionary dictionary;
  dictionary.Clear();
  // A reused item still holds the postings of its predecessor; without this they would be added
  // again when the new item has no words.
  item.Postings.clear();
  item.Texts.IndexInto(dictionary, item.Coding);
  if (!dictionary.Empty()) dictionary.AppendPostings(item.Number, item.Postings);
}

bool TDataMaker::FlushOldest() {
  TPendingItem& item = *PendingItems.front();
  Encoder->Wait(item.Job);
  // The stream is looked up now, while the volume number went into the record when the item was
  // stored. Items of a kind must therefore be flushed before that kind moves on to another volume.
  TOutputFile& volume = *ContentStreams[item.Kind];
  TBlockEntry content, summary;
  // Content goes first, then the properties. Both are attempted and the record is written even
  // after a failure, so the later records keep their places.
  bool ok = WriteEncoded(item.ContentBlock, volume, &content);
  ok = WriteEncoded(item.SummaryBlock, volume, &summary) && ok;
  PutEntry(item.Record, item.ContentAt, content);
  PutEntry(item.Record, item.SummaryAt, summary);
  ok = WriteIndexRecord(item.Kind, item.Record) && ok;
  // An item without words needs no dictionary; for one with words, a missing volume dictionary
  // counts as a failure.
  if (item.Indexed && !item.Postings.empty())
    ok = (VolumeDictionary(item.Kind) && VolumeDictionary(item.Kind)->AddPostings(item.Postings)) && ok;
  // The item itself survives the move, only its pointer changes hands, and StoreTextItem takes it
  // from here for reuse.
  SpareItems.push_back(std::move(PendingItems.front()));
  PendingItems.pop_front();
  return ok;
}

bool TDataMaker::FlushPending() {
  // A failure is remembered but does not stop the loop, so the queue is empty on return whatever
  // the result.
  bool ok = true;
  while (!PendingItems.empty()) ok = FlushOldest() && ok;
  return ok;
}

// Articles and adverts share one queue, so an item of one kind may wait among those of the other.
bool TDataMaker::PendingIn(TArticleState kind) const {
  for (const auto& item : PendingItems)
    if (item->Kind == kind) return true;
  return false;
}

// ---- Property blocks --------------------------------------------------------------------------------

std::vector<uint8_t> TDataMaker::ArticleSummary(const TArticleIndex& index, const TTitleSections& titles) {
  TBufferStream s = BlockBuffer();
  TPropertyWriter properties{s, [&] { WriteTitles(s, titles); }, kNoAreas};
  fmt::VisitArticleProperties(properties, index, Header.MinorVersion);
  return std::move(*s.Data);
}

// The description's section items end the block, without a count.
template <typename TIndex>
bool TDataMaker::GraphicSummary(TArticleState kind, const TIndex& index, const TTitleSections& titles,
                                const TSectionList& description, std::vector<uint8_t>& bytes) {
  TBufferStream s = BlockBuffer();
  TPropertyWriter properties{s, [&] { WriteTitles(s, titles); }, kNoAreas};
  fmt::VisitGraphicProperties(properties, index, Header.MinorVersion);
  // Page regions in the description store their files in the volume right away, so these lie
  // before the property block that refers to them.
  const TRegionTarget target = VolumeTarget(kind);
  for (const auto& item : description)
    if (WritesSection(item) && !SerialiseSection(s, item, target)) return false;
  // Set only when each item was serialised. On failure the callers skip writing the block, and its
  // entry in the index record stays (-1, 0).
  bytes = std::move(*s.Data);
  return true;
}

std::vector<uint8_t> TDataMaker::AdvertSummary(const TAdvertIndex& index, const TTitleSections& titles) {
  TBufferStream s = BlockBuffer();
  TPropertyWriter properties{s, [&] { WriteTitles(s, titles); }, kNoAreas};
  fmt::VisitAdvertProperties(properties, index, Header.MinorVersion);
  return std::move(*s.Data);
}

std::vector<uint8_t> TDataMaker::FormatSummary(const TFormatIndex& index) {
  const int m = Header.MinorVersion;
  TBufferStream s = BlockBuffer();
  // Five numbers per area, without a count: AddFormat puts that in the index record. Two areas
  // take 40 bytes, and their file names follow after both, not in between.
  const auto writeAreas = [&] {
    for (const TArticleRect& area : index.Areas)
      for (int32_t value : {area.Left, area.Top, area.Right, area.Bottom, area.ArticleNo}) s.WriteI32(value);
    // One string is written per area even when fewer file names are known, so that the names stay
    // matched to the areas by position.
    if (m >= fmt::kMinorEditorSource)
      for (size_t i = 0; i < index.Areas.size(); ++i)
        s.WriteString(i < index.AreaFiles.size() ? index.AreaFiles[i] : std::string());
  };
  TPropertyWriter properties{s, [] {}, writeAreas};
  fmt::VisitFormatProperties(properties, index, m);
  return std::move(*s.Data);
}

// ---- The items ------------------------------------------------------------------------------------

bool TDataMaker::AddArticle(TArticleIndex& index, const TTitleSections& titles,
                            TSectionList& prologue, TSectionList& body, TSectionList& epilogue,
                            TTableImageList& tables) {
  TInputsGuard inputs({&prologue, &body, &epilogue}, &tables, {});
  // A kind that the group does not hold is no failure: the inputs are cleared and the caller goes
  // on.
  if (!(Kinds & KindBit(asArticle))) return true;
  if (!BeginItem(asArticle)) return false;
  TArticleList items;
  // The item's own number is the count of records so far. The list must be filled before the calls
  // below, which hand it on with each value.
  items[asArticle].push_back(RecordCounts[asArticle]);
  AddRelated(items[asPicture], index.RelatedPictures);
  AddRelated(items[asTable], index.RelatedTables);
  AddRelated(items[asFormat], index.RelatedFormats);
  AddRelated(items[asAdvert], index.RelatedAdvert);
  AddValue(gyQiHao, index.QiHao, items);
  AddValue(gyZQiHao, index.ZQiHao, items);
  AddValue(gyTiaoHao, index.TiaoHao, items);
  for (const auto& [item, ids] : ArticleValueFields(index)) AddValues(item, *ids, items);
  if (!index.DiQu.empty()) MatchCategoryPath(gyDiQu, index.DiQu, items);
  if (!index.FenLei.empty()) MatchCategoryPath(gyFenLei, index.FenLei, items);
  AddDatePath(gyRiQi, index.RiQi, items, &index.LanMu);
  AddDatePath(gyFaBu, index.FaBu, items, nullptr);
  AddDatePath(gyShiShi, index.ShiShi, items, nullptr);

  namespace at = fmt::article;
  // The vector starts as zeros, so bytes that no field covers are written as zero.
  std::vector<uint8_t> record(fmt::kRecordSizes[asArticle]);
  TRecordWriter fields{record};
  fmt::VisitArticleRecord(fields, index);
  // Placeholders: FlushOldest overwrites them once the blocks have their places, and they remain
  // when no volume could be opened.
  PutEntry(record, at::kProperty, TBlockEntry{-1, 0});
  PutEntry(record, at::kBody, TBlockEntry{-1, 0});
  std::vector<uint8_t> summary = ArticleSummary(index, titles);
  const bool ok = StoreTextItem(asArticle, std::move(record), at::kProperty, at::kBody, titles,
                                {&prologue, &body, &epilogue}, std::move(summary), tables);
  // Called only now because StoreTextItem still reads the old count, and called even after a
  // failure, since the item gets its index record all the same.
  AppendRecord(asArticle, index.ZiShu, 0);
  return ok;
}

// The caller has already entered the item's own number. Related items of the same kind are then
// inserted in order around it; pushing it at the end afterwards could break the sorting.
template <typename TPictureOrTable>
void TDataMaker::AddPictureOrTableValues(TPictureOrTable& index, TArticleList& items) {
  AddRelated(items[asArticle], index.RelatedArticle);
  AddRelated(items[asAdvert], index.RelatedAdvert);
  AddRelated(items[asPicture], index.RelatedPictures);
  AddRelated(items[asTable], index.RelatedTables);
  AddRelated(items[asFormat], index.RelatedFormats);
  AddValue(gyQiHao, index.QiHao, items);
  AddValue(gyZQiHao, index.ZQiHao, items);
  AddValue(gyTiaoHao, index.TiaoHao, items);
  for (const auto& [item, ids] : GraphicValueFields(index)) AddValues(item, *ids, items);
  if (!index.DiQu.empty()) MatchCategoryPath(gyDiQu, index.DiQu, items);
  if (!index.FenLei.empty()) MatchCategoryPath(gyFenLei, index.FenLei, items);
  AddDatePath(gyRiQi, index.RiQi, items, &index.LanMu);
  AddDatePath(gyFaBu, index.FaBu, items, nullptr);
  AddDatePath(gyShiShi, index.ShiShi, items, nullptr);
}

bool TDataMaker::AddPicture(TPictureIndex& index, const TTitleSections& titles,
                            TSectionList& description, TTableImageList& tables, TByteList& picture,
                            TByteList& thumbnail) {
  TInputsGuard inputs({&description}, &tables, {&picture, &thumbnail});
  if (!(Kinds & KindBit(asPicture))) return true;
  if (!BeginItem(asPicture)) return false;
  TArticleList items;
  items[asPicture].push_back(RecordCounts[asPicture]);
  AddPictureOrTableValues(index, items);
  AddValue(gySeCai, index.SeCai, items);

  TBlockEntry data{-1, 0}, thumb{-1, 0}, summary{-1, 0};
  bool ok = true;
  // The sizes are read before WriteBlock empties both buffers. When no volume opens, the record is
  // still written, with (-1, 0) in its three entries.
  if (NextVolume(asPicture, int64_t(picture.size() + thumbnail.size()))) {
    if (!picture.empty()) ok = WriteBlock(picture, *ContentStreams[asPicture], &data);
    if (!thumbnail.empty()) ok = WriteBlock(thumbnail, *ContentStreams[asPicture], &thumb) && ok;
    if (MakeDictionary)
      ok = IndexItem(asPicture, &titles, {nullptr, &description, nullptr}, &tables, nullptr) && ok;
    std::vector<uint8_t> bytes;
    ok = GraphicSummary(asPicture, index, titles, description, bytes) &&
         WriteReferenced(asPicture, bytes, summary) && ok;
  }
  namespace at = fmt::picture;
  std::vector<uint8_t> record(fmt::kRecordSizes[asPicture]);
  TRecordWriter fields{record};
  fmt::VisitPictureRecord(fields, index);
  // Read after NextVolume, so that it names the volume that holds the blocks.
  PutU16(record, at::kVolume, Volumes[asPicture]);
  PutEntry(record, at::kProperty, summary);
  PutEntry(record, at::kData, data);
  PutEntry(record, at::kThumbnail, thumb);
  AppendRecord(asPicture, index.ZiShu, 0);
  return WriteIndexRecord(asPicture, record) && ok;
}

bool TDataMaker::AddTable(TTableIndex& index, const TTitleSections& titles, TSectionList& description,
                          TByteList& tableData, TTableImageList& tables, TByteList& thumbnail) {
  TInputsGuard inputs({&description}, &tables, {&tableData, &thumbnail});
  if (!(Kinds & KindBit(asTable))) return true;
  if (!BeginItem(asTable)) return false;
  TArticleList items;
  items[asTable].push_back(RecordCounts[asTable]);
  AddPictureOrTableValues(index, items);

  TBlockEntry data{-1, 0}, thumb{-1, 0}, summary{-1, 0};
  bool ok = true;
  if (NextVolume(asTable, int64_t(tableData.size() + thumbnail.size()))) {
    // The table's own cells are the first text of its body.
    if (MakeDictionary)
      ok = IndexItem(asTable, &titles, {nullptr, &description, nullptr}, &tables, &tableData);
    // WriteBlock empties the table data, so the cells had to be indexed before this line.
    if (!tableData.empty()) ok = WriteBlock(tableData, *ContentStreams[asTable], &data) && ok;
    if (!thumbnail.empty()) ok = WriteBlock(thumbnail, *ContentStreams[asTable], &thumb) && ok;
    std::vector<uint8_t> bytes;
    ok = GraphicSummary(asTable, index, titles, description, bytes) &&
         WriteReferenced(asTable, bytes, summary) && ok;
  }
  namespace at = fmt::table;
  std::vector<uint8_t> record(fmt::kRecordSizes[asTable]);
  TRecordWriter fields{record};
  fmt::VisitTableRecord(fields, index);
  PutU16(record, at::kVolume, Volumes[asTable]);
  PutEntry(record, at::kProperty, summary);
  PutEntry(record, at::kData, data);
  PutEntry(record, at::kThumbnail, thumb);
  AppendRecord(asTable, index.ZiShu, 0);
  return WriteIndexRecord(asTable, record) && ok;
}

bool TDataMaker::AddAdvert(TAdvertIndex& index, const TIntegerList& columnIds,
                           const TTitleSections& titles, TSectionList& prologue, TSectionList& body,
                           TSectionList& epilogue, TTableImageList& tables) {
  TInputsGuard inputs({&prologue, &body, &epilogue}, &tables, {});
  if (!(Kinds & KindBit(asAdvert))) return true;
  if (!BeginItem(asAdvert)) return false;
  TArticleList items;
  items[asAdvert].push_back(RecordCounts[asAdvert]);
  AddRelated(items[asArticle], index.RelatedArticle);
  AddRelated(items[asPicture], index.RelatedPictures);
  AddRelated(items[asTable], index.RelatedTables);
  AddRelated(items[asFormat], index.RelatedFormats);
  AddValue(gySeCai, index.SeCai, items);
  AddValue(gyQiHao, index.QiHao, items);
  AddValue(gyZQiHao, index.ZQiHao, items);
  AddValue(gyDaXiao, index.DaXiao, items);
  AddValue(gyTiaoHao, index.TiaoHao, items);
  for (const auto& [item, ids] : AdvertValueFields(index)) AddValues(item, *ids, items);
  if (!index.DiQu.empty()) MatchCategoryPath(gyDiQu, index.DiQu, items);
  if (!index.GGFenLei.empty()) MatchCategoryPath(gyGGFenLei, index.GGFenLei, items);
  // An article passes its own LanMu list here; for an advert the caller supplies the columns.
  AddDatePath(gyRiQi, index.RiQi, items, &columnIds);
  AddDatePath(gyFaBu, index.FaBu, items, nullptr);
  AddDatePath(gyShiShi, index.ShiShi, items, nullptr);

  namespace at = fmt::advert;
  std::vector<uint8_t> record(fmt::kRecordSizes[asAdvert]);
  TRecordWriter fields{record};
  fmt::VisitAdvertRecord(fields, index);
  PutEntry(record, at::kProperty, TBlockEntry{-1, 0});
  PutEntry(record, at::kBody, TBlockEntry{-1, 0});
  std::vector<uint8_t> summary = AdvertSummary(index, titles);
  const bool ok = StoreTextItem(asAdvert, std::move(record), at::kProperty, at::kBody, titles,
                                {&prologue, &body, &epilogue}, std::move(summary), tables);
  // Adverts pass their MianJi along, where the other kinds pass 0.
  AppendRecord(asAdvert, index.ZiShu, index.MianJi);
  return ok;
}

bool TDataMaker::AddFormat(TFormatIndex& index, const TIntegerList& columnIds,
                           const std::string& pageFileName, TByteList& picture, TByteList& thumbnail) {
  TInputsGuard inputs({}, nullptr, {&picture, &thumbnail});
  if (!(Kinds & KindBit(asFormat))) return true;
  if (!BeginItem(asFormat)) return false;
  TArticleList items;
  items[asFormat].push_back(RecordCounts[asFormat]);
  AddRelated(items[asArticle], index.RelatedArticles);
  AddRelated(items[asPicture], index.RelatedPictures);
  AddRelated(items[asTable], index.RelatedTables);
  AddRelated(items[asAdvert], index.RelatedAdverts);
  AddValue(gySeCai, index.SeCai, items);
  AddValue(gyQiHao, index.QiHao, items);
  AddValue(gyZQiHao, index.ZQiHao, items);
  for (const auto& [item, ids] : FormatValueFields(index)) AddValues(item, *ids, items);
  AddDatePath(gyRiQi, index.RiQi, items, &columnIds);

  // The name comes without extension: "A01" becomes "A01.PDF". An empty name stays empty, or a
  // file called just ".PDF" would be looked for.
  const std::string pageFile = pageFileName.empty() ? std::string() : pageFileName + ".PDF";
  std::error_code ec;
  const fs::path pagePath = FindWorkFile(WorkFolder, pageFile);
  const int64_t pageSize = pagePath.empty() ? 0 : int64_t(fs::file_size(pagePath, ec));
  TBlockEntry data{-1, 0}, thumb{-1, 0}, summary{-1, 0};
  int32_t pageOffset = -1, pagePieces = 0;
  bool ok = true;
  // The page file counts with its size on disc, before compression, and with 0 when it is absent.
  if (NextVolume(asFormat, int64_t(picture.size() + thumbnail.size()) + pageSize)) {
    if (!picture.empty()) ok = WriteBlock(picture, *ContentStreams[asFormat], &data);
    if (!thumbnail.empty()) ok = WriteBlock(thumbnail, *ContentStreams[asFormat], &thumb) && ok;
    // The page file is removed once it is stored, unlike region files, which other regions may
    // still need.
    ok = StorePageFile(VolumeTarget(asFormat), pageFile, pageOffset, pagePieces, false) && ok;
    if (MakeDictionary && !index.Name.empty()) {
      // The dictionary is a member reused between items, so words left from an earlier one are
      // dropped before the name, the only text indexed for this kind, goes in.
      ItemDictionary.Clear();
      uint32_t position = 0;
      IndexText(ItemDictionary, index.Name, position, dfBody, Coding());
      ok = FlushDictionary(asFormat, ItemDictionary) && ok;
    }
    ok = WriteReferenced(asFormat, FormatSummary(index), summary) && ok;
  }
  namespace at = fmt::format;
  std::vector<uint8_t> record(fmt::kRecordSizes[asFormat]);
  TRecordWriter fields{record};
  fmt::VisitFormatRecord(fields, index);
  PutU16(record, at::kVolume, Volumes[asFormat]);
  PutEntry(record, at::kProperty, summary);
  // Without a page file these two fields are -1 and 0, as StorePageFile left them.
  PutI32(record, at::kPageFileOffset, pageOffset);
  PutI32(record, at::kPageFileBlocks, pagePieces);
  PutEntry(record, at::kPicture, data);
  PutEntry(record, at::kThumbnail, thumb);
  // The property block lists the areas without a count of its own, so a reader needs this one to
  // know where they end.
  PutI32(record, at::kAreaCount, int32_t(index.Areas.size()));
  AppendRecord(asFormat, index.ZiShu, 0);
  return WriteIndexRecord(asFormat, record) && ok;
}
