#pragma once
// Everything the user keeps from one run of the program to the next: the parameter file (default
// "TORVA.CFG") with both settings records, bookmarks, stored searches, custom topics, notes,
// related-word groups, word pairs, chart settings and used-word histories; the personal-library
// files that hold one of those data sets each (.bmk, .sch, .cst, .nte, .chn, TORVA.DIC); and the
// list of installed data groups in section 数据 of "TORVA.INI".
//
// File frame, little-endian:
//
//   offset  size  field
//   0       16    file header: ProgramFileHeader as it stands (Compress.h)
//   16      ...   prefixed content blocks, one per data set: i32 size n, then |n| bytes
//                 (n > 0 zlib, n < 0 scrambled, n = 0 empty)
//
// The payload of each data set is documented at its reader. "string" is an i32 byte length and
// the GBK bytes; "list" an i32 count and that many i32 values.
//
// Files are written atomically: the header and the blocks go to a temporary file beside the
// target, which replaces the target only when everything was written. A save that fails at any
// point leaves the previous file as it was. Counts read from a file are checked against the bytes
// that remain before anything is allocated; a damaged block (zlib included) makes its reader fail.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "foundation/CountedLists.h"
#include "foundation/MyStreams.h"
#include "foundation/StructureSettings.h"
#include "foundation/StructureTables.h"
#include "foundation/StructureTrees.h"
#include "foundation/ToolsDates.h"
#include "platform/AtomicFile.h"

class TChineseList;

// ---- Bookmarks and reading history --------------------------------------------------------------

struct TBookMark {
  std::string Name;
  int32_t Position = 0;  // where the item was shown
  uint8_t Kind = 0;      // TArticleState
  int32_t GroupId = 0;   // 0 in a history entry that records the visit of an index node
  int32_t ItemNo = 0;
  TUsageRecord Usage;
  // The search whose hits were shown; a run-time link, never stored, cleared when the search's
  // node is freed.
  const TSearchList* SearchList = nullptr;
};

struct TBookmarkList {
  int32_t CurrentIndex = -1;  // -1: none
  std::vector<TBookMark> Items;

  int32_t Count() const { return static_cast<int32_t>(Items.size()); }
  void Clear() {
    Items.clear();
    CurrentIndex = -1;
  }
};

extern TBookmarkList Bookmarks;
extern TBookmarkList ReadingHistory;  // never stored in the parameter file

// ---- Related words ------------------------------------------------------------------------------

// A related-word group: a search for Source also finds the Related words, and excludes items that
// hold one of the Excluded words.
struct TRelatedWord {
  std::string Source;
  TTextStrList Related;
  TTextStrList Excluded;
  bool operator==(const TRelatedWord&) const = default;
};
using TRelatedWordList = std::vector<TRelatedWord>;

extern TRelatedWordList RelatedWords;

// ---- Notes --------------------------------------------------------------------------------------

struct TArticleNoteRec {
  TPackedDate Date = 0;
  TPackedTime Time = 0;
  int32_t CharCount = 0;  // byte length of the lines without their line breaks, halved
  std::string Text;       // the note's lines, each followed by CR LF
  bool operator==(const TArticleNoteRec&) const = default;
};

// The notes of one item, in the order they were written.
struct TArticleNoteInfo {
  int32_t ItemNo = 0;
  std::vector<TArticleNoteRec> Notes;
  bool operator==(const TArticleNoteInfo&) const = default;
};
using TArticleNoteList = std::vector<TArticleNoteInfo>;  // in the order the items got a first note

struct TArticleGroupNote {
  int32_t GroupId = 0;
  std::array<TArticleNoteList, ItemKindCount> Kinds;  // by TArticleState
  bool operator==(const TArticleGroupNote&) const = default;
};
using TArticleNotes = std::vector<TArticleGroupNote>;  // one per data group that has notes

extern TArticleNotes ArticleNotes;

// ---- Custom topics ------------------------------------------------------------------------------

using TItemDateList = std::vector<TUsageRecord>;

// The user's custom topics: names with their item sets (none until first use) and, parallel, their
// usage records.
struct TCustomTopicList {
  TItemIndexStrings Topics;
  TItemDateList Usage;

  int32_t Count() const { return static_cast<int32_t>(Topics.size()); }
  void Clear() {
    Topics.clear();
    Usage.clear();
  }
};

extern TCustomTopicList CustomTopics;

// ---- Opening and creating -----------------------------------------------------------------------

// A parameter or personal-library file being written. Everything written goes to a temporary file
// beside the target; Commit flushes it and puts it in the target's place. Destroyed without a
// successful Commit, it removes the temporary file and the target stays as it was. Reading gives
// nothing.
class TParamFileStream : public TStream {
public:
  TParamFileStream(const std::string& fileName, int32_t recordSize);

  bool IsOpen() const { return File.IsOpen(); }
  bool Commit();

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Position() const override;
  int64_t Size() const override;

private:
  platform::TAtomicFile File;
};

// The file opened for reading, positioned after its header; none when it is missing or cannot be
// read (silently), or when its first 16 bytes are not a header equal to ProgramFileHeader (strict
// comparison), which is reported: "参数文件" + fileName + "不是由本系统保存的，所以不能读人本系统。"
// (error, OK).
std::unique_ptr<TStream> OpenParamFile(const std::string& fileName, int32_t recordSize);

// A new file with ProgramFileHeader written: the folders of the path are created and the
// read-only attribute of an existing file is cleared. None on any failure.
std::unique_ptr<TParamFileStream> CreateParamFile(const std::string& fileName, int32_t recordSize);

