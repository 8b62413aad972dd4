/*
 * Turns a small table into HTML, lays it out at a given width for a device and paints it, then
 * finds the painted rules by their colour. Page supplies the same table to each test, and RuleRows
 * tells how far down the image the rules reach.
 */
#include "render/LineTableDocument.h"

#include "TableFixtures.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "render/Canvas.h"
#include "render/TabHtml.h"
#include "support/GlobalsGuard.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

class LineTableDocument : public testing::Test {
protected:
  void SetUp() override {
    // Colours keep red in the low byte, so this is the pure red RuleRows looks for; the text
    // colour below is a blue and is not counted.
    SystemParam.TableLineColor = 0x0000FF;
    SystemParam.InTableFont.Size = 12;
    SystemParam.InTableFont.Color = 0x800000;
    SystemParam.InTableFont.Name = platform::Gbk("宋体");
  }

  static std::string Page() {
    std::string html;
    LineTableToHtml(MarkupBlock(platform::Gbk("<table><tr><td>版面</td><td>稿件</td></tr>"
                                              "<tr><td>要闻</td><td>12</td></tr></table>")),
                    0, 1, html);
    return html;
  }

  // The first and last rows holding a pixel in the rule colour, or {-1, -1}.
  static std::pair<int, int> RuleRows(const QImage& image) {
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == QColor(255, 0, 0)) {
          if (first < 0) first = y;
          last = y;
          break;
        }
    return {first, last};
  }

private:
  TGlobalsGuard globals_;
};

TEST_F(LineTableDocument, PaintsItsRulesWithinTheHeightItReports) {
  QImage image = NewCanvasImage(320, 200);
  TLineTableDocument document(Page(), 300, &image);
  const int height = document.Height();
  ASSERT_GT(height, 20);
  // With the top at 20, a height under 150 ends by row 170 of 200, so a rule painted too low still
  // shows.
  ASSERT_LT(height, 150);
  {
    QPainter painter(&image);
    document.Draw(painter, {10, 20}, height);
  }
  const auto [first, last] = RuleRows(image);
  EXPECT_GE(first, 20);
  EXPECT_LT(last, 20 + height);
  EXPECT_GT(last, first + 10);
  const QByteArray folder = qgetenv("TORVA_SAMPLE_DIR");
  if (!folder.isEmpty()) {
    EXPECT_TRUE(image.save(QDir(QString::fromLocal8Bit(folder)).filePath("line-table-sample.png")));
  }
}

TEST_F(LineTableDocument, DrawingStaysInsideThePlaceGiven) {
  QImage image = NewCanvasImage(320, 200);
  TLineTableDocument document(Page(), 300, &image);
  {
    QPainter painter(&image);
    document.Draw(painter, {10, 20}, 6);
    // A height of 0 paints nothing; a rule from this call would push the last row to 100 or more.
    document.Draw(painter, {10, 100}, 0);
  }
  const auto [first, last] = RuleRows(image);
  EXPECT_GE(first, 20);
  EXPECT_LT(last, 26);
}

TEST_F(LineTableDocument, HeightFollowsTheDeviceResolution) {
  QImage screen = NewCanvasImage(10, 10, 96);
  QImage printer = NewCanvasImage(10, 10, 600);
  const int onScreen = TLineTableDocument(Page(), 300, &screen).Height();
  // 1875 pixels at 600 dots per inch are as wide as 300 at 96, both 3.125 inches, so the height
  // should grow about 6.25 times; 4 leaves room for rounding.
  const int onPrinter = TLineTableDocument(Page(), 1875, &printer).Height();
  EXPECT_GT(onPrinter, onScreen * 4);
}

}  // namespace
