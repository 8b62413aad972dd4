// The data-group writer: creation, the output folder, values, index trees, links, buttons and
// self-made characters, and finishing.
#include "production/DataMaker.h"

#include "dataaccess/Data2005Format.h"
#include "dataaccess/DataInfo.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/AtomicFile.h"
#include "platform/GbkText.h"
#include "production/DataMakerInternal.h"
#include "production/GroupFiles.h"
#include "production/OutputFile.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <thread>

#include <sched.h>

namespace fmt = data2005;
namespace fs = std::filesystem;

namespace {

// The separator of several category codes in one text: the full-width blank.
constexpr std::string_view kCategorySeparator = "\xA1\xA1";

bool ValidItem(int item) { return item >= 1 && item <= IndexedItemCount; }

// Text values are one value whatever the case of their ASCII letters; they are written in the
// order of this key (GBK byte order otherwise).
std::string SortKey(const std::string& text) { return LowerAscii(text); }

// The code of a category at a position of a text: the characters below 0x80 up to a blank or a
// double-byte character, with whatever stands between "(" and ")" left out ("A(x)B" gives "A()B").
std::string CategoryCode(std::string_view text, size_t from) {
  std::string code;
  size_t i = from;
  while (i < text.size()) {
    const uint8_t b = uint8_t(text[i]);
    if (b >= 0x80 || b == ' ') break;
    code += char(b);
    ++i;
    if (b == '(') {
      const size_t close = text.find(')', i);
      i = close == std::string_view::npos ? text.size() : close;
    }
  }
  return code;
}

// Inserts in ascending order; records mostly arrive in order, so this is mostly an append.
bool InsertAscending(TIntegerList& list, int32_t value) {
  if (list.empty() || list.back() < value) {
    list.push_back(value);
    return true;
  }
  int32_t position = 0;
  return InsertSortedUnique(list, value, position);
}

// Ids are compared as the unsigned numbers they are written as: stamps from 2032 on have the top
// bit set. -1 stands for "no group" in the reader and is never given. Reads the installed groups:
// the interface thread's.
int32_t FreshGroupId() {
  static std::mutex mutex;
  static uint32_t last = 0;
  const std::lock_guard lock(mutex);
  const auto taken = [](uint32_t id) {
    return id == UINT32_MAX || FindGroupById(static_cast<int32_t>(id)) >= 0;
  };
  uint32_t id = std::max(static_cast<uint32_t>(PackedNow()), last + 1);
  while (taken(id)) ++id;
  last = id;
  return static_cast<int32_t>(id);
}

// The first number a date caption spells ("2005年", "03月"); -1 for a caption without one.
int LeadingNumber(const std::string& caption) {
  const size_t start = caption.find_first_of("0123456789");
  if (start == std::string::npos) return -1;
  int value = 0;
  for (size_t i = start; i < caption.size() && IsAsciiDigit(caption[i]) && value < 100000; ++i)
    value = value * 10 + (caption[i] - '0');
  return value;
}

int YearOf(int32_t date) { return date & 0xFFFF; }
int MonthOf(int32_t date) { return (date >> 16) & 0xFF; }
int DayOf(int32_t date) { return (date >> 24) & 0xFF; }

}  // namespace

TMakerSettings TakeMakerSettings() { return {FreshGroupId(), SystemParam.WorkDir}; }

// The processors this process may run on (taskset and cgroups narrow them), not those the
// machine has.
int EncoderThreads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  int processors = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set)
                                                                 : int(std::thread::hardware_concurrency());
  return std::clamp(processors - 1, 2, 16);
}

TDataMaker::TDataMaker(TKindSet kinds) : TDataMaker(kinds, TakeMakerSettings()) {}

TDataMaker::TDataMaker(TKindSet kinds, const TMakerSettings& settings)
    : YearFormat(platform::Gbk("%4d年")),
      MonthFormat(platform::Gbk("%2d月")),
      DayFormat(platform::Gbk("%2d日")),
      PageUnit(platform::Gbk("版")),
      Header(ProgramFileHeader),
      Kinds(kinds == 0 ? TKindSet(KindBit(asArticle) | KindBit(asPicture) | KindBit(asTable))
                       : TKindSet(kinds & AllItemKinds)),
      WorkFolder(settings.WorkFolder) {
  Header.GroupId = settings.GroupId;
  Encoder = std::make_unique<TBlockEncoder>(EncoderThreads());
  for (int item = 1; item <= IndexedItemCount; ++item) {
    const auto& row = SummaryItemTable[item];
    if (row.ItemType >= sitTree && row.ItemType <= sitDate) {
      TIndexTreeNode* root = NewTreeNode(false);
      if (!root) continue;
      root->Caption = row.Name;
      root->Kind = RootNodeKind;
      IndexTrees[item - 1] = root;
    } else if (row.ItemType == sitNumber || row.ItemType == sitValueList) {
      ValueLists[item - 1] = std::make_unique<TValueList>();
      ValueLists[item - 1]->Numbered = row.ValueOrder != 0;
    }
  }
}

