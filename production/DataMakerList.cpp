// The list file of a data group, LIST.CNT:
//
//   offset      size  field
//   0           16    file header
//   16          4     i32 L, signed size of the trailer block
//   20          ...   note contents and button pictures (stored while items were added), then the
//                     link table, the button table, 21 value lists, 6 index trees and 2 quantity
//                     arrays, each a referenced content block named by the directory
//   size - |L|  |L|   the trailer block: self-made characters, the directory of 31 entries, the
//                     settings line and the tag bytes of the minor version
#include "dataaccess/Data2005Format.h"
#include "foundation/Tools.h"
#include "production/DataMaker.h"
#include "production/DataMakerInternal.h"
#include "production/OutputFile.h"

#include <algorithm>

namespace fmt = data2005;

namespace {

// The directory entries: 0-20 value lists, 21-26 index trees, 27-28 quantity arrays, 29 the link
// table, 30 the button table.
constexpr int kFirstTreeEntry = 21, kFirstQuantityEntry = 27, kLinkEntry = 29, kButtonEntry = 30;

// The summary-item row whose field number is key; 0 when none.
int RowOfField(uint16_t key) {
  for (int row = 1; row <= IndexedItemCount; ++row)
    if (SummaryItemTable[row].FieldNumber == key) return row;
  return 0;
}

TBufferStream SectionBuffer() {
  TBufferStream buffer;
  buffer.Data = std::make_shared<std::vector<uint8_t>>();
  return buffer;
}

void WriteKindLists(TStream& out, const TArticleList& lists) {
  for (const auto& list : lists) out.WriteIntegerList(list);
}

// A text whose length must fit a u16 field, cut at a character boundary.
std::string Short(const std::string& text) {
  return text.size() <= 0xFFFF ? text : CopyGBK(text, 1, 0xFFFF);
}

}  // namespace

bool TDataMaker::WriteListSection(TListDirEntry& entry, std::vector<uint8_t> payload) {
  return WriteBlock(payload, *ListStream, &entry.Block);
}

bool TDataMaker::WriteListFile() {
  if (!ListStream || ListWritten) return Fail();
  std::vector<TListDirEntry> directory(fmt::kListDirectoryKeys.size());
  for (size_t i = 0; i < directory.size(); ++i)
    directory[i] = TListDirEntry{fmt::kListDirectoryKeys[i], TBlockEntry{-1, 0}};
  bool ok = WriteListSection(directory[kLinkEntry], LinkTableSection()) &&
            WriteListSection(directory[kButtonEntry], ButtonTableSection());
  for (int entry = 0; ok && entry < kLinkEntry; ++entry) {
    const int row = RowOfField(directory[entry].Key);
    if (entry < kFirstTreeEntry)
      ok = WriteListSection(directory[entry], ValueListSection(row));
    else if (entry < kFirstQuantityEntry)
      ok = WriteListSection(directory[entry], TreeSection(row));
    else
      ok = WriteListSection(directory[entry], QuantitySection(row));
  }
  std::vector<uint8_t> trailer = TrailerBlock(directory);
  TBlockEntry trailerEntry;
  ok = ok && WriteBlock(trailer, *ListStream, &trailerEntry) &&
       ListStream->SetPosition(fmt::kListTrailerSizeOffset) && ListStream->WriteI32(trailerEntry.Size);
  ok = CloseStream(ListStream) && ok;
  for (auto& list : ValueLists) list.reset();
  ListWritten = true;
  if (!ok) return Fail();
  return CommitWhenComplete();
}

// Per value, in list order: u16 text length, i32 value id, the text, five integer lists (the
// records of each kind that carry the value).
std::vector<uint8_t> TDataMaker::ValueListSection(int item) const {
  TBufferStream out = SectionBuffer();
  const TValueList* list = item > 0 ? ValueLists[item - 1].get() : nullptr;
  if (!list) return {};
  const auto write = [&](const TListValue& value) {
    const std::string text = Short(value.Caption);
    out.WriteU16(uint16_t(text.size()));
    out.WriteI32(value.Id);
    out.WriteBuffer(text.data(), int64_t(text.size()));
    WriteKindLists(out, value.Items);
  };
  if (list->Numbered)
    for (const auto& [id, index] : list->NumberOrder) write(list->Values[index]);
  else
    for (const auto& [key, index] : list->TextOrder) write(list->Values[index]);
  return std::move(*out.Data);
}

