#pragma once
// The response side of the local HTTP/1.0 server (unit WebServer): what the handler fills in, and
// SendResponse, which writes it to the connection with the exact status line and header order that
// browsers and the program's own page links expect.

#include <QIODevice>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CountedLists.h"
#include "webout/WebRequest.h"

// Date-times are the system's day numbers: days since 1899-12-30, the time of day as the fraction.
using TWebDateTime = double;

struct TCookie {
  std::string Name;
  std::string Value;
  std::string Domain;
  std::string Path;
  TWebDateTime Expires = -1;  // -1 = none
  bool Secure = false;

  void AssignTo(TCookie& target) const { target = *this; }
};

class TCookieCollection {
 public:
  TCookie& Add() { return items_.emplace_back(); }
  int Count() const { return static_cast<int>(items_.size()); }
  const TCookie& operator[](int index) const { return items_[static_cast<std::size_t>(index)]; }
  TCookie& operator[](int index) { return items_[static_cast<std::size_t>(index)]; }
  void Clear() { items_.clear(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<TCookie> items_;
};

class TWebResponse {
 public:
  // A response with the defaults: the request's protocol version (HTTP/1.0 when it has none),
  // status 200, Server "MERO WebServer 1.0", Content-Type text/html, nothing else.
  explicit TWebResponse(TWebRequest& request);
  TWebResponse(const TWebResponse&) = delete;
  TWebResponse& operator=(const TWebResponse&) = delete;

  // Takes the stream over (the response frees it after sending) and frees any earlier one; the
  // content length becomes the stream's size, or the length of Content when `stream` is empty.
  // The same stream as the one held changes nothing. A stream that is not open is opened for
  // reading. The stream is read and freed by the connection's thread.
  void SetContentStream(std::unique_ptr<QIODevice> stream);
  QIODevice* ContentStream() const { return contentStream_.get(); }
  std::unique_ptr<QIODevice> TakeContentStream() { return std::move(contentStream_); }

  // The custom headers ("name=value" entries) as lines "name: value" CR LF, in list order.
  std::string CustomHeaderText() const;

  TWebRequest& Request() const { return request_; }

  std::string Version;
  int32_t StatusCode = 200;
  std::string ReasonString;
  std::string Server = "MERO WebServer 1.0";
  std::string Allow;
  std::string DerivedFrom;
  TWebDateTime Expires = -1;
  TWebDateTime LastModified = -1;
  std::string Title;
  std::string WWWAuthenticate;
  TTextStrList CustomHeaders;
  std::string ContentVersion;
  std::string ContentEncoding;
  std::string ContentType = "text/html";
  int32_t ContentLength = 0;
  std::string Content;
  TCookieCollection Cookies;
  bool Sent = false;

 private:
  TWebRequest& request_;
  std::unique_ptr<QIODevice> contentStream_;
};

// Writes `length` bytes and returns how many were moved; 0 or less is a failed send.
using TSendFunction = std::function<long(const char* data, std::size_t length)>;

// Writes the response: status line and headers (none when the request had no protocol version),
// then the body, from the content stream (all of it, or the one satisfiable range of a 206) or
// from Content. Frees the stream, clears Content and sets Sent. Returns false when a send was
// given up (10 failed sends in a row); nothing more is sent after that.
bool SendResponse(TWebResponse& response, const TSendFunction& send);

// The pieces of the header text, for the handler's own use and for tests.
std::string HttpDayName(int weekday);  // 1 = Sunday ... 7 = Saturday
std::string HttpMonthName(int month);  // 1 ... 12
std::string HttpDate(TWebDateTime value);  // "Tue, 15 Jun 2004 12:34:56 GMT", no zone conversion
std::string CookieText(const TCookie& cookie);
