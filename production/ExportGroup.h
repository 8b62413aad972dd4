#pragma once
// Export and merge: a new data group written from installed ones. Export takes the items of the
// main window's current node (all of them or the ticked rows) with the items related to them;
// merge takes every item of every installed group in use. Item numbers, value ids, links,
// buttons and self-made characters are renumbered into the new group, page files keep their
// length while their article links are rewritten, and on request the program's own files go
// beside the group so that the folder becomes a complete system.
//
// The group grows in a folder of its own beside the target ("." + the target's name +
// ".export-" + the group id) and takes the target's place only when it is whole: a stop or a
// failure removes that folder and leaves the target, the installed groups and their list as
// they were.

#include "dataaccess/DataServer.h"
#include "foundation/StructureTrees.h"
#include "foundation/TorvaThread.h"
#include "production/GroupProperties.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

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
// rows only; one entry per data group, groups without items left out.
using TDeriveCollector = std::function<void(int selection, TItemIndexList& workList)>;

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

  // The whole run on the calling thread (which reads through its own current reader). True when
  // the new group stands complete in OutputFolder; false after a stop or a failure, with
  // OutputFolder as it was.
  bool Run();

  // The kinds the new group holds: the dialog's kind and, with related kinds, every kind that an
  // installed group of the work list in use has files of.
  TKindSet ExportKinds() const;
  const TItemIndexList& GetWorkList() const { return WorkList; }

 private:
  bool Cancelled() const { return Hooks.Cancelled && Hooks.Cancelled(); }
  void AddMessage(const std::string& text);
  void ShowStep(int step);
  void ShowPath(const std::string& path);
  void Advance(int by = 1);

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

  TItemIndexList WorkList;
  std::unique_ptr<TDataMaker> Writer;
  std::unique_ptr<TMarkupNumbering> Numbering;
  TDataServer* Reader = nullptr;  // the group being exported
  int GroupIndex = -1;
  std::array<int32_t, ItemKindCount> Offsets{};
  // Per kind, the group's export list and where each source record stands in it.
  std::array<TIntegerList*, ItemKindCount> Lists{};
  std::array<std::unordered_map<int32_t, int32_t>, ItemKindCount> Positions;
  // Kinds of the group whose records are all written: what still joins their list would never be.
  std::array<bool, ItemKindCount> KindClosed{};
  std::array<int32_t, ItemKindCount> SourceCounts{};
  TKindSet Kinds = 0;
  std::string StagingFolder;  // GBK, beside the target
  std::string PageFolder;     // below the work folder: page files being rewritten
  int64_t Total = 0, Done = 0, NextReport = 0;
};

// The worker of the export dialog: runs a TDeriveJob, reaching the dialog through the
// synchronised calls. Status: tsNormal after a complete group, tsCancelled after a stop,
// tsError when the group could not be written.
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
