// The list file LIST.CNT of the 2004 and 2005 formats, and the value-list and index-tree records
// that every stored format keeps alike.
#include "dataaccess/FormatReader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

constexpr int64_t kListTrailerSizeOffset = 16;
constexpr int64_t kListDirEntrySize = 10;
// Index-tree records: a node of this Kind is followed by a sibling of some ancestor, a node of any
// other Kind by its own first child.
constexpr uint8_t kTreeLeafKind = 3;
// The deepest index tree accepted: levels are stored in a byte.
constexpr int kDeepestTreeLevel = 256;

bool AllEmpty(const TArticleList& lists) {
  return std::all_of(lists.begin(), lists.end(), [](const TIntegerList& l) { return l.empty(); });
}

bool ReadKindLists(TStream& stream, const std::vector<TArticleState>& kinds, TArticleList& lists) {
  for (TArticleState kind : kinds)
    if (!stream.ReadIntegerList(lists[kind])) return false;
  return true;
}

bool ReadBytes(TStream& stream, size_t length, std::string& text) {
  text.clear();
  if (static_cast<int64_t>(length) > stream.Remaining()) return false;
  text.resize(length);
  return length == 0 || stream.ReadBuffer(text.data(), static_cast<int64_t>(length));
}

// A decimal field of the settings line within [low, high], leading blanks skipped; anything else
// keeps the old value.
template <typename T>
void SetNumberField(std::string field, int low, int high, T& value) {
  field.erase(0, field.find_first_not_of(' '));
  if (field.empty() || field.size() > 3 ||
      !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return;
  const int number = std::stoi(field);
  if (number >= low && number <= high) value = static_cast<T>(number);
}

}  // namespace

// LIST.CNT:
//
//   offset      size  field
//   0           16    file header (it becomes the group header)
//   16          4     i32 L, signed size of the settings block
//   size - |L|  |L|   the settings block
//
// A missing file or a wrong header leaves the group without list-file tables.
bool TFormatReader::OpenSettingsBlock(TBufferStream& settings) {
  settings.Clear();
  listFile_ = OpenGroupFile(ListFileName(), 1);
  if (!listFile_) return false;
  const int64_t size = listFile_->Size();
  int32_t length = 0;
  if (!listFile_->SetPosition(kListTrailerSizeOffset) || !listFile_->ReadI32(length) ||
      length == 0 || length == INT32_MIN ||
      std::abs(int64_t{length}) > size - kListTrailerSizeOffset - 4) {
    listFile_.reset();
    return false;
  }
  const TBlockEntry entry{static_cast<int32_t>(size - std::abs(int64_t{length})), length};
  if (!ReadListBlock(entry, settings)) {
    listFile_.reset();
    return false;
  }
  return true;
}

bool TFormatReader::ReadListBlock(const TBlockEntry& entry, TBufferStream& block) {
  block.Clear();
  if (!listFile_) return false;
  bool read = false;
  try {
    read = ReadContentBlock(*listFile_, &entry, block);
  } catch (const EZLibError&) {
    block.Clear();
  }
  if (!read && entry.Offset > 0 && entry.Size != 0) NoteDamage();  // a stored list or tree is lost
  return read;
}

bool TFormatReader::ReadListSection(uint16_t key, TBufferStream& block) {
  block.Clear();
  const TListDirEntry* entry = FindListSection(key);
  return entry && ReadListBlock(entry->Block, block);
}

bool TFormatReader::ReadListDirectory(TBufferStream& settings) {
  ListDirectory.clear();
  int32_t count = 0;
  if (!settings.ReadI32(count) || count < 0 || count > settings.Remaining() / kListDirEntrySize) {
    listFile_.reset();
    return false;
  }
  ListDirectory.resize(static_cast<size_t>(count));
  for (auto& entry : ListDirectory)
    if (!settings.ReadU16(entry.Key) || !settings.ReadI32(entry.Block.Offset) ||
        !settings.ReadI32(entry.Block.Size)) {
      ListDirectory.clear();
      listFile_.reset();
      return false;
    }
  if (ListDirectory.empty()) listFile_.reset();
  return true;
}

