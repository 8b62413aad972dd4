/*
 * Checks stored chart settings, turns them into Qt Charts objects and draws keyword series between
 * a title box and a foot box. ApplyChartProperties and DrawSeries test the parts they use and
 * reset a refused part in the caller's record, so that later code can rely on the ranges.
 * ApplyLook dresses the chart from a private copy of the settings. DrawSeries replaces the whole
 * chart, builds the series for the requested type and leaves it to ApplyAxes to derive the value
 * range from them. A resize fits the background picture and the category labels again.
 */
#include "search/forms/StatisticsChart.h"

#include "platform/GbkText.h"

#include <QAbstractBarSeries>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QFontMetrics>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QHorizontalPercentBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLinearGradient>
#include <QPainter>
#include <QPercentBarSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

using platform::ToQString;

namespace {

// ---- Checks of stored values --------------------------------------------------------------------

bool Within(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

// The five styles are the entries of the table in PenOf. Width 0 is accepted because PenOf raises
// it to 1.
bool PenOk(const TPenParams& pen) { return pen.Style <= 4 && Within(pen.Width, 0, 100); }
// Eight styles, one for each entry of the table in BrushStyle.
bool BrushOk(const TBrushParams& brush) { return brush.Style <= 7; }
// Negative sizes are accepted as well as positive ones; within the range just 0 is refused.
bool FontOk(const TFontRecord& font) { return Within(font.Size, -1000, 1000) && font.Size != 0; }
// Refuses NaN and the infinities. An infinite maximum would otherwise pass the comparison with the
// minimum and end up as an axis range.
bool FloatOk(float value) { return std::isfinite(value); }

// The maximum has to reach the minimum just on an axis that is not automatic, since
// ApplyValueRange ignores the stored limits of an automatic one. One bad value refuses the whole
// axis, which then gets its defaults.
bool AxisOk(const TAxisProperties& a) {
  return a.LabelStyle <= 4 && FontOk(a.TitleFont) && FontOk(a.LabelsFont) && FloatOk(a.Maximum) &&
         FloatOk(a.Minimum) && FloatOk(a.Increment) && a.Increment >= 0 &&
         (a.Automatic || a.Maximum >= a.Minimum) && PenOk(a.AxisPen) && PenOk(a.GridPen) &&
         PenOk(a.TicksPen) && PenOk(a.TicksInnerPen) && PenOk(a.MinorTicksPen) && PenOk(a.MinorGridPen) &&
         Within(a.LabelsAngle, -360, 360) && Within(a.TitleAngle, -360, 360) && Within(a.MinorTickCount, 0, 1000) &&
         Within(a.StartPosition, 0, 100) && Within(a.EndPosition, 0, 100);
}

// The three alignments match the table in TChartTitleBox::Apply.
bool TitleOk(const TTitleProperties& t) {
  return FontOk(t.Font) && PenOk(t.Frame) && t.Alignment <= 2 && BrushOk(t.Brush);
}

bool WallOk(const TWallProperties& w) { return Within(w.Size, 0, 100) && PenOk(w.Pen) && BrushOk(w.Brush); }

// ---- Qt forms of stored values ------------------------------------------------------------------

QColor Colour(int32_t bgr) { return ColorFromBGR(bgr); }

// An invisible pen becomes Qt::NoPen, whatever its other values say; DrawSeries and the title box
// test for that style.
QPen PenOf(const TPenParams& pen) {
  if (!pen.Visible) return QPen(Qt::NoPen);
  static const Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                         Qt::DashDotDotLine};
  QPen result(Colour(pen.Color));
  // The clamp keeps the index inside the table even for a pen that did not pass through PenOk.
  result.setStyle(kStyles[std::min<int>(pen.Style, 4)]);
  result.setWidth(std::max(pen.Width, 1));
  return result;
}

// The stored numbering differs from Qt's: 0 is solid and 1 paints nothing, so the number cannot
// simply be cast.
Qt::BrushStyle BrushStyle(uint8_t style) {
  static const Qt::BrushStyle kStyles[] = {Qt::SolidPattern,   Qt::NoBrush,       Qt::HorPattern,   Qt::VerPattern,
                                           Qt::BDiagPattern,   Qt::FDiagPattern,  Qt::CrossPattern, Qt::DiagCrossPattern};
  return kStyles[std::min<int>(style, 7)];
}

QBrush BrushOf(const TBrushParams& brush) { return QBrush(Colour(brush.Color), BrushStyle(brush.Style)); }

// A QFont carries no colour. Callers that need the record's colour have to set it separately.
QFont FontOf(const TFontRecord& record) {
  TColoredFont font;
  AssignFontFromRecord(font, record, false, 1.0);
  return font.Font;
}

// Translates stored cursor numbers into Qt shapes. Some pairs share one shape, and a number not
// listed, 0 included, gives the arrow.
Qt::CursorShape CursorOf(int16_t cursor) {
  switch (cursor) {
    case -3: return Qt::CrossCursor;
    case -4: return Qt::IBeamCursor;
    case -6: return Qt::SizeBDiagCursor;
    case -7: return Qt::SizeVerCursor;
    case -8: return Qt::SizeFDiagCursor;
    case -9: return Qt::SizeHorCursor;
    case -10: return Qt::UpArrowCursor;
    case -11: case -17: return Qt::WaitCursor;
    case -12: case -16: return Qt::DragMoveCursor;
    case -13: case -18: return Qt::ForbiddenCursor;
    case -14: return Qt::SplitHCursor;
    case -15: return Qt::SplitVCursor;
    case -19: return Qt::BusyCursor;
    case -20: return Qt::WhatsThisCursor;
    case -21: return Qt::PointingHandCursor;
    case -22: return Qt::SizeAllCursor;
    case 2020: return Qt::OpenHandCursor;
    default: return Qt::ArrowCursor;
  }
}

// Qt offers fewer shapes than there are stored styles, so several styles share one; 0, 8 and 9
// come out as rectangles.
QScatterSeries::MarkerShape MarkerOf(uint8_t style) {
  switch (style) {
    case 1: case 7: return QScatterSeries::MarkerShapeCircle;
    case 2: case 3: return QScatterSeries::MarkerShapeTriangle;
    case 4: case 6: return QScatterSeries::MarkerShapeStar;
    case 5: return QScatterSeries::MarkerShapeRotatedRectangle;
    default: return QScatterSeries::MarkerShapeRectangle;
  }
}

// A stored half-size of a mark as Qt's whole size.
qreal MarkSize(int32_t half) { return std::clamp(2 * half + 1, 3, 201); }

// Point labels for line and scatter series. Qt replaces @yPoint by the y value of the point, so
// the label shows the number and not the category.
void ApplyMarks(QXYSeries* series, const TMarksProperties& marks) {
  series->setPointLabelsVisible(marks.Visible != 0);
  series->setPointLabelsFont(FontOf(marks.Font));
  series->setPointLabelsColor(Colour(marks.Font.Color));
  series->setPointLabelsFormat("@yPoint");
  series->setPointLabelsClipping(marks.Clip != 0);
}

void ColourPoints(QXYSeries* series, size_t count) {
  static const QColor kPalette[] = {QColor(0xE0, 0x40, 0x40), QColor(0x40, 0x80, 0xE0), QColor(0x40, 0xB0, 0x40),
                                    QColor(0xE0, 0xA0, 0x20), QColor(0x90, 0x50, 0xC0), QColor(0x20, 0xB0, 0xB0)};
  // Six colours are repeated in order, so the seventh point has the colour of the first.
  for (size_t i = 0; i < count; ++i)
    series->setPointConfiguration(static_cast<int>(i), QXYSeries::PointConfiguration::Color,
                                  kPalette[i % std::size(kPalette)]);
}

QLineSeries* LineOf(const TChartSeriesData& data) {
  auto* line = new QLineSeries;
  // The position in the list is the x value. A bar category axis centres category i at x = i, so
  // lines, areas and points stand in the middle of their captions.
  for (size_t i = 0; i < data.Values.size(); ++i) line->append(static_cast<qreal>(i), data.Values[i]);
  return line;
}

// Takes over what value and category axes have in common. The range is not set here, as the two
// kinds get it in different ways.
void ApplyAxis(QAbstractAxis* axis, const TAxisProperties& a, bool visible) {
  axis->setVisible(visible && a.Visible != 0);
  axis->setTitleText(ToQString(a.Texts.Caption));
  axis->setTitleFont(FontOf(a.TitleFont));
  axis->setTitleBrush(QBrush(Colour(a.TitleFont.Color)));
  // Label style 1 hides the labels, just as the Labels switch does.
  axis->setLabelsVisible(a.Labels != 0 && a.LabelStyle != 1);
  axis->setLabelsFont(FontOf(a.LabelsFont));
  axis->setLabelsColor(Colour(a.LabelsFont.Color));
  // The sign is turned because Qt measures the angle clockwise: a stored 90 becomes -90, the same
  // upright position that TurnCrowdedLabels uses.
  axis->setLabelsAngle(-a.LabelsAngle % 360);
  axis->setLinePen(PenOf(a.AxisPen));
  axis->setLineVisible(a.AxisPen.Visible != 0);
  axis->setGridLinePen(PenOf(a.GridPen));
  axis->setGridLineVisible(a.GridPen.Visible != 0);
  axis->setMinorGridLinePen(PenOf(a.MinorGridPen));
  axis->setMinorGridLineVisible(a.MinorGridPen.Visible != 0);
  axis->setReverse(a.Inverted != 0);
}

// Low and high are the extremes of the data. An automatic axis runs from 0, or from a negative
// low, to high and is rounded to even steps; otherwise a stored limit replaces the data on its
// side unless that side is automatic.
void ApplyValueRange(QValueAxis* axis, const TAxisProperties& a, double low, double high) {
  if (a.Automatic || (a.AutomaticMaximum && a.AutomaticMinimum)) {
    // If the data have no height the top is set one above the bottom: when the counts are all 0,
    // the axis runs from 0 to 1 instead of having an empty range.
    axis->setRange(std::min(0.0, low), high > std::min(0.0, low) ? high : std::min(0.0, low) + 1);
    axis->applyNiceNumbers();
    return;
  }
  const double maximum = a.AutomaticMaximum ? high : a.Maximum;
  const double minimum = a.AutomaticMinimum ? std::min(0.0, low) : a.Minimum;
  // The order keeps the range valid between the two calls. On an axis starting at 0, limits 10 and
  // 50 set the maximum first; for -20 and -5 the minimum must go down first, as -5 lies below the
  // old minimum.
  if (maximum >= axis->min()) {
    axis->setMax(maximum);
    axis->setMin(minimum);
  } else {
    axis->setMin(minimum);
    axis->setMax(maximum);
  }
  // A stored step replaces Qt's own division: with minimum 0 and step 25 the ticks stand at 0, 25,
  // 50 and so on. Step 0 leaves the division to Qt.
  if (a.Increment > 0) {
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(minimum);
    axis->setTickInterval(a.Increment);
  }
  // AxisOk lets up to 1000 minor ticks through; 20 are drawn at most.
  axis->setMinorTickCount(std::clamp(a.MinorTickCount, 0, 20));
}

// The axis of a position: 0 left, 1 top, 2 right, 3 bottom.
Qt::Alignment AxisAlignment(int axis) {
  // The same numbers index the stored axes. Four positions exist here, so the argument must be 0
  // to 3, which holds for the sides chosen in ApplyAxes.
  static const Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignTop, Qt::AlignRight, Qt::AlignBottom};
  return kAlign[axis];
}

}  // namespace

