/*
 * Lets the user set paper, margins, header, footer and page background, then print or preview.
 * Margins are kept as whole percents of the paper in the spin boxes; the lengths in the edit
 * boxes, the page miniature and the shared PrintArea in printer pixels follow from them. A change
 * of printer or unit runs through LayOut or ApplyUnit to SetMargin, which updates all of these for
 * one edge. Margins reach SystemParam in StoreSettings, header and footer also when the user
 * switches between them. The dialog ends with 1 to print and 2 to give up.
 */
#include "render/forms/PrintDialog.h"

#include "dataaccess/forms/FormSkin.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/forms/ChooseFont.h"
#include "render/forms/ChoosePicture.h"
#include "render/forms/PrintHelp.h"
#include "render/forms/PrintPreview.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>

using platform::FormText;

namespace {

// The masks allow up to four (inches, millimetres) or seven (pixels) digits before the point, each
// optional, blanks shown as blanks.
const TLengthUnit kUnits[3] = {
    {"&I英寸", 2, "0000.00; "},
    {"&M毫米", 2, "0000.00; "},
    {"&E象素", 0, "0000000; "},
};

// Indexed by the TPageEdge value, as are the edit and spin boxes, so the order must stay that of
// the enumeration.
const char* const kEdgeNames[4][2] = {
    {"edtTopEdge", "udTopEdge"}, {"edtBottomEdge", "udBottomEdge"}, {"edtLeftEdge", "udLeftEdge"},
    {"edtRightEdge", "udRightEdge"}};

// Returns a reference so that the constructor can read a margin and StoreSettings can write it
// through the same function. The values are percents of the paper, not lengths.
int32_t& EdgeSetting(TPageEdge edge) {
  switch (edge) {
    case peTop: return SystemParam.PrintTopEdge;
    case peBottom: return SystemParam.PrintBottomEdge;
    case peLeft: return SystemParam.PrintLeftEdge;
    default: return SystemParam.PrintRightEdge;
  }
}

int RoundedInt(double value) { return static_cast<int>(std::lround(value)); }

// Clicks on the page miniature choose the page background.
class TClickFilter : public QObject {
 public:
  TClickFilter(QObject* parent, std::function<void()> clicked) : QObject(parent), clicked_(std::move(clicked)) {}
  // Reacts to the release of any mouse button and returns false, so the watched widget still gets
  // the event. The font box uses this filter too.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) clicked_();
    return false;
  }

 private:
  std::function<void()> clicked_;
};

}  // namespace

// Numbers out of range go to the nearest unit: -1 gives inches, 5 gives pixels.
const TLengthUnit& LengthUnit(int unit) { return kUnits[std::clamp(unit, 0, 2)]; }

// 2480 pixels at 300 dpi are 8.27 inches or 209.97 mm. An unknown resolution gives 0 in every
// unit, pixels included, and SetMargin then treats the paper as having no size.
double LengthInUnit(int pixels, int dpi, int unit) {
  if (dpi <= 0) return 0;
  switch (unit) {
    case 0: return static_cast<double>(pixels) / dpi;
    case 1: return pixels * 25.4 / dpi;
    default: return pixels;
  }
}

QString UnitText(double value, int unit) { return QString::number(value, 'f', LengthUnit(unit).Decimals); }

std::string MarginRangeMessage(double paperSize, int unit) {
  // The number is plain ASCII, which has the same bytes in UTF-8 and GBK, so it can be joined to
  // the GBK text directly.
  return platform::Gbk("数值取值范围为0到") + UnitText(paperSize, unit).toStdString() + platform::Gbk("之间！");
}

