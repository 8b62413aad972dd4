#include "render/HtmlText.h"

#include <cstdint>

namespace {

const char* HtmlEntity(uint8_t byte) {
  switch (byte) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case 0x80: return "&euro;";
    default: return nullptr;
  }
}

// A second byte that makes a GBK character with the byte before it.
bool IsTrailByte(uint8_t byte) { return byte >= 0x40 && byte != 0x7F && byte != 0xFF; }

}  // namespace

void AppendHtmlText(std::string& html, std::string_view text, bool blanksAsSpaces) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte >= 0x81) {
      // A lead byte without a proper second byte is damage: a browser would read the byte after it
      // on its own, so that byte must go through the escapes like any other.
      if (byte != 0xFF && i + 1 < text.size() && IsTrailByte(static_cast<uint8_t>(text[i + 1]))) {
        html += text[i];
        html += text[++i];
      } else {
        html += '?';
      }
    } else if (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') {
      continue;  // control bytes have no place in a page
    } else if (blanksAsSpaces && byte == ' ') {
      html += "&nbsp;";
    } else if (const char* entity = HtmlEntity(byte)) {
      html += entity;
    } else {
      html += text[i];
    }
  }
}

std::string HtmlText(std::string_view text, bool blanksAsSpaces) {
  std::string html;
  html.reserve(text.size());
  AppendHtmlText(html, text, blanksAsSpaces);
  return html;
}
