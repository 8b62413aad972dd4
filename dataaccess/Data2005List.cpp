// The list file LIST.CNT of a 2005 group: its settings block and the sections of its directory.
#include "dataaccess/Data2005.h"

#include "dataaccess/Data2005Format.h"
#include "foundation/Tools.h"

#include <algorithm>
#include <climits>

namespace fmt = data2005;

namespace {

// The deepest index tree accepted: levels are stored in a byte.
constexpr int kDeepestTreeLevel = 256;

bool AllEmpty(const TArticleList& lists) {
  return std::all_of(lists.begin(), lists.end(), [](const TIntegerList& l) { return l.empty(); });
}

bool ReadKindLists(TStream& stream, TArticleList& lists) {
  for (auto& list : lists)
    if (!stream.ReadIntegerList(list)) return false;
  return true;
}

bool ReadBytes(TStream& stream, size_t length, std::string& text) {
  text.clear();
  if (static_cast<int64_t>(length) > stream.Remaining()) return false;
  text.resize(length);
  return length == 0 || stream.ReadBuffer(text.data(), static_cast<int64_t>(length));
}

bool ReadEntry(TStream& stream, TBlockEntry& entry) {
  return stream.ReadI32(entry.Offset) && stream.ReadI32(entry.Size);
}

// A decimal field of the settings line within [low, high]; anything else keeps the old value.
template <typename T>
void SetNumberField(const std::string& field, int low, int high, T& value) {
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
// A missing file or a wrong header leaves the group without list-file tables. A block that
// cannot be read leaves the file closed, so that the next Open tries again.
bool TData2005::OpenListFile() {
  listFile_ = OpenGroupFile(ListFileName(), 1);
  if (!listFile_) return false;
  const int64_t size = listFile_->Size();
  int32_t length = 0;
  if (!listFile_->SetPosition(fmt::kListTrailerSizeOffset) || !listFile_->ReadI32(length) ||
      length == 0 || length == INT32_MIN ||
      std::abs(int64_t{length}) > size - fmt::kListTrailerSizeOffset - 4) {
    listFile_.reset();
    return false;
  }
  const TBlockEntry entry{static_cast<int32_t>(size - std::abs(int64_t{length})), length};
  TBufferStream block;
  if (!ReadListBlock(entry, block)) {
    listFile_.reset();
    return false;
  }
  return ReadSettingsBlock(block);
}

bool TData2005::ReadListBlock(const TBlockEntry& entry, TBufferStream& block) {
  block.Clear();
  if (!listFile_) return false;
  try {
    return ReadContentBlock(*listFile_, &entry, block);
  } catch (const EZLibError&) {
    block.Clear();
    return false;
  }
}

// The settings block: glyph sets; i32 directory count and 10-byte entries (u16 key, entry); the
// settings line; one tag byte per row of the minor version's tag order; mark-item strings.
bool TData2005::ReadSettingsBlock(TBufferStream& block) {
  ReadGlyphSets(block);
  ListDirectory.clear();
  int32_t count = 0;
  if (!block.ReadI32(count) || count < 0 || count > block.Remaining() / fmt::kListDirEntrySize) {
    // Without a sound directory nothing behind it can be located either.
    listFile_.reset();
    return false;
  }
  ListDirectory.resize(static_cast<size_t>(count));
  for (auto& entry : ListDirectory)
    if (!block.ReadU16(entry.Key) || !ReadEntry(block, entry.Block)) {
      ListDirectory.clear();
      listFile_.reset();
      return false;
    }
  if (ListDirectory.empty()) listFile_.reset();

  std::string line;
  if (!block.ReadString(line)) return false;
  ReadSettingsLine(line);

  const std::vector<uint8_t> rows = GetTagOrder(Minor());
  std::vector<uint8_t> codes(rows.size());
  if (!block.ReadBuffer(codes.data(), static_cast<int64_t>(codes.size()))) return false;
  for (size_t i = 0; i < rows.size(); ++i) TagCodes[rows[i]] = codes[i];

  while (block.Remaining() > 0) {
    std::string text;
    if (!block.ReadString(text)) break;
    std::array<std::string, 4> fields;  // name, code, open tag, close tag; the rest follows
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
  return !ListDirectory.empty();
}

// The settings line: 25 prefix marks (A..Y), then, while text remains, the number-key width, the
// year, month and day formats, the page unit, the year-key width and the month-key width. A value
// that does not fit its field is ignored: the formats in particular are only taken when they name
// exactly one whole number, since they are expanded with the group's numbers.
void TData2005::ReadSettingsLine(const std::string& line) {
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
  if (at < line.size()) {
    uint8_t width = YearKeyWidth;
    SetNumberField(next(), 1, 4, width);
    if (width != 3) YearKeyWidth = width;
  }
  if (at < line.size()) SetNumberField(next(), 1, 2, MonthKeyWidth);
}

bool TData2005::ReadListSection(uint16_t key, TBufferStream& block) {
  block.Clear();
  const TListDirEntry* entry = FindListSection(key);
  return entry && ReadListBlock(entry->Block, block);
}

// Value list: records to the end of the block, each u16 name length, i32 value id, the name and
// five integer lists (item numbers per kind). Values that no item carries are dropped.
bool TData2005::LoadValueList(int item) {
  if (item < 1 || item > IndexedItemCount) return false;
  const auto& row = SummaryItemTable[item];
  if (row.ItemType != 4 && row.ItemType != 5) return false;
  TBufferStream block;
  if (!ReadListSection(row.FieldNumber, block)) return false;
  auto list = std::make_unique<TItemIndexStrings>();
  while (block.Remaining() > 0) {
    uint16_t length = 0;
    int32_t id = 0;
    std::string name;
    TItemIndex index;
    if (!block.ReadU16(length) || !block.ReadI32(id) || !ReadBytes(block, length, name) ||
        !ReadKindLists(block, index.Kinds))
      return false;
    if (AllEmpty(index.Kinds)) continue;
    auto items = std::make_unique<TItemIndexList>();
    if (!AddItemIndex(*items, Header.GroupId, &index)) return false;
    // The value id stands in the set's own field and in place of its entry's group id.
    items->Tag = id;
    items->Items[0].GroupId = id;
    list->push_back(TItemIndexString{MapGroupTags(name), std::move(items)});
  }
  if (list->empty()) return false;
  SetValueList(item, std::move(list));
  return true;
}

// Index tree: records to the end of the block in pre-order, each u8 Kind, u8 Level, u16 caption
// length, the caption and five integer lists. A node after a leaf (Kind 3) follows the nearest
// node, going up from the leaf, whose Level is not above its own; a node after any other node is
// that node's first child.
bool TData2005::LoadIndexTree(int item) {
  if (item < 1 || item > IndexedItemCount) return false;
  const auto& row = SummaryItemTable[item];
  if (row.ItemType < 1 || row.ItemType > 3) return false;
  TBufferStream block;
  if (!ReadListSection(row.FieldNumber, block)) return false;
  TIndexTreeNode* root = nullptr;
  TIndexTreeNode* previous = nullptr;
  int previousDepth = 0;
  auto fail = [&] {
    FreeTreeNodes(root);
    return false;
  };
  while (block.Remaining() > 0) {
    uint8_t kind = 0, level = 0;
    uint16_t length = 0;
    std::string caption;
    TItemIndex index;
    if (!block.ReadU8(kind) || !block.ReadU8(level) || !block.ReadU16(length) ||
        !ReadBytes(block, length, caption) || !ReadKindLists(block, index.Kinds))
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
    } else if (previous->Kind == fmt::kTreeLeafKind) {
      TIndexTreeNode* anchor = previous;
      int depth = previousDepth;
      while (anchor && anchor->Level > node->Level) {
        anchor = anchor->Parent;
        --depth;
      }
      if (!anchor) {
        FreeTreeNode(node);  // it has no place in the tree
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
  if (!root) return false;
  TIndexTreeNode* old = SetIndexTree(item, root);
  FreeTreeNodes(old);
  return true;
}

// Quantity arrays: for each kind in order, one i32 per record of the kind. The section holds
// exactly that many values: one left over means the record counts differ from those it was written
// for (an index file that could not be read counts no records), and every kind after the
// difference would take values of other items.
bool TData2005::LoadNumberArrays(int item) {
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

// Link table: i32 count, then per link u8 type and by type: 1 u8 kind, string text (minor 7 on),
// i32 item number; 2 u8 kind, string text; 3 the entry of the note's content; else string text.
bool TData2005::LoadArticleLinks() {
  ArticleLinks.clear();
  TBufferStream block;
  if (!ReadListSection(fmt::kLinkTableKey, block)) return false;
  int32_t count = 0;
  constexpr int kSmallestLink = 5;
  if (!block.ReadI32(count) || count < 0 || count > block.Remaining() / kSmallestLink) return false;
  std::vector<TArticleLink> links(static_cast<size_t>(count));
  for (auto& link : links) {
    bool ok = block.ReadU8(link.LinkType);
    switch (ok ? link.LinkType : 0) {
      case fmt::kLinkToItem:
        ok = block.ReadU8(link.LinkKind) &&
             (Minor() < fmt::kMinorLinkText || block.ReadString(link.Text)) &&
             block.ReadI32(link.Target.Offset);
        break;
      case fmt::kLinkByTreePath:
        ok = block.ReadU8(link.LinkKind) && block.ReadString(link.Text);
        break;
      case fmt::kLinkToNote:
        ok = ReadEntry(block, link.Target);
        break;
      default:
        ok = ok && block.ReadString(link.Text);
        break;
    }
    if (!ok) return false;
  }
  ArticleLinks = std::move(links);
  return true;
}

// Button table: i32 count, then 13-byte records: u16 width, u16 height, entry, u8 format code.
bool TData2005::LoadButtonInfos() {
  ButtonInfos.clear();
  TBufferStream block;
  if (!ReadListSection(fmt::kButtonTableKey, block)) return false;
  int32_t count = 0;
  if (!block.ReadI32(count) || count < 0 || count > block.Remaining() / fmt::kButtonInfoSize)
    return false;
  std::vector<TButtonInfo> buttons(static_cast<size_t>(count));
  for (auto& button : buttons)
    if (!block.ReadU16(button.Width) || !block.ReadU16(button.Height) ||
        !ReadEntry(block, button.Block) || !block.ReadU8(button.FormatCode))
      return false;
  ButtonInfos = std::move(buttons);
  return true;
}

bool TData2005::GetButtonData(int32_t n, TByteList& data) {
  data.clear();
  const auto& buttons = GetButtonInfos();
  if (n < 0 || static_cast<size_t>(n) >= buttons.size()) return false;
  TBufferStream block;
  if (!ReadListBlock(buttons[n].Block, block)) return false;
  if (block.Data) data = *block.Data;
  return true;
}

bool TData2005::GetButtonImage(int32_t n, QImage& graphic) {
  graphic = QImage();
  const auto& buttons = GetButtonInfos();
  if (n < 0 || static_cast<size_t>(n) >= buttons.size() || !listFile_) return false;
  try {
    return LoadGraphicBlock(listFile_.get(), buttons[n].Block, buttons[n].FormatCode, graphic);
  } catch (const EZLibError&) {
    graphic = QImage();
    return false;
  }
}

// A note's content: i32 count, then section items. Only note links (type 3) have one; the target
// of an item link is an item number, not a place in the list file.
bool TData2005::LoadLinkContent(int32_t link, TSectionList& sections) {
  ClearSectionList(sections);
  const auto& links = GetArticleLinks();
  if (link < 0 || static_cast<size_t>(link) >= links.size()) return false;
  const TArticleLink& target = links[link];
  if (target.LinkType != fmt::kLinkToNote || target.Target.Offset <= 0) return false;
  TBufferStream block;
  int32_t count = 0;
  if (!ReadListBlock(target.Target, block) || !block.ReadI32(count)) return false;
  TSectionSource source;
  return ReadSectionList(block, count, sections, source);
}
