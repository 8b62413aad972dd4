#include "webout/WebResponse.h"

#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr int64_t kBlockSize = 1048576;  // body stretches are sent in blocks of at most 1 MiB
constexpr int kMaxFailedSends = 10;

// The standard reason phrase of a status code, so that a handler that sets only the code (404)
// is answered with it rather than with the default "200 OK"; empty for a code it does not know
// and for 200 itself, the default that a single range turns into 206.
const char* StandardReason(int32_t code) {
  switch (code) {
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "";
  }
}

int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

// Days since 1970-01-01 to year, month, day of the proleptic Gregorian calendar.
void CivilFromDays(int64_t days, int64_t& year, int& month, int& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// Sends a whole buffer: a send that moves nothing is a failure, one that moves bytes resets the
// count; after 10 failures in a row the rest is dropped and the connection counts as broken, so
// that nothing more is sent on it.
class TSender {
 public:
  explicit TSender(const TSendFunction& send) : send_(send) {}
  bool Send(const char* data, std::size_t length) {
    int failures = 0;
    while (length > 0 && !broken_) {
      const long moved = send_(data, length);
      if (moved <= 0) {
        if (++failures >= kMaxFailedSends) broken_ = true;
        continue;
      }
      failures = 0;
      const auto step = std::min(static_cast<std::size_t>(moved), length);
      data += step;
      length -= step;
    }
    return !broken_;
  }
  bool Broken() const { return broken_; }

 private:
  const TSendFunction& send_;
  bool broken_ = false;
};

// Sends bytes [start, end) of the stream in blocks of at most 1 MiB.
void SendStretch(QIODevice& stream, int64_t start, int64_t end, TSender& sender) {
  if (start >= end || !stream.seek(start)) return;
  std::vector<char> buffer(static_cast<std::size_t>(std::min(kBlockSize, end - start)));
  int64_t position = start;
  while (position < end && !sender.Broken()) {
    const int64_t want = std::min<int64_t>(static_cast<int64_t>(buffer.size()), end - position);
    const int64_t got = stream.read(buffer.data(), want);
    if (got <= 0) return;
    sender.Send(buffer.data(), static_cast<std::size_t>(got));
    position += got;
  }
}

struct TByteRange {
  bool Valid = false;
  int64_t Start = 0;
  int64_t End = 0;
};

// The request's one range over a content of `size` bytes: end -1 or beyond the size is the size,
// a negative start counts back from the size. Several ranges, or a range that selects nothing,
// give no range: the whole content is then sent with 200.
TByteRange SatisfiableRange(const TPositionList& ranges, int64_t size) {
  if (ranges.size() != 1) return TByteRange();
  int64_t start = ranges.front().Start;
  int64_t end = ranges.front().End;
  if (start < 0) start = std::max<int64_t>(0, size + start);
  if (end == -1 || end > size) end = size;
  if (start >= end) return TByteRange();
  return TByteRange{true, start, end};
}

void AddHeader(std::string& text, const char* name, const std::string& value) {
  if (value.empty()) return;
  text += name;
  text += ": ";
  text += value;
  text += "\r\n";
}

}  // namespace

TWebResponse::TWebResponse(TWebRequest& request)
    : Version(request.ProtocolVersion.empty() ? "HTTP/1.0" : request.ProtocolVersion), request_(request) {}

void TWebResponse::SetContentStream(std::unique_ptr<QIODevice> stream) {
  if (stream.get() == contentStream_.get()) {
    (void)stream.release();
    return;
  }
  contentStream_ = std::move(stream);
  if (!contentStream_) {
    ContentLength = ClampToInt32(static_cast<int64_t>(Content.size()));
    return;
  }
  // The connection's thread reads and frees the stream: it leaves this thread's event handling.
  if (contentStream_->thread() == QThread::currentThread()) {
    contentStream_->setParent(nullptr);
    contentStream_->moveToThread(nullptr);
  }
  if (!contentStream_->isOpen()) contentStream_->open(QIODevice::ReadOnly);
  ContentLength = ClampToInt32(contentStream_->size());
}

std::string TWebResponse::CustomHeaderText() const {
  std::string text;
  for (const std::string& entry : CustomHeaders) {
    const std::size_t equals = entry.find('=');
    text += entry.substr(0, equals);
    text += ": ";
    if (equals != std::string::npos) text += entry.substr(equals + 1);
    text += "\r\n";
  }
  return text;
}

