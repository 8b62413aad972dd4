#pragma once
// Search hits inside the cell texts of a stored table, shared by drawing and the HTML writer.

#include "foundation/CountedLists.h"

#include <cstdint>
#include <functional>
#include <string>

// The hits of a search in one cell text, as the reader's hit marking finds them for the table's
// item: 1-based byte ranges sorted by start. An empty function stands for "no search".
using TCellHitFinder = std::function<TPointList(const std::string& text)>;

// The ranges of `text` to highlight under a highlight style: 2 every range, 1 the ranges carrying
// the first-match mark, 0 none (then nothing is searched). Ranges outside the text are dropped.
TPointList ShownCellHits(const TCellHitFinder& hits, const std::string& text,
                         uint8_t highlightStyle);
