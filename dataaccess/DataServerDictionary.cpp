// Full-text lookup over the dictionary files of a data group (their format is described in
// DictionaryFormat.h). A phrase is found by chaining positions character by
// character: the positions of a character, moved on by its width, must meet the positions of the
// next one. Positions are kept per record in sorted arrays, so chaining is a merge of two sorted
// lists. Only the directory of a file is copied; the file is mapped, so that only the pages of the
// blocks a search reads are ever touched, and stays mapped for the next search.
#include "dataaccess/DataServer.h"

#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"

#include <QDebug>

#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

namespace {

using dicfile::GetU16;
using dicfile::GetU32;
using dicfile::WalkPosting;

constexpr uint16_t kBlank = ' ';
constexpr uint16_t kFullWidthBlank = 0xA1A1;  // the same in either byte order

bool SkipPosting(std::span<const uint8_t> view, size_t& position) {
  uint32_t record = 0;
  return WalkPosting(view, position, record, [](uint8_t, uint8_t, const uint8_t*, uint16_t) {});
}

void AddUnique(TWordList& codes, uint16_t code) {
  if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
}

bool Negated(uint8_t op) { return op >= 3 && op <= 5; }

// How a term's matches join the running result: 或 and 或非 by OR, 异或 and 异或非 by XOR, the
// others by AND; the negated operators first turn the term's matches into their complement.
void CombineTerm(uint8_t op, TSearchResults& term, TSearchResults& results) {
  if (Negated(op)) NotSearchResults(term);
  if (op == 1 || op == 4) OrSearchResults(term, results);
  else if (op == 2 || op == 5) XorSearchResults(term, results);
  else AndSearchResults(term, results);
}

// Positions of many records in one array: record r's are Positions[Begin, End).
struct TRecordSpan {
  uint32_t Record;
  uint32_t Begin;
  uint32_t End;
};
struct TPositionSet {
  std::vector<TRecordSpan> Records;
  std::vector<uint32_t> Positions;
  void Clear() {
    Records.clear();
    Positions.clear();
  }
};

// Looks terms up in dictionary files, one file at a time; its buffers serve every file and
// every search of the reader, so that a search allocates nothing once they have grown.
//
// A term is first planned: each of its characters gets the directory entries of its codes, and
// where it stands relative to the first character (blanks the dictionary does not hold count as
// positions). The chaining then needs the positions of every character. When every character has
// one width whatever variant matches, a match is a start position that each character's
// positions, moved back by its offset, contain; that intersection can be taken in any order,
// so it starts from what is cheapest to read (a character's postings or, with the volume's pair
// index, the list of two neighbouring characters) and from then on only reads the records still
// in the running. Otherwise the characters are chained one after another.
class TPhraseMatcher {
 public:
  explicit TPhraseMatcher(TDataServer& server) : server_(server) {}

  // Makes ready for a kind of `records` records and a search with these options.
  void Prepare(size_t records, const TFullTextOptions& options) {
    records_ = static_cast<uint32_t>(std::min<size_t>(records, UINT32_MAX));
    options_ = &options;
  }

  // Every record in which the term's text stands in a dictionary file (its bytes, and its
  // directory ascending by code), with the number of places, is added to term.
  // pairs: the volume's pair index, when it is ready.
  // within: when given, only the records it selects are looked at.
  void Match(std::span<const uint8_t> file, const TDictionaryList& directory, const pairindex::TPairIndex* pairs,
             int item, const std::string& text, const TSearchResults* within, TSearchResults& term) {
    file_ = file;
    directory_ = &directory;
    pairs_ = pairs;
    within_ = within;
    for (int field = 0; field < 256; ++field)
      accepted_[field] = server_.PostingFieldAccepted(item, static_cast<uint8_t>(field));
    MatchText(text, term);
  }

 private:
  void MatchText(const std::string& text, TSearchResults& term) {
    std::vector<TCharacter>& characters = characters_;
    bool sameWidths = true;
    if (!Plan(text, characters, sameWidths) || characters.empty()) return;
    current_.Clear();
    if (sameWidths) {
      if (!Cover(characters)) return;
      for (size_t k = 0; k < components_.size(); ++k) {
        const TComponent& component = components_[k];
        if (component.Pair ? !StepPair(*component.Pair, k > 0, component.Offset)
                           : !Step(*component.Character, k > 0, component.Offset, 0))
          return;
      }
    } else {
      for (size_t k = 0; k < characters.size(); ++k) {
        for (uint32_t& p : current_.Positions) p += characters[k].ShiftBefore;
        if (!Step(characters[k], k > 0, 0, kVariantStep)) return;
      }
    }
    for (const TRecordSpan& span : current_.Records) {
      TSearchResult& entry = term[span.Record];
      entry.Selected = 1;
      entry.Count += static_cast<int32_t>(span.End - span.Begin);
    }
  }