// Keeps references to the printer, sections and values without owning them, so they must outlive
// the dialog. The widgets are made first, then the printer's page is read, and LayOut comes last
// because it needs both.
TfrmPrintDlg::TfrmPrintDlg(QWidget* owner, QPrinter& printer, TContentSections* sections,
                           const TGaiYaoSections* values)
    : QDialog(owner), printer_(printer), sections_(sections), values_(values) {
  setObjectName("frmPrintDlg");
  setWindowTitle(FormText("设置打印参数"));

  pnlPageShadow = Named(new QFrame(this), "pnlPageShadow");
  pnlPageShadow->setStyleSheet("background: gray;");
  pnlPageSize = Named(new QFrame(this), "pnlPageSize");
  // The name in the selector keeps the border and background from spreading to the frames inside.
  pnlPageSize->setStyleSheet("QFrame#pnlPageSize { background: white; border: 1px solid black; }");
  pnlPrintWindow = Named(new QFrame(pnlPageSize), "pnlPrintWindow");
  pnlPrintWindow->setStyleSheet("QFrame#pnlPrintWindow { border: 1px dashed gray; }");
  imgWaterMark = Named(new QLabel(pnlPrintWindow), "imgWaterMark");
  imgWaterMark->setAlignment(Qt::AlignCenter);

  rgSizeUnit = Named(new QGroupBox(FormText("长度单位"), this), "rgSizeUnit");
  sizeUnits = new QButtonGroup(this);
  for (int u = 0; u < 3; ++u) {
    auto* button = new QRadioButton(FormText(kUnits[u].Caption), rgSizeUnit);
    button->setGeometry(10, 20 + 22 * u, 110, 20);
    // The button id is the unit number, so idClicked can be connected straight to ApplyUnit.
    sizeUnits->addButton(button, u);
  }
  gbPageSize = Named(new QGroupBox(FormText("纸张大小"), this), "gbPageSize");
  edtPageWidth = Named(new QLineEdit(gbPageSize), "edtPageWidth");
  edtPageHeight = Named(new QLineEdit(gbPageSize), "edtPageHeight");
  edtPageWidth->setReadOnly(true);
  edtPageHeight->setReadOnly(true);
  edtPageWidth->setGeometry(10, 20, 90, 22);
  edtPageHeight->setGeometry(10, 46, 90, 22);

  gbPageEdges = Named(new QGroupBox(FormText("页边距"), this), "gbPageEdges");
  for (int e = 0; e < 4; ++e) {
    edtEdges[e] = Named(new QLineEdit(gbPageEdges), kEdgeNames[e][0]);
    udEdges[e] = Named(new QSpinBox(gbPageEdges), kEdgeNames[e][1]);
    udEdges[e]->setRange(0, 100);
    edtEdges[e]->setGeometry(10, 20 + 26 * e, 80, 22);
    udEdges[e]->setGeometry(92, 20 + 26 * e, 50, 22);
    const auto edge = static_cast<TPageEdge>(e);
    // Filled before valueChanged is connected: the paper size is not known yet, so SetMargin must
    // not run here.
    udEdges[e]->setValue(std::clamp(EdgeSetting(edge), 0, 100));
    connect(edtEdges[e], &QLineEdit::editingFinished, this, [this, edge] { CommitMarginEdit(edge); });
    // Recalculates the length only if the new percent differs from the one the current margin
    // rounds to, so an exact typed length is not replaced by its rounded percent. The tiny lower
    // bound avoids dividing by a paper size of zero.
    connect(udEdges[e], &QSpinBox::valueChanged, this, [this, edge](int position) {
      if (RoundedInt(Margins[edge] * 100 / std::max(PaperSize(edge), 1e-9)) != position)
        SetMargin(edge, position * PaperSize(edge) / 100);
    });
  }

  rgPageItems = Named(new QGroupBox(FormText("页眉或页脚"), this), "rgPageItems");
  pageItems = new QButtonGroup(this);
  const char* const itemCaptions[2] = {"&D页眉", "&A页脚"};
  for (int i = 0; i < 2; ++i) {
    auto* button = new QRadioButton(FormText(itemCaptions[i]), rgPageItems);
    button->setGeometry(10 + 80 * i, 20, 75, 20);
    pageItems->addButton(button, i);
  }
  edtPageContent = Named(new QLineEdit(rgPageItems), "edtPageContent");
  edtPageContent->setGeometry(10, 44, 200, 22);
  edtPageFont = Named(new QLineEdit(rgPageItems), "edtPageFont");
  edtPageFont->setReadOnly(true);
  edtPageFont->setToolTip(FormText("页眉或页码的字体"));
  edtPageFont->setText(platform::ToQString(ProductTitle));
  edtPageFont->setGeometry(10, 70, 200, 26);
  edtPageFont->installEventFilter(new TClickFilter(this, [this] {
    // Works on a copy, so a cancelled font dialog leaves PageFont as it was. The new font reaches
    // the settings with the next StorePageItem.
    TFontRecord font = PageFont;
    if (SelectFont(platform::FromQString(edtPageFont->toolTip()), true, font) == 1) {
      PageFont = font;
      TColoredFont shown;
      AssignFontFromRecord(shown, PageFont, false, 1);
      edtPageFont->setFont(shown.Font);
    }
  }));
  cbPagePosition = Named(new QComboBox(rgPageItems), "cbPagePosition");
  // The index in this list is the stored alignment value, so reordering the entries would change
  // the meaning of saved settings.
  for (const char* position : {"居右", "居中", "居左", "右左", "左右"}) cbPagePosition->addItem(FormText(position));
  cbPagePosition->setGeometry(10, 100, 100, 22);

  btnSetPrint = Named(new QPushButton(FormText("&S设置"), this), "btnSetPrint");
  btnPreview = Named(new QPushButton(FormText("&V预览"), this), "btnPreview");
  btnStartPrint = Named(new QPushButton(FormText("&P打印"), this), "btnStartPrint");
  btnExitPrint = Named(new QPushButton(FormText("&X放弃"), this), "btnExitPrint");
  btnHelp = Named(new QPushButton(FormText("&H帮助"), this), "btnHelp");
  // Without sections or values there is nothing to lay out on preview pages, as when the picture
  // viewer opens this dialog.
  btnPreview->setEnabled(sections || values);
  btnStartPrint->setDefault(true);  // Enter in a margin box prints, never the printer set-up

  page_ = PrinterPage(printer_);
  TargetPageWidth = page_.Width;
  TargetPageHeight = page_.Height;
  printer_.setDocName(QApplication::applicationName());

  connect(sizeUnits, &QButtonGroup::idClicked, this, &TfrmPrintDlg::ApplyUnit);
  connect(pageItems, &QButtonGroup::idClicked, this, &TfrmPrintDlg::SelectPageItem);
  // The chosen picture goes straight into the settings, so it stays even if the dialog is then
  // left without printing.
  pnlPrintWindow->installEventFilter(new TClickFilter(this, [this] {
    if (SelectPicture(SystemParam.PrintBackPicture) == 1) DrawWaterMark();
  }));
  connect(btnSetPrint, &QPushButton::clicked, this, [this] {
    QPrintDialog setup(&printer_, this);
    if (setup.exec() == QDialog::Accepted) {
      // Another printer or paper changes the size in pixels. LayOut rebuilds everything from the
      // percents, so the margins keep their proportions on the new paper.
      page_ = PrinterPage(printer_);
      TargetPageWidth = page_.Width;
      TargetPageHeight = page_.Height;
      LayOut();
    }
  });
  connect(btnStartPrint, &QPushButton::clicked, this, [this] {
    StoreSettings();
    done(1);
  });
  connect(btnExitPrint, &QPushButton::clicked, this, [this] { done(2); });
  // OpenPreview has already stored the settings, so a result of 1 just closes the dialog for
  // printing. With any other result the dialog stays open.
  connect(btnPreview, &QPushButton::clicked, this, [this] {
    if (OpenPreview() == 1) done(1);
  });
  ConnectHelp(this, btnHelp, THelpTopic::PrintOutput);

  // Checking a button from code does not emit idClicked, so SelectPageItem and LayOut are called
  // directly below.
  sizeUnits->button(Unit)->setChecked(true);
  pageItems->button(0)->setChecked(true);
  SelectPageItem(0);
  ConvertComponentTexts(this, csSimplified);
  ApplySkin(this);
  LayOut();
}

