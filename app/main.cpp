// The program: the start-up configuration, then the front page, which owns the event loop until
// its exit routine ends the program. A second start brings the first to the front and ends.
//
// TORVA_QUIT_WHEN_PAINTED=1 in the environment starts the program without its front page (as an
// edition without one starts) and ends it as soon as the reading window has painted itself once:
// the start-up benchmark measures the way there.
#include "app/MediaDevice.h"
#include "app/RunModal.h"
#include "app/Splash.h"
#include "app/UnitMain.h"

#include "dataaccess/StartupConfig.h"
#include "foundation/StructureSettings.h"
#include "foundation/forms/MessageDialog.h"
#include "platform/GbkText.h"
#include "platform/forms/WidgetWindowActions.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>

namespace {

// Closes the window after its first paint has reached the screen.
class TQuitWhenPainted : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      auto* window = static_cast<QWidget*>(watched);
      QTimer::singleShot(0, window, [window] { SetModalResult(window, mrCloseBox); });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  RegisterFrontPageScheme();  // before the application object, or the page's links never arrive
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // the browser engine needs it
  QApplication app(argc, argv);
  // The front page hides while the reading window is shown; the program ends by its exit only.
  QApplication::setQuitOnLastWindowClosed(false);
  platform::InstallWidgetWindowActions();
  InstallMessageDialog();
  InitializeSettings();
  QApplication::setApplicationDisplayName(platform::ToQString(platform::Gbk("北京岱栎泓卷阅藏系统 TORVA 2005")));
  if (!ConfigureProgram()) return 1;
  int exitCode = 0;
  if (!SecondInstance) {
    const bool quitWhenPainted = qEnvironmentVariableIntValue("TORVA_QUIT_WHEN_PAINTED") == 1;
    TfrmSplash splash(CreateMultimediaDevice(), !quitWhenPainted);
    TQuitWhenPainted probe;
    if (quitWhenPainted) {
      splash.ShowReaderWindow = [&probe](TfrmMain& window) {
        window.installEventFilter(&probe);
        return runModal(&window);
      };
    }
    splash.ShowReaderWindow = [show = splash.ShowReaderWindow](TfrmMain& window) {
      // Without a window manager a maximised state alone gives no size: take the screen's too.
      if (const QScreen* screen = QGuiApplication::primaryScreen()) window.setGeometry(screen->availableGeometry());
      window.setWindowState(Qt::WindowMaximized);
      return show(window);
    };
    if (const QScreen* screen = QGuiApplication::primaryScreen()) splash.setGeometry(screen->geometry());
    splash.showFullScreen();
    exitCode = app.exec();
  }
  FinalizeStartupConfig();
  FinalizeSettings();
  return exitCode;
}
