#pragma once
// The installed data groups and the current reader. Every routine that shows, prints, searches or
// exports an item first makes the item's group current with SetCurrentGroup and then reads through
// CurrentDataServer.
//
// The current reader is per thread: a worker that switches groups never disturbs the reader that
// the user-interface thread paints with (modal loops repaint the windows behind a job's dialog).

#include "dataaccess/DataServer.h"
#include "foundation/ParamFiles.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TGbkIniFile;

// The generation of an installed group: every entry made gets a new one, and an entry whose group
// is rewritten takes another (Renew), so that a reader that had the group open, in any thread,
// opens it again at its next SetCurrentGroup. A copy of an entry is the same group and keeps the
// number. Reading and renewing are safe across threads.
class TGroupGeneration {
 public:
  TGroupGeneration() { Renew(); }
  TGroupGeneration(const TGroupGeneration& other) : value_(other.Value()) {}
  TGroupGeneration& operator=(const TGroupGeneration& other) {
    value_.store(other.Value(), std::memory_order_release);
    return *this;
  }
  uint64_t Value() const { return value_.load(std::memory_order_acquire); }
  // A number no entry of this run of the program has had.
  void Renew();

 private:
  std::atomic<uint64_t> value_{0};
};

// One installed data group.
struct TDataGroupInfo {
  TDataFileHeader Header;  // of the group's LIST.CNT; its GroupId is the group's identity
  uint8_t InUse = 1;
  uint8_t Available = 0;   // the folder passed CheckDataGroupFolder when the list was read
  uint16_t FileMask = 0;   // bit i: data file number i present; bit 15: LIST.CNT accepted
  std::string Name;        // "<未命名>" when the list gives none
  std::string Folder;      // GBK, with a trailing separator
  std::string FirstDate;
  std::string LastDate;
  std::array<int32_t, ItemKindCount> ItemCounts{};
  TGroupGeneration Generation;  // never stored
};

struct TDataGroupList {
  TIntegerList ActiveIds;
  std::vector<TDataGroupInfo> Items;  // in TORVA.INI order
  uint8_t ListGroupNames = 1;
  uint8_t CheckDateOverlap = 0;
  uint8_t DescendingYears = 0;

  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
};

// Filled at start-up and replaced only by the data-group manager, while no worker runs.
extern TDataGroupList InstalledGroups;

// The reader class for a header's format generation: the year 2005 or 2004 names its own, any
// other year the oldest format's.
TDataServerClass ReaderClassOf(const TDataFileHeader& header);

// Index of the first installed group with that id; -1 when none.
int FindGroupById(int32_t groupId);

// The ids of the installed groups in use, in list order.
std::vector<int32_t> GroupIdsInUse();

// Makes the installed group with that id current on the calling thread. False when no installed
// group has that id; the current reader then stays as it was. A group whose folder cannot be read
// still becomes current; its reads then fail. The group open already stays open unless its entry
// has taken a new generation since, when it is read afresh. On the user-interface thread the
// group's own word for page images becomes the measure word of ItemKindTable.
bool SetCurrentGroup(int32_t groupId);

// An installed group as a job took it on the user-interface thread: what its worker needs to open
// the group without reading the installed list while it runs.
struct TGroupSource {
  TDataFileHeader Header;  // its GroupId is the group's identity
  std::string Folder;      // GBK, with a trailing separator
  uint16_t FileMask = 0;
  uint64_t Generation = 0;
};
TGroupSource GroupSourceOf(const TDataGroupInfo& group);

// Makes the group current on the calling thread as SetCurrentGroup does, from what a job took of
// it before it started.
void SetCurrentGroupFrom(const TGroupSource& source);

// The calling thread's current reader; nullptr before its first switch and after CloseCurrentGroup.
TDataServer* CurrentDataServer();

// Lets go of the calling thread's reader and the files it has open.
void CloseCurrentGroup();

// Lends a reader that no installed group has (the help) to the calling thread as its current
// reader while the guard lives. The thread's own reader is not touched: it stays open on its group
// and is current again when the guard goes, on whatever path the borrower leaves. Meanwhile
// SetCurrentGroup of the lent reader's own group id keeps it; a switch to an installed group ends
// the loan, so that its caller reads the group it asked for, until Renew lends the reader again.
// Loans nest. Other threads never see a lent reader.
class TLentReader {
 public:
  explicit TLentReader(TDataServer& reader);
  ~TLentReader();
  TLentReader(const TLentReader&) = delete;
  TLentReader& operator=(const TLentReader&) = delete;
  void Renew();

