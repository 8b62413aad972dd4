// The picture viewer: zoom steps and bounds, fits, the magnifier's place, and a table saved as a
// web page.

#include "render/forms/PictureViewer.h"

#include "../TableFixtures.h"
#include "foundation/StructureSettings.h"
#include "platform/GbkText.h"
#include "support/GroupFixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>

namespace {

using platform::Gbk;

// The viewer reads its magnifier settings from the global SystemParam, so the defaults are put
// back both before and after each test. Otherwise the 120 by 90 panel set here would carry over
// into tests that run later.
class PictureViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDefaultSystemParam(SystemParam);
    SystemParam.ZoomPicture = 1;
    SystemParam.ZoomWidth = 120;
    SystemParam.ZoomHeight = 90;
    SystemParam.ZoomBorderWidth = 2;
  }
  void TearDown() override { SetDefaultSystemParam(SystemParam); }

  // Red holds x and green holds y, each modulo 256, with blue fixed at 128. A test can therefore
  // tell from one pixel's colour which source pixel was drawn there.
  static QImage Picture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, 128));
    return picture;
  }
};

// The bytes of a small table whose first row has two cells of width 10. Together they give the 20
// that the viewer later reports as ObjectWidth.
std::vector<uint8_t> TwoCellTable() {
  return TTableBlockBuilder(1, 22, 5)
      .Code(0x02)
      .Row(3, {{10}, {10}})
      .Cell(Gbk("项目"))
      .Cell("12")
      .Row(2, {})
      .End(0x12)
      .Bytes;
}

}  // namespace

// The percentage is the box side less 20, divided by the content side times the factor. For the
// width that is (520 - 20) / 1000 = 50, and for the height in the third case (420 - 20) / 400 =
// 100.
TEST(PictureViewerFit, FitsTheBoxLessTwentyPixels) {
  struct Case {
    TFitMode mode;
    QSize box;
    double width, height, factor;
    int zoom;
  };
  // fmWindow takes the smaller of the two fits: the fourth case has 50 by width and 100 by height,
  // so 50. In the last, the factor 9 makes the content 180 by 45, giving 500 by width and 400 by
  // height, so 400.
  const Case cases[] = {
      {fmWindow, {520, 420}, 1000, 800, 1, 50},
      {fmWidth, {520, 420}, 1000, 800, 1, 50},
      {fmHeight, {520, 420}, 1000, 400, 1, 100},
      {fmWindow, {520, 420}, 1000, 400, 1, 50},
      {fmWindow, {920, 200}, 20, 5, 9, 400},
  };
  for (const Case& c : cases) EXPECT_EQ(FitZoom(c.mode, c.box, c.width, c.height, c.factor), c.zoom) << c.mode;
}

// Each axis is placed on its own. The panel goes 10 pixels before the mouse if it fits there, as
// in 400 - 120 - 10 = 270, and otherwise 10 pixels after it, as in 50 + 10 = 60. The turning point
// is exact: 129 leaves -1 and flips to 139, while 130 leaves 0 and stays.
TEST(PictureViewerFit, MagnifierSitsAboveAndLeftExceptNearTheEdges) {
  const QSize panel(120, 90);
  EXPECT_EQ(ZoomPanelPlace(panel, 400, 300), QPoint(270, 200));
  EXPECT_EQ(ZoomPanelPlace(panel, 50, 60), QPoint(60, 70));
  EXPECT_EQ(ZoomPanelPlace(panel, 400, 60), QPoint(270, 70));
  EXPECT_EQ(ZoomPanelPlace(panel, 129, 99), QPoint(139, 109));
  EXPECT_EQ(ZoomPanelPlace(panel, 130, 100), QPoint(0, 0));
}

