/*
 * Pins down the drawing rules of the canvas: where text hangs from, which edge pixels are left
 * out, how font sizes round and what the brush does behind text. Most tests draw on a small white
 * image and read pixels back, several of them after the canvas has gone out of scope. Two use the
 * fake canvas, where font arithmetic and recorded drawings can be checked without real glyphs.
 */
#include "render/Canvas.h"

#include "FakeCanvas.h"
#include "platform/GbkText.h"

#include <gtest/gtest.h>

namespace {

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);

QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// Rows of the image holding a pixel that is not white, within the columns [x1, x2).
std::pair<int, int> InkRows(const QImage& image, int x1, int x2) {
  // Both stay -1 when the columns hold no ink. One pixel settles a row, hence the break; first is
  // set once, while last moves down with each inked row.
  int first = -1, last = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = x1; x < x2; ++x)
      if (At(image, x, y) != kWhite) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return {first, last};
}

}  // namespace

TEST(Canvas, TextIsPlacedByItsCellTopLeftAndMovesThePen) {
  QImage image = NewCanvasImage(200, 80);
  {
    TImageCanvas canvas(image);
    canvas.SetFontHeight(-24);
    canvas.SetBrushStyle(TBrushStyle::Clear);
    const std::string text = platform::Gbk("中国");
    const int width = canvas.TextWidth(text);
    const int height = canvas.TextHeight(text);
    EXPECT_GE(height, 24);
    canvas.TextOut(20, 30, text);
    EXPECT_EQ(canvas.PenPos(), QPoint(20 + width, 30));
    const auto [top, bottom] = InkRows(image, 0, image.width());
    EXPECT_GE(top, 30);
    EXPECT_LT(bottom, 30 + height);
    EXPECT_LT(top, 30 + height / 3) << "glyphs hang from the cell's top, not from a baseline at Y";
  }
}

TEST(Canvas, SolidBrushGivesTextAnOpaqueBoxClearBrushDoesNot) {
  QImage image = NewCanvasImage(200, 60);
  TImageCanvas canvas(image);
  canvas.SetFontHeight(-16);
  canvas.SetBrushColor(kRed);
  canvas.SetBrushStyle(TBrushStyle::Solid);
  const std::string text = "ab";
  const int width = canvas.TextWidth(text);
  const int height = canvas.TextHeight(text);
  canvas.TextOut(10, 5, text);
  canvas.SetBrushStyle(TBrushStyle::Clear);
  canvas.TextOut(100, 5, text);
  EXPECT_EQ(At(image, 10, 5), kRed);
  EXPECT_EQ(At(image, 10 + width - 1, 5 + height - 1), kRed);
  EXPECT_EQ(At(image, 10 + width, 5), kWhite);
  EXPECT_EQ(At(image, 10, 5 + height), kWhite);
  // The cell's corner, which the letter a leaves empty: white here means that no box was painted.
  EXPECT_EQ(At(image, 100, 5), kWhite);
}

TEST(Canvas, PointSizesAreWholePointsAtTheCanvasResolution) {
  struct Case {
    int dpi;
    double points;
    int height;
    int size;
  };
  const Case cases[] = {
      {96, 12, -16, 12},   {96, 10.5, -13, 10},  // 10.5 rounds to the even 10
      {96, 11.5, -16, 12}, {96, 13.5, -19, 14},  // 13.5 rounds to the even 14
      {600, 12, -100, 12}, {72, 9, -9, 9},
  };
  // The size is rounded to whole points first and the height is worked out from that: 10.5 becomes
  // 10, and 10 x 96 / 72 = 13.3 gives -13. Rounding the height directly would give 14 pixels.
  for (const auto& c : cases) {
    TFakeCanvas canvas(-16, c.dpi);
    canvas.SetFontSize(c.points);
    EXPECT_EQ(canvas.FontHeight(), c.height) << c.points << " pt at " << c.dpi;
    EXPECT_EQ(canvas.FontSize(), c.size) << c.points << " pt at " << c.dpi;
  }
}

TEST(Canvas, NegativeHeightIsTheCharacterHeightInPixels) {
  QImage image = NewCanvasImage(10, 10);
  TImageCanvas canvas(image);
  canvas.SetFontHeight(-40);
  const int character = canvas.TextHeight("x");
  canvas.SetFontHeight(40);  // a cell of 40 pixels holds a smaller character
  EXPECT_GE(character, 40);
  // One pixel above the cell of 40 is tolerated for the real font.
  EXPECT_LE(canvas.TextHeight("x"), 41);
  EXPECT_LT(canvas.TextHeight("x"), character);
}

