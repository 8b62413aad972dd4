/*
 * Implements the shared text, number, comparison and file helpers as free functions that keep no
 * state between calls, so they need no set-up and no order. Character walks over GBK text step by
 * whole characters, so a second byte that looks like a letter or separator is not taken for one.
 * Number writers build digits with UnsignedDigits or WholeDigits and pad them through FitToWidth;
 * the radix parsers upper-case their input in ParseWindow and read it with DigitValue. File
 * routines first convert GBK paths to the local encoding, then list a folder and match its names
 * there. FormatReplace and ElapsedTimeText are layers over FormatString.
 */
#include "foundation/Tools.h"

#include <fnmatch.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/GbkText.h"

namespace fs = std::filesystem;

namespace {

// Callers pass the radix through here before any division: a radix of 0 would divide by zero in
// UnsignedDigits, and 1 would keep its loop running for ever.
int NormalRadix(int radix) { return radix < 2 || radix > 36 ? 10 : radix; }

// d must be 0 to 35; 9 gives "9", 10 gives "A" and 35 gives "Z".
char DigitChar(int d) { return static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10); }

// The value of a digit byte: "0"-"9" 0-9, "A"-"Z" and "a"-"z" 10-35; -1 for any other byte.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

// The remainders come out lowest digit first, so the string is reversed at the end: 26 in radix 16
// yields "A", then "1", and returns "1A". The loop tests after its first pass, so 0 still gives
// "0". The radix must already be normalised.
std::string UnsignedDigits(uint64_t value, int radix) {
  std::string digits;
  do {
    digits += DigitChar(static_cast<int>(value % static_cast<uint64_t>(radix)));
    value /= static_cast<uint64_t>(radix);
  } while (value != 0);
  std::reverse(digits.begin(), digits.end());
  return digits;
}

// The digits of a non-negative whole number held in a double (beyond 2^53 as exact as the double).
std::string WholeDigits(double value, int radix) {
  // Below 1 the loop would not run at all and the result would be empty, so zero is written here.
  if (value < 1) return "0";
  std::string digits;
  while (value >= 1) {
    digits += DigitChar(static_cast<int>(std::fmod(value, radix)));
    // Rounding down drops the fraction that the division leaves, so the next remainder is again a
    // whole digit.
    value = std::floor(value / radix);
  }
  std::reverse(digits.begin(), digits.end());
  return digits;
}

// A number's text (sign included) fitted to width: width <= 0 as it is, too narrow asterisks,
// otherwise left-padded.
std::string FitToWidth(const std::string& number, int width, char padChar) {
  if (width <= 0) return number;
  if (static_cast<int>(number.size()) > width) return std::string(width, '*');
  // The fill goes in front of the sign too: "-12" in width 5 with "0" becomes "00-12", a form
  // RadixToInt reads back when "0" is its skip character.
  return std::string(width - number.size(), padChar) + number;
}

// The bytes to parse: the first `length` (0: all), upper-cased.
std::string ParseWindow(const std::string& text, int length) {
  // A length beyond the text simply takes the whole text. As the copy is upper-cased, callers must
  // upper-case the skip character as well before comparing it with these bytes.
  std::string s = length > 0 ? text.substr(0, static_cast<size_t>(length)) : text;
  std::transform(s.begin(), s.end(), s.begin(), AsciiUpper);
  return s;
}

// text with every character passed through change: single-byte characters only, double-byte
// characters stay whole.
template <typename Change>
std::string ChangeSingleBytes(std::string_view text, Change change) {
  std::string out(text);
  // The step is measured on out after the change, so change must not turn a single byte into one
  // of 0x81 or more. A lead byte alone at the end counts as one byte but is left as it is.
  for (size_t i = 0; i < out.size(); i += GbkCharLength(out, i))
    if (!IsLeadByte(out[i])) out[i] = change(out[i]);
  return out;
}

fs::path LocalPath(const std::string& gbkPath) { return fs::path(platform::GbkPathToLocal(gbkPath)); }

bool HasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// Both arguments must already be in the file system's encoding. FNM_NOESCAPE makes a backslash in
// the mask an ordinary character, and FNM_CASEFOLD ignores case.
bool MatchesMask(const std::string& name, const std::string& mask) {
  constexpr int flags = FNM_NOESCAPE | FNM_CASEFOLD;
  if (fnmatch(mask.c_str(), name.c_str(), flags) == 0) return true;
  // Second try without the ".*": README has no dot and fails against "*.*", but matches the
  // remaining "*". In the same way "ARTI001.*" also matches a plain ARTI001.
  if (mask.size() >= 2 && mask.ends_with(".*"))
    return fnmatch(mask.substr(0, mask.size() - 2).c_str(), name.c_str(), flags) == 0;
  return false;
}

