/*
 * Pairs two Qt resources with UTF-8 file names; each function converts those names to GBK before
 * choosing, comparing or writing.
 */
#include "webout/FormatTextTemplates.h"

#include "platform/GbkText.h"
#include "render/OutputFiles.h"
#include "webout/FormatText.h"

#include <QFile>

namespace {

struct TShippedTemplate {
  const char* resource;
  const char* fileName;  // UTF-8; the page-image template names the article one by it
};

constexpr TShippedTemplate kPageTemplate{":/res/FMT/Page.txt", "版面.txt"};
constexpr TShippedTemplate kArticleTemplate{":/res/FMT/Article.txt", "文章.txt"};

}  // namespace

std::string ShippedTemplateName(uint8_t splitMode) {
  return platform::Gbk(splitMode == fsPage ? kPageTemplate.fileName : kArticleTemplate.fileName);
}

bool IsShippedTemplate(const std::string& folder, const std::string& fileName) {
  // The match is byte for byte, so folder must end in its separator and a name differing only in
  // case is not recognised.
  for (const TShippedTemplate& shipped : {kPageTemplate, kArticleTemplate})
    if (fileName == folder + platform::Gbk(shipped.fileName)) return true;
  return false;
}

bool InstallShippedTemplates(const std::string& folder, std::string& failedFile) {
  for (const TShippedTemplate& shipped : {kPageTemplate, kArticleTemplate}) {
    const std::string fileName = folder + platform::Gbk(shipped.fileName);
    if (OutputFileExists(fileName)) continue;
    QFile resource(shipped.resource);
    const QByteArray bytes = resource.open(QIODevice::ReadOnly) ? resource.readAll() : QByteArray();
    // A resource that fails to open leaves bytes empty, so it fails here before an empty template
    // can be written.
    if (bytes.isEmpty() || !WriteFileIfChanged(fileName, std::string_view(bytes.constData(), size_t(bytes.size())))) {
      failedFile = fileName;
      // Stops at the first failure; a page template already written stays, and a repeated call
      // skips it.
      return false;
    }
  }
  return true;
}
