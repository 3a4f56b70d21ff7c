// Events in the report against closed-form expectations: period levels without an excluded
// event, the share of a row left out with and without a 1 s series, counts above levels on a
// night of known events, and every kind of bad exclusion line.
#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "report/exclusions.h"
#include "written_results.h"

namespace {

// Makes a ClockSeconds for a clock time in March 2026; every time in this file goes through it, so
// a day and hour are enough to place a span.
ClockSeconds at(unsigned day, unsigned hour, unsigned minute, unsigned second = 0)
{
    return clockFromCivil(2026, 3, day, hour, minute, second);
}

// Energy mean of (seconds, dB) pairs: sums t·10^(L/10), divides by the total seconds and converts
// back to dB. For {600 s at 50, 300 s at 70}, (6e7 + 3e9) / 900 = 3.4e6, which is 65.31 dB.
double energyMean(std::initializer_list<std::pair<double, double>> secondsAndLevels)
{
    double energy = 0.0, seconds = 0.0;
    for (auto [t, l] : secondsAndLevels) {
        energy += t * std::pow(10.0, l / 10.0);
        seconds += t;
    }
    return 10.0 * std::log10(energy / seconds);
}

// Returns the first period row with this name and throws when there is none, so a missing period
// fails the test with its name.
const structPeriodRow& row(const std::vector<structPeriodRow>& rows, const std::string& name)
{
    for (const structPeriodRow& r : rows)
        if (r.name == name)
            return r;
    throw std::runtime_error("no row " + name);
}

// A night of 1 s values at 50 dB with one 10 s event at 80 dB, the event left out.
TEST(Exclusions, NightWithOneEventLeftOut)
{
    // The event at 02:00 on the 6th lies inside the night of the 5th (23:00 to 07:00).
    const ClockSeconds night = at(5, 23, 0), eventStart = at(6, 2, 0);
    structHourSums measured, kept;
    const std::vector<structSecondSpan> excluded = mergeSpans({{eventStart, eventStart + 10}});
    // 8 h of 1 s values gives 28800 values, ten of them at 80 dB.
    for (ClockSeconds t = night; t < night + 8 * 3600; ++t) {
        const double level = t >= eventStart && t < eventStart + 10 ? 80.0 : 50.0;
        measured.add(t, t + 1, level);
        // The kept sums take the same values, less any second that lies in an excluded span.
        addKept(kept, t, t + 1, level, excluded);
    }
    // Periods come from the measured sums; addWithoutExcluded then adds the kept level to each row
    // from the kept sums.
    std::vector<structPeriodRow> rows = computePeriods(hourSpans(measured), {});
    addWithoutExcluded(rows, kept, {});
    const structPeriodRow& n = row(rows, "night");
    // The measured Leq still holds the event: (28790·1e5 + 10·1e8) / 28800 gives about 51.29 dB.
    EXPECT_NEAR(n.leqDb, energyMean({{28790.0, 50.0}, {10.0, 80.0}}), 0.01);
    ASSERT_TRUE(n.hasKeptLevel);
    EXPECT_NEAR(n.keptLeqDb, 50.0, 0.01);
    EXPECT_EQ(n.excludedSeconds, 10);
    // 480 minutes is the full 8 h night, even though 10 s of it are left out.
    EXPECT_EQ(n.measuredMinutes, 480);
}

// A 15-minute row (14:00 to 14:15) of 600 s at 50 dB then 300 s at 70 dB; 14:10 to 14:15 left
// out. From the row alone the rest keeps the row's level over two thirds of its time; with the
// 1 s series the loud part goes and 50 dB is left.
TEST(Exclusions, PartOfARowByShareOfTimeAndExactly)
{
    const ClockSeconds from = at(5, 14, 0);
    // About 65.31 dB, as worked in energyMean.
    const double rowLevel = energyMean({{600.0, 50.0}, {300.0, 70.0}});
    // The second span lies inside the first, so the merged spans cover 300 s, not 350; the
    // excludedSeconds check below depends on that.
    const std::vector<structSecondSpan> excluded = mergeSpans({{from + 600, from + 900}, {from + 650, from + 700}});
    struct Case {
        const char* name;
        bool finer;
        double keptDb;
    } cases[] = {{"statistics row, share of time", false, rowLevel}, {"1 s Leq series, exact", true, 50.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        structHourSums measured, kept;
        if (c.finer) {
            for (ClockSeconds t = from; t < from + 900; ++t) {
                const double level = t < from + 600 ? 50.0 : 70.0;
                measured.add(t, t + 1, level);
                addKept(kept, t, t + 1, level, excluded);
            }
        } else {
            // A single 900 s value has no detail inside it: two thirds of its time are kept, so
            // the kept level stays at the row's own level.
            measured.add(from, from + 900, rowLevel);
            addKept(kept, from, from + 900, rowLevel, excluded);
        }
        std::vector<structPeriodRow> rows = computePeriods(hourSpans(measured), {});
        addWithoutExcluded(rows, kept, {});
        // 14:00 falls in the day period.
        const structPeriodRow& d = row(rows, "day");
        EXPECT_NEAR(d.leqDb, rowLevel, 0.01);
        EXPECT_NEAR(d.keptLeqDb, c.keptDb, 0.01);
        EXPECT_EQ(d.excludedSeconds, 300);
        EXPECT_EQ(d.measuredMinutes, 15);
    }
}

// A night (5 to 6 March, 23:00 to 07:00) with events of LAmax 66, 70.0, 71, 79.9 and 85 (the
// 85 dB one marked Exclude), one at 00:30 after midnight, one in the evening before.
TEST(EventCounts, NightOfKnownEvents)
{
    const double day5 = static_cast<double>(at(5, 0, 0)), day6 = static_cast<double>(at(6, 0, 0));
    // Each event starts at a day's midnight plus h:m:s; its LAmax time is peakAfter seconds after
    // the start.
    auto event = [](double day, double h, double m, double s, double length, double peakAfter, double lamax) {
        const double start = day + h * 3600.0 + m * 60.0 + s;
        return testresults::Event{start, start + length, start + peakAfter, lamax - 5.0, lamax, false};
    };
    // Events at 22:00 (evening, 90 dB), 23:10, 23:59:58 (running 6 s past midnight), 00:30, 03:00
    // and 04:00.
    std::vector<testresults::Event> list = {
        event(day5, 22, 0, 0, 5.0, 2.0, 90.0), event(day5, 23, 10, 0, 5.0, 2.0, 66.0),
        event(day5, 23, 59, 58, 6.0, 3.5, 70.0), event(day6, 0, 30, 0, 5.0, 1.0, 71.0),
        event(day6, 3, 0, 0, 8.0, 3.0, 79.9), event(day6, 4, 0, 0, 8.0, 3.0, 85.0)};
    // The 79.9 dB event is marked cut; the read-back below expects its flags not to be empty.
    list[4].cut = true;
    // The Exclude column marks the 85 dB event with "1" and the 00:30 event with "0"; the checks
    // below expect only the first to be excluded.
    const std::vector<std::string> marks = {"", "", "", "0", "", "1"};
    structHourSums measured;
    measured.add(at(5, 18, 0), at(6, 7, 0), 50.0);
    const std::vector<structPeriodRow> periods = computePeriods(hourSpans(measured), {});
    struct Case {
        bool relative;
        int thresholdTenths;
        int expected[3];        // above 65, 70, 80; -1: not counted
    } cases[] = {{false, 600, {4, 2, 0}}, {false, 700, {-1, 2, 0}}, {true, 100, {4, 2, 0}}};
    std::string fixed70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thresholdTenths);
        structEventSettings settings;
        settings.relative = c.relative;
        settings.thresholdTenths = c.thresholdTenths;
        const std::string text = testresults::withExcludeColumn(testresults::eventsText(settings, list), marks);
        // The text written with the fixed 70 dB threshold is kept for the CSV check after the
        // loop.
        if (c.thresholdTenths == 700)
            fixed70 = text;
        const structEventsFile events = parseEventsText(text);
        ASSERT_TRUE(events.read) << events.problem;
        ASSERT_EQ(events.events.size(), 6u);
        EXPECT_TRUE(events.events[5].excluded);
        EXPECT_FALSE(events.events[3].excluded);
        // The times read back, the end and LAmax past midnight on the next day.
        EXPECT_DOUBLE_EQ(events.events[2].end, list[2].end);
        EXPECT_DOUBLE_EQ(events.events[2].lamaxTime, list[2].lamaxTime);
        EXPECT_DOUBLE_EQ(events.events[4].lamax, 79.9);
        EXPECT_EQ(events.events[4].flags.empty(), false);
        const std::vector<structAboveCount> counts = countAbove(events, periods, {65.0, 70.0, 80.0});
        int checked = 0;
        for (const structAboveCount& n : counts) {
            // The 90 dB event at 22:00 counts in the evening of the 5th, not in the night.
            if (n.period == "evening" && n.level == 80.0 && n.day == at(5, 0, 0)) {
                EXPECT_EQ(n.count, 1);
            }
            // The events after midnight on the 6th belong to the night dated the 5th.
            if (n.period != "night" || n.day != at(5, 0, 0))
                continue;
            const int k = n.level == 65.0 ? 0 : n.level == 70.0 ? 1 : 2;
            EXPECT_EQ(n.counted ? n.count : -1, c.expected[k]) << "above " << n.level;
            ++checked;
        }
        EXPECT_EQ(checked, 3);
    }
    const std::string csv = formatAboveCsv(countAbove(parseEventsText(fixed70), periods, {65.0}));
    // A count that is not counted is written as an empty cell after the level.
    EXPECT_NE(csv.find("Day,Period,Above,Count\r\n"), std::string::npos);
    EXPECT_NE(csv.find("2026-03-05,night,65,\r\n"), std::string::npos);
}

