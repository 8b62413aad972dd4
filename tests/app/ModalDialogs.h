#pragma once
// Answers a modal dialog the way a user does: once it is open, the handler clicks and types in it.

#include <QApplication>
#include <QTimer>

#include <functional>

namespace app_test {

// Runs `handle` on the modal dialog of type T as soon as it is open.
template <typename T>
void WhenModalOpens(std::function<void(T&)> handle) {
  QTimer::singleShot(20, [handle] {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      handle(*dialog);
      return;
    }
    WhenModalOpens<T>(handle);
  });
}

}  // namespace app_test
