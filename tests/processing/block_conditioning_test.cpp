#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <random>
#include <vector>

#include "processing/block_conditioning.h"
#include "processing/processing_setup.h"
#include "sonalib/dsp.h"
#include "sonalib/octave_filter.h"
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
        float r, g;
        int16_t peak;
        int32_t flag;
    };
    const Case cases[] = {{1.0F, 1.0F, 27600, 0},     {1.0F, 1.0F, 27601, 1},    {2.0F, 10.0F, 27600, 0},
                          {2.0F, 10.0F, 27601, 1},    {1.0F, 1.0F, -27601, 1},   {1.0F, 1.0F, -32768, 1},
                          {0.5F, 3.981F, 27600, 0},   {0.5F, 3.981F, -27601, 1}, {1.0F, NAN, 32767, 0}};
    for (const auto& c : cases) {
        std::vector<int16_t> block(4800, 100);
        block[1234] = c.peak;
        std::vector<int32_t> flags;
        checkBlockOverload(block.data(), block.size(), 10, c.r, c.g, flags);
        ASSERT_EQ(flags.size(), 1U);
        EXPECT_EQ(flags[0], c.flag) << c.peak << " r " << c.r << " g " << c.g;
    }
    std::vector<int32_t> flags;
    std::vector<int16_t> block(10, 32767);
    checkBlockOverload(block.data(), block.size(), 0, 1.0F, 1.0F, flags);
    EXPECT_TRUE(flags.empty());   // no band series: no flags
    // The last samples of a block whose length is no multiple of the vector width count too.
    std::vector<int16_t> odd(4807, 0);
    odd[4805] = -27601;
    checkBlockOverload(odd.data(), odd.size(), 10, 1.0F, 1.0F, flags);
    EXPECT_EQ(flags, std::vector<int32_t>{1});
}

// A meter configured for the item; the configuration must be taken.
std::unique_ptr<Sonalib::Sonameter> meterFor(const structWorkItem& item)
{
    Sonalib::Status status;
    auto meter = configureSonameter(item, status);
    EXPECT_TRUE(status.isOk()) << status.message();
    return meter;
}

// The one piece of an item of the given records of a 1 kHz sine with one overloaded second.
std::shared_ptr<structWorkPiece> sinePiece(unsigned records)
{
    auto item = std::make_shared<structWorkItem>();
    item->aux.filterType = FilterType::AllPass;
    item->aux.frequencyWeighting = FrequencyWeighting::A;
    item->aux.timeWeighting = TimeWeighting::F;
    item->recordFlags.assign(records, 0);
    item->percentiles = {10, 50, 90};
    auto piece = pieceOf(item, 0, records);
    piece->samples.resize(records * kSamplesPerRecord);
    for (size_t i = 0; i < piece->samples.size(); ++i)
        piece->samples[i] = static_cast<int16_t>(std::lround(1000.0 * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / 48000.0)));
    piece->samples[3 * 48000 + 17] = 30000;   // second 3 overloads
    return piece;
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
        const auto piece = sinePiece(c.records);
        auto meter = meterFor(*piece->item);
        std::vector<int32_t> flags;
        structWorkerSettings settings;
        settings.leqSeconds = 10;
        processWorkItem(*piece, *meter, settings, flags);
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
    const auto piece = sinePiece(45);
    auto meter = meterFor(*piece->item);
    std::vector<int32_t> flags;
    processWorkItem(*piece, *meter, structWorkerSettings{}, flags);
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

// The audio of a measurement: warmUp seconds that precede the item, then the item's records.
struct structSignal {
    const char* name;
    std::vector<int16_t> (*make)(size_t samples);
};

// Tones over one least significant bit of noise, the least any 16-bit recording carries.
std::vector<int16_t> steadyTones(size_t samples)
{
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<int16_t> x(samples);
    const double tones[][2] = {{31.5, 3000.0}, {250.0, 2000.0}, {1000.0, 4000.0}, {8000.0, 1500.0}};
    for (size_t i = 0; i < samples; ++i) {
        double v = noise(random);
        for (const auto& t : tones)
            v += t[1] * std::sin(2.0 * M_PI * t[0] * static_cast<double>(i) / 48000.0);
        x[i] = static_cast<int16_t>(std::lround(v));
    }
    return x;
}

