// Stored paragraphs, text tables and section items as every stored format keeps them.
#include "dataaccess/FormatReader.h"

#include <algorithm>

namespace {

// Regions nest section lists, and pictures and tables in a list bring their captions' lists.
constexpr int kDeepestSectionNesting = 8;

constexpr int64_t kSmallestParagraph = 12;  // width, height, i32 text length
constexpr int64_t kSmallestSectionItem = 2;  // u8 kind, u8 style

class TNestingGuard {
 public:
  explicit TNestingGuard(int& depth) : depth_(depth) { ++depth_; }
  ~TNestingGuard() { --depth_; }
  TNestingGuard(const TNestingGuard&) = delete;
  TNestingGuard& operator=(const TNestingGuard&) = delete;
  bool TooDeep() const { return depth_ > kDeepestSectionNesting; }

 private:
  int& depth_;
};

}  // namespace

// Stored paragraph: width, height (character units, as measured when the group was made; f32,
// or i32 in the oldest format), string text. The text is mapped onto the fixed mark codes; hit
// ranges start empty.
bool TFormatReader::ReadParagraph(TStream& stream, TParagraphSection& paragraph) const {
  paragraph = TParagraphSection();
  if (Layout().IntegerParagraphSizes) {
    int32_t width = 0, height = 0;
    if (!stream.ReadI32(width) || !stream.ReadI32(height)) return false;
    paragraph.Width = static_cast<float>(width);
    paragraph.Height = static_cast<float>(height);
  } else if (!stream.ReadF32(paragraph.Width) || !stream.ReadF32(paragraph.Height)) {
    return false;
  }
  if (!stream.ReadString(paragraph.Text)) return false;
  paragraph.Text = MapGroupTags(paragraph.Text);
  return true;
}

// i32 count, then the paragraphs.
bool TFormatReader::ReadParagraphs(TStream& stream, TParagraphSections& paragraphs) const {
  paragraphs.clear();
  int32_t count = 0;
  if (!stream.ReadI32(count) || count < 0 || count > stream.Remaining() / kSmallestParagraph)
    return false;
  paragraphs.resize(static_cast<size_t>(count));
  for (auto& paragraph : paragraphs)
    if (!ReadParagraph(stream, paragraph)) {
      paragraphs.clear();
      return false;
    }
  return true;
}

// Lead title, title and subtitle.
bool TFormatReader::ReadTitles(TStream& stream, TTitleSections& titles) const {
  for (auto& title : titles)
    if (!ReadParagraphs(stream, title)) return false;
  return true;
}

// Text table: the caption cell (i32 attribute, i32 paragraph count, paragraphs); i32 column
// count; i32 cells per column; per column i32 width (whole character units), i32 cell count and
// per cell i32 attribute, i32 paragraph count, paragraphs.
bool TFormatReader::ReadTextTable(TStream& stream, TTextTableSection& table) const {
  constexpr int64_t kSmallestColumn = 8;
  constexpr int64_t kSmallestCell = 8;
  if (!stream.ReadI32(table.Caption.Attribute) || !ReadParagraphs(stream, table.Caption.Paragraphs) ||
      !stream.ReadI32(table.ColumnCount) || !stream.ReadI32(table.RowCount))
    return false;
  if (table.ColumnCount < 0 || table.ColumnCount > stream.Remaining() / kSmallestColumn) return false;
  table.Columns.resize(static_cast<size_t>(table.ColumnCount));
  for (auto& column : table.Columns) {
    int32_t width = 0;
    if (!stream.ReadI32(width) || !stream.ReadI32(column.CellCount)) return false;
    column.Width = static_cast<float>(width);
    if (column.CellCount < 0 || column.CellCount > stream.Remaining() / kSmallestCell) return false;
    column.Cells.resize(static_cast<size_t>(column.CellCount));
    for (auto& cell : column.Cells)
      if (!stream.ReadI32(cell.Attribute) || !ReadParagraphs(stream, cell.Paragraphs)) return false;
  }
  return true;
}

bool TFormatReader::ReadSectionList(TStream& stream, int32_t count, TSectionList& list,
                                    TSectionSource& source) {
  ClearSectionList(list);
  TNestingGuard nesting(sectionDepth_);
  if (nesting.TooDeep() || count < 0) return false;
  const bool limit = Layout().CountsLimitLists;
  if (!limit && count > stream.Remaining() / kSmallestSectionItem) return false;
  for (int32_t i = 0; i < count && (!limit || stream.Remaining() > 0); ++i) {
    TSectionItem item;
    bool kept = false;
    if (!ReadSectionItem(stream, item, kept, source)) {
      ClearSectionList(list);
      return false;
    }
    if (kept) list.push_back(std::move(item));
  }
  return true;
}

bool TFormatReader::ReadSectionsToEnd(TStream& stream, TSectionList& list, TSectionSource& source) {
  ClearSectionList(list);
  TNestingGuard nesting(sectionDepth_);
  if (nesting.TooDeep()) return false;
  while (stream.Remaining() > 0) {
    TSectionItem item;
    bool kept = false;
    if (!ReadSectionItem(stream, item, kept, source)) {
      ClearSectionList(list);
      return false;
    }
    if (kept) list.push_back(std::move(item));
  }
  return true;
}

