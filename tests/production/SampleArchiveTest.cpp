// The sample archive of the run command and the benchmarks is a group the 2005 reader reads whole.
#include "support/GroupFixtures.h"
#include "dataaccess/Data2005.h"
#include "tools/SampleArchive.h"

#include <gtest/gtest.h>

TEST(SampleArchive, SmallArchiveReadsBackWhole) {
  std::vector<samples::TPassage> passages = samples::LoadFortunePassages();
  if (passages.empty()) GTEST_SKIP() << "the fortunes-zh texts are not installed";
  fixtures::TScratchFolder folder;
  samples::TArchivePlan plan = samples::SmallArchive();
  plan.Issues = 3;
  samples::TArchiveCounts counts;
  std::string error;
  ASSERT_TRUE(samples::WriteSampleArchive(folder.Path(), plan, std::move(passages), counts, error)) << error;
  EXPECT_EQ(counts.Articles, 3 * plan.PagesPerIssue * plan.ArticlesPerPage);

  TData2005 reader;
  reader.Open(folder.Path());
  ASSERT_EQ(reader.GetRecordCount(asArticle), counts.Articles);
  EXPECT_EQ(reader.GetRecordCount(asPicture), counts.Pictures);
  EXPECT_EQ(reader.GetRecordCount(asTable), counts.Tables);
  EXPECT_EQ(reader.GetRecordCount(asAdvert), counts.Adverts);
  EXPECT_EQ(reader.GetRecordCount(asFormat), counts.Pages);
  TTitleSections titles;
  TContentSections content;
  for (int32_t n = 0; n < counts.Articles; ++n) {
    TArticleIndex article;
    ASSERT_TRUE(reader.ReadArticleIndex(n, article, titles)) << n;
    EXPECT_FALSE(titles[1].empty()) << n;
    ASSERT_TRUE(reader.LoadArticleContent(n, content, nullptr)) << n;
    EXPECT_FALSE(content[1].empty()) << n;
  }
  for (int32_t n = 0; n < counts.Pictures; ++n) {
    TPictureIndex picture;
    ASSERT_TRUE(reader.ReadPictureIndex(n, picture, titles, nullptr)) << n;
    QImage image;
    EXPECT_TRUE(reader.GetPictureImage(n, image) && !image.isNull()) << n;
  }
  for (int32_t n = 0; n < counts.Pages; ++n) {
    TFormatIndex page;
    ASSERT_TRUE(reader.ReadFormatIndex(n, page)) << n;
    EXPECT_TRUE(reader.HasContent(asFormat, n, true)) << "page file of page " << n;
  }
  ASSERT_TRUE(reader.GetIndexTree(3));
  ASSERT_TRUE(reader.GetValueList(16));
  EXPECT_GT(reader.GetValueList(16)->size(), 5u);
  EXPECT_EQ(reader.GetArticleLinks().size(), 3u + 2u);  // a note per issue, a link back from issues 2 and 3
}
