// Recognising old editions in a folder: the detectors, the converter chosen and the date texts.
#include "production/oldeditions/OldEditionFixtures.h"
#include "production/oldeditions/OldEditionFolders.h"

#include "support/GroupFixtures.h"

#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "production/PrevEdition.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using platform::Gbk;

namespace {

// Googletest builds a new fixture for each test, so the member below is constructed before a test
// body starts and destroyed after it ends.
class PrevEdition : public ::testing::Test {
protected:
  oldfix::TOldEditionsSwitchedOn editions;
};

// One folder to build and what must come out of it. The last three texts are the answers of
// PrevEditionDateText to the selectors 0, 1 and 2, kept here in UTF-8 and turned into GBK for the
// comparison.
struct TDetectionCase {
  const char* name;
  std::function<void(const std::string&)> build;
  // Holds a year for the newspapers but the disk number for the magazine, where disk 2 gives 2. It
  // need not be where the period starts: the 1995 row runs from 1991.
  uint16_t year;
  uint8_t edition, kinds;
  uint16_t contents;
  const char* converter;
  const char *start, *end, *range;
};

}  // namespace

TEST_F(PrevEdition, EveryFixtureFolderIsRecognised) {
  const TDetectionCase cases[] = {
      {"first newspaper 1998", oldfix::Build1998Edition, 1998, 0, 7, 0x80DB, "TCobalt1998", "1998年01月01日",
       "1998年12月31日", "1998年"},
      {"first newspaper 2000", oldfix::Build2000Edition, 2000, 0, 7, 0x80DB, "TCobalt2000", "2000年01月01日",
       "2000年12月31日", "2000年"},
      {"second newspaper 1999", oldfix::Build2001Edition, 1999, 1, 7, 0x80DB, "TCobalt2001", "1999年01月01日",
       "1999年12月31日", "1999年"},
      {"second newspaper 1995", oldfix::Build2002Edition, 1995, 1, 7, 0x80DB, "TCobalt2002", "1991年01月01日",
       "1995年12月31日", "1991年到1995年"},
      {"magazine disk 2 beside disk 3", oldfix::BuildMagazineDisk, 2, 2, 3, 0x801B, "TQuillUpgrader", "1973年第1期",
       "1984年第12期", "1973年第1期到1984年第12期"},
  };
  for (const auto& c : cases) {
    fixtures::TScratchFolder folder;
    c.build(folder.Path());
    TPrevDataResult result;
    DetectPrevEdition(folder.Path(), result);
    EXPECT_EQ(result.Year, c.year) << c.name;
    EXPECT_EQ(result.Edition, c.edition) << c.name;
    EXPECT_EQ(result.Kinds, c.kinds) << c.name;
    EXPECT_EQ(result.Contents, c.contents) << c.name;
    const TUpgraderClass* cls = UpgraderClassFor(result);
    // Fatal, because the pointer is read on the next line. A failure here also leaves the
    // remaining rows unrun.
    ASSERT_TRUE(cls) << c.name;
    EXPECT_STREQ(cls->Name, c.converter) << c.name;
    EXPECT_EQ(PrevEditionDateText(result, 0), Gbk(c.start)) << c.name;
    EXPECT_EQ(PrevEditionDateText(result, 1), Gbk(c.end)) << c.name;
    EXPECT_EQ(PrevEditionDateText(result, 2), Gbk(c.range)) << c.name;
    // The selectors with a text stop at 2; 3 gives an empty string.
    EXPECT_EQ(PrevEditionDateText(result, 3), "") << c.name;
  }
}

TEST_F(PrevEdition, AFolderThatFailsItsSourceCheckIsNoEdition) {
  fixtures::TScratchFolder folder;
  oldfix::Build1998Edition(folder.Path());
  // Taking one folder out of an otherwise complete 1998 edition is enough to make its check fail.
  std::filesystem::remove_all(folder.Path() + "9807");
  // Installer files of the magazine too: after the failed check it is not tried.
  oldfix::WriteFile(folder.Path(), "青羽.EXE", "MZ");
  oldfix::WriteFile(folder.Path(), "卸载青羽.EXE", "MZ");
  oldfix::MakeFolder(folder.Path(), "DISK1");
  TPrevDataResult result;
  DetectPrevEdition(folder.Path(), result);
  EXPECT_EQ(result.Year, 0);
  EXPECT_EQ(result.Edition, 0);
}

