/*
 * Runs the tabbed dialog that edits the display settings of one chart series. The constructor
 * builds a page for every group of settings and binds its controls through binder_ to fields of
 * work_, a private copy. LoadProperties fills that copy, shows the tabs that belong to the series
 * type and loads the controls; StoreProperties copies back only the groups those tabs edit.
 * EditSeriesProperties ties the steps together, so the caller's record is written after OK and not
 * before.
 */
#include "search/forms/SeriesProp.h"

#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

using platform::FormText;

// A field of the dialog's working copy, as a binding reaches it.
#define SERIES_FIELD(member) [this]() -> auto& { return work_.member; }

namespace {

// Shared by the line and area pages, so a change of order or number here affects the choices of
// both. As a list at namespace scope it keeps its strings' array alive for the whole program.
const std::initializer_list<const char*> kFillCaptions = {"&1前景色填充", "&2不填充",     "&3横线填充",   "&4竖线填充",
                                                          "&5右斜线填充", "&6左斜线填充", "&7十字线填充", "&8斜十字线填充"};

}  // namespace

// Creates the pages of all series types, because the type is not known until LoadProperties. The
// tab widget has to exist before the first Create call, since NewPage parents each page to it, and
// the order of these calls is the order of the tabs. The bindings capture this and reach work_
// through it, so they stay valid when LoadProperties assigns a new value to work_.
TfrmSeriesProperties::TfrmSeriesProperties(QWidget* owner) : QDialog(owner) {
  setObjectName("frmSeriesProperties");
  setWindowTitle(FormText("设置图形序列参数"));
  pcPages = Named(new QTabWidget(this), "pcPages");
  CreateGeneral();
  CreateMarks();
  CreatePoints();
  CreateLines();
  CreateBars();
  CreateAreas();
  CreatePies();
  CreateFastLines();
  CreateShapes();
  CreateArrows();
  CreateGantts();

  const TSettingsButtons buttons = FinishSettingsDialog(this, pcPages, THelpTopic::ChartLines);
  btnOKay = buttons.OKay;
  btnCancel = buttons.Cancel;
  btnHelp = buttons.Help;
  btnSave = buttons.Save;
}

// Returns the page so that its creator can keep the pointer in a ts member; LoadProperties finds
// tabs by comparing these pointers, not by index or caption.
QWidget* TfrmSeriesProperties::NewPage(const char* name, const char* caption) {
  auto* page = Named(new QWidget(pcPages), name);
  pcPages->addTab(page, FormText(caption));
  return page;
}

// The nested braces are rows of cells, and a Group holds rows of its own. ValueFormat and
// PercentFormat are on this page but are not part of the General record, which is why
// StoreProperties copies them separately.
void TfrmSeriesProperties::CreateGeneral() {
  QWidget* p = tsGeneral = NewPage("tsGeneral", "&G一般");
  auto& b = binder_;
  LayRows(p, {{b.Check(p, "ckShowInLegend", "&N将名称显示在图例中", SERIES_FIELD(General.ShowInLegend))},
              {b.CursorOptions(p, "rgCursor", "鼠标光标", SERIES_FIELD(General.Cursor))},
              {Labeled(p, "&F数值的格式：", b.Text(p, "edtValueFormat", SERIES_FIELD(ValueFormat))),
               Labeled(p, "&P百分比格式：", b.Text(p, "edtPercentFormat", SERIES_FIELD(PercentFormat)))},
              {Group(p, "gbHorizAxis", "横坐标",
                     {{b.Options(p, "rgHorizAxis", "显示位置", {"&T顶部", "&B底部", "&D上下"}, 3,
                                 SERIES_FIELD(General.HorizAxis))},
                      {b.Check(p, "ckXDateTime", "&E使用日期时间格式", SERIES_FIELD(General.XDateTime))}}),
               Group(p, "gbVertAxis", "纵坐标",
                     {{b.Options(p, "rgVertAxis", "显示位置", {"&L左侧", "&Q右侧", "&K左右"}, 3,
                                 SERIES_FIELD(General.VertAxis))},
                      {b.Check(p, "ckYDateTime", "&C使用日期时间格式", SERIES_FIELD(General.YDateTime))}})}});
}

