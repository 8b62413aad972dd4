#pragma once
// The request side of the local HTTP/1.0 server (unit WebServer): the raw text of one request,
// as received on one connection, parsed into the fields the main window's handler reads.
//
// All text is single-byte (GBK) text in std::string. Searches for multi-character separators step
// over GBK double-byte characters; the one-character separators (blank, "/", "?", ":", "=", "-",
// ",", "&", ";", the double quote) cannot be the second byte of a GBK character.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/CountedLists.h"

// A "%" escape that is not "%%" or "%" and two hexadecimal digits. UrlDecode throws it and
// TWebRequest::Parse lets it through; the server answers such a request with 400.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One byte range of a Range header: Start is the first byte, End the byte after the last one;
// End -1 means to the end of the content, a negative Start counts back from the end.
struct TPosition {
  int32_t Start = 0;
  int32_t End = 0;
  bool operator==(const TPosition&) const = default;
};
using TPositionList = std::vector<TPosition>;
using TTextList = TTextStrList;  // scratch list of the range parser

// One uploaded file of a multipart body. The bytes are held in memory by the record.
struct TWebRequestFile {
  std::string Data;
  std::string FieldName;
  std::string FileName;
  std::string ContentType;
};

// TWebRequest.Files: one entry "fieldname=filename" per uploaded file, each with its record.
struct TWebRequestFileEntry {
  std::string Text;
  std::unique_ptr<TWebRequestFile> File;
};
using TWebRequestFileList = std::vector<TWebRequestFileEntry>;

class TWebRequest {
 public:
  TWebRequest() = default;
  ~TWebRequest();
  TWebRequest(const TWebRequest&) = delete;
  TWebRequest& operator=(const TWebRequest&) = delete;

  // Fills the request from the whole text received so far: request line, headers and, when it
  // is complete, the body. Throws EConvertError on a bad "%" escape in the query or the body.
  void Parse(std::string_view text);
  // Stores the body and parses it into fields and files.
  void SetContent(std::string_view body);
  void SetQuery(std::string_view text);
  void SetCookies(std::string_view text);
  void ParseRange(std::string_view text);
  void ParseMultipart(std::string_view body);
  void ClearFields();

  std::string Method;
  std::string ProtocolVersion;
  std::string Path;
  std::string Document;
  std::string Query;
  TTextStrList QueryFields;
  std::string Accept;
  std::string ContentType;
  std::string AcceptEncoding;
  std::string UserAgent;
  std::string Host;
  std::string Connection;
  std::string CacheControl;
  int32_t ContentLength = 0;
  std::string CookieText;
  TTextStrList CookieFields;
  TPositionList Ranges;
  std::string Content;
  TTextStrList ContentFields;
  TWebRequestFileList Files;
  int32_t ServerPort = 0;
  std::string RemoteHost;
  std::string RemoteAddr;
};

// "+" becomes a blank, "%%" a "%", "%" and two hexadecimal digits the byte they give; anything
// else is copied. Throws EConvertError on any other "%".
std::string UrlDecode(std::string_view text);

// Splits a text into fields at the separators (and at NUL, CR, LF), skipping the whitespace
// characters (and CR, LF) before each field, keeping double-quoted stretches whole; each
// non-empty field is url-decoded when `decode` is set, passed through StripQuotes and appended.
void ExtractFieldList(std::string_view separators, std::string_view whitespace, std::string_view text,
                      bool stripQuotes, bool decode, TTextStrList& list);

// The text with every single and double quote removed when `strip` is set.
std::string StripQuotes(std::string_view text, bool strip);

// The offset from `start` of the first place within `size` bytes where the `length` bytes of the
// pattern stand; -1 when absent.
std::ptrdiff_t FindBytes(const char* pattern, std::size_t length, const char* start, std::size_t size);