// Tells whether the values of one part lie in the ranges the drawing code expects. Several limits
// protect table indexes, such as GradientDirection and Legend.Alignment in ApplyLook, so a limit
// and its table must be changed together.
bool ChartPartAcceptable(const TChartProperties& p, uint16_t part) {
  switch (part) {
    case cpZoom:
      return p.Zoom.AllowPanning <= 3 && Within(p.Zoom.AnimatedZoomSteps, 0, 100) &&
             Within(p.Zoom.MarginLeft, 0, 100) && Within(p.Zoom.MarginRight, 0, 100) &&
             Within(p.Zoom.MarginTop, 0, 100) && Within(p.Zoom.MarginBottom, 0, 100);
    case cpPanel:
      return PenOk(p.Panel.Frame) && Within(p.Panel.InnerWidth, 0, 100) && Within(p.Panel.OuterWidth, 0, 100) &&
             p.Panel.BackImageMode <= 2 && p.Panel.BevelInner <= 2 && p.Panel.BevelOuter <= 2 &&
             p.Panel.GradientDirection <= 6;
    case cpLegend:
      return FontOk(p.Legend.Font) && p.Legend.LegendStyle <= 3 && p.Legend.Alignment <= 3 &&
             p.Legend.TextStyle <= 5 && PenOk(p.Legend.Frame) && PenOk(p.Legend.DividingLines) &&
             Within(p.Legend.TopPos, 0, 100) && Within(p.Legend.ColorWidth, 0, 100) &&
             Within(p.Legend.ShadowSize, 0, 100) && Within(p.Legend.HorizMargin, 0, 100);
    case cpView3D: return true;  // not drawn
    case cpTitle: return TitleOk(p.Titles[0]);
    case cpFooter: return TitleOk(p.Titles[1]);
    default:
      // The parts are single bits in a row: three walls starting at cpLeftWall, then five axes
      // starting at cpLeftAxis, so shifting by i gives the part for index i. A part not known here
      // is accepted.
      for (int i = 0; i < 3; ++i)
        if (part == (cpLeftWall << i)) return WallOk(p.Walls[size_t(i)]);
      for (int i = 0; i < 5; ++i)
        if (part == (cpLeftAxis << i)) return AxisOk(p.Axes[size_t(i)]);
      return true;
  }
}

