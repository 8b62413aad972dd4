/*
 * Builds small trees of section entries in memory, hands them to ClearSectionList and checks that
 * the records, the controls and the files on disk belonging to them are gone, then checks which
 * values the index records hold once cleared. Entry and RecordlessEntry wrap a kind, with or
 * without a record, into a list item, and Paragraph and LineTable build on Entry. Controls report
 * through a counter local to the test, and files lie in a temporary folder made by the fixture, so
 * both can still be examined after the list has been emptied.
 */
#include "foundation/StructureRecords.h"
#include "foundation/StructureSettings.h"
#include "support/GlobalsGuard.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A control that records its destruction.
class FakeControl : public TSectionControl {
public:
  // The counter is kept by reference and must outlive the control, so the tests declare it before
  // the list that ends up owning the control.
  explicit FakeControl(int& destroyed) : destroyed_(destroyed) {}
  ~FakeControl() override { ++destroyed_; }

private:
  int& destroyed_;
};

template <typename T>
TSectionItem Entry(TSectionKind kind, std::unique_ptr<T> record) {
  TSectionItem item;
  item.Kind = kind;
  // Ownership moves into the item; from here on the record dies with the list entry.
  item.Section = std::move(record);
  return item;
}

// Section keeps its default value, so Record<T>() on such an item gives null.
TSectionItem RecordlessEntry(TSectionKind kind) {
  TSectionItem item;
  item.Kind = kind;
  return item;
}

TSectionItem Paragraph(const std::string& text) {
  auto paragraph = std::make_unique<TParagraphSection>();
  paragraph->Text = text;
  paragraph->Hits.push_back({1, 1, 2});
  return Entry(skParagraph, std::move(paragraph));
}

TSectionItem LineTable(const std::string& fileName, int& controlsDestroyed) {
  auto table = std::make_unique<TLineTableSection>();
  // The name carries no extension. ClearSectionList treats it as the stem of the files to delete.
  table->FileName = fileName;
  table->Browser = std::make_unique<FakeControl>(controlsDestroyed);
  table->Cells.push_back(Paragraph("caption"));
  return Entry(skLineTable, std::move(table));
}

void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

class WorkFolderTest : public testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs against an
    // invalid folder.
    ASSERT_TRUE(temp_.isValid());
    work_ = temp_.path().toStdString();
  }
  // Deletes the folder with whatever a test left in it when the fixture is destroyed.
  QTemporaryDir temp_;
  fs::path work_;
};

}  // namespace

TEST(SectionList, EntriesWithoutARecordAreFreedWithTheList) {
  TSectionList list;
  list.push_back(Paragraph("a"));
  list.push_back(RecordlessEntry(skMissing));
  list.push_back(RecordlessEntry(skParagraph7));
  list.push_back(RecordlessEntry(TSectionKind(200)));
  TSectionItem blank = RecordlessEntry(skBlankLines);
  // Blank lines store their count by value in Section instead of a record. BlankLines() then gives
  // 3, and 0 for an entry of another kind such as the paragraph.
  blank.Section = TBlankLines{3};
  list.push_back(std::move(blank));
  EXPECT_EQ(list[1].Record<TParagraphSection>(), nullptr);
  EXPECT_EQ(list[4].BlankLines(), 3);
  EXPECT_EQ(list[0].BlankLines(), 0);
  ClearSectionList(list, "");
  EXPECT_TRUE(list.empty());
  // The storage must be released as well; a plain clear() would leave the capacity as it was.
  EXPECT_EQ(list.capacity(), 0u);
}

TEST_F(WorkFolderTest, PictureCaptionHoldingARuledTableDeletesThatTablesFiles) {
  // The first three names are the stem alone or the stem followed by a dot. The others merely
  // contain it: a further digit, a leading letter, or a trailing letter without a dot.
  for (const char* name : {"T0001.htm", "T0001.jpg", "T0001", "T00010.htm", "XT0001.htm", "T0001x"})
    Touch(work_ / name);
  int controlsDestroyed = 0;
  auto picture = std::make_unique<TPictureSection>();
  picture->Caption.push_back(Paragraph("caption"));
  // The table sits inside the picture's caption, so its files and control are reached only if
  // clearing descends into nested lists.
  picture->Caption.push_back(LineTable("T0001", controlsDestroyed));
  TSectionList list;
  list.push_back(Entry(skPicture, std::move(picture)));

  ClearSectionList(list, work_.string());

  EXPECT_TRUE(list.empty());
  EXPECT_EQ(controlsDestroyed, 1);
  for (const char* gone : {"T0001.htm", "T0001.jpg", "T0001"}) EXPECT_FALSE(fs::exists(work_ / gone)) << gone;
  for (const char* kept : {"T00010.htm", "XT0001.htm", "T0001x"}) EXPECT_TRUE(fs::exists(work_ / kept)) << kept;
}

TEST_F(WorkFolderTest, RegionFileNameFromADataGroupIsNoPattern) {
  for (const char* name : {"a.htm", "0000ABCD*.pdf", "0000ABCDpage.pdf"}) Touch(work_ / name);
  int controlsDestroyed = 0;
  auto region = std::make_unique<TFormatSection>();
  // Read as a pattern, this stem would also match 0000ABCDpage.pdf. Taken literally, it matches
  // just the file that has the asterisk in its name.
  region->FileName = "0000ABCD*";
  region->Browser = std::make_unique<FakeControl>(controlsDestroyed);
  // As a pattern this name would take every file in the folder, including a.htm, which has to
  // survive.
  region->Sections.push_back(LineTable("*", controlsDestroyed));
  TSectionList list;
  list.push_back(Entry(skFormat, std::move(region)));
  list.push_back(Entry(skLineTable, std::make_unique<TLineTableSection>()));  // empty FileName

  ClearSectionList(list, work_.string());

  // One control belongs to the region itself and one to the line table nested in its Sections.
  EXPECT_EQ(controlsDestroyed, 2);
  EXPECT_FALSE(fs::exists(work_ / "0000ABCD*.pdf"));
  EXPECT_TRUE(fs::exists(work_ / "0000ABCDpage.pdf"));
  EXPECT_TRUE(fs::exists(work_ / "a.htm"));
}

