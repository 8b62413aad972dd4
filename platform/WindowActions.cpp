/*
 * Keeps the one process-wide set of window actions, replaced as a whole.
 */
#include "platform/WindowActions.h"

#include <utility>

namespace platform {

namespace {

TWindowActions& Installed() {
  // Built on the first call, so static initialisation order does not matter.
  static TWindowActions actions;
  return actions;
}

}  // namespace

TWindowActions SetWindowActions(TWindowActions actions) {
  TWindowActions previous = std::move(Installed());
  Installed() = std::move(actions);
  return previous;
}

const TWindowActions& WindowActions() { return Installed(); }

}  // namespace platform