  struct TVariant {
    const TDictionaryEntry* Entry;
    uint32_t Width;  // positions the character takes in this variant
  };
  struct TCharacter {
    std::vector<TVariant> Variants;
    uint16_t Code = 0;         // of its first variant
    uint32_t Offset = 0;       // positions after the first character
    uint32_t ShiftBefore = 0;  // unindexed blanks between it and the character before
    uint64_t Bytes = 0;        // of its postings
  };
  static constexpr uint32_t kVariantStep = UINT32_MAX;  // move on by the matching variant's width

  // What the positions of a phrase are taken from: one character's dictionary blocks, or the pair
  // index's list of two characters that stand one right after the other.
  struct TComponent {
    const TCharacter* Character = nullptr;
    std::optional<pairindex::TPairList> Pair;
    uint32_t Offset = 0;  // of the (first) character
    uint64_t Bytes = 0;   // to read, a pair list's weighed by kPairByteCost
    size_t First = 0, Last = 0;  // the characters it holds
  };
  // A byte of a pair list holds more than one of a dictionary block (its numbers are steps of a
  // few bits) and takes about this much longer to read.
  static constexpr uint64_t kPairByteCost = 2;

  // The components to read, in the order they are read (into components_): the cheapest of all
  // (per character it holds) first, read whole, then each next cheapest that holds a character
  // not held yet, read only at the records still in the running, until every character is held.
  // Each character's blocks are candidates, and so is the pair index's list of two neighbouring
  // common characters. False when the phrase stands nowhere: two neighbouring characters that the
  // index covers but never lists together.
  bool Cover(const std::vector<TCharacter>& characters) {
    components_.clear();
    for (size_t i = 0; i < characters.size(); ++i) {
      const TCharacter& a = characters[i];
      components_.push_back({&a, std::nullopt, a.Offset, a.Bytes, i, i});
      if (!pairs_ || i + 1 >= characters.size()) continue;
      const TCharacter& b = characters[i + 1];
      if (a.Variants.size() != 1 || b.Variants.size() != 1 || b.Offset != a.Offset + a.Variants[0].Width ||
          !pairs_->Covers(a.Code) || !pairs_->Covers(b.Code))
        continue;
      const std::optional<pairindex::TPairList> pair = pairs_->Pair(a.Code, b.Code);
      if (!pair) return false;
      components_.push_back({nullptr, pair, a.Offset, kPairByteCost * pair->Postings.size(), i, i + 1});
    }
    // By cost per character held: a pair holds two, so a pair list about as dear as one of its
    // characters' blocks is read in its place and spares reading the other. Of two as cheap, the
    // pair.
    std::stable_sort(components_.begin(), components_.end(), [](const TComponent& a, const TComponent& b) {
      const uint64_t left = a.Bytes * (b.Last - b.First + 1), right = b.Bytes * (a.Last - a.First + 1);
      return left < right || (left == right && a.Pair && !b.Pair);
    });
    held_.assign(characters.size(), false);
    size_t kept = 0;
    for (const TComponent& component : components_) {
      if (held_[component.First] && held_[component.Last]) continue;
      held_[component.First] = held_[component.Last] = true;
      components_[kept++] = component;
    }
    components_.resize(kept);
    return true;
  }

  // The characters of the term with their directory entries. False when a character other than
  // a blank is in no text of the file.
  bool Plan(const std::string& text, std::vector<TCharacter>& characters, bool& sameWidths) {
    characters.clear();
    TWordList& codes = codes_;
    uint32_t offset = 0, blanks = 0;
    for (size_t position = 0; position < text.size();) {
      server_.GetCharVariants(text, position, *options_, codes);
      if (codes.empty()) continue;
      TCharacter character;
      for (uint16_t code : codes) {
        const auto entry = std::lower_bound(directory_->begin(), directory_->end(), code,
                                            [](const TDictionaryEntry& e, uint16_t c) { return e.Code < c; });
        if (entry == directory_->end() || entry->Code != code) continue;
        character.Variants.push_back(TVariant{&*entry, code > dicfile::kLastNarrowCode ? 2u : 1u});
        character.Bytes += entry->Length;
      }
      if (character.Variants.empty()) {
        // A blank that the dictionary does not hold is a position of its own (the blanks in front
        // of the first character take none); any other character it lacks is in no record.
        if (codes.size() == 1 && (codes[0] == kBlank || codes[0] == kFullWidthBlank)) {
          if (!characters.empty()) blanks += codes[0] == kBlank ? 1 : 2;
          continue;
        }
        return false;
      }
      character.Code = character.Variants[0].Entry->Code;
      character.Offset = offset + blanks;
      character.ShiftBefore = blanks;
      const uint32_t width = character.Variants[0].Width;
      for (const TVariant& v : character.Variants) sameWidths = sameWidths && v.Width == width;
      offset = character.Offset + width;
      blanks = 0;
      characters.push_back(std::move(character));
    }
    return true;
  }

