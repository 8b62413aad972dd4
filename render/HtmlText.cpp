#include "render/HtmlText.h"

#include "foundation/Tools.h"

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

}  // namespace

bool IsWholeGbkCharacter(std::string_view text, size_t i) {
  if (i + 1 >= text.size() || !IsLeadByte(text[i]) || static_cast<uint8_t>(text[i]) == 0xFF) return false;
  const auto trail = static_cast<uint8_t>(text[i + 1]);
  return trail >= 0x40 && trail != 0x7F && trail != 0xFF;
}

void AppendHtmlText(std::string& html, std::string_view text, bool blanksAsSpaces) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (IsLeadByte(text[i])) {
      // A lead byte without a proper second byte is damage: a browser would read the byte after it
      // on its own, so that byte must go through the escapes like any other.
      if (IsWholeGbkCharacter(text, i)) {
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
