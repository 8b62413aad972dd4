#include "dataaccess/forms/FormWidgets.h"

#include "foundation/forms/FormSetup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace {

QString Caption(const char* utf8) { return utf8 ? FormText(utf8) : QString(); }

template <typename T>
T* Named(T* widget, const char* name, const char* hint) {
  widget->setObjectName(name);
  if (hint) widget->setToolTip(FormText(hint));
  return widget;
}

}  // namespace

QGroupBox* NewGroupBox(QWidget* parent, const char* name, const char* title, const char* hint) {
  return Named(new QGroupBox(Caption(title), parent), name, hint);
}

QLabel* NewLabel(QWidget* parent, const char* name, const char* caption) {
  return Named(new QLabel(Caption(caption), parent), name, nullptr);
}

QCheckBox* NewCheckBox(QWidget* parent, const char* name, const char* caption, const char* hint) {
  return Named(new QCheckBox(Caption(caption), parent), name, hint);
}

QRadioButton* NewRadioButton(QWidget* parent, const char* name, const char* caption) {
  return Named(new QRadioButton(Caption(caption), parent), name, nullptr);
}

QLineEdit* NewEdit(QWidget* parent, const char* name, const char* hint, const QString& text) {
  return Named(new QLineEdit(text, parent), name, hint);
}

QLineEdit* NewReadout(QWidget* parent, const char* name, const char* hint, const QString& text) {
  QLineEdit* field = NewEdit(parent, name, hint, text);
  field->setReadOnly(true);
  return field;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
  return Named(new QPushButton(Caption(caption), parent), name, hint);
}

QProgressBar* NewProgressBar(QWidget* parent, const char* name, const char* hint) {
  QProgressBar* bar = Named(new QProgressBar(parent), name, hint);
  bar->setValue(0);
  return bar;
}