TEST(Exclusions, EveryKindOfBadLineIsNamedAndNothingApplies)
{
    // North runs from 12:00 on the 5th to 12:00 on the 6th, and South from the 7th to the 8th; a
    // span must fall inside the session it names.
    const std::multimap<std::string, structSessionTimes> sessions = {
        {"North", {at(5, 12, 0), at(6, 12, 0)}}, {"South", {at(7, 12, 0), at(8, 12, 0)}}};
    const std::string header = "Session,Start,End,Reason\n";
    // The end has one decimal of a second, giving the 600.5 s checked at the end; two decimals are
    // refused in a case below.
    const std::string good = "North,2026-03-05 13:00:00,2026-03-05 13:10:00.5,dog\n";
    struct Case {
        std::string text;
        const char* message;     // the expected message after "x.csv line "
    } cases[] = {
        {header + good + "West,2026-03-05 13:00:00,2026-03-05 13:10:00,rain\n", "3: there is no session \"West\""},
        {header + good + "North,2026-03-05 13:10:00,2026-03-05 13:00:00,rain\n", "3: the end 2026-03-05 13:00:00 is not after"},
        {header + "South,2026-03-05 13:00:00,2026-03-05 13:10:00,rain\n" + good, "2: the span 2026-03-05 13:00:00 to 2026-03-05 13:10:00 lies outside the session \"South\""},
        {header + "*,2026-03-09 13:00:00,2026-03-09 13:10:00,rain\n", "2: the span 2026-03-09 13:00:00 to 2026-03-09 13:10:00 lies outside every session"},
        {header + good + "North;2026-03-05 13:00:00;2026-03-05 13:10:00;rain\n", "3: is not a CSV line of four fields"},
        {header + good + "North,2026-03-05 13:00:00,2026-03-05 13:10:00,\"rain\n", "3: a quoted field is not closed"},
        {header + "North,2026-02-30 13:00:00,2026-03-05 13:10:00,rain\n", "2: the start \"2026-02-30 13:00:00\" is not a time"},
        {header + "North,2026-03-05 13:00:00,2026-03-05 25:10:00,rain\n", "2: the end \"2026-03-05 25:10:00\" is not a time"},
        {header + "North,2026-03-05 13:00:00,2026-03-05 13:10:00.05,rain\n", "2: the end \"2026-03-05 13:10:00.05\" is not a time"},
        {good, "1: the first line must be the header"},
        {"", "1: the file is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> problems;
        // Any bad line empties the whole result, including the good line before it, and gives
        // exactly one problem; rfind at position 0 checks the expected text as a prefix.
        EXPECT_TRUE(parseExclusionText("x.csv", c.text, sessions, problems).empty());
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rfind(std::string("x.csv line ") + c.message, 0), 0u) << problems[0];
    }
    std::vector<std::string> problems;
    const std::vector<structExclusion> spans =
        parseExclusionText("x.csv", header + good + "*,2026-03-07 23:00:00,2026-03-08 01:00:00,\"rain, heavy\"\r\n", sessions, problems);
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_DOUBLE_EQ(spans[0].end - spans[0].start, 600.5);
    EXPECT_EQ(spans[1].reason, "rain, heavy");
}

} // namespace
