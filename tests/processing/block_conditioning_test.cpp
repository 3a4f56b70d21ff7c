#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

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

namespace {

FileTime at(unsigned minute, unsigned second, unsigned tenth)
{
    FileTime t = 0;
    calendarToFileTime(structCalendarTime{2026, 3, 0, 5, 11, static_cast<uint16_t>(minute),
                                          static_cast<uint16_t>(second), static_cast<uint16_t>(tenth * 100)},
                       t);
    return t;
}

// A work item whose records have a gap: the seconds before it are stamped where that audio
// ended, on the same clock steps as the broadband rows, never inside the gap. Each row's
// overload counts its seconds (every second is flagged), so the groups show.
TEST(BandLeqRowsTest, RowsBeforeAGapEndWhereTheirAudioEnded)
{
    struct Case {
        const char* name;
        std::vector<structAudioStretch> stretches;   // records, last record
        size_t seconds;                              // one-second Leqs of the item
        std::vector<std::string> rows;               // "MM:SS.t/seconds", first and last rows of each run
        size_t rowCount;
    } cases[] = {
        {"no gap", {{3000, at(35, 0, 0)}}, 300, {"30:10.0/10", "35:00.0/10"}, 30},
        {"whole minute at a step boundary", {{600, at(31, 0, 0)}, {1800, at(35, 0, 0)}}, 240,
         {"30:10.0/10", "31:00.0/10", "32:10.0/10", "35:00.0/10"}, 24},
        {"whole seconds inside a step", {{650, at(31, 5, 0)}, {2050, at(35, 0, 0)}}, 270,
         {"30:10.0/10", "31:00.0/10", "31:05.0/5", "31:40.0/5", "35:00.0/10"}, 28},
        // The 0.3 s before the gap and the 0.7 s after it make one second, which belongs to
        // the stretch after the gap.
        {"tenths inside a step", {{603, at(31, 0, 3)}, {2393, at(35, 0, 0)}}, 300, {"30:10.0/10", "35:00.0/10"}, 30},
        {"tenths across a step boundary", {{586, at(30, 58, 6)}, {2388, at(35, 0, 0)}}, 298,
         {"30:10.0/10", "30:50.0/10", "30:58.6/8", "31:10.0/10", "35:00.0/10"}, 30},
    };
    for (const Case& c : cases) {
        std::vector<Sonalib::Leq> band(c.seconds, Sonalib::Leq(48000.0, 48000));
        std::vector<int32_t> overload(c.seconds, 1);
        const auto rows = bandLeqRows(10, at(35, 0, 0), {&band}, overload, c.stretches);
        ASSERT_EQ(rows.size(), c.rowCount) << c.name;
        std::vector<std::string> got;
        size_t total = 0;
        for (size_t k = 0; k < rows.size(); ++k) {
            total += rows[k].overload;
            char text[24];
            std::snprintf(text, sizeof text, "%02u:%02u.%u/%u", rows[k].time.minute, rows[k].time.second,
                          rows[k].time.milliseconds, rows[k].overload);
            // Keep the first and last row of each run of rows 10 s apart.
            const bool runStart = k == 0 || rows[k].time.minute * 600 + rows[k].time.second * 10 -
                                                    (rows[k - 1].time.minute * 600 + rows[k - 1].time.second * 10) != 100;
            const bool runEnd = k + 1 == rows.size() || rows[k + 1].time.minute * 600 + rows[k + 1].time.second * 10 -
                                                            (rows[k].time.minute * 600 + rows[k].time.second * 10) != 100;
            if (runStart || runEnd)
                got.push_back(text);
            EXPECT_LE(rows[k].overload, 10U) << c.name << " " << text;
        }
        EXPECT_EQ(total, c.seconds) << c.name;   // every second in exactly one row
        EXPECT_EQ(got, c.rows) << c.name;
    }
}

} // namespace
