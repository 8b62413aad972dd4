#include "dataaccess/DataHelp.h"

#include "platform/GbkText.h"

#include <bit>
#include <climits>
#include <cstdlib>
#include <algorithm>

// The help's bytes:
//
//   offset  size  field
//   0       16    file header (not compared with anything)
//   16      4     i32 L: the signed size of the settings block, the content block made of the
//                 last |L| bytes (L > 0 compressed, L < 0 scrambled)
//   20 on         the other content blocks, reached through the settings block
//
// Settings block, in order: the self-made characters (as ReadGlyphSets reads them); six block
// entries (i32 offset, i32 signed size) of the link table, the contents tree, the topic list,
// the picture list, the table list and the named-entry list; the settings line (as a list file's);
// one control byte for each TagTable row of kHelpTagRows; mark-item strings up to the end.
//
// Topic list and named-entry list: i32 n, n strings (the keys), n block entries of their section
// lists. Picture list: i32 n, n records of i32 width, i32 height, u8 format code, the entry of the
// picture's data and of its caption's section list (25 bytes). Table list: i32 n, n records of
// f64 width, f64 height, the entries of the table's data and its caption (32 bytes). Link table:
// i32 n, then per link u8 type and an i32 topic number (type 1), a block entry (type 3) or a
// string (any other). Contents tree: records to the end of the block, each u8 kind, u8 level,
// i32 topic number (-1 none), u16 caption length and the caption.
//
// Section list: i32 count, then the items: u8 kind, u8 style and, for kinds 0 to 6, the data every
// stored format keeps (paragraph sizes as i32 here); kind 7 is an include request (a string) that
// stands for the sections the include handler returns; kinds 8 and above carry nothing.
namespace {

constexpr int64_t kHelpSettingsSizeOffset = 16;
constexpr int64_t kBlockEntryBytes = 8;
constexpr int64_t kSmallestNamedEntry = 4 + kBlockEntryBytes;  // an empty key and its entry
constexpr int64_t kPictureRecordBytes = 25;
constexpr int64_t kTableRecordBytes = 32;
constexpr int64_t kSmallestLink = 5;
// A named entry may include another; further than this, damaged help would include in a circle.
constexpr int kDeepestInclude = 4;

// The TagTable rows whose control bytes the help stores, in stored order.
const std::vector<uint8_t> kHelpTagRows = {6,  11, 35, 36, 37, 38, 39, 40, 50, 51, 52, 53, 54,
                                           55, 56, 59, 60, 61, 62, 63, 64, 65, 66, 67, 81, 68,
                                           69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79};

TFormatReader::TLayout HelpLayout() {
  TFormatReader::TLayout layout;
  layout.IntegerParagraphSizes = true;
  return layout;
}

bool ReadHelpEntry(TStream& stream, TBlockEntry& entry) {
  return stream.ReadI32(entry.Offset) && stream.ReadI32(entry.Size);
}

bool ReadF64(TStream& stream, double& value) {
  uint64_t bits = 0;
  uint8_t bytes[8];
  if (!stream.ReadBuffer(bytes, 8)) return false;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | bytes[i];
  value = std::bit_cast<double>(bits);
  return true;
}

// The i32 count of a list whose entries take at least entryBytes each; false when the block
// cannot hold that many.
bool ReadBoundedCount(TStream& stream, int64_t entryBytes, int32_t& count) {
  return stream.ReadI32(count) && count >= 0 && count <= stream.Remaining() / entryBytes;
}

}  // namespace

TDataHelp::TDataHelp() : TDataHelp(&TDataHelp::OpenResource) {}

TDataHelp::TDataHelp(TSourceOpener source) : TFormatReader(HelpLayout()), source_(std::move(source)) {
  Clear(true);
}

TDataHelp::~TDataHelp() = default;

std::unique_ptr<TDataServer> TDataHelp::Create() { return std::make_unique<TDataHelp>(); }

std::unique_ptr<TStream> TDataHelp::OpenResource() {
  try {
    return std::make_unique<TResourceRecordStream>("HELP", "CNT", 1);
  } catch (const EResNotFound&) {
    return nullptr;
  }
}

