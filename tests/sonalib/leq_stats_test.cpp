/*
 * Checks Sonalib's level arithmetic. It covers power to dB with a floor, the energy mean kept by
 * Leq and merging of Leqs, L_N exceedance levels as order statistics, and Stats gathering an
 * interval's levels and Leqs. Expected dB values are compared within kExactDb to allow for float
 * rounding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "sonalib/dsp.h"
#include "sonalib/leq.h"
#include "sonalib/stats.h"

namespace {

using Sonalib::Dsp;
using Sonalib::Leq;
using Sonalib::Stats;

constexpr double kExactDb = 1e-4;   // float rounding of a dB value

// Both conversions, in place (GetdB_I) and into a separate output (GetPwrdB), floor at -100 dB.
// Powers of 1e-10 and below, zero, negatives and NaN all read -100.
TEST(DspTest, PowersBecomeLevelsWithAFloor)
{
    struct Case {
        float power;
        float db;
    };
    const Case cases[] = {{1.0F, 0.0F}, {10.0F, 10.0F}, {1e6F, 60.0F}, {2.0F, 3.0103F}, {1e-9F, -90.0F},
                          {1e-10F, -100.0F}, {0.0F, -100.0F}, {-1.0F, -100.0F}, {NAN, -100.0F}};
    for (const auto& c : cases) {
        float v = c.power;
        Dsp::GetdB_I(&v, 1);
        EXPECT_NEAR(v, c.db, kExactDb) << c.power;
        float out = 0.0F;
        Dsp::GetPwrdB(&c.power, &out, 1);
        EXPECT_NEAR(out, c.db, kExactDb) << c.power;
    }
}

TEST(LeqTest, EnergyMeanOfLevels)
{
    // A fresh Leq gives NaN. Passing true adds dB levels and false adds powers. Merging keeps the
    // count-weighted mean: (2 × 5.5e6 + 5.5e6) / 3 = 5.5e6 over 3 samples. Reset clears count and
    // overload.
    Leq leq;
    EXPECT_TRUE(std::isnan(leq.GetLeq()));
    const float levels[] = {60.0F, 70.0F};
    leq.AddSamples(levels, 2, true);
    // (10^6 + 10^7) / 2 = 5.5e6 → 67.404 dB: an energy mean, not the mean of the dB values (65).
    EXPECT_NEAR(Dsp::powerToDb(leq.GetLeq()), 67.4036, kExactDb);
    const float powers[] = {5.5e6F};
    Leq other;
    other.AddSamples(powers, 1, false);
    Leq merged;
    merged.AddSamples(std::vector<Leq>{leq, other});
    EXPECT_EQ(merged.count(), 3U);
    EXPECT_NEAR(Dsp::powerToDb(merged.GetLeq()), 67.4036, kExactDb);
    merged.overload = true;
    merged.Reset();
    EXPECT_FALSE(merged.overload);
    EXPECT_EQ(merged.count(), 0U);
}

TEST(LeqTest, CountDoesNotWrapAtThirtyTwoBits)
{
    // The constructor takes an energy sum and a count. 5e9 is above the 32-bit maximum of about
    // 4.29e9, and adding a power of 1 gives (5e9 + 1) / (5e9 + 1) = 1.
    Leq leq(1.0 * 5'000'000'000.0, 5'000'000'000ULL);
    const float one = 1.0F;
    leq.AddSamples(&one, 1, false);
    EXPECT_EQ(leq.count(), 5'000'000'001ULL);
    EXPECT_DOUBLE_EQ(leq.GetLeq(), 1.0);
}

// The table matches taking the k-th highest level, with k as N % of the count rounded up and kept
// within 1..count. For example, 2.5 % of 100 is 2.5, rounded up to 3, giving 98. Percents of 0 and
// below read the top and 100 and above the bottom.
TEST(ExceedanceTest, OrderStatisticsOfOneToHundred)
{
    struct Case {
        double percent;
        float level;
    };
    // Levels 1..100: L_N is the level exceeded by N % of them.
    const Case cases[] = {{1, 100}, {5, 96}, {10, 91}, {2.5, 98}, {25, 76}, {50, 51}, {90, 11}, {99, 2},
                          {100, 1}, {0, 100}, {-5, 100}, {150, 1}, {0.5, 100}, {99.5, 1}};
    for (const auto& c : cases) {
        std::vector<float> levels(100);
        std::iota(levels.begin(), levels.end(), 1.0F);
        std::reverse(levels.begin(), levels.end());
        EXPECT_EQ(Sonalib::exceedanceLevel(levels, c.percent), c.level) << c.percent;
    }
    // All at once, in the table's order (ranks up and down, repeated ranks): each selection
    // works on what the ones before left, and must still find every order statistic.
    std::vector<float> levels(100);
    std::iota(levels.begin(), levels.end(), 1.0F);
    // A fixed seed keeps the shuffled order the same each run, so any failure repeats.
    std::shuffle(levels.begin(), levels.end(), std::mt19937(11));
    std::vector<double> percents;
    for (const auto& c : cases)
        percents.push_back(c.percent);
    std::vector<float> all(percents.size());
    Sonalib::exceedanceLevels(levels, percents.data(), percents.size(), all.data());
    for (size_t i = 0; i < percents.size(); ++i)
        EXPECT_EQ(all[i], cases[i].level) << percents[i];
    // One value is every percentile. With ten values, 10 % gives k = 1, the top value.
    std::vector<float> one = {42.0F};
    EXPECT_EQ(Sonalib::exceedanceLevel(one, 50), 42.0F);
    std::vector<float> ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(Sonalib::exceedanceLevel(ten, 10), 10.0F);   // exactly one value exceeds... the top one
}

// For levels 41 to 50, 10 % is the 1st highest (50), 50 % the 5th (46) and 90 % the 9th (42). The
// Leqs are all 50 dB, so their energy mean is 50, while lmin and lmax come only from the plain
// levels. getPercentiles returns how many it filled, 0 before any sample.
TEST(StatsTest, IntervalFromLevelsAndLeqs)
{
    Stats stats;
    const float percents[] = {10, 50, 90};
    stats.setUpPercentiles(percents, 3);
    float values[3] = {};
    EXPECT_EQ(stats.getPercentiles(values, 3), 0U);   // nothing added yet
    EXPECT_TRUE(std::isnan(stats.getLeq()));
    for (int i = 1; i <= 10; ++i) {
        stats.addSample(static_cast<float>(40 + i));
        Leq leq;
        const float db = 50.0F;
        leq.AddSamples(&db, 1, true);
        stats.addSample(leq);
    }
    EXPECT_EQ(stats.getPercentiles(values, 3), 3U);
    EXPECT_EQ(values[0], 50.0F);
    EXPECT_EQ(values[1], 46.0F);
    EXPECT_EQ(values[2], 42.0F);
    const auto gen = stats.getGenResults();
    EXPECT_EQ(gen.lmin, 41.0F);
    EXPECT_EQ(gen.lmax, 50.0F);
    EXPECT_NEAR(Dsp::powerToDb(stats.getLeq()), 50.0, kExactDb);
    stats.reset();
    EXPECT_EQ(stats.levelCount(), 0U);
    EXPECT_TRUE(std::isnan(stats.getLeq()));
}

} // namespace
