/*
 * Runs the modal settings dialog on a working copy of the settings. LoadSettings fills Working and
 * ShowPage copies it into the controls; on OK, StoreSettings reads the controls back into Working
 * and then copies it into SystemParam, so leaving the dialog another way changes nothing there.
 * Pictures and the background colour go straight into Working when chosen, while fonts and other
 * colours wait in their controls. The constructor must build the eight pages before it fills and
 * connects the lists, because UpdateEnabledStates reads controls of several pages. One event
 * filter handles label clicks, the sample pictures and the checks on leaving an edit.
 */
#include "app/SettingsForm.h"

#include "app/SplashMusic.h"
#include "dataaccess/StartupConfig.h"
#include "dataaccess/forms/FileDialogs.h"
#include "dataaccess/forms/FormSkin.h"
#include "dataaccess/forms/FormWidgets.h"
#include "foundation/MsgDlg.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/HelpTopics.h"
#include "render/forms/ChooseColor.h"
#include "render/forms/ChooseFont.h"
#include "render/forms/ChoosePicture.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using platform::FormText;
using platform::FromQString;
using platform::Gbk;
using platform::ToQString;

namespace {

// Entering a control from the keyboard or through its label (not by the window getting active
// again after a chooser closed) counts as entering it.
bool EnteredByUser(const QFocusEvent* event) {
  // A click on the control itself has the mouse reason and is left out, since the release of the
  // button opens the chooser already; counting both would open it twice. Label clicks arrive with
  // the shortcut reason, which eventFilter passes on purpose.
  const Qt::FocusReason reason = event->reason();
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

// The tool tip doubles as the text handed to the font and colour choosers, so changing a hint
// changes what they receive.
std::string HintOf(const QWidget* widget) { return FromQString(widget->toolTip()); }

// Position in this table, in the captions below, in LogicEdits and in Working.LogicSymbols is the
// same, so the four must keep one order.
const char* const kLogicEditNames[8] = {"edtLogicAnd",   "edtLogicOr",    "edtLogicXor",  "edtLogicAndNot",
                                        "edtLogicOrNot", "edtLogicXorNot", "edtLogicArea", "edtLogicWhole"};
const char* const kLogicCaptions[8] = {"&Y与：", "&H或：", "&X异或：", "&G与非：",
                                       "&M或非：", "&U异或非：", "&J区间：", "&Q全词："};

// Keeps a typed number within the byte the settings hold: 300 becomes 255 and -5 becomes 0, where
// a plain cast would give 44 and 251.
uint8_t PointByte(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

// ---- Small controls -----------------------------------------------------------------------------

TFontEdit::TFontEdit(QWidget* parent, const char* name, const char* hint, bool sizeEditable)
    : QLineEdit(parent), SizeEditable(sizeEditable) {
  // The edit is a font sample, not an input: its read-only text stays the same and only its look
  // changes with the record.
  setObjectName(name);
  if (hint) setToolTip(FormText(hint));
  setReadOnly(true);
  setText(ShownInScript(ProductTitle));
}

// Record keeps the setting exactly as given, and the store methods read it from there. The font
// and colour on screen are derived from it and are not read back.
void TFontEdit::SetRecord(const TFontRecord& record) {
  Record = record;
  TColoredFont shown;
  AssignFontFromRecord(shown, record, false, 1);
  setFont(shown.Font);
  QPalette colours = palette();
  colours.setColor(QPalette::Text, shown.Color);
  setPalette(colours);
  // Brings the start of the sample text into view, whatever part was scrolled to before.
  setCursorPosition(0);
}

void TFontEdit::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  if (OnChoose && isEnabled()) OnChoose(this);
}

void TFontEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  // The chooser is modal, so it is opened after the focus change has been dealt with instead of
  // inside its handler. With the edit as context, the call is dropped if the edit is gone by then.
  if (OnChoose && EnteredByUser(event)) QTimer::singleShot(0, this, [this] { OnChoose(this); });
}

TColorPanel::TColorPanel(QWidget* parent, const char* name, const char* hint) : QFrame(parent) {
  setObjectName(name);
  if (hint) setToolTip(FormText(hint));
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Sunken);
  // A frame takes no focus by default. Without this the panel could not be reached by Tab, and
  // eventFilter would ignore clicks on its label.
  setFocusPolicy(Qt::StrongFocus);
  // The panel shows its colour as its window background, which a child widget does not paint
  // unless told to fill it.
  setAutoFillBackground(true);
  setFixedSize(80, 22);
}

// The setting's own number is kept for storing, while the palette gets a converted colour.
void TColorPanel::SetColor(int32_t color) {
  Color = color;
  QPalette colours = palette();
  colours.setColor(QPalette::Window, ColorFromBGR(color));
  setPalette(colours);
}

void TColorPanel::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  if (OnChoose && isEnabled()) OnChoose(this);
}

void TColorPanel::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  if (OnChoose && EnteredByUser(event)) QTimer::singleShot(0, this, [this] { OnChoose(this); });
}

// Gives -1 when no button is checked; the store methods have to deal with that before they cast to
// a byte or index a table.
int TOptionGroup::Index() const { return Buttons->checkedId(); }

// An index without a button clears the choice, so SetIndex(7) on a group of three makes Index()
// return -1.
void TOptionGroup::SetIndex(int index) {
  if (QAbstractButton* button = Buttons->button(index)) {
    button->setChecked(true);
  } else if (QAbstractButton* checked = Buttons->checkedButton()) {
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted for
    // that moment.
    Buttons->setExclusive(false);
    checked->setChecked(false);
    Buttons->setExclusive(true);
  }
}

// ---- The form -----------------------------------------------------------------------------------

TfrmSystemParams::TfrmSystemParams(QWidget* owner) : QDialog(owner) {
  setObjectName("frmSystemParams");
  setWindowTitle(FormText("设置系统参数"));
  // Font, colour, picture and list choosers are called through these members, with a result of 1
  // meaning the choice was confirmed.
  Choosers.Font = SelectFont;
  Choosers.Color = SelectColor;
  Choosers.Picture = SelectPicture;
  Choosers.ListItems = [](TTextStrList& values, const TSelectListParam& param, TIntegerList& selection) {
    return SelectListItems(values, param, selection);
  };

  pcParameters = Named(new QTabWidget(this), "pcParameters");
  // Position in this list and the next is the page number that ShowPage, StorePage,
  // CopyPageSettings and the menu items work with. A page moved here must move in the switches
  // too.
  const char* const pageNames[SettingsPageCount] = {"tsBackground", "tsGaiYao",        "tsContent",
                                                    "tsNoteLines",  "tsTuBiao",        "tsSearchResults",
                                                    "tsListParams", "tsOtherParams"};
  QWidget** pages[SettingsPageCount] = {&tsBackground, &tsGaiYao,        &tsContent,    &tsNoteLines,
                                        &tsTuBiao,     &tsSearchResults, &tsListParams, &tsOtherParams};
  for (int page = 0; page < SettingsPageCount; ++page) {
    *pages[page] = Named(new QWidget(pcParameters), pageNames[page]);
    pcParameters->addTab(*pages[page], FormText(SettingsPageCaptions()[page]));
  }
  BuildBackgroundPage();
  BuildSummaryPage();
  BuildContentPage();
  BuildCaptionPage();
  BuildTablePage();
  BuildSearchPage();
  BuildListPage();
  BuildOtherPage();

  btnOKay = NewButton(this, "btnOKay", "&O确定");
  btnDefault = NewButton(this, "btnDefault", "&D默认");
  btnCancel = NewButton(this, "btnCancel", "&X放弃");
  btnHelp = NewButton(this, "btnHelp", "&H帮助");
  btnOKay->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* button : {btnOKay, btnDefault, btnCancel, btnHelp}) buttons->addWidget(button);
  auto* frame = new QVBoxLayout(this);
  frame->addWidget(pcParameters);
  frame->addLayout(buttons);
  // 1 is the result that makes ShowSystemParams store the settings; 放弃 ends with 2.
  connect(btnOKay, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
  connect(btnDefault, &QPushButton::clicked, this, &TfrmSystemParams::btnDefaultClick);
  btnHelp->setEnabled(HelpUsable());
  connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpTopic(HelpTopic()); });
  auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(helpKey, &QShortcut::activated, btnHelp, [this] {
    if (btnHelp->isEnabled()) btnHelp->click();
  });

  // The lists are filled before their handlers are connected, so that adding entries does not
  // already store and show parts of pages.
  FillPartCombos();
  ConnectFontPartCombos();
  // Missing thumbnails matter only if at least one item kind both has thumbnails and is among the
  // features; otherwise the group is greyed.
  bool thumbnails = false;
  for (int kind = 0; kind < ItemKindCount; ++kind)
    thumbnails |= ItemKindTable[kind].HasThumbnail && EditionFeatures.Contains(ItemKindTable[kind].FeatureBit);
  gbThumbnail->setEnabled(thumbnails);
  // There is a choice of page format only when features 5 and 6 are both present.
  rgFormatStyle.Box->setEnabled(EditionFeatures.Contains(5) && EditionFeatures.Contains(6));
  ScaleConstraints(this);
  ApplySkin(this);
  ConvertComponentTexts(this, csSimplified);
  FillMusicList();
}

