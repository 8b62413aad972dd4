#include "render/SummaryBlock.h"

#include "FakeCanvas.h"
#include "RenderFixture.h"
#include "platform/GbkText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Gbk;

TParagraphSection SummaryParagraph(const std::string& text) {
  TParagraphSection p;
  p.Text = text;
  p.Width = static_cast<float>(MarkupTextWidth(text, 1, TFakeGroupMarks().Units()));
  p.Height = static_cast<float>(MarkupTextHeight(text));
  return p;
}

// Names and values at 12 points: 16 pixels high, 8 pixels per byte; "标题：" is 48 pixels wide.
class Summary : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    context.SetScratch(&scratch_);
    SystemParam.ListItems[asArticle] = {gyBiaoTi, gyPiPei};  // shown for articles whatever the catalogue holds
    InitFontRecord(SystemParam.ItemNameFonts[asArticle], 12, Gbk("黑体"));
    for (TFontRecord& font : SystemParam.ItemFonts[asArticle]) InitFontRecord(font, 12, Gbk("宋体"));
    SystemParam.ItemAligns[asArticle].fill(2);
    SystemParam.ShowItemNames[asArticle] = 1;
  }
  TFakeCanvas scratch_{-16};
};

struct SummaryDrawn {
  std::string Text;
  int X, Y;
};

std::vector<SummaryDrawn> Texts(const TFakeCanvas& canvas) {
  std::vector<SummaryDrawn> texts;
  for (const auto& d : canvas.Of(TFakeKind::Text)) texts.push_back({d.Text, d.X1, d.Y1});
  return texts;
}

}  // namespace

// A value that fits beside its name stands on the name's line; one that fits only after a wrapped
// name's last line starts there; otherwise values start under the name.
TEST_F(Summary, ValuesBesideOrUnderTheirName) {
  struct Case {
    const char* name;
    int width;
    std::string value;
    uint8_t code;
    int nameSize;        // points
    int valueX, valueY;  // of the first value's first line
  };
  const Case cases[] = {
      {"beside", 200, "abc", 2, 12, 48, 0},
      {"beside, indented name", 200, "abc", 4, 12, 48 + 32, 0},
      {"the value wraps beside the name", 70, "abcdef", 2, 12, 48, 0},
      {"under a name that leaves no two units", 60, Gbk("一二"), 2, 12, 0, 24},
      // 24 points: 16 pixels per byte; broken as 标 | 题： (no colon starts a line), 40 pixels a line.
      {"beside the last line of a wrapped name", 80, "a", 2, 24, 64, 80 - 24},
      {"under it when the last line leaves no room", 70, "a", 2, 24, 0, 80},
  };
  for (const auto& c : cases) {
    SystemParam.ItemAligns[asArticle][gyBiaoTi - 1] = c.code;
    InitFontRecord(SystemParam.ItemNameFonts[asArticle], c.nameSize, Gbk("黑体"));
    TGaiYaoSections values;
    values[gyBiaoTi - 1].push_back(SummaryParagraph(c.value));
    TFakeCanvas canvas(-16);
    QPoint point(0, 0);
    DrawSummary(context, canvas, c.width, asArticle, TBrushStyle::Clear, values, point);
    const auto texts = Texts(canvas);
    const auto value =
        std::find_if(texts.begin(), texts.end(), [&](const SummaryDrawn& d) { return d.Text[0] == c.value[0]; });
    ASSERT_NE(value, texts.end()) << c.name;
    EXPECT_EQ(std::make_pair(value->X, value->Y), std::make_pair(c.valueX, c.valueY)) << c.name;
    QPoint total(0, 0);
    MeasureSummary(context, c.width, values, asArticle, nullptr, &total);
    EXPECT_EQ(point.y(), total.y()) << c.name;
  }
}

TEST_F(Summary, WithoutNamesValuesTakeTheirAlignment) {
  SystemParam.ShowItemNames[asArticle] = 0;
  SystemParam.ItemAligns[asArticle][gyBiaoTi - 1] = 0;  // right
  TGaiYaoSections values;
  values[gyBiaoTi - 1].push_back(SummaryParagraph("abc"));
  TFakeCanvas canvas(-16);
  QPoint point(0, 0);
  DrawSummary(context, canvas, 200, asArticle, TBrushStyle::Clear, values, point);
  const auto texts = Texts(canvas);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].X, 200 - 24);
}

// Several items with several values: the block ends where its layout ends, drawn whole or scrolled
// so that its top lies above the canvas (those lines are not drawn), and 4 paragraph gaps follow it.
TEST_F(Summary, DrawingEndsWhereTheLayoutEnds) {
  TGaiYaoSections values;
  values[gyBiaoTi - 1] = {SummaryParagraph(Gbk("第一个标题很长很长很长很长很长")), SummaryParagraph(Gbk("第二个标题"))};
  values[gyPiPei - 1] = {SummaryParagraph("1234")};
  values[gyRiQi - 1] = {SummaryParagraph(Gbk("不在列表中"))};
  for (const int width : {40, 120, 400}) {
    QPoint total(0, 0);
    TIntegerList hitLines;
    MeasureSummary(context, width, values, asArticle, &hitLines, &total);
    for (const int scrolled : {0, 30, 70}) {
      TFakeCanvas canvas(-16);
      QPoint point(0, -scrolled);
      DrawSummary(context, canvas, width, asArticle, TBrushStyle::Clear, values, point);
      EXPECT_EQ(point.y(), total.y() - scrolled) << "width " << width << ", scrolled " << scrolled;
      EXPECT_EQ(canvas.AllText().find(Gbk("不在列表中")), std::string::npos);
    }
  }
  QPoint none(0, 0);
  MeasureSummary(context, 400, TGaiYaoSections{}, asArticle, nullptr, &none);
  EXPECT_EQ(none.y(), 0) << "no items, no gap";
}

TEST_F(Summary, LinesWithHitsAreRecorded) {
  TGaiYaoSections values;
  TParagraphSection title = SummaryParagraph("abcdefghij");
  title.Hits = {{1, 9, 1}};
  values[gyBiaoTi - 1].push_back(title);
  TIntegerList hitLines;
  QPoint total(0, 100);
  MeasureSummary(context, 88, values, asArticle, &hitLines, &total);
  // Beside the 48-pixel name, five letters a line: the hit "i" lies in the second line.
  EXPECT_EQ(hitLines, TIntegerList{100 + 24});
}
