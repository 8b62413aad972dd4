/*
 * Checks how a stored picture is sized, placed in its line and drawn, on screen and on paper.
 * Settings come from the global SystemParam, which a test sets before it measures. MeasurePicture
 * has to run before DrawPicture: it turns the stored size into Width and Height, and drawing
 * reserves that height and moves the caller's point below the picture. Results are read back
 * either as pixels of a bitmap or as the calls recorded by a fake canvas. A page break hook in the
 * context is what makes a drawing count as paper.
 */
#include "render/PictureDraw.h"

#include "FakeCanvas.h"
#include "ItemGroupFixture.h"
#include "RenderFixture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kSurface = 200;

class Pictures : public RenderTest {
 protected:
  // The base fixture is set up first. A fatal failure here keeps the test body from running, so no
  // test looks for pictures without a current group.
  void SetUp() override {
    RenderTest::SetUp();
    ASSERT_TRUE(reader_.Current);
  }
  item_group::TCurrentItemGroup reader_;
};

// Width and Height are left for MeasurePicture to fill in; only the number and the stored size are
// given.
TPictureSection Stored(int32_t number, int32_t width, int32_t height) {
  TPictureSection picture;
  picture.PictureNo = number;
  picture.StoredWidth = width;
  picture.StoredHeight = height;
  return picture;
}

std::set<QRgb> Colours(const QImage& image, const QRect& area) {
  // QRect's bottom and right are the last row and column inside the rectangle, hence <= in both
  // loops. A set keeps each colour once, so its size is the number of distinct colours.
  std::set<QRgb> colours;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) colours.insert(image.pixel(x, y));
  return colours;
}

}  // namespace

TEST_F(Pictures, SizeFromTheScaleSettingOrFittedToTheLine) {
  struct Case {
    const char* name;
    float pictureScale;
    float factor;  // the pass's scale factor
    int width;
    uint8_t style;
    int32_t storedWidth, storedHeight;
    uint8_t thumbnailMode, frame;
    QSize laidOut;
  };
  // The fitted case: a 300 pixel line less 10 for both gaps leaves 290, and 300 x 290 / 400 =
  // 217.5 is rounded to 218. A negative factor stands for printing, and its magnitude still
  // scales: 400 x 300 at -2 becomes 800 x 600. The frame adds 2 pixels on each side, so 40 x 30
  // becomes 44 x 34.
  const Case cases[] = {
      {"natural size", 1, 1, 600, 1, 400, 300, 1, 0, {400, 300}},
      {"half size", 0.5f, 1, 600, 1, 400, 300, 1, 0, {200, 150}},
      {"automatic, fits", -1, 1, 600, 1, 400, 300, 1, 0, {400, 300}},
      {"automatic, fitted to the line less both gaps", -1, 1, 300, 1, 400, 300, 1, 0, {290, 218}},
      {"print at twice the screen's resolution", -1, -2, 1000, 1, 400, 300, 1, 0, {800, 600}},
      {"with a frame", 1, 1, 600, 0, 40, 30, 1, 1, {44, 34}},
      {"a thumbnail keeps its stored size", 0.5f, 1, 600, 6, 84, 63, 1, 0, {84, 63}},
      {"a thumbnail without a size takes the thumbnail box", 1, 1, 600, 5, 0, 0, 1, 0, {84, 120}},
      {"or the filled box of mode 2", 1, 1, 600, 4, 0, 0, 2, 0, {84, 120}},
      {"or nothing without a filling mode", 1, 1, 600, 4, 0, 0, 0, 0, {0, 0}},
      {"a picture without a size", -1, 1, 600, 1, 0, 300, 1, 0, {0, 0}},
      {"a line narrower than the gaps", -1, 1, 4, 1, 400, 300, 1, 0, {0, 0}},
      {"a damaged size is bounded", 1, 1, 600, 1, 1, 2000000000, 1, 0, {1, kLargestLayoutLength}},
  };
  for (const auto& c : cases) {
    SystemParam.PictureScale = c.pictureScale;
    SystemParam.ThumbnailMode = c.thumbnailMode;
    SystemParam.PictureFrame = c.frame;
    context.SetDrawScale(c.factor);
    TPictureSection picture = Stored(0, c.storedWidth, c.storedHeight);
    // The total starts at a width of 10 and a height of 100 to show that measuring accumulates:
    // the width grows only to the widest entry, while the height is added to. A picture laid out
    // as 0 x 0 leaves the width at 10 but still adds both line gaps.
    QPoint total(10, 100);
    MeasurePicture(context, c.width, picture, c.style, &total);
    EXPECT_EQ(QSize(picture.Width, picture.Height), c.laidOut) << c.name;
    EXPECT_EQ(total, QPoint(std::max(10, c.laidOut.width()), 100 + c.laidOut.height() + 2 * context.LineGap)) << c.name;
  }
}