TEST_F(WorkFolderTest, TheGlobalWorkFolderIsUsedWhenNoneIsGiven) {
  Touch(work_ / "T7.htm");
  int controlsDestroyed = 0;
  TSectionList list;
  list.push_back(LineTable("T7", controlsDestroyed));
  // The work folder is global state, so the guard is in place before it is changed.
  TGlobalsGuard globals;
  SystemParam.WorkDir = work_.string();
  // Without a second argument the folder comes from SystemParam.WorkDir.
  ClearSectionList(list);
  EXPECT_FALSE(fs::exists(work_ / "T7.htm"));
}

TEST(SectionList, NestedTextTableAndCatalogueAreFreed) {
  auto table = std::make_unique<TTextTableSection>();
  table->ColumnCount = 1;
  table->RowCount = 1;
  table->Columns.resize(1);
  table->Columns[0].Cells.resize(1);
  table->Columns[0].Cells[0].Paragraphs.push_back({"cell", {}, 4, 1});
  auto heading = std::make_unique<TCatalogSection>();
  // A new heading starts at -1, not at 0.
  EXPECT_EQ(heading->Top, -1);
  TSectionList list;
  list.push_back(Entry(skTextTable, std::move(table)));
  list.push_back(Entry(skCatalog, std::move(heading)));
  ASSERT_NE(list[0].Record<TTextTableSection>(), nullptr);
  // Asking for another record type than the one held gives null instead of a wrongly typed
  // pointer.
  EXPECT_EQ(list[0].Record<TPictureSection>(), nullptr);
  ClearSectionList(list, "");
  EXPECT_TRUE(list.empty());
}

TEST(IndexRecords, ClearedArticleHasNoRelatedAdvert) {
  TArticleIndex article;
  article.RelatedAdvert = 12;
  article.FenLei = "x";
  article.ZiShu = 300;
  article.GuanJC = {1, 2, 3};
  ClearArticleIndex(article);
  // Clearing uses two kinds of empty value: a reference to another record becomes -1, while an
  // amount such as ZiShu becomes 0.
  EXPECT_EQ(article.RelatedAdvert, -1);
  EXPECT_EQ(article.FenLei, "");
  EXPECT_EQ(article.ZiShu, 0);
  EXPECT_TRUE(article.GuanJC.empty());
  EXPECT_EQ(article.GuanJC.capacity(), 0u);
}

TEST(IndexRecords, ClearedPageImageHasNoColourAndNoSizes) {
  TFormatIndex page;
  page.SeCai = 4;
  page.PdfWidth = page.PdfHeight = 600;
  page.PictureWidth = page.PictureHeight = 1000;
  page.ThumbnailWidth = page.ThumbnailHeight = 100;
  page.AreaFiles = {"a"};
  page.Areas = {{1, 2, 3, 4, 5}};
  page.RelatedArticles = {1};
  ClearFormatIndex(page);
  EXPECT_EQ(page.SeCai, -1);
  for (int32_t size : {page.PdfWidth, page.PdfHeight, page.PictureWidth, page.PictureHeight,
                       page.ThumbnailWidth, page.ThumbnailHeight})
    EXPECT_EQ(size, 0);
  EXPECT_TRUE(page.AreaFiles.empty());
  EXPECT_TRUE(page.Areas.empty());
  EXPECT_TRUE(page.RelatedArticles.empty());
}

TEST(IndexRecords, OtherKindsClearTheirNoneFieldsToMinusOne) {
  TPictureIndex picture;
  picture.SeCai = picture.RelatedArticle = picture.RelatedAdvert = 3;
  picture.Width = 640;
  ClearPictureIndex(picture);
  EXPECT_EQ(picture.SeCai, -1);
  EXPECT_EQ(picture.RelatedArticle, -1);
  EXPECT_EQ(picture.RelatedAdvert, -1);
  EXPECT_EQ(picture.Width, 0);
  TTableIndex table;
  table.RelatedArticle = table.RelatedAdvert = 3;
  table.Width = 2.5;
  ClearTableIndex(table);
  EXPECT_EQ(table.RelatedArticle, -1);
  EXPECT_EQ(table.RelatedAdvert, -1);
  EXPECT_EQ(table.Width, 0);
  // Size class and area differ here: DaXiao is cleared to -1 like the colour and the reference,
  // MianJi to 0 like a measurement.
  TAdvertIndex advert;
  advert.DaXiao = advert.SeCai = advert.RelatedArticle = advert.MianJi = 2;
  ClearAdvertIndex(advert);
  EXPECT_EQ(advert.DaXiao, -1);
  EXPECT_EQ(advert.SeCai, -1);
  EXPECT_EQ(advert.RelatedArticle, -1);
  EXPECT_EQ(advert.MianJi, 0);
}

TEST(IndexRecords, ArticleListAndItemValuesAreEmptied) {
  TArticleList list;
  list[asTable] = {1, 2};
  ClearArticleList(list);
  for (const TIntegerList& numbers : list) EXPECT_TRUE(numbers.empty());
  TGaiYaoItemValues values;
  // The last slot is filled, so a clearing loop that stopped one short would leave the 7 behind.
  values[IndexedItemCount - 1] = {7};
  ClearItemValues(values);
  for (const TIntegerList& ids : values) EXPECT_TRUE(ids.empty());
}
