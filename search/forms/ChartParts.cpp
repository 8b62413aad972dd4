/*
 * Supplies the working parts of chart settings dialogs: buttons whose icon shows a colour, pen or
 * brush, two modal editors for pens and brushes, layout helpers, and a binder tying controls to
 * fields. A glyph button keeps its value in dynamic properties, and the getters read those back,
 * so a setter has to run first. The binder gathers load actions and rules as controls are created;
 * Load fills the controls from the fields and then runs the rules, while a user's edit writes its
 * field at once and runs the rules again. Both editors end with 1 for OK and 2 for cancel, and
 * copy the value back only on 1.
 */
#include "search/forms/ChartParts.h"

#include "dataaccess/forms/FormSkin.h"
#include "foundation/Chinese.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/ChooseColor.h"
#include "render/forms/ChooseFont.h"
#include "render/forms/PrintHelp.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

using platform::FormText;
using platform::FromQString;
using platform::Gbk;
using platform::ToQString;

namespace {

constexpr int kGlyphSize = 16;
const QColor kButtonFace(0xF0, 0xF0, 0xF0);

// The value a button's glyph holds, kept beside the glyph.
constexpr const char* kColourValue = "glyphColour";
// Pens and brushes store their colour under kColourValue as well, so one button can hold only one
// kind of value at a time.
constexpr const char* kPenVisible = "Tag";
constexpr const char* kPenStyle = "glyphPenStyle";
constexpr const char* kPenWidth = "glyphPenWidth";
constexpr const char* kBrushStyle = "glyphBrushStyle";

// The style number is the index here and also the option id in the pen dialog, so both lists must
// keep the same order. Numbers above 4 are drawn as the last style: 9 becomes index 4, which keeps
// the read inside the array.
Qt::PenStyle GlyphPenStyle(uint8_t style) {
  static const Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
  return kStyles[std::min<int>(style, 4)];
}

// Same order as the pattern options of the brush dialog; 0 is solid and 1 is hollow. Anything
// above 7 is drawn as the diagonal cross.
Qt::BrushStyle GlyphBrushStyle(uint8_t style) {
  static const Qt::BrushStyle kStyles[] = {Qt::SolidPattern, Qt::NoBrush,      Qt::HorPattern,   Qt::VerPattern,
                                           Qt::BDiagPattern, Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  return kStyles[std::min<int>(style, 7)];
}

QPixmap NewGlyph() {
  QPixmap glyph(kGlyphSize, kGlyphSize);
  // A new pixmap has undefined contents, so it is cleared before anything is painted on it.
  glyph.fill(Qt::transparent);
  return glyph;
}

// The stretches at both ends keep the buttons centred. The layout has no parent yet; the caller
// has to add it to another layout, which then owns it.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QPushButton* button : buttons) row->addWidget(button);
  row->addStretch();
  return row;
}

// Call this last in a constructor: it needs the form's layout to exist, and it converts the texts
// of the controls made so far. The size constraint ties the dialog to its layout's size hint, so
// the user can't resize it.
void FinishDialog(QDialog* form, QPushButton* help, THelpTopic topic) {
  ConnectHelp(form, help, topic);
  ConvertComponentTexts(form, csSimplified);
  ApplySkin(form);
  form->layout()->setSizeConstraint(QLayout::SetFixedSize);
  ScaleConstraints(form);
}

void TitleByPart(QDialog* form, const std::string& partName) {
  // Without a part name the title set by the constructor stays.
  if (partName.empty()) return;
  const QString title = ToQString(ConvertText(Gbk("设置") + partName, csSimplified));
  form->setWindowTitle(title);
  form->setToolTip(title);
}

}  // namespace

// ---- Value buttons ------------------------------------------------------------------------------

