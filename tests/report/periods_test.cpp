// Day, evening and night levels against values worked out by hand from the rows' levels and
// interval lengths: Leq = 10 log10(sum(t_i 10^(L_i/10)) / sum(t_i)).
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "report/periods.h"

namespace {

constexpr double kLevelTolDb = 0.005;   // the file prints two decimals

ClockSeconds at(unsigned day, unsigned hour, unsigned minute, unsigned second = 0)
{
    return clockFromCivil(2026, 3, day, hour, minute, second);
}

// A general statistics file held in memory: rows every interval from first to last end time.
struct GeneralFile {
    structResultFile file;
    GeneralFile(ClockSeconds sessionStart, int intervalMinutes)
    {
        file.kind = ResultKind::General;
        file.headerRead = true;
        file.sessionStart = sessionStart;
        file.intervalSeconds = intervalMinutes * 60;
        file.valueColumns = {"Leq", "Lmax", "L90"};
    }
    void rows(ClockSeconds firstEnd, ClockSeconds lastEnd, double leq)
    {
        for (ClockSeconds t = firstEnd; t <= lastEnd; t += file.intervalSeconds)
            file.rows.push_back({t, {leq, leq + 10.0, leq - 5.0}, 0, false});
    }
    std::vector<structPeriodRow> periods(const structPeriodSettings& settings = {}) const
    {
        return computePeriods(rowSpans(file, 0), settings);
    }
};

struct ExpectedRow {
    const char* day;
    PeriodKind kind;
    double leqDb;            // NaN: no level
    int64_t measuredMinutes;
    int64_t periodMinutes;
};

void expectRows(const std::vector<structPeriodRow>& rows, const std::vector<ExpectedRow>& expected)
{
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(formatDate(rows[i].day), expected[i].day);
        EXPECT_EQ(rows[i].kind, expected[i].kind);
        EXPECT_EQ(rows[i].hasLevel, !std::isnan(expected[i].leqDb));
        if (rows[i].hasLevel && !std::isnan(expected[i].leqDb)) {
            EXPECT_NEAR(rows[i].leqDb, expected[i].leqDb, kLevelTolDb);
        }
        EXPECT_EQ(rows[i].measuredMinutes, expected[i].measuredMinutes);
        EXPECT_EQ(rows[i].periodMinutes, expected[i].periodMinutes);
    }
}

const double kNone = std::nan("");
// Lden of one level in every period with the default lengths and penalties:
// L + 10 log10((12 + 4 * 10^0.5 + 8 * 10) / 24).
const double kDenOf50 = 50.0 + 10.0 * std::log10((12.0 + 4.0 * std::sqrt(10.0) + 80.0) / 24.0);

TEST(Periods, SessionStartingInTheEveningCutsItsFirstInterval)
{
    // 20:10 start, 15-minute rows at 20:15 (50 dB, 5 minutes measured) and 20:30 (60 dB).
    GeneralFile g(at(5, 20, 10), 15);
    g.rows(at(5, 20, 15), at(5, 20, 15), 50.0);
    g.rows(at(5, 20, 30), at(5, 20, 30), 60.0);
    const double evening = 10.0 * std::log10((5.0 * 1e5 + 15.0 * 1e6) / 20.0);   // 58.89
    expectRows(g.periods(), {{"2026-03-05", PeriodKind::Day, kNone, 0, 720},
                             {"2026-03-05", PeriodKind::Evening, evening, 20, 240},
                             {"2026-03-05", PeriodKind::Night, kNone, 0, 480},
                             {"2026-03-05", PeriodKind::Den, kNone, 20, 1440}});
}

