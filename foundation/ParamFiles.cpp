/*
 * Keeps the user's data sets on disk, either one set per file or, with the settings, all together
 * in one parameter file. For sets such as the bookmarks and notes, a writer builds the whole set
 * in a TBufferStream and stores it as one content block, and the matching reader takes the same
 * fields back in the same order, so the two must change together. Blocks carry no names here and
 * are known by their order in the file. Saving goes through CreateParamFile, the writers and then
 * Commit; loading goes through OpenParamFile, which checks the header before a reader sees the
 * stream.
 */
#include "foundation/ParamFiles.h"

#include "foundation/Chinese.h"
#include "foundation/Compress.h"
#include "foundation/GbkIniFile.h"
#include "foundation/MsgDlg.h"
#include "foundation/ParamFilesBlocks.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

using platform::Gbk;
using namespace param_files;

// The savers and loaders below work directly on these globals, so a load changes what the rest of
// the program sees at once.
TBookmarkList Bookmarks;
TBookmarkList ReadingHistory;
TRelatedWordList RelatedWords;
TArticleNotes ArticleNotes;
TCustomTopicList CustomTopics;

namespace {

// A bookmark or history entry must not keep pointing at a stored search that is freed.
void ForgetFreedSearch(const TSearchList* search) {
  // The pointer is only compared, never followed. An entry whose search is gone stays in its list
  // and merely loses the link.
  for (TBookmarkList* list : {&ReadingHistory, &Bookmarks}) {
    for (TBookMark& mark : list->Items) {
      if (mark.SearchList == search) mark.SearchList = nullptr;
    }
  }
}

// Registration happens as a side effect of initialising this constant, whose value is not used.
// Both lists are defined above it in the same file and are therefore constructed before the
// listener can be called.
[[maybe_unused]] const int searchFreedListener = AddSearchFreedListener(ForgetFreedSearch);

QString LocalPathText(const std::string& gbkPath) {
  return QString::fromStdString(platform::GbkPathToLocal(gbkPath));
}

}  // namespace

// ---- Shared pieces ------------------------------------------------------------------------------

namespace param_files {

// Turns a zlib exception into false, so that the writers can chain their steps with && and need no
// handler of their own.
bool WriteBlock(TStream& stream, TBufferStream& payload) {
  try {
    return WriteContentBlock(stream, nullptr, payload);
  } catch (const EZLibError&) {
    return false;
  }
}

bool ReadBlock(TStream& stream, TBufferStream& payload) {
  try {
    return ReadContentBlock(stream, nullptr, payload);
  } catch (const EZLibError&) {
    // A damaged block is a failed read of its data set; the caller falls back to defaults.
    payload.Clear();
    return false;
  }
}

// Bounds the count by the bytes left before a caller allocates for it. With 20 bytes left and
// entries of at least 8 bytes, 20 / 8 gives 2, so a count of 3 is refused. minBytes must be above
// 0, and on failure count may already hold the refused value.
bool ReadCount(TStream& stream, int32_t& count, int64_t minBytes) {
  return stream.ReadI32(count) && count >= 0 && count <= stream.Remaining() / minBytes;
}

// The same bound for a 16-bit count. The field is unsigned, so no test for a negative count is
// needed once it is widened.
bool ReadCount16(TStream& stream, int32_t& count, int64_t minBytes) {
  uint16_t n;
  if (!stream.ReadU16(n)) return false;
  count = n;
  return count <= stream.Remaining() / minBytes;
}

// Three i32 values, 12 bytes in all, in the order in which ReadUsage takes them back.
bool WriteUsage(TStream& stream, const TUsageRecord& usage) {
  return stream.WriteI32(usage.UseCount) && stream.WriteI32(usage.FirstUsed) &&
         stream.WriteI32(usage.LastUsed);
}

bool ReadUsage(TStream& stream, TUsageRecord& usage) {
  return stream.ReadI32(usage.UseCount) && stream.ReadI32(usage.FirstUsed) &&
         stream.ReadI32(usage.LastUsed);
}

}  // namespace param_files

