/*
 * Checks table drawing pixel by pixel on real images and call by call on a recording canvas. A
 * test builds a stored block, hands it to DrawTable, which returns the drawn height or -1, or to
 * DrawTableToBitmap, which sizes its own image, and then reads colours or text positions back.
 * Colours, line width and fonts come from the global SystemParam, so the fixture fills it before
 * the test body, and a test that needs other values sets them before it draws. The text tests use
 * fixed character widths, which keeps their numbers independent of installed fonts.
 */
#include "render/TabDraw.h"

#include "FakeCanvas.h"
#include "TableFixtures.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "support/GlobalsGuard.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

const QColor kRule(255, 0, 0);  // TableLineColor $0000FF

class TableDrawing : public testing::Test {
protected:
  // SystemParam colours have the red byte lowest, so 0x0000FF is the red of kRule. The expected
  // pixel rows below hold for a line width of 1.
  void SetUp() override {
    SystemParam.TableLineColor = 0x0000FF;
    SystemParam.TableLineWidth = 1;
    SystemParam.HighlightStyle = 2;
    SystemParam.MatchBackColor = 0x00FFFF;  // yellow
    SystemParam.MatchFontColor = 0x000000;
    SystemParam.FillWithPicture = 0;
    SystemParam.BackColor = 0xFFFFFF;
    for (TFontRecord* font : {&SystemParam.InTableFont, &SystemParam.OutTableFont}) {
      font->Size = 12;
      font->Color = 0x800000;  // navy
      font->Style = 0;
      font->Name = platform::Gbk("宋体");
    }
  }

private:
  // Constructed with the fixture, hence before SetUp writes to SystemParam, and destroyed after
  // the test body, so it brackets the changes to the globals.
  TGlobalsGuard globals_;
};

// Pixels of one colour along a row or column, as the x (or y) values where they are.
std::vector<int> RowPixels(const QImage& image, int y, const QColor& colour) {
  std::vector<int> xs;
  // The match is exact: a pixel blended between rule and background is not listed, so an
  // antialiased rule would fail the tests.
  for (int x = 0; x < image.width(); ++x)
    if (image.pixelColor(x, y) == colour) xs.push_back(x);
  return xs;
}
std::vector<int> Span(int from, int to) {
  std::vector<int> values;
  for (int v = from; v <= to; ++v) values.push_back(v);
  return values;
}

// Two rows of two 10-unit columns; the first row's top rule double, a thick bottom rule.
std::vector<uint8_t> RuledFixture(double heightUnits) {
  // The height argument only fills the header; the rows take 3 + 2 = 5 units whatever it says, so
  // a test can store one that is too short or unusable. The second row lists no columns and takes
  // over the two of the first.
  return TTableBlockBuilder(2, 22, heightUnits)
      .Code(0x02)
      .Row(3, {{10, 1, 1, 0}, {10, 1, 1, 0}}, 3, 1)
      .Codes({0x06, 0x06})
      .Row(2, {}, 1)
      .End(0x12, 2)
      .Bytes;
}

// The rows start 2 pixels below the border, at 4 + 2 = 6, then at 6 + 3 x 9 = 33, and end at 33 +
// 2 x 9 = 51. Vertical rules stand at 4, 4 + 90 and 4 + 180.
TEST_F(TableDrawing, RulesFallOnExactPixelsAtNinePixelsPerUnit) {
  QImage bitmap;
  ASSERT_TRUE(DrawTableToBitmap(bitmap, {}, RuledFixture(9), nullptr));
  // 20 units of columns at 9 px, a 4-pixel border each side; drawn height 51 + 8.
  EXPECT_EQ(bitmap.width(), 188);
  EXPECT_EQ(bitmap.height(), 59);
  EXPECT_EQ(RowPixels(bitmap, 4, kRule), Span(4, 183));  // double top rule: the second line 2 px above
  EXPECT_TRUE(RowPixels(bitmap, 5, kRule).empty());
  EXPECT_EQ(RowPixels(bitmap, 6, kRule), Span(4, 184));
  EXPECT_EQ(RowPixels(bitmap, 20, kRule), (std::vector<int>{4, 94, 184}));
  EXPECT_EQ(RowPixels(bitmap, 33, kRule), Span(4, 184));  // the second row's thin top rule
  EXPECT_EQ(RowPixels(bitmap, 49, kRule), (std::vector<int>{4, 94, 184}));
  EXPECT_EQ(RowPixels(bitmap, 50, kRule), Span(4, 184));  // thick bottom rule: two rows
  EXPECT_EQ(RowPixels(bitmap, 51, kRule), Span(4, 183));
  EXPECT_TRUE(RowPixels(bitmap, 52, kRule).empty());
  EXPECT_EQ(bitmap.pixelColor(0, 0), QColor(255, 255, 255));
}

