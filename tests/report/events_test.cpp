// Events in the report against closed-form expectations: period levels without an excluded
// event, the share of a row left out with and without a 1 s series, counts above levels on a
// night of known events, and every kind of bad exclusion line.
#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "report/exclusions.h"

namespace {

ClockSeconds at(unsigned day, unsigned hour, unsigned minute, unsigned second = 0)
{
    return clockFromCivil(2026, 3, day, hour, minute, second);
}

double energyMean(std::initializer_list<std::pair<double, double>> secondsAndLevels)
{
    double energy = 0.0, seconds = 0.0;
    for (auto [t, l] : secondsAndLevels) {
        energy += t * std::pow(10.0, l / 10.0);
        seconds += t;
    }
    return 10.0 * std::log10(energy / seconds);
}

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
    const ClockSeconds night = at(5, 23, 0), eventStart = at(6, 2, 0);
    structHourSums measured, kept;
    const std::vector<structSecondSpan> excluded = mergeSpans({{eventStart, eventStart + 10}});
    for (ClockSeconds t = night; t < night + 8 * 3600; ++t) {
        const double level = t >= eventStart && t < eventStart + 10 ? 80.0 : 50.0;
        measured.add(t, t + 1, level);
        addKept(kept, t, t + 1, level, excluded);
    }
    std::vector<structPeriodRow> rows = computePeriods(hourSpans(measured), {});
    addWithoutExcluded(rows, kept, {});
    const structPeriodRow& n = row(rows, "night");
    EXPECT_NEAR(n.leqDb, energyMean({{28790.0, 50.0}, {10.0, 80.0}}), 0.01);
    ASSERT_TRUE(n.hasKeptLevel);
    EXPECT_NEAR(n.keptLeqDb, 50.0, 0.01);
    EXPECT_EQ(n.excludedSeconds, 10);
    EXPECT_EQ(n.measuredMinutes, 480);
}

// A 15-minute row (14:00 to 14:15) of 600 s at 50 dB then 300 s at 70 dB; 14:10 to 14:15 left
// out. From the row alone the rest keeps the row's level over two thirds of its time; with the
// 1 s series the loud part goes and 50 dB is left.
TEST(Exclusions, PartOfARowByShareOfTimeAndExactly)
{
    const ClockSeconds from = at(5, 14, 0);
    const double rowLevel = energyMean({{600.0, 50.0}, {300.0, 70.0}});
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
            measured.add(from, from + 900, rowLevel);
            addKept(kept, from, from + 900, rowLevel, excluded);
        }
        std::vector<structPeriodRow> rows = computePeriods(hourSpans(measured), {});
        addWithoutExcluded(rows, kept, {});
        const structPeriodRow& d = row(rows, "day");
        EXPECT_NEAR(d.leqDb, rowLevel, 0.01);
        EXPECT_NEAR(d.keptLeqDb, c.keptDb, 0.01);
        EXPECT_EQ(d.excludedSeconds, 300);
        EXPECT_EQ(d.measuredMinutes, 15);
    }
}

std::string eventsText(const char* trigger, const std::string& rows)
{
    std::string text = "\"Noise Event Results\"\r\n";
    text += std::string("\"Start Trigger\",\"\",\"\",\"\",\"") + trigger + "\"\r\n\r\n";
    text += "\"Event\",\"Date\",\"Start\",\"End\",\"Duration\",\"LAeq\",\"LAE\",\"LAmax\",\"LAmax Time\",\"LCmax\",\"Flags\",\"Clip\",\"Exclude\"\r\n";
    return text + rows;
}

// A night (5 to 6 March, 23:00 to 07:00) with events of LAmax 66, 70.0, 71, 79.9 and 85 (the
// 85 dB one marked Exclude), one at 00:30 after midnight, one in the evening before.
TEST(EventCounts, NightOfKnownEvents)
{
    const std::string rows =
        "\"1\",\"05/03/2026\",\"22:00:00.0\",\"22:00:05.0\",\"5.0\",\"80\",\"87\",\"90.0\",\"22:00:02.0\",\"92\",\"\",\"\",\"\",\r\n"
        "\"2\",\"05/03/2026\",\"23:10:00.0\",\"23:10:05.0\",\"5.0\",\"60\",\"67\",\"66.0\",\"23:10:02.0\",\"70\",\"\",\"\",\"\",\r\n"
        "\"3\",\"05/03/2026\",\"23:59:58.0\",\"00:00:04.0\",\"6.0\",\"65\",\"72\",\"70.0\",\"00:00:01.5\",\"72\",\"\",\"\",\"\",\r\n"
        "\"4\",\"06/03/2026\",\"00:30:00.0\",\"00:30:05.0\",\"5.0\",\"66\",\"73\",\"71.0\",\"00:30:01.0\",\"73\",\"\",\"\",\"0\",\r\n"
        "\"5\",\"06/03/2026\",\"03:00:00.0\",\"03:00:08.0\",\"8.0\",\"75\",\"84\",\"79.9\",\"03:00:03.0\",\"82\",\"cut\",\"\",\"\",\r\n"
        "\"6\",\"06/03/2026\",\"04:00:00.0\",\"04:00:08.0\",\"8.0\",\"80\",\"89\",\"85.0\",\"04:00:03.0\",\"88\",\"\",\"\",\"1\",\r\n";
    structHourSums measured;
    measured.add(at(5, 18, 0), at(6, 7, 0), 50.0);
    const std::vector<structPeriodRow> periods = computePeriods(hourSpans(measured), {});
    struct Case {
        const char* trigger;
        int expected[3];        // above 65, 70, 80; -1: not counted
    } cases[] = {
        {"SPL-A above 60.0 dB for at least 1.0 s", {4, 2, 0}},
        {"SPL-A above 70.0 dB for at least 1.0 s", {-1, 2, 0}},
        {"SPL-A above L90 + 10.0 dB for at least 1.0 s", {4, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        const structEventsFile events = parseEventsText(eventsText(c.trigger, rows));
        ASSERT_TRUE(events.read) << events.problem;
        ASSERT_EQ(events.events.size(), 6u);
        EXPECT_TRUE(events.events[5].excluded);
        const std::vector<structAboveCount> counts = countAbove(events, periods, {65.0, 70.0, 80.0});
        int checked = 0;
        for (const structAboveCount& n : counts) {
            if (n.period == "evening" && n.level == 80.0 && n.day == at(5, 0, 0)) {
                EXPECT_EQ(n.count, 1);
            }
            if (n.period != "night" || n.day != at(5, 0, 0))
                continue;
            const int k = n.level == 65.0 ? 0 : n.level == 70.0 ? 1 : 2;
            EXPECT_EQ(n.counted ? n.count : -1, c.expected[k]) << "above " << n.level;
            ++checked;
        }
        EXPECT_EQ(checked, 3);
    }
    const std::string csv = formatAboveCsv(countAbove(parseEventsText(eventsText(cases[1].trigger, rows)), periods, {65.0}));
    EXPECT_NE(csv.find("Day,Period,Above,Count\r\n"), std::string::npos);
    EXPECT_NE(csv.find("2026-03-05,night,65,\r\n"), std::string::npos);
}

TEST(Exclusions, EveryKindOfBadLineIsNamedAndNothingApplies)
{
    const std::multimap<std::string, structSessionTimes> sessions = {
        {"North", {at(5, 12, 0), at(6, 12, 0)}}, {"South", {at(7, 12, 0), at(8, 12, 0)}}};
    const std::string header = "Session,Start,End,Reason\n";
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