// The buddy must have its object name by now, because the label is named after it.
// UpdateEnabledStates and FillPartCombos later find the label by that name and grey it with its
// control.
QLabel* TfrmSystemParams::AddLabel(QWidget* parent, const char* caption, QWidget* buddy) {
  auto* label = new QLabel(FormText(caption), parent);
  label->setObjectName(QStringLiteral("lbl") + buddy->objectName());
  label->setBuddy(buddy);
  label->installEventFilter(this);
  return label;
}

// places limits the digits, not the value. With six places and the unit 点, " 12 点", "12" and an
// empty text are accepted, and "-12" only when isSigned is true. The validator restrains typing;
// the range is checked or clamped elsewhere.
QLineEdit* TfrmSystemParams::AddNumberEdit(QWidget* parent, const char* name, int places, const char* unit,
                                           bool isSigned) {
  auto* edit = NewEdit(parent, name);
  const QString pattern = QStringLiteral("^ *%1 *\\d{0,%2} *(%3)?$")
                              .arg(isSigned ? QStringLiteral("[-+]?") : QString())
                              .arg(places)
                              .arg(QRegularExpression::escape(FormText(unit)));
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
  edit->setAlignment(Qt::AlignRight);
  // Lets the form note the text on entry, and check it on leaving where the edit is a scale.
  edit->installEventFilter(this);
  return edit;
}

TFontEdit* TfrmSystemParams::AddFontEdit(QWidget* parent, const char* name, const char* hint, bool sizeEditable) {
  auto* edit = new TFontEdit(parent, name, hint, sizeEditable);
  edit->OnChoose = [this](TFontEdit* chosen) { ChooseFont(chosen); };
  return edit;
}

TColorPanel* TfrmSystemParams::AddColorPanel(QWidget* parent, const char* name, const char* hint) {
  auto* panel = new TColorPanel(parent, name, hint);
  panel->OnChoose = [this](TColorPanel* chosen) { ChooseColor(chosen); };
  return panel;
}

// The buttons get the ids 0, 1, 2 and so on in the order of the options. Most groups store that id
// as the setting itself, so inserting or reordering an option changes what saved settings mean.
TOptionGroup TfrmSystemParams::AddOptionGroup(QWidget* parent, const char* name, const char* title,
                                              std::initializer_list<const char*> options) {
  TOptionGroup group;
  group.Box = NewGroupBox(parent, name, title);
  group.Buttons = new QButtonGroup(group.Box);
  auto* column = new QVBoxLayout(group.Box);
  int index = 0;
  for (const char* option : options) {
    auto* button = NewRadioButton(group.Box, "", option);
    group.Buttons->addButton(button, index++);
    column->addWidget(button);
  }
  return group;
}

// The chooser works on a copy, so a cancelled choice leaves the edit's record and look alone.
void TfrmSystemParams::ChooseFont(TFontEdit* edit) {
  TFontRecord font = edit->Record;
  if (Choosers.Font(HintOf(edit), edit->SizeEditable, font) == 1) edit->SetRecord(font);
}

void TfrmSystemParams::ChooseColor(TColorPanel* panel) {
  int32_t colour = panel->Color;
  if (Choosers.Color(HintOf(panel), colour) == 1) panel->SetColor(colour);
}

// ---- Page 背景 ----------------------------------------------------------------------------------

void TfrmSystemParams::BuildBackgroundPage() {
  // Builds the view, music and background groups. A control is created before its label, since
  // AddLabel needs it as the buddy.
  auto* grid = new QGridLayout(tsBackground);
  auto* view = NewGroupBox(tsBackground, "gbViewParams", "显示参数");
  auto* form = new QGridLayout(view);
  meTextScale = AddNumberEdit(view, "meTextScale", 7, "%", false);
  cbFormatScale = Named(new QComboBox(view), "cbFormatScale");
  for (const char* scale : {"实际大小", "适合宽度", "适合窗口", "任意比例"}) cbFormatScale->addItem(FormText(scale));
  edtPDFScale = AddNumberEdit(view, "edtPDFScale", 7, "%", false);
  pnlOddRowColor = AddColorPanel(view, "pnlOddRowColor", "奇数行列的颜色");
  pnlEvenRowColor = AddColorPanel(view, "pnlEvenRowColor", "偶数行列的颜色");
  edtRowSpace = AddNumberEdit(view, "edtRowSpace", 6, "点", false);
  edtHorzEdge = AddNumberEdit(view, "edtHorzEdge", 6, "点", false);
  edtVertEdge = AddNumberEdit(view, "edtVertEdge", 6, "点", false);
  const std::pair<const char*, QWidget*> rows[] = {
      {"&T文本比例：", meTextScale},     {"&Y版图方式：", cbFormatScale},  {"&K版图比例：", edtPDFScale},
      {"&F奇数行列：", pnlOddRowColor}, {"&E偶数行列：", pnlEvenRowColor}, {"&W行间距离：", edtRowSpace},
      {"&U横向边距：", edtHorzEdge},     {"&V纵向边距：", edtVertEdge}};
  int row = 0;
  for (const auto& [caption, control] : rows) {
    form->addWidget(AddLabel(view, caption, control), row, 0);
    form->addWidget(control, row++, 1);
  }
  rgMusicStyle = AddOptionGroup(tsBackground, "rgMusicStyle", "播放方式", {"&N不播放", "&S单一乐曲", "&A顺序播放", "&R随机播放"});
  cbSingleMusic = Named(new QComboBox(rgMusicStyle.Box), "cbSingleMusic");
  // The cast holds because AddOptionGroup gives its box a QVBoxLayout; the tune list is appended
  // below the option buttons.
  auto* music = static_cast<QVBoxLayout*>(rgMusicStyle.Box->layout());
  music->addWidget(AddLabel(rgMusicStyle.Box, "&G单一乐曲：", cbSingleMusic));
  music->addWidget(cbSingleMusic);
  rgBackStyle = AddOptionGroup(tsBackground, "rgBackStyle", "填充方式", {"&P图片", "&L颜色"});
  auto* sample = NewGroupBox(tsBackground, "gbBackExample", "背景样图");
  imgBackExample = Named(new QLabel(sample), "imgBackExample");
  imgBackExample->setFixedSize(160, 120);
  imgBackExample->installEventFilter(this);
  (new QVBoxLayout(sample))->addWidget(imgBackExample);
  grid->addWidget(view, 0, 0, 2, 1);
  grid->addWidget(rgMusicStyle.Box, 0, 1);
  grid->addWidget(rgBackStyle.Box, 1, 1);
  grid->addWidget(sample, 0, 2, 2, 1);

  // Connected after the entries are in. The first entry added becomes the current one, and its
  // signal would call UpdateEnabledStates while controls of later pages do not exist yet.
  connect(cbFormatScale, &QComboBox::currentIndexChanged, this, &TfrmSystemParams::UpdateEnabledStates);
  connect(rgMusicStyle.Buttons, &QButtonGroup::idToggled, this, &TfrmSystemParams::UpdateEnabledStates);
  // This signal comes from the user's choice alone, so setting the index in code, as the handler
  // does to go back to the former tune, does not start it again.
  connect(cbSingleMusic, &QComboBox::activated, this, &TfrmSystemParams::cbSingleMusicChange);
  connect(rgBackStyle.Buttons, &QButtonGroup::idToggled, this, &TfrmSystemParams::DrawBackSample);
}