// Only the cells scale; rule thickness, the gap of the double rule and the 6 pixels added to the
// height stay the same. At 3 pixels per unit right is 64, bottom 21 and the height 15 + 6 = 21.
TEST_F(TableDrawing, RulesScaleWithPixelsPerUnit) {
  for (int ppu : {3, 5, 9}) {
    QImage image = NewCanvasImage(200, 80);
    int32_t height = 0;
    {
      TImageCanvas canvas(image);
      height = DrawTable(canvas, {4, 4}, ppu, {}, RuledFixture(9), nullptr);
    }
    const int right = 4 + 20 * ppu;
    const int bottom = 6 + 5 * ppu;  // row tops 6 and 6 + 3 ppu, rows 3 and 2 units high
    EXPECT_EQ(height, 5 * ppu + 6) << ppu;
    EXPECT_EQ(RowPixels(image, 4, kRule), Span(4, right - 1)) << ppu;
    EXPECT_EQ(RowPixels(image, 6 + ppu, kRule), (std::vector<int>{4, 4 + 10 * ppu, right})) << ppu;
    EXPECT_EQ(RowPixels(image, bottom - 1, kRule), Span(4, right)) << ppu;
    EXPECT_EQ(RowPixels(image, bottom, kRule), Span(4, right - 1)) << ppu;
    EXPECT_TRUE(RowPixels(image, bottom + 1, kRule).empty()) << ppu;
  }
}

// Three stored units are less than the 5 the rows take, yet the size must come out as with 9: the
// bottom rule is not cut off and the last pixel row, 58, has the background colour.
TEST_F(TableDrawing, BitmapGrowsWhenTheStoredHeightIsShort) {
  QImage bitmap;
  ASSERT_TRUE(DrawTableToBitmap(bitmap, {}, RuledFixture(3), nullptr));
  EXPECT_EQ(bitmap.height(), 59);
  EXPECT_EQ(RowPixels(bitmap, 51, kRule), Span(4, 183));
  EXPECT_EQ(bitmap.pixelColor(0, 58), QColor(255, 255, 255));
}

TEST_F(TableDrawing, BitmapBackgroundIsTheViewerPictureOrColour) {
  SystemParam.BackColor = 0x00FF00;
  QImage bitmap;
  ASSERT_TRUE(DrawTableToBitmap(bitmap, {}, RuledFixture(9), nullptr));
  EXPECT_EQ(bitmap.pixelColor(1, 1), QColor(0, 255, 0));
  QImage tile(2, 2, QImage::Format_RGB32);
  tile.fill(QColor(10, 20, 30));
  // The odd pixel shows that the picture is tiled from the corner of the bitmap: (3, 3) falls on
  // (1, 1) of the 2 x 2 tile. Both probes lie in the 4-pixel border, where no rule runs.
  tile.setPixelColor(1, 1, QColor(40, 50, 60));
  SystemParam.BackPicture = std::make_shared<QImage>(tile);
  SystemParam.FillWithPicture = 1;
  ASSERT_TRUE(DrawTableToBitmap(bitmap, {}, RuledFixture(9), nullptr));
  EXPECT_EQ(bitmap.pixelColor(0, 0), QColor(10, 20, 30));
  EXPECT_EQ(bitmap.pixelColor(3, 3), QColor(40, 50, 60));
}

