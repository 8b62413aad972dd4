#include "foundation/Chinese.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "foundation/Tools.h"
#include "platform/GbkText.h"

TChineseScript CurrentScript = csSimplified;
TChineseList WordPairs;

namespace {

#include "foundation/ChinesePinyinTable.inc"

const std::string& WordOf(const TChineseInfo& pair, TChineseScript script) {
  return script == csSimplified ? pair.Simplified : pair.Traditional;
}

uint16_t LeadKey(const char* bytes) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 |
                               static_cast<unsigned char>(bytes[1]));
}

void CheckPair(const TChineseInfo& pair) {
  if (pair.Simplified.size() != pair.Length || pair.Traditional.size() != pair.Length)
    throw std::invalid_argument("word pair whose words are not Length bytes long");
}

std::string Convert(std::string_view text, const TChineseList& pairs, TChineseScript from) {
  std::string out(text);
  size_t pos = 0;
  while (pos + 1 < out.size()) {
    if (!IsLeadByte(out[pos])) {
      ++pos;
      continue;
    }
    int32_t found = pairs.FindAt(out, pos, from);
    if (found < 0) {
      pos += 2;
      continue;
    }
    const TChineseInfo& pair = pairs[found];
    const std::string& target = WordOf(pair, from == csSimplified ? csTraditional : csSimplified);
    out.replace(pos, pair.Length, target);
    pos += pair.Length;
  }
  return out;
}

}  // namespace

// ---- TChineseList ----

void TChineseList::Add(TChineseInfo pair) {
  CheckPair(pair);
  items_.push_back(std::move(pair));
  IndexPair(Count() - 1);
}

void TChineseList::Insert(int32_t index, TChineseInfo pair) {
  CheckPair(pair);
  if (index < 0 || index > Count()) throw std::out_of_range("word pair index");
  items_.insert(items_.begin() + index, std::move(pair));
  Reindex();
}

void TChineseList::Replace(int32_t index, TChineseInfo pair) {
  CheckPair(pair);
  items_.at(static_cast<size_t>(index)) = std::move(pair);
  Reindex();
}

void TChineseList::Delete(int32_t index) {
  if (index < 0 || index >= Count()) throw std::out_of_range("word pair index");
  items_.erase(items_.begin() + index);
  Reindex();
}

void TChineseList::Assign(std::vector<TChineseInfo> pairs) {
  for (const auto& pair : pairs) CheckPair(pair);
  items_ = std::move(pairs);
  Reindex();
}

void TChineseList::Clear() {
  items_.clear();
  Reindex();
}

void TChineseList::IndexPair(int32_t index) {
  const TChineseInfo& pair = items_[static_cast<size_t>(index)];
  for (TChineseScript script : {csSimplified, csTraditional}) {
    const std::string& word = WordOf(pair, script);
    if (word.size() >= 2)
      byLead_[script][LeadKey(word.data())].push_back(index);
    else if (word.size() == 1)
      oneByte_[script].push_back(index);
  }
}

void TChineseList::Reindex() {
  for (int script = 0; script < 2; ++script) {
    byLead_[script].clear();
    oneByte_[script].clear();
  }
  for (int32_t i = 0; i < Count(); ++i) IndexPair(i);
}

int32_t TChineseList::FindAt(std::string_view text, size_t pos, TChineseScript from) const {
  if (pos >= text.size()) return -1;
  static const std::vector<int32_t> kNone;
  const std::vector<int32_t>* longer = &kNone;
  if (pos + 1 < text.size()) {
    auto bucket = byLead_[from].find(LeadKey(text.data() + pos));
    if (bucket != byLead_[from].end()) longer = &bucket->second;
  }
  const std::vector<int32_t>& shorter = oneByte_[from];
  // Merge the two candidate lists in list order; the first pair that matches wins.
  size_t a = 0;
  size_t b = 0;
  while (a < longer->size() || b < shorter.size()) {
    int32_t index;
    if (b == shorter.size() || (a < longer->size() && (*longer)[a] < shorter[b]))
      index = (*longer)[a++];
    else
      index = shorter[b++];
    const std::string& word = WordOf(items_[static_cast<size_t>(index)], from);
    if (pos + word.size() <= text.size() && text.compare(pos, word.size(), word) == 0) return index;
  }
  return -1;
}

// ---- Conversion ----

