#pragma once
// The personal library as its manager and editors change it: the seven categories with their
// counts, the rows the editors show, the changes they make in place (there is no working copy, so
// closing an editor undoes nothing), and the guarded import and save of the library's files.
// Nothing here touches a widget; the forms call it and the tests drive it directly.

#include "foundation/ParamFiles.h"
#include "foundation/StructureTables.h"
#include "foundation/ToolsDates.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

// The categories of the history manager, by their bit in a THistorySet.
enum THistoryCategory : uint8_t {
  hcReadingHistory = 0,
  hcSearchWords = 1,
  hcBookmarks = 2,
  hcStoredSearches = 3,
  hcRelatedWords = 4,
  hcCustomTopics = 5,
  hcArticleNotes = 6,
};
inline constexpr int HistoryCategoryCount = 7;
using THistorySet = uint8_t;

// The entry chosen for opening in the manager or an editor.
struct THistoryTarget {
  int32_t Index = -1;    // in ReadingHistory or Bookmarks; -1 none
  uint8_t Category = 0;  // hcReadingHistory or hcBookmarks, while Index is not negative
};

int CountReadingHistory();
int CountSearchWordGroups();  // the words of rows 0 to 37 of ItemWords
int CountBookmarks();
int CountStoredSearches();
int CountRelatedWords();
int CountCustomTopics();
int CountArticleNotes();  // every note of every group, kind and item

// ---- Rows of the list editors (GBK, script 0) ----------------------------------------------------

// A packed date (TStamp TDateType) or time (TTimeType) in a text style; empty when it is not valid.
template <typename TStamp>
std::string StampText(int32_t packed, int style) {
  TStamp stamp;
  try {
    stamp.SetPacked(packed);
  } catch (const std::exception&) {
    return {};
  }
  return stamp.FormatText(style);
}
// A date as the editors show it (style 0); empty for none.
std::string UsageDateText(TPackedDate date);
// The installed group's name, empty when none has the id (and, with blankUnnamed, when it has no
// name of its own).
std::string GroupNameText(int32_t groupId, bool blankUnnamed);
// " 正常" when the group is installed and in use, else " 不可用".
std::string GroupStateText(bool usable);
bool GroupUsable(int32_t groupId);

// Number, name, kind, first used, visits, last used, group name, state.
std::vector<std::string> BookmarkRowCells(const TBookMark& mark, int row);
// Number, title, kind, group names, visits, state. An entry of an index node (group id 0) names
// the installed groups among nodeItems' groups, each once, joined by "；".
std::vector<std::string> HistoryRowCells(const TBookMark& entry, int row, const TItemIndexList* nodeItems);
// Number, name, first used, visits, last used, then the item totals of each kind switched on.
std::vector<std::string> CustomTopicRowCells(int index, int row);
// The kinds the edition switches on, in kind order.
std::vector<TArticleState> KindsSwitchedOn();

// Removes entry index (ignored outside the list). The list's current entry stays on the entry it
// was on, moves to the one before when that entry goes, and is -1 when the list becomes empty.
void DeleteListEntry(TBookmarkList& list, int index);

// ---- Stored searches -----------------------------------------------------------------------------

// The stored searches in sibling order.
std::vector<TIndexTreeNode*> StoredSearches();
// The text of cell `column` (1 to 6) of the search's description: condition, kind, results,
// matches, time taken, content searched; its paragraphs without their markup, one line each.
std::string StoredSearchDescription(const TIndexTreeNode& node, int column);
// Exchanges a search with the one after it in the sibling chain; the root's first child follows.
void SwapWithNextSearch(TIndexTreeNode* node);

// ---- Custom topics ---------------------------------------------------------------------------------

void DeleteCustomTopic(int index);

// ---- The library's files -----------------------------------------------------------------------

// Files larger than this are not personal-library files and are refused before they are read.
inline constexpr int64_t LibraryFileSizeLimit = int64_t{64} << 20;

// Reads a personal-library file through load, which replaces or extends the data set. A file that
// cannot be read, is larger than the limit, is not a file of this system or is damaged is refused
// with a message naming it; the caller then puts back what it kept. True when load succeeded.
bool ImportLibraryFile(const std::string& fileName, const std::function<bool(const std::string&)>& load);

// Saves through save (the atomic writer); when it fails, failureText (GBK) is shown as an error
// and the previous file is as it was. True when saved.
bool SaveLibraryFile(const std::string& fileName, const std::function<bool(const std::string&)>& save,
                     const std::string& failureText);
// "<what>不能被写入到文件“path”，可能是磁盘满了或者您没有写入的权限。"
std::string WriteFailureText(const char* whatUtf8, const std::string& fileName);

// ---- Notes ---------------------------------------------------------------------------------------

// The note's character count: the byte length of its lines without line breaks, halved.
int32_t NoteCharCount(const std::string& text);
// The item's notes; none when it has no entry.
TArticleNoteInfo* FindNotedItem(int32_t groupId, TArticleState kind, int32_t itemNo);
// The notes of an item as the append dialog lists them: for each, a line of its date (style 0),
// time (style 3) and ":", then its text; notes separated by an empty line.
std::string ExistingNotesText(int32_t groupId, TArticleState kind, int32_t itemNo);
// Appends a note dated date and time, making the group and item entries it needs.
void AppendNote(int32_t groupId, TArticleState kind, int32_t itemNo, const std::string& text, TPackedDate date,
                TPackedTime time);

// What went when a note was removed: the note, its item too, its group too, or every note.
enum TNoteRemoval : uint8_t { nrNote, nrItem, nrGroup, nrAll };
// Removes note `note` (-1: every note) of entry `item` of kind `kind` in group entry `group` of
// ArticleNotes; an item left without notes goes, and a group left without items goes.
TNoteRemoval RemoveNotes(int group, TArticleState kind, int item, int note);
// Removes the notes of every group that is no longer installed; returns how many notes went.
int DropNotesOfUninstalledGroups();

// ---- Word pairs --------------------------------------------------------------------------------

enum TWordPairFault : uint8_t { wpValid, wpNoSimplified, wpNoTraditional, wpUnequalLength, wpTooLong };
// A grid row of the word-pair editor: both words given, equally long in GBK bytes and no longer
// than a pair can hold (255 bytes).
TWordPairFault CheckWordPair(const std::string& simplified, const std::string& traditional);
// The message of a fault (GBK, script 0, without the closing "。").
std::string WordPairFaultText(TWordPairFault fault);
