/*
 * Builds a modal box around one child widget, a scaled picture label or, without a picture, a
 * movie view, and closes it through modal results: 1 for a click or a movie command, 2 for Esc.
 * ShowAboutBox loads the picture and makes the box only when there is something to show. The
 * constructor sets Control before it resizes, because resizeEvent uses that pointer without a
 * check.
 */
#include "app/AboutBox.h"

#include "app/MovieView.h"
#include "app/RunModal.h"
#include "dataaccess/StartupConfig.h"
#include "foundation/Chinese.h"
#include "foundation/WinShell.h"
#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

TfrmAbout::TfrmAbout(std::shared_ptr<QImage> picture) : QDialog(nullptr, Qt::FramelessWindowHint) {
  setObjectName("frmAbout");
  setWindowTitle(platform::FormText("关于......"));
  if (picture) {
    auto* image = new QLabel(this);
    image->setPixmap(QPixmap::fromImage(*picture));
    image->setScaledContents(true);
    image->installEventFilter(this);
    Control = image;
  } else {
    Control = new TMovieView("ABOUT", [this](const QString&, const QString&) { SetModalResult(this, 1); }, this);
  }
  Control->setObjectName("ctrlAbout");
  ConvertComponentTexts(this, csSimplified);
  resize(AboutPlacement.Width, AboutPlacement.Height);
  // The movie's browser takes every key it is given, Esc too: the box hears keys before any of its
  // controls does.
  qApp->installEventFilter(this);
}

void TfrmAbout::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Control->setGeometry(0, 0, width(), height());
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen) move((screen->geometry().width() - width()) / 2, (screen->geometry().height() - height()) / 2);
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Control && event->type() == QEvent::MouseButtonRelease) SetModalResult(this, 1);
  // The filter hears keys for the whole application, so Esc counts only when its receiver is this
  // box or a widget inside it. Returning true keeps the key from that widget.
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && isVisible()) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && (widget == this || isAncestorOf(widget))) {
      SetModalResult(this, 2);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void ShowAboutBox() {
  std::shared_ptr<QImage> picture = GraphicFromResource("ABOUT");
  // A missing picture is no failure yet: the movie may be there as a BIN resource.
  if (!picture && !ResourceExists("ABOUT", "BIN")) return;
  TfrmAbout form(picture);
  runModal(&form);
}