// Noise whose level changes every 10 s, with half-second bursts of 2 kHz and 20 Hz tone every
// 30 s, two of them straddling the piece boundaries of the item below.
std::vector<int16_t> noiseWithBursts(size_t samples)
{
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<int16_t> x(samples);
    const size_t warm = 6 * 48000;
    const size_t boundaries[] = {warm + 150 * kSamplesPerRecord, warm + (150 + kRecordsPerPiece) * kSamplesPerRecord};
    for (size_t i = 0; i < samples; ++i) {
        const double amplitude = 300.0 * (1.0 + static_cast<double>((i / 480000) % 4));
        double v = amplitude * noise(random);
        const bool periodic = i % (30 * 48000) < 24000;
        bool straddles = false;
        for (const size_t b : boundaries)
            straddles = straddles || (i + 12000 > b && i < b + 12000);
        if (periodic || straddles)
            v += 9000.0 * std::sin(2.0 * M_PI * 2000.0 * static_cast<double>(i) / 48000.0) +
                 6000.0 * std::sin(2.0 * M_PI * 20.0 * static_cast<double>(i) / 48000.0);
        x[i] = static_cast<int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
    }
    return x;
}

// An interval measured in pieces, each with its own meter warmed up on the audio before it as the
// work queue does it, gives the rows of one meter that measures the whole interval: Leq within
// 0.001 dB (the printed tenth never moves), every other level within 0.05 dB, one band Leq per
// second each within 0.05 dB.
TEST(PiecesTest, PiecesOfAnIntervalGiveTheRowOfTheWholeInterval)
{
    const uint64_t records = 2 * kRecordsPerPiece + 150;   // pieces of 150, 3000, 3000 records
    const size_t warm = 6 * 48000;
    const structSignal signals[] = {{"steady tones", steadyTones}, {"noise with bursts", noiseWithBursts}};
    for (const auto& signal : signals) {
        const std::vector<int16_t> audio = signal.make(warm + records * kSamplesPerRecord);
        auto item = std::make_shared<structWorkItem>();
        structWorkItem& whole = *item;
        whole.octave.bandSet = BandSet::ThirdOctave;
        whole.octave.frequencyWeighting = FrequencyWeighting::A;
        whole.octave.timeWeighting = TimeWeighting::F;
        whole.aux.filterType = FilterType::BandPass;
        whole.aux.edges[0] = 250.0F;
        whole.aux.edges[1] = 1000.0F;
        whole.aux.frequencyWeighting = FrequencyWeighting::A;
        whole.aux.timeWeighting = TimeWeighting::S;
        whole.percentiles = {1, 10, 50, 90, 99};
        whole.recordFlags.assign(records, 0);
        // The whole item as one piece.
        auto all = pieceOf(item, 0, records);
        all->samples.assign(audio.begin() + static_cast<std::ptrdiff_t>(warm), audio.end());
        all->warmUpSamples.assign(audio.begin() + static_cast<std::ptrdiff_t>(warm - kWarmUpSamples),
                                  audio.begin() + static_cast<std::ptrdiff_t>(warm));
        structWorkerSettings settings;
        settings.leqSeconds = 10;
        auto meter = meterFor(whole);
        structPieceResults one = measurePiece(*all, *meter, settings);

        // The queue's own cut of the item: one run of records ending at the item's end.
        const FileTime itemEnd = 1000 * kTicksPerSecond + records * (kTicksPerSecond / 10);
        const auto plans = planPieces({structAudioStretch{records, itemEnd}});
        ASSERT_EQ(plans.size(), 3U);
        structPieceResults merged;
        for (const structPiecePlan& plan : plans) {
            auto piece = pieceOf(item, plan.firstRecord, plan.count);
            const uint64_t start = warm + plan.firstRecord * kSamplesPerRecord;
            const uint64_t end = start + plan.count * kSamplesPerRecord;
            piece->samples.assign(audio.begin() + static_cast<std::ptrdiff_t>(start),
                                  audio.begin() + static_cast<std::ptrdiff_t>(end));
            const uint64_t length = plan.startsStretch
                                        ? kWarmUpSamples
                                        : pieceWarmUpLength(kPieceWarmUpSamples + kDecimationCycle,
                                                            kWarmUpSamples + plan.stretchOffset * kSamplesPerRecord);
            piece->warmUpSamples.assign(audio.begin() + static_cast<std::ptrdiff_t>(start - length),
                                        audio.begin() + static_cast<std::ptrdiff_t>(start));
            piece->continuesItem = !plan.startsStretch;
            if (!plan.lastOfItem)
                piece->lookaheadSamples.assign(audio.begin() + static_cast<std::ptrdiff_t>(end),
                                               audio.begin() + static_cast<std::ptrdiff_t>(end + kStepLookaheadSamples));
            auto pieceMeter = meterFor(whole);
            appendPiece(merged, measurePiece(*piece, *pieceMeter, settings));
        }
        ASSERT_EQ(merged.overloadFlags, one.overloadFlags);
        ASSERT_EQ(merged.bands.size(), one.bands.size());

        const structItemFacts facts;
        const auto a = bandStatisticsOf(one.bands, whole.percentiles, facts);
        const auto b = bandStatisticsOf(merged.bands, whole.percentiles, facts);
        for (size_t band = 0; band < a.size(); ++band) {
            SCOPED_TRACE(std::string(signal.name) + ", band " + std::to_string(band));
            EXPECT_NEAR(a[band].leq, b[band].leq, 0.001F);
            EXPECT_NEAR(a[band].lmax, b[band].lmax, 0.05F);
            EXPECT_NEAR(a[band].lmin, b[band].lmin, 0.05F);
            EXPECT_NEAR(a[band].lpeak, b[band].lpeak, 0.05F);
            for (size_t p = 0; p < whole.percentiles.size(); ++p)
                EXPECT_NEAR(a[band].percentileValues[p], b[band].percentileValues[p], 0.05F) << "L" << whole.percentiles[p];
            ASSERT_EQ(one.bands[band].shortLeq.size(), merged.bands[band].shortLeq.size());
            for (size_t k = 0; k < one.bands[band].shortLeq.size(); ++k) {
                const float x = Sonalib::Dsp::powerToDb(one.bands[band].shortLeq[k].GetLeq());
                const float y = Sonalib::Dsp::powerToDb(merged.bands[band].shortLeq[k].GetLeq());
                EXPECT_NEAR(x, y, 0.05F) << "second " << k;
            }
        }
    }
}

