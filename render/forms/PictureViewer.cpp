/*
 * Shows one picture or one stored table in a dialog with zoom, scrolling, a magnifier, saving and
 * printing. Zoom requests from the buttons, the spin box, Fit and the first show all end in
 * SetZoom, which builds what the label displays and then brings the zoom value, scale box, buttons
 * and magnifier in line with it. A picture is stretched by the label, while a table is redrawn
 * from its stored bytes for each zoom. Mouse and wheel events reach the viewer through one event
 * filter. Picture formats are saved from Shown, but printing and the web page go back to the
 * stored picture or table.
 */
#include "render/forms/PictureViewer.h"

#include "dataaccess/StartupConfig.h"
#include "dataaccess/TiffWriter.h"
#include "dataaccess/forms/FileDialogs.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "foundation/Tools.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/Canvas.h"
#include "render/OutputFiles.h"
#include "render/PrintEngine.h"
#include "render/TabDraw.h"
#include "render/TabHtml.h"
#include "render/TableBlock.h"
#include "render/forms/PrintDialog.h"
#include "render/forms/PrintHelp.h"
#include "render/forms/PrintPrinter.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>

#include <cmath>

using platform::FormText;

namespace {

// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int RoundInt(double value) { return static_cast<int>(std::lround(value)); }

// The largest side of a zoomed table bitmap: a zoom that would need more is not shown.
constexpr int kLargestBitmapSide = 20000;

// File types offered for saving. Windows metafiles (codes 3 and 4) have no writer here and are
// left out of both.
constexpr uint32_t kTableSaveTypes = 734 & ~(FormatBit(3) | FormatBit(4));
constexpr uint32_t kPictureSaveTypes = 94 & ~(FormatBit(3) | FormatBit(4));

// The bitmap a table draws into at f pixels per unit, filled with the viewer's background.
QImage TableBackground(int width, int height) {
  // A new QImage has undefined pixels, so one of the branches has to cover it completely. A
  // background picture that is switched on but absent or null falls back to the plain colour.
  QImage bitmap(width, height, QImage::Format_RGB32);
  if (SystemParam.FillWithPicture && SystemParam.BackPicture && !SystemParam.BackPicture->isNull()) {
    QPainter painter(&bitmap);
    painter.drawTiledPixmap(bitmap.rect(), QPixmap::fromImage(*SystemParam.BackPicture));
  } else {
    bitmap.fill(ColorFromBGR(SystemParam.BackColor));
  }
  return bitmap;
}

// The height the table draws at `scale` pixels per unit.
int TableDrawnHeight(std::span<const uint8_t> table, double scale) {
  // One pixel is enough here, because the drawing is thrown away and the height DrawTable returns
  // is what counts. A negative return is passed on to the caller.
  QImage scratch = NewCanvasImage(1, 1);
  TImageCanvas canvas(scratch);
  canvas.SetBrushStyle(TBrushStyle::Clear);
  return DrawTable(canvas, QPoint(0, 0), scale, {}, table, nullptr);
}

// Encodes into memory first, so an image that is null or cannot be encoded leaves the file on disk
// untouched.
bool SaveEncoded(const QImage& image, const char* format, const std::string& gbkFile) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (image.isNull() || !image.save(&buffer, format)) return false;
  return WriteFileIfChanged(gbkFile, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// A settings font as a style-sheet rule of the table page.
std::string FontRule(const char* selector, const TFontRecord& font) {
  // The line height is the font size plus the configured row spacing: a 10 pt font with a spacing
  // of 4 gives 14pt.
  return std::string("        ") + selector + " {font-family:\"" + font.Name + "\";font-size:" +
         std::to_string(font.Size) + "pt;color:\"" + ColorToHex(static_cast<uint32_t>(font.Color)) +
         "\";line-height:" + std::to_string(font.Size + SystemParam.RowSpace) + "pt}";
}

}  // namespace

// ---- The magnifier ------------------------------------------------------------------------------

QPoint ZoomPanelPlace(QSize panel, int x, int y) {
  // Each axis is decided by itself. For a panel 200 wide, x = 209 puts it at 219, right of the
  // mouse, while x = 210 puts it at 0, so the left edge does not become negative. The gap of 10
  // keeps the panel from covering the mouse point, which would cut the picture off from further
  // mouse moves.
  const int left = x < panel.width() + 10 ? x + 10 : x - panel.width() - 10;
  const int top = y < panel.height() + 10 ? y + 10 : y - panel.height() - 10;
  return QPoint(left, top);
}

// The size comes from the settings once, at creation. SetPicture makes the label and the frame
// image to this size, so the panel must not be resized afterwards.
TZoomPicture::TZoomPicture(QWidget* owner) : QFrame(owner) {
  setFrameShape(QFrame::NoFrame);
  resize(std::max(1, SystemParam.ZoomWidth), std::max(1, SystemParam.ZoomHeight));
}

// The first usable picture also creates the label and the bordered frame; a later call replaces
// just the bitmap. With a null picture Image stays null, and ZoomAt then moves the panel without
// drawing.
void TZoomPicture::SetPicture(const QImage& picture) {
  Bitmap = picture.convertToFormat(QImage::Format_RGB32);
  if (Bitmap.isNull() || Image) return;
  Image = new QLabel(this);
  Image->setGeometry(rect());
  frame_ = QImage(size(), QImage::Format_RGB32);
  frame_.fill(Qt::white);
  const int border = std::max(0, SystemParam.ZoomBorderWidth);
  if (border > 0) {
    QPainter painter(&frame_);
    painter.setPen(QPen(ColorFromBGR(SystemParam.ZoomBorderColor), border, Qt::SolidLine, Qt::SquareCap,
                        Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the rectangle is inset by half the border. With a width of
    // 200 and a border of 4 it runs from 2 to 198 and the stroke covers 0 to 4 and 196 to 200, all
    // inside the panel.
    const double half = border / 2.0;
    painter.drawRect(QRectF(half, half, width() - border, height() - border));
  }
  Image->setPixmap(QPixmap::fromImage(frame_));
}

// Converts the point on the reduced picture to bitmap pixels and copies the piece that puts this
// point about a third of the way into the panel. At 50 percent (scale 2), px = 30 in a panel 300
// wide gives sx = 60 - 100 = -40; the copy then starts at bitmap column 0 and is shifted 40 pixels
// right, leaving a blank strip.
void TZoomPicture::ZoomAt(int px, int py, int x, int y) {
  move(ZoomPanelPlace(size(), x, y));
  if (!Image) return;
  const int border = std::max(0, SystemParam.ZoomBorderWidth);
  int sx = RoundInt(px * ScaleX - width() / 3.0), sy = RoundInt(py * ScaleY - height() / 3.0);
  int dx = 0, dy = 0;
  if (sx < 0) dx = -sx, sx = 0;
  if (sy < 0) dy = -sy, sy = 0;
  const int w = width() - 2 * border - dx, h = height() - 2 * border - dy;
  QPainter painter(&frame_);
  // frame_ is reused between calls, so where the piece does not fill the inside, the remains of
  // the previous position must be wiped. The fill stops at the border, which was painted once in
  // SetPicture.
  if (dx > 0 || dy > 0 || Bitmap.width() - sx < w || Bitmap.height() - sy < h)
    painter.fillRect(border, border, width() - 2 * border, height() - 2 * border, Qt::white);
  // Qt takes a source size of zero or less as "up to the image's edge". The check keeps a wide
  // border from turning into such a copy, which would paint over the frame.
  if (w > 0 && h > 0) painter.drawImage(QPoint(dx + border, dy + border), Bitmap, QRect(sx, sy, w, h));
  // Painting must end before the image is converted to a pixmap.
  painter.end();
  Image->setPixmap(QPixmap::fromImage(frame_));
}

// ---- The viewer ---------------------------------------------------------------------------------

int FitZoom(TFitMode mode, QSize box, double width, double height, double factor) {
  // The 20 pixels leave room around the object, and width * factor is its size in pixels at 100
  // percent. A box 720 wide and a picture 1400 wide give 700 * 100 / 1400 = 50. An object with no
  // size gives 100 instead of dividing by zero. A box under 20 pixels gives a negative percentage,
  // which SetZoom raises to 1.
  const int byWidth = width * factor > 0 ? RoundInt((box.width() - 20) * 100 / (width * factor)) : 100;
  const int byHeight = height * factor > 0 ? RoundInt((box.height() - 20) * 100 / (height * factor)) : 100;
  switch (mode) {
    case fmWidth: return byWidth;
    case fmHeight: return byHeight;
    // The smaller of the two zooms, so that neither side overflows the box.
    default: return std::min(byWidth, byHeight);
  }
}

// Builds the widgets, connects them, measures the object and shows it at 100 percent. The picture
// and table are kept as members, but `values` is kept as a pointer and must outlive the viewer.
TfrmPictViewer::TfrmPictViewer(QWidget* owner, int mode, const QImage& picture, std::vector<uint8_t> table,
                               const std::string& gbkTitle, const TGaiYaoSections* values)
    : QDialog(owner), Mode(mode), picture_(picture), table_(std::move(table)), title_(gbkTitle), values_(values) {
  setObjectName("frmPictViewer");
  setWindowTitle(gbkTitle.empty() ? FormText("图表浏览器")
                                  : platform::ToQString(gbkTitle + " - " + platform::Gbk("图表浏览器")));
  scbPicture = Named(new QScrollArea(this), "scbPicture");
  scbPicture->setAlignment(Qt::AlignCenter);
  imgPicture = Named(new QLabel, "imgPicture");
  // Without tracking Qt reports moves just while a button is held, and the magnifier has to follow
  // a free mouse.
  imgPicture->setMouseTracking(true);
  imgPicture->installEventFilter(this);
  scbPicture->setWidget(imgPicture);
  // The filter sits on the viewport so that the wheel reaches Wheel before the scroll area handles
  // it.
  scbPicture->viewport()->installEventFilter(this);
  installEventFilter(this);

  pnlSizes = Named(new QWidget(this), "pnlSizes");
  // Each row holds a reference to the member pointer, so the loop both creates the button and
  // stores it in the dialog.
  const struct {
    QPushButton*& button;
    const char* name;
    const char* caption;
  } sizeButtons[] = {{btnZoomIn, "btnZoomIn", "&I放大"},         {btnZoomOut, "btnZoomOut", "&U缩小"},
                     {btnActualSize, "btnActualSize", "&A原始"}, {btnFitWindow, "btnFitWindow", "&F窗口"},
                     {btnFitWidth, "btnFitWidth", "&W宽度"},     {btnFitHeight, "btnFitHeight", "&G高度"},
                     {btnZoomPict, "btnZoomPict", "&Z放大镜"}};
  int y = 0;
  for (const auto& b : sizeButtons) {
    b.button = Named(new QPushButton(FormText(b.caption), pnlSizes), b.name);
    b.button->setGeometry(4, y, 80, 26);
    y += 30;
  }
  pnlSizes->resize(88, y);
  btnZoomPict->setCheckable(true);
  // Set before the toggled signal is connected, so that opening a viewer does not write the
  // setting back.
  btnZoomPict->setChecked(SystemParam.ZoomPicture != 0);
  pnlShowScale = Named(new QWidget(this), "pnlShowScale");
  edtShowScale = Named(new QSpinBox(pnlShowScale), "edtShowScale");
  edtShowScale->setRange(1, 1000);
  edtShowScale->setGeometry(0, 0, 70, 22);
  lblShowScale = Named(new QLabel(FormText("当前大小"), pnlShowScale), "lblShowScale");
  lblShowScale->setGeometry(76, 0, 200, 22);
  pnlShowScale->resize(280, 22);
  pnlButtons = Named(new QWidget(this), "pnlButtons");
  const struct {
    QPushButton*& button;
    const char* name;
    const char* caption;
  } buttons[] = {{btnSaveAs, "btnSaveAs", "&S另存"},
                 {btnPrint, "btnPrint", "&P打印"},
                 {btnClose, "btnClose", "&X关闭"},
                 {btnHelp, "btnHelp", "&H帮助"}};
  int x = 0;
  for (const auto& b : buttons) {
    b.button = Named(new QPushButton(FormText(b.caption), pnlButtons), b.name);
    b.button->setGeometry(x, 0, 80, 26);
    x += 86;
  }
  pnlButtons->resize(x, 26);
  // The two features are handled differently: without printing the button stays visible but
  // disabled, without saving it disappears.
  btnPrint->setEnabled(EditionFeatures.Contains(8));
  btnSaveAs->setVisible(EditionFeatures.Contains(7));

  connect(btnZoomIn, &QPushButton::clicked, this, [this] { SetZoom(Zoom + 10); });
  // From a zoom of 10 or less this would go to zero or below; SetZoom disables the button there
  // and raises the value to 1.
  connect(btnZoomOut, &QPushButton::clicked, this, [this] { SetZoom(Zoom - 10); });
  connect(btnActualSize, &QPushButton::clicked, this, [this] { SetZoom(100); });
  connect(btnFitWindow, &QPushButton::clicked, this, [this] { Fit(fmWindow); });
  connect(btnFitWidth, &QPushButton::clicked, this, [this] { Fit(fmWidth); });
  connect(btnFitHeight, &QPushButton::clicked, this, [this] { Fit(fmHeight); });
  connect(btnZoomPict, &QPushButton::toggled, this, [](bool on) { SystemParam.ZoomPicture = on ? 1 : 0; });
  connect(edtShowScale, &QSpinBox::valueChanged, this, [this](int value) {
    if (value != Zoom) SetZoom(value);
  });
  connect(btnSaveAs, &QPushButton::clicked, this, &TfrmPictViewer::SaveClicked);
  connect(btnPrint, &QPushButton::clicked, this, &TfrmPictViewer::Print);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  // A viewer has no OK: Enter in the scale box applies the scale and presses no button.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  ConnectHelp(this, btnHelp, THelpTopic::PictureViewer);
  ConvertComponentTexts(this, csSimplified);
  ApplySkin(this);

  // The size in units must be known before the first SetZoom, which multiplies it by the zoom and
  // Factor. A table whose head cannot be read gets width 0, and SetZoom then refuses to show it.
  // The height measured at one pixel per unit is a first estimate that SetZoom corrects.
  if (Mode == 1) {
    Factor = TablePixelsPerUnit;
    const std::optional<TTableHead> head = ReadTableHead(table_);
    ObjectWidth = head ? RoundInt(head->Width - 2) : 0;
    ObjectHeight = std::max(0, TableDrawnHeight(table_, 1));
  } else {
    Factor = 1;
    ObjectWidth = picture_.width();
    ObjectHeight = picture_.height();
  }
  // Qt holds back the resize event of a hidden window, so the first layout comes from LayOutPanels
  // at the end of SetZoom.
  resize(900, 700);
  SetZoom(100);
}

// Every refusal comes before the first member is changed, which is what lets a false return leave
// the old view intact. Keep new checks above the assignment to Shown.
bool TfrmPictViewer::SetZoom(int percent) {
  percent = std::max(1, percent);
  const double f = percent * 0.01 * Factor;
  QString label;
  if (Mode == 1) {
    // The 8 is a margin of 4 pixels on each side. A table 100 units wide at 50 percent and 9
    // pixels per unit has f = 4.5 and needs 450 + 8 = 458 pixels.
    const int width = RoundInt(ObjectWidth * f) + 8, height = RoundInt(ObjectHeight * f) + 8;
    if (width <= 8 || width > kLargestBitmapSide || height > kLargestBitmapSide) return false;
    // A measured height of 0 still gets one row between the margins; the height really drawn is
    // found below.
    QImage bitmap = TableBackground(width, std::max(height, 9));
    int drawn = 0;
    {
      // The canvas has its own block so that it is gone before the bitmap is copied.
      TImageCanvas canvas(bitmap);
      canvas.SetBrushStyle(TBrushStyle::Clear);
      drawn = DrawTable(canvas, QPoint(4, 4), f, {}, table_, nullptr);
    }
    if (drawn < 0) return false;
    // Cuts off unused rows below the table. The limit to the bitmap's height matters because a
    // copy reaching past the image would add blank rows.
    Shown = bitmap.copy(0, 0, width, std::min(bitmap.height(), drawn + 8));
    // Feeds the real height back in units, so that the next Fit and the next bitmap start from it:
    // 451 pixels at f = 4.5 become 100 units.
    ObjectHeight = RoundInt(drawn / f);
    // The bitmap is already at the zoomed size; scaling it again would blur the text.
    imgPicture->setScaledContents(false);
    imgPicture->setPixmap(QPixmap::fromImage(Shown));
    imgPicture->resize(Shown.size());
    label = platform::ToQString(FormatString(platform::Gbk("%%：宽%d×高%d"),
                                             {int64_t(Shown.width() - 8), int64_t(Shown.height() - 8)}));
  } else {
    const int width = RoundInt(ObjectWidth * f), height = RoundInt(ObjectHeight * f);
    // A side may round away at a small zoom: 40 pixels at 1 percent are 0.4, so 0, and the zoom is
    // refused.
    if (width < 1 || height < 1 || width > kLargestBitmapSide || height > kLargestBitmapSide) return false;
    // Shown stays at the original size, so saving a picture ignores the zoom, whereas a table is
    // saved as an image at the zoom on screen.
    Shown = picture_;
    imgPicture->setScaledContents(true);
    imgPicture->setPixmap(QPixmap::fromImage(picture_));
    imgPicture->resize(width, height);
    label = platform::ToQString(FormatString(platform::Gbk("%%：宽%d×高%d"), {int64_t(width), int64_t(height)}));
  }
  Zoom = percent;
  btnZoomPict->setEnabled(Zoom < 100);
  // At 50 percent one shown pixel stands for two bitmap pixels, so the scale is 2.
  if (Magnifier) Magnifier->ScaleX = Magnifier->ScaleY = 100.0 / Zoom;
  if (Zoom >= 100 && Magnifier) Magnifier->hide();
  btnZoomOut->setEnabled(Zoom > 10);
  scbPicture->horizontalScrollBar()->setValue(0);
  scbPicture->verticalScrollBar()->setValue(0);
  lblShowScale->setText(label);
  {
    // The box holds 1 to 1000. Without the blocker a zoom outside that range would come back
    // through valueChanged as the clamped value and be applied as a new zoom.
    const QSignalBlocker quiet(edtShowScale);
    edtShowScale->setValue(Zoom);
  }
  imgPicture->setToolTip(platform::ToQString(title_) + "(" + edtShowScale->text() + label + ")");
  // Limits the button alone: the last step starts at 399 and reaches 409. The spin box and Fit may
  // go further, up to SetZoom's own limit on the sides.
  btnZoomIn->setEnabled(Zoom <= 399 && imgPicture->width() <= 3999 && imgPicture->height() <= 3999);
  LayOutPanels();
  return true;
}

// Reads the current size of the scroll area, so the panels must have been laid out first. If
// SetZoom refuses the result, the previous zoom stays.
void TfrmPictViewer::Fit(TFitMode mode) {
  SetZoom(FitZoom(mode, scbPicture->size(), ObjectWidth, ObjectHeight, Factor));
}

// The magnifier is created at the first move that needs it and then kept, so a table is drawn at
// full size once and not for each move.
void TfrmPictViewer::MouseOverPicture(QPoint point) {
  last_ = point;
  if (!SystemParam.ZoomPicture || Zoom >= 100) return;
  if (!Magnifier) {
    // The magnifier lives in the scroll area's viewport, whose coordinates the picture's place is in.
    Magnifier = new TZoomPicture(scbPicture->viewport());
    // For a table the lambda draws the full-size bitmap, or gives a null image when that fails;
    // the null case is removed again below.
    Magnifier->SetPicture(Mode == 1 ? [this] {
      QImage full;
      return DrawTableToBitmap(full, {}, table_, nullptr) ? full : QImage();
    }()
                                    : picture_);
    // SetZoom updates the scale of an existing magnifier, so a new one has to be given the current
    // zoom here.
    Magnifier->ScaleX = Magnifier->ScaleY = 100.0 / Zoom;
    if (Magnifier->Bitmap.isNull()) {
      delete Magnifier;
      Magnifier = nullptr;
      return;
    }
  }
  Magnifier->show();
  Magnifier->raise();
  // The label's position turns label coordinates into viewport coordinates. Scrolled right by 300,
  // its x is -300, and point 350 lies at 50 in the viewport.
  Magnifier->ZoomAt(point.x(), point.y(), point.x() + imgPicture->x(), point.y() + imgPicture->y());
}

// An ordinary notch of 120 moves the bar by 30. Any modifier key picks the horizontal bar if there
// is something to scroll; otherwise the vertical bar is preferred, with the horizontal one as the
// fallback when no modifier is held.
bool TfrmPictViewer::Wheel(int delta, Qt::KeyboardModifiers modifiers) {
  const int d = delta / 4;
  QScrollBar* horizontal = scbPicture->horizontalScrollBar();
  QScrollBar* vertical = scbPicture->verticalScrollBar();
  const bool horizontalShown = horizontal->maximum() > 0, verticalShown = vertical->maximum() > 0;
  QScrollBar* bar = nullptr;
  if ((modifiers != Qt::NoModifier && horizontalShown) ||
      (modifiers == Qt::NoModifier && !verticalShown && horizontalShown))
    bar = horizontal;
  else if (verticalShown)
    bar = vertical;
  if (!bar) return false;
  const int before = bar->value();
  bar->setValue(before - d);
  // False at the end of the range lets eventFilter pass the wheel event on.
  return bar->value() != before;
}

// Handles dragging and the magnifier for the label, hiding the magnifier for moves elsewhere, and
// the wheel over the viewport. Mouse events return false so that the widgets still receive them.
bool TfrmPictViewer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == imgPicture && event->type() == QEvent::MouseMove) {
    const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton) {
      QScrollBar* horizontal = scbPicture->horizontalScrollBar();
      QScrollBar* vertical = scbPicture->verticalScrollBar();
      // Moves of up to 9 pixels are held back and add up, because last_ changes for an axis only
      // when that axis scrolls. Dragging left raises the bar's value, so the picture follows the
      // mouse.
      if (horizontal->maximum() > 0 && std::abs(point.x() - last_.x()) > 9) {
        horizontal->setValue(horizontal->value() + last_.x() - point.x());
        last_.setX(point.x());
      }
      if (vertical->maximum() > 0 && std::abs(point.y() - last_.y()) > 9) {
        vertical->setValue(vertical->value() + last_.y() - point.y());
        last_.setY(point.y());
      }
      return false;
    }
    MouseOverPicture(point);
    return false;
  }
  if (watched == imgPicture && event->type() == QEvent::MouseButtonPress) {
    // The starting point of a drag; the distances above are measured from it.
    last_ = static_cast<QMouseEvent*>(event)->position().toPoint();
    return false;
  }
  if ((watched == scbPicture->viewport() || watched == this) && event->type() == QEvent::MouseMove && Magnifier)
    Magnifier->hide();
  if (watched == scbPicture->viewport() && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    // True consumes the event once a bar has moved, so the scroll area does not scroll a second
    // time.
    return Wheel(wheel->angleDelta().y(), wheel->modifiers());
  }
  return QDialog::eventFilter(watched, event);
}

