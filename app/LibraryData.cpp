/*
 * Counts, formats and edits the global data sets of the reader's own material, and wraps the
 * reading and writing of their files. Entries become rows of GBK text, where a cell with content
 * starts with a blank. Groups are looked up by id each time a row is built, so an id that finds no
 * group yields no name and the unusable state. Notes hang in three levels, group, kind and item;
 * AppendNote creates the levels it needs, and RemoveNotes prunes the ones it empties. Import and
 * save take the actual reader or writer as a function and add only the checks and the error
 * messages around it.
 */
#include "app/LibraryData.h"

#include "dataaccess/DataInfo.h"
#include "dataaccess/MarkupText.h"
#include "foundation/Compress.h"
#include "foundation/MsgDlg.h"
#include "foundation/MyStreams.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "foundation/ToolsDates.h"
#include "platform/GbkText.h"

#include <QFileInfo>

#include <algorithm>

using platform::Gbk;

namespace {

std::string Blanked(const std::string& text) { return " " + text; }

std::string NumberCell(int64_t value) { return " " + std::to_string(value); }

// The first 16 bytes are the header this program writes.
bool HasProgramHeader(const std::string& fileName) {
  // Only a failure to open counts as "no header"; another exception from reading goes on to the
  // caller.
  try {
    TRecordStream file(fileName, fmOpenRead, 1);
    TDataFileHeader header;
    return ReadFileHeader(file, header) && SameFileHeader(header, ProgramFileHeader, true);
  } catch (const EFOpenError&) {
    return false;
  }
}

// Erases the group entry when its lists for all kinds are empty. Later groups then move down one
// index, so a group index held by a caller has to be looked up again.
void RemoveEmptyGroup(size_t group) {
  const TArticleGroupNote& entry = ArticleNotes[group];
  const bool empty = std::all_of(entry.Kinds.begin(), entry.Kinds.end(),
                                 [](const TArticleNoteList& items) { return items.empty(); });
  if (empty) ArticleNotes.erase(ArticleNotes.begin() + static_cast<std::ptrdiff_t>(group));
}

}  // namespace

// ---- Counts ----------------------------------------------------------------------------------

int CountReadingHistory() { return ReadingHistory.Count(); }

// Adds up the words of each row below RunningNumberItem; that row and those after it are left out.
int CountSearchWordGroups() {
  int count = 0;
  for (int row = 0; row < RunningNumberItem; ++row) count += static_cast<int>(ItemWords[row].size());
  return count;
}

int CountBookmarks() { return Bookmarks.Count(); }

int CountStoredSearches() { return static_cast<int>(StoredSearches().size()); }

int CountRelatedWords() { return static_cast<int>(RelatedWords.size()); }

int CountCustomTopics() { return CustomTopics.Count(); }

// Counts single notes, not noted items: an item with three notes adds 3.
int CountArticleNotes() {
  int count = 0;
  for (const TArticleGroupNote& group : ArticleNotes)
    for (const TArticleNoteList& items : group.Kinds)
      for (const TArticleNoteInfo& item : items) count += static_cast<int>(item.Notes.size());
  return count;
}

// ---- Rows ------------------------------------------------------------------------------------

std::string UsageDateText(TPackedDate date) { return date == 0 ? std::string() : StampText<TDateType>(date, 0); }

// The placeholder name is compared in GBK because installed names are held in that encoding. With
// blankUnnamed false the placeholder itself is returned, which is what the history rows show.
std::string GroupNameText(int32_t groupId, bool blankUnnamed) {
  const int group = FindGroupById(groupId);
  if (group < 0) return {};
  const std::string& name = InstalledGroups.Items[group].Name;
  return blankUnnamed && name == Gbk("<未命名>") ? std::string() : name;
}

// Being installed is not enough: both InUse and Available must be nonzero.
bool GroupUsable(int32_t groupId) {
  const int group = FindGroupById(groupId);
  return group >= 0 && InstalledGroups.Items[group].InUse != 0 && InstalledGroups.Items[group].Available != 0;
}

std::string GroupStateText(bool usable) { return Gbk(usable ? " 正常" : " 不可用"); }

namespace {
// A kind past the end of ItemKindTable gives a lone blank instead of reading outside the table.
std::string KindNameText(uint8_t kind) { return kind < ItemKindCount ? Blanked(ItemKindTable[kind].Name) : std::string(" "); }
}  // namespace

// The eight cells must stay in the order of the grid's columns. A missing or unnamed group leaves
// its cell completely empty, without the leading blank.
std::vector<std::string> BookmarkRowCells(const TBookMark& mark, int row) {
  const std::string group = GroupNameText(mark.GroupId, true);
  return {NumberCell(row),
          Blanked(mark.Name),
          KindNameText(mark.Kind),
          Blanked(UsageDateText(mark.Usage.FirstUsed)),
          NumberCell(mark.Usage.UseCount),
          Blanked(UsageDateText(mark.Usage.LastUsed)),
          group.empty() ? std::string() : Blanked(group),
          GroupStateText(GroupUsable(mark.GroupId))};
}