  // Takes one character's positions p of every variant: a value v = p - back, added as v +
  // forward (kVariantStep: the variant's width); after the first step only values that the
  // record's current positions hold. False when no record is left.
  bool Step(const TCharacter& character, bool started, uint32_t back, uint32_t forward) {
    next_.Clear();
    int contributing = 0;
    for (const TVariant& variant : character.Variants) {
      const TDictionaryEntry& entry = *variant.Entry;
      // A block outside the file is skipped.
      if (entry.Length == 0 || entry.Offset > file_.size() || entry.Length > file_.size() - entry.Offset)
        continue;
      const size_t before = next_.Records.size();
      Postings(file_.subspan(entry.Offset, entry.Length), pairs_ ? pairs_->BlockCheckpoints(entry.Code) : pairindex::TCheckpoints(),
               started, back, forward == kVariantStep ? variant.Width : forward);
      if (next_.Records.size() > before) ++contributing;
    }
    if (contributing > 1 || !Ascending(next_)) MergeRecords(next_);
    std::swap(current_, next_);
    return !current_.Records.empty();
  }

  // Reads a block's postings straight from the file, walking them and filtering their fields as
  // DecodePostings does, but into the merge without a copy. A position p of an accepted field gives
  // the value p - back + 1 (values are kept one up, so that 0 can stand for a position less than
  // `back` into its field, which no phrase continues); the first step keeps every value, a later
  // one the values that the record's current ones hold; a kept value is stored plus forward.
  // With checkpoints (the block's records then ascend) a later step jumps over the records that are
  // no longer in the running.
  void Postings(std::span<const uint8_t> block, pairindex::TCheckpoints checkpoints, bool started, uint32_t back,
                uint32_t forward) {
    // The records in the running, ascending: a block lists its records in ascending order too, so
    // each is found by walking on (a block out of order is searched by halves).
    auto running = current_.Records.begin();
    const auto runningEnd = current_.Records.end();
    uint32_t previous = 0;
    // The checkpoint last moved to, and the record of the one after it: only a running record at
    // or past that one is worth a look at the checkpoints (most records are near the one before).
    size_t checkpoint = 0;
    const auto after = [&checkpoints](size_t i) {
      return i + 1 < checkpoints.Size() ? checkpoints.At(i + 1).Record : UINT32_MAX;
    };
    uint32_t upcoming = after(0);
    // Checkpoints pay only when the records in the running leave many of them behind: with more
    // running records than checkpoints, a jump seldom passes over anything and costs its look-up.
    const bool jump = started && current_.Records.size() < checkpoints.Size();
    for (size_t p = 0; p < block.size();) {
      if (jump) {
        if (running == runningEnd) return;
        if (running->Record >= upcoming) {
          while (upcoming <= running->Record) upcoming = after(++checkpoint);
          const pairindex::TCheckpoint at = checkpoints.At(checkpoint);
          if (at.Record <= running->Record && at.Offset > p) p = at.Offset;
        }
      }
      const uint32_t record = block.size() - p >= 4 ? GetU32(block.data() + p) : records_;
      bool candidate = record < records_ && (started || Within(record));
      if (started && candidate) {
        if (record < previous)
          running = std::lower_bound(current_.Records.begin(), runningEnd, record,
                                     [](const TRecordSpan& r, uint32_t n) { return r.Record < n; });
        previous = record;
        while (running != runningEnd && running->Record < record) ++running;
        candidate = running != runningEnd && running->Record == record;
      }
      if (!candidate) {
        if (!SkipPosting(block, p)) return;
        continue;
      }
      const size_t out = next_.Positions.size();
      const uint32_t* a = nullptr;
      const uint32_t* aEnd = nullptr;
      if (started) {
        a = current_.Positions.data() + running->Begin;
        aEnd = current_.Positions.data() + running->End;
      }
      bool ordered = true;
      uint32_t last = 0, listed = 0;
      const bool whole = WalkPosting(block, p, listed, [&](uint8_t field, uint8_t high, const uint8_t* lows, uint16_t n) {
        if (!accepted_[field]) return;
        const uint32_t tag = uint32_t{field} << 24 | uint32_t{high} << 16;
        if (!started) {
          const size_t at = next_.Positions.size();
          next_.Positions.resize(at + n);
          uint32_t* values = next_.Positions.data() + at;
          size_t kept = 0;
          for (uint16_t i = 0; i < n; ++i) {
            const uint32_t low = GetU16(lows + 2 * i);
            const uint32_t value = (tag | low) - back + 1 + forward;
            const bool keep = (high << 16 | low) >= back;
            values[kept] = value;
            ordered = ordered && (!keep || value >= last);
            last = keep ? value : last;
            kept += keep;
          }
          next_.Positions.resize(at + kept);
          return;
        }
        // Both lists ascend: a merge.
        for (uint16_t i = 0; a != aEnd && i < n;) {
          const uint32_t low = GetU16(lows + 2 * i);
          const uint32_t value = (high << 16 | low) >= back ? (tag | low) - back + 1 : 0;
          if (*a == value) {
            next_.Positions.push_back(value + forward);
            ++a;
            ++i;
          } else if (*a < value) {
            ++a;
          } else {
            ++i;
          }
        }
      });
      const auto end = static_cast<uint32_t>(next_.Positions.size());
      if (end > out) {
        // A file that lists a record's positions out of order still reads right.
        if (!ordered) std::sort(next_.Positions.begin() + out, next_.Positions.end());
        next_.Records.push_back(TRecordSpan{record, static_cast<uint32_t>(out), end});
      }
      if (!whole) return;
    }
  }

