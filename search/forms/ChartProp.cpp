/*
 * Builds the chart settings dialog page by page and carries a TChartProperties record through it.
 * LoadProperties copies the record into work_, the bindings made by the Create methods show its
 * fields and take the user's changes, and StoreProperties hands the copy back after a result of 1.
 * Axes, titles and walls each have one set of controls for several records: the field macros look
 * the record up through axis_, title_ or wall_, so the Show methods change the index and then
 * reload. The back picture stays outside the bindings, in picture_ with a flag for changes.
 */
#include "search/forms/ChartProp.h"

#include "foundation/MsgDlg.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/ChoosePicture.h"
#include "search/forms/SeriesProp.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

using platform::FormText;
using platform::Gbk;

// A field of the working copy, and of its shown axis, title and wall.
#define CHART_FIELD(member) [this]() -> auto& { return work_.member; }
// The lambda reads axis_ when it is called, not when the control is bound. That is what lets one
// set of controls serve every axis: after axis_ goes from 0 to 2, the same binding refers to
// work_.Axes[2].
#define AXIS_FIELD(member) [this]() -> auto& { return work_.Axes[size_t(axis_)].member; }
#define TITLE_FIELD(member) [this]() -> auto& { return work_.Titles[size_t(title_)].member; }
#define WALL_FIELD(member) [this]() -> auto& { return work_.Walls[size_t(wall_)].member; }

// Builds the controls without showing any settings; the bindings first load in LoadProperties, so
// that has to run before the dialog is shown. The tabs stand in the order of the Create calls.
TfrmCharProperties::TfrmCharProperties(QWidget* owner) : QDialog(owner) {
  setObjectName("frmCharProperties");
  setWindowTitle(FormText("设置统计图属性参数"));
  pcPages = Named(new QTabWidget(this), "pcPages");
  CreateGeneral();
  CreateAxes();
  CreateTitles();
  CreateLegend();
  CreatePanel();
  CreateWalls();
  CreateView3D();

  // Comes after the Create calls, because it lays out the finished pages and gives the form its
  // script, skin and scaled limits.
  const TSettingsButtons buttons = FinishSettingsDialog(this, pcPages, THelpTopic::ChartPicture);
  btnOKay = buttons.OKay;
  btnCancel = buttons.Cancel;
  btnHelp = buttons.Help;
  btnSave = buttons.Save;
}

// Serves the outer tabs of pcPages and the inner ones of pcAxis alike. The page is added at the
// end, so the order of calls is the order of tabs.
QWidget* TfrmCharProperties::NewPage(QTabWidget* pages, const char* name, const char* caption) {
  auto* page = Named(new QWidget(pages), name);
  pages->addTab(page, FormText(caption));
  return page;
}