TEST(Periods, NightAfterMidnightBelongsToTheDayItBegan)
{
    // 22:30 to 01:00 with 15-minute rows: 55 dB in the evening, 45 dB at night.
    GeneralFile g(at(5, 22, 30), 15);
    g.rows(at(5, 22, 45), at(5, 23, 0), 55.0);
    g.rows(at(5, 23, 15), at(6, 1, 0), 45.0);
    const auto rows = g.periods();
    expectRows(rows, {{"2026-03-05", PeriodKind::Day, kNone, 0, 720},
                      {"2026-03-05", PeriodKind::Evening, 55.0, 30, 240},
                      {"2026-03-05", PeriodKind::Night, 45.0, 120, 480},
                      {"2026-03-05", PeriodKind::Den, kNone, 150, 1440}});
    EXPECT_EQ(formatClock(rows[2].start), "2026-03-05 23:00");
    EXPECT_EQ(formatClock(rows[2].end), "2026-03-06 07:00");
}

TEST(Periods, ThreeDaysWithAGapAtHourlyInterval)
{
    // -i 60 from 07:00 on the 5th to 07:00 on the 7th at 50 dB, without 10:00 to 14:00 on the 6th.
    GeneralFile g(at(5, 7, 0), 60);
    g.rows(at(5, 8, 0), at(6, 10, 0), 50.0);
    g.rows(at(6, 15, 0), at(7, 7, 0), 50.0);
    expectRows(g.periods(), {{"2026-03-05", PeriodKind::Day, 50.0, 720, 720},
                             {"2026-03-05", PeriodKind::Evening, 50.0, 240, 240},
                             {"2026-03-05", PeriodKind::Night, 50.0, 480, 480},
                             {"2026-03-05", PeriodKind::Den, kDenOf50, 1440, 1440},
                             {"2026-03-06", PeriodKind::Day, 50.0, 480, 720},
                             {"2026-03-06", PeriodKind::Evening, 50.0, 240, 240},
                             {"2026-03-06", PeriodKind::Night, 50.0, 480, 480},
                             {"2026-03-06", PeriodKind::Den, kDenOf50, 1200, 1440}});
}

TEST(Periods, MinuteRowsAcrossTheEveningStart)
{
    // -i 1 from 18:49: rows 18:50 ... 19:00 at 60 dB (11 minutes of day), 19:01 ... 19:10 at 70 dB.
    GeneralFile g(at(5, 18, 49), 1);
    g.rows(at(5, 18, 50), at(5, 19, 0), 60.0);
    g.rows(at(5, 19, 1), at(5, 19, 10), 70.0);
    const auto rows = g.periods();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_NEAR(rows[0].leqDb, 60.0, kLevelTolDb);
    EXPECT_EQ(rows[0].measuredMinutes, 11);
    EXPECT_NEAR(rows[1].leqDb, 70.0, kLevelTolDb);
    EXPECT_EQ(rows[1].measuredMinutes, 10);
    EXPECT_FALSE(rows[3].hasLevel);
}