// ---- Data sets as content blocks ----------------------------------------------------------------
// Every writer builds its payload and writes it as one prefixed content block (the settings and
// the chart add picture blocks); false when a write failed. Every reader reads its blocks from the
// stream's position, empties its data set first and leaves it empty (or, for records, as far as it
// got) when the block is missing or damaged.

bool WriteSystemParam(TStream& stream, const TSystemParam& param);
bool ReadSystemParam(TStream& stream, TSystemParam& param);

// A picture as a block: its bytes in a file format (a bitmap here, file type 1), then one byte,
// the file-type code. An absent or empty picture is an empty block.
bool WritePictureBlock(TStream& stream, const std::shared_ptr<QImage>& picture);
// picture := none first; a block naming a file type without a picture reader here leaves none and
// succeeds; bytes that do not load leave none and fail. The picture held before is only released:
// a copy of a settings record may still hold it.
bool ReadPictureBlock(TStream& stream, std::shared_ptr<QImage>& picture);

bool WriteBookmarks(TStream& stream, const TBookmarkList& list);
bool ReadBookmarks(TStream& stream, TBookmarkList& list);

// The stored searches: the nodes under SearchResultTree.
bool WriteStoredSearches(TStream& stream);
// Appends the block's searches to SearchResultTree (created when absent) and numbers them on from
// the searches already there; a search equal to one already there is dropped.
bool ReadStoredSearches(TStream& stream);

bool WriteCustomTopics(TStream& stream, const TCustomTopicList& topics);
// Appends to topics (the caller empties it first when it wants only the block's topics).
bool ReadCustomTopics(TStream& stream, TCustomTopicList& topics);

bool WriteArticleNotes(TStream& stream, const TArticleNotes& notes);
bool ReadArticleNotes(TStream& stream, TArticleNotes& notes);

bool WriteRelatedWords(TStream& stream, const TRelatedWordList& words);
bool ReadRelatedWords(TStream& stream, TRelatedWordList& words);

bool WriteChineseList(TStream& stream, const TChineseList& pairs);
bool ReadChineseList(TStream& stream, TChineseList& pairs);

bool WriteChartProperties(TStream& stream, const TChartProperties& properties);
bool ReadChartProperties(TStream& stream, TChartProperties& properties);

bool WriteSeriesProperties(TStream& stream, const TSeriesProperties& properties);
bool ReadSeriesProperties(TStream& stream, TSeriesProperties& properties);

// The used-word histories of rows 0 to 37; row 38 holds the search panel's scope list, which is
// rebuilt from the stored searches and never stored.
bool WriteItemWords(TStream& stream, const std::array<TGYItemWords, SummaryItemCount>& words);
bool ReadItemWords(TStream& stream, std::array<TGYItemWords, SummaryItemCount>& words);

// ---- Personal-library files ---------------------------------------------------------------------
// Each file is the header and one data-set block. A save that fails leaves the previous file.

bool SaveBookmarksFile(const std::string& fileName);  // Bookmarks (.bmk)
bool LoadBookmarksFile(const std::string& fileName);
bool SaveChineseListFile(const std::string& fileName);  // WordPairs (.chn)
bool LoadChineseListFile(const std::string& fileName);
bool SaveCustomTopicsFile(const std::string& fileName);  // CustomTopics (.cst)
bool LoadCustomTopicsFile(const std::string& fileName);  // appends
bool SaveArticleNotesFile(const std::string& fileName);  // ArticleNotes (.nte)
bool LoadArticleNotesFile(const std::string& fileName);
bool SaveRelatedWordsFile(const std::string& fileName);  // RelatedWords (default "TORVA.DIC")
bool LoadRelatedWordsFile(const std::string& fileName);
bool SaveSearchResultsFile(const std::string& fileName);  // stored searches (.sch, "TORVA.SCH")
bool LoadSearchResultsFile(const std::string& fileName);  // appends

// ---- The whole configuration --------------------------------------------------------------------

// Writes the parameter file; see the definition for the order of the data sets. With
// SaveResultMode 2 the stored searches go to SystemParam.ResultFile instead (a relative name is
// taken from the parameter file's folder). True when everything was written.
bool SaveConfiguration(const std::string& fileName);

// Reads the parameter file with the fallbacks of the definition; the word pairs come from the
// program's resource when the file holds none, and with SaveResultMode 2 the stored searches from
// ResultFile. True when every data set of the parameter file was read.
bool LoadConfiguration(const std::string& fileName);

// ---- Installed data groups ----------------------------------------------------------------------

// What section 数据 of "TORVA.INI" keeps of the installed data groups.
struct TDataGroupListEntry {
  std::string Folder;  // GBK
  std::string Name;    // GBK
  uint8_t InUse = 1;
};
struct TDataGroupListRecord {
  bool ListGroupNames = true;     // 组名
  bool CheckDateOverlap = false;  // 日期
  bool DescendingYears = false;   // 顺序
  std::vector<TDataGroupListEntry> Groups;
};

// Writes the list into section 数据 of the INI file iniFileName, keeping its other sections and
// keys: 数量, 组名, 日期, 顺序, then 路径01, 路径02, ... as "folder,name,state". 路径 keys beyond the
// new count are removed. The file's read-only attribute is cleared first. False on any failure.
bool SaveDataGroupList(const std::string& iniFileName, const TDataGroupListRecord& list);