void TfrmCharProperties::CreateGeneral() {
  QWidget* p = NewPage(pcPages, "tsGeneral", "&G一般参数");
  auto& b = binder_;
  QCheckBox* zoom = b.Check(p, "ckAllowZoom", "&Z允许图片放大", CHART_FIELD(Zoom.AllowZoom));
  QCheckBox* animated = b.Check(p, "ckAnimatedZoom", "&U允许图片自动放大", CHART_FIELD(Zoom.AnimatedZoom));
  QWidget* steps = Labeled(p, "放大的步数：", b.Spin(p, "edtZoomSteps", 1, 100, 1, CHART_FIELD(Zoom.AnimatedZoomSteps)));
  // The order matters: the second line asks whether animated is enabled, which the first has just
  // decided. With zoom unchecked and animated still checked, the steps are therefore disabled too.
  b.Rule([zoom, animated, steps] {
    animated->setEnabled(zoom->isChecked());
    steps->setEnabled(animated->isChecked() && animated->isEnabled());
  });
  // The four margins share one range, 0 to 95 in steps of 5. A stored margin outside it shows
  // clamped but keeps its value in work_ until the user changes the spin.
  const auto margin = [&](const char* name, const char* caption, auto field) {
    return Labeled(p, caption, b.Spin(p, name, 0, 95, 5, field));
  };
  // Made without the binder, since its choice also steers btnSeriesParams. Loading the binder
  // therefore does not set it: LoadProperties checks the button whose id equals SeriesType.
  QGroupBox* types = OptionGroup(p, "rgSeriesType", "图形类别",
                                 {"&1数值表格", "&2带数值点的连线", "&3纵向的柱状图", "&4横向的柱状图", "&5用颜色区分的区域",
                                  "&6离散分布的数值点", "&7饼状图", "&8简单的数值连线"},
                                 2, SeriesTypes);
  btnSeriesParams = DialogButton(p, "btnSeriesParams", "&P参数");
  btnSeriesParams->setToolTip(FormText("设置图形序列参数"));
  // idClicked comes from the user's clicks and not from setChecked, so loading does not run this.
  // Refresh is needed because the binder does not see this change and the rule for btnSeriesParams
  // depends on it.
  connect(SeriesTypes, &QButtonGroup::idClicked, this, [this](int type) {
    work_.SeriesType = static_cast<uint8_t>(type);
    binder_.Refresh();
  });
  // Takes the type from the working copy, so the series dialog matches the option just chosen. It
  // edits SeriesProperties itself, not work_, so cancelling the chart dialog afterwards does not
  // take those changes back.
  connect(btnSeriesParams, &QPushButton::clicked, this,
          [this] { EditSeriesProperties(SeriesProperties, work_.SeriesType); });
  // Type 0 is the first option, the table of values, for which the series parameters cannot be
  // opened.
  b.Rule([this] { btnSeriesParams->setEnabled(work_.SeriesType != 0); });
  auto* clip = Named(new QCheckBox(FormText("&C裁剪点以防止重叠"), p), "ckClipPoints");
  LayRows(p, {{zoom, animated, steps},
              {b.Options(p, "rgAllowPanning", "图片滚动", {"&N不允许滚动", "&R只允许横向滚动", "&V只允许纵向滚动", "&F允许纵横双向滚动"},
                         2, CHART_FIELD(Zoom.AllowPanning))},
              {Group(p, "gbMargins", "图形边距",
                     {{margin("edtMarginLeft", "左：", CHART_FIELD(Zoom.MarginLeft)),
                       margin("edtMarginRight", "右：", CHART_FIELD(Zoom.MarginRight)),
                       margin("edtMarginTop", "上：", CHART_FIELD(Zoom.MarginTop)),
                       margin("edtMarginBottom", "下：", CHART_FIELD(Zoom.MarginBottom))}})},
              {Labeled(p, "&I每个数值点所占用的最小宽度", b.Spin(p, "edtMinPointWidth", 1, 100, 1, CHART_FIELD(Zoom.MinPointWidth)))},
              {types, btnSeriesParams},
              {clip}});
}