void SetColorGlyph(QAbstractButton* button, int32_t colour) {
  QPixmap glyph = NewGlyph();
  {
    // The inner block destroys the painter before the pixmap goes to setIcon; a pixmap must not be
    // copied while it is still being painted on.
    QPainter painter(&glyph);
    painter.setPen(ColorFromBGR(colour));
    painter.setBrush(ColorFromBGR(colour));
    // With a one pixel pen drawRect covers one pixel more than the given size, so 15 fills all 16
    // pixels.
    painter.drawRect(0, 0, kGlyphSize - 1, kGlyphSize - 1);
  }
  button->setIcon(glyph);
  button->setProperty(kColourValue, colour);
}

// Gives 0 when no setter has run on the button, since a missing property converts to 0.
int32_t GetGlyphColor(const QAbstractButton* button) { return button->property(kColourValue).toInt(); }

void SetPenGlyph(QAbstractButton* button, const TPenParams& pen) {
  QPixmap glyph = NewGlyph();
  {
    QPainter painter(&glyph);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(kButtonFace);
    painter.drawRect(0, 0, kGlyphSize - 1, kGlyphSize - 1);
    QPen line(ColorFromBGR(pen.Color));
    // A hidden line is pictured as dotted whatever its style; the true style is still stored below
    // and comes back from GetPenFromGlyph.
    line.setStyle(pen.Visible ? GlyphPenStyle(pen.Style) : Qt::DotLine);
    // Only the picture is limited: a width of 10 is drawn as 4 but stored as 10. A thicker line
    // would fill the small icon.
    line.setWidth(std::clamp(pen.Width, 1, 4));
    painter.setPen(line);
    painter.drawRect(1, 1, kGlyphSize - 3, kGlyphSize - 3);
  }
  button->setIcon(glyph);
  button->setProperty(kPenVisible, pen.Visible);
  button->setProperty(kPenStyle, pen.Style);
  button->setProperty(kColourValue, pen.Color);
  button->setProperty(kPenWidth, pen.Width);
}

// Rebuilds the pen from the four properties rather than the icon, so the drawing limits above
// don't affect it. Properties that were never set read as 0, which gives an invisible pen of width
// 0.
TPenParams GetPenFromGlyph(const QAbstractButton* button) {
  TPenParams pen;
  pen.Visible = static_cast<uint8_t>(button->property(kPenVisible).toUInt());
  pen.Style = static_cast<uint8_t>(button->property(kPenStyle).toUInt());
  pen.Color = button->property(kColourValue).toInt();
  pen.Width = button->property(kPenWidth).toInt();
  return pen;
}

void SetBrushGlyph(QAbstractButton* button, const TBrushParams& brush) {
  QPixmap glyph = NewGlyph();
  {
    QPainter painter(&glyph);
    // The face colour goes down first because hollow and hatched brushes leave pixels unpainted,
    // which would otherwise stay transparent.
    painter.setPen(kButtonFace);
    painter.setBrush(kButtonFace);
    painter.drawRect(0, 0, kGlyphSize - 1, kGlyphSize - 1);
    painter.setPen(Qt::black);
    painter.setBrush(QBrush(ColorFromBGR(brush.Color), GlyphBrushStyle(brush.Style)));
    painter.drawRect(0, 0, kGlyphSize - 1, kGlyphSize - 1);
  }
  button->setIcon(glyph);
  button->setProperty(kColourValue, brush.Color);
  button->setProperty(kBrushStyle, brush.Style);
}

TBrushParams GetBrushFromGlyph(const QAbstractButton* button) {
  TBrushParams brush;
  brush.Color = button->property(kColourValue).toInt();
  brush.Style = static_cast<uint8_t>(button->property(kBrushStyle).toUInt());
  return brush;
}

// ---- Pen dialog ---------------------------------------------------------------------------------