// Escape and the window's close button come here. The base class would return 0; callers get the
// same 2 as from the exit button.
void TfrmPrintDlg::reject() { done(2); }

// The result is in the current unit, so it is valid once ApplyUnit has set both paper sizes.
double TfrmPrintDlg::PaperSize(TPageEdge edge) const {
  return edge == peTop || edge == peBottom ? PaperHeight : PaperWidth;
}

// Scales the paper so that its longer side fills 320 pixels times DpiScale. For 2480 x 3508
// portrait at DpiScale 1 the miniature is 226 x 320 and the window 410 x 457. The widgets around
// it are placed from these sizes.
void TfrmPrintDlg::LayOut() {
  const int longSide = RoundedInt(320 * DpiScale);
  const bool landscape = page_.Landscape();
  const int longPixels = std::max(1, landscape ? page_.Width : page_.Height);
  // The product is taken in 64 bits so that a large page cannot overflow it; the division then
  // cuts 226.2 to 226.
  const int shortSide = static_cast<int>(static_cast<int64_t>(longSide) * (landscape ? page_.Height : page_.Width) /
                                         longPixels);
  const int width = landscape ? longSide : shortSide, height = landscape ? shortSide : longSide;
  pnlPageSize->setGeometry(12, 12, width, height);
  pnlPageShadow->setGeometry(20, 20, width, height);
  PlacePrintWindow();
  const int clientWidth = std::max(width + 184, 409), clientHeight = std::max(height + 137, 426);
  setFixedSize(clientWidth, clientHeight);
  const int right = width + 30;
  rgSizeUnit->setGeometry(right, 8, 140, 92);
  gbPageSize->setGeometry(right, 104, 140, 78);
  gbPageEdges->setGeometry(right, 186, 150, 130);
  rgPageItems->setGeometry(12, height + 30, 220, 128);
  const int buttonsTop = height + 34;
  QPushButton* buttons[] = {btnSetPrint, btnPreview, btnStartPrint, btnExitPrint, btnHelp};
  for (int i = 0; i < 5; ++i) buttons[i]->setGeometry(clientWidth - 92, buttonsTop - 110 + 30 * i, 80, 26);
  // Recomputes paper size, margins and PrintArea for page_, which may just have changed.
  ApplyUnit(Unit);
  const int printerDpi = landscape ? page_.DpiX : page_.DpiY;
  // The ratio of printer to screen resolution with a negative sign: 600 dpi against 96 gives
  // -6.25. Code that reads PrintDrawFactor has to expect the sign.
  PrintDrawFactor = -static_cast<float>(printerDpi) / std::max(1, logicalDpiY());
  // Comes last because the image is made to the label's size, which the margins have just set.
  DrawWaterMark();
}

