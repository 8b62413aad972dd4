#pragma once
// Article links inside page files. A page PDF that the program shows through its local server
// points back into the program with links of the form
//
//   "http://" host "/a/" digits NUL*      host: "127.0.0.1" or "localhost" (both 9 bytes)
//
// where digits is the article's record number in its data group and the NUL bytes that follow
// pad the field to the width it was written with. When articles are renumbered the field is
// rewritten in place, so that the file keeps its length and every byte outside the fields: the
// PDF's cross-reference offsets stay valid.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

// The new number of an article, -1 when the article is not in the new group.
using TArticleNumberMap = std::function<int32_t(int32_t source)>;

struct TPageLinkReport {
  int Rewritten = 0;  // fields that now name the article's new number
  int Blanked = 0;    // fields filled with NUL bytes: the article is not in the new group
  int TooLong = 0;    // fields left as they were: the new number has more digits than the field
};

// Rewrites every article link field of bytes in place. A field whose digits do not form a record
// number is treated as naming no article in the new group.
TPageLinkReport RewriteArticleLinks(std::span<uint8_t> bytes, const TArticleNumberMap& map);

// The same over a file (GBK path), mapped into memory. False when the file cannot be opened for
// writing or mapped; an empty file has nothing to rewrite and gives true.
bool RewritePageFileLinks(const std::string& fileName, const TArticleNumberMap& map,
                          TPageLinkReport& report);
