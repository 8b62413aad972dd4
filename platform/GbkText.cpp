#include "platform/GbkText.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace platform {
namespace {

// One iconv descriptor per direction and thread: iconv_open is costly and a descriptor carries
// shift state, so it must not be shared between threads.
class Converter {
public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts the whole input; with `replacement` set, an unconvertible or invalid input byte is
  // skipped and the replacement written in its place, otherwise the conversion fails.
  std::optional<std::string> Run(std::string_view in, const char* replacement, bool* replaced) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out(in.size() * 2 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    while (srcLeft > 0) {
      char* dst = out.data() + used;
      size_t dstLeft = out.size() - used;
      size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      used = out.size() - dstLeft;
      if (rc != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ or EINVAL (a sequence cut at the end): invalid input.
      if (replacement == nullptr) return std::nullopt;
      if (replaced) *replaced = true;
      out.replace(used, std::string::npos, replacement);
      used += std::char_traits<char>::length(replacement);
      out.resize(std::max(out.size(), used + srcLeft * 2 + 16));
      ++src;
      --srcLeft;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
  }

private:
  iconv_t cd_;
};

Converter& Utf8ToGbkConverter() {
  thread_local Converter converter("GBK", "UTF-8");
  return converter;
}

Converter& GbkToUtf8Converter() {
  thread_local Converter converter("UTF-8", "GBK");
  return converter;
}

}  // namespace

std::string Gbk(std::string_view utf8Literal) {
  auto gbk = Utf8ToGbk(utf8Literal);
  if (!gbk) throw std::invalid_argument("text has no GBK form: " + std::string(utf8Literal));
  return *gbk;
}

std::optional<std::string> Utf8ToGbk(std::string_view utf8) {
  return Utf8ToGbkConverter().Run(utf8, nullptr, nullptr);
}

std::optional<std::string> GbkToUtf8(std::string_view gbk) {
  return GbkToUtf8Converter().Run(gbk, nullptr, nullptr);
}

std::optional<QString> DecodeGbk(std::string_view gbk) {
  auto utf8 = GbkToUtf8(gbk);
  if (!utf8) return std::nullopt;
  return QString::fromUtf8(utf8->data(), static_cast<qsizetype>(utf8->size()));
}

std::optional<std::string> EncodeGbk(const QString& text) {
  QByteArray utf8 = text.toUtf8();
  return Utf8ToGbk(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

QString ToQString(std::string_view gbk, bool* ok) {
  bool replaced = false;
  auto utf8 = GbkToUtf8Converter().Run(gbk, "\xEF\xBF\xBD", &replaced);
  if (ok) *ok = !replaced;
  return QString::fromUtf8(utf8->data(), static_cast<qsizetype>(utf8->size()));
}

QString FormText(const char* utf8Literal) { return ToQString(Gbk(utf8Literal)); }

std::string FromQString(const QString& text, bool* ok) {
  if (auto gbk = EncodeGbk(text)) {
    if (ok) *ok = true;
    return *gbk;
  }
  // Encode character by character so that only what GBK lacks becomes "?".
  if (ok) *ok = false;
  std::string out;
  for (qsizetype i = 0; i < text.size();) {
    qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    auto piece = EncodeGbk(text.mid(i, len));
    out += piece ? *piece : std::string("?");
    i += len;
  }
  return out;
}

std::string GbkPathToLocal(std::string_view gbkPath) {
  std::string local = ToQString(gbkPath).toStdString();
  for (char& c : local)
    if (c == '\\') c = '/';
  return local;
}

}  // namespace platform
