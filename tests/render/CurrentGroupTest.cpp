/*
 * Checks that the renderer gets glyphs and line tables from the data group made current, not from
 * values handed to it. The fixture writes a golden group to a scratch folder, lists it as
 * installed and then selects it; the selection comes last because it needs both the files and the
 * entry.
 */
#include "render/DrawText.h"
#include "render/TabHtml.h"

#include "support/DataGlobalsGuard.h"
#include "support/Group2005Fixture.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"

#include <gtest/gtest.h>

using namespace fixtures;

// The renderer reads what it draws from the data group current on the calling thread.
class CurrentGroup : public ::testing::Test {
 protected:
  void SetUp() override {
    golden.WriteTo(folder);
    TDataGroupInfo group;
    group.Header = TDataFileHeader{2005, 13, 200501, 1, kGoldenGroupId};
    group.Folder = folder.Path();
    group.FileMask = 0x8001;
    InstalledGroups.Items = {group};
    ASSERT_TRUE(SetCurrentGroup(kGoldenGroupId));
  }

  // Declared first, so it is built before SetUp changes the list of installed groups and destroyed
  // after the folder.
  TDataGlobalsGuard globals_;
  TScratchFolder folder;
  TGroup2005Builder golden = GoldenGroup2005(13);
};

TEST_F(CurrentGroup, SelfMadeCharactersComeFromTheReader) {
  const TGroupMarks* marks = CurrentGroupMarks();
  ASSERT_NE(marks, nullptr);
  const int halfCount = static_cast<int>(golden.HalfGlyphs.size());
  ASSERT_GT(halfCount, 0);
  ASSERT_FALSE(golden.FullGlyphs.empty());
  EXPECT_EQ(marks->Units().HalfGlyphCount, halfCount);
  const auto half = marks->GlyphBitmap(0);
  EXPECT_EQ(std::string(half.begin(), half.end()), golden.HalfGlyphs[0]);
  const auto full = marks->GlyphBitmap(halfCount);  // numbered after the half-width set
  EXPECT_EQ(std::string(full.begin(), full.end()), golden.FullGlyphs[0]);
  EXPECT_TRUE(marks->GlyphBitmap(halfCount + 1000).empty());
}

TEST_F(CurrentGroup, LineTablePageIsReadByItemNumber) {
  TByteList block;
  ASSERT_TRUE(CurrentDataServer()->GetTableData(0, block));
  std::string byBlock, byNumber;
  LineTableToHtml(std::span<const uint8_t>(block), 2, 1, byBlock);
  LineTableToHtml(0, 2, 1, byNumber);
  EXPECT_EQ(byNumber, byBlock);
  // byNumber still holds the page read before, so this also shows that an unknown item empties the
  // output.
  LineTableToHtml(999, 2, 1, byNumber);
  EXPECT_EQ(byNumber, "");
}