// Two visibility flags work together here: ckAxisVisible is one setting in Zoom for all axes,
// while ckShowAxis belongs to the axis chosen in rgAxis. The controls in pcAxis all edit that
// chosen axis.
void TfrmCharProperties::CreateAxes() {
  QWidget* p = NewPage(pcPages, "tsAxes", "&A坐标参数");
  auto& b = binder_;
  ckAxisVisible = b.Check(p, "ckAxisVisible", "&V显示坐标", CHART_FIELD(Zoom.AxisVisible));
  QGroupBox* chooser = OptionGroup(p, "rgAxis", "坐标位置", {"&1左侧坐标", "&2顶部坐标", "&3右侧坐标", "&4底部坐标", "&5深度坐标"},
                                   5, AxisChoice);
  connect(AxisChoice, &QButtonGroup::idClicked, this, [this](int index) { ShowAxis(index); });
  ckShowAxis = b.Check(p, "ckShowAxis", "&Y显示选定坐标", AXIS_FIELD(Visible));
  pcAxis = Named(new QTabWidget(p), "pcAxis");

  QWidget* scale = NewPage(pcAxis, "tsScale", "&E刻度");
  QCheckBox* automatic = b.Check(scale, "ckAutomatic", "&C自动调整最大和最小值", AXIS_FIELD(Automatic));
  QCheckBox* autoMax = b.Check(scale, "ckAutoMaximum", "&F自动调整最大值", AXIS_FIELD(AutomaticMaximum));
  QCheckBox* autoMin = b.Check(scale, "ckAutoMinimum", "&J自动调整最小值", AXIS_FIELD(AutomaticMinimum));
  edtMaximum = b.Real(scale, "edtMaximum", AXIS_FIELD(Maximum));
  edtMinimum = b.Real(scale, "edtMinimum", AXIS_FIELD(Minimum));
  QWidget* maximum = Labeled(scale, "最大值：", edtMaximum);
  QWidget* minimum = Labeled(scale, "最小值：", edtMinimum);
  QGroupBox* maxGroup = Group(scale, "gbMaximum", "最大值", {{autoMax}, {maximum}});
  QGroupBox* minGroup = Group(scale, "gbMinimum", "最小值", {{autoMin}, {minimum}});
  // The automatic box turns off both groups, and each group's own box turns off just its edit. Qt
  // keeps a child's own state under a disabled parent, so unchecking automatic brings back each
  // edit as its own box demands.
  b.Rule([automatic, maxGroup, minGroup, autoMax, autoMin, maximum, minimum] {
    maxGroup->setEnabled(!automatic->isChecked());
    minGroup->setEnabled(!automatic->isChecked());
    maximum->setEnabled(!autoMax->isChecked());
    minimum->setEnabled(!autoMin->isChecked());
  });
  // The filter sees focus enter and leave these two edits; eventFilter uses that to remember the
  // old value and to check the range.
  for (QLineEdit* edit : {edtMaximum, edtMinimum}) edit->installEventFilter(this);
  LayRows(scale, {{automatic},
                  {maxGroup, minGroup},
                  {b.Check(scale, "ckLogarithmic", "&R将坐标刻度显示为对数形式", AXIS_FIELD(Logarithmic)),
                   b.Check(scale, "ckAxisInverted", "&U倒置坐标的刻度", AXIS_FIELD(Inverted))},
                  {Labeled(scale, "&K两个坐标标签之间的最小距离：", b.Real(scale, "edtIncrement", AXIS_FIELD(Increment)))}});

  QWidget* title = NewPage(pcAxis, "tsAxisTitle", "&I标题");
  LayRows(title, {{Labeled(title, "标题：", b.Text(title, "edtAxisTitle", AXIS_FIELD(Texts.Caption))),
                   b.Font(title, "btnAxisTitleFont", "&F字体", "坐标标题的字体", AXIS_FIELD(TitleFont))},
                  {Labeled(title, "角度：", b.Angle(title, "cbTitleAngle", AXIS_FIELD(TitleAngle))),
                   Labeled(title, "大小：", b.Spin(title, "edtTitleSize", 0, 1000, 1, AXIS_FIELD(TitleSize)))}});

  QWidget* labels = NewPage(pcAxis, "tsLabels", "&Q标签");
  QCheckBox* shown = b.Check(labels, "ckLabels", "&C显示坐标标签", AXIS_FIELD(Labels));
  QCheckBox* onAxis = b.Check(labels, "ckLabelsOnAxis", "&J显示最大最小值标签", AXIS_FIELD(LabelsOnAxis));
  // A click on the labels box carries its new state over to onAxis. setChecked does not emit
  // clicked, so loading an axis where the two boxes differ leaves them different.
  connect(shown, &QCheckBox::clicked, onAxis, [onAxis](bool on) { onAxis->setChecked(on); });
  QCheckBox* multiLine = b.Check(labels, "ckLabelsMultiLine", "&K允许多行显示标签", AXIS_FIELD(LabelsMultiLine));
  QCheckBox* round = b.Check(labels, "ckRoundFirstLabel", "&U将坐标起始值调整为大整数值", AXIS_FIELD(RoundFirstLabel));
  QWidget* separation = Labeled(labels, "标签间距：", b.Spin(labels, "edtSeparation", 0, 100, 10, AXIS_FIELD(LabelsSeparation)));
  QWidget* format = Labeled(labels, "数值格式：", b.Text(labels, "edtValuesFormat", AXIS_FIELD(Texts.ValuesFormat)));
  QGroupBox* style = b.Options(labels, "rgLabelStyle", "标签内容",
                               {"&6由系统自动给出", "&7不包含任何字符", "&8纵坐标的值", "&9坐标标记的内容", "&0横坐标的值"}, 3,
                               AXIS_FIELD(LabelStyle));
  QPushButton* font = b.Font(labels, "btnLabelsFont", "&F字体", "坐标标签的字体", AXIS_FIELD(LabelsFont));
  QWidget* angle = Labeled(labels, "角度：", b.Angle(labels, "cbLabelsAngle", AXIS_FIELD(LabelsAngle)));
  QWidget* size = Labeled(labels, "大小：", b.Spin(labels, "edtLabelsSize", 0, 1000, 1, AXIS_FIELD(LabelsSize)));
  // onAxis is in this list as well, so unchecking the labels both clears and disables it.
  b.Enables(shown, {onAxis, multiLine, round, separation, format, style, font, angle, size});
  LayRows(labels, {{shown, onAxis}, {multiLine, round}, {separation, format}, {style}, {font, angle, size}});

  QWidget* lines = NewPage(pcAxis, "tsAxisLines", "&N线型");
  LayRows(lines, {{b.Pen(lines, "btnAxisPen", "&C坐标轴", "坐标轴", AXIS_FIELD(AxisPen))},
                  {b.Pen(lines, "btnGridPen", "&F网格线", "网格线", AXIS_FIELD(GridPen)),
                   b.Check(lines, "ckGridCentered", "&R绘制于标签的中间位置", AXIS_FIELD(GridCentered))},
                  {b.Pen(lines, "btnTicksPen", "&J标尺线", "标尺线", AXIS_FIELD(TicksPen)),
                   Labeled(lines, "长度：", b.Spin(lines, "edtTickLength", 0, 1000, 1, AXIS_FIELD(TickLength))),
                   b.Check(lines, "ckTickOnLabelsOnly", "&/只在标签处绘制", AXIS_FIELD(TickOnLabelsOnly))},
                  {b.Pen(lines, "btnTicksInnerPen", "&K内标尺", "内标尺", AXIS_FIELD(TicksInnerPen)),
                   Labeled(lines, "长度：", b.Spin(lines, "edtTickInnerLength", 0, 1000, 1, AXIS_FIELD(TickInnerLength)))}});

  QWidget* minor = NewPage(pcAxis, "tsMinor", "&M辅线");
  LayRows(minor, {{b.Pen(minor, "btnMinorTicksPen", "&K辅标尺", "辅标尺", AXIS_FIELD(MinorTicksPen)),
                   b.Pen(minor, "btnMinorGridPen", "&R辅网格", "辅网格", AXIS_FIELD(MinorGridPen))},
                  {Labeled(minor, "长度：", b.Spin(minor, "edtMinorTickLength", 0, 1000, 1, AXIS_FIELD(MinorTickLength))),
                   Labeled(minor, "数量：", b.Spin(minor, "edtMinorTickCount", 0, 1000, 1, AXIS_FIELD(MinorTickCount)))}});

  // The position may be negative, down to -100. The other two ranges keep the start from reaching
  // 100 and the end from reaching 0.
  QWidget* position = NewPage(pcAxis, "tsPosition", "&P位置");
  LayRows(position, {{Labeled(position, "位置：", b.Spin(position, "edtPosition", -100, 100, 1, AXIS_FIELD(PositionPercent))),
                      Labeled(position, "起点：", b.Spin(position, "edtStart", 0, 99, 1, AXIS_FIELD(StartPosition))),
                      Labeled(position, "终点：", b.Spin(position, "edtEnd", 1, 100, 1, AXIS_FIELD(EndPosition)))}});

  // The chooser and ckShowAxis depend on the common flag alone. If they also followed ckShowAxis,
  // choosing a hidden axis would lock the user there, with no way to show it or move on; only the
  // detail pages are closed for a hidden axis.
  b.Rule([this, chooser] {
    ckShowAxis->setEnabled(ckAxisVisible->isChecked());
    chooser->setEnabled(ckAxisVisible->isChecked());
    pcAxis->setEnabled(ckAxisVisible->isChecked() && ckShowAxis->isChecked());
  });
  LayRows(p, {{ckAxisVisible}, {chooser}, {ckShowAxis}, {pcAxis}});
}

