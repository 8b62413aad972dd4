/*
 * Keeps a calendar date and a time of day in single-byte fields and turns them into 32-bit values,
 * differences and GBK text. Values enter through range-checking setters, which packed input also
 * passes through, or straight from the clock; a refused value raises EAbort. Every change to a
 * date ends in Recompute, so the stored weekday follows year, month and day. Day counts rest on
 * walking whole months with DaysInMonth, and both formatters hand a numbered pattern to
 * ExpandStyle, which asks them for the text of each placeholder.
 */
#include "foundation/ToolsDates.h"

#include <QDate>
#include <QTime>

#include "foundation/Tools.h"
#include "platform/GbkText.h"

using platform::Gbk;

// The extern declaration in the header gives this const array external linkage; without it the
// array would be private to this file. The order must match Weekday, where 0 is Sunday.
const std::array<std::string, 7> WeekdayNames = {Gbk("日"), Gbk("一"), Gbk("二"), Gbk("三"),
                                                 Gbk("四"), Gbk("五"), Gbk("六")};

namespace {

// Text styles, written with ASCII placeholders between GBK characters: Y four-digit year, y its
// last two digits, M month, D day, H hour, N minute, S second, C hundredths (all two digits with
// leading zeros), w the weekday digit, W the weekday text.
const std::array<std::string, 23>& DateStyles() {
  // The position in the table is the style number callers pass, so entries must not be moved or
  // removed. Built on the first call, it is also filled for a caller that runs during static
  // initialisation.
  static const std::array<std::string, 23> styles = {
      Gbk("Y年M月D日"), "Y/M/D",         "M/D/Y", "D/M/Y", Gbk("y年M月D日"), "y/M/D",
      "M/D/y",          "D/M/y",         "YMD",   "yMD",   "MDY",             "DMY",
      "MDy",            "DMy",           Gbk("Y年M月D日W"), "Y/M/D/w",  Gbk("M月D日"),
      "M/D",            "D/M",           "Y",     "YM",    "MD",              "D/M"};
  return styles;
}

const std::array<std::string, 9>& TimeStyles() {
  static const std::array<std::string, 9> styles = {
      Gbk("H时N分S秒C"), "H:N:S.C", Gbk("H时N分S秒"), "H:N:S", "HNS", "HNS.C",
      Gbk("H时N分"),     "H:N",     "HN"};
  return styles;
}

// A number with leading zeros up to `width` digits; a wider number keeps every digit.
std::string Padded(int value, int width) {
  std::string digits = std::to_string(value);
  // The length test comes before the unsigned subtraction, which would wrap for a number already
  // wider than the field. Padded(5, 2) gives "05", Padded(123, 2) stays "123".
  if (static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  return digits;
}

// Copies a style pattern, replacing each placeholder by `field(placeholder)`. A GBK character is
// copied whole: its second byte may be an ASCII letter.
template <typename Field>
std::string ExpandStyle(const std::string& pattern, Field field) {
  std::string text;
  // Replacements go to a separate string and are not scanned again, so a field's text may hold any
  // letter. With "Y/M/D", 5 March 2005 becomes "2005/03/05".
  for (size_t i = 0; i < pattern.size(); i += GbkCharLength(pattern, i)) {
    if (GbkCharLength(pattern, i) == 2)
      text.append(pattern, i, 2);
    else
      text += field(pattern[i]);
  }
  return text;
}

std::string RangeText(const char* field, int low, int high) {
  return Gbk("“") + Gbk(field) + Gbk("”的范围为") + std::to_string(low) + Gbk("到") +
         std::to_string(high) + Gbk("。");
}

[[noreturn]] void RaiseYearRange() {
  throw EAbort(RangeText("年", TDateType::MinYear, TDateType::MaxYear));
}

// Days from the first day of (y2, m2) to the first day of (y1, m1), walking month by month.
long MonthSpanDays(int y1, int m1, int y2, int m2) {
  // Months are numbered in one run from year 0, so a step across December needs no special case.
  // From December 2023 (24287) to March 2024 (24290) the loop adds 31 + 31 + 29 = 91; with the
  // arguments exchanged the result is -91.
  long first = static_cast<long>(y1) * 12 + (m1 - 1);
  long second = static_cast<long>(y2) * 12 + (m2 - 1);
  long sign = 1;
  if (first < second) {
    std::swap(first, second);
    sign = -1;
  }
  long days = 0;
  for (long index = second; index < first; ++index)
    days += DaysInMonth(static_cast<int>(index / 12), static_cast<int>(index % 12) + 1);
  return sign * days;
}

// Self minus other in days: the days of every month from the other date's month up to the month
// before self's, plus self's day, minus the other's day.
long DayDifference(int y1, int m1, int d1, int y2, int m2, int d2) {
  // For 1 March 2024 minus 31 January 2024 the months give 31 + 29 = 60, and 60 + 1 - 31 = 30
  // days.
  return MonthSpanDays(y1, m1, y2, m2) + d1 - d2;
}

// The unsigned cast keeps the right shifts of these three readers from dragging a sign bit along,
// so a malformed value yields fields of 0 to 255 at the top, not negative ones.
int PackedYear(TPackedDate packed) { return static_cast<int>(static_cast<uint32_t>(packed) & 0xFFFF); }
int PackedMonth(TPackedDate packed) { return static_cast<int>(static_cast<uint32_t>(packed) >> 16 & 0xFF); }
int PackedDay(TPackedDate packed) { return static_cast<int>(static_cast<uint32_t>(packed) >> 24); }

}  // namespace

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // This test also guards the table index below. Callers that pass unchecked packed months get 0
  // days instead of a read outside the table.
  if (month < 1 || month > 12) return 0;
  // The century rule matters inside the supported years: 2000 is a leap year, 2100 and 2200 are
  // not.
  if (month == 2 && (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0))) return 29;
  return kDays[month - 1];
}