void TDataHelp::Clear(bool forgetFolder) {
  TFormatReader::Clear(forgetFolder);
  help_.reset();
  blocks_.fill(TBlockEntry{-1, 0});
  topics_ = {};
  namedEntries_ = {};
  pictures_.clear();
  tables_.clear();
  RecordCounts.fill(0);
  Damage.clear();
}

void TDataHelp::NoteDamage(const char* partUtf8) {
  if (!Damage.empty()) Damage += platform::Gbk("；");
  Damage += platform::Gbk(partUtf8);
}

// ---- Opening ------------------------------------------------------------------------------------

void TDataHelp::Open(const std::string& folder) {
  const std::string previous = Folder;
  const bool opened = help_ != nullptr;
  TDataServer::Open(folder);
  if (opened && Folder == previous) return;
  const std::string kept = Folder;
  Clear(false);
  Folder = kept;
  help_ = source_ ? source_() : nullptr;
  if (!help_) return;
  if (!ReadSettings()) {
    help_.reset();
    Damage = platform::Gbk("帮助数据已损坏，无法读出它的设置块");
    return;
  }
  if (ReadNamedBlocks(biTopics, topics_)) {
    RecordCounts[asArticle] = static_cast<int32_t>(topics_.Keys.size());
  } else {
    NoteDamage("帮助数据的主题表已损坏");
  }
  if (!ReadPictureList()) NoteDamage("帮助数据的图片表已损坏");
  if (!ReadTableList()) NoteDamage("帮助数据的表格表已损坏");
  if (!ReadNamedBlocks(biNamedEntries, namedEntries_)) NoteDamage("帮助数据的引用表已损坏");
}

bool TDataHelp::ReadHelpBlock(const TBlockEntry& entry, TBufferStream& block) {
  block.Clear();
  if (!help_ || entry.Offset <= 0 || entry.Size == 0) return false;
  try {
    return ReadContentBlock(*help_, &entry, block);
  } catch (const EZLibError&) {
    block.Clear();
    return false;
  }
}

bool TDataHelp::ReadSettings() {
  const int64_t size = help_->Size();
  int32_t length = 0;
  if (!help_->SetPosition(kHelpSettingsSizeOffset) || !help_->ReadI32(length) || length == 0 ||
      length == INT32_MIN || std::abs(int64_t{length}) > size - kHelpSettingsSizeOffset - 4)
    return false;
  TBufferStream settings;
  const TBlockEntry entry{static_cast<int32_t>(size - std::abs(int64_t{length})), length};
  if (!ReadHelpBlock(entry, settings) || !ReadGlyphSets(settings)) return false;
  for (auto& block : blocks_)
    if (!ReadHelpEntry(settings, block)) return false;
  // What follows is laid out as in a list file after its directory: read it as one without one.
  auto rest = std::make_shared<std::vector<uint8_t>>(4, uint8_t{0});
  const int64_t remaining = settings.Remaining();
  rest->resize(4 + static_cast<size_t>(remaining));
  if (!settings.ReadBuffer(rest->data() + 4, remaining)) return false;
  TBufferStream tail(1, rest);
  ReadDirectoryAndSettings(tail, kHelpTagRows, true);
  return true;
}

bool TDataHelp::ReadListBlock(TBlockIndex index, TBufferStream& block) {
  return ReadHelpBlock(blocks_[index], block);
}

bool TDataHelp::ReadNamedBlocks(TBlockIndex index, TNamedBlocks& list) {
  list = {};
  TBufferStream block;
  int32_t count = 0;
  if (!ReadListBlock(index, block) || !ReadBoundedCount(block, kSmallestNamedEntry, count)) return false;
  list.Keys.resize(static_cast<size_t>(count));
  list.Blocks.resize(static_cast<size_t>(count));
  bool whole = true;
  for (auto& key : list.Keys) whole = whole && block.ReadString(key);
  for (auto& entry : list.Blocks) whole = whole && ReadHelpEntry(block, entry);
  if (!whole) list = {};
  return whole;
}