// The page shown for every series type besides the general one. Its controls are made before they
// are laid out, because the rule below needs pointers to the groups.
void TfrmSeriesProperties::CreateMarks() {
  QWidget* p = tsMarks = NewPage("tsMarks", "&M标志");
  auto& b = binder_;
  QCheckBox* visible = b.Check(p, "ckMarksVisible", "&U显示标志", SERIES_FIELD(Marks.Visible));
  QGroupBox* format = Group(p, "gbMarksFormat", "格式",
                            {{b.Colour(p, "btnMarksBack", "&K背景", "标志的背景颜色", SERIES_FIELD(Marks.BackColor)),
                              b.Check(p, "ckMarksTransparent", "&T透明显示", SERIES_FIELD(Marks.Transparent)),
                              b.Font(p, "btnMarksFont", "&F字体", "标志的字体", SERIES_FIELD(Marks.Font)),
                              b.Pen(p, "btnMarksFrame", "&B边框", "标志的边框", SERIES_FIELD(Marks.Frame)),
                              b.Check(p, "ckMarksClip", "&P裁剪边框", SERIES_FIELD(Marks.Clip))}});
  QGroupBox* arrow = Group(p, "gbMarksArrow", "箭头",
                           {{Labeled(p, "长度：", b.Spin(p, "edtArrowLength", 0, 100, 1, SERIES_FIELD(Marks.ArrowLength))),
                             b.Pen(p, "btnMarksArrow", "&A属性", "标志的箭头", SERIES_FIELD(Marks.Arrow))}});
  QGroupBox* style = b.Options(p, "rgMarksStyle", "标志值类型",
                               {"&1数据值", "&2百分比", "&3标签的值", "&4标签和百分比", "&5标签和数据值", "&6图例的值",
                                "&7总百分比", "&8标签和总百分比", "&9横坐标的值"},
                               3, SERIES_FIELD(Marks.Style));
  // The visibility box governs all three groups, so the box itself must stay outside them; inside
  // one it would be disabled along with it and could not be ticked again.
  b.Enables(visible, {format, arrow, style});
  LayRows(p, {{visible}, {format}, {arrow}, {style}});
}

// Serves several series types: lines, areas, Gantt charts and both types that have no format page
// of their own. The visibility box is a member, unlike the one for the marks, because
// LoadProperties has to lock it for type 5.
void TfrmSeriesProperties::CreatePoints() {
  QWidget* p = tsPoints = NewPage("tsPoints", "&V数值");
  auto& b = binder_;
  ckPointVisible = b.Check(p, "ckPointVisible", "&U显示数值点", SERIES_FIELD(Point.Visible));
  QGroupBox* look = Group(p, "gbPointLook", "效果",
                          {{b.Check(p, "ckPoint3D", "&D三维效果显示", SERIES_FIELD(Point.View3D)),
                            b.Check(p, "ckPointInflate", "&F调整图片大小", SERIES_FIELD(Point.InflateMargins)),
                            b.Check(p, "ckPointDark3D", "&W显示三维阴影", SERIES_FIELD(Point.Dark3D))},
                           {b.Check(p, "ckPointDefaultColor", "&B使用缺省背景色", SERIES_FIELD(Point.UseDefaultColor)),
                            b.Colour(p, "btnPointColor", "&L颜色", "数值点的颜色", SERIES_FIELD(Point.Color))}});
  QGroupBox* style = b.Options(p, "rgPointStyle", "数值点的形状",
                               {"&1正方形", "&2圆形", "&3三角形", "&4倒三角形", "&5十字形", "&6斜十字形", "&7星形", "&8小点"},
                               4, SERIES_FIELD(Point.Style));
  QGroupBox* size = Group(p, "gbPointSize", "大小",
                          {{Labeled(p, "宽度：", b.Spin(p, "edtPointWidth", 0, 100, 1, SERIES_FIELD(Point.Width))),
                            Labeled(p, "高度：", b.Spin(p, "edtPointHeight", 0, 100, 1, SERIES_FIELD(Point.Height)))}});
  b.Enables(ckPointVisible, {look, style, size});
  LayRows(p, {{ckPointVisible}, {look}, {style}, {size}});
}

