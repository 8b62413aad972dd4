/*
 * Keeps INI text as a vector of lines and answers queries by scanning them afresh, with no index
 * beside them. SectionOf and KeyOf classify a single line; FindSection and FindKey use them to
 * turn names into line numbers, and the read, write and delete methods start from those numbers. A
 * range or line number is good only until lines_ gains or loses a line. Loading goes from bytes
 * through SetText to lines, and saving goes back through Text.
 */
#include "foundation/GbkIniFile.h"

#include "foundation/MyStreams.h"
#include "foundation/Tools.h"
#include "platform/GbkText.h"

#include <QFile>

#include <cstdint>
#include <memory>

namespace {

constexpr size_t npos = std::string::npos;

// The name of a "[section]" line; false for any other line. The closing bracket is searched
// character by character because "]" is also the second byte of some double-byte characters.
bool SectionOf(std::string_view line, std::string_view& name) {
  // The name handed out is a view into the caller's line, so that line must outlive it. Text after
  // the closing bracket is ignored: "[ab] x" gives "ab".
  line = TrimBlanksAndTabs(line);
  if (line.empty() || line.front() != '[') return false;
  for (size_t i = 1; i < line.size(); i += GbkCharLength(line, i)) {
    if (line[i] == ']') {
      name = TrimBlanksAndTabs(line.substr(1, i - 1));
      return true;
    }
  }
  name = TrimBlanksAndTabs(line.substr(1));  // no closing bracket: the rest of the line names it
  return true;
}

// The key of a "key=value" line; false for comments, section headers and lines without "=".
// "=" (0x3D) never occurs as the second byte of a GBK character.
bool KeyOf(std::string_view line, std::string_view& key, std::string_view* value = nullptr) {
  const std::string_view trimmed = TrimBlanksAndTabs(line);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return false;
  // The first "=" splits the line, so a value may hold more of them: "a=b=c" gives key "a" and
  // value "b=c".
  const size_t eq = trimmed.find('=');
  if (eq == npos) return false;
  key = TrimBlanksAndTabs(trimmed.substr(0, eq));
  if (value) *value = TrimBlanksAndTabs(trimmed.substr(eq + 1));
  // A line such as "=5" has no key and counts as an ordinary line, although value has been set by
  // then.
  return !key.empty();
}

// An optional sign and the digits after it; false when there is no digit.
bool LeadingInteger(std::string_view text, int& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  long long n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Digits are no longer added once n reaches 10^12, which keeps n below 10^13 and clear of
    // overflow, while the loop still walks over the rest. The number is then clamped, so a run of
    // twenty nines ends as INT32_MAX.
    if (n < 1'000'000'000'000LL) n = n * 10 + (text[i] - '0');
  }
  if (negative) n = -n;
  value = static_cast<int>(n < INT32_MIN ? INT32_MIN : n > INT32_MAX ? INT32_MAX : n);
  return true;
}

}  // namespace

void TGbkIniFile::SetText(std::string_view text) {
  lines_.clear();
  // One CR LF anywhere is enough to choose CR LF for the whole text, so mixed line breaks become
  // uniform when Text joins the lines. Text without any line break also gets CR LF.
  lineBreak_ = text.find("\r\n") != npos || text.find('\n') == npos ? "\r\n" : "\n";
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a break ends at the end of the text. A final break adds no empty line:
    // "a\n" gives one line and "a\nb" gives two.
    if (end == npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    start = end + 1;
  }
}

std::string TGbkIniFile::Text() const {
  std::string text;
  for (const std::string& line : lines_) {
    text += line;
    text += lineBreak_;
  }
  return text;
}

bool TGbkIniFile::LoadFromFile(const std::string& fileName) {
  QFile file(QString::fromStdString(platform::GbkPathToLocal(fileName)));
  if (!file.open(QIODevice::ReadOnly)) {
    SetText({});
    return false;
  }
  const QByteArray bytes = file.readAll();
  SetText(std::string_view(bytes.constData(), size_t(bytes.size())));
  return file.error() == QFileDevice::NoError;
}

