#include "render/HtmlText.h"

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

void AppendHtmlText(std::string& html, std::string_view text, bool blanksAsSpaces) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte >= 0x81) {
      html += text[i];
      if (i + 1 < text.size()) html += text[++i];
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
