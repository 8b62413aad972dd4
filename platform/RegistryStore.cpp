#include "platform/RegistryStore.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSettings>
#include <QStandardPaths>

namespace platform {
namespace {

// "Software\A\B" becomes the settings group "Software/A/B".
QString SettingsKey(const QString& keyPath, const QString& valueName) {
  QString path = keyPath;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path + QLatin1Char('/') + valueName;
}

}  // namespace

TRegistryStore::TRegistryStore(QString file) : file_(std::move(file)) {
  if (file_.isEmpty())
    file_ = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/registry.ini";
}

bool TRegistryStore::WriteString(const QString& keyPath, const QString& valueName,
                                 const QString& text) {
  if (!QDir().mkpath(QFileInfo(file_).absolutePath())) return false;
  QSettings settings(file_, QSettings::IniFormat);
  settings.setValue(SettingsKey(keyPath, valueName), text);
  settings.sync();
  return settings.status() == QSettings::NoError;
}

std::optional<QString> TRegistryStore::ReadString(const QString& keyPath,
                                                  const QString& valueName) const {
  QSettings settings(file_, QSettings::IniFormat);
  QVariant value = settings.value(SettingsKey(keyPath, valueName));
  if (!value.isValid()) return std::nullopt;
  return value.toString();
}

QString ContentTypeOfExtension(const QString& extension) {
  QString suffix = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
  if (suffix.isEmpty()) return QString();
  const auto types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("x.") + suffix);
  return types.isEmpty() ? QString() : types.first().name();
}

}  // namespace platform
