#pragma once
// The rule for reading a damaged data group: each read is refused, or gives what the same read of
// the good group gives. A damaged group never gives a wrong value as if it were right.

#include "dataaccess/Data2003.h"

#include "support/ReadEverything.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

// Which reads a damage answers for.
enum class THeld {
  // Every read. Texts of items are stored in the group's own control bytes, which its list file
  // names: without them the texts cannot be compared, and are not.
  Everything,
  // A flipped byte inside a stored value changes that value, which no check sum guards (a zlib
  // stream's aside): the reads of what the damaged file holds (its kinds' items, or the group's
  // own tables for any other file) are not held, nor contents, which show items of other kinds.
  OtherKinds,
};

// The item kinds whose files (index, content volumes, dictionaries) include `name`, by the
// reader's own file names; none for the group's other files.
inline std::array<bool, ItemKindCount> KindsOfFile(const TDataServer& reader,
                                                  const std::string& name) {
  std::array<bool, ItemKindCount> kinds{};
  for (int kind = 0; kind < ItemKindCount; ++kind)
    for (int fileId = 3 * kind; fileId < 3 * kind + 3; ++fileId) {
      const std::string pattern = reader.GetFileName(fileId);
      const size_t placeholder = pattern.find('%');
      if (pattern.empty()) continue;
      if (placeholder == std::string::npos ? name == pattern
                                           : name.starts_with(pattern.substr(0, placeholder)) &&
                                                 name.ends_with(pattern.substr(pattern.find('.'))))
        kinds[kind] = true;
    }
  return kinds;
}

// The item kind a read asks about; -1 for the group's own tables and the record counts.
inline int KindOfRead(const std::string& read) {
  for (int kind = 0; kind < ItemKindCount; ++kind)
    if (read.starts_with(std::string(kReadKindNames[kind]) + " ") && !read.ends_with(" count"))
      return kind;
  return -1;
}

// What a format's files cannot tell about their own damage.
struct TFormatLimits {
  // For each item kind, the kind whose items lend it values (-1: none). A 2003 group stores only a
  // picture's (and a table's) own values and takes the rest from the article that holds it, and
  // lists a page's articles by their dates and page numbers: when the articles' files are
  // damaged, those items read with fewer values, which the reader cannot tell from a group that
  // never had them.
  std::array<int, ItemKindCount> Lenders{-1, -1, -1, -1, -1};
  // Whether an index file stores its record count. A 2003 index holds as many records as fit: a
  // cut one reads as a group with fewer items of its kinds.
  bool CountsStored = true;
};

inline TFormatLimits LimitsOf(const TDataServer& reader) {
  if (dynamic_cast<const TData2003*>(&reader)) return {{-1, asArticle, asArticle, -1, asArticle}, false};
  return {};
}

// The item kind whose records a read counts ("picture count"); -1 for other reads.
inline int KindOfCount(const std::string& read) {
  for (int kind = 0; kind < ItemKindCount; ++kind)
    if (read == std::string(kReadKindNames[kind]) + " count") return kind;
  return -1;
}

// Holds the reads of `damaged` that `rule` names against `good`, for a damage to the group's file
// `file` (`reader` knows the group's file names); a read the good group does not have must be
// refused. `damage` names the damage in a failure.
inline void ExpectRefusedOrGood(const TReadResults& good, const TReadResults& damaged,
                                const TDataServer& reader, const std::string& file,
                                const std::string& damage, THeld rule = THeld::Everything) {
  const auto& tags = damaged.at("tag codes");
  const auto& goodTags = good.at("tag codes");
  // A group without tag codes (the older formats) stores its texts plain.
  const bool tagsKept = !goodTags || (tags && tags->GivesGoodOf(*goodTags));
  const std::array<bool, ItemKindCount> damagedKinds = KindsOfFile(reader, file);
  const TFormatLimits limits = LimitsOf(reader);
  const bool itemFile = std::find(damagedKinds.begin(), damagedKinds.end(), true) != damagedKinds.end();
  auto held = [&](const std::string& read) {
    const int kind = KindOfRead(read);
    if (kind >= 0 && !tagsKept) return false;
    if (kind >= 0 && limits.Lenders[kind] >= 0 && damagedKinds[limits.Lenders[kind]]) return false;
    const int counted = KindOfCount(read);
    if (counted >= 0 && !limits.CountsStored && damagedKinds[counted]) return false;
    if (rule == THeld::Everything) return true;
    if (kind < 0) return itemFile;
    return !damagedKinds[kind] && !(itemFile && read.ends_with(" content"));
  };
  for (const auto& [read, value] : damaged) {
    if (!value || !held(read)) continue;
    const auto found = good.find(read);
    EXPECT_TRUE(found != good.end() && found->second && value->GivesGoodOf(*found->second))
        << file << ", " << damage << ": " << read << " is neither refused nor what the good group gives";
  }
}