// Without tunes the play mode is put to 0 and the group greyed, so that storing the page then
// saves mode 0.
void TfrmSystemParams::FillMusicList() {
  cbSingleMusic->clear();
  for (const std::string& line : MusicList) cbSingleMusic->addItem(ShownInScript(TuneNameOf(line)));
  if (MusicList.empty()) {
    rgMusicStyle.SetIndex(0);
    rgMusicStyle.Box->setEnabled(false);
  }
  UpdateEnabledStates();
}

void TfrmSystemParams::ShowBackgroundPage() {
  // 255 stands for no tune. With three tunes a saved number 5 becomes 255, lastTune_ becomes -1
  // and the list shows no selection.
  if (Working.SingleMusic >= MusicList.size()) Working.SingleMusic = 255;
  lastTune_ = Working.SingleMusic == 255 ? -1 : Working.SingleMusic;
  cbSingleMusic->setCurrentIndex(lastTune_);
  rgMusicStyle.SetIndex(MusicList.empty() ? 0 : Working.MusicMode);
  meTextScale->setText(ToQString(PercentText(Working.TextScale)));
  cbFormatScale->setCurrentIndex(Working.PageImageScale);
  edtPDFScale->setText(ToQString(PercentText(Working.PageImageZoom)));
  pnlOddRowColor->SetColor(Working.OddRowColor);
  pnlEvenRowColor->SetColor(Working.EvenRowColor);
  const std::string points = Gbk(" 点");
  edtRowSpace->setText(ToQString(PlacesText(Working.RowSpace, 6, points)));
  edtHorzEdge->setText(ToQString(PlacesText(Working.HorzEdge, 6, points)));
  edtVertEdge->setText(ToQString(PlacesText(Working.VertEdge, 6, points)));
  // The picture is the first option, so the flag and the option number run opposite ways;
  // StoreBackgroundPage turns them back.
  rgBackStyle.SetIndex(Working.FillWithPicture ? 0 : 1);
  // Setting a control to the value it already has gives no signal, so the enabled states and the
  // sample are brought up to date explicitly.
  UpdateEnabledStates();
  DrawBackSample();
}

void TfrmSystemParams::StoreBackgroundPage() {
  // The edit shows percent and the setting is a factor: 150 is stored as 1.5.
  Working.TextScale = static_cast<float>(LeadingNumber(FromQString(meTextScale->text())) * 0.01);
  // A list without a selection gives -1, which a cast to a byte would turn into 255; it is stored
  // as 0 instead. The option groups below are treated the same way.
  Working.PageImageScale = static_cast<uint8_t>(std::max(cbFormatScale->currentIndex(), 0));
  Working.PageImageZoom = static_cast<float>(LeadingNumber(FromQString(edtPDFScale->text())) * 0.01);
  Working.OddRowColor = pnlOddRowColor->Color;
  Working.EvenRowColor = pnlEvenRowColor->Color;
  Working.MusicMode = static_cast<uint8_t>(std::max(rgMusicStyle.Index(), 0));
  // lastTune_ is stored, not the list's index, because it follows the choice only once the tune's
  // file was found. If there is none, 0 is stored.
  Working.SingleMusic = lastTune_ < 0 ? 0 : static_cast<uint8_t>(lastTune_);
  Working.RowSpace = PointByte(LeadingNumber(FromQString(edtRowSpace->text())));
  Working.HorzEdge = PointByte(LeadingNumber(FromQString(edtHorzEdge->text())));
  Working.VertEdge = PointByte(LeadingNumber(FromQString(edtVertEdge->text())));
  Working.FillWithPicture = rgBackStyle.Index() == 0 ? 1 : 0;
}

// Accepts a tune only if its file exists in the music folder. Otherwise the list goes back to the
// last accepted tune, or to no selection when lastTune_ is -1, before the message appears.
void TfrmSystemParams::cbSingleMusicChange() {
  const int tune = cbSingleMusic->currentIndex();
  if (tune < 0 || tune >= static_cast<int>(MusicList.size())) return;
  const std::string file = ProgramDir + MusicFolder + TuneFileOf(MusicList[tune]);
  if (QFileInfo::exists(QString::fromStdString(platform::GbkPathToLocal(file)))) {
    lastTune_ = tune;
    return;
  }
  cbSingleMusic->setCurrentIndex(lastTune_);
  ShowMessageBox(Gbk("系统找不到您所选择的音乐文件“") + file + Gbk("”"), mtError, mbOK);
}

// Draws the picture into the canvas, shrunk to fit if it is larger in either direction and never
// enlarged. A picture of 320 by 240 on a canvas of 160 by 120 has the ratio 0.5 and fills it
// exactly.
void DrawSamplePicture(QImage& canvas, const QImage& picture, bool tile) {
  if (picture.isNull() || canvas.isNull()) return;
  QImage shown = picture;
  if (picture.width() > canvas.width() || picture.height() > canvas.height()) {
    const double ratio = std::min(double(canvas.width()) / picture.width(), double(canvas.height()) / picture.height());
    // A very flat picture would round down to a height of 0: 1000 by 2 on 160 by 120 has the ratio
    // 0.16, and 2 * 0.16 gives 0. The minimum of 1 keeps the image drawable and the tiling loops
    // below moving forward.
    shown = picture.scaled(std::max(1, int(picture.width() * ratio)), std::max(1, int(picture.height() * ratio)));
  }
  QPainter painter(&canvas);
  if (tile) {
    for (int y = 0; y < canvas.height(); y += shown.height())
      for (int x = 0; x < canvas.width(); x += shown.width()) painter.drawImage(x, y, shown);
  } else {
    // Untiled pictures are centred, so equal margins of the canvas stay visible around them.
    painter.drawImage((canvas.width() - shown.width()) / 2, (canvas.height() - shown.height()) / 2, shown);
  }
}

// Follows the option now checked, not Working.FillWithPicture, which changes only when the page is
// stored. The colour is laid down first and stays visible where the picture does not cover it or
// when there is none.
void TfrmSystemParams::DrawBackSample() {
  QImage canvas(imgBackExample->size(), QImage::Format_RGB32);
  const bool picture = rgBackStyle.Index() == 0 && Working.BackPicture && !Working.BackPicture->isNull();
  canvas.fill(ColorFromBGR(Working.BackColor));
  if (picture) DrawSamplePicture(canvas, *Working.BackPicture, true);
  imgBackExample->setPixmap(QPixmap::fromImage(canvas));
}

// The replacement picture is centred on white instead of tiled, and without one the sample stays
// white.
void TfrmSystemParams::DrawThumbSample() {
  QImage canvas(imgThumbPicture->size(), QImage::Format_RGB32);
  canvas.fill(Qt::white);
  if (Working.ThumbPicture && !Working.ThumbPicture->isNull()) DrawSamplePicture(canvas, *Working.ThumbPicture, false);
  imgThumbPicture->setPixmap(QPixmap::fromImage(canvas));
}

// A click on the sample opens the picture or the colour chooser, as the checked option says. The
// result goes directly into Working, which is why StoreBackgroundPage does not mention either of
// them.
void TfrmSystemParams::ChooseBackSample() {
  if (rgBackStyle.Index() == 0) {
    TGraphicRef picture = Working.BackPicture;
    if (Choosers.Picture(picture) == 1) Working.BackPicture = picture;
  } else {
    int32_t colour = Working.BackColor;
    if (Choosers.Color(Gbk("浏览器的背景颜色"), colour) == 1) Working.BackColor = colour;
  }
  DrawBackSample();
}

// The picture is put into Working as soon as it is confirmed; StoreListPage has nothing to read
// back for it.
void TfrmSystemParams::ChooseThumbPicture() {
  TGraphicRef picture = Working.ThumbPicture;
  if (Choosers.Picture(picture) == 1) Working.ThumbPicture = picture;
  DrawThumbSample();
}

// ---- Page 图表 (plain controls; the text-table group is in SettingsFonts.cpp) --------------------