// The counterpart for series settings. DrawSeries asks just for the parts its series type uses, so
// bad values in other parts stay in the record until a type needs them.
bool SeriesPartAcceptable(const TSeriesProperties& s, uint16_t part) {
  switch (part) {
    case spLine: return s.Line.FillStyle <= 7 && PenOk(s.Line.Pen);
    case spBar:
      return s.Bar.BarStyle <= 7 && s.Bar.MultiBar <= 3 && PenOk(s.Bar.Pen) && BrushOk(s.Bar.Brush) &&
             Within(s.Bar.WidthPercent, 0, 100) && Within(s.Bar.OffsetPercent, -100, 100);
    case spArea:
      return s.Area.MultiArea <= 2 && s.Area.FillStyle <= 7 && PenOk(s.Area.Line) && PenOk(s.Area.DividingLines);
    case spPie:
      return PenOk(s.Pie.Pen) && s.Pie.Order <= 2 && s.Pie.OtherSliceStyle <= 2 && Within(s.Pie.ExplodeBiggest, 0, 100) &&
             Within(s.Pie.Rotation, 0, 360) && Within(s.Pie.XRadius, 0, 10000) && Within(s.Pie.YRadius, 0, 10000);
    case spFastLine: return PenOk(s.FastLine);
    case spShape:
      return FontOk(s.Shape.Font) && PenOk(s.Shape.Pen) && BrushOk(s.Shape.Brush) && s.Shape.Alignment <= 2 &&
             s.Shape.Style <= 13 && FloatOk(s.Shape.Left) && FloatOk(s.Shape.Right) && FloatOk(s.Shape.Top) &&
             FloatOk(s.Shape.Bottom);
    case spArrow:
      return PenOk(s.Arrow.Pen) && BrushOk(s.Arrow.Brush) && Within(s.Arrow.Width, 0, 1000) &&
             Within(s.Arrow.Height, 0, 1000);
    case spGantt: return Within(s.Gantt.Height, 0, 1000) && PenOk(s.Gantt.Pen);
    case spPoint: return s.Point.Style <= 9 && Within(s.Point.Width, 0, 100) && Within(s.Point.Height, 0, 100);
    case spMarks:
      return FontOk(s.Marks.Font) && PenOk(s.Marks.Frame) && PenOk(s.Marks.Arrow) && s.Marks.Style <= 8 &&
             Within(s.Marks.ArrowLength, -1000, 1000);
    case spGeneral: return s.General.VertAxis <= 2 && s.General.HorizAxis <= 2;
    default: return true;
  }
}

