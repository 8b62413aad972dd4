#pragma once
// Answers a modal dialog the way a user does: once it is open, the handler clicks and types in it.

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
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

// Types the name whole into the file dialog and accepts it, as its button does. A row left
// selected in the dialog's folder list would be taken beside or in place of the name: the list
// selects the file the dialog was opened at whenever its folder listing comes in (late on a busy
// machine), and typing lets that row go only while the name box has the focus. So the list's
// selection goes first; the name typed then selects its own file when there is one.
inline void AcceptFileName(QFileDialog& dialog, const QString& name) {
  if (auto* list = dialog.findChild<QAbstractItemView*>("listView")) list->clearSelection();
  dialog.findChild<QLineEdit*>("fileNameEdit")->setText(name);
  static_cast<QDialog&>(dialog).accept();
}

}  // namespace app_test