void TfrmSystemParams::BuildTablePage() {
  // Builds four groups, whose rows come from small tables of a caption and its control, so a new
  // row needs one entry there besides the control. The text-table list is filled later by
  // FillPartCombos.
  auto* grid = new QGridLayout(tsTuBiao);
  auto* tables = NewGroupBox(tsTuBiao, "gbYXTable", "有线表格");
  auto* form = new QGridLayout(tables);
  // The last argument is handed to the font chooser as the edit's SizeEditable and is false for
  // these two fonts.
  edtInTableFont = AddFontEdit(tables, "edtInTableFont", "有线表格的内部字体", false);
  edtOutTableFont = AddFontEdit(tables, "edtOutTableFont", "有线表格的外部字体", false);
  meLineWidth = AddNumberEdit(tables, "meLineWidth", 6, "点", false);
  pnlLineColor = AddColorPanel(tables, "pnlLineColor", "表线颜色");
  ckPackLineTable = NewCheckBox(tables, "ckPackLineTable", "&K压缩连续表的行距");
  const std::pair<const char*, QWidget*> tableRows[] = {{"&I内部字体：", edtInTableFont},
                                                        {"&U外部字体：", edtOutTableFont},
                                                        {"&W表线宽度：", meLineWidth},
                                                        {"&L表线颜色：", pnlLineColor}};
  int row = 0;
  for (const auto& [caption, control] : tableRows) {
    form->addWidget(AddLabel(tables, caption, control), row, 0);
    form->addWidget(control, row++, 1);
  }
  form->addWidget(ckPackLineTable, row, 0, 1, 2);

  auto* pictures = NewGroupBox(tsTuBiao, "gbPictures", "图表显示");
  auto* pictureForm = new QGridLayout(pictures);
  ckTransparent = NewCheckBox(pictures, "ckTransparent", "&R透明显示");
  pnlTransColor = AddColorPanel(pictures, "pnlTransColor", "透明颜色");
  meAroundSpace = AddNumberEdit(pictures, "meAroundSpace", 6, "点", false);
  meWXZoomScale = AddNumberEdit(pictures, "meWXZoomScale", 7, "%", true);
  meYXZoomScale = AddNumberEdit(pictures, "meYXZoomScale", 7, "%", true);
  mePictZoomScale = AddNumberEdit(pictures, "mePictZoomScale", 7, "%", true);
  pictureForm->addWidget(ckTransparent, 0, 0, 1, 2);
  const std::pair<const char*, QWidget*> pictureRows[] = {{"&S透明颜色：", pnlTransColor},
                                                          {"&A周边空点：", meAroundSpace},
                                                          {"&B无线比例：", meWXZoomScale},
                                                          {"&Y有线比例：", meYXZoomScale},
                                                          {"&P插图比例：", mePictZoomScale}};
  row = 1;
  for (const auto& [caption, control] : pictureRows) {
    pictureForm->addWidget(AddLabel(pictures, caption, control), row, 0);
    pictureForm->addWidget(control, row++, 1);
  }

  gbZoomPicture = NewGroupBox(tsTuBiao, "gbZoomPicture", "图表放大镜");
  // The check mark in the group's title is the setting itself, and a checkable group box disables
  // its contents while it is unchecked. UpdateEnabledStates therefore needs no line for the
  // magnifier.
  gbZoomPicture->setCheckable(true);
  auto* zoomForm = new QGridLayout(gbZoomPicture);
  meZoomWidth = AddNumberEdit(gbZoomPicture, "meZoomWidth", 6, "点", true);
  meZoomHeight = AddNumberEdit(gbZoomPicture, "meZoomHeight", 6, "点", true);
  meBorderWidth = AddNumberEdit(gbZoomPicture, "meBorderWidth", 6, "点", true);
  pnlZoomBorder = AddColorPanel(gbZoomPicture, "pnlZoomBorder", "放大镜的边框颜色");
  const std::pair<const char*, QWidget*> zoomRows[] = {{"&M镜面宽度：", meZoomWidth},
                                                       {"&N镜面高度：", meZoomHeight},
                                                       {"&Q边框宽度：", meBorderWidth},
                                                       {"&V边框颜色：", pnlZoomBorder}};
  row = 0;
  for (const auto& [caption, control] : zoomRows) {
    zoomForm->addWidget(AddLabel(gbZoomPicture, caption, control), row, 0);
    zoomForm->addWidget(control, row++, 1);
  }

  auto* textTables = NewGroupBox(tsTuBiao, "gbWXTable", "无线表格");
  auto* textForm = new QGridLayout(textTables);
  cbWXTableState = Named(new QComboBox(textTables), "cbWXTableState");
  edtWXDuanFont = AddFontEdit(textTables, "edtWXDuanFont", "段落中无线表格的字体");
  edtWXNoteFont = AddFontEdit(textTables, "edtWXNoteFont", "图说中无线表格的字体");
  const std::pair<const char*, QWidget*> textRows[] = {
      {"&G无线类别：", cbWXTableState}, {"&E段落字体：", edtWXDuanFont}, {"&T图说字体：", edtWXNoteFont}};
  row = 0;
  for (const auto& [caption, control] : textRows) {
    textForm->addWidget(AddLabel(textTables, caption, control), row, 0);
    textForm->addWidget(control, row++, 1);
  }

  grid->addWidget(tables, 0, 0);
  grid->addWidget(textTables, 1, 0);
  grid->addWidget(pictures, 0, 1);
  grid->addWidget(gbZoomPicture, 1, 1);
  connect(ckTransparent, &QCheckBox::toggled, this, &TfrmSystemParams::UpdateEnabledStates);
}

// Shows the settings of the page that do not depend on a section; ShowPage has RefreshSectionPart
// show the text-table fonts first.
void TfrmSystemParams::ShowTablePage() {
  edtInTableFont->SetRecord(Working.InTableFont);
  edtOutTableFont->SetRecord(Working.OutTableFont);
  const std::string points = Gbk(" 点");
  meLineWidth->setText(ToQString(PlacesText(Working.TableLineWidth, 6, points)));
  pnlLineColor->SetColor(Working.TableLineColor);
  ckPackLineTable->setChecked(Working.PackLineTable);
  ckTransparent->setChecked(Working.Transparent);
  pnlTransColor->SetColor(Working.TransColor);
  meAroundSpace->setText(ToQString(PlacesText(Working.AroundSpace, 6, points)));
  meWXZoomScale->setText(ToQString(PercentText(Working.TextTableScale)));
  meYXZoomScale->setText(ToQString(PercentText(Working.LineTableScale)));
  mePictZoomScale->setText(ToQString(PercentText(Working.PictureScale)));
  gbZoomPicture->setChecked(Working.ZoomPicture);
  meZoomWidth->setText(ToQString(PlacesText(Working.ZoomWidth, 6, points)));
  meZoomHeight->setText(ToQString(PlacesText(Working.ZoomHeight, 6, points)));
  meBorderWidth->setText(ToQString(PlacesText(Working.ZoomBorderWidth, 6, points)));
  pnlZoomBorder->SetColor(Working.ZoomBorderColor);
  UpdateEnabledStates();
}

// The text-table fonts are stored by StoreTextTableFonts, so StorePage calls both for this page.
void TfrmSystemParams::StoreTablePage() {
  Working.InTableFont = edtInTableFont->Record;
  Working.OutTableFont = edtOutTableFont->Record;
  Working.TableLineWidth = PointByte(LeadingNumber(FromQString(meLineWidth->text())));
  Working.TableLineColor = pnlLineColor->Color;
  Working.PackLineTable = ckPackLineTable->isChecked();
  Working.Transparent = ckTransparent->isChecked();
  Working.TransColor = pnlTransColor->Color;
  Working.AroundSpace = PointByte(LeadingNumber(FromQString(meAroundSpace->text())));
  // The three picture scales are kept as factors, so a typed 80 is stored as 0.8.
  Working.TextTableScale = static_cast<float>(LeadingNumber(FromQString(meWXZoomScale->text())) * 0.01);
  Working.LineTableScale = static_cast<float>(LeadingNumber(FromQString(meYXZoomScale->text())) * 0.01);
  Working.PictureScale = static_cast<float>(LeadingNumber(FromQString(mePictZoomScale->text())) * 0.01);
  Working.ZoomPicture = gbZoomPicture->isChecked();
  // The magnifier's measures are stored as typed, sign included, without the clamp to a byte that
  // the line width and the surrounding space get.
  Working.ZoomWidth = LeadingNumber(FromQString(meZoomWidth->text()));
  Working.ZoomHeight = LeadingNumber(FromQString(meZoomHeight->text()));
  Working.ZoomBorderWidth = LeadingNumber(FromQString(meBorderWidth->text()));
  Working.ZoomBorderColor = pnlZoomBorder->Color;
}

