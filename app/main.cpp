// The program: start-up configuration, the parameter file, the catalogue, then the reading window
// until the reader leaves it. A window ended by the data manager (modal result 1) is followed by a
// fresh one over the rebuilt catalogue.
//
// TORVA_QUIT_WHEN_PAINTED=1 in the environment ends the program as soon as the reading window has
// painted itself once: the start-up benchmark measures the way there.
#include "app/RunModal.h"
#include "app/UnitMain.h"

#include "dataaccess/StartupConfig.h"
#include "dataaccess/forms/InitDataForm.h"
#include "foundation/ParamFiles.h"
#include "foundation/StructureSettings.h"
#include "foundation/forms/MessageDialog.h"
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
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // the browser engine needs it
  QApplication app(argc, argv);
  // The reading window hides the windows behind it; the program ends by its own exit only.
  QApplication::setQuitOnLastWindowClosed(false);
  platform::InstallWidgetWindowActions();
  InstallMessageDialog();
  InitializeSettings();
  if (!ConfigureProgram()) return 1;
  if (SecondInstance) return 0;
  LoadConfiguration(ParamFileName);
  RunInitData();

  const bool quitWhenPainted = qEnvironmentVariableIntValue("TORVA_QUIT_WHEN_PAINTED") == 1;
  int result = 0;
  do {
    TfrmMain window;
    window.Tag = -1;
    // Without a window manager a maximised state alone gives no size: take the screen's too.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) window.setGeometry(screen->availableGeometry());
    window.setWindowState(Qt::WindowMaximized);
    TQuitWhenPainted probe;
    if (quitWhenPainted) window.installEventFilter(&probe);
    result = runModal(&window);
    if (result == 1) RunInitData();
  } while (result == 1);

  FinalizeStartupConfig();
  FinalizeSettings();
  return 0;
}
