// libFuzzer target over the request parser of the local web server: the whole text as one request,
// or (first byte odd) as the body of a multipart request; the parsed request then drives the
// response writer over a 64-byte stream, so that the range arithmetic runs on every Range header.
#include <QBuffer>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "webout/WebRequest.h"
#include "webout/WebResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool multipart = (data[0] & 1) != 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  TWebRequest request;
  try {
    if (multipart) {
      request.ContentType = "multipart/form-data; boundary=XyZ";
      request.ContentLength = static_cast<int32_t>(text.size());
      request.SetContent(text);
    } else {
      request.Parse(text);
      if (request.Content.size() < static_cast<std::size_t>(std::max(request.ContentLength, 0))) {
        request.SetContent(text);
      }
    }
  } catch (const EConvertError&) {
    return 0;
  }
  for (const auto& entry : request.Files) {
    if (entry.File->Data.size() > text.size()) __builtin_trap();
  }

  TWebResponse response(request);
  auto stream = std::make_unique<QBuffer>();
  stream->setData(QByteArray(64, 'x'));
  response.SetContentStream(std::move(stream));
  std::size_t sent = 0;
  SendResponse(response, [&](const char*, std::size_t length) -> long {
    sent += length;
    return static_cast<long>(length);
  });
  if (sent < 64 && !request.ProtocolVersion.empty() && request.Ranges.empty()) __builtin_trap();
  return 0;
}