// Inverting the stairs means something only when stairs are drawn, so the second box depends on
// the first.
void TfrmSeriesProperties::CreateLines() {
  QWidget* p = tsLines = NewPage("tsLines", "&R格式");
  auto& b = binder_;
  QCheckBox* stairs = b.Check(p, "ckLineStairs", "&A楼梯状排列", SERIES_FIELD(Line.Stairs));
  QCheckBox* inverted = b.Check(p, "ckLineInverted", "&I倒置楼梯状", SERIES_FIELD(Line.InvertedStairs));
  b.Enables(stairs, {inverted});
  LayRows(p, {{b.Pen(p, "btnLinePen", "&B边框", "图线的边框", SERIES_FIELD(Line.Pen)),
               b.Check(p, "ckLineDark3D", "&D显示三维阴影", SERIES_FIELD(Line.Dark3D))},
              {stairs, inverted},
              {b.Options(p, "rgLineFill", "图线填充方式", kFillCaptions, 4, SERIES_FIELD(Line.FillStyle))}});
}

// Used by types 2 and 3 alike, which share the one Bar record.
void TfrmSeriesProperties::CreateBars() {
  QWidget* p = tsBars = NewPage("tsBars", "&R格式");
  auto& b = binder_;
  QCheckBox* origin = b.Check(p, "ckUseYOrigin", "&Y纵向起始位置：", SERIES_FIELD(Bar.UseYOrigin));
  QLineEdit* originValue = b.WholeAsReal(p, "edtYOrigin", SERIES_FIELD(Bar.YOrigin));
  // The start value counts only while the box before it is ticked, so its edit follows that box.
  b.Enables(origin, {originValue});
  auto* width = b.Spin(p, "edtBarWidth", 0, 100, 1, SERIES_FIELD(Bar.WidthPercent));
  // The suffix is display only: a box that reads 70% still has the value 70, which is what a
  // percentage field expects.
  width->setSuffix("%");
  LayRows(p, {{Labeled(p, "&K柱体宽度：", width),
               Labeled(p, "&F柱体偏移：", b.Spin(p, "edtBarOffset", 0, 100, 1, SERIES_FIELD(Bar.OffsetPercent))),
               origin, originValue},
              {b.Options(p, "rgBarStyle", "图形的样式",
                         {"&1长方体", "&2棱锥体", "&3倒棱锥体", "&4圆柱体", "&5椭圆体", "&6箭头", "&7渐变长方体", "&8圆锥体"}, 4,
                         SERIES_FIELD(Bar.BarStyle))},
              {b.Options(p, "rgMultiBar", "多图的位置", {"&N不显示", "&D显示在侧边", "&A部分叠加", "&W100%叠加"}, 4,
                         SERIES_FIELD(Bar.MultiBar))},
              {b.Pen(p, "btnBarPen", "&B边框", "柱体的边框", SERIES_FIELD(Bar.Pen)),
               b.Brush(p, "btnBarBrush", "&P图案", "柱体的图案", SERIES_FIELD(Bar.Brush))},
              {b.Check(p, "ckAutoMarkPosition", "&T自动调整标记的位置", SERIES_FIELD(Bar.AutoMarkPosition)),
               b.Check(p, "ckBarDark3D", "&E显示填充阴影", SERIES_FIELD(Bar.Dark3D)),
               b.Check(p, "ckSideMargins", "&Q首末点与边框分离", SERIES_FIELD(Bar.SideMargins))}});
}

