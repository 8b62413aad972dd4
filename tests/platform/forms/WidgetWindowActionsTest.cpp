// The window actions carried out on widgets, as the test main installs them for the program.
#include "platform/forms/WidgetWindowActions.h"

#include "platform/SingleInstance.h"
#include "platform/SkinEngine.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

TEST(WidgetWindowActions, TheSkinGoesToTheWholeApplication) {
  platform::TSkinEngine skin;
  ASSERT_TRUE(skin.LoadFromBytes("QLabel { color: #123456; }"));
  skin.ApplyToApplication();
  EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QLabel { color: #123456; }"));
  // The style sheet belongs to the application object, so it would stay on for later tests in the
  // same process.
  qApp->setStyleSheet(QString());
}

TEST(WidgetWindowActions, RaisingFindsTheWindowByItsTitle) {
  QWidget other, window;
  other.setWindowTitle(QStringLiteral("别的窗口"));
  window.setWindowTitle(QStringLiteral("阅藏系统"));
  other.show();
  window.show();
  // A title that no window bears must report false instead of raising some other window.
  EXPECT_FALSE(platform::RaiseWindowTitled(QStringLiteral("没有的窗口")));
  EXPECT_TRUE(platform::RaiseWindowTitled(QStringLiteral("阅藏系统")));
  // Raising also maximizes the window found, and the check below shows that the other one is left
  // alone.
  EXPECT_TRUE(window.isMaximized());
  EXPECT_FALSE(other.isMaximized());
}
