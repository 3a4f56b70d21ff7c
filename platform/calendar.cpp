#include "platform/calendar.h"

namespace {

bool isLeapYear(unsigned year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned daysInMonth(unsigned year, unsigned month)
{
    static const unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1601-01-01 to the given date (civil-from-days arithmetic shifted to 1601).
int64_t daysSince1601(int64_t year, unsigned month, unsigned day)
{
    year -= month <= 2 ? 1 : 0;
    const int64_t era = year / 400;   // years >= 1600 here, so no negative division
    const int64_t yoe = year - era * 400;
    const int64_t mp = (month + 9) % 12;
    const int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t daysSince0000 = era * 146097 + doe;   // from 0000-03-01
    // 1601-01-01 counted the same way:
    constexpr int64_t k1601 = 4 * 146097 + (1600 - 1600) * 365 + 306;  // 1600-03-01 + 306 days
    return daysSince0000 - k1601;
}

} // namespace

bool calendarToFileTime(const structCalendarTime& c, FileTime& time)
{
    if (c.year < 1601 || c.year > 30827 || c.month < 1 || c.month > 12 || c.day < 1 ||
        c.day > daysInMonth(c.year, c.month) || c.hour > 23 || c.minute > 59 || c.second > 59 ||
        c.milliseconds > 999)
        return false;
    const int64_t days = daysSince1601(c.year, c.month, c.day);
    const uint64_t seconds = static_cast<uint64_t>(days) * 86400ULL + c.hour * 3600ULL + c.minute * 60ULL + c.second;
    time = seconds * kTicksPerSecond + c.milliseconds * 10'000ULL;
    return true;
}

bool fileTimeToCalendar(FileTime time, structCalendarTime& c)
{
    if (time >= (1ULL << 63))
        return false;
    const uint64_t totalSeconds = time / kTicksPerSecond;
    const uint64_t days = totalSeconds / 86400ULL;
    const uint64_t secondsOfDay = totalSeconds % 86400ULL;
    // Shift to days since 0000-03-01 and invert the civil calendar.
    const int64_t z = static_cast<int64_t>(days) + 4 * 146097 + 306;
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t year = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    year += month <= 2 ? 1 : 0;
    c.year = static_cast<uint16_t>(year);
    c.month = static_cast<uint16_t>(month);
    c.day = static_cast<uint16_t>(day);
    c.dayOfWeek = static_cast<uint16_t>((days + 1) % 7);   // 1601-01-01 was a Monday
    c.hour = static_cast<uint16_t>(secondsOfDay / 3600);
    c.minute = static_cast<uint16_t>(secondsOfDay / 60 % 60);
    c.second = static_cast<uint16_t>(secondsOfDay % 60);
    c.milliseconds = static_cast<uint16_t>(time % kTicksPerSecond / 10'000ULL);
    return true;
}

int compareFileTime(FileTime a, FileTime b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}
