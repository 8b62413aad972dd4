// A paragraph holding every inline mark, a link, a search hit and a selection, drawn with the real
// font. The picture is written to the build folder (render-sample-paragraph.png); a reviewed copy is
// kept in tests/render/samples/. Glyph shapes change with font versions, so only colours are
// checked here.

#include "render/DrawText.h"

#include "RenderFixture.h"
#include "platform/GbkText.h"
#include "support/MarkupFields.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

using platform::Gbk;

using markup_fields::B;

int Count(const QImage& image, const QColor& color) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == color;
  return n;
}

}  // namespace

using Sample = RenderTest;

TEST_F(Sample, ParagraphWithEveryMarkALinkAHitAndASelection) {
  const std::string text =
      Gbk("自造字") + "\x01" "0\x01\x01" "2\x01" + Gbk("，查询形式") + "\x01" + B + "9" + B +
      "00183C66C3C3FFC3C3C3C3C300000000" + B + Gbk("，") + "\x02" + Gbk("粗体文字") + "\x02" +
      Gbk("，连接") + "\x03" + B + Gbk("请看第二版") + B + "12" + B + Gbk("，按钮") + "\x04" "0\x04" +
      Gbk("，分数") + "\x11" + B + "1" + B + "365" + B + Gbk("，花括号") + "\x12" + B + "x+y" + B +
      Gbk("，开方") + "\x13" + B + "a+b" + B + Gbk("，方框") + "\x14" + B + Gbk("框") + B + Gbk("，左角注") + "U" +
      "\x15" + B + "235" + B + "\x16" + B + "92" + B + Gbk("，右角注") + "H\x1A" + B + "2" + B + "O" +
      Gbk("，中注") + Gbk("长") + "\x17" + B + "chang" + B + Gbk("和") + "x\x17" + B + "-" + B +
      Gbk("，小号") + "\x1B" + B + Gbk("小号文字") + B + Gbk("，检索命中和选中的文字。");
  TParagraphSection paragraph;
  paragraph.Text = text;
  paragraph.Width = static_cast<float>(MarkupTextWidth(text, 1, group_.Units()));
  const size_t hit = text.find(Gbk("检索命中"));
  ASSERT_NE(hit, std::string::npos);
  paragraph.Hits = {{1, static_cast<int32_t>(hit) + 1, 8}};

  TFontRecord font;
  InitFontRecord(font, 16, Gbk("宋体"));
  QImage image = NewCanvasImage(560, 260);
  SystemParam.TextSelectMode = 1;
  context.SelectionRect = {250, 25, 380, 30};  // part of the first line
  TFocusList focus;
  {
    TImageCanvas canvas(image);
    canvas.SetBrushStyle(TBrushStyle::Clear);
    QPoint point(20, 20);
    DrawParagraphLeft(context, canvas, 4, 520, 0, 0, paragraph, &font, &focus, point);
    EXPECT_LT(point.y(), 260);
  }
  image.save(QDir::current().filePath("render-sample-paragraph.png"));

  EXPECT_GT(Count(image, QColor(255, 0, 0)), 100) << "hit background";
  EXPECT_GT(Count(image, QColor(0, 0, 0)), 500) << "selection background and text";
  EXPECT_GT(Count(image, QColor(0, 0, 255)), 20) << "link text";
  EXPECT_GT(Count(image, QColor(0, 128, 0)), 50) << "button picture";
  ASSERT_FALSE(focus.empty());
  EXPECT_EQ(focus[0].Number, 12);
  EXPECT_FALSE(context.SelectedText.empty());
}
