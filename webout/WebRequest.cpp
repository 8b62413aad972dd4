#include "webout/WebRequest.h"

#include "foundation/Tools.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The decimal number at or after `from` in a header value: characters that are not digits are
// passed over (double-byte ones whole), then ASCII and full-width digits are read as one number.
// Unlike the text helper, which wraps like the rest of the program's numbers, a number too large
// for 32 bits is held at the largest 32-bit value: a wrapped length or range from a client would
// name other bytes than it asked for.
int32_t NumberAt(std::string_view text, std::size_t from) {
  auto digitAt = [&](std::size_t i, int& value) -> std::size_t {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= '0' && b <= '9') {
      value = b - '0';
      return 1;
    }
    if (b == 0xA3 && i + 1 < text.size()) {
      const auto t = static_cast<unsigned char>(text[i + 1]);
      if (t >= 0xB0 && t <= 0xB9) {
        value = t - 0xB0;
        return 2;
      }
    }
    return 0;
  };
  std::size_t i = from;
  int digit = 0;
  while (i < text.size() && digitAt(i, digit) == 0)
    i += GbkCharLength(text, i);
  int64_t number = 0;
  while (i < text.size()) {
    const std::size_t width = digitAt(i, digit);
    if (width == 0) break;
    number = std::min<int64_t>(number * 10 + digit, std::numeric_limits<int32_t>::max());
    i += width;
  }
  return static_cast<int32_t>(number);
}