TEST_F(PictureViewer, ZoomBounds) {
  TfrmPictViewer viewer(nullptr, 0, Picture(200, 100), {}, Gbk("图"), nullptr);
  EXPECT_EQ(viewer.Zoom, 100);
  EXPECT_FALSE(viewer.btnZoomPict->isEnabled()) << "no magnifier at full size";
  EXPECT_EQ(viewer.imgPicture->size(), QSize(200, 100));
  // The label starts at the percent sign without a number, while the tooltip carries the name and
  // the number as well.
  EXPECT_EQ(viewer.lblShowScale->text(), platform::ToQString(Gbk("%：宽200×高100")));
  EXPECT_EQ(viewer.imgPicture->toolTip(), platform::ToQString(Gbk("图(100%：宽200×高100)")));
  // More clicks are made than are needed to reach the bound. Qt ignores click() on a disabled
  // button, so the surplus ones change nothing.
  for (int i = 0; i < 40; ++i) viewer.btnZoomIn->click();
  EXPECT_EQ(viewer.Zoom, 400);
  EXPECT_FALSE(viewer.btnZoomIn->isEnabled());
  EXPECT_EQ(viewer.imgPicture->size(), QSize(800, 400));
  for (int i = 0; i < 50; ++i)
    if (viewer.btnZoomOut->isEnabled()) viewer.btnZoomOut->click();
  EXPECT_EQ(viewer.Zoom, 10);
  EXPECT_FALSE(viewer.btnZoomOut->isEnabled());
  EXPECT_TRUE(viewer.btnZoomPict->isEnabled());
  // Setting the spin box is enough to change the zoom: 200 by 100 at 55 percent becomes 110 by 55.
  viewer.edtShowScale->setValue(55);
  EXPECT_EQ(viewer.Zoom, 55);
  EXPECT_EQ(viewer.imgPicture->size(), QSize(110, 55));
  viewer.btnActualSize->click();
  EXPECT_EQ(viewer.Zoom, 100);
}

// For a wide picture the zoomed width ends zooming in well before 400 percent. The limit lies
// between 2100 * 1.9 = 3990 and 2100 * 2 = 4200 pixels, and the button comes back once the zoom is
// lowered.
TEST_F(PictureViewer, WideImagesStopZoomingIn) {
  TfrmPictViewer viewer(nullptr, 0, Picture(2100, 100), {}, "", nullptr);
  viewer.SetZoom(190);
  EXPECT_TRUE(viewer.btnZoomIn->isEnabled()) << "3990 pixels wide";
  viewer.SetZoom(200);
  EXPECT_FALSE(viewer.btnZoomIn->isEnabled()) << "4200 pixels wide";
  viewer.SetZoom(100);
  EXPECT_TRUE(viewer.btnZoomIn->isEnabled());
}

TEST_F(PictureViewer, FitWindowUsesTheScrollBox) {
  TfrmPictViewer viewer(nullptr, 0, Picture(1000, 800), {}, "", nullptr);
  // The same box as in the FitZoom cases: 500 / 1000 and 400 / 800 both give 50 percent.
  viewer.scbPicture->resize(520, 420);
  viewer.btnFitWindow->click();
  EXPECT_EQ(viewer.Zoom, 50);
}

TEST_F(PictureViewer, MagnifierOnlyBelowFullSize) {
  TfrmPictViewer viewer(nullptr, 0, Picture(1000, 800), {}, "", nullptr);
  viewer.resize(900, 700);
  // At 100 percent the mouse creates no magnifier. It is made by the first move over the picture
  // at a smaller zoom, so the pointer stays null until then.
  viewer.MouseOverPicture(QPoint(300, 200));
  EXPECT_EQ(viewer.Magnifier, nullptr);
  viewer.SetZoom(50);
  viewer.MouseOverPicture(QPoint(300, 200));
  ASSERT_NE(viewer.Magnifier, nullptr);
  EXPECT_DOUBLE_EQ(viewer.Magnifier->ScaleX, 2.0);
  EXPECT_EQ(viewer.Magnifier->parentWidget(), viewer.scbPicture->viewport());
  // The mouse position is relative to the picture, but the magnifier is a child of the scroll
  // box's viewport. The picture's own offset has to be added before the two can be compared.
  const QPoint mouse = QPoint(300, 200) + viewer.imgPicture->pos();
  EXPECT_EQ(viewer.Magnifier->pos(), ZoomPanelPlace(viewer.Magnifier->size(), mouse.x(), mouse.y()));
  // The panel shows the picture around (600, 400) of the full-size picture: source from 600 - 40.
  const QImage shown = viewer.Magnifier->Image->pixmap().toImage();
  // Pixel (2, 2) is the first one inside the border of 2. The source begins 40 left of and 30
  // above (600, 400), at (560, 370), and 560 % 256 gives a red of 48.
  EXPECT_EQ(shown.pixel(2, 2), qRgb(560 % 256, 370, 128));
  EXPECT_EQ(QColor(shown.pixel(0, 0)), ColorFromBGR(SystemParam.ZoomBorderColor)) << "the frame";
  // Returning to full size hides the panel but keeps the object, so the pointer can still be used.
  viewer.SetZoom(100);
  EXPECT_FALSE(viewer.Magnifier->isVisible());
  EXPECT_FALSE(viewer.btnZoomPict->isEnabled());
}