// ---- Opening and creating -----------------------------------------------------------------------

TParamFileStream::TParamFileStream(const std::string& fileName, int32_t recordSize)
    : TStream(recordSize), File(LocalPathText(fileName)) {}

bool TParamFileStream::Commit() { return File.Commit(); }

// This stream is for writing only. Returning 0 makes an exact read of one or more bytes report
// failure.
int64_t TParamFileStream::Read(void*, int64_t) { return 0; }

// A write is all or nothing: the full count or 0, never a partial length. A count of 0 or less
// returns 0 without touching the file.
int64_t TParamFileStream::Write(const void* buffer, int64_t count) {
  return count > 0 && File.Write(buffer, count) ? count : 0;
}

// Converts the offset to an absolute position first: with 100 bytes in the file, -4 from soEnd
// becomes 96. An origin other than soCurrent and soEnd counts from the start.
int64_t TParamFileStream::Seek(int64_t offset, int origin) {
  int64_t target = offset;
  if (origin == soCurrent) target += File.Position();
  if (origin == soEnd) target += File.Size();
  return File.Seek(target) ? target : -1;
}

int64_t TParamFileStream::Position() const { return File.Position(); }

int64_t TParamFileStream::Size() const { return File.Size(); }

// Returns null both for a file that cannot be opened and for one with a foreign header, but only
// the second case shows a message. On success the stream stands where the header read left it, and
// the caller's first block is read from there.
std::unique_ptr<TStream> OpenParamFile(const std::string& fileName, int32_t recordSize) {
  std::unique_ptr<TRecordStream> file;
  try {
    file = std::make_unique<TRecordStream>(fileName, fmOpenRead, recordSize);
  } catch (const EFOpenError&) {
    return nullptr;
  }
  TDataFileHeader header;
  if (!ReadFileHeader(*file, header) || !SameFileHeader(header, ProgramFileHeader, true)) {
    ShowMessageBox(Gbk("参数文件") + fileName + Gbk("不是由本系统保存的，所以不能读人本系统。"),
                   mtError, mbOK);
    return nullptr;
  }
  return file;
}

// The steps depend on each other: the folder must exist and the attributes must be dealt with
// before the stream is opened, and the header must come before any block. A failing step gives
// null. The caller has to finish with Commit once its data is written.
std::unique_ptr<TParamFileStream> CreateParamFile(const std::string& fileName,
                                                  int32_t recordSize) {
  if (fileName.empty()) return nullptr;
  // mkpath also succeeds when the folder is already there, so only a folder that cannot be made
  // ends the save.
  if (!QDir().mkpath(QFileInfo(LocalPathText(fileName)).absolutePath())) return nullptr;
  if (!ChangeFileAttr(fileName, faReadOnly | faHidden, 1)) return nullptr;
  auto file = std::make_unique<TParamFileStream>(fileName, recordSize);
  if (!file->IsOpen() || !WriteFileHeader(*file, ProgramFileHeader)) return nullptr;
  return file;
}

// ---- Bookmarks ----------------------------------------------------------------------------------
//
//   i32 count, then per entry:
//     string Name; u8 Kind; i32 GroupId; i32 ItemNo; i32 Position; usage record (12 bytes)
//
// A kind outside the five item kinds is damage.

namespace {
// The size of an entry with an empty Name: Kind takes 1 byte, and GroupId, ItemNo and Position
// take 4 each. A new field must be added here too. A value above the true minimum would make
// ReadCount refuse good files.
constexpr int64_t BookmarkMinSize = StringMinSize + 1 + 4 + 4 + 4 + UsageSize;
}

// After the first failure ok stays false, the remaining writes are skipped, and no block reaches
// the stream. SearchList is not stored, so the link to a stored search does not survive a save and
// load.
bool WriteBookmarks(TStream& stream, const TBookmarkList& list) {
  TBufferStream payload;
  bool ok = payload.WriteI32(list.Count());
  for (const TBookMark& mark : list.Items) {
    ok = ok && payload.WriteString(mark.Name) && payload.WriteU8(mark.Kind) &&
         payload.WriteI32(mark.GroupId) && payload.WriteI32(mark.ItemNo) &&
         payload.WriteI32(mark.Position) && WriteUsage(payload, mark.Usage);
  }
  return ok && WriteBlock(stream, payload);
}