// The nodes below the root in pre-order: u8 2 when the node has children, else 3; u8 depth (1 for
// the root's children); u16 caption length; the caption; five integer lists.
std::vector<uint8_t> TDataMaker::TreeSection(int item) const {
  TBufferStream out = SectionBuffer();
  const TIndexTreeNode* root = GetItemTree(item);
  if (!root) return {};
  for (const TIndexTreeNode* node = root->FirstChild; node; node = NextTreeNode(node)) {
    int depth = 1;
    for (const TIndexTreeNode* up = node->Parent; up && up != root; up = up->Parent) ++depth;
    const std::string caption = Short(node->Caption);
    out.WriteU8(node->FirstChild ? fmt::kTreeParentKind : fmt::kTreeLeafKind);
    out.WriteU8(uint8_t(std::min(depth, 255)));
    out.WriteU16(uint16_t(caption.size()));
    out.WriteBuffer(caption.data(), int64_t(caption.size()));
    WriteKindLists(out, node->Items && !node->Items->Items.empty() ? node->Items->Items.front().Kinds
                                                                   : TArticleList());
  }
  return std::move(*out.Data);
}

// For each kind that has records, one i32 per record: its character count (字数) or, for adverts,
// its area (面积).
std::vector<uint8_t> TDataMaker::QuantitySection(int item) const {
  TBufferStream out = SectionBuffer();
  const auto& values = item == gyZiShu ? WordCounts : Areas;
  for (int kind = 0; kind < ItemKindCount; ++kind)
    for (int32_t record = 0; record < RecordCounts[kind]; ++record)
      out.WriteI32(size_t(record) < values[kind].size() ? values[kind][record] : 0);
  return std::move(*out.Data);
}

// u32 count; per link u8 type, then by type: 1 u8 kind, string text (minor 7 on), i32 item
// number; 2 u8 kind, string text; 3 i32 offset, i32 signed size of the note's content block;
// any other type string text.
std::vector<uint8_t> TDataMaker::LinkTableSection() const {
  TBufferStream out = SectionBuffer();
  out.WriteU32(uint32_t(Links.size()));
  for (const TArticleLink& link : Links) {
    out.WriteU8(link.LinkType);
    switch (link.LinkType) {
      case fmt::kLinkToItem:
        out.WriteU8(link.LinkKind);
        if (Header.MinorVersion >= fmt::kMinorLinkText) out.WriteString(link.Text);
        out.WriteI32(link.Target.Offset);
        break;
      case fmt::kLinkByTreePath:
        out.WriteU8(link.LinkKind);
        out.WriteString(link.Text);
        break;
      case fmt::kLinkToNote:
        out.WriteI32(link.Target.Offset);
        out.WriteI32(link.Target.Size);
        break;
      default:
        out.WriteString(link.Text);
        break;
    }
  }
  return std::move(*out.Data);
}

// u32 count, then 13 bytes per button: u16 width, u16 height, i32 offset and i32 signed size of
// its picture block, u8 file-type code.
std::vector<uint8_t> TDataMaker::ButtonTableSection() const {
  TBufferStream out = SectionBuffer();
  out.WriteU32(uint32_t(Buttons.size()));
  for (const TButtonInfo& button : Buttons) {
    out.WriteU16(button.Width);
    out.WriteU16(button.Height);
    out.WriteI32(button.Block.Offset);
    out.WriteI32(button.Block.Size);
    out.WriteU8(button.FormatCode);
  }
  return std::move(*out.Data);
}

// u16 half-width count h, u16 full-width count f, the 16- and 32-byte bitmaps; u32 31 and the
// directory (u16 key, i32 offset, i32 signed size); the settings line (the 25 prefix marks, each
// followed by ",", then the page-number width, the year, month and day formats and the page unit,
// separated by ","); one tag byte per TagTable row of the minor version's tag order.
std::vector<uint8_t> TDataMaker::TrailerBlock(const std::vector<TListDirEntry>& directory) const {
  TBufferStream out = SectionBuffer();
  out.WriteU16(uint16_t(HalfWidthBitmaps.size()));
  out.WriteU16(uint16_t(FullWidthBitmaps.size()));
  for (const auto& bitmap : HalfWidthBitmaps) out.WriteBuffer(bitmap.data(), int64_t(bitmap.size()));
  for (const auto& bitmap : FullWidthBitmaps) out.WriteBuffer(bitmap.data(), int64_t(bitmap.size()));
  out.WriteU32(uint32_t(directory.size()));
  for (const TListDirEntry& entry : directory) {
    out.WriteU16(entry.Key);
    out.WriteI32(entry.Block.Offset);
    out.WriteI32(entry.Block.Size);
  }
  std::string line;
  for (const std::string& mark : PrefixMarks) {
    // A comma would shift every field after it.
    std::string kept = mark;
    kept.erase(std::remove(kept.begin(), kept.end(), ','), kept.end());
    line += kept + ",";
  }
  line += std::to_string(PageNumberWidth) + "," + YearFormat + "," + MonthFormat + "," + DayFormat +
          "," + PageUnit;
  out.WriteString(line);
  for (uint8_t row : fmt::TagOrder(Header.MinorVersion)) out.WriteU8(GetTagKind(row));
  return std::move(*out.Data);
}