TDataMaker::~TDataMaker() {
  Encoder.reset();  // it may still read the pending items' payloads
  if (!Committed) Discard();
  for (auto& root : IndexTrees) FreeTreeNodes(root);
  for (const std::string& name : UsedRegionFiles) DeleteFiles(WorkFolder, name, false);
}

TIndexTreeNode* TDataMaker::GetItemTree(int item) const {
  return ValidItem(item) ? IndexTrees[item - 1] : nullptr;
}

bool TDataMaker::SeedTree(int item, const TIndexTreeNode* first) {
  TIndexTreeNode* root = GetItemTree(item);
  if (!root) return true;
  // first, its siblings and their descendants, in pre-order
  const std::function<void(const TIndexTreeNode*)> seed = [&](const TIndexTreeNode* node) {
    for (; node; node = node->Next) {
      if (TIndexTreeNode* copy = InsertTreeNode(root->FirstChild, node, true)) {
        if (copy->OwnsItems()) delete copy->Items;
        copy->Items = nullptr;
        for (TIndexTreeNode* top = root->FirstChild; top; top = top->Next) top->Parent = root;
      }
      seed(node->FirstChild);
    }
  };
  seed(first);
  CategoryIndexes[item - 1] = TCategoryIndex();
  return true;
}

// ---- The output -------------------------------------------------------------------------------

std::unique_ptr<TOutputFile> TDataMaker::CreateFile(const std::string& name) {
  try {
    auto file = std::make_unique<TOutputFile>(StagingFolder + name);
    if (WriteFileHeader(*file, Header)) return file;
  } catch (const EFOpenError&) {
  }
  Fail();
  return nullptr;
}

bool TDataMaker::Fail() {
  WriteFailed = true;
  return false;
}

bool TDataMaker::CloseStream(std::unique_ptr<TOutputFile>& file) {
  if (!file) return true;
  const bool ok = file->Finish();
  file.reset();
  return ok || Fail();
}

bool TDataMaker::OpenOutput(const std::string& folder) {
  Discard();
  OutputFolder = AddPathDelimiter(folder);
  WriteFailed = false;
  std::error_code ec;
  const fs::path output = platform::GbkPathToLocal(OutputFolder);
  fs::create_directories(output, ec);
  // A private folder beside nothing else of the user's: named by the process and the group id,
  // locked while the writer lives, removed when done; one that a killed writer left goes now.
  platform::RemoveStaleScratch(QString::fromStdString(output.string()));
  StagingFolder = OutputFolder + platform::FromQString(platform::ScratchName(
                                     ".", "writing", QString::fromStdString(CardinalToRadix(uint32_t(Header.GroupId), 8, '0', 16)))) +
                  "/";
  const fs::path staging = platform::GbkPathToLocal(StagingFolder);
  fs::remove_all(staging, ec);
  fs::create_directories(staging / "TEMP", ec);
  ScratchFolder = (staging / "TEMP").string();
  if (!fs::is_directory(staging / "TEMP", ec)) return Fail();
  StagingLock = platform::TScratchLock(QString::fromStdString(staging.string()));

  ListStream = CreateFile(TDataServer::ListFileName());
  if (!ListStream || !ListStream->WriteI32(0)) return Fail();
  for (int k = 0; k < ItemKindCount; ++k) {
    const auto kind = TArticleState(k);
    Volumes[k] = 0;
    Finished[k] = false;
    if (!(Kinds & KindBit(kind))) continue;
    IndexStreams[k] = CreateFile(std::string(fmt::kFileNamePatterns[fmt::IndexFileId(k)]));
    if (!IndexStreams[k] || !IndexStreams[k]->WriteI32(0) || !IndexStreams[k]->WriteI32(0))
      return Fail();
    if (!OpenVolume(kind)) return false;
  }
  return !WriteFailed;
}

