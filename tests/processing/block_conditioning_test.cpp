#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "processing/block_conditioning.h"
#include "processing/processing_setup.h"
#include "statistics/band_statistics.h"

namespace {

TEST(CalibrationGainTest, TenToTheCalibrationOverTwenty)
{
    EXPECT_EQ(calibrationGain(0.0F), 1.0F);
    EXPECT_FLOAT_EQ(calibrationGain(20.0F), 10.0F);
    EXPECT_NEAR(calibrationGain(-6.0F), 0.50119F, 1e-5F);
}

TEST(OverloadTest, ThresholdIsSixteenBitTwentySevenSixHundredInConditionedUnits)
{
    struct Case {
        float r, g, peak;
        int32_t flag;
    };
    const Case cases[] = {{1.0F, 1.0F, 27600.0F, 0}, {1.0F, 1.0F, 27600.5F, 1}, {2.0F, 10.0F, 552000.0F, 0},
                          {2.0F, 10.0F, 552100.0F, 1}, {1.0F, 1.0F, -27601.0F, 1}, {1.0F, 1.0F, NAN, 0}};
    for (const auto& c : cases) {
        std::vector<float> block(4800, 0.0F);
        block[1234] = c.peak;
        std::vector<int32_t> flags;
        checkBlockOverload(block.data(), block.size(), 10, overloadThreshold(c.r, c.g), flags);
        ASSERT_EQ(flags.size(), 1U);
        EXPECT_EQ(flags[0], c.flag) << c.peak;
    }
    std::vector<int32_t> flags;
    std::vector<float> block(10, 1e6F);
    checkBlockOverload(block.data(), block.size(), 0, 27600.0F, flags);
    EXPECT_TRUE(flags.empty());   // no band series: no flags
}

// An item of the given records of a 1 kHz sine with one overloaded second.
std::unique_ptr<structThrdParam> sineItem(unsigned records)
{
    auto holder = std::make_unique<structThrdParam>();
    structThrdParam& item = *holder;
    item.aux.filterType = FilterType::AllPass;
    item.aux.frequencyWeighting = 1;
    item.aux.timeWeighting = 2;
    item.samples.resize(records * kSamplesPerRecord);
    for (size_t i = 0; i < item.samples.size(); ++i)
        item.samples[i] = static_cast<int16_t>(std::lround(1000.0 * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / 48000.0)));
    item.samples[3 * 48000 + 17] = 30000;   // second 3 overloads
    item.recordFlags.assign(records, 0);
    item.percentiles = {10, 50, 90};
    return holder;
}

TEST(ProcessWorkItemTest, BlocksPerChunkAndOverloadFlags)
{
    struct Case {
        unsigned records;
        size_t flags;   // one per block: full seconds, and a short last block per chunk
    };
    // 45 records: one chunk of 4.5 s, blocks 1 1 1 1 0.5. 1250 records: chunks of 50, 600, 600
    // records, each a whole number of seconds.
    const Case cases[] = {{45, 5}, {1250, 125}, {600, 60}};
    for (const auto& c : cases) {
        auto holder = sineItem(c.records);
        structThrdParam& item = *holder;
        auto meter = configureSonameter(item);
        std::vector<int32_t> flags;
        structWorkerSettings settings;
        settings.leqSeconds = 10;
        processWorkItem(item, *meter, settings, flags);
        ASSERT_EQ(flags.size(), c.flags) << c.records;
        for (size_t k = 0; k < flags.size(); ++k) {
            // Chunks start on whole seconds in these cases except the 1250-record item, whose
            // first chunk is 5 s: second 3 is the fourth block in every case.
            EXPECT_EQ(flags[k], k == 3 ? 1 : 0) << c.records << " block " << k;
        }
        EXPECT_EQ(meter->getShortLeq(Sonalib::Sonameter::kAuxBand).size(), c.flags);
    }
}

TEST(ProcessWorkItemTest, NoBandSeriesMeansNoFlagsAndNoShortLeqs)
{
    auto holder = sineItem(45);
    structThrdParam& item = *holder;
    auto meter = configureSonameter(item);
    std::vector<int32_t> flags;
    processWorkItem(item, *meter, structWorkerSettings{}, flags);
    EXPECT_TRUE(flags.empty());
    EXPECT_TRUE(meter->getShortLeq(Sonalib::Sonameter::kAuxBand).empty());
}

TEST(BandLeqRowsTest, GroupsEndAtTheItemEnd)
{
    // 905 one-second Leqs of 1.0 (0 dB) in two bands, N = 60: 16 rows, the first of 5 s.
    std::vector<Sonalib::Leq> a(905, Sonalib::Leq(48000.0, 48000));
    std::vector<Sonalib::Leq> b(905, Sonalib::Leq(4800000.0, 48000));   // 20 dB
    std::vector<int32_t> overload(905, 0);
    overload[2] = 1;
    overload[4] = 1;
    overload[700] = 1;
    structCalendarTime endCal{2026, 3, 0, 5, 14, 15, 0, 0};
    FileTime end = 0;
    ASSERT_TRUE(calendarToFileTime(endCal, end));
    const auto rows = bandLeqRows(60, end, {&a, &b}, overload);
    ASSERT_EQ(rows.size(), 16U);
    EXPECT_EQ(rows[0].time.hour, 14);
    EXPECT_EQ(rows[0].time.minute, 0);
    EXPECT_EQ(rows[0].time.second, 0);   // 900 s before the end: 14:00:00
    EXPECT_EQ(rows[0].overload, 2U);
    EXPECT_EQ(rows[15].time.minute, 15);
    EXPECT_EQ(rows[15].time.second, 0);
    EXPECT_EQ(rows[12].overload, 1U);    // the twelfth full group, seconds 665..724, holds flag 700
    EXPECT_EQ(rows[11].overload, 0U);
    for (const auto& row : rows) {
        ASSERT_EQ(row.levels.size(), 2U);
        EXPECT_NEAR(row.levels[0], 0.0F, 1e-4F);
        EXPECT_NEAR(row.levels[1], 20.0F, 1e-4F);
    }
    EXPECT_TRUE(bandLeqRows(0, end, {&a}, overload).empty());
}

} // namespace