// Empties the list before anything can fail and parses into a local vector, so the caller ends
// with either the complete list or an empty one. Bytes after the last entry are not looked at.
bool ReadBookmarks(TStream& stream, TBookmarkList& list) {
  list.Clear();
  TBufferStream payload;
  int32_t count = 0;
  if (!ReadBlock(stream, payload) || !ReadCount(payload, count, BookmarkMinSize)) return false;
  std::vector<TBookMark> items(static_cast<size_t>(count));
  for (TBookMark& mark : items) {
    if (!payload.ReadString(mark.Name) || !payload.ReadU8(mark.Kind) ||
        mark.Kind >= ItemKindCount || !payload.ReadI32(mark.GroupId) ||
        !payload.ReadI32(mark.ItemNo) || !payload.ReadI32(mark.Position) ||
        !ReadUsage(payload, mark.Usage))
      return false;
  }
  list.Items = std::move(items);
  return true;
}

// ---- Custom topics ------------------------------------------------------------------------------
//
//   i32 count, then per topic:
//     string name; usage record (12 bytes); i32 group count g; g x i32 group id;
//     per group five lists (the item numbers per kind)

namespace {
// An empty name, the usage record and the i32 group count, which is there even for a topic without
// groups.
constexpr int64_t TopicMinSize = StringMinSize + UsageSize + 4;
// One i32 id and one empty list per kind. The ids are stored together ahead of the lists, but each
// group still costs at least this much of the bytes left.
constexpr int64_t TopicGroupMinSize = 4 + ItemKindCount * ListMinSize;
}  // namespace

// Usage runs parallel to Topics by index and may be shorter; a topic beyond its end is written
// with a default usage record. The format relies on Count(), GroupIds and Items agreeing in
// length, because the reader takes a single group count for both the ids and the lists.
bool WriteCustomTopics(TStream& stream, const TCustomTopicList& topics) {
  TBufferStream payload;
  bool ok = payload.WriteI32(topics.Count());
  for (size_t t = 0; t < topics.Topics.size(); ++t) {
    const TItemIndexList* items = topics.Topics[t].Items.get();
    ok = ok && payload.WriteString(topics.Topics[t].Text) &&
         WriteUsage(payload, t < topics.Usage.size() ? topics.Usage[t] : TUsageRecord{}) &&
         payload.WriteI32(items ? items->Count() : 0);
    // A topic without an item list has already been written with a group count of 0, so nothing
    // more belongs to it.
    if (!items) continue;
    for (int32_t id : items->GroupIds) ok = ok && payload.WriteI32(id);
    for (const TItemIndex& group : items->Items) {
      for (const TIntegerList& numbers : group.Kinds) ok = ok && payload.WriteIntegerList(numbers);
    }
  }
  return ok && WriteBlock(stream, payload);
}

// Appends to topics instead of replacing them, so a caller that wants only the file's topics must
// clear the list first. A failure keeps the topics completed before it; the one being read is a
// local and is dropped.
bool ReadCustomTopics(TStream& stream, TCustomTopicList& topics) {
  TBufferStream payload;
  int32_t count = 0;
  if (!ReadBlock(stream, payload) || !ReadCount(payload, count, TopicMinSize)) return false;
  for (int32_t t = 0; t < count; ++t) {
    TItemIndexString topic;
    TUsageRecord usage;
    TIntegerList ids;
    int32_t groups = 0;
    if (!payload.ReadString(topic.Text) || !ReadUsage(payload, usage) ||
        !ReadCount(payload, groups, TopicGroupMinSize))
      return false;
    // The group count has passed ReadCount, so this allocation is limited by the size of the
    // payload.
    ids.resize(size_t(groups));
    for (int32_t& id : ids) {
      if (!payload.ReadI32(id)) return false;
    }
    // A topic's entries carry the topic's index where other item sets carry a group id.
    const int32_t index = topics.Count();
    topic.Items = std::make_unique<TItemIndexList>();
    topic.Items->Tag = index;
    for (int32_t id : ids) {
      TItemIndex group;
      group.GroupId = index;
      for (TIntegerList& numbers : group.Kinds) {
        if (!payload.ReadIntegerList(numbers)) return false;
      }
      // The id from the file is passed separately, since GroupId holds the topic's index here. A
      // refused entry fails the whole read.
      if (!AddItemIndex(*topic.Items, id, &group)) return false;
    }
    // Both lists grow together and only after the topic is complete, as the writer pairs them by
    // index.
    topics.Topics.push_back(std::move(topic));
    topics.Usage.push_back(usage);
  }
  return true;
}