std::string SimplifiedToTraditional(std::string_view text, const TChineseList& pairs) {
  return Convert(text, pairs, csSimplified);
}

std::string TraditionalToSimplified(std::string_view text, const TChineseList& pairs) {
  return Convert(text, pairs, csTraditional);
}

std::string ConvertText(std::string_view text, TChineseScript fromScript) {
  if (fromScript == CurrentScript) return std::string(text);
  return CurrentScript == csSimplified ? TraditionalToSimplified(text) : SimplifiedToTraditional(text);
}

// ---- Pinyin initials ----

namespace {

// First-level characters (GB2312 rows 16 to 55) are ordered by pinyin: for each letter the largest
// code (row x 100 + column) whose characters start with it. "i", "u" and "v" start no syllable and
// repeat the bound before them.
constexpr struct {
  char Letter;
  int Bound;
} kFirstLevelBounds[] = {
    {'a', 1636}, {'b', 1832}, {'c', 2077}, {'d', 2273}, {'e', 2301}, {'f', 2432}, {'g', 2593},
    {'h', 2786}, {'i', 2786}, {'j', 3105}, {'k', 3211}, {'l', 3471}, {'m', 3634}, {'n', 3721},
    {'o', 3729}, {'p', 3857}, {'q', 4026}, {'r', 4085}, {'s', 4389}, {'t', 4557}, {'u', 4557},
    {'v', 4557}, {'w', 4683}, {'x', 4924}, {'y', 5248}, {'z', 5594}};

// Row 2: the number that a column stands for (Roman numerals, numbers with a period, in
// parentheses, circled, parenthesised hanzi numbers), 0 for the empty columns.
int RowTwoNumber(int column) {
  if (column >= 1 && column <= 10) return column;         // small Roman numerals
  if (column >= 17 && column <= 36) return column - 16;   // numbers with a period
  if (column >= 37 && column <= 56) return column - 36;   // numbers in parentheses
  if (column >= 57 && column <= 66) return column - 56;   // circled numbers
  if (column >= 69 && column <= 78) return column - 68;   // parenthesised hanzi numbers
  if (column >= 81 && column <= 92) return column - 80;   // capital Roman numerals
  return 0;
}

// The key of an ASCII digit or letter (letters in lower case); empty for any other byte.
std::string AsciiKey(char c) {
  if (IsAsciiDigit(c) || IsAsciiLetter(c)) return std::string(1, AsciiLower(c));
  return {};
}

// The key letters of one GB2312 character (row and column from 1 to 94); empty for nothing.
std::string CharacterKey(int row, int column) {
  if (row == 2) {
    int number = RowTwoNumber(column);
    if (number == 0) return {};
    return std::string(1, number <= 9 ? static_cast<char>('0' + number)
                                      : static_cast<char>('a' + number - 10));
  }
  if (row == 3) {
    return AsciiKey(static_cast<char>(0x20 + column));
  }
  if (row >= 16 && row <= 55) {
    int code = row * 100 + column;
    for (const auto& bound : kFirstLevelBounds)
      if (bound.Bound >= code) return std::string(1, bound.Letter);
    return {};
  }
  if (row >= 56 && row <= 87) return std::string(1, kSecondLevelInitials[row - 56][column - 1]);
  return {};
}

}  // namespace

std::string PinyinInitials(std::string_view text) {
  std::string key;
  size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      key += AsciiKey(static_cast<char>(lead));
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) break;  // a lead byte at the very end gives nothing
    auto trail = static_cast<unsigned char>(text[i + 1]);
    if (lead >= 0xA1 && lead <= 0xFE) {
      key += trail <= 0xA0 ? std::string("z") : CharacterKey(lead - 0xA0, trail - 0xA0);
      i += 2;
    } else if (lead >= 0x81 && lead <= 0xA0) {
      i += 2;  // a GBK character outside GB2312 gives nothing, and its second byte is no letter
    } else {
      ++i;  // 0x80 and 0xFF lead nothing
    }
  }
  // A run of digits at the start moves behind the run of letters that follows it.
  size_t digits = 0;
  while (digits < key.size() && key[digits] >= '0' && key[digits] <= '9') ++digits;
  size_t letters = digits;
  while (letters < key.size() && key[letters] >= 'a' && key[letters] <= 'z') ++letters;
  std::rotate(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(digits),
              key.begin() + static_cast<std::ptrdiff_t>(letters));
  return key;
}
