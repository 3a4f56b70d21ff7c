// The rating's methods against closed forms: multisines whose band and critical band powers are
// sums of their components' powers, and the F time weighting's exponential response to a step.
#include <fftw3.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

#include "sonalib/narrow_band.h"
#include "sonalib/octave_filter.h"
#include "statistics/rating.h"

namespace {

constexpr unsigned kRate = 48000;
constexpr double kTauF = 0.125;

// One second of cosines on every whole hertz from lowHz to highHz, component f of power
// powerOf(f) (mean square), random phases; then repeated to seconds.
std::vector<float> multisine(const std::function<double(double)>& powerOf, unsigned lowHz, unsigned highHz,
                             unsigned seconds, unsigned seed = 3)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> phase(0.0, 2.0 * std::numbers::pi);
    std::vector<fftwf_complex> spectrum(kRate / 2 + 1);
    for (auto& c : spectrum)
        c[0] = c[1] = 0.0F;
    for (unsigned f = lowHz; f <= highHz; ++f) {
        const double half = std::sqrt(2.0 * powerOf(f)) / 2.0;   // a cos = (a/2)(e^+ + e^-)
        const double p = phase(gen);
        spectrum[f][0] = static_cast<float>(half * std::cos(p));
        spectrum[f][1] = static_cast<float>(half * std::sin(p));
    }
    std::vector<float> period(kRate);
    fftwf_plan plan = fftwf_plan_dft_c2r_1d(kRate, spectrum.data(), period.data(), FFTW_ESTIMATE);
    fftwf_execute(plan);
    fftwf_destroy_plan(plan);
    std::vector<float> x;
    x.reserve(static_cast<size_t>(kRate) * seconds);
    for (unsigned s = 0; s < seconds; ++s)
        x.insert(x.end(), period.begin(), period.end());
    return x;
}

void addSine(std::vector<float>& x, double frequencyHz, double power, size_t from = 0,
             const std::function<double(double)>& gainAt = nullptr)
{
    const double a = std::sqrt(2.0 * power);
    for (size_t i = from; i < x.size(); ++i) {
        const double t = static_cast<double>(i - from) / kRate;
        const double g = gainAt ? gainAt(t) : 1.0;
        x[i] += static_cast<float>(g * a * std::sin(2.0 * std::numbers::pi * frequencyHz * t));
    }
}

// The rating's measure of the samples, as a worker takes it: the first second runs the LpAF
// filters uncounted.
structRatingMeasure measure(const std::vector<float>& x, FileTime start = 0)
{
    structRatingMeasure m;
    Sonalib::NarrowBandSpectrum spectrum;
    Sonalib::LpafSeries lpaf;
    lpaf.warmUp(x.data(), kRate);
    for (size_t p = 0; p < x.size(); p += kRate) {
        const auto n = static_cast<unsigned>(std::min<size_t>(kRate, x.size() - p));
        spectrum.addSamples(x.data() + p, n);
        lpaf.addSamples(x.data() + p, n);
    }
    m.powerSum = spectrum.powerSum();
    m.frames = spectrum.frames();
    m.lpaf.push_back({start + kTicksPerSecond / 100, lpaf.takeLevels()});
    m.audioSamples = x.size();
    return m;
}

structRatingRow rowOf(const std::vector<float>& x)
{
    return ratingRowOf(measure(x), 50.0, structClockTime{});
}

// IEC 61672-1's A-weighting in closed form (its equation E.6), in dB.
double aWeightingDb(double f)
{
    const double f2 = f * f;
    const double num = 12194.0 * 12194.0 * f2 * f2;
    const double den = (f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) * (f2 + 12194.0 * 12194.0);
    return 20.0 * std::log10(num / den) + 2.0;
}

double db(double power) { return 10.0 * std::log10(power); }

