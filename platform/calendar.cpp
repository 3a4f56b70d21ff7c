/*
 * Converts between calendar fields and file times through std::chrono's civil calendar, which
 * counts days from 1970-01-01, shifted by the day count of 1601-01-01. calendarToFileTime checks
 * every field before converting, clock times take the same path with their tenth as 100 ms, and
 * fileTimeToCalendar splits ticks back into days and seconds of the day.
 */
#include "platform/calendar.h"

#include <chrono>

namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

year_month_day civil(int year, unsigned month, unsigned day)
{
    return year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
}

// 1601-01-01, where file times start, in days since 1970-01-01.
const int64_t kFileTimeEpochDays = sys_days{civil(1601, 1, 1)}.time_since_epoch().count();

} // namespace

bool isCalendarDate(int year, unsigned month, unsigned day)
{
    // Month and day are checked for range first, so no value wraps in std::chrono's small fields.
    return year >= 1601 && year <= 30827 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
           civil(year, month, day).ok();
}

bool isClockTime(const structClockTime& t)
{
    return isCalendarDate(t.year, t.month, t.day) && t.hour <= 23 && t.minute <= 59 && t.second <= 59 && t.tenth <= 9;
}

int64_t daysFromCivil(int year, unsigned month, unsigned day)
{
    return sys_days{civil(year, month, day)}.time_since_epoch().count();
}

void civilFromDays(int64_t days, int& year, unsigned& month, unsigned& day)
{
    const year_month_day date{sys_days{std::chrono::days{days}}};
    year = static_cast<int>(date.year());
    month = static_cast<unsigned>(date.month());
    day = static_cast<unsigned>(date.day());
}

ClockSeconds clockFromCivil(int year, unsigned month, unsigned day, unsigned hour, unsigned minute, unsigned second)
{
    // Hour, minute and second are not range-checked: day 1 at 01:00:00 gives 86400 + 3600 = 90000,
    // and 24:00:00 equals the next day's midnight.
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

ClockSeconds clockSeconds(const structClockTime& t)
{
    return clockFromCivil(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

structClockTime clockTimeOf(const structCalendarTime& c)
{
    // Milliseconds are cut, not rounded: 999 ms gives tenth 9.
    return {c.year, c.month, c.day, c.hour, c.minute, c.second, static_cast<uint16_t>(c.milliseconds / 100U)};
}

bool calendarToFileTime(const structCalendarTime& c, FileTime& time)
{
    if (!isCalendarDate(c.year, c.month, c.day) || c.hour > 23 || c.minute > 59 || c.second > 59 ||
        c.milliseconds > 999)
        return false;
    // Days since 1601-01-01; the year check above keeps this non-negative, so the unsigned cast
    // below is exact.
    const int64_t days = daysFromCivil(c.year, c.month, c.day) - kFileTimeEpochDays;
    const uint64_t seconds = static_cast<uint64_t>(days) * 86400ULL + c.hour * 3600ULL + c.minute * 60ULL + c.second;
    // One tick is 100 ns, so a millisecond is 10,000 ticks: 250 ms adds 2,500,000.
    time = seconds * kTicksPerSecond + c.milliseconds * 10'000ULL;
    return true;
}

bool clockToFileTime(const structClockTime& t, FileTime& time)
{
    // Without this check, tenth * 100 could wrap in 16 bits to a valid millisecond count: tenth
    // 656 gives 65600 mod 65536 = 64.
    if (t.tenth > 9)
        return false;
    // The third field is dayOfWeek, which is ignored, so 0 goes there and day follows it.
    return calendarToFileTime(structCalendarTime{t.year, t.month, 0, t.day, t.hour, t.minute, t.second,
                                                 static_cast<uint16_t>(t.tenth * 100U)},
                              time);
}

bool fileTimeToCalendar(FileTime time, structCalendarTime& c)
{
    // Below 2^63 ticks, the day count fits the signed cast to int64_t.
    if (time >= (1ULL << 63))
        return false;
    const uint64_t totalSeconds = time / kTicksPerSecond;
    const uint64_t days = totalSeconds / 86400ULL;
    const uint64_t secondsOfDay = totalSeconds % 86400ULL;
    int year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(static_cast<int64_t>(days) + kFileTimeEpochDays, year, month, day);
    c.year = static_cast<uint16_t>(year);
    c.month = static_cast<uint16_t>(month);
    c.day = static_cast<uint16_t>(day);
    // Adding 1 makes day 0 give 1 and day 6 give 0, Sunday.
    c.dayOfWeek = static_cast<uint16_t>((days + 1) % 7);   // 1601-01-01 was a Monday
    c.hour = static_cast<uint16_t>(secondsOfDay / 3600);
    c.minute = static_cast<uint16_t>(secondsOfDay / 60 % 60);
    c.second = static_cast<uint16_t>(secondsOfDay % 60);
    c.milliseconds = static_cast<uint16_t>(time % kTicksPerSecond / 10'000ULL);
    return true;
}