// ---- Notes --------------------------------------------------------------------------------------
//
//   i32 group count, then per group:
//     i32 GroupId; per kind (five): i32 item count, then per item:
//       i32 ItemNo; i32 note count; per note: i32 Date, i32 Time, i32 CharCount, string Text

namespace {
// GroupId plus one i32 item count per kind: with five kinds 4 + 5 * 4 = 24 bytes, so 47 bytes left
// allow a count of at most 1.
constexpr int64_t NoteGroupMinSize = 4 + ItemKindCount * 4;
// ItemNo and the note count, 4 bytes each.
constexpr int64_t NoteItemMinSize = 8;
// Date, Time and CharCount, 4 bytes each, and an empty Text.
constexpr int64_t NoteMinSize = 12 + StringMinSize;
}  // namespace

// No kind number is stored: a list's place within the group tells its kind. Reordering or resizing
// Kinds would therefore change the meaning of existing files.
bool WriteArticleNotes(TStream& stream, const TArticleNotes& notes) {
  TBufferStream payload;
  bool ok = payload.WriteI32(static_cast<int32_t>(notes.size()));
  for (const TArticleGroupNote& group : notes) {
    ok = ok && payload.WriteI32(group.GroupId);
    for (const TArticleNoteList& items : group.Kinds) {
      ok = ok && payload.WriteI32(static_cast<int32_t>(items.size()));
      for (const TArticleNoteInfo& item : items) {
        ok = ok && payload.WriteI32(item.ItemNo) &&
             payload.WriteI32(static_cast<int32_t>(item.Notes.size()));
        for (const TArticleNoteRec& note : item.Notes) {
          ok = ok && payload.WriteI32(note.Date) && payload.WriteI32(note.Time) &&
               payload.WriteI32(note.CharCount) && payload.WriteString(note.Text);
        }
      }
    }
  }
  return ok && WriteBlock(stream, payload);
}

// The counts at all three levels are checked against the bytes left before their vectors are
// sized. Everything is built in a local, so after a failure at any depth notes is empty, not half
// filled.
bool ReadArticleNotes(TStream& stream, TArticleNotes& notes) {
  notes.clear();
  TBufferStream payload;
  int32_t count = 0;
  if (!ReadBlock(stream, payload) || !ReadCount(payload, count, NoteGroupMinSize)) return false;
  TArticleNotes read(static_cast<size_t>(count));
  for (TArticleGroupNote& group : read) {
    if (!payload.ReadI32(group.GroupId)) return false;
    for (TArticleNoteList& items : group.Kinds) {
      int32_t itemCount = 0;
      if (!ReadCount(payload, itemCount, NoteItemMinSize)) return false;
      items.resize(size_t(itemCount));
      for (TArticleNoteInfo& item : items) {
        int32_t noteCount = 0;
        if (!payload.ReadI32(item.ItemNo) || !ReadCount(payload, noteCount, NoteMinSize))
          return false;
        item.Notes.resize(size_t(noteCount));
        for (TArticleNoteRec& note : item.Notes) {
          if (!payload.ReadI32(note.Date) || !payload.ReadI32(note.Time) ||
              !payload.ReadI32(note.CharCount) || !payload.ReadString(note.Text))
            return false;
        }
      }
    }
  }
  notes = std::move(read);
  return true;
}

