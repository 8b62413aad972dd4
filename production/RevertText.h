#pragma once
// The writer of tagged source text: the articles and page images of installed data groups written
// back out in the form an editorial system prepares them in. Every article becomes a text file of
// tagged lines; its pictures, tables and page-region files go beside it, every page image gets a
// field-and-area list, its page file (with the article links naming the articles' text files), its
// text and its picture. At the end of a run that was not stopped the tag configuration, the index
// of self-made characters and one tree file per tree-valued field are written.
//
// Layout of the output, by kind folder (text, pictures, tables, page images):
//
//   folder/yyyy/[yyyymm/[yyyymmdd/]]  key  where key = date key + page key + running number
//     article    key.TXT               the article's tagged lines
//     picture    key.Tnn.ext           nn: the picture's place among those of the article's page
//     table      key.Bnn               the stored table as it is
//     page       key.LST .TXT .PDF .ext  (page keys have no running number)
//
// Every file is replaced whole, so that a stop leaves no file cut short; every name comes from
// numbers of the group's records or is reduced to a bare name before it joins a folder.

#include "dataaccess/DataInfo.h"
#include "foundation/StructureRecords.h"
#include "foundation/StructureTrees.h"
#include "foundation/TorvaThread.h"
#include "production/RevertTags.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

class TDataServer;

// The item folders of SetKindPath: text, pictures, tables and page images (adverts have none).
inline constexpr int RevertTextFolder = 0, RevertPictureFolder = 1, RevertTableFolder = 2,
                     RevertPageFolder = 4;

struct TRevertHooks {
  std::function<bool()> Cancelled;
  std::function<void(const std::string& text)> Message;
  std::function<void(int32_t maximum, int32_t position)> Progress;
  std::function<void()> FileCreated;
};

class TRevertJob {
 public:
  // The articles and page images to write, per data group.
  TItemIndexList WorkList;
  // Output folders (GBK, any given without a trailing separator gets one); kind 3 is not used.
  void SetKindPath(int kind, const std::string& path);
  void SetListPath(const std::string& path);
  std::string TagIniPath;
  std::string GlyphIndexPath;
  // Where page files are unpacked before their links are rewritten: a folder of the job's own is
  // made below it and removed at the end.
  std::string WorkFolder;
  TRevertHooks Hooks;

  // On the interface thread, before Run: the installed groups and the catalogue's trees as they
  // stand, which the run reads in their place.
  void TakeSnapshot();
  // The whole run on the calling thread, from the snapshot, through the calling thread's current
  // reader.
  void Run();

  const TRevertTags& Tags() const { return tags_; }
  const TGlyphIndex& Glyphs() const { return glyphs_; }

  // File names of the current group (see the layout above): the folder of the kind, the year and,
  // when the group dates by month and by day, the month and the day folders; then the date key,
  // the page key, the running number when it is 0 or more and, for pictures ("T") and tables
  // ("B"), the sub number when it is 0 or more.
  std::string TaggedFileName(int kind, TPackedDate date, int32_t sub, int32_t running, int32_t page) const;
  // The name alone (no folder, no extension) of article n of the current group.
  std::string TaggedArticleName(int32_t n);

 private:
  using TLines = std::vector<std::string>;

  bool Cancelled() const { return Hooks.Cancelled && Hooks.Cancelled(); }
  void AddMessage(const std::string& text);
  void Advance();
  void FileCreated();

  void LoadTagTable();
  void RevertGroup(TItemIndex& entry);
  void RevertArticle(int32_t n);
  void RevertPageImage(int32_t n);
  void WriteTagFiles();
  bool WriteTagIni();
  void WriteTreeFiles();

  void RevertSections(const TSectionList& sections, const std::string& folder, TLines& lines);
  void RevertParagraph(const TSectionItem& item, const std::string& folder, TLines& lines);
  void RevertCaptioned(const TIntegerList& pages, const TIntegerList& authorIds, const TSectionList& caption,
                       const std::string& name, TLines& lines);
  void RevertPicture(const TSectionItem& item, TLines& lines);
  void RevertLineTable(const TSectionItem& item, TLines& lines);
  void RevertTextTable(const TSectionItem& item, TLines& lines);
  void RevertRegion(const TSectionItem& item, const std::string& folder, TLines& lines);
  void RevertNotes(const std::string& folder, TLines& lines);

  std::string RevertText(const std::string& text);
  std::string GlyphName(int32_t n);
  std::string LinkTarget(int32_t n);
  std::string Tagged(int row, const std::string& value) const;
  void AddTagged(TLines& lines, int row, const std::string& value) const;
  // The names of the values of a list field joined by the row's fourth string.
  std::string ListValueText(int item, const TIntegerList& ids, int row);
  std::string PageKeys(const TIntegerList& pages) const;

  bool MakeFolder(const std::string& fileName);
  bool SaveLines(const std::string& fileName, const TLines& lines);
  bool SaveBytes(const std::string& fileName, const std::string& bytes);
  void CopyPageFile(int32_t n, const std::string& name);
  std::string PictureExtension(uint8_t formatCode) const;

  // The snapshot: the installed groups by id, and each tree-valued field's tree file.
  std::unordered_map<int32_t, TGroupSource> groups_;
  std::unordered_map<int, std::string> treeFiles_;  // by summary-item row

  std::array<std::string, ItemKindCount> kindPaths_;
  std::string listPath_;
  TRevertTags tags_ = DefaultRevertTags();
  TGlyphIndex glyphs_;
  TDataServer* reader_ = nullptr;
  TItemIndex* entry_ = nullptr;  // the work list's entry of the current group
  int32_t page_ = -1, running_ = 0, pictures_ = 0, tables_ = 0;
  std::set<int32_t> notes_, notesDone_;  // notes met in the item being written
  std::unordered_map<int32_t, std::string> articleNames_;
  std::set<std::string> areaFiles_;  // area-text files this run has taken
  std::string pageFolder_;
  int32_t maximum_ = 0, position_ = 0;
};

// The worker of the dialog: runs a TRevertJob, reaching the dialog through synchronised calls.
class TRevertThread : public TTORVAThread {
  Q_OBJECT

 public:
  explicit TRevertThread(std::unique_ptr<TRevertJob> job);
  ~TRevertThread() override;
  TRevertJob& Job() { return *job_; }

 protected:
  void Execute() override;

 private:
  std::unique_ptr<TRevertJob> job_;
};