// ---- Page 检索 ----------------------------------------------------------------------------------

void TfrmSystemParams::BuildSearchPage() {
  // Builds the page and connects the two groups that grey other controls: the save mode governs
  // the file name, and the highlight style the colours and the list check mark.
  auto* grid = new QGridLayout(tsSearchResults);
  rgSaveResult = AddOptionGroup(tsSearchResults, "rgSaveResult", "检索结果保存", {"&R不保存", "&P参数文件", "&I外部文件"});
  edtResultFile = NewEdit(rgSaveResult.Box, "edtResultFile", "保存检索结果的外部文件");
  // The filter lets a double click on the file name open the save dialog, besides noting the text
  // on entry.
  edtResultFile->installEventFilter(this);
  auto* save = static_cast<QVBoxLayout*>(rgSaveResult.Box->layout());
  save->addWidget(AddLabel(rgSaveResult.Box, "&S外部文件名称：", edtResultFile));
  save->addWidget(edtResultFile);
  rgLocation = AddOptionGroup(tsSearchResults, "rgLocation", "定位检索匹配", {"&T不定位", "&E第一次", "&L最后一次"});
  rgHLStyle = AddOptionGroup(tsSearchResults, "rgHLStyle", "高亮方式", {"&N不高亮", "&F首次匹配", "&A所有匹配"});
  gbHLColor = NewGroupBox(tsSearchResults, "gbHLColor", "高亮颜色");
  auto* colours = new QGridLayout(gbHLColor);
  pnlMatchFont = AddColorPanel(gbHLColor, "pnlMatchFont", "匹配词的前景颜色");
  pnlMatchBack = AddColorPanel(gbHLColor, "pnlMatchBack", "匹配词的背景颜色");
  colours->addWidget(AddLabel(gbHLColor, "&K前景颜色：", pnlMatchFont), 0, 0);
  colours->addWidget(pnlMatchFont, 0, 1);
  colours->addWidget(AddLabel(gbHLColor, "&B背景颜色：", pnlMatchBack), 1, 0);
  colours->addWidget(pnlMatchBack, 1, 1);
  ckListHighlight = NewCheckBox(tsSearchResults, "ckListHighlight", "&V高亮目录列表的匹配词");
  auto* marks = NewGroupBox(tsSearchResults, "gbLogicSymbols", "逻辑连接符号");
  auto* markGrid = new QGridLayout(marks);
  for (int m = 0; m < 8; ++m) {
    LogicEdits[m] = NewEdit(marks, kLogicEditNames[m]);
    // A mark is a single character; StoreSearchPage further requires that it converts to a single
    // byte.
    LogicEdits[m]->setMaxLength(1);
    LogicEdits[m]->setFixedWidth(40);
    LogicEdits[m]->installEventFilter(this);
    // Two marks share a grid line, each taking a label and an edit column. Mark 5 goes to row 2,
    // with its label in column 2 and its edit in column 3.
    markGrid->addWidget(AddLabel(marks, kLogicCaptions[m], LogicEdits[m]), m / 2, (m % 2) * 2);
    markGrid->addWidget(LogicEdits[m], m / 2, (m % 2) * 2 + 1);
  }
  grid->addWidget(rgSaveResult.Box, 0, 0);
  grid->addWidget(rgLocation.Box, 0, 1);
  grid->addWidget(rgHLStyle.Box, 1, 0);
  grid->addWidget(gbHLColor, 1, 1);
  grid->addWidget(ckListHighlight, 2, 0, 1, 2);
  grid->addWidget(marks, 3, 0, 1, 2);
  connect(rgSaveResult.Buttons, &QButtonGroup::idToggled, this, &TfrmSystemParams::UpdateEnabledStates);
  connect(rgHLStyle.Buttons, &QButtonGroup::idToggled, this, &TfrmSystemParams::UpdateEnabledStates);
}

void TfrmSystemParams::ShowSearchPage() {
  rgSaveResult.SetIndex(Working.SaveResultMode);
  edtResultFile->setText(ToQString(Working.ResultFile));
  rgLocation.SetIndex(Working.LocateMatch);
  rgHLStyle.SetIndex(Working.HighlightStyle);
  pnlMatchFont->SetColor(Working.MatchFontColor);
  pnlMatchBack->SetColor(Working.MatchBackColor);
  ckListHighlight->setChecked(Working.ListHighlight);
  // Each symbol is one byte in the settings and is made into a text of length 1 for its edit.
  for (int m = 0; m < 8; ++m) LogicEdits[m]->setText(ToQString(std::string(1, Working.LogicSymbols[m])));
  UpdateEnabledStates();
}

void TfrmSystemParams::StoreSearchPage() {
  Working.SaveResultMode = static_cast<uint8_t>(std::max(rgSaveResult.Index(), 0));
  Working.ResultFile = FromQString(edtResultFile->text());
  Working.LocateMatch = static_cast<uint8_t>(std::max(rgLocation.Index(), 0));
  Working.HighlightStyle = static_cast<uint8_t>(std::max(rgHLStyle.Index(), 0));
  Working.MatchFontColor = pnlMatchFont->Color;
  Working.MatchBackColor = pnlMatchBack->Color;
  Working.ListHighlight = ckListHighlight->isChecked();
  for (int m = 0; m < 8; ++m) {
    const std::string mark = FromQString(LogicEdits[m]->text());
    // An emptied edit, or a character that converts to more than one byte, leaves the former
    // symbol in force.
    if (mark.size() == 1) Working.LogicSymbols[m] = mark[0];
  }
}

// ---- Page 列表 ----------------------------------------------------------------------------------

void TfrmSystemParams::BuildListPage() {
  // Builds the sorting, thumbnail and list-style groups. The result list has the sort option 匹配,
  // which the normal list lacks, so its sort group has ids 0 to 2 instead of 0 to 3.
  auto* grid = new QGridLayout(tsListParams);
  auto* results = NewGroupBox(tsListParams, "gbResultList", "检索结果列表");
  auto* normal = NewGroupBox(tsListParams, "gbNormalList", "一般文章列表");
  rgResultItem = AddOptionGroup(results, "rgResultItem", "排序项目", {"&N自然", "&E日期", "&Z字数", "&M匹配"});
  rgResultDirect = AddOptionGroup(results, "rgResultDirect", "排列顺序", {"&B降序", "&A升序"});
  rgNormalItem = AddOptionGroup(normal, "rgNormalItem", "排序项目", {"&U自然", "&T日期", "&I字数"});
  rgNormalDirect = AddOptionGroup(normal, "rgNormalDirect", "排列顺序", {"&J降序", "&S升序"});
  auto* resultRow = new QHBoxLayout(results);
  resultRow->addWidget(rgResultItem.Box);
  resultRow->addWidget(rgResultDirect.Box);
  auto* normalRow = new QHBoxLayout(normal);
  normalRow->addWidget(rgNormalItem.Box);
  normalRow->addWidget(rgNormalDirect.Box);
  rgListDirect = AddOptionGroup(tsListParams, "rgListDirect", "列表项目排列", {"&G降序", "&F升序", "&R自然"});
  ckArticleCount = NewCheckBox(tsListParams, "ckArticleCount", "&V标示条目所含文章数");
  gbThumbnail = NewGroupBox(tsListParams, "gbThumbnail", "缺失缩略图");
  rgThumbnail = AddOptionGroup(gbThumbnail, "rgThumbnail", "处理方式", {"&C空白", "&L颜色", "&[创建", "&]图片"});
  gbThumbColor = NewGroupBox(gbThumbnail, "gbThumbColor", "&Y替代颜色");
  pnlThumbColor = AddColorPanel(gbThumbColor, "pnlThumbColor", "缩略图的替代颜色");
  (new QVBoxLayout(gbThumbColor))->addWidget(pnlThumbColor);
  gbThumbPicture = NewGroupBox(gbThumbnail, "gbThumbPicture", "&P替代图片");
  imgThumbPicture = Named(new QLabel(gbThumbPicture), "imgThumbPicture");
  imgThumbPicture->setFixedSize(80, 60);
  // A click on this sample chooses another picture, as long as its group is enabled.
  imgThumbPicture->installEventFilter(this);
  (new QVBoxLayout(gbThumbPicture))->addWidget(imgThumbPicture);
  auto* thumbRow = new QHBoxLayout(gbThumbnail);
  thumbRow->addWidget(rgThumbnail.Box);
  thumbRow->addWidget(gbThumbColor);
  thumbRow->addWidget(gbThumbPicture);
  ckSingleArticle = NewCheckBox(tsListParams, "ckSingleArticle", "&Q忽略单文章条目目录");
  rgListStyle = AddOptionGroup(tsListParams, "rgListStyle", "文章目录方式", {"&0无目录", "&K目录表", "&W索引树"});
  grid->addWidget(results, 0, 0);
  grid->addWidget(normal, 0, 1);
  grid->addWidget(rgListDirect.Box, 1, 0);
  grid->addWidget(rgListStyle.Box, 1, 1);
  grid->addWidget(gbThumbnail, 2, 0, 1, 2);
  grid->addWidget(ckArticleCount, 3, 0);
  grid->addWidget(ckSingleArticle, 3, 1);
  connect(rgThumbnail.Buttons, &QButtonGroup::idToggled, this, &TfrmSystemParams::UpdateEnabledStates);
}