// The formats in particular are only taken when they name exactly one whole number, since they
// are expanded with the group's numbers.
void TFormatReader::ReadSettingsLine(const std::string& line, bool keyWidths) {
  size_t at = 0;
  auto next = [&] {
    const size_t comma = line.find(',', at);
    std::string field = line.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    at = comma == std::string::npos ? line.size() : comma + 1;
    return field;
  };
  for (auto& mark : PrefixMarks) {
    if (at >= line.size()) break;
    mark = next();
  }
  auto format = [&](std::string& target, bool mayBeEmpty) {
    const std::string field = next();
    if ((field.empty() && mayBeEmpty) || IsGroupNumberFormat(field)) target = field;
  };
  if (at < line.size()) SetNumberField(next(), 1, 9, NumberKeyWidth);
  if (at < line.size()) format(YearFormat, false);
  if (at < line.size()) format(MonthFormat, true);
  if (at < line.size()) format(DayFormat, true);
  if (at < line.size()) PageUnit = next();
  if (!keyWidths) return;
  if (at < line.size()) {
    uint8_t width = YearKeyWidth;
    SetNumberField(next(), 1, 4, width);
    if (width != 3) YearKeyWidth = width;
  }
  if (at < line.size()) SetNumberField(next(), 1, 2, MonthKeyWidth);
}

void TFormatReader::ReadDirectoryAndSettings(TBufferStream& settings, const std::vector<uint8_t>& tagRows,
                                             bool keyWidths) {
  std::string line;
  if (!ReadListDirectory(settings) || !settings.ReadString(line)) return;
  ReadSettingsLine(line, keyWidths);
  std::vector<uint8_t> codes(tagRows.size());
  if (!settings.ReadBuffer(codes.data(), static_cast<int64_t>(codes.size()))) return;
  for (size_t i = 0; i < tagRows.size(); ++i) TagCodes[tagRows[i]] = codes[i];
  ReadMarkItems(settings);
}

// Each string: comma-separated name, code character, open tag, close tag, and the rest.
void TFormatReader::ReadMarkItems(TBufferStream& settings) {
  while (settings.Remaining() > 0) {
    std::string text;
    if (!settings.ReadString(text)) break;
    std::array<std::string, 4> fields;
    size_t at = 0;
    for (auto& field : fields) {
      const size_t comma = text.find(',', at);
      field = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
      at = comma == std::string::npos ? text.size() : comma + 1;
    }
    TMarkItemInfo item{};
    item.Name = fields[0];
    item.Code = fields[1].empty() ? 0 : static_cast<uint8_t>(fields[1][0]);
    item.TagClass = 0;
    item.OpenTag = fields[2];
    item.CloseTag = fields[3];
    item.Extra = text.substr(at);
    MarkItems.push_back(std::move(item));
  }
}

// ---- Value lists, index trees and quantities ----------------------------------------------------

namespace {

const std::vector<TArticleState> kEveryKind = {asArticle, asPicture, asTable, asAdvert, asFormat};

}  // namespace

std::unique_ptr<TItemIndexStrings> TFormatReader::ReadValueRecords(TBufferStream& block,
                                                                   const TListedKinds& kinds, bool& whole) {
  whole = false;
  auto list = std::make_unique<TItemIndexStrings>();
  auto result = [&list] { return list->empty() ? nullptr : std::move(list); };
  while (block.Remaining() > 0) {
    uint16_t length = 0;
    int32_t id = 0;
    std::string name;
    TItemIndex index;
    if (!block.ReadU16(length) || !block.ReadI32(id) || !ReadBytes(block, length, name) ||
        !ReadKindLists(block, kinds, index.Kinds))
      return result();
    if (AllEmpty(index.Kinds)) continue;
    auto items = std::make_unique<TItemIndexList>();
    if (!AddItemIndex(*items, Header.GroupId, &index)) return result();
    // The value id stands in the set's own field and in place of its entry's group id.
    items->Tag = id;
    items->Items[0].GroupId = id;
    list->push_back(TItemIndexString{MapGroupTags(name), std::move(items)});
  }
  whole = true;
  return result();
}