// ---- Related words ------------------------------------------------------------------------------
//
//   i32 count, then per group:
//     string Source; i32 RelatedCount, that many strings; i32 ExcludedCount, that many strings

namespace {

bool WriteWords(TStream& stream, const TTextStrList& words) {
  bool ok = stream.WriteI32(static_cast<int32_t>(words.size()));
  for (const std::string& word : words) ok = ok && stream.WriteString(word);
  return ok;
}

// On failure words may be partly filled; ReadRelatedWords discards the whole local list in that
// case.
bool ReadWords(TStream& stream, TTextStrList& words) {
  int32_t count = 0;
  if (!ReadCount(stream, count, StringMinSize)) return false;
  words.resize(size_t(count));
  for (std::string& word : words) {
    if (!stream.ReadString(word)) return false;
  }
  return true;
}

}  // namespace

bool WriteRelatedWords(TStream& stream, const TRelatedWordList& words) {
  TBufferStream payload;
  bool ok = payload.WriteI32(static_cast<int32_t>(words.size()));
  for (const TRelatedWord& group : words) {
    ok = ok && payload.WriteString(group.Source) && WriteWords(payload, group.Related) &&
         WriteWords(payload, group.Excluded);
  }
  return ok && WriteBlock(stream, payload);
}

bool ReadRelatedWords(TStream& stream, TRelatedWordList& words) {
  words.clear();
  TBufferStream payload;
  int32_t count = 0;
  // The smallest group is an empty Source followed by two word lists that hold nothing but their
  // counts.
  if (!ReadBlock(stream, payload) || !ReadCount(payload, count, StringMinSize + 2 * ListMinSize))
    return false;
  TRelatedWordList read(static_cast<size_t>(count));
  for (TRelatedWord& group : read) {
    if (!payload.ReadString(group.Source) || !ReadWords(payload, group.Related) ||
        !ReadWords(payload, group.Excluded))
      return false;
  }
  words = std::move(read);
  return true;
}

// ---- Word pairs ---------------------------------------------------------------------------------
//
//   i32 count, then per pair: u8 Length; Length bytes simplified; Length bytes traditional

bool WriteChineseList(TStream& stream, const TChineseList& pairs) {
  TBufferStream payload;
  bool ok = payload.WriteI32(pairs.Count());
  for (const TChineseInfo& pair : pairs.Items()) {
    // One Length serves both words, so each string must hold at least that many bytes. Being a u8,
    // it limits a word to 255 bytes.
    ok = ok && payload.WriteU8(pair.Length) &&
         payload.WriteBuffer(pair.Simplified.data(), pair.Length) &&
         payload.WriteBuffer(pair.Traditional.data(), pair.Length);
  }
  return ok && WriteBlock(stream, payload);
}

bool ReadChineseList(TStream& stream, TChineseList& pairs) {
  pairs.Clear();
  TBufferStream payload;
  int32_t count = 0;
  // A pair of Length 0 takes just its length byte, hence a minimum of 1.
  if (!ReadBlock(stream, payload) || !ReadCount(payload, count, 1)) return false;
  std::vector<TChineseInfo> read(static_cast<size_t>(count));
  for (TChineseInfo& pair : read) {
    // Checks room for both words at once: a Length of 4 needs 8 bytes. With that settled the two
    // reads below cannot fall short, which is why their results are not tested.
    if (!payload.ReadU8(pair.Length) || pair.Length * int64_t{2} > payload.Remaining()) return false;
    pair.Simplified.resize(pair.Length);
    pair.Traditional.resize(pair.Length);
    payload.ReadBuffer(pair.Simplified.data(), pair.Length);
    payload.ReadBuffer(pair.Traditional.data(), pair.Length);
  }
  pairs.Assign(std::move(read));
  return true;
}

// ---- Personal-library files ---------------------------------------------------------------------