// ---- TDateType ----

TDateType::TDateType() { SetToday(); }

void TDateType::Recompute() {
  long days = DayDifference(GetYear(), Month, Day, MinYear, 1, 1);
  // 1 January 1945 was a Monday (1).
  Weekday = static_cast<uint8_t>(((days + 1) % 7 + 7) % 7);
}

void TDateType::SetYear(int year) {
  if (year < MinYear || year > MaxYear) RaiseYearRange();
  // The highest year gives 2200 - 1945 = 255, exactly what the byte can hold, so MaxYear cannot
  // grow without a wider field.
  YearOffset = static_cast<uint8_t>(year - MinYear);
  Recompute();
}

void TDateType::SetMonth(int month) {
  if (month < 1 || month > 12) throw EAbort(RangeText("月", 1, 12));
  Month = static_cast<uint8_t>(month);
  Recompute();
}

void TDateType::SetDay(int day) {
  // The upper bound depends on the year and month already stored: 29 is accepted for February 2024
  // and refused for February 2023.
  int days = DaysInMonth();
  if (day < 1 || day > days) throw EAbort(RangeText("日", 1, days));
  Day = static_cast<uint8_t>(day);
  Recompute();
}

void TDateType::SetDate(int year, int month, int day) {
  try {
    // The day must come last because SetDay checks it against the new year and month. Until then
    // the weekday is worked out from the old day; SetDay's own Recompute settles it.
    SetYear(year);
    SetMonth(month);
    SetDay(day);
  } catch (const EAbort&) {
    // Some fields may already hold new values when a setter raises, so the whole date is replaced
    // rather than left as a mixture.
    SetToday();
    throw;
  }
}

void TDateType::SetPacked(TPackedDate packed) {
  SetDate(PackedYear(packed), PackedMonth(packed), PackedDay(packed));
}

TPackedDate TDateType::GetPacked() const {
  // The day sits in the highest bits, so packed dates do not sort by time as plain numbers;
  // Compare takes them apart instead. 15 March 2005 packs to 0x0F0307D5.
  return static_cast<TPackedDate>(static_cast<uint32_t>(GetYear()) |
                                  static_cast<uint32_t>(Month) << 16 |
                                  static_cast<uint32_t>(Day) << 24);
}

void TDateType::SetToday() {
  // One reading of the clock supplies all three fields, so they belong to the same day even around
  // midnight.
  QDate today = QDate::currentDate();
  YearOffset = static_cast<uint8_t>(today.year() - MinYear);
  Month = static_cast<uint8_t>(today.month());
  Day = static_cast<uint8_t>(today.day());
  Recompute();
}

int TDateType::DaysInMonth() const { return ::DaysInMonth(GetYear(), Month); }

int TDateType::Compare(TPackedDate other, int depth) const {
  // A smaller unit is looked at only while the larger ones are equal. 10 March 2005 against 1
  // April 2005 gives 1 (equal) at depth 0 and 0 (earlier) at depth 1.
  auto order = [](int mine, int theirs) { return mine < theirs ? 0 : mine > theirs ? 2 : 1; };
  int result = order(GetYear(), PackedYear(other));
  if (result == 1 && depth >= 1) result = order(Month, PackedMonth(other));
  if (result == 1 && depth >= 2) result = order(Day, PackedDay(other));
  return result;
}

int TDateType::Difference(TPackedDate other, int unit) const {
  // Units 0 and 1 count calendar boundaries, not full years or months: 1 January 2005 minus 31
  // December 2004 is 1 in years, in months and in days alike.
  int years = GetYear() - PackedYear(other);
  switch (unit) {
    case 0: return years;
    case 1: return years * 12 + (Month - PackedMonth(other));
    case 2:
      return static_cast<int>(
          DayDifference(GetYear(), Month, Day, PackedYear(other), PackedMonth(other), PackedDay(other)));
    default: return 0;
  }
}

