#pragma once
// The counted lists that every record of the system is built from. On disc a list is an i32 count
// followed by its elements; in memory it is a vector whose size is the count.

#include <cstdint>
#include <string>
#include <vector>

using TIntegerList = std::vector<int32_t>;  // item numbers, value ids, anything integer
using TByteList = std::vector<uint8_t>;     // operator and field codes
using TTextStrList = std::vector<std::string>;  // GBK texts

// One search hit inside a paragraph or a list cell.
struct THitRange {
  uint8_t Mark = 0;    // non-zero on the first range that a search term produced
  int32_t Start = 0;   // 1-based byte position in the text
  int32_t Length = 0;  // bytes
  bool operator==(const THitRange&) const = default;
};
using TPointList = std::vector<THitRange>;  // kept sorted by Start