namespace {

// The && chain reaches Commit only after the file was created and the writer succeeded.
template <typename WriteDataSet>
bool SaveDataSetFile(const std::string& fileName, WriteDataSet write) {
  auto file = CreateParamFile(fileName, 1);
  return file && write(*file) && file->Commit();
}

// A file that is not opened leaves the data set as it was, because the reader is not called. Once
// a reader runs it works on the live set, so a damaged block can leave bookmarks, notes, related
// words or word pairs empty.
template <typename ReadDataSet>
bool LoadDataSetFile(const std::string& fileName, ReadDataSet read) {
  auto file = OpenParamFile(fileName, 1);
  return file && read(*file);
}

}  // namespace

bool SaveBookmarksFile(const std::string& fileName) {
  return SaveDataSetFile(fileName, [](TStream& s) { return WriteBookmarks(s, Bookmarks); });
}
bool LoadBookmarksFile(const std::string& fileName) {
  return LoadDataSetFile(fileName, [](TStream& s) { return ReadBookmarks(s, Bookmarks); });
}
bool SaveChineseListFile(const std::string& fileName) {
  return SaveDataSetFile(fileName, [](TStream& s) { return WriteChineseList(s, WordPairs); });
}
bool LoadChineseListFile(const std::string& fileName) {
  return LoadDataSetFile(fileName, [](TStream& s) { return ReadChineseList(s, WordPairs); });
}
bool SaveCustomTopicsFile(const std::string& fileName) {
  return SaveDataSetFile(fileName, [](TStream& s) { return WriteCustomTopics(s, CustomTopics); });
}
// The topics of the file are added to those already in CustomTopics, since ReadCustomTopics does
// not clear the list.
bool LoadCustomTopicsFile(const std::string& fileName) {
  return LoadDataSetFile(fileName, [](TStream& s) { return ReadCustomTopics(s, CustomTopics); });
}
bool SaveArticleNotesFile(const std::string& fileName) {
  return SaveDataSetFile(fileName, [](TStream& s) { return WriteArticleNotes(s, ArticleNotes); });
}
bool LoadArticleNotesFile(const std::string& fileName) {
  return LoadDataSetFile(fileName, [](TStream& s) { return ReadArticleNotes(s, ArticleNotes); });
}
bool SaveRelatedWordsFile(const std::string& fileName) {
  return SaveDataSetFile(fileName, [](TStream& s) { return WriteRelatedWords(s, RelatedWords); });
}
bool LoadRelatedWordsFile(const std::string& fileName) {
  return LoadDataSetFile(fileName, [](TStream& s) { return ReadRelatedWords(s, RelatedWords); });
}
bool SaveSearchResultsFile(const std::string& fileName) {
  return SaveDataSetFile(fileName, [](TStream& s) { return WriteStoredSearches(s); });
}
bool LoadSearchResultsFile(const std::string& fileName) {
  return LoadDataSetFile(fileName, [](TStream& s) { return ReadStoredSearches(s); });
}

// ---- The whole configuration --------------------------------------------------------------------

namespace {

// How SystemParam.SaveResultMode keeps the stored searches (0: not kept).
constexpr uint8_t ResultsInParamFile = 1;
constexpr uint8_t ResultsInResultFile = 2;

// ResultFile; a relative name lies in the folder of the parameter file.
std::string ResultFilePath(const std::string& paramFileName) {
  const QString result = LocalPathText(SystemParam.ResultFile);
  if (QFileInfo(result).isAbsolute()) return SystemParam.ResultFile;
  // With a parameter file /data/user/param.dat, a ResultFile of result.dat becomes
  // /data/user/result.dat. The folder is made absolute first, so a relative parameter file name
  // counts from the current directory.
  const QString folder = QFileInfo(LocalPathText(paramFileName)).absolutePath();
  return platform::FromQString(QDir(folder).filePath(result));
}

// Holds the place of the stored searches when they are kept elsewhere or not at all. Without it
// the following blocks would move up one place and be read as the wrong data sets.
bool WriteEmptyBlock(TStream& stream) {
  TBufferStream empty;
  return WriteBlock(stream, empty);
}

void LoadBuiltInWordPairs() {
  try {
    TResourceRecordStream resource("CHINESE", "CHN", 1);
    // The resource is laid out like a saved word-pair file, so the header is stepped over and the
    // block is read as usual. The result is ignored: a failed read leaves WordPairs empty.
    if (resource.SetPosition(TDataFileHeader::kSize)) ReadChineseList(resource, WordPairs);
  } catch (const EResNotFound&) {
    // an edition without word pairs: the display stays in simplified characters
  }
}

// Both limits are accepted. A NaN from a damaged record fails both comparisons and is refused as
// well.
bool TextScaleAcceptable(float scale) { return scale >= 0.1f && scale <= 4.0f; }

}  // namespace

