#pragma once
// Where the cells of a stored table get their search hits: the current reader's hit marking,
// applied for the item that shows the table.

#include "render/TableCellHits.h"

#include <cstdint>

struct TSearchList;

// A hit finder for the cells of a table shown with item itemNumber of the search's kind in the
// calling thread's current group. The item's value ids are read once, now; every cell text is
// then marked as body text. The finder keeps its own copy of the search, so that of the cells it
// is asked about, in that order, only the first range of each term carries the first-match mark
// (as far as the marks were still set when the finder was made). An empty finder (no hits) when
// there is no search, no current reader or the item cannot be read.
TCellHitFinder ReaderCellHitFinder(const TSearchList* search, int32_t itemNumber);