TfrmBorderParam::TfrmBorderParam(QWidget* owner) : QDialog(owner) {
  setObjectName("frmBorderParam");
  setWindowTitle(FormText("设置直线参数"));
  ckLineVisible = Named(new QCheckBox(FormText("&V画出该直线"), this), "ckLineVisible");
  // OptionGroup numbers the options from 0 in caption order and hands the button group back
  // through LineStyles; those ids are stored directly as the pen style.
  rgLineStyle = OptionGroup(this, "rgLineStyle", "直线类型", {"&S实型线", "&D破折线", "&T点线", "&A点划线", "&B两点一划"},
                            3, LineStyles);
  lblLineWidth = Named(new QLabel(FormText("&W直线的宽度："), this), "lblLineWidth");
  edtLineWidth = Named(new QSpinBox(this), "edtLineWidth");
  // The spin box forces a loaded width into this range, so a negative width would come back as 0
  // after OK.
  edtLineWidth->setRange(0, 999999);
  edtLineWidth->setSuffix(FormText(" 点"));
  lblLineWidth->setBuddy(edtLineWidth);
  btnLineColor = DialogButton(this, "btnLineColor", "&L颜色");
  btnLineColor->setToolTip(FormText("直线的颜色"));
  btnOKay = DialogButton(this, "btnOKay", "&O确定");
  btnOKay->setDefault(true);
  btnCancel = DialogButton(this, "btnCancel", "&X放弃");
  btnHelp = DialogButton(this, "btnHelp", "&H帮助");

  auto* width = new QHBoxLayout;
  width->addWidget(lblLineWidth);
  width->addWidget(edtLineWidth);
  width->addWidget(btnLineColor);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ckLineVisible);
  layout->addWidget(rgLineStyle);
  layout->addLayout(width);
  layout->addLayout(ButtonRow({btnOKay, btnCancel, btnHelp}));

  connect(ckLineVisible, &QCheckBox::clicked, this, [this] { ckLineVisibleClick(); });
  // The chosen colour lands only on the button's glyph. StorePen picks it up on OK, so cancelling
  // the dialog drops it.
  connect(btnLineColor, &QPushButton::clicked, this, [this] {
    int32_t colour = GetGlyphColor(btnLineColor);
    if (SelectColor(FromQString(btnLineColor->toolTip()), colour) == 1) SetColorGlyph(btnLineColor, colour);
  });
  connect(btnOKay, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
  FinishDialog(this, btnHelp, THelpTopic::ChartStraightLines);
}

// Greys out the line's settings without clearing them, so a pen stored as hidden keeps its style,
// width and colour.
void TfrmBorderParam::ckLineVisibleClick() {
  const bool on = ckLineVisible->isChecked();
  for (QWidget* control : std::initializer_list<QWidget*>{rgLineStyle, lblLineWidth, edtLineWidth, btnLineColor})
    control->setEnabled(on);
}

void TfrmBorderParam::LoadPen(const TPenParams& pen) {
  ckLineVisible->setChecked(pen.Visible != 0);
  // setChecked does not emit clicked, so the enabled states have to be brought in line by hand.
  ckLineVisibleClick();
  // A style above 4 has no option, so button() returns null and no option is checked;
  // EditBorderParams detects that through checkedId.
  if (QAbstractButton* option = LineStyles->button(pen.Style)) option->setChecked(true);
  SetColorGlyph(btnLineColor, pen.Color);
  edtLineWidth->setValue(pen.Width);
}

TPenParams TfrmBorderParam::StorePen() const {
  TPenParams pen;
  pen.Visible = ckLineVisible->isChecked() ? 1 : 0;
  // checkedId is -1 when nothing is checked; without the lower bound the cast would turn it into
  // 255.
  pen.Style = static_cast<uint8_t>(std::max(LineStyles->checkedId(), 0));
  pen.Color = GetGlyphColor(btnLineColor);
  pen.Width = edtLineWidth->value();
  return pen;
}

// Escape and the window's close box arrive here, and the base class would return 0; this makes
// them give the same result as the cancel button.
void TfrmBorderParam::reject() { done(2); }

