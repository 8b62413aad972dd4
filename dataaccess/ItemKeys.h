#pragma once
// Item keys: the name an item goes by outside the archive (in page PDFs, file names and article
// links), made from its date, its first page and its 条号, and the lookup of an item by its key.

#include "foundation/CountedLists.h"
#include "foundation/StructureTables.h"
#include "foundation/ToolsDates.h"

#include <cstdint>
#include <string>

class TDataServer;
struct TFormatIndex;

// The key of an item: its date key, its first page's key and its 条号 in two places, every blank
// turned into "0"; pictures append ".T" and tables ".B" with their sequence number the same way.
std::string ItemKeyText(const std::string& dateKey, const std::string& pageKey, int tiaoHao);
std::string ElementKeySuffix(TArticleState kind, int sequence);
// The key of an item of the reader's group from its record's date, page values and 条号 value; a
// 条号 of 100 or more counts as 0 when zeroLargeNumbers is set (the picture viewer's titles).
std::string ItemKeyOf(TDataServer& reader, TPackedDate date, const TIntegerList& pages, int32_t tiaoHaoId,
                      bool zeroLargeNumbers);
// The name stem of a page's files in the work folder: its date key and its first page's key.
std::string PageImageFileName(TDataServer& reader, const TFormatIndex& page);

// The items of a kind that carry a numbered value (a page, a 条号) in a group; none when the
// catalogue has no such value there.
const TIntegerList* NumberedItems(int item, int32_t number, int32_t groupId, TArticleState kind);

// The item of the kind that a key names in the reader's group, -1 none. A key is an optional
// prefix letter, the date key, the page key and two places of 条号; the item is looked up in the
// catalogue's values of page and 条号, and taken from the first date node of its day that lists it.
int32_t FindItemByKey(TDataServer& reader, const std::string& key, TArticleState kind);
