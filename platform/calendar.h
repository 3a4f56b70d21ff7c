// Calendar times and file times: the original platform's time representation, as plain
// arithmetic (no time zone, no normalisation of out-of-range fields).
#pragma once

#include <cstdint>

// A point in time: 100 ns ticks since 1601-01-01 00:00:00 (proleptic Gregorian).
using FileTime = uint64_t;
constexpr uint64_t kTicksPerSecond = 10'000'000ULL;

// Calendar time with the eight 16-bit fields of the original platform, in its order.
struct structCalendarTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t dayOfWeek = 0;      // 0 = Sunday; ignored on input
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

// Fails (false) for a year outside 1601..30827, a month outside 1..12, a day outside its month,
// hour > 23, minute or second > 59, milliseconds > 999.
bool calendarToFileTime(const structCalendarTime& calendar, FileTime& time);
// Fails for a time of 2^63 ticks or more. Fills in the day of week.
bool fileTimeToCalendar(FileTime time, structCalendarTime& calendar);
// -1, 0 or 1 as a is earlier than, equal to or later than b.
int compareFileTime(FileTime a, FileTime b);
