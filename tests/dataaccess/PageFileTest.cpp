// Page files written from a group's page images into the work folder or a given folder, and the
// highlight files that list a search's hits beside them and beside the PDF regions of a content.
#include "dataaccess/Data2005.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"

#include "support/DataGlobalsGuard.h"
#include "support/MediaGroupFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

using platform::Gbk;
using namespace fixtures;

namespace {

// In hex this id is the 0BADF00D that starts the file names of the PDF regions in the last test.
constexpr int32_t kGroupId = 0x0BADF00D;
// Several pieces, so that a copy has to follow a chain and can fail partway. The text below must
// stay their exact join.
const std::vector<std::string> kPieces = {"%PDF-1.4 first ", "second ", "third %%EOF"};
const std::string kPageFile = "%PDF-1.4 first second third %%EOF";

// Year in the low 16 bits, month in the next 8 and day in the top 8: 1 March 2005 is 0x010307D5.
int32_t PageDate(int year, int month, int day) { return year | (month << 16) | (day << 24); }

// Every file and folder under path (hidden ones too), relative, sorted, "|"-joined.
std::string Listing(const std::string& path) {
  // Folders are listed as well as files, so an unwanted empty folder also shows. The sort is
  // needed because a directory is walked in no fixed order.
  QStringList names;
  QDirIterator it(QString::fromStdString(path), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) names << QDir(QString::fromStdString(path)).relativeFilePath(it.next());
  names.sort();
  return names.join("|").toStdString();
}

bool Exists(const std::string& path) { return QFile::exists(QString::fromStdString(path)); }

// A search whose one condition looks for `term` in the full text.
TSearchList FullTextSearch(const std::string& term, uint8_t mark = 1) {
  // The term is compared as bytes, so Chinese terms must already be in GBK. Item 0 stands for the
  // full text.
  TSearchList search;
  search.Conditions.push_back(TSearchCondition{0, TStrSearchList{TStrSearch{0, term, 0, mark}}, 0});
  return search;
}

// The whole expected file, with CR LF line ends. Although it names characters as its unit, pos and
// len count GBK bytes, with pos starting at 0.
std::string HighlightText(const std::vector<std::string>& locations) {
  std::string text = "<xml>\r\n  <body units=characters>\r\n    <highlight>\r\n";
  for (const auto& location : locations) text += "      <loc " + location + ">\r\n";
  return text + "    </highlight>\r\n  </body>\r\n</xml>\r\n";
}

// A group of page images in a scratch folder, a work folder, and the settings these tests change
// saved and given back.
class PageFiles : public testing::Test {
 protected:
  // Highlight files need both the style and the feature, so both are switched on here and tests
  // turn off one at a time. The guard is a member and so already exists when these settings
  // change.
  void SetUp() override {
    SystemParam.WorkDir = work_.Path();
    SystemParam.HighlightStyle = 2;
    EditionFeatures.Include(HighlightFileFeature);
  }
  // Has to run before Export. The pages become records 0, 1, 2 and so on in the order given.
  void Open(const std::vector<TMediaPage>& pages) {
    TGroup2005Builder group = MediaGroup2005(kGroupId);
    for (const auto& page : pages) AddPage(group, page);
    group.WriteTo(folder_);
    reader_.Open(folder_.Path());
  }

  static TMediaPage Page(const std::string& name = Gbk("第一版")) {
    TMediaPage page;
    page.Name = name;
    page.PageFile = kPieces;
    return page;
  }

  // The page's pieces stored, and its record's page-file entry set to (offset, blocks).
  static TMediaPage WithEntry(int32_t offset, int32_t blocks) {
    TMediaPage page = Page();
    page.OwnEntry = true;
    page.PageFileOffset = offset;
    page.PageFileBlocks = blocks;
    return page;
  }

  std::string Export(int32_t n, const std::string& fileName, TSearchList* search = nullptr) {
    // Starts with a value no export gives, so a failed export has to clear the name itself and
    // cannot pass by leaving it untouched.
    std::string name = "unset";
    reader_.ExportFormatFile(n, search, fileName, name);
    return name;
  }

  // Group, work folder and export target are kept apart, so a listing of the last two shows what
  // an export wrote or removed and none of the group's own files.
  TScratchFolder folder_;
  TScratchFolder work_;
  TScratchFolder other_;
  TData2005 reader_;

