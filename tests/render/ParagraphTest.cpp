/*
 * Lays out paragraphs of one or more lines and compares measuring with drawing. The alignment
 * tests draw on a fake canvas and read the lines back from its records through DrawnLines and
 * FirstX; with the 16 pixel font a unit is 8 pixels wide and a line takes 24, so the expected
 * places can be worked out by hand. The agreement test draws on an image canvas instead. A drawing
 * call leaves the point below the paragraph at its starting x, ready for the next one.
 */
#include "render/DrawText.h"

#include "FakeCanvas.h"
#include "RenderFixture.h"
#include "platform/GbkText.h"
#include "support/MarkupFields.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using platform::Gbk;

using markup_fields::B;

// Fills Width and Height from the text itself, in place of stored values; a test that needs no
// stored width clears it afterwards.
TParagraphSection PlainParagraph(const std::string& text, TPointList hits = {}) {
  TParagraphSection p;
  p.Text = text;
  p.Hits = std::move(hits);
  p.Width = static_cast<float>(MarkupTextWidth(text, 1, TFakeGroupMarks().Units()));
  p.Height = static_cast<float>(MarkupTextHeight(text));
  return p;
}

TFontRecord Font12() {
  TFontRecord font;
  InitFontRecord(font, 12, Gbk("宋体"));
  return font;
}

// The texts drawn on each line (by their top), in order.
std::vector<std::pair<int, std::string>> DrawnLines(const TFakeCanvas& canvas) {
  std::vector<std::pair<int, std::string>> lines;
  for (const auto& d : canvas.Of(TFakeKind::Text)) {
    // A change of top starts a new line, so the pieces of a line have to be drawn one after
    // another to be joined.
    if (lines.empty() || lines.back().first != d.Y1)
      lines.push_back({d.Y1, d.Text});
    else
      lines.back().second += d.Text;
  }
  return lines;
}

int FirstX(const TFakeCanvas& canvas, int top) {
  for (const auto& d : canvas.Of(TFakeKind::Text))
    if (d.Y1 == top) return d.X1;
  return -1;
}

// 25 units: twelve double-byte characters and a letter.
const std::string kTwentyFive = Gbk("一二三四五六七八九十百千") + "a";

}  // namespace

using Paragraphs = RenderTest;

TEST_F(Paragraphs, CentredTextIsBalancedOverItsLines) {
  TFakeCanvas canvas(-16);
  QPoint point(10, 0);
  const TFontRecord font = Font12();
  DrawParagraphCentred(context, canvas, 160, 0, 0, PlainParagraph(kTwentyFive), font, nullptr, point);
  const auto lines = DrawnLines(canvas);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].second, Gbk("一二三四五六七"));  // round(25 / 2 + 1) = 14 units, not 20
  EXPECT_EQ(lines[1].second, Gbk("八九十百千") + "a");
  // Seven characters are 112 pixels wide, so the line starts at 10 + 24 = 34; the last line, 88
  // wide, starts at 46.
  EXPECT_EQ(FirstX(canvas, lines[0].first), 10 + (160 - 112) / 2);
  EXPECT_EQ(FirstX(canvas, lines[1].first), 10 + (160 - 88) / 2);
  EXPECT_EQ(point, QPoint(10, 48));
}

TEST_F(Paragraphs, RightAlignedTextEndsAtTheWidth) {
  TFakeCanvas canvas(-16);
  QPoint point(10, 0);
  DrawParagraphRight(context, canvas, 160, 0, 0, PlainParagraph(kTwentyFive), Font12(), nullptr, point);
  const auto lines = DrawnLines(canvas);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].second, Gbk("一二三四五六七"));  // 25 / 2 + 2 = 14.5 units
  // Seven characters take 14 units and an eighth would need 16, over the 14.5. Both lines end at x
  // 170: 58 + 112 and 82 + 88.
  EXPECT_EQ(FirstX(canvas, lines[0].first), 10 + 160 - 112);
  EXPECT_EQ(FirstX(canvas, lines[1].first), 10 + 160 - 88);
  EXPECT_EQ(point.x(), 10);
}

