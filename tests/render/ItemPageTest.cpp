// Whole item pages of a data group: pictures, tables, self-made characters and page files written
// beside the page once, and named by the page only where they are.
#include "render/ItemHtml.h"

#include "PageFiles.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/DataServer.h"
#include "platform/AtomicFile.h"
#include "platform/GbkText.h"
#include "render/OutputFiles.h"
#include "support/DataGlobalsGuard.h"
#include "support/FileSizeLimit.h"
#include "support/Group2005Fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>

#include <algorithm>

namespace {

using namespace fixtures;
using platform::Gbk;

// The line ends are CRLF, one after the last line too. The batch test compares this text with the
// bytes of the saved item.htm, so it must follow what SaveTextLines writes.
std::string Joined(const TTextStrList& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// SetUp loads article 0 of a built data group through the current data server; the tests render
// from the loaded sections and fields into out_. The data group, the program's work files and the
// output have separate scratch folders, so a listing of out_ shows just what the rendering wrote
// there. Tests may change content_, values_ and SystemParam freely, as gtest builds a new fixture
// for each test.
class GroupPage : public testing::Test {
 protected:
  // The order matters: defaults are set before WorkDir, which they could otherwise overwrite, and
  // the group is written and listed before SetCurrentGroup selects it. The loads come last because
  // CurrentDataServer depends on that selection.
  void SetUp() override {
    SetDefaultSystemParam(SystemParam);
    SystemParam.WorkDir = work_.Path();
    golden_.WriteTo(group_);
    TDataGroupInfo group;
    // The id given here is the one SetCurrentGroup is called with below, so the two must stay the
    // same.
    group.Header = TDataFileHeader{2005, 13, 200501, 1, kGoldenGroupId};
    group.Folder = group_.Path();
    group.FileMask = 0x8001;
    InstalledGroups.Items = {group};
    ASSERT_TRUE(SetCurrentGroup(kGoldenGroupId));
    ASSERT_TRUE(CurrentDataServer()->LoadArticleContent(0, content_, nullptr));
    ASSERT_TRUE(CurrentDataServer()->LoadArticleFields(0, nullptr, &values_));
  }
  // Runs before the fixture's members are destroyed, so the section lists are released while the
  // group's folder and the globals of this test are still there.
  void TearDown() override {
    for (auto& list : content_) ClearSectionList(list);
  }

  std::string Page() const { return out_.Path() + "item.htm"; }
  // The page of article 0, saved; its text.
  std::string WritePage(int items = 1) {
    TTextStrList lines;
    // EXPECT is used rather than ASSERT because this method returns a value, and gtest's ASSERT
    // macros work only in functions returning void. After a failure it therefore goes on and still
    // returns the text it has.
    EXPECT_TRUE(OpenHtmlPage(Page(), "", asArticle, lines));
    // With items = 2 the same article is put on the page twice, so its pictures and other files
    // are asked for a second time.
    for (int i = 0; i < items; ++i) EXPECT_TRUE(ItemToHtml(Page(), values_, &content_, asArticle, lines));
    EXPECT_TRUE(CloseHtmlPage(lines));
    EXPECT_TRUE(SaveTextLines(lines, Page()));
    return Joined(lines);
  }

  // Declared first, so it is built before the folders, the builder and the content, and destroyed
  // after them.
  TDataGlobalsGuard globals_;
  TScratchFolder group_, work_, out_;
  TGroup2005Builder golden_ = GoldenGroup2005(13);
  TContentSections content_;
  TGaiYaoSections values_;
};

// The item's picture (picture 0), or its ruled table (table 0), as the reader gave them.
const TSectionItem* FindKind(const TSectionList& list, TSectionKind kind) {
  for (const TSectionItem& item : list)
    if (item.Kind == kind) return &item;
  // The pointer leads into the caller's list and holds only while that list is unchanged. Callers
  // assert that it is not null before using it.
  return nullptr;
}

TEST_F(GroupPage, NamesOnlyFilesThatExist) {
  // With 0 the page refers to the region's stored file, hence the pdf in the list below.
  // RegionTextFirst keeps the default and gets the region's text without a file.
  SystemParam.FormatTextFirst = 0;
  const std::string page = WritePage();
  const std::vector<std::string> references = page_files::References(page);
  // The whole vector is compared, so a changed order, a repeated name or an extra reference fails
  // as well as a missing one.
  EXPECT_EQ(references, (std::vector<std::string>{"item.FILES/Fonts/1234ABCD/000000.bmp",
                                                  "item.FILES/Picture/1234ABCD/000000.jpg",
                                                  "item.FILES/Table/1234ABCD/000000.jpg",
                                                  "item.FILES/Format/1234ABCD/1234ABCD3.pdf"}));
  for (const std::string& name : references) EXPECT_TRUE(OutputFileExists(out_.Path() + name)) << name;
  // The stored name of the region's file was "..\\evil/3.pdf": only its last part is used.
  EXPECT_EQ(out_.Read("item.FILES/Format/1234ABCD/1234ABCD3.pdf"), work_.Read("1234ABCD3.pdf"));
  // The one extra file is item.htm itself: four references and the page make five files.
  EXPECT_EQ(page_files::Files(out_.Path()).size(), references.size() + 1) << "nothing else is written";
}

// A page image is stored as a JPEG: its file is the stored bytes, as they are.
TEST_F(GroupPage, StoredJpegIsWrittenAsItIs) {
  TByteList stored;
  ASSERT_TRUE(CurrentDataServer()->GetFormatData(0, stored));
  TSectionItem item;
  item.Kind = skPicture;
  // A picture of this style is looked up among the page images: the file is expected under Format,
  // not Picture, with the bytes GetFormatData gave for number 0. The section is left as
  // constructed, and that must lead to image 0.
  item.Style = 7;
  item.Section = std::make_unique<TPictureSection>();
  std::string text;
  SectionItemToHtml(HtmlPageFiles(Page()), item, 1, kHtmlContentGroup, 2, text);
  const std::string name = "item.FILES/Format/1234ABCD/000000.jpg";
  EXPECT_NE(text.find("src=\"" + name + "\""), std::string::npos) << text;
  // The string is built from the byte range, so zero bytes inside the JPEG are compared too and do
  // not end it.
  EXPECT_EQ(out_.Read(name), std::string(stored.begin(), stored.end()));
}

TEST_F(GroupPage, SamePictureInTwoItemsIsWrittenOnce) {
  TTextStrList lines;
  ASSERT_TRUE(OpenHtmlPage(Page(), "", asArticle, lines));
  ASSERT_TRUE(ItemToHtml(Page(), values_, &content_, asArticle, lines));
  const std::string picture = "item.FILES/Picture/1234ABCD/000000.jpg";
  ASSERT_TRUE(OutputFileExists(out_.Path() + picture));
  // Without ageing, a file rewritten at once could get the same time as before and the rewrite
  // would go unnoticed.
  page_files::AgeFiles(out_.Path());
  const auto before = page_files::Files(out_.Path());
  ASSERT_TRUE(ItemToHtml(Page(), values_, &content_, asArticle, lines));
  EXPECT_EQ(page_files::Files(out_.Path()), before);
  const auto references = page_files::References(Joined(lines));
  // Writing the file once must not cost the second item its reference: both items name it.
  EXPECT_EQ(std::count(references.begin(), references.end(), picture), 2);
}

TEST_F(GroupPage, SecondRunRewritesNothingUnchanged) {
  SystemParam.FormatTextFirst = 0;
  WritePage();
  page_files::AgeFiles(out_.Path());
  const auto aged = page_files::Files(out_.Path());
  // The four files listed in NamesOnlyFilesThatExist and the page.
  ASSERT_EQ(aged.size(), 5u);
  WritePage();
  EXPECT_EQ(page_files::Files(out_.Path()), aged);

  // A changed item rewrites its page, and only that.
  values_[13 - 1][0].Text = Gbk("新标题");
  WritePage();
  const auto after = page_files::Files(out_.Path());
  // Two conditions are compared: the time must differ for item.htm and must not for the other
  // files. A file that was not there before makes at() throw, which also fails the test.
  for (const auto& [name, time] : after) EXPECT_EQ(time != aged.at(name), name == "item.htm") << name;
}

TEST_F(GroupPage, PictureElement) {
  const TSectionItem* item = FindKind(content_[1], skPicture);
  ASSERT_NE(item, nullptr);
  const THtmlFiles files = HtmlPageFiles(Page());
  SystemParam.PictureScale = 1.5f;
  std::string text;
  // The last argument is the indent of the outermost tag: 2 gives two spaces before the div here,
  // 0 in LineTableElement gives none. Inner tags go two spaces deeper per level.
  SectionItemToHtml(files, *item, 1, kHtmlContentGroup, 2, text);
  const std::string name = "item.FILES/Picture/1234ABCD/000000.jpg";
  // The width of 6 is the stored picture's 4 pixels times the scale of 1.5; the height is not
  // written. The element ends without a line break.
  EXPECT_EQ(text, "  <div align=\"center\">\r\n"
                  "    <table border=\"0\">\r\n"
                  "      <tr valign=\"top\">\r\n"
                  "        <td align=\"center\">\r\n"
                  "          <img border=\"0\" src=\"" + name + "\" alt=\"" + name +
                      "\" vspace=\"13\" hspace=\"13\" width=\"6\">\r\n"
                  "        </td>\r\n"
                  "      </tr>\r\n"
                  "      <tr valign=\"top\">\r\n"
                  "        <td>\r\n"
                  "          <div class=\"TextNotesDuanLuo\" align=\"center\">" + Gbk("图片说明") + "</div>\r\n"
                  "        </td>\r\n"
                  "      </tr>\r\n"
                  "    </table>\r\n"
                  "  </div>");
  EXPECT_EQ(QImageReader(QString::fromStdString(out_.Path() + name)).size(), QSize(4, 3));

  // No width without a scale; a picture the group lacks keeps its caption, or gives nothing.
  SystemParam.PictureScale = 1e-9f;
  // Four pixels times 1e-9 rounds to 0, and then the attribute is left out instead of being
  // written as zero.
  SectionItemToHtml(files, *item, 1, kHtmlContentGroup, 2, text);
  EXPECT_EQ(text.find(" width="), std::string::npos);
  // The item is const but its section is not, so these changes reach the section held in content_
  // and the next call sees them.
  auto* picture = item->Record<TPictureSection>();
  picture->PictureNo = 99;
  SectionItemToHtml(files, *item, 1, kHtmlContentGroup, 2, text);
  EXPECT_EQ(text.find("<img"), std::string::npos);
  EXPECT_NE(text.find(Gbk("图片说明")), std::string::npos);
  ClearSectionList(picture->Caption);
  SectionItemToHtml(files, *item, 1, kHtmlContentGroup, 2, text);
  // The string still held the previous element, so this also shows that a call replaces its output
  // and does not append to it.
  EXPECT_EQ(text, "");
}

TEST_F(GroupPage, LineTableElement) {
  const TSectionItem* item = FindKind(content_[1], skLineTable);
  ASSERT_NE(item, nullptr);
  auto* table = item->Record<TLineTableSection>();
  ClearSectionList(table->Cells);
  const THtmlFiles files = HtmlPageFiles(Page());
  std::string text;
  // A table without units is its own markup (here the stored bytes after the block's head).
  table->TableWidth = 0;
  SectionItemToHtml(files, *item, 1, kHtmlContentGroup, 0, text);
  EXPECT_EQ(text, "<div align=\"center\">\r\n"
                  "  <table border=\"0\">\r\n"
                  "    <tr valign=\"top\">\r\n"
                  "      <td align=\"center\">\r\n"
                  "        <table border=\"1\" align=\"center\" cellpadding=\"1\" cellspacing=\"0\" "
                  "bordercolor=\"FF0000\" style=\"border-left-width:2px;border-top-width:2px\">\r\n"
                  "          TABLE-DATA\r\n"
                  "        </table>\r\n"
                  "      </td>\r\n"
                  "    </tr>\r\n"
                  "  </table>\r\n"
                  "</div>");
  // With units it is drawn once as a picture, as wide as PictureScale times the picture.
  table->TableWidth = 12;
  SystemParam.PictureScale = 0.5f;
  SectionItemToHtml(files, *item, 1, kHtmlContentGroup, 0, text);
  const std::string name = "item.FILES/Table/1234ABCD/000000.jpg";
  // The drawn size is read back from the file, so this must follow the call that writes it.
  const QSize size = QImageReader(QString::fromStdString(out_.Path() + name)).size();
  // QImageReader gives an invalid size for a missing or unreadable file, and the width worked out
  // below would then mean nothing.
  ASSERT_TRUE(size.isValid());
  // Half the width is rounded up: a picture 101 pixels wide gives (101 + 1) / 2 = 51, one of 100
  // gives 50.
  EXPECT_NE(text.find("        <img border=\"0\" src=\"" + name + "\" alt=\"" + name +
                      "\" vspace=\"13\" hspace=\"13\" width=\"" + std::to_string((size.width() + 1) / 2) +
                      "\">\r\n"),
            std::string::npos)
      << text;
}

TEST_F(GroupPage, RegionTextFirst) {
  const TSectionItem* item = FindKind(content_[1], skFormat);
  ASSERT_NE(item, nullptr);
  // With the nested sections emptied, the two lines of text expected below cannot come from them.
  ClearSectionList(item->Record<TFormatSection>()->Sections);
  std::string text;
  SectionItemToHtml(HtmlPageFiles(Page()), *item, 1, kHtmlContentGroup, 0, text);
  EXPECT_EQ(text, "<div style=\"width:100%;height:100%\">\r\n"
                  "  <table border=\"0\" width=\"100%\" height=\"100%\">\r\n"
                  "    <tr valign=\"top\">\r\n"
                  "      <td>\r\n"
                  "        <div class=\"TextNotesDuanLuo\">&nbsp;&nbsp;&nbsp;&nbsp;" + Gbk("第一行") + "</div>\r\n"
                  "      </td>\r\n"
                  "    </tr>\r\n"
                  "    <tr valign=\"top\">\r\n"
                  "      <td>\r\n"
                  "        <div class=\"TextNotesDuanLuo\">&nbsp;&nbsp;&nbsp;&nbsp;" + Gbk("第二行") + "</div>\r\n"
                  "      </td>\r\n"
                  "    </tr>\r\n"
                  "  </table>\r\n"
                  "</div>");
  EXPECT_TRUE(page_files::Files(out_.Path()).empty()) << "the page file is not copied";
}

TEST_F(GroupPage, FileNamerNamesTheFiles) {
  THtmlFiles files = HtmlPageFiles(Page());
  // The namer supplies only the middle of the path. Number 0 with '/' as delimiter gives "n0/x",
  // to which the caller adds the folder in front and the extension behind, so a name may bring a
  // subfolder of its own.
  files.Namer = [](int32_t number, char delimiter, std::string& name) {
    name = "n" + std::to_string(number) + delimiter + "x";
  };
  std::string html, element;
  for (int section = 0; section < SectionCount; ++section)
    for (const TSectionItem& item : content_[size_t(section)]) {
      SectionItemToHtml(files, item, section, kHtmlContentGroup, 4, element);
      // Gathered here because the next call overwrites element.
      html += element;
    }
  const auto references = page_files::References(html);
  for (const char* name : {"item.FILES/Fonts/1234ABCD/n0/x.bmp", "item.FILES/Picture/1234ABCD/n0/x.jpg"})
    EXPECT_NE(std::find(references.begin(), references.end(), name), references.end()) << name;
  for (const std::string& name : references) EXPECT_TRUE(OutputFileExists(out_.Path() + name)) << name;
}

// A job's pages saved in one batch: the second item finds the files the first wrote though they
// are not in place yet, the page names each file once it is written, and a file written again
// with the bytes it had before the job keeps them. Nothing is in place before the batch ends.
TEST_F(GroupPage, PagesOfABatchSeeTheirOwnFilesBeforeTheBatchEnds) {
  SystemParam.FormatTextFirst = 0;
  // The page and file names written without a batch are the measure for the batch run below.
  const std::string alone = WritePage(2);
  const auto written = page_files::Files(out_.Path());
  // The folder must be empty again, or the batch would find the earlier files on disk and its own
  // pending ones would go untested.
  ASSERT_TRUE(QDir(QString::fromStdString(out_.Path())).removeRecursively());
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(out_.Path())));
  ASSERT_TRUE(WriteFileIfChanged(out_.Path() + "kept.txt", "before"));