bool TDataMaker::OpenVolume(TArticleState kind) {
  ContentStreams[kind] = CreateFile(
      fmt::VolumeFileName(fmt::kFileNamePatterns[fmt::ContentFileId(kind)], Volumes[kind]));
  RegionFiles[kind].clear();
  return ContentStreams[kind] != nullptr;
}

// The current volume is full when it and its postings would pass the size limit with the next
// item: it is closed with its dictionary and the next volume begins. A volume that holds nothing
// yet takes any item.
bool TDataMaker::NextVolume(TArticleState kind, int64_t incoming) {
  if (!ContentStreams[kind]) return false;
  // The postings of the items the dictionary has not taken in yet, and a pending item's blocks, are
  // no larger than their bounds: when even those leave room, the volume goes on without waiting.
  TVolumeDictionary* dictionary = Dictionaries[kind].get();
  if (PendingIn(kind)) {
    int64_t bound = ContentStreams[kind]->Size() + (dictionary ? int64_t(dictionary->PostingBytesBound()) : 0);
    for (const auto& item : PendingItems)
      if (item->Kind == kind)
        bound += int64_t(item->Content.size() + item->Summary.size() +
                         (item->Indexed ? item->Texts.PostingBytesBound() : 0));
    if (bound + incoming < MaxFileSize) return true;
    if (!FlushPending()) return false;
  }
  // The pending items' postings are in the dictionary now.
  const int64_t postings = dictionary ? int64_t(dictionary->PostingBytesBound()) : 0;
  const int64_t size = ContentStreams[kind]->Size();
  if (size <= TDataFileHeader::kSize || size + postings + incoming < MaxFileSize) return true;
  if (dictionary && size + int64_t(dictionary->PostingBytes()) + incoming < MaxFileSize) return true;
  bool ok = CloseStream(ContentStreams[kind]);
  ok = WriteDictionary(kind, {}) && ok;
  ++Volumes[kind];
  return OpenVolume(kind) && ok;
}

// The files move into the output folder (MoveGroupFiles), LIST.CNT last.
bool TDataMaker::Commit() {
  std::error_code ec;
  const fs::path staging = platform::GbkPathToLocal(StagingFolder);
  fs::remove_all(staging / "TEMP", ec);
  if (!MoveGroupFiles(staging, OutputFolder)) return Fail();
  fs::remove(staging, ec);
  Committed = true;
  // Readers that have an installed group of this folder open read it afresh.
  NoteGroupWritten(OutputFolder);
  return true;
}

void TDataMaker::Discard() {
  ListStream.reset();
  for (auto& stream : IndexStreams) stream.reset();
  for (auto& stream : ContentStreams) stream.reset();
  for (auto& dictionary : Dictionaries) dictionary.reset();
  if (StagingFolder.empty()) return;
  std::error_code ec;
  fs::remove_all(platform::GbkPathToLocal(StagingFolder), ec);
  StagingLock = {};
}

// The files that OpenOutput created already carry a header: they get the new one, since every
// file of a group must carry the same.
void TDataMaker::SetDataMinor(uint16_t minor) {
  if (minor > kBuiltInFileHeader.MinorVersion || minor == Header.MinorVersion) return;
  Header.MinorVersion = minor;
  std::vector<TOutputFile*> open{ListStream.get()};
  for (int k = 0; k < ItemKindCount; ++k) open.insert(open.end(), {IndexStreams[k].get(), ContentStreams[k].get()});
  for (TOutputFile* file : open) {
    if (!file) continue;
    const int64_t at = file->Position();
    if (!file->SetPosition(0) || !WriteFileHeader(*file, Header) || !file->SetPosition(at)) Fail();
  }
}

void TDataMaker::SetMaxFileSize(int32_t bytes) {
  if (bytes > 1048575 && bytes <= 2097152000) MaxFileSize = bytes;
}

// A volume's dictionary holds a table of every character code: it is made when the first
// postings come, and a group without dictionaries makes none.
TVolumeDictionary* TDataMaker::VolumeDictionary(TArticleState kind) {
  if (!Dictionaries[kind] && MakeDictionary)
    Dictionaries[kind] = std::make_unique<TVolumeDictionary>(
        ScratchFolder, std::string(fmt::kFileNamePatterns[fmt::DictionaryFileId(kind)].substr(0, 3)));
  return Dictionaries[kind].get();
}

void TDataMaker::SetMakeDictionary(bool on) {
  MakeDictionary = on;
  // The postings gathered so far go, those of the items still pending included.
  for (auto& item : PendingItems) item->Indexed = false;
  for (auto& dictionary : Dictionaries)
    if (dictionary) dictionary->Reset();
}