TEST(Periods, CustomPeriodsAndPenalties)
{
    // A whole assessment day at 50 dB by day and 40 dB by night.
    GeneralFile g(at(5, 7, 0), 15);
    g.rows(at(5, 7, 15), at(5, 23, 0), 50.0);
    g.rows(at(5, 23, 15), at(6, 7, 0), 40.0);
    struct Case {
        const char* name;
        structPeriodSettings settings;
        std::vector<ExpectedRow> rows;
        const char* composite;   // the composite row is named after the periods it combines
    };
    // 16 h day and 8 h night, 10 dB at night: 10 log10((16 * 10^5 + 8 * 10^5) / 24) = 50.
    // 15 h day (07-22) and 9 h night (22-07, one hour of it at 50 dB): Lnight = 10 log10((10^5 + 8 * 10^4) / 9).
    const double night22 = 10.0 * std::log10((1e5 + 8.0 * 1e4) / 9.0);
    const double den22 = 10.0 * std::log10((15.0 * 1e5 + 9.0 * std::pow(10.0, (night22 + 10.0) / 10.0)) / 24.0);
    // Default lengths with penalties 0 3 6: evening 50 dB + 3, night 40 dB + 6.
    const double den036 = 10.0 * std::log10((12.0 * 1e5 + 4.0 * std::pow(10.0, 5.3) + 8.0 * std::pow(10.0, 4.6)) / 24.0);
    const std::vector<Case> cases = {
        {"7 23 23, penalties 0 0 10", {7, 23, 23, 0.0, 0.0, 10.0},
         {{"2026-03-05", PeriodKind::Day, 50.0, 960, 960},
          {"2026-03-05", PeriodKind::Night, 40.0, 480, 480},
          {"2026-03-05", PeriodKind::Den, 50.0, 1440, 1440}}, "dn"},
        {"7 22 22, penalties 0 5 10", {7, 22, 22, 0.0, 5.0, 10.0},
         {{"2026-03-05", PeriodKind::Day, 50.0, 900, 900},
          {"2026-03-05", PeriodKind::Night, night22, 540, 540},
          {"2026-03-05", PeriodKind::Den, den22, 1440, 1440}}, "dn"},
        {"7 19 23, penalties 0 3 6", {7, 19, 23, 0.0, 3.0, 6.0},
         {{"2026-03-05", PeriodKind::Day, 50.0, 720, 720},
          {"2026-03-05", PeriodKind::Evening, 50.0, 240, 240},
          {"2026-03-05", PeriodKind::Night, 40.0, 480, 480},
          {"2026-03-05", PeriodKind::Den, den036, 1440, 1440}}, "den"},
        {"7 7 7: all night", {7, 7, 7, 0.0, 5.0, 10.0},
         {{"2026-03-05", PeriodKind::Night, 10.0 * std::log10((16.0 * 1e5 + 8.0 * 1e4) / 24.0), 1440, 1440},
          {"2026-03-05", PeriodKind::Den, 10.0 * std::log10((16.0 * 1e6 + 8.0 * 1e5) / 24.0), 1440, 1440}}, "n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = g.periods(c.settings);
        expectRows(rows, c.rows);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back().name, c.composite);
    }
}

TEST(Periods, CoverageCountsOnlyWhatWasMeasured)
{
    // Start at 20:10:30 with minute rows to 20:20 and the row of 20:15 missing: 8.5 minutes.
    GeneralFile g(at(5, 20, 10, 30), 1);
    g.rows(at(5, 20, 11), at(5, 20, 14), 50.0);
    g.rows(at(5, 20, 16), at(5, 20, 20), 50.0);
    const auto rows = g.periods();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].measuredMinutes, 9);    // 8.5 minutes, rounded to the nearest
    EXPECT_NEAR(rows[1].leqDb, 50.0, kLevelTolDb);
    EXPECT_EQ(rows[3].measuredMinutes, 9);
}

TEST(Periods, BadPeriodOrderIsRefused)
{
    unsigned lengths[3];
    EXPECT_FALSE(periodLengths({7, 19, 7, 0, 5, 10}, lengths));
    EXPECT_FALSE(periodLengths({7, 24, 23, 0, 5, 10}, lengths));
    EXPECT_FALSE(periodLengths({7, 23, 19, 0, 5, 10}, lengths));
    ASSERT_TRUE(periodLengths({22, 6, 14, 0, 5, 10}, lengths));   // around midnight
    EXPECT_EQ(lengths[0], 8u);
    EXPECT_EQ(lengths[1], 8u);
    EXPECT_EQ(lengths[2], 8u);
}

TEST(Periods, CsvLayout)
{
    GeneralFile g(at(5, 20, 10), 15);
    g.rows(at(5, 20, 15), at(5, 20, 15), 50.0);
    g.rows(at(5, 20, 30), at(5, 20, 30), 60.0);
    EXPECT_EQ(formatPeriodsCsv(g.periods()),
              "Day,Period,Start,End,Leq,Measured min,Period min,Leq without excluded,Excluded min\r\n"
              "2026-03-05,day,2026-03-05 07:00,2026-03-05 19:00,,0,720,,0.0\r\n"
              "2026-03-05,evening,2026-03-05 19:00,2026-03-05 23:00,58.89,20,240,58.89,0.0\r\n"
              "2026-03-05,night,2026-03-05 23:00,2026-03-06 07:00,,0,480,,0.0\r\n"
              "2026-03-05,den,2026-03-05 07:00,2026-03-06 07:00,,20,1440,,0.0\r\n");
}

