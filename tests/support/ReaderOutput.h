#pragma once
// What a reader gives back, put in one line for comparing: the texts of paragraphs, the kinds of a
// section list's entries, and the little-endian numbers of a stored file.

#include "foundation/StructureTrees.h"

#include <cstdint>
#include <string>
#include <variant>

namespace fixtures {

// The paragraphs' texts, separated by "|".
inline std::string ParagraphTexts(const TParagraphSections& paragraphs) {
  std::string joined;
  for (const auto& p : paragraphs) joined += (joined.empty() ? "" : "|") + p.Text;
  return joined;
}

// The kinds of a list's entries, separated by ",", with "-" after those without a record.
inline std::string SectionKinds(const TSectionList& list) {
  std::string kinds;
  for (const auto& item : list) {
    if (!kinds.empty()) kinds += ",";
    kinds += std::to_string(int(item.Kind));
    if (std::holds_alternative<std::monostate>(item.Section)) kinds += "-";
  }
  return kinds;
}

// The i32 stored at byte `at` of a file's bytes.
inline int32_t StoredI32(const std::string& bytes, size_t at) {
  return int32_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8 | uint8_t(bytes[at + 2]) << 16 |
                 uint32_t(uint8_t(bytes[at + 3])) << 24);
}

}  // namespace fixtures
