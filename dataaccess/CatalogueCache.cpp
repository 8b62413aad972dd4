// The catalogue cache "TORVA.DAT", a sequence of prefixed content blocks (i32 signed size, then the
// zlib or scrambled bytes), little-endian:
//
//   block          records
//   header         16-byte ProgramFileHeader; u8 254 (the mark of packed item lists);
//                  u8 ListGroupNames; u8 CheckDateOverlap; u8 DescendingYears; per merged
//                  group, the last merged first: u16 name length, i32 group id, the name
//   glyphs         half-width list, then full-width list: u16 entry count, per entry i32 pair
//                  count n, n x i32 group id, n x u16 glyph number
//   rows 1..37     (36 skipped) a tree row (types 1-3) its tree records, a list row (types 4-5) its
//                  list records, one or more blocks; other rows nothing
//   column tree    when a column-tree row 1..37 is set: that row's tree once more
//
//   tree record    u8 node kind, u8 level (low byte), u16 caption length, i32 group count g, the
//                  caption, g group records; one per node in pre-order
//   list record    u16 text length, i32 sort key, i32 group count g, the text, g group records
//   group record   i32 group id, five item lists, one per item kind: the count, then each item
//                  number as its difference from the one before (the first from 0), modulo 2^32
//                  and zigzag-coded, all as unsigned LEB128 varints (item numbers rise, so most
//                  take a byte)
//
// Files written before the lists were packed have no mark (the switch ListGroupNames, 0 or 1,
// follows the file header) and their item lists are i32 count, count x i32 item number. They are
// read as they are, and written again packed.
//
// A row's records fill one block; once a block has grown beyond the limit and another record
// follows, a marker (a tree record of level 255, a list record of group count -1) closes it and the
// records go on in the next block. A row without tree or values is one empty block.
//
// Reading checks every count and length against the bytes left in its block.
#include "dataaccess/CatalogueCache.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "foundation/Compress.h"
#include "foundation/MyStreams.h"
#include "foundation/ParamFiles.h"
#include "foundation/Tools.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

namespace {

constexpr uint8_t kBlockMarkerLevel = 255;
constexpr int32_t kBlockMarkerGroups = -1;
constexpr uint8_t kPackedListsMark = 254;
constexpr int64_t kGlyphPairSize = 4 + 2;
// The cache is written while the user waits for the catalogue. On its lists of item numbers zlib's
// best level takes four times as long as its default for a file 0.3% smaller.
constexpr int kCacheCompression = 6;

// The user's own topics come from no data group: the cache leaves them out.
bool CachedRow(int row) { return row != gyCustom; }

bool TreeRow(int row) {
  const TSummaryItemType type = SummaryItemTable[row].ItemType;
  return type == sitTree || type == sitCodedTree || type == sitDate;
}

bool ListRow(int row) {
  const TSummaryItemType type = SummaryItemTable[row].ItemType;
  return type == sitNumber || type == sitValueList;
}

bool ColumnTreeRow(int row) { return row >= 1 && row <= IndexedItemCount; }

// ---- Writing ------------------------------------------------------------------------------------

class TCacheWriter {
 public:
  TCacheWriter(TStream& file, int64_t blockLimit) : file_(file), limit_(blockLimit) {}

  TStream& Block() { return block_; }
  bool Full() const { return block_.Size() > limit_; }

  // Writes the block as it stands and starts the next one.
  bool Flush() {
    try {
      return WriteContentBlock(file_, nullptr, block_, kCacheCompression);
    } catch (const EZLibError&) {
      return false;
    }
  }