bool TGbkIniFile::SaveToFile(const std::string& fileName) const {
  const std::string text = Text();
  // The stream has records of one byte and takes a copy of the text. Its SaveToFile refuses an
  // empty buffer, so saving an object without lines returns false and writes nothing.
  TBufferStream file(1, std::make_shared<std::vector<uint8_t>>(text.begin(), text.end()));
  return file.SaveToFile(fileName, btNone);
}

// The first matching header wins; a later section of the same name is not reached through this
// method.
bool TGbkIniFile::FindSection(std::string_view section, TSectionRange& range) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::string_view name;
    if (!SectionOf(lines_[i], name) || !SameTextNoCase(name, section)) continue;
    size_t end = i + 1;
    while (end < lines_.size() && !SectionOf(lines_[end], name)) ++end;
    range = {i, end};
    return true;
  }
  return false;
}

size_t TGbkIniFile::FindKey(const TSectionRange& range, std::string_view key) const {
  for (size_t i = range.Header + 1; i < range.End; ++i) {
    std::string_view name;
    if (KeyOf(lines_[i], name) && SameTextNoCase(name, key)) return i;
  }
  return npos;
}

bool TGbkIniFile::SectionExists(std::string_view section) const {
  TSectionRange range;
  return FindSection(section, range);
}

bool TGbkIniFile::ValueExists(std::string_view section, std::string_view key) const {
  TSectionRange range;
  return FindSection(section, range) && FindKey(range, key) != npos;
}

std::vector<std::string> TGbkIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  TSectionRange range;
  if (!FindSection(section, range)) return keys;
  for (size_t i = range.Header + 1; i < range.End; ++i) {
    std::string_view key;
    if (KeyOf(lines_[i], key)) keys.emplace_back(key);
  }
  return keys;
}

std::string TGbkIniFile::ReadString(std::string_view section, std::string_view key,
                                    const std::string& defaultValue) const {
  TSectionRange range;
  if (!FindSection(section, range)) return defaultValue;
  const size_t line = FindKey(range, key);
  if (line == npos) return defaultValue;
  std::string_view name, value;
  // FindKey has already accepted this line, so the second parse cannot fail; it is done to get the
  // value.
  KeyOf(lines_[line], name, &value);
  return std::string(value);
}

int TGbkIniFile::ReadInteger(std::string_view section, std::string_view key,
                             int defaultValue) const {
  int value = defaultValue;
  // The empty default makes a missing key fail in LeadingInteger just as text without a number
  // does, so both end in defaultValue. "12abc" reads as 12.
  return LeadingInteger(ReadString(section, key, {}), value) ? value : defaultValue;
}

bool TGbkIniFile::ReadBool(std::string_view section, std::string_view key,
                           bool defaultValue) const {
  // Words are not understood: a value of "true" holds no number and gives the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TGbkIniFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value) {
  TSectionRange range;
  if (!FindSection(section, range)) {
    // A blank line separates the new section from what precedes it, unless the file is empty or
    // already ends with one.
    if (!lines_.empty() && !TrimBlanksAndTabs(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + std::string(section) + "]");
    // The range covers just the new header, so FindKey finds nothing and control reaches the
    // insertion below.
    range = {lines_.size() - 1, lines_.size()};
  }
  const size_t line = FindKey(range, key);
  if (line != npos) {
    std::string_view name;
    KeyOf(lines_[line], name);
    // The key keeps the spelling found in the file, not the caller's. name points into the line
    // being replaced, so the new string is built completely before it is assigned.
    lines_[line] = std::string(name) + "=" + std::string(value);
    return;
  }
  // After the section's last non-blank line, so that the blank line before the next section stays.
  size_t at = range.End;
  while (at > range.Header + 1 && TrimBlanksAndTabs(lines_[at - 1]).empty()) --at;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                std::string(key) + "=" + std::string(value));
}

void TGbkIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

void TGbkIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TGbkIniFile::DeleteKey(std::string_view section, std::string_view key) {
  TSectionRange range;
  if (!FindSection(section, range)) return;
  // Erasing a line moves the following ones up, so End must shrink with it; otherwise the search
  // would run into the next section and delete its keys too.
  for (size_t line; (line = FindKey(range, key)) != npos; --range.End)
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(line));
}