// Lengths are recomputed from the whole percents, not converted from the old unit. A margin typed
// as 1.00 inch on paper 8.27 wide is held as 12 percent, so choosing a unit again turns it into
// 0.99.
void TfrmPrintDlg::ApplyUnit(int unit) {
  Unit = std::clamp(unit, 0, 2);
  if (sizeUnits->checkedId() != Unit) sizeUnits->button(Unit)->setChecked(true);
  // The mask must be changed before SetMargin writes the new texts, which have to fit the new
  // unit's format.
  for (QLineEdit* edit : edtEdges) edit->setInputMask(LengthUnit(Unit).Mask);
  // The width must be in the new unit before the left and right margins are set, because SetMargin
  // divides by it. The height below comes first for the same reason.
  PaperWidth = LengthInUnit(page_.Width, page_.DpiX, Unit);
  SetMargin(peLeft, PaperWidth * udEdges[peLeft]->value() / 100);
  SetMargin(peRight, PaperWidth * udEdges[peRight]->value() / 100);
  edtPageWidth->setText(UnitText(PaperWidth, Unit));
  PaperHeight = LengthInUnit(page_.Height, page_.DpiY, Unit);
  SetMargin(peTop, PaperHeight * udEdges[peTop]->value() / 100);
  SetMargin(peBottom, PaperHeight * udEdges[peBottom]->value() / 100);
  edtPageHeight->setText(UnitText(PaperHeight, Unit));
}

