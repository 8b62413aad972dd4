#pragma once
// The window actions (platform/WindowActions.h) carried out on the application's widgets. The
// program installs them at start-up, before the start-up configuration gives out its skin.

#include <QString>

namespace platform {

// The application's style sheet for every widget (nothing without an application object of
// widgets).
void SetWidgetStyleSheet(const QString& styleSheet);
// Shows the first top-level widget titled `title` maximised and brings it to the front; false when
// there is none.
bool RaiseWidgetTitled(const QString& title);

// Installs the two above as the window actions.
void InstallWidgetWindowActions();

}  // namespace platform