// Runs the editor on a copy held in the form's controls; pen is written only when the result is 1.
int EditBorderParams(TPenParams& pen, const std::string& partName) {
  TfrmBorderParam form(QApplication::activeWindow());
  TitleByPart(&form, partName);
  form.LoadPen(pen);
  const int result = form.exec();
  if (result == 1) {
    // A style option the stored number had none for keeps the stored number.
    const uint8_t style = pen.Style;
    pen = form.StorePen();
    if (form.LineStyles->checkedId() < 0) pen.Style = style;
  }
  return result;
}

// ---- Brush dialog -------------------------------------------------------------------------------

TfrmPatternParam::TfrmPatternParam(QWidget* owner) : QDialog(owner) {
  setObjectName("frmPatternParam");
  setWindowTitle(FormText("填充样式参数"));
  // The option ids become the brush style, so the captions must stay in the order of
  // GlyphBrushStyle.
  rgPatternStyle = OptionGroup(this, "rgPatternStyle", "图案样式",
                               {"&S实心", "&P空心", "&B横线", "&V竖线", "&R右斜线", "&T左斜线", "&C十字线", "&D斜十字线"}, 4,
                               PatternStyles);
  btnPatternColor = DialogButton(this, "btnPatternColor", "&L颜色");
  btnPatternColor->setToolTip(FormText("填充图案的颜色"));
  btnOKay = DialogButton(this, "btnOKay", "&O确定");
  btnOKay->setDefault(true);
  btnCancel = DialogButton(this, "btnCancel", "&X放弃");
  btnHelp = DialogButton(this, "btnHelp", "&H帮助");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(rgPatternStyle);
  layout->addLayout(ButtonRow({btnPatternColor}));
  layout->addLayout(ButtonRow({btnOKay, btnCancel, btnHelp}));
  connect(btnPatternColor, &QPushButton::clicked, this, [this] {
    int32_t colour = GetGlyphColor(btnPatternColor);
    if (SelectColor(FromQString(btnPatternColor->toolTip()), colour) == 1) SetColorGlyph(btnPatternColor, colour);
  });
  connect(btnOKay, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
  FinishDialog(this, btnHelp, THelpTopic::ChartFill);
}

void TfrmPatternParam::LoadBrush(const TBrushParams& brush) {
  SetColorGlyph(btnPatternColor, brush.Color);
  if (QAbstractButton* option = PatternStyles->button(brush.Style)) option->setChecked(true);
}

TBrushParams TfrmPatternParam::StoreBrush() const {
  TBrushParams brush;
  brush.Color = GetGlyphColor(btnPatternColor);
  // As in StorePen, no checked option becomes 0 rather than 255.
  brush.Style = static_cast<uint8_t>(std::max(PatternStyles->checkedId(), 0));
  return brush;
}

void TfrmPatternParam::reject() { done(2); }

int EditPatternParams(TBrushParams& brush, const std::string& partName) {
  TfrmPatternParam form(QApplication::activeWindow());
  TitleByPart(&form, partName);
  form.LoadBrush(brush);
  const int result = form.exec();
  if (result == 1) {
    // Keeps a style that has no option. With 12 stored nothing is checked, StoreBrush gives 0, and
    // 12 is put back unless the user picked an option.
    const uint8_t style = brush.Style;
    brush = form.StoreBrush();
    if (form.PatternStyles->checkedId() < 0) brush.Style = style;
  }
  return result;
}

// Ids run from 0 in caption order and the grid fills row by row: with 3 columns, option 4 goes to
// row 1, column 1. columns must be at least 1. The group is a child of the box and is deleted with
// it.
QGroupBox* OptionGroup(QWidget* parent, const char* name, const char* title, std::initializer_list<const char*> captions,
                       int columns, QButtonGroup*& group) {
  auto* box = Named(new QGroupBox(FormText(title), parent), name);
  auto* grid = new QGridLayout(box);
  group = new QButtonGroup(box);
  int index = 0;
  for (const char* caption : captions) {
    auto* option = new QRadioButton(FormText(caption), box);
    group->addButton(option, index);
    grid->addWidget(option, index / columns, index % columns);
    ++index;
  }
  return box;
}

// ---- Layout -------------------------------------------------------------------------------------

QPushButton* DialogButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = Named(new QPushButton(FormText(caption), parent), name);
  button->setMinimumWidth(75);
  return button;
}