TEST_F(TableDrawing, BlocksThatAreNoTablesOrNoBitmapsAreRefused) {
  TFakeCanvas canvas;
  // Starts as a real image, so that isNull below proves a refusal empties the bitmap instead of
  // leaving old content.
  QImage bitmap(5, 5, QImage::Format_RGB32);
  EXPECT_EQ(DrawTable(canvas, {0, 0}, 9, {}, MarkupBlock("<tr><td>x</td></tr>"), nullptr), -1);
  EXPECT_FALSE(DrawTableToBitmap(bitmap, {}, MarkupBlock("<tr><td>x</td></tr>"), nullptr));
  EXPECT_TRUE(bitmap.isNull());
  EXPECT_EQ(DrawTable(canvas, {0, 0}, 9, {}, TTableBlockBuilder(0, 20, 20).Code(0x02).Bytes, nullptr), -1);
  EXPECT_EQ(DrawTable(canvas, {0, 0}, 9, {}, std::vector<uint8_t>{1, 2, 3}, nullptr), -1);
  EXPECT_TRUE(canvas.Drawings.empty());
  EXPECT_FALSE(DrawTableToBitmap(bitmap, {}, {}, nullptr));
  EXPECT_FALSE(DrawTableToBitmap(bitmap, {}, RuledFixture(1.1), nullptr));  // 1 - 2 units: no height
  // At 9 pixels per unit this would be about nine million pixels across. The height in the next
  // line is not a number and compares false with any limit, so it needs a case of its own.
  EXPECT_FALSE(DrawTableToBitmap(bitmap, {}, TTableBlockBuilder(1, 1e6, 10).Bytes, nullptr));
  EXPECT_FALSE(DrawTableToBitmap(bitmap, {}, TTableBlockBuilder(1, 20, std::nan("")).Bytes, nullptr));
}

// One column record with span 3 makes three columns of 5 units, 45 pixels each: 10, 55, 100, 145.
// Style 2 thickens the first left rule to x 9 and 10, while the others stay thin. The height is 2
// x 9 + 6 = 24.
TEST_F(TableDrawing, SpannedColumnsShareWidthAndGetThinRulesOnAFreshLevel) {
  QImage image = NewCanvasImage(200, 60);
  {
    TImageCanvas canvas(image);
    const auto block = TTableBlockBuilder(2, 20, 5).Code(0x02).Row(2, {{5, 3, 2, 0}}).End(0x12).Bytes;
    EXPECT_EQ(DrawTable(canvas, {10, 10}, 9, {}, block, nullptr), 24);
  }
  EXPECT_EQ(RowPixels(image, 20, kRule), (std::vector<int>{9, 10, 55, 100, 145}));
}

// Texts on a canvas whose characters are 8 pixels wide (font height 16 from 12 points at 96 dpi);
// text size 24, one pixel per unit.
class TableTexts : public TableDrawing {
protected:
  // Keeps the returned height in result_ and gives back the text calls alone, so the rules do not
  // disturb the comparison.
  std::vector<TFakeDrawing> Draw(const std::vector<uint8_t>& block, const TCellHitFinder& hits = {},
                                 TIntegerList* lines = nullptr) {
    TFakeCanvas canvas;
    result_ = DrawTable(canvas, {0, 0}, 1, hits, block, lines);
    return canvas.Of(TFakeKind::Text);
  }
  static std::vector<std::string> Placed(const std::vector<TFakeDrawing>& texts) {
    std::vector<std::string> placed;
    for (const auto& t : texts) placed.push_back(t.Text + "@" + std::to_string(t.X1) + "," + std::to_string(t.Y1));
    return placed;
  }
  int32_t result_ = 0;
};

// The rows cover y 2 to 42 and 42 to 82. Centred "ab" is 16 wide in 40, so it starts at (40 - 16)
// / 2 = 12; right-aligned "xy" ends at 82 + 16 = 98, 2 pixels before the edge. Wrapping does not
// stretch a row: "gh" at y 44 is already below the first row, and the second still starts at 42.
TEST_F(TableTexts, AlignmentWrappingAndPlacementInCells) {
  const auto block = TTableBlockBuilder(2, 100, 100)
                         .Code(0x0F)
                         .F64(24)
                         .Code(0x02)
                         .Row(40, {{40, 1, 1, 2}, {60, 1, 1, 0}})
                         .Cell("abcdefgh")  // centred but wider than 40 - 4: left, broken per character
                         .Cell("xy")
                         .Row(40, {{40, 1, 1, 2}, {60, 1, 1, 3}})
                         .Cell("ab")
                         .Cell("xy")
                         .End(0x12)
                         .Bytes;
  EXPECT_EQ(Placed(Draw(block)),
            (std::vector<std::string>{"a@4,4", "b@12,4", "c@20,4", "d@4,24", "e@12,24", "f@20,24",
                                      "g@4,44", "h@12,44", "xy@44,4", "ab@12,44", "xy@82,44"}));
  EXPECT_EQ(result_, 86);  // 82 bottom of the rows + 2 x line width + 2
}

