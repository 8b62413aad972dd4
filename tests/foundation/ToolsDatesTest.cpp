/*
 * Pins down the date and time classes by their results: text styles, range checks, packed forms,
 * comparison and calendar arithmetic. The helpers build dates through SetDate and build expected
 * packed values by hand, so one integer comparison covers year, month and day together. Chinese
 * expectations are written as UTF-8 literals and pass through Gbk, because the classes return GBK
 * bytes. A refused value shows up as EAbort, and the tests also look at what the object holds
 * afterwards. QDate serves as the independent calendar for the weekday and day-count loops.
 */
#include "foundation/ToolsDates.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

#include <functional>

#include "platform/GbkText.h"

using platform::Gbk;

namespace {

TDateType DateOf(int year, int month, int day) {
  TDateType date;
  date.SetDate(year, month, day);
  return date;
}

// Year in the low 16 bits, month in the next byte, day in the top byte: 2004-03-05 gives
// 0x050307D4. Nothing is checked here, so tests can also build impossible dates such as February
// 30.
TPackedDate Packed(int year, int month, int day) {
  return static_cast<TPackedDate>(static_cast<uint32_t>(year) | static_cast<uint32_t>(month) << 16 |
                                  static_cast<uint32_t>(day) << 24);
}

TPackedDate TodayPacked() {
  QDate today = QDate::currentDate();
  return Packed(today.year(), today.month(), today.day());
}

}  // namespace

// Month and day have one digit so that a lost leading zero shows. Style 14 is style 0 plus the
// weekday name, style 15 appends the weekday number, and styles 23, 99 and -1 give an empty text
// instead of an exception.
TEST(TDateType, TextStyles) {
  struct Case { int style; const char* text; };
  const Case cases[] = {
      {0, "2004年03月05日"}, {1, "2004/03/05"}, {2, "03/05/2004"}, {3, "05/03/2004"},
      {4, "04年03月05日"},   {5, "04/03/05"},   {6, "03/05/04"},   {7, "05/03/04"},
      {8, "20040305"},       {9, "040305"},     {10, "03052004"},  {11, "05032004"},
      {12, "030504"},        {13, "050304"},    {14, "2004年03月05日星期五"},
      {15, "2004/03/05/5"},  {16, "03月05日"},  {17, "03/05"},     {18, "05/03"},
      {19, "2004"},          {20, "200403"},    {21, "0305"},      {22, "05/03"},
      {23, ""},              {99, ""},          {-1, ""},
  };
  TDateType date = DateOf(2004, 3, 5);
  for (const auto& c : cases) EXPECT_EQ(date.FormatText(c.style), Gbk(c.text)) << "style " << c.style;
}

TEST(TTimeType, TextStyles) {
  struct Case { int style; const char* text; };
  const Case cases[] = {
      {0, "09时05分07秒03"}, {1, "09:05:07.03"}, {2, "09时05分07秒"}, {3, "09:05:07"},
      {4, "090507"},         {5, "090507.03"},   {6, "09时05分"},     {7, "09:05"},
      {8, "0905"},           {9, ""},            {-1, ""},
  };
  TTimeType time;
  time.SetTime(9, 5, 7, 3);
  for (const auto& c : cases) EXPECT_EQ(time.FormatText(c.style), Gbk(c.text)) << "style " << c.style;
}

