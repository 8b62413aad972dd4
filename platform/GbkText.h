#pragma once
// The one place where text changes encoding. Inside the program every text is GBK bytes in a
// std::string; widgets get QString only through these routines, and built-in texts are written in
// UTF-8 in the source and converted once with Gbk().

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// GBK bytes of a UTF-8 source literal. A literal that GBK cannot hold is a programming error and
// throws std::invalid_argument naming the literal.
std::string Gbk(std::string_view utf8Literal);

// Strict conversions: nullopt when the input holds a byte sequence (or, for EncodeGbk, a
// character) that the other side cannot represent. Nothing is replaced silently.
std::optional<std::string> Utf8ToGbk(std::string_view utf8);
std::optional<std::string> GbkToUtf8(std::string_view gbk);
std::optional<QString> DecodeGbk(std::string_view gbk);
std::optional<std::string> EncodeGbk(const QString& text);

// Display conversions for widgets: damaged data must still show, so an invalid byte becomes
// U+FFFD (and a character GBK lacks becomes "?"); `ok`, when given, reports whether anything was
// replaced.
QString ToQString(std::string_view gbk, bool* ok = nullptr);
std::string FromQString(const QString& text, bool* ok = nullptr);

// A built-in text (UTF-8 in the source) as a widget shows it: through GBK, as every text it shows.
QString FormText(const char* utf8Literal);

// A path for the file system (UTF-8) from a GBK path, with "\" read as a folder separator.
std::string GbkPathToLocal(std::string_view gbkPath);

}  // namespace platform
