/*
 * Lets the user pick a colour by name or by its red, green and blue values, on top of a fixed
 * table sorted by integer colour value. SelectColor runs the form modally: SetColor loads the
 * starting colour, later edits reach Color through SpinChanged or ListClicked, and ShowSample
 * paints the result. List rows and table indices are the same numbers, so a row can be used
 * directly on the table. The quiet_ flag marks changes made by the code itself, so that filling
 * one control does not come back as a user's edit of another.
 */
#include "render/forms/ChooseColor.h"

#include "dataaccess/forms/FormSkin.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/PrintHelp.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <cctype>

using platform::FormText;

namespace {

// The names are kept as they have always been shown, spellings included.
constexpr TNamedColor kNamedColors[] = {
    {0x000000, "Black"},
    {0x800000, "Maroon"},
    {0x8B0000, "DarkRed"},
    {0xFF0000, "Red"},
    {0xFF4500, "OrangeRed"},
    {0x006400, "DarkGreen"},
    {0x008000, "Green"},
    {0x808000, "Olive"},
    {0xFF8C00, "DarkOrange"},
    {0xFFA500, "Orange"},
    {0xFFD700, "Gold"},
    {0x7CFC00, "LawnGreen"},
    {0x00FF00, "Lime"},
    {0x7FFF00, "Chartreuse"},
    {0xFFFF00, "Yellow"},
    {0xB8860B, "DarkGoldenrod"},
    {0x8B4513, "SaddleBrown"},
    {0xD2691E, "Chocolate"},
    {0xDAA520, "Goldenrod"},
    {0xB22222, "FireBrick"},
    {0x228B22, "ForestGreen"},
    {0x6B8E23, "OliveDrab"},
    {0xA52A2A, "Brown"},
    {0xA0522D, "Sienna"},
    {0x556B2F, "DarkOliveGreen"},
    {0xADFF2F, "GreenYellow"},
    {0x32CD32, "LimeGreen"},
    {0x9ACD32, "YellowGreen"},
    {0xDC143C, "Crimson"},
    {0xCD853F, "Peru"},
    {0xFF6347, "Tomato"},
    {0x2F4F4F, "DarkSlateGray"},
    {0xFF7F50, "Coral"},
    {0x2E8B57, "SeaGreen"},
    {0xCD5C5C, "IndianRed"},
    {0xF4A460, "SandyBrown"},
    {0x696969, "DimDray"},
    {0xBDB76B, "DarkKhaki"},
    {0x191970, "MidnightBlue"},
    {0x3CB371, "MediumSeaGreen"},
    {0xFA8072, "Salmon"},
    {0xE9967A, "DarkSalmon"},
    {0xFFA07A, "LightSalmon"},
    {0x7F7F7F, "Gray"},
    {0x00FF7F, "SpringGreen"},
    {0x000080, "Navy"},
    {0x800080, "Purple"},
    {0x008080, "Teal"},
    {0xF08080, "LightCoral"},
    {0x4B0082, "Indigo"},
    {0xC71585, "MediumVioletRed"},
    {0xDEB887, "BurlyWood"},
    {0x4B3D88, "DarkSlateBlue"},
    {0x00008B, "DarkBlue"},
    {0x8B008B, "DarkMagenta"},
    {0x008B8B, "DarkCyan"},
    {0xD2B48C, "Tan"},
    {0xF0E68C, "Khaki"},
    {0xBC8F8F, "RosyBrown"},
    {0x8FBC8F, "DarkSeaGreen"},
    {0x708090, "SlateGray"},
    {0x90EE90, "LightGreen"},
    {0xFF1493, "DeepPink"},
    {0xDB7093, "PaleVioletRed"},
    {0x98FB98, "PaleGreen"},
    {0x778899, "LightSlateGray"},
    {0x00FA9A, "MediumSpringGreen"},
    {0x5F9EA0, "CadetBlue"},
    {0xA9A9A9, "DarkGray"},
    {0x20B2AA, "LightSeaGreen"},
    {0x66CDAA, "MediumAquamarine"},
    {0xEEE8AA, "PaleGoldenrod"},
    {0xFFDEAD, "NavajoWhite"},
    {0xF5DEB3, "Wheat"},
    {0xFF69B4, "HotPink"},
    {0x4682B4, "SteelBlue"},
    {0xFFE4B5, "Moccasin"},
    {0xFFDAB9, "PeachPuff"},
    {0xC0C0C0, "Silver"},
    {0xFFB6C1, "LightPink"},
    {0xFFE4C4, "Bisque"},
    {0xFFC0CB, "Pink"},
    {0x9932CC, "DarkOrchid"},
    {0x48D1CC, "MediumTurquoise"},
    {0x0000CD, "MediumBlue"},
    {0x6A5ACD, "SlateBlue"},
    {0xFFEBCD, "BlancheDalmond"},
    {0xFFFACD, "LemonChiffon"},
    {0x40E0D0, "Turquoise"},
    {0x00CED1, "DarkTurquoise"},
    {0xFAFAD2, "LightGoldenrodYellow"},
    {0x9400D3, "DarkViolet"},
    {0xBA55D3, "MediumOrchid"},
    {0xD3D3D3, "LightGrey"},
    {0x7FFFD4, "Aquamarine"},
    {0xFFEFD5, "PapayaWhip"},
    {0xDA70D6, "Orchid"},
    {0xFAEBD7, "AntiqueWhite"},
    {0xD8BFD8, "Thistle"},
    {0x9370DB, "MediumPurple"},
    {0xDCDCDC, "Gainsboro"},
    {0xF5F5DC, "Beige"},
    {0xFFF8DC, "CornSilk"},
    {0xDDA0DD, "Plum"},
    {0xB0C4DE, "LightSteelBlue"},
    {0x9FAFDF, "NavyBlue"},
    {0xFFFFE0, "LightYellow"},
    {0x4169E1, "RoyalBlue"},
    {0xFFE4E1, "MistyRose"},
    {0x8A2BE2, "BlueViolet"},
    {0xADD8E6, "LightBlue"},
    {0xB0E0E6, "PowderBlue"},
    {0xFAF0E6, "Linen"},
    {0xFDF5E6, "Oldlace"},
    {0x87CEEB, "SkyBlue"},
    {0x6495ED, "CornFlowerBlue"},
    {0x7B68EE, "MediumSlateBlue"},
    {0xEE82EE, "Violet"},
    {0xAFEEEE, "PaleTurquoise"},
    {0xFFF5EE, "SeaShell"},
    {0xFFFAF0, "FloralWhite"},
    {0xF0FFF0, "Honeydew"},
    {0xFFFFF0, "Ivory"},
    {0xFFF0F5, "LavenderBlush"},
    {0xF5F5F5, "WhiteSmoke"},
    {0x87CEFA, "LightSkyBlue"},
    {0xE6E6FA, "Lavender"},
    {0xFFFAFA, "Snow"},
    {0xF5FFFA, "MintCream"},
    {0x0000FF, "Blue"},
    {0xFF00FF, "Fuchsia"},
    {0x1E90FF, "DodgerBlue"},
    {0x00BFFF, "DeepSkyBlue"},
    {0xF0F8FF, "AliceBlue"},
    {0xF8F8FF, "GhostWhite"},
    {0x00FFFF, "Aqua"},
    {0xE0FFFF, "LightCyan"},
    {0xF0FFFF, "Azure"},
    {0xFFFFFF, "White"},
};

}  // namespace

