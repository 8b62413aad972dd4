#include "render/TableItems.h"

#include "FakeCanvas.h"
#include "ItemGroupFixture.h"
#include "RenderFixture.h"
#include "platform/GbkText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Gbk;

TParagraphSection CellParagraph(const std::string& text) {
  TParagraphSection p;
  p.Text = text;
  p.Width = static_cast<float>(MarkupTextWidth(text, 1, TFakeGroupMarks().Units()));
  p.Height = static_cast<float>(MarkupTextHeight(text));
  return p;
}

// Columns of the given widths in units; each cell holds one paragraph "c,r" unless given.
TTextTableSection Table(const std::vector<float>& widths, int rows) {
  TTextTableSection table;
  for (size_t c = 0; c < widths.size(); ++c) {
    TTableColumInfo column;
    // The width comes from the argument, not from the cell texts, so a test can make a column
    // narrower or wider than its content.
    column.Width = widths[c];
    for (int r = 0; r < rows; ++r) {
      TTableCellInfo cell;
      cell.Paragraphs.push_back(CellParagraph(std::to_string(c) + "," + std::to_string(r)));
      column.Cells.push_back(std::move(cell));
    }
    table.Columns.push_back(std::move(column));
  }
  return table;
}

// The fake canvas at 12 points: 16 pixels high, 8 per byte, one full-width blank 16 x 16.
class Tables : public RenderTest {
 protected:
  // The base fixture has to be set up first. The fonts all get the same 12 points, so widths and
  // line heights do not depend on which one a style picks.
  void SetUp() override {
    RenderTest::SetUp();
    ASSERT_TRUE(reader_.Current);
    context.SetScratch(&scratch_);
    for (auto& fonts : SystemParam.TextTableFonts)
      for (TFontRecord& font : fonts) InitFontRecord(font, 12, Gbk("宋体"));
  }
  item_group::TCurrentItemGroup reader_;
  TFakeCanvas scratch_{-16};
};

std::vector<int> Tops(const TFakeCanvas& canvas) {
  std::vector<int> tops;
  for (const auto& d : canvas.Of(TFakeKind::Text))
    if (tops.empty() || tops.back() != d.Y1) tops.push_back(d.Y1);
  return tops;
}

}  // namespace

TEST_F(Tables, NaturalUnitsAreEven) {
  EXPECT_EQ(TextTableUnits(Table({3, 1, 20}, 1)), 30);   // 5 + 3 + 22 - 1 = 29, made even
  // A column counts its width plus 2, rounded to whole units: 2.4 gives 4 and 2.6 gives 5.
  EXPECT_EQ(TextTableUnits(Table({2.4f, 2.6f}, 1)), 8);  // 4 + 5 - 1
  EXPECT_EQ(TextTableUnits(Table({}, 0)), 0);
}

TEST_F(Tables, ColumnsFittedToATarget) {
  struct Case {
    const char* name;
    std::vector<float> widths;
    int target;
    double pixelsPerUnit;
    std::vector<int> pixels;
  };
  // The natural columns of the first case are 5, 3 and 22, and fitting to 20 takes 9 units from
  // the wide one. With a target of 40, the 10 units above the natural 30 make it 32. The lower
  // limit wins over the target: three columns of 10 come to 30 although 24 was asked.
  const Case cases[] = {
      {"narrow columns keep their own width, the wide one shrinks", {3, 1, 20}, 20, 1, {5, 3, 13}},
      {"in pixels", {3, 1, 20}, 20, 8, {40, 24, 104}},
      {"a wider target goes to the last column", {3, 1, 20}, 40, 1, {5, 3, 32}},
      {"wide columns shrink together", {40, 40}, 41, 1, {22, 22}},
      {"columns that come out narrow stop at 10 units", {10, 10, 10}, 24, 1, {10, 10, 10}},
      {"a target of 10 or less changes nothing", {20, 20}, 10, 1, {22, 22}},
      {"no columns", {}, 10, 1, {}},
  };
  for (const auto& c : cases) {
    const TTextTableSection table = Table(c.widths, 1);
    EXPECT_EQ(FitTableColumns(table, TextTableUnits(table), c.target, c.pixelsPerUnit), c.pixels) << c.name;
  }
}

// Style 0 at its natural width: 30 units of 8 pixels, centred in the line; each column steps its
// width + 2 units.
TEST_F(Tables, NaturalWidthTableIsCentredColumnByColumn) {
  const TTextTableSection table = Table({3, 1, 20}, 1);
  TFakeCanvas canvas(-16);
  QPoint point(10, 0);
  DrawTextTable(context, canvas, 600, table, false, 1, 0, nullptr, point);
  std::vector<int> lefts;
  for (const auto& d : canvas.Of(TFakeKind::Text)) lefts.push_back(d.X1);
  EXPECT_EQ(lefts, (std::vector<int>{10 + 180, 10 + 180 + 40, 10 + 180 + 64}));
  // Centring must not leak into the caller's left edge.
  EXPECT_EQ(point.x(), 10);
}

TEST_F(Tables, ATooWideTableTakesASmallerFontWhenTheScaleIsAutomatic) {
  SystemParam.TextTableScale = -1;
  const TTextTableSection table = Table({3, 1, 20}, 1);
  TFakeCanvas canvas(-16);
  QPoint point(0, 0);
  DrawTextTable(context, canvas, 120, table, false, 1, 0, nullptr, point);
  const auto texts = canvas.Of(TFakeKind::Text);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].Font.Height, -8) << "12 points x 120 / 240 = 6 points";
  // The table shrinks from 240 pixels to the 120 of the line, so nothing is left over for
  // centring.
  EXPECT_EQ(texts[0].X1, 0);
}

