// Frequency and time weighting against IEC 61672-1 (reference tables) and closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "sonalib/fweight.h"
#include "sonalib/sonameter.h"
#include "sonalib/tweight.h"
#include "support/reference_json.h"
#include "signal_util.h"

using namespace Sonalib;
using testsupport::number;
using testsupport::referenceTables;

namespace {

constexpr double kFs = 48000.0;
constexpr double kWeightingTolDb = 0.1;        // 10 Hz – 16 kHz, far inside class 1
constexpr double kWeightingTolTopDb = 0.3;     // 20 kHz
constexpr double kBurstTolDb = 0.1;            // bursts of 10 ms and longer
constexpr double kShortBurstTolDb = 0.3;       // shorter bursts (class 1 allows ±1 dB and more)

const testsupport::Json& iec61672() { return referenceTables().at("iec_61672_1_2013"); }

TEST(FWeight, DesignResponseMatchesTable3AtExactFrequencies)
{
    FWeight w(48000);
    for (const auto& row : iec61672().at("table3_frequency_weightings")) {
        const double f = number(row.at("exact_hz"));
        const double tol = f > 17000.0 ? kWeightingTolTopDb : kWeightingTolDb;
        EXPECT_NEAR(w.responseDb(FWeight::A, f), number(row.at("A_analytic_db")), tol) << f << " Hz A";
        EXPECT_NEAR(w.responseDb(FWeight::C, f), number(row.at("C_analytic_db")), tol) << f << " Hz C";
        EXPECT_EQ(w.responseDb(FWeight::Z, f), 0.0);
        // The printed (rounded) design goals are within 0.05 dB of the formula values.
        EXPECT_NEAR(w.responseDb(FWeight::A, f), number(row.at("A_db")), tol + 0.05) << f << " Hz A printed";
    }
}

// The running filter, not only its design: a steady tone through ProcessAll gives Z, C and A
// at their table values.
TEST(FWeight, ProcessAllOutputsZCAForTonesAtTableFrequencies)
{
    for (const auto& row : iec61672().at("table3_frequency_weightings")) {
        const double f = number(row.at("exact_hz"));
        if (f < 30.0)
            continue;   // slow tones are covered by the design response above
        FWeight w(48000);
        ASSERT_EQ(w.init(FWeight::All, 48000), 1);
        const size_t n = 48000;
        std::vector<float> x = sonalibtest::sine(f, 1.0, n);
        std::vector<float> z(n), c(n), a(n);
        w.ProcessAll(x.data(), z.data(), c.data(), a.data(), static_cast<unsigned>(n));
        // Mean square over whole periods of the second half.
        const size_t window = static_cast<size_t>(std::lround(std::floor(f * 0.5) / f * kFs));
        auto levelDb = [&](const std::vector<float>& y) {
            double e = 0.0;
            for (size_t i = n - window; i < n; ++i)
                e += static_cast<double>(y[i]) * static_cast<double>(y[i]);
            return 10.0 * std::log10(e / static_cast<double>(window) / 0.5);
        };
        const double tol = (f > 17000.0 ? kWeightingTolTopDb : kWeightingTolDb) + 0.01;
        EXPECT_NEAR(levelDb(z), 0.0, 0.01) << f;
        EXPECT_NEAR(levelDb(c), number(row.at("C_analytic_db")), tol) << f;
        EXPECT_NEAR(levelDb(a), number(row.at("A_analytic_db")), tol) << f;
    }
}

// The weighting runs its sections software-pipelined in pairs of samples and drains the
// pipeline at the end of every call, and calls of 256 samples or more run as four segments side
// by side whose start states are handed on: cutting the input anywhere must not change the
// output beyond rounding (the segments' start-state responses are added from precomputed unit
// responses, so the two paths round differently, by far less than 1e-9 of the peak).
TEST(FWeight, OutputDoesNotDependOnBlockSize)
{
    const std::vector<float> x = sonalibtest::pinkNoise(20000);
    for (unsigned code : {FWeight::A, FWeight::C, FWeight::Z}) {
        FWeight whole(48000);
        ASSERT_EQ(whole.init(code, 48000), 1);
        std::vector<double> reference(x.size());
        whole.process(x.data(), reference.data(), static_cast<unsigned>(x.size()));
        double peak = 0.0;
        for (double v : reference)
            peak = std::max(peak, std::fabs(v));
        for (const std::vector<unsigned>& sizes :
             std::vector<std::vector<unsigned>>{
                 {1}, {2}, {3}, {4}, {5}, {1, 2, 3, 4, 5, 6, 7}, {4096}, {999}, {256, 255}, {257, 4097, 1}}) {
            FWeight cut(48000);
            cut.init(code, 48000);
            std::vector<double> y(x.size());
            for (size_t off = 0, i = 0; off < x.size(); ++i) {
                const unsigned n = static_cast<unsigned>(std::min<size_t>(sizes[i % sizes.size()], x.size() - off));
                cut.process(x.data() + off, y.data() + off, n);
                off += n;
            }
            double worst = 0.0;
            for (size_t i = 0; i < x.size(); ++i)
                worst = std::max(worst, std::fabs(y[i] - reference[i]));
            EXPECT_LE(worst, 1e-9 * peak) << code << " cut in " << sizes.size() << " sizes from " << sizes[0];
        }
        // ProcessAll's A and C match the single weightings.
        FWeight all(48000);
        all.init(FWeight::All, 48000);
        std::vector<float> z(x.size()), c(x.size()), a(x.size());
        all.ProcessAll(x.data(), z.data(), c.data(), a.data(), static_cast<unsigned>(x.size()));
        const std::vector<float>& same = code == FWeight::A ? a : (code == FWeight::C ? c : z);
        for (size_t i = 0; i < x.size(); i += 97)
            EXPECT_NEAR(same[i], reference[i], 1e-6 * peak) << code << " at " << i;
    }
}

TEST(FWeight, RejectsUnknownCodes)
{
    FWeight w(48000);
    EXPECT_EQ(w.init(4, 48000), 0);
    EXPECT_EQ(w.init(FWeight::C, 48000), 1);
    EXPECT_EQ(w.code(), FWeight::C);
}

TEST(TWeight, StepResponseAndDecayRates)
{
    const auto& tw = iec61672().at("time_weighting");
    struct Case {
        unsigned code;
        double tau;
        const char* decayKey;
    } cases[] = {{TWeight::F, number(tw.at("tau_F_s")), "decay_rate_F_db_per_s"},
                 {TWeight::S, number(tw.at("tau_S_s")), "decay_rate_S_db_per_s"}};
    for (const Case& c : cases) {
        TWeight t(c.code, 48000, 48000);
        // A unit step reaches 1 − 1/e after tau.
        std::vector<double> ms(static_cast<size_t>(c.tau * kFs), 1.0);
        t.process(ms.data(), static_cast<unsigned>(ms.size()));
        EXPECT_NEAR(ms.back(), 1.0 - std::exp(-1.0), 1e-4);
        // Then silence: the level falls at 10·lg(e)/tau dB/s.
        std::vector<double> decay(48000, 0.0);
        t.process(decay.data(), 48000);
        const double rate = 10.0 * std::log10(decay[4799] / decay[28799]) / 0.5;
        const auto& limits = tw.at(c.decayKey);
        EXPECT_NEAR(rate, 10.0 * std::log10(std::exp(1.0)) / c.tau, 0.01);
        EXPECT_GE(rate - number(limits.at("design_goal")), number(limits.at("lower")));
        EXPECT_LE(rate - number(limits.at("design_goal")), number(limits.at("upper")));
        EXPECT_NEAR(rate, number(limits.at("design_goal")), 0.05);
    }
}

// Table 4: 4 kHz tone bursts, A-weighted, through the meter's all-pass channel; Lmax minus the
// steady level against 10·lg(1 − exp(−Td/tau)).
TEST(Sonameter, ToneburstMaximaMatchTable4)
{
    const auto& table = iec61672().at("table4_toneburst");
    struct Series {
        const char* key;
        TimeWeighting time;
        double tau;
    } series[] = {{"LAFmax", TimeWeighting::F, 0.125}, {"LASmax", TimeWeighting::S, 1.0}};
    for (const Series& s : series) {
        Sonameter steady(48000, 1, 48000);
        const sonalibtest::structChannel channel{FilterType::AllPass, {}, s.time, FrequencyWeighting::A};
        ASSERT_TRUE(sonalibtest::configureMeter(steady, 0, TimeWeighting::F, FrequencyWeighting::A, channel).isOk());
        std::vector<float> tone = sonalibtest::sine(4000.0, 1.0, 48000 * 4);
        steady.warmUp(tone.data(), 48000);
        steady.addSamples(tone.data() + 48000, 48000 * 3, 4800, 0);
        float steadyLeq = 0.0F;
        steady.getStatistics(Sonameter::kAuxBand, &steadyLeq, nullptr, nullptr, nullptr, nullptr);

        for (const auto& row : table.at(s.key)) {
            const double td = number(row.at("burst_ms")) / 1000.0;
            const size_t burst = static_cast<size_t>(std::lround(td * kFs));
            Sonameter m(48000, 1, 48000);
            ASSERT_TRUE(sonalibtest::configureMeter(m, 0, TimeWeighting::F, FrequencyWeighting::A, channel).isOk());
            std::vector<float> silence(48000, 0.0F);
            m.warmUp(silence.data(), 48000);
            std::vector<float> x(static_cast<size_t>(kFs * (td + 3.0)), 0.0F);
            const std::vector<float> b = sonalibtest::sine(4000.0, 1.0, burst);
            std::copy(b.begin(), b.end(), x.begin() + 4800);
            m.addSamples(x.data(), static_cast<unsigned>(x.size()), 4800, 0);
            float lmax = 0.0F;
            m.getStatistics(Sonameter::kAuxBand, nullptr, nullptr, &lmax, nullptr, nullptr);
            const double expected = 10.0 * std::log10(1.0 - std::exp(-td / s.tau));
            EXPECT_NEAR(expected, number(row.at("formula_db")), 0.001);
            const double measured = static_cast<double>(lmax - steadyLeq);
            EXPECT_NEAR(measured, expected, td >= 0.010 ? kBurstTolDb : kShortBurstTolDb)
                << s.key << " " << number(row.at("burst_ms")) << " ms";
            EXPECT_GE(measured - number(row.at("delta_ref_db")), number(row.at("class1").at("lower")));
            EXPECT_LE(measured - number(row.at("delta_ref_db")), number(row.at("class1").at("upper")));
        }
    }
}

} // namespace
