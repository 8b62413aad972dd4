/*
 * Carries out the window actions on Qt widgets.
 */
#include "platform/forms/WidgetWindowActions.h"

#include <QApplication>
#include <QWidget>

#include "platform/WindowActions.h"

namespace platform {

void SetWidgetStyleSheet(const QString& styleSheet) {
  // The cast gives null both for no application and for one without widget support.
  if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
    application->setStyleSheet(styleSheet);
}

bool RaiseWidgetTitled(const QString& title) {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->windowTitle() != title) continue;
    window->showMaximized();
    window->raise();
    // raise changes the stacking order; keyboard focus has to be requested separately.
    window->activateWindow();
    return true;
  }
  return false;
}

void InstallWidgetWindowActions() { SetWindowActions({SetWidgetStyleSheet, RaiseWidgetTitled}); }

}  // namespace platform
