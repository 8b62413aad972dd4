// The cells of a stored table get their hits from the current reader's hit marking, for the item
// that shows the table.
#include "render/ReaderCellHits.h"

#include "dataaccess/DataInfo.h"
#include "platform/GbkText.h"

#include "support/DataGlobalsGuard.h"
#include "support/Group2005Fixture.h"

#include <gtest/gtest.h>

#include <thread>

using platform::Gbk;
using namespace fixtures;

TEST(ReaderCellHits, MarksCellTextsForTheShownItem) {
  TDataGlobalsGuard globals;
  TScratchFolder folder;
  GoldenGroup2005(13).WriteTo(folder);
  TDataGroupInfo group;
  group.Header = TDataFileHeader{2005, 13, 200501, 1, kGoldenGroupId};
  group.Folder = folder.Path();
  InstalledGroups.Items = {group};

  // The current reader belongs to the thread: this one leaves the test thread's alone.
  std::thread([] {
    TSearchList search;
    search.Kind = asArticle;
    search.Conditions.push_back(TSearchCondition{0, TStrSearchList{{0, Gbk("甲"), 0, 1}}, 0});

    EXPECT_FALSE(ReaderCellHitFinder(&search, 0));  // no current group yet
    ASSERT_TRUE(SetCurrentGroup(kGoldenGroupId));
    EXPECT_FALSE(ReaderCellHitFinder(nullptr, 0));
    EXPECT_FALSE(ReaderCellHitFinder(&search, 9));  // an item the group lacks

    const TCellHitFinder hits = ReaderCellHitFinder(&search, 0);
    ASSERT_TRUE(hits);
    const std::string cell = Gbk("甲乙甲");
    EXPECT_EQ(hits(cell), (TPointList{{1, 1, 2}, {0, 5, 2}}));
    // Over the cells of one table only the first hit of a term carries the first-match mark; the
    // caller's search keeps its marks.
    EXPECT_EQ(hits(cell), (TPointList{{0, 1, 2}, {0, 5, 2}}));
    EXPECT_EQ(std::get<TStrSearchList>(search.Conditions[0].Terms)[0].Mark, 1);
    EXPECT_TRUE(hits(Gbk("乙")).empty());
  }).join();
}
