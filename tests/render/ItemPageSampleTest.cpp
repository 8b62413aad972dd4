// The lead article of a generated issue (a picture, a ruled table, a note link, self-made characters)
// with the hits of a search, written as a page with its files. The page and its files are left in
// the build folder (render-sample-item/item.htm) for a look in a browser; a reviewed screenshot is
// kept in tests/render/samples/item-page.png.
#include "render/ItemHtml.h"

#include "PageFiles.h"
#include "dataaccess/Catalogue.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "dataaccess/InitData.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"
#include "render/OutputFiles.h"
#include "support/DataGlobalsGuard.h"
#include "support/GroupFixtures.h"
#include "tools/SampleArchive.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

using platform::Gbk;

// The first run of two Chinese characters in the text.
std::string FirstWord(const std::string& text) {
  for (size_t i = 0; i + 3 < text.size(); i += GbkCharLength(text, i))
    if (uint8_t(text[i]) >= 0xB0 && uint8_t(text[i + 2]) >= 0xB0) return text.substr(i, 4);
  return {};
}

TEST(ItemPageSample, LeadArticleWithPictureRuledTableAndHits) {
  std::vector<samples::TPassage> passages = samples::LoadFortunePassages();
  if (passages.empty()) GTEST_SKIP() << "the fortunes-zh texts are not installed";
  TDataGlobalsGuard globals;
  fixtures::TScratchFolder archive, work;
  samples::TArchivePlan plan = samples::SmallArchive();
  plan.Issues = 1;
  samples::TArchiveCounts counts;
  std::string error;
  ASSERT_TRUE(samples::WriteSampleArchive(archive.Path(), plan, std::move(passages), counts, error)) << error;

  SetDefaultSystemParam(SystemParam);
  SystemParam.WorkDir = work.Path();
  TDataGroupInfo group;
  ASSERT_EQ(CheckDataGroupFolder(archive.Path(), group.Header, group.FileMask, -1), gckUsable);
  group.Folder = archive.Path();
  group.Available = 1;
  group.InUse = 1;
  InstalledGroups.Items = {group};
  TInitDataOptions options;
  options.CacheFileName = work.Path() + "TORVA.DAT";
  BuildCatalogue(options);
  ASSERT_TRUE(SetCurrentGroup(group.Header.GroupId));
  TDataServer* reader = CurrentDataServer();

  // Article 0 leads the issue: it carries the issue's picture and its ruled table.
  TArticleIndex index;
  TGaiYaoSections values;
  TContentSections content;
  ASSERT_TRUE(reader->LoadArticleFields(0, &index, &values));
  ASSERT_TRUE(reader->LoadArticleContent(0, content, nullptr));
  std::string firstParagraph;
  int pictures = 0, tables = 0;
  for (const TSectionItem& item : content[1]) {
    pictures += item.Kind == skPicture;
    tables += item.Kind == skLineTable;
    if (const auto* paragraph = item.Record<TParagraphSection>(); paragraph && firstParagraph.empty())
      firstParagraph = paragraph->Text;
  }
  ASSERT_EQ(pictures, 1);
  ASSERT_EQ(tables, 1);

  // A search for a word of the first paragraph and a word of the table's head, in the text and the
  // title.
  TSearchList search;
  search.FullTextItems.Include(13);
  const std::string word = FirstWord(firstParagraph);
  ASSERT_FALSE(word.empty());
  search.Conditions.push_back(TSearchCondition{0, TStrSearchList{{0, word, 0, 1}, {0, Gbk("项目"), 0, 1}}, 0});
  MarkAllSearchTerms(&search);
  TGaiYaoItemValues ids;
  reader->GetArticleValueIds(index, ids);
  reader->MarkContentHits(ids, &search, &values, &content[0], &content[1], &content[2]);

  const QString folder = QDir::current().filePath("render-sample-item");
  QDir(folder).removeRecursively();
  const std::string page = folder.toStdString() + "/item.htm";
  TTextStrList lines;
  ASSERT_TRUE(OpenHtmlPage(page, "", asArticle, lines));
  ASSERT_TRUE(ItemToHtml(page, values, &content, asArticle, lines));
  ASSERT_TRUE(CloseHtmlPage(lines));
  ASSERT_TRUE(SaveTextLines(lines, page));

  std::string html;
  for (const std::string& line : lines) html += line + "\n";
  const std::vector<std::string> references = page_files::References(html);
  const auto named = [&](const std::string& part) {
    return std::count_if(references.begin(), references.end(),
                         [&](const std::string& r) { return r.find(part) != std::string::npos; });
  };
  EXPECT_EQ(named("item.FILES/Picture/"), 1);
  EXPECT_EQ(named("item.FILES/Table/"), 1);
  for (const std::string& name : references)
    EXPECT_TRUE(OutputFileExists(folder.toStdString() + "/" + name)) << name;
  EXPECT_NE(html.find("<label class=\"Match\">" + word + "</label>"), std::string::npos);

  for (auto& list : content) ClearSectionList(list);
  ClearCatalogueFields({});
  reader->Clear(true);
}

}  // namespace