// Swaps the red and blue bytes and leaves green in place: OrangeRed, 0xFF4500, becomes 0x0045FF.
// The table order and the comparisons with a colour are based on this form, not on Rgb.
int32_t TNamedColor::Value() const {
  return static_cast<int32_t>(((Rgb & 0xFF) << 16) | (Rgb & 0xFF00) | ((Rgb >> 16) & 0xFF));
}

std::span<const TNamedColor> NamedColors() { return kNamedColors; }

// Scans from the start, so the table must stay in ascending Value() order for the first hit to be
// the nearest from above. Colour 0x000001 lies between Black (0) and Maroon (0x000080) and gives
// index 1. A negative colour gives 0, one above 0xFFFFFF gives -1.
int NamedColorAtLeast(int32_t colour) {
  const auto colors = NamedColors();
  for (size_t i = 0; i < colors.size(); ++i)
    if (colors[i].Value() >= colour) return static_cast<int>(i);
  return -1;
}

int NamedColorStartingWith(std::string_view text) {
  // Without this test an empty text would match the first entry, since a comparison over no
  // characters succeeds.
  if (text.empty()) return -1;
  const auto colors = NamedColors();
  for (size_t i = 0; i < colors.size(); ++i) {
    const std::string_view name = colors[i].Name;
    // The length test must come first, because std::equal reads as many characters from the name
    // as the text has. Typing "dark" gives index 2, DarkRed, the first of several names that fit.
    if (name.size() >= text.size() &&
        std::equal(text.begin(), text.end(), name.begin(), [](char a, char b) {
          // std::tolower is undefined for most negative values and char may be signed, hence the
          // casts.
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return static_cast<int>(i);
  }
  return -1;
}

std::string ColorSampleText(int32_t colour) {
  // The index may belong to a higher neighbour, so the value is compared again before the name is
  // used. 0x0045FF shows OrangeRed; 0x000001 lands on Maroon, differs from it and shows its
  // digits.
  const int index = NamedColorAtLeast(colour);
  if (index >= 0 && NamedColors()[static_cast<size_t>(index)].Value() == colour)
    return NamedColors()[static_cast<size_t>(index)].Name;
  return FormatString("%.8X", {int64_t(colour)});
}

TfrmColorParam::TfrmColorParam(QWidget* owner) : QDialog(owner) {
  setObjectName("frmColorParam");
  setWindowTitle(FormText("颜色设置"));
  const char* const spinNames[3][2] = {
      {"seRedValue", "&R红色："}, {"seGreenValue", "&G绿色："}, {"seBlueValue", "&B蓝色："}};
  // Addresses of the member pointers, so that the loop can create the spin boxes and store them in
  // their members.
  QSpinBox** spins[3] = {&seRedValue, &seGreenValue, &seBlueValue};
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(FormText(spinNames[i][1]), this);
    label->setGeometry(12, 14 + 30 * i, 60, 22);
    *spins[i] = Named(new QSpinBox(this), spinNames[i][0]);
    (*spins[i])->setRange(0, 255);
    (*spins[i])->setGeometry(72, 12 + 30 * i, 70, 24);
    // The buddy is the target of the label's & shortcut: the key moves the focus to the spin box.
    label->setBuddy(*spins[i]);
    connect(*spins[i], &QSpinBox::valueChanged, this, [this] { SpinChanged(); });
  }
  pnlColorSample = Named(new QLabel(this), "pnlColorSample");
  pnlColorSample->setAlignment(Qt::AlignCenter);
  pnlColorSample->setGeometry(12, 110, 130, 90);
  edtColorName = Named(new QLineEdit(this), "edtColorName");
  edtColorName->setGeometry(156, 12, 170, 24);
  lbColorName = Named(new QListWidget(this), "lbColorName");
  lbColorName->setGeometry(156, 40, 170, 200);
  // Rows are added in table order and the list must stay unsorted, because ListClicked uses the
  // row as the table index.
  for (const TNamedColor& color : NamedColors()) lbColorName->addItem(QString::fromLatin1(color.Name));
  btnOK = Named(new QPushButton(FormText("&O确定"), this), "btnOK");
  btnCancel = Named(new QPushButton(FormText("&X放弃"), this), "btnCancel");
  btnHelp = Named(new QPushButton(FormText("&H帮助"), this), "btnHelp");
  btnOK->setDefault(true);
  btnOK->setGeometry(340, 12, 80, 26);
  btnCancel->setGeometry(340, 44, 80, 26);
  btnHelp->setGeometry(340, 76, 80, 26);
  connect(lbColorName, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!quiet_) ListClicked(row);
  });
  connect(edtColorName, &QLineEdit::textEdited, this, [this](const QString& text) {
    const int row = NamedColorStartingWith(text.toStdString());
    if (row < 0) return;
    {
      // Keeps setCurrentRow from reaching ListClicked through the signal. The direct call below
      // then runs exactly once, also when the row was already current and no signal would come,
      // for instance after the spin boxes have moved the colour away from it.
      const QSignalBlocker blocker(lbColorName);
      lbColorName->setCurrentRow(row);
    }
    ListClicked(row);
  });
  connect(btnOK, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
  ConnectHelp(this, btnHelp, THelpTopic::ColourSettings);
  ConvertComponentTexts(this, csSimplified);
  ApplySkin(this);
  setFixedSize(432, 252);
}

// QDialog sends Escape and the closing of the window here. They end with 2, like btnCancel,
// instead of QDialog's own 0.
void TfrmColorParam::reject() { done(2); }

// The background comes from Color, so callers set Color before calling; the text is whatever the
// caller wants to be read on it.
void TfrmColorParam::ShowSample(const std::string& text) {
  const QColor color = ColorFromBGR(Color);
  // qGray weighs the channels as (11R + 16G + 5B) / 32, which decides the readable text colour:
  // pure red gives 87 and white text, yellow gives 215 and black text.
  pnlColorSample->setStyleSheet(QString("background: %1; color: %2;")
                                    .arg(color.name(), qGray(color.rgb()) < 128 ? "white" : "black"));
  pnlColorSample->setText(QString::fromLatin1(text.c_str()));
}

void TfrmColorParam::SetColor(int32_t colour) {
  const int row = NamedColorAtLeast(colour);
  // The calls below emit change signals. Unsuppressed, the list would replace the colour by the
  // entry's, and the first spin box would trigger a colour mixed from new red and old green and
  // blue.
  quiet_ = true;
  if (row >= 0) lbColorName->setCurrentRow(row);
  const QColor color = ColorFromBGR(colour);
  seRedValue->setValue(color.red());
  seGreenValue->setValue(color.green());
  seBlueValue->setValue(color.blue());
  quiet_ = false;
  // The colour is stored as given, even when the selected row is only the next higher entry:
  // 0x000001 selects Maroon but stays 0x000001.
  Color = colour;
  ShowSample(ColorSampleText(colour));
}

void TfrmColorParam::SpinChanged() {
  if (quiet_) return;
  Color = BGRFromColor(QColor(seRedValue->value(), seGreenValue->value(), seBlueValue->value()));
  // Shows the digits without looking for a name, and leaves the list row where it was. The digits
  // are in $BBGGRR order, so pure red reads 000000FF.
  ShowSample(FormatString("%.8X", {int64_t(Color)}));
}

void TfrmColorParam::ListClicked(int row) {
  // The list reports -1 when no row is current; that leaves the colour as it is.
  if (row < 0 || row >= static_cast<int>(NamedColors().size())) return;
  const TNamedColor& entry = NamedColors()[static_cast<size_t>(row)];
  const QColor color = ColorFromBGR(entry.Value());
  // Silences SpinChanged while the three boxes are set one after another; otherwise it would also
  // replace the name in the sample by digits.
  quiet_ = true;
  seRedValue->setValue(color.red());
  seGreenValue->setValue(color.green());
  seBlueValue->setValue(color.blue());
  quiet_ = false;
  Color = entry.Value();
  ShowSample(entry.Name);
}

int SelectColor(const std::string& title, int32_t& colour) {
  TfrmColorParam form(QApplication::activeWindow());
  // An empty title keeps the caption set by the constructor and leaves the tool tip empty.
  if (!title.empty()) {
    form.setWindowTitle(platform::ToQString(title));
    form.setToolTip(platform::ToQString(title));
  }
  form.SetColor(colour);
  const int result = form.exec();
  // Any other result leaves the caller's colour untouched.
  if (result == 1) colour = form.Color;
  return result;
}