// The entries of a folder, read before anything in it is deleted.
std::vector<fs::directory_entry> FolderEntries(const fs::path& folder) {
  std::vector<fs::directory_entry> entries;
  // An error on opening or stepping ends the loop, and the entries read so far are returned; a
  // missing folder gives an empty list.
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(*it);
  return entries;
}

// symlink_status looks at the link itself, so a link to a folder is not a folder here. DeleteIn
// relies on this to remove the link instead of descending into its target.
bool IsRealFolder(const fs::directory_entry& entry) {
  std::error_code ec;
  return fs::is_directory(entry.symlink_status(ec));
}

// Works depth first: sub-folders are emptied, and with removeFolders removed, before their parent
// is tried. The mask is in the local encoding and applies to folder names as well, so "*.txt" does
// not enter a sub-folder named old. Errors land in ec and are not looked at, so one failure does
// not stop the rest.
void DeleteIn(const fs::path& folder, const std::string& mask, bool recursive, bool removeFolders) {
  std::error_code ec;
  for (const fs::directory_entry& entry : FolderEntries(folder)) {
    const std::string name = entry.path().filename().string();
    if (!MatchesMask(name, mask)) continue;
    if (IsRealFolder(entry)) {
      if (recursive) DeleteIn(entry.path(), mask, recursive, removeFolders);
    } else {
      fs::remove(entry.path(), ec);
    }
  }
  if (removeFolders) fs::remove(folder, ec);  // only an emptied folder goes
}

// ---- FormatString -------------------------------------------------------------------------------

// Widths and precisions above this are taken as this, so that a format read from a file cannot
// ask for a huge allocation.
constexpr int kMaxFormatWidth = 1024;

// Reads digits from i and leaves i on the first byte that is none. Without digits the result is 0,
// so "%.d" has precision 0, not the -1 that means no precision was given.
int ReadCount(std::string_view f, size_t& i) {
  int n = 0;
  while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
    // Limiting at each step, not at the end, keeps n * 10 from overflowing however long the digit
    // run is: "2000" goes 2, 20, 200, 1024.
    n = std::min(n * 10 + (f[i] - '0'), kMaxFormatWidth);
    ++i;
  }
  return n;
}

// Builds the digits first, then extends them to the precision, then fills to the width. A number
// wider than width is written whole.
std::string FormatNumber(int64_t v, char type, bool zeroPad, bool left, int width, int precision) {
  std::string sign;
  uint64_t magnitude;
  if (type == 'd') {
    sign = v < 0 ? "-" : "";
    // The negation is done in unsigned arithmetic because the lowest int64_t has no positive
    // counterpart; it comes out as 2^63.
    magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  } else {
    // Narrowing to 32 bits first makes -1 print as FFFFFFFF under X instead of sixteen F digits.
    // Values below INT32_MIN keep all 64 bits.
    magnitude = v < 0 && v >= INT32_MIN ? static_cast<uint32_t>(v) : static_cast<uint64_t>(v);
  }
  std::string digits = UnsignedDigits(magnitude, type == 'x' || type == 'X' ? 16 : 10);
  if (type == 'x') std::transform(digits.begin(), digits.end(), digits.begin(), AsciiLower);
  // The sign is not counted in the precision: -5 with precision 3 becomes "-005".
  if (precision >= 0 && static_cast<int>(digits.size()) < precision)
    digits.insert(0, precision - digits.size(), '0');
  int fill = width - static_cast<int>(sign.size() + digits.size());
  if (fill <= 0) return sign + digits;
  if (left) return sign + digits + std::string(fill, ' ');
  // Zeros go between sign and digits, so -5 in width 4 gives "-005". Left alignment was handled
  // before this and so wins over "0"; a given precision switches zero filling off and blanks are
  // used.
  if (zeroPad && precision < 0) return sign + std::string(fill, '0') + digits;
  return std::string(fill, ' ') + sign + digits;
}

