// Test main shared by every test executable: the Qt application object must exist before any
// pixmap or font is made, and tests run offscreen. The tests of the forms libraries get an
// application of widgets and the forms that lower layers call installed, as the program's main
// installs them; the other tests run without widgets, as their libraries do.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#ifdef TORVA_TEST_FORMS
#include <QApplication>

#include "foundation/forms/MessageDialog.h"
#include "platform/forms/WidgetWindowActions.h"

using TTestApplication = QApplication;
#else
#include <QGuiApplication>

using TTestApplication = QGuiApplication;
#endif

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The browser engine refuses to start as root (as tests run in CI) unless told to.
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // What the program keeps in the user's cache folder (the full-text pair indexes) goes to a
  // folder of the run's own.
  const QTemporaryDir cache;
  qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // the browser engine needs it
  TTestApplication app(argc, argv);
#ifdef TORVA_TEST_FORMS
  platform::InstallWidgetWindowActions();
  InstallMessageDialog();
#endif
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