namespace {

// Each row ends in a stretch, which packs its widgets to the left. Adding the line to the layout
// passes its ownership on, and the widgets become children of the page that carries the layout.
void AddRows(QVBoxLayout* layout, std::initializer_list<std::initializer_list<QWidget*>> rows) {
  for (const auto& row : rows) {
    auto* line = new QHBoxLayout;
    for (QWidget* widget : row) line->addWidget(widget);
    line->addStretch();
    layout->addLayout(line);
  }
}

}  // namespace

// The page must not have a layout yet, as a widget accepts only one. The closing stretch keeps the
// rows at the top when the page is taller than they need.
void LayRows(QWidget* page, std::initializer_list<std::initializer_list<QWidget*>> rows) {
  auto* layout = new QVBoxLayout(page);
  AddRows(layout, rows);
  layout->addStretch();
}

// Moves the control into a new box beside its label and returns the box, which is what the caller
// should place in a row. The buddy link lets the caption's & shortcut focus the control.
QWidget* Labeled(QWidget* parent, const char* caption, QWidget* control) {
  auto* box = new QWidget(parent);
  auto* label = new QLabel(FormText(caption), box);
  label->setBuddy(control);
  control->setParent(box);
  auto* line = new QHBoxLayout(box);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(label);
  line->addWidget(control);
  return box;
}

QGroupBox* Group(QWidget* parent, const char* name, const char* title,
                 std::initializer_list<std::initializer_list<QWidget*>> rows) {
  auto* group = Named(new QGroupBox(FormText(title), parent), name);
  auto* layout = new QVBoxLayout(group);
  AddRows(layout, rows);
  return group;
}

QWidget* ButtonBar(QWidget* parent, std::initializer_list<QPushButton*> buttons) {
  auto* bar = new QWidget(parent);
  auto* line = new QHBoxLayout(bar);
  line->addStretch();
  for (QPushButton* button : buttons) line->addWidget(button);
  line->addStretch();
  return bar;
}

// Expects a form without a layout. Save is returned unconnected, so the caller has to attach its
// own handler; OK and cancel already close the form with 1 and 2. Unlike FinishDialog, it puts no
// fixed size constraint on the layout.
TSettingsButtons FinishSettingsDialog(QDialog* form, QWidget* pages, THelpTopic topic) {
  TSettingsButtons buttons{DialogButton(form, "btnOKay", "&O确定"), DialogButton(form, "btnCancel", "&X放弃"),
                           DialogButton(form, "btnHelp", "&H帮助"), DialogButton(form, "btnSave", "&S保存")};
  buttons.OKay->setDefault(true);
  buttons.Save->setToolTip(FormText("保存参数并继续编辑"));
  auto* layout = new QVBoxLayout(form);
  layout->addWidget(pages);
  layout->addWidget(ButtonBar(form, {buttons.OKay, buttons.Cancel, buttons.Save, buttons.Help}));
  QObject::connect(buttons.OKay, &QPushButton::clicked, form, [form] { form->done(1); });
  QObject::connect(buttons.Cancel, &QPushButton::clicked, form, [form] { form->done(2); });
  ConnectHelp(form, buttons.Help, topic);
  ConvertComponentTexts(form, csSimplified);
  ApplySkin(form);
  ScaleConstraints(form);
  return buttons;
}

// ---- Bindings -----------------------------------------------------------------------------------

const std::vector<int16_t>& CursorTable() {
  static const std::vector<int16_t> table = {0,   -2,  -3,  -4,  -6,  -7,  -8,  -9,  -10, -11, -12,
                                             -13, -14, -15, -16, -17, -18, -19, -20, -21, -22, 2020};
  return table;
}

// Setting a control emits its change signal. The flag keeps those signals from writing back into
// the fields, or running rules over half loaded controls; the rules then run once at the end.
void TFieldBinder::Load() {
  loading_ = true;
  for (const auto& load : loads_) load();
  loading_ = false;
  Refresh();
}

