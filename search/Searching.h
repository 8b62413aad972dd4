#pragma once
// The search engine. A TSearchList runs over the installed data groups on a worker, group by
// group: each group is read through the search's own reader of it (never through one that the
// windows paint with), its conditions are evaluated in order into result sets of one entry per
// item of the searched kind and combined by their operators, and the items left selected, with
// their match counts, become the group's entry of a new result node. A search within an earlier
// result starts from that result's items instead of from all of them.
//
// The search's readers are kept from one search to the next, one per group, so that a group's
// dictionaries stay mapped and its tables loaded: opening a reader and mapping its dictionaries
// afresh costs more than most searches. Only one search at a time uses them, and a reader is
// opened afresh when its group's folder or list file has changed since.
//
// The progress window that runs a search (StartSearch) lives in search/forms.
//
// Evaluating a condition, by its item's type; every set has the kind's record count of entries
// and every term adds to an item's count as it hits it:
//   tree (1, 2)      the first node in pre-order whose caption begins with Low, the nodes after it
//                    up to the first one that begins with High, and that one's whole subtree:
//                    + 1 per node listing the item (an item listed by two nodes counts 2)
//   date (3)         every node whose path reads as a date key from Low to High: + 1 per node
//   number (4)       every value of the catalogue's list from Low to High: + 1 per value
//   value list (5)   per value: with the whole-word flag 1 when it equals the term byte for byte,
//                    else the number of matches of the term in it; + that score
//   measure (6)      the item's number from Low to High: 1
//   free text (7)    the full-text lookup of the group's dictionaries, which counts the places
// An item, list or array that the catalogue or the group lacks gives an empty set: AND with it
// clears the running set, OR and XOR leave it.

#include "dataaccess/DataServer.h"
#include "foundation/StructureTrees.h"
#include "foundation/TorvaThread.h"
#include "search/QueryParser.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <vector>

// A summary item that a full-text condition also searches, with the condition's terms read as
// that item's type.
struct TFullTextRow {
  int Row = 0;
  TSearchTerms Terms;
};

// Everything a search reads besides its own list, taken on the user-interface thread when it
// starts, so that the worker reads no setting and no list of the program while it runs. The
// catalogue's trees and value lists are walked where they are: nothing changes them while the
// progress window is up.
struct TSearchSnapshot {
  struct TGroup {
    TDataFileHeader Header;  // its GroupId is the group's identity
    std::string Folder;
    bool InUse = false;
    uint64_t Generation = 0;  // the entry's generation: a new one means the group was rewritten
  };
  std::vector<TGroup> Groups;  // the installed groups, in list order
  std::array<const TIndexTreeNode*, IndexedItemCount> Trees{};        // by row - 1
  std::array<const TItemIndexStrings*, IndexedItemCount> ValueLists{};  // by row - 1
  bool MonthLevel = false;  // the catalogue dates by months
  bool DayLevel = false;    // ... and by days
  // Per condition of the search: for a full-text condition the rows of the search's
  // FullTextItems that the kind carries and that the catalogue holds data of for the searched
  // groups, each with the terms parsed as the row's type (trees without first-word-only); rows
  // whose terms come out empty are left out. Empty for every other condition.
  std::vector<std::vector<TFullTextRow>> FullTextRows;
};

// The snapshot for a search, from the program's state as it stands.
TSearchSnapshot TakeSearchSnapshot(const TSearchList& search);

// What the evaluators of one data group work with.
struct TGroupSearch {
  TDataServer& Reader;  // holding the group
  int32_t GroupId = 0;
  TArticleState Kind = asArticle;
  int32_t RecordCount = 0;  // of the kind
  bool IgnoreCase = false;  // the search list's switches
  bool IgnoreWidth = false;
  const TSearchSnapshot& Snapshot;
  // What a record the condition being evaluated leaves unselected counts is never looked at.
  bool OnlySelectedCounts = false;
};

// The condition evaluators: results receive the kind's record count of entries (none when the
// item has no data in the catalogue or the group). Running out of memory gives an empty set too.
void SearchIndexTree(const TGroupSearch& group, int item, const TTreeSearchList& terms,
                     TSearchResults& results);
void SearchDates(const TGroupSearch& group, int item, const TDateSearchList& terms,
                 TSearchResults& results);
void SearchNumbers(const TGroupSearch& group, int item, const TNumSearchList& terms,
                   TSearchResults& results);
void SearchValueList(const TGroupSearch& group, int item, const TListSearchList& terms,
                     TSearchResults& results);