// Stores the exact length in Margins but a rounded percent in the spin box. The spin box must be
// set before the two calls at the end, since both read the percent from it.
void TfrmPrintDlg::SetMargin(TPageEdge edge, double value) {
  Margins[edge] = value;
  const double size = PaperSize(edge);
  const int percent = size > 0 ? std::clamp(RoundedInt(value * 100 / size), 0, 100) : 0;
  {
    // Otherwise the spin box's valueChanged handler would run in the middle of this update.
    const QSignalBlocker quiet(udEdges[edge]);
    udEdges[edge]->setValue(percent);
  }
  edtEdges[edge]->setText(UnitText(value, Unit));
  PlacePrintWindow();
  SetAreaSide(edge);
}

// All four sides are positions from the top left corner in printer pixels, cut to whole numbers.
// On a page 3508 high, 10 percent at top and bottom gives Top 350 and Bottom 3157.
void TfrmPrintDlg::SetAreaSide(TPageEdge edge) {
  const double percent = udEdges[edge]->value();
  switch (edge) {
    case peTop: PrintArea.Top = static_cast<int32_t>(page_.Height * percent / 100); break;
    case peBottom: PrintArea.Bottom = static_cast<int32_t>(page_.Height * (1 - percent / 100)); break;
    case peLeft: PrintArea.Left = static_cast<int32_t>(page_.Width * percent / 100); break;
    case peRight: PrintArea.Right = static_cast<int32_t>(page_.Width * (1 - percent / 100)); break;
  }
}

// Draws the margins on the miniature from the percents. With 10 percent left and right on a width
// of 226, the window starts at 23 and is 226 - 45 = 181 wide.
void TfrmPrintDlg::PlacePrintWindow() {
  const int width = pnlPageSize->width(), height = pnlPageSize->height();
  const int top = udEdges[peTop]->value(), bottom = udEdges[peBottom]->value();
  const int left = udEdges[peLeft]->value(), right = udEdges[peRight]->value();
  pnlPrintWindow->setGeometry(RoundedInt(width * left / 100.0), RoundedInt(height * top / 100.0),
                              width - RoundedInt((left + right) * width / 100.0),
                              height - RoundedInt((top + bottom) * height / 100.0));
  imgWaterMark->setGeometry(0, 0, pnlPrintWindow->width(), pnlPrintWindow->height());
}

// Accepts lengths from 0 up to and including the paper size. Anything else, including text that is
// not a number, brings back the last accepted margin with a message.
bool TfrmPrintDlg::CommitMarginEdit(TPageEdge edge) {
  QString text = edtEdges[edge]->text().trimmed();
  bool ok = false;
  const double value = text.toDouble(&ok);
  const double size = PaperSize(edge);
  if (ok && value >= 0 && value <= size) {
    SetMargin(edge, value);
    return true;
  }
  // The valid text is restored before the message box opens: the box takes the focus, and a
  // further editingFinished then finds a value that passes.
  edtEdges[edge]->setText(UnitText(Margins[edge], Unit));
  ShowInfoBox(MarginRangeMessage(size, Unit));
  edtEdges[edge]->setFocus();
  return false;
}

void TfrmPrintDlg::StorePageItem() {
  // A negative EditedItem means that nothing has been loaded yet; storing the empty fields would
  // overwrite the saved header.
  if (EditedItem < 0) return;
  const std::string text = platform::FromQString(edtPageContent->text());
  // An empty selection has index -1 and is stored as 0, because the setting is unsigned.
  const auto position = static_cast<uint8_t>(std::max(0, cbPagePosition->currentIndex()));
  if (EditedItem == 0) {
    SystemParam.HeaderText = text;
    SystemParam.HeaderFont = PageFont;
    SystemParam.HeaderAlign = position;
  } else {
    SystemParam.FooterText = text;
    SystemParam.FooterFont = PageFont;
    SystemParam.FooterAlign = position;
  }
}