// Stored section item: u8 kind, u8 style, then by kind:
//   0, 1  paragraph, sub-title     a stored paragraph
//   2     text table               see ReadTextTable
//   3     picture                  i32 picture number (its record and caption are loaded)
//   4     ruled table              i32 table number (its record and caption are loaded)
//   5     catalogue heading        a stored paragraph
//   6     blank lines              i32 number of lines
bool TFormatReader::ReadCommonSectionItem(TStream& stream, TSectionItem& item, TSectionSource& source) {
  uint8_t kind = 0;
  if (!stream.ReadU8(kind) || !stream.ReadU8(item.Style)) return false;
  item.Kind = static_cast<TSectionKind>(kind);
  switch (kind) {
    case skParagraph:
    case skSubtitle: {
      auto paragraph = std::make_unique<TParagraphSection>();
      if (!ReadParagraph(stream, *paragraph)) return false;
      item.Section = std::move(paragraph);
      return true;
    }
    case skTextTable: {
      auto table = std::make_unique<TTextTableSection>();
      if (!ReadTextTable(stream, *table)) return false;
      item.Section = std::move(table);
      return true;
    }
    case skPicture:
    case skLineTable: {
      int32_t number = 0;
      if (!stream.ReadI32(number)) return false;
      if (kind == skPicture) LoadPictureSection(number, item);
      else LoadLineTableSection(number, item);
      return true;
    }
    case skCatalog: {
      auto heading = std::make_unique<TCatalogSection>();
      if (!ReadParagraph(stream, heading->Paragraph)) return false;
      heading->Top = -1;
      item.Section = std::move(heading);
      AddHeading(source, item);
      return true;
    }
    case skBlankLines: {
      int32_t lines = 0;
      if (!stream.ReadI32(lines)) return false;
      item.Section = TBlankLines{lines};
      return true;
    }
    default:
      return true;
  }
}

void TFormatReader::LoadPictureSection(int32_t number, TSectionItem& item) {
  auto picture = std::make_unique<TPictureSection>();
  TPictureIndex index;
  TTitleSections titles;
  if (!ReadPictureIndex(number, index, titles, &picture->Caption)) {
    item.Kind = skMissing;
    return;
  }
  item.Kind = skPicture;
  picture->PictureNo = number;
  picture->StoredWidth = index.Width;
  picture->StoredHeight = index.Height;
  item.Section = std::move(picture);
}

void TFormatReader::LoadLineTableSection(int32_t number, TSectionItem& item) {
  auto table = std::make_unique<TLineTableSection>();
  TTableIndex index;
  TTitleSections titles;
  if (!ReadTableIndex(number, index, titles, &table->Cells)) {
    item.Kind = skMissing;
    return;
  }
  item.Kind = skLineTable;
  table->TableNo = number;
  table->TableWidth = index.Width;
  table->TableHeight = index.Height;
  table->Scale = 9.0f;
  item.Section = std::move(table);
}

// Catalogue tree of a content: every heading adds a node of kind 5 captioned with its text, in
// order. With s the heading's style and c the node added last: the first heading is the root at
// level 0; s > c.Level + 2 makes the node c's first child one level down; otherwise the node's
// level is s - 2 and it follows the nearest of c and its ancestors whose level is not above that.
// The nodes come out in pre-order in the order of the headings, which is how a node finds its
// heading again.
void TFormatReader::AddHeading(TSectionSource& source, const TSectionItem& item) {
  if (!source.Catalogue) return;
  const TCatalogSection* heading = item.Record<TCatalogSection>();
  TIndexTreeNode* node = NewTreeNode(false);
  if (!heading || !node) return;
  node->Kind = 5;
  node->Caption = heading->Paragraph.Text;
  TIndexTreeNode* last = source.LastHeading;
  if (!last) {
    node->Level = 0;
    *source.Catalogue = node;
  } else if (item.Style > last->Level + 2) {
    node->Level = static_cast<uint16_t>(last->Level + 1);
    node->Parent = last;
    node->Next = last->FirstChild;
    if (last->FirstChild) last->FirstChild->Prev = node;
    last->FirstChild = node;
  } else {
    node->Level = static_cast<uint16_t>(std::max(item.Style - 2, 0));
    TIndexTreeNode* anchor = last;
    while (anchor->Parent && node->Level < anchor->Level) anchor = anchor->Parent;
    node->Parent = anchor->Parent;
    node->Prev = anchor;
    node->Next = anchor->Next;
    if (anchor->Next) anchor->Next->Prev = node;
    anchor->Next = node;
  }
  source.LastHeading = node;
}

bool TFormatReader::ReadCaption(TArticleState kind, int32_t n, TBufferStream& block,
                                TSectionList& caption, int32_t count) {
  const auto reading = std::make_pair(int{kind}, n);
  if (std::find(itemsBeingRead_.begin(), itemsBeingRead_.end(), reading) != itemsBeingRead_.end())
    return false;
  itemsBeingRead_.push_back(reading);
  TSectionSource source;
  source.Kind = kind;
  source.Record = n;
  const bool ok = count < 0 ? ReadSectionsToEnd(block, caption, source)
                            : ReadSectionList(block, count, caption, source);
  itemsBeingRead_.pop_back();
  return ok;
}

bool TFormatReader::LoadContentBlock(TArticleState kind, int32_t n, int bodyOffset,
                                     TContentSections& sections, TIndexTreeNode** catalogue) {
  for (auto& list : sections) ClearSectionList(list);
  if (catalogue) FreeTreeNodes(*catalogue);
  if (!ReadRecord(kind, n)) return false;
  TBufferStream block;
  if (!ReadVolumeBlock(kind, RecordEntry(kind, bodyOffset), block)) return false;
  TSectionSource source;
  source.Kind = kind;
  source.Record = n;
  source.Catalogue = catalogue;
  for (auto& list : sections) {
    // Where counts are limits, the lists after the end of the block hold nothing.
    int32_t count = 0;
    const bool ended = Layout().CountsLimitLists && block.Remaining() == 0;
    if ((!ended && !block.ReadI32(count)) || !ReadSectionList(block, count, list, source)) {
      for (auto& emptied : sections) ClearSectionList(emptied);
      if (catalogue) FreeTreeNodes(*catalogue);
      return false;
    }
  }
  return true;
}
