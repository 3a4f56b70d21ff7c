// The octave and third-octave bank against IEC 61260-1 class 1, measured with steady tones fed
// at the input rate (so the decimators' aliasing counts), and its energy balance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "sonalib/iir.h"
#include "sonalib/octave_filter.h"
#include "sonalib/sonameter.h"
#include "support/reference_json.h"
#include "signal_util.h"

using namespace Sonalib;
using testsupport::number;
using testsupport::referenceTables;

namespace {

constexpr double kFs = 48000.0;
constexpr double kMidbandTolDb = 0.1;
constexpr double kToneLevelTolDb = 0.1;
constexpr double kPinkSumTolDb = 0.3;

const testsupport::Json& iec61260() { return referenceTables().at("iec_61260_1_2014"); }

// Gain in dB of band (0 = lowest) for a steady tone: the band output's mean square after the
// filters have settled, over 600 samples of the band's own rate, against the tone's 0.5.
double toneGainDb(OctaveFilter& bank, unsigned band, double frequencyHz)
{
    bank.reset();
    const unsigned level = bank.bandLevel(band);
    const unsigned lane = bank.bandLane(band);
    const uint64_t settle = 400ULL << level;
    std::vector<double> x(OctaveFilter::kChunk);
    double energy = 0.0;
    uint64_t count = 0;
    const double w = 2.0 * std::numbers::pi * frequencyHz / kFs;
    for (uint64_t t = 0; count < 600; t += OctaveFilter::kChunk) {
        for (unsigned i = 0; i < OctaveFilter::kChunk; ++i)
            x[i] = std::sin(w * static_cast<double>(t + i));
        bank.process(x.data(), nullptr, OctaveFilter::kChunk);
        if (t < settle)
            continue;
        const float* y = bank.output(level);
        for (unsigned i = 0; i < bank.outputCount(level); ++i) {
            const double v = y[i * OctaveFilter::kLanes + lane];
            energy += v * v;
            ++count;
        }
    }
    return 10.0 * std::log10(energy / static_cast<double>(count) / 0.5 + 1e-30);
}

struct BankCase {
    unsigned bandsPerOctave;
    const char* table;
    const char* bandsKey;
};

class BankMask : public ::testing::TestWithParam<BankCase> {};

TEST_P(BankMask, EveryBandMeetsClass1AtEveryBreakpointBelowNyquist)
{
    const BankCase c = GetParam();
    OctaveFilter bank(c.bandsPerOctave, kFs);
    const auto& bands = iec61260().at("project_bands").at(c.bandsKey);
    ASSERT_EQ(bands.size(), bank.bandCount());
    for (unsigned b = 0; b < bank.bandCount(); ++b) {
        const double fm = number(bands.at(b).at("exact_hz"));
        // Exact mid-band and edges as tabulated.
        EXPECT_NEAR(OctaveFilter::midbandHz(c.bandsPerOctave, b), fm, 1e-5 * fm);
        EXPECT_NEAR(OctaveFilter::lowerEdgeHz(c.bandsPerOctave, b), number(bands.at(b).at("lower_edge_hz")), 1e-5 * fm);
        EXPECT_NEAR(OctaveFilter::upperEdgeHz(c.bandsPerOctave, b), number(bands.at(b).at("upper_edge_hz")), 1e-5 * fm);

        const double gainMid = toneGainDb(bank, b, fm);
        EXPECT_NEAR(gainMid, 0.0, kMidbandTolDb) << "band " << fm;
        for (const auto& row : iec61260().at(c.table)) {
            for (const char* side : {"omega_high", "omega_low"}) {
                const double f = fm * number(row.at(side));
                if (f >= kFs / 2.0 || number(row.at("octave_exponent")) == 0.0)
                    continue;
                const double relativeAttenuation = gainMid - toneGainDb(bank, b, f);
                EXPECT_GE(relativeAttenuation, number(row.at("class1").at("min_db")))
                    << "band " << fm << " Hz at " << f << " Hz";
                EXPECT_LE(relativeAttenuation, number(row.at("class1").at("max_db")))
                    << "band " << fm << " Hz at " << f << " Hz";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Banks, BankMask,
                         ::testing::Values(BankCase{1, "table1_octave", "octave_8Hz_16kHz"},
                                           BankCase{3, "table1_one_third_octave_derived",
                                                    "one_third_octave_6p3Hz_20kHz"}));

// A lane's output scale multiplies its outputs on every level, on top of the level's own
// decimation scale: a scale of 2 reads 6.02 dB more at the top level and at the deepest. The
// bank takes no more than one chunk at once.
TEST(OctaveBank, OutputScaleOnEveryLevelAndCheckedChunk)
{
    OctaveFilter bank(3, kFs);
    for (unsigned band : {0U, 35U}) {   // 6.3 Hz on level 11, 20 kHz on level 0
        const double mid = OctaveFilter::midbandHz(3, band);
        const double plain = toneGainDb(bank, band, mid);
        EXPECT_NEAR(plain, 0.0, kMidbandTolDb) << band;
        bank.setOutputScale(bank.bandLevel(band), bank.bandLane(band), 2.0);
        EXPECT_EQ(bank.outputScale(bank.bandLevel(band), bank.bandLane(band)), 2.0);
        EXPECT_NEAR(toneGainDb(bank, band, mid) - plain, 20.0 * std::log10(2.0), 1e-9) << band;
    }
    std::vector<double> x(OctaveFilter::kChunk + 1, 0.0);
    EXPECT_THROW(bank.process(x.data(), nullptr, OctaveFilter::kChunk + 1), std::length_error);
}

// The levels are filtered in pairs whose stretches depend on each call's sample counts; every
// output must still be the same number whatever the calls' lengths, with and without the extra
// lane (band-pass: paired; low-pass: a level of its own), for octaves and third octaves.
TEST(OctaveBank, OutputsDoNotDependOnCallLengths)
{
    struct structCase {
        unsigned bandsPerOctave;
        // 0 none, 1 band-pass 250 Hz – 1 kHz, 2 low-pass 1 kHz, 3 band-pass 5.6 Hz – 22.4 kHz
        // (level 0 then in double precision, the levels below in single: two sets of pairs)
        int extra;
    };
    const structCase cases[] = {{3, 0}, {3, 1}, {1, 0}, {1, 2}, {3, 3}};
    const unsigned total = 3 * 4096 + 11;
    std::vector<double> x(total), e(total);
    for (unsigned i = 0; i < total; ++i) {
        x[i] = std::sin(0.37 * i) + 0.5 * std::sin(0.0021 * i * i / total);
        e[i] = std::cos(0.11 * i);
    }
    // Each run's outputs, level after level as they come, per level in order.
    auto run = [&](const structCase& c, const std::vector<unsigned>& lengths) {
        OctaveFilter bank(c.bandsPerOctave, kFs);
        if (c.extra == 1)
            bank.setExtraLane(butterworthBandPass(3, 223.872, 1122.018, kFs));
        if (c.extra == 2)
            bank.setExtraLane(butterworthLowPass(4, 1000.0, kFs));
        if (c.extra == 3)
            bank.setExtraLane(butterworthBandPass(4, 5.6234, 22387.2, kFs));
        std::vector<std::vector<double>> out(bank.levelCount());
        unsigned done = 0;
        for (size_t j = 0; done < total; ++j) {
            const unsigned n = std::min(lengths[j % lengths.size()], total - done);
            bank.process(x.data() + done, e.data() + done, n);
            for (unsigned k = 0; k < bank.levelCount(); ++k)
                out[k].insert(out[k].end(), bank.output(k), bank.output(k) + bank.outputCount(k) * OctaveFilter::kLanes);
            done += n;
        }
        return out;
    };
    for (const structCase& c : cases) {
        const auto whole = run(c, {OctaveFilter::kChunk});
        for (const std::vector<unsigned>& lengths :
             {std::vector<unsigned>{1}, {2, 1}, {3, 7, 1, 4096, 2}, {4095, 5, 1000}}) {
            const auto cut = run(c, lengths);
            for (unsigned k = 0; k < whole.size(); ++k)
                EXPECT_EQ(cut[k], whole[k]) << c.bandsPerOctave << " bands, extra " << c.extra << ", level " << k
                                            << ", first length " << lengths[0];
        }
    }
}

// The bank is linear, so a loud tone adds to each band only what the band lets through of it.
// A 50 Hz tone 80 or 100 dB above white noise leaves every band from 1 kHz up (where its
// filters hold the tone some 150 dB down) within 0.01 dB of the noise alone: the rounding of
// the arithmetic (single precision where the poles allow it) stays far below the noise even
// where the tone fills every level's input.
TEST(OctaveBank, LoudLowToneLeavesTheHighBandsToTheNoise)
{
    const size_t count = 48000 * 4;
    std::vector<double> noise(count);
    uint64_t state = 12345;
    for (double& v : noise) {   // uniform white noise, deterministic
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        v = static_cast<double>(state >> 11) * 0x1.0p-53 - 0.5;
    }
    // Mean square of every band over the last three seconds.
    auto bandPowers = [&](unsigned bandsPerOctave, const std::vector<double>& x) {
        OctaveFilter bank(bandsPerOctave, kFs);
        std::vector<double> energy(bank.bandCount(), 0.0), samples(bank.bandCount(), 0.0);
        for (size_t off = 0; off < count; off += OctaveFilter::kChunk) {
            const unsigned n = static_cast<unsigned>(std::min<size_t>(OctaveFilter::kChunk, count - off));
            bank.process(x.data() + off, nullptr, n);
            if (off < 48000)
                continue;
            for (unsigned b = 0; b < bank.bandCount(); ++b) {
                const float* y = bank.output(bank.bandLevel(b));
                for (unsigned i = 0; i < bank.outputCount(bank.bandLevel(b)); ++i) {
                    const double v = y[i * OctaveFilter::kLanes + bank.bandLane(b)];
                    energy[b] += v * v;
                    samples[b] += 1.0;
                }
            }
        }
        for (unsigned b = 0; b < energy.size(); ++b)
            energy[b] /= samples[b];
        return energy;
    };
    for (const unsigned bandsPerOctave : {1U, 3U}) {
        const std::vector<double> alone = bandPowers(bandsPerOctave, noise);
        for (const double aboveDb : {80.0, 100.0}) {
            std::vector<double> x(noise);
            const double amplitude = std::pow(10.0, aboveDb / 20.0) * std::sqrt(2.0 / 12.0);   // noise rms √(1/12)
            for (size_t i = 0; i < count; ++i)
                x[i] += amplitude * std::sin(2.0 * std::numbers::pi * 50.0 * static_cast<double>(i) / kFs);
            const std::vector<double> both = bandPowers(bandsPerOctave, x);
            for (unsigned b = 0; b < both.size(); ++b) {
                if (OctaveFilter::lowerEdgeHz(bandsPerOctave, b) < 2800.0)
                    continue;
                EXPECT_NEAR(10.0 * std::log10(both[b] / alone[b]), 0.0, 0.01)
                    << bandsPerOctave << " bands per octave, band " << OctaveFilter::midbandHz(bandsPerOctave, b)
                    << " Hz, tone " << aboveDb << " dB above";
            }
        }
    }
}

// A tone at each exact mid-band reads its own level in its band through the whole meter.
TEST(Sonameter, ToneAtEachMidbandReadsItsLevelInItsBand)
{
    for (unsigned bandsPerOctave : {1U, 3U}) {
        const unsigned count = bandsPerOctave * 12;
        const unsigned first = bandsPerOctave == 1 ? Sonameter::kFirstOctaveBand : Sonameter::kFirstThirdOctaveBand;
        for (unsigned b = 0; b < count; ++b) {
            const double fm = OctaveFilter::midbandHz(bandsPerOctave, b);
            Sonameter m(48000, 1, 48000);
            ASSERT_TRUE(sonalibtest::configureMeter(m, bandsPerOctave, TimeWeighting::F, FrequencyWeighting::Z).isOk());
            const double amplitude = 0.25;
            const size_t warm = fm < 50.0 ? 48000 * 6 : 48000;
            // Whole periods measured, so the mean square is exactly amplitude²/2.
            const size_t measured = static_cast<size_t>(std::lround(std::ceil(fm * 4.0) / fm * kFs));
            const std::vector<float> x = sonalibtest::sine(fm, amplitude, warm + measured);
            m.warmUp(x.data(), static_cast<unsigned>(warm));
            m.addSamples(x.data() + warm, static_cast<unsigned>(measured), 4800, 0);
            float leq = 0.0F;
            m.getStatistics(first + b, &leq, nullptr, nullptr, nullptr, nullptr);
            EXPECT_NEAR(leq, 10.0 * std::log10(amplitude * amplitude / 2.0), kToneLevelTolDb) << fm << " Hz";
        }
    }
}

// Pink noise: the band powers add up to the broadband power of the same signal band-limited to
// the bank's range (5.62 Hz to 22.4 kHz, by the extra channel's band-pass).
TEST(Sonameter, PinkNoiseBandPowersSumToBroadbandPower)
{
    const std::vector<float> x = sonalibtest::pinkNoise(48000 * 20);
    for (unsigned bandsPerOctave : {1U, 3U}) {
        Sonameter m(48000, 1, 48000);
        // The bank's range: 5.62 Hz to 22.4 kHz.
        const sonalibtest::structChannel range{FilterType::BandPass, {5.6234F, 22387.2F}, TimeWeighting::F,
                                               FrequencyWeighting::Z};
        ASSERT_TRUE(sonalibtest::configureMeter(m, bandsPerOctave, TimeWeighting::F, FrequencyWeighting::Z, range).isOk());
        m.warmUp(x.data(), 48000 * 4);
        for (size_t off = 48000 * 4; off < x.size(); off += 48000)
            m.addSamples(x.data() + off, 48000, 4800, 1);
        const unsigned first = bandsPerOctave == 1 ? Sonameter::kFirstOctaveBand : Sonameter::kFirstThirdOctaveBand;
        double sum = 0.0;
        for (unsigned b = 0; b < bandsPerOctave * 12; ++b) {
            float leq = 0.0F;
            m.getStatistics(first + b, &leq, nullptr, nullptr, nullptr, nullptr);
            sum += std::pow(10.0, static_cast<double>(leq) / 10.0);
        }
        float broadband = 0.0F;
        m.getStatistics(Sonameter::kAuxBand, &broadband, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NEAR(10.0 * std::log10(sum), broadband, kPinkSumTolDb) << bandsPerOctave;
    }
}

} // namespace