void TfrmSystemParams::ShowListPage() {
  // Sort items are not stored as option numbers: SortOptionOfItem finds the option here and
  // SortItemTable gives the item back on storing. An item without a button in its group leaves
  // that group unchecked.
  rgResultItem.SetIndex(SortOptionOfItem(Working.ResultSortItem));
  rgResultDirect.SetIndex(Working.ResultSortOrder);
  rgNormalItem.SetIndex(SortOptionOfItem(Working.NormalSortItem));
  rgNormalDirect.SetIndex(Working.NormalSortOrder);
  rgListDirect.SetIndex(Working.ListOrder);
  ckArticleCount->setChecked(Working.ShowItemCount);
  rgThumbnail.SetIndex(Working.ThumbnailMode);
  pnlThumbColor->SetColor(Working.ThumbColor);
  ckSingleArticle->setChecked(Working.SkipSingleList);
  rgListStyle.SetIndex(Working.ListStyle);
  UpdateEnabledStates();
  DrawThumbSample();
}

void TfrmSystemParams::StoreListPage() {
  // With nothing checked the index is -1, which must not reach the table. The stored sort item is
  // kept then, so one that the group cannot show survives an OK.
  if (rgResultItem.Index() >= 0) Working.ResultSortItem = SortItemTable[rgResultItem.Index()];
  if (rgNormalItem.Index() >= 0) Working.NormalSortItem = SortItemTable[rgNormalItem.Index()];
  // For the groups below an unchecked state is stored as option 0.
  Working.ResultSortOrder = static_cast<uint8_t>(std::max(rgResultDirect.Index(), 0));
  Working.NormalSortOrder = static_cast<uint8_t>(std::max(rgNormalDirect.Index(), 0));
  Working.ListOrder = static_cast<uint8_t>(std::max(rgListDirect.Index(), 0));
  Working.ShowItemCount = ckArticleCount->isChecked();
  Working.ThumbnailMode = static_cast<uint8_t>(std::max(rgThumbnail.Index(), 0));
  Working.ThumbColor = pnlThumbColor->Color;
  Working.SkipSingleList = ckSingleArticle->isChecked();
  Working.ListStyle = static_cast<uint8_t>(std::max(rgListStyle.Index(), 0));
}

// ---- Page 其它 ----------------------------------------------------------------------------------

void TfrmSystemParams::BuildOtherPage() {
  auto* grid = new QGridLayout(tsOtherParams);
  // The work folder is the program's private folder, made for this run: it is shown, not chosen,
  // because the program deletes its page files there.
  edtTempPath = NewReadout(tsOtherParams, "edtTempPath", "系统临时文件的存放路径");
  auto* pathRow = new QHBoxLayout;
  pathRow->addWidget(AddLabel(tsOtherParams, "&T临时文件路径：", edtTempPath));
  pathRow->addWidget(edtTempPath);
  auto* selected = NewGroupBox(tsOtherParams, "gbSelected", "选中条目");
  auto* selectedGrid = new QGridLayout(selected);
  pnlSeledFont = AddColorPanel(selected, "pnlSeledFont", "选中条目的前景颜色");
  pnlSeledBack = AddColorPanel(selected, "pnlSeledBack", "选中条目的背景颜色");
  pnlSeledMatchFont = AddColorPanel(selected, "pnlSeledMatchFont", "选中匹配词的前景颜色");
  pnlSeledMatchBack = AddColorPanel(selected, "pnlSeledMatchBack", "选中匹配词的背景颜色");
  const std::pair<const char*, QWidget*> colourRows[] = {{"&K前景颜色：", pnlSeledFont},
                                                         {"&M背景颜色：", pnlSeledBack},
                                                         {"&Q前景颜色：", pnlSeledMatchFont},
                                                         {"&W背景颜色：", pnlSeledMatchBack}};
  int row = 0;
  for (const auto& [caption, control] : colourRows) {
    // Two colours share a grid line: the third, with row 2, goes to grid row 1 and columns 0 and
    // 1.
    selectedGrid->addWidget(AddLabel(selected, caption, control), row / 2, (row % 2) * 2);
    selectedGrid->addWidget(control, row / 2, (row % 2) * 2 + 1);
    ++row;
  }
  ckOnlySelect = NewCheckBox(tsOtherParams, "ckOnlySelect", "&L只阅读被选中的文章");
  rgFormatStyle = AddOptionGroup(tsOtherParams, "rgFormatStyle", "版图浏览方式", {"&PDF方式", "&JPG方式"});
  rgFontState = AddOptionGroup(tsOtherParams, "rgFontState", "文字繁简方式", {"&I简体", "&F繁体"});
  ckAutoHideIndex = NewCheckBox(tsOtherParams, "ckAutoHideIndex", "&U自动隐藏左侧索引栏");
  ckItemIndate = NewCheckBox(tsOtherParams, "ckItemIndate", "&V历史项目保留：");
  edtItemIndate = AddNumberEdit(tsOtherParams, "edtItemIndate", 6, "天", false);
  auto* historyRow = new QHBoxLayout;
  historyRow->addWidget(ckItemIndate);
  historyRow->addWidget(edtItemIndate);
  ckBatchContent = NewCheckBox(tsOtherParams, "ckBatchContent", "&B批量另存和打印正文");
  auto* links = NewGroupBox(tsOtherParams, "gbLinks", "文章连接");
  // The four check marks below are bits of one setting, Working.LinkStyle, split up in
  // ShowOtherPage and joined again in StoreOtherPage.
  auto* linkGrid = new QGridLayout(links);
  pnlLinkColor = AddColorPanel(links, "pnlLinkColor", "文章连接的文字颜色");
  ckLinkBold = NewCheckBox(links, "ckLinkBold", "&G粗体");
  ckLinkItalic = NewCheckBox(links, "ckLinkItalic", "&N斜体");
  ckLinkUnderline = NewCheckBox(links, "ckLinkUnderline", "&S下划线");
  ckLinkStrikeout = NewCheckBox(links, "ckLinkStrikeout", "&E删除线");
  linkGrid->addWidget(AddLabel(links, "&Y文字颜色：", pnlLinkColor), 0, 0);
  linkGrid->addWidget(pnlLinkColor, 0, 1, 1, 3);
  linkGrid->addWidget(ckLinkBold, 1, 0);
  linkGrid->addWidget(ckLinkItalic, 1, 1);
  linkGrid->addWidget(ckLinkUnderline, 1, 2);
  linkGrid->addWidget(ckLinkStrikeout, 1, 3);
  ckRelated = NewCheckBox(tsOtherParams, "ckRelated", "&R显示上下篇文章信息");
  rgOpenLink = AddOptionGroup(tsOtherParams, "rgOpenLink", "打开连接项目", {"&A双击", "&C单击"});
  ckEmptyNodeInfo = NewCheckBox(tsOtherParams, "ckEmptyNodeInfo", "&Z显示无文章节点信息");
  grid->addLayout(pathRow, 0, 0, 1, 3);
  grid->addWidget(selected, 1, 0, 1, 2);
  grid->addWidget(links, 1, 2);
  grid->addWidget(rgFormatStyle.Box, 2, 0);
  grid->addWidget(rgFontState.Box, 2, 1);
  grid->addWidget(rgOpenLink.Box, 2, 2);
  grid->addWidget(ckOnlySelect, 3, 0);
  grid->addWidget(ckAutoHideIndex, 3, 1);
  grid->addWidget(ckBatchContent, 3, 2);
  grid->addLayout(historyRow, 4, 0);
  grid->addWidget(ckRelated, 4, 1);
  grid->addWidget(ckEmptyNodeInfo, 4, 2);
  connect(ckItemIndate, &QCheckBox::toggled, this, &TfrmSystemParams::UpdateEnabledStates);
}

