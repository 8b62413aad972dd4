#pragma once
// A small reader of DIC files for the tests, written from the lookup's description of the format
// and not from the writer: it decodes a dictionary file and chains a phrase through it the way the
// full-text lookup does, so that the tests check the writer's bytes against the reading side.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dictest {

struct TPosting {
  uint32_t Record = 0;
  std::vector<uint32_t> Positions;  // field << 24 | high << 16 | low, in file order
};

struct TDicFile {
  std::map<uint16_t, std::vector<TPosting>> Codes;
  std::vector<uint16_t> EntryOrder;  // codes as the directory lists them
  std::vector<std::pair<uint32_t, uint32_t>> Spans;  // (offset, length) per entry
  size_t FileSize = 0;
};

inline uint32_t Get(const std::vector<uint8_t>& b, size_t at, int width) {
  uint32_t v = 0;
  for (int i = 0; i < width; ++i) v |= uint32_t(b.at(at + i)) << (8 * i);
  return v;
}

// nullopt when the file cannot be read or any count runs past its end.
inline std::optional<TDicFile> ReadDic(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
  TDicFile dic;
  dic.FileSize = b.size();
  try {
    const uint32_t count = Get(b, 16, 2);
    for (uint32_t e = 0; e < count; ++e) {
      const size_t at = 18 + 10 * e;
      const uint16_t code = uint16_t(Get(b, at, 2));
      const uint32_t offset = Get(b, at + 2, 4), length = Get(b, at + 6, 4);
      dic.EntryOrder.push_back(code);
      dic.Spans.emplace_back(offset, length);
      auto& postings = dic.Codes[code];
      size_t p = offset;
      while (p < size_t(offset) + length) {
        TPosting posting;
        posting.Record = Get(b, p, 4);
        const uint32_t segments = Get(b, p + 4, 2);
        p += 6;
        for (uint32_t s = 0; s < segments; ++s) {
          const uint32_t field = b.at(p), high = b.at(p + 1), n = Get(b, p + 2, 2);
          p += 4;
          for (uint32_t k = 0; k < n; ++k, p += 2)
            posting.Positions.push_back(field << 24 | high << 16 | Get(b, p, 2));
        }
        postings.push_back(std::move(posting));
      }
      if (p != size_t(offset) + length) return std::nullopt;
    }
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
  return dic;
}

// One character of a phrase: its code (0: a blank, which has none) and the positions it takes.
struct TQueryChar {
  uint16_t Code = 0;
  uint32_t Step = 0;
};

// The characters of a phrase in stored form (a self-made character written 0x01 number 0x01), for
// a group with halfWidth half-width self-made characters; leadFirst: the codes of minor versions 8
// and later (lead byte high), otherwise trail byte high.
inline std::vector<TQueryChar> QueryChars(std::string_view phrase, uint32_t halfWidth, bool leadFirst) {
  std::vector<TQueryChar> chars;
  for (size_t i = 0; i < phrase.size();) {
    const uint8_t b = uint8_t(phrase[i]);
    if (b == 0x01) {
      const size_t close = phrase.find('\x01', i + 1);
      const uint32_t n = std::stoul(std::string(phrase.substr(i + 1, close - i - 1)));
      chars.push_back(n < halfWidth ? TQueryChar{uint16_t(256 + n), 1}
                                    : TQueryChar{uint16_t(4352 + n - halfWidth), 2});
      i = close + 1;
    } else if (b >= 0x81) {
      const uint8_t t = uint8_t(phrase[i + 1]);
      const auto code = uint16_t(leadFirst ? b << 8 | t : t << 8 | b);
      chars.push_back(b == 0xA1 && t == 0xA1 ? TQueryChar{0, 2} : TQueryChar{code, 2});
      i += 2;
    } else {
      chars.push_back(b == ' ' ? TQueryChar{0, 1} : TQueryChar{b, 1});
      ++i;
    }
  }
  return chars;
}

// The records in which the phrase's characters stand at consecutive positions of one field whose
// code is in fields.
inline std::set<uint32_t> FindPhrase(const TDicFile& dic, std::string_view phrase, uint32_t halfWidth,
                                     const std::set<uint32_t>& fields, bool leadFirst) {
  std::map<uint32_t, std::set<uint32_t>> current;  // record -> positions the next char must take
  bool first = true;
  for (const TQueryChar& c : QueryChars(phrase, halfWidth, leadFirst)) {
    if (c.Code == 0) {
      std::map<uint32_t, std::set<uint32_t>> moved;
      for (auto& [record, positions] : current)
        for (uint32_t p : positions) moved[record].insert(p + c.Step);
      current = std::move(moved);
      continue;
    }
    const auto found = dic.Codes.find(c.Code);
    if (found == dic.Codes.end()) return {};
    std::map<uint32_t, std::set<uint32_t>> next;
    for (const TPosting& posting : found->second)
      for (uint32_t p : posting.Positions) {
        if (!fields.count(p >> 24)) continue;
        if (first || (current.count(posting.Record) && current.at(posting.Record).count(p)))
          next[posting.Record].insert(p + c.Step);
      }
    current = std::move(next);
    first = false;
  }
  std::set<uint32_t> records;
  for (const auto& [record, positions] : current)
    if (!positions.empty()) records.insert(record);
  return records;
}

}  // namespace dictest
