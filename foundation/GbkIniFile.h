#pragma once
// An INI file whose section names, keys and values are GBK text, as the program's own settings file
// beside the program ("TORVA.INI") and the edition settings are. Qt's settings classes read INI
// text as UTF-8 or Latin-1 and rewrite the whole file in their own layout; this keeps the file as
// lines, so that writing one key leaves every other section, key, comment and blank line as it was.
//
// Form, line by line (CR LF or LF):
//   [section]      a section header; the name ends at the first "]"
//   key=value      a key of the section above; blanks around key and value are not part of them
//   anything else  kept as it stands (comments, blank lines, lines before the first section)
// Section names and keys are compared without regard to the case of ASCII letters; the second
// byte of a double-byte character is always compared exactly, even where it looks like a letter.

#include <string>
#include <string_view>
#include <vector>

class TGbkIniFile {
public:
  TGbkIniFile() = default;

  // Replaces the content with the lines of a GBK text.
  void SetText(std::string_view text);
  // The content as text; it ends with a line break unless it is empty. The file's own line breaks
  // are kept (CR LF for a new file).
  std::string Text() const;

  // Reads the file (a GBK path). False, with the content emptied, when the file cannot be read; a
  // missing file is also false.
  bool LoadFromFile(const std::string& fileName);
  // Writes the text over the file atomically (a failed save leaves the old file as it was).
  bool SaveToFile(const std::string& fileName) const;

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // The keys of a section in file order; empty when the section is missing.
  std::vector<std::string> ReadSection(std::string_view section) const;

  // The value of the first such key in the first such section, or defaultValue.
  std::string ReadString(std::string_view section, std::string_view key,
                         const std::string& defaultValue) const;
  // The leading decimal number of the value (an optional sign, then digits); defaultValue when the
  // key is missing or the value does not start with a number.
  int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
  // "0" is false, another number true; defaultValue when the key holds no number.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

  // Replaces the value of an existing key in place, or adds the key at the end of its section (the
  // section at the end of the file when it is missing).
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" or "0"
  // Removes every line of the key in the section; nothing when it is missing.
  void DeleteKey(std::string_view section, std::string_view key);

private:
  struct TSectionRange {
    size_t Header;  // the line of "[section]"
    size_t End;     // one beyond its last line
  };
  bool FindSection(std::string_view section, TSectionRange& range) const;
  // The line of the key within the range, or npos.
  size_t FindKey(const TSectionRange& range, std::string_view key) const;

  std::vector<std::string> lines_;
  std::string lineBreak_ = "\r\n";
};