namespace {

// Resets a refused chart part in the record, so that the defaults are what is applied and saved.
void AcceptChartPart(TChartProperties& properties, uint16_t part) {
  if (!ChartPartAcceptable(properties, part)) SetDefaultChartProperties(properties, part);
}

void AcceptSeriesPart(TSeriesProperties& properties, uint16_t part) {
  if (!SeriesPartAcceptable(properties, part)) SetDefaultSeriesProperties(properties, part);
}

}  // namespace

// ---- Title box ----------------------------------------------------------------------------------

TChartTitleBox::TChartTitleBox(QWidget* parent) : QWidget(parent) {
  // The fixed vertical policy makes the layout follow sizeHint, so a box without text takes no
  // height and the chart gets the room.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TChartTitleBox::Apply(const TTitleProperties& title) {
  // Set as the widget's own font, so that sizeHint and paintEvent measure with the font that is
  // painted.
  setFont(FontOf(title.Font));
  textColour_ = Colour(title.Font.Color);
  brush_ = BrushOf(title.Brush);
  frame_ = PenOf(title.Frame);
  static const Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
  alignment_ = kAlign[std::min<int>(title.Alignment, 2)];
  adjustFrame_ = title.AdjustFrame != 0;
  setVisible(title.Visible != 0);
  // A new font can change the needed height, and the layout asks for it again just when told.
  updateGeometry();
  update();
}

void TChartTitleBox::SetText(const std::string& text) {
  lines_.clear();
  const QString all = ToQString(text);
  // The pair CR LF stands first in the pattern, so it counts as one line break and not as two.
  // Empty lines at the end are dropped, which turns an empty text into no lines at all.
  for (const QString& line : all.split(QRegularExpression("\r\n|\n|\r"))) lines_.push_back(line);
  while (!lines_.isEmpty() && lines_.back().isEmpty()) lines_.pop_back();
  updateGeometry();
  update();
}

// The extra 12 and 8 are the margins used in paintEvent, 6 on the left and right and 4 above and
// below. Two lines of height 16 whose widest is 100 ask for 112 by 40.
QSize TChartTitleBox::sizeHint() const {
  const QFontMetrics metrics(font());
  int width = 0;
  for (const QString& line : lines_) width = std::max(width, metrics.horizontalAdvance(line));
  return QSize(width + 12, lines_.isEmpty() ? 0 : static_cast<int>(lines_.size()) * metrics.height() + 8);
}

void TChartTitleBox::paintEvent(QPaintEvent*) {
  if (lines_.isEmpty()) return;
  QPainter painter(this);
  const QFontMetrics metrics(font());
  int textWidth = 0;
  for (const QString& line : lines_) textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
  // One pixel less on the right and below, because drawRect places its far edges one pixel beyond
  // the given width and height.
  QRect box = rect().adjusted(0, 0, -1, -1);
  if (adjustFrame_) {
    const int width = std::min(box.width(), textWidth + 12);
    // The narrowed box follows the text's alignment. In a box 399 wide, a text of 100 gets a frame
    // of 112, which starts at 143 when centred.
    const int left = alignment_ & Qt::AlignLeft ? 0 : alignment_ & Qt::AlignRight ? box.width() - width : (box.width() - width) / 2;
    box = QRect(left, 0, width, box.height());
  }
  painter.fillRect(box, brush_);
  if (frame_.style() != Qt::NoPen) {
    painter.setPen(frame_);
    painter.drawRect(box);
  }
  painter.setPen(textColour_);
  int top = 4;
  for (const QString& line : lines_) {
    painter.drawText(QRect(box.left() + 6, top, box.width() - 12, metrics.height()), int(alignment_ | Qt::AlignVCenter), line);
    top += metrics.height();
  }
}

// ---- The chart ----------------------------------------------------------------------------------

TStatisticsChart::TStatisticsChart(QWidget* parent) : QWidget(parent) {
  setObjectName("pnlChart");
  setAutoFillBackground(true);
  lblTitle = new TChartTitleBox(this);
  lblTitle->setObjectName("lblTitle");
  // The view takes ownership of its chart. ClearSeries replaces this first, empty one.
  chChart = new QChartView(new QChart, this);
  chChart->setObjectName("chChart");
  chChart->setRenderHint(QPainter::Antialiasing);
  lblFoot = new TChartTitleBox(this);
  lblFoot->setObjectName("lblFoot");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(2);
  layout->addWidget(lblTitle);
  layout->addWidget(chChart, 1);
  layout->addWidget(lblFoot);
  // Gives ApplyLook valid settings even if a drawing comes before the first ApplyChartProperties.
  SetDefaultChartProperties(properties_, 0);
}

QChart* TStatisticsChart::Chart() const { return chChart->chart(); }

// Checks the parts, then copies and applies the record. The parameter is changed on purpose: a
// refused part is reset in the caller's record too, so the caller's record and the chart agree.
void TStatisticsChart::ApplyChartProperties(TChartProperties& properties) {
  for (uint16_t part : {cpZoom, cpPanel, cpLegend, cpView3D}) AcceptChartPart(properties, part);
  for (int i = 0; i < 3; ++i) AcceptChartPart(properties, static_cast<uint16_t>(cpLeftWall << i));
  for (int i = 0; i < 5; ++i) AcceptChartPart(properties, static_cast<uint16_t>(cpLeftAxis << i));
  AcceptChartPart(properties, cpTitle);
  AcceptChartPart(properties, cpFooter);
  // Copied after the checks, since ApplyLook indexes tables with these values without testing them
  // again.
  properties_ = properties;
  ApplyLook();
}