std::string TDataMaker::GetPrefixMark(char letter) const {
  return letter >= 'A' && letter <= 'Y' ? PrefixMarks[letter - 'A'] : std::string();
}

void TDataMaker::SetPrefixMark(char letter, const std::string& mark) {
  if (letter >= 'A' && letter <= 'Y') PrefixMarks[letter - 'A'] = mark;
}

uint8_t TDataMaker::GetTagKind(int row) { return row >= 0 && row < TagCount ? TagTable[row].Code : 0; }

// ---- Values -----------------------------------------------------------------------------------

int32_t TDataMaker::AddListValue(int item, int32_t valueId, const TArticleList* items,
                                 const std::string& caption) {
  if (!ValidItem(item) || !ValueLists[item - 1]) return -1;
  TValueList& list = *ValueLists[item - 1];
  int32_t index = 0;
  if (list.Numbered) {
    const auto found = list.NumberOrder.find(valueId);
    if (found != list.NumberOrder.end()) {
      index = found->second;
    } else {
      index = int32_t(list.Values.size());
      list.Values.push_back(TListValue{caption, valueId, {}});
      list.NumberOrder.emplace(valueId, index);
    }
  } else {
    const auto [found, added] = list.TextOrder.emplace(SortKey(caption), int32_t(list.Values.size()));
    index = found->second;
    if (added) list.Values.push_back(TListValue{caption, index, {}});
  }
  if (items) AttachItems(list.Values[index].Items, *items);
  return list.Values[index].Id;
}

TDataMaker::TListValue* TDataMaker::FindValueById(int item, int32_t valueId) {
  if (!ValidItem(item) || !ValueLists[item - 1]) return nullptr;
  TValueList& list = *ValueLists[item - 1];
  if (list.Numbered) {
    const auto found = list.NumberOrder.find(valueId);
    return found == list.NumberOrder.end() ? nullptr : &list.Values[found->second];
  }
  return valueId >= 0 && size_t(valueId) < list.Values.size() ? &list.Values[valueId] : nullptr;
}

void TDataMaker::AttachItems(TArticleList& target, const TArticleList& items) {
  for (int kind = 0; kind < ItemKindCount; ++kind)
    for (int32_t number : items[kind]) InsertAscending(target[kind], number);
}

void TDataMaker::AddValueById(int item, int32_t valueId, const TArticleList& items) {
  if (TListValue* value = FindValueById(item, valueId)) {
    AttachItems(value->Items, items);
    return;
  }
  if (!OnValueCaption) return;
  std::string caption;
  OnValueCaption(item, valueId, caption);
  if (!caption.empty()) AddListValue(item, valueId, &items, caption);
}

// One value of a record. A number item's id 0 is "no number"; a listed item's first value has
// id 0 and -1 is its "none".
void TDataMaker::AddValue(int item, int32_t valueId, const TArticleList& items) {
  const bool numbered = ValueLists[item - 1] && ValueLists[item - 1]->Numbered;
  if (valueId > 0 || (!numbered && valueId == 0)) AddValueById(item, valueId, items);
}

void TDataMaker::AddValues(int item, const TIntegerList& valueIds, const TArticleList& items) {
  for (int32_t id : valueIds) AddValueById(item, id, items);
}

// ---- Index trees ------------------------------------------------------------------------------

void TDataMaker::AttachToNode(TIndexTreeNode* node, const TArticleList& items) {
  if (!node->Items) {
    node->Items = new TItemIndexList();
    TItemIndex entry;
    entry.GroupId = Header.GroupId;
    AddItemIndex(*node->Items, Header.GroupId, &entry);
  }
  TItemIndex& entry = node->Items->Items.front();
  for (int kind = 0; kind < ItemKindCount; ++kind)
    for (int32_t number : items[kind])
      if (InsertAscending(entry.Kinds[kind], number)) ++node->Items->Totals[kind];
}

