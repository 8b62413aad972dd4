/*
 * Each factory creates one Qt widget under the given parent, which owns it from then on, and
 * returns it with its object name set. Captions and hints pass through FormText on the way.
 */
#include "dataaccess/forms/FormWidgets.h"

#include "foundation/forms/FormSetup.h"
#include "platform/GbkText.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

using platform::FormText;

namespace {

// The null test keeps FormText from being handed a null pointer; a missing caption becomes an
// empty string.
QString Caption(const char* utf8) { return utf8 ? FormText(utf8) : QString(); }

// The widget named `name`, with `hint` (when given) as its tool tip.
template <typename T>
T* NamedWithHint(T* widget, const char* name, const char* hint) {
  if (hint) widget->setToolTip(FormText(hint));
  return Named(widget, name);
}

}  // namespace

QGroupBox* NewGroupBox(QWidget* parent, const char* name, const char* title, const char* hint) {
  return NamedWithHint(new QGroupBox(Caption(title), parent), name, hint);
}

QLabel* NewLabel(QWidget* parent, const char* name, const char* caption) {
  return Named(new QLabel(Caption(caption), parent), name);
}

QCheckBox* NewCheckBox(QWidget* parent, const char* name, const char* caption, const char* hint) {
  return NamedWithHint(new QCheckBox(Caption(caption), parent), name, hint);
}

QRadioButton* NewRadioButton(QWidget* parent, const char* name, const char* caption) {
  return Named(new QRadioButton(Caption(caption), parent), name);
}

// Unlike the hint, text is already a QString and goes into the field without FormText.
QLineEdit* NewEdit(QWidget* parent, const char* name, const char* hint, const QString& text) {
  return NamedWithHint(new QLineEdit(text, parent), name, hint);
}

QLineEdit* NewReadout(QWidget* parent, const char* name, const char* hint, const QString& text) {
  QLineEdit* field = NewEdit(parent, name, hint, text);
  // Read-only rather than disabled, so the text can still be selected and copied.
  field->setReadOnly(true);
  return field;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption, const char* hint) {
  return NamedWithHint(new QPushButton(Caption(caption), parent), name, hint);
}

QProgressBar* NewProgressBar(QWidget* parent, const char* name, const char* hint) {
  QProgressBar* bar = NamedWithHint(new QProgressBar(parent), name, hint);
  // A new QProgressBar stands below its minimum and shows no percentage; the explicit 0 makes it
  // start at 0%.
  bar->setValue(0);
  return bar;
}