// Annex K: pink noise (power 1/f per hertz), a sine added to one band's centre component so that the
// band's excess over its louder neighbour is the threshold plus offset.
TEST(RatingTest, ThirdOctaveScreeningFlagsAtAndOverEachThreshold)
{
    struct Case {
        unsigned band;        // third-octave number
        double thresholdDb;
        const char* name;
    };
    const Case cases[] = {{12, 15.0, "100Hz"}, {16, 8.0, "250Hz"}, {25, 5.0, "2kHz"}};
    auto pink = [](double f) { return 1e-3 / f; };
    for (const Case& c : cases) {
        auto bandPower = [&](unsigned band) {
            double sum = 0.0;
            for (unsigned f = 20; f <= 14000; ++f)
                if (f >= Sonalib::OctaveFilter::lowerEdgeHz(3, band) && f < Sonalib::OctaveFilter::upperEdgeHz(3, band))
                    sum += pink(f);
            return sum;
        };
        const double louder = std::max(bandPower(c.band - 1), bandPower(c.band + 1));
        const double own = bandPower(c.band);
        const double centreHz = std::round(Sonalib::OctaveFilter::midbandHz(3, c.band));
        for (const double offset : {-1.0, 0.0, 1.0}) {
            const double sinePower = louder * std::pow(10.0, (c.thresholdDb + offset) / 10.0) - own;
            auto powerOf = [&](double f) { return pink(f) + (f == centreHz ? sinePower : 0.0); };
            const structRatingRow row = rowOf(multisine(powerOf, 20, 14000, 30));
            const bool flagged = std::find(row.tonalBands.begin(), row.tonalBands.end(), c.name) != row.tonalBands.end();
            EXPECT_EQ(flagged, offset >= 0.0) << c.name << " at threshold " << offset << " dB";
            EXPECT_LE(row.tonalBands.size(), 1U) << c.name;
        }
    }
}

// The reference method: a sine in white noise (power p per hertz) at levels that give dLta 3.6,
// 8.6 and 13.6 dB, at 1 kHz (critical band 200 Hz) and 4 kHz (800 Hz). Lpn is the A-weighted
// noise in the critical band, Lpt the sine's A-weighted power.
TEST(RatingTest, ToneAudibilityOfASineInWhiteNoise)
{
    constexpr double kAudibilityTolDb = 1.0;
    constexpr double p = 1e-6;
    for (const double toneHz : {1000.0, 4000.0}) {
        const double band = toneHz <= 500.0 ? 100.0 : 0.2 * toneHz;
        double noise = 0.0;
        for (double f = std::ceil(toneHz - band / 2); f <= toneHz + band / 2; f += 1.0)
            noise += p * std::pow(10.0, aWeightingDb(f) / 10.0);
        const double masking = db(noise);
        const double term = 2.0 + std::log10(1.0 + std::pow(toneHz / 502.0, 2.5));
        for (const auto& [target, kt] : {std::pair{3.6, 0.0}, {8.6, 4.6}, {13.6, 6.0}}) {
            const double toneDb = target - term + masking;   // A-weighted
            const double sinePower = std::pow(10.0, (toneDb - aWeightingDb(toneHz)) / 10.0);
            std::vector<float> x = multisine([&](double) { return p; }, 20, 14000, 30);
            addSine(x, toneHz + 0.37, sinePower);
            const structRatingRow row = rowOf(x);
            ASSERT_TRUE(row.tone.has_value()) << toneHz << " Hz, dLta " << target;
            EXPECT_NEAR(row.tone->frequencyHz, toneHz, 1.0);
            EXPECT_NEAR(row.tone->maskingDb, masking, 0.5) << toneHz;
            EXPECT_NEAR(row.tone->audibilityDb, target, kAudibilityTolDb) << toneHz;
            EXPECT_NEAR(row.tone->adjustmentDb, kt, kt == 0.0 || kt == 6.0 ? 0.0 : kAudibilityTolDb) << toneHz;
        }
    }
    // Two sines 30 Hz apart inside one critical band count together.
    std::vector<float> x = multisine([&](double) { return p; }, 20, 14000, 30);
    const double each = 200.0 * p * 10.0;   // each 10 dB over the band's noise
    addSine(x, 1000.37, each);
    addSine(x, 1030.37, each);
    const structRatingRow row = rowOf(x);
    ASSERT_TRUE(row.tone.has_value());
    EXPECT_NEAR(row.tone->toneDb, db(each * std::pow(10.0, aWeightingDb(1000.0) / 10.0) +
                                     each * std::pow(10.0, aWeightingDb(1030.0) / 10.0)),
                0.5);
}

