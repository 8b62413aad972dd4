/*
 * Keeps the list of installed data groups and, for each thread, the reader of the group that
 * thread works on. LoadInstalledGroups fills the list, running each folder through
 * CheckDataGroupFolder; SetCurrentGroup then looks a group up there and opens a reader of the
 * class its format year calls for. A lent reader stands in front of the thread's own one until the
 * loan ends or a group switch drops it. Group id and generation together tell whether an open
 * reader still matches its files, and NoteGroupFolderWritten renews the generation after a
 * rewrite. CollectExportItems walks groups through the same switch to build work lists.
 */
#include "dataaccess/DataInfo.h"

#include "dataaccess/Data2003.h"
#include "dataaccess/Data2004.h"
#include "dataaccess/Data2005.h"
#include "foundation/GbkIniFile.h"
#include "foundation/MsgDlg.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <algorithm>
#include <exception>
#include <memory>

using platform::Gbk;

TDataGroupList InstalledGroups;

namespace {

// One reader per thread: switching groups on a worker leaves the reader of the user-interface
// thread where it was.
thread_local std::unique_ptr<TDataServer> currentReader;
thread_local TGroupKey currentKey;  // what currentReader was opened for
thread_local TDataServer* lentReader = nullptr;  // see TLentReader
thread_local uint64_t lentGeneration = 0;         // what caches know the lent reader by

// The measure words of ItemKindTable are shown by the windows; a worker that switches groups
// must not write them while the user-interface thread reads them.
bool OnUserInterfaceThread() {
  // Without an application object there is no window thread to disturb, so the caller counts as
  // that thread.
  const QCoreApplication* application = QCoreApplication::instance();
  return !application || QThread::currentThread() == application->thread();
}

}  // namespace

// Any year other than 2005 and 2004 falls to the 2003 reader, so an unknown year still yields a
// class and never null.
TDataServerClass ReaderClassOf(const TDataFileHeader& header) {
  switch (header.FormatYear) {
    case 2005: return &TData2005::Create;
    case 2004: return &TData2004::Create;
    default: return &TData2003::Create;
  }
}

std::vector<int32_t> GroupIdsInUse() {
  std::vector<int32_t> ids;
  for (const TDataGroupInfo& group : InstalledGroups.Items)
    if (group.InUse) ids.push_back(group.Header.GroupId);
  return ids;
}

int FindGroupById(int32_t groupId) {
  for (size_t i = 0; i < InstalledGroups.Items.size(); ++i)
    if (InstalledGroups.Items[i].Header.GroupId == groupId) return static_cast<int>(i);
  return -1;
}

// The counter is shared by the whole process and starts at 1, so successive calls give 1, 2, 3 and
// no two renewals share a number, even for different groups or threads.
void TGroupGeneration::Renew() {
  static std::atomic<uint64_t> next{1};
  value_.store(next.fetch_add(1, std::memory_order_relaxed), std::memory_order_release);
}

// A group already open stays open while its entry keeps its generation; a group that was
// rewritten since is read afresh, since the reader's tables describe the files it had before.
bool SetCurrentGroup(int32_t groupId) {
  // A loan of the wanted group already answers the request. Going on would end the loan and open
  // the group from its folder instead.
  if (lentReader && lentReader->GetGroupHeader().GroupId == groupId) return true;
  const int found = FindGroupById(groupId);
  // An id that is not listed leaves the thread's reader, and any loan, as they were; callers must
  // not take the current reader for the requested group after false.
  if (found < 0) return false;
  SetCurrentGroupFrom(GroupSourceOf(InstalledGroups.Items[found]));
  return true;
}

// The generation is read here, once. If the group is renewed afterwards, this source still carries
// the old number and the next one made from the list differs, which forces a reopening.
TGroupSource GroupSourceOf(const TDataGroupInfo& group) {
  return {group.Header, group.Folder, group.FileMask, group.Generation.Value()};
}