TEST(Canvas, LinesLeaveOutTheirEndPixel) {
  QImage image = NewCanvasImage(20, 20);
  {
    TImageCanvas canvas(image);
    canvas.MoveTo(2, 3);
    canvas.LineTo(8, 3);
    EXPECT_EQ(canvas.PenPos(), QPoint(8, 3));
    // Three points make two segments. The first leaves out its end (2, 12), but the second starts
    // there, so just the last point, (7, 12), stays white.
    canvas.Polyline({{2, 6}, {2, 12}, {7, 12}});
    canvas.MoveTo(10, 10);
    canvas.LineTo(15, 15);
  }
  for (int x = 2; x < 8; ++x) EXPECT_EQ(At(image, x, 3), kBlack) << x;
  EXPECT_EQ(At(image, 8, 3), kWhite);
  EXPECT_EQ(At(image, 2, 11), kBlack);
  EXPECT_EQ(At(image, 2, 12), kBlack);  // drawn by the second segment
  EXPECT_EQ(At(image, 6, 12), kBlack);
  EXPECT_EQ(At(image, 7, 12), kWhite);
  EXPECT_EQ(At(image, 14, 14), kBlack);
  EXPECT_EQ(At(image, 15, 15), kWhite);
}

TEST(Canvas, RectanglesAndFillsExcludeTheirRightAndBottomEdges) {
  QImage image = NewCanvasImage(30, 30);
  {
    TImageCanvas canvas(image);
    canvas.SetBrushColor(kRed);
    // The outline covers columns 2 to 7 and rows 2 to 8, with the brush inside it. FillRect draws
    // no outline, so its last pixel, (13, 11), is red and not black.
    canvas.Rectangle(2, 2, 8, 9);
    canvas.FillRect(10, 10, 14, 12);
  }
  EXPECT_EQ(At(image, 2, 2), kBlack);
  EXPECT_EQ(At(image, 7, 8), kBlack);
  EXPECT_EQ(At(image, 8, 8), kWhite);
  EXPECT_EQ(At(image, 7, 9), kWhite);
  EXPECT_EQ(At(image, 4, 4), kRed);
  EXPECT_EQ(At(image, 13, 11), kRed);
  EXPECT_EQ(At(image, 14, 11), kWhite);
  EXPECT_EQ(At(image, 13, 12), kWhite);
}

TEST(Canvas, NotXorFrameDrawnTwiceRestoresThePixels) {
  QImage image = NewCanvasImage(30, 30);
  // A coloured pixel under the frame's corner, so that restoring is tested on more than white.
  image.setPixelColor(5, 5, kRed);
  const QImage before = image.copy();
  {
    TImageCanvas canvas(image);
    canvas.SetPenMode(TPenMode::NotXor);
    canvas.SetBrushStyle(TBrushStyle::Clear);
    canvas.Rectangle(5, 5, 20, 20);
    // Without this check a frame that drew nothing at all would pass.
    EXPECT_NE(image, before);
    canvas.Rectangle(5, 5, 20, 20);
  }
  EXPECT_EQ(image, before);
}

TEST(Canvas, FakeCanvasRecordsTextWithFixedMetrics) {
  TFakeCanvas canvas(-16);
  canvas.SetBrushStyle(TBrushStyle::Solid);
  canvas.SetBrushColor(kRed);
  // The text is three bytes in GBK, 24 pixels at 8 a byte. The solid brush records a fill first,
  // from 3 to 27 and from 4 to 20, and the text on top of it.
  canvas.TextOut(3, 4, platform::Gbk("中a"));
  EXPECT_EQ(canvas.PenPos(), QPoint(3 + 24, 4));
  ASSERT_EQ(canvas.Drawings.size(), 2u);
  EXPECT_EQ(canvas.Drawings[0].Kind, TFakeKind::Fill);
  EXPECT_EQ(canvas.Drawings[0].X2, 27);
  EXPECT_EQ(canvas.Drawings[0].Y2, 20);
  EXPECT_EQ(canvas.Drawings[1].Text, platform::Gbk("中a"));
}