// Status line and headers, in this order, each only when it has a value:
//
//   VERSION STATUS CRLF
//   Allow, Server, Set-Cookie (one per cookie), Derived-From, Expires, Last-Modified, Title,
//   WWW-Authenticate, the custom headers, Content-Version, Content-Encoding, Content-Type,
//   Content-Length (when there is a stream or a Content), Content-Range (206 only)
//   "Content: " CRLF
//   CRLF
//
// STATUS is the handler's code and reason when both are set (a known code without a reason takes
// its standard reason), else "206 Partial Content" for one
// satisfiable range over a stream, else "200 OK". Content-Length counts the bytes that follow.
bool SendResponse(TWebResponse& response, const TSendFunction& send) {
  TSender sender(send);
  const TWebRequest& request = response.Request();
  QIODevice* stream = response.ContentStream();
  const int64_t size = stream ? std::max<int64_t>(0, stream->size()) : 0;
  const TByteRange range = stream ? SatisfiableRange(request.Ranges, size) : TByteRange();

  int statusCode = 200;
  std::string status = "200 OK";
  const std::string reason =
      response.ReasonString.empty() ? StandardReason(response.StatusCode) : response.ReasonString;
  if (!reason.empty() && response.StatusCode > 0) {
    statusCode = response.StatusCode;
    status = std::to_string(response.StatusCode) + " " + reason;
  } else if (range.Valid) {
    statusCode = 206;
    status = "206 Partial Content";
  }
  const bool partial = range.Valid && statusCode == 206;

  if (!request.ProtocolVersion.empty()) {
    std::string text = response.Version + " " + status + "\r\n";
    AddHeader(text, "Allow", response.Allow);
    AddHeader(text, "Server", response.Server);
    for (const TCookie& cookie : response.Cookies) AddHeader(text, "Set-Cookie", CookieText(cookie));
    AddHeader(text, "Derived-From", response.DerivedFrom);
    if (response.Expires > 0) AddHeader(text, "Expires", HttpDate(response.Expires));
    if (response.LastModified > 0) AddHeader(text, "Last-Modified", HttpDate(response.LastModified));
    AddHeader(text, "Title", response.Title);
    AddHeader(text, "WWW-Authenticate", response.WWWAuthenticate);
    text += response.CustomHeaderText();
    AddHeader(text, "Content-Version", response.ContentVersion);
    AddHeader(text, "Content-Encoding", response.ContentEncoding);
    AddHeader(text, "Content-Type", response.ContentType);
    if (stream) {
      AddHeader(text, "Content-Length", std::to_string(partial ? range.End - range.Start : size));
    } else if (!response.Content.empty()) {
      AddHeader(text, "Content-Length", std::to_string(response.Content.size()));
    }
    if (partial) {
      AddHeader(text, "Content-Range", "bytes " + std::to_string(range.Start) + "-" +
                                           std::to_string(range.End - 1) + "/" + std::to_string(size));
    }
    text += "Content: \r\n\r\n";
    sender.Send(text.data(), text.size());
  }

  if (stream) {
    if (partial) {
      SendStretch(*stream, range.Start, range.End, sender);
    } else {
      SendStretch(*stream, 0, size, sender);
    }
    response.TakeContentStream().reset();
  } else {
    sender.Send(response.Content.data(), response.Content.size());
    response.Content.clear();
  }
  response.Sent = true;
  return !sender.Broken();
}

std::string HttpDayName(int weekday) {
  static const char* const kNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  return weekday >= 1 && weekday <= 7 ? kNames[weekday - 1] : "";
}

std::string HttpMonthName(int month) {
  static const char* const kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return month >= 1 && month <= 12 ? kNames[month - 1] : "";
}

std::string HttpDate(TWebDateTime value) {
  constexpr int64_t kMsPerDay = 86400000;
  constexpr int64_t kDaysTo1970 = 25569;  // 1899-12-30 to 1970-01-01
  if (!std::isfinite(value) || std::fabs(value) > 1e8) return std::string();
  const auto ms = static_cast<int64_t>(std::llround(value * static_cast<double>(kMsPerDay)));
  int64_t days = ms / kMsPerDay;
  int64_t msOfDay = ms % kMsPerDay;
  if (msOfDay < 0) {
    msOfDay += kMsPerDay;
    --days;
  }
  const int64_t days1970 = days - kDaysTo1970;
  int64_t year = 0;
  int month = 0;
  int day = 0;
  CivilFromDays(days1970, year, month, day);
  const auto weekday = static_cast<int>(((days1970 % 7) + 7 + 4) % 7) + 1;  // 1970-01-01: Thursday
  const int64_t seconds = msOfDay / 1000;
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04lld %02lld:%02lld:%02lld GMT", HttpDayName(weekday).c_str(), day,
                HttpMonthName(month).c_str(), static_cast<long long>(year), static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

std::string CookieText(const TCookie& cookie) {
  std::string text = cookie.Name + "=" + cookie.Value + "; ";
  if (!cookie.Domain.empty()) text += "domain=" + cookie.Domain + "; ";
  if (!cookie.Path.empty()) text += "path=" + cookie.Path + "; ";
  if (cookie.Expires > -1) text += "expires=" + HttpDate(cookie.Expires) + "; ";
  if (cookie.Secure) text += "secure";
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "; ") == 0) text.resize(text.size() - 2);
  return text;
}