// An entry with a group id shows that one group. With id 0 the groups come from nodeItems; when
// that is null, the name cell is empty and the state is unusable.
std::vector<std::string> HistoryRowCells(const TBookMark& entry, int row, const TItemIndexList* nodeItems) {
  std::string names;
  bool usable = false;
  if (entry.GroupId != 0) {
    names = GroupNameText(entry.GroupId, false);
    usable = GroupUsable(entry.GroupId);
  } else if (nodeItems) {
    std::vector<std::string> seen;
    for (int32_t id : nodeItems->GroupIds) {
      if (FindGroupById(id) < 0) continue;
      const std::string name = GroupNameText(id, false);
      // This comes before the duplicate test on purpose: one usable group makes the entry usable,
      // even if its name is already listed through another group. Duplicates are judged by name,
      // so two ids named alike appear once.
      usable = usable || GroupUsable(id);
      if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
      seen.push_back(name);
      names += (names.empty() ? "" : Gbk("；")) + name;
    }
  }
  return {NumberCell(row), Blanked(entry.Name), KindNameText(entry.Kind),
          names.empty() ? std::string() : Blanked(names), NumberCell(entry.Usage.UseCount), GroupStateText(usable)};
}

std::vector<TArticleState> KindsSwitchedOn() {
  std::vector<TArticleState> kinds;
  for (int kind = 0; kind < ItemKindCount; ++kind)
    if (EditionFeatures.Contains(ItemKindTable[kind].FeatureBit)) kinds.push_back(static_cast<TArticleState>(kind));
  return kinds;
}

// The index is not checked here, so the caller must pass one below the topic count. After five
// fixed cells comes one total per switched-on kind; a grid showing them needs its titles in the
// order of KindsSwitchedOn.
std::vector<std::string> CustomTopicRowCells(int index, int row) {
  const TItemIndexString& topic = CustomTopics.Topics[static_cast<size_t>(index)];
  // Usage can be shorter than Topics; a topic beyond its end is shown with a default usage record.
  const TUsageRecord usage =
      static_cast<size_t>(index) < CustomTopics.Usage.size() ? CustomTopics.Usage[static_cast<size_t>(index)] : TUsageRecord{};
  std::vector<std::string> cells = {NumberCell(row), Blanked(topic.Text), Blanked(UsageDateText(usage.FirstUsed)),
                                    NumberCell(usage.UseCount), Blanked(UsageDateText(usage.LastUsed))};
  // A topic without an item list shows 0 for each kind.
  for (TArticleState kind : KindsSwitchedOn()) cells.push_back(NumberCell(topic.Items ? topic.Items->Totals[kind] : 0));
  return cells;
}

// With the current entry at 3, deleting entry 1 or entry 3 makes it 2, and deleting entry 4 leaves
// it at 3. When entry 0 is current and goes, the index stays 0 and the following entry becomes
// current.
void DeleteListEntry(TBookmarkList& list, int index) {
  if (index < 0 || index >= list.Count()) return;
  list.Items.erase(list.Items.begin() + index);
  int32_t& current = list.CurrentIndex;
  if (index < current || (index == current && current > 0)) --current;
  // The last branch matters only for an index that was already past the end before the deletion;
  // it is pulled back to the last entry.
  if (list.Items.empty()) current = -1;
  else if (current >= list.Count()) current = list.Count() - 1;
}

// ---- Stored searches ---------------------------------------------------------------------------

std::vector<TIndexTreeNode*> StoredSearches() {
  std::vector<TIndexTreeNode*> nodes;
  if (SearchResultTree)
    for (TIndexTreeNode* node = SearchResultTree->FirstChild; node; node = node->Next) nodes.push_back(node);
  return nodes;
}