void TDateType::AddDays(int n) {
  // The work is done on local copies, so a year error raised in either loop leaves the fields
  // untouched. 31 January 2024 plus 30 starts as day 61, becomes 30 February, then 1 March.
  int year = GetYear();
  int month = Month;
  long day = static_cast<long>(Day) + n;
  while (day > ::DaysInMonth(year, month)) {
    day -= ::DaysInMonth(year, month);
    if (++month > 12) {
      month = 1;
      if (++year > MaxYear) RaiseYearRange();
    }
  }
  // Going back, the month moves first and then lends its length: 1 March 2024 minus 1 is day 0,
  // which becomes 0 + 29 in February.
  while (day < 1) {
    if (--month < 1) {
      month = 12;
      if (--year < MinYear) RaiseYearRange();
    }
    day += ::DaysInMonth(year, month);
  }
  YearOffset = static_cast<uint8_t>(year - MinYear);
  Month = static_cast<uint8_t>(month);
  Day = static_cast<uint8_t>(day);
  Recompute();
}

std::string TDateType::WeekdayText() const { return Gbk("星期") + WeekdayNames[Weekday]; }

std::string TDateType::FormatText(int style) const {
  if (style < 0 || style >= static_cast<int>(DateStyles().size())) return {};
  // Characters that are no placeholder, such as the slash, come back unchanged through the default
  // case. Style 15 gives "1945/01/01/1" for 1 January 1945.
  return ExpandStyle(DateStyles()[static_cast<size_t>(style)], [this](char c) -> std::string {
    switch (c) {
      case 'Y': return Padded(GetYear(), 4);
      case 'y': return Padded(GetYear() % 100, 2);
      case 'M': return Padded(Month, 2);
      case 'D': return Padded(Day, 2);
      case 'w': return std::to_string(Weekday);
      case 'W': return WeekdayText();
      default: return std::string(1, c);
    }
  });
}

// ---- TTimeType ----

TTimeType::TTimeType() { SetNow(); }

void TTimeType::SetNow() {
  QTime now = QTime::currentTime();
  Hour = static_cast<uint8_t>(now.hour());
  Minute = static_cast<uint8_t>(now.minute());
  Second = static_cast<uint8_t>(now.second());
  // Milliseconds run from 0 to 999, so the division stays within 0 to 99; 987 becomes 98.
  Hundredths = static_cast<uint8_t>(now.msec() / 10);
}

void TTimeType::SetHour(int hour) {
  if (hour < 0 || hour > 23) throw EAbort(RangeText("时", 0, 23));
  Hour = static_cast<uint8_t>(hour);
}

void TTimeType::SetMinute(int minute) {
  if (minute < 0 || minute > 59) throw EAbort(RangeText("分", 0, 59));
  Minute = static_cast<uint8_t>(minute);
}

void TTimeType::SetSecond(int second) {
  if (second < 0 || second > 59) throw EAbort(RangeText("秒", 0, 59));
  Second = static_cast<uint8_t>(second);
}

void TTimeType::SetHundredths(int hundredths) {
  if (hundredths < 0 || hundredths > 99) throw EAbort(RangeText("百分秒", 0, 99));
  Hundredths = static_cast<uint8_t>(hundredths);
}

void TTimeType::SetTime(int hour, int minute, int second, int hundredths) {
  try {
    // The fields do not depend on each other, so the order only decides which range text is raised
    // when several values are wrong.
    SetHour(hour);
    SetMinute(minute);
    SetSecond(second);
    SetHundredths(hundredths);
  } catch (const EAbort&) {
    SetNow();
    throw;
  }
}

void TTimeType::SetPacked(TPackedTime packed) {
  auto bits = static_cast<uint32_t>(packed);
  SetTime(static_cast<int>(bits & 0xFF), static_cast<int>(bits >> 8 & 0xFF),
          static_cast<int>(bits >> 16 & 0xFF), static_cast<int>(bits >> 24));
}

TPackedTime TTimeType::GetPacked() const {
  // 23:59:58.07 packs to 0x073A3B17; SetPacked takes the bytes apart in the same layout and checks
  // each one.
  return static_cast<TPackedTime>(static_cast<uint32_t>(Hour) | static_cast<uint32_t>(Minute) << 8 |
                                  static_cast<uint32_t>(Second) << 16 |
                                  static_cast<uint32_t>(Hundredths) << 24);
}

std::string TTimeType::FormatText(int style) const {
  // The number is checked while still signed, before the cast to size_t would turn a negative
  // style into a huge index.
  if (style < 0 || style >= static_cast<int>(TimeStyles().size())) return {};
  return ExpandStyle(TimeStyles()[static_cast<size_t>(style)], [this](char c) -> std::string {
    switch (c) {
      case 'H': return Padded(Hour, 2);
      case 'N': return Padded(Minute, 2);
      case 'S': return Padded(Second, 2);
      case 'C': return Padded(Hundredths, 2);
      default: return std::string(1, c);
    }
  });
}