// Repeats the stairs dependency of the line page on the Area record, which has its own fields; a
// change to one page does not carry over to the other.
void TfrmSeriesProperties::CreateAreas() {
  QWidget* p = tsAreas = NewPage("tsAreas", "&R格式");
  auto& b = binder_;
  QCheckBox* stairs = b.Check(p, "ckAreaStairs", "&A楼梯状排列", SERIES_FIELD(Area.Stairs));
  QCheckBox* inverted = b.Check(p, "ckAreaInverted", "&I倒置楼梯状", SERIES_FIELD(Area.InvertedStairs));
  b.Enables(stairs, {inverted});
  LayRows(p, {{b.Options(p, "rgAreaFill", "图形填充方式", kFillCaptions, 4, SERIES_FIELD(Area.FillStyle))},
              {b.Pen(p, "btnAreaLine", "&B边框", "区域的边框", SERIES_FIELD(Area.Line)),
               b.Pen(p, "btnAreaLines", "&D分隔", "区域的分隔线", SERIES_FIELD(Area.DividingLines))},
              {stairs, inverted},
              {b.Options(p, "rgMultiArea", "多图的位置", {"&N不显示", "&P部分叠加", "&W100%叠加"}, 3,
                         SERIES_FIELD(Area.MultiArea))}});
}

// Edits the Pie record and also OtherSliceLabel, which lies outside it and therefore needs its own
// line in StoreProperties.
void TfrmSeriesProperties::CreatePies() {
  QWidget* p = tsPies = NewPage("tsPies", "&R格式");
  auto& b = binder_;
  QCheckBox* autoX = b.Check(p, "ckAutoXRadius", "自动确定", SERIES_FIELD(Pie.AutoXRadius));
  // The labelled widget is kept rather than the bare spin box, so that the rule below greys the
  // caption and the number together.
  QWidget* radiusX = Labeled(p, "横向半径：", b.Spin(p, "edtXRadius", 0, 10000, 1, SERIES_FIELD(Pie.XRadius)));
  QCheckBox* autoY = b.Check(p, "ckAutoYRadius", "自动确定", SERIES_FIELD(Pie.AutoYRadius));
  QWidget* radiusY = Labeled(p, "纵向半径：", b.Spin(p, "edtYRadius", 0, 10000, 1, SERIES_FIELD(Pie.YRadius)));
  // This dependency runs the opposite way to the Enables calls: ticking the automatic box turns
  // the radius off. The two directions are independent, so a pie can have an automatic horizontal
  // radius and a fixed vertical one. The pointers are captured by value because the locals are
  // gone once this method returns, while the rule lives on in the binder.
  b.Rule([autoX, radiusX, autoY, radiusY] {
    radiusX->setEnabled(!autoX->isChecked());
    radiusY->setEnabled(!autoY->isChecked());
  });
  LayRows(p, {{Labeled(p, "&L最大部分突出：", b.Spin(p, "edtExplode", 0, 100, 1, SERIES_FIELD(Pie.ExplodeBiggest))),
               Labeled(p, "&Q正向旋转角度：", b.Spin(p, "edtRotation", 0, 100, 1, SERIES_FIELD(Pie.Rotation)))},
              {b.Check(p, "ckCircled", "&E椭圆形的饼图", SERIES_FIELD(Pie.Circled)),
               b.Check(p, "ckPie3D", "&D显示三维效果", SERIES_FIELD(Pie.View3D)),
               b.Check(p, "ckPieDark3D", "&W显示三维阴影", SERIES_FIELD(Pie.Dark3D)),
               b.Check(p, "ckUsePatterns", "&P使用不同的填充模式", SERIES_FIELD(Pie.UsePatterns))},
              {b.Pen(p, "btnPiePen", "&B边框", "饼图的边框", SERIES_FIELD(Pie.Pen)),
               b.Colour(p, "btnPieColor", "&K背景", "饼图的颜色", SERIES_FIELD(Pie.Color))},
              {b.Options(p, "rgPieOrder", "数值排列顺序", {"&1任意", "&2升序", "&3降序"}, 3, SERIES_FIELD(Pie.Order))},
              {Group(p, "gbOtherSlice", "数值分组",
                     {{b.Options(p, "rgOtherSlice", "分组依据", {"&4不分组", "&5低于百分比", "&6低于数值"}, 3,
                                 SERIES_FIELD(Pie.OtherSliceStyle))},
                      {Labeled(p, "数值：", b.WholeAsReal(p, "edtOtherValue", SERIES_FIELD(Pie.OtherSliceValue))),
                       Labeled(p, "标签：", b.Text(p, "edtOtherLabel", SERIES_FIELD(OtherSliceLabel)))}})},
              {radiusX, autoX, radiusY, autoY}});
}