TEST_F(Pictures, PlacementByStyle) {
  struct Case {
    uint8_t style;
    int shift;
  };
  // The free room is 300 - 200 = 100: style 0 takes all of it (right), styles 2 and 3 none (left),
  // and the others half (centred).
  const Case cases[] = {{0, 100}, {1, 50}, {2, 0}, {3, 0}, {4, 50}, {5, 50}, {6, 50}, {7, 50}};
  for (const auto& c : cases) EXPECT_EQ(PlacementShift(300, 200, c.style), c.shift) << int(c.style);
  // Wider than the line: from its left edge, whatever the style.
  for (const auto& c : cases) EXPECT_EQ(PlacementShift(300, 500, c.style), 0) << int(c.style);
}

// The screen resamples smoothly (colours between the stored pixels appear); paper stretches the
// stored pixels as they are.
TEST_F(Pictures, ScreenResamplesAndPaperStretches) {
  SystemParam.PictureFrame = 0;
  SystemParam.PictureScale = 10;
  // Scale 10 turns the 4 x 3 stored pixels into 40 x 30. The source has 12 pixels, so plain
  // stretching can show at most 12 colours, and more than that proves blending.
  TPictureSection picture = Stored(item_group::kPicture, 4, 3);
  MeasurePicture(context, kSurface, picture, 2, nullptr);
  ASSERT_EQ(QSize(picture.Width, picture.Height), QSize(40, 30));
  const QRect area(0, context.LineGap, 40, 30);
  for (const bool paper : {false, true}) {
    // The hook does nothing but be there: its presence selects the paper path, and because it
    // leaves the point alone, the position checks hold for both passes.
    context.PageBreakHook = paper ? TPageBreakHook([](TCanvas&, int, QPoint&) {}) : TPageBreakHook();
    QImage image = NewCanvasImage(kSurface, kSurface);
    QPoint point(0, 0);
    {
      // The canvas lives in a scope of its own so that it is gone before the image's pixels are
      // read.
      TImageCanvas canvas(image);
      DrawPicture(context, canvas, kSurface, picture, 2, point);
    }
    EXPECT_EQ(point.y(), 2 * context.LineGap + 30);
    const size_t colours = Colours(image, area).size();
    if (paper)
      EXPECT_LE(colours, 12u) << "the 4 x 3 stored pixels, stretched";
    else
      EXPECT_GT(colours, 12u) << "resampled between the stored pixels";
    // area.right() is 39, the picture's last column, so this looks at column 40, the first one
    // outside it.
    EXPECT_EQ(image.pixel(area.right() + 1, area.top()), qRgb(255, 255, 255)) << "nothing beyond the picture";
  }
}

TEST_F(Pictures, FrameAndTransparency) {
  SystemParam.PictureFrame = 1;
  SystemParam.PictureScale = 1;
  SystemParam.Transparent = 1;
  TPictureSection picture = Stored(item_group::kPicture, 4, 3);
  MeasurePicture(context, kSurface, picture, 2, nullptr);
  QImage image = NewCanvasImage(kSurface, kSurface);
  // A blue ground tells transparent pixels apart from the white and grey of the frame.
  image.fill(qRgb(0, 0, 255));
  QPoint point(10, 0);
  {
    TImageCanvas canvas(image);
    DrawPicture(context, canvas, kSurface, picture, 2, point);
  }
  // Style 2 gives no shift, so the outer edge is at the point's x of 10. The frame takes 2 pixels,
  // which puts the 4 x 3 picture at x..x+3 and y..y+2; offsets of -1 and -2, or from x+4 and y+3
  // on, fall on the frame.
  const int x = 10 + 2, y = context.LineGap + 2;  // inside the frame
  EXPECT_EQ(image.pixel(x - 1, y - 1), qRgb(255, 255, 255)) << "raised: light above and left";
  EXPECT_EQ(image.pixel(x + 4, y + 1), qRgb(128, 128, 128)) << "dark right";
  EXPECT_EQ(image.pixel(x + 2, y + 3), qRgb(128, 128, 128)) << "dark below";
  EXPECT_EQ(image.pixel(x - 2, y + 3 + 1), qRgb(128, 128, 128));
  EXPECT_EQ(image.pixel(x, y + 2), qRgb(0, 0, 255)) << "the bottom-left colour lets the background through";
  EXPECT_NE(image.pixel(x + 3, y), qRgb(0, 0, 255));
}

