/*
 * Checks which items CollectExportItems gathers when whole groups, checked rows or all rows are
 * exported. The fixture writes a golden 2005 group to a scratch folder and registers it in
 * InstalledGroups, so its records can be reached by group id. For the row scopes, a filler
 * callback supplies the selected numbers and notes whether only checked rows were asked for. The
 * result is one TItemIndexList, judged by its number lists per group and kind and by its totals
 * over the groups.
 */
#include "dataaccess/DataInfo.h"

#include "dataaccess/DataServer.h"
#include "support/DataGlobalsGuard.h"
#include "support/Group2005Fixture.h"

#include <gtest/gtest.h>

using namespace fixtures;

class CollectExportItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GoldenGroup2005(13).WriteTo(folder);
    TDataGroupInfo group;
    group.Header = TDataFileHeader{2005, 13, 200501, 1, kGoldenGroupId};
    group.Folder = folder.Path();
    InstalledGroups.Items = {group};
  }

  // A list-row filler that hands out one group entry with these numbers of `kind`.
  TExportRowsFiller Rows(TArticleState kind, TIntegerList numbers, bool* askedChecked) {
    // Captures by copy, because kind and numbers are gone once Rows returns; askedChecked is a
    // pointer, so its target must outlive the filler.
    return [=](bool checkedOnly, TItemIndexList& items) {
      *askedChecked = checkedOnly;
      TItemIndex entry;
      entry.GroupId = -1;  // as the main window's rows leave it: the list's GroupIds name the group
      entry.Kinds[kind] = numbers;
      AddItemIndex(items, kGoldenGroupId, &entry);
    };
  }

  TDataGlobalsGuard globals_;
  TScratchFolder folder;
};

TEST_F(CollectExportItemsTest, WholeGroupsTakeEveryArticleAndPage) {
  TItemIndexList items;
  bool called = false;
  auto fill = [&](bool, TItemIndexList&) { called = true; };
  CollectExportItems(esWholeGroups, asPicture, {kGoldenGroupId, 42}, fill, items);
  EXPECT_FALSE(called);
  ASSERT_EQ(items.Count(), 2);
  // The expected counts come from the reader itself, which needs the group to be current.
  ASSERT_TRUE(SetCurrentGroup(kGoldenGroupId));
  const int32_t articles = CurrentDataServer()->GetRecordCount(asArticle);
  const int32_t pages = CurrentDataServer()->GetRecordCount(asFormat);
  EXPECT_EQ(static_cast<int32_t>(items.Items[0].Kinds[asArticle].size()), articles);
  EXPECT_EQ(static_cast<int32_t>(items.Items[0].Kinds[asFormat].size()), pages);
  // The kind passed in is asPicture, yet no pictures are collected: whole groups bring articles
  // and pages whatever kind is passed.
  EXPECT_TRUE(items.Items[0].Kinds[asPicture].empty());
  EXPECT_EQ(items.Totals[asArticle], articles);
  EXPECT_EQ(items.Totals[asFormat], pages);
  // A group that is not installed brings nothing, not the counts of the group read before it.
  EXPECT_EQ(items.GroupIds[1], 42);
  EXPECT_TRUE(items.Items[1].Kinds[asArticle].empty());

  // The list still holds two groups here, so an empty selection has to clear both entries and
  // totals.
  CollectExportItems(esWholeGroups, asArticle, {}, fill, items);
  EXPECT_EQ(items.Count(), 0);
  EXPECT_EQ(items.Totals[asArticle], 0);
}

TEST_F(CollectExportItemsTest, ArticleRowsBringTheirPagesOnce) {
  TItemIndexList items;
  bool checkedOnly = false;
  // Both rows name article 0. The duplicate stays in the article list, but its page 0 is added
  // once, giving a page total of 1.
  CollectExportItems(esCheckedRows, asArticle, {}, Rows(asArticle, {0, 0}, &checkedOnly), items);
  EXPECT_TRUE(checkedOnly);
  ASSERT_EQ(items.Count(), 1);
  EXPECT_EQ(items.Items[0].Kinds[asArticle], (TIntegerList{0, 0}));  // the rows as given
  EXPECT_EQ(items.Items[0].Kinds[asFormat], TIntegerList{0});
  EXPECT_EQ(items.Totals[asFormat], 1);
}

TEST_F(CollectExportItemsTest, PageAndPictureRowsBringTheirArticles) {
  TItemIndexList items;
  bool checkedOnly = true;
  CollectExportItems(esAllRows, asFormat, {}, Rows(asFormat, {0}, &checkedOnly), items);
  EXPECT_FALSE(checkedOnly);
  EXPECT_EQ(items.Items[0].Kinds[asArticle], (TIntegerList{0, 1}));
  EXPECT_EQ(items.Totals[asArticle], 2);

  // The same list is filled again: the article total falls from 2 to 1, so nothing of the page
  // rows may linger.
  CollectExportItems(esAllRows, asPicture, {}, Rows(asPicture, {0, 99}, &checkedOnly), items);
  EXPECT_EQ(items.Items[0].Kinds[asArticle], TIntegerList{0});  // picture 99 cannot be loaded
  EXPECT_EQ(items.Items[0].Kinds[asFormat], TIntegerList{0});
  EXPECT_EQ(items.Totals[asArticle], 1);
  EXPECT_EQ(items.Totals[asFormat], 1);
}