  platform::TSaveBatch batch;
  EXPECT_EQ(WritePage(2), alone);
  ASSERT_TRUE(WriteFileIfChanged(out_.Path() + "kept.txt", "during"));
  ASSERT_TRUE(WriteFileIfChanged(out_.Path() + "kept.txt", "before"));
  // Asked while the batch is open, so the answer must reflect the last pending write, not
  // "during".
  EXPECT_TRUE(OutputFileHolds(out_.Path() + "kept.txt", "before"));
  EXPECT_TRUE(OutputFileComplete(Page()));
  // The check above counts the pending page as complete, while on disk it does not exist until
  // Finish.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(Page())));
  ASSERT_TRUE(batch.Finish());

  auto files = page_files::Files(out_.Path());
  // kept.txt is not part of the plain run. Taking it out makes the two lists comparable, and the
  // count of 1 proves it was there.
  ASSERT_EQ(files.erase("kept.txt"), 1u);
  EXPECT_EQ(out_.Read("kept.txt"), "before");
  ASSERT_EQ(files.size(), written.size());
  for (const auto& [name, time] : written) EXPECT_EQ(files.count(name), 1u) << name;
  EXPECT_EQ(out_.Read("item.htm"), alone);
}

// On a full disk a page is never left empty or cut short and reported as written: the save fails
// and the page written before stays whole.
TEST_F(GroupPage, FullDiskFailsTheSaveAndKeepsTheEarlierPage) {
  const std::string before = WritePage();
  // The text must differ from the saved page, as an unchanged one could succeed without a write,
  // and must exceed the 1024 bytes allowed below.
  const std::string longer = before + std::string(8192, 'x');
  {
    // The block ends the limit's life before the results are checked.
    TFileSizeLimit full(1024);
    EXPECT_FALSE(WriteFileIfChanged(Page(), longer));
    EXPECT_FALSE(WriteFileIfChanged(out_.Path() + "new.htm", longer));
  }
  QFile page(QString::fromStdString(Page()));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  EXPECT_EQ(page.readAll().toStdString(), before);
  EXPECT_FALSE(OutputFileExists(out_.Path() + "new.htm"));
}

}  // namespace
