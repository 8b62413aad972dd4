#pragma once
// Export and merge: a new data group written from installed ones. Export takes the items of the
// main window's current node (all of them or the ticked rows) with the items related to them;
// merge takes every item of every installed group in use. Item numbers, value ids, links,
// buttons and self-made characters are renumbered into the new group, page files keep their
// length while their article links are rewritten, and on request the program's own files go
// beside the group so that the folder becomes a complete system.
//
// The group grows in a folder of its own beside the target ("." + the target's name + ".export@"
// + the process id + "." + the group id, locked while the run lives) and takes the target's place
// only when it is whole: a stop or a failure removes that folder and leaves the target, the
// installed groups and their list as they were. Such folders that a killed run left behind go at
// the next run into the same place.
//
// A source the run cannot read whole (an index file that cannot be read, items whose records or
// contents cannot) is reported by group and kind, and the run then writes no group: a new group
// short of items would pass for a whole one. A full disk ends the run with one message that says
// so.

#include "dataaccess/DataServer.h"
#include "foundation/StructureTrees.h"
#include "foundation/TorvaThread.h"
#include "platform/AtomicFile.h"
#include "production/GroupProperties.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TDataMaker;
class TDataServer;
struct TMarkupNumbering;

enum TDeriveMode : int { dmExport = 0, dmMerge = 1 };

// The steps of a run, as the progress window names them.
enum TDeriveStep : int {
  dsPreparing = 0,   // 前期准备
  dsItems = 1,       // + kind: 文章信息 .. 版图信息
  dsDictionary = 6,  // + kind: 文章字典 .. 版图字典
  dsSystemFiles = 11,
};
std::string DeriveStepText(int step);
// "导出" or "合并".
std::string DeriveModeName(int mode);

// Fills the work list: selection 0 every item of the kind under the current node, 1 the ticked
// rows only; one entry per data group, groups without items left out. Called on the interface
// thread, by TakeSnapshot.
using TDeriveCollector = std::function<void(int selection, TItemIndexList& workList)>;

// A source group of a run as the installed list gave it when the run was set up; no reader class
// when the list held no group of that id.
struct TDeriveSource {
  TDataServerClass ReaderClass = nullptr;
  std::string Folder;  // GBK, with a trailing separator
  uint16_t FileMask = 0;
  bool InUse = false;
};

// Everything a run reads of the program's state besides its source groups' files, taken on the
// interface thread before it starts, so that the run goes on unchanged whatever happens to the
// installed groups, the catalogue and the settings meanwhile.
// The work list, the kinds and the writer are taken at the same time (TDeriveJob::TakeSnapshot):
// the writer's group id is checked against the installed groups then, and its category trees are
// copied from the catalogue's.
struct TDeriveSnapshot {
  std::vector<TDeriveSource> Sources;  // by entry of the work list
  std::string WorkFolder;              // GBK, the writer's
  TPrefixMarkList PrefixMarks;         // the catalogue's
  bool MonthLevel = false;  // the edition dates by months
  bool DayLevel = false;    // ... and by days
  // The program's own files, for CopySystemFiles.
  std::string ProgramFolder, ProgramFile, MusicFolder;
  TTextStrList MusicList;
};

// Where a run reports to; every hook may be empty.
struct TDeriveHooks {
  std::function<bool()> Cancelled;
  std::function<void(const std::string& text)> Message;
  std::function<void(const std::string& text)> Step;
  std::function<void(const std::string& text)> Path;
  std::function<void(int total, int done)> Progress;
};

class TDeriveJob {
 public:
  TDeriveJob();
  ~TDeriveJob();

  int Mode = dmExport;
  TArticleState Kind = asArticle;
  std::string OutputFolder;  // GBK, with a trailing separator
  TGroupProperties Properties;
  TDeriveCollector Collector;
  bool CopySystemFiles = false;
  bool AllItems = true;
  bool RelatedKinds = true;
  TDeriveHooks Hooks;

  // On the interface thread, once the switches above are set: the work list from the collector
  // and everything else the run reads (TDeriveSnapshot).
  void TakeSnapshot();
  // The whole run on the calling thread, from the snapshot, through readers of its own. True when
  // the new group stands complete in OutputFolder; false after a stop or a failure, with
  // OutputFolder as it was, and without a snapshot. One run per snapshot.
  bool Run();

  const TItemIndexList& GetWorkList() const { return WorkList; }

