// The program: the start-up configuration, then the front page, which owns the event loop until
// its exit routine ends the program. A second start brings the first to the front and ends.
//
// TORVA_QUIT_WHEN_PAINTED=1 in the environment starts the program without its front page (as an
// edition without one starts) and ends it as soon as the reading window has painted itself once:
// the start-up benchmark measures the way there. TORVA_QUIT_WHEN_PAINTED=2 starts with the front
// page, gives its 阅读 command (at the sample archive's second day) once the page has loaded, and ends once the reading window has
// painted; it writes "front", "read" and "painted" lines with the steady clock's nanoseconds to
// standard output, so that the benchmark can time each step.
#include "app/GroupDamage.h"
#include "app/Helper.h"
#include "app/MediaDevice.h"
#include "app/QtTranslations.h"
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
#include <QWebEngineView>

#include <chrono>
#include <cstdio>
#include <functional>

#include <unistd.h>

namespace {

void ReportStep(const char* step) {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  std::printf("%s %lld\n", step, static_cast<long long>(std::chrono::nanoseconds(now).count()));
  std::fflush(stdout);
}

// Closes the window after its first paint has reached the screen.
class TQuitWhenPainted : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      ReportStep("painted");
      auto* window = static_cast<QWidget*>(watched);
      QTimer::singleShot(0, window, [window] { SetModalResult(window, mrCloseBox); });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool done_ = false;
};

// The browser engine refuses to start as root inside its sandbox and takes the whole program with
// it; a program run as root (a container, a fresh machine) runs the engine without the sandbox.
void AllowBrowserAsRoot() {
  if (geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return;
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  std::fprintf(stderr, "torva: running as root, so the embedded browser runs without its sandbox.\n");
}

}  // namespace

int main(int argc, char** argv) {
  AllowBrowserAsRoot();       // before the browser engine reads its settings
  RegisterFrontPageScheme();  // before the application object, or the page's links never arrive
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // the browser engine needs it
  QApplication app(argc, argv);
  LoadQtChineseTranslations(app);
  // The front page hides while the reading window is shown; the program ends by its exit only.
  QApplication::setQuitOnLastWindowClosed(false);
  platform::InstallWidgetWindowActions();
  InstallMessageDialog();
  InstallHelpWindow();
  InstallGroupDamageReport();
  InitializeSettings();
  QApplication::setApplicationDisplayName(platform::ToQString(platform::Gbk("北京岱栎泓卷阅藏系统 TORVA 2005")));
  if (!ConfigureProgram()) return 1;
  int exitCode = 0;
  if (!SecondInstance) {
    const int quitWhenPainted = qEnvironmentVariableIntValue("TORVA_QUIT_WHEN_PAINTED");
    TfrmSplash splash(CreateMultimediaDevice(), quitWhenPainted != 1);
    TQuitWhenPainted probe;
    if (quitWhenPainted != 0) {
      splash.ShowReaderWindow = [&probe, &splash, quitWhenPainted](TfrmMain& window) {
        window.installEventFilter(&probe);
        const int result = runModal(&window);
        if (quitWhenPainted == 2) QTimer::singleShot(0, &splash, [&splash] { splash.swfFaceExit(); });
        return result;
      };
    }
    // The command is given as a user's click would come: on the loaded page, once the start-up
    // has built the catalogue and the reading window.
    std::function<void()> readWhenReady = [&splash, &readWhenReady] {
      if (!splash.MainWindow) {
        QTimer::singleShot(5, &splash, readWhenReady);
        return;
      }
      ReportStep("read");
      splash.swfFaceFSCommand(QStringLiteral("YUEDU"), QString::fromUtf8("2023年,01月,02日;0;1"));
    };
    if (quitWhenPainted == 2 && splash.swfFace) {
      QObject::connect(splash.swfFace, &QWebEngineView::loadFinished, &splash, [&splash, &readWhenReady] {
        ReportStep("front");
        QTimer::singleShot(0, &splash, readWhenReady);
      });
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