void TStatisticsChart::ApplyLook() {
  QChart* chart = Chart();
  // Zoom and scrolling: no panning or animation here; the margins in points.
  const TZoomProperties& z = properties_.Zoom;
  chChart->setRubberBand(z.AllowZoom ? QChartView::RectangleRubberBand : QChartView::NoRubberBand);
  chart->setMargins(QMargins(z.MarginLeft * 2, z.MarginTop * 2, z.MarginRight * 2, z.MarginBottom * 2));

  const TPanelProperties& panel = properties_.Panel;
  QBrush background(Colour(panel.Color));
  if (panel.GradientVisible) {
    // Start and end points of the gradient in a unit square with y pointing down: 0 runs from top
    // to bottom, 1 upwards, 2 to the right, 3 to the left, 4 from the centre to a corner, 5 and 6
    // along the diagonals. ChartPartAcceptable limits the index to these seven.
    static const QPointF kFrom[] = {{0, 0}, {0, 1}, {0, 0}, {1, 0}, {0.5, 0.5}, {0, 0}, {0, 1}};
    static const QPointF kTo[] = {{0, 1}, {0, 0}, {1, 0}, {0, 0}, {1, 1}, {1, 1}, {1, 0}};
    QLinearGradient gradient(kFrom[panel.GradientDirection], kTo[panel.GradientDirection]);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, Colour(panel.GradientStartColor));
    gradient.setColorAt(1, Colour(panel.GradientEndColor));
    background = QBrush(gradient);
  }
  chart->setBackgroundBrush(background);
  chart->setBackgroundPen(PenOf(panel.Frame));
  chart->setBackgroundRoundness(0);
  // The widget paints the same background behind its layout margins and spacing, so that the
  // chart, title and foot appear on one panel.
  QPalette palette = this->palette();
  palette.setBrush(QPalette::Window, background);
  setPalette(palette);

  const TLegendProperties& l = properties_.Legend;
  QLegend* legend = chart->legend();
  legend->setVisible(l.Visible != 0);
  static const Qt::Alignment kLegendAlign[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignTop, Qt::AlignBottom};
  legend->setAlignment(kLegendAlign[l.Alignment]);
  legend->setFont(FontOf(l.Font));
  legend->setLabelColor(Colour(l.Font.Color));
  legend->setBackgroundVisible(true);
  legend->setColor(Colour(l.Color));
  // An invisible frame is drawn in the legend's own colour, which makes it disappear into the
  // background.
  legend->setBorderColor(l.Frame.Visible ? Colour(l.Frame.Color) : Colour(l.Color));
  legend->setReverseMarkers(l.Inverted != 0);

  const TWallProperties& back = properties_.Walls[2];
  chart->setPlotAreaBackgroundVisible(true);
  chart->setPlotAreaBackgroundBrush(BrushOf(back.Brush));
  chart->setPlotAreaBackgroundPen(PenOf(back.Pen));

  lblTitle->Apply(properties_.Titles[0]);
  lblFoot->Apply(properties_.Titles[1]);
  // Must follow the brushes set above, because a background picture replaces one of them.
  ApplyBackPicture();
}

// Lays the stored picture over the panel or the plot area. Mode 0 stretches it to the view, 2
// centres it, and otherwise the brush repeats it as tiles. Without a picture the plain brushes
// from ApplyLook stay.
void TStatisticsChart::ApplyBackPicture() {
  const auto& picture = properties_.BackPicture;
  if (!picture || picture->isNull()) return;
  QImage image = *picture;
  const QSize size = chChart->size();
  if (properties_.Panel.BackImageMode == 0 && !size.isEmpty()) {
    image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  } else if (properties_.Panel.BackImageMode == 2 && !size.isEmpty()) {
    QImage centred(size, QImage::Format_ARGB32_Premultiplied);
    centred.fill(Colour(properties_.Panel.Color));
    QPainter painter(&centred);
    // Centring works for a picture of any size: 200 by 100 in a view of 800 by 600 starts at 300,
    // 250, while a larger one gets a negative start and is cut off evenly on both sides.
    painter.drawImage((size.width() - image.width()) / 2, (size.height() - image.height()) / 2, image);
    image = centred;
  }
  QBrush brush(image);
  if (properties_.Panel.BackImageInside)
    Chart()->setPlotAreaBackgroundBrush(brush);
  else
    Chart()->setBackgroundBrush(brush);
}

void TStatisticsChart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A stretched or centred picture was made for the old size, and whether the labels fit also
  // depends on the width, so both are worked out again.
  ApplyBackPicture();
  TurnCrowdedLabels();
}

void TStatisticsChart::TurnCrowdedLabels() {
  if (!turnableAxis_) return;
  const QFontMetrics metrics(turnableAxis_->labelsFont());
  int widest = 0;
  const QStringList captions = turnableAxis_->categories();
  for (const QString& caption : captions) widest = std::max(widest, metrics.horizontalAdvance(caption));
  // The captions stand upright once the widest, taken for each of them, would fill more than three
  // quarters of the widget. Twelve captions of 60 need 720: at width 900 the limit is 675 and they
  // turn, at 1000 it is 750 and they stay level.
  turnableAxis_->setLabelsAngle(widest * static_cast<int>(captions.size()) > width() * 3 / 4 ? -90 : 0);
}

void TStatisticsChart::SetTitleTexts(const std::string& title, const std::string& footer) {
  lblTitle->SetText(title);
  lblFoot->SetText(footer);
}

