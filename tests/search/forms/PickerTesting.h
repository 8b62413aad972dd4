#pragma once
// Driving a picker while it runs modally: the step acts on the dialog once its loop runs.

#include "platform/GbkText.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

namespace pickertest {

inline void WhenModal(std::function<void(QWidget*)> step) {
  QTimer::singleShot(0, [step] { step(QApplication::activeModalWidget()); });
}

template <typename T>
T* Find(const QWidget* form, const char* name) {
  return form->findChild<T*>(name);
}

inline void Click(const QWidget* form, const char* name) {
  QTest::mouseClick(Find<QPushButton>(form, name), Qt::LeftButton);
}

// A widget's text as GBK.
inline std::string GbkOf(const QString& text) { return platform::FromQString(text); }

}  // namespace pickertest