TEST_F(PictureViewer, MagnifierNearTheCornerFillsWhite) {
  TZoomPicture panel(nullptr);
  panel.SetPicture(Picture(300, 300));
  panel.ScaleX = panel.ScaleY = 2;
  // At scale 2 the point (5, 5) stands for (10, 10) in the picture. There is no room before the
  // mouse, so the panel lands at 5 + 10 = 15 on both axes.
  panel.ZoomAt(5, 5, 5, 5);
  EXPECT_EQ(panel.pos(), QPoint(15, 15));
  const QImage shown = panel.Image->pixmap().toImage();
  // Source corner (10 - 40, 10 - 30) is cut at 0: 30 white columns and 20 white rows first.
  EXPECT_EQ(QColor(shown.pixel(10, 10)), QColor(Qt::white));
  EXPECT_EQ(shown.pixel(2 + 30, 2 + 20), qRgb(0, 0, 128));
}

TEST_F(PictureViewer, TableZoomsAsItsBitmap) {
  TfrmPictViewer viewer(nullptr, 1, QImage(), TwoCellTable(), Gbk("表"), nullptr);
  EXPECT_EQ(viewer.Factor, 9);
  EXPECT_EQ(viewer.ObjectWidth, 20);
  // The margin of 8 does not scale with the zoom: 20 * 9 + 8 = 188 at full size, but 90 + 8 = 98
  // at 50 percent.
  EXPECT_EQ(viewer.Shown.width(), 20 * 9 + 8);
  EXPECT_GT(viewer.ObjectHeight, 0);
  viewer.SetZoom(50);
  EXPECT_EQ(viewer.Shown.width(), 90 + 8);
}

TEST_F(PictureViewer, TableSavedAsAPage) {
  const std::string title = ProductTitle;
  // The page is compared byte for byte with a stored sample, so the global title is fixed to a
  // known text first.
  ProductTitle = Gbk("泓卷阅藏系统");
  TfrmPictViewer viewer(nullptr, 1, QImage(), TwoCellTable(), Gbk("表"), nullptr);
  fixtures::TScratchFolder folder;
  const std::string path = folder.Path() + "table.htm";
  ASSERT_TRUE(viewer.SaveAs(9, path));
  QFile saved(QString::fromStdString(path));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();
  ProductTitle = title;
  QFile golden(TORVA_TEST_DATA "/../render/forms/samples/table-page.htm");
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  EXPECT_EQ(bytes.toStdString(), golden.readAll().toStdString());
  // The body holds the table only.
  const std::string page = bytes.toStdString();
  const size_t body = page.find("<body>"), end = page.find("</body>");
  ASSERT_NE(body, std::string::npos);
  // The 14 bytes are the 6 of the body tag, 2 for the line break and the 6 of the table's opening,
  // so nothing can stand between them. The 12 before the closing tag are 8, 2 and two spaces.
  EXPECT_EQ(page.substr(body, 14), "<body>\r\n<table");
  EXPECT_EQ(page.substr(end - 12, 12), "</table>\r\n  ");

  EXPECT_FALSE(viewer.SaveAs(3, folder.Path() + "table.wmf")) << "no metafile writer";
  EXPECT_TRUE(viewer.SaveAs(6, folder.Path() + "table.tif"));
  EXPECT_TRUE(viewer.SaveAs(1, folder.Path() + "table.bmp"));
}
