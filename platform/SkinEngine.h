#pragma once
// Stand-in for the skin engine: the skin is a Qt style sheet, read from the user's skin file or
// from the program's own skin, and given to the application (every window takes it) through the
// installed window actions (platform/WindowActions.h).

#include <QByteArray>
#include <QString>

namespace platform {

class TSkinEngine {
 public:
  // Takes the style sheet in a file or resource path. False, with the current sheet kept, when it
  // cannot be read, is empty or is not UTF-8 text.
  bool LoadFromFile(const QString& path);
  bool LoadFromBytes(const QByteArray& bytes);

  const QString& StyleSheet() const { return styleSheet_; }

  // The sheet for every window of the application (nothing without installed window actions).
  void ApplyToApplication() const;

 private:
  QString styleSheet_;
};

}  // namespace platform
