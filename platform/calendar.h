// Calendar times and file times: the original platform's time representation, as plain
// arithmetic (no time zone, no normalisation of out-of-range fields), and the one civil calendar
// (proleptic Gregorian, std::chrono's) that every date of the programs goes through.
#pragma once

#include <cstdint>

// A point in time: 100 ns ticks since 1601-01-01 00:00:00 (proleptic Gregorian).
using FileTime = uint64_t;
constexpr uint64_t kTicksPerSecond = 10'000'000ULL;

// A wall-clock time as the logger's files and the result files print it, to the tenth of a
// second: a record's stamp, a row's time, a file's hour.
struct structClockTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t tenth = 0;
};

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

// True for a day that exists (29/02 only in leap years, no 31/04) in the years 1601..30827 that
// a file time can hold.
bool isCalendarDate(int year, unsigned month, unsigned day);
// True for a date as above with hour <= 23, minute and second <= 59 and tenth <= 9.
bool isClockTime(const structClockTime& time);

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int year, unsigned month, unsigned day);
void civilFromDays(int64_t days, int& year, unsigned& month, unsigned& day);

// Seconds since 1970-01-01 00:00:00 of a wall clock (no time zone, no daylight saving): the
// result files carry local clock times, and the report shows them as they are.
using ClockSeconds = int64_t;
ClockSeconds clockFromCivil(int year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                            unsigned second);
// The whole seconds of a clock time (its tenth left out).
ClockSeconds clockSeconds(const structClockTime& time);

// The clock time of a calendar time: its tenth from the milliseconds, cut.
structClockTime clockTimeOf(const structCalendarTime& calendar);

// Fails (false) for a year outside 1601..30827, a month outside 1..12, a day outside its month,
// hour > 23, minute or second > 59, milliseconds > 999.
bool calendarToFileTime(const structCalendarTime& calendar, FileTime& time);
// The same for a clock time, its tenth as 100 ms (a tenth > 9 fails).
bool clockToFileTime(const structClockTime& clock, FileTime& time);
// Fails for a time of 2^63 ticks or more. Fills in the day of week.
bool fileTimeToCalendar(FileTime time, structCalendarTime& calendar);