// Columns count from 1. Anything that does not fit, such as an empty description, a first section
// that is no table or a cell that is not there, gives an empty string.
std::string StoredSearchDescription(const TIndexTreeNode& node, int column) {
  if (node.Description.empty() || column < 1) return {};
  const TTextTableSection* table = node.Description.front().Record<TTextTableSection>();
  if (!table || table->Columns.empty()) return {};
  // The description names its values down its last column, one row each; a table laid out as one
  // row of cells holds them across.
  const TTableCellInfo* cell = nullptr;
  const TTableColumInfo& last = table->Columns.back();
  // For column 3, a table of one or two columns is read at the third cell of its last column,
  // while a wider one is read at the first cell of its third column. A narrow table with too few
  // cells down falls through to the second reading.
  if (table->Columns.size() <= 2 && last.Cells.size() >= static_cast<size_t>(column))
    cell = &last.Cells[static_cast<size_t>(column - 1)];
  else if (table->Columns.size() >= static_cast<size_t>(column) && !table->Columns[static_cast<size_t>(column - 1)].Cells.empty())
    cell = &table->Columns[static_cast<size_t>(column - 1)].Cells.front();
  if (!cell) return {};
  std::string text;
  // The line break is added only once there is text, so leading empty paragraphs leave no blank
  // lines.
  for (const TParagraphSection& paragraph : cell->Paragraphs)
    text += (text.empty() ? "" : "\n") + StripMarkup(paragraph.Text);
  return text;
}

// Relinks the nodes without copying them, so pointers to either stay good. In a chain A, B, C, D,
// swapping B gives A, C, B, D. The outer neighbours are fetched first because the links leading to
// them are overwritten below. A null node or the last one is left alone.
void SwapWithNextSearch(TIndexTreeNode* node) {
  if (!node || !node->Next) return;
  TIndexTreeNode* next = node->Next;
  TIndexTreeNode* before = node->Prev;
  TIndexTreeNode* after = next->Next;
  if (before) before->Next = next;
  else if (node->Parent && node->Parent->FirstChild == node) node->Parent->FirstChild = next;
  next->Prev = before;
  next->Next = node;
  node->Prev = next;
  node->Next = after;
  if (after) after->Prev = node;
}

// ---- Custom topics -------------------------------------------------------------------------------

void DeleteCustomTopic(int index) {
  if (index < 0 || index >= CustomTopics.Count()) return;
  CustomTopics.Topics.erase(CustomTopics.Topics.begin() + index);
  if (static_cast<size_t>(index) < CustomTopics.Usage.size()) CustomTopics.Usage.erase(CustomTopics.Usage.begin() + index);
}

// ---- Files -------------------------------------------------------------------------------------

bool ImportLibraryFile(const std::string& fileName, const std::function<bool(const std::string&)>& load) {
  // The name is GBK and must become a local path before Qt can find the file. A directory fails
  // isFile and gets the same message as an unreadable file.
  const QFileInfo info(QString::fromStdString(platform::GbkPathToLocal(fileName)));
  if (!info.isFile() || !info.isReadable()) {
    ShowMessageBox(Gbk("文件“") + fileName + Gbk("”不能被读取。"), mtError, mbOK);
    return false;
  }
  // The limit is 67108864 bytes; a file of exactly that size still passes.
  if (info.size() > LibraryFileSizeLimit) {
    ShowMessageBox(Gbk("文件“") + fileName + Gbk("”太大，不是本系统保存的个人资料文件，所以不能读入本系统。"), mtError, mbOK);
    return false;
  }
  // A foreign header is reported by the reader itself.
  const bool ownFile = HasProgramHeader(fileName);
  // The damage message is kept for files with this program's header, so that a foreign file does
  // not bring up two messages for one failure.
  if (load(fileName)) return true;
  if (ownFile)
    ShowMessageBox(Gbk("文件“") + fileName + Gbk("”已经损坏，其中的数据不能读入本系统。"), mtError, mbOK);
  return false;
}

bool SaveLibraryFile(const std::string& fileName, const std::function<bool(const std::string&)>& save,
                     const std::string& failureText) {
  if (save(fileName)) return true;
  ShowMessageBox(failureText, mtError, mbOK);
  return false;
}

// Only whatUtf8 is converted; fileName is expected in GBK already.
std::string WriteFailureText(const char* whatUtf8, const std::string& fileName) {
  return Gbk(whatUtf8) + Gbk("不能被写入到文件“") + fileName + Gbk("”，可能是磁盘满了或者您没有写入的权限。");
}

// ---- Notes ---------------------------------------------------------------------------------------

int32_t NoteCharCount(const std::string& text) {
  const auto breaks = std::count_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; });
  return static_cast<int32_t>((static_cast<int64_t>(text.size()) - breaks) / 2);
}

// The first entry with the group id decides; the search does not go on past it, which relies on
// one entry per group as AppendNote keeps it. The pointer leads into the live list, so use it
// before notes are added or removed.
TArticleNoteInfo* FindNotedItem(int32_t groupId, TArticleState kind, int32_t itemNo) {
  if (kind >= ItemKindCount) return nullptr;
  for (TArticleGroupNote& group : ArticleNotes) {
    if (group.GroupId != groupId) continue;
    for (TArticleNoteInfo& item : group.Kinds[kind])
      if (item.ItemNo == itemNo) return &item;
    return nullptr;
  }
  return nullptr;
}

