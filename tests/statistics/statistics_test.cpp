#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "statistics/general_statistics.h"
#include "statistics/leq_series.h"

namespace {

constexpr double kDbTol = 1e-3;   // float rounding of dB values

double energyMeanDb(const std::vector<double>& levels)
{
    double sum = 0.0;
    for (double l : levels)
        sum += std::pow(10.0, l / 10.0);
    return 10.0 * std::log10(sum / static_cast<double>(levels.size()));
}

TEST(IntervalBoundaryTest, StatisticsIntervals)
{
    struct Case {
        unsigned interval, minute, second, tenth;
        bool ends;
    };
    const Case cases[] = {
        {15, 15, 0, 0, true}, {15, 30, 0, 0, true}, {15, 0, 0, 0, true},  {15, 15, 0, 1, false},
        {15, 15, 1, 0, false}, {15, 20, 0, 0, false}, {0, 0, 0, 0, true}, {0, 30, 0, 0, false},
        {1, 37, 0, 0, true},  {1, 37, 0, 5, false},  {20, 40, 0, 0, true}, {30, 45, 0, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isStatisticsIntervalEnd(c.interval, c.minute, c.second, c.tenth), c.ends)
            << c.interval << " " << c.minute << ":" << c.second << "." << c.tenth;
}

TEST(IntervalBoundaryTest, LeqSteps)
{
    EXPECT_TRUE(isLeqStepEnd(10, 10, 0));
    EXPECT_TRUE(isLeqStepEnd(10, 0, 0));
    EXPECT_FALSE(isLeqStepEnd(10, 10, 1));
    EXPECT_FALSE(isLeqStepEnd(10, 15, 0));
    EXPECT_TRUE(isLeqStepEnd(0, 0, 0));
    EXPECT_FALSE(isLeqStepEnd(0, 30, 0));
    EXPECT_TRUE(isLeqStepEnd(1, 17, 0));
}

TEST(GeneralStatisticsTest, KnownDistribution)
{
    GeneralStatistics stats;
    stats.reset();
    structIntervalResult result;
    EXPECT_FALSE(stats.computeResult({10, 50, 90}, result));
    // Levels 31..130 dB once each, Leq values 60 and 70 alternating.
    std::vector<double> leqs;
    for (int i = 0; i < 100; ++i) {
        const float leq = i % 2 == 0 ? 60.0F : 70.0F;
        leqs.push_back(leq);
        stats.accumulate(static_cast<float>(31 + i), leq, 7.5F, 0);
    }
    ASSERT_TRUE(stats.computeResult({10, 50, 90}, result));
    EXPECT_NEAR(result.leq, energyMeanDb(leqs), kDbTol);
    EXPECT_EQ(result.lmax, 130.0F);
    EXPECT_EQ(result.lmin, 31.0F);
    ASSERT_EQ(result.percentileValues.size(), 3U);
    EXPECT_EQ(result.percentileValues[0], 121.0F);   // exceeded by 10 of 100
    EXPECT_EQ(result.percentileValues[1], 81.0F);
    EXPECT_EQ(result.percentileValues[2], 41.0F);
    EXPECT_EQ(result.battery, 7.5F);
    EXPECT_EQ(result.overload, 0U);
}

TEST(GeneralStatisticsTest, BatteryAndOverloadOfTheIntervalOnly)
{
    GeneralStatistics stats;
    stats.reset();
    stats.accumulate(50, 50, 0.0F, 0);      // 0.0: no reading
    stats.accumulate(50, 50, NAN, 0);       // nan: no reading
    stats.accumulate(50, 50, 7.2F, 0);
    stats.accumulate(50, 50, 6.9F, 1);      // signal condition 3
    stats.accumulate(50, 50, 7.1F, 0);
    structIntervalResult result;
    ASSERT_TRUE(stats.computeResult({}, result));
    EXPECT_EQ(result.battery, 6.9F);
    EXPECT_EQ(result.overload, 1U);
    EXPECT_TRUE(result.percentileValues.empty());

    stats.reset();
    stats.accumulate(50, 50, 0.0F, 0);
    ASSERT_TRUE(stats.computeResult({}, result));
    EXPECT_EQ(result.battery, 0.0F);
    EXPECT_EQ(result.overload, 0U);
}

TEST(LeqSeriesTest, ValuesAreEnergyMeansEndingAtTheBoundaryRecord)
{
    LeqSeries series;
    series.reset();
    // 10 s steps from 14:30:00.1: the value stamped 14:30:10 holds the records 00.1 .. 10.0.
    std::vector<double> first;
    structRecordStamp stamp{2026, 3, 5, 14, 30, 0, 1};
    for (int r = 0; r < 150; ++r) {
        const float leq = static_cast<float>(40 + (r % 7));
        if (r < 100)
            first.push_back(leq);
        series.step(10, leq, r == 120 ? 1U : 0U, stamp);
        if (++stamp.tenth == 10) {
            stamp.tenth = 0;
            ++stamp.second;
        }
    }
    auto rows = series.takePending(1);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].time.second, 10);
    EXPECT_EQ(rows[0].time.minute, 30);
    EXPECT_EQ(rows[0].time.tenth, 0);       // printed as 14:30:10.0
    EXPECT_EQ(rows[0].error, 1U);
    EXPECT_EQ(rows[0].overload, 0U);
    ASSERT_EQ(rows[0].levels.size(), 1U);
    EXPECT_NEAR(rows[0].levels[0], energyMeanDb(first), kDbTol);
    EXPECT_EQ(series.pendingCount(), 0U);
    // The next 50 records run to 14:30:15.0; the flagged record lands in the value at :20.
    for (int r = 0; r < 50; ++r) {
        series.step(10, 40, 0, stamp);
        if (++stamp.tenth == 10) {
            stamp.tenth = 0;
            ++stamp.second;
        }
    }
    rows = series.takePending(0);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].time.second, 20);
    EXPECT_EQ(rows[0].overload, 1U);

    // A new session starts from nothing: no tail of the old accumulator.
    series.reset();
    series.step(1, 80, 0, structRecordStamp{2026, 3, 5, 15, 0, 1, 0});
    rows = series.takePending(0);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_NEAR(rows[0].levels[0], 80.0, kDbTol);
}

