// The catalogue cache "TORVA.DAT", a sequence of prefixed content blocks (i32 signed size, then the
// zlib or scrambled bytes), little-endian:
//
//   block          records
//   header         16-byte ProgramFileHeader; u8 ListGroupNames; u8 CheckDateOverlap;
//                  u8 DescendingYears; per merged group, the last merged first:
//                  u16 name length, i32 group id, the name
//   glyphs         half-width list, then full-width list: u16 entry count, per entry i32 pair
//                  count n, n x i32 group id, n x u16 glyph number
//   rows 1..37     (36 skipped) a tree row (types 1-3) its tree records, a list row (types 4-5) its
//                  list records, one or more blocks; other rows nothing
//   column tree    when a column-tree row 1..37 is set: that row's tree once more
//
//   tree record    u8 node kind, u8 level (low byte), u16 caption length, i32 group count g, the
//                  caption, g group records; one per node in pre-order
//   list record    u16 text length, i32 sort key, i32 group count g, the text, g group records
//   group record   i32 group id, five integer lists (i32 count, count x i32 item number), one per
//                  item kind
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

#include <algorithm>
#include <memory>

namespace {

constexpr uint8_t kBlockMarkerLevel = 255;
constexpr int32_t kBlockMarkerGroups = -1;
constexpr int64_t kSmallestGroupRecord = 4 + 4 * ItemKindCount;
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

bool WriteGroupRecords(TStream& stream, const TItemIndexList* items) {
  const size_t groups = GroupCount(items);
  for (size_t i = 0; i < groups; ++i) {
    if (!stream.WriteI32(items->GroupIds[i])) return false;
    for (const TIntegerList& numbers : items->Items[i].Kinds)
      if (!stream.WriteIntegerList(numbers)) return false;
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
  if (!WriteFileHeader(block, ProgramFileHeader) || !block.WriteU8(InstalledGroups.ListGroupNames) ||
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

// The next block of the file; false when there is none or it is damaged.
bool ReadBlock(TStream& file, TBufferStream& block) {
  if (file.Remaining() <= 0) return false;
  try {
    return ReadContentBlock(file, nullptr, block);
  } catch (const EZLibError&) {
    return false;
  }
}

bool ReadText(TStream& block, size_t length, std::string& text) {
  text.clear();
  if (static_cast<int64_t>(length) > block.Remaining()) return false;
  text.resize(length);
  return length == 0 || block.ReadBuffer(text.data(), static_cast<int64_t>(length));
}

// g group records into items (none: read and dropped).
bool ReadGroupRecords(TStream& block, int32_t groups, TItemIndexList* items, int32_t entryId) {
  if (groups < 0 || groups > block.Remaining() / kSmallestGroupRecord) return false;
  for (int32_t i = 0; i < groups; ++i) {
    int32_t groupId = 0;
    TItemIndex entry;
    entry.GroupId = entryId;
    if (!block.ReadI32(groupId)) return false;
    for (TIntegerList& numbers : entry.Kinds)
      if (!block.ReadIntegerList(numbers)) return false;
    if (items && !AddItemIndex(*items, groupId, &entry)) return false;
  }
  return true;
}

bool ReadHeader(TStream& file) {
  TBufferStream block;
  TDataFileHeader header;
  uint8_t listGroupNames = 0, checkDateOverlap = 0, descendingYears = 0;
  if (!ReadBlock(file, block) || !ReadFileHeader(block, header) ||
      !SameFileHeader(header, ProgramFileHeader, true) || !block.ReadU8(listGroupNames) ||
      !block.ReadU8(checkDateOverlap) || !block.ReadU8(descendingYears) ||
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
  while (block.Remaining() > 0) {
    uint16_t length = 0;
    int32_t groupId = 0;
    std::string name;
    if (!block.ReadU16(length) || !block.ReadI32(groupId) || !ReadText(block, length, name))
      return false;
    nextExpected();
    if (expected == end || expected->Header.GroupId != groupId || expected->Name != name) return false;
    ++expected;
  }
  nextExpected();
  return expected == end;
}

bool ReadGlyphs(TStream& file) {
  TBufferStream block;
  if (!ReadBlock(file, block)) return false;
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
bool ReadTree(TStream& file, TIndexTreeNode*& tree) {
  FreeTreeNodes(tree);
  TIndexTreeNode* previous = nullptr;
  bool more = true;
  while (more) {
    more = false;
    TBufferStream block;
    if (!ReadBlock(file, block)) return false;
    while (block.Remaining() > 0) {
      uint8_t kind = 0, level = 0;
      uint16_t length = 0;
      int32_t groups = 0;
      if (!block.ReadU8(kind) || !block.ReadU8(level) || !block.ReadU16(length) ||
          !block.ReadI32(groups))
        return false;
      if (level == kBlockMarkerLevel) {
        more = true;
        break;
      }
      std::string caption;
      if (!ReadText(block, length, caption)) return false;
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

bool ReadValueList(TStream& file, std::unique_ptr<TItemIndexStrings>& list) {
  FreeItemIndexStrings(list);
  bool more = true;
  while (more) {
    more = false;
    TBufferStream block;
    if (!ReadBlock(file, block)) return false;
    if (!list && block.Size() > 0) list = std::make_unique<TItemIndexStrings>();
    while (block.Remaining() > 0) {
      uint16_t length = 0;
      int32_t key = 0, groups = 0;
      if (!block.ReadU16(length) || !block.ReadI32(key) || !block.ReadI32(groups)) return false;
      if (groups == kBlockMarkerGroups) {
        more = true;
        break;
      }
      std::string text;
      if (!ReadText(block, length, text)) return false;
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
  if (!ReadHeader(*file) || !ReadGlyphs(*file)) return false;
  // Every row the file was written with has its blocks: a file that ends before them was cut short.
  for (int row = 1; row <= IndexedItemCount; ++row) {
    if (!CachedRow(row)) continue;
    if (TreeRow(row) && !ReadTree(*file, CatalogueTrees[row - 1])) return false;
    if (ListRow(row) && !ReadValueList(*file, CatalogueValueLists[row - 1])) return false;
  }
  if (ColumnTreeRow(columnTreeItem) && file->Remaining() > 0)
    return ReadTree(*file, CatalogueTrees[columnTreeItem - 1]);
  return true;
}
