// The rating's level meter blocks against closed forms: a sine's power in the narrow-band spectrum,
// and LpAF after a 1 kHz tone switched on (A weighting 0 dB there; F: 1 − e^(−t/τ)), whatever the
// blocks the audio comes in.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "sonalib/narrow_band.h"
#include "sonalib/signal_util.h"

namespace {

constexpr unsigned kRate = 48000;

TEST(NarrowBandTest, SinePowerOverItsMainLobe)
{
    constexpr double kPowerTolDb = 0.05;
    const double lineHz = 48000.0 / Sonalib::NarrowBandSpectrum::kPoints;
    for (const double hz : {1000.0, 1001.3, 63.7}) {
        const auto x = sonalibtest::sine(hz, 0.5, 10 * kRate);
        Sonalib::NarrowBandSpectrum spectrum;
        spectrum.addSamples(x.data(), static_cast<unsigned>(x.size()));
        ASSERT_EQ(spectrum.frames(), 10U * kRate / Sonalib::NarrowBandSpectrum::kPoints);
        const auto peak = static_cast<size_t>(std::lround(hz / lineHz));
        double lobe = 0.0;
        for (size_t k = peak - 3; k <= peak + 3; ++k)
            lobe += spectrum.powerSum()[k] / static_cast<double>(spectrum.frames());
        EXPECT_NEAR(10.0 * std::log10(lobe), 10.0 * std::log10(0.125), kPowerTolDb) << hz;   // a²/2
    }
}

TEST(NarrowBandTest, LpafOfASwitchedOnToneInAnyBlocks)
{
    constexpr double kLevelTolDb = 0.1;
    constexpr double kTau = 0.125;
    const auto tone = sonalibtest::sine(1000.0, 0.5, kRate);
    std::vector<float> x(kRate, 0.0F);
    x.insert(x.end(), tone.begin(), tone.end());   // silence, then the tone from 1 s
    std::vector<float> reference;
    for (const unsigned block : {48000U, 1U, 7U, 480U, 4096U}) {
        Sonalib::LpafSeries lpaf;
        for (size_t p = 0; p < x.size(); p += block)
            lpaf.addSamples(x.data() + p, static_cast<unsigned>(std::min<size_t>(block, x.size() - p)));
        const std::vector<float> levels = lpaf.takeLevels();
        ASSERT_EQ(levels.size(), 200U);
        if (reference.empty()) {
            reference = levels;
            for (const unsigned step : {112U, 125U, 150U, 199U}) {   // 0.12, 0.25, 0.5, 1 s after the switch
                const double t = (step + 1) * 0.01 - 1.0;
                EXPECT_NEAR(levels[step], 10.0 * std::log10(0.125 * (1.0 - std::exp(-t / kTau))), kLevelTolDb) << t;
            }
        } else {
            for (size_t i = 0; i < levels.size(); ++i)
                ASSERT_NEAR(levels[i], reference[i], 1e-4) << "block " << block << " step " << i;
        }
    }
}

} // namespace