TEST(Periods, HourlyRowsTakeEnergyMeanAndExtremes)
{
    // 15-minute rows in hour 14 at 50, 60, 50, 60 dB: Leq 10 log10((10^5 + 10^6) / 2) = 57.40.
    GeneralFile g(at(5, 14, 0), 15);
    for (int i = 0; i < 4; ++i)
        g.rows(at(5, 14, static_cast<unsigned>(15 * (i + 1) % 60)) + (i == 3 ? 3600 : 0),
               at(5, 14, static_cast<unsigned>(15 * (i + 1) % 60)) + (i == 3 ? 3600 : 0), i % 2 ? 60.0 : 50.0);
    const auto hours = computeHourly(g.file);
    ASSERT_EQ(hours.size(), 1u);
    EXPECT_NEAR(hours[0].leqDb, 10.0 * std::log10((1e5 + 1e6) / 2.0), kLevelTolDb);
    EXPECT_DOUBLE_EQ(hours[0].lmaxDb, 70.0);
    EXPECT_DOUBLE_EQ(hours[0].l90LowDb, 45.0);
    EXPECT_DOUBLE_EQ(hours[0].l90HighDb, 55.0);
    EXPECT_EQ(hours[0].measuredMinutes, 60);
}

TEST(Periods, SurveySummaryIsTheEnergyMeanWeightedByTheTimeMeasured)
{
    // Day periods of 50 and 60 dB on two days and half of a third day's period at 70 dB; nights
    // only on the first day.
    GeneralFile g(at(5, 7, 0), 60);
    g.rows(at(5, 8, 0), at(5, 19, 0), 50.0);
    g.rows(at(5, 20, 0), at(6, 7, 0), 40.0);
    g.rows(at(6, 8, 0), at(6, 19, 0), 60.0);
    g.rows(at(7, 8, 0), at(7, 13, 0), 70.0);
    const auto summary = summarisePeriods(g.periods());
    ASSERT_EQ(summary.size(), 4u);
    EXPECT_EQ(summary[0].name, "day");
    EXPECT_EQ(summary[0].days, 3);
    // The third day's half period weighs half: not the mean of three day levels (65.7 dB).
    EXPECT_NEAR(summary[0].leqDb, 10.0 * std::log10((720 * 1e5 + 720 * 1e6 + 360 * 1e7) / 1800.0), kLevelTolDb);
    EXPECT_EQ(summary[0].measuredMinutes, 720 + 720 + 360);
    EXPECT_EQ(summary[0].periodMinutes, 3 * 720);
    EXPECT_EQ(summary[2].name, "night");
    EXPECT_EQ(summary[2].days, 1);
    EXPECT_NEAR(summary[2].leqDb, 40.0, kLevelTolDb);
    EXPECT_TRUE(summary[3].composite);
    EXPECT_EQ(summary[3].days, 1);    // Lden only where every period holds data

    // A night of 30 minutes at 60 dB and a full night at 40 dB: 30 of 510 minutes at 60 dB.
    GeneralFile n(at(5, 23, 0), 15);
    n.rows(at(5, 23, 15), at(5, 23, 30), 60.0);
    n.rows(at(6, 23, 15), at(7, 7, 0), 40.0);
    const auto nights = summarisePeriods(n.periods());
    const auto night = std::find_if(nights.begin(), nights.end(), [](const structPeriodSummary& p) { return p.name == "night"; });
    ASSERT_NE(night, nights.end());
    EXPECT_EQ(night->days, 2);
    EXPECT_EQ(night->measuredMinutes, 30 + 480);
    EXPECT_NEAR(night->leqDb, 10.0 * std::log10((30 * 1e6 + 480 * 1e4) / 510.0), kLevelTolDb);
}

} // namespace
