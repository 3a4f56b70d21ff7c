/*
 * Checks the conversion between calendar fields and file-time ticks in both directions. Known
 * dates must give exact tick counts and convert back to the same fields and weekday, milliseconds
 * must add ticks, and out-of-range fields must be refused. File times from 2^63 up must not
 * convert. Every test builds its input through makeTime, so a date with no time of day means
 * midnight.
 */
#include <gtest/gtest.h>

#include "platform/calendar.h"

namespace {

// Each value is narrowed to uint16_t, which still holds the highest year tried, 30828. dayOfWeek
// is never set here, so conversion to ticks does not read it.
structCalendarTime makeTime(unsigned y, unsigned mo, unsigned d, unsigned h = 0, unsigned mi = 0, unsigned s = 0,
                            unsigned ms = 0)
{
    structCalendarTime c;
    c.year = static_cast<uint16_t>(y);
    c.month = static_cast<uint16_t>(mo);
    c.day = static_cast<uint16_t>(d);
    c.hour = static_cast<uint16_t>(h);
    c.minute = static_cast<uint16_t>(mi);
    c.second = static_cast<uint16_t>(s);
    c.milliseconds = static_cast<uint16_t>(ms);
    return c;
}

// Known file times: seconds since 1601-01-01 for dates whose Unix time is known
// (the Unix epoch is 11644473600 s after 1601-01-01).
struct KnownDate {
    unsigned year, month, day, hour, minute, second;
    uint64_t secondsSince1601;
    unsigned dayOfWeek;   // 0 = Sunday
};

constexpr uint64_t kUnixEpoch = 11644473600ULL;

// Later dates add well-known Unix seconds to kUnixEpoch. The last row is the final second that
// converts, because 30828-01-01 is rejected below.
const KnownDate kKnownDates[] = {
    {1601, 1, 1, 0, 0, 0, 0, 1},                                  // a Monday
    {1970, 1, 1, 0, 0, 0, kUnixEpoch, 4},                         // a Thursday
    {2000, 2, 29, 12, 0, 0, kUnixEpoch + 951825600ULL, 2},        // leap day of a 400-year
    {2018, 9, 6, 14, 30, 0, kUnixEpoch + 1536244200ULL, 4},
    {2026, 3, 5, 14, 0, 0, kUnixEpoch + 1772719200ULL, 4},
    {2100, 3, 1, 0, 0, 0, kUnixEpoch + 4107542400ULL, 1},          // 2100 is no leap year
    {30827, 12, 31, 23, 59, 59, 922314988799ULL, 5},
};

// dayOfWeek is compared only on the way back, where the conversion has to work it out from the
// tick count.
TEST(CalendarTest, KnownDatesConvertBothWays)
{
    for (const auto& k : kKnownDates) {
        SCOPED_TRACE(k.year);
        FileTime t = 0;
        ASSERT_TRUE(calendarToFileTime(makeTime(k.year, k.month, k.day, k.hour, k.minute, k.second), t));
        EXPECT_EQ(t, k.secondsSince1601 * kTicksPerSecond);
        structCalendarTime back;
        ASSERT_TRUE(fileTimeToCalendar(t, back));
        EXPECT_EQ(back.year, k.year);
        EXPECT_EQ(back.month, k.month);
        EXPECT_EQ(back.day, k.day);
        EXPECT_EQ(back.hour, k.hour);
        EXPECT_EQ(back.minute, k.minute);
        EXPECT_EQ(back.second, k.second);
        EXPECT_EQ(back.dayOfWeek, k.dayOfWeek);
    }
}

TEST(CalendarTest, MillisecondsAreTicksOfTenThousand)
{
    FileTime a = 0;
    FileTime b = 0;
    ASSERT_TRUE(calendarToFileTime(makeTime(2026, 1, 2, 3, 4, 5, 0), a));
    ASSERT_TRUE(calendarToFileTime(makeTime(2026, 1, 2, 3, 4, 5, 900), b));
    // 900 ms differs from 0 ms by 900 × 10,000 = 9,000,000 ticks.
    EXPECT_EQ(b - a, 9'000'000ULL);
    structCalendarTime back;
    ASSERT_TRUE(fileTimeToCalendar(b, back));
    EXPECT_EQ(back.milliseconds, 900);
}

TEST(CalendarTest, InvalidFieldsAreRejected)
{
    // Each field is tried one step past either end of its range. 2026 and 1900 have no 29
    // February, while 2024 and 2000 (checked after the loop) do, which tests the century rule both
    // ways.
    const structCalendarTime invalid[] = {
        makeTime(1600, 12, 31), makeTime(30828, 1, 1), makeTime(2026, 0, 1),   makeTime(2026, 13, 1),
        makeTime(2026, 1, 0),   makeTime(2026, 1, 32), makeTime(2026, 2, 29),  makeTime(1900, 2, 29),
        makeTime(2026, 4, 31),  makeTime(2026, 1, 1, 24), makeTime(2026, 1, 1, 0, 60),
        makeTime(2026, 1, 1, 0, 75), makeTime(2026, 1, 1, 0, 0, 60), makeTime(2026, 1, 1, 0, 0, 0, 1000),
    };
    for (const auto& c : invalid) {
        FileTime t = 0;
        EXPECT_FALSE(calendarToFileTime(c, t)) << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":"
                                               << c.minute << ":" << c.second << "." << c.milliseconds;
    }
    FileTime t = 0;
    EXPECT_TRUE(calendarToFileTime(makeTime(2024, 2, 29), t));
    EXPECT_TRUE(calendarToFileTime(makeTime(2000, 2, 29), t));
}

TEST(CalendarTest, TimesFromTwoToTheSixtyThreeDoNotConvert)
{
    structCalendarTime c;
    EXPECT_FALSE(fileTimeToCalendar(1ULL << 63, c));
    EXPECT_FALSE(fileTimeToCalendar(~0ULL, c));
    // The largest value below 2^63 still converts, so the limit lies exactly at the boundary.
    EXPECT_TRUE(fileTimeToCalendar((1ULL << 63) - 1, c));
}

} // namespace