// EditedItem records where StorePageItem will write the fields, so it has to change together with
// them.
void TfrmPrintDlg::LoadPageItem(int index) {
  EditedItem = index;
  edtPageContent->setText(platform::ToQString(index == 0 ? SystemParam.HeaderText : SystemParam.FooterText));
  PageFont = index == 0 ? SystemParam.HeaderFont : SystemParam.FooterFont;
  TColoredFont shown;
  AssignFontFromRecord(shown, PageFont, false, 1);
  edtPageFont->setFont(shown.Font);
  // A stored value above 4 would match no entry of the list and is shown as the last one.
  cbPagePosition->setCurrentIndex(std::min<int>(index == 0 ? SystemParam.HeaderAlign : SystemParam.FooterAlign, 4));
}

// Header and footer share the same fields, so the edited item must be stored before the other one
// is loaded, or its changes would be lost.
void TfrmPrintDlg::SelectPageItem(int index) {
  StorePageItem();
  LoadPageItem(index);
}

void TfrmPrintDlg::StoreSettings() {
  StorePageItem();
  // Saved as percents, so the margins also suit another paper size.
  for (int e = 0; e < 4; ++e) EdgeSetting(static_cast<TPageEdge>(e)) = udEdges[e]->value();
}

void TfrmPrintDlg::DrawWaterMark() {
  QImage image(std::max(1, imgWaterMark->width()), std::max(1, imgWaterMark->height()), QImage::Format_RGB32);
  // This colour remains visible when no background picture is set, and also covers the undefined
  // pixels of the new image.
  image.fill(palette().color(QPalette::Disabled, QPalette::Text));
  if (SystemParam.PrintBackPicture && !SystemParam.PrintBackPicture->isNull()) {
    // The rectangle names its last pixel, hence the width and height less one.
    TPageDecoration decoration({0, 0, image.width() - 1, image.height() - 1}, 1);
    TImageCanvas canvas(image);
    decoration.DrawPageBackground(canvas, 0);
  }
  imgWaterMark->setPixmap(QPixmap::fromImage(image));
}

// Switches the shared page size and PrintArea to preview pixels while the preview runs and puts
// the printer's values back afterwards. Settings are stored first, so they are kept even if
// nothing is printed.
int TfrmPrintDlg::OpenPreview() {
  // Brings PrintArea and PrintDrawFactor up to date before they are copied for the preview.
  LayOut();
  const TPrintArea saved = PrintArea;
  StoreSettings();
  double ratio = 1;
  const QSize page = PreviewPageSize(page_.Width, page_.Height, ratio);
  TargetPageWidth = page.width();
  TargetPageHeight = page.height();
  // The area shrinks by the same ratio as the page: with a ratio of 0.25 a left side of 350
  // becomes 87.
  const TPrintArea area{static_cast<int32_t>(saved.Left * ratio), static_cast<int32_t>(saved.Top * ratio),
                        static_cast<int32_t>(saved.Right * ratio), static_cast<int32_t>(saved.Bottom * ratio)};
  PrintArea = area;
  // The preview lays its pages out on the printer's paper, so that it counts the printed pages.
  const TPreviewPaper paper{saved, page_.Width, page_.Height, PrintDrawFactor, page_.DpiY};
  int result = 2;
  {
    TfrmPreview preview(this, sections_, values_, page, paper);
    result = preview.exec();
  }
  // Comes after the preview has been destroyed. Printing that follows a result of 1 needs the area
  // in printer pixels again.
  PrintArea = saved;
  TargetPageWidth = page_.Width;
  TargetPageHeight = page_.Height;
  return result;
}

// Returns 1 when the user wants to print and 2 otherwise. On 1 the caller prints with the
// PrintArea and PrintDrawFactor set here.
int ShowPrintDialog(TContentSections* sections, const TGaiYaoSections* values) {
  TfrmPrintDlg dialog(QApplication::activeWindow(), ProgramPrinter(), sections, values);
  return dialog.exec();
}

int ShowPrintPreview(TContentSections* sections, const TGaiYaoSections* values) {
  // This dialog is not shown; it is built for its page and margin calculations and to be the
  // preview's parent.
  TfrmPrintDlg dialog(QApplication::activeWindow(), ProgramPrinter(), sections, values);
  const int result = dialog.OpenPreview();
  if (result == 1) dialog.StoreSettings();
  return result;
}
