#pragma once
// What a folder holds, for tests that check that a save left nothing else behind.

#include <QDir>
#include <QStringList>

namespace fixtures {

// Every entry of the folder, hidden ones included, sorted by name.
inline QStringList EntriesOf(const QString& folder) {
  QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  names.sort();
  return names;
}

}  // namespace fixtures