// Widths are counted in bytes, so a double-byte character takes two places. A longer text is not
// cut here; the caller applies the precision beforehand.
std::string PadField(std::string text, bool left, int width) {
  if (static_cast<int>(text.size()) >= width) return text;
  return left ? text + std::string(width - text.size(), ' ')
              : std::string(width - text.size(), ' ') + text;
}

}  // namespace

// ---- GBK characters and ASCII letters -----------------------------------------------------------

std::string UpperAscii(std::string_view text) { return ChangeSingleBytes(text, AsciiUpper); }

std::string LowerAscii(std::string_view text) { return ChangeSingleBytes(text, AsciiLower); }

// Walks both texts by the characters of a. That is enough, because all bytes before i have already
// matched apart from letter case, so i is a character start in b as well.
bool SameTextNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size();) {
    const size_t length = GbkCharLength(a, i);
    if (length == 2) {
      // The pair is compared exactly, since its second byte may have the value of an ASCII letter
      // and folding its case would make two different characters equal.
      if (a.compare(i, 2, b.substr(i, 2)) != 0) return false;
    } else if (AsciiUpper(a[i]) != AsciiUpper(b[i])) {
      return false;
    }
    i += length;
  }
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameTextNoCase(text.substr(0, prefix.size()), prefix);
}

std::string UpperAsciiBytes(std::string_view name) {
  std::string out(name);
  std::transform(out.begin(), out.end(), out.begin(), AsciiUpper);
  return out;
}

// The output is cleared first and again on a bad digit, so a caller sees either the whole result
// or nothing. An empty hex text succeeds with no bytes.
bool DecodeHexBytes(std::string_view hex, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (hex.size() % 2 != 0) return false;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigitValue(hex[i]), low = HexDigitValue(hex[i + 1]);
    if (high < 0 || low < 0) {
      bytes.clear();
      return false;
    }
    // The first digit of a pair is the high half: "4F" gives 4 * 16 + 15 = 79.
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return true;
}

// The result points into the caller's text and is valid only as long as that text is. TrimControls
// returns the same kind of view.
std::string_view TrimBlanksAndTabs(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The bytes are compared as unsigned; where char is signed, GBK bytes of 0x80 and above would be
// negative and would be trimmed as control bytes.
std::string_view TrimControls(std::string_view text) {
  while (!text.empty() && static_cast<uint8_t>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<uint8_t>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// ---- Text ---------------------------------------------------------------------------------------

std::string CopyGBK(const std::string& text, int from, int count, int* dropped) {
  const int length = static_cast<int>(text.size());
  const int start = std::max(from, 1) - 1;
  int n = start < length && count > 0 ? std::min(count, length - start) : 0;
  const int end = start + n;  // one past the copy's last byte
  // Walk the characters of the whole text up to the copy's end; stopping short of it means the
  // copy's last byte is the first byte of a character that goes on after the copy.
  int i = 0;
  while (i < end) {
    int width = IsLeadByte(text[i]) ? 2 : 1;
    if (i + width > end) break;
    i += width;
  }
  // The second test keeps a lead byte that is the last byte of the text, as it has no second byte
  // to lose. Example: "A" followed by one double-byte character, from 1, count 2: the walk stops
  // at i = 1, n drops from 2 to 1 and the result is "A", with 1 reported as dropped.
  if (i < end && end < length) --n;
  if (dropped) *dropped = count - n;
  return text.substr(static_cast<size_t>(std::min(start, length)), static_cast<size_t>(n));
}

std::string TruncateText(const std::string& text, int maxLength, const std::string& suffix) {
  if (static_cast<int>(text.size()) <= maxLength) return text;
  // With maxLength 8 and the suffix "...", a longer text keeps 5 bytes and ends up 8 long, or 7
  // when the fifth byte would have split a character.
  return CopyGBK(text, 1, maxLength - static_cast<int>(suffix.size())) + suffix;
}

std::string RepeatString(int n, const std::string& text) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

std::string OverwriteAt(const std::string& text, const std::string& piece, int position) {
  std::string out = text;
  if (position >= 1 && position <= static_cast<int>(out.size()))
    out.erase(static_cast<size_t>(position - 1), piece.size());
  // The limit is taken from the size after the erase, which may have shortened the text. Putting
  // "XYZ" at 4 in "ABCDE" erases "DE", leaves "ABC" and inserts at 4, giving "ABCXYZ", so the
  // result can be longer than the text.
  int at = std::clamp(position, 1, static_cast<int>(out.size()) + 1);
  out.insert(static_cast<size_t>(at - 1), piece);
  return out;
}

std::string TrimChar(const std::string& text, int mode, char ch) {
  size_t first = 0;
  size_t last = text.size();  // one past the end
  switch (mode) {
    case 0:
      while (first < last && text[first] == ch) ++first;
      break;
    // The limit is 1, not first, which is what keeps one character: "000" trimmed of "0" gives "0"
    // here but an empty text in mode 3.
    case 1:
      while (last > 1 && text[last - 1] == ch) --last;
      break;
    case 2: {
      std::string out;
      std::copy_if(text.begin(), text.end(), std::back_inserter(out), [ch](char c) { return c != ch; });
      return out;
    }
    // The first loop may consume the whole text; the second is bounded by first, so last - first
    // cannot go below zero.
    case 3:
      while (first < last && text[first] == ch) ++first;
      while (last > first && text[last - 1] == ch) --last;
      break;
    default:
      break;
  }
  return text.substr(first, last - first);
}

std::string AddPathDelimiter(const std::string& path) {
  if (path.empty() || path.back() == '/' || path.back() == '\\') return path;
  return path + "/";
}

// "A/B/C.TXT" gives "A/B/" and "C.TXT". Without a separator folder is empty; with one at the end
// name is empty. folder must not be the same object as path, since it is assigned before name is
// cut from path.
void SplitGbkPath(const std::string& path, std::string& folder, std::string& name) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); i += GbkCharLength(path, i))
    if (path[i] == '/' || path[i] == '\\') start = i + 1;
  folder = path.substr(0, start);
  name = path.substr(start);
}