bool TDataHelp::ReadPictureList() {
  TBufferStream block;
  int32_t count = 0;
  if (!ReadListBlock(biPictures, block)) return true;  // a help without pictures
  if (!ReadBoundedCount(block, kPictureRecordBytes, count)) return false;
  std::vector<TPictureRecord> pictures(static_cast<size_t>(count));
  for (auto& p : pictures)
    if (!block.ReadI32(p.Width) || !block.ReadI32(p.Height) || !block.ReadU8(p.FormatCode) ||
        !ReadHelpEntry(block, p.Data) || !ReadHelpEntry(block, p.Caption))
      return false;
  pictures_ = std::move(pictures);
  RecordCounts[asPicture] = count;
  // The help's in-text buttons are its pictures.
  for (const auto& p : pictures_)
    ButtonInfos.push_back(TButtonInfo{static_cast<uint16_t>(std::clamp(p.Width, 0, 0xFFFF)),
                                      static_cast<uint16_t>(std::clamp(p.Height, 0, 0xFFFF)), p.Data,
                                      p.FormatCode});
  return true;
}

bool TDataHelp::ReadTableList() {
  TBufferStream block;
  int32_t count = 0;
  if (!ReadListBlock(biTables, block)) return true;  // a help without tables
  if (!ReadBoundedCount(block, kTableRecordBytes, count)) return false;
  std::vector<TTableRecord> tables(static_cast<size_t>(count));
  for (auto& t : tables)
    if (!ReadF64(block, t.Width) || !ReadF64(block, t.Height) || !ReadHelpEntry(block, t.Data) ||
        !ReadHelpEntry(block, t.Caption))
      return false;
  tables_ = std::move(tables);
  RecordCounts[asTable] = count;
  return true;
}

// ---- Topics, index and contents -----------------------------------------------------------------

int32_t TDataHelp::IndexOfTopic(const std::string& key) const {
  for (size_t i = 0; i < topics_.Keys.size(); ++i)
    if (topics_.Keys[i] == key) return static_cast<int32_t>(i);
  return -1;
}

std::string TDataHelp::TopicKey(int32_t n) const {
  return n >= 0 && n < static_cast<int32_t>(topics_.Keys.size()) ? topics_.Keys[n] : std::string();
}

bool TDataHelp::LoadTopicByName(const std::string& name, TSectionList& sections) {
  ClearSectionList(sections);
  for (size_t i = 0; i < namedEntries_.Keys.size(); ++i) {
    if (namedEntries_.Keys[i] != name) continue;
    TBufferStream block;
    return ReadHelpBlock(namedEntries_.Blocks[i], block) && ReadHelpSections(block, sections);
  }
  return false;
}

int32_t TDataHelp::GetRecordCount(TArticleState kind) {
  return kind == asArticle || kind == asPicture || kind == asTable ? RecordCounts[kind] : 0;
}

bool TDataHelp::HasContent(TArticleState kind, int32_t n, bool body) {
  if (!help_ || n < 0 || n >= GetRecordCount(kind)) return false;
  if (!body) return true;
  const TBlockEntry& entry = kind == asArticle   ? topics_.Blocks[n]
                             : kind == asPicture ? pictures_[n].Data
                                                 : tables_[n].Data;
  return entry.Offset > 0 && entry.Size != 0;
}

// Item 15 (关键词): one value per topic, its key, listing that topic.
bool TDataHelp::LoadValueList(int item) {
  if (item != gyGuanJC || !help_) return false;
  auto list = std::make_unique<TItemIndexStrings>();
  for (size_t i = 0; i < topics_.Keys.size(); ++i) {
    TItemIndex index;
    index.Kinds[asArticle] = {static_cast<int32_t>(i)};
    auto items = std::make_unique<TItemIndexList>();
    if (!AddItemIndex(*items, Header.GroupId, &index)) return false;
    list->push_back(TItemIndexString{topics_.Keys[i], std::move(items)});
  }
  SetValueList(item, std::move(list));
  return true;
}

