#pragma once
// Keyword statistics: how the items of one kind that carry given keywords spread over the
// archive, by year, month, day, page or one custom period, counted in items, matches, characters
// or page area. Counts are exact fractions, because the area unit adds shares of a page.
//
// The counting knows no window. The statistics window takes a snapshot of what it reads on the
// user-interface thread (TakeStatisticsSnapshot), and a TKeywordStatistics built from it holds the
// segment tables and a reader of its own per data group, so that building and counting can run on
// a worker. The catalogue's trees and value lists are walked where they are: nothing changes them
// while the statistics window is open.
//
// The items of all active groups are numbered in one sequence: the groups in the order of the
// installed list, within a group by item number. Each group's share of the sequence is fixed once,
// when the segments are built, from its reader's record count, and every count uses that.

#include "dataaccess/DataServer.h"
#include "foundation/ParamFiles.h"
#include "foundation/StructureTrees.h"
#include "search/QueryParser.h"
#include "search/Searching.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// ---- Exact fractions ----------------------------------------------------------------------------

// Always reduced, with a denominator of 1 or more. 64 bits on both sides: sums of shares of a
// page whose areas have many distinct prime factors outgrow 32 bits quickly.
struct TFraction {
  int64_t Numerator = 0;
  int64_t Denominator = 1;
  bool operator==(const TFraction&) const = default;
};

// a := a + b, reduced. The sum is worked out in 128 bits; when its reduced form does not fit in 64
// bits, a stays as it was and the result is false.
bool AddFraction(TFraction& a, const TFraction& b);

// "7" for seven, "3/4" for three quarters.
std::string FractionText(const TFraction& fraction);

// One fraction per segment of a segmentation. Inexact is set when a count met the 64-bit limit:
// some additions were then left out and the count is a lower bound. Uncountable is set when the
// keyword cannot be counted at all: it is empty, or its group's summary item is neither a tree, a
// value list nor full text; its segments then stay 0.
struct TStatisticsResult {
  std::vector<TFraction> Segments;
  bool Inexact = false;
  bool Uncountable = false;
};

// Resized to segments elements, each 0/1, exact again.
void ResetStatisticsResult(TStatisticsResult& result, int32_t segments);

// ---- Keyword groups -----------------------------------------------------------------------------

struct TWordInfo {
  std::string Word;  // GBK
  TStatisticsResult Result;
  int32_t Colour = 0;     // of the keyword's chart series, 0x00BBGGRR (only the low 24 bits are drawn)
  uint8_t WholeWord = 0;  // 1: the keyword is one whole value of a list item
};

// The keywords of one summary item.
struct TItemKeyWords {
  int32_t WordCount = 0;
  uint8_t Item = 0;  // its summary-item row
  std::vector<TWordInfo> Words;
};

// At most one group per summary item, in the order the groups were made.
struct TItemKeyWordList {
  int32_t GroupCount = 0;
  int32_t WordCount = 0;
  std::vector<TItemKeyWords> Groups;
};

// ---- Matching and captions ----------------------------------------------------------------------

// With wholeWord, 1 when text equals keyword byte for byte, else 0. Otherwise the number of
// non-overlapping occurrences of keyword in text, found character by character (a double-byte
// character is never split). An empty keyword matches nothing.
int32_t CountMatches(const std::string& keyword, const std::string& text, bool wholeWord);

// The sort key of a segment caption made of n numbers: each number read in turn (ASCII or
// full-width digits), key = key * 100 + number. A number preceded by a letter A..Y, or by a prefix
// mark of the catalogue (marks, per letter A..Y), carries the letter in bits 24-29, and then also
// the centre-fold flag (bit 30) when the caption holds "中缝": the packed form of page numbers.
// A year caption 2005年 gives 2005, a month 200503, a day 20050301.
int32_t CaptionSortKey(const std::string& text, int n, const TPrefixMarkList& marks);

struct TCaptionInfo {
  int32_t SortKey = 0;
  std::string Caption;
};

enum TSegmentation : uint8_t { ssYear = 0, ssMonth = 1, ssDay = 2, ssPage = 3, ssPeriod = 4 };
inline constexpr int SegmentationCount = 5;

enum TStatisticsUnit : uint8_t { suItems = 0, suMatches = 1, suCharacters = 2, suPageArea = 3 };