std::string BareFileName(const std::string& stored) {
  std::string folder, name;
  SplitGbkPath(stored, folder, name);
  // The set is built with an explicit length of 4, otherwise it would end before the NUL. A plain
  // byte search is enough here: these characters lie below 0x40, where GBK second bytes do not
  // occur.
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string("*?:\0", 4)) != std::string::npos)
    return {};
  return name;
}

std::string PadText(const std::string& text, int width, int mode, char padChar) {
  const int length = static_cast<int>(text.size());
  // A negative width also lands here, and raising it to 0 gives an empty result instead of a huge
  // unsigned length.
  if (length >= width) return text.substr(0, static_cast<size_t>(std::max(width, 0)));
  std::string pad(static_cast<size_t>(width - length), padChar);
  return mode == 1 ? text + pad : pad + text;
}

// Matches are tried only at character starts, so a backslash that is the second byte of a
// character is not found. The walk begins at from, which must therefore itself be the start of a
// character.
int PosGBK(const std::string& sub, const std::string& text, int from) {
  if (sub.empty()) return 0;
  size_t i = static_cast<size_t>(std::max(from, 1) - 1);
  // This bound also covers a from beyond the end: the loop is not entered and the result is 0.
  while (i + sub.size() <= text.size()) {
    if (text.compare(i, sub.size(), sub) == 0) return static_cast<int>(i) + 1;
    i += GbkCharLength(text, i);
  }
  return 0;
}

std::string FirstWord(const std::string& text, int* length) {
  size_t n = 0;
  while (n < text.size() && static_cast<uint8_t>(text[n]) >= 0x21 && static_cast<uint8_t>(text[n]) <= 0x7F)
    ++n;
  if (length) *length = static_cast<int>(n);
  return text.substr(0, n);
}

// The mask keeps the template's length, so the number of "?" is the length of the directive's
// text, not its width. "%3X" happens to be three bytes long for a width of 3, while "%03X" would
// give four "?".
std::string TemplateToMask(const std::string& templateText) {
  std::string mask = templateText;
  size_t percent = mask.find('%');
  if (percent == std::string::npos) return mask;
  size_t dot = mask.find('.', percent);
  // Without a dot after the percent sign, everything to the end of the template is replaced.
  if (dot == std::string::npos) dot = mask.size();
  std::fill(mask.begin() + static_cast<std::ptrdiff_t>(percent),
            mask.begin() + static_cast<std::ptrdiff_t>(dot), '?');
  return mask;
}