// A picture whose bytes are no picture draws nothing, keeps its place, and is reported once for
// the display however often it is drawn; a picture the group lacks is not reported at all.
TEST_F(Pictures, UndecodablePictureReportedOncePerDisplay) {
  std::vector<std::string> reports;
  // The wrapper is made once, outside the loops, because it has to remember across all the passes
  // what it has already reported.
  context.ErrorHook = ReportOnce([&](const std::string& message) { reports.push_back(message); });
  for (const int32_t number : {item_group::kDamagedPicture, 99}) {
    TPictureSection picture = Stored(number, 80, 60);
    MeasurePicture(context, kSurface, picture, 1, nullptr);
    for (int pass = 0; pass < 3; ++pass) {
      TFakeCanvas canvas;
      QPoint point(0, 7);
      DrawPicture(context, canvas, kSurface, picture, 1, point);
      // The point moves past the gaps and the measured height even though nothing was drawn, so
      // whatever follows stays where the layout put it.
      EXPECT_EQ(point.y(), 7 + 2 * context.LineGap + picture.Height);
      EXPECT_TRUE(canvas.Drawings.empty());
    }
  }
  EXPECT_EQ(reports, std::vector<std::string>{platform::Gbk(kPictureDrawError)});
}

// A print worker draws with a context of its own: without a hook, nothing is reported.
TEST_F(Pictures, AWorkerWithoutAHookReportsNothing) {
  std::vector<std::string> reports;
  context.ErrorHook = [&](const std::string& message) { reports.push_back(message); };
  std::thread worker([&] {
    // The worker sets up a current group and a context inside its own thread instead of borrowing
    // the fixture's. The hook set above belongs to the fixture's context, so a report would show
    // up only if drawing reached for that one.
    item_group::TCurrentItemGroup own;
    TDrawContext work(-2);
    TPictureSection picture = Stored(item_group::kDamagedPicture, 80, 60);
    MeasurePicture(work, kSurface, picture, 1, nullptr);
    TFakeCanvas canvas;
    QPoint point(0, 0);
    DrawPicture(work, canvas, kSurface, picture, 1, point);
  });
  // Joining first means that the worker has finished before the reports are read.
  worker.join();
  EXPECT_TRUE(reports.empty());
}

TEST_F(Pictures, PaperBreaksThePageBeforeThePicture) {
  SystemParam.PictureScale = 1;
  TPictureSection picture = Stored(item_group::kPicture, 4, 3);
  MeasurePicture(context, kSurface, picture, 2, nullptr);
  // The hook plays a page change by moving the point to y = 1000. Drawing has to continue from the
  // moved point: the image lands just below 1000, and the end lies one LineGap plus the height
  // further on, not the two gaps of a picture without a break.
  context.PageBreakHook = [](TCanvas&, int, QPoint& p) { p.setY(1000); };
  TFakeCanvas canvas;
  QPoint point(0, 0);
  DrawPicture(context, canvas, kSurface, picture, 2, point);
  const auto images = canvas.Of(TFakeKind::Image);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].Y1, 1000 + 2);
  EXPECT_EQ(point.y(), 1000 + context.LineGap + picture.Height);
}

// A picture laid out huge (a damaged size, an extreme scale) is stretched into its box rather than
// resampled into a bitmap of that size.
TEST_F(Pictures, AHugePictureIsStretchedNotResampled) {
  SystemParam.PictureFrame = 0;
  // 4 x 5000 = 20000 by 3 x 5000 = 15000; resampling to that size would need a bitmap of 300
  // million pixels.
  SystemParam.PictureScale = 5000;
  TPictureSection picture = Stored(item_group::kPicture, 4, 3);
  MeasurePicture(context, kSurface, picture, 2, nullptr);
  ASSERT_EQ(QSize(picture.Width, picture.Height), QSize(20000, 15000));
  TFakeCanvas canvas;
  QPoint point(0, 0);
  DrawPicture(context, canvas, kSurface, picture, 2, point);
  const auto images = canvas.Of(TFakeKind::Image);
  ASSERT_EQ(images.size(), 1u);
  // The fake canvas records the target corners, so one image call covering the whole box shows
  // that the small picture was handed over for stretching. Both rectangles are built from corner
  // points, so only the coordinates are compared.
  EXPECT_EQ(QRect(QPoint(images[0].X1, images[0].Y1), QPoint(images[0].X2, images[0].Y2)),
            QRect(QPoint(0, context.LineGap), QPoint(20000, context.LineGap + 15000)));
}
