#pragma once
// Simplified/traditional conversion by a table of word pairs, and the quick-find key of a text
// (its characters reduced to pinyin initials, letters and digits). Every text here is GBK.
//
// All built-in texts are simplified; the user may switch the display to traditional characters.
// Every form converts its own texts when it is created (ConvertComponentTexts of
// foundation/forms/FormSetup.h, with script 0).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum TChineseScript : uint8_t { csSimplified = 0, csTraditional = 1 };

// The script the display uses; set at start-up and when the configuration is loaded or the
// settings are applied.
extern TChineseScript CurrentScript;

// One word pair: both words are exactly Length bytes of GBK text.
struct TChineseInfo {
  uint8_t Length = 0;
  std::string Simplified;
  std::string Traditional;
  bool operator==(const TChineseInfo&) const = default;
};

// The word pairs in the order they were loaded; the first pair that matches wins. The list keeps
// an index of its words by their first two bytes, so that a conversion tries only the pairs that
// can match at a position, still in list order; every change goes through the members below.
class TChineseList {
public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  const TChineseInfo& operator[](int32_t index) const { return items_.at(static_cast<size_t>(index)); }
  const std::vector<TChineseInfo>& Items() const { return items_; }

  // A pair whose words are not both Length bytes is refused with std::invalid_argument.
  void Add(TChineseInfo pair);
  void Insert(int32_t index, TChineseInfo pair);
  void Replace(int32_t index, TChineseInfo pair);
  void Delete(int32_t index);
  void Assign(std::vector<TChineseInfo> pairs);
  void Clear();

  // The first pair in list order whose word in script `from` fits before the end of `text` and
  // equals its bytes at `pos`; -1 when none does. A pair of length 0 never matches.
  int32_t FindAt(std::string_view text, size_t pos, TChineseScript from) const;

private:
  void IndexPair(int32_t index);
  void Reindex();

  std::vector<TChineseInfo> items_;
  // Per script: pair numbers (ascending) by the word's first two bytes, and the one-byte words.
  std::unordered_map<uint16_t, std::vector<int32_t>> byLead_[2];
  std::vector<int32_t> oneByte_[2];
};

// The one global list; empty until the configuration is loaded.
extern TChineseList WordPairs;

// The text with every simplified word of `pairs` replaced by its traditional twin, scanning from
// the start; lengths never change. Bytes below 0x81 are stepped over one at a time; at any other
// byte the first matching pair is applied and skipped, or, when none matches, two bytes are skipped.
std::string SimplifiedToTraditional(std::string_view text, const TChineseList& pairs = WordPairs);
// The same with the roles of the two words exchanged.
std::string TraditionalToSimplified(std::string_view text, const TChineseList& pairs = WordPairs);

// The text unchanged when `fromScript` is CurrentScript, otherwise converted to CurrentScript
// through WordPairs.
std::string ConvertText(std::string_view text, TChineseScript fromScript);

// The quick-find key of a text: ASCII digits kept and letters lower-cased; GB2312 numbers
// (Roman, with a period, parenthesised, circled) as "1"-"9" and "a"-"k" for ten to twenty;
// full-width digits and letters as their ASCII forms; hanzi as their pinyin initials; a second
// byte not above 0xA0 after a lead byte from 0xA1 gives "z"; anything else nothing. Finally a run
// of digits at the start of the key moves behind the run of letters that follows it.
std::string PinyinInitials(std::string_view text);
