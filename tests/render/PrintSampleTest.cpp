// The first articles of a generated issue printed to PDF as the program prints checked rows: one job,
// each article on pages of its own, a header with the product title and the page number, the
// footer "第k页". The PDF is left in the build folder (print-sample.pdf); its pages turned into
// PNG files by pdftoppm were looked at and are kept in tests/render/samples/print-sample-*.png.
#include "render/PrintEngine.h"

#include "PrintFixture.h"
#include "dataaccess/DataInfo.h"
#include "dataaccess/InitData.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "render/ItemContent.h"
#include "support/GroupFixtures.h"
#include "tools/SampleArchive.h"

#include <gtest/gtest.h>

#include <QDir>

using platform::Gbk;

TEST(PrintSample, ArticlesOfAnIssueToPdf) {
  std::vector<samples::TPassage> passages = samples::LoadFortunePassages();
  if (passages.empty()) GTEST_SKIP() << "the fortunes-zh texts are not installed";
  fixtures::TScratchFolder archive, work;
  samples::TArchivePlan plan = samples::SmallArchive();
  plan.Issues = 1;
  samples::TArchiveCounts counts;
  std::string error;
  ASSERT_TRUE(samples::WriteSampleArchive(archive.Path(), plan, std::move(passages), counts, error)) << error;

  SetDefaultSystemParam(SystemParam);
  SystemParam.WorkDir = work.Path();
  const std::string title = ProductTitle;
  ProductTitle = Gbk("北京岱栎泓卷阅藏系统TORVA2005");
  SystemParam.HeaderText = "&U";
  SystemParam.FooterText = Gbk("第&P页");
  SystemParam.FooterAlign = 3;
  TDataGroupInfo group;
  ASSERT_EQ(CheckDataGroupFolder(archive.Path(), group.Header, group.FileMask, -1), gckUsable);
  group.Folder = archive.Path();
  group.Available = 1;
  InstalledGroups.Items = {group};
  BuildCatalogue(TInitDataOptions{work.Path() + "TORVA.DAT", 3, 9});
  ASSERT_TRUE(SetCurrentGroup(group.Header.GroupId));

  const std::string path = QDir::current().filePath("print-sample.pdf").toStdString();
  constexpr int kDpi = 150;
  TPdfPrintTarget pdf(path, 210, 297, kDpi);
  const QSize page = pdf.PageSize();
  const TPrintArea area{page.width() / 10, page.height() / 20, page.width() * 9 / 10, page.height() * 19 / 20};
  TPrintJob job(pdf, area, -static_cast<float>(kDpi) / 96);
  QPoint origin;
  ASSERT_TRUE(job.Begin(Gbk("打印样张"), origin));
  std::vector<std::string> titles;
  for (int32_t number = 0; number < 3; ++number) {
    TShownItem item;
    ASSERT_TRUE(LoadShownItem(asArticle, number, nullptr, item));
    ASSERT_FALSE(item.Summary[12].empty());
    titles.push_back(item.Summary[12][0].Text);
    EXPECT_TRUE(job.PrintItem(origin, item.Summary, &item.Content, asArticle, number > 0));
  }
  ASSERT_TRUE(job.End());
  ProductTitle = title;
  ASSERT_GE(job.Pages(), 3);
  ASSERT_EQ(print_fixture::PdfPageCount(path), job.Pages());
  QString all;
  for (int k = 1; k <= job.Pages(); ++k) {
    const QString text = print_fixture::PdfPageText(path, k).remove(' ');
    EXPECT_TRUE(text.contains(QString("第%1页").arg(k))) << k;
    EXPECT_TRUE(text.contains(QString("北京岱栎泓卷阅藏系统TORVA2005"))) << k;
    all += text;
  }
  for (const std::string& t : titles) {
    QString shown = platform::ToQString(t);
    EXPECT_TRUE(all.contains(shown.remove(' ').left(4))) << t;
  }
}
