// A steady tone reads steady in its band: through the whole meter, its time-weighted level
// ripples no more than an analog exponential meter's does, and its one-second Leqs no more than
// the exact one-second means of its square.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "sonalib/dsp.h"
#include "sonalib/octave_filter.h"
#include "sonalib/sonameter.h"
#include "signal_util.h"

using namespace Sonalib;

namespace {

constexpr double kExcessTolDb = 0.1;
constexpr unsigned kMeasuredSeconds = 4;

// Peak-to-peak in dB of a mean square that ripples by ±ratio around its mean.
double peakToPeakDb(double ratio) { return 10.0 * std::log10((1.0 + ratio) / (1.0 - ratio)); }

// The square of a tone at f is mean·(1 − cos 2ωt); an exponential average with time constant
// tau passes the 2f part by 1/√(1 + (4πf·tau)²).
double analogRippleDb(double frequencyHz, double tauSeconds)
{
    const double x = 4.0 * std::numbers::pi * frequencyHz * tauSeconds;
    return peakToPeakDb(1.0 / std::sqrt(1.0 + x * x));
}

// The mean of that square over a window of T seconds departs from its mean by at most
// 1/(2πf·T). A one-second block holds 23 or 24 samples of the lowest bands' rate (23.4 Hz), so
// the shortest window is one such sample short of a second.
double oneSecondLeqSwingDb(double frequencyHz)
{
    const double window = 1.0 - 1.0 / 23.4375;
    return peakToPeakDb(1.0 / (2.0 * std::numbers::pi * frequencyHz * window));
}

// Tones 1/8 octave apart from 6.3 Hz to 250 Hz, and one in the upper part (1/24 octave below
// the upper edge) of the top band of every level of the bank, up to 20 kHz.
std::vector<double> toneFrequencies(unsigned bandsPerOctave)
{
    std::vector<double> tones;
    for (double f = 6.3; f <= 250.0; f *= std::pow(2.0, 1.0 / 8.0))
        tones.push_back(f);
    const OctaveFilter bank(bandsPerOctave, 48000.0);
    for (unsigned level = 0; level < bank.levelCount(); ++level) {
        int top = -1;
        for (unsigned b = 0; b < bank.bandCount(); ++b)
            if (bank.bandLevel(b) == level)
                top = std::max(top, static_cast<int>(b));
        if (top >= 0)
            tones.push_back(OctaveFilter::upperEdgeHz(bandsPerOctave, static_cast<unsigned>(top)) *
                            std::pow(2.0, -1.0 / 24.0));
    }
    return tones;
}

struct SteadyCase {
    unsigned bandsPerOctave;
    TimeWeighting timeWeighting;
};

class SteadyTone : public ::testing::TestWithParam<SteadyCase> {};

TEST_P(SteadyTone, RipplesNoMoreThanAnAnalogMeterInItsBand)
{
    const SteadyCase c = GetParam();
    const double tau = TWeight::tauSeconds(TWeight::codeOf(c.timeWeighting));
    for (const double f : toneFrequencies(c.bandsPerOctave)) {
        unsigned band = 0;
        while (!(f < OctaveFilter::upperEdgeHz(c.bandsPerOctave, band)))
            ++band;
        // Warm-up: the band filter settles (near the top of the lowest level, where its poles
        // and the decimators' lie close to half the rate, to 0.01 dB after some 14 / bandwidth
        // seconds), then the time weighting, which starts near silence.
        const double bandwidth =
            OctaveFilter::upperEdgeHz(c.bandsPerOctave, band) - OctaveFilter::lowerEdgeHz(c.bandsPerOctave, band);
        const unsigned warmSamples = static_cast<unsigned>((14.0 / bandwidth + 7.0 * tau + 0.2) * 48000.0);
        const std::vector<float> x = sonalibtest::sine(f, 0.25, warmSamples + kMeasuredSeconds * 48000);

        Sonameter m(48000, 1, 48000);
        ASSERT_TRUE(
            sonalibtest::configureMeter(m, c.bandsPerOctave, c.timeWeighting, FrequencyWeighting::Z, {}, {10, 90}).isOk());
        m.warmUp(x.data(), warmSamples);
        for (unsigned s = 0; s < kMeasuredSeconds; ++s)
            m.addSamples(x.data() + warmSamples + s * 48000, 48000, 4800, 48000);

        const unsigned meterBand =
            band + (c.bandsPerOctave == 1 ? Sonameter::kFirstOctaveBand : Sonameter::kFirstThirdOctaveBand);
        float leq = 0.0F, lmin = 0.0F, lmax = 0.0F;
        std::vector<float> p;
        m.getStatistics(meterBand, &leq, &lmin, &lmax, &p, nullptr);
        const double analog = analogRippleDb(f, tau);
        EXPECT_LE(lmax - lmin, analog + kExcessTolDb) << f << " Hz, Leq " << leq;
        EXPECT_LE(p[0] - p[1], analog + kExcessTolDb) << f << " Hz, Leq " << leq;

        float lo = 1000.0F, hi = -1000.0F;
        for (const Leq& second : m.getShortLeq(meterBand)) {
            const float level = Dsp::powerToDb(second.GetLeq());
            lo = std::min(lo, level);
            hi = std::max(hi, level);
        }
        EXPECT_LE(hi - lo, oneSecondLeqSwingDb(f) + kExcessTolDb) << f << " Hz, Leq " << leq;
    }
}

INSTANTIATE_TEST_SUITE_P(BanksAndTimeWeightings, SteadyTone,
                         ::testing::Values(SteadyCase{3, TimeWeighting::F}, SteadyCase{3, TimeWeighting::S},
                                           SteadyCase{1, TimeWeighting::F}, SteadyCase{1, TimeWeighting::S}),
                         [](const ::testing::TestParamInfo<SteadyCase>& param) {
                             return std::string(param.param.bandsPerOctave == 1 ? "Octave" : "ThirdOctave") +
                                    (param.param.timeWeighting == TimeWeighting::F ? "F" : "S");
                         });

} // namespace
