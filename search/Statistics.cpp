/*
 * Counts keywords in the items of one kind and splits the counts over years, months, days, pages
 * or a single period. BuildSegments has to succeed first: it lines up the items of the groups in
 * use in one running sequence and records the segments and the date of an item under its place
 * there. Recount then sets up a TCounter, which finds a keyword's items through the catalogue's
 * trees and value lists or the full-text lookup and adds exact fractions to their segments. Both
 * open readers on demand through Reader and share them, and both work in local storage, so a
 * stopped run leaves the segment tables and the keywords' results of the run before.
 */
#include "search/Statistics.h"

#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "foundation/SummaryItems.h"

#include <algorithm>
#include <limits>
#include <new>
#include <numeric>
#include <utility>

namespace {

// Summary-item rows the statistics read.

using Wide = __int128;

// Euclid's method on absolute values. The result is 0 only when both arguments are 0, which
// AddFraction rules out before it divides by it.
Wide WideGcd(Wide a, Wide b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) a = std::exchange(b, a % b);
  return a;
}

bool FitsInt64(Wide value) {
  return value >= std::numeric_limits<int64_t>::min() && value <= std::numeric_limits<int64_t>::max();
}

bool IsSegmentLetter(char c) { return (c >= 'A' && c <= 'Y') || (c >= 'a' && c <= 'y'); }

// The letter (1 = A .. 25 = Y) that the text left in front of a number names: itself when it is a
// single letter, else the first letter whose prefix mark it equals; 0 for none.
int PrefixLetterOf(const std::string& rest, const TPrefixMarkList& marks) {
  // Clearing bit 0x20 folds lower case to upper, so both c and C give 3.
  if (rest.size() == 1 && IsSegmentLetter(rest[0])) return (rest[0] & ~0x20) - 'A' + 1;
  for (size_t letter = 0; letter < marks.size(); ++letter)
    if (marks[letter] == rest) return static_cast<int>(letter) + 1;
  return 0;
}

// GroupIds and Items run in parallel; an id without an entry gives null instead of a read past the
// end.
const TItemIndex* EntryAt(const TItemIndexList& list, size_t i) {
  return i < list.Items.size() ? &list.Items[i] : nullptr;
}

// The node itself or its ancestor at a level.
const TIndexTreeNode* AncestorAt(const TIndexTreeNode* node, int level) {
  while (node && node->Level > level) node = node->Parent;
  return node && node->Level == level ? node : nullptr;
}

// year * 10000 + month * 100 + day of a packed date, down to the depth (0 years, 1 months, 2 days).
int32_t DateOrdinal(int year, int month, int day, int depth) {
  // Parts below the depth stay 0 so that they cannot affect a comparison: 1998, 7, 15 gives
  // 19980700 at depth 1 and 19980715 at depth 2.
  return year * 10000 + (depth >= 1 ? month * 100 : 0) + (depth >= 2 ? day : 0);
}

std::string Padded(int value, int width) { return PadText(std::to_string(value), width, 0, '0'); }

}  // namespace

// ---- Exact fractions ----------------------------------------------------------------------------

bool AddFraction(TFraction& a, const TFraction& b) {
  // A false return, here or below, leaves a as it was.
  if (a.Denominator <= 0 || b.Denominator <= 0) return false;
  const Wide g = WideGcd(a.Denominator, b.Denominator);
  // The least common multiple: for 1/6 + 1/4 the divisor is 2, the common denominator 12 and the
  // numerator 2 + 3, giving 5/12. Products of two 64-bit values and their sum fit in 128 bits, so
  // only the reduced result needs a range check.
  const Wide common = Wide(a.Denominator) / g * b.Denominator;
  Wide numerator = Wide(a.Numerator) * (common / a.Denominator) + Wide(b.Numerator) * (common / b.Denominator);
  Wide denominator = common;
  if (numerator == 0) {
    a = TFraction{};
    return true;
  }
  // Reducing after every addition keeps the terms small, so long sums stay within 64 bits for
  // longer: 1/6 + 1/3 comes out as 3/6 and is stored as 1/2.
  const Wide reduce = WideGcd(numerator, denominator);
  numerator /= reduce;
  denominator /= reduce;
  if (!FitsInt64(numerator) || !FitsInt64(denominator)) return false;
  a = TFraction{static_cast<int64_t>(numerator), static_cast<int64_t>(denominator)};
  return true;
}

