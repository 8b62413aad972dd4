// Full-text lookup over the dictionary files of a data group (the format is described with
// TDictionaryEntry in DataServer.h). A phrase is found by chaining positions character by
// character: the positions of a character, moved on by its width, must meet the positions of the
// next one. Positions are kept per record in sorted arrays, so chaining is a merge of two sorted
// lists; only the directory of a file is copied, and each character's postings are mapped when
// they are needed.
#include "dataaccess/DataServer.h"

#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"

#include <fnmatch.h>

#include <algorithm>
#include <bitset>
#include <filesystem>

namespace {

constexpr int kDirectoryCountOffset = 16;
constexpr int kDirectoryOffset = 18;
constexpr int kDirectoryEntrySize = 10;
constexpr size_t kPostingHeadSize = 6;
constexpr size_t kSegmentHeadSize = 4;
constexpr uint16_t kBlank = ' ';
constexpr uint16_t kFullWidthBlank = 0xA1A1;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Moves position past the posting record there; false when it runs past the view.
bool SkipPosting(std::span<const uint8_t> view, size_t& position) {
  if (view.size() - position < kPostingHeadSize) return false;
  const uint16_t segments = U16(view.data() + position + 4);
  size_t p = position + kPostingHeadSize;
  for (uint16_t s = 0; s < segments; ++s) {
    if (view.size() - p < kSegmentHeadSize) return false;
    const size_t bytes = size_t{U16(view.data() + p + 2)} * 2;
    p += kSegmentHeadSize;
    if (view.size() - p < bytes) return false;
    p += bytes;
  }
  position = p;
  return true;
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

// The lookup in one dictionary file.
class TDictionaryLookup {
 public:
  // slotOf: one entry per record of the kind, all -1; they are -1 again whenever Match returns.
  TDictionaryLookup(TDataServer& server, int item, std::vector<int32_t>& slotOf)
      : server_(server), item_(item), slots_(slotOf) {}

  bool Open(const std::string& fileName) {
    mapping_.FileName = fileName;
    if (server_.LoadDictionary(mapping_, directory_) == 0) return false;
    // Entries are looked up by halves: a file that lists them out of order still reads right.
    if (!std::is_sorted(directory_.begin(), directory_.end(), ByCode))
      std::stable_sort(directory_.begin(), directory_.end(), ByCode);
    return true;
  }

  // Every record in which the term's text stands, with the number of places, is added to term.
  void Match(const std::string& text, TSearchResults& term) {
    current_.Clear();
    bool started = false;
    TWordList codes;
    for (size_t position = 0; position < text.size();) {
      server_.GetCharVariants(text, position, codes);
      if (codes.empty()) continue;
      if (started) IndexCurrent();
      const bool found = Character(codes, started);
      if (started) UnindexCurrent();
      if (found) {
        std::swap(current_, next_);
        started = true;
        continue;
      }
      // A blank that the dictionary does not hold is a position of its own; any other character
      // that it lacks is in no record.
      if (codes.size() == 1 && codes[0] == kBlank) Shift(1);
      else if (codes.size() == 1 && codes[0] == kFullWidthBlank) Shift(2);
      else return;
    }
    if (!started) return;
    for (const TRecordSpan& span : current_.Records) {
      if (span.End == span.Begin) continue;
      TSearchResult& entry = term[span.Record];
      entry.Selected = 1;
      entry.Count += static_cast<int32_t>(span.End - span.Begin);
    }
  }

 private:
  static bool ByCode(const TDictionaryEntry& a, const TDictionaryEntry& b) { return a.Code < b.Code; }

  // The positions after one character of the term, from every variant the dictionary holds, go
  // into next_. False when the dictionary holds none of them.
  bool Character(const TWordList& codes, bool started) {
    next_.Clear();
    bool found = false;
    int contributing = 0;
    for (uint16_t code : codes) {
      const auto entry = std::lower_bound(directory_.begin(), directory_.end(), code,
                                          [](const TDictionaryEntry& e, uint16_t c) { return e.Code < c; });
      if (entry == directory_.end() || entry->Code != code) continue;
      found = true;
      if (entry->Length == 0 || !MapFileView(mapping_, entry->Offset, entry->Length)) continue;
      const size_t before = next_.Records.size();
      Postings(std::span<const uint8_t>(mapping_.View + mapping_.ViewOffset, entry->Length),
               code > LastNarrowCode ? 2 : 1, started);
      if (next_.Records.size() > before) ++contributing;
    }
    if (contributing > 1 || !Ascending(next_)) MergeRecords(next_);
    return found;
  }

  void Postings(std::span<const uint8_t> block, uint32_t step, bool started) {
    const auto count = static_cast<uint32_t>(slots_.size());
    for (size_t p = 0; p < block.size();) {
      // After the first character only the records still in the running need their positions.
      const bool candidate = block.size() - p >= 4 && U32(block.data() + p) < count &&
                             (!started || slots_[U32(block.data() + p)] >= 0);
      if (!candidate) {
        if (!SkipPosting(block, p)) return;
        continue;
      }
      const bool whole = server_.DecodePostings(item_, block, p, data_);
      if (!data_.Positions.empty()) Chain(step, started);
      if (!whole) return;
    }
  }

  // Appends the positions that the next character must stand at in data_'s record.
  void Chain(uint32_t step, bool started) {
    auto& positions = data_.Positions;
    if (!std::is_sorted(positions.begin(), positions.end())) std::sort(positions.begin(), positions.end());
    TRecordSpan span{data_.RecordNumber, static_cast<uint32_t>(next_.Positions.size()), 0};
    if (!started) {
      for (uint32_t p : positions) next_.Positions.push_back(p + step);
    } else {
      const TRecordSpan& at = current_.Records[static_cast<size_t>(slots_[data_.RecordNumber])];
      auto a = current_.Positions.begin() + at.Begin, aEnd = current_.Positions.begin() + at.End;
      auto b = positions.begin();
      while (a != aEnd && b != positions.end()) {
        if (*a < *b) ++a;
        else if (*b < *a) ++b;
        else {
          next_.Positions.push_back(*a + step);
          ++a;
          ++b;
        }
      }
    }
    span.End = static_cast<uint32_t>(next_.Positions.size());
    if (span.End > span.Begin) next_.Records.push_back(span);
  }

  static bool Ascending(const TPositionSet& set) {
    return std::adjacent_find(set.Records.begin(), set.Records.end(),
                              [](const TRecordSpan& a, const TRecordSpan& b) {
                                return a.Record >= b.Record;
                              }) == set.Records.end();
  }

  // One span per record, its positions ascending without repeats: needed when several variants
  // of a character, or a record listed twice, contributed.
  static void MergeRecords(TPositionSet& set) {
    std::stable_sort(set.Records.begin(), set.Records.end(),
                     [](const TRecordSpan& a, const TRecordSpan& b) { return a.Record < b.Record; });
    TPositionSet merged;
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
    set = std::move(merged);
  }

  void Shift(uint32_t by) {
    for (uint32_t& p : current_.Positions) p += by;
  }

  void IndexCurrent() {
    for (size_t i = 0; i < current_.Records.size(); ++i)
      slots_[current_.Records[i].Record] = static_cast<int32_t>(i);
  }
  void UnindexCurrent() {
    for (const TRecordSpan& span : current_.Records) slots_[span.Record] = -1;
  }

  TDataServer& server_;
  int item_;
  std::vector<int32_t>& slots_;
  TFileMapping mapping_;
  TDictionaryList directory_;
  TPositionSet current_, next_;
  TSearchData data_;
};

// The field codes a search on an item looks at: the full text its prologue, body and epilogue,
// the title all three titles, the lead title and the subtitle their own, row 38 everything.
std::bitset<256> AcceptedFields(int item, const std::array<uint8_t, TagCount>& tagCodes) {
  std::bitset<256> fields;
  auto rows = [&](std::initializer_list<int> list) {
    for (int row : list)
      if (tagCodes[row] != 0) fields.set(tagCodes[row]);  // a row without a byte matches nothing
  };
  switch (item) {
    case FullTextItem: rows({32, 33, 34}); break;
    case 12: rows({5}); break;
    case 13: rows({5, 6, 7}); break;
    case 14: rows({7}); break;
    case RunningNumberItem: fields.set(); break;
    default: break;
  }
  return fields;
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
  if (!MapFileView(mapping, kDirectoryCountOffset, 2)) return 0;
  const uint16_t count = U16(mapping.View + mapping.ViewOffset);
  if (count == 0 || !MapFileView(mapping, kDirectoryOffset, int64_t{count} * kDirectoryEntrySize)) return 0;
  list.resize(count);
  const uint8_t* p = mapping.View + mapping.ViewOffset;
  for (auto& entry : list) {
    entry = TDictionaryEntry{U16(p), U32(p + 2), U32(p + 6)};
    p += kDirectoryEntrySize;
  }
  return count;
}

bool TDataServer::DecodeSegments(std::span<const uint8_t> view, size_t& position,
                                 TDictionarySegments& segments) {
  segments.clear();
  if (position > view.size() || view.size() - position < kPostingHeadSize) return false;
  const uint16_t count = U16(view.data() + position + 4);
  size_t p = position + kPostingHeadSize;
  for (uint16_t s = 0; s < count; ++s) {
    if (view.size() - p < kSegmentHeadSize) return false;
    const uint8_t* head = view.data() + p;
    const uint16_t n = U16(head + 2);
    p += kSegmentHeadSize;
    if (view.size() - p < size_t{n} * 2) return false;
    // The group's byte is turned into the fixed code of its field's row.
    int row = 35;
    const auto own = [&](int tagRow) { return head[0] != 0 && TagCodes[tagRow] == head[0]; };
    for (int item = 1; item <= IndexedItemCount && row == 35; ++item) {
      const TGaiYaoItemProperty& property = SummaryItemTable[item];
      if (property.ItemType == sitText && property.TagRow < TagCount && own(property.TagRow))
        row = property.TagRow;
    }
    for (int contentRow = 32; contentRow <= 34 && row == 35; ++contentRow)
      if (own(contentRow)) row = contentRow;
    TDictionarySegment segment{TagTable[row].Code, head[1], std::vector<uint16_t>(n)};
    for (auto& low : segment.Positions) {
      low = U16(view.data() + p);
      p += 2;
    }
    segments.push_back(std::move(segment));
  }
  position = p;
  return true;
}

bool TDataServer::DecodePostings(int item, std::span<const uint8_t> view, size_t& position,
                                 TSearchData& data) {
  data.RecordNumber = 0;
  data.Positions.clear();
  if (position > view.size() || view.size() - position < kPostingHeadSize) return false;
  data.RecordNumber = U32(view.data() + position);
  const uint16_t segments = U16(view.data() + position + 4);
  position += kPostingHeadSize;
  const std::bitset<256> accepted = AcceptedFields(item, TagCodes);
  for (uint16_t s = 0; s < segments; ++s) {
    if (view.size() - position < kSegmentHeadSize) return false;
    const uint8_t* head = view.data() + position;
    const uint16_t n = U16(head + 2);
    position += kSegmentHeadSize;
    if (view.size() - position < size_t{n} * 2) return false;
    if (accepted[head[0]]) {
      const uint32_t tag = uint32_t{head[0]} << 24 | uint32_t{head[1]} << 16;
      for (uint16_t i = 0; i < n; ++i) data.Positions.push_back(tag | U16(view.data() + position + 2 * i));
    }
    position += size_t{n} * 2;
  }
  return true;
}

// ---- Character codes ----------------------------------------------------------------------------

void TDataServer::GetCharVariants(const std::string& text, size_t& position, TWordList& codes) {
  CodeCharacter(text, position, codes, false);
}

void TDataServer::CodeCharacter(const std::string& text, size_t& position, TWordList& codes,
                                bool newCodes) {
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
    const int limit = fullWidth ? 0xFFFF - FirstFullGlyphCode : FirstFullGlyphCode - FirstHalfGlyphCode;
    const bool known = n >= 0 && n < limit &&
                       n < static_cast<int>(fullWidth ? FullGlyphs.size() : HalfGlyphs.size());
    codes.push_back(known ? static_cast<uint16_t>((fullWidth ? FirstFullGlyphCode : FirstHalfGlyphCode) + n) : 0);
    return;
  }
  // A full-width code in this group's byte order.
  const auto wide = [newCodes](uint8_t lead, uint8_t trail) {
    return static_cast<uint16_t>(newCodes ? lead << 8 | trail : trail << 8 | lead);
  };
  uint8_t lead = 0, trail = 0;
  if (b < 0x81) {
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
  const bool ignoreCase = SystemParam.IgnoreCase != 0, ignoreWidth = SystemParam.IgnoreWidth != 0;
  if (ignoreCase) {
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) AddUnique(codes, b ^ 0x20);
    if (lead == 0xA3 && ((trail >= 0xC1 && trail <= 0xDA) || (trail >= 0xE1 && trail <= 0xFA)))
      AddUnique(codes, wide(lead, trail ^ 0x20));
  }
  if (ignoreWidth) {
    const uint16_t tilde = wide(0xA1, 0xAB);
    for (size_t i = 0, cased = codes.size(); i < cased; ++i) {
      const uint16_t code = codes[i];
      if (code == '~') AddUnique(codes, tilde);
      if (code == tilde) AddUnique(codes, '~');
      if (code >= 33 && code <= 127) AddUnique(codes, wide(0xA3, static_cast<uint8_t>(code + 0x80)));
      const uint8_t codeLead = newCodes ? code >> 8 : code & 0xFF;
      const uint8_t codeTrail = newCodes ? code & 0xFF : code >> 8;
      if (code > 0xFF && codeLead == 0xA3 && codeTrail >= 0xA1) AddUnique(codes, codeTrail - 0x80);
    }
  }
}

// ---- Lookup -------------------------------------------------------------------------------------

void TDataServer::SearchDictionaryFile(const std::string& fileName, int item, TArticleState kind,
                                       const TStrSearchList& terms, TSearchResults& results) {
  const int32_t count = std::max(GetRecordCount(kind), 0);
  results.assign(static_cast<size_t>(count), TSearchResult{});
  FillSearchResults(1, results);
  std::vector<int32_t> slotOf(static_cast<size_t>(count), -1);
  TDictionaryLookup lookup(*this, item, slotOf);
  const bool open = lookup.Open(fileName);
  TSearchResults term;
  for (const TStrSearch& t : terms) {
    term.assign(results.size(), TSearchResult{});
    if (open) lookup.Match(t.Text, term);
    CombineTerm(t.Operator, term, results);
  }
}

void TDataServer::SearchItemKind(int item, TArticleState kind, const TStrSearchList& terms,
                                 TSearchResults& results) {
  const int32_t count = std::max(GetRecordCount(kind), 0);
  results.assign(static_cast<size_t>(count), TSearchResult{});
  if (terms.empty() || kind >= ItemKindCount) return;
  FillSearchResults(1, results);

  // Every dictionary volume of the kind, whatever the case of its name.
  const std::string pattern = TemplateToMask(GetFileName(3 * kind + 2));
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(platform::GbkPathToLocal(Folder), error)) {
    const std::string name = entry.path().filename().string();
    // The mask is plain ASCII, so a name it matches is the same in GBK.
    if (entry.is_regular_file(error) && fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
      files.push_back(Folder + name);
  }
  std::sort(files.begin(), files.end());

  std::vector<int32_t> slotOf(static_cast<size_t>(count), -1);
  std::vector<std::unique_ptr<TDictionaryLookup>> volumes;
  for (const auto& file : files) {
    auto lookup = std::make_unique<TDictionaryLookup>(*this, item, slotOf);
    if (lookup->Open(file)) volumes.push_back(std::move(lookup));
  }
  // A term holds for a record when any volume holds it; only then do the operators apply, so
  // that a negated term never selects a record that one of the volumes holds it for.
  TSearchResults term;
  for (const TStrSearch& t : terms) {
    term.assign(results.size(), TSearchResult{});
    for (auto& volume : volumes) volume->Match(t.Text, term);
    CombineTerm(t.Operator, term, results);
  }
}