// Rules run in the order they were added, so when two of them set the same widget the later one
// wins.
void TFieldBinder::Refresh() {
  for (const auto& rule : rules_) rule();
}

void TFieldBinder::Changed() {
  if (!loading_) Refresh();
}

// The handlers hold this binder by pointer, so it must outlive any use of the controls. field is
// called afresh on each load and edit, and its result is assigned to directly.
QCheckBox* TFieldBinder::Check(QWidget* parent, const char* name, const char* caption, TFieldOf<uint8_t> field) {
  auto* box = Named(new QCheckBox(FormText(caption), parent), name);
  // Any non-zero value shows as checked, but a user's click stores exactly 1 or 0.
  loads_.push_back([box, field] { box->setChecked(field() != 0); });
  QObject::connect(box, &QCheckBox::toggled, box, [this, field](bool on) {
    if (loading_) return;
    field() = on ? 1 : 0;
    Changed();
  });
  return box;
}

QSpinBox* TFieldBinder::Spin(QWidget* parent, const char* name, int minimum, int maximum, int step,
                             TFieldOf<int32_t> field) {
  auto* spin = Named(new QSpinBox(parent), name);
  // Set before the signal is connected, so a range that excludes the initial 0 doesn't write to
  // the field. A stored value outside the range is shown at the limit and stays unchanged in the
  // field until the user edits: with a range of 0 to 100, 250 shows as 100.
  spin->setRange(minimum, maximum);
  spin->setSingleStep(step);
  loads_.push_back([spin, field] { spin->setValue(field()); });
  QObject::connect(spin, &QSpinBox::valueChanged, spin, [this, field](int value) {
    if (loading_) return;
    field() = value;
    Changed();
  });
  return spin;
}

QGroupBox* TFieldBinder::Options(QWidget* parent, const char* name, const char* title,
                                 std::initializer_list<const char*> captions, int columns, TFieldOf<uint8_t> field) {
  QButtonGroup* group = nullptr;
  QGroupBox* box = OptionGroup(parent, name, title, captions, columns, group);
  loads_.push_back([group, field] {
    // An exclusive group won't let its checked button be unchecked, so exclusivity is lifted while
    // loading. This lets a value without an option show as nothing checked instead of leaving the
    // previous choice.
    group->setExclusive(false);
    for (QAbstractButton* option : group->buttons()) option->setChecked(group->id(option) == field());
    group->setExclusive(true);
  });
  QObject::connect(group, &QButtonGroup::idClicked, box, [this, field](int id) {
    if (loading_) return;
    field() = static_cast<uint8_t>(id);
    Changed();
  });
  return box;
}

QGroupBox* TFieldBinder::CursorOptions(QWidget* parent, const char* name, const char* title, TFieldOf<int16_t> field) {
  QButtonGroup* group = nullptr;
  QGroupBox* box = OptionGroup(parent, name, title,
                               {"&0缺省", "&1箭头", "&2十字", "&3Ｉ字", "&4左下右上", "&5上下箭头", "&6左上右下", "&7左右箭头",
                                "&8上箭头", "&9沙漏斗", "&A拖动", "&I禁止拖入", "&J横向分隔", "&U纵向分隔", "&W多项拖动",
                                "&YSQL等待", "&Z禁止", "&[应用启动", "&]帮助", "&/手形", "&\\全向箭头", "&=Tee手形"},
                               4, group);
  loads_.push_back([group, field] {
    const auto& table = CursorTable();
    // Translates the stored number into an option id: -12 is found at position 10 and checks
    // option 10. A number missing from the table, such as -1, checks none and stays in the field
    // until an option is clicked.
    const auto found = std::find(table.begin(), table.end(), field());
    group->setExclusive(false);
    for (QAbstractButton* option : group->buttons())
      option->setChecked(found != table.end() && group->id(option) == found - table.begin());
    group->setExclusive(true);
  });
  QObject::connect(group, &QButtonGroup::idClicked, box, [this, field](int id) {
    if (loading_) return;
    // The reverse step, from id to number: option 4 stores -6.
    field() = CursorTable()[size_t(id)];
    Changed();
  });
  return box;
}