  // Takes a pair list's positions p as values p - back + 1 (see Postings), after the first step
  // only those that the record's current values hold. False when no record is left.
  bool StepPair(const pairindex::TPairList& list, bool started, uint32_t back) {
    next_.Clear();
    pairindex::TPairListReader reader(list);
    auto running = current_.Records.begin();
    const auto runningEnd = current_.Records.end();
    uint32_t record = 0;
    while (!started || running != runningEnd) {
      if (started) reader.SkipTowards(running->Record);
      if (!reader.NextRecord(record)) break;
      if (record >= records_ || (!started && !Within(record))) continue;
      if (started) {
        while (running != runningEnd && running->Record < record) ++running;
        if (running == runningEnd || running->Record != record) continue;
      }
      reader.Positions(pairPositions_);
      const auto out = static_cast<uint32_t>(next_.Positions.size());
      const uint32_t* a = started ? current_.Positions.data() + running->Begin : nullptr;
      const uint32_t* aEnd = started ? current_.Positions.data() + running->End : nullptr;
      for (const uint32_t position : pairPositions_) {
        if (!accepted_[position >> 24] || (position & 0xFFFFFF) < back) continue;
        const uint32_t value = position - back + 1;
        if (started) {
          while (a != aEnd && *a < value) ++a;
          if (a == aEnd || *a != value) continue;
        }
        next_.Positions.push_back(value);
      }
      const auto end = static_cast<uint32_t>(next_.Positions.size());
      if (end == out) continue;
      // Damaged lists may run backwards; what the merge needs is order.
      const auto begin = next_.Positions.begin() + out;
      if (!std::is_sorted(begin, next_.Positions.end())) {
        std::sort(begin, next_.Positions.end());
        next_.Positions.erase(std::unique(begin, next_.Positions.end()), next_.Positions.end());
      }
      next_.Records.push_back(TRecordSpan{record, out, static_cast<uint32_t>(next_.Positions.size())});
    }
    if (!Ascending(next_)) MergeRecords(next_);
    std::swap(current_, next_);
    return !current_.Records.empty();
  }

  bool Within(uint32_t record) const {
    return !within_ || (record < within_->size() && (*within_)[record].Selected != 0);
  }

  static bool Ascending(const TPositionSet& set) {
    return std::adjacent_find(set.Records.begin(), set.Records.end(),
                              [](const TRecordSpan& a, const TRecordSpan& b) {
                                return a.Record >= b.Record;
                              }) == set.Records.end();
  }

  // One span per record, its positions ascending without repeats: needed when several variants
  // of a character, or a record listed twice, contributed.
  void MergeRecords(TPositionSet& set) {
    std::stable_sort(set.Records.begin(), set.Records.end(),
                     [](const TRecordSpan& a, const TRecordSpan& b) { return a.Record < b.Record; });
    TPositionSet& merged = merged_;
    merged.Clear();
    for (size_t i = 0; i < set.Records.size();) {
      TRecordSpan span{set.Records[i].Record, static_cast<uint32_t>(merged.Positions.size()), 0};
      for (; i < set.Records.size() && set.Records[i].Record == span.Record; ++i)
        merged.Positions.insert(merged.Positions.end(), set.Positions.begin() + set.Records[i].Begin,
                                set.Positions.begin() + set.Records[i].End);
      const auto begin = merged.Positions.begin() + span.Begin;
      std::sort(begin, merged.Positions.end());
      merged.Positions.erase(std::unique(begin, merged.Positions.end()), merged.Positions.end());
      span.End = static_cast<uint32_t>(merged.Positions.size());
      merged.Records.push_back(span);
    }
    std::swap(set, merged);
  }