// Attaches the item to every node whose code equals one of the text's category codes; no node is
// made here.
void TDataMaker::MatchCategoryPath(int item, const std::string& text, const TArticleList& items) {
  TIndexTreeNode* root = GetItemTree(item);
  if (!root) return;
  TCategoryIndex& index = CategoryIndexes[item - 1];
  if (!index.Built) {
    for (TIndexTreeNode* node = root->FirstChild; node; node = NextTreeNode(node)) {
      const std::string code = CategoryCode(node->Caption, 0);
      index.Nodes.push_back(node);
      index.RunningMax.push_back(index.RunningMax.empty() ? code : std::max(index.RunningMax.back(), code));
    }
    index.Built = true;
  }
  size_t at = 0;
  for (;;) {
    const std::string code = CategoryCode(text, at);
    // The first node in pre-order whose code is not below the code.
    const auto first = std::lower_bound(index.RunningMax.begin(), index.RunningMax.end(), code);
    if (first != index.RunningMax.end()) {
      TIndexTreeNode* node = index.Nodes[first - index.RunningMax.begin()];
      if (CategoryCode(node->Caption, 0) == code) AttachToNode(node, items);
    }
    const size_t separator = text.find(kCategorySeparator, at);
    if (separator == std::string::npos) break;
    at = separator + kCategorySeparator.size();
  }
}

// The date path year / month / day (as far as the date gives them) below the item's root; a
// year-only date of 日期 continues with the captions of the given columns. Only the last node
// carries the item.
void TDataMaker::AddDatePath(int item, int32_t date, const TArticleList& items,
                             const TIntegerList* columnIds) {
  TIndexTreeNode* root = GetItemTree(item);
  if (!root || YearOf(date) <= 0) return;
  const bool own = item == gyRiQi;
  const std::string formats[3] = {own ? YearFormat : platform::Gbk("%4d年"),
                                  own ? MonthFormat : platform::Gbk("%2d月"),
                                  own ? DayFormat : platform::Gbk("%2d日")};
  const int parts[3] = {YearOf(date), MonthOf(date), DayOf(date)};
  std::vector<std::string> captions;
  std::vector<int> numbers;  // of the date's levels
  for (int i = 0; i < 3; ++i)
    if (parts[i] > 0) {
      captions.push_back(FormatReplace(formats[i], {int64_t(parts[i])}, ' ', '0'));
      numbers.push_back(parts[i]);
    }
  if (captions.size() == 1 && columnIds)
    for (int32_t id : *columnIds)
      if (const TListValue* column = FindValueById(gyLanMu, id)) captions.push_back(column->Caption);

  TIndexTreeNode* parent = root;
  uint16_t level = 0;
  for (size_t i = 0; i < captions.size(); ++i) {
    ++level;
    TIndexTreeNode* child = parent->FirstChild;
    while (child && child->Caption != captions[i]) child = child->Next;
    if (!child) {
      child = NewTreeNode(false);
      if (!child) return;
      child->Level = level;
      child->Caption = captions[i];
      child->Parent = parent;
      InsertDateNode(parent, child, i < numbers.size() ? numbers[i] : -1);
    }
    parent = child;
  }
  AttachToNode(parent, items);
}

// Years, months and days stand in date order whatever order their items come in (a merge meets
// the dates of one group after another's); a node without a number (a column below a year) goes
// last.
void TDataMaker::InsertDateNode(TIndexTreeNode* parent, TIndexTreeNode* node, int number) {
  TIndexTreeNode* last = nullptr;
  TIndexTreeNode* next = parent->FirstChild;
  for (; next; next = next->Next) {
    if (number >= 0 && LeadingNumber(next->Caption) > number) break;
    last = next;
  }
  node->Prev = last;
  node->Next = next;
  if (next) next->Prev = node;
  (last ? last->Next : parent->FirstChild) = node;
}

void TDataMaker::AppendRecord(TArticleState kind, int32_t wordCount, int32_t area) {
  WordCounts[kind].push_back(wordCount);
  Areas[kind].push_back(area);
  ++RecordCounts[kind];
}

// ---- Self-made characters, links and buttons ------------------------------------------------------

uint16_t TDataMaker::AddDBCChar(std::span<const uint8_t, 16> bitmap) {
  std::vector<uint8_t> bytes(bitmap.begin(), bitmap.end());
  const auto [found, added] = HalfWidthIndex.emplace(bytes, uint16_t(HalfWidthBitmaps.size()));
  if (added) HalfWidthBitmaps.push_back(std::move(bytes));
  return found->second;
}

uint16_t TDataMaker::AddSBCChar(std::span<const uint8_t, 32> bitmap) {
  std::vector<uint8_t> bytes(bitmap.begin(), bitmap.end());
  const auto [found, added] = FullWidthIndex.emplace(bytes, uint16_t(FullWidthBitmaps.size()));
  if (added) FullWidthBitmaps.push_back(std::move(bytes));
  return found->second;
}