// Item 10 (分类): the contents tree. Its records are restated in the form of the groups' tree
// records (the topic as the one article of the node's lists), so that it is linked as their trees
// are.
bool TDataHelp::LoadIndexTree(int item) {
  if (item != gyFenLei) return false;
  TBufferStream block;
  if (!ReadListBlock(biContents, block)) return false;
  auto restated = std::make_shared<std::vector<uint8_t>>();
  TBufferStream records(1, restated);
  while (block.Remaining() > 0) {
    uint8_t kind = 0, level = 0;
    int32_t topic = -1;
    uint16_t length = 0;
    std::string caption;
    if (!block.ReadU8(kind) || !block.ReadU8(level) || !block.ReadI32(topic) || !block.ReadU16(length) ||
        length > block.Remaining())
      return false;
    caption.resize(length);
    if (length > 0 && !block.ReadBuffer(caption.data(), length)) return false;
    const TIntegerList topics = topic >= 0 ? TIntegerList{topic} : TIntegerList{};
    records.WriteU8(kind);
    records.WriteU8(level);
    records.WriteU16(length);
    records.WriteBuffer(caption.data(), length);
    records.WriteIntegerList(topics);
  }
  records.SetPosition(0);
  bool whole = false;
  TIndexTreeNode* root = ReadTreeRecords(records, {asArticle}, whole);
  if (!whole) FreeTreeNodes(root);
  if (!root) return false;
  TIndexTreeNode* old = SetIndexTree(item, root);
  FreeTreeNodes(old);
  return true;
}

bool TDataHelp::LoadNumberArrays(int) { return false; }

bool TDataHelp::LoadArticleLinks() {
  ArticleLinks.clear();
  TBufferStream block;
  int32_t count = 0;
  if (!ReadListBlock(biLinks, block) || !ReadBoundedCount(block, kSmallestLink, count)) return false;
  for (int32_t i = 0; i < count && block.Remaining() > 0; ++i) {
    TArticleLink link;
    bool read = block.ReadU8(link.LinkType);
    link.LinkKind = asArticle;
    if (link.LinkType == 1) {
      read = read && block.ReadI32(link.Target.Offset);
    } else if (link.LinkType == 3) {
      read = read && ReadHelpEntry(block, link.Target);
    } else {
      read = read && block.ReadString(link.Text);
    }
    if (!read) break;
    ArticleLinks.push_back(std::move(link));
  }
  return !ArticleLinks.empty();
}

bool TDataHelp::LoadButtonInfos() { return !ButtonInfos.empty(); }

// ---- Records ------------------------------------------------------------------------------------

bool TDataHelp::ReadFormatIndex(int32_t, TFormatIndex& index) {
  ClearFormatIndex(index);
  return false;
}

bool TDataHelp::ReadAdvertIndex(int32_t, TAdvertIndex& index, TTitleSections& titles) {
  ClearAdvertIndex(index);
  ClearTitles(titles);
  return false;
}

// A topic's key is its title.
bool TDataHelp::ReadArticleIndex(int32_t n, TArticleIndex& index, TTitleSections& titles) {
  ClearArticleIndex(index);
  ClearTitles(titles);
  if (n < 0 || n >= GetRecordCount(asArticle)) return false;
  AddParagraphSection(topics_.Keys[n], titles[1]);
  return true;
}

bool TDataHelp::ReadPictureIndex(int32_t n, TPictureIndex& index, TTitleSections& titles,
                                 TSectionList* caption) {
  ClearPictureIndex(index);
  ClearTitles(titles);
  if (caption) ClearSectionList(*caption);
  if (n < 0 || n >= GetRecordCount(asPicture)) return false;
  const TPictureRecord& p = pictures_[n];
  index.Width = p.Width;
  index.Height = p.Height;
  index.FormatCode = p.FormatCode;
  if (!caption || p.Caption.Offset <= 0) return true;
  TBufferStream block;
  return ReadHelpBlock(p.Caption, block) && ReadHelpSections(block, *caption);
}

bool TDataHelp::ReadTableIndex(int32_t n, TTableIndex& index, TTitleSections& titles,
                               TSectionList* caption) {
  ClearTableIndex(index);
  ClearTitles(titles);
  if (caption) ClearSectionList(*caption);
  if (n < 0 || n >= GetRecordCount(asTable)) return false;
  const TTableRecord& t = tables_[n];
  index.Width = t.Width;
  index.Height = t.Height;
  if (!caption || t.Caption.Offset <= 0) return true;
  TBufferStream block;
  return ReadHelpBlock(t.Caption, block) && ReadHelpSections(block, *caption);
}

