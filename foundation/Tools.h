#pragma once
// Small routines used everywhere: GBK-safe cutting and searching of text, padding and trimming,
// numbers in any radix from 2 to 36, three-way comparisons, bit fields, file helpers and a few
// sort orders.
//
// Conventions: text is GBK bytes in a std::string, where a byte of 0x81 or more starts a
// double-byte character; positions are 1-based byte positions; three-way comparisons return 0 for
// less, 1 for equal, 2 for greater (CompareResultTexts names them). Nothing here shows a message
// or throws. Paths are GBK too and are converted to the file system's encoding at the file call.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// ---- GBK characters and ASCII letters -----------------------------------------------------------
// The one set of character tests of the program: every walk over GBK text steps with
// GbkCharLength, and every comparison or case change that ignores the case of letters goes
// through these, so that a second byte of a double-byte character, which may lie in the range of
// the ASCII letters or signs, is never taken for a letter or a sign of its own.

// A byte of 0x81 or more starts a GBK double-byte character.
inline bool IsLeadByte(char c) { return static_cast<uint8_t>(c) >= 0x81; }

// The bytes of the character that starts at byte i (0-based): two for a lead byte with a byte
// after it before `end`, otherwise one (a lead byte at the end stands alone).
inline size_t GbkCharLength(std::string_view text, size_t i, size_t end) {
  return IsLeadByte(text[i]) && i + 1 < end ? 2 : 1;
}
inline size_t GbkCharLength(std::string_view text, size_t i) { return GbkCharLength(text, i, text.size()); }

inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// GBK text with the ASCII letters of its single-byte characters upper- or lower-cased; double-byte
// characters stay as they are.
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);

// Equal (or, for StartsWithNoCase, beginning with prefix) without regard to the case of ASCII
// letters; double-byte characters must match byte for byte.
bool SameTextNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// A file name in the file system's encoding (UTF-8) with every ASCII letter upper-cased: UTF-8
// never uses an ASCII byte inside a character, so the bytes are taken one by one.
std::string UpperAsciiBytes(std::string_view name);

// The value of a hexadecimal digit (either case); -1 for any other byte.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
// The bytes that pairs of hexadecimal digits spell; false, with bytes empty, for an odd count or a
// byte that is no digit.
bool DecodeHexBytes(std::string_view hex, std::vector<uint8_t>& bytes);

// text without its leading and trailing blanks and tabs.
std::string_view TrimBlanksAndTabs(std::string_view text);
// text without its leading and trailing blanks and control bytes (0x00 to 0x20).
std::string_view TrimControls(std::string_view text);

// ---- Text ---------------------------------------------------------------------------------------

// The substring of `count` bytes from `from`, never ending inside a double-byte character: the
// characters are walked from the start of `text` (a byte of 0x81 or more takes two bytes), and
// when the copy would end on the first byte of a character, that byte is dropped. `dropped`
// receives count - length of the result. A `from` below 1 counts as 1.
std::string CopyGBK(const std::string& text, int from, int count, int* dropped = nullptr);

// `text` when it is not longer than maxLength; otherwise its first maxLength - length(suffix)
// bytes, cut by CopyGBK, followed by suffix.
std::string TruncateText(const std::string& text, int maxLength, const std::string& suffix);

// `text` n times.
std::string RepeatString(int n, const std::string& text);

// Deletes as many bytes as `piece` has at `position`, then inserts `piece` there (a position
// below 1 deletes nothing and inserts at the front; one beyond the end appends).
std::string OverwriteAt(const std::string& text, const std::string& piece, int position);

// mode 0: the leading run of ch removed; 1: the trailing run removed, keeping at least one
// character; 2: every ch removed; 3: leading and trailing runs removed; other modes: unchanged.
std::string TrimChar(const std::string& text, int mode, char ch);

// Appends the path separator "/" unless the path is empty or already ends with "/" or "\".
// (The system this was written for used "\" and also left a path ending in ":" alone; here "/" is
// the separator and a drive colon has no meaning.)
std::string AddPathDelimiter(const std::string& path);

// A path split at its last separator, "/" or "\" (sought character by character, as a GBK second
// byte may look like a backslash): folder receives everything up to and with the separator, name
// the rest.
void SplitGbkPath(const std::string& path, std::string& folder, std::string& name);