// A node after a leaf (Kind 3) follows the nearest node, going up from the leaf, whose Level is
// not above its own (none: it has no place in the tree); a node after any other node is that
// node's first child.
TIndexTreeNode* TFormatReader::ReadTreeRecords(TBufferStream& block, const TListedKinds& kinds, bool& whole) {
  whole = false;
  TIndexTreeNode* root = nullptr;
  TIndexTreeNode* previous = nullptr;
  int previousDepth = 0;
  auto fail = [&root] { return root; };
  while (block.Remaining() > 0) {
    uint8_t kind = 0, level = 0;
    uint16_t length = 0;
    std::string caption;
    TItemIndex index;
    if (!block.ReadU8(kind) || !block.ReadU8(level) || !block.ReadU16(length) ||
        !ReadBytes(block, length, caption) || !ReadKindLists(block, kinds, index.Kinds))
      return fail();
    const bool withItems = !AllEmpty(index.Kinds) && kind != 4 && kind != 5;
    TIndexTreeNode* node = NewTreeNode(withItems);
    if (!node) return fail();
    node->Level = level;
    node->Kind = kind;
    node->Caption = MapGroupTags(caption);
    if (withItems && !AddItemIndex(*node->Items, Header.GroupId, &index)) {
      FreeTreeNode(node);
      return fail();
    }
    if (!root) {
      root = node;
      previousDepth = 0;
    } else if (previous->Kind == kTreeLeafKind) {
      TIndexTreeNode* anchor = previous;
      int depth = previousDepth;
      while (anchor && anchor->Level > node->Level) {
        anchor = anchor->Parent;
        --depth;
      }
      if (!anchor) {
        FreeTreeNode(node);
        continue;
      }
      node->Parent = anchor->Parent;
      node->Prev = anchor;
      node->Next = anchor->Next;
      if (anchor->Next) anchor->Next->Prev = node;
      anchor->Next = node;
      previousDepth = depth;
    } else {
      if (previousDepth + 1 >= kDeepestTreeLevel) {
        FreeTreeNode(node);
        return fail();
      }
      node->Parent = previous;
      node->Next = previous->FirstChild;
      if (previous->FirstChild) previous->FirstChild->Prev = node;
      previous->FirstChild = node;
      ++previousDepth;
    }
    previous = node;
  }
  whole = true;
  return root;
}

bool TFormatReader::LoadValueList(int item) {
  if (item < 1 || item > IndexedItemCount) return false;
  const auto& row = SummaryItemTable[item];
  if (row.ItemType != 4 && row.ItemType != 5) return false;
  TBufferStream block;
  if (!ReadListSection(row.FieldNumber, block)) return false;
  // A list that cannot be read to its end keeps nothing.
  bool whole = false;
  auto list = ReadValueRecords(block, kEveryKind, whole);
  if (!whole || !list) return false;
  SetValueList(item, std::move(list));
  return true;
}

bool TFormatReader::LoadIndexTree(int item) {
  if (item < 1 || item > IndexedItemCount) return false;
  const auto& row = SummaryItemTable[item];
  if (row.ItemType < 1 || row.ItemType > 3) return false;
  TBufferStream block;
  if (!ReadListSection(row.FieldNumber, block)) return false;
  bool whole = false;
  TIndexTreeNode* root = ReadTreeRecords(block, kEveryKind, whole);
  if (!whole) FreeTreeNodes(root);
  if (!root) return false;
  TIndexTreeNode* old = SetIndexTree(item, root);
  FreeTreeNodes(old);
  return true;
}

// Quantity arrays: for each kind in order, one i32 per record of the kind. The section holds
// exactly that many values: one left over means the record counts differ from those it was written
// for (an index file that could not be read counts no records), and every kind after the
// difference would take values of other items.
bool TFormatReader::LoadNumberArrays(int item) {
  if (item < 1 || item > IndexedItemCount || SummaryItemTable[item].ItemType != 6) return false;
  TBufferStream block;
  if (!ReadListSection(SummaryItemTable[item].FieldNumber, block)) return false;
  std::array<TIntegerList, ItemKindCount> arrays;
  for (int kind = 0; kind < ItemKindCount; ++kind) {
    const int32_t count = GetRecordCount(static_cast<TArticleState>(kind));
    if (count <= 0) continue;
    if (count > block.Remaining() / 4) return false;
    arrays[kind].resize(static_cast<size_t>(count));
    for (auto& value : arrays[kind])
      if (!block.ReadI32(value)) return false;
  }
  if (block.Remaining() != 0) return false;
  QuantityArrays[item - 1] = std::move(arrays);
  return true;
}
