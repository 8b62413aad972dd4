/*
 * Pins down, byte for byte, how a TWebResponse is turned into what goes over a connection. A test
 * fills a TWebRequest first, because the response takes its version from it, then sets fields or a
 * stream on the response and passes it to SendResponse with a callback that stands for the socket.
 * The callback records the bytes and may accept only part of them or fail, so no real connection
 * is needed. Sending uses the response up: its stream and content are gone afterwards. The
 * remaining tests check stream ownership and the header, date and cookie text on their own.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDate>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "webout/WebResponse.h"

namespace {

// A connection that records what is sent; `chunk` limits how much one send moves.
struct TRecordingConnection {
  std::string bytes;
  // Holds the length offered in each call, not the length moved, so it shows how the sender cuts
  // its blocks.
  std::vector<std::size_t> sends;
  // The largest std::size_t, which means no limit.
  std::size_t chunk = static_cast<std::size_t>(-1);

  // The returned function captures this object by pointer, so the connection must outlive it and
  // must not be moved meanwhile.
  TSendFunction Sender() {
    return [this](const char* data, std::size_t length) -> long {
      sends.push_back(length);
      const std::size_t moved = std::min(length, chunk);
      bytes.append(data, moved);
      return static_cast<long>(moved);
    };
  }
};

// The explicit length keeps zero bytes inside the data. The buffer is returned unopened;
// SetContentStream is expected to open it.
std::unique_ptr<QBuffer> Stream(const std::string& bytes) {
  auto buffer = std::make_unique<QBuffer>();
  buffer->setData(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return buffer;
}

// Gives days since 30 December 1899, with the time of day as a fraction. For example, 29 February
// 2000 at 00:00:01 is 36585 + 1/86400. Most seconds have no exact binary fraction, so HttpDate has
// to recover the whole second from a rounded value.
TWebDateTime DateTime(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(year, month, day))) +
         (hour * 3600 + minute * 60 + second) / 86400.0;
}

// A failed send is reported without ending the test, so the caller still compares whatever bytes
// were recorded.
std::string Send(TWebResponse& response) {
  TRecordingConnection connection;
  EXPECT_TRUE(SendResponse(response, connection.Sender()));
  return connection.bytes;
}

TEST(WebResponse, Defaults) {
  TWebRequest request;
  TWebResponse response(request);
  EXPECT_EQ(response.Version, "HTTP/1.0");
  EXPECT_EQ(response.StatusCode, 200);
  EXPECT_EQ(response.Server, "MERO WebServer 1.0");
  EXPECT_EQ(response.ContentType, "text/html");
  EXPECT_EQ(response.ContentLength, 0);
  // Here -1 means no date: responses that keep it are sent without an Expires or Last-Modified
  // line.
  EXPECT_EQ(response.Expires, -1);
  EXPECT_EQ(response.LastModified, -1);
  EXPECT_EQ(response.ContentStream(), nullptr);
  EXPECT_FALSE(response.Sent);

  TWebRequest http11;
  http11.ProtocolVersion = "HTTP/1.1";
  EXPECT_EQ(TWebResponse(http11).Version, "HTTP/1.1");
}

struct SendCase {
  const char* name;
  const char* version;  // the request's protocol version
  // Each pair is a start and an exclusive end, so {2, 4} asks for bytes 2 and 3.
  TPositionList ranges;
  const char* stream;   // the bytes of the content stream; none when null
  std::function<void(TWebResponse&)> handler;
  std::string sent;
};

TEST(SendResponse, BytesSent) {
  const auto nothing = [](TWebResponse&) {};
  const SendCase cases[] = {
      {"handler sets nothing", "HTTP/1.0", {}, nullptr, nothing,
       "HTTP/1.0 200 OK\r\nServer: MERO WebServer 1.0\r\nContent-Type: text/html\r\nContent: \r\n\r\n"},
      {"empty values are left out", "HTTP/1.0", {}, nullptr,
       [](TWebResponse& r) {
         r.Server.clear();
         r.ContentType.clear();
         // Zero also leaves the header out, although HttpDate(0) by itself gives a valid date.
         r.Expires = 0;
       },
       "HTTP/1.0 200 OK\r\nContent: \r\n\r\n"},
      {"no version: the content alone", "", {}, nullptr, [](TWebResponse& r) { r.Content = "hello"; }, "hello"},
      {"no version: the stream alone", "", {}, "0123456789", nothing, "0123456789"},
      {"whole stream", "HTTP/1.1", {}, "0123456789", [](TWebResponse& r) { r.ContentType = "application/pdf"; },
       "HTTP/1.1 200 OK\r\nServer: MERO WebServer 1.0\r\nContent-Type: application/pdf\r\n"
       "Content-Length: 10\r\nContent: \r\n\r\n0123456789"},
      {"a status of the handler sends the whole stream despite a range", "HTTP/1.0", {{2, 4}}, "0123456789",
       [](TWebResponse& r) {
         // This equals the default code, so it is the reason string that sets this case apart from
         // an untouched response, for which the range would be honoured.
         r.StatusCode = 200;
         r.ReasonString = "OK";
       },
       "HTTP/1.0 200 OK\r\nServer: MERO WebServer 1.0\r\nContent-Type: text/html\r\n"
       "Content-Length: 10\r\nContent: \r\n\r\n0123456789"},
      {"a range without a stream sends the content", "HTTP/1.0", {{0, 2}}, nullptr,
       [](TWebResponse& r) { r.Content = "abc"; },
       "HTTP/1.0 200 OK\r\nServer: MERO WebServer 1.0\r\nContent-Type: text/html\r\n"
       "Content-Length: 3\r\nContent: \r\n\r\nabc"},
  };
  for (const auto& c : cases) {
    TWebRequest request;
    request.ProtocolVersion = c.version;
    request.Ranges = c.ranges;
    TWebResponse response(request);
    // The stream is attached before the handler runs, so the handler's settings come last, as with
    // the content type of the whole-stream case.
    if (c.stream) response.SetContentStream(Stream(c.stream));
    c.handler(response);
    EXPECT_EQ(Send(response), c.sent) << c.name;
    EXPECT_TRUE(response.Sent) << c.name;
    EXPECT_EQ(response.ContentStream(), nullptr) << c.name;
    EXPECT_TRUE(response.Content.empty()) << c.name;
  }
}

// The expected text fixes the header order, which doesn't follow the order of the assignments
// below: Server comes second though it is never assigned here.
TEST(SendResponse, EveryHeaderInOrder) {
  TWebRequest request;
  request.ProtocolVersion = "HTTP/1.1";
  TWebResponse response(request);
  response.StatusCode = 404;
  response.ReasonString = "Not Found";
  response.Allow = "GET";
  // This cookie is filled in before the next Add, so the test doesn't rely on the reference
  // staying valid when the list grows.
  TCookie& first = response.Cookies.Add();
  first.Name = "a";
  first.Value = "1";
  first.Path = "/";
  TCookie& second = response.Cookies.Add();
  second.Name = "b";
  second.Value = "2";
  second.Secure = true;
  response.DerivedFrom = "origin";
  response.Expires = DateTime(2004, 6, 15, 12, 34, 56);
  response.LastModified = DateTime(2000, 2, 29, 0, 0, 1);
  response.Title = "T";
  response.WWWAuthenticate = "Basic";
  // Only the first equals sign separates name from value, so the second entry is sent as "X-Two:
  // a=b".
  response.CustomHeaders = {"X-One=1", "X-Two=a=b"};
  response.ContentVersion = "3";
  response.ContentEncoding = "identity";
  response.ContentType = "text/plain";
  // ContentLength is never set here; the 4 in the expected head comes from the size of this text.
  response.Content = "body";
  EXPECT_EQ(Send(response),
            "HTTP/1.1 404 Not Found\r\n"
            "Allow: GET\r\n"
            "Server: MERO WebServer 1.0\r\n"
            "Set-Cookie: a=1; path=/\r\n"
            "Set-Cookie: b=2; secure\r\n"
            "Derived-From: origin\r\n"
            "Expires: Tue, 15 Jun 2004 12:34:56 GMT\r\n"
            "Last-Modified: Tue, 29 Feb 2000 00:00:01 GMT\r\n"
            "Title: T\r\n"
            "WWW-Authenticate: Basic\r\n"
            "X-One: 1\r\n"
            "X-Two: a=b\r\n"
            "Content-Version: 3\r\n"
            "Content-Encoding: identity\r\n"
            "Content-Type: text/plain\r\n"
            "Content-Length: 4\r\n"
            "Content: \r\n"
            "\r\n"
            "body");
  EXPECT_TRUE(response.Content.empty());
}

struct StatusCase {
  int code;
  const char* reason;
  const char* line;
};

// A known code without a reason takes the standard phrase. An unknown code without one (299), and
// codes 0 and -1 even with one, fall back to 200 OK.
TEST(SendResponse, StatusLine) {
  const StatusCase cases[] = {
      {404, "Not Found", "HTTP/1.0 404 Not Found\r\n"},
      {404, "", "HTTP/1.0 404 Not Found\r\n"},
      {431, "", "HTTP/1.0 431 Request Header Fields Too Large\r\n"},
      {299, "", "HTTP/1.0 200 OK\r\n"},
      {0, "Nothing", "HTTP/1.0 200 OK\r\n"},
      {-1, "Negative", "HTTP/1.0 200 OK\r\n"},
      {302, "Found", "HTTP/1.0 302 Found\r\n"},
  };
  for (const auto& c : cases) {
    TWebRequest request;
    request.ProtocolVersion = "HTTP/1.0";
    TWebResponse response(request);
    response.StatusCode = c.code;
    response.ReasonString = c.reason;
    // Only the start of the output is compared, over the length of the expected line, since the
    // headers are covered elsewhere.
    EXPECT_EQ(Send(response).substr(0, std::string(c.line).size()), c.line) << c.code << c.reason;
  }
}

struct ResponseRangeCase {
  TPositionList ranges;
  const char* expected;  // after the Content-Type line; null: the whole stream with 200
};

// The ranges of a request over a stream of 10 bytes: one satisfiable range gets 206 and its bytes;
// a range that selects nothing, or several ranges, get 200 and the whole stream.
TEST(SendResponse, Ranges) {
  // A start below zero counts from the end: -3 over 10 bytes becomes 7. An end of -1 means up to
  // the last byte. Bounds outside the stream are clamped, so {8, 100} gives 8-9 and {-30, -1}
  // gives 0-9. The lowest int is written as -2147483647 - 1 because 2147483648 doesn't fit an int.
  const ResponseRangeCase cases[] = {
      {{{2, 6}}, "Content-Length: 4\r\nContent-Range: bytes 2-5/10\r\nContent: \r\n\r\n2345"},
      {{{7, -1}}, "Content-Length: 3\r\nContent-Range: bytes 7-9/10\r\nContent: \r\n\r\n789"},
      {{{-3, -1}}, "Content-Length: 3\r\nContent-Range: bytes 7-9/10\r\nContent: \r\n\r\n789"},
      {{{-30, -1}}, "Content-Length: 10\r\nContent-Range: bytes 0-9/10\r\nContent: \r\n\r\n0123456789"},
      {{{8, 100}}, "Content-Length: 2\r\nContent-Range: bytes 8-9/10\r\nContent: \r\n\r\n89"},
      {{{0, 1}}, "Content-Length: 1\r\nContent-Range: bytes 0-0/10\r\nContent: \r\n\r\n0"},
      {{{10, 20}}, nullptr},
      {{{5, 5}}, nullptr},
      {{{6, 2}}, nullptr},
      {{{0, 2}, {4, 6}}, nullptr},
      {{{-2147483647 - 1, -1}, {1, 2}}, nullptr},
      {{{20, -1}}, nullptr},
      {{{2, -5}}, nullptr},
  };
  const std::string head = "Server: MERO WebServer 1.0\r\nContent-Type: text/html\r\n";
  for (const auto& c : cases) {
    TWebRequest request;
    request.ProtocolVersion = "HTTP/1.1";
    request.Ranges = c.ranges;
    TWebResponse response(request);
    response.SetContentStream(Stream("0123456789"));
    const std::string expected =
        c.expected ? "HTTP/1.1 206 Partial Content\r\n" + head + c.expected
                   : "HTTP/1.1 200 OK\r\n" + head + "Content-Length: 10\r\nContent: \r\n\r\n0123456789";
    EXPECT_EQ(Send(response), expected) << c.ranges.front().Start << "," << c.ranges.front().End
                                        << (c.ranges.size() > 1 ? " and more" : "");
  }
}

TEST(SendResponse, BodyGoesInBlocksOfAtMostOneMebibyte) {
  std::string bytes(3 * 1048576 + 5, '\0');
  // Multiples of 7 modulo 256 run through all byte values, zero included, so the body has to be
  // handled by length and not as text.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  TWebRequest request;
  // The request names no protocol version, so no head is sent, although the response's Version
  // reads HTTP/1.0. This is why the recorded sends hold body blocks alone.
  TWebResponse response(request);
  response.SetContentStream(Stream(bytes));
  TRecordingConnection connection;
  ASSERT_TRUE(SendResponse(response, connection.Sender()));
  EXPECT_EQ(connection.bytes, bytes);
  EXPECT_EQ(connection.sends, (std::vector<std::size_t>{1048576, 1048576, 1048576, 5}));
}

TEST(SendResponse, PartialSendsAreContinued) {
  TWebRequest request;
  request.ProtocolVersion = "HTTP/1.0";
  TWebResponse response(request);
  response.Content = "some body";
  TRecordingConnection connection;
  // Each call takes at most three bytes, so the sender must go on from the returned count, in the
  // head as well as in the body.
  connection.chunk = 3;
  ASSERT_TRUE(SendResponse(response, connection.Sender()));
  EXPECT_EQ(connection.bytes,
            "HTTP/1.0 200 OK\r\nServer: MERO WebServer 1.0\r\nContent-Type: text/html\r\n"
            "Content-Length: 9\r\nContent: \r\n\r\nsome body");
}

TEST(SendResponse, TenFailedSendsInARowGiveUp) {
  TWebRequest request;
  request.ProtocolVersion = "HTTP/1.0";
  TWebResponse response(request);
  response.SetContentStream(Stream("0123456789"));
  int calls = 0;
  EXPECT_FALSE(SendResponse(response, [&](const char*, std::size_t) -> long {
    ++calls;
    // Calls 1, 3, 5 and 7 move one byte, calls 2, 4 and 6 fail, and everything from call 8 on
    // fails. Each success restarts the count of failures, so giving up takes calls 8 to 17.
    // Without the restart, the three early failures would count too and sending would end at call
    // 14.
    return calls % 2 == 1 && calls < 8 ? 1 : -1;  // moves bytes now and then, then fails for good
  }));
  EXPECT_EQ(calls, 7 + 10);
  // A response that was given up still counts as sent and lets go of its stream.
  EXPECT_TRUE(response.Sent);
  EXPECT_EQ(response.ContentStream(), nullptr);
}

TEST(WebResponse, SetContentStreamOwnsTheStream) {
  TWebRequest request;
  TWebResponse response(request);
  auto first = Stream("abc");
  // A QPointer turns null when its object is destroyed, which lets the test see the deletion
  // without owning the buffer. It is taken before the move empties the unique_ptr.
  QPointer<QBuffer> firstWatch(first.get());
  response.SetContentStream(std::move(first));
  EXPECT_EQ(response.ContentLength, 3);
  EXPECT_TRUE(response.ContentStream()->isOpen());

  // The stream already held changes nothing.
  response.ContentLength = 99;
  // This wraps a pointer the response already owns. SetContentStream has to recognise it and
  // neither delete nor measure it again; otherwise the length would go back from 99 to 3.
  response.SetContentStream(std::unique_ptr<QIODevice>(response.ContentStream()));
  EXPECT_EQ(response.ContentLength, 99);
  EXPECT_FALSE(firstWatch.isNull());

  // A new stream frees the old one.
  auto second = Stream("abcdefg");
  QPointer<QBuffer> secondWatch(second.get());
  response.SetContentStream(std::move(second));
  EXPECT_TRUE(firstWatch.isNull());
  EXPECT_EQ(response.ContentLength, 7);

  // None: the length of Content.
  response.Content = "12345";
  // Passing null frees the held stream as well, and the length then follows the five characters of
  // Content.
  response.SetContentStream(nullptr);
  EXPECT_TRUE(secondWatch.isNull());
  EXPECT_EQ(response.ContentLength, 5);
}

TEST(WebResponse, CustomHeaderText) {
  TWebRequest request;
  TWebResponse response(request);
  response.CustomHeaders = {"A=1", "B=", "NoEquals"};
  // An entry without an equals sign is treated as a name with an empty value, and every line ends
  // in CRLF, the last included.
  EXPECT_EQ(response.CustomHeaderText(), "A: 1\r\nB: \r\nNoEquals: \r\n");
}

TEST(HttpDate, Format) {
  EXPECT_EQ(HttpDate(DateTime(2004, 6, 15, 12, 34, 56)), "Tue, 15 Jun 2004 12:34:56 GMT");
  EXPECT_EQ(HttpDate(DateTime(1999, 12, 31, 23, 59, 59)), "Fri, 31 Dec 1999 23:59:59 GMT");
  EXPECT_EQ(HttpDate(DateTime(2024, 1, 7, 0, 0, 0)), "Sun, 07 Jan 2024 00:00:00 GMT");
  EXPECT_EQ(HttpDate(0), "Sat, 30 Dec 1899 00:00:00 GMT");
  // Day and month names count from 1, with Sunday as day 1; month 13 gives an empty string.
  EXPECT_EQ(HttpDayName(1), "Sun");
  EXPECT_EQ(HttpDayName(7), "Sat");
  EXPECT_EQ(HttpMonthName(1), "Jan");
  EXPECT_EQ(HttpMonthName(12), "Dec");
  EXPECT_EQ(HttpMonthName(13), "");
}

TEST(CookieText, Fields) {
  TCookie cookie;
  cookie.Name = "a";
  cookie.Value = "1";
  cookie.Path = "/";
  EXPECT_EQ(CookieText(cookie), "a=1; path=/");

  TCookie full;
  full.Name = "n";
  full.Value = "v";
  full.Domain = "localhost";
  full.Path = "/p";
  full.Expires = DateTime(2004, 6, 15, 12, 34, 56);
  full.Secure = true;
  EXPECT_EQ(CookieText(full), "n=v; domain=localhost; path=/p; expires=Tue, 15 Jun 2004 12:34:56 GMT; secure");

  TCookie bare;
  // The equals sign is written even when name and value are both empty, while unset attributes add
  // nothing.
  EXPECT_EQ(CookieText(bare), "=");

  TCookie copy;
  // The copy goes from the object to the argument. Comparing the texts covers every field set
  // above.
  full.AssignTo(copy);
  EXPECT_EQ(CookieText(copy), CookieText(full));
}

}  // namespace