QLineEdit* TFieldBinder::Text(QWidget* parent, const char* name, TFieldOf<std::string> field) {
  auto* edit = Named(new QLineEdit(parent), name);
  loads_.push_back([edit, field] { edit->setText(ToQString(field())); });
  // textEdited is emitted only for the user's typing, not for setText, so no test of loading_ is
  // needed here.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [this, field](const QString& text) {
    field() = FromQString(text);
    Changed();
  });
  return edit;
}

// The field holds line breaks as CR LF while the editor works with LF, so both directions convert.
// A lone LF in the field therefore becomes CR LF at the first edit.
QPlainTextEdit* TFieldBinder::Memo(QWidget* parent, const char* name, TFieldOf<std::string> field) {
  auto* memo = Named(new QPlainTextEdit(parent), name);
  loads_.push_back([memo, field] {
    QString text = ToQString(field());
    text.replace("\r\n", "\n");
    memo->setPlainText(text);
  });
  QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [this, memo, field] {
    // Needed because textChanged, unlike the line edit's textEdited, is also emitted by
    // setPlainText.
    if (loading_) return;
    QString text = memo->toPlainText();
    text.replace("\n", "\r\n");
    field() = FromQString(text);
    Changed();
  });
  return memo;
}

namespace {

QLineEdit* RealEdit(QWidget* parent, const char* name) {
  auto* edit = Named(new QLineEdit(parent), name);
  // Without a validator any text can be typed; the handlers of Real and WholeAsReal decide what it
  // is worth.
  edit->setValidator(nullptr);
  edit->setMaximumWidth(110);
  return edit;
}

}  // namespace

QLineEdit* TFieldBinder::Real(QWidget* parent, const char* name, TFieldOf<float> field) {
  QLineEdit* edit = RealEdit(parent, name);
  // Shows three decimals only. 0.12345 appears as 0.123, and the field keeps its full value until
  // the user types.
  loads_.push_back([edit, field] { edit->setText(QString::number(double(field()), 'f', 3)); });
  QObject::connect(edit, &QLineEdit::textEdited, edit, [this, field](const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Runs on every keystroke, so an empty box or a lone minus sign stores 0 for the moment;
    // infinity and NaN also give 0. The typed text itself is left alone.
    field() = ok && std::isfinite(value) ? static_cast<float>(value) : 0.0f;
    Changed();
  });
  return edit;
}

// Edits a whole number in the format of Real: 90 is shown as 90.000.
QLineEdit* TFieldBinder::WholeAsReal(QWidget* parent, const char* name, TFieldOf<int32_t> field) {
  QLineEdit* edit = RealEdit(parent, name);
  loads_.push_back([edit, field] { edit->setText(QString::number(field()) + ".000"); });
  QObject::connect(edit, &QLineEdit::textEdited, edit, [this, field](const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // The fraction is cut towards zero, so 12.9 stores 12 and -12.9 stores -12. The 2e9 bound
    // keeps the conversion within 32 bits; larger values, and NaN, which fails the comparison,
    // store 0.
    field() = ok && std::fabs(value) < 2e9 ? static_cast<int32_t>(value) : 0;
    Changed();
  });
  return edit;
}

QComboBox* TFieldBinder::Angle(QWidget* parent, const char* name, TFieldOf<int32_t> field) {
  auto* combo = Named(new QComboBox(parent), name);
  combo->addItems({FormText("0°"), FormText("90°"), FormText("180°"), FormText("270°")});
  // Only the four listed angles select an entry: 270 gives index 3, while 45, 360 or -90 leave the
  // box blank and the field as it was until the user picks one.
  loads_.push_back([combo, field] { combo->setCurrentIndex(field() % 90 == 0 && field() >= 0 && field() < 360 ? field() / 90 : -1); });
  QObject::connect(combo, &QComboBox::activated, combo, [this, field](int index) {
    field() = index * 90;
    Changed();
  });
  return combo;
}

