#include "platform/RegistryStore.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
namespace {

// The store's file, UTF-8 text, one section per key path and one line per value:
//
//   [Software\Publisher\Product]
//   Value name=text
//
// Inside key paths, names and texts the characters "%", "=", "[", "]", CR and LF are written as
// %XX, so that every line reads back as it was written. A key path loses trailing backslashes (and
// slashes, taken as backslashes). Any other line is passed over.
struct TStoreSection {
  QString KeyPath;
  std::vector<std::pair<QString, QString>> Values;
};
using TStore = std::vector<TStoreSection>;

constexpr char kEscaped[] = "%=[]\r\n";

QByteArray Escape(const QString& text) {
  QByteArray out;
  for (const char c : text.toUtf8()) {
    if (std::string_view(kEscaped).find(c) != std::string_view::npos) {
      out += '%';
      out += QByteArray(1, c).toHex().toUpper();
    } else {
      out += c;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A "%" without two hexadecimal digits after it stands for itself.
QString Unescape(QByteArrayView text) {
  QByteArray out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return QString::fromUtf8(out);
}

QString NormalKeyPath(QString keyPath) {
  keyPath.replace(QLatin1Char('/'), QLatin1Char('\\'));
  while (keyPath.endsWith(QLatin1Char('\\'))) keyPath.chop(1);
  return keyPath;
}

TStore ParseStore(const QByteArray& bytes) {
  TStore store;
  for (QByteArrayView line : bytes.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    if (line.startsWith('[') && line.endsWith(']') && line.size() >= 2) {
      store.push_back({Unescape(line.sliced(1, line.size() - 2)), {}});
      continue;
    }
    const qsizetype equals = line.indexOf('=');
    if (equals < 0 || store.empty()) continue;
    store.back().Values.emplace_back(Unescape(line.first(equals)), Unescape(line.sliced(equals + 1)));
  }
  return store;
}

QByteArray StoreText(const TStore& store) {
  QByteArray text;
  for (const TStoreSection& section : store) {
    text += '[' + Escape(section.KeyPath) + "]\n";
    for (const auto& [name, value] : section.Values) text += Escape(name) + '=' + Escape(value) + '\n';
  }
  return text;
}

// The value of the key path's section; of several, the last, as reading takes it.
QString* FindValue(TStore& store, const QString& path, const QString& valueName) {
  for (auto section = store.rbegin(); section != store.rend(); ++section) {
    if (section->KeyPath != path) continue;
    for (auto value = section->Values.rbegin(); value != section->Values.rend(); ++value)
      if (value->first == valueName) return &value->second;
  }
  return nullptr;
}

// The store as the file holds it; empty when there is no file yet, nullopt when it cannot be read.
std::optional<TStore> LoadStore(const QString& fileName) {
  QFile file(fileName);
  if (!file.exists()) return TStore();
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return ParseStore(file.readAll());
}

}  // namespace

TRegistryStore::TRegistryStore(QString file) : file_(std::move(file)) {
  if (file_.isEmpty())
    file_ = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/registry.ini";
}

bool TRegistryStore::WriteString(const QString& keyPath, const QString& valueName,
                                 const QString& text) {
  if (!QDir().mkpath(QFileInfo(file_).absolutePath())) return false;
  std::optional<TStore> store = LoadStore(file_);
  if (!store) return false;
  const QString path = NormalKeyPath(keyPath);
  if (QString* value = FindValue(*store, path, valueName)) {
    *value = text;
  } else {
    auto section = std::find_if(store->begin(), store->end(),
                                [&](const TStoreSection& entry) { return entry.KeyPath == path; });
    if (section == store->end()) section = store->insert(store->end(), {path, {}});
    section->Values.emplace_back(valueName, text);
  }
  return SaveFileAtomically(file_, StoreText(*store));
}

std::optional<QString> TRegistryStore::ReadString(const QString& keyPath,
                                                  const QString& valueName) const {
  std::optional<TStore> store = LoadStore(file_);
  if (!store) return std::nullopt;
  const QString* value = FindValue(*store, NormalKeyPath(keyPath), valueName);
  return value ? std::optional<QString>(*value) : std::nullopt;
}

QString ContentTypeOfExtension(const QString& extension) {
  QString suffix = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
  if (suffix.isEmpty()) return QString();
  const auto types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("x.") + suffix);
  return types.isEmpty() ? QString() : types.first().name();
}

}  // namespace platform