// The whole FastLine field is a pen, so one button covers the page.
void TfrmSeriesProperties::CreateFastLines() {
  QWidget* p = tsFastLines = NewPage("tsFastLines", "&R格式");
  LayRows(p, {{binder_.Pen(p, "btnFastLinePen", "&L线型", "图线的线型", SERIES_FIELD(FastLine))}});
}

// The text is bound to ShapeText, outside the Shape record, so StoreProperties has to copy both.
// The four edges are edited as real numbers, unlike the whole-number sizes on the point and arrow
// pages.
void TfrmSeriesProperties::CreateShapes() {
  QWidget* p = tsShapes = NewPage("tsShapes", "&R格式");
  auto& b = binder_;
  LayRows(p, {{b.Options(p, "rgShapeStyle", "图形的样式",
                         {"&1长方形", "&2圆形", "&3竖线", "&4横线", "&5三角形", "&6倒三角形", "&7直线", "&8菱形", "&9立方体",
                          "&A十字形", "&B斜十字形", "&C星形", "&D金字塔", "&Z倒金字塔"},
                         5, SERIES_FIELD(Shape.Style))},
              {b.Colour(p, "btnShapeColor", "&K背景", "图形的颜色", SERIES_FIELD(Shape.Color)),
               b.Pen(p, "btnShapePen", "&B边框", "图形的边框", SERIES_FIELD(Shape.Pen)),
               b.Brush(p, "btnShapeBrush", "&P填充", "图形的填充", SERIES_FIELD(Shape.Brush)),
               b.Font(p, "btnShapeFont", "&F字体", "图形文本的字体", SERIES_FIELD(Shape.Font)),
               b.Check(p, "ckShapeTransparent", "&T图形透明", SERIES_FIELD(Shape.Transparent))},
              {Labeled(p, "&N文本", b.Memo(p, "mmShapeText", SERIES_FIELD(ShapeText)))},
              {b.Options(p, "rgShapeAlign", "文本对齐方式", {"&E左对齐", "&I居中", "&J右对齐"}, 3, SERIES_FIELD(Shape.Alignment))},
              {Labeled(p, "左：", b.Real(p, "edtShapeLeft", SERIES_FIELD(Shape.Left))),
               Labeled(p, "上：", b.Real(p, "edtShapeTop", SERIES_FIELD(Shape.Top))),
               Labeled(p, "右：", b.Real(p, "edtShapeRight", SERIES_FIELD(Shape.Right))),
               Labeled(p, "下：", b.Real(p, "edtShapeBottom", SERIES_FIELD(Shape.Bottom)))}});
}

// Edits the Arrow record of an arrow series. The arrows that lead to the marks are a different
// setting, Marks.Arrow, edited on the marks page.
void TfrmSeriesProperties::CreateArrows() {
  QWidget* p = tsArrows = NewPage("tsArrows", "&R格式");
  auto& b = binder_;
  LayRows(p, {{Labeled(p, "宽度：", b.Spin(p, "edtArrowWidth", 0, 100, 1, SERIES_FIELD(Arrow.Width))),
               Labeled(p, "高度：", b.Spin(p, "edtArrowHeight", 0, 100, 1, SERIES_FIELD(Arrow.Height)))},
              {b.Pen(p, "btnArrowPen", "&B边框", "箭头的边框", SERIES_FIELD(Arrow.Pen)),
               b.Brush(p, "btnArrowBrush", "&P填充", "箭头的填充", SERIES_FIELD(Arrow.Brush))}});
}

// Type 9 shows the points page next to this one. The height here is Gantt.Height, and the one
// there is Point.Height, so the two do not overwrite each other.
void TfrmSeriesProperties::CreateGantts() {
  QWidget* p = tsGantts = NewPage("tsGantts", "&R格式");
  auto& b = binder_;
  LayRows(p, {{Labeled(p, "高度：", b.Spin(p, "edtGanttHeight", 0, 100, 1, SERIES_FIELD(Gantt.Height))),
               b.Pen(p, "btnGanttPen", "&E连线", "甘特图的连线", SERIES_FIELD(Gantt.Pen))}});
}