// The year is tested before the day: 1900-02-29 is refused for its year. The upper limit in the
// day message follows year and month, so February gives 28 in 2100 but 29 in 2000.
TEST(TDateType, RangeChecksAndMessages) {
  struct Case {
    const char* what;
    std::function<void()> action;
    const char* message;  // nullptr: accepted
  };
  // The actions capture these two objects by reference, so the cases run on shared state. A setter
  // for a single field works on whatever the case before it left behind.
  TDateType date;
  TTimeType time;
  const Case cases[] = {
      {"leap day 2004", [&] { date.SetDate(2004, 2, 29); }, nullptr},
      {"year 1900", [&] { date.SetDate(1900, 2, 29); }, "“年”的范围为1945到2200。"},
      {"year 2201", [&] { date.SetYear(2201); }, "“年”的范围为1945到2200。"},
      {"year 1945", [&] { date.SetYear(1945); }, nullptr},
      {"year 2200", [&] { date.SetYear(2200); }, nullptr},
      {"month 13", [&] { date.SetDate(2004, 13, 1); }, "“月”的范围为1到12。"},
      {"month 0", [&] { date.SetMonth(0); }, "“月”的范围为1到12。"},
      {"no leap day 2100", [&] { date.SetDate(2100, 2, 29); }, "“日”的范围为1到28。"},
      {"April 31", [&] { date.SetDate(2004, 4, 31); }, "“日”的范围为1到30。"},
      {"February 30 of a leap year", [&] { date.SetDate(2000, 2, 30); }, "“日”的范围为1到29。"},
      {"day 0", [&] { date.SetDate(2004, 1, 0); }, "“日”的范围为1到31。"},
      {"hour 24", [&] { time.SetTime(24, 0, 0, 0); }, "“时”的范围为0到23。"},
      {"minute 60", [&] { time.SetTime(0, 60, 0, 0); }, "“分”的范围为0到59。"},
      {"second 60", [&] { time.SetSecond(60); }, "“秒”的范围为0到59。"},
      {"hundredths 100", [&] { time.SetHundredths(100); }, "“百分秒”的范围为0到99。"},
      {"23:59:59.99", [&] { time.SetTime(23, 59, 59, 99); }, nullptr},
      {"packed date 2004-02-30", [&] { date.SetPacked(Packed(2004, 2, 30)); }, "“日”的范围为1到29。"},
      {"packed time 0x00003C00", [&] { time.SetPacked(0x00003C00); }, "“分”的范围为0到59。"},
  };
  for (const auto& c : cases) {
    try {
      c.action();
      EXPECT_EQ(c.message, nullptr) << c.what << ": accepted";
    } catch (const EAbort& e) {
      // ASSERT leaves the test here, so a null message never reaches Gbk below.
      ASSERT_NE(c.message, nullptr) << c.what << ": refused with " << platform::GbkToUtf8(e.Text()).value_or("?");
      EXPECT_EQ(e.Text(), Gbk(c.message)) << c.what;
    }
  }
}

// A failed SetDate does not keep 2004-03-05: the object holds the current date once the exception
// arrives.
TEST(TDateType, RefusedDateBecomesToday) {
  TDateType date = DateOf(2004, 3, 5);
  EXPECT_THROW(date.SetDate(2100, 2, 29), EAbort);
  EXPECT_EQ(date.GetPacked(), TodayPacked());
}

TEST(TTimeType, RefusedTimeBecomesNow) {
  TTimeType time;
  time.SetTime(0, 0, 0, 0);
  QTime before = QTime::currentTime();
  EXPECT_THROW(time.SetTime(12, 30, 61, 0), EAbort);
  QTime after = QTime::currentTime();
  QTime now(time.GetHour(), time.GetMinute(), time.GetSecond());
  // The time read back has whole seconds, so the lower bound drops its milliseconds too. Otherwise
  // 10:00:00 would count as earlier than a start at 10:00:00.500.
  EXPECT_GE(now, QTime(before.hour(), before.minute(), before.second()));
  EXPECT_LE(now, after);
}

// SetMonth checks the month alone, so January 31 becomes February 31 without an exception. Callers
// must not assume that the day fits the month afterwards.
TEST(TDateType, SetMonthKeepsTheDayUnchecked) {
  TDateType date = DateOf(2004, 1, 31);
  date.SetMonth(2);
  EXPECT_EQ(date.GetDay(), 31);
  EXPECT_EQ(date.GetMonth(), 2);
}

TEST(TDateType, AddDays) {
  TDateType date = DateOf(2004, 12, 31);
  date.AddDays(1);
  EXPECT_EQ(date.GetPacked(), Packed(2005, 1, 1));
  // 2004 is a leap year, so 366 days back from 2005-01-01 is exactly its first day.
  date.AddDays(-366);
  EXPECT_EQ(date.GetPacked(), Packed(2004, 1, 1));
  date = DateOf(2004, 3, 1);
  // January's 31 days and February's 29 make 60.
  date.AddDays(-60);
  EXPECT_EQ(date.GetPacked(), Packed(2004, 1, 1));
  date.AddDays(0);
  EXPECT_EQ(date.GetPacked(), Packed(2004, 1, 1));
}

// Unlike a refused SetDate, a refused AddDays leaves the old date in place. Both ends of the range
// are tried, one day beyond each.
TEST(TDateType, AddDaysOutOfRangeLeavesTheDate) {
  TDateType date = DateOf(1945, 1, 1);
  try {
    date.AddDays(-1);
    ADD_FAILURE() << "no exception";
  } catch (const EAbort& e) {
    EXPECT_EQ(e.Text(), Gbk("“年”的范围为1945到2200。"));
  }
  EXPECT_EQ(date.GetPacked(), Packed(1945, 1, 1));
  date = DateOf(2200, 12, 31);
  EXPECT_THROW(date.AddDays(1), EAbort);
  EXPECT_EQ(date.GetPacked(), Packed(2200, 12, 31));
}