TEST_F(Tables, ACellOfTwoParagraphsMakesItsRowTwoLinesHigh) {
  TTextTableSection table = Table({4, 4}, 2);
  // The tallest cell decides the row: two paragraphs take 2 x 24 = 48 pixels, although the
  // neighbouring cell has one.
  table.Columns[1].Cells[0].Paragraphs.push_back(CellParagraph("x"));
  TFakeCanvas canvas(-16);
  QPoint point(0, 0);
  DrawTextTable(context, canvas, 600, table, false, 1, 0, nullptr, point);
  EXPECT_EQ(Tops(canvas), (std::vector<int>{0, 24, 48})) << "the second row starts under both paragraphs";
}

// Whatever the style, the table moves the point by the height its layout gave it.
TEST_F(Tables, DrawingTakesTheLaidOutHeightInEveryStyle) {
  TTextTableSection table = Table({3, 12, 30}, 3);
  table.Caption.Paragraphs.push_back(CellParagraph(Gbk("表题")));
  table.Columns[0].Cells[1].Paragraphs.clear();  // an empty cell takes one line
  for (const uint8_t style : {0, 1, 2, 3, 0x80, 0x82, 0x83})
    for (const int width : {60, 300, 900}) {
      // Both points start at 50, so a call that set the position instead of advancing it would be
      // noticed.
      QPoint size, total(0, 50);
      MeasureTextTable(context, width, table, 1, false, style, nullptr, &total, size);
      TFakeCanvas canvas(-16);
      QPoint point(0, 50);
      DrawTextTable(context, canvas, width, table, false, 1, style, nullptr, point);
      EXPECT_EQ(point.y(), total.y()) << "style " << int(style) << ", width " << width;
      EXPECT_EQ(total.y() - 50, size.y());
    }
}

// The frame comes out at x 188 to 444 and y 8 to 48, half a blank above and below the row at 16 to
// 40.
TEST_F(Tables, ABoxedTableIsFramedAroundItsBody) {
  const TTextTableSection table = Table({3, 1, 20}, 1);
  TFakeCanvas canvas(-16);
  QPoint point(0, 0);
  DrawTextTable(context, canvas, 600, table, false, 1, kBoxedTextTable, nullptr, point);
  const auto boxes = canvas.Of(TFakeKind::Rectangle);
  ASSERT_EQ(boxes.size(), 1u);
  // The body 240 wide and a blank of 16: (16 + (600 - 256) / 2, 8) to that + 256, one row + 8.
  EXPECT_EQ(std::vector<int>({boxes[0].X1, boxes[0].Y1, boxes[0].X2, boxes[0].Y2}),
            std::vector<int>({16 + 172, 8, 16 + 172 + 256, 16 + 24 + 8}));
}

// Ruled tables: 9 pixels per unit unless the line is narrower; two tables in a row touch when
// PackLineTable is on.
TEST_F(Tables, RuledTablesScaleAndPack) {
  struct Case {
    const char* name;
    float scale;
    int width;
    uint8_t pack;
    QSize laidOut;
    int advance;  // of the first of two tables in a row
  };
  // One scale serves both directions: 100 / 22 is about 4.55 pixels per unit, so 5 units give 23.
  // The 4 pixels are added after scaling. The point moves by the height and 5 pixels on either
  // side; packing drops the lower 5.
  const Case cases[] = {
      {"natural size", -1, 600, 0, {198 + 4, 45 + 4}, 5 + 49 + 5},
      {"fitted to the line", -1, 100, 0, {100 + 4, 23 + 4}, 5 + 27 + 5},
      {"twice the natural size", 2, 600, 0, {396 + 4, 90 + 4}, 5 + 94 + 5},
      {"packed", -1, 600, 1, {198 + 4, 45 + 4}, 5 + 49},
  };
  for (const auto& c : cases) {
    SystemParam.LineTableScale = c.scale;
    SystemParam.PackLineTable = c.pack;
    TLineTableSection table;
    table.TableNo = item_group::kCellTable;
    table.TableWidth = 22;
    table.TableHeight = 5;
    QPoint total(0, 0);
    // Measuring writes Width and Height into the section, which is then handed to drawing.
    MeasureLineTable(context, c.width, 400, table, false, true, nullptr, &total);
    EXPECT_EQ(QSize(table.Width, table.Height), c.laidOut) << c.name;
    EXPECT_EQ(total.y(), c.advance) << c.name;
    TFakeCanvas canvas(-16);
    QPoint point(0, 0);
    DrawLineTable(context, canvas, c.width, table, 1, false, true, point);
    EXPECT_EQ(point.y(), c.advance) << c.name;
    EXPECT_FALSE(canvas.Of(TFakeKind::Line).empty()) << c.name << ": the rules are drawn";
  }
}

// With no stored units, the box takes the full line width and the height of the view, 300 by 120.
TEST_F(Tables, ATableWithoutUnitsIsPaintedInABoxOneViewHigh) {
  TLineTableSection table;
  table.TableNo = item_group::kMarkupTable;
  QPoint total(0, 0);
  MeasureLineTable(context, 300, 120, table, false, false, nullptr, &total);
  EXPECT_EQ(QSize(table.Width, table.Height), QSize(300, 120));
  QImage image = NewCanvasImage(320, 200);
  QPoint point(0, 0);
  {
    TImageCanvas canvas(image);
    DrawLineTable(context, canvas, 300, table, 1, false, false, point);
  }
  EXPECT_EQ(point.y(), total.y());
  // Counts pixels that are not white. The low limit shows that something was painted without
  // fixing the picture itself.
  int ink = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) ink += image.pixel(x, y) != qRgb(255, 255, 255);
  EXPECT_GT(ink, 20) << "the table's cells and rules are painted";
}