// Works on a copy, so the caller's record stays as it is however the dialog ends. The copy must be
// complete, including the adjustment for type 5, before binder_.Load brings the values to the
// controls.
void TfrmSeriesProperties::LoadProperties(const TSeriesProperties& properties, int seriesType) {
  work_ = properties;
  seriesType_ = seriesType;
  std::vector<QWidget*> pages;
  // Must agree with the switch in StoreProperties: a page listed here whose record is not copied
  // there would accept edits and lose them. Type 9, for example, shows the Gantt and points pages,
  // and both records are copied back. An unknown type gets only the general and marks pages.
  switch (seriesType) {
    case 1: pages = {tsLines, tsPoints}; break;
    case 2:
    case 3: pages = {tsBars}; break;
    case 4: pages = {tsAreas, tsPoints}; break;
    case 5:
    case 11: pages = {tsPoints}; break;
    case 6: pages = {tsPies}; break;
    case 7: pages = {tsFastLines}; break;
    case 8: pages = {tsShapes}; break;
    case 9: pages = {tsGantts, tsPoints}; break;
    case 10: pages = {tsArrows}; break;
    default: break;
  }
  // Has to come before binder_.Load, or the check box would show the old value. On OK the 1 goes
  // back to the caller even if 0 came in. Type 11 shows the same page but keeps its own setting.
  if (seriesType == 5) work_.Point.Visible = 1;  // a point series shows its points
  for (int i = 0; i < pcPages->count(); ++i) {
    QWidget* page = pcPages->widget(i);
    // The eight format pages share one caption and one shortcut letter. That works because no type
    // lists more than one of them, so a new type should not combine two.
    const bool shown = page == tsGeneral || page == tsMarks || std::find(pages.begin(), pages.end(), page) != pages.end();
    pcPages->setTabVisible(i, shown);
  }
  binder_.Load();
  // Keeps the user from hiding the points of a point series. The state is set for every type, not
  // just cleared for 5, so loading another type into the same form unlocks the box again.
  ckPointVisible->setEnabled(seriesType != 5);
  binder_.Refresh();
  // The general page is visible for every type, so it can always be the one to open on.
  pcPages->setCurrentWidget(tsGeneral);
}

// Copies by group instead of assigning the whole record, so settings that had no visible page keep
// the caller's values: for type 7 only FastLine and the common settings below change. The type is
// the one remembered by LoadProperties, which must have run first.
void TfrmSeriesProperties::StoreProperties(TSeriesProperties& properties) const {
  switch (seriesType_) {
    case 1:
      properties.Line = work_.Line;
      properties.Point = work_.Point;
      break;
    case 2:
    case 3: properties.Bar = work_.Bar; break;
    case 4:
      properties.Area = work_.Area;
      properties.Point = work_.Point;
      break;
    case 5:
    case 11: properties.Point = work_.Point; break;
    case 6:
      properties.Pie = work_.Pie;
      properties.OtherSliceLabel = work_.OtherSliceLabel;
      break;
    case 7: properties.FastLine = work_.FastLine; break;
    case 8:
      properties.Shape = work_.Shape;
      properties.ShapeText = work_.ShapeText;
      break;
    case 9:
      properties.Gantt = work_.Gantt;
      properties.Point = work_.Point;
      break;
    case 10: properties.Arrow = work_.Arrow; break;
    default: break;
  }
  // Common to all types, an unknown one included, because the general and marks pages are never
  // hidden.
  properties.General = work_.General;
  properties.ValueFormat = work_.ValueFormat;
  properties.PercentFormat = work_.PercentFormat;
  properties.Marks = work_.Marks;
}

// Makes Escape and closing the window return 2, a result that EditSeriesProperties does not store.
void TfrmSeriesProperties::reject() { done(2); }

// Runs the dialog modally and returns its result. Only 1 writes to properties; after any other
// result the record is as it was passed in.
int EditSeriesProperties(TSeriesProperties& properties, int seriesType) {
  TfrmSeriesProperties form(QApplication::activeWindow());
  form.LoadProperties(properties, seriesType);
  const int result = form.exec();
  if (result == 1) form.StoreProperties(properties);
  return result;
}

#undef SERIES_FIELD