TEST(TDateType, Weekday) {
  EXPECT_EQ(DateOf(1945, 1, 1).GetWeekday(), 1);
  EXPECT_EQ(DateOf(2004, 1, 1).GetWeekday(), 4);
  EXPECT_EQ(DateOf(2004, 3, 5).WeekdayText(), Gbk("星期五"));
  // Every 97th day from 1945 to 2200 agrees with Qt's calendar.
  for (QDate day(1945, 1, 1); day.year() <= 2200; day = day.addDays(97)) {
    TDateType date = DateOf(day.year(), day.month(), day.day());
    // Qt numbers Monday 1 to Sunday 7, while GetWeekday has Sunday as 0, hence the modulo. A step
    // of 97 days is 13 weeks and 6 days, so the loop passes through all weekdays.
    EXPECT_EQ(date.GetWeekday(), day.dayOfWeek() % 7) << day.toString(Qt::ISODate).toStdString();
  }
}

// The result is 0 for earlier, 1 for equal and 2 for later than the argument. Depth 0 looks at the
// year, 1 adds the month and 2 the day.
TEST(TDateType, CompareByDepth) {
  TDateType date = DateOf(2004, 6, 15);
  EXPECT_EQ(date.Compare(Packed(2004, 12, 31), 0), 1);
  EXPECT_EQ(date.Compare(Packed(2004, 12, 31), 1), 0);
  EXPECT_EQ(date.Compare(Packed(2004, 6, 1), 1), 1);
  EXPECT_EQ(date.Compare(Packed(2004, 6, 1), 2), 2);
  EXPECT_EQ(date.Compare(Packed(2004, 6, 15), 2), 1);
  EXPECT_EQ(date.Compare(Packed(2003, 12, 31), 0), 2);
  EXPECT_EQ(date.Compare(Packed(2005, 1, 1), 0), 0);
}

TEST(TDateType, Difference) {
  TDateType date = DateOf(2005, 2, 10);
  // Months are counted from year and month alone: 12 - 9 = 3, although the 10th lies before the
  // 20th. Unit 0 counts years the same way, unit 2 counts days, and unit 3 gives 0.
  EXPECT_EQ(date.Difference(Packed(2004, 11, 20), 1), 3);
  EXPECT_EQ(date.Difference(Packed(2004, 11, 20), 0), 1);
  EXPECT_EQ(date.Difference(Packed(2004, 11, 20), 3), 0);
  EXPECT_EQ(DateOf(2004, 11, 20).Difference(date.GetPacked(), 1), -3);
  QDate from(1990, 7, 4);
  for (QDate to(1945, 1, 1); to.year() <= 2200; to = to.addDays(331)) {
    TDateType self = DateOf(to.year(), to.month(), to.day());
    EXPECT_EQ(self.Difference(Packed(from.year(), from.month(), from.day()), 2), from.daysTo(to))
        << to.toString(Qt::ISODate).toStdString();
  }
}

TEST(TDateType, PackedForms) {
  TDateType date = DateOf(2004, 3, 5);
  EXPECT_EQ(date.GetPacked(), 2004 | 3 << 16 | 5 << 24);
  TDateType copy;
  copy.SetPacked(date.GetPacked());
  EXPECT_EQ(copy.GetYear(), 2004);
  EXPECT_EQ(copy.GetMonth(), 3);
  EXPECT_EQ(copy.GetDay(), 5);
  // The packed form carries no weekday, so SetPacked has to work it out from the date.
  EXPECT_EQ(copy.GetWeekday(), 5);

  TTimeType time;
  // Hour is in the lowest byte, then minute, second and hundredths. Four different values reveal
  // swapped bytes.
  time.SetPacked(0x03070509);
  EXPECT_EQ(time.GetHour(), 9);
  EXPECT_EQ(time.GetMinute(), 5);
  EXPECT_EQ(time.GetSecond(), 7);
  EXPECT_EQ(time.GetHundredths(), 3);
  EXPECT_EQ(time.GetPacked(), 0x03070509);
}

// Months 0 and 13 give 0 days. The year 1900 is answered here although TDateType refuses it.
TEST(DaysInMonth, GregorianRule) {
  struct Case { int year, month, days; };
  const Case cases[] = {{2004, 2, 29}, {2000, 2, 29}, {1900, 2, 28}, {2100, 2, 28}, {2005, 2, 28},
                        {2004, 1, 31}, {2004, 4, 30}, {2004, 12, 31}, {2004, 0, 0}, {2004, 13, 0}};
  for (const auto& c : cases) EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

// The index is the value GetWeekday returns, with 0 for Sunday.
TEST(WeekdayNames, SundayFirst) {
  EXPECT_EQ(WeekdayNames[0], Gbk("日"));
  EXPECT_EQ(WeekdayNames[6], Gbk("六"));
}