// Totals of consecutive stretches add up: energies and counts, extremes, and the statistical
// levels are the exact order statistics of all steps together (Ln: the level that n % of the
// steps exceed, v[ceil(n/100 · count) − 1] of the levels in descending order).
TEST(PiecesTest, TotalsOfStretchesAddUp)
{
    // 200 steps at 1 .. 200 dB, dealt out of order to three stretches of unequal length.
    std::vector<float> steps(200);
    for (size_t i = 0; i < steps.size(); ++i)
        steps[i] = static_cast<float>(std::pow(10.0, static_cast<double>((i * 73) % 200 + 1) / 10.0));
    const size_t cuts[] = {0, 17, 121, 200};
    Sonalib::structBandTotals all;
    for (size_t s = 0; s + 1 < std::size(cuts); ++s) {
        Sonalib::structBandTotals t;
        t.energy = 1000.0 * static_cast<double>(s + 1);
        t.count = 100;
        t.haveExtremes = s != 1;   // a stretch without time-weighted levels leaves the extremes alone
        t.maxMeanSquare = 10.0 * static_cast<double>(s + 1);
        t.minMeanSquare = 0.1 * static_cast<double>(s + 1);
        t.peakSquare = 1e4 / static_cast<double>(s + 1);
        t.stepMeanSquares.assign(steps.begin() + static_cast<std::ptrdiff_t>(cuts[s]),
                            steps.begin() + static_cast<std::ptrdiff_t>(cuts[s + 1]));
        Sonalib::appendBandTotals(all, std::move(t));
    }
    float leq = 0.0F, lmin = 0.0F, lmax = 0.0F, lpeak = 0.0F;
    std::vector<float> ln;
    Sonalib::bandLevels(all, {1.0, 10.0, 50.0, 90.0, 100.0}, &leq, &lmin, &lmax, &ln, &lpeak);
    EXPECT_NEAR(leq, 10.0F * std::log10(6000.0F / 300.0F), 1e-4F);   // energies and counts add
    EXPECT_NEAR(lmax, 10.0F * std::log10(30.0F), 1e-4F);              // the third stretch's
    EXPECT_NEAR(lmin, 10.0F * std::log10(0.1F), 1e-4F);               // the first stretch's
    EXPECT_NEAR(lpeak, 40.0F, 1e-4F);
    ASSERT_EQ(all.stepMeanSquares.size(), 200U);
    const float expected[] = {199.0F, 181.0F, 101.0F, 21.0F, 1.0F};   // v[1], v[19], v[99], v[179], v[199]
    ASSERT_EQ(ln.size(), std::size(expected));
    for (size_t i = 0; i < ln.size(); ++i)
        EXPECT_NEAR(ln[i], expected[i], 1e-3F) << i;
}