 private:
  TStream& file_;
  int64_t limit_;
  TBufferStream block_;
};

bool WriteText16(TStream& stream, const std::string& text) {
  return text.size() <= 0xFFFF && stream.WriteU16(static_cast<uint16_t>(text.size()));
}

size_t GroupCount(const TItemIndexList* items) {
  return items ? std::min(items->GroupIds.size(), items->Items.size()) : 0;
}

bool WriteGroupCount(TStream& stream, const TItemIndexList* items) {
  const size_t groups = GroupCount(items);
  return groups <= size_t{INT32_MAX} && stream.WriteI32(static_cast<int32_t>(groups));
}

void AppendVarint(std::vector<uint8_t>& bytes, uint32_t value) {
  while (value >= 0x80) {
    bytes.push_back(uint8_t(value | 0x80));
    value >>= 7;
  }
  bytes.push_back(uint8_t(value));
}

// A packed item list (see the file's layout above).
void AppendItemList(std::vector<uint8_t>& bytes, const TIntegerList& numbers) {
  AppendVarint(bytes, uint32_t(numbers.size()));
  uint32_t previous = 0;
  for (const int32_t number : numbers) {
    const uint32_t difference = uint32_t(number) - previous;
    AppendVarint(bytes, (difference << 1) ^ (0u - (difference >> 31)));
    previous = uint32_t(number);
  }
}

bool WriteGroupRecords(TStream& stream, const TItemIndexList* items) {
  const size_t groups = GroupCount(items);
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < groups; ++i) {
    if (!stream.WriteI32(items->GroupIds[i])) return false;
    bytes.clear();
    for (const TIntegerList& numbers : items->Items[i].Kinds) {
      if (numbers.size() > size_t{INT32_MAX}) return false;
      AppendItemList(bytes, numbers);
    }
    if (!stream.WriteBuffer(bytes.data(), int64_t(bytes.size()))) return false;
  }
  return true;
}