// Vertical characters step down by the text size, from 4 to 28. The text along the line is spread
// over the second cell, 40 by 40 pixels from (40, 2), so two characters give steps of 20 in both
// directions.
TEST_F(TableTexts, VerticalTextAndTextAlongALine) {
  const auto block = TTableBlockBuilder(2, 100, 100)
                         .Code(0x0F)
                         .F64(24)
                         .Code(0x02)
                         .Row(40, {{40, 1, 1, 0}, {40, 1, 1, 0}})
                         .Code(0x07)
                         .Cell("ab")
                         .Codes({0x0C, 1, 0, 4, 0})
                         .Code(0x0C)
                         .Text("uv")
                         .Code(0x06)
                         .End(0x12)
                         .Bytes;
  EXPECT_EQ(Placed(Draw(block)), (std::vector<std::string>{"a@4,4", "b@4,28", "u@40,2", "v@60,22"}));
}

TEST_F(TableTexts, HitsFollowTheHighlightStyle) {
  const auto block = TTableBlockBuilder(2, 100, 100)
                         .Code(0x0F)
                         .F64(24)
                         .Code(0x02)
                         .Row(40, {{100, 1, 1, 0}})
                         .Cell("abcd")
                         .End(0x12)
                         .Bytes;
  // A hit is a mark, a start counted from 1 and a length. Style 1 shows the hit with mark 1, "ab";
  // style 2 also shows the one with mark 0, "d" at position 4.
  const TCellHitFinder hits = [](const std::string&) { return TPointList{{1, 1, 2}, {0, 4, 1}}; };
  struct Case {
    uint8_t style;
    std::vector<std::string> texts;
    int matchPieces;
    TIntegerList lines;
  };
  const Case cases[] = {
      {0, {"abcd@4,4"}, 0, {}},
      {1, {"ab@4,4", "cd@20,4"}, 1, {4}},
      {2, {"ab@4,4", "c@20,4", "d@28,4"}, 2, {4}},
  };
  for (const auto& c : cases) {
    SystemParam.HighlightStyle = c.style;
    // The seeded -10 shows that drawing adds to the list without clearing it; it is taken out
    // again before the comparison.
    TIntegerList lines{-10};
    const auto texts = Draw(block, hits, &lines);
    EXPECT_EQ(Placed(texts), c.texts) << int(c.style);
    int matched = 0;
    // Match text is black and ordinary text navy, so the colour tells the hit pieces apart.
    for (const auto& t : texts) matched += t.Color == QColor(0, 0, 0);
    EXPECT_EQ(matched, c.matchPieces) << int(c.style);
    lines.erase(lines.begin());
    EXPECT_EQ(lines, c.lines) << int(c.style);
  }
}

TEST_F(TableTexts, HitLinesOfWrappedTextOnceEach) {
  const auto block = TTableBlockBuilder(2, 100, 100)
                         .Code(0x0F)
                         .F64(24)
                         .Code(0x02)
                         .Row(40, {{40, 1, 1, 0}})
                         .Cell("abcdefgh")
                         .End(0x12)
                         .Bytes;
  // The text wraps as abc, def, gh. The first hit touches the line at 4, the second, e to h, those
  // at 24 and 44; several hit characters on one line still give one entry.
  TIntegerList lines;
  Draw(block, [](const std::string&) { return TPointList{{1, 1, 2}, {0, 5, 4}}; }, &lines);
  EXPECT_EQ(lines, (TIntegerList{4, 24, 44}));
}