// Pieces after the first warm up on the audio before them in the filter bank's decimation phase
// of the whole item: all of the item's audio when there is no more, else at least 10 s.
TEST(PiecesTest, WarmUpKeepsTheDecimationPhase)
{
    struct Case {
        uint64_t available, fedBefore, length;
    };
    // 484,096 = 118 cycles + 768; 240,000 = 58 cycles + 2,432; 2,880,000 = 703 cycles + 512.
    const Case cases[] = {{484096, 4800, 4800},
                          {484096, 240000 + 2880000, 482176},
                          {484096, 240000 + 2880000 + 2880000, 482688},
                          {484096, 100, 100}};
    for (const auto& c : cases) {
        const uint64_t w = pieceWarmUpLength(c.available, c.fedBefore);
        EXPECT_EQ(w, c.length) << c.fedBefore;
        EXPECT_EQ(w % kDecimationCycle, c.fedBefore % kDecimationCycle);
        EXPECT_LE(w, c.available);
    }
    // The deepest bank (third octaves) decimates 11 times: its cycle divides the one assumed.
    Sonalib::OctaveFilter bank(3, 48000.0);
    EXPECT_EQ(kDecimationCycle % (1ULL << (bank.levelCount() - 1)), 0U);
}

// A piece that starts the audio warms up on its own start looped: steady tones, in any phase and
// mix, run on into the audio as if they had sounded before it. (The start reversed in time would
// turn tones that start at phase 0 about.)
TEST(PiecesTest, SettledWarmUpRunsSteadyTonesOnIntoTheAudio)
{
    struct Tone {
        double hz, amplitude, phase;
    };
    struct Case {
        double seconds;
        std::vector<Tone> tones;
    };
    const Case cases[] = {{60.0, {{8.0, 4000.0, 0.0}, {16.0, 4000.0, 0.0}, {31.5, 4000.0, 0.0}, {63.0, 4000.0, 0.0}}},
                          {60.0, {{8.37, 4000.0, 1.0}, {61.93, 3000.0, 2.0}, {1000.0, 2000.0, 0.3}}},
                          {3.0, {{12.5, 8000.0, 0.5}}},     // shorter than the warm-up: looped more often
                          {0.1, {{1000.0, 8000.0, 0.0}}}};  // one record
    for (const auto& c : cases) {
        auto x = [&c](double t) {
            double v = 0.0;
            for (const auto& tone : c.tones)
                v += tone.amplitude * std::sin(2.0 * M_PI * tone.hz * t / 48000.0 + tone.phase);
            return v;
        };
        std::vector<int16_t> samples(static_cast<size_t>(c.seconds * 48000.0));
        for (size_t t = 0; t < samples.size(); ++t)
            samples[t] = static_cast<int16_t>(std::lround(x(static_cast<double>(t))));
        const std::vector<int16_t> warmUp = settledWarmUp(samples);
        ASSERT_EQ(warmUp.size(), kPieceWarmUpSamples) << c.seconds;
        // Its last second against the tones' own past.
        double error = 0.0, signal = 0.0;
        for (uint64_t k = 1; k <= kAudioSampleRateHz; ++k) {
            const double past = x(-static_cast<double>(k));
            error += std::pow(warmUp[kPieceWarmUpSamples - k] - past, 2.0);
            signal += past * past;
        }
        EXPECT_LT(std::sqrt(error / signal), 0.05) << c.seconds << " s, " << c.tones.front().hz << " Hz";
    }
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
// overload counts its seconds (every second is flagged), so the groups show. The worker feeds
// 2,974 records as a chunk of 574 (57 seconds and 0.4 s) and then whole seconds: the second
// ending 0.2 s before the gap is the stretch's.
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
         {"30:10.0/10", "30:50.0/10", "30:58.6/9", "31:10.0/9", "35:00.0/10"}, 30},
        // A gap from 31:01.2 to 31:01.7 ends inside the step it began in: the second before it
        // and the nine after it make the row of 31:10, as the broadband series has it.
        {"a gap inside a step", {{612, at(31, 1, 2)}, {2384, at(35, 0, 0)}}, 300, {"30:10.0/10", "35:00.0/10"}, 30},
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
                          rows[k].time.tenth, rows[k].overload);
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