// The parameter file: the header, then one block per data set in this order (the settings records
// and the chart followed by their picture blocks):
//
//   DefaultSystemParam + 3 pictures, SystemParam + 3 pictures, Bookmarks, stored searches (with
//   SaveResultMode 1; otherwise an empty block), CustomTopics, ArticleNotes, RelatedWords,
//   WordPairs, ChartProperties + background picture, SeriesProperties, ItemWords
//
// ReadingHistory is not kept. Nothing replaces the file unless every block was written.
bool SaveConfiguration(const std::string& fileName) {
  bool result = false;
  if (auto file = CreateParamFile(fileName, 1)) {
    const bool searchesHere = SystemParam.SaveResultMode == ResultsInParamFile;
    // The order of these calls is the order of the blocks in the file and must match
    // LoadConfiguration. Commit comes last, so one failed block prevents it.
    result = WriteSystemParam(*file, DefaultSystemParam) && WriteSystemParam(*file, SystemParam) &&
             WriteBookmarks(*file, Bookmarks) &&
             (searchesHere ? WriteStoredSearches(*file) : WriteEmptyBlock(*file)) &&
             WriteCustomTopics(*file, CustomTopics) && WriteArticleNotes(*file, ArticleNotes) &&
             WriteRelatedWords(*file, RelatedWords) && WriteChineseList(*file, WordPairs) &&
             WriteChartProperties(*file, ChartProperties) &&
             WriteSeriesProperties(*file, SeriesProperties) && WriteItemWords(*file, ItemWords) &&
             file->Commit();
  }
  // The separate result file is written only when the tree has at least one entry. The save stands
  // before && result, so it is tried even if the parameter file failed, and either failure makes
  // the whole result false.
  if (SystemParam.SaveResultMode == ResultsInResultFile && !SystemParam.ResultFile.empty() &&
      SearchResultTree && SearchResultTree->FirstChild) {
    result = SaveSearchResultsFile(ResultFilePath(fileName)) && result;
  }
  return result;
}

