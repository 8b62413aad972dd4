// The chart, series, pen and brush dialogs: what loading and storing leave untouched stays byte for
// byte, the parts shown one at a time keep their edits, and the enabling rules.
#include "search/forms/ChartProp.h"

#include "PickerTesting.h"
#include "search/forms/SeriesProp.h"
#include "support/GlobalsGuard.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QFocusEvent>
#include <QGroupBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

using namespace pickertest;
using platform::Gbk;

namespace {

// Everything a chart record holds: its plain bytes, its texts and its picture.
struct TChartImage {
  std::vector<uint8_t> Bytes;
  std::vector<std::string> Texts;
  // Compared by address through the defaulted operator, so two images are equal when both records
  // hold the very same picture object, not merely one with equal pixels.
  const QImage* Picture;
  bool operator==(const TChartImage&) const = default;
};

TChartImage ImageOf(const TChartProperties& p) {
  // The picture pointer is borrowed from the record. The record, or a copy that shares its
  // picture, has to outlive the image for the comparison to mean anything.
  TChartImage image{ChartRecordBytes(p), {}, p.BackPicture.get()};
  // Texts go in by a fixed order, axes first and then titles, so a caption that ended up on the
  // wrong axis shows as a difference by position.
  for (const TAxisProperties& axis : p.Axes) {
    image.Texts.push_back(axis.Texts.Caption);
    image.Texts.push_back(axis.Texts.ValuesFormat);
  }
  for (const TTitleProperties& title : p.Titles) image.Texts.push_back(title.Text);
  return image;
}

// Same idea for a series: the plain record bytes, followed by the four texts in a fixed order. The
// images are meant to be compared as a whole.
std::vector<uint8_t> SeriesImage(const TSeriesProperties& p) {
  std::vector<uint8_t> image = SeriesRecordBytes(p);
  for (const std::string* text : {&p.OtherSliceLabel, &p.ShapeText, &p.ValueFormat, &p.PercentFormat})
    image.insert(image.end(), text->begin(), text->end());
  return image;
}

// Stored values that the controls cannot show as they are: reals with more than three decimals,
// numbers beyond the spins' ranges, an angle between the combo's, an option number beyond the
// options.
TChartProperties UnusualChart() {
  TChartProperties p;
  SetDefaultChartProperties(p, 0);
  p.SeriesType = 9;
  // Axis 0 is the one on show right after loading, so its odd limits pass through the edit
  // controls themselves.
  p.Axes[0].Automatic = 0;
  // At three decimals this reads 0.123, and the minimum below rounds to zero. Writing the shown
  // text back to the record would therefore change both numbers.
  p.Axes[0].Maximum = 0.123456f;
  p.Axes[0].Minimum = -3.7e-5f;
  p.Axes[1].Increment = 1e9f;
  p.Axes[3].LabelsAngle = 45;
  p.Axes[2].LabelStyle = 17;
  p.Zoom.AnimatedZoomSteps = 500;
  p.Zoom.ClipPoints = 0;
  p.Legend.TopPos = -7;
  p.Walls[1].Size = 1000;
  // The line ends are CRLF and one follows the last line, details that a trip through an editing
  // control could easily lose.
  p.Titles[1].Text = Gbk("第一行\r\n第二行\r\n");
  p.View3D.Rotation = 12;
  // The pixels stay uninitialized, which does not matter because ImageOf looks at the address and
  // never reads them.
  p.BackPicture = std::make_shared<QImage>(4, 4, QImage::Format_RGB32);
  return p;
}

// The guard is a member, so it is constructed before SetUp initializes the settings and destroyed
// after the test body. It spans everything a test does to them.
class ChartDialogs : public ::testing::Test {
 protected:
  void SetUp() override { InitializeSettings(); }
  TGlobalsGuard globals_;
};

TEST_F(ChartDialogs, ChartLoadedAndStoredUntouchedIsTheSameRecord) {
  TChartProperties record = UnusualChart();
  // Taken before the form sees the record, because the form stores back into the same object
  // further down.
  const TChartImage before = ImageOf(record);
  TfrmCharProperties form(nullptr);
  form.LoadProperties(record);
  // Showing other parts stores nothing either.
  form.ShowAxis(3);
  form.ShowWall(2);
  form.ShowTitle(1);
  form.ShowAxis(0);
  form.StoreProperties(record);
  EXPECT_EQ(ImageOf(record), before);
}

TEST_F(ChartDialogs, EditsOfOneAxisSurviveShowingAnotherAndChangeNothingElse) {
  TChartProperties record = UnusualChart();
  TfrmCharProperties form(nullptr);
  form.LoadProperties(record);
  auto* caption = Find<QLineEdit>(&form, "edtAxisTitle");
  caption->setFocus();
  // Typed keys raise textEdited, which setText would not, so the change arrives the way a user's
  // edit does.
  QTest::keyClicks(caption, "Y");
  form.AxisChoice->button(1)->click();
  EXPECT_EQ(form.ShownAxis(), 1);
  // One caption edit serves the axes in turn. Axis 1 has no caption, so the field must turn empty
  // here and regain "Y" when axis 0 is shown again.
  EXPECT_TRUE(caption->text().isEmpty());
  form.AxisChoice->button(0)->click();
  EXPECT_EQ(caption->text(), "Y");

  form.WallChoice->button(1)->click();
  // UnusualChart gave this wall the size 1000. A real edit of the spin replaces such a value,
  // while untouched odd values have to stay as they are.
  Find<QSpinBox>(&form, "edtWallSize")->setValue(7);
  // The expected record is the loaded one with exactly two fields changed. Comparing whole images
  // therefore also proves that the odd values of the other parts survived the switching.
  TChartProperties expected = record;
  expected.Axes[0].Texts.Caption = "Y";
  expected.Walls[1].Size = 7;
  form.StoreProperties(record);
  EXPECT_EQ(ImageOf(record), ImageOf(expected));
}

TEST_F(ChartDialogs, SeriesTypeChoiceAndItsParametersButton) {
  TChartProperties record = UnusualChart();
  // Type 0 replaces the 9 of UnusualChart because the parameters button is disabled for it, so
  // choosing type 6 makes a visible change from disabled to enabled.
  record.SeriesType = 0;
  TfrmCharProperties form(nullptr);
  form.LoadProperties(record);
  EXPECT_FALSE(form.btnSeriesParams->isEnabled());
  form.SeriesTypes->button(6)->click();
  EXPECT_TRUE(form.btnSeriesParams->isEnabled());
  form.StoreProperties(record);
  EXPECT_EQ(record.SeriesType, 6);
}

TEST_F(ChartDialogs, AxisPagesNeedBothAxisBoxes) {
  TChartProperties record = UnusualChart();
  TfrmCharProperties form(nullptr);
  form.LoadProperties(record);
  EXPECT_TRUE(form.pcAxis->isEnabled());
  form.ckShowAxis->click();
  EXPECT_FALSE(form.pcAxis->isEnabled());
  // Checks the box again, so that the pages going off below is the work of ckAxisVisible alone.
  form.ckShowAxis->click();
  form.ckAxisVisible->click();
  EXPECT_FALSE(form.pcAxis->isEnabled());
  // The two boxes are not equal in rank: switching off ckAxisVisible also disables ckShowAxis,
  // whereas switching off ckShowAxis left its own box clickable.
  EXPECT_FALSE(form.ckShowAxis->isEnabled());
}

TEST_F(ChartDialogs, SeriesLoadedAndStoredUntouchedIsTheSameRecordForEveryType) {
  TSeriesProperties record;
  // The defaults matter for type 5, which stores Point.Visible as 1 whatever was loaded. The
  // record can come back unchanged for that type because its points are visible to begin with.
  SetDefaultSeriesProperties(record, 0);
  record.Shape.Left = 0.1234567f;
  record.Bar.YOrigin = 123456;
  record.Pie.Rotation = 300;  // beyond the spin's range
  record.General.Cursor = -5;  // no option stands for it
  record.Shape.Alignment = 1;
  record.ShapeText = Gbk("一\r\n二");
  for (int type = 0; type <= 11; ++type) {
    // A fresh copy for each type, so that a difference made by one type is not carried into the
    // next and the message names the right one.
    TSeriesProperties stored = record;
    TfrmSeriesProperties form(nullptr);
    form.LoadProperties(stored, type);
    // Loading opens the general page whatever the type, although the type decides which other
    // pages are visible.
    EXPECT_EQ(form.pcPages->currentWidget(), form.tsGeneral);
    form.StoreProperties(stored);
    EXPECT_EQ(SeriesImage(stored), SeriesImage(record)) << type;
  }
}

TEST_F(ChartDialogs, PointSeriesStoresVisiblePointsAndPieLeavesTheLinePart) {
  TSeriesProperties record;
  SetDefaultSeriesProperties(record, 0);
  record.Point.Visible = 0;
  {
    TfrmSeriesProperties form(nullptr);
    form.LoadProperties(record, 5);
    // The record says 0, yet for type 5 the box is checked and locked, and storing writes 1. This
    // is the one place here where an untouched form changes the record.
    EXPECT_TRUE(form.ckPointVisible->isChecked());
    EXPECT_FALSE(form.ckPointVisible->isEnabled());
    form.StoreProperties(record);
    EXPECT_EQ(record.Point.Visible, 1);
  }
  record.Line.Dark3D = 0;
  // Copied after the changes above and before the form loads, so the two assignments to it below
  // are the complete list of allowed differences.
  TSeriesProperties before = record;
  TfrmSeriesProperties form(nullptr);
  form.LoadProperties(record, 6);
  // Type 6 hides the line page. The image comparison at the end then checks that the fields behind
  // the hidden page were not rewritten.
  EXPECT_FALSE(form.pcPages->isTabVisible(form.pcPages->indexOf(form.tsLines)));
  Find<QSpinBox>(&form, "edtExplode")->setValue(30);
  Find<QCheckBox>(&form, "ckMarksVisible")->click();
  form.StoreProperties(record);
  before.Pie.ExplodeBiggest = 30;
  before.Marks.Visible = 0;
  EXPECT_EQ(SeriesImage(record), SeriesImage(before));
}

TEST_F(ChartDialogs, ShapeAlignmentIsTheOptionIndex) {
  TSeriesProperties record;
  SetDefaultSeriesProperties(record, 0);
  TfrmSeriesProperties form(nullptr);
  form.LoadProperties(record, 8);
  auto* options = Find<QGroupBox>(&form, "rgShapeAlign");
  // The list follows the order of the children in the group box, so the position of a button in it
  // is taken as the option index: 1 is the default centre, and clicking the button at 2 stores 2.
  const auto buttons = options->findChildren<QAbstractButton*>();
  ASSERT_EQ(buttons.size(), 3);
  EXPECT_TRUE(buttons[1]->isChecked());  // the default centre
  buttons[2]->click();
  form.StoreProperties(record);
  EXPECT_EQ(record.Shape.Alignment, 2);
}

// ---- Pens and brushes ---------------------------------------------------------------------------

TEST_F(ChartDialogs, GlyphsGiveBackWhatTheyWereGiven) {
  QPushButton button;
  // One button serves for all values, so a new glyph has to replace the previous one completely.
  // The pens include an invisible one that is all zero and one of width 100, far wider than the
  // glyph itself.
  for (const TPenParams pen : {TPenParams{1, 3, 0x123456, 4}, TPenParams{0, 0, 0, 0}, TPenParams{1, 4, 0xFFFFFF, 100}}) {
    SetPenGlyph(&button, pen);
    const TPenParams back = GetPenFromGlyph(&button);
    // Comparing tied fields needs no equality operator on the parameter types.
    EXPECT_EQ(std::tie(back.Visible, back.Style, back.Color, back.Width), std::tie(pen.Visible, pen.Style, pen.Color, pen.Width));
  }
  for (const TBrushParams brush : {TBrushParams{0x00FF00, 7}, TBrushParams{0, 1}}) {
    SetBrushGlyph(&button, brush);
    const TBrushParams back = GetBrushFromGlyph(&button);
    EXPECT_EQ(std::tie(back.Color, back.Style), std::tie(brush.Color, brush.Style));
  }
  SetColorGlyph(&button, 0xABCDEF);
  EXPECT_EQ(GetGlyphColor(&button), 0xABCDEF);
  // A QIcon never reports a size larger than the one asked for, and may report a smaller one.
  // Asking for 32 by 32 thus reveals the glyph's own 16 by 16.
  EXPECT_EQ(button.icon().actualSize(QSize(32, 32)), QSize(16, 16));
}

TEST_F(ChartDialogs, InvisiblePenOpensWithItsControlsOff) {
  TfrmBorderParam form(nullptr);
  // The fields are visible, style, colour and width, in that order: an invisible pen with style 2,
  // colour 0xFF and width 3.
  form.LoadPen(TPenParams{0, 2, 0xFF, 3});
  EXPECT_FALSE(form.rgLineStyle->isEnabled());
  EXPECT_FALSE(form.edtLineWidth->isEnabled());
  EXPECT_FALSE(form.btnLineColor->isEnabled());
  form.ckLineVisible->click();
  EXPECT_TRUE(form.edtLineWidth->isEnabled());
  EXPECT_TRUE(form.btnLineColor->isEnabled());
  // The controls held their values while they were disabled. After the click Visible alone has
  // changed, from 0 to 1.
  const TPenParams pen = form.StorePen();
  EXPECT_EQ(pen.Visible, 1);
  EXPECT_EQ(pen.Style, 2);
  EXPECT_EQ(pen.Color, 0xFF);
  EXPECT_EQ(pen.Width, 3);
}

TEST_F(ChartDialogs, CancelLeavesPenAndBrushAsTheyWere) {
  TPenParams pen{1, 1, 0x112233, 2};
  // The handler has to be in place first, because EditBorderParams does not return until its
  // dialog is closed.
  WhenModal([](QWidget* dialog) {
    auto* form = static_cast<TfrmBorderParam*>(dialog);
    SetColorGlyph(form->btnLineColor, 0x00FF00);
    form->edtLineWidth->setValue(9);
    Click(dialog, "btnCancel");
  });
  // Cancel gives 2 and, as the last case below shows, OK gives 1. Callers cannot test for
  // QDialog's usual 0 on rejection.
  EXPECT_EQ(EditBorderParams(pen, Gbk("坐标轴")), 2);
  EXPECT_EQ(pen.Color, 0x112233);
  EXPECT_EQ(pen.Width, 2);

  TBrushParams brush{0x445566, 4};
  WhenModal([](QWidget* dialog) {
    auto* form = static_cast<TfrmPatternParam*>(dialog);
    EXPECT_EQ(GbkOf(form->windowTitle()), Gbk("设置图案"));
    form->PatternStyles->button(6)->click();
    Click(dialog, "btnCancel");
  });
  EXPECT_EQ(EditPatternParams(brush, Gbk("图案")), 2);
  EXPECT_EQ(brush.Style, 4);

  // The same choice as before, now confirmed. Style 6 arrives this time, which shows that the
  // earlier 4 was kept because of the cancelling and not because the choice had no effect.
  WhenModal([](QWidget* dialog) {
    static_cast<TfrmPatternParam*>(dialog)->PatternStyles->button(6)->click();
    Click(dialog, "btnOKay");
  });
  EXPECT_EQ(EditPatternParams(brush), 1);
  EXPECT_EQ(brush.Style, 6);
  EXPECT_EQ(brush.Color, 0x445566);
}

TEST_F(ChartDialogs, MaximumBelowMinimumIsRefusedWithTheEarlierValueBack) {
  TChartProperties record = UnusualChart();
  // 10.0625 is exact in binary but shows as 10.063, so the stored number and its text differ. The
  // last check can therefore tell a kept value from one read back out of the edit.
  record.Axes[0].Maximum = 10.0625f;
  record.Axes[0].Minimum = 2;
  record.Axes[0].AutomaticMaximum = 0;
  record.Axes[0].AutomaticMinimum = 0;
  TfrmCharProperties form(nullptr);
  form.LoadProperties(record);
  // The form is never shown and gets no real focus, so both focus events are sent by hand.
  QFocusEvent in(QEvent::FocusIn);
  QApplication::sendEvent(form.edtMaximum, &in);
  form.edtMaximum->selectAll();
  QTest::keyClicks(form.edtMaximum, "1");
  ASSERT_EQ(form.edtMaximum->text(), "1");
  bool asked = false;
  WhenModal([&asked](QWidget* box) {
    asked = box != nullptr;
    if (box) box->close();  // the message left without Retry
  });
  QFocusEvent out(QEvent::FocusOut);
  // Leaving the field starts the check, not typing: 1 is below the minimum 2, but it could still
  // have been the beginning of 12.
  QApplication::sendEvent(form.edtMaximum, &out);
  EXPECT_TRUE(asked);
  EXPECT_EQ(form.edtMaximum->text(), "10.063");
  form.StoreProperties(record);
  // The text was put back as "10.063", yet the record keeps 10.0625: restoring the display does
  // not count as an edit.
  EXPECT_EQ(record.Axes[0].Maximum, 10.0625f);
}

}  // namespace