 private:
  TDataGlobalsGuard globals_;
};

}  // namespace

TEST_F(PageFiles, EmptyFileNameWritesNumberedPdfAfterClearingTheWorkFolder) {
  Open({Page(), Page(), Page()});
  // Both spellings of the two extensions must go, while the text file and the PDF in the subfolder
  // must stay: clearing goes by extension and does not enter subfolders.
  for (const char* name : {"old.PDF", "older.pdf", "page.XML", "page.xml", "keep.txt"})
    work_.Write(name, "x");
  QDir().mkpath(QString::fromStdString(work_.Path() + "sub"));
  work_.Write("sub/inner.PDF", "x");
  // Without a file name the page number becomes the name, and the name is returned without its
  // extension.
  EXPECT_EQ(Export(2, ""), "2");
  EXPECT_EQ(Listing(work_.Path()), "2.PDF|keep.txt|sub|sub/inner.PDF");
  EXPECT_EQ(work_.Read("2.PDF"), kPageFile);
}

TEST_F(PageFiles, StemWithoutFolderGoesIntoTheWorkFolder) {
  Open({Page()});
  // This file must be gone afterwards: a bare name clears the work folder just as an empty one
  // does.
  work_.Write("other.PDF", "x");
  EXPECT_EQ(Export(0, "20050301001"), "20050301001");
  EXPECT_EQ(Listing(work_.Path()), "20050301001.PDF");
  EXPECT_EQ(work_.Read("20050301001.PDF"), kPageFile);
}

TEST_F(PageFiles, FolderPartIsCreatedAndTheWorkFolderLeftAlone) {
  Open({Page()});
  work_.Write("shown.PDF", "x");
  const struct {
    std::string fileName, name, written;
  } cases[] = {
      {other_.Path() + "a/b/c/p", "p", "a/b/c/p.PDF"},
      {other_.Path() + "d\\e\\q", "q", "d/e/q.PDF"},  // a stored relative path's separator
  };
  // Both separators are accepted and the folders are made on the way. The returned name is the
  // last part alone, so the caller has to remember the folder.
  for (const auto& c : cases) {
    EXPECT_EQ(Export(0, c.fileName), c.name) << c.fileName;
    EXPECT_EQ(other_.Read(c.written), kPageFile) << c.fileName;
  }
  // With a folder in the name the work folder is not the target, so the PDF shown from there must
  // survive.
  EXPECT_EQ(Listing(work_.Path()), "shown.PDF");
}

TEST_F(PageFiles, ExistingPdfIsKeptWithoutHighlightFile) {
  Open({Page(Gbk("甲乙丙"))});
  other_.Write("P1.PDF", "old");
  // The page text does hold this term, so the missing highlight file can be put down to the PDF
  // that was already there.
  TSearchList search = FullTextSearch(Gbk("乙"));
  EXPECT_EQ(Export(0, other_.Path() + "P1", &search), "P1");
  EXPECT_EQ(other_.Read("P1.PDF"), "old");
  EXPECT_EQ(Listing(other_.Path()), "P1.PDF");
}

TEST_F(PageFiles, PageWithoutUsablePageFileGivesEmptyName) {
  // The first three entries lack a usable offset or block count, the fourth claims 1048576 blocks
  // where three pieces are stored, and the last fails on its final piece, after two have been
  // read.
  const struct {
    const char* name;
    TMediaPage page;
  } cases[] = {
      {"no blocks", WithEntry(0, 0)},
      {"offset without blocks", WithEntry(16, 0)},
      {"blocks at offset 0", WithEntry(0, 3)},
      {"more blocks than stored", WithEntry(16, 1 << 20)},
      {"damaged last piece", [] { TMediaPage p = Page(); p.FirstDamagedPiece = 2; return p; }()},
  };
  // A group and a reader for each case, but one shared work folder: it has to be empty after each
  // case, or the leftovers would show in the next.
  for (const auto& c : cases) {
    TScratchFolder folder;
    TGroup2005Builder group = MediaGroup2005(kGroupId);
    AddPage(group, c.page);
    group.WriteTo(folder);
    TData2005 reader;
    reader.Open(folder.Path());
    std::string name = "unset";
    reader.ExportFormatFile(0, nullptr, "", name);
    EXPECT_EQ(name, "") << c.name;
    // Nothing under the final name, and no piece of a file left behind.
    EXPECT_EQ(Listing(work_.Path()), "") << c.name;
  }
  Open({});
  EXPECT_EQ(Export(0, ""), "");  // no such page
}

