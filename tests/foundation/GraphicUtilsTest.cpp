/*
 * Checks bitmap scaling and picture copying on images small enough to work out by hand. Bitmap
 * turns a row-by-row list of greys into an image and Greys turns an image back into such a list,
 * so source and expected target can be compared as plain numbers. Scaling writes into a target
 * image passed by reference, while copying works on shared picture references.
 */
#include "foundation/GraphicUtils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The list is read as greys[y * width + x], so it must hold at least width * height values.
QImage Bitmap(int width, int height, const std::vector<int>& greys) {
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int g = greys[y * width + x];
      image.setPixel(x, y, qRgb(g, g, g));
    }
  return image;
}

// Reading the red channel is enough because Bitmap gives the three channels the same value.
std::vector<int> Greys(const QImage& image) {
  std::vector<int> out;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) out.push_back(qRed(image.pixel(x, y)));
  return out;
}

}  // namespace

TEST(ScaleBitmap, FactorOneCopiesPixelForPixel) {
  QImage source = Bitmap(3, 2, {1, 2, 3, 4, 5, 6});
  QImage target;
  ScaleBitmap(source, target, 1.0);
  EXPECT_EQ(Greys(target), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(target.format(), QImage::Format_RGB888);
}

TEST(ScaleBitmap, ShrinkAveragesBoxesRoundingHalfToEven) {
  // 3 x 3 by 0.5 gives round(1.5) = 2 pixels a side; the boxes are rows and columns 0..1 and 2.
  QImage source = Bitmap(3, 3, {10, 11, 50,  //
                                20, 20, 60,  //
                                90, 91, 200});
  QImage target;
  ScaleBitmap(source, target, 0.5);
  ASSERT_EQ(target.size(), QSize(2, 2));
  // (10+11+20+20)/4 = 15.25 -> 15; (50+60)/2 = 55; (90+91)/2 = 90.5 -> 90 (half to even); 200.
  EXPECT_EQ(Greys(target), (std::vector<int>{15, 55, 90, 200}));
}

TEST(ScaleBitmap, EnlargeInterpolatesAndClampsAtTheEdges) {
  QImage source = Bitmap(2, 1, {0, 100});
  QImage target;
  ScaleBitmap(source, target, 2.0);
  ASSERT_EQ(target.size(), QSize(4, 2));
  // sx = 0, 0.5, 1, 1.5: x0 = round(sx) = 0, 0 (half to even), 1, 2 (clamped to the last column).
  EXPECT_EQ(Greys(target), (std::vector<int>{0, 50, 100, 100, 0, 50, 100, 100}));
}

TEST(ScaleBitmap, FactorWithoutPixelsGivesEmptyTarget) {
  // The target starts as a real 1 x 1 image, so isNull proves it was cleared. With 0.01 a side
  // becomes round(0.03) = 0 pixels.
  for (double factor : {0.0, -1.0, 0.01}) {
    QImage source = Bitmap(3, 3, std::vector<int>(9, 7));
    QImage target = Bitmap(1, 1, {1});
    ScaleBitmap(source, target, factor);
    EXPECT_TRUE(target.isNull()) << factor;
  }
}

TEST(CopyGraphic, GivesAnOwnCopyOrNothing) {
  TGraphicRef source = std::make_shared<QImage>(Bitmap(1, 1, {9}));
  TGraphicRef target;
  CopyGraphic(source, target);
  ASSERT_TRUE(target);
  EXPECT_NE(target.get(), source.get());
  EXPECT_EQ(*target, *source);
  // The target still holds the first copy here, so a source without pixels must reset it.
  CopyGraphic(std::make_shared<QImage>(), target);
  EXPECT_FALSE(target);
}