// The year is a little-endian 16-bit number. In the first row bytes 1 and 2 are CF 07, so 0x07CF =
// 1999. In the second, byte 1 gives 0xCE00, which is outside the years, and byte 2 gives 0x07CE =
// 1998. A two-byte file is too short for even the first reading.
TEST_F(PrevEdition, RiqiYearIsReadAtByteOneThenTwo) {
  const struct {
    const char* name;
    std::string riqi;
    uint16_t year;
  } cases[] = {
      {"1999 at byte 1, wins without looking further", std::string("\x00\xCF\x07\x07", 4), 1999},
      {"byte 1 outside the years, byte 2 inside", std::string("\x00\x00\xCE\x07", 4), 1998},
      {"both outside", std::string("\x00\x01\x01\x01", 4), 0},
      {"too short", std::string("\x00\xCF", 2), 0},
  };
  for (const auto& c : cases) {
    fixtures::TScratchFolder folder;
    oldfix::WriteFile(folder.Path(), "README.TXT", Gbk("岚州商报"));
    oldfix::WriteFile(folder.Path(), "RIQI.IDX", c.riqi);
    TPrevDataResult result;
    EXPECT_EQ(DetectPaperByReadme(folder.Path(), result), c.year) << c.name;
    // The kinds are set even in the rows where no year is found.
    EXPECT_EQ(result.Kinds, 7) << c.name;
  }
}

TEST_F(PrevEdition, SwitchedOffDetectorsFindNothing) {
  for (int feature : {LanZhouPaperFeature, ChengChuanPaperFeature, QingYuMagazineFeature})
    EditionFeatures.Exclude(feature);
  for (const auto& build : {oldfix::Build1998Edition, oldfix::Build2002Edition, oldfix::BuildMagazineDisk}) {
    fixtures::TScratchFolder folder;
    build(folder.Path());
    TPrevDataResult result;
    DetectPrevEdition(folder.Path(), result);
    EXPECT_EQ(result.Year, 0);
    // After a miss the last detector's kinds stay.
    EXPECT_EQ(result.Kinds, 3);
    EXPECT_EQ(result.Contents, 0x801B);
  }
}

TEST_F(PrevEdition, ConverterByEditionAndYear) {
  const struct {
    uint8_t edition;
    uint16_t year;
    const char* converter;
  } cases[] = {{0, 1997, "TCobalt1998"}, {0, 1998, "TCobalt1998"}, {0, 1999, "TCobalt2000"}, {0, 2000, "TCobalt2000"},
               {0, 2001, "TCobalt2001"}, {0, 2002, "TCobalt2002"}, {0, 2003, "TCobalt2002"}, {1, 1996, "TCobalt2002"},
               {1, 1997, "TCobalt2001"}, {1, 2001, "TCobalt2001"}, {1, 2002, "TCobalt2002"}, {2, 4, "TQuillUpgrader"}};
  // Edition 1 does not follow the years in order: 1997 and 2001 use TCobalt2001, while 1996 and
  // 2002 on either side both use TCobalt2002.
  for (const auto& c : cases) {
    // The result takes the year first and the edition second, the reverse of the table's columns.
    const TUpgraderClass* cls = UpgraderClassFor(TPrevDataResult{c.year, c.edition, 0, 0});
    ASSERT_TRUE(cls);
    EXPECT_STREQ(cls->Name, c.converter) << int(c.edition) << " " << c.year;
  }
  // An edition number with no converter gives null, so the pointer has to be tested before use.
  EXPECT_EQ(UpgraderClassFor(TPrevDataResult{2000, 3, 0, 0}), nullptr);
  EXPECT_EQ(PrevEditionDateText(TPrevDataResult{5, 2, 0, 0}, 2), "");
}
