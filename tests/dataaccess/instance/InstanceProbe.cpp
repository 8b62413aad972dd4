// torva_instance_probe FOLDER TITLE first|again: runs the program's single-instance step under the
// product title TITLE with its lock in FOLDER, for the data-access tests that start it twice.
//
//   first  shows a window titled TITLE, claims the instance, prints "ready" and waits until a
//          later start has brought the window to the front; then prints its state and ends.
//   again  claims the instance and prints "second" or "first".
#include "dataaccess/StartupConfig.h"
#include "platform/GbkText.h"
#include "platform/forms/WidgetWindowActions.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s FOLDER TITLE first|again\n", argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  platform::InstallWidgetWindowActions();
  const QString folder = QString::fromLocal8Bit(argv[1]);
  ProductTitle = platform::Utf8ToGbk(argv[2]).value_or("");

  if (std::strcmp(argv[3], "again") == 0) {
    ClaimSingleInstance(folder);
    std::printf("%s\n", SecondInstance ? "second" : "first");
    return 0;
  }

  QWidget window;
  window.setWindowTitle(platform::ToQString(ProductTitle));
  window.resize(200, 100);
  window.show();
  ClaimSingleInstance(folder);
  if (SecondInstance) {
    std::printf("not first\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);

  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!window.isMaximized()) return;
    std::printf("raised maximized=%d active=%d\n", int(window.isMaximized()),
                int(QApplication::activeWindow() == &window));
    app.quit();
  });
  poll.start(20);
  // Ends by itself should nobody come, so that a failing test leaves no process behind.
  QTimer::singleShot(60000, &app, [&] { app.exit(3); });
  const int result = app.exec();
  FinalizeStartupConfig();
  return result;
}
