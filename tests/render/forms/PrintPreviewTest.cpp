// The print preview counts the pages that print: bodies of several lengths, with and without a
// header and a footer, printed to a PDF file and previewed on the same paper.
#include "render/forms/PrintPreview.h"

#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "render/PrintFixture.h"
#include "support/GroupFixtures.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using platform::Gbk;
using namespace print_fixture;

// One combination of body length, header and footer. The texts are UTF-8 literals, and the test
// turns them into GBK before they go into SystemParam.
struct PagesCase {
  int Paragraphs;
  const char* Header;
  const char* Footer;
};

TEST(PrintPreviewPages, ThePreviewCountsThePagesThatPrint) {
  const PagesCase cases[] = {
      {40, "", ""},           {40, "&U", ""},          {150, "&U", ""},         {150, "", "第&P页"},
      {150, "&U", "第&P页"}, {300, "&U", "第&P页"}, {300, "", ""},           {75, "", "第&P页"},
  };
  constexpr int kDpi = 600;
  for (const PagesCase& c : cases) {
    SetDefaultSystemParam(SystemParam);
    SystemParam.HeaderText = Gbk(c.Header);
    SystemParam.FooterText = Gbk(c.Footer);
    const std::string name = std::to_string(c.Paragraphs) + " paragraphs, header '" + c.Header + "', footer '" +
                             c.Footer + "'";
    fixtures::TScratchFolder folder;
    const std::string path = folder.Path() + "printed.pdf";
    TPdfPrintTarget pdf(path, 210, 297, kDpi);
    const QSize paper = pdf.PageSize();
    // Margins of 8 percent on each side, written as left, top, right and bottom edges, so the far
    // edges stand at 92 percent.
    const TPrintArea area{paper.width() * 8 / 100, paper.height() * 8 / 100, paper.width() * 92 / 100,
                          paper.height() * 92 / 100};
    // The same area, factor (-600 / 96 = -6.25) and body go to the print job and to the preview.
    // Any difference in the page count must then come from the layout itself.
    const float factor = -static_cast<float>(kDpi) / 96;
    TContentSections body = Body(c.Paragraphs);
    const TGaiYaoSections values = Summary(Gbk("预览与打印"));
    TPrintJob job(pdf, area, factor);
    QPoint origin;
    ASSERT_TRUE(job.Begin("pages", origin)) << name;
    ASSERT_TRUE(job.PrintItem(origin, values, &body, asArticle, false)) << name;
    ASSERT_TRUE(job.End()) << name;
    // The job's own count is checked against the finished file first, so the preview is compared
    // with pages that really were written.
    ASSERT_EQ(PdfPageCount(path), job.Pages()) << name;

    double ratio = 0;
    const QSize page = PreviewPageSize(paper.width(), paper.height(), ratio);
    TfrmPreview preview(nullptr, &body, &values, page, TPreviewPaper{area, paper.width(), paper.height(), factor, kDpi});
    EXPECT_EQ(preview.Total, job.Pages()) << name;
    QTest::mouseClick(preview.btnLastPage, Qt::LeftButton);
    // QString::arg replaces both %1 marks with the same number, because on the last page the page
    // number equals the total.
    EXPECT_EQ(preview.lblPageNum->text(),
              QString::fromUtf8("第 %1 页(共 %1 页)").arg(job.Pages())) << name;
  }
  SetDefaultSystemParam(SystemParam);
}

}  // namespace
