#pragma once
// Hot zones of a rendering: the rectangles that the viewer hit-tests for links, pictures, tables
// and the areas of a page image, in document pixels of the drawing pass that added them.

#include <cstdint>
#include <string>
#include <vector>

struct TFocus {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  std::string Target;   // a link's visible text (GBK); empty for other kinds
  int32_t Number = -1;  // kind 1: the picture's or table's item number; kind 2: the link's target
                        // number; kind 3: the area's article
  uint8_t Kind = 0;     // 1 picture or ruled table, 2 link, 3 page-image area, 4 extra item
  bool operator==(const TFocus&) const = default;
};

// In the order the zones were added; hit-testing takes the first zone that holds the point.
using TFocusList = std::vector<TFocus>;

// The index of the first zone that holds the point, edges included; -1 when none does.
inline int FocusAt(const TFocusList& zones, int x, int y) {
  for (size_t i = 0; i < zones.size(); ++i) {
    const TFocus& zone = zones[i];
    if (zone.Left <= x && x <= zone.Right && zone.Top <= y && y <= zone.Bottom) return static_cast<int>(i);
  }
  return -1;
}
