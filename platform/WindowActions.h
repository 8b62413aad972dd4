#pragma once
// What the layers below the windows ask of the program's windows: one style sheet for all of them,
// and bringing one to the front. The widget library installs the real actions at start-up
// (platform/forms/WidgetWindowActions.h); until then both do nothing, so that the libraries below
// the windows run, and are tested, without widgets.

#include <QString>

#include <functional>

namespace platform {

struct TWindowActions {
  // Gives every window of the application the style sheet.
  std::function<void(const QString& styleSheet)> SetApplicationStyleSheet;
  // Shows the first top-level window titled `title` maximised and in front; false when none.
  std::function<bool(const QString& title)> RaiseWindowTitled;
};

// Installs the actions and returns those installed before.
TWindowActions SetWindowActions(TWindowActions actions);
const TWindowActions& WindowActions();

}  // namespace platform