// What a damaged block looks like is left open; the call must return, with a height no further
// from zero than 2 to the 25th.
TEST_F(TableTexts, DamagedBlocksDrawWithinBounds) {
  std::vector<std::vector<uint8_t>> blocks;
  {
    TTableBlockBuilder deep(2, 50, 50);
    deep.Code(0x02).Row(1, {{5, 1, 1, 0}});
    // Twelve nested levels, closed further down by more end codes than were opened.
    for (int i = 0; i < 12; ++i) deep.Code(0x03).Code(0x20).F64(3).Row(1, {{5, 1, 1, 0}});
    deep.Cell("deep");
    for (int i = 0; i < 30; ++i) deep.Codes({0x13, 0x30});
    blocks.push_back(deep.End(0x12).Bytes);
  }
  blocks.push_back(TTableBlockBuilder(2, 50, 50).Code(0x02).Row(1, {{1, 40, 1, 9}, {1, 40, 1, 9}, {1, 7, 1, 9}})
                       .Cell("x").Cell("y").End(0x12).Bytes);
  blocks.push_back(TTableBlockBuilder(1, 50, 50).Code(0x02).Text("no column yet").Codes({0x13, 0x13}).Bytes);
  // The block ends inside a column record while the row header is still open.
  blocks.push_back(TTableBlockBuilder(2, 50, 50).Code(0x02).Code(0x05).Code(0x02).Code(0).Bytes);  // cut
  // Converting such a double to an integer unchecked is undefined, so sizes of both signs have to
  // be limited first.
  blocks.push_back(TTableBlockBuilder(2, 1e300, -1e300).Code(0x0F).F64(1e300).Code(0x02)
                       .Row(1e300, {{1e300, 1, 3, 4}}).Cell("big").Code(0x10).F64(-1e300).Code(0x14).Bytes);
  for (size_t i = 0; i < blocks.size(); ++i) {
    TFakeCanvas canvas;
    const int32_t height = DrawTable(canvas, {0, 0}, 9, {}, blocks[i], nullptr);
    EXPECT_GE(height, -(1 << 25)) << i;
    EXPECT_LE(height, 1 << 25) << i;
  }
}

// A table with texts, a nested table and a hit, for a developer to look at once: set
// TORVA_SAMPLE_DIR to a folder and the bitmap is written there as table-sample.png.
TEST_F(TableDrawing, SampleBitmap) {
  // Outer rows add up to 40 units, 12 + 14 + 14 and 12 + 28, and 40 x 9 + 8 gives the width of 368
  // checked below. The two nested rows of 2.5 fill the 5 units of their cell.
  const auto block = TTableBlockBuilder(2, 42, 20)
                         .Code(0x0F)
                         .F64(2.2)
                         .Code(0x09)
                         .Text(platform::Gbk("表一 各版面稿件数"))
                         .Code(0x02)
                         .Row(2.5, {{12, 1, 1, 2}, {14, 1, 1, 2}, {14, 1, 1, 2}}, 3, 1)
                         .Cell(platform::Gbk("版面"))
                         .Cell(platform::Gbk("稿件"))
                         .Cell(platform::Gbk("图片"))
                         .Row(5, {{12, 1, 1, 0}, {28, 1, 1, 3}}, 1, 1)
                         .Cell(platform::Gbk("要闻 第1版"))
                         .Code(0x03)
                         .Row(2.5, {{14, 1, 1, 2}, {14, 1, 1, 2}})
                         .Cell("12")
                         .Cell("3")
                         .Row(2.5, {{14, 1, 1, 2}, {14, 1, 1, 2}})
                         .Cell("15")
                         .Cell("4")
                         .End(0x13, 1)
                         .Row(2.5, {{12, 1, 1, 0}, {14, 1, 1, 3}, {14, 1, 1, 3}}, 1, 1)
                         .Codes({0x0B, 1, 1, 0, 4, 0, 0x0B})
                         .Cell(platform::Gbk("合计"))
                         .Cell("27")
                         .Cell("7")
                         .End(0x12, 3)
                         .Bytes;
  const std::string hit = platform::Gbk("要闻");
  QImage bitmap;
  TIntegerList lines;
  ASSERT_TRUE(DrawTableToBitmap(bitmap, [&](const std::string& text) {
    // A prefix test; the hit length is in bytes, so the two GBK characters count 4. One cell
    // begins with the word, hence one entry in lines.
    return text.rfind(hit, 0) == 0 ? TPointList{{1, 1, int32_t(hit.size())}} : TPointList{};
  }, block, &lines));
  EXPECT_EQ(bitmap.width(), 368);
  EXPECT_EQ(lines.size(), 1u);
  const QByteArray folder = qgetenv("TORVA_SAMPLE_DIR");
  if (!folder.isEmpty()) {
    EXPECT_TRUE(bitmap.save(QDir(QString::fromLocal8Bit(folder)).filePath("table-sample.png")));
  }
}

}  // namespace
