#pragma once
// Article links inside page files. A page PDF that the program shows through its local server
// points back into the program with links of the form
//
//   "http://" host "/a/" digits NUL*      host: "127.0.0.1" or "localhost" (both 9 bytes)
//
// where digits is the article's record number in its data group and the NUL bytes that follow
// pad the field to the width it was written with. When articles are renumbered the field is
// rewritten in place, so that the file keeps its length and every byte outside the fields: the
// PDF's cross-reference offsets stay valid. A link may also be renamed: "a/" and the field then
// hold a name of the article's own in place of its number.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

// The new number of an article, -1 when the article is not in the new group.
using TArticleNumberMap = std::function<int32_t(int32_t source)>;

// The name that replaces "a/" + the field of a link to an article; empty leaves the link alone.
using TArticleLinkRename = std::function<std::string(int32_t source)>;

struct TPageLinkReport {
  int Rewritten = 0;  // fields that now name the article's new number
  int Blanked = 0;    // fields filled with NUL bytes: the article is not in the new group
  int TooLong = 0;    // fields filled with NUL bytes: the new number has more digits than the field
};

// Rewrites every article link field of bytes in place. A field whose digits do not form a record
// number is treated as naming no article in the new group; one too short for the new number is
// blanked as well, since its old number names another article there.
TPageLinkReport RewriteArticleLinks(std::span<uint8_t> bytes, const TArticleNumberMap& map);

// The same over a file (GBK path), mapped into memory. False when the file cannot be opened for
// writing or mapped; an empty file has nothing to rewrite and gives true.
bool RewritePageFileLinks(const std::string& fileName, const TArticleNumberMap& map,
                          TPageLinkReport& report);

// Writes each article's name over "a/" and the field of its links, padded with NUL bytes; a name
// longer than that span leaves the link as it was (TooLong). Blanked stays 0.
TPageLinkReport RenameArticleLinks(std::span<uint8_t> bytes, const TArticleLinkRename& rename);
bool RenamePageFileLinks(const std::string& fileName, const TArticleLinkRename& rename,
                         TPageLinkReport& report);
