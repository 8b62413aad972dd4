#include "dataaccess/Data2005Format.h"

#include "dataaccess/Data2005.h"
#include "foundation/StructureSettings.h"

#include "support/GlobalsGuard.h"
#include "support/Group2005Fixture.h"

#include <gtest/gtest.h>

// A group stores one tag byte per row its minor version knows, in the format's order: a row
// counted wrongly for a minor version moves every byte after it to another row.
TEST(Data2005Format, TagBytesOfEveryMinorVersionLandOnTheirRows) {
  TGlobalsGuard globals;
  fixtures::TScratchFolder work;
  SystemParam.WorkDir = work.Path();
  for (int minor = 0; minor <= 13; ++minor) {
    fixtures::TScratchFolder folder;
    fixtures::GoldenGroup2005(minor).WriteTo(folder);
    TData2005 reader;
    reader.Open(folder.Path());
    EXPECT_EQ(reader.TagCodes[69], minor >= 1 ? 0x03 : 0) << "minor " << minor;
    EXPECT_EQ(reader.TagCodes[67], minor >= 5 ? 0x04 : 0) << "minor " << minor;
    EXPECT_EQ(reader.TagCodes[81], 0x20) << "minor " << minor;  // stored between rows 67 and 68
    EXPECT_EQ(reader.TagCodes[79], 0x1A) << "minor " << minor;
    EXPECT_EQ(reader.TagCodes[80], minor >= 9 ? 0x1B : 0) << "minor " << minor;
    EXPECT_NE(reader.GetValueList(1), nullptr) << "minor " << minor;  // the directory after the tags
  }
}

TEST(Data2005Format, VolumeNumbersAreThreeUpperCaseHexDigits) {
  struct Case { uint32_t volume; const char* name; };
  const Case cases[] = {{0, "ARTI000.CNT"}, {1, "ARTI001.CNT"}, {26, "ARTI01A.CNT"},
                        {0xFFF, "ARTIFFF.CNT"}, {0x1000, "ARTI1000.CNT"}};
  for (const auto& c : cases)
    EXPECT_EQ(data2005::VolumeFileName(data2005::kFileNamePatterns[1], c.volume), c.name);
  EXPECT_EQ(data2005::VolumeFileName("LIST.CNT", 7), "LIST.CNT");
}