TEST_F(PageFiles, FailedCopyKeepsTheFileBefore) {
  TMediaPage page = Page();
  // Pieces count from 0, so the first one is read before the copy fails, and a part of the file
  // could have been left behind.
  page.FirstDamagedPiece = 1;
  Open({page});
  EXPECT_EQ(Export(0, other_.Path() + "P"), "");
  EXPECT_EQ(Listing(other_.Path()), "");

  // A file is replaced only by a whole copy. The page has no picture or thumbnail: its page file
  // starts right after the volume's 16-byte header.
  work_.Write("P.PDF", "earlier");
  // Called directly, because no export could show this: one into the work folder clears the old
  // PDF first, and one into another folder leaves it alone. 16 is the offset and 3 the number of
  // blocks.
  EXPECT_FALSE(reader_.ReadChainedFile(asFormat, 0, 16, 3, work_.Path() + "P.PDF"));
  EXPECT_EQ(work_.Read("P.PDF"), "earlier");
  // The listing also proves that no partly written file stays beside the old one.
  EXPECT_EQ(Listing(work_.Path()), "P.PDF");
}

TEST_F(PageFiles, WithoutWorkFolderNothingIsWrittenOrDeleted) {
  Open({Page()});
  // The page itself is good, so the empty name can come from nothing but the missing work folder.
  SystemParam.WorkDir = "";
  EXPECT_EQ(Export(0, ""), "");
  EXPECT_EQ(Listing(work_.Path()), "");
}

TEST_F(PageFiles, HighlightFileFollowsTheWrittenPageFile) {
  Open({Page(Gbk("甲乙丙"))});
  TSearchList search = FullTextSearch(Gbk("乙"));
  EXPECT_EQ(Export(0, "", &search), "0");
  // 甲 takes bytes 0 and 1, so 乙 is at 2 with length 2.
  EXPECT_EQ(work_.Read("0.XML"), HighlightText({"pg=0 pos=2 len=2"}));

  EditionFeatures.Exclude(HighlightFileFeature);
  EXPECT_EQ(Export(0, "", &search), "0");
  // The second export cleared the 0.XML of the first, so its absence shows that none was written
  // with the feature off.
  EXPECT_EQ(Listing(work_.Path()), "0.PDF");
}

TEST_F(PageFiles, HighlightTextListsHitsByStyle) {
  Open({Page()});
  TFormatIndex page;
  // Six characters of two bytes put 乙 at 2, 6 and 10; the space is at 12, a at 13 and b at 14.
  page.Name = Gbk("甲乙丙乙丁乙") + " ab";
  const struct {
    const char* name;
    uint8_t style;
    std::string term;
    std::vector<std::string> locations;  // empty: no file
  } cases[] = {
      {"every hit", 2, Gbk("乙"), {"pg=0 pos=2 len=2", "pg=0 pos=6 len=2", "pg=0 pos=10 len=2"}},
      {"first hit of each term", 1, Gbk("乙"), {"pg=0 pos=2 len=2"}},
      {"bytes, not characters", 2, "b", {"pg=0 pos=14 len=1"}},
      {"no hit", 2, Gbk("戊"), {}},
      {"highlighting off", 0, Gbk("乙"), {}},
  };
  for (const auto& c : cases) {
    SystemParam.HighlightStyle = c.style;
    // The mark is passed as 0 so that the last check can tell whether the writer changed the
    // caller's search.
    TSearchList search = FullTextSearch(c.term, 0);
    // True means that nothing failed, not that a file was written: the cases without hits return
    // it too.
    EXPECT_TRUE(reader_.WriteHighlightFile(work_.Path() + "page", page, &search)) << c.name;
    if (c.locations.empty()) {
      EXPECT_FALSE(Exists(work_.Path() + "page.XML")) << c.name;
    } else {
      EXPECT_EQ(work_.Read("page.XML"), HighlightText(c.locations)) << c.name;
      // Removed so that a later case without hits does not find this file.
      QFile::remove(QString::fromStdString(work_.Path() + "page.XML"));
    }
    // The caller's search keeps its own marks.
    EXPECT_EQ(std::get<TStrSearchList>(search.Conditions[0].Terms)[0].Mark, 0) << c.name;
  }
}