bool WriteBytes(TStream& stream, const std::string& text) {
  return stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

bool WriteTree(TCacheWriter& writer, const TIndexTreeNode* tree) {
  for (const TIndexTreeNode* node = tree; node; node = NextTreeNode(node)) {
    TStream& block = writer.Block();
    if (writer.Full()) {
      if (!block.WriteU8(0) || !block.WriteU8(kBlockMarkerLevel) || !block.WriteU16(0) ||
          !block.WriteI32(0) || !writer.Flush())
        return false;
    }
    // A level of 255 would read back as the marker.
    const auto level = static_cast<uint8_t>(node->Level & 0xFF);
    const TItemIndexList* items = node->OwnsItems() ? node->Items : nullptr;
    if (level == kBlockMarkerLevel || !block.WriteU8(node->Kind) || !block.WriteU8(level) ||
        !WriteText16(block, node->Caption) || !WriteGroupCount(block, items) ||
        !WriteBytes(block, node->Caption) || !WriteGroupRecords(block, items))
      return false;
  }
  return writer.Flush();
}

bool WriteValueList(TCacheWriter& writer, const TItemIndexStrings* list) {
  if (list) {
    for (const TItemIndexString& value : *list) {
      TStream& block = writer.Block();
      if (writer.Full()) {
        if (!block.WriteU16(0) || !block.WriteI32(0) || !block.WriteI32(kBlockMarkerGroups) ||
            !writer.Flush())
          return false;
      }
      const TItemIndexList* items = value.Items.get();
      if (!WriteText16(block, value.Text) || !block.WriteI32(items ? items->Tag : 0) ||
          !WriteGroupCount(block, items) || !WriteBytes(block, value.Text) ||
          !WriteGroupRecords(block, items))
        return false;
    }
  }
  return writer.Flush();
}

bool WriteHeader(TCacheWriter& writer, const TDataTagList& tags) {
  TStream& block = writer.Block();
  if (!WriteFileHeader(block, ProgramFileHeader) || !block.WriteU8(kPackedListsMark) ||
      !block.WriteU8(InstalledGroups.ListGroupNames) ||
      !block.WriteU8(InstalledGroups.CheckDateOverlap) ||
      !block.WriteU8(InstalledGroups.DescendingYears))
    return false;
  for (auto tag = tags.rbegin(); tag != tags.rend(); ++tag)
    if (!WriteText16(block, tag->Name) || !block.WriteI32(tag->GroupId) ||
        !WriteBytes(block, tag->Name))
      return false;
  return writer.Flush();
}

bool WriteGlyphs(TCacheWriter& writer) {
  TStream& block = writer.Block();
  for (const TCustomFontList& fonts : CatalogueGlyphs) {
    if (fonts.size() > 0xFFFF || !block.WriteU16(static_cast<uint16_t>(fonts.size()))) return false;
    for (const TCustomFont& font : fonts) {
      const size_t pairs = std::min(font.GroupIds.size(), font.Glyphs.size());
      if (!block.WriteI32(static_cast<int32_t>(pairs))) return false;
      for (size_t i = 0; i < pairs; ++i)
        if (!block.WriteI32(font.GroupIds[i])) return false;
      for (size_t i = 0; i < pairs; ++i)
        if (!block.WriteU16(font.Glyphs[i])) return false;
    }
  }
  return writer.Flush();
}

// ---- Reading ------------------------------------------------------------------------------------

// The blocks of the file, one after the other, each read and expanded into buffers that the next
// block reuses, with one inflate state for all of them, and their records read straight from the
// bytes: a cache of many groups holds millions of small fields and item-number lists, and a new
// buffer for each block and a stream call for each field cost more than the bytes themselves.
class TCacheReader {
 public:
  explicit TCacheReader(TStream& file) : file_(file) { ready_ = inflateInit(&zip_) == Z_OK; }
  ~TCacheReader() {
    if (ready_) inflateEnd(&zip_);
  }
  TCacheReader(const TCacheReader&) = delete;
  TCacheReader& operator=(const TCacheReader&) = delete;

  // The next block of the file; false when there is none or it is damaged.
  bool NextBlock() {
    at_ = end_ = nullptr;
    int32_t n = 0;
    if (!ready_ || file_.Remaining() <= 0 || !file_.ReadI32(n) || n == INT32_MIN) return false;
    const int64_t stored = n > 0 ? n : -int64_t(n);
    if (stored > file_.Remaining()) return false;
    try {
      raw_.resize(size_t(stored));
      if (!file_.ReadBuffer(raw_.data(), stored)) return false;
      if (n > 0) return Inflate();
      const uint8_t key = ScrambleKey(raw_.size());
      for (uint8_t& b : raw_) b ^= key;
      SetBlock(raw_.data(), raw_.size());
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  // Bytes left in the current block.
  int64_t Remaining() const { return end_ - at_; }
  bool Empty() const { return at_ == end_; }

  bool ReadU8(uint8_t& value) {
    if (Remaining() < 1) return false;
    value = *at_++;
    return true;
  }
  bool ReadU16(uint16_t& value) {
    if (Remaining() < 2) return false;
    value = uint16_t(at_[0] | at_[1] << 8);
    at_ += 2;
    return true;
  }
  bool ReadI32(int32_t& value) {
    if (Remaining() < 4) return false;
    value = int32_t(LittleEndian32(at_));
    at_ += 4;
    return true;
  }
  // Whether item lists are packed; set from the header block.
  bool PackedLists = false;

  bool ReadText(size_t length, std::string& text) {
    if (int64_t(length) > Remaining()) return false;
    text.assign(reinterpret_cast<const char*>(at_), length);
    at_ += length;
    return true;
  }
  // An item list, packed or as i32 count, count x i32.
  bool ReadItemList(TIntegerList& list) {
    if (PackedLists) return ReadPackedList(list);
    int32_t count = 0;
    if (!ReadI32(count) || count < 0 || int64_t(count) * 4 > Remaining()) return false;
    list.resize(size_t(count));
    for (int32_t& number : list) {
      number = int32_t(LittleEndian32(at_));
      at_ += 4;
    }
    return true;
  }
  // The fewest bytes a group record takes.
  int64_t SmallestGroupRecord() const { return 4 + (PackedLists ? 1 : 4) * ItemKindCount; }

 private:
  static uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
  // A varint of at most five bytes that fits 32 bits.
  bool ReadVarint(uint32_t& value) {
    value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      if (at_ == end_) return false;
      const uint8_t byte = *at_++;
      if (shift == 28 && byte > 0x0F) return false;
      value |= uint32_t(byte & 0x7F) << shift;
      if (byte < 0x80) return true;
    }
    return false;
  }
  bool ReadPackedList(TIntegerList& list) {
    uint32_t count = 0;
    if (!ReadVarint(count) || int64_t(count) > Remaining()) return false;  // a byte each at least
    list.resize(count);
    uint32_t previous = 0;
    for (int32_t& number : list) {
      uint32_t coded = 0;
      if (at_ != end_ && *at_ < 0x80) {
        coded = *at_++;
      } else if (!ReadVarint(coded)) {
        return false;
      }
      previous += (coded >> 1) ^ (0u - (coded & 1));
      number = int32_t(previous);
    }
    return true;
  }
  void SetBlock(const uint8_t* bytes, size_t size) {
    at_ = bytes;
    end_ = bytes + size;
  }
  // The block's bytes, at most kMaxDecompressedSize of them, as DecompressBytes takes them.
  bool Inflate() {
    if (inflateReset(&zip_) != Z_OK) return false;
    zip_.next_in = raw_.data();
    zip_.avail_in = uInt(raw_.size());
    const size_t ceiling = kMaxDecompressedSize + 1;
    if (out_.size() < raw_.size() * 4) out_.resize(std::min(std::max<size_t>(raw_.size() * 4, 4096), ceiling));
    int rc = Z_OK;
    for (;;) {
      zip_.next_out = out_.data() + zip_.total_out;
      zip_.avail_out = uInt(out_.size() - zip_.total_out);
      rc = inflate(&zip_, Z_NO_FLUSH);
      if (rc != Z_OK) break;
      if (zip_.avail_out == 0) {
        if (out_.size() == ceiling) break;
        out_.resize(std::min(out_.size() * 2, ceiling));
      } else if (zip_.avail_in == 0) {
        break;  // cut short
      }
    }
    if (rc != Z_STREAM_END || zip_.total_out > kMaxDecompressedSize || zip_.total_out == 0) return false;
    SetBlock(out_.data(), zip_.total_out);
    return true;
  }

  TStream& file_;
  z_stream zip_{};
  bool ready_ = false;
  std::vector<uint8_t> raw_;  // the block as stored
  std::vector<uint8_t> out_;  // the block inflated; its size is only its capacity
  const uint8_t* at_ = nullptr;
  const uint8_t* end_ = nullptr;
};

// g group records into items (none: read and dropped).
bool ReadGroupRecords(TCacheReader& block, int32_t groups, TItemIndexList* items, int32_t entryId) {
  if (groups < 0 || groups > block.Remaining() / block.SmallestGroupRecord()) return false;
  try {
    TItemIndex dropped;
    if (items) {
      items->GroupIds.reserve(items->GroupIds.size() + size_t(groups));
      items->Items.reserve(items->Items.size() + size_t(groups));
    }
    for (int32_t i = 0; i < groups; ++i) {
      int32_t groupId = 0;
      if (!block.ReadI32(groupId)) return false;
      TItemIndex& entry = items ? items->Items.emplace_back() : dropped;
      entry.GroupId = entryId;
      for (TIntegerList& numbers : entry.Kinds)
        if (!block.ReadItemList(numbers)) {
          if (items) items->Items.pop_back();
          return false;
        }
      if (!items) continue;
      items->GroupIds.push_back(groupId);
      for (int kind = 0; kind < ItemKindCount; ++kind) items->Totals[kind] += int32_t(entry.Kinds[kind].size());
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool ReadHeader(TCacheReader& file) {
  if (!file.NextBlock()) return false;
  // The file header is read as the program's other files read it.
  std::string raw;
  TBufferStream headerBytes;
  TDataFileHeader header;
  uint8_t listGroupNames = 0, checkDateOverlap = 0, descendingYears = 0;
  if (!file.ReadText(TDataFileHeader::kSize, raw) || !headerBytes.WriteBuffer(raw.data(), int64_t(raw.size())) ||
      !headerBytes.SetPosition(0) || !ReadFileHeader(headerBytes, header) ||
      !SameFileHeader(header, ProgramFileHeader, true) || !file.ReadU8(listGroupNames))
    return false;
  file.PackedLists = listGroupNames == kPackedListsMark;
  if ((file.PackedLists && !file.ReadU8(listGroupNames)) || !file.ReadU8(checkDateOverlap) ||
      !file.ReadU8(descendingYears) ||
      listGroupNames != InstalledGroups.ListGroupNames ||
      checkDateOverlap != InstalledGroups.CheckDateOverlap ||
      descendingYears != InstalledGroups.DescendingYears)
    return false;
  // The groups were written from the last merged to the first: they must be exactly the installed
  // groups in use, taken from the end of the list.
  auto expected = InstalledGroups.Items.rbegin();
  const auto end = InstalledGroups.Items.rend();
  auto nextExpected = [&] {
    while (expected != end && !(expected->Available && expected->InUse)) ++expected;
  };
  while (!file.Empty()) {
    uint16_t length = 0;
    int32_t groupId = 0;
    std::string name;
    if (!file.ReadU16(length) || !file.ReadI32(groupId) || !file.ReadText(length, name)) return false;
    nextExpected();
    if (expected == end || expected->Header.GroupId != groupId || expected->Name != name) return false;
    ++expected;
  }
  nextExpected();
  return expected == end;
}

bool ReadGlyphs(TCacheReader& block) {
  if (!block.NextBlock()) return false;
  for (TCustomFontList& fonts : CatalogueGlyphs) {
    fonts.clear();
    uint16_t count = 0;
    if (!block.ReadU16(count)) return false;
    fonts.resize(count);
    for (TCustomFont& font : fonts) {
      int32_t pairs = 0;
      if (!block.ReadI32(pairs) || pairs < 0 || pairs > block.Remaining() / kGlyphPairSize)
        return false;
      font.GroupIds.resize(static_cast<size_t>(pairs));
      font.Glyphs.resize(static_cast<size_t>(pairs));
      for (int32_t& id : font.GroupIds)
        if (!block.ReadI32(id)) return false;
      for (uint16_t& glyph : font.Glyphs)
        if (!block.ReadU16(glyph)) return false;
    }
  }
  return true;
}

// Rebuilds a tree from its records: a record deeper than the node before it becomes that node's
// first child, one level below it; any other climbs from that node to its level and follows there.
bool ReadTree(TCacheReader& block, TIndexTreeNode*& tree) {
  FreeTreeNodes(tree);
  TIndexTreeNode* previous = nullptr;
  bool more = true;
  while (more) {
    more = false;
    if (!block.NextBlock()) return false;
    while (!block.Empty()) {
      uint8_t kind = 0, level = 0;
      uint16_t length = 0;
      int32_t groups = 0;
      if (!block.ReadU8(kind) || !block.ReadU8(level) || !block.ReadU16(length) || !block.ReadI32(groups))
        return false;
      if (level == kBlockMarkerLevel) {
        more = true;
        break;
      }
      std::string caption;
      if (!block.ReadText(length, caption)) return false;
      TIndexTreeNode* node = NewTreeNode(false);
      if (!node) return false;
      node->Kind = kind;
      node->Caption = std::move(caption);
      // Nodes of kinds 4 and 5 only show another structure's list; they never hold one of their own.
      if (groups > 0 && node->OwnsItems()) node->Items = new TItemIndexList();
      if (!ReadGroupRecords(block, groups, node->Items, 0)) {
        FreeTreeNode(node);
        return false;
      }
      if (!previous) {
        node->Level = level;
        tree = node;
      } else if (level > previous->Level) {
        node->Level = static_cast<uint16_t>(previous->Level + 1);
        node->Parent = previous;
        node->Next = previous->FirstChild;
        if (previous->FirstChild) previous->FirstChild->Prev = node;
        previous->FirstChild = node;
      } else {
        TIndexTreeNode* at = previous;
        while (at->Level > level && at->Parent) at = at->Parent;
        while (at->Next) at = at->Next;
        node->Level = at->Level;
        node->Parent = at->Parent;
        node->Prev = at;
        at->Next = node;
      }
      previous = node;
    }
  }
  return true;
}

bool ReadValueList(TCacheReader& block, std::unique_ptr<TItemIndexStrings>& list) {
  FreeItemIndexStrings(list);
  bool more = true;
  while (more) {
    more = false;
    if (!block.NextBlock()) return false;
    if (!list && !block.Empty()) list = std::make_unique<TItemIndexStrings>();
    while (!block.Empty()) {
      uint16_t length = 0;
      int32_t key = 0, groups = 0;
      if (!block.ReadU16(length) || !block.ReadI32(key) || !block.ReadI32(groups)) return false;
      if (groups == kBlockMarkerGroups) {
        more = true;
        break;
      }
      std::string text;
      if (!block.ReadText(length, text)) return false;
      auto items = std::make_unique<TItemIndexList>();
      items->Tag = key;
      // Each group's own id of the value is not kept; the value's key stands in for it.
      if (!ReadGroupRecords(block, groups, items.get(), key)) return false;
      list->push_back(TItemIndexString{std::move(text), std::move(items)});
    }
  }
  return true;
}

}  // namespace

bool SaveCatalogueCache(const std::string& fileName, const TDataTagList& tags, int columnTreeItem,
                        int64_t blockLimit) {
  if (fileName.empty() || !ChangeFileAttr(fileName, faReadOnly | faHidden, 1)) return false;
  TParamFileStream file(fileName, 1);
  if (!file.IsOpen()) return false;
  TCacheWriter writer(file, blockLimit);
  if (!WriteHeader(writer, tags) || !WriteGlyphs(writer)) return false;
  for (int row = 1; row <= IndexedItemCount; ++row) {
    if (!CachedRow(row)) continue;
    if (TreeRow(row) && !WriteTree(writer, CatalogueTreeOf(row))) return false;
    if (ListRow(row) && !WriteValueList(writer, CatalogueValueListOf(row))) return false;
  }
  if (ColumnTreeRow(columnTreeItem) && !WriteTree(writer, CatalogueTreeOf(columnTreeItem)))
    return false;
  return file.Commit();
}

bool LoadCatalogueCache(const std::string& fileName, int columnTreeItem) {
  std::unique_ptr<TRecordStream> file;
  try {
    file = std::make_unique<TRecordStream>(fileName, fmOpenRead, 1);
  } catch (const EFOpenError&) {
    return false;
  }
  TCacheReader reader(*file);
  if (!ReadHeader(reader) || !ReadGlyphs(reader)) return false;
  // Every row the file was written with has its blocks: a file that ends before them was cut short.
  for (int row = 1; row <= IndexedItemCount; ++row) {
    if (!CachedRow(row)) continue;
    if (TreeRow(row) && !ReadTree(reader, CatalogueTrees[row - 1])) return false;
    if (ListRow(row) && !ReadValueList(reader, CatalogueValueLists[row - 1])) return false;
  }
  if (ColumnTreeRow(columnTreeItem) && file->Remaining() > 0)
    return ReadTree(reader, CatalogueTrees[columnTreeItem - 1]);
  return true;
}