// A file name read from a data group reduced to its last component, so that it can only ever name a
// file inside the folder it is joined to: separators ("/" and "\") are sought character by
// character, as a GBK second byte may look like a backslash. Empty when nothing usable is left
// (".", "..", or a name holding "*", "?", ":" or a NUL byte).
std::string BareFileName(const std::string& stored);

// A text shorter than width padded with padChar to width: on the right in mode 1, on the left in
// every other mode; a text not shorter than width cut to its first width bytes.
std::string PadText(const std::string& text, int width, int mode, char padChar);

// The first position at or after `from` where sub's bytes occur, stepping two bytes over a byte
// above 0x80 and one otherwise; 0 when absent or when sub is empty.
int PosGBK(const std::string& sub, const std::string& text, int from = 1);

// The leading run of bytes 0x21 to 0x7F (it ends at a blank, a control byte or the first byte of
// a Chinese character); `length` receives its length.
std::string FirstWord(const std::string& text, int* length = nullptr);

// A copy in which every byte from the first "%" up to, not including, the next "." becomes "?":
// ARTI%3X.CNT gives ARTI???.CNT.
std::string TemplateToMask(const std::string& templateText);

// One argument of FormatString: a whole number or a text.
using TFormatArg = std::variant<int64_t, std::string>;

// A small typed formatter in place of printf for the forms the program uses. A directive is
//   %[-][0][width][.precision]type
// with type d (signed decimal), u (unsigned decimal), x / X (hexadecimal, lower / upper case; a
// negative number that fits in 32 bits is shown as its 32-bit two's complement), s (text) or % (a
// percent sign). Width pads with blanks on the left, on the right with "-", with zeros behind the
// sign with "0"; precision is the least number of digits of a number and the most bytes of a text.
// A number given for s is written in decimal, a text given for a number is written as it is. A
// directive that is not understood, or that has no argument left, is copied to the output as it
// stands, so a format read from a file can never read beyond its arguments.
std::string FormatString(std::string_view format, const std::vector<TFormatArg>& args);

// FormatString, then every oldChar replaced by newChar; FormatReplace("ARTI%3X.CNT", {1}, ' ', '0')
// gives ARTI001.CNT.
std::string FormatReplace(std::string_view format, const std::vector<TFormatArg>& args, char oldChar,
                          char newChar);

// A job's running time as its dialogs show it: "01时02分03秒" (GBK).
std::string ElapsedTimeText(int64_t seconds);

// The decimal number at or after `from`: skips to the first digit (ASCII, or a full-width digit:
// byte 0xA3 followed by 0xB0 to 0xB9), stepping over double-byte characters as units; `skipped`
// receives the text passed over. Consecutive digits of both forms make one number; `end` receives
// the position after it. No digit gives 0 with `end` one beyond the text.
int32_t ParseNumberAt(const std::string& text, int from, int* end = nullptr,
                      std::string* skipped = nullptr);

// A colour of the form 0x00BBGGRR as six upper-case hexadecimal digits, red, green, blue (HTML).
std::string ColorToHex(uint32_t colour);

// ---- Numbers ------------------------------------------------------------------------------------
// A radix outside 2 to 36 means 10; digits are "0" to "9" then "A" to "Z".

// The digits of value; width 0 means as many as needed; a width too small for the digits gives
// width asterisks; otherwise left-padded with padChar to width.
std::string CardinalToRadix(uint32_t value, int width, char padChar, int radix);

// As CardinalToRadix for the absolute value, with "-" in front of the digits of a negative number
// (counted in the width; the padding goes before the sign).
std::string IntToRadix(int32_t value, int width, char padChar, int radix);

// A real number: rounded by adding 5 / 10^(decimals + 1) to its absolute value; width 0 means the
// integer digits + the decimals + 1 for the point (when decimals > 0) + 1 for the sign of a
// negative number; a width below the integer digits (and sign) gives width asterisks; decimals are
// reduced when the width cannot hold them all; the fraction (fractional part times 10^decimals,
// truncated) is written zero-padded to the decimals, the integer part in groups of 8 digits above
// 10^8, "-" in front of a negative number, then left-padded with padChar.
std::string FloatToRadix(double value, int width, int decimals, char padChar, int radix);

// Halves rounded away from zero:
// sign * (trunc(frac(|value|) * 10^decimals + 0.5) / 10^decimals + int(|value|)).
double RoundToDecimals(int decimals, double value);