// A chart of its own for every drawing: axes removed from a chart leave their labels behind on screen.
void TStatisticsChart::ClearSeries() {
  // The old chart has to be fetched before the exchange: setChart hands it back to the caller, who
  // deletes it together with its series and axes.
  QChart* old = Chart();
  chChart->setChart(new QChart);
  delete old;
  // The new chart starts with Qt's defaults, so the stored look has to be applied again.
  ApplyLook();
}

int TStatisticsChart::SeriesCount() const { return static_cast<int>(Chart()->series().size()); }

// Draws data as the given type, 1 to 10. Parts of s that are out of range are reset in the
// caller's record before they are used. For another type it returns false and leaves an empty
// chart with the stored look.
bool TStatisticsChart::DrawSeries(uint8_t seriesType, TSeriesProperties& s, const std::vector<TChartSeriesData>& data) {
  // The settings parts that a series type needs checked, at most two, with 0 for none. The row is
  // the series type, so the order must match the cases below.
  static const uint16_t kTypeParts[11][2] = {
      {0, 0},           {spLine, spPoint}, {spBar, 0}, {spBar, 0},   {spArea, spPoint}, {spPoint, 0},
      {spPie, 0},       {spFastLine, 0},   {spShape, 0}, {spGantt, spPoint}, {spArrow, 0}};
  ClearSeries();
  if (seriesType < 1 || seriesType > 10) return false;
  for (uint16_t part : kTypeParts[seriesType])
    if (part) AcceptSeriesPart(s, part);
  AcceptSeriesPart(s, spMarks);
  AcceptSeriesPart(s, spGeneral);

  QChart* chart = Chart();
  std::vector<QAbstractSeries*> made;
  TAxisLayout layout = TAxisLayout::Categories;
  // Besides naming and adding the series this collects it in made, from which the legend and the
  // axes are handled at the end.
  const auto add = [&](QAbstractSeries* series, const TChartSeriesData& d) {
    series->setName(ToQString(d.Title));
    chart->addSeries(series);
    made.push_back(series);
  };
  switch (seriesType) {
    case 1:
    case 7:
    case 10:
      for (const TChartSeriesData& d : data) {
        QLineSeries* line = LineOf(d);
        // The three line types differ in their pen. Type 7 keeps the stored colour for its lines,
        // while 1 and 10 take the colour of the keyword.
        QPen pen = PenOf(seriesType == 7 ? s.FastLine : seriesType == 10 ? s.Arrow.Pen : s.Line.Pen);
        if (seriesType != 7) pen.setColor(Colour(d.Colour));
        // Without this a pen stored as invisible would draw no line at all; a solid one in the
        // colour it has takes its place.
        if (pen.style() == Qt::NoPen) pen = QPen(pen.color());
        pen.setWidth(std::max(pen.width(), 2));
        line->setPen(pen);
        line->setPointsVisible(seriesType == 10 || (seriesType == 1 && s.Point.Visible));
        line->setMarkerSize(MarkSize(seriesType == 10 ? s.Arrow.Width : s.Point.Width));
        if (d.ColourEachPoint && seriesType != 7) ColourPoints(line, d.Values.size());
        ApplyMarks(line, s.Marks);
        add(line, d);
      }
      break;
    case 2:
    case 3: {
      const bool horizontal = seriesType == 3;
      QAbstractBarSeries* bars = nullptr;
      switch (s.Bar.MultiBar) {
        // The cast gives both branches of the conditional a common pointer type, as the two bar
        // classes are not derived from each other.
        case 2: bars = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries) : new QStackedBarSeries; break;
        case 3: bars = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalPercentBarSeries) : new QPercentBarSeries; break;
        default: bars = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries) : new QBarSeries; break;
      }
      for (const TChartSeriesData& d : data) {
        // The bars of all keywords share one series, in which each keyword is a set. The title
        // therefore goes to the set, and the add helper is not used.
        auto* set = new QBarSet(ToQString(d.Title));
        for (double value : d.Values) set->append(value);
        set->setBrush(QBrush(Colour(d.Colour), BrushStyle(s.Bar.Brush.Style)));
        set->setPen(PenOf(s.Bar.Pen));
        set->setLabelFont(FontOf(s.Marks.Font));
        set->setLabelColor(Colour(s.Marks.Font.Color));
        bars->append(set);
      }
      // Stored as percent of the category's room: 70 becomes 0.7. At least 5 percent are kept, so
      // that a stored 0 still shows bars.
      bars->setBarWidth(std::max(s.Bar.WidthPercent, 5) / 100.0);
      bars->setLabelsVisible(s.Marks.Visible != 0);
      bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
      chart->addSeries(bars);
      made.push_back(bars);
      layout = horizontal ? TAxisLayout::HorizontalCategories : TAxisLayout::Categories;
      break;
    }
    case 4: {
      // The running height of the areas drawn so far, per point. It is the lower edge of the next
      // area when MultiArea is 1 or 2.
      std::vector<double> base;
      for (const TChartSeriesData& d : data) {
        std::vector<double> values = d.Values;
        if (s.Area.MultiArea == 2) {  // stacked to 100 %: each point a share of its column
          for (size_t i = 0; i < values.size(); ++i) {
            double total = 0;
            for (const TChartSeriesData& other : data) total += i < other.Values.size() ? other.Values[i] : 0;
            values[i] = total > 0 ? values[i] * 100 / total : 0;
          }
        }
        QLineSeries* lower = nullptr;
        // The lower edge is copied from base before base grows below; the other way round the area
        // would have no height. The first area has no lower series and stands on the axis.
        if (s.Area.MultiArea != 0 && !base.empty()) {
          lower = new QLineSeries;
          for (size_t i = 0; i < base.size(); ++i) lower->append(static_cast<qreal>(i), base[i]);
        }
        if (s.Area.MultiArea != 0) {
          base.resize(values.size(), 0);
          // Adds the value to the running height and draws the sum: a value of 2 on a base of 3
          // makes both 5. With MultiArea 2, values 3 and 1 become 75 and 25, so the upper edges
          // lie at 75 and 100.
          for (size_t i = 0; i < values.size(); ++i) values[i] = base[i] += values[i];
        }
        TChartSeriesData shown = d;
        shown.Values = values;
        auto* area = new QAreaSeries(LineOf(shown), lower);
        QColor colour = Colour(d.Colour);
        // Areas that are not stacked cover each other, so they are made partly transparent.
        if (s.Area.MultiArea == 0) colour.setAlpha(160);
        area->setBrush(QBrush(colour, BrushStyle(s.Area.FillStyle)));
        area->setPen(PenOf(s.Area.Line));
        area->setPointsVisible(s.Point.Visible != 0);
        area->setPointLabelsVisible(s.Marks.Visible != 0);
        area->setPointLabelsFont(FontOf(s.Marks.Font));
        area->setPointLabelsFormat("@yPoint");
        add(area, d);
      }
      break;
    }
    case 5:
    case 9:
      for (const TChartSeriesData& d : data) {
        auto* points = new QScatterSeries;
        for (size_t i = 0; i < d.Values.size(); ++i) points->append(static_cast<qreal>(i), d.Values[i]);
        if (seriesType == 5) {
          points->setMarkerShape(MarkerOf(s.Point.Style));
          // Style 7 is a small dot of fixed size. The others use the larger of width and height: 4
          // and 6 give 2 * 6 + 1 = 13.
          points->setMarkerSize(s.Point.Style == 7 ? 4 : MarkSize(std::max(s.Point.Width, s.Point.Height)));
          points->setColor(Colour(s.Point.Color));
          points->setBorderColor(QColor(Qt::black));
        } else {
          points->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
          points->setMarkerSize(std::clamp(s.Gantt.Height, 3, 100));
          points->setColor(Colour(d.Colour));
          points->setBorderColor(PenOf(s.Gantt.Pen).color());
        }
        if (d.ColourEachPoint) ColourPoints(points, d.Values.size());
        ApplyMarks(points, s.Marks);
        add(points, d);
      }
      break;
    case 6: {
      const double count = static_cast<double>(std::max<size_t>(data.size(), 1));
      const QSizeF plot = chChart->size();
      // Width over height of the view, used to size the pies. Before the view has a height, 1.5 is
      // assumed.
      const double aspect = plot.height() > 0 ? plot.width() / plot.height() : 1.5;
      for (size_t p = 0; p < data.size(); ++p) {
        const TChartSeriesData& d = data[p];
        auto* pie = new QPieSeries;
        // The pies stand side by side in equal columns; with three of them the centres lie at
        // about 0.17, 0.5 and 0.83 of the width.
        pie->setHorizontalPosition((static_cast<double>(p) + 0.5) / count);
        // A pie must fit the height and its column. In a view of 900 by 600, three pies get 0.85 *
        // 1.5 / 3 = 0.425 of the height, 255 in a column of 300; a single pie is held at 0.8.
        pie->setPieSize(std::min(0.8, 0.85 * aspect / count));
        pie->setPieStartAngle(s.Pie.Rotation);
        pie->setPieEndAngle(s.Pie.Rotation + 360);
        QPieSlice* biggest = nullptr;
        for (size_t i = 0; i < d.Values.size(); ++i) {
          // Labels must be at least as long as Values, a condition the caller has to meet.
          QPieSlice* slice = pie->append(ToQString(d.Labels[i]), d.Values[i]);
          slice->setPen(PenOf(s.Pie.Pen));
          slice->setLabelVisible(s.Marks.Visible != 0 && d.Values[i] > 0);
          slice->setLabelFont(FontOf(s.Marks.Font));
          // The comparison is strict, so of several equal slices the first is the one pulled out.
          if (!biggest || slice->value() > biggest->value()) biggest = slice;
        }
        if (biggest && s.Pie.ExplodeBiggest > 0) {
          biggest->setExploded(true);
          biggest->setExplodeDistanceFactor(s.Pie.ExplodeBiggest / 100.0);
        }
        add(pie, d);
        if (p > 0)  // the slices of every pie are the same segments: the legend lists them once
          for (QLegendMarker* marker : chart->legend()->markers(pie)) marker->setVisible(false);
      }
      layout = TAxisLayout::None;
      break;
    }
    case 8:
      // Draws the stored rectangle once per series as an area between two level lines. The values
      // of the data play no part, hence the numeric axes instead of categories.
      for (const TChartSeriesData& d : data) {
        auto* upper = new QLineSeries;
        auto* lower = new QLineSeries;
        upper->append(s.Shape.Left, s.Shape.Top);
        upper->append(s.Shape.Right, s.Shape.Top);
        lower->append(s.Shape.Left, s.Shape.Bottom);
        lower->append(s.Shape.Right, s.Shape.Bottom);
        auto* shape = new QAreaSeries(upper, lower);
        shape->setBrush(s.Shape.Transparent ? QBrush(Qt::NoBrush) : BrushOf(s.Shape.Brush));
        shape->setPen(PenOf(s.Shape.Pen));
        add(shape, d);
      }
      layout = TAxisLayout::Values;
      break;
  }
  chChart->setCursor(CursorOf(s.General.Cursor));
  if (!s.General.ShowInLegend)
    for (QAbstractSeries* series : made)
      for (QLegendMarker* marker : chart->legend()->markers(series)) marker->setVisible(false);
  // The captions of the first series serve for the whole chart, so the series have to run over the
  // same segments in the same order.
  ApplyAxes(made, layout, s, data.empty() ? std::vector<std::string>() : data.front().Labels);
  return true;
}