 private:
  TDataServer& reader_;
  TDataServer* previous_;
  uint64_t previousGeneration_;
  uint64_t generation_;
};

// What the calling thread's current reader has open: the installed group's id and its generation
// at the time. Caches of what a reader gives key on this, never on the reader's address: a reader
// stays the same object while it opens another group or the same group rewritten.
struct TGroupKey {
  int32_t GroupId = 0;
  uint64_t Generation = 0;  // 0: no group open
  bool operator==(const TGroupKey&) const = default;
};
TGroupKey CurrentGroupKey();

// Files were written into folder (a data group finished there): every installed group in that
// folder takes a new generation. Safe on any thread.
void NoteGroupFolderWritten(const std::string& folder);

// ---- Work lists of export and conversion jobs ---------------------------------------------------

// Where an export job takes its items from: the chosen groups whole, every row of the main window's
// list, or its checked rows only.
enum TExportSource : uint8_t { esWholeGroups = 0, esAllRows = 1, esCheckedRows = 2 };
// Puts the item numbers of the main window's list rows (only the checked ones when asked) into
// items, one group entry per data group.
using TExportRowsFiller = std::function<void(bool checkedOnly, TItemIndexList& items)>;

// The items an export or conversion job works on. Whole groups: one entry per id, in order, with
// every article record and every page image of the group. List rows: the items that fill gives,
// and with them, sorted and without repeats, the page images that their articles lie on and the
// articles of pictures, tables, adverts and pages; the totals count each added item once.
void CollectExportItems(TExportSource mode, TArticleState kind, const TIntegerList& groupIds,
                        const TExportRowsFiller& fill, TItemIndexList& items);

// ---- Checking a folder --------------------------------------------------------------------------

// Results of CheckDataGroupFolder; GroupCheckTexts names each non-zero one.
enum TGroupCheckResult : int {
  gckUsable = 0,        // a usable data group that is not installed yet
  gckUnreadable = 1,    // LIST.CNT or a data file cannot be opened or its header read
  gckOtherEdition = 2,  // another unit code, or a header newer than the program accepts
  gckMixedFiles = 3,    // a data file's header differs from the list file's
  gckIncomplete = 4,    // no item kind has both its index file and a content file
  gckInstalled = 5,     // another installed entry has the same header and is not in use
  gckInUse = 6,         // another installed entry has the same header and is in use
};

// Whether folder (GBK, with a trailing separator) holds a complete data group of this edition
// that is not installed yet. header receives the header of its LIST.CNT and fileMask the data
// files found (bit i: file number i present with the group's header; bit 15: the list file's
// header accepted). skipIndex is the InstalledGroups entry being checked, passed over by the test
// for duplicates (an index outside the list for a folder that is not installed). Nothing is shown.
int CheckDataGroupFolder(const std::string& folder, TDataFileHeader& header, uint16_t& fileMask,
                         int skipIndex);

// The report of a non-zero check result: 路径“folder”下的数据文件<text>。
std::string DataGroupCheckMessage(const std::string& folder, int result);

// ---- The list in TORVA.INI ------------------------------------------------------------------------

// Fills InstalledGroups from section 数据 of the program's INI file (nullptr when there is none):
// the three switches, then entry i from key 路径 + i in two digits, "folder,name,state". Every
// folder is checked; a group in use whose folder fails is reported with an error box. Without any
// entry the program folder becomes the only group when it holds one, and is reported otherwise.
// A relative folder is taken from the program folder.
void LoadInstalledGroups(const TGbkIniFile* ini, const std::string& programDir);

// A path as the program's settings mean it: a relative one lies in the program folder (the folder
// the program was started from is no guide on this system). An empty path stays empty.
std::string ResolveProgramPath(const std::string& path, const std::string& programDir);

// What section 数据 keeps of a group list.
TDataGroupListRecord DataGroupListRecord(const TDataGroupList& list);
// Writes InstalledGroups into section 数据 of the INI file (SaveDataGroupList).
bool SaveInstalledGroups(const std::string& iniFileName);