// The rows are placed from the bottom edge. At a height of 700 the scroll area ends at 631, the
// scale row starts at 638 and the buttons at 663, so a change to one offset has to be checked
// against the others.
void TfrmPictViewer::LayOutPanels() {
  const int height = this->height(), width = this->width();
  pnlButtons->move((width - pnlButtons->width()) / 2, height - 37);
  pnlShowScale->move((width - pnlShowScale->width()) / 2, height - 62);
  pnlSizes->move(4, 4);
  scbPicture->setGeometry(pnlSizes->width() + 8, 4, std::max(1, width - pnlSizes->width() - 12),
                          std::max(1, height - 73));
}

void TfrmPictViewer::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOutPanels();
}

// The first show maximizes the window and picks the starting zoom; later shows keep the zoom the
// user has. LayOutPanels must come before Fit, which reads the scroll area's size.
void TfrmPictViewer::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  setWindowState(windowState() | Qt::WindowMaximized);
  LayOutPanels();
  if (PictureActualSize)
    SetZoom(100);
  else
    Fit(fmWindow);
}

// The whole table is one element of the result, whatever its number of lines. The page's bytes are
// GBK, which browsers also assume for the gb2312 label in its head.
std::vector<std::string> TfrmPictViewer::TablePage() const {
  using platform::Gbk;
  std::string table;
  TableToHtml({}, table_, 4, table);
  return {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">",
          "<html>",
          "  <head>",
          "    <title>" + ProductTitle + "</title>",
          "    <style type=\"text/css\">",
          "      <!--",
          FontRule("body", SystemParam.OutTableFont),
          FontRule("table", SystemParam.InTableFont),
          "      -->",
          "    </style>",
          Gbk("    <meta name=\"GENERATOR\" content=\"北京岱栎泓卷阅藏系统 TORVA 2005\">"),
          "    <meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">",
          "  </head>",
          "  <body>",
          table,
          "  </body>",
          "</html>"};
}