// Works from the source alone and does not look at InstalledGroups, so the group need not be
// listed.
void SetCurrentGroupFrom(const TGroupSource& source) {
  lentReader = nullptr;  // a group switch ends a loan
  const TGroupKey key{source.Header.GroupId, source.Generation};
  // With group 7 open at generation 3, a request for (7, 3) ends here; after a rewrite renews it
  // to 9, the key (7, 9) differs and the folder is opened again.
  if (currentReader && currentKey == key) return;
  const TDataServerClass readerClass = ReaderClassOf(source.Header);
  // A reader can be reused for another group of the same format after Clear; one of another class
  // cannot read the new files and is replaced.
  if (currentReader && currentReader->Class() != readerClass) currentReader.reset();
  if (currentReader)
    currentReader->Clear(true);
  else
    currentReader = readerClass();
  currentReader->Open(source.Folder);
  currentKey = key;
  if (OnUserInterfaceThread()) ItemKindTable[asFormat].Measure = currentReader->PageUnit;
  currentReader->FileMask = source.FileMask;
}

// Null when the thread has neither a loan nor a group open.
TDataServer* CurrentDataServer() { return lentReader ? lentReader : currentReader.get(); }

// Closes the thread's own reader; a loan in force is left alone and stays current.
void CloseCurrentGroup() {
  currentReader.reset();
  currentKey = {};
}

TGroupKey CurrentGroupKey() {
  if (lentReader) return TGroupKey{lentReader->GetGroupHeader().GroupId, lentGeneration};
  return currentReader ? currentKey : TGroupKey{};
}

// Each loan is a generation of its own: caches keyed on what the thread reads never take one lent
// reader's results for another's.
TLentReader::TLentReader(TDataServer& reader)
    : reader_(reader), previous_(lentReader), previousGeneration_(lentGeneration),
      generation_(TGroupGeneration().Value()) {
  // The initializers have already saved the loan that was in force, so the new one can take its
  // place here.
  Renew();
}

// Brings back the outer loan, or none. Nested loans must therefore end in reverse order, on the
// thread that made them.
TLentReader::~TLentReader() {
  lentReader = previous_;
  lentGeneration = previousGeneration_;
}

// Also puts the loan back in force after a group switch ended it. The generation is the one drawn
// at construction, so results cached under this loan still match.
void TLentReader::Renew() {
  lentReader = &reader_;
  lentGeneration = generation_;
}

// The delimiter is added on both sides, so a folder stored with or without it compares equal.
// Readers already open are not touched; a thread notices the new generation at its next switch to
// the group.
void NoteGroupFolderWritten(const std::string& folder) {
  const std::string written = AddPathDelimiter(folder);
  for (TDataGroupInfo& group : InstalledGroups.Items)
    if (AddPathDelimiter(group.Folder) == written) group.Generation.Renew();
}

// ---- Checking a folder --------------------------------------------------------------------------