// A whole number is written without its denominator: 3/1 gives 3, 5/12 gives 5/12.
std::string FractionText(const TFraction& fraction) {
  std::string text = std::to_string(fraction.Numerator);
  if (fraction.Denominator > 1) text += "/" + std::to_string(fraction.Denominator);
  return text;
}

// Segments is sized here because AddTo drops a segment number beyond it; a negative count gives no
// segments.
void ResetStatisticsResult(TStatisticsResult& result, int32_t segments) {
  result.Segments.assign(static_cast<size_t>(std::max(segments, 0)), TFraction{});
  result.Inexact = false;
  result.Uncountable = false;
}

// ---- Matching and captions ----------------------------------------------------------------------

int32_t CountMatches(const std::string& keyword, const std::string& text, bool wholeWord) {
  // An empty keyword would make the step of the loop below 0.
  if (keyword.empty()) return 0;
  if (wholeWord) return text == keyword ? 1 : 0;
  int32_t count = 0;
  const int step = static_cast<int>(keyword.size());
  // Positions are 1-based and the search resumes behind the match, so matches do not overlap: aa
  // is found twice in aaaa and once in aaa.
  for (int at = PosGBK(keyword, text, 1); at > 0; at = PosGBK(keyword, text, at + step)) ++count;
  return count;
}

// Packs the first n numbers of the text into one key, moving the earlier ones up by a factor of
// 100: 1998, 7 and 15 give 19980715. The arithmetic is unsigned, so a large key wraps instead of
// overflowing a signed value.
int32_t CaptionSortKey(const std::string& text, int n, const TPrefixMarkList& marks) {
  static const std::string centreFold = platform::Gbk("中缝");
  uint32_t key = 0;
  int position = 1;
  for (int i = 0; i < n; ++i) {
    std::string skipped;
    int end = position;
    // The number keeps the low 24 bits, which leaves the bits from 24 up for the letter (at most
    // 25) and bit 30 for the centre fold. A 5 behind the letter A becomes 16777216 + 5.
    uint32_t number = static_cast<uint32_t>(ParseNumberAt(text, position, &end, &skipped)) & 0xFFFFFFu;
    position = end;
    // Looks for the first letter in the skipped text. A GBK lead byte is passed together with its
    // trail byte, because a trail byte can have the value of an ASCII letter.
    size_t front = 0;
    while (front < skipped.size() && !IsSegmentLetter(skipped[front]))
      front += static_cast<uint8_t>(skipped[front]) >= 0x81 ? 2 : 1;
    if (front < skipped.size()) {
      const int letter = PrefixLetterOf(skipped.substr(front), marks);
      if (letter > 0) number |= static_cast<uint32_t>(letter) << 24;
      if (PosGBK(centreFold, text) > 0) number |= 1u << 30;
    }
    key = key * 100u + number;
  }
  return static_cast<int32_t>(key);
}

// Binary search, so Captions must be ascending by SortKey. The insertion point equals the number
// of captions when the key is above them all.
int32_t FindSegmentCaption(const TSegmentInformation& segments, int32_t key, bool wantInsertPoint) {
  const auto& captions = segments.Captions;
  const auto at = std::lower_bound(captions.begin(), captions.end(), key,
                                   [](const TCaptionInfo& caption, int32_t k) { return caption.SortKey < k; });
  if (at != captions.end() && at->SortKey == key) return static_cast<int32_t>(at - captions.begin());
  return wantInsertPoint ? static_cast<int32_t>(at - captions.begin()) : -1;
}