TEST(LeqSeriesTest, InvalidTimeKeepsItsCalendarFields)
{
    LeqSeries series;
    series.reset();
    series.step(1, 50, 0, structRecordStamp{2026, 2, 30, 10, 5, 7, 0});   // 30 February
    const auto rows = series.takePending(0);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].time.month, 2);
    EXPECT_EQ(rows[0].time.day, 30);
    EXPECT_EQ(rows[0].time.second, 7);
}

// Records missing across a step end: the step is cut at its last record, stamped with its tenth,
// and the records after the gap start a step of their own. A gap inside one step cuts nothing.
// Each record's level is its step's end second (the step it belongs to by the clock), so a value
// that mixed two steps shows it.
TEST(LeqSeriesTest, AStepIsCutWhereRecordsPastItsEndFollowAGap)
{
    struct Case {
        const char* what;
        std::vector<std::pair<unsigned, unsigned>> runs;   // first record (tenths from 16:33:00) and count
        std::vector<std::string> stamps;                   // "ss.t" of the values queued, in order
    } cases[] = {
        {"3.7 s missing from 16:33:20.0", {{1, 199}, {237, 64}}, {"10.0", "19.9", "30.0"}},
        {"only the boundary record missing", {{1, 199}, {201, 100}}, {"10.0", "19.9", "30.0"}},
        {"a gap across several step ends", {{1, 125}, {451, 150}}, {"10.0", "12.5", "50.0", "60.0"}},
        {"a gap inside one step", {{1, 119}, {151, 150}}, {"10.0", "20.0", "30.0"}},
        {"a gap that ends with a step's end record", {{1, 125}, {200, 101}}, {"10.0", "20.0", "30.0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LeqSeries series;
        series.reset();
        for (const auto& [first, count] : c.runs) {
            for (unsigned t = first; t < first + count; ++t) {
                const structRecordStamp stamp{2026, 3, 5, 16, static_cast<uint16_t>(33 + t / 600),
                                              static_cast<uint16_t>(t / 10 % 60), static_cast<uint16_t>(t % 10)};
                series.step(10, static_cast<float>((t + 99) / 100 * 10 % 60 + 40), 0, stamp);
            }
        }
        std::vector<std::string> stamps;
        for (const auto& row : series.takePending(0)) {
            const unsigned second = row.time.minute == 34 ? 60U : unsigned{row.time.second};
            char text[16];
            std::snprintf(text, sizeof text, "%02u.%u", second, unsigned{row.time.tenth});
            stamps.push_back(text);
            // A cut step's value is its own records' level.
            const unsigned endSecond = row.time.tenth == 0 ? second : (second / 10 + 1) * 10;
            EXPECT_NEAR(row.levels[0], static_cast<float>(endSecond % 60 + 40), kDbTol) << text;
        }
        EXPECT_EQ(stamps, c.stamps);
    }
}

} // namespace
