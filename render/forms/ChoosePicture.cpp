/*
 * Lets the user load, clear or make see-through a picture setting, working on a copy until OK is
 * pressed. The constructor copies the caller's picture into Working; loading, clearing and
 * SetTransparent replace or drop that image and then call ShowPicture, which redraws the preview
 * and brings the controls in line with it. SelectPicture runs the form modally and copies Working
 * back on result 1.
 */
#include "render/forms/ChoosePicture.h"

#include "dataaccess/forms/FileDialogs.h"
#include "dataaccess/forms/FormSkin.h"
#include "foundation/FileFormats.h"
#include "foundation/MsgDlg.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"
#include "render/PictureDraw.h"
#include "render/forms/PrintHelp.h"

#include <QApplication>
#include <QCheckBox>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

using platform::FormText;

namespace {

constexpr uint32_t kPictureFormats = 62;  // bitmap, icon, JPEG, metafiles

}  // namespace

TfrmEditImage::TfrmEditImage(QWidget* owner, const TGraphicRef& graphic) : QDialog(owner) {
  setObjectName("frmEditImage");
  setWindowTitle(FormText("选择图案"));
  imgImage = Named(new QLabel(this), "imgImage");
  imgImage->setGeometry(12, 12, 240, 180);
  imgImage->setFrameShape(QFrame::Box);
  ckTransparent = Named(new QCheckBox(FormText("&T透明显示"), this), "ckTransparent");
  ckTransparent->setGeometry(12, 200, 140, 24);
  btnLoadFromFile = Named(new QPushButton(FormText("&L导入"), this), "btnLoadFromFile");
  btnClearImage = Named(new QPushButton(FormText("&R清除"), this), "btnClearImage");
  btnOK = Named(new QPushButton(FormText("&O确定"), this), "btnOK");
  btnCancel = Named(new QPushButton(FormText("&X放弃"), this), "btnCancel");
  btnHelp = Named(new QPushButton(FormText("&H帮助"), this), "btnHelp");
  btnOK->setDefault(true);
  QPushButton* buttons[] = {btnOK, btnCancel, btnLoadFromFile, btnClearImage, btnHelp};
  for (int i = 0; i < 5; ++i) buttons[i]->setGeometry(266, 12 + 32 * i, 80, 26);
  setFixedSize(358, 236);

  connect(btnLoadFromFile, &QPushButton::clicked, this, [this] {
    std::string name;
    const TFileFormatInfo* row = SelectOpenFile(platform::FromQString(windowTitle()), kPictureFormats, name);
    // Without a chosen file there is no row, and the working copy stays as it is.
    if (row) LoadFile(name, QImageFormatOf(row->GraphicClass));
  });
  connect(btnClearImage, &QPushButton::clicked, this, [this] {
    Working.reset();
    ShowPicture();
  });
  // Uses clicked, which comes from the user alone. With toggled, the setChecked call in
  // ShowPicture would start another conversion.
  connect(ckTransparent, &QCheckBox::clicked, this, &TfrmEditImage::SetTransparent);
  connect(btnOK, &QPushButton::clicked, this, [this] { done(1); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
  ConnectHelp(this, btnHelp, THelpTopic::PatternChoice);
  ConvertComponentTexts(this, csSimplified);
  ApplySkin(this);
  // Comes after the widgets are made, because ShowPicture uses the label, the check box and the
  // clear button.
  CopyGraphic(graphic, Working);
  ShowPicture();
}

// Escape and closing the window count as cancelling, with result 2.
void TfrmEditImage::reject() { done(2); }

bool TfrmEditImage::LoadFile(const std::string& gbkPath, const char* format) {
  QImageReader reader(QString::fromStdString(platform::GbkPathToLocal(gbkPath)), format);
  QImage image = reader.read();
  if (image.isNull()) {
    ShowMessageBox(platform::Gbk("无法读取图片文件：") + gbkPath, mtError, mbOK);
    return false;
  }
  // Replaced only after a successful read, so a file that fails leaves the previous picture in
  // place.
  Working = std::make_shared<QImage>(std::move(image));
  ShowPicture();
  return true;
}

void TfrmEditImage::SetTransparent(bool on) {
  if (!Working) return;
  // Converting to RGB32 drops the alpha channel. The result replaces Working and no earlier image
  // is kept, so switching off converts the present picture instead of bringing back the one
  // before.
  Working = std::make_shared<QImage>(on ? TransparentCopy(*Working) : Working->convertToFormat(QImage::Format_RGB32));
  ShowPicture();
}

void TfrmEditImage::ShowPicture() {
  QImage preview(imgImage->width(), imgImage->height(), QImage::Format_RGB32);
  // The window colour shows through wherever the picture is transparent, and fills the preview
  // when there is none.
  preview.fill(palette().color(QPalette::Window));
  const bool present = Working && !Working->isNull();
  ckTransparent->setEnabled(present);
  btnClearImage->setEnabled(present);
  if (present) {
    ckTransparent->setChecked(Working->hasAlphaChannel());
    // The limit of 1.0 keeps small pictures at their own size. For 960 by 360 in the 240 by 180
    // preview the factors are 0.25 and 0.5; the smaller one gives 240 by 90, drawn 45 pixels from
    // the top.
    const double scale = std::min({1.0, static_cast<double>(preview.width()) / Working->width(),
                                   static_cast<double>(preview.height()) / Working->height()});
    // Very long, thin pictures would round down to nothing: 10000 by 10 scales to 240 by 0.24, so
    // the height is raised to 1.
    const QSize size(std::max(1, static_cast<int>(Working->width() * scale)),
                     std::max(1, static_cast<int>(Working->height() * scale)));
    // The painter lives in this block so that it has finished before preview is turned into a
    // pixmap.
    QPainter painter(&preview);
    painter.drawImage(QRect(QPoint((preview.width() - size.width()) / 2, (preview.height() - size.height()) / 2), size),
                      *Working);
  }
  imgImage->setPixmap(QPixmap::fromImage(preview));
}

int SelectPicture(TGraphicRef& graphic) {
  TfrmEditImage form(QApplication::activeWindow(), graphic);
  const int result = form.exec();
  // Any other result leaves the caller's picture as it was.
  if (result == 1) CopyGraphic(form.Working, graphic);
  return result;
}
