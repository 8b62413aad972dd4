#include "dataaccess/forms/InitDataForm.h"

#include "dataaccess/StartupConfig.h"
#include "foundation/MsgDlg.h"
#include "foundation/StructureSettings.h"
#include "foundation/WinShell.h"
#include "platform/GbkText.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

QPoint InitDataFormPosition(int hint, const QRect& screen, const QSize& form, const QPoint& current) {
  if (hint == 0) return {screen.left() + screen.width(), current.y()};
  if (hint < 1 || hint > 9) return current;
  const int row = (hint - 1) / 3;
  const int column = (hint - 1) % 3;
  const int spareWidth = screen.width() - form.width();
  const int spareHeight = screen.height() - form.height();
  const int left = column == 0 ? 0 : column == 1 ? spareWidth / 2 : spareWidth;
  const int top = row == 0 ? 0 : row == 1 ? spareHeight / 2 : spareHeight;
  return {screen.left() + left, screen.top() + top};
}

namespace {

constexpr int kCloseRetryMs = 200;

// The edition's picture "INITSYSDATA" when it carries one; otherwise a plain card with the
// product's name, so that the window still shows which program is getting ready.
QPixmap InitDataPicture() {
  if (TGraphicRef picture = GraphicFromResource("INITSYSDATA"); picture && !picture->isNull())
    return QPixmap::fromImage(*picture);
  QPixmap card(320, 80);
  card.fill(Qt::white);
  QPainter painter(&card);
  painter.setPen(Qt::darkGray);
  painter.drawRect(card.rect().adjusted(0, 0, -1, -1));
  painter.setPen(Qt::black);
  painter.drawText(card.rect(), Qt::AlignCenter, platform::ToQString(ProductTitle));
  return card;
}

}  // namespace

TfrmInitData::TfrmInitData(QWidget* owner, int hintPosition)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), hintPosition_(hintPosition) {
  setObjectName("frmInitData");
  imgInitSysData = new QLabel(this);
  imgInitSysData->setObjectName("imgInitSysData");
  imgInitSysData->setPixmap(InitDataPicture());
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(imgInitSysData);

  tmCloseWindow = new QTimer(this);
  tmCloseWindow->setObjectName("tmCloseWindow");
  tmCloseWindow->setInterval(kCloseRetryMs);
  connect(tmCloseWindow, &QTimer::timeout, this, &TfrmInitData::tmCloseWindowTimer);
}

void TfrmInitData::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(InitDataFormPosition(hintPosition_, screen->geometry(), size(), pos()));
  if (Tag && !Tag->isRunning() && !Tag->isFinished()) Tag->start();
}

// A modal window closed by code ends as one closed by the user, with the cancel result.
void TfrmInitData::ThreadTerminated(TTORVAThread*) {
  Tag = nullptr;
  tmCloseWindow->start();
  done(mrCancel);
}

// Closes the window once its worker has ended, should the worker's hook not have closed it.
void TfrmInitData::tmCloseWindowTimer() {
  if (Tag) return;
  tmCloseWindow->stop();
  done(mrCancel);
}

// While the worker runs the window stays: the catalogue is not ready before it ends.
void TfrmInitData::closeEvent(QCloseEvent* event) {
  if (Tag)
    event->ignore();
  else
    QDialog::closeEvent(event);
}

void TfrmInitData::reject() {
  if (!Tag) QDialog::reject();
}

int RunInitData(const TInitDataOptions& options, int hintPosition) {
  TfrmInitData form(nullptr, hintPosition);
  auto* worker = new TInitDataThread(options);  // deletes itself after its hook has run
  form.Tag = worker;
  worker->OnTerminate = [&form](TTORVAThread* sender) { form.ThreadTerminated(sender); };
  return form.exec();
}

int RunInitData() { return RunInitData(StartupInitDataOptions(), StartupHintPosition); }