// The title and the footnote share these controls. Option ids 0 and 1 are the indexes into
// work_.Titles that ShowTitle puts into title_.
void TfrmCharProperties::CreateTitles() {
  QWidget* p = NewPage(pcPages, "tsTitles", "&T标题注脚");
  auto& b = binder_;
  QGroupBox* chooser = OptionGroup(p, "rgTitle", "标题或注脚", {"&1标题", "&2注脚"}, 2, TitleChoice);
  connect(TitleChoice, &QButtonGroup::idClicked, this, [this](int index) { ShowTitle(index); });
  QCheckBox* visible = b.Check(p, "ckTitleVisible", "&V显示该标题", TITLE_FIELD(Visible));
  mmTitle = b.Memo(p, "mmTitle", TITLE_FIELD(Text));
  QCheckBox* adjust = b.Check(p, "ckAdjustFrame", "&J将框架调整为文本所需大小", TITLE_FIELD(AdjustFrame));
  // The memo takes over the name of the chosen font, not its size or colour. LoadProperties and
  // ShowTitle do the same when another record comes into view.
  QPushButton* font = b.Font(p, "btnTitleFont", "&F字体", "标题的字体", TITLE_FIELD(Font), [this] {
    mmTitle->setFont(QFont(platform::ToQString(work_.Titles[size_t(title_)].Font.Name)));
  });
  QWidget* colour = b.Colour(p, "btnTitleColor", "&U背景", "标题的背景颜色", TITLE_FIELD(Color));
  QWidget* brush = b.Brush(p, "btnTitleBrush", "&P图案", "标题的图案", TITLE_FIELD(Brush));
  QWidget* frame = b.Pen(p, "btnTitleFrame", "&R边框", "标题的边框", TITLE_FIELD(Frame));
  // The record holds the option's index, so the order of the captions is part of its format: left
  // is 0, right 1 and centred 2.
  QGroupBox* align = b.Options(p, "rgTitleAlign", "文本对齐", {"&Y左对齐", "&K右对齐", "&M居中"}, 3, TITLE_FIELD(Alignment));
  QGroupBox* content = Group(p, "gbTitleText", "&C标题内容", {{mmTitle}});
  b.Enables(visible, {adjust, font, colour, brush, frame, align, content});
  LayRows(p, {{chooser}, {visible, adjust}, {font, colour, brush, frame}, {align}, {content}});
}

