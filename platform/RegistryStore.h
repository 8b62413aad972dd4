#pragma once
// Stand-in for the few registry values the program keeps: a small INI file in the user's
// configuration folder, holding each key path as a section. Key paths and value names keep their
// Windows form ("Software\\...\\Product") so that callers read as they would against the registry.

#include <QString>
#include <optional>

namespace platform {

class TRegistryStore {
public:
  // The store's file: `file` for tests; by default "registry.ini" in the user's configuration
  // folder for this program.
  explicit TRegistryStore(QString file = QString());

  // Sets the value and saves the whole store atomically. False when the store cannot be written
  // (an unwritable folder or file, a full disk) or an existing store cannot be read; the file on
  // disk is then as it was.
  bool WriteString(const QString& keyPath, const QString& valueName, const QString& text);
  std::optional<QString> ReadString(const QString& keyPath, const QString& valueName) const;

  const QString& FileName() const { return file_; }

private:
  QString file_;
};

// The MIME content type of a file extension (with or without its dot), as the registry's
// "Content Type" value of the extension would give it; empty when unknown.
QString ContentTypeOfExtension(const QString& extension);

}  // namespace platform