// Keeps the captions sorted and their keys unique; the first text added for a key stays. An
// insertion moves the captions behind it, so segment numbers may be stored only once the table has
// all its captions.
bool AddSegmentCaption(TSegmentInformation& segments, int32_t key, const std::string& text) {
  const int32_t at = FindSegmentCaption(segments, key, true);
  // The insertion point may be one past the end, so it is checked before the caption there is
  // read.
  if (at < segments.SegmentCount() && segments.Captions[static_cast<size_t>(at)].SortKey == key) return false;
  std::string caption = text;
  std::erase(caption, ' ');
  segments.Captions.insert(segments.Captions.begin() + at, TCaptionInfo{key, std::move(caption)});
  return true;
}

// ---- Snapshot and request -----------------------------------------------------------------------

TStatisticsSnapshot TakeStatisticsSnapshot(TArticleState kind) {
  // The group entries are copied, but the trees and value lists remain the catalogue's own and
  // must stay unchanged while the snapshot is used.
  TStatisticsSnapshot snapshot;
  snapshot.Kind = kind;
  for (const TDataGroupInfo& group : InstalledGroups.Items)
    snapshot.Groups.push_back({group.Header, group.Folder, group.InUse != 0, group.Generation.Value()});
  for (int row = 1; row <= IndexedItemCount; ++row) {
    snapshot.Trees[row - 1] = CatalogueTreeOf(row);
    snapshot.ValueLists[row - 1] = CatalogueValueListOf(row);
  }
  snapshot.PrefixMarks = CataloguePrefixMarks;
  snapshot.MonthLevel = EditionFeatures.Contains(MonthLevelFeature);
  snapshot.DayLevel = EditionFeatures.Contains(DayLevelFeature);
  snapshot.LogicMarks = SystemParam.LogicSymbols;
  // Copied once and then shared, so copies of the snapshot do not copy the words.
  snapshot.RelatedWords = std::make_shared<const TRelatedWordList>(RelatedWords);
  return snapshot;
}

TStatisticsRequest StatisticsRequestFromSettings(bool useRelatedWords) {
  TStatisticsRequest request;
  request.Segmentation = SystemParam.StatSegment;
  request.Unit = SystemParam.StatDataUnit;
  request.UseRelatedWords = useRelatedWords;
  request.Period = {SystemParam.StatStartYear, SystemParam.StatStartMonth, SystemParam.StatStartDay,
                    SystemParam.StatLastYear,  SystemParam.StatLastMonth,  SystemParam.StatLastDay};
  return request;
}

// ---- Segments -----------------------------------------------------------------------------------

TKeywordStatistics::TKeywordStatistics(TStatisticsSnapshot snapshot) : snapshot_(std::move(snapshot)) {}

TKeywordStatistics::~TKeywordStatistics() = default;

// Opens a group's reader at its first use and keeps it under the group's id. Null means the
// group's format has no reader; callers treat such a group as having no items.
TDataServer* TKeywordStatistics::Reader(const TSearchSnapshot::TGroup& group) {
  auto& reader = readers_[group.Header.GroupId];
  if (!reader) {
    const TDataServerClass readerClass = ReaderClassOf(group.Header);
    if (!readerClass) return nullptr;
    reader = readerClass();
    reader->Open(group.Folder);
  }
  return reader.get();
}

// The offset turns an item number of the group into its place in the sequence. A group that was
// not in use when the segments were built gives -1.
int32_t TKeywordStatistics::GroupItemOffset(int32_t groupId) const {
  const auto share = shares_.find(groupId);
  return share == shares_.end() ? -1 : share->second.Offset;
}

