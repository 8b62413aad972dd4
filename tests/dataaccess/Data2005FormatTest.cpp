#include "dataaccess/Data2005Format.h"

#include <gtest/gtest.h>

TEST(Data2005Format, TagOrderGrowsWithTheMinorVersion) {
  const size_t counts[] = {65, 66, 67, 70, 70, 71, 72, 72, 72, 73, 76, 78, 80, 82};
  for (int minor = 0; minor <= 13; ++minor)
    EXPECT_EQ(data2005::TagOrder(minor).size(), counts[minor]) << "minor " << minor;
  EXPECT_EQ(data2005::TagOrder(5)[70], 79);  // the 71st byte of minor 5 is the right-lower note
  auto full = data2005::TagOrder(13);
  EXPECT_EQ(std::vector<uint8_t>(full.begin(), full.end()),
            std::vector<uint8_t>(data2005::kFullTagOrder.begin(), data2005::kFullTagOrder.end()));
}

TEST(Data2005Format, VolumeNumbersAreThreeUpperCaseHexDigits) {
  struct Case { uint32_t volume; const char* name; };
  const Case cases[] = {{0, "ARTI000.CNT"}, {1, "ARTI001.CNT"}, {26, "ARTI01A.CNT"},
                        {0xFFF, "ARTIFFF.CNT"}, {0x1000, "ARTI1000.CNT"}};
  for (const auto& c : cases)
    EXPECT_EQ(data2005::VolumeFileName(data2005::kFileNamePatterns[1], c.volume), c.name);
  EXPECT_EQ(data2005::VolumeFileName("LIST.CNT", 7), "LIST.CNT");
}
