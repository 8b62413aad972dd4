#pragma once
// Stand-in for the skin engine: the skin is a Qt style sheet, read from the user's skin file or
// from the program's own skin, and given to the application (every window takes it) or to a
// single form.

#include <QByteArray>
#include <QString>

class QWidget;

namespace platform {

class TSkinEngine {
 public:
  // Takes the style sheet in a file or resource path. False, with the current sheet kept, when it
  // cannot be read, is empty or is not UTF-8 text.
  bool LoadFromFile(const QString& path);
  bool LoadFromBytes(const QByteArray& bytes);

  const QString& StyleSheet() const { return styleSheet_; }

  // The sheet for every window of the application (nothing without an application object).
  void ApplyToApplication() const;
  // The sheet for one form and its controls.
  void ApplyTo(QWidget* form) const;

 private:
  QString styleSheet_;
};

}  // namespace platform