  TDataServer& server_;
  const TFullTextOptions* options_ = nullptr;
  std::span<const uint8_t> file_;
  const TDictionaryList* directory_ = nullptr;
  const pairindex::TPairIndex* pairs_ = nullptr;
  const TSearchResults* within_ = nullptr;
  // Buffers kept from term to term.
  TWordList codes_;
  std::vector<TCharacter> characters_;
  std::vector<TComponent> components_;
  std::vector<bool> held_;
  std::vector<uint32_t> pairPositions_;
  std::array<bool, 256> accepted_{};  // the fields that the search looks at, by field code
  uint32_t records_ = 0;  // of the kind; postings of other record numbers are skipped
  TPositionSet current_, next_, merged_;
};

// Maps a dictionary file whole and copies its directory, ascending by code (a file that lists its
// entries out of order still reads right). False when the file or its directory cannot be read.
// The view covers the whole file, but only the pages of the blocks that a search reads are ever
// touched.
bool OpenDictionary(TDataServer& server, TFileMapping& mapping, TDictionaryList& directory) {
  const auto byCode = [](const TDictionaryEntry& a, const TDictionaryEntry& b) { return a.Code < b.Code; };
  if (server.LoadDictionary(mapping, directory) == 0 || !MapFileView(mapping, 0, 0)) return false;
  if (!std::is_sorted(directory.begin(), directory.end(), byCode))
    std::stable_sort(directory.begin(), directory.end(), byCode);
  return true;
}

std::span<const uint8_t> MappedFile(const TFileMapping& mapping) {
  return {mapping.View + mapping.ViewOffset, static_cast<size_t>(mapping.ViewLength - mapping.ViewOffset)};
}

// A file's size and time of change, to tell whether it changed since it was read.
struct TFileStamp {
  int64_t Size = -1;
  int64_t Changed = 0;
  bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const std::string& gbkPath) {
  struct stat info {};
  if (::stat(platform::GbkPathToLocal(gbkPath).c_str(), &info) != 0) return {};
  return {info.st_size, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
}

}  // namespace

// ---- Segments -----------------------------------------------------------------------------------

int AddSegmentPosition(uint8_t field, uint8_t high, uint16_t position, TDictionarySegments& segments) {
  size_t i = 0;
  while (i < segments.size() && segments[i].FieldCode < field) ++i;
  while (i < segments.size() && segments[i].FieldCode == field && segments[i].HighByte < high) ++i;
  if (i == segments.size() || segments[i].FieldCode != field || segments[i].HighByte != high)
    segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(i), TDictionarySegment{field, high, {}});
  segments[i].Positions.push_back(position);
  return static_cast<int>(i);
}

// ---- Decoding -----------------------------------------------------------------------------------

uint16_t TDataServer::LoadDictionary(TFileMapping& mapping, TDictionaryList& list) {
  list.clear();
  if (!MapFileView(mapping, dicfile::kCountOffset, 2)) return 0;
  const uint16_t count = GetU16(mapping.View + mapping.ViewOffset);
  const auto directorySize = static_cast<int64_t>(count * dicfile::kEntrySize);
  if (count == 0 || !MapFileView(mapping, dicfile::kDirectoryOffset, directorySize)) return 0;
  list.resize(count);
  const uint8_t* p = mapping.View + mapping.ViewOffset;
  for (auto& entry : list) {
    entry = dicfile::GetEntry(p);
    p += dicfile::kEntrySize;
  }
  return count;
}

bool TDataServer::DecodeSegments(std::span<const uint8_t> view, size_t& position,
                                 TDictionarySegments& segments) {
  segments.clear();
  uint32_t record = 0;
  return WalkPosting(view, position, record, [&](uint8_t field, uint8_t high, const uint8_t* lows, uint16_t n) {
    // The group's byte is turned into the fixed code of its field's row.
    int row = 35;
    const auto own = [&](int tagRow) { return field != 0 && TagCodes[tagRow] == field; };
    for (int item = 1; item <= IndexedItemCount && row == 35; ++item) {
      const TGaiYaoItemProperty& property = SummaryItemTable[item];
      if (property.ItemType == sitText && property.TagRow < TagCount && own(property.TagRow))
        row = property.TagRow;
    }
    for (int contentRow = 32; contentRow <= 34 && row == 35; ++contentRow)
      if (own(contentRow)) row = contentRow;
    TDictionarySegment segment{TagTable[row].Code, high, std::vector<uint16_t>(n)};
    for (uint16_t i = 0; i < n; ++i) segment.Positions[i] = GetU16(lows + 2 * i);
    segments.push_back(std::move(segment));
  });
}

// The full text at the prologue, body and epilogue, the title at all three titles, the lead title
// and the subtitle at their own, row 38 at every field. A row for which the group has no byte
// matches nothing.
bool TDataServer::PostingFieldAccepted(int item, uint8_t field) const {
  const auto own = [&](int row) { return field != 0 && TagCodes[row] == field; };
  switch (item) {
    case FullTextItem: return own(32) || own(33) || own(34);
    case 12: return own(5);
    case 13: return own(5) || own(6) || own(7);
    case 14: return own(7);
    case RunningNumberItem: return true;
    default: return false;
  }
}

bool TDataServer::DecodePostings(int item, std::span<const uint8_t> view, size_t& position,
                                 TSearchData& data) {
  data.RecordNumber = 0;
  data.Positions.clear();
  return WalkPosting(view, position, data.RecordNumber, [&](uint8_t field, uint8_t high, const uint8_t* lows, uint16_t n) {
    if (!PostingFieldAccepted(item, field)) return;
    const uint32_t tag = uint32_t{field} << 24 | uint32_t{high} << 16;
    for (uint16_t i = 0; i < n; ++i) data.Positions.push_back(tag | GetU16(lows + 2 * i));
  });
}