// Reading stops at the first data set that fails; what was not read keeps its fallback:
// - either settings record failing, or a TextScale outside 0.1 to 4.0: both records to the
//   factory defaults;
// - Bookmarks emptied when the settings or the bookmarks failed, RelatedWords when anything
//   before them failed;
// - the chart settings to their defaults when not read (and the result is false), the series
//   settings likewise (without changing the result).
// After the file: the built-in word pairs when none were read, and with SaveResultMode 2 the
// stored searches of ResultFile.
bool LoadConfiguration(const std::string& fileName) {
  bool result = false;
  // If the file cannot be opened, this whole branch is skipped and the settings and lists keep
  // their present values; no defaults are set.
  if (auto file = OpenParamFile(fileName, 1)) {
    result = ReadSystemParam(*file, DefaultSystemParam) && ReadSystemParam(*file, SystemParam);
    // A TextScale out of range resets both records but leaves result true, so the data sets after
    // the settings are still read.
    if (!result || !TextScaleAcceptable(SystemParam.TextScale)) {
      SetDefaultSystemParam(DefaultSystemParam);
      SystemParam = DefaultSystemParam;
    }
    // Any stored value other than csTraditional is taken as simplified.
    CurrentScript = SystemParam.ChineseScript == csTraditional ? csTraditional : csSimplified;

    result = result && ReadBookmarks(*file, Bookmarks);
    // Needed for the case where ReadBookmarks was skipped, as it then had no chance to empty the
    // list itself.
    if (!result) Bookmarks.Clear();
    result = result && ReadStoredSearches(*file);

    // ReadCustomTopics appends, so the old topics have to go first. After an earlier failure they
    // are left alone, because nothing will be read in their place.
    if (result) CustomTopics.Clear();
    result = result && ReadCustomTopics(*file, CustomTopics) && ReadArticleNotes(*file, ArticleNotes);
    if (!result) RelatedWords.clear();
    result = result && ReadRelatedWords(*file, RelatedWords) && ReadChineseList(*file, WordPairs);

    if (!(result && ReadChartProperties(*file, ChartProperties))) {
      // Reached both when the chart read failed and when an earlier failure skipped it. Setting
      // result to false then keeps the series and item words from being read.
      SetDefaultChartProperties(ChartProperties, 0);
      result = false;
    }
    // A failure here does not touch result, so ReadItemWords is still tried afterwards.
    if (!(result && ReadSeriesProperties(*file, SeriesProperties)))
      SetDefaultSeriesProperties(SeriesProperties, 0);
    result = result && ReadItemWords(*file, ItemWords);
  }
  // Outside the branch above, so the built-in pairs also serve when there is no parameter file.
  // Pairs loaded this way are written into the file by the next SaveConfiguration.
  if (WordPairs.Count() == 0) LoadBuiltInWordPairs();
  if (SystemParam.SaveResultMode == ResultsInResultFile && !SystemParam.ResultFile.empty())
    LoadSearchResultsFile(ResultFilePath(fileName));
  return result;
}

// ---- Installed data groups ----------------------------------------------------------------------

bool SaveDataGroupList(const std::string& iniFileName, const TDataGroupListRecord& list) {
  if (!ChangeFileAttr(iniFileName, faReadOnly | faHidden, 1)) return false;
  TGbkIniFile ini;
  // The present content is loaded first so that other sections and keys are kept. A missing file
  // simply starts an empty one, but a file that exists and cannot be loaded ends the save, since
  // writing would lose its other content.
  if (!ini.LoadFromFile(iniFileName) && QFileInfo::exists(LocalPathText(iniFileName))) return false;

  const std::string section = Gbk("数据");
  const std::string pathKey = Gbk("路径");
  const auto count = static_cast<int32_t>(list.Groups.size());
  ini.WriteInteger(section, Gbk("数量"), count);
  ini.WriteBool(section, Gbk("组名"), list.ListGroupNames);
  ini.WriteBool(section, Gbk("日期"), list.CheckDateOverlap);
  ini.WriteBool(section, Gbk("顺序"), list.DescendingYears);
  for (int32_t i = 0; i < count; ++i) {
    const TDataGroupListEntry& group = list.Groups[size_t(i)];
    // Keys count from 1 with at least two digits: the first group is stored under the path key
    // followed by 01, the twelfth under 12. The value is folder, name and the InUse number,
    // separated by commas.
    ini.WriteString(section, pathKey + FormatString("%.2d", {int64_t{i + 1}}),
                    FormatString("%s,%s,%d", {group.Folder, group.Name, int64_t{group.InUse}}));
  }
  // Entries of a longer list written before would only confuse a reader of the file.
  for (const std::string& key : ini.ReadSection(section)) {
    // The size test also skips a key that is the bare prefix, so the number taken below is never
    // empty and std::stoll always has a digit to convert.
    if (key.size() <= pathKey.size() || key.compare(0, pathKey.size(), pathKey) != 0) continue;
    const std::string number = key.substr(pathKey.size());
    // Only purely numeric endings are treated as entries. Nine digits at most are converted, which
    // cannot overflow. With a count of 3, the entry numbered 04 is deleted and 02 stays.
    if (number.find_first_not_of("0123456789") == std::string::npos &&
        std::stoll(number.substr(0, 9)) > count)
      ini.DeleteKey(section, key);
  }
  return ini.SaveToFile(iniFileName);
}
