/*
 * Filters a finder's hits by highlight style and by the bounds of the text.
 */
#include "render/TableCellHits.h"

#include <algorithm>

TPointList ShownCellHits(const TCellHitFinder& hits, const std::string& text,
                         uint8_t highlightStyle) {
  if (!hits || highlightStyle == 0 || text.empty()) return {};
  TPointList shown = hits(text);
  // Start 3 with Length 2 ends at byte 4; 64 bits keep that sum from overflowing.
  const int64_t size = int64_t(text.size());
  std::erase_if(shown, [&](const THitRange& r) {
    return (highlightStyle == 1 && r.Mark == 0) || r.Start < 1 || r.Length < 1 ||
           int64_t(r.Start) + r.Length - 1 > size;
  });
  return shown;
}