void SearchIntegerField(const TGroupSearch& group, int item, const TNumSearchList& terms,
                        TSearchResults& results);
void SearchFullText(const TGroupSearch& group, int item, const TStrSearchList& terms,
                    TSearchResults& results);

// A condition's set: the evaluator of its item's type, then the set of every row in rows (the
// full-text condition's TFullTextRow list) ORed in. A condition without terms gives an empty set.
void EvaluateCondition(const TGroupSearch& group, const TSearchCondition& condition,
                       const std::vector<TFullTextRow>& rows, TSearchResults& results);

// Progress of a run: (maximum, position).
using TSearchProgress = std::function<void(int32_t maximum, int32_t position)>;

// Runs search on the calling thread, through the search's readers, while status stays normal
// (status is read between groups and between conditions; an exception sets it to error). Groups
// not in use, not named by a non-empty Groups, or of a format without a reader are skipped; a
// group interrupted part of the way contributes nothing. Within scope (an earlier result node, or none)
// a group starts from the scope's items, with their counts when the scope searched the same kind,
// else with 1 each. progress is told after every condition of every group (after every group when
// the search has none).
//
// The result node holds one entry per group with hits: the group's id, the hit item numbers of the
// kind ascending with their match counts. It gets the search list (search becomes none), its
// ElapsedMs, and in front the conditions of the scope's search. When no group has hits there is no
// node and search stays with the caller. After a stop the node holds the groups searched before.
TIndexTreeNode* RunSearch(std::unique_ptr<TSearchList>& search, TIndexTreeNode* scope,
                          const TSearchSnapshot& snapshot, std::atomic<uint8_t>& status,
                          const TSearchProgress& progress);

// Adds condition to list (created when none): to the first condition on the same item, as copies
// of its terms in front of that condition's own or behind them, that condition's operator kept;
// without one, as a new condition with the source's operator and item. With freeSource the
// source's terms are released.
void MergeSearchCondition(TSearchCondition& condition, bool inFront, bool freeSource,
                          std::unique_ptr<TSearchList>& list);

// The sum of the match counts of a result node (0 for none or a node without items).
int32_t SearchMatchTotal(const TIndexTreeNode* resultNode);

// The worker of one search. Created suspended on the user-interface thread with the search, the
// scope and the snapshot; frees itself after its OnTerminate hook ran. What the hook does not take
// of the search and the result node goes with the worker.
//
// StartOnSearchWorker runs it on the search engine's own thread, which is started with the first
// search and takes one search at a time: starting and ending a thread of its own costs several
// times what most searches take. Cancel, the progress hook and OnTerminate work as after start().
class TSearchThread : public TTORVAThread {
  Q_OBJECT

 public:
  using TProgressEvent = std::function<void(TSearchThread* sender, int32_t maximum, int32_t position)>;

  TSearchThread(std::unique_ptr<TSearchList> search, TIndexTreeNode* scope, TSearchSnapshot snapshot);
  ~TSearchThread() override;

  // The search: the worker's until a result node holds it, then the node's.
  TSearchList* Search() const;
  // The new result node; none while running and when nothing was found.
  TIndexTreeNode* ResultNode() const { return resultNode_; }
  // Hand the node, or the search that no node took, to the caller.
  TIndexTreeNode* TakeResultNode();
  std::unique_ptr<TSearchList> TakeSearch() { return std::move(search_); }

  // Hands the search to the search engine's thread (once; later calls do nothing).
  void StartOnSearchWorker();

  // The earlier result searched within, or none; it must outlive the worker's run.
  TIndexTreeNode* const Scope;
  // Called on the user-interface thread, waiting for it, after each step (ReportSearchProgress).
  TProgressEvent OnProgress;
  int32_t ProgressMax = 0;
  int32_t ProgressPosition = 0;

 protected:
  void Execute() override;

 private:
  // On the user-interface thread once the search engine's thread has run the search.
  void EndOnSearchWorker();

  std::unique_ptr<TSearchList> search_;
  TIndexTreeNode* resultNode_ = nullptr;
  const TSearchSnapshot snapshot_;
  std::future<void> ended_;  // valid once handed to the search engine's thread
};

// Calls the worker's OnProgress with its maximum and position on the user-interface thread.
void ReportSearchProgress(TSearchThread* thread);

// SearchMatchTotal of the worker's result node.
int32_t SearchMatchTotal(const TSearchThread* thread);