// The image formats encode Shown and fail if no zoom has been shown yet. The web page is built
// from the stored table, independent of the zoom, and is refused for a picture.
bool TfrmPictViewer::SaveAs(uint8_t formatCode, const std::string& gbkFile) {
  switch (formatCode) {
    case 1: return SaveEncoded(Shown, "BMP", gbkFile);
    case 2: return SaveEncoded(Shown, "JPG", gbkFile);
    case 6: return SaveBitmapAsTiff(Shown, gbkFile);
    case 7:
    case 9: {
      if (Mode != 1) return false;
      TTextStrList lines;
      for (std::string& line : TablePage()) lines.push_back(std::move(line));
      return SaveTextLines(lines, gbkFile);
    }
    default: return false;
  }
}

void TfrmPictViewer::SaveClicked() {
  // The title is the suggested file name; the dialog replaces it with the chosen one.
  std::string name = title_;
  const TFileFormatInfo* row =
      Mode == 1 ? SelectSaveFile(platform::Gbk("将表格保存到文件"), kTableSaveTypes, name)
                : SelectSaveFile(platform::Gbk("将图片保存到文件"), kPictureSaveTypes, name);
  if (!row || name.empty()) return;
  if (!SaveAs(row->Code, name)) ShowMessageBox(platform::Gbk("无法保存文件：") + name, mtError, mbOK);
}