int32_t TDataMaker::AppendArticleLink(const TArticleLink& link, const TSectionList* content) {
  if (!ListStream) return -1;
  TArticleLink stored = link;
  if (stored.LinkType == fmt::kLinkToNote) {
    TBufferStream buffer;
    buffer.Data = std::make_shared<std::vector<uint8_t>>();
    TRegionTarget target{ListStream.get(), &ListRegionFiles, 0};
    const TSectionList none;
    if (!WriteSectionList(buffer, content ? *content : none, target) ||
        !WriteBlock(*buffer.Data, *ListStream, &stored.Target))
      return -1;
  }
  Links.push_back(std::move(stored));
  return int32_t(Links.size() - 1);
}

int32_t TDataMaker::AddArticleLink(TDataServer& source, int32_t index, const TArticleLink* link) {
  if (index < 0 || size_t(index) >= source.GetArticleLinks().size()) return -1;
  const auto key = std::make_pair(source.Header.GroupId, index);
  const auto found = LinkSources.find(key);
  if (found != LinkSources.end()) return found->second;
  const TArticleLink& copied = link ? *link : source.GetArticleLinks()[index];
  TSectionList content;
  if (copied.LinkType == fmt::kLinkToNote && !source.LoadLinkContent(index, content)) return -1;
  const int32_t number = AppendArticleLink(copied, &content);
  ClearSectionList(content);
  if (number >= 0) LinkSources.emplace(key, number);
  return number;
}

int32_t TDataMaker::AppendButtonInfo(const TButtonInfo& button, TByteList& picture) {
  if (!ListStream) return -1;
  TButtonInfo stored = button;
  stored.Block = TBlockEntry{-1, 0};
  if (!picture.empty() && !WriteBlock(picture, *ListStream, &stored.Block)) return -1;
  picture.clear();
  Buttons.push_back(stored);
  return int32_t(Buttons.size() - 1);
}

int32_t TDataMaker::AddButtonInfo(TDataServer& source, int32_t index) {
  if (index < 0 || size_t(index) >= source.GetButtonInfos().size()) return -1;
  const auto key = std::make_pair(source.Header.GroupId, index);
  const auto found = ButtonSources.find(key);
  if (found != ButtonSources.end()) return found->second;
  TByteList picture;
  source.GetButtonData(index, picture);
  const int32_t number = AppendButtonInfo(source.GetButtonInfos()[index], picture);
  if (number >= 0) ButtonSources.emplace(key, number);
  return number;
}


// ---- Finishing --------------------------------------------------------------------------------

// Closes the kind's files: the index file gets its record count, a kind without records loses
// its files, and the last volume gets its dictionary.
bool TDataMaker::FinishKind(TArticleState kind, const TMakerProgress& progress) {
  if (kind >= ItemKindCount || !(Kinds & KindBit(kind)) || Finished[kind]) return true;
  Finished[kind] = true;
  bool ok = FlushPending();
  ok = CloseStream(ContentStreams[kind]) && ok;
  if (IndexStreams[kind] && RecordCounts[kind] > 0)
    ok = (IndexStreams[kind]->SetPosition(fmt::kIndexCountOffset) &&
          IndexStreams[kind]->WriteU32(uint32_t(RecordCounts[kind])) && IndexStreams[kind]->WriteU32(0)) &&
         ok;
  ok = CloseStream(IndexStreams[kind]) && ok;
  if (RecordCounts[kind] == 0) {
    std::error_code ec;
    const fs::path staging = platform::GbkPathToLocal(StagingFolder);
    fs::remove(staging / std::string(fmt::kFileNamePatterns[fmt::IndexFileId(kind)]), ec);
    fs::remove(staging / fmt::VolumeFileName(fmt::kFileNamePatterns[fmt::ContentFileId(kind)], 0), ec);
  } else if (MakeDictionary && ok) {
    ok = WriteDictionary(kind, progress);
  }
  Dictionaries[kind].reset();
  if (!ok) Fail();
  return CommitWhenComplete() && ok;
}

// The group is complete once the list file is written and every kind is finished, and nothing
// failed on the way.
bool TDataMaker::CommitWhenComplete() {
  if (Committed || WriteFailed || !ListWritten) return !WriteFailed;
  for (int k = 0; k < ItemKindCount; ++k)
    if ((Kinds & KindBit(TArticleState(k))) && !Finished[k]) return true;
  return Commit();
}
