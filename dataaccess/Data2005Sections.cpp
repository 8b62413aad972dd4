// Stored paragraphs and section items of a 2005 group, and the files chained into its volumes.
#include "dataaccess/Data2005.h"

#include "dataaccess/Data2005Format.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"

#include <algorithm>
#include <filesystem>

namespace fmt = data2005;

namespace {

// Regions nest section lists, and pictures and tables in a list bring their captions' lists.
constexpr int kDeepestSectionNesting = 8;

constexpr int64_t kSmallestParagraph = 12;  // f32 width, f32 height, i32 text length
constexpr int64_t kSmallestSectionItem = 2;  // u8 kind, u8 style

// A stored file name reduced to its last component; empty when nothing usable is left. The name is
// GBK, whose second bytes may look like a backslash: separators are sought character by character.
std::string BareFileName(const std::string& stored) {
  size_t start = 0;
  for (size_t i = 0; i < stored.size(); i += GbkCharLength(stored, i))
    if (stored[i] == '/' || stored[i] == '\\') start = i + 1;
  std::string name = stored.substr(std::min(start, stored.size()));
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string("*?:\0", 4)) != std::string::npos)
    return {};
  return name;
}

std::string Extension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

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

// Stored paragraph: f32 width, f32 height (character units, as measured when the group was made),
// string text. The text is mapped onto the fixed mark codes; hit ranges start empty.
bool TData2005::ReadParagraph(TStream& stream, TParagraphSection& paragraph) const {
  paragraph = TParagraphSection();
  if (!stream.ReadF32(paragraph.Width) || !stream.ReadF32(paragraph.Height) ||
      !stream.ReadString(paragraph.Text))
    return false;
  paragraph.Text = MapGroupTags(paragraph.Text);
  return true;
}

