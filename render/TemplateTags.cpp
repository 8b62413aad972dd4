#include "render/TemplateTags.h"

#include "foundation/Tools.h"

#include <algorithm>
#include <cstdint>

namespace {

// Templates step over every byte from 0x80 on as the first of a pair (0x80 included, unlike text
// elsewhere), so a tag is never found inside a character.
bool StartsPair(char c) { return static_cast<uint8_t>(c) >= 0x80; }

// The bytes of the character at i: two for a lead byte that has a second byte, else one.
size_t CharLength(const std::string& text, size_t i) {
  return StartsPair(text[i]) && i + 1 < text.size() ? 2 : 1;
}

// Splits "key=value" at its first "="; false for an entry without one (it has no key).
bool SplitEntry(const std::string& entry, std::string& key, std::string& value) {
  const size_t equals = entry.find('=');
  if (equals == std::string::npos) return false;
  key = entry.substr(0, equals);
  value = entry.substr(equals + 1);
  return true;
}

}  // namespace

int FindOutsideTags(const std::string& sub, const std::string& text, bool anywhere, int start) {
  const size_t n = sub.size();
  if (n == 0) return 0;
  // The "<" and ">" before a candidate are counted once, by a cursor that only moves forward; a
  // double-byte character holds neither, so a cursor stopped inside one loses nothing.
  size_t counted = 0;
  int opened = 0;
  int closed = 0;
  for (size_t pos = start < 1 ? 0 : size_t(start) - 1; pos + n <= text.size();
       pos += StartsPair(text[pos]) ? 2 : 1) {
    if (text.compare(pos, n, sub) != 0) continue;
    if (anywhere) return int(pos) + 1;
    while (counted < pos) {
      const char c = text[counted];
      if (StartsPair(c)) {
        if (counted + 2 > pos) break;
        counted += 2;
        continue;
      }
      if (c == '<') ++opened;
      if (c == '>') ++closed;
      ++counted;
    }
    if (opened <= closed) return int(pos) + 1;
  }
  return 0;
}

bool NextTemplateTag(TTemplateAttributes& attributes, std::string& text, std::string& name,
                     int& position) {
  name.clear();
  const int found = FindOutsideTags("<#", text, true, position);
  if (found == 0) {
    position = 0;
    return false;
  }
  const size_t start = size_t(found) - 1;
  const size_t end = text.size();
  size_t i = start + 2;

  std::string tagName;
  while (i < end && text[i] != ' ' && text[i] != '>') {
    const size_t length = CharLength(text, i);
    tagName.append(text, i, length);
    i += length;
  }

  TTemplateAttributes tagAttributes;
  while (i < end && text[i] != '>') {
    while (i < end && (text[i] == ' ' || text[i] == '"')) ++i;
    std::string attribute;
    // The characters that end the attribute: blank and ">", or the one quote that opened its value.
    char stopA = ' ';
    char stopB = '>';
    bool quoted = false;
    bool equalsSeen = false;
    while (i < end && text[i] != stopA && text[i] != stopB) {
      if (text[i] == '=' && !equalsSeen) {
        equalsSeen = true;
        attribute += '=';
        ++i;
        if (i < end && (text[i] == '"' || text[i] == '\'')) {
          stopA = stopB = text[i];
          quoted = true;
          ++i;
        } else if (i < end && text[i] == '<') {
          // A value that starts with "<" runs to the next ">", which also ends the tag.
          stopA = stopB = '>';
        }
        continue;
      }
      const size_t length = CharLength(text, i);
      attribute.append(text, i, length);
      i += length;
    }
    if (quoted && i < end) ++i;  // the closing quote is no part of the value
    if (!attribute.empty()) tagAttributes.push_back(std::move(attribute));
  }
  if (i >= end) {
    // Never closed: nothing is cut, so that a broken template shows its text as written.
    position = 0;
    return false;
  }

  text.erase(start, i - start + 1);
  attributes = std::move(tagAttributes);
  name = std::move(tagName);
  position = found;
  return true;
}

void GetTemplateAttribute(const TTemplateAttributes& attributes, const std::string& key,
                          const std::string& defaultValue, std::string& value) {
  value.clear();
  std::string entryKey;
  std::string entryValue;
  const auto first = std::find_if(attributes.begin(), attributes.end(), [&](const std::string& e) {
    return SplitEntry(e, entryKey, entryValue) && SameTextNoCase(entryKey, key);
  });
  if (first != attributes.end()) {
    value = TrimChar(entryValue, 3, ' ');
    const auto held = std::find(attributes.begin(), attributes.end(), key + "=" + value);
    if (held != attributes.end()) {
      for (auto later = held + 1; later != attributes.end(); ++later) {
        if (SplitEntry(*later, entryKey, entryValue) && entryKey == key) value += "," + entryValue;
      }
    }
  }
  if (value.empty() &&
      std::find(attributes.begin(), attributes.end(), key + "=") == attributes.end()) {
    value = defaultValue;
  }
}