// The print dialog leaves the printable area and drawing factor in the shared PrintArea and
// PrintDrawFactor, so it has to finish with 1 before they are used here. The current zoom carries
// over to paper: a table gets it as pixels per unit, a picture as a plain ratio.
void TfrmPictViewer::Print() {
  if (!PrinterInstalled()) {
    ShowMessageBox(platform::Gbk("您必须先安装打印机然后才能打印。"), mtInformation, mbOK);
    return;
  }
  // With neither sections nor values the dialog disables its preview button, leaving printing or
  // giving up.
  if (ShowPrintDialog(nullptr, nullptr) != 1) return;
  const std::unique_ptr<TPrintTarget> target = PrinterTarget(ProgramPrinter());
  if (Mode == 1)
    PrintTableTiled(*target, PrintArea, PrintDrawFactor, table_, title_, values_, Zoom * 0.01 * Factor);
  else
    PrintBitmapTiled(*target, PrintArea, PrintDrawFactor, picture_, title_, values_, Zoom * 0.01);
}

void ShowPictureViewer(int mode, const QImage& picture, const std::vector<uint8_t>& table,
                       const std::string& gbkTitle, const TGaiYaoSections* values) {
  // exec returns when the window is closed, so `values` has to stay valid just for this call.
  TfrmPictViewer viewer(QApplication::activeWindow(), mode, picture, table, gbkTitle, values);
  viewer.exec();
}
