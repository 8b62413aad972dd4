// Pictures of the print preview and of the picture viewer with its magnifier, for a look: written to
// the build folder (print-preview.png, picture-viewer.png). Run under Xvfb with the xcb platform
// for the screenshots kept in tests/render/forms/samples/.

#include "render/forms/PictureViewer.h"
#include "render/forms/PrintPreview.h"

#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "tools/SampleContent.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QtTest/QTest>

namespace {

using platform::Gbk;

// Measures the text and stores its width and height along with it, so that the preview receives
// paragraphs with real sizes to place on its pages.
TParagraphSection Paragraph(const std::string& text) {
  TParagraphSection p;
  p.Text = text;
  p.Width = static_cast<float>(MarkupTextWidth(text, 1));
  p.Height = static_cast<float>(MarkupTextHeight(text));
  return p;
}

}  // namespace

TEST(FormSamples, PreviewOfASampleArticle) {
  std::vector<samples::TPassage> passages = samples::LoadFortunePassages();
  if (passages.empty()) GTEST_SKIP() << "the fortunes-zh texts are not installed";
  SetDefaultSystemParam(SystemParam);
  // The title is global, so it is kept here and put back at the end of the test.
  const std::string title = ProductTitle;
  ProductTitle = Gbk("北京岱栎泓卷阅藏系统TORVA2005");
  SystemParam.HeaderText = Gbk("&U　第&P页");
  SystemParam.FooterText = Gbk("第&P页");
  samples::TTextSource source(std::move(passages), 7);
  TGaiYaoSections values;
  // Values are held by item number less one: index 12 is item 13, the title, and index 15 is item
  // 16, the author.
  values[12].push_back(Paragraph(source.Title()));
  values[15].push_back(Paragraph(source.Author()));
  TContentSections sections;
  // Enough text is asked for to fill more than one page, as the check on Total below expects.
  for (const std::string& text : source.Paragraphs(6000)) {
    TSectionItem item;
    item.Kind = skParagraph;
    item.Style = 4;
    item.Section = std::make_unique<TParagraphSection>(Paragraph(text));
    sections[1].push_back(std::move(item));
  }
  // A4 at 600 pixels per inch with 8% margins, previewed 400 pixels high.
  double ratio = 0;
  const QSize page = PreviewPageSize(4961, 7016, ratio);
  // The margins are worked out on the full page and then scaled. With a ratio near 400 / 7016, or
  // 0.057, the left edge falls at about 22 pixels and the right edge at about 260.
  const TPrintArea area{int(4961 * 0.08 * ratio), int(7016 * 0.08 * ratio), int(4961 * 0.92 * ratio),
                        int(7016 * 0.92 * ratio)};
  // The last argument compares the preview with a 96-per-inch page: 4961 pixels at 600 per inch
  // are about 794 at 96, and a preview 283 wide gives about 0.36.
  TfrmPreview preview(nullptr, &sections, &values, page, area, page.width() * (600.0f / 96) / 4961);
  preview.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
  preview.ShowPage(1);
  EXPECT_GE(preview.Total, 2);
  // Lets pending paint events run, so that the picture shows the finished page.
  QTest::qWait(100);
  preview.grab().save(QDir::current().filePath("print-preview.png"));
  ProductTitle = title;
}

TEST(FormSamples, PictureViewerWithTheMagnifier) {
  SetDefaultSystemParam(SystemParam);
  // The magnifier's settings are made before the viewer is built, so it starts out with them.
  SystemParam.ZoomPicture = 1;
  SystemParam.ZoomWidth = 200;
  SystemParam.ZoomHeight = 150;
  SystemParam.ZoomBorderWidth = 2;
  const std::vector<uint8_t> jpeg = samples::MakeJpeg(1600, 1200, 3);
  const QImage picture = QImage::fromData(jpeg.data(), static_cast<int>(jpeg.size()));
  ASSERT_FALSE(picture.isNull());
  TfrmPictViewer viewer(nullptr, 0, picture, {}, Gbk("样图"), nullptr);
  viewer.resize(1000, 760);
  viewer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  viewer.SetZoom(40);
  // Called directly, so the magnifier does not depend on where the real pointer is.
  viewer.MouseOverPicture(QPoint(400, 300));
  QTest::qWait(100);
  viewer.grab().save(QDir::current().filePath("picture-viewer.png"));
}