// The noise events' spectra from an item's one-second blocks, placed on the time line as the
// worker fed them: 586 records ending at 30:58.6 (58 seconds from 30:00.0, then 0.6 s), a gap,
// 2,388 records ending at 35:00.0 (from 31:01.2: a chunk of 588 records, 58 seconds and 0.8 s,
// then whole seconds from 32:00). Block k has power k + 1; a span takes the energy of the blocks
// that hold it, and none when a hole lies inside or before it.
TEST(BandLeqRowsTest, SpansTakeTheBlocksThatHoldThem)
{
    const std::vector<structAudioStretch> stretches{{586, at(30, 58, 6)}, {2388, at(35, 0, 0)}};
    auto samplesOf = [](size_t k) -> uint64_t { return k == 58 ? 28800 : k == 117 ? 38400 : 48000; };
    std::vector<Sonalib::Leq> band;
    for (size_t k = 0; k < 298; ++k)
        band.emplace_back(static_cast<double>(k + 1) * static_cast<double>(samplesOf(k)), samplesOf(k));
    std::deque<structBandSecond> seconds;
    for (auto& second : bandSeconds(stretches, {586, 2388}, {&band}))
        seconds.push_back(std::move(second));
    ASSERT_EQ(seconds.size(), band.size());

    struct Case {
        FileTime from, to;
        std::vector<size_t> blocks;   // none: no spectrum
    } cases[] = {
        {at(30, 10, 0), at(30, 12, 5), {10, 11, 12}},
        {at(30, 57, 5), at(30, 58, 6), {57, 58}},       // up to the gap, the last block short
        {at(31, 1, 5), at(31, 3, 0), {59, 60}},         // after the gap, blocks from 31:01.2
        {at(31, 59, 5), at(32, 0, 5), {117, 118}},      // the chunk's short block, then whole seconds
        {at(30, 58, 0), at(31, 2, 0), {}},              // across the gap
        {at(29, 59, 0), at(30, 0, 5), {}},              // before the audio
        {at(34, 59, 5), at(35, 0, 1), {}},              // after it
    };
    for (const Case& c : cases) {
        const std::vector<float> levels = spanBandLevels(seconds, c.from, c.to);
        if (c.blocks.empty()) {
            EXPECT_TRUE(levels.empty()) << c.from;
            continue;
        }
        double energy = 0.0;
        double count = 0.0;
        for (size_t k : c.blocks) {
            energy += static_cast<double>(k + 1) * static_cast<double>(samplesOf(k));
            count += static_cast<double>(samplesOf(k));
        }
        ASSERT_EQ(levels.size(), 1U) << c.from;
        EXPECT_NEAR(levels[0], 10.0 * std::log10(energy / count), 1e-4) << c.from;
    }
}

} // namespace