// Copies plain bytes and handles one directive per round: flags, width, precision, type. next
// moves on only when a directive is carried out, so a directive that is copied unchanged uses up
// no argument: "%q %d" with the argument 5 gives "%q 5".
std::string FormatString(std::string_view format, const std::vector<TFormatArg>& args) {
  std::string out;
  size_t next = 0;
  size_t i = 0;
  while (i < format.size()) {
    if (format[i] != '%') {
      out += format[i++];
      continue;
    }
    // start remembers the percent sign so that a directive that cannot be carried out is copied
    // from its first byte.
    const size_t start = i++;
    if (i < format.size() && format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    bool left = false;
    bool zeroPad = false;
    // The two flags may come in either order and may repeat. Once a digit from 1 to 9 is met,
    // later zeros belong to the width.
    for (; i < format.size() && (format[i] == '-' || format[i] == '0'); ++i)
      (format[i] == '-' ? left : zeroPad) = true;
    int width = ReadCount(format, i);
    int precision = -1;
    if (i < format.size() && format[i] == '.') {
      ++i;
      precision = ReadCount(format, i);
    }
    // The format ended inside a directive, so the unfinished piece is copied as text.
    if (i >= format.size()) {
      out.append(format.substr(start));
      break;
    }
    const char type = format[i++];
    if (std::strchr("duxXs", type) == nullptr || next >= args.size()) {
      out.append(format.substr(start, i - start));
      continue;
    }
    const TFormatArg& arg = args[next++];
    if (const int64_t* number = std::get_if<int64_t>(&arg)) {
      // The type the argument holds decides, not only the letter, so a mismatch cannot read a
      // wrong value. A number under s is only padded; its precision and zero flag have no effect.
      out += type == 's' ? PadField(std::to_string(*number), left, width)
                         : FormatNumber(*number, type, zeroPad, left, width, precision);
    } else {
      const std::string& text = std::get<std::string>(arg);
      // The precision cuts by bytes and only under s; a text given for a number type is kept whole
      // and padded.
      std::string field =
          type == 's' && precision >= 0 ? text.substr(0, static_cast<size_t>(precision)) : text;
      out += PadField(std::move(field), left, width);
    }
  }
  return out;
}

std::string FormatReplace(std::string_view format, const std::vector<TFormatArg>& args, char oldChar,
                          char newChar) {
  // The replacement runs over the finished text, so an oldChar in the format's plain text or in a
  // text argument is replaced too, not just the padding.
  std::string out = FormatString(format, args);
  std::replace(out.begin(), out.end(), oldChar, newChar);
  return out;
}

std::string ElapsedTimeText(int64_t seconds) {
  // 3723 seconds give 1, 2 and 3; each is padded to two places with a blank, which then becomes
  // "0". Hours are not wrapped, so 360000 seconds show 100 hours. The byte-wise replacement cannot
  // hit a Chinese character, as GBK second bytes start at 0x40.
  return FormatReplace(platform::Gbk("%2d时%2d分%2d秒"), {seconds / 3600, seconds / 60 % 60, seconds % 60}, ' ', '0');
}

int32_t ParseNumberAt(const std::string& text, int from, int* end, std::string* skipped) {
  const size_t length = text.size();
  // The value of the digit at i and its width in bytes; -1 when no digit starts there.
  auto digitAt = [&](size_t i, size_t& width) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c >= '0' && c <= '9') {
      width = 1;
      return c - '0';
    }
    // A full-width digit needs both bytes: 0xA3 followed by anything else is an ordinary character
    // and is stepped over as a unit.
    if (c == 0xA3 && i + 1 < length) {
      const auto d = static_cast<uint8_t>(text[i + 1]);
      if (d >= 0xB0 && d <= 0xB9) {
        width = 2;
        return d - 0xB0;
      }
    }
    return -1;
  };
  // A from beyond the text is pulled back to its end, so the result is 0 and skipped is empty.
  const size_t begin = std::min(static_cast<size_t>(std::max(from, 1) - 1), length);
  size_t i = begin;
  size_t width = 0;
  while (i < length && digitAt(i, width) < 0) i += GbkCharLength(text, i);
  if (skipped) *skipped = text.substr(begin, i - begin);
  // Held unsigned so that a digit run too long for 32 bits wraps instead of overflowing a signed
  // value.
  uint32_t value = 0;
  for (int d; i < length && (d = digitAt(i, width)) >= 0; i += width)
    value = value * 10 + static_cast<uint32_t>(d);
  // For one double-byte character, "12" and another character, i stops at 4 and the 1-based end is
  // 5, so passing end back as from continues behind the number.
  if (end) *end = static_cast<int>(i) + 1;
  return static_cast<int32_t>(value);
}