std::string TKeywordStatistics::PeriodCaption(const TStatisticsPeriod& period, bool monthLevel, bool dayLevel) {
  // Written here rather than through the date type, which refuses the zero month or day that a
  // catalogue without those levels leaves in the settings.
  auto date = [&](int year, int month, int day) {
    std::string text = Padded(year, 4) + platform::Gbk("年");
    if (monthLevel) text += Padded(month, 2) + platform::Gbk("月");
    // A day is written only behind a month, so the day level alone adds nothing.
    if (monthLevel && dayLevel) text += Padded(day, 2) + platform::Gbk("日");
    return text;
  };
  // With months but no days a caption reads like 1998年10月到1999年12月.
  return date(period.StartYear, period.StartMonth, period.StartDay) + platform::Gbk("到") +
         date(period.EndYear, period.EndMonth, period.EndDay);
}

// False means stopped or out of memory, with the earlier tables, dates and shares still in place.
// The status is read between groups and once before the catalogue is walked, not during that walk.
bool TKeywordStatistics::BuildSegments(const TStatisticsControl& control) {
  auto stopped = [&] { return control.Status && control.Status->load() != TTORVAThread::tsNormal; };
  std::map<int32_t, TGroupShare> shares;
  int32_t total = 0;
  const auto groups = static_cast<int32_t>(snapshot_.Groups.size());
  for (int32_t g = 0; g < groups; ++g) {
    if (stopped()) return false;
    const auto& group = snapshot_.Groups[static_cast<size_t>(g)];
    if (!group.InUse) continue;
    TDataServer* reader = Reader(group);
    const int32_t count = reader ? std::max(reader->GetRecordCount(snapshot_.Kind), 0) : 0;
    // Record counts of 100, 0 and 50 give the offsets 0, 100 and 100, so item 7 of the third group
    // has place 107 of 150. A group without a reader gets an empty share, and items listed for it
    // are dropped.
    shares[group.Header.GroupId] = TGroupShare{total, count};
    total += count;
    // The extra step in the maximum is the walk over the catalogue, reported at the end.
    if (control.Progress) control.Progress(groups + 1, g + 1);
  }
  if (stopped()) return false;

  std::array<TSegmentInformation, SegmentationCount> tables;
  std::vector<int32_t> dates;
  try {
    // -1 stands for no segment at that level, and a date of 0 for no date.
    for (int s = ssYear; s <= ssDay; ++s) tables[s].Segments.assign(static_cast<size_t>(total), -1);
    tables[ssPage].Pages.assign(static_cast<size_t>(total), TIntegerList());
    dates.assign(static_cast<size_t>(total), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const TPrefixMarkList& marks = snapshot_.PrefixMarks;
  // Every item listed by a node or value of the catalogue, as its place in the sequence.
  auto forEachItem = [&](const TItemIndexList* list, auto&& visit) {
    if (!list) return;
    // The catalogue may list items of groups that have no share here; those are passed over. An
    // item number is checked against its group's count before the offset is added, since a number
    // too large would otherwise land on an item of the next group.
    for (size_t e = 0; e < list->GroupIds.size(); ++e) {
      const auto share = shares.find(list->GroupIds[e]);
      const TItemIndex* entry = EntryAt(*list, e);
      if (share == shares.end() || !entry) continue;
      for (const int32_t n : entry->Kinds[snapshot_.Kind])
        if (n >= 0 && n < share->second.Count) visit(share->second.Offset + n);
    }
  };

  const TIndexTreeNode* dateTree = snapshot_.Trees[gyRiQi - 1];
  // A first walk adds the captions and a second one assigns segments, because a caption added
  // later would shift numbers already stored. Tree levels 1 to 3 go to tables 0 to 2.
  for (const TIndexTreeNode* node = dateTree; node; node = NextTreeNode(node))
    if (node->Level >= 1 && node->Level <= 3) {
      const std::string path = TreeNodePath(node, false, true);
      AddSegmentCaption(tables[node->Level - 1], CaptionSortKey(path, node->Level, marks), path);
    }
  const int levels = snapshot_.MonthLevel ? (snapshot_.DayLevel ? 3 : 2) : 1;
  for (const TIndexTreeNode* node = dateTree; node; node = NextTreeNode(node)) {
    if (!node->Items) continue;
    // A level that the node or the catalogue does not reach stays -1: items listed at a month node
    // get a year and a month but no day, and so count in no day segment.
    std::array<int32_t, 3> segment{-1, -1, -1};
    for (int level = 1; level <= levels; ++level)
      if (const TIndexTreeNode* ancestor = AncestorAt(node, level))
        segment[level - 1] = FindSegmentCaption(
            tables[level - 1], CaptionSortKey(TreeNodePath(ancestor, false, true), level, marks), false);
    const std::string path = TreeNodePath(node, false, true);
    int at = 1;
    const int year = ParseNumberAt(path, at, &at);
    const int month = ParseNumberAt(path, at, &at);
    const int day = ParseNumberAt(path, at, &at);
    // Packed to the day whatever levels the catalogue has; MarkPeriodItems takes it apart again
    // and applies the depth there.
    const int32_t date = DateOrdinal(year, month, day, 2);
    // An item listed by several date nodes keeps the segments and date of the last one in the
    // walk.
    forEachItem(node->Items, [&](int32_t item) {
      for (int s = ssYear; s <= ssDay; ++s) tables[s].Segments[static_cast<size_t>(item)] = segment[s];
      dates[static_cast<size_t>(item)] = date;
    });
  }

  // Pages are keyed by the packed number the catalogue keeps with each value, the key that items
  // are listed under, so letter and centre-fold pages are told apart whatever their captions say.
  if (const TItemIndexStrings* pages = snapshot_.ValueLists[gyBanHao - 1]) {
    // Both passes below must take a value's key from here, or the second would not find the
    // captions added by the first.
    auto keyOf = [&](const TItemIndexString& value) {
      return value.Items ? value.Items->Tag : CaptionSortKey(value.Text, 1, marks);
    };
    for (const TItemIndexString& value : *pages) AddSegmentCaption(tables[ssPage], keyOf(value), value.Text);
    for (const TItemIndexString& value : *pages) {
      const int32_t segment = FindSegmentCaption(tables[ssPage], keyOf(value), false);
      int32_t position = 0;
      forEachItem(value.Items.get(), [&](int32_t item) {
        // An item may belong to several pages, but a page enters its list once even when two
        // values share a key. The position is not used here.
        InsertSortedUnique(tables[ssPage].Pages[static_cast<size_t>(item)], segment, position);
      });
    }
  }
  if (control.Progress) control.Progress(groups + 1, groups + 1);

  // The period's table is not built here but by Recount, so it is carried over before the tables
  // are replaced.
  tables[ssPeriod] = std::move(tables_[ssPeriod]);
  tables_ = std::move(tables);
  itemDates_ = std::move(dates);
  shares_ = std::move(shares);
  itemCount_ = total;
  return true;
}

// ---- Counting -----------------------------------------------------------------------------------

// One count: the request, the per-item values its unit needs, and the items a keyword has counted.
class TKeywordStatistics::TCounter {
 public:
  // Prepares only what the unit and the segmentation need. counted_ has to be sized first, because
  // LoadItemNumbers and MarkPeriodItems take the number of items from it.
  TCounter(TKeywordStatistics& owner, const TStatisticsRequest& request)
      : owner_(owner), request_(request), kind_(owner.snapshot_.Kind) {
    counted_.assign(static_cast<size_t>(owner.itemCount_), 0);
    if (request.Unit == suCharacters || request.Unit == suPageArea) LoadItemNumbers();
    if (request.Segmentation == ssPeriod) MarkPeriodItems();
    syntax_.Marks = owner.snapshot_.LogicMarks;
    syntax_.UseRelatedWords = request.UseRelatedWords;
    // The first entry whose source word is exactly the word supplies both lists; false tells the
    // parser that there is none. The captured pointer keeps the words alive as long as the syntax.
    syntax_.RelatedWords = [words = owner.snapshot_.RelatedWords](const std::string& word, TTextStrList& related,
                                                                   TTextStrList& excluded) {
      if (!words) return false;
      for (const TRelatedWord& group : *words) {
        if (group.Source != word) continue;
        related = group.Related;
        excluded = group.Excluded;
        return true;
      }
      return false;
    };
    syntax_.MonthLevel = owner.snapshot_.MonthLevel;
    syntax_.DayLevel = owner.snapshot_.DayLevel;
    syntax_.PrefixMarks = owner.snapshot_.PrefixMarks;
  }

  // Counts one keyword of a group of the item into result, which has the segmentation's size.
  void Count(int item, const TWordInfo& word, TStatisticsResult& result, const std::atomic<uint8_t>* status) {
    // Cleared for each keyword, so an item counted for one keyword can count again for the next.
    std::fill(counted_.begin(), counted_.end(), 0);
    result_ = &result;
    const TSummaryItemType type = item >= 0 && item < SummaryItemCount ? SummaryItemTable[item].ItemType : sitNone;
    result.Uncountable = word.Word.empty();
    switch (type) {
      case sitTree:
      case sitCodedTree:
        CountTree(item, word);
        break;
      case sitValueList:
        CountList(item, word);
        break;
      case sitText:
        CountText(item, word, status);
        break;
      default:
        result.Uncountable = true;
        break;
    }
  }

 private:
  // Every node is tested for itself, and the whole-word flag plays no part. When a parent and its
  // child both match once and both list an item, the item gets 2 matches, but still counts once in
  // the other units.
  void CountTree(int item, const TWordInfo& word) {
    if (item < 1 || item > IndexedItemCount) return;
    for (const TIndexTreeNode* node = owner_.snapshot_.Trees[item - 1]; node; node = NextTreeNode(node)) {
      const int32_t matches = CountMatches(word.Word, node->Caption, false);
      if (matches > 0) AddListedItems(node->Items, matches);
    }
  }

  void CountList(int item, const TWordInfo& word) {
    if (item < 1 || item > IndexedItemCount || !owner_.snapshot_.ValueLists[item - 1]) return;
    for (const TItemIndexString& value : *owner_.snapshot_.ValueLists[item - 1]) {
      const int32_t matches = CountMatches(word.Word, value.Text, word.WholeWord != 0);
      if (matches > 0) AddListedItems(value.Items.get(), matches);
    }
  }

  void CountText(int item, const TWordInfo& word, const std::atomic<uint8_t>* status) {
    // Parsed once for all groups. A word that cannot be parsed leaves the segments at zero.
    const auto terms = ParseQueryText(word.Word, syntax_);
    if (!terms) return;
    TSearchResults results;
    for (const auto& group : owner_.snapshot_.Groups) {
      // A stop here leaves a partial result, which Recount discards because it reads the status
      // again before handing anything over.
      if (status && status->load() != TTORVAThread::tsNormal) return;
      const auto share = owner_.shares_.find(group.Header.GroupId);
      if (share == owner_.shares_.end()) continue;
      TDataServer* reader = owner_.Reader(group);
      if (!reader) continue;
      reader->SearchItemKind(item, kind_, *terms, TFullTextOptions{}, results);
      const auto items = std::min<size_t>(results.size(), static_cast<size_t>(share->second.Count));
      for (size_t n = 0; n < items; ++n) {
        const TSearchResult& hit = results[n];
        const int32_t sequence = share->second.Offset + static_cast<int32_t>(n);
        // A negated term can select items with a match count of 0. Such items count for the other
        // units but add nothing to the matches.
        if (request_.Unit == suMatches) {
          if (hit.Count > 0) Add(sequence, hit.Count);
        } else if (hit.Selected) {
          Add(sequence, 1);
        }
      }
    }
  }

  void AddListedItems(const TItemIndexList* list, int32_t matches) {
    if (!list) return;
    for (size_t e = 0; e < list->GroupIds.size(); ++e) {
      const auto share = owner_.shares_.find(list->GroupIds[e]);
      const TItemIndex* entry = EntryAt(*list, e);
      if (share == owner_.shares_.end() || !entry) continue;
      for (const int32_t n : entry->Kinds[kind_])
        if (n >= 0 && n < share->second.Count) Add(share->second.Offset + n, matches);
    }
  }

  // An item's count by the unit: every match source adds for matches; the other units count an
  // item once per keyword.
  void Add(int32_t sequence, int32_t matches) {
    const auto item = static_cast<size_t>(sequence);
    // Tested before the item is marked as counted; inPeriod_ is filled only for this segmentation,
    // so it may be read only here.
    if (request_.Segmentation == ssPeriod && !inPeriod_[item]) return;
    TFraction fraction;
    if (request_.Unit == suMatches) {
      fraction.Numerator = matches;
    } else {
      if (counted_[item]) return;
      counted_[item] = 1;
      if (request_.Unit == suItems) {
        fraction.Numerator = 1;
      } else {
        const int32_t value = itemNumbers_[item];
        // -1 means the item has no number, and a page area of 0 would become a zero denominator.
        if (value < 0 || (request_.Unit == suPageArea && value == 0)) return;
        // A page-area number n adds 1/n, so items with 4 and 6 come to 5/12. Characters are added
        // as they are.
        fraction = request_.Unit == suCharacters ? TFraction{value, 1} : TFraction{1, value};
      }
    }
    if (request_.Segmentation == ssPage) {
      // An item on two pages adds its full fraction to both, so the pages can sum to more than the
      // items hold.
      for (const int32_t segment : owner_.tables_[ssPage].Pages[item]) AddTo(segment, fraction);
    } else if (request_.Segmentation == ssPeriod) {
      // The period has a single caption, hence the one segment 0.
      AddTo(0, fraction);
    } else if (request_.Segmentation < ssPage) {
      AddTo(owner_.tables_[request_.Segmentation].Segments[item], fraction);
    }
  }

  void AddTo(int32_t segment, const TFraction& fraction) {
    // Also drops the -1 of an item without a segment.
    if (segment < 0 || static_cast<size_t>(segment) >= result_->Segments.size()) return;
    // A fraction that cannot be added is left out: the segment keeps its sum so far and the result
    // is marked inexact.
    if (!AddFraction(result_->Segments[static_cast<size_t>(segment)], fraction)) result_->Inexact = true;
  }

  // The 字数 or 面积 value of every item; -1 where its group has none for the kind.
  void LoadItemNumbers() {
    itemNumbers_.assign(counted_.size(), -1);
    const int row = request_.Unit == suCharacters ? gyZiShu : gyMianJi;
    for (const auto& group : owner_.snapshot_.Groups) {
      const auto share = owner_.shares_.find(group.Header.GroupId);
      TDataServer* reader = share == owner_.shares_.end() ? nullptr : owner_.Reader(group);
      const auto* arrays = reader ? reader->GetNumberArrays(row) : nullptr;
      if (!arrays) continue;
      const TIntegerList& numbers = (*arrays)[kind_];
      // The shorter of the two lengths keeps the copy inside the group's own stretch of the
      // sequence.
      const auto items = std::min<size_t>(numbers.size(), static_cast<size_t>(share->second.Count));
      std::copy_n(numbers.begin(), items, itemNumbers_.begin() + share->second.Offset);
    }
  }

  // The period compares years, months or days as deep as the catalogue dates. A date without its
  // month or day stands for the whole year or month, and is in the period when all of it is, as
  // a search by dates takes it; a zero month or day of the period itself reads as the first of
  // its range at the start and the last at the end. An item without a date is outside.
  void MarkPeriodItems() {
    const TStatisticsPeriod& period = request_.Period;
    const int depth = owner_.snapshot_.DayLevel ? 2 : owner_.snapshot_.MonthLevel ? 1 : 0;
    // At day depth an item dated July 1998 without a day runs from 19980701 to 19980731. A period
    // from 1 to 31 July takes it in, while one that starts on 2 July leaves it out, because its
    // first day lies before the start.
    auto first = [depth](int year, int month, int day) {
      return DateOrdinal(year, std::max(month, 1), std::max(day, 1), depth);
    };
    auto last = [depth](int year, int month, int day) {
      return DateOrdinal(year, month > 0 ? month : 12, day > 0 ? day : 31, depth);
    };
    const int32_t start = first(period.StartYear, period.StartMonth, period.StartDay);
    const int32_t end = last(period.EndYear, period.EndMonth, period.EndDay);
    inPeriod_.assign(counted_.size(), 0);
    for (size_t item = 0; item < inPeriod_.size(); ++item) {
      const int32_t date = owner_.itemDates_[item];
      if (date == 0) continue;
      const int year = date / 10000, month = date / 100 % 100, day = date % 100;
      // Both ends of the item's date must lie inside the period; overlapping it is not enough.
      inPeriod_[item] = start <= first(year, month, day) && last(year, month, day) <= end;
    }
  }

  TKeywordStatistics& owner_;
  // Held by reference, as is the owner, so both must outlive the counter.
  const TStatisticsRequest& request_;
  const TArticleState kind_;
  TQuerySyntax syntax_;
  std::vector<uint8_t> counted_;
  // Filled only for the character and page-area units.
  std::vector<int32_t> itemNumbers_;
  std::vector<uint8_t> inPeriod_;
  // The result of the keyword being counted, set by Count before anything is added.
  TStatisticsResult* result_ = nullptr;
};

// False leaves the keywords' results untouched: the segmentation is out of range, the run was
// stopped or memory ran out.
bool TKeywordStatistics::Recount(TItemKeyWordList& keywords, const TStatisticsRequest& request,
                                 const TStatisticsControl& control) {
  auto stopped = [&] { return control.Status && control.Status->load() != TTORVAThread::tsNormal; };
  // Checked before the value is used as an index into the tables.
  if (request.Segmentation >= SegmentationCount) return false;
  // Set before the segments are counted, since this one caption gives the period its one segment.
  tables_[ssPeriod].Captions = {
      TCaptionInfo{0, PeriodCaption(request.Period, snapshot_.MonthLevel, snapshot_.DayLevel)}};
  const int32_t segments = tables_[request.Segmentation].SegmentCount();
  int32_t words = 0;
  for (const TItemKeyWords& group : keywords.Groups) words += static_cast<int32_t>(group.Words.size());

  std::vector<std::vector<TStatisticsResult>> results(keywords.Groups.size());
  try {
    TCounter counter(*this, request);
    int32_t position = 0;
    for (size_t g = 0; g < keywords.Groups.size(); ++g) {
      const TItemKeyWords& group = keywords.Groups[g];
      // Shaped like the keywords, so that the results can be handed over by the same two indexes.
      results[g].resize(group.Words.size());
      for (size_t w = 0; w < group.Words.size(); ++w) {
        if (stopped()) return false;
        ResetStatisticsResult(results[g][w], segments);
        counter.Count(group.Item, group.Words[w], results[g][w], control.Status);
        if (control.Progress) control.Progress(words, ++position);
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Catches a stop during the last keyword, whose count may have been cut short.
  if (stopped()) return false;
  for (size_t g = 0; g < keywords.Groups.size(); ++g)
    for (size_t w = 0; w < keywords.Groups[g].Words.size(); ++w)
      keywords.Groups[g].Words[w].Result = std::move(results[g][w]);
  return true;
}
