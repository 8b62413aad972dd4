#pragma once
// Text from a data group on its way into an HTML page. Every writer of HTML (the item pages, the
// table pages, the record formats) escapes through here, so that no caption, cell or paragraph can
// open a tag or an entity of its own.

#include <string>
#include <string_view>

// Appends GBK text with the characters that HTML text must not hold as they are replaced by their
// entities ("&amp;", "&lt;", "&gt;", "&quot;", and "&euro;" for 0x80, the euro sign of the GBK
// code page); double-byte characters are copied whole (their second byte may look like a backslash
// or "|" but is none). Damaged text gets no way into the markup: a lead byte without a valid second
// byte becomes "?" (the byte after it is escaped on its own), and control bytes other than tab and
// line ends are dropped. With blanksAsSpaces every blank becomes "&nbsp;", so that runs of blanks
// keep their width.
void AppendHtmlText(std::string& html, std::string_view text, bool blanksAsSpaces = false);

// Whether a lead byte at i starts a whole GBK character: a valid second byte follows it. Writers of
// markup write a lead byte only with such a second byte, as a browser reads the byte after a
// damaged lead byte on its own.
bool IsWholeGbkCharacter(std::string_view text, size_t i);

// The same as a new string.
std::string HtmlText(std::string_view text, bool blanksAsSpaces = false);
