/*
 * Checks how TWebRequest takes an HTTP request apart, by feeding it raw text and comparing the
 * public fields it fills. Most tests loop over a table of inputs and expected values. Parse
 * handles the request line, headers and any body that follows, while SetContent takes a whole body
 * on its own and reads ContentType and ContentLength, so tests that skip Parse set these fields
 * first. The decoding, splitting and searching functions are also called directly. Texts are bytes
 * in GBK, and several inputs hold NUL characters, so their lengths are given explicitly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/GbkText.h"
#include "webout/WebRequest.h"

namespace {

using Fields = std::vector<std::string>;

// The query is expected raw and its fields decoded: "y=a%20b+c" stays so in query but becomes "y=a
// b c" in queryFields.
struct RequestLineCase {
  const char* text;
  const char* method;
  const char* version;
  const char* path;
  const char* document;
  const char* query;
  Fields queryFields;
};

// The path ends with the last "/" and keeps its case; the rest is the document, trimmed and
// upper-cased, or DEFAULT when nothing is left. In "GET /HTTPDOC HTTP/1.0" the first "HTTP" starts
// the document name, so the version becomes "HTTPDOC " and the URL is only "/". Empty stretches
// between "&" give no query field.
const RequestLineCase kRequestLines[] = {
    {"GET /a/12 HTTP/1.1\r\n\r\n", "GET", "HTTP/1.1", "/a/", "12", "", {}},
    {"GET /Page1.pdf?x=1&y=a%20b+c HTTP/1.0\r\n\r\n", "GET", "HTTP/1.0", "/", "PAGE1.PDF", "x=1&y=a%20b+c",
     {"x=1", "y=a b c"}},
    {"GET / HTTP/1.0\r\n\r\n", "GET", "HTTP/1.0", "/", "DEFAULT", "", {}},
    {"", "", "", "", "DEFAULT", "", {}},
    {"GET /dir/sub/page.htm HTTP/1.1", "GET", "HTTP/1.1", "/dir/sub/", "PAGE.HTM", "", {}},
    // Without a version the URL runs to the end of the line.
    {"GET /X.TXT\r\n", "GET", "", "/", "X.TXT", "", {}},
    {"GET /x.txt?a=1", "GET", "", "/", "X.TXT", "a=1", {"a=1"}},
    // Without a "/" the backward search stops at the first character, which ends the path.
    {"GET abc HTTP/1.0", "GET", "HTTP/1.0", "a", "BC", "", {}},
    {"GETONLY", "", "", "G", "ETONLY", "", {}},
    // The version is the 8 characters from the first "HTTP".
    {"GET /HTTPDOC HTTP/1.0", "GET", "HTTPDOC ", "/", "DEFAULT", "", {}},
    {"GET /a?x=1&&y=2& HTTP/1.0", "GET", "HTTP/1.0", "/", "A", "x=1&&y=2&", {"x=1", "y=2"}},
    {"GET /  spaced  HTTP/1.0", "GET", "HTTP/1.0", "/", "SPACED", "", {}},
    {"GET /HTTP", "GET", "HTTP", "/", "DEFAULT", "", {}},
};

TEST(WebRequest, RequestLine) {
  for (const auto& c : kRequestLines) {
    TWebRequest request;
    request.Parse(c.text);
    EXPECT_EQ(request.Method, c.method) << c.text;
    EXPECT_EQ(request.ProtocolVersion, c.version) << c.text;
    EXPECT_EQ(request.Path, c.path) << c.text;
    EXPECT_EQ(request.Document, c.document) << c.text;
    EXPECT_EQ(request.Query, c.query) << c.text;
    EXPECT_EQ(request.QueryFields, c.queryFields) << c.text;
  }
}

TEST(WebRequest, EmptyTextLeavesEveryOtherFieldEmpty) {
  TWebRequest request;
  request.Parse("");
  EXPECT_EQ(request.Document, "DEFAULT");
  EXPECT_TRUE(request.Method.empty());
  EXPECT_TRUE(request.Host.empty());
  EXPECT_EQ(request.ContentLength, 0);
  EXPECT_TRUE(request.Content.empty());
  EXPECT_TRUE(request.Ranges.empty());
  EXPECT_TRUE(request.CookieFields.empty());
}

TEST(WebRequest, DocumentKeepsDoubleByteCharactersWhole) {
  // 版 is GBK B0 E6, 面 C3 E6, 琣 AC 61: the second byte of 琣 is the code of "a" and must not be
  // upper-cased.
  const std::string name = platform::Gbk("版面琣.pdf");
  TWebRequest request;
  request.Parse("GET /" + name + " HTTP/1.0\r\n\r\n");
  // Only the ASCII letters of the extension change. Upper-casing byte by byte would turn AC 61
  // into AC 41 and so damage the name.
  EXPECT_EQ(request.Document, platform::Gbk("版面琣.PDF"));
}

TEST(WebRequest, VersionSearchStepsOverDoubleByteCharacters) {
  // 艸 is GBK C6 48 and "TTP" follows: the bytes 48 54 54 50 are "HTTP" only across a character.
  const std::string url = "/" + std::string("\xC6\x48", 2) + "TTP";
  TWebRequest request;
  request.Parse("GET " + url + " HTTP/1.0\r\n\r\n");
  // A plain byte search would match inside the character, giving "HTTP HTT" as the version and
  // cutting the URL after C6.
  EXPECT_EQ(request.ProtocolVersion, "HTTP/1.0");
  EXPECT_EQ(request.Document, std::string("\xC6\x48", 2) + "TTP");
}

// The field is a pointer to member, so one loop can check a different string of the request in
// each case.
struct HeaderCase {
  const char* name;
  std::string text;
  std::string TWebRequest::*field;
  const char* expected;
};

TEST(WebRequest, HeaderFields) {
  // Holds a repeated Accept, two Cookie headers, a line without a colon, and a header after the
  // empty line, which is body text and must not replace the value already read.
  const std::string head =
      "GET / HTTP/1.1\r\n"
      "Accept: text/html\r\n"
      "Content-Type: text/plain\r\n"
      "Accept-Encoding: gzip\r\n"
      "User-Agent: test agent\r\n"
      "Host: 127.0.0.1:8080\r\n"
      "Connection: keep-alive\r\n"
      "Cache-Control: no-cache\r\n"
      "X-Other: ignored\r\n"
      "Accept: later wins\r\n"
      "Cookie: a=1; b=2\r\n"
      "Cookie: c=3\r\n"
      "NoColonLine\r\n"
      "\r\n"
      "Accept: after the empty line\r\n";
  // Each of the three lines ends differently, with LF, CR and CR LF, and each of them has to count
  // as a line end.
  const std::string breaks = "GET /a HTTP/1.0\nAccept: x\rUser-Agent: y\r\n\r\n";
  // The character after the colon is skipped whatever it is: "Accept:xtext" gives "text" and
  // "Connection:  two" keeps its second blank. With nothing after the colon the value is empty and
  // does not run on into the next line.
  const std::string spacing = "GET / HTTP/1.0\r\nAccept:xtext\r\nUser-Agent:\r\nConnection:  two\r\n\r\n";
  const HeaderCase cases[] = {
      {"a later header replaces the earlier", head, &TWebRequest::Accept, "later wins"},
      {"Content-Type", head, &TWebRequest::ContentType, "text/plain"},
      {"Accept-Encoding", head, &TWebRequest::AcceptEncoding, "gzip"},
      {"User-Agent", head, &TWebRequest::UserAgent, "test agent"},
      {"Host", head, &TWebRequest::Host, "127.0.0.1:8080"},
      {"Connection", head, &TWebRequest::Connection, "keep-alive"},
      {"Cache-Control", head, &TWebRequest::CacheControl, "no-cache"},
      {"the last Cookie header is the cookie text", head, &TWebRequest::CookieText, "c=3"},
      {"header names are case-sensitive", "POST / HTTP/1.0\r\nhost: elsewhere\r\n\r\n", &TWebRequest::Host,
       "machine"},
      {"the value starts two characters after the colon", spacing, &TWebRequest::Accept, "text"},
      {"an empty value", spacing, &TWebRequest::UserAgent, ""},
      {"a second blank stays", spacing, &TWebRequest::Connection, " two"},
      {"the request line ends at LF", breaks, &TWebRequest::Document, "A"},
      {"a line ends at CR", breaks, &TWebRequest::Accept, "x"},
      {"a line ends at CR LF", breaks, &TWebRequest::UserAgent, "y"},
  };
  for (const auto& c : cases) {
    TWebRequest request;
    // Set before Parse to show that a request without a matching Host header leaves the earlier
    // value in place, as the lower-case "host" case expects.
    request.Host = "machine";
    request.Parse(c.text);
    // The dot binds more tightly than the .* operator, so this reads the member of request that
    // c.field points to.
    EXPECT_EQ(request.*c.field, c.expected) << c.name;
  }
}

TEST(WebRequest, CookieHeadersGiveFieldsOfAll) {
  TWebRequest request;
  // CookieText keeps only the last header, but the fields gather over all of them in order. The
  // blank after ";" is not part of the second field.
  request.Parse("GET / HTTP/1.1\r\nCookie: a=1; b=2\r\nCookie: c=3\r\n\r\n");
  EXPECT_EQ(request.CookieFields, (Fields{"a=1", "b=2", "c=3"}));
}

struct ContentLengthCase {
  const char* header;
  int32_t expected;
};

TEST(WebRequest, ContentLength) {
  // The digits are collected and other characters passed over, so "x12y" gives 12 and "-5" loses
  // its sign. No digits give 0, and a number too large for 32 bits stops at 2147483647. The bytes
  // A3 B1 A3 B2 are full-width digits in GBK and count like 12.
  const ContentLengthCase cases[] = {
      {"Content-Length: 9", 9},
      {"Content-Length: abc", 0},
      {"Content-Length: x12y", 12},
      {"Content-Length: -5", 5},
      {"Content-Length: 99999999999999", 2147483647},
      {"Content-Length: \xA3\xB1\xA3\xB2", 12},
      {"content-length: 3", 0},  // header names are case-sensitive
  };
  for (const auto& c : cases) {
    TWebRequest request;
    request.Parse(std::string("GET / HTTP/1.0\r\n") + c.header + "\r\n\r\n");
    EXPECT_EQ(request.ContentLength, c.expected) << c.header;
  }
}

struct RangeCase {
  const char* value;
  TPositionList expected;
};

TEST(WebRequest, Ranges) {
  // Each pair is a start and an exclusive end in bytes, so "0-99" ends at 100. An end of -1 means
  // open, and a negative start counts from the end of the content. Words are 2 bytes and dwords 4:
  // "words=0-9" ends at (9 + 1) * 2 = 20. A single number is a range of one unit, letters count as
  // 0, empty entries are dropped, and results beyond 32 bits stop at 2147483647.
  const RangeCase cases[] = {
      {"bytes=0-99", {{0, 100}}},
      {"bytes=500-", {{500, -1}}},
      {"bytes=-200", {{-200, -1}}},
      {"words=0-9", {{0, 20}}},
      {"WORDS=5-", {{10, -1}}},
      {"dwords=1-1", {{4, 8}}},
      {"bytes=7", {{7, 8}}},
      {"bytes=0-1,4-5", {{0, 2}, {4, 6}}},
      {"bytes=0-99, -10", {{0, 100}, {-10, -1}}},
      {"bytes=x-y", {{0, 1}}},
      {"bytes=,,", {}},
      {"0-3", {{0, 4}}},
      {"bytes=0-4294967296", {{0, 2147483647}}},
      {"dwords=2000000000-", {{2147483647, -1}}},
  };
  for (const auto& c : cases) {
    TWebRequest request;
    request.ParseRange(c.value);
    EXPECT_EQ(request.Ranges, c.expected) << c.value;
  }
}

TEST(WebRequest, LaterRangeHeaderReplacesTheEarlier) {
  TWebRequest request;
  request.Parse("GET / HTTP/1.0\r\nRange: bytes=0-1,5-6\r\nRange: bytes=2-3\r\n\r\n");
  // Unlike cookie fields, ranges do not add up over several headers: both entries of the first one
  // are gone.
  EXPECT_EQ(request.Ranges, (TPositionList{{2, 4}}));
}

struct BodyCase {
  const char* name;
  std::string request;  // parsed first
  bool setContent;      // then the content is given to SetContent
  std::string content;
  Fields fields;
};

TEST(WebRequest, BodyFields) {
  // The declared 9 bytes are exactly the length of "a=1&b=%41". The 4 bytes of "a=1&" fall short
  // of it, so they are kept as Content but not split into fields.
  const std::string form =
      "POST /f HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 9\r\n\r\n";
  const BodyCase cases[] = {
      {"url-encoded body", form + "a=1&b=%41", false, "a=1&b=%41", {"a=1", "b=A"}},
      {"a short body stays raw", form + "a=1&", false, "a=1&", {}},
      {"until SetContent completes it", form + "a=1&", true, "a=1&b=%41", {"a=1", "b=A"}},
      {"NUL characters separate fields", "POST / HTTP/1.0\r\nContent-Length: 7\r\n\r\n", true,
       std::string("a=1\0b=2", 7), {"a=1", "b=2"}},
      {"without Content-Length the body is not split", "", true, "a=1", {}},
  };
  for (const auto& c : cases) {
    TWebRequest request;
    request.Parse(c.request);
    // SetContent is given the whole body again, not just the part that was still to come.
    if (c.setContent) request.SetContent(c.content);
    EXPECT_EQ(request.Content, c.content) << c.name;
    EXPECT_EQ(request.ContentFields, c.fields) << c.name;
  }
}

TEST(WebRequest, BadEscapeFailsWithConversionError) {
  TWebRequest request;
  EXPECT_THROW(request.Parse("GET /a?x=%zz HTTP/1.0\r\n\r\n"), EConvertError);
  TWebRequest body;
  // The 4 bytes of "x=%4" match the declared length, so the body counts as complete and is
  // decoded, which is where the cut escape fails.
  EXPECT_THROW(body.Parse("POST / HTTP/1.0\r\nContent-Length: 4\r\n\r\nx=%4"), EConvertError);
}

struct DecodeCase {
  const char* text;
  const char* expected;
};

TEST(UrlDecode, Escapes) {
  // "%%" stands for one percent sign and is used up as a pair, so "%%41" gives the text "%41" and
  // not "%A". Hex digits may be of either case, and the results are plain bytes that need not form
  // whole characters.
  const DecodeCase cases[] = {
      {"a+b", "a b"}, {"%41%62", "Ab"}, {"100%%", "100%"}, {"%%41", "%41"}, {"%e4%BD", "\xE4\xBD"}, {"plain", "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlDecode(c.text), c.expected) << c.text;
  // A percent sign must be followed by two hex digits or another percent sign; a text that ends
  // too early fails in the same way as a wrong digit.
  for (const char* bad : {"%", "%4", "%zz", "%4g", "a%"}) EXPECT_THROW(UrlDecode(bad), EConvertError) << bad;
}

struct FieldListCase {
  const char* separators;
  const char* whitespace;
  const char* text;
  Fields expected;
};

TEST(ExtractFieldList, Splitting) {
  // CR and LF end a field although they are not among the separators given. Characters listed as
  // whitespace are skipped at the start of a field, and empty fields are left out of the result.
  const FieldListCase cases[] = {
      {"&", "", "a=1&b=2", {"a=1", "b=2"}},
      {"&", "", "a=1&&b=2&", {"a=1", "b=2"}},
      {";", " ", "a=1;  b=2", {"a=1", "b=2"}},
      {";", " ", "", {}},
      {"&", "", "\"a&b\"&c", {"a&b", "c"}},             // a leading quote is left out, its close ends the field
      {"&", "", "x=\"a&b\"&c", {"x=\"a&b\"", "c"}},     // an inner quoted stretch stays whole, quotes kept
      {"&", "", "x=\"a\"yz&c", {"x=\"a\"", "z", "c"}},  // the character after a closing quote is passed over
      {"&", "", "\"open&end", {"open&end"}},            // an unclosed quote runs to the end
      {"&", "", "a\r\nb", {"a", "b"}},
  };
  for (const auto& c : cases) {
    Fields fields;
    ExtractFieldList(c.separators, c.whitespace, c.text, false, false, fields);
    EXPECT_EQ(fields, c.expected) << c.text;
  }
}

TEST(ExtractFieldList, NulStopsAFieldAndTheScanGoesOn) {
  Fields fields;
  // The length is passed so that the string keeps what follows the NUL. The NUL then acts like a
  // separator, though it was not named as one.
  ExtractFieldList("&", "", std::string("a\0b&c", 5), false, false, fields);
  EXPECT_EQ(fields, (Fields{"a", "b", "c"}));
}

TEST(ExtractFieldList, DecodeAndStripQuotes) {
  Fields fields;
  // Quotes are removed after decoding, so the escaped ones go as well: "y=%22q%22" first becomes
  // y="q" and then y=q.
  ExtractFieldList("&", "", "x='1'+2&y=%22q%22", true, true, fields);
  EXPECT_EQ(fields, (Fields{"x=1 2", "y=q"}));
}

TEST(StripQuotes, RemovesBothKindsOnlyWhenAsked) {
  // Quotes are removed wherever they stand, not just one pair around the whole text.
  EXPECT_EQ(StripQuotes("'a'\"b\"", true), "ab");
  EXPECT_EQ(StripQuotes("'a'\"b\"", false), "'a'\"b\"");
}

TEST(FindBytes, FindsWithinTheGivenSize) {
  // The bytes are a, b, NUL, c, d, c, d, so "cd" is first found at 3. With a size of 4 only its
  // "c" lies inside and nothing is found. The NUL neither ends the search nor is barred from the
  // pattern, and a pattern longer than the text gives -1.
  const std::string text("ab\0cdcd", 7);
  EXPECT_EQ(FindBytes("cd", 2, text.data(), text.size()), 3);
  EXPECT_EQ(FindBytes("cd", 2, text.data(), 4), -1);
  EXPECT_EQ(FindBytes("\0c", 2, text.data(), text.size()), 2);
  EXPECT_EQ(FindBytes("abcdefgh", 8, text.data(), text.size()), -1);
}

// A body with boundary XyZ, first a plain field and then a file. The CR LF before each boundary
// line belongs to the boundary, so a parser must not count it as part of the value or of the file.
std::string MultipartBody(const std::string& fileData) {
  return "--XyZ\r\n"
         "Content-Disposition: form-data; name=\"title\"\r\n"
         "\r\n"
         "Hello world\r\n"
         "--XyZ\r\n"
         "Content-Disposition: form-data; name=\"upload\"; filename=\"a.bin\"\r\n"
         "Content-Type: application/octet-stream\r\n"
         "\r\n" +
         fileData +
         "\r\n"
         "--XyZ--\r\n";
}

TEST(WebRequest, MultipartFieldAndFile) {
  // These 20 bytes hold line breaks, a NUL and a "--" after a line break, none of which may end
  // the file; only the full boundary does.
  const std::string fileData("line1\r\nline2\0\r\n--end", 20);
  const std::string body = MultipartBody(fileData);
  TWebRequest request;
  request.Parse("POST /up HTTP/1.0\r\nContent-Type: multipart/form-data; boundary=XyZ\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body);
  EXPECT_EQ(request.ContentFields, (Fields{"title=Hello world"}));
  ASSERT_EQ(request.Files.size(), 1u);
  EXPECT_EQ(request.Files[0].Text, "upload=a.bin");
  ASSERT_NE(request.Files[0].File, nullptr);
  EXPECT_EQ(request.Files[0].File->Data, fileData);
  EXPECT_EQ(request.Files[0].File->FieldName, "upload");
  EXPECT_EQ(request.Files[0].File->FileName, "a.bin");
  EXPECT_EQ(request.Files[0].File->ContentType, "application/octet-stream");

  request.ClearFields();
  EXPECT_TRUE(request.Files.empty());
  EXPECT_TRUE(request.ContentFields.empty());
}

TEST(WebRequest, MultipartFileWithoutContentType) {
  const std::string body =
      "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x.txt\"\r\n\r\nDATA\r\n--B--\r\n";
  TWebRequest request;
  // Without Parse the type and length are set by hand, and both must be in place before
  // SetContent, which reads them to find the parts.
  request.ContentType = "multipart/form-data; boundary=B";
  request.ContentLength = static_cast<int32_t>(body.size());
  request.SetContent(body);
  ASSERT_EQ(request.Files.size(), 1u);
  EXPECT_EQ(request.Files[0].File->Data, "DATA");
  EXPECT_EQ(request.Files[0].File->ContentType, "");
}

TEST(WebRequest, MultipartSearchesOnlyContentLengthBytes) {
  const std::string body = MultipartBody("abc");
  TWebRequest request;
  request.ContentType = "multipart/form-data; boundary=XyZ";
  // 40 bytes end inside the first Content-Disposition line, just after the "n" of name. The rest
  // of the body is present in memory, but no field or file may be taken from it.
  request.ContentLength = 40;  // only the first part's start lies within
  request.SetContent(body);
  EXPECT_TRUE(request.ContentFields.empty());
  EXPECT_TRUE(request.Files.empty());
}

TEST(WebRequest, DamagedMultipartBodiesGiveNoCrash) {
  // Each body breaks off or runs into the boundary at another step: after the boundary, inside a
  // quoted name, after the file name, or around Content-Type. Which fields come out is left open.
  const std::vector<std::string> bodies = {
      "--B",
      "--B\r\n--B",
      "--B; name=\"",
      "--B; name=\"x\"--B",
      "--B; name=\"x\"; filename=\"--B",
      "--B; name=\"x\"; filename=\"y\"Content-Type:--B",
      "--B; name=\"x\"; filename=\"y\"Content-Type:\r\n--B",
      "--B; name=\"x\"; filename=\"y\"--B",
      "B; name=\"x\"B",
  };
  for (const std::string& body : bodies) {
    TWebRequest request;
    request.ContentType = "multipart/form-data; boundary=B";
    request.ContentLength = static_cast<int32_t>(body.size());
    request.SetContent(body);
    // If a part's end were found before its start, the length would wrap to a huge value; this
    // bound would show it.
    for (const auto& entry : request.Files) EXPECT_LE(entry.File->Data.size(), body.size()) << body;
  }
  // A multipart type that names no boundary gives nothing to split at, so the body yields no
  // files.
  TWebRequest noBoundary;
  noBoundary.ContentType = "multipart/form-data";
  noBoundary.ContentLength = 3;
  noBoundary.SetContent("abc");
  EXPECT_TRUE(noBoundary.Files.empty());
}

}  // namespace