 private:
  bool Cancelled() const { return Hooks.Cancelled && Hooks.Cancelled(); }
  void AddMessage(const std::string& text);
  void ShowStep(int step);
  void ShowPath(const std::string& path);
  void Advance(int by = 1);

  // The kinds the new group holds: the dialog's kind and, with related kinds, every kind that a
  // source in use has files of.
  TKindSet ExportKinds() const;
  // Makes the source of work-list entry g the one read (Reader); false when the group was not
  // installed when the run was set up.
  bool ReadSource(int g);
  bool Prepare(const std::string& folder);
  void ChooseUnits();
  void RegisterHalfWidthGlyphs();
  void ExportGroup(int groupIndex);
  void ExportKind(TArticleState kind, bool add);
  void ExportArticle(int32_t n, bool add);
  void ExportPicture(int32_t n, bool add);
  void ExportTable(int32_t n, bool add);
  void ExportAdvert(int32_t n, bool add);
  void ExportFormat(int32_t n, bool add);
  // The run goes no further: stopped, or the writer failed.
  bool Stopped() const;
  // Damage of the source being read: its kinds whose index cannot be read, then, after the group,
  // how many items of each kind could not be read.
  void ReportUnreadableIndexes();
  void ReportUnreadableItems();
  void NoteUnreadable(TArticleState kind) { ++GroupUnreadable[kind]; }
  // A refused item: the writer's failure (said once, with its reason) or the item's own.
  void NoteAddFailure(TArticleState kind);
  void ReportWriteFailure(const std::string& what);
  bool Finish();
  void CopyProgramFiles();

  int32_t MapItem(TArticleState kind, bool add, int32_t source);
  void MapItems(TArticleState kind, bool add, TIntegerList& list);
  int32_t MapValue(int item, int32_t source);
  void MapValues(int item, TIntegerList& list);
  // The issue and total-issue numbers of an index record, and its item number where the kind has one.
  template <typename TIndex>
  void MapIssueNumbers(TIndex& index);
  // The items a picture or a table links to.
  template <typename TIndex>
  void MapGraphicLinks(TIndex& index, bool add);
  std::string MapMarkup(const std::string& text);
  int32_t MapLink(int32_t source);
  void MapParagraphs(TParagraphSections& paragraphs);
  void MapTitles(TTitleSections& titles);
  void MapSections(TSectionList& list, std::vector<TByteList>& tables);
  void ClearDate(int32_t& date) const;
  TIntegerList ColumnIdsOf(const TIntegerList& articles);
  void RewritePageLinks(const std::string& fileName, int32_t page);

  TDeriveSnapshot Snapshot;
  TItemIndexList WorkList;
  std::unique_ptr<TDataMaker> Writer;
  std::unique_ptr<TMarkupNumbering> Numbering;
  std::unique_ptr<TDataServer> Reader;  // the source being read
  int ReaderSource = -1;                // its work-list entry
  int GroupIndex = -1;
  std::array<int32_t, ItemKindCount> Offsets{};
  // Per kind, the group's export list and where each source record stands in it.
  std::array<TIntegerList*, ItemKindCount> Lists{};
  std::array<std::unordered_map<int32_t, int32_t>, ItemKindCount> Positions;
  // Kinds of the group whose records are all written: what still joins their list would never be.
  std::array<bool, ItemKindCount> KindClosed{};
  std::array<int32_t, ItemKindCount> SourceCounts{};
  std::array<int32_t, ItemKindCount> GroupUnreadable{};  // items of the group that could not be read
  int Unreadable = 0;                                     // indexes and items of every group
  bool WriteFailureReported = false;
  TKindSet Kinds = 0;
  std::string StagingFolder;  // GBK, beside the target
  platform::TScratchLock StagingLock;
  std::string PageFolder;     // below the work folder: page files being rewritten
  int64_t Total = 0, Done = 0, NextReport = 0;
};

// The worker of the export dialog: runs a TDeriveJob, reaching the dialog through the
// synchronised calls. Made on the interface thread, where it takes the job's snapshot. Status:
// tsNormal after a complete group, tsCancelled after a stop, tsError when the group could not be
// written.
class TDeriveThread : public TTORVAThread {
  Q_OBJECT

 public:
  explicit TDeriveThread(std::unique_ptr<TDeriveJob> job);
  ~TDeriveThread() override;
  TDeriveJob& Job() { return *job_; }

 protected:
  void Execute() override;

 private:
  std::unique_ptr<TDeriveJob> job_;
};