void TfrmSystemParams::ShowOtherPage() {
  // Shown for information; StoreOtherPage does not read it back.
  edtTempPath->setText(ToQString(Working.WorkDir));
  pnlSeledFont->SetColor(Working.SelectFontColor);
  pnlSeledBack->SetColor(Working.SelectBackColor);
  pnlSeledMatchFont->SetColor(Working.SelectMatchFontColor);
  pnlSeledMatchBack->SetColor(Working.SelectMatchBackColor);
  // The check mark says the opposite of the setting: reading just the selected articles is
  // ReadAllItems being off. StoreOtherPage negates it again.
  ckOnlySelect->setChecked(!Working.ReadAllItems);
  // The first option is PDF, so a value of 0 checks option 1 and a value of 1 or more checks
  // option 0. Storing gives 1 or 0 back.
  rgFormatStyle.SetIndex(1 - std::min<int>(Working.PdfPageImages, 1));
  rgFontState.SetIndex(Working.ChineseScript);
  ckAutoHideIndex->setChecked(Working.AutoHideIndex);
  // The sign of HistoryDays carries the check mark and its size the number of days. -30 shows as
  // 30 days with the mark off, so the number is not lost while the limit is not in use.
  ckItemIndate->setChecked(Working.HistoryDays > 0);
  edtItemIndate->setText(ToQString(PlacesText(std::abs(Working.HistoryDays), 6, Gbk(" 天"))));
  ckBatchContent->setChecked(Working.BatchContent);
  pnlLinkColor->SetColor(Working.LinkColor);
  ckLinkBold->setChecked(Working.LinkStyle & fsBold);
  ckLinkItalic->setChecked(Working.LinkStyle & fsItalic);
  ckLinkUnderline->setChecked(Working.LinkStyle & fsUnderline);
  ckLinkStrikeout->setChecked(Working.LinkStyle & fsStrikeOut);
  ckRelated->setChecked(Working.ShowRelated);
  rgOpenLink.SetIndex(Working.OpenLinkStyle);
  ckEmptyNodeInfo->setChecked(Working.ShowEmptyNodes);
  UpdateEnabledStates();
}

void TfrmSystemParams::StoreOtherPage() {
  Working.SelectFontColor = pnlSeledFont->Color;
  Working.SelectBackColor = pnlSeledBack->Color;
  Working.SelectMatchFontColor = pnlSeledMatchFont->Color;
  Working.SelectMatchBackColor = pnlSeledMatchBack->Color;
  Working.ReadAllItems = !ckOnlySelect->isChecked();
  Working.PdfPageImages = rgFormatStyle.Index() == 0 ? 1 : 0;
  Working.ChineseScript = static_cast<uint8_t>(std::max(rgFontState.Index(), 0));
  Working.AutoHideIndex = ckAutoHideIndex->isChecked();
  // The opposite of ShowOtherPage: 30 typed is stored as 30 with the mark on and as -30 with it
  // off. A number of 0 has no sign, so its mark is off when the page is shown next.
  const int days = std::abs(LeadingNumber(FromQString(edtItemIndate->text())));
  Working.HistoryDays = ckItemIndate->isChecked() ? days : -days;
  Working.BatchContent = ckBatchContent->isChecked();
  Working.LinkColor = pnlLinkColor->Color;
  Working.LinkStyle = static_cast<uint8_t>((ckLinkBold->isChecked() ? fsBold : 0) |
                                           (ckLinkItalic->isChecked() ? fsItalic : 0) |
                                           (ckLinkUnderline->isChecked() ? fsUnderline : 0) |
                                           (ckLinkStrikeout->isChecked() ? fsStrikeOut : 0));
  Working.ShowRelated = ckRelated->isChecked();
  Working.OpenLinkStyle = static_cast<uint8_t>(std::max(rgOpenLink.Index(), 0));
  Working.ShowEmptyNodes = ckEmptyNodeInfo->isChecked();
}

// ---- Enabled states, loading and storing --------------------------------------------------------

void TfrmSystemParams::UpdateEnabledStates() {
  auto enable = [](QWidget* control, bool on) {
    control->setEnabled(on);
    // Group boxes grey their own contents, but a label beside a single control has to be looked up
    // by name and greyed with it.
    if (auto* label = control->parentWidget()->findChild<QLabel*>(QStringLiteral("lbl") + control->objectName()))
      label->setEnabled(on);
  };
  // Entry 3 is 任意比例, the one mode in which a typed scale applies.
  enable(edtPDFScale, cbFormatScale->currentIndex() == 3);
  enable(cbSingleMusic, !MusicList.empty() && rgMusicStyle.Index() == 1);
  enable(pnlTransColor, ckTransparent->isChecked());
  enable(edtResultFile, rgSaveResult.Index() == 2);
  // Style 0 highlights nothing, so its colours and the list's check mark have no use.
  gbHLColor->setEnabled(rgHLStyle.Index() != 0);
  ckListHighlight->setEnabled(rgHLStyle.Index() != 0);
  gbThumbColor->setEnabled(rgThumbnail.Index() == 1);
  gbThumbPicture->setEnabled(rgThumbnail.Index() == 3);
  edtItemIndate->setEnabled(ckItemIndate->isChecked());
}

// Fills the controls of a page from Working and overwrites what they held, without storing it.
// AllSettingsPages goes through the pages one by one, and an unknown number does nothing.
void TfrmSystemParams::ShowPage(int page) {
  if (page == AllSettingsPages) {
    for (int p = 0; p < SettingsPageCount; ++p) ShowPage(p);
    return;
  }
  switch (page) {
    case 0: ShowBackgroundPage(); break;
    // No entry in the kind list is passed on as -1, which empties the page's rows.
    case 1: ShowSummaryRows(cbArticleState->currentData().isValid() ? cbArticleState->currentData().toInt() : -1); break;
    case 2:
      RefreshSectionPart(cbContentState, &TfrmSystemParams::ShowContentFonts);
      ckFormatText->setChecked(Working.FormatTextFirst);
      break;
    case 3:
      RefreshSectionPart(cbNoteState, &TfrmSystemParams::ShowCaptionFonts);
      ckSameMain->setChecked(Working.SameWidthCaption);
      break;
    case 4:
      RefreshSectionPart(cbWXTableState, &TfrmSystemParams::ShowTextTableFonts);
      ShowTablePage();
      break;
    case 5: ShowSearchPage(); break;
    case 6: ShowListPage(); break;
    case 7: ShowOtherPage(); break;
    default: break;
  }
}

// The reverse of ShowPage. For pages with a kind or section list it stores the part noted as on
// show; the other parts were stored when the user switched away from them.
void TfrmSystemParams::StorePage(int page) {
  if (page == AllSettingsPages) {
    for (int p = 0; p < SettingsPageCount; ++p) StorePage(p);
    return;
  }
  switch (page) {
    case 0: StoreBackgroundPage(); break;
    case 1: StoreSummaryRows(SummaryKindShown); break;
    case 2:
      StoreContentFonts(ContentSectionShown);
      Working.FormatTextFirst = ckFormatText->isChecked();
      break;
    case 3:
      StoreCaptionFonts(CaptionSectionShown);
      Working.SameWidthCaption = ckSameMain->isChecked();
      break;
    case 4:
      StoreTextTableFonts(TextTableSectionShown);
      StoreTablePage();
      break;
    case 5: StoreSearchPage(); break;
    case 6: StoreListPage(); break;
    case 7: StoreOtherPage(); break;
    default: break;
  }
}

