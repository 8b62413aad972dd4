#include "app/RunModal.h"

#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* kModalResult = "torvaModalResult";

// Ends the loop as soon as the widget is no longer shown, whoever hid or closed it.
class TModalEndWatcher : public QObject {
 public:
  explicit TModalEndWatcher(QEventLoop& loop) : loop_(loop) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A close that the window refuses hides nothing, so the hide alone ends the run.
    if (event->type() == QEvent::Hide) loop_.quit();
    return QObject::eventFilter(watched, event);
  }

 private:
  QEventLoop& loop_;
};

}  // namespace

int runModal(QWidget* widget) {
  if (!widget) return mrCloseBox;
  widget->setProperty(kModalResult, 0);
  QEventLoop loop;
  TModalEndWatcher watcher(loop);
  widget->installEventFilter(&watcher);
  const Qt::WindowModality previous = widget->windowModality();
  QPointer<QWidget> guard(widget);
  if (widget->isWindow()) widget->setWindowModality(Qt::ApplicationModal);
  widget->show();
  if (widget->isVisible()) loop.exec(QEventLoop::DialogExec);
  if (!guard) return mrCloseBox;
  widget->removeEventFilter(&watcher);
  widget->hide();
  widget->setWindowModality(previous);
  const int result = ModalResult(widget);
  return result != 0 ? result : mrCloseBox;
}

void SetModalResult(QWidget* widget, int result) {
  if (!widget) return;
  widget->setProperty(kModalResult, result);
  widget->close();
}

int ModalResult(const QWidget* widget) {
  return widget ? widget->property(kModalResult).toInt() : 0;
}
