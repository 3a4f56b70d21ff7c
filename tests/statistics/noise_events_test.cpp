#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "input/level_file.h"
#include "statistics/noise_events.h"

namespace {

constexpr double kPrintStepTol = 0.05;   // results are printed to a tenth
constexpr uint64_t kTick = kTicksPerSecond / 10;

// A stream of 100 ms records from 13:00:00.1 on: record k stands for the 100 ms that end at
// 13:00:00.0 + (k + 1) tenths. level(k) gives its SPL-A (and LEQ-A); SPL-C is 2 dB above it.
struct structStream {
    uint64_t records = 0;
    std::function<double(uint64_t)> level;
    std::vector<std::pair<uint64_t, uint64_t>> gaps;   // records [from, to) missing
    uint64_t errorRecord = UINT64_MAX;                 // signal condition 3
    uint64_t overloadRecord = UINT64_MAX;              // signal condition 2
};

structStream streamOf(uint64_t records, std::function<double(uint64_t)> level,
                      std::vector<std::pair<uint64_t, uint64_t>> gaps = {})
{
    structStream s;
    s.records = records;
    s.level = std::move(level);
    s.gaps = std::move(gaps);
    return s;
}

FileTime streamStart()
{
    FileTime t = 0;
    calendarToFileTime(structCalendarTime{2026, 3, 0, 5, 13, 0, 0, 0}, t);
    return t;
}

// Seconds after 13:00:00.0 of a time.
double secondsOf(FileTime t)
{
    return static_cast<double>(t - streamStart()) / static_cast<double>(kTicksPerSecond);
}

std::vector<structNoiseEvent> detect(const structEventSettings& settings, const structStream& s)
{
    NoiseEventDetector detector(settings);
    for (uint64_t k = 0; k < s.records; ++k) {
        bool missing = false;
        for (const auto& g : s.gaps)
            missing = missing || (k >= g.first && k < g.second);
        if (missing)
            continue;
        structCalendarTime c;
        fileTimeToCalendar(streamStart() + (k + 1) * kTick, c);
        structLevelFileHeader header;
        header.time.year = c.year;
        header.time.month = c.month;
        header.time.day = c.day;
        header.time.hour = c.hour;
        structLevelRecord r;
        r.minute = c.minute;
        r.second = c.second;
        r.tenth = static_cast<uint16_t>(c.milliseconds / 100);
        r.splA = static_cast<float>(s.level(k));
        r.leqA = r.splA;
        r.splC = r.splA + 2.0F;
        r.errorFlag = k == s.errorRecord ? 1U : 0U;
        r.overloadFlag = k == s.overloadRecord ? 1U : 0U;
        detector.addRecord(header, r);
    }
    detector.finish();
    return detector.takeEvents();
}

// A level of `high` dB over [from, to) seconds (records whose 100 ms lie inside), else `low`.
std::function<double(uint64_t)> bursts(double low, std::vector<std::array<double, 3>> spans)
{
    return [=](uint64_t k) {
        const double t = static_cast<double>(k) / 10.0 + 0.05;
        for (const auto& s : spans)
            if (t > s[0] && t < s[1])
                return s[2];
        return low;
    };
}

struct structExpected {
    double start, duration, laeq, lae, lamax, lcmax, threshold;
    bool cut;
};

TEST(NoiseEventTest, ClosedFormEvents)
{
    const structEventSettings fixed65{false, 650, 10, 20};
    structEventSettings hold1 = fixed65;
    hold1.holdTenths = 10;
    const structEventSettings relative10{true, 100, 10, 20};
    const double lae10s80 = 80.0 + 10.0;
    struct Case {
        const char* name;
        structEventSettings settings;
        structStream stream;
        std::vector<structExpected> events;
    };
    const Case cases[] = {
        {"10 s burst at 80 dB over 50 dB", fixed65, streamOf(600, bursts(50, {{20, 30, 80}})),
         {{20.0, 10.0, 80.0, lae10s80, 80.0, 82.0, 65.0, false}}},
        {"bursts 1.5 s apart merge under a 2 s hold", fixed65, streamOf(600, bursts(50, {{20, 23, 80}, {24.5, 27.5, 80}})),
         {{20.0, 7.5, 80.0 + 10 * std::log10(6.0 / 7.5), 80.0 + 10 * std::log10(6.0), 80.0, 82.0, 65.0, false}}},
        {"and split under a 1 s hold", hold1, streamOf(600, bursts(50, {{20, 23, 80}, {24.5, 27.5, 80}})),
         {{20.0, 3.0, 80.0, 80.0 + 10 * std::log10(3.0), 80.0, 82.0, 65.0, false},
          {24.5, 3.0, 80.0, 80.0 + 10 * std::log10(3.0), 80.0, 82.0, 65.0, false}}},
        {"a burst shorter than the minimum is dropped, one of the minimum kept", fixed65,
         streamOf(600, bursts(50, {{10, 10.9, 80}, {30, 31, 70}})),
         {{30.0, 1.0, 70.0, 70.0, 70.0, 72.0, 65.0, false}}},
        {"an event across an hour file boundary", fixed65, streamOf(36000 + 600, bursts(50, {{3595, 3605, 80}})),
         {{3595.0, 10.0, 80.0, lae10s80, 80.0, 82.0, 65.0, false}}},
        {"an event cut by a gap", fixed65, streamOf(600, bursts(50, {{20, 30, 80}}), {{250, 260}}),
         {{20.0, 5.0, 80.0, 80.0 + 10 * std::log10(5.0), 80.0, 82.0, 65.0, true},
          {26.0, 4.0, 80.0, 80.0 + 10 * std::log10(4.0), 80.0, 82.0, 65.0, false}}},
        {"an event cut by the session end", fixed65, streamOf(600, bursts(50, {{50, 70, 80}})),
         {{50.0, 10.0, 80.0, lae10s80, 80.0, 82.0, 65.0, true}}},
        // Hour 13 lies at 40 dB, hour 14 at 60 dB: 55 dB is an event only in the quiet hour.
        {"+10 dB over two hours of different background", relative10,
         streamOf(72000, [](uint64_t k) {
              const double t = static_cast<double>(k) / 10.0 + 0.05;
              if ((t > 1000 && t < 1005) || (t > 4600 && t < 4605))
                  return 55.0;
              if (t > 5000 && t < 5002)
                  return 75.0;
              return t < 3600 ? 40.0 : 60.0;
          }),
         {{1000.0, 5.0, 55.0, 55.0 + 10 * std::log10(5.0), 55.0, 57.0, 50.0, false},
          {5000.0, 2.0, 75.0, 75.0 + 10 * std::log10(2.0), 75.0, 77.0, 70.0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<structNoiseEvent> events = detect(c.settings, c.stream);
        ASSERT_EQ(events.size(), c.events.size());
        for (size_t i = 0; i < events.size(); ++i) {
            const structNoiseEvent& e = events[i];
            const structExpected& x = c.events[i];
            EXPECT_EQ(e.number, i + 1);
            EXPECT_NEAR(secondsOf(e.start), x.start, 1e-9);
            EXPECT_NEAR(secondsOf(e.end), x.start + x.duration, 1e-9);
            EXPECT_NEAR(e.durationSeconds, x.duration, 1e-9);
            EXPECT_NEAR(e.laeq, x.laeq, kPrintStepTol);
            EXPECT_NEAR(e.lae, x.lae, kPrintStepTol);
            EXPECT_NEAR(e.lamax, x.lamax, kPrintStepTol);
            EXPECT_NEAR(e.lcmax, x.lcmax, kPrintStepTol);
            EXPECT_NEAR(e.threshold, x.threshold, kPrintStepTol);
            EXPECT_EQ(e.cut, x.cut);
            EXPECT_FALSE(e.error || e.overload);
        }
    }
}

// A level that rises and falls linearly in dB, 40 to 80 dB and back at 4 dB/s: the exposure of
// the span within 10 dB of the maximum is (1 - 10^-1) of the ramps' whole exposure, which the
// 35 dB down to the threshold hold to 1 - 10^-3.5: LAE 10dB lies 0.46 dB below LAE.
TEST(NoiseEventTest, TenDbDownSpanOfATriangularEvent)
{
    const structEventSettings settings{false, 450, 10, 20};
    structStream s = streamOf(600, [](uint64_t k) {
                       const double t = static_cast<double>(k) / 10.0 + 0.05;
                       return std::max(40.0, 80.0 - 4.0 * std::fabs(t - 30.0));
                   });
    s.errorRecord = 290;
    s.overloadRecord = 5;   // before the event: not inside
    const std::vector<structNoiseEvent> events = detect(settings, s);
    ASSERT_EQ(events.size(), 1U);
    const structNoiseEvent& e = events[0];
    const double expected = 10.0 * std::log10((1.0 - 0.1) / (1.0 - std::pow(10.0, -3.5)));
    EXPECT_NEAR(e.lae10 - e.lae, expected, kPrintStepTol);
    EXPECT_NEAR(e.duration10Seconds, 5.0, 0.25);   // 2.5 s either side of the peak, to a record
    EXPECT_NEAR(e.lamax, 79.8, 1e-4);                     // the record nearest the peak
    EXPECT_NEAR(secondsOf(e.lmaxTime), 30.0, 0.1 + 1e-9);
    EXPECT_TRUE(e.error);
    EXPECT_FALSE(e.overload);
}

// A second, higher maximum after the first one's span closed takes its own span, reaching back
// over the records within 10 dB of it only.
TEST(NoiseEventTest, TenDbSpanFollowsTheHighestMaximum)
{
    const structEventSettings settings{false, 450, 10, 20};
    const structStream s = streamOf(600, bursts(40, {{10, 12, 70}, {12, 13, 50}, {13, 14, 68}, {14, 15, 75}, {15, 18, 68}}));
    const std::vector<structNoiseEvent> events = detect(settings, s);
    ASSERT_EQ(events.size(), 1U);
    EXPECT_NEAR(events[0].lamax, 75.0, 1e-4);
    EXPECT_NEAR(events[0].duration10Seconds, 5.0, 1e-9);   // 75 dB for 1 s, 68 dB for 1 + 3 s
    const double lae10 = 10.0 * std::log10(std::pow(10.0, 7.5) + 4.0 * std::pow(10.0, 6.8));
    EXPECT_NEAR(events[0].lae10, lae10, 1e-3);
    EXPECT_NEAR(events[0].durationSeconds, 8.0, 1e-9);
}

} // namespace