// There is a single legend, so its fields are bound without an index and need no reload while the
// dialog is open.
void TfrmCharProperties::CreateLegend() {
  QWidget* p = NewPage(pcPages, "tsLegend", "&L图例参数");
  auto& b = binder_;
  QCheckBox* visible = b.Check(p, "ckLegendVisible", "&V显示图例", CHART_FIELD(Legend.Visible));
  QWidget* look = Group(p, "gbLegendLook", "外观",
                        {{b.Colour(p, "btnLegendColor", "&U背景", "图例的背景颜色", CHART_FIELD(Legend.Color)),
                          b.Font(p, "btnLegendFont", "&F字体", "图例的字体", CHART_FIELD(Legend.Font)),
                          b.Pen(p, "btnLegendFrame", "&R边框", "图例的边框", CHART_FIELD(Legend.Frame)),
                          b.Pen(p, "btnLegendLines", "&I分隔", "图例的分隔线", CHART_FIELD(Legend.DividingLines))}});
  // As with the other option groups, a new caption belongs at the end. One put in between would
  // shift the indexes, and settings already stored would show a different choice.
  QWidget* style = b.Options(p, "rgLegendStyle", "图例类型", {"自动", "序列名称", "第一序列的数值", "最后的数值"}, 2,
                             CHART_FIELD(Legend.LegendStyle));
  QWidget* align = b.Options(p, "rgLegendAlign", "显示位置", {"&Y左侧", "&K右侧", "&M顶部", "&Q底部"}, 2,
                             CHART_FIELD(Legend.Alignment));
  QWidget* text = b.Options(p, "rgLegendText", "文本属性", {"普通文本", "左侧数值", "右侧数值", "左侧百分比", "右侧百分比", "横坐标的值"},
                            3, CHART_FIELD(Legend.TextStyle));
  QWidget* sizes = Group(
      p, "gbLegendSizes", "尺寸",
      {{Labeled(p, "间距：", b.Spin(p, "edtLegendMargin", 0, 100, 1, CHART_FIELD(Legend.HorizMargin))),
        Labeled(p, "&J高度相距比例", b.Spin(p, "edtLegendTop", 0, 100, 1, CHART_FIELD(Legend.TopPos))),
        Labeled(p, "&N颜色宽度比例", b.Spin(p, "edtColorWidth", 0, 100, 1, CHART_FIELD(Legend.ColorWidth)))},
       {b.Check(p, "ckResizeChart", "&P重新调整图形的大小", CHART_FIELD(Legend.ResizeChart)),
        b.Check(p, "ckLegendInverted", "&/倒序排列图例", CHART_FIELD(Legend.Inverted))},
       {Labeled(p, "阴影宽度：", b.Spin(p, "edtShadowSize", 0, 100, 1, CHART_FIELD(Legend.ShadowSize))),
        b.Colour(p, "btnShadowColor", "&C颜色", "阴影的颜色", CHART_FIELD(Legend.ShadowColor))}});
  b.Enables(visible, {look, style, align, text, sizes});
  LayRows(p, {{visible}, {look}, {style, align}, {text}, {sizes}});
}