// ---- Character codes ----------------------------------------------------------------------------

void TDataServer::GetCharVariants(const std::string& text, size_t& position, const TFullTextOptions& options,
                                  TWordList& codes) {
  CodeCharacter(text, position, options, codes, false);
}

void TDataServer::CodeCharacter(const std::string& text, size_t& position, const TFullTextOptions& options,
                                TWordList& codes, bool newCodes) {
  codes.clear();
  if (position >= text.size()) return;
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t b = byte(position);
  if (b == kMarkGlyph) {
    TMarkupScanner scanner(text, position);
    TMarkupEvent event;
    scanner.Next(event);
    position = std::max(static_cast<size_t>(event.End), position + 1);
    // Only the newer groups index their self-made characters; a character the group lacks gets
    // a code that no dictionary holds.
    if (!newCodes) return;
    int n = event.Number;
    bool fullWidth = false;
    if (event.Query) {
      n = FindGlyphByBitmap(event.Bitmap, fullWidth);
    } else if (n >= static_cast<int>(HalfGlyphs.size())) {
      fullWidth = true;
      n -= static_cast<int>(HalfGlyphs.size());
    }
    using namespace dicfile;
    const int limit = fullWidth ? 0xFFFF - kFirstFullGlyphCode : kFirstFullGlyphCode - kFirstHalfGlyphCode;
    const bool known = n >= 0 && n < limit &&
                       n < static_cast<int>(fullWidth ? FullGlyphs.size() : HalfGlyphs.size());
    codes.push_back(known ? static_cast<uint16_t>((fullWidth ? kFirstFullGlyphCode : kFirstHalfGlyphCode) + n) : 0);
    return;
  }
  const auto wide = [newCodes](uint8_t lead, uint8_t trail) { return dicfile::DoubleByteCode(lead, trail, newCodes); };
  uint8_t lead = 0, trail = 0;
  if (!IsLeadByte(char(b))) {
    codes.push_back(b);
    ++position;
  } else if (position + 1 < text.size()) {
    lead = b;
    trail = byte(position + 1);
    codes.push_back(wide(lead, trail));
    position += 2;
  } else {
    ++position;  // half a character at the end of the text
    return;
  }
  if (options.IgnoreCase) {
    if (IsAsciiLetter(char(b))) AddUnique(codes, b ^ 0x20);
    if (lead == 0xA3 && ((trail >= 0xC1 && trail <= 0xDA) || (trail >= 0xE1 && trail <= 0xFA)))
      AddUnique(codes, wide(lead, trail ^ 0x20));
  }
  if (options.IgnoreWidth) {
    const uint16_t tilde = wide(0xA1, 0xAB);
    for (size_t i = 0, cased = codes.size(); i < cased; ++i) {
      const uint16_t code = codes[i];
      if (code == '~') AddUnique(codes, tilde);
      if (code == tilde) AddUnique(codes, '~');
      if (code >= 33 && code <= 127) AddUnique(codes, wide(0xA3, static_cast<uint8_t>(code + 0x80)));
      const auto [codeLead, codeTrail] = dicfile::DoubleByteOfCode(code, newCodes);
      if (code > 0xFF && codeLead == 0xA3 && codeTrail >= 0xA1) AddUnique(codes, codeTrail - 0x80);
    }
  }
}

// ---- Lookup -------------------------------------------------------------------------------------

// What full-text searches of a reader keep between them: the dictionary volumes of each kind,
// mapped, with their directories, and the matcher's buffers. Dropped with the reader's tables,
// and a kind's volumes are opened again when the folder or one of its volumes changed.
struct TFullTextLookups {
  struct TVolume {
    TFileMapping Mapping;
    TDictionaryList Directory;
    TFileStamp Stamp;
    // The volume's pair index, once the worker has it ready.
    std::unique_ptr<pairindex::TMappedFile> PairFile;
    pairindex::TPairIndex Pairs;
    std::string PairPath;  // local; empty until asked for
  };
  struct TKindVolumes {
    TFileStamp FolderStamp;
    std::vector<std::unique_ptr<TVolume>> Volumes;
    std::vector<std::pair<std::string, TFileStamp>> Unread;  // volumes that could not be opened
    std::vector<std::string> Problems;  // what the listing found wrong, as reported
  };
  explicit TFullTextLookups(TDataServer& server) : Matcher(server) {}
  std::array<std::optional<TKindVolumes>, ItemKindCount> Kinds;
  std::set<std::string> Reported;  // every problem is told once
  TPhraseMatcher Matcher;
  TSearchResults Term;
};