bool TData2005::ReadParagraphs(TStream& stream, TParagraphSections& paragraphs) const {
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

bool TData2005::ReadTitles(TStream& stream, TTitleSections& titles) const {
  for (auto& title : titles)
    if (!ReadParagraphs(stream, title)) return false;
  return true;
}

// count items; the entries that carry nothing to show are dropped, so the list may come out
// shorter than count.
bool TData2005::ReadSectionList(TStream& stream, int32_t count, TSectionList& list,
                                TSectionSource& source) {
  ClearSectionList(list);
  TNestingGuard nesting(sectionDepth_);
  if (nesting.TooDeep() || count < 0 || count > stream.Remaining() / kSmallestSectionItem)
    return false;
  for (int32_t i = 0; i < count; ++i) {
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

// Section items up to the end of the stream: the caption of a picture or a table.
bool TData2005::ReadSectionsToEnd(TStream& stream, TSectionList& list, TSectionSource& source) {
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
//   8     page-image region        see ReadRegion
// Other kinds carry no data. An item that yields nothing to show (a picture or table that cannot
// be loaded, no lines, a kind without data) is read but not kept.
bool TData2005::ReadSectionItem(TStream& stream, TSectionItem& item, bool& kept,
                                TSectionSource& source) {
  kept = false;
  uint8_t kind = 0;
  if (!stream.ReadU8(kind) || !stream.ReadU8(item.Style)) return false;
  item.Kind = static_cast<TSectionKind>(kind);
  switch (kind) {
    case skParagraph:
    case skSubtitle: {
      auto paragraph = std::make_unique<TParagraphSection>();
      if (!ReadParagraph(stream, *paragraph)) return false;
      item.Section = std::move(paragraph);
      kept = true;
      return true;
    }
    case skTextTable: {
      auto table = std::make_unique<TTextTableSection>();
      if (!ReadTextTable(stream, *table)) return false;
      item.Section = std::move(table);
      kept = true;
      return true;
    }
    case skPicture: {
      int32_t number = 0;
      if (!stream.ReadI32(number)) return false;
      auto picture = std::make_unique<TPictureSection>();
      TPictureIndex index;
      TTitleSections titles;
      if (!ReadPictureIndex(number, index, titles, &picture->Caption)) {
        item.Kind = skMissing;
        return true;
      }
      picture->PictureNo = number;
      picture->StoredWidth = index.Width;
      picture->StoredHeight = index.Height;
      item.Section = std::move(picture);
      kept = true;
      return true;
    }
    case skLineTable: {
      int32_t number = 0;
      if (!stream.ReadI32(number)) return false;
      auto table = std::make_unique<TLineTableSection>();
      TTableIndex index;
      TTitleSections titles;
      if (!ReadTableIndex(number, index, titles, &table->Cells)) {
        item.Kind = skMissing;
        return true;
      }
      table->TableNo = number;
      table->TableWidth = index.Width;
      table->TableHeight = index.Height;
      table->Scale = 9.0f;
      item.Section = std::move(table);
      kept = true;
      return true;
    }
    case skCatalog: {
      auto heading = std::make_unique<TCatalogSection>();
      if (!ReadParagraph(stream, heading->Paragraph)) return false;
      heading->Top = -1;
      item.Section = std::move(heading);
      AddHeading(source, item);
      kept = true;
      return true;
    }
    case skBlankLines: {
      int32_t lines = 0;
      if (!stream.ReadI32(lines)) return false;
      item.Section = TBlankLines{lines};
      kept = lines != 0;
      return true;
    }
    case skFormat: {
      auto region = std::make_unique<TFormatSection>();
      if (!ReadRegion(stream, *region, source)) return false;
      item.Section = std::move(region);
      kept = true;
      return true;
    }
    default:
      return true;
  }
}

// Text table: the caption cell (i32 attribute, i32 paragraph count, paragraphs); i32 column
// count; i32 cells per column; per column i32 width (whole character units), i32 cell count and
// per cell i32 attribute, i32 paragraph count, paragraphs.
bool TData2005::ReadTextTable(TStream& stream, TTextTableSection& table) const {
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

// Page-image region: i32 offset and i32 block count of its file, chained into the volume of the
// item being read; string file name; string text (one paragraph per line); four i32 region
// values; i32 n and n section items of its own. The file is copied into the work folder under
// the group id in eight hexadecimal digits and the stored name, once.
bool TData2005::ReadRegion(TStream& stream, TFormatSection& region, TSectionSource& source) {
  int32_t offset = 0, blocks = 0, count = 0;
  std::string stored;
  if (!stream.ReadI32(offset) || !stream.ReadI32(blocks) || !stream.ReadString(stored) ||
      !stream.ReadString(region.Text))
    return false;
  for (auto& value : region.Region)
    if (!stream.ReadI32(value)) return false;
  if (!stream.ReadI32(count) || !ReadSectionList(stream, count, region.Sections, source)) return false;

  region.Text = MapGroupTags(region.Text);
  const TMarkupUnits& units = MarkupUnits();
  size_t start = 0;
  while (start <= region.Text.size()) {
    size_t end = region.Text.find('\n', start);
    if (end == std::string::npos) end = region.Text.size();
    std::string line = region.Text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    TParagraphSection paragraph;
    paragraph.Width = static_cast<float>(MarkupTextWidth(line, 1, units));
    paragraph.Height = static_cast<float>(MarkupTextHeight(line));
    paragraph.Text = std::move(line);
    region.Paragraphs.push_back(std::move(paragraph));
    start = end + 1;
  }

  const std::string name = BareFileName(stored);
  if (name.empty()) return true;
  region.FileName = CardinalToRadix(static_cast<uint32_t>(Header.GroupId), 8, '0', 16) + name;
  region.Extension = Extension(name);
  const std::string folder = SystemParam.WorkDir;
  if (folder.empty() || offset <= 0 || blocks <= 0) return true;
  const std::string path = AddPathDelimiter(folder) + region.FileName;
  std::error_code error;
  if (std::filesystem::exists(platform::GbkPathToLocal(path), error)) return true;  // copied already
  if (source.Kind < 0) {
    if (listFile_) WriteChainedFile(*listFile_, offset, blocks, path);
  } else {
    ReadChainedFile(static_cast<TArticleState>(source.Kind), source.Record, offset, blocks, path);
  }
  return true;
}

// Catalogue tree of a content: every heading adds a node of kind 5 captioned with its text, in
// order. With s the heading's style and c the node added last: the first heading is the root at
// level 0; s > c.Level + 2 makes the node c's first child one level down; otherwise the node's
// level is s - 2 and it follows the nearest of c and its ancestors whose level is not above that.
// The nodes come out in pre-order in the order of the headings, which is how a node finds its
// heading again.
void TData2005::AddHeading(TSectionSource& source, const TSectionItem& item) {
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

// Chained file: count prefixed content blocks from offset on, their payloads one after another.
bool TData2005::WriteChainedFile(TStream& volume, int32_t offset, int32_t count,
                                 const std::string& fileName) {
  constexpr int64_t kSmallestPrefixedBlock = 4;
  if (offset <= 0 || count <= 0 || offset >= volume.Size() ||
      count > (volume.Size() - offset) / kSmallestPrefixedBlock || !volume.SetPosition(offset))
    return false;
  TBufferStream file;
  file.Data = std::make_shared<std::vector<uint8_t>>();
  TBufferStream piece;
  try {
    for (int32_t i = 0; i < count; ++i) {
      if (!ReadContentBlock(volume, nullptr, piece)) return false;
      if (piece.Data) file.Data->insert(file.Data->end(), piece.Data->begin(), piece.Data->end());
    }
  } catch (const EZLibError&) {
    return false;
  }
  return file.SaveToFile(fileName, btNone);
}