// One segmentation: its captions ascending by key, no two keys equal, and where each item of the
// sequence falls. Segments holds one segment index per item (-1: the item is in no segment); the
// page segmentation uses Pages instead, the list of segments an item is listed under (ascending,
// each once). The period segmentation has one segment and no entries: membership is tested on the
// item's date.
struct TSegmentInformation {
  std::vector<TCaptionInfo> Captions;
  std::vector<int32_t> Segments;
  std::vector<TIntegerList> Pages;

  int32_t SegmentCount() const { return static_cast<int32_t>(Captions.size()); }
};

// The index of key among the captions; when absent, the place where it would go, or -1 when
// wantInsertPoint is false.
int32_t FindSegmentCaption(const TSegmentInformation& segments, int32_t key, bool wantInsertPoint);

// Adds the caption under key unless the key is there already (the first caption of a key stays),
// with every blank removed. True when added.
bool AddSegmentCaption(TSegmentInformation& segments, int32_t key, const std::string& text);

// ---- Counting -----------------------------------------------------------------------------------

// The custom period, as the settings hold it. A zero month or day reads as the first of its
// range at the start and the last at the end.
struct TStatisticsPeriod {
  uint16_t StartYear = 0;
  uint8_t StartMonth = 0;
  uint8_t StartDay = 0;
  uint16_t EndYear = 0;
  uint8_t EndMonth = 0;
  uint8_t EndDay = 0;
};

// Everything the statistics read besides the keywords, taken on the user-interface thread.
struct TStatisticsSnapshot {
  TArticleState Kind = asArticle;
  std::vector<TSearchSnapshot::TGroup> Groups;  // the installed groups, in list order
  std::array<const TIndexTreeNode*, IndexedItemCount> Trees{};        // by row - 1
  std::array<const TItemIndexStrings*, IndexedItemCount> ValueLists{};  // by row - 1
  TPrefixMarkList PrefixMarks;
  bool MonthLevel = false;
  bool DayLevel = false;
  std::array<char, 8> LogicMarks{};
  std::shared_ptr<const TRelatedWordList> RelatedWords;  // a copy of the related-word groups
};

TStatisticsSnapshot TakeStatisticsSnapshot(TArticleState kind);

// What one count asks for: the settings StatSegment, StatDataUnit, the window's related-word
// switch and the custom period.
struct TStatisticsRequest {
  uint8_t Segmentation = ssYear;
  uint8_t Unit = suItems;
  bool UseRelatedWords = false;
  TStatisticsPeriod Period;
};

// The request from SystemParam, with the related-word switch given.
TStatisticsRequest StatisticsRequestFromSettings(bool useRelatedWords);

// How a count reports: told (maximum, position) after each group of a build and each keyword of a
// count; the status is read between steps, and anything but normal (0) stops the work.
struct TStatisticsControl {
  const std::atomic<uint8_t>* Status = nullptr;
  TSearchProgress Progress;
};

class TKeywordStatistics {
 public:
  explicit TKeywordStatistics(TStatisticsSnapshot snapshot);
  ~TKeywordStatistics();

  // Rebuilds the year, month, day and page tables and every item's place in them, and sets each
  // active group's share of the item sequence. False when stopped; the tables are then those
  // of the build before.
  bool BuildSegments(const TStatisticsControl& control = {});

  // Counts every keyword of every group for the request's segmentation and unit into its Result.
  // Groups of items that are neither trees, value lists nor full text count nothing (all 0).
  // False when stopped, with every keyword's result as it was before the count.
  bool Recount(TItemKeyWordList& keywords, const TStatisticsRequest& request,
               const TStatisticsControl& control = {});

  const TSegmentInformation& Segments(int segmentation) const { return tables_[segmentation]; }
  // The caption of the period segment: "start到end", dates in the short Chinese style.
  static std::string PeriodCaption(const TStatisticsPeriod& period, bool monthLevel, bool dayLevel);
  // The number of items in the sequence.
  int32_t ItemCount() const { return itemCount_; }
  // Where a group's items start in the sequence; -1 for a group that is not active.
  int32_t GroupItemOffset(int32_t groupId) const;

 private:
  struct TGroupShare {
    int32_t Offset = 0;
    int32_t Count = 0;
  };
  class TCounter;

  TDataServer* Reader(const TSearchSnapshot::TGroup& group);

  TStatisticsSnapshot snapshot_;
  std::array<TSegmentInformation, SegmentationCount> tables_;
  std::vector<int32_t> itemDates_;  // per item: year * 10000 + month * 100 + day, 0 when undated
  std::map<int32_t, TGroupShare> shares_;  // by group id, the active groups only
  int32_t itemCount_ = 0;
  std::map<int32_t, std::unique_ptr<TDataServer>> readers_;
};