TEST_F(Paragraphs, AlignmentCodesAndIndents) {
  struct Case {
    uint8_t code;
    int firstX;
    std::string firstLine;
  };
  const std::string text = Gbk("一二三四");
  // Code 0 aligns right, 1 centres, 2 aligns left, and 4 and 8 align left behind that many spaces.
  // The spaces are part of the drawn text, so x stays 0.
  const Case cases[] = {
      {0, 200 - 64, text}, {1, (200 - 64) / 2, text}, {2, 0, text}, {4, 0, "    " + text}, {8, 0, "        " + text}};
  for (const auto& c : cases) {
    TFakeCanvas canvas(-16);
    QPoint point(0, 0);
    DrawAlignedParagraph(context, canvas, 200, 0, 0, PlainParagraph(text), Font12(), c.code, nullptr, point);
    const auto lines = DrawnLines(canvas);
    ASSERT_EQ(lines.size(), 1u) << int(c.code);
    EXPECT_EQ(lines[0].second, c.firstLine) << int(c.code);
    EXPECT_EQ(FirstX(canvas, 0), c.firstX) << int(c.code);
  }
}

TEST_F(Paragraphs, WithoutWidthOneLineUnlessBoldOutgrowsTheBytes) {
  std::string bold = "\x02";
  for (int i = 0; i < 30; ++i) bold += Gbk("字");
  struct Case {
    std::string text;
    int height;
  };
  // The limit without a width is the text's byte count. 25 plain bytes take 25 units and fit; the
  // bold text has 61 bytes but takes 60 * 23 / 22 = 62.7 units, so it needs a second line.
  const Case cases[] = {{kTwentyFive, 24}, {bold, 48}};
  for (const auto& c : cases) {
    TFakeCanvas canvas(-16);
    QPoint point(0, 0);
    DrawParagraphLeft(context, canvas, 0, 0, 0, 0, PlainParagraph(c.text), nullptr, nullptr, point);
    EXPECT_EQ(point.y(), c.height) << c.text.size();
  }
}

TEST_F(Paragraphs, ListCellsUseTheCanvasFontAndEmptyTextTakesASampleLine) {
  TFakeCanvas canvas(-20);
  QPoint point(0, 0);
  DrawParagraphLeft(context, canvas, 0, 0, 0, 0, PlainParagraph("ab"), nullptr, nullptr, point);
  EXPECT_EQ(point.y(), 28);
  DrawParagraphLeft(context, canvas, 0, 0, 2, 1, PlainParagraph(""), nullptr, nullptr, point);
  // The gaps count in steps of 8 pixels: 2 before give 16, 1 after gives 8, and the empty text
  // still takes a line of 20 + 8 = 28.
  EXPECT_EQ(point.y(), 28 + 16 + 28 + 8);
}

TEST_F(Paragraphs, AParagraphWithoutStoredWidthIsStillLaidOut) {
  TFakeCanvas canvas(-16);
  QPoint point(0, 0);
  TParagraphSection p = PlainParagraph(kTwentyFive);
  // Without a stored width the lines still have to be broken: 80 pixels hold 10 units, so 25 units
  // take three lines.
  p.Width = 0;
  DrawParagraphLeft(context, canvas, 0, 80, 0, 0, p, nullptr, nullptr, point);
  EXPECT_EQ(DrawnLines(canvas).size(), 3u);
  TParagraphSection marksOnly = PlainParagraph("\x17" + B + "x" + B);
  QPoint size;
  MeasureParagraph(context, 80, marksOnly, Font12(), 2, 0, 0, nullptr, nullptr, size);
  TFakeCanvas drawn(-16);
  QPoint end(0, 0);
  DrawParagraphLeft(context, drawn, 0, 80, 0, 0, marksOnly, nullptr, nullptr, end);
  EXPECT_GT(size.y(), 0);
  EXPECT_EQ(end.y(), 38);
}

// ---- Measuring and drawing agree ----------------------------------------------------------------

TEST_F(Paragraphs, MeasuredHeightIsTheDrawnAdvanceForEveryAlignment) {
  const std::string texts[] = {
      Gbk("北京是中华人民共和国的首都，也是全国的政治、文化中心。") + "Qt 6.4 and C++20 text " +
          Gbk("这是一个很长的段落，用来测试换行。"),
      Gbk("分数") + "\x11" + B + "1" + B + "365" + B + Gbk("和角注") + "H\x1A" + B + "2" + B + "O " +
          Gbk("还有") + "\x1B" + B + Gbk("小号文字") + B + "\x02" + Gbk("粗体") + "\x02" + Gbk("和连接") + "\x03" + B +
          Gbk("看这里") + B + "3" + B + Gbk("以及中间的注") + Gbk("字") + "\x17" + B + "zi" + B,
      "",
  };
  const uint8_t codes[] = {0, 1, 2, 4, 8};
  const int widths[] = {0, 120, 333};
  const std::pair<int, int> gaps[] = {{0, 0}, {2, 1}};
  const TFontRecord font = Font12();
  for (const auto& text : texts)
    for (const uint8_t code : codes)
      for (const int width : widths)
        for (const auto& [before, after] : gaps) {
          const TParagraphSection p = PlainParagraph(text);
          QPoint size;
          // Measuring takes a left indent as 2 plus the indent, so codes 4 and 8 go in as 6 and
          // 10, while 0, 1 and 2 mean the same in both calls.
          MeasureParagraph(context, width, p, font, code >= 3 ? code + 2 : code, before, after, nullptr, nullptr, size);
          QImage image = NewCanvasImage(400, 600);
          TImageCanvas canvas(image);
          QPoint point(20, 30);
          DrawAlignedParagraph(context, canvas, width, before, after, p, font, code, nullptr, point);
          EXPECT_EQ(point.y() - 30, size.y()) << "code " << int(code) << ", width " << width << ", gaps " << before
                                              << "/" << after << ", text of " << text.size() << " bytes";
          EXPECT_EQ(point.x(), 20);
        }
}