// All controls here edit the working copy through bindings except btnPicture, which works on
// picture_.
void TfrmCharProperties::CreatePanel() {
  QWidget* p = NewPage(pcPages, "tsPanel", "&B背景面板");
  auto& b = binder_;
  // Both bevel groups read this list while they are being built. Its array lives no longer than
  // this variable, so nothing may hold on to the list after the function returns.
  const std::initializer_list<const char*> bevels = {"没有倾斜", "凹进倾斜", "凸出倾斜"};
  QCheckBox* gradient = b.Check(p, "ckGradient", "&V使用渐变颜色", CHART_FIELD(Panel.GradientVisible));
  QWidget* start = b.Colour(p, "btnGradientStart", "&F起始", "渐变的起始颜色", CHART_FIELD(Panel.GradientStartColor));
  QWidget* end = b.Colour(p, "btnGradientEnd", "&E终止", "渐变的终止颜色", CHART_FIELD(Panel.GradientEndColor));
  QWidget* direction = b.Options(p, "rgGradientDirection", "渐变方向",
                                 {"从上到下", "从下到上", "从左到右", "从右到左", "从中心向外", "从左上角", "从左下角"}, 4,
                                 CHART_FIELD(Panel.GradientDirection));
  b.Enables(gradient, {start, end, direction});
  btnPicture = DialogButton(p, "btnPicture", "&I图案");
  // The flag is set on a result of 1 and not cleared on any other, so cancelling a second choice
  // keeps the first one. StoreProperties leaves the record's picture alone while the flag is
  // false.
  connect(btnPicture, &QPushButton::clicked, this, [this] {
    if (SelectPicture(picture_) == 1) pictureChanged_ = true;
  });
  LayRows(p, {{Group(p, "gbBevelInner", "内侧",
                     {{b.Options(p, "rgBevelInner", "内侧倾斜", bevels, 3, CHART_FIELD(Panel.BevelInner))},
                      {Labeled(p, "宽度：", b.Spin(p, "edtInnerWidth", 0, 100, 1, CHART_FIELD(Panel.InnerWidth)))}}),
               Group(p, "gbBevelOuter", "外侧",
                     {{b.Options(p, "rgBevelOuter", "外侧倾斜", bevels, 3, CHART_FIELD(Panel.BevelOuter))},
                      {Labeled(p, "宽度：", b.Spin(p, "edtOuterWidth", 0, 100, 1, CHART_FIELD(Panel.OuterWidth)))}})},
              {b.Colour(p, "btnPanelColor", "&C颜色", "面板的颜色", CHART_FIELD(Panel.Color)),
               b.Pen(p, "btnPanelFrame", "&R边框", "面板的边框", CHART_FIELD(Panel.Frame))},
              {gradient, start, end},
              {direction},
              {btnPicture, b.Check(p, "ckBackImageInside", "&N只在图形内部", CHART_FIELD(Panel.BackImageInside))},
              {b.Options(p, "rgBackImageMode", "图案分布", {"&8拉伸", "&9平铺", "&0居中"}, 3, CHART_FIELD(Panel.BackImageMode))}});
}