namespace {

// The files of the folder whose names match the mask ("?" one character), without regard to
// case, as GBK names in name order.
std::vector<std::string> MatchingFiles(const QDir& folder, const std::string& mask) {
  std::vector<std::string> names;
  for (const QString& name :
       folder.entryList({QString::fromLatin1(mask)}, QDir::Files | QDir::Hidden, QDir::Name))
    names.push_back(platform::FromQString(name));
  return names;
}

// A file that cannot be opened and a header that cannot be read both give false, so one bad file
// becomes a check result instead of an exception that ends the scan.
bool ReadGroupFileHeader(const std::string& fileName, TDataFileHeader& header) {
  try {
    TRecordStream stream(fileName, fmOpenRead, 1);
    return ReadFileHeader(stream, header);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// The checks run from the list file outwards: its header, the headers of the other files,
// completeness, then duplicates among the installed groups. skipIndex is the position of the entry
// being checked, which must not count as its own duplicate. After a failure the header and mask
// may be partly filled.
int CheckDataGroupFolder(const std::string& folder, TDataFileHeader& header, uint16_t& fileMask,
                         int skipIndex) {
  fileMask = 0;
  // An empty folder would name the current directory.
  if (folder.empty()) return gckUnreadable;
  const std::string prefix = AddPathDelimiter(folder);
  const QDir dir(QString::fromStdString(platform::GbkPathToLocal(prefix)));

  const std::vector<std::string> listFiles = MatchingFiles(dir, TDataServer::ListFileName());
  if (listFiles.empty() || !ReadGroupFileHeader(prefix + listFiles.front(), header))
    return gckUnreadable;
  if (!SameFileHeader(header, ProgramFileHeader, false)) return gckOtherEdition;
  // Bit 15 stands for the list file and the lower bits for the file ids, so ids must stay below
  // 15.
  fileMask |= 0x8000;

  // A name the format does not have (the adverts of the oldest one) matches nothing.
  const std::unique_ptr<TDataServer> reader = ReaderClassOf(header)();
  int result = gckUsable;
  for (int fileId = 0; fileId < 3 * ItemKindCount && result == gckUsable; ++fileId) {
    const std::string pattern = reader->GetFileName(fileId);
    if (pattern.empty()) continue;
    const std::vector<std::string> files = MatchingFiles(dir, TemplateToMask(pattern));
    for (const std::string& name : files) {
      TDataFileHeader fileHeader;
      if (!ReadGroupFileHeader(prefix + name, fileHeader)) {
        // The first fault decides the result; files read after it in this loop do not replace it.
        if (result == gckUsable) result = gckUnreadable;
      } else if (!SameFileHeader(fileHeader, header, true) && result == gckUsable) {
        result = gckMixedFiles;
      }
    }
    // Set when at least one file matched and none was faulty: file id 3 adds 0x0008.
    if (!files.empty() && result == gckUsable) fileMask |= static_cast<uint16_t>(1u << fileId);
  }
  if (result != gckUsable) return result;

  // One kind with both its index and its content file is enough. With ids 0 and 5 for a kind, mask
  // 0x8021 passes, while 0x8001 has the index without the content.
  const bool complete = std::any_of(ItemKindTable.begin(), ItemKindTable.end(),
                                    [fileMask](const TArticleStateProp& kind) {
                                      return (fileMask >> kind.IndexFileId & 1) &&
                                             (fileMask >> kind.ContentFileId & 1);
                                    });
  if (!complete) return gckIncomplete;

  for (size_t i = 0; i < InstalledGroups.Items.size(); ++i) {
    const TDataGroupInfo& other = InstalledGroups.Items[i];
    if (static_cast<int>(i) != skipIndex && SameFileHeader(other.Header, header, true))
      return other.InUse ? gckInUse : gckInstalled;
  }
  return gckUsable;
}

std::string DataGroupCheckMessage(const std::string& folder, int result) {
  // Zero and results beyond the table give an empty text, so the index stays in range.
  const std::string& text =
      result > 0 && result < static_cast<int>(GroupCheckTexts.size()) ? GroupCheckTexts[result] : "";
  return Gbk("路径“") + folder + Gbk("”下的数据文件") + text + Gbk("。");
}

// ---- The list in TORVA.INI ------------------------------------------------------------------------

namespace {

// Keys 路径01 to 路径99 hold the entries.
constexpr int kMaxListedGroups = 99;

struct TListedGroup {
  std::string Folder;
  std::string Name;
  bool InUse = true;
};

// "folder,name,state": the name runs from the first to the last comma, so that a name with a comma
// in it keeps its state; the state is read like a mask (leading blanks, then digits, 0 without
// any) and is missing, that is in use, when there is no second comma.
TListedGroup ParseListedGroup(const std::string& value) {
  // "data,A,B,0" gives folder "data", name "A,B" and not in use; "data,A" gives name "A" and in
  // use.
  TListedGroup group;
  const size_t first = value.find(',');
  group.Folder = value.substr(0, first);
  if (first == std::string::npos) return group;
  const std::string rest = value.substr(first + 1);
  const size_t last = rest.rfind(',');
  group.Name = rest.substr(0, last);
  if (last != std::string::npos) group.InUse = RadixToCardinal(rest.substr(last + 1), 0, ' ', 10) != 0;
  return group;
}

void ReportCheck(const std::string& folder, int result) {
  ShowMessageBox(DataGroupCheckMessage(folder, result), mtError, mbOK);
}

}  // namespace

// An empty path comes back empty, so it is not turned into the program's own folder.
std::string ResolveProgramPath(const std::string& path, const std::string& programDir) {
  if (path.empty() || path[0] == '/' || path[0] == '\\') return path;
  return AddPathDelimiter(programDir) + path;
}

void LoadInstalledGroups(const TGbkIniFile* ini, const std::string& programDir) {
  InstalledGroups = TDataGroupList{};
  const std::string unnamed = Gbk("<未命名>");
  if (ini) {
    const std::string section = Gbk("数据");
    // A count of 120 is cut to 99 and -3 becomes 0, which leads to the fallback below.
    const int count = std::clamp(ini->ReadInteger(section, Gbk("数量"), 0), 0, kMaxListedGroups);
    InstalledGroups.ListGroupNames = ini->ReadBool(section, Gbk("组名"), true);
    InstalledGroups.CheckDateOverlap = ini->ReadBool(section, Gbk("日期"), false);
    InstalledGroups.DescendingYears = ini->ReadBool(section, Gbk("顺序"), false);
    // Sized before the loop so that the references taken in it stay valid. Entries not reached yet
    // have default headers, so of two equal groups the later one is reported as the duplicate.
    InstalledGroups.Items.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      TDataGroupInfo& entry = InstalledGroups.Items[static_cast<size_t>(i)];
      const TListedGroup listed = ParseListedGroup(
          ini->ReadString(section, Gbk("路径") + FormatString("%.2d", {int64_t{i + 1}}), {}));
      entry.Folder = AddPathDelimiter(ResolveProgramPath(listed.Folder, programDir));
      entry.Name = listed.Name.empty() ? unnamed : listed.Name;
      entry.InUse = listed.InUse;
      // The check writes into the entry's own header, which is already in the list; without i as
      // skipIndex the group would be found to duplicate itself.
      const int result = CheckDataGroupFolder(entry.Folder, entry.Header, entry.FileMask, i);
      // A group that fails stays listed as unavailable, and the user is told about it only if it
      // is marked in use.
      entry.Available = result == gckUsable;
      if (result != gckUsable && entry.InUse) ReportCheck(entry.Folder, result);
    }
  }
  // Listed entries, even if none is usable, rule out the fallback, which tries the program's
  // folder as the single group.
  if (!InstalledGroups.Items.empty()) return;

  InstalledGroups.ListGroupNames = 0;
  TDataGroupInfo entry;
  const int result = CheckDataGroupFolder(programDir, entry.Header, entry.FileMask, 0);
  if (result != gckUsable) {
    ReportCheck(programDir, result);
    return;
  }
  entry.InUse = 1;
  entry.Available = 1;
  entry.Folder = programDir;
  entry.Name = unnamed;
  InstalledGroups.Items.push_back(std::move(entry));
}

// Header, file mask and availability are left out, since loading finds them again from the folder.
TDataGroupListRecord DataGroupListRecord(const TDataGroupList& list) {
  TDataGroupListRecord record;
  record.ListGroupNames = list.ListGroupNames != 0;
  record.CheckDateOverlap = list.CheckDateOverlap != 0;
  record.DescendingYears = list.DescendingYears != 0;
  for (const TDataGroupInfo& group : list.Items)
    record.Groups.push_back({group.Folder, group.Name, static_cast<uint8_t>(group.InUse ? 1 : 0)});
  return record;
}

bool SaveInstalledGroups(const std::string& iniFileName) {
  return SaveDataGroupList(iniFileName, DataGroupListRecord(InstalledGroups));
}

// ---- Work lists of export and conversion jobs ---------------------------------------------------

namespace {

// The articles and page images an item of `kind` brings with it.
struct TLinkedItems {
  TIntegerList Articles;
  TIntegerList Formats;
};

// Collects direct links and does not include item n itself. A negative related article means none
// and is dropped; false means the item's fields could not be loaded.
bool LoadLinkedItems(TDataServer& reader, TArticleState kind, int32_t n, TLinkedItems& linked) {
  auto addArticle = [&](int32_t article) {
    if (article >= 0) linked.Articles.push_back(article);
  };
  switch (kind) {
    case asArticle: {
      TArticleIndex index;
      if (!reader.LoadArticleFields(n, &index, nullptr)) return false;
      linked.Formats = index.RelatedFormats;
      return true;
    }
    case asPicture: {
      TPictureIndex index;
      if (!reader.LoadPictureFields(n, &index, nullptr, nullptr)) return false;
      addArticle(index.RelatedArticle);
      linked.Formats = index.RelatedFormats;
      return true;
    }
    case asTable: {
      TTableIndex index;
      if (!reader.LoadTableFields(n, &index, nullptr, nullptr)) return false;
      addArticle(index.RelatedArticle);
      linked.Formats = index.RelatedFormats;
      return true;
    }
    case asAdvert: {
      TAdvertIndex index;
      if (!reader.LoadAdvertFields(n, &index, nullptr)) return false;
      addArticle(index.RelatedArticle);
      linked.Formats = index.RelatedFormats;
      return true;
    }
    case asFormat: {
      TFormatIndex index;
      if (!reader.LoadFormatFields(n, &index, nullptr)) return false;
      linked.Articles = index.RelatedArticles;
      return true;
    }
  }
  return false;
}

// The list must already be sorted. Adding {5, 3, 3} to {2, 5} gives {2, 3, 5} and raises total by
// 1, as numbers already present are not counted again.
void AddLinked(const TIntegerList& numbers, TIntegerList& list, int32_t& total) {
  int32_t position = 0;
  for (int32_t number : numbers)
    if (InsertSortedUnique(list, number, position)) ++total;
}

TIntegerList Sequence(int32_t count) {
  TIntegerList numbers(static_cast<size_t>(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i) numbers[static_cast<size_t>(i)] = i;
  return numbers;
}

}  // namespace

// Leaves the thread on the last group it managed to switch to, so a caller that needs its earlier
// group must select it again.
void CollectExportItems(TExportSource mode, TArticleState kind, const TIntegerList& groupIds,
                        const TExportRowsFiller& fill, TItemIndexList& items) {
  ClearItemIndexList(items);
  if (mode == esWholeGroups) {
    for (int32_t id : groupIds) {
      SetCurrentGroup(id);
      TDataServer* reader = CurrentDataServer();
      TItemIndex entry;
      entry.GroupId = id;
      // The switch may have failed and left another group current; its record counts must not be
      // listed under this id. The group is then added with empty lists.
      if (reader != nullptr && reader->GetGroupHeader().GroupId == id) {
        entry.Kinds[asArticle] = Sequence(reader->GetRecordCount(asArticle));
        entry.Kinds[asFormat] = Sequence(reader->GetRecordCount(asFormat));
      }
      AddItemIndex(items, id, &entry);
    }
    return;
  }
  if (fill) fill(mode == esCheckedRows, items);
  // The list's GroupIds name the groups: the main window's rows leave the entries' own id word unset.
  for (size_t g = 0; g < items.Items.size() && g < items.GroupIds.size(); ++g) {
    TItemIndex& entry = items.Items[g];
    // A group that cannot be selected keeps its requested rows but gains no linked items.
    if (!SetCurrentGroup(items.GroupIds[g])) continue;
    TDataServer* reader = CurrentDataServer();
    // Walks the rows as requested, so links go one step deep: a picture brings its article, but
    // not the page images known only to that article.
    const TIntegerList requested = entry.Kinds[kind];
    for (int32_t n : requested) {
      TLinkedItems linked;
      if (!LoadLinkedItems(*reader, kind, n, linked)) continue;
      AddLinked(linked.Articles, entry.Kinds[asArticle], items.Totals[asArticle]);
      AddLinked(linked.Formats, entry.Kinds[asFormat], items.Totals[asFormat]);
    }
  }
}
