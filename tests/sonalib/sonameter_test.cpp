// The level meter's results: closed-form levels, block-size invariance, the extra channel,
// statistical levels, conditioning and the start of the time weighting.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sonalib/fweight.h"
#include "sonalib/sonameter.h"
#include "signal_util.h"

using sonalibtest::configureMeter;
using sonalibtest::structChannel;

using namespace Sonalib;

namespace {

// The sample rate used to turn the edge test's seconds into sample counts.
constexpr double kFs = 48000.0;
constexpr double kLongLeqTolDb = 0.01;
constexpr double kEdgeTolDb = 0.1;

// Holds one band's results as getStatistics returns them; the percentiles are compared at indices
// 0 to 2, matching the three percentiles the tests configure.
struct structBandResult {
    float leq = 0, lmin = 0, lmax = 0, lpeak = 0;
    std::vector<float> percentiles;
};

// Asks getStatistics for all five results of one band at once, with the percentile vector already
// holding three entries.
structBandResult statistics(Sonameter& m, unsigned band)
{
    structBandResult r;
    r.percentiles.resize(3);
    m.getStatistics(band, &r.leq, &r.lmin, &r.lmax, &r.percentiles, &r.lpeak);
    return r;
}

TEST(Sonameter, OneHourSineLeqMatchesClosedForm)
{
    Sonameter m(48000, 1, 48000);
    // No bank, plus an all-pass extra channel with N time weighting and Z weighting, so the extra
    // band measures the plain sine.
    ASSERT_TRUE(configureMeter(m, 0, TimeWeighting::F, FrequencyWeighting::A,
                               {FilterType::AllPass, {}, TimeWeighting::N, FrequencyWeighting::Z}).isOk());
    const double amplitude = 0.3;
    // 1000 Hz over 48000 samples is exactly 1000 periods, so repeating this second joins up with
    // no phase jump.
    const std::vector<float> second = sonalibtest::sine(1000.0, amplitude, 48000);
    // 3600 one-second calls make one hour; the 4800 argument is 100 ms at 48 kHz, the step size
    // the check below relies on.
    for (int s = 0; s < 3600; ++s)
        m.addSamples(second.data(), 48000, 4800, 0);
    const structBandResult r = statistics(m, Sonameter::kAuxBand);
    // A sine of amplitude 0.3 has mean square 0.045, so 10·lg 0.045 ≈ −13.47 dB.
    const double expected = 10.0 * std::log10(amplitude * amplitude / 2.0);
    EXPECT_NEAR(r.leq, expected, kLongLeqTolDb);
    // N: every 100 ms step holds whole periods, so all step levels equal the Leq.
    EXPECT_NEAR(r.lmax, expected, kLongLeqTolDb);
    EXPECT_NEAR(r.lmin, expected, kLongLeqTolDb);
    // The peak is the amplitude itself: 20·lg 0.3 ≈ −10.46 dB.
    EXPECT_NEAR(r.lpeak, 20.0 * std::log10(amplitude), 0.001);
}

TEST(Sonameter, ResultsDoNotDependOnBlockSize)
{
    const std::vector<float> x = sonalibtest::pinkNoise(48000 * 60);
    // Each run builds and configures a fresh meter, so only the block sizes differ between runs.
    auto run = [&](const std::vector<unsigned>& sizes) {
        Sonameter m(48000, 1, 48000);
        // Third-octave bank (3) with a 224–1122 Hz band-pass extra channel, S and C weighted, and
        // L10, L50 and L90.
        EXPECT_TRUE(configureMeter(m, 3, TimeWeighting::F, FrequencyWeighting::A,
                                   {FilterType::BandPass, {223.872F, 1122.018F}, TimeWeighting::S, FrequencyWeighting::C},
                                   {10, 50, 90})
                        .isOk());
        m.resetAll();
        size_t off = 0;
        for (size_t i = 0; off < x.size(); ++i) {
            // Cycles through the sizes with i modulo their count, and clamps the last block to the
            // samples left.
            const unsigned n = static_cast<unsigned>(std::min<size_t>(sizes[i % sizes.size()], x.size() - off));
            m.addSamples(x.data() + off, n, 4800, 0);
            off += n;
        }
        std::vector<structBandResult> results;
        for (unsigned band : {1U, 14U, 15U, 30U, 47U, 49U})
            results.push_back(statistics(m, band));
        return results;
    };
    // One-second blocks are the reference. The other runs use one 60 s call, a mix of odd sizes
    // including single samples, a power of two, and 100000 samples, which crosses second
    // boundaries.
    const auto oneSecond = run({48000});
    for (const std::vector<unsigned>& sizes :
         std::vector<std::vector<unsigned>>{{48000 * 60}, {7919, 4801, 1, 333}, {4096}, {100000}}) {
        const auto other = run(sizes);
        for (size_t b = 0; b < oneSecond.size(); ++b) {
            // 1e-4 dB allows only rounding differences between runs.
            EXPECT_NEAR(other[b].leq, oneSecond[b].leq, 1e-4) << b;
            EXPECT_NEAR(other[b].lmax, oneSecond[b].lmax, 1e-4) << b;
            EXPECT_NEAR(other[b].lmin, oneSecond[b].lmin, 1e-4) << b;
            EXPECT_NEAR(other[b].lpeak, oneSecond[b].lpeak, 1e-4) << b;
            for (size_t p = 0; p < 3; ++p)
                EXPECT_NEAR(other[b].percentiles[p], oneSecond[b].percentiles[p], 1e-4) << b;
        }
    }
}

// The same invariance for the octave bank (three octaves to a level, levels between that only
// decimate) with a low-pass extra channel, which puts level 0 on the general section kernel.
TEST(Sonameter, OctaveResultsDoNotDependOnBlockSize)
{
    const std::vector<float> x = sonalibtest::pinkNoise(48000 * 20, 11);
    auto run = [&](const std::vector<unsigned>& sizes) {
        Sonameter m(48000, 1, 48000);
        // Octave bank (1) with a low-pass extra channel edged at 1122 Hz.
        EXPECT_TRUE(configureMeter(m, 1, TimeWeighting::S, FrequencyWeighting::C,
                                   {FilterType::LowPass, {1122.018F, 0.0F}, TimeWeighting::F, FrequencyWeighting::A},
                                   {10, 50, 90})
                        .isOk());
        m.resetAll();
        // The first second only settles the filters; measuring starts at sample 48000, so that
        // audio is not counted.
        m.warmUp(x.data(), 48000);
        size_t off = 48000;
        for (size_t i = 0; off < x.size(); ++i) {
            const unsigned n = static_cast<unsigned>(std::min<size_t>(sizes[i % sizes.size()], x.size() - off));
            m.addSamples(x.data() + off, n, 4800, 0);
            off += n;
        }
        std::vector<structBandResult> results;
        // Bands 1 to 13 are read as the octave bank's results here.
        for (unsigned band = 1; band <= 13; ++band)
            results.push_back(statistics(m, band));
        return results;
    };
    const auto oneSecond = run({48000});
    // Blocks of 2 and 3 samples split every internal step as finely as possible.
    for (const std::vector<unsigned>& sizes : std::vector<std::vector<unsigned>>{{7919, 4801, 1, 333}, {2, 3}}) {
        const auto other = run(sizes);
        for (size_t b = 0; b < oneSecond.size(); ++b) {
            EXPECT_NEAR(other[b].leq, oneSecond[b].leq, 1e-4) << b;
            EXPECT_NEAR(other[b].lmax, oneSecond[b].lmax, 1e-4) << b;
            EXPECT_NEAR(other[b].lmin, oneSecond[b].lmin, 1e-4) << b;
            EXPECT_NEAR(other[b].lpeak, oneSecond[b].lpeak, 1e-4) << b;
            for (size_t p = 0; p < 3; ++p)
                EXPECT_NEAR(other[b].percentiles[p], oneSecond[b].percentiles[p], 1e-4) << b;
        }
    }
}

// Level 0 runs its bands in band-pass form when the extra channel is a band-pass too, and on
// general sections otherwise: the bands of that level read the same either way.
TEST(Sonameter, TopBandsDoNotDependOnTheExtraChannelsFilter)
{
    const std::vector<float> x = sonalibtest::pinkNoise(48000 * 3, 5);
    struct Extra {
        FilterType type;
        float edges[2];
    } extras[] = {{SigFilter::BandPass, {223.872F, 1122.018F}},
                  {SigFilter::LowPass, {1122.018F, 0.0F}},
                  {SigFilter::AllPass, {0.0F, 0.0F}}};
    std::vector<std::vector<structBandResult>> all;
    for (const Extra& e : extras) {
        Sonameter m(48000, 1, 48000);
        ASSERT_TRUE(configureMeter(m, 3, TimeWeighting::F, FrequencyWeighting::Z,
                                   {e.type, {e.edges[0], e.edges[1]}, TimeWeighting::F, FrequencyWeighting::Z}, {10, 50, 90})
                        .isOk());
        // Three one-second blocks.
        for (size_t off = 0; off < x.size(); off += 48000)
            m.addSamples(x.data() + off, 48000, 4800, 0);
        std::vector<structBandResult> r;
        for (unsigned band = 47; band <= 49; ++band)   // 12.5, 16 and 20 kHz: level 0
            r.push_back(statistics(m, band));
        all.push_back(r);
    }
    // Compares each later channel type against the band-pass run in all[0].
    for (size_t e = 1; e < all.size(); ++e) {
        for (size_t b = 0; b < all[0].size(); ++b) {
            // Guards against a pass where every level sits at the floor and compares equal for
            // that reason alone.
            EXPECT_GT(all[0][b].leq, -60.0F);   // the bands carry signal
            EXPECT_NEAR(all[e][b].leq, all[0][b].leq, 1e-4) << e << " " << b;
            EXPECT_NEAR(all[e][b].lmax, all[0][b].lmax, 1e-4) << e << " " << b;
            EXPECT_NEAR(all[e][b].lmin, all[0][b].lmin, 1e-4) << e << " " << b;
            EXPECT_NEAR(all[e][b].lpeak, all[0][b].lpeak, 1e-4) << e << " " << b;
        }
    }
}

TEST(Sonameter, ExtraChannelIsThreeDecibelsDownAtItsEdges)
{
    struct Case {
        FilterType type;
        float edges[2];
    } cases[] = {{SigFilter::LowPass, {1122.018F, 0.0F}},
                 {SigFilter::HighPass, {44.668F, 0.0F}},
                 {SigFilter::BandPass, {223.872F, 1122.018F}},
                 {SigFilter::BandStop, {89.125F, 1122.018F}},
                 {SigFilter::BandPass, {1122.018F, 223.872F}}};   // given the other way round
    for (const Case& c : cases) {
        // Band-pass and band-stop have two edges to test; low-pass and high-pass have one.
        const unsigned edgeCount = c.type == SigFilter::BandPass || c.type == SigFilter::BandStop ? 2 : 1;
        for (unsigned e = 0; e < edgeCount; ++e) {
            const double f = c.edges[e];
            Sonameter m(48000, 1, 48000);
            ASSERT_TRUE(configureMeter(m, 0, TimeWeighting::F, FrequencyWeighting::A,
                                       {c.type, {c.edges[0], c.edges[1]}, TimeWeighting::F, FrequencyWeighting::Z})
                            .isOk());
            // Measures ceil(2f) whole periods, about two seconds. For f = 1122.018 that is 2245
            // periods, 2245/1122.018·48000 ≈ 96041 samples, so the mean square is free of
            // partial-period bias.
            const size_t measured = static_cast<size_t>(std::lround(std::ceil(f * 2.0) / f * kFs));
            const std::vector<float> x = sonalibtest::sine(f, 1.0, 48000 * 2 + measured);
            // Two seconds of the same tone settle the filter before measuring.
            m.warmUp(x.data(), 48000 * 2);
            m.addSamples(x.data() + 48000 * 2, static_cast<unsigned>(measured), 4800, 0);
            const structBandResult r = statistics(m, Sonameter::kAuxBand);
            // A unit sine has mean square 0.5 (−3.01 dB). Removing that leaves the filter's gain
            // at f, which should be −3 dB.
            EXPECT_NEAR(static_cast<double>(r.leq) - 10.0 * std::log10(0.5), -3.0, kEdgeTolDb)
                << static_cast<unsigned>(c.type) << " at " << f;
        }
    }
}

TEST(Sonameter, AllPassChannelEqualsWeightedBroadband)
{
    const std::vector<float> x = sonalibtest::pinkNoise(48000 * 5);
    // The extra channel's weighting varies; the bank settings stay fixed and play no part in the
    // result.
    for (FrequencyWeighting weighting : {FrequencyWeighting::Z, FrequencyWeighting::A, FrequencyWeighting::C}) {
        Sonameter m(48000, 1, 48000);
        ASSERT_TRUE(configureMeter(m, 3, TimeWeighting::F, FrequencyWeighting::A,
                                   {FilterType::AllPass, {}, TimeWeighting::F, weighting})
                        .isOk());
        for (size_t off = 0; off < x.size(); off += 48000)
            m.addSamples(x.data() + off, 48000, 4800, 0);
        // A separate FWeight running over the whole signal gives the reference mean square.
        FWeight w(48000);
        w.init(weighting, 48000);
        std::vector<double> y(x.size());
        w.process(x.data(), y.data(), static_cast<unsigned>(x.size()));
        // Both sides include the same start transient over the full five seconds, so they agree to
        // 1e-3 dB.
        EXPECT_NEAR(statistics(m, Sonameter::kAuxBand).leq, sonalibtest::meanSquareDb(y, 0), 1e-3) << shortName(weighting);
    }
}

// Statistical levels: with N time weighting each 100 ms step's level is its mean square. Steps
// at 10 distinct levels, -10 … -100 dB, one of each, make the order statistic visible.
TEST(Sonameter, StatisticalLevelsAreExactOrderStatisticsOfTheSteps)
{
    Sonameter m(48000, 1, 48000);
    ASSERT_TRUE(configureMeter(m, 0, TimeWeighting::F, FrequencyWeighting::A,
                               {FilterType::AllPass, {}, TimeWeighting::N, FrequencyWeighting::Z}, {10, 50, 90})
                    .isOk());
    std::vector<float> x(48000);
    for (int step = 0; step < 10; ++step) {
        // A constant of value v has mean square v²: level −10·(step+1) dB, order scrambled.
        const int rank = (step * 7) % 10;
        // Rank r gives a level of −(r+1) dB. For example, rank 3 gives v = 10^(−0.2) ≈ 0.631, mean
        // square ≈ 0.398, −4 dB.
        const float v = static_cast<float>(std::pow(10.0, -(rank + 1) / 20.0));
        for (int i = 0; i < 4800; ++i)
            x[static_cast<size_t>(step * 4800 + i)] = v;
    }
    m.addSamples(x.data(), 48000, 4800, 1);
    const structBandResult r = statistics(m, Sonameter::kAuxBand);
    // Descending -1 … -10 dB: L10 is the 1st (k = ceil(1) − 1 = 0), L50 the 5th, L90 the 9th.
    // The first step starts with the filters' 3-sample pipeline fill (3 of 4800 samples zero,
    // -0.003 dB), so the tolerance is 0.005 dB, far below the 1 dB between ranks.
    constexpr double kStepTolDb = 0.005;
    EXPECT_NEAR(r.percentiles[0], -1.0, kStepTolDb);
    EXPECT_NEAR(r.percentiles[1], -5.0, kStepTolDb);
    EXPECT_NEAR(r.percentiles[2], -9.0, kStepTolDb);
    EXPECT_NEAR(r.lmax, -1.0, kStepTolDb);
    EXPECT_NEAR(r.lmin, -10.0, kStepTolDb);
    // One second of input yields one short Leq, which spans all 48000 samples.
    ASSERT_EQ(m.getShortLeq(Sonameter::kAuxBand).size(), 1U);
    EXPECT_EQ(m.getShortLeq(Sonameter::kAuxBand)[0].count(), 48000U);
}

TEST(Sonameter, TimeWeightingStartsFromFirstStepUnlessWarmedUp)
{
    const std::vector<float> x = sonalibtest::sine(1000.0, 1.0, 48000);
    // Cold start: no rise from silence, so Lmin stays near the steady level (−3 dB).
    Sonameter cold(48000, 1, 48000);
    const structChannel slow{FilterType::AllPass, {}, TimeWeighting::S, FrequencyWeighting::Z};
    ASSERT_TRUE(configureMeter(cold, 0, TimeWeighting::F, FrequencyWeighting::A, slow).isOk());
    cold.addSamples(x.data(), 48000, 4800, 0);
    // −3.01 dB is 10·lg 0.5, the steady level of the unit sine.
    EXPECT_NEAR(statistics(cold, Sonameter::kAuxBand).lmin, -3.01, 0.05);
    // Warmed up with silence: the S level rises from silence, so Lmin is far below.
    Sonameter warm(48000, 1, 48000);
    ASSERT_TRUE(configureMeter(warm, 0, TimeWeighting::F, FrequencyWeighting::A, slow).isOk());
    const std::vector<float> silence(4800, 0.0F);
    // 100 ms of silence are enough to start the S weighting from near zero.
    warm.warmUp(silence.data(), 4800);
    warm.addSamples(x.data(), 48000, 4800, 0);
    const structBandResult r = statistics(warm, Sonameter::kAuxBand);
    EXPECT_LT(r.lmin, -40.0F);
    // 1 s at τ = 1 s rises only from about −∞ to about −5 dB, yet Leq still matches the steady
    // −3.01 dB.
    EXPECT_NEAR(r.leq, -3.01, 0.01);   // the warm-up audio is not counted
}

TEST(Sonameter, PreConditionScalesEverySampleAlike)
{
    Sonameter m(48000, 1, 48000);
    const std::vector<int16_t> s = {27600, -27600, 1, 0, 32767, -32768};
    const std::vector<int32_t> flags = {1};
    std::vector<float> out(s.size());
    // Going by the expected values, every output is the sample times 2 times 10. For example, 1
    // gives 20 and −32768 gives −655360.
    m.preCondition(s.data(), out.data(), flags.data(), s.size(), 2.0F, 10.0F);
    EXPECT_EQ(out[0], 552000.0F);   // exactly the overload threshold (2 × 27600) × 10
    EXPECT_EQ(out[1], -552000.0F);
    EXPECT_EQ(out[2], 20.0F);
    EXPECT_EQ(out[3], 0.0F);
    EXPECT_EQ(out[5], -655360.0F);
}

TEST(Sonameter, UnconfiguredBandsAndBadConfigurations)
{
    Sonameter m(48000, 1, 48000);
    // Third-octave bank with no extra channel; this is the state each refused configuration must
    // keep.
    ASSERT_TRUE(configureMeter(m, 3, TimeWeighting::F, FrequencyWeighting::A).isOk());
    std::vector<float> p(2);
    float leq = 0.0F;
    // Band 2 is not configured, so the call returns false and still writes the −100 dB floor to
    // leq.
    EXPECT_FALSE(m.getStatistics(2, &leq, nullptr, nullptr, &p, nullptr));   // octave band
    EXPECT_EQ(leq, -100.0F);
    // With no extra channel there are no short Leqs for its band.
    EXPECT_TRUE(m.getShortLeq(Sonameter::kAuxBand).empty());
    // A refused configuration says why and leaves the meter as it was: third octaves, no channel.
    const struct {
        unsigned bandsPerOctave;
        TimeWeighting bankTime;
        structChannel channel;
        const char* why;
    } refused[] = {
        {3, TimeWeighting::F, {FilterType::BandPass, {100.0F, 30000.0F}, TimeWeighting::F, FrequencyWeighting::A}, "edge"},
        {3, TimeWeighting::F, {static_cast<FilterType>(5), {100.0F, 1000.0F}, TimeWeighting::F, FrequencyWeighting::A}, "type"},
        {3, static_cast<TimeWeighting>(7), {}, "unknown time weighting"},
        {2, TimeWeighting::F, {}, "unknown band set"},
    };
    // After each refusal, the third-octave band still answers and the extra channel stays off,
    // which shows the earlier configuration survived.
    for (const auto& r : refused) {
        const Status status = configureMeter(m, r.bandsPerOctave, r.bankTime, FrequencyWeighting::A, r.channel);
        EXPECT_FALSE(status.isOk()) << r.why;
        // The refusal message must contain the word in why, so each case proves which check
        // refused it.
        EXPECT_NE(status.message().find(r.why), std::string::npos) << status.message();
        EXPECT_TRUE(m.getStatistics(Sonameter::kFirstThirdOctaveBand, &leq, nullptr, nullptr, &p, nullptr)) << r.why;
        EXPECT_FALSE(m.auxEnabled()) << r.why;
    }
    // Silence reads the floor, never -inf or nan.
    const std::vector<float> silence(48000, 0.0F);
    // One second of zeros through the still-configured third-octave bank.
    m.addSamples(silence.data(), 48000, 4800, 0);
    float lmin = 0.0F;
    // Band 14 is a third-octave band here; its Leq and Lmin must read exactly the −100 dB floor.
    m.getStatistics(14, &leq, &lmin, nullptr, nullptr, nullptr);
    EXPECT_EQ(leq, -100.0F);
    EXPECT_EQ(lmin, -100.0F);
}

} // namespace