int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// The received text split into lines at CR LF, CR or LF.
class TLineReader {
 public:
  explicit TLineReader(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const std::size_t end = text_.find_first_of("\r\n", pos_);
    if (end == npos) {
      line = text_.substr(pos_);
      pos_ = text_.size();
      return true;
    }
    line = text_.substr(pos_, end - pos_);
    pos_ = (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') ? end + 2 : end + 1;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

TWebRequest::~TWebRequest() { ClearFields(); }

// Request line: METHOD blank URL blank HTTP/x.y. The version is the 8 characters from the first
// "HTTP" (a URL of the program's own links never holds another); the URL keeps the blank before
// it. Path runs to the URL's last "/", searching backwards and stopping at the first character.
void TWebRequest::Parse(std::string_view text) {
  TLineReader lines(text);
  std::string_view line;
  if (lines.Next(line)) {
    std::string_view rest = line;
    const std::size_t blank = rest.find(' ');
    if (blank == npos) {
      Method.clear();
    } else {
      Method = rest.substr(0, blank);
      rest.remove_prefix(blank + 1);
    }
    std::string_view url = rest;
    const int httpPosition = PosGBK("HTTP", std::string(rest));
    const std::size_t http = httpPosition > 0 ? static_cast<std::size_t>(httpPosition - 1) : npos;
    if (http != npos) {
      ProtocolVersion = rest.substr(http, 8);
      url = rest.substr(0, http);
    } else {
      ProtocolVersion.clear();
    }
    std::string_view documentPart;
    if (url.empty()) {
      Path.clear();
    } else {
      std::size_t i = url.size() - 1;
      while (i > 0 && url[i] != '/') --i;
      Path = url.substr(0, i + 1);
      documentPart = url.substr(i + 1);
    }
    const std::size_t question = documentPart.find('?');
    if (question != npos) {
      std::string_view query = documentPart.substr(question + 1);
      if (!ProtocolVersion.empty() && !query.empty() && query.back() == ' ') query.remove_suffix(1);
      documentPart = documentPart.substr(0, question);
      Document = UpperAscii(TrimControls(documentPart));
      SetQuery(query);
    } else {
      Document = UpperAscii(TrimControls(documentPart));
    }

    // Headers, up to the first empty line; names compared exactly, the value starting two
    // characters after the colon.
    while (lines.Next(line) && !line.empty()) {
      const std::size_t colon = line.find(':');
      if (colon == npos) continue;
      const std::string_view name = line.substr(0, colon);
      const std::string_view value = colon + 2 <= line.size() ? line.substr(colon + 2) : std::string_view();
      if (name == "Accept") {
        Accept = value;
      } else if (name == "Content-Type") {
        ContentType = value;
      } else if (name == "Accept-Encoding") {
        AcceptEncoding = value;
      } else if (name == "User-Agent") {
        UserAgent = value;
      } else if (name == "Host") {
        Host = value;
      } else if (name == "Range") {
        ParseRange(value);
      } else if (name == "Cookie") {
        SetCookies(value);
      } else if (name == "Content-Length") {
        ContentLength = NumberAt(value, 0);
      } else if (name == "Connection") {
        Connection = value;
      } else if (name == "Cache-Control") {
        CacheControl = value;
      }
    }
  }
  if (Document.empty()) Document = "DEFAULT";

  const std::size_t headEnd = text.find("\r\n\r\n");
  const std::string_view body = headEnd == npos ? std::string_view() : text.substr(headEnd + 4);
  if (static_cast<int64_t>(body.size()) == ContentLength) {
    SetContent(body);
  } else {
    Content = body;
  }
}

void TWebRequest::SetContent(std::string_view body) {
  Content = body;
  ClearFields();
  if (ContentLength <= 0) return;
  if (ContentType.size() >= 19 && ContentType.compare(0, 19, "multipart/form-data") == 0) {
    ParseMultipart(Content);
    return;
  }
  std::string fields = Content;
  std::replace(fields.begin(), fields.end(), '\0', '&');
  ExtractFieldList("&", "", fields, false, true, ContentFields);
}

void TWebRequest::SetQuery(std::string_view text) {
  Query = text;
  ExtractFieldList("&", "", Query, false, true, QueryFields);
}

void TWebRequest::SetCookies(std::string_view text) {
  CookieText = text;
  ExtractFieldList(";", " ", CookieText, false, false, CookieFields);
}

// Range: UNIT=ITEM,ITEM,... with items "a-b" (a to b inclusive), "a-" (from a to the end), "-n"
// (the last n bytes) and "a" (the one byte at a). WORDS units count 2 bytes, DWORDS 4. Blanks
// around an item are passed over. An end of -1 ("to the end") stays -1 in every unit.
void TWebRequest::ParseRange(std::string_view text) {
  const std::size_t equals = text.find('=');
  std::string_view list = equals == npos ? text : text.substr(equals + 1);
  TTextList items;
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view item = TrimControls(list.substr(0, comma));
    if (!item.empty()) items.emplace_back(item);
    if (comma == npos) break;
    list.remove_prefix(comma + 1);
  }

  TPositionList ranges;
  ranges.reserve(items.size());
  for (const std::string& item : items) {
    TPosition range;
    const std::size_t dash = item.find('-');
    if (dash == 0) {
      range.Start = -NumberAt(item, 1);
      range.End = -1;
    } else if (dash == npos) {
      range.Start = NumberAt(item, 0);
      range.End = Saturate(int64_t{range.Start} + 1);
    } else {
      range.Start = NumberAt(std::string_view(item).substr(0, dash), 0);
      range.End = dash + 1 == item.size() ? -1 : Saturate(int64_t{NumberAt(item, dash + 1)} + 1);
    }
    ranges.push_back(range);
  }

  int factor = 1;
  if (StartsWithNoCase(text, "WORDS")) {
    factor = 2;
  } else if (StartsWithNoCase(text, "DWORDS")) {
    factor = 4;
  }
  if (factor != 1) {
    for (TPosition& range : ranges) {
      range.Start = Saturate(int64_t{range.Start} * factor);
      if (range.End != -1) range.End = Saturate(int64_t{range.End} * factor);
    }
  }
  Ranges = std::move(ranges);
}

// multipart/form-data; boundary=B. Each part runs from one occurrence of B to the next, and the
// last occurrence is followed by "--":
//
//   --B CRLF Content-Disposition: form-data; name="N" CRLF CRLF value CRLF
//   --B CRLF Content-Disposition: form-data; name="N"; filename="F" CRLF
//   Content-Type: T CRLF CRLF data CRLF
//   --B-- CRLF
//
// A plain value ends at its first CR LF; file data end 4 bytes (CR LF "--") before the next B.
// Every slice is checked against the part it lies in; a part that does not fit the layout is
// passed over.
void TWebRequest::ParseMultipart(std::string_view body) {
  static constexpr std::string_view kBoundaryKey = "; boundary=";
  static constexpr std::string_view kNameKey = "; name=\"";
  static constexpr std::string_view kFileNameKey = "; filename=\"";
  static constexpr std::string_view kContentTypeKey = "Content-Type:";

  const std::size_t key = ContentType.find(kBoundaryKey);
  if (key == npos) return;
  const std::string boundary = ContentType.substr(key + kBoundaryKey.size());
  if (boundary.empty()) return;
  const std::string_view data =
      body.substr(0, std::min<std::size_t>(body.size(), static_cast<std::size_t>(std::max(ContentLength, 0))));

  // The first place of `pattern` in data[from, to); npos when absent or when the stretch is empty.
  auto find = [&](std::string_view pattern, std::size_t from, std::size_t to) -> std::size_t {
    if (from >= to || to > data.size()) return npos;
    const std::ptrdiff_t at = FindBytes(pattern.data(), pattern.size(), data.data() + from, to - from);
    return at < 0 ? npos : from + static_cast<std::size_t>(at);
  };
  auto slice = [&](std::size_t from, std::size_t to) -> std::string {
    return from < to && to <= data.size() ? std::string(data.substr(from, to - from)) : std::string();
  };

  std::size_t part = find(boundary, 0, data.size());
  while (part != npos) {
    const std::size_t after = part + boundary.size();
    if (data.substr(std::min(after, data.size()), 2) == "--") break;
    const std::size_t next = find(boundary, after, data.size());
    if (next == npos) break;

    const std::size_t nameKey = find(kNameKey, after, next);
    const std::size_t nameStart = nameKey == npos ? npos : nameKey + kNameKey.size();
    const std::size_t nameEnd = nameStart == npos ? npos : find("\"", nameStart, next);
    if (nameEnd != npos) {
      const std::string name = slice(nameStart, nameEnd);
      const std::size_t fileKey = find(kFileNameKey, nameEnd, next);
      if (fileKey == npos) {
        const std::size_t valueStart = nameEnd + 5;
        if (valueStart <= next) {
          std::size_t valueEnd = find("\r\n", valueStart, next);
          if (valueEnd == npos) valueEnd = next;
          ContentFields.push_back(name + "=" + slice(valueStart, valueEnd));
        }
      } else {
        const std::size_t fileNameStart = fileKey + kFileNameKey.size();
        const std::size_t fileNameEnd = find("\"", fileNameStart, next);
        if (fileNameEnd != npos) {
          auto file = std::make_unique<TWebRequestFile>();
          file->FieldName = name;
          file->FileName = slice(fileNameStart, fileNameEnd);
          std::size_t dataStart = fileNameEnd + 5;
          const std::size_t typeKey = find(kContentTypeKey, fileNameEnd, next);
          if (typeKey != npos) {
            const std::size_t typeStart = typeKey + 14;
            std::size_t typeEnd = find("\r\n", typeStart, next);
            if (typeEnd == npos) typeEnd = next;
            file->ContentType = slice(typeStart, typeEnd);
            dataStart = typeEnd + 4;
          }
          const std::size_t dataEnd = next >= 4 ? next - 4 : 0;
          file->Data = slice(dataStart, dataEnd);
          Files.push_back({name + "=" + file->FileName, std::move(file)});
        }
      }
    }
    part = next;
  }
}

void TWebRequest::ClearFields() {
  ContentFields.clear();
  Files.clear();
}

std::string UrlDecode(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      result += ' ';
    } else if (c != '%') {
      result += c;
    } else if (i + 1 < text.size() && text[i + 1] == '%') {
      result += '%';
      ++i;
    } else {
      const int high = i + 2 < text.size() ? HexDigitValue(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? HexDigitValue(text[i + 2]) : -1;
      if (high < 0 || low < 0) {
        throw EConvertError("invalid URL-encoded character at position " + std::to_string(i));
      }
      result += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  return result;
}

// The field scanner. A double quote opens a quoted stretch, in which only another double quote
// (or NUL) stops the scan; the closing quote ends the field. A quote that opens the field is left
// out of it; any other quote that ends the scan stays in the field, and the character after it is
// passed over together with the stopping place.
void ExtractFieldList(std::string_view separators, std::string_view whitespace, std::string_view text,
                      bool stripQuotes, bool decode, TTextStrList& list) {
  if (text.empty()) return;
  const std::size_t n = text.size();
  auto isWhite = [&](char c) { return c == '\r' || c == '\n' || whitespace.find(c) != npos; };
  auto isStop = [&](char c) {
    return c == '\0' || c == '\r' || c == '\n' || c == '"' || separators.find(c) != npos;
  };
  std::size_t tail = 0;
  while (true) {
    while (tail < n && isWhite(text[tail])) ++tail;
    std::size_t head = tail;
    bool inQuote = false;
    bool leadQuote = false;
    while (true) {
      while (tail < n && (inQuote ? (text[tail] != '\0' && text[tail] != '"') : !isStop(text[tail]))) ++tail;
      if (tail < n && text[tail] == '"') {
        if (inQuote) break;
        leadQuote = head == tail;
        if (leadQuote) ++head;
        inQuote = true;
        ++tail;
      } else {
        break;
      }
    }
    if (!leadQuote && tail < n && text[tail] == '"') ++tail;
    const bool endOfText = tail >= n;
    if (head < tail) {
      const std::string_view field = text.substr(head, tail - head);
      list.push_back(StripQuotes(decode ? UrlDecode(field) : std::string(field), stripQuotes));
    }
    if (endOfText) break;
    ++tail;
  }
}

std::string StripQuotes(std::string_view text, bool strip) {
  std::string result(text);
  if (strip) std::erase_if(result, [](char c) { return c == '\'' || c == '"'; });
  return result;
}

std::ptrdiff_t FindBytes(const char* pattern, std::size_t length, const char* start, std::size_t size) {
  if (length > size) return -1;
  const std::size_t at = std::string_view(start, size).find(std::string_view(pattern, length));
  return at == npos ? -1 : static_cast<std::ptrdiff_t>(at);
}