// The first `length` bytes (0: all), upper-cased; leading skipChar bytes skipped (never the last
// byte); valid digits of the radix accumulated up to the first invalid byte; 32 bits, wrapping.
uint32_t RadixToCardinal(const std::string& text, int length, char skipChar, int radix);

// As RadixToCardinal, with an optional "+" or "-" after the skipped bytes.
int32_t RadixToInt(const std::string& text, int length, char skipChar, int radix);

// As RadixToInt, then an optional "." and fraction digits of the same radix; here the skip may
// consume every byte.
double RadixToFloat(const std::string& text, int length, char skipChar, int radix);

// Up to `count` bytes from `index` while they are digits ("0"-"9" = 0-9, "A"-"Z" and "a"-"z" =
// 10-35), each shifting the result left by 4 bits before adding its value.
int32_t HexToInt(const std::string& text, int index, int count);

// numerator / denominator, or 0 when |denominator| <= 1e-8.
double SafeDivide(double numerator, double denominator);

// The first index of value in the array, or -1.
int IndexOfInteger(const std::vector<int32_t>& array, int32_t value);

// A bit field: its bits in place (Mask) and how far they lie from bit 0 (Shift).
struct TBitFieldDesc {
  uint8_t Shift;
  uint32_t Mask;
};

// (value and Mask) shr Shift.
uint32_t GetBitField(uint32_t value, const TBitFieldDesc& desc);
// (value and not Mask) or (bits shl Shift); bits are not masked.
uint32_t SetBitField(uint32_t value, uint32_t bits, const TBitFieldDesc& desc);

// Exchanges two memory blocks of `size` bytes through a temporary block.
void SwapMemory(std::size_t size, void* a, void* b);

// ---- Comparisons (0 less, 1 equal, 2 greater) ---------------------------------------------------

int CompareIntegers(int64_t a, int64_t b);
// Ordinal, case-sensitive, by unsigned bytes.
int CompareStrings(const std::string& a, const std::string& b);
// The first differing byte of n decides (unsigned); n below 1 compares the first byte.
int CompareBytes(const void* a, const void* b, int n);

// Sort orders for lists of (text, value) pairs, in place of the string list with objects that the
// original sorted; strict weak orders for std::sort and std::stable_sort.
using TTextValue = std::pair<std::string, int32_t>;
// Ascending by value.
bool CompareObjectValues(const TTextValue& a, const TTextValue& b);
// Descending by value.
bool CompareObjectValuesDesc(const TTextValue& a, const TTextValue& b);
// Descending by text, ignoring the case of ASCII letters (double-byte characters compare by bytes).
bool CompareTextDesc(const TTextValue& a, const TTextValue& b);

// ---- Files --------------------------------------------------------------------------------------
// Masks use "*" and "?" (fnmatch, without regard to case); as with the masks users know, a mask ending
// in ".*" also matches a name without an extension, so "*.*" matches every name.

// Deletes every file in folder matching mask. With recursive set it also descends into every
// matching sub-folder; when mask is "*.*" and recursive is set, every emptied sub-folder and
// finally folder itself are removed. Symbolic links are deleted, never followed. Failures are
// ignored.
void DeleteFiles(const std::string& folder, const std::string& mask, bool recursive);

// Deletes the files of folder whose name is `stem` or `stem` + "." + anything, matched literally
// (without regard to case) so that a stem holding "*" or "?" matches no other file; an empty stem
// deletes nothing. Not recursive; failures are ignored. (Used for the work files of a section.)
void DeleteFilesWithStem(const std::string& folder, const std::string& stem);

// File attribute bits as stored in the program's records. Only faReadOnly has a meaning here.
inline constexpr uint32_t faReadOnly = 0x01;
inline constexpr uint32_t faHidden = 0x02;
inline constexpr uint32_t faSysFile = 0x04;
inline constexpr uint32_t faArchive = 0x20;

// mode 0 sets, mode 1 clears the given attribute bits. faReadOnly maps onto the owner's write
// permission: setting it removes the owner's write permission, clearing it adds it (the group's and
// others' permissions are left as they are); the other bits have nothing to map onto and need no
// change. True when the file does not exist, when nothing needs changing or when the change
// succeeded; other modes change nothing and give True.
bool ChangeFileAttr(const std::string& fileName, uint32_t attributes, int mode);

// The size in bytes of the first regular file (by name order) matching path, whose last part may
// hold wildcards; 0 when none.
int64_t FileSizeByName(const std::string& path);
