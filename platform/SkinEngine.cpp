/*
 * Turns skin bytes into a held style sheet and passes it on; a rejected load returns before the
 * held sheet is touched.
 */
#include "platform/SkinEngine.h"

#include <QFile>
#include <QStringDecoder>

#include "platform/WindowActions.h"

namespace platform {

bool TSkinEngine::LoadFromFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && LoadFromBytes(file.readAll());
}

bool TSkinEngine::LoadFromBytes(const QByteArray& bytes) {
  if (bytes.trimmed().isEmpty() || bytes.contains('\0')) return false;
  QStringDecoder decoder(QStringDecoder::Utf8);
  // The decoding runs here, as the QString is made, so hasError has an answer only afterwards.
  const QString text = decoder(bytes);
  if (decoder.hasError()) return false;
  styleSheet_ = text;
  return true;
}

void TSkinEngine::ApplyToApplication() const {
  if (const auto& apply = WindowActions().SetApplicationStyleSheet) apply(styleSheet_);
}

}  // namespace platform