QPushButton* TFieldBinder::Colour(QWidget* parent, const char* name, const char* caption, const char* hint,
                                  TFieldOf<int32_t> field) {
  QPushButton* button = DialogButton(parent, name, caption);
  button->setToolTip(FormText(hint));
  loads_.push_back([button, field] { SetColorGlyph(button, field()); });
  QObject::connect(button, &QPushButton::clicked, button, [this, button, field] {
    // Starts from the colour on the glyph, not from the field, so Load must have run for the two
    // to agree.
    int32_t colour = GetGlyphColor(button);
    if (SelectColor(FromQString(button->toolTip()), colour) != 1) return;
    SetColorGlyph(button, colour);
    field() = colour;
    Changed();
  });
  return button;
}

QPushButton* TFieldBinder::Pen(QWidget* parent, const char* name, const char* caption, const char* hint,
                               TFieldOf<TPenParams> field) {
  QPushButton* button = DialogButton(parent, name, caption);
  button->setToolTip(FormText(hint));
  loads_.push_back([button, field] { SetPenGlyph(button, field()); });
  QObject::connect(button, &QPushButton::clicked, button, [this, button, field] {
    TPenParams pen = GetPenFromGlyph(button);
    // The tooltip, read at the time of the click, serves as the part name in the editor's title.
    // Any result but 1 leaves both glyph and field untouched.
    if (EditBorderParams(pen, FromQString(button->toolTip())) != 1) return;
    SetPenGlyph(button, pen);
    field() = pen;
    Changed();
  });
  return button;
}

QPushButton* TFieldBinder::Brush(QWidget* parent, const char* name, const char* caption, const char* hint,
                                 TFieldOf<TBrushParams> field) {
  QPushButton* button = DialogButton(parent, name, caption);
  button->setToolTip(FormText(hint));
  loads_.push_back([button, field] { SetBrushGlyph(button, field()); });
  QObject::connect(button, &QPushButton::clicked, button, [this, button, field] {
    TBrushParams brush = GetBrushFromGlyph(button);
    if (EditPatternParams(brush, FromQString(button->toolTip())) != 1) return;
    // Glyph and field are updated together, because the next click starts from the glyph.
    SetBrushGlyph(button, brush);
    field() = brush;
    Changed();
  });
  return button;
}

// The button shows no value, so there is no load action, and the click reads the font from the
// field itself. changed may be empty; otherwise it runs after the field is written and before the
// rules.
QPushButton* TFieldBinder::Font(QWidget* parent, const char* name, const char* caption, const char* hint,
                                TFieldOf<TFontRecord> field, std::function<void()> changed) {
  QPushButton* button = DialogButton(parent, name, caption);
  button->setToolTip(FormText(hint));
  QObject::connect(button, &QPushButton::clicked, button, [this, button, field, changed] {
    TFontRecord font = field();
    if (SelectFont(FromQString(button->toolTip()), true, font) != 1) return;
    field() = font;
    if (changed) changed();
    Changed();
  });
  return button;
}

void TFieldBinder::Enables(QCheckBox* box, std::initializer_list<QWidget*> widgets) {
  // Copied because the initializer list's storage doesn't outlive the call, while the rule runs
  // later. The box and widgets are held as plain pointers and must exist whenever Refresh runs.
  std::vector<QWidget*> list(widgets);
  rules_.push_back([box, list] {
    const bool on = box->isChecked();
    for (QWidget* widget : list) widget->setEnabled(on);
  });
}

// The rule first runs at the next Load or Refresh, not here. One that changes a bound check box,
// spin box or memo starts another Refresh from within, so it has to settle on a value rather than
// keep changing it.
void TFieldBinder::Rule(std::function<void()> rule) { rules_.push_back(std::move(rule)); }