// Showing the walls is one setting in Zoom for all three, while the group below edits the wall
// chosen by index: 0 left, 1 bottom, 2 back.
void TfrmCharProperties::CreateWalls() {
  QWidget* p = NewPage(pcPages, "tsWalls", "&W坐标轴墙");
  auto& b = binder_;
  QCheckBox* visible = b.Check(p, "ckWallsVisible", "&V显示坐标轴墙", CHART_FIELD(Zoom.WallsVisible));
  QGroupBox* chooser = OptionGroup(p, "rgWall", "坐标轴墙", {"&Y左侧墙", "&Q底部墙", "&K背景墙"}, 3, WallChoice);
  connect(WallChoice, &QButtonGroup::idClicked, this, [this](int index) { ShowWall(index); });
  QWidget* wall = Group(p, "gbWall", "参数",
                        {{b.Colour(p, "btnWallColor", "&C颜色", "坐标轴墙的颜色", WALL_FIELD(Color)),
                          b.Pen(p, "btnWallPen", "&R边框", "坐标轴墙的边框", WALL_FIELD(Pen)),
                          b.Brush(p, "btnWallBrush", "&P图案", "坐标轴墙的图案", WALL_FIELD(Brush))},
                         {b.Check(p, "ckWallTransparent", "&E透明显示", WALL_FIELD(Transparent)),
                          b.Check(p, "ckWallDark3D", "&F三维阴影", WALL_FIELD(Dark3D)),
                          Labeled(p, "宽度：", b.Spin(p, "edtWallSize", 0, 100, 1, WALL_FIELD(Size)))}});
  // The chooser is disabled along with the parameters, since the flag hides the walls together and
  // there is no separate one for each.
  b.Enables(visible, {chooser, wall});
  LayRows(p, {{visible}, {chooser}, {wall}});
}

void TfrmCharProperties::CreateView3D() {
  QWidget* p = NewPage(pcPages, "tsView3D", "&D三维效果");
  auto& b = binder_;
  QCheckBox* use = b.Check(p, "ckView3D", "&V使用三维效果", CHART_FIELD(View3D.View3D));
  // Rotation and elevation run from 270 to 360 here. A stored 45 would show as 270, yet work_
  // keeps 45 until the user changes that spin, so opening the dialog and confirming it does not
  // alter the view.
  QWidget* settings = Group(
      p, "gbView3D", "三维参数",
      {{Labeled(p, "宽度：", b.Spin(p, "edt3DPercent", 0, 100, 1, CHART_FIELD(View3D.Chart3DPercent))),
        b.Check(p, "ckOrthogonal", "&R允许三维仰视和旋转", CHART_FIELD(View3D.Orthogonal)),
        b.Check(p, "ckZoomText", "&M文本缩放", CHART_FIELD(View3D.ZoomText))},
       {Labeled(p, "缩放：", b.Spin(p, "edt3DZoom", 1, 500, 1, CHART_FIELD(View3D.Zoom))),
        Labeled(p, "旋转：", b.Spin(p, "edtRotation", 270, 360, 1, CHART_FIELD(View3D.Rotation))),
        Labeled(p, "仰角：", b.Spin(p, "edtElevation", 270, 360, 1, CHART_FIELD(View3D.Elevation)))},
       {Labeled(p, "横向偏移：", b.Spin(p, "edtHorizOffset", -1500, 1500, 1, CHART_FIELD(View3D.HorizOffset))),
        Labeled(p, "纵向偏移：", b.Spin(p, "edtVertOffset", -1500, 1500, 1, CHART_FIELD(View3D.VertOffset))),
        Labeled(p, "透视：", b.Spin(p, "edtPerspective", 0, 100, 1, CHART_FIELD(View3D.Perspective)))}});
  b.Enables(use, {settings});
  LayRows(p, {{use}, {settings}});
}

// Starts from a clean state: the first axis, title and wall, and no picture change. The indexes
// are set by hand because setChecked does not emit idClicked, so the Show methods do not run and
// one Load at the end is enough.
void TfrmCharProperties::LoadProperties(const TChartProperties& properties) {
  work_ = properties;
  CopyGraphic(properties.BackPicture, picture_);
  pictureChanged_ = false;
  axis_ = title_ = wall_ = 0;
  for (QButtonGroup* group : {AxisChoice, TitleChoice, WallChoice}) group->button(0)->setChecked(true);
  // A SeriesType without an option has no button, and button() then gives null. Nothing is checked
  // in that case and work_ keeps the value until the user picks a type.
  if (QAbstractButton* type = SeriesTypes->button(work_.SeriesType)) type->setChecked(true);
  // Has to follow the copy and the reset indexes, because the bindings read both. It also runs the
  // enabling rules, among them the one that reads SeriesType.
  binder_.Load();
  mmTitle->setFont(QFont(platform::ToQString(work_.Titles[0].Font.Name)));
}