std::string ColorToHex(uint32_t colour) {
  // Swaps the outer bytes and drops the top one: 0x000000FF, pure red, becomes FF0000. With at
  // most 24 bits left there are at most six digits, so the zero count below cannot go negative.
  const uint32_t rgb = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  std::string hex = UnsignedDigits(rgb, 16);
  return std::string(6 - hex.size(), '0') + hex;
}

// ---- Numbers ------------------------------------------------------------------------------------

std::string CardinalToRadix(uint32_t value, int width, char padChar, int radix) {
  return FitToWidth(UnsignedDigits(value, NormalRadix(radix)), width, padChar);
}

std::string IntToRadix(int32_t value, int width, char padChar, int radix) {
  // Widened to 64 bits first, because -2147483648 has no positive counterpart in 32 bits.
  const int64_t v = value;
  std::string number = (v < 0 ? "-" : "") + UnsignedDigits(static_cast<uint64_t>(v < 0 ? -v : v), NormalRadix(radix));
  return FitToWidth(number, width, padChar);
}

// Written in radix 10 by default; in another radix the radix takes the place of 10 (half
// a unit of the last digit is added, the fraction is taken times radix^decimals and the integer
// part is written whole), so that every digit stays a digit of that radix.
std::string FloatToRadix(double value, int width, int decimals, char padChar, int radix) {
  radix = NormalRadix(radix);
  // The upper limit bounds the zeros and digits a caller can ask for.
  decimals = std::clamp(decimals, 0, kMaxFormatWidth);
  // Infinity and NaN have no digits to write, and WholeDigits would not finish on infinity.
  if (!std::isfinite(value)) return std::string(static_cast<size_t>(std::max(width, 1)), '*');
  const std::string sign = value < 0 ? "-" : "";
  // Adding half a unit of the last place before the split lets a carry reach the integer part:
  // 9.996 with two decimals becomes 10.001 and is written "10.00".
  const double magnitude = std::fabs(value) + (radix / 2.0) / std::pow(radix, decimals + 1);
  const double whole = std::floor(magnitude);
  const std::string integerDigits = WholeDigits(whole, radix);
  const int needed = static_cast<int>(integerDigits.size() + sign.size());
  if (width <= 0) {
    width = needed + decimals + (decimals > 0 ? 1 : 0);
  } else if (width < needed) {
    return std::string(static_cast<size_t>(width), '*');
  }
  const int room = width - needed;  // for the point and the decimals
  // One place goes to the point. 123.456 with three decimals in width 5 leaves room for 2, so one
  // decimal is written: "123.4". The half unit was already added for three decimals, so the places
  // dropped here are cut, not rounded. A room of 1 cannot hold a point and a digit, so the
  // decimals go altogether.
  if (decimals > 0 && room < decimals + 1) decimals = room >= 2 ? room - 1 : 0;
  std::string number = sign + integerDigits;
  if (decimals > 0) {
    const double scale = std::pow(radix, decimals);
    // The product can round up to scale itself, which has one digit more than decimals; the cap
    // keeps the zero count in the next step from going below zero.
    const double fraction = std::min(std::trunc((magnitude - whole) * scale), scale - 1);
    std::string fractionDigits = WholeDigits(fraction, radix);
    // Puts back the zeros that a whole number loses: 3.05 with two decimals has the fraction 5,
    // written as "05".
    number += "." + std::string(decimals - fractionDigits.size(), '0') + fractionDigits;
  }
  return FitToWidth(number, width, padChar);
}

double RoundToDecimals(int decimals, double value) {
  const double magnitude = std::fabs(value);
  const double whole = std::trunc(magnitude);
  const double scale = std::pow(10.0, decimals);
  // Only the fraction is scaled, so a large whole part loses no precision. -2.346 with two
  // decimals: 34.6 + 0.5 is cut to 35, giving -2.35. A fraction that rounds up to 1 carries: 1.999
  // gives 2.
  const double rounded = std::trunc((magnitude - whole) * scale + 0.5) / scale + whole;
  return value < 0 ? -rounded : rounded;
}

uint32_t RadixToCardinal(const std::string& text, int length, char skipChar, int radix) {
  radix = NormalRadix(radix);
  const std::string s = ParseWindow(text, length);
  const char skip = AsciiUpper(skipChar);
  // The skip loop below stops before the last byte, so that byte is still read as a digit even
  // when it equals the skip character.
  size_t i = 0;
  while (i + 1 < s.size() && s[i] == skip) ++i;
  uint32_t value = 0;
  // A digit too large for the radix ends the number just as a foreign byte does: "129" in radix 8
  // stops at the 9 and gives 1 * 8 + 2 = 10.
  for (int d; i < s.size() && (d = DigitValue(s[i])) >= 0 && d < radix; ++i)
    value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(d);
  return value;
}