// ---- Contents -----------------------------------------------------------------------------------

bool TDataHelp::ReadSectionItem(TStream& stream, TSectionItem& item, bool& kept, TSectionSource& source) {
  kept = true;
  const int64_t start = stream.Position();
  uint8_t kind = 0;
  if (!stream.ReadU8(kind) || !stream.ReadU8(item.Style)) return false;
  if (kind <= skBlankLines) return stream.SetPosition(start) && ReadCommonSectionItem(stream, item, source);
  item.Kind = skMissing;
  if (kind != skParagraph7) return true;
  // Held as a paragraph of kind 7 until the list is read, then replaced (ExpandIncludes).
  auto request = std::make_unique<TParagraphSection>();
  if (!stream.ReadString(request->Text)) return false;
  item.Kind = skParagraph7;
  item.Section = std::move(request);
  return true;
}

bool TDataHelp::ReadHelpSections(TBufferStream& block, TSectionList& sections) {
  int32_t count = 0;
  TSectionSource source;
  source.Kind = asArticle;
  if (!block.ReadI32(count) || !ReadSectionList(block, count, sections, source)) return false;
  ExpandIncludes(sections);
  return true;
}

void TDataHelp::ExpandIncludes(TSectionList& sections) {
  TSectionList expanded;
  for (auto& item : sections) {
    const TParagraphSection* request = item.Kind == skParagraph7 ? item.Record<TParagraphSection>() : nullptr;
    if (!request) {
      expanded.push_back(std::move(item));
      continue;
    }
    if (!Include || includeDepth_ >= kDeepestInclude) continue;
    ++includeDepth_;
    TSectionList included = Include(request->Text);
    --includeDepth_;
    for (auto& added : included) expanded.push_back(std::move(added));
  }
  sections = std::move(expanded);
}

bool TDataHelp::LoadArticleContent(int32_t n, TContentSections& sections, TIndexTreeNode** catalogue) {
  for (auto& list : sections) ClearSectionList(list);
  if (catalogue) FreeTreeNodes(*catalogue);
  if (n < 0 || n >= GetRecordCount(asArticle)) return false;
  const TBlockEntry& entry = topics_.Blocks[n];
  if (entry.Offset <= 0 || entry.Size == 0) return true;  // a topic that has its title only
  TBufferStream block;
  return ReadHelpBlock(entry, block) && ReadHelpSections(block, sections[1]);
}

bool TDataHelp::LoadAdvertContent(int32_t, TContentSections& sections, TIndexTreeNode** catalogue) {
  for (auto& list : sections) ClearSectionList(list);
  if (catalogue) FreeTreeNodes(*catalogue);
  return false;
}

// ---- Pictures and tables ------------------------------------------------------------------------

bool TDataHelp::GetTableData(int32_t n, TByteList& data) {
  data.clear();
  TBufferStream block;
  if (n < 0 || n >= GetRecordCount(asTable) || !ReadHelpBlock(tables_[n].Data, block)) return false;
  data.resize(static_cast<size_t>(block.Size()));
  return block.ReadBuffer(data.data(), block.Size());
}

bool TDataHelp::GetPictureData(int32_t n, TByteList& data) {
  data.clear();
  TBufferStream block;
  if (n < 0 || n >= GetRecordCount(asPicture) || !ReadHelpBlock(pictures_[n].Data, block)) return false;
  data.resize(static_cast<size_t>(block.Size()));
  return block.ReadBuffer(data.data(), block.Size());
}

bool TDataHelp::GetPictureImage(int32_t n, QImage& graphic) {
  graphic = QImage();
  if (!help_ || n < 0 || n >= GetRecordCount(asPicture)) return false;
  try {
    return LoadGraphicBlock(help_.get(), pictures_[n].Data, pictures_[n].FormatCode, graphic);
  } catch (const EZLibError&) {
    graphic = QImage();
    return false;
  }
}

bool TDataHelp::GetButtonImage(int32_t n, QImage& graphic) { return GetPictureImage(n, graphic); }
