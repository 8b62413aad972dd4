// The sample archive of the run command and the benchmarks is a group the 2005 reader reads whole.
#include "support/GroupFixtures.h"
#include "dataaccess/Data2005.h"
#include "render/TabHtml.h"
#include "platform/GbkText.h"
#include "tools/SampleArchive.h"

#include <gtest/gtest.h>

// Writes small sample archives from the fortunes-zh passages into scratch folders and reads them
// back through TData2005, comparing what the reader finds with the counts the writer reports. Both
// archive tests skip when no passages load, and stop if writing fails, before a reader opens the
// folder. The last test needs no archive; it compares progress texts for chosen issue numbers.
TEST(SampleArchive, SmallArchiveReadsBackWhole) {
  std::vector<samples::TPassage> passages = samples::LoadFortunePassages();
  if (passages.empty()) GTEST_SKIP() << "the fortunes-zh texts are not installed";
  fixtures::TScratchFolder folder;
  samples::TArchivePlan plan = samples::SmallArchive();
  plan.Issues = 3;
  samples::TArchiveCounts counts;
  std::string error;
  ASSERT_TRUE(samples::WriteSampleArchive(folder.Path(), plan, std::move(passages), counts, error)) << error;
  // Ties the writer's own count to the plan. The checks below compare the reader with counts
  // alone, so a writer that dropped articles and counted fewer would otherwise pass.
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
    // An empty list would let the loop below pass without testing a title.
    EXPECT_FALSE(titles[1].empty()) << n;
    for (const auto& title : titles[1])  // titles cut from a line keep whole characters
      EXPECT_TRUE(platform::GbkToUtf8(title.Text).has_value()) << n;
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
  // Stops the test on a null result, because the next line dereferences what the same call
  // returns.
  ASSERT_TRUE(reader.GetValueList(16));
  EXPECT_GT(reader.GetValueList(16)->size(), 5u);
  EXPECT_EQ(reader.GetArticleLinks().size(), 3u + 2u);  // a note per issue, a link back from issues 2 and 3
  ASSERT_EQ(reader.GetButtonInfos().size(), 1u);
  QImage button;
  EXPECT_TRUE(reader.GetButtonImage(0, button) && button.size() == QSize(32, 16));
}

// An article that shows a ruled table is found by every text of that table: the table its table
// item holds is the one the article was indexed with.
TEST(SampleArchive, ArticleIsFoundByTheTextsOfTheTableItShows) {
  std::vector<samples::TPassage> passages = samples::LoadFortunePassages();
  if (passages.empty()) GTEST_SKIP() << "the fortunes-zh texts are not installed";
  fixtures::TScratchFolder folder;
  samples::TArchivePlan plan = samples::SmallArchive();
  plan.Issues = 2;
  plan.PageFiles = false;
  samples::TArchiveCounts counts;
  std::string error;
  ASSERT_TRUE(samples::WriteSampleArchive(folder.Path(), plan, std::move(passages), counts, error)) << error;

  TData2005 reader;
  reader.Open(folder.Path());
  int shown = 0;
  TContentSections content;
  for (int32_t n = 0; n < counts.Articles; ++n) {
    ASSERT_TRUE(reader.LoadArticleContent(n, content, nullptr)) << n;
    for (const TSectionItem& item : content[1]) {
      const auto* table = item.Record<TLineTableSection>();
      if (item.Kind != skLineTable || !table) continue;
      ++shown;
      TByteList data;
      ASSERT_TRUE(reader.GetTableData(table->TableNo, data)) << n;
      int32_t at = 0;
      for (std::string text;;) {
        NextTableCellText(data, at, text);
        if (text.empty()) break;
        TSearchResults results;
        // The result list has an entry per article whether it matched or not, so entry n belongs
        // to article n and Selected tells if it was found.
        reader.SearchItemKind(0, asArticle, {TStrSearch{0, text, 0, 0}}, {}, results);
        ASSERT_EQ(results.size(), size_t(counts.Articles));
        EXPECT_EQ(results[size_t(n)].Selected, 1) << "article " << n << " table " << table->TableNo;
      }
    }
    // The lists serve the next article too. They are cleared here, after the last use of the table
    // pointer taken from an item.
    for (auto& list : content) ClearSectionList(list);
  }
  // Without this total the test would pass if the loop above had recognised no table item at all.
  EXPECT_EQ(shown, counts.Tables);
}

struct ProgressCase {
  int issue;
  int issues;
  bool terminal;
  const char* text;
};

TEST(SampleArchive, ProgressIsWholeLinesUnlessOnATerminal) {
  // Of 12 issues, 3 gives no text, 10 does, and 12 does as the last one although it is no multiple
  // of ten. On a terminal the text starts with a carriage return to overwrite the one before, and
  // the newline comes with the last issue; elsewhere each text that is not empty is a whole line.
  const ProgressCase cases[] = {
      {3, 12, true, ""},
      {3, 12, false, ""},
      {10, 12, true, "\rissue 10 of 12"},
      {12, 12, true, "\rissue 12 of 12\n"},
      {10, 12, false, "issue 10 of 12\n"},
      {12, 12, false, "issue 12 of 12\n"},
      {20, 365, false, "issue 20 of 365\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(samples::ProgressText(c.issue, c.issues, c.terminal), c.text) << c.issue << " " << c.terminal;
}