// LpAF after a sine of r times the background's A-weighted power switches on: Lb + 10 lg(1 + r(1 −
// e^(−t/τ))). Its slope falls to 10 dB/s at t1; the onset is the rise up to there.
struct structExpectedOnset {
    double seconds, levelDifferenceDb, prominence;
};
structExpectedOnset stepOnset(double r)
{
    auto slope = [r](double t) {
        const double e = std::exp(-t / kTauF);
        return 10.0 / std::log(10.0) * r * e / kTauF / (1.0 + r * (1.0 - e));
    };
    double lo = 0.0, hi = 5.0;
    for (int i = 0; i < 100; ++i)
        (slope((lo + hi) / 2) > 10.0 ? lo : hi) = (lo + hi) / 2;
    const double ld = 10.0 * std::log10(1.0 + r * (1.0 - std::exp(-lo / kTauF)));
    return {lo, ld, 3.0 * std::log10(ld / lo) + 2.0 * std::log10(ld)};
}

// Pink noise of about -30 dB(A) re 1.
std::vector<float> background(unsigned seconds)
{
    return multisine([](double f) { return 1e-4 / f; }, 20, 14000, seconds);
}

TEST(RatingTest, ImpulsesFromStepsAndSlowRises)
{
    constexpr double kProminenceTol = 0.5;
    const double backgroundPower = [] {
        double a = 0.0;
        for (unsigned f = 20; f <= 14000; ++f)
            a += 1e-4 / f * std::pow(10.0, aWeightingDb(f) / 10.0);
        return a;
    }();

    // A 1 kHz tone switched on 40 dB above the background at 3.5 s.
    {
        std::vector<float> x = background(6);
        addSine(x, 1000.0, backgroundPower * 1e4, 3 * kRate + kRate / 2);
        const auto onset = mostProminentOnset(measure(x).lpaf);
        ASSERT_TRUE(onset.has_value());
        const structExpectedOnset expected = stepOnset(1e4);
        EXPECT_NEAR(onset->levelDifferenceDb, expected.levelDifferenceDb, 1.0);
        EXPECT_NEAR(onset->prominence, expected.prominence, kProminenceTol);
        EXPECT_NEAR(onset->adjustmentDb, 1.8 * (expected.prominence - 5.0), 1.8 * kProminenceTol);
        EXPECT_NEAR(static_cast<double>(onset->start) / kTicksPerSecond, 3.5, 0.02);
    }
    // A tone rising at 5 dB/s from the background's level to 30 dB above it.
    {
        std::vector<float> x = background(10);
        addSine(x, 1000.0, backgroundPower, kRate, [](double t) { return std::pow(10.0, std::min(t, 6.0) * 5.0 / 20.0); });
        const auto onset = mostProminentOnset(measure(x).lpaf);
        EXPECT_TRUE(!onset || onset->adjustmentDb == 0.0);
    }
    // Steps of 10, 30 and 20 dB at 2, 5 and 8 s, each for 1 s: the 30 dB one is reported.
    {
        std::vector<float> x = background(11);
        for (const auto& [at, rise] : {std::pair{2.0, 10.0}, {5.0, 30.0}, {8.0, 20.0}})
            addSine(x, 1000.0, backgroundPower * std::pow(10.0, rise / 10.0), static_cast<size_t>(at * kRate),
                    [](double t) { return t < 1.0 ? 1.0 : 0.0; });
        const auto onset = mostProminentOnset(measure(x).lpaf);
        ASSERT_TRUE(onset.has_value());
        EXPECT_NEAR(static_cast<double>(onset->start) / kTicksPerSecond, 5.0, 0.02);
        EXPECT_NEAR(onset->prominence, stepOnset(std::pow(10.0, 3.0)).prominence, kProminenceTol);
    }
}

} // namespace