namespace {

constexpr uint8_t kAnd = 0, kAndNot = 3;

// Applies the terms to results (which come empty), each term's matches being those that
// match(term text, within, matches) adds, looking only at the records `within` selects when it
// is given.
template <typename MatchTerm>
void ApplyTerms(const TStrSearchList& terms, const TFullTextOptions& options, TSearchResults& term,
                TSearchResults& results, MatchTerm match) {
  // The first term's AND or AND NOT starts from every record; a plain AND of every record with the
  // term's matches is those matches, gathered straight into the results.
  size_t first = 0;
  if (!terms.empty() && terms[0].Operator == kAnd) {
    match(terms[0].Text, nullptr, results);
    first = 1;
  } else {
    FillSearchResults(1, results);
  }
  // From the last term joined by OR or XOR on, what a record unselected already would count is
  // never seen, unless the caller may still look at it. AND NOT adds no counts at all, so it
  // always looks at the selected records alone.
  size_t countsSeenUntil = terms.size();
  while (countsSeenUntil > first && !JoinsByOrOrXor(terms[countsSeenUntil - 1].Operator)) --countsSeenUntil;
  for (size_t i = first; i < terms.size(); ++i) {
    term.assign(results.size(), TSearchResult{});
    const uint8_t op = terms[i].Operator;
    const bool onlySelected = op == kAndNot || (op == kAnd && options.OnlySelectedCounts && i >= countsSeenUntil);
    match(terms[i].Text, onlySelected ? &results : nullptr, term);
    CombineTerm(terms[i].Operator, term, results);
  }
}

bool Unchanged(const std::optional<TFullTextLookups::TKindVolumes>& kind, const std::string& folder) {
  if (!kind || !(kind->FolderStamp == StampOf(folder))) return false;
  return std::all_of(kind->Volumes.begin(), kind->Volumes.end(),
                     [](const auto& volume) { return volume->Stamp == StampOf(volume->Mapping.FileName); }) &&
         std::all_of(kind->Unread.begin(), kind->Unread.end(),
                     [](const auto& unread) { return unread.second == StampOf(unread.first); });
}

// The names of the folder's files that a volume pattern ("ARTI%3X.DIC") covers, whatever their
// case, in name order. The mask is plain ASCII, so a name it matches is the same in GBK.
std::vector<std::string> VolumeFiles(const std::string& folder, const std::string& pattern) {
  const std::string mask = TemplateToMask(pattern);
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(platform::GbkPathToLocal(folder), error)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file(error) && fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The name of the volume of `pattern` whose number `name` of `otherPattern` carries: the text
// between the placeholder's prefix and suffix moves over. Empty when either pattern has no
// placeholder.
std::string SameVolumeName(const std::string& name, const std::string& otherPattern, const std::string& pattern) {
  const auto split = [](const std::string& p) -> std::optional<std::pair<std::string, std::string>> {
    const size_t percent = p.find('%');
    if (percent == std::string::npos) return std::nullopt;
    const size_t dot = p.find('.', percent);
    return std::pair{p.substr(0, percent), dot == std::string::npos ? std::string() : p.substr(dot)};
  };
  const auto other = split(otherPattern), own = split(pattern);
  if (!other || !own || name.size() < other->first.size() + other->second.size()) return {};
  const std::string number =
      name.substr(other->first.size(), name.size() - other->first.size() - other->second.size());
  return own->first + number + own->second;
}

// A dictionary that lists no character is whole but holds nothing.
bool ListsNothing(TFileMapping& mapping) {
  return MapFileView(mapping, dicfile::kCountOffset, 2) && GetU16(mapping.View + mapping.ViewOffset) == 0;
}

bool BlocksInside(const TDictionaryList& directory, size_t fileSize) {
  return std::all_of(directory.begin(), directory.end(), [fileSize](const TDictionaryEntry& entry) {
    return entry.Offset <= fileSize && entry.Length <= fileSize - entry.Offset;
  });
}

// Looks for the volume's pair index when its slow characters would use one; the first time, the
// worker is asked to make it ready, and the lookup goes on without it until it is.
void AttachPairIndex(TFullTextLookups::TVolume& volume, uint32_t blockBytes) {
  const std::span<const uint8_t> file = MappedFile(volume.Mapping);
  if (volume.PairFile || blockBytes == 0 || file.size() < 16 ||
      std::none_of(volume.Directory.begin(), volume.Directory.end(),
                   [blockBytes](const TDictionaryEntry& e) { return e.Length >= blockBytes; }))
    return;
  const std::string dictionary = platform::GbkPathToLocal(volume.Mapping.FileName);
  const pairindex::TKey key{GetU32(file.data() + 12), volume.Stamp.Size, volume.Stamp.Changed};
  if (volume.PairPath.empty()) volume.PairPath = pairindex::PairIndexPath(key.GroupId, dictionary);
  if (volume.PairPath.empty() || !pairindex::PairIndexReady({dictionary, volume.PairPath, key, blockBytes})) return;
  auto index = std::make_unique<pairindex::TMappedFile>(volume.PairPath);
  if (index->IsOpen() && volume.Pairs.Open(index->Bytes()) && volume.Pairs.Key() == key)
    volume.PairFile = std::move(index);
  else
    volume.Pairs = {};
}

void ReportToLog(const std::string& message) { qWarning().noquote() << platform::ToQString(message); }

}  // namespace

TFullTextOptions FullTextOptionsOf(const TSearchList& search) {
  TFullTextOptions options;
  options.IgnoreCase = search.IgnoreCase != 0;
  options.IgnoreWidth = search.IgnoreWidth != 0;
  return options;
}

void TDataServer::SearchDictionaryFile(const std::string& fileName, int item, TArticleState kind,
                                       const TStrSearchList& terms, const TFullTextOptions& options,
                                       TSearchResults& results) {
  const int32_t count = std::max(GetRecordCount(kind), 0);
  results.assign(static_cast<size_t>(count), TSearchResult{});
  TFileMapping mapping;
  mapping.FileName = fileName;
  TDictionaryList directory;
  const bool open = OpenDictionary(*this, mapping, directory);
  TPhraseMatcher matcher(*this);
  matcher.Prepare(results.size(), options);
  TSearchResults term;
  ApplyTerms(terms, options, term, results,
             [&](const std::string& text, const TSearchResults* within, TSearchResults& matches) {
               if (open) matcher.Match(MappedFile(mapping), directory, nullptr, item, text, within, matches);
             });
}

void TDataServer::OpenKindVolumes(TArticleState kind) {
  auto& volumes = fullText_->Kinds[kind];
  volumes.emplace();
  volumes->FolderStamp = StampOf(Folder);
  const std::string pattern = GetFileName(ItemKindTable[kind].DictFileId);
  std::set<std::string> present;
  for (const std::string& name : VolumeFiles(Folder, pattern)) {
    present.insert(UpperAsciiBytes(name));
    auto volume = std::make_unique<TFullTextLookups::TVolume>();
    volume->Mapping.FileName = Folder + name;
    volume->Stamp = StampOf(volume->Mapping.FileName);
    const std::string damaged = platform::Gbk("全文检索字典“") + Folder + name + platform::Gbk("”已损坏，检索结果可能不全。");
    if (OpenDictionary(*this, volume->Mapping, volume->Directory)) {
      // A character whose block lies outside the file is not found; the others still are.
      if (!BlocksInside(volume->Directory, MappedFile(volume->Mapping).size())) volumes->Problems.push_back(damaged);
      volumes->Volumes.push_back(std::move(volume));
    } else {
      volumes->Unread.emplace_back(volume->Mapping.FileName, volume->Stamp);
      if (!ListsNothing(volume->Mapping)) volumes->Problems.push_back(damaged);
    }
  }
  // Every article and advert carries text its dictionary volume indexes; a content volume of
  // theirs without one lost it. (A volume of pictures, tables or page images may hold no text
  // and then rightly has no dictionary.)
  if (present.empty() || (kind != asArticle && kind != asAdvert)) return;
  const std::string contentPattern = GetFileName(ItemKindTable[kind].ContentFileId);
  for (const std::string& name : VolumeFiles(Folder, contentPattern)) {
    const std::string expected = SameVolumeName(name, contentPattern, pattern);
    if (!expected.empty() && !present.contains(UpperAsciiBytes(expected)))
      volumes->Problems.push_back(platform::Gbk("全文检索字典“") + Folder + expected +
                                  platform::Gbk("”缺失，检索结果可能不全。"));
  }
}

void TDataServer::SearchItemKind(int item, TArticleState kind, const TStrSearchList& terms,
                                 const TFullTextOptions& options, TSearchResults& results) {
  const int32_t count = std::max(GetRecordCount(kind), 0);
  results.assign(static_cast<size_t>(count), TSearchResult{});
  if (terms.empty() || kind >= ItemKindCount) return;
  if (!fullText_) fullText_ = std::make_shared<TFullTextLookups>(*this);
  TFullTextLookups& lookups = *fullText_;
  auto& volumes = lookups.Kinds[kind];
  if (!Unchanged(volumes, Folder)) OpenKindVolumes(kind);
  for (const std::string& problem : volumes->Problems)
    if (lookups.Reported.insert(problem).second) (options.Report ? options.Report : ReportToLog)(problem);
  lookups.Matcher.Prepare(results.size(), options);
  // A term holds for a record when any volume holds it; only then do the operators apply, so
  // that a negated term never selects a record that one of the volumes holds it for.
  // An index attached for an earlier search is left alone when this one says never.
  const bool withPairs = options.PairIndexBlockBytes > 0;
  if (withPairs)
    for (const auto& volume : volumes->Volumes) AttachPairIndex(*volume, options.PairIndexBlockBytes);
  ApplyTerms(terms, options, lookups.Term, results,
             [&](const std::string& text, const TSearchResults* within, TSearchResults& matches) {
               for (const auto& volume : volumes->Volumes)
                 lookups.Matcher.Match(MappedFile(volume->Mapping), volume->Directory,
                                       withPairs && volume->PairFile ? &volume->Pairs : nullptr, item, text,
                                       within, matches);
             });
}