int32_t RadixToInt(const std::string& text, int length, char skipChar, int radix) {
  radix = NormalRadix(radix);
  const std::string s = ParseWindow(text, length);
  const char skip = AsciiUpper(skipChar);
  size_t i = 0;
  while (i + 1 < s.size() && s[i] == skip) ++i;
  bool negative = false;
  // The sign is looked for after the skipped bytes, so "00-12" with the skip character "0" is read
  // as -12. A sign with no digits behind it gives 0.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint32_t value = 0;
  for (int d; i < s.size() && (d = DigitValue(s[i])) >= 0 && d < radix; ++i)
    value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(d);
  // Negating as unsigned lets "-2147483648" come out right, although its absolute value does not
  // fit in an int32_t.
  return static_cast<int32_t>(negative ? 0u - value : value);
}

double RadixToFloat(const std::string& text, int length, char skipChar, int radix) {
  radix = NormalRadix(radix);
  const std::string s = ParseWindow(text, length);
  const char skip = AsciiUpper(skipChar);
  size_t i = 0;
  while (i < s.size() && s[i] == skip) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  double value = 0;
  int d;
  for (; i < s.size() && (d = DigitValue(s[i])) >= 0 && d < radix; ++i) value = value * radix + d;
  if (i < s.size() && s[i] == '.') {
    // unit is the value of the current place and shrinks by the radix for each digit: "1.01" in
    // radix 2 adds 0 * 0.5 and 1 * 0.25, giving 1.25. The digits before the point may be missing,
    // so ".5" is read as well.
    double unit = 1;
    for (++i; i < s.size() && (d = DigitValue(s[i])) >= 0 && d < radix; ++i) {
      unit /= radix;
      value += d * unit;
    }
  }
  return negative ? -value : value;
}

int32_t HexToInt(const std::string& text, int index, int count) {
  uint32_t value = 0;
  size_t i = static_cast<size_t>(std::max(index, 1) - 1);
  for (int n = 0; n < count && i < text.size(); ++n, ++i) {
    const int d = DigitValue(text[i]);
    if (d < 0) break;
    // Added, not or-ed, because letters beyond F are worth more than 15 and carry into the next
    // place: "1G" gives 16 + 16 = 32.
    value = (value << 4) + static_cast<uint32_t>(d);
  }
  return static_cast<int32_t>(value);
}

double SafeDivide(double numerator, double denominator) {
  return std::fabs(denominator) <= 1e-8 ? 0 : numerator / denominator;
}

int IndexOfInteger(const std::vector<int32_t>& array, int32_t value) {
  auto it = std::find(array.begin(), array.end(), value);
  return it == array.end() ? -1 : static_cast<int>(it - array.begin());
}

uint32_t GetBitField(uint32_t value, const TBitFieldDesc& desc) { return (value & desc.Mask) >> desc.Shift; }

uint32_t SetBitField(uint32_t value, uint32_t bits, const TBitFieldDesc& desc) {
  // With Shift 4 and Mask 0xF0, setting 7 in 0x25 gives 0x05 | 0x70 = 0x75. The caller must keep
  // bits within the field: 0x1F would also set bit 8, which belongs to a neighbour.
  return (value & ~desc.Mask) | (bits << desc.Shift);
}

// Copies raw bytes, so it suits only objects that may be copied that way, not a std::string for
// example. memmove allows a and b to be the same block.
void SwapMemory(std::size_t size, void* a, void* b) {
  std::vector<unsigned char> temporary(size);
  std::memcpy(temporary.data(), a, size);
  std::memmove(a, b, size);
  std::memcpy(b, temporary.data(), size);
}

// ---- Comparisons --------------------------------------------------------------------------------

int CompareIntegers(int64_t a, int64_t b) { return a < b ? 0 : a == b ? 1 : 2; }

int CompareStrings(const std::string& a, const std::string& b) {
  const int c = a.compare(b);
  return c < 0 ? 0 : c == 0 ? 1 : 2;
}

