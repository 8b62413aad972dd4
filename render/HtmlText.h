#pragma once
// Text from a data group on its way into an HTML page. Every writer of HTML (the item pages, the
// table pages, the record formats) escapes through here, so that no caption, cell or paragraph can
// open a tag or an entity of its own.

#include <cstdint>
#include <string>
#include <string_view>

// The entity that stands for a single-byte character which HTML text must not hold as it is:
// "&amp;", "&lt;", "&gt;", "&quot;", and "&euro;" for 0x80 (the euro sign of the GBK code page);
// nullptr for every other byte.
const char* HtmlEntity(uint8_t byte);

// Appends GBK text with those characters replaced by their entities; double-byte characters are
// copied whole (their second byte may look like "<" or "&" but is none). With blanksAsSpaces every
// blank becomes "&nbsp;", so that runs of blanks keep their width.
void AppendHtmlText(std::string& html, std::string_view text, bool blanksAsSpaces = false);

// The same as a new string.
std::string HtmlText(std::string_view text, bool blanksAsSpaces = false);