std::string ExistingNotesText(int32_t groupId, TArticleState kind, int32_t itemNo) {
  const TArticleNoteInfo* item = FindNotedItem(groupId, kind, itemNo);
  if (!item) return {};
  std::string text;
  for (const TArticleNoteRec& note : item->Notes) {
    if (!text.empty()) text += "\r\n\r\n";
    // Stored notes end with CR LF. Without this trimming, the separator would leave more than one
    // empty line between two notes.
    std::string body = note.Text;
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
    text += StampText<TDateType>(note.Date, 0) + StampText<TTimeType>(note.Time, 3) + ":\r\n" + body;
  }
  return text;
}

void AppendNote(int32_t groupId, TArticleState kind, int32_t itemNo, const std::string& text, TPackedDate date,
                TPackedTime time) {
  if (kind >= ItemKindCount) return;
  auto group = std::find_if(ArticleNotes.begin(), ArticleNotes.end(),
                            [&](const TArticleGroupNote& g) { return g.GroupId == groupId; });
  if (group == ArticleNotes.end()) {
    ArticleNotes.push_back(TArticleGroupNote{});
    // The iterator is taken anew because push_back may move the elements; the same holds for the
    // item below.
    group = ArticleNotes.end() - 1;
    group->GroupId = groupId;
  }
  TArticleNoteList& items = group->Kinds[kind];
  auto item = std::find_if(items.begin(), items.end(), [&](const TArticleNoteInfo& i) { return i.ItemNo == itemNo; });
  if (item == items.end()) {
    items.push_back(TArticleNoteInfo{itemNo, {}});
    item = items.end() - 1;
  }
  // Every line of a stored note ends with CR LF.
  std::string stored;
  // Splits at LF and drops a CR before it, so both line-break styles are stored alike: "a\nb"
  // becomes "a\r\nb\r\n". A final line break adds no extra line, and empty text stores an empty
  // note with count 0.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    stored.append(line).append("\r\n");
    start = end + 1;
  }
  item->Notes.push_back(TArticleNoteRec{date, time, NoteCharCount(stored), stored});
}

// Indexes out of range change nothing and also return nrNote, so that result does not prove that a
// note went.
TNoteRemoval RemoveNotes(int group, TArticleState kind, int item, int note) {
  if (group < 0 || static_cast<size_t>(group) >= ArticleNotes.size() || kind >= ItemKindCount) return nrNote;
  TArticleNoteList& items = ArticleNotes[static_cast<size_t>(group)].Kinds[kind];
  if (item < 0 || static_cast<size_t>(item) >= items.size()) return nrNote;
  auto& notes = items[static_cast<size_t>(item)].Notes;
  // Asking for the only note of an item takes the path below, as -1 does, since an item must not
  // remain without notes.
  if (note >= 0 && notes.size() > 1) {
    if (static_cast<size_t>(note) < notes.size()) notes.erase(notes.begin() + note);
    return nrNote;
  }
  items.erase(items.begin() + item);
  // The size is compared because RemoveEmptyGroup does not report whether it erased the group. The
  // items reference must not be used after that call.
  const size_t before = ArticleNotes.size();
  RemoveEmptyGroup(static_cast<size_t>(group));
  if (ArticleNotes.size() == before) return nrItem;
  return ArticleNotes.empty() ? nrAll : nrGroup;
}

int DropNotesOfUninstalledGroups() {
  int dropped = 0;
  // Counting inside the predicate works because erase_if asks it exactly once for each group.
  std::erase_if(ArticleNotes, [&dropped](const TArticleGroupNote& group) {
    if (FindGroupById(group.GroupId) >= 0) return false;
    for (const TArticleNoteList& items : group.Kinds)
      for (const TArticleNoteInfo& item : items) dropped += static_cast<int>(item.Notes.size());
    return true;
  });
  return dropped;
}

// ---- Word pairs ------------------------------------------------------------------------------------

TWordPairFault CheckWordPair(const std::string& simplified, const std::string& traditional) {
  if (simplified.empty()) return wpNoSimplified;
  if (traditional.empty()) return wpNoTraditional;
  if (simplified.size() != traditional.size()) return wpUnequalLength;
  if (simplified.size() > 255) return wpTooLong;
  return wpValid;
}

// A valid pair gives an empty string.
std::string WordPairFaultText(TWordPairFault fault) {
  switch (fault) {
    case wpNoSimplified: return Gbk("汉字词表的“简体”不能为空");
    case wpNoTraditional: return Gbk("汉字词表的“繁体”不能为空");
    case wpUnequalLength: return Gbk("汉字词表的“简体”和“繁体”必须等长");
    case wpTooLong: return Gbk("汉字词表的词组不能超过255个字节");
    default: return {};
  }
}