void TStatisticsChart::ApplyAxes(const std::vector<QAbstractSeries*>& series, TAxisLayout layout,
                                 const TSeriesProperties& s, const std::vector<std::string>& labels) {
  // Pies have no axes, and without a series there is no range to derive.
  if (layout == TAxisLayout::None || series.empty()) return;
  QChart* chart = Chart();
  const bool shown = properties_.Zoom.AxisVisible != 0;
  // Which stored axis dresses the value axis and the category axis.
  const int valueSide = s.General.VertAxis == 1 ? 2 : 0;     // left or right
  const int categorySide = s.General.HorizAxis == 0 ? 1 : 3;  // top or bottom
  const bool horizontal = layout == TAxisLayout::HorizontalCategories;

  // Both start at 0, so zero is part of the range even if the values all lie above it.
  double low = 0, high = 0;
  for (QAbstractSeries* one : series) {
    if (auto* xy = qobject_cast<QXYSeries*>(one)) {
      for (const QPointF& point : xy->points()) {
        low = std::min(low, point.y());
        high = std::max(high, point.y());
      }
    } else if (auto* area = qobject_cast<QAreaSeries*>(one)) {
      // The upper edge of a stacked area already holds the running sum, so its highest point is
      // the height of the stack.
      for (const QPointF& point : area->upperSeries()->points()) {
        low = std::min(low, point.y());
        high = std::max(high, point.y());
      }
    } else if (auto* bars = qobject_cast<QAbstractBarSeries*>(one)) {
      const bool stacked = qobject_cast<QStackedBarSeries*>(bars) || qobject_cast<QHorizontalStackedBarSeries*>(bars);
      const bool percent = qobject_cast<QPercentBarSeries*>(bars) || qobject_cast<QHorizontalPercentBarSeries*>(bars);
      for (QBarSet* set : bars->barSets())
        for (int i = 0; i < set->count(); ++i) high = std::max(high, set->at(i));
      if (stacked) {
        // Stacked bars reach the sum of their column, not the largest single value: sets with 3
        // and 2 need 5. The maximum found above is therefore dropped and the columns are added up.
        high = 0;
        const QList<QBarSet*> sets = bars->barSets();
        const int count = sets.isEmpty() ? 0 : sets.front()->count();
        for (int i = 0; i < count; ++i) {
          double sum = 0;
          for (QBarSet* set : sets) sum += set->at(i);
          high = std::max(high, sum);
        }
      }
      // Percent bars are scaled to 100 by Qt, whatever the values themselves are.
      if (percent) high = 100;
    }
  }

  auto* values = new QValueAxis;
  values->setLabelFormat("%.4g");
  // Horizontal bars swap the two axes, so the values take the settings and the position of the top
  // or bottom axis and the categories those of the left or right one.
  const TAxisProperties& valueProps = properties_.Axes[size_t(horizontal ? categorySide : valueSide)];
  ApplyAxis(values, valueProps, shown);
  ApplyValueRange(values, valueProps, low, high);
  chart->addAxis(values, horizontal ? AxisAlignment(categorySide) : AxisAlignment(valueSide));

  QAbstractAxis* other = nullptr;
  const TAxisProperties& otherProps = properties_.Axes[size_t(horizontal ? valueSide : categorySide)];
  if (layout == TAxisLayout::Values) {
    auto* x = new QValueAxis;
    // Leaves 10 units free on both sides: a shape from 0 to 100 gets an axis from -10 to 110.
    // Taking the smaller and larger edge makes the order of Left and Right irrelevant.
    x->setRange(std::min(s.Shape.Left, s.Shape.Right) - 10, std::max(s.Shape.Left, s.Shape.Right) + 10);
    other = x;
  } else {
    auto* categories = new QBarCategoryAxis;
    QStringList texts;
    for (const std::string& label : labels) texts << ToQString(label);
    categories->append(texts);
    other = categories;
  }
  ApplyAxis(other, otherProps, shown);
  // Forgets the axis of the previous chart first. A new one is remembered just for captions
  // running along the top or bottom whose stored angle is level; another stored angle is respected
  // and not turned.
  turnableAxis_ = nullptr;
  if (auto* categories = qobject_cast<QBarCategoryAxis*>(other); categories && !horizontal && otherProps.LabelsAngle % 360 == 0) {
    turnableAxis_ = categories;
    // Comes after ApplyAxis, since it measures with the label font set there and replaces the
    // angle.
    TurnCrowdedLabels();
  }
  chart->addAxis(other, horizontal ? AxisAlignment(valueSide) : AxisAlignment(categorySide));
  // Attaching comes last because Qt accepts an axis for a series just when both already belong to
  // the chart.
  for (QAbstractSeries* one : series) {
    one->attachAxis(values);
    one->attachAxis(other);
  }
}

// Renders the whole widget, title and foot included. An invalid size keeps the present one; a
// different valid size resizes the widget first, and it is not set back here.
QImage TStatisticsChart::Picture(QSize size) {
  if (size.isValid() && size != this->size()) resize(size);
  return grab().toImage();
}
