#pragma once
// Calendar dates between 1945 and 2200 and times of day to hundredths of a second, with their
// 32-bit packed forms (kept in files and records) and their numbered text styles (chosen by number
// in print headers, notes, lists and exports).

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

// The framework's silent abort: raised by a setter that refuses a value, carrying the Chinese (GBK)
// text that says why. It shows nothing by itself; its callers catch it and report or ignore it.
class EAbort : public std::runtime_error {
public:
  explicit EAbort(const std::string& gbkText) : std::runtime_error(gbkText) {}
  std::string Text() const { return what(); }
};

// Year in bits 0-15, month in bits 16-23, day in bits 24-31.
using TPackedDate = int32_t;
// Hour in bits 0-7, minute 8-15, second 16-23, hundredths 24-31.
using TPackedTime = int32_t;

// "日", "一", ... "六" in GBK, Sunday first.
extern const std::array<std::string, 7> WeekdayNames;

// Days of the month by the Gregorian rule; 0 for a month outside 1 to 12.
int DaysInMonth(int year, int month);

class TDateType {
public:
  static constexpr int MinYear = 1945;
  static constexpr int MaxYear = 2200;

  TDateType();  // today

  int GetYear() const { return MinYear + YearOffset; }
  int GetMonth() const { return Month; }
  int GetDay() const { return Day; }
  int GetWeekday() const { return Weekday; }  // 0 Sunday to 6 Saturday

  // Each setter checks its field and raises EAbort with the field's range text. SetMonth does not
  // re-check the day.
  void SetYear(int year);
  void SetMonth(int month);
  void SetDay(int day);
  // The three setters in that order; when one raises, the date becomes today and the exception
  // passes on.
  void SetDate(int year, int month, int day);
  void SetPacked(TPackedDate packed);
  TPackedDate GetPacked() const;
  void SetToday();  // no range check

  int DaysInMonth() const;
  // 0 when this date is earlier than `other`, 1 equal, 2 later; years decide, then (depth >= 1)
  // months, then (depth >= 2) days.
  int Compare(TPackedDate other, int depth) const;
  // This date minus `other`: unit 0 in years, 1 in months, 2 in days (exact); 0 for other units.
  int Difference(TPackedDate other, int unit) const;
  // Adds n days (n may be negative). Leaving 1945 to 2200 raises EAbort with the year text and
  // leaves the date unchanged.
  void AddDays(int n);

  std::string WeekdayText() const;  // "星期" + weekday name
  // Styles 0 to 22 (the table in ToolsDates.cpp); any other style gives the empty text.
  std::string FormatText(int style) const;

private:
  void Recompute();

  uint8_t YearOffset = 0;  // year - 1945
  uint8_t Month = 1;
  uint8_t Day = 1;
  uint8_t Weekday = 1;
};

class TTimeType {
public:
  TTimeType();  // now

  int GetHour() const { return Hour; }
  int GetMinute() const { return Minute; }
  int GetSecond() const { return Second; }
  int GetHundredths() const { return Hundredths; }

  void SetNow();  // the current time of day, hundredths = milliseconds div 10
  // Each setter raises EAbort with the field's range text for a value out of range.
  void SetHour(int hour);
  void SetMinute(int minute);
  void SetSecond(int second);
  void SetHundredths(int hundredths);
  // The four setters in that order; when one raises, the time becomes now and the exception
  // passes on.
  void SetTime(int hour, int minute, int second, int hundredths);
  void SetPacked(TPackedTime packed);
  TPackedTime GetPacked() const;

  // Styles 0 to 8 (the table in ToolsDates.cpp); any other style gives the empty text.
  std::string FormatText(int style) const;

private:
  uint8_t Hour = 0;
  uint8_t Minute = 0;
  uint8_t Second = 0;
  uint8_t Hundredths = 0;
};