int CompareBytes(const void* a, const void* b, int n) {
  const auto* x = static_cast<const uint8_t*>(a);
  const auto* y = static_cast<const uint8_t*>(b);
  // At least one byte is read even when n is 0 or negative, so both pointers must refer to at
  // least one readable byte.
  for (int i = 0; i < std::max(n, 1); ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? 0 : 2;
  return 1;
}

bool CompareObjectValues(const TTextValue& a, const TTextValue& b) { return a.second < b.second; }

bool CompareObjectValuesDesc(const TTextValue& a, const TTextValue& b) { return a.second > b.second; }

bool CompareTextDesc(const TTextValue& a, const TTextValue& b) {
  // Texts that differ only in the case of ASCII letters count as equal, so std::stable_sort leaves
  // them in their former order.
  return UpperAscii(a.first) > UpperAscii(b.first);
}

// ---- Files --------------------------------------------------------------------------------------

void DeleteFiles(const std::string& folder, const std::string& mask, bool recursive) {
  const std::string localMask = platform::GbkPathToLocal(mask);
  // Folders are removed only for the exact mask "*.*"; "*" matches the same names but leaves the
  // emptied folders in place.
  DeleteIn(LocalPath(folder), localMask, recursive, recursive && mask == "*.*");
}

void DeleteFilesWithStem(const std::string& folder, const std::string& stem) {
  const std::string localStem = platform::GbkPathToLocal(stem);
  // A "/" cannot occur in a file name, so such a stem could match nothing.
  if (localStem.empty() || localStem.find('/') != std::string::npos) return;
  std::error_code ec;
  for (const fs::directory_entry& entry : FolderEntries(LocalPath(folder))) {
    const std::string name = entry.path().filename().string();
    const std::string_view head = std::string_view(name).substr(0, localStem.size());
    // The heads are equal only when name is at least as long as the stem, which is what makes
    // reading the byte behind it valid. The stem A1 takes a1.txt and A1, but not A10.txt.
    const bool sameStem = UpperAsciiBytes(head) == UpperAsciiBytes(localStem) &&
                          (name.size() == localStem.size() || name[localStem.size()] == '.');
    if (sameStem && !IsRealFolder(entry)) fs::remove(entry.path(), ec);
  }
}

bool ChangeFileAttr(const std::string& fileName, uint32_t attributes, int mode) {
  if (mode != 0 && mode != 1) return true;
  if ((attributes & faReadOnly) == 0) return true;
  const fs::path path = LocalPath(fileName);
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  // A status that cannot be read is treated like a missing file: nothing is changed and the result
  // is True. False is returned only when the permission change itself fails.
  if (ec || !fs::exists(status)) return true;
  const bool readOnly = (status.permissions() & fs::perms::owner_write) == fs::perms::none;
  const bool wantReadOnly = mode == 0;
  if (readOnly == wantReadOnly) return true;
  // Adding or removing this single bit, instead of writing a full permission set, is what leaves
  // the group's and others' bits alone.
  fs::permissions(path, fs::perms::owner_write,
                  wantReadOnly ? fs::perm_options::remove : fs::perm_options::add, ec);
  return !ec;
}

int64_t FileSizeByName(const std::string& path) {
  const fs::path local = LocalPath(path);
  std::error_code ec;
  // Wildcards count only in the last part of the path; the folder part is taken literally.
  const std::string pattern = local.filename().string();
  if (!HasWildcards(pattern)) {
    if (!fs::is_regular_file(local, ec)) return 0;
    const uintmax_t size = fs::file_size(local, ec);
    return ec ? 0 : static_cast<int64_t>(size);
  }
  // A bare pattern has no folder part, so the current folder is searched.
  const fs::path folder = local.has_parent_path() ? local.parent_path() : fs::path(".");
  std::string firstName;
  int64_t firstSize = 0;
  for (const fs::directory_entry& entry : FolderEntries(folder)) {
    const std::string name = entry.path().filename().string();
    if (!MatchesMask(name, pattern) || !entry.is_regular_file(ec)) continue;
    // A folder listing has no fixed order, so the smallest name is kept while reading. The order
    // is by bytes and case-sensitive, although the mask ignores case. An empty firstName means
    // nothing has been found yet.
    if (!firstName.empty() && name >= firstName) continue;
    const uintmax_t size = entry.file_size(ec);
    // A file whose size cannot be read is passed over before firstName is set, so a later match
    // can still supply the result.
    if (ec) continue;
    firstName = name;
    firstSize = static_cast<int64_t>(size);
  }
  return firstSize;
}