// The assignment replaces the whole record, picture reference included. The target's own reference
// is therefore saved before it and put back after it, and an untouched picture stays the one the
// record had.
void TfrmCharProperties::StoreProperties(TChartProperties& properties) const {
  const TGraphicRef picture = properties.BackPicture;
  properties = work_;
  properties.BackPicture = picture;
  // A new picture also decides PictureTransparent: 1 if it has an alpha channel, 0 if it has none
  // or the picture was removed. Without a change the flag stays as it was loaded.
  if (pictureChanged_) {
    CopyGraphic(picture_, properties.BackPicture);
    properties.Zoom.PictureTransparent = picture_ && picture_->hasAlphaChannel() ? 1 : 0;
  }
}

// Nothing needs storing before the switch, since the user's changes are already in work_. The
// index has to change before Load, which would otherwise show the old axis again.
void TfrmCharProperties::ShowAxis(int index) {
  if (index == axis_) return;
  axis_ = index;
  binder_.Load();
}

// Load fills the memo's text, but its font follows the title's font record and is set here
// separately.
void TfrmCharProperties::ShowTitle(int index) {
  if (index == title_) return;
  title_ = index;
  binder_.Load();
  mmTitle->setFont(QFont(platform::ToQString(work_.Titles[size_t(title_)].Font.Name)));
}

// Follows the same order as ShowAxis; a click on the wall already shown does nothing.
void TfrmCharProperties::ShowWall(int index) {
  if (index == wall_) return;
  wall_ = index;
  binder_.Load();
}

// Remembers the value on entering the maximum or minimum and checks the pair on leaving. The event
// still goes on to the base class, so the edit handles its focus as usual.
bool TfrmCharProperties::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit && event->type() == QEvent::FocusIn) {
    // Text and number are both kept, because the text has three decimals: 0.12345 shows as 0.123,
    // and reading that back would change the record.
    rangeText_ = edit->text();
    const TAxisProperties& axis = work_.Axes[size_t(axis_)];
    rangeValue_ = edit == edtMaximum ? axis.Maximum : axis.Minimum;
  }
  if (edit && event->type() == QEvent::FocusOut) CheckRange(edit);
  return QDialog::eventFilter(watched, event);
}

void TfrmCharProperties::CheckRange(QLineEdit* edit) {
  // Equal values pass. Empty or unreadable text counts as 0, so a maximum of -3 with an empty
  // minimum is refused.
  if (edtMaximum->text().trimmed().toDouble() >= edtMinimum->text().trimmed().toDouble()) return;
  const int answer = ShowMessageBox(Gbk("最大值不能小于最小值。"), mtError, mbRetry | mbCancel);
  // Either answer restores the value from before the edit was entered. The field is assigned after
  // the text, so the record ends with the exact number, whatever the change of text may have
  // written.
  edit->setText(rangeText_);
  TAxisProperties& axis = work_.Axes[size_t(axis_)];
  (edit == edtMaximum ? axis.Maximum : axis.Minimum) = rangeValue_;
  // Retry returns to the edit, and the new FocusIn remembers the restored value again. Cancel
  // leaves the focus where the user moved it.
  if (answer == mrRetry) edit->setFocus();
}

// QDialog would end with 0 here. With 2, Escape and closing the window give callers the same
// result as the cancel button.
void TfrmCharProperties::reject() { done(2); }

// Runs the dialog modally over the active window. With any result but 1 the record is not touched;
// the result is passed on, so the caller can tell whether to use it.
int EditChartProperties(TChartProperties& properties) {
  TfrmCharProperties form(QApplication::activeWindow());
  form.LoadProperties(properties);
  const int result = form.exec();
  if (result == 1) form.StoreProperties(properties);
  return result;
}

#undef CHART_FIELD
#undef AXIS_FIELD
#undef TITLE_FIELD
#undef WALL_FIELD