TEST_F(Paragraphs, HitLinesAreRecordedOncePerLine) {
  const TFontRecord font = Font12();
  const std::string text = Gbk("一二三四五六七八九十百千");
  QPoint size;
  MeasureParagraph(context, 70, PlainParagraph(text), font, 2, 0, 0, nullptr, nullptr, size);
  const int lineHeight = size.y() / 3;
  ASSERT_EQ(lineHeight * 3, size.y()) << "three lines of four characters";
  // The list already holds 100, the top of the first line, so the two hits there add nothing; the
  // third hit starts at byte 17, in the third line, and adds 100 plus two line heights.
  TIntegerList hitLines = {100};
  QPoint total(0, 100);
  MeasureParagraph(context, 70, PlainParagraph(text, {{1, 1, 2}, {0, 3, 2}, {0, 17, 2}}), font, 2, 0, 0, &hitLines, &total,
                   size);
  EXPECT_EQ(hitLines, (TIntegerList{100, 100 + 2 * lineHeight}));
  EXPECT_EQ(total, QPoint(70, 100 + size.y()));
}

TEST_F(Paragraphs, AnOverWideCharacterStillTakesALine) {
  QPoint size;
  MeasureParagraph(context, 5, PlainParagraph(Gbk("中文")), Font12(), 2, 0, 0, nullptr, nullptr, size);
  QPoint one;
  MeasureParagraph(context, 500, PlainParagraph(Gbk("中文")), Font12(), 2, 0, 0, nullptr, nullptr, one);
  // Each character is wider than 5 pixels and takes a line to itself, so the measured width
  // exceeds the one asked for.
  EXPECT_EQ(size.y(), 2 * one.y());
  EXPECT_GT(size.x(), 5);
}

// ---- Passes on several threads --------------------------------------------------------------------

// A print worker lays out and draws with a selection of its own while the interface thread repaints
// with another: each pass keeps its own scratch canvas, selection and collected text.
TEST_F(Paragraphs, PassesOnTwoThreadsShareNoState) {
  SystemParam.TextSelectMode = 1;
  const TFontRecord font = Font12();
  const TParagraphSection p = PlainParagraph(kTwentyFive + kTwentyFive);
  struct Result {
    QPoint size;
    int end = 0;
    std::string selected;
    bool operator==(const Result&) const = default;
  };
  auto pass = [&](const TSelectionRect& selection) {
    TDrawContext own;
    own.SelectionRect = selection;
    Result result;
    MeasureParagraph(own, 120, p, font, 2, 1, 1, nullptr, nullptr, result.size);
    TFakeCanvas canvas(-16);
    QPoint point(0, 0);
    DrawParagraphLeft(own, canvas, 0, 120, 1, 1, p, nullptr, nullptr, point);
    result.end = point.y();
    result.selected = own.SelectedText;
    return result;
  };
  const TSelectionRect first{0, 0, 400, 30}, second{0, 30, 400, 60};
  const Result alone[] = {pass(first), pass(second)};
  // Were the two results alike, a pass that picked up the other's selection would go unnoticed.
  ASSERT_NE(alone[0].selected, alone[1].selected);
  std::vector<Result> together[2];
  {
    std::vector<std::thread> threads;
    // t is captured by value because the loop changes it, and each thread fills its own vector, so
    // the results need no lock.
    for (int t = 0; t < 2; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < 40; ++i) together[t].push_back(pass(t == 0 ? first : second));
      });
    // The results are read only after both threads have ended.
    for (auto& thread : threads) thread.join();
  }
  for (int t = 0; t < 2; ++t)
    for (const Result& r : together[t]) ASSERT_EQ(r, alone[t]) << "thread " << t;
}
