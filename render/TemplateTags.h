#pragma once
// Template tags: the placeholders of user templates (web-site pages, text layouts of the
// formatted-text export), written as
//
//   <#Name key=value key="value with blanks and >" key='value' flag>
//
// A tag is "<#", a name (up to the first blank or ">"), attributes each preceded by blanks, and
// ">". Texts are GBK; a byte of 0x80 or more starts a double-byte character, which is always
// stepped over whole. Positions are 1-based byte positions.

#include <string>
#include <vector>

// The attributes of one tag in the order written: "key=value" with the quotes removed, or the
// attribute unchanged when it has no "=". A key may occur more than once.
using TTemplateAttributes = std::vector<std::string>;

// The first position at or after `start` where `text` continues with the bytes of `sub`; the scan
// steps over double-byte characters whole and stops when fewer bytes than sub's length remain. 0
// when there is none. With `anywhere` false a match counts only outside HTML tags, that is, when
// the characters before it hold no more "<" than ">".
int FindOutsideTags(const std::string& sub, const std::string& text, bool anywhere, int start);

// Finds the first tag at or after `position`, removes it from `text`, and gives its name and
// attributes; `position` becomes where the tag stood, so that the caller can insert the tag's
// expansion there. False when no complete tag is left: position 0, name empty, text and
// attributes unchanged. A tag left open at the end of the text (no closing ">") counts as none.
bool NextTemplateTag(TTemplateAttributes& attributes, std::string& text, std::string& name,
                     int& position);

// The value of attribute `key`: the first entry whose key equals `key` without regard to letter
// case, blanks trimmed; later entries whose key is exactly `key` are appended, each after ",".
// `defaultValue` only when the attribute is absent: "key=" with nothing after it gives an empty
// value.
void GetTemplateAttribute(const TTemplateAttributes& attributes, const std::string& key,
                          const std::string& defaultValue, std::string& value);
