// The tags of the formatted-text templates, each through its template's table with a context
// made for it: values as the item gives them, formats and splitters, and the files and counts of
// pictures and page images.

#include "webout/FormatTextTags.h"

#include "platform/GbkText.h"
#include "webout/FormatText.h"

#include <gtest/gtest.h>

namespace {

// Expected is a std::string rather than a literal because some values, such as the GBK group name,
// are built at run time.
struct FormatTagCase {
  const char* Template;
  std::string Expected;
};

// The cases run in order against the one item passed by reference, so a test can change its fields
// between two calls. Each failure prints its template, which tells the cases of a table apart.
template <class TItem>
void ExpectFormatTags(const TTagTable<TItem>& table, TItem& item, std::initializer_list<FormatTagCase> cases) {
  for (const FormatTagCase& c : cases) EXPECT_EQ(ExpandTags(c.Template, table, item), c.Expected) << c.Template;
}

// An item whose list values are "v" + id and whose values are joined as they are.
template <class TItem>
void FillFormatItem(TItem& item) {
  item.GroupName = platform::Gbk("样刊");
  // Row and id both go into the name, so an expected value shows which list was looked up: id 7 in
  // list 16 gives "r16v7".
  item.ListValueName = [](int row, int32_t id) { return "r" + std::to_string(row) + "v" + std::to_string(id); };
  item.JoinValues = [](const std::vector<std::string>& values, const std::string& splitter) {
    return formattext::Joined(values, splitter);
  };
  item.AssociatedFiles = [](const TArticleIndex&, const std::string& splitter) { return "a" + splitter + "b"; };
  // Only "Corner" has a text. Another name, such as the "Any" used below, gives an empty one, so
  // the output then holds just what the item's own callbacks add.
  item.SubTemplate = [](const std::string& name) { return name == "Corner" ? "(<#X Style=Pixels>,<#Y Style=Percent>)" : ""; };
  // The line break and indent lead the text on purpose: the Content case with LeftSpace=2 expects
  // "11", so both must be gone from the start of the expanded value.
  item.SectionsText = [](const TSectionList&, int textSet, int section, int leftSpace) {
    return "\r\n" + std::string(static_cast<size_t>(leftSpace), ' ') + std::to_string(textSet) + std::to_string(section);
  };
}

TEST(FormatTextTags, SummaryItemsOfAnArticle) {
  TArticleIndex article;
  article.ZiShu = 640;
  article.TiaoHao = 1;
  // The top byte holds a letter's position and the low bits the number: 2 << 24 | 3 shows as
  // "B03", while 1, with a zero top byte, shows as "01" without a letter.
  article.BanHao = {1, 2 << 24 | 3};
  article.RelatedPictures = {5};
  TFormatIndex page;
  page.RelatedArticles = {1, 2, 3};
  TIntegerList authors = {7, 8};
  TFormatArticle item;
  FillFormatItem(item);
  item.Fields.Kind = asArticle;
  item.Fields.QiHao = 12;
  // Packed as year in the low 16 bits, then month, then day in the top byte: these values show as
  // 2023/02/09.
  item.Fields.RiQi = 2023 | 2 << 16 | 9 << 24;
  item.Fields.FaBu = 0;
  item.Fields.IssueDates = true;
  // The fields point at this test's locals rather than holding copies, so article, authors and
  // page must outlive the expansions.
  item.Fields.BanHao = &article.BanHao;
  item.Fields.Lists[16] = &authors;
  item.Fields.TiaoHao = 1;
  item.Fields.HasTiaoHao = true;
  item.Fields.ZiShu = 640;
  item.Fields.HasZiShu = true;
  item.Fields.Article = &article;
  item.Fields.FirstPage = &page;
  item.Article = &article;
  item.Page = &page;
  // A null content is a valid answer: the Content tag then expands to nothing.
  item.Content = [] { return static_cast<const TContentSections*>(nullptr); };
  // Each picture ends with a space, yet the Pictures case expects "5": the space after the last
  // entry is dropped.
  item.PictureText = [](const std::string& text, int32_t picture) { return text + std::to_string(picture) + " "; };
  // Tag names match in any letter case. Padding differs by style: QiHao 12 with %3d gives "012",
  // filled with zeros, while ZiShu 640 with %5d keeps its two spaces. No Area is set, so the point
  // count is 0, and an unknown style gives an empty text.
  ExpectFormatTags(FormatArticleTags(), item,
                   {{"<#GroupName>", platform::Gbk("样刊")},
                    {"<#gyitem Style=QiHao Format=%3d>", "012"},
                    {"<#GYItem Style=RiQi Splitter=/>", "2023/02/09"},
                    {"<#GYItem Style=FaBu>", ""},
                    {"<#GYItem Style=BanHao Splitter=,>", "01,B03"},
                    {"<#GYItem Style=ZuoZhe Splitter=;>", "r16v7;r16v8"},
                    {"<#GYItem Style=TiaoHao>", "01"},
                    {"<#GYItem Style=ZiShu Format=%5d>", "  640"},
                    {"<#GYItem Style=SizeStr>", "10014"},
                    {"<#GYItem Style=Position>", "10000"},
                    {"<#GYItem Style=GuanLian Splitter=;>", "a;b"},
                    {"<#GYItem Style=Nothing>", ""},
                    {"<#State Style=First Enabled=yes Disabled=no>", "yes"},
                    {"<#State Style=Table Enabled=yes Disabled=no>", "no"},
                    {"<#State Style=Other Enabled=yes>", ""},
                    {"<#Point Style=Count>", "0"},
                    {"<#Content>", ""},
                    {"<#Articles Format=[%d]>", "[3]"},
                    {"<#Pictures ListFile=Any>", "5"}});
  // The issue date shows only what the group's date formats show.
  item.Fields.GroupDays = false;
  // Without a Splitter the date parts are joined by "-", and with GroupDays off the day is left
  // out.
  ExpectFormatTags(FormatArticleTags(), item, {{"<#GYItem Style=RiQi>", "2023-02"}});
}

TEST(FormatTextTags, TheCornersOfAnArticleOnItsPage) {
  TArticleIndex article;
  TFormatIndex page;
  // The page size is what percentages are taken of: Y 20 of 400 is 5.00 and Y 220 is 55.00, while
  // X in pixels stays as it is.
  page.PdfWidth = 200;
  page.PdfHeight = 400;
  const TArticleRect area{10, 20, 110, 220, 3};
  TFormatArticle item;
  FillFormatItem(item);
  item.Article = &article;
  item.Page = &page;
  item.Area = &area;
  // The rectangle's corners are listed clockwise from the top left, with the Corner template
  // expanded once for each of the four.
  ExpectFormatTags(FormatArticleTags(), item,
                   {{"<#Point Style=Count Format=%02d>", "04"},
                    {"<#Point Style=List ListFile=Corner>", "(10,5.00)(110,5.00)(110,55.00)(10,55.00)"}});
}

TEST(FormatTextTags, PicturesAndPageImagesNameTheirFilesAndSizes) {
  TFormatImages images;
  images.Image = QImage(30, 20, QImage::Format_RGB32);
  images.Thumbnail = QImage(3, 2, QImage::Format_RGB32);
  // Only the lengths matter here: the Size tags report the number of bytes, not the picture's
  // dimensions.
  images.ImageData.resize(1234);
  images.ThumbnailData.resize(56);
  TPictureIndex index;
  index.ZiShu = 9;
  TSectionList caption;
  TFormatPicture picture;
  FillFormatItem(picture);
  picture.Picture = &index;
  picture.Caption = &caption;
  // The explicit return type hands out the shared images themselves; without it the lambda would
  // return a copy.
  picture.Images = [&]() -> const TFormatImages& { return images; };
  picture.ImageFile = [](bool thumbnail) { return std::string(thumbnail ? "G\\T1.JPG" : "G\\P1.JPG"); };
  ExpectFormatTags(FormatPictureTags(), picture,
                   {{"<#File Style=TMB>", "G\\T1.JPG"},
                    {"<#File Style=pic>", "G\\P1.JPG"},
                    {"<#File>", ""},
                    {"<#Size Style=PIC>", "1234"},
                    {"<#Size Style=TXT>", "9"},
                    {"<#Height Style=TMB>", "2"},
                    {"<#Width Style=PIC>", "30"},
                    {"<#Point Style=Count>", "0"},
                    {"<#Content LeftSpace=2>", "11"}});

  // These sizes differ from those of the images above, so the cases show that a page takes its
  // dimensions from its index: thumbnail height 7, not 2, and picture width 50, not 30.
  TFormatIndex layout;
  layout.PdfWidth = 100;
  layout.PdfHeight = 200;
  layout.PictureWidth = 50;
  layout.PictureHeight = 100;
  layout.ThumbnailHeight = 7;
  layout.RelatedArticles = {4, 5};
  layout.RelatedAdverts = {1};
  // The Picture coordinates scale the area from PDF size to picture size, here by half on both
  // axes: 10,20,30,41 becomes 5,10,15,20, the last being 20.5 without its fraction.
  const TArticleRect area{10, 20, 30, 41, 4};
  TFormatPage page;
  FillFormatItem(page);
  page.Page = &layout;
  page.Images = [&]() -> const TFormatImages& { return images; };
  page.ImageFile = [](bool thumbnail) { return std::string(thumbnail ? "T" : "P"); };
  bool written = false;
  // Captured by reference, so setting the flag later changes the answer of the same item. While it
  // is false, the PDF's name and size both stay empty although their callbacks have values.
  page.WritePageFile = [&] { return written; };
  page.PageFileName = [] { return std::string("G\\2023.PDF"); };
  page.PageFileBytes = [] { return int64_t{777}; };
  page.ArticleText = [](const std::string&, int32_t article) { return std::to_string(article) + " "; };
  ExpectFormatTags(FormatPageTags(), page,
                   {{"<#File Style=PDF>", ""},
                    {"<#Size Style=PDF>", ""},
                    {"<#Area Style=Shape>", ""},
                    {"<#Height Style=PDF>", "200"},
                    {"<#Height Style=TMB>", "7"},
                    {"<#Width Style=PIC>", "50"},
                    {"<#Size Style=TMB>", "56"},
                    {"<#Count Style=Article>", "2"},
                    {"<#Count Style=Advert>", "1"},
                    {"<#Count Style=Nothing>", ""},
                    {"<#Articles ListFile=Any>", "4 5"}});
  // From here the page file counts as written and an area is present, so the tags that were empty
  // above get values.
  written = true;
  page.Area = &area;
  ExpectFormatTags(FormatPageTags(), page,
                   {{"<#File Style=PDF>", "G\\2023.PDF"},
                    {"<#Size Style=PDF>", "777"},
                    {"<#Area Style=Shape>", "rect"},
                    {"<#Area Style=Coords>", "10,20,30,41"},
                    {"<#Area Style=Picture>", "5,10,15,20"}});
}

// The quotes around Format delimit its value and do not reach the output.
TEST(FormatTextTags, AValueTemplateFormatsItsValue) {
  TFormatValue value{"abc"};
  ExpectFormatTags(FormatValueTags(), value, {{"<#ItemName Format=\"[%s]\">", "[abc]"}, {"<#ItemName>", "abc"}, {"<#X>", ""}});
}

}  // namespace