TEST_F(PageFiles, NothingToMarkLeavesAnEarlierFile) {
  Open({Page()});
  TFormatIndex page;
  page.Name = Gbk("甲乙丙");
  work_.Write("page.XML", "earlier");
  TSearchList none = FullTextSearch(Gbk("戊"));
  TSearchList empty;
  // A term that is not in the text, a search without conditions and no search at all are treated
  // alike: success, and the file on disk is not touched.
  for (TSearchList* search : {&none, &empty, static_cast<TSearchList*>(nullptr)})
    EXPECT_TRUE(reader_.WriteHighlightFile(work_.Path() + "page", page, search));
  EXPECT_EQ(work_.Read("page.XML"), "earlier");
}

TEST_F(PageFiles, PageValuesMarkTheirConditionsInThePageText) {
  Open({Page()});
  TFormatIndex page;
  page.RiQi = PageDate(2005, 3, 1);
  page.ZiShu = 12;
  // 本版 and a space take 5 bytes, so the date starts at 5; its six digits and three characters make
  // 12 bytes. The number at the end equals the word count set above.
  page.Name = Gbk("本版 2005年3月1日 12");
  // Conditions on these items are marked in the page text once the items are in this set; without
  // item 3 the date case would have no hit to list.
  BodyHighlightItems.Include(3);   // 日期
  BodyHighlightItems.Include(32);  // 字数
  const TDateValueId date = reader_.MakeDateValue(page.RiQi, 0);
  // The word count lies within the searched numbers and its digits stand in the text, yet it must
  // give no location, unlike the date.
  const struct {
    const char* name;
    TSearchCondition condition;
    std::vector<std::string> locations;
  } cases[] = {
      {"the page's date", {0, TDateSearchList{TDateSearch{0, 0, 1, date, date}}, 3}, {"pg=0 pos=5 len=12"}},
      {"another date", {0, TDateSearchList{TDateSearch{0, 0, 1, date + 1, date + 1}}, 3}, {}},
      {"the word count is no value of the text", {0, TNumSearchList{TNumSearch{0, 0, 100, 0, 1}}, 32}, {}},
  };
  for (const auto& c : cases) {
    TSearchList search;
    search.Conditions.push_back(c.condition);
    reader_.WriteHighlightFile(work_.Path() + "page", page, &search);
    if (c.locations.empty()) {
      EXPECT_FALSE(Exists(work_.Path() + "page.XML")) << c.name;
    } else {
      EXPECT_EQ(work_.Read("page.XML"), HighlightText(c.locations)) << c.name;
      QFile::remove(QString::fromStdString(work_.Path() + "page.XML"));
    }
  }
}

TEST_F(PageFiles, PdfRegionsOfAContentGetHighlightFiles) {
  Open({Page()});
  // Builds a body entry that owns its record, so the list can be moved and destroyed without
  // further care.
  auto region = [](const std::string& fileName, const std::string& extension, const std::string& text) {
    TSectionItem item;
    item.Kind = skFormat;
    auto record = std::make_unique<TFormatSection>();
    record->FileName = fileName;
    record->Extension = extension;
    record->Text = text;
    item.Section = std::move(record);
    return item;
  };
  TSectionList body;
  // The line break counts as two bytes: 甲 is at 0, CR at 2, LF at 3 and 乙 at 4.
  body.push_back(region("0BADF00Dmap.PDF", ".PDF", Gbk("甲\r\n乙")));
  body.push_back(region("0BADF00Dphoto.jpg", ".jpg", Gbk("乙")));
  body.push_back(region("", "", Gbk("乙")));
  TSearchList search = FullTextSearch(Gbk("乙"));
  TGaiYaoItemValues ids;
  // Just the body is passed, and marking it writes the highlight files as a side effect, named
  // after the region's file. The term occurs in all three regions, so the single file listed below
  // shows that the image and the region without a file name are passed over.
  reader_.MarkContentHits(ids, &search, nullptr, nullptr, &body, nullptr);
  EXPECT_EQ(Listing(work_.Path()), "0BADF00Dmap.XML");
  EXPECT_EQ(work_.Read("0BADF00Dmap.XML"), HighlightText({"pg=0 pos=4 len=2"}));
}