// Takes one page or all pages from source into Working and shows them. With a single page, the
// other pages keep both their part of Working and the unsaved entries in their controls.
void TfrmSystemParams::LoadSettings(const TSystemParam& source, int page, TArticleState kind) {
  const TSystemParam taken = SettingsWorkingCopy(source);
  if (page == AllSettingsPages) Working = taken;
  else CopyPageSettings(page, taken, Working);
  if (page == AllSettingsPages || page == 1) {
    const int entry = cbArticleState->findData(static_cast<int>(kind));
    // The list's handler would first store the rows on show into Working, spoiling the settings
    // just loaded. ShowPage below shows the chosen kind instead.
    const QSignalBlocker quiet(cbArticleState);
    // A kind that is not in the list, because its feature is missing, leaves the list where it
    // was.
    cbArticleState->setCurrentIndex(entry >= 0 ? entry : cbArticleState->currentIndex());
  }
  ShowPage(page);
}

// Entries still in the controls have to reach Working first, or the copy into SystemParam would
// miss them.
void TfrmSystemParams::StoreSettings() {
  StorePage(AllSettingsPages);
  CopyPageSettings(AllSettingsPages, Working, SystemParam);
}

// Puts the default style into the page on show and leaves the other pages alone. Nothing reaches
// SystemParam until the dialog is confirmed, so 放弃 still undoes it.
void TfrmSystemParams::btnDefaultClick() {
  const QVariant kind = cbArticleState->currentData();
  LoadSettings(DefaultSystemParam, pcParameters->currentIndex(),
               static_cast<TArticleState>(kind.isValid() ? kind.toInt() : asArticle));
}

std::string TfrmSystemParams::HelpTopic() const { return SettingsHelpTopic(pcParameters->currentIndex()); }

// The Escape key comes through here. The base class would end the dialog with 0, but this form
// uses 2 for a cancelled dialog, as the 放弃 button does.
void TfrmSystemParams::reject() { done(2); }

// ---- Entering and leaving edits -----------------------------------------------------------------

void TfrmSystemParams::EnterEdit(QLineEdit* edit) {
  enteredText_[edit] = edit->text();
  // When the edit is entered by the mouse, the press that follows the focus change would place the
  // cursor and undo the selection, so selecting waits until those events are through.
  QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
}

// Checks a scale when its edit is left. A valid one is rewritten in the standard form with its
// percent sign. For an invalid one the former text comes back first, so both answers leave a
// usable value, and Retry merely returns the focus to the edit.
bool TfrmSystemParams::LeaveScaleEdit(QLineEdit* edit) {
  const int percent = LeadingNumber(FromQString(edit->text()));
  if (SettingsScaleValid(percent)) {
    edit->setText(ToQString(PlacesText(percent, 7, " %")));
    return true;
  }
  edit->setText(enteredText_.value(edit, edit->text()));
  if (ShowMessageBox(SettingsScaleMessage(), mtError, mbRetry | mbCancel) == mrRetry) edit->setFocus();
  return false;
}

// Hands over all eight marks with the position of the one being left, so the check can see it
// beside the others. A rejected mark is replaced by the former one, whether the answer is Retry or
// Ignore.
bool TfrmSystemParams::LeaveMarkEdit(int index) {
  std::array<std::string, 8> marks;
  for (int m = 0; m < 8; ++m) marks[m] = FromQString(LogicEdits[m]->text());
  const TMarkProblem problem = CheckLogicMark(marks, index);
  if (problem == mpNone) return true;
  QLineEdit* edit = LogicEdits[index];
  edit->setText(enteredText_.value(edit, edit->text()));
  if (ShowMessageBox(MarkProblemMessage(problem), mtError, mbRetry | mbIgnore) == mrRetry) edit->setFocus();
  return false;
}

// The order of the tests matters: labels with a buddy come first, then the samples and the two
// special edits, and only what is left gets the general treatment of line edits.
bool TfrmSystemParams::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  const QEvent::Type type = event->type();
  // A click on a label acts as its access key does: the control gets the focus with the shortcut
  // reason, which opens the chooser of a font edit or colour panel. The two sample pictures are
  // labels without a buddy and fall through to their own tests.
  if (auto* label = qobject_cast<QLabel*>(watched); label && label->buddy() && type == QEvent::MouseButtonRelease) {
    if (label->buddy()->isEnabled() && label->buddy()->focusPolicy() != Qt::NoFocus)
      label->buddy()->setFocus(Qt::ShortcutFocusReason);
    return false;
  }
  if (widget == imgBackExample && type == QEvent::MouseButtonRelease) {
    ChooseBackSample();
    return true;
  }
  if (widget == imgThumbPicture && type == QEvent::MouseButtonRelease) {
    if (gbThumbPicture->isEnabled()) ChooseThumbPicture();
    return true;
  }
  // A double click on the file name or on its label opens the save dialog. The single click before
  // it was handled above and just moved the focus.
  const bool resultFile = widget == edtResultFile || (widget && qobject_cast<QLabel*>(widget) &&
                                                      static_cast<QLabel*>(widget)->buddy() == edtResultFile);
  if (resultFile && type == QEvent::MouseButtonDblClick && edtResultFile->isEnabled()) {
    std::string file = FromQString(edtResultFile->text());
    if (SelectSaveFile(Gbk("保存检索结果文件"), (1u << 14) | (1u << 15), file) && !file.empty())
      edtResultFile->setText(ToQString(file));
    return true;
  }
  // This edit is tested before the general part, since its text is a count that is neither noted
  // nor checked. The chooser opens after the event is done, and returning false lets the edit
  // handle the event as usual.
  if (widget == edtGaiYaoItems) {
    const bool entered = type == QEvent::FocusIn && EnteredByUser(static_cast<QFocusEvent*>(event));
    if (type == QEvent::MouseButtonRelease || entered)
      QTimer::singleShot(0, this, &TfrmSystemParams::edtGaiYaoItemsEnter);
    return false;
  }
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (!edit) return QDialog::eventFilter(watched, event);
  if (type == QEvent::FocusIn) {
    EnterEdit(edit);
  } else if (type == QEvent::FocusOut) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Another window coming to the front or a context menu opening is not leaving the edit.
    // Without this test a half-typed value would be checked, and perhaps rejected, at that moment.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
    if (edit == meTextScale || edit == meWXZoomScale || edit == meYXZoomScale || edit == mePictZoomScale) {
      LeaveScaleEdit(edit);
    } else if (const auto mark = std::find(LogicEdits.begin(), LogicEdits.end(), edit); mark != LogicEdits.end()) {
      LeaveMarkEdit(static_cast<int>(mark - LogicEdits.begin()));
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Returns 1 when the settings were stored and 2 for every other way of closing. All pages are
// loaded whichever one is opened, because StoreSettings writes all of them back.
int ShowSystemParams(int page, TArticleState kind) {
  TfrmSystemParams form(QApplication::activeWindow());
  form.LoadSettings(SystemParam, AllSettingsPages, kind);
  // A page number outside the range opens the nearest page: 12 gives 7 and -3 gives 0.
  form.pcParameters->setCurrentIndex(std::clamp(page, 0, SettingsPageCount - 1));
  const int result = form.exec();
  // The controls still exist after exec returns, so they can be read here before the form goes out
  // of scope.
  if (result == 1) form.StoreSettings();
  return result == 1 ? 1 : 2;
}

// Adds one menu item for each page, in page order. The object name is the prefix and the page
// number, so a prefix "mi" would give page 3 the name "mi3".
void AddSettingsPageItems(QMenu* menu, const char* prefix, const std::function<void(int page)>& open) {
  for (int page = 0; page < SettingsPageCount; ++page) {
    QAction* item = menu->addAction(ShownInScript(Gbk(SettingsPageCaptions()[page])));
    item->setObjectName(QString::fromLatin1(prefix) + QString::number(page));
    // open is captured by value, since the caller's function object may be gone when an item is
    // clicked later. With the menu as context, the connection ends when the menu is destroyed.
    QObject::connect(item, &QAction::triggered, menu, [open, page] { open(page); });
  }
}
