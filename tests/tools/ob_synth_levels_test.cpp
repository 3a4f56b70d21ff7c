// ob_synth's level records against closed forms: sines at known levels through the calibration
// and range multiplier, the time weighting's step response, white and pink noise through the
// analytic A and C weightings of IEC 61672-1.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "synth_fixtures.h"

namespace {

using namespace synthfixtures;

constexpr double kSineTolDb = 0.05;        // a steady 1 kHz sine: weighting within hundredths at 1 kHz
constexpr double kStepTolDb = 0.12;        // plus the weighting filters' switch-on transient
constexpr double kNoiseTolDb = 0.15;       // 20 s of noise: the estimate scatters by a few hundredths
constexpr double kSampleTolDb = 0.02;      // 16-bit quantisation at these levels

// IEC 61672-1 analytic weightings, |W(f)|², normalised at 1 kHz.
double weightingSquared(bool aWeighting, double f)
{
    constexpr double f1 = 20.598997, f2 = 107.65265, f3 = 737.86223, f4 = 12194.217;
    const auto raw = [&](double x) {
        const double x2 = x * x;
        double w = f4 * f4 * x2 / ((x2 + f1 * f1) * (x2 + f4 * f4));
        if (aWeighting)
            w *= x2 / std::sqrt((x2 + f2 * f2) * (x2 + f3 * f3));
        return w * w;
    };
    return raw(f) / raw(1000.0);
}

// Level change of a noise of power spectrum s(f) from lo to the Nyquist frequency by the weighting.
double weightedOffsetDb(const std::function<double(double)>& s, bool aWeighting, double lo)
{
    constexpr unsigned kSteps = 200000;
    double weighted = 0.0, total = 0.0;
    for (unsigned i = 0; i < kSteps; ++i) {
        const double f = lo + (24000.0 - lo) * (i + 0.5) / kSteps;
        weighted += s(f) * weightingSquared(aWeighting, f);
        total += s(f);
    }
    return dbOf(weighted / total);
}

double energyMeanDb(const std::vector<structLevelRecord>& records, size_t from, float structLevelRecord::*field)
{
    double sum = 0.0;
    for (size_t i = from; i < records.size(); ++i)
        sum += std::pow(10.0, static_cast<double>(records[i].*field) / 10.0);
    return dbOf(sum / static_cast<double>(records.size() - from));
}

struct SineCase {
    const char* timeWeighting;
    double calibrationDb;
    double rangeMultiplier;
    double levelDb;
};

class SineLevelTest : public ::testing::TestWithParam<SineCase> {};

TEST_P(SineLevelTest, ReadsItsLevelThroughCalibrationAndRange)
{
    const SineCase c = GetParam();
    TempDir dir;
    char cal[32], range[32], level[32];
    std::snprintf(cal, sizeof cal, "%.1f", c.calibrationDb);
    std::snprintf(range, sizeof range, "%.1f", c.rangeMultiplier);
    std::snprintf(level, sizeof level, "%.1f", c.levelDb);
    synthOk(dir, {"-dur", "10", "-tw", c.timeWeighting, "-cal", cal, "-range", range, "-sine", "1000", level});
    const structSession s = findOneSession(dir.path());
    ASSERT_EQ(s.levelFiles.size(), 1U);
    std::string printed;
    const auto walked = walkSession(s, printed);
    ASSERT_EQ(walked.size(), 100U);

    // A 1 kHz sine fills each 100 ms with whole cycles: every record's Leq is the sine's level.
    for (size_t i = 1; i < walked.size(); ++i) {
        EXPECT_NEAR(walked[i].record.leqA, c.levelDb, kSineTolDb) << i;
        EXPECT_NEAR(walked[i].record.leqC, c.levelDb, kSineTolDb) << i;
    }
    // After ten time constants of S the time-weighted level has settled.
    EXPECT_NEAR(walked.back().record.splA, c.levelDb, kSineTolDb);
    EXPECT_NEAR(walked.back().record.splC, c.levelDb, kSineTolDb);

    // The samples: x = sample × r × 10^(cal/20) has the mean square 10^(level/10).
    const double scale = c.rangeMultiplier * std::pow(10.0, c.calibrationDb / 20.0);
    const double expectedMeanSquare = std::pow(10.0, c.levelDb / 10.0) / (scale * scale);
    ASSERT_TRUE(walked[50].audio);
    EXPECT_NEAR(dbOf(walked[50].meanSquare), dbOf(expectedMeanSquare), kSampleTolDb);
    EXPECT_NEAR(walked[50].peak, std::sqrt(2.0 * expectedMeanSquare), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SineLevelTest,
                         ::testing::Values(SineCase{"F", 0.0, 1.0, 70.0},
                                           SineCase{"S", 0.0, 1.0, 70.0},
                                           SineCase{"F", 20.0, 2.0, 94.0},
                                           SineCase{"S", -6.0, 0.5, 40.0},
                                           SineCase{"F", 0.0, 1.0, 87.0}));   // just below full scale

TEST(SynthLevels, FullScaleSineReadsAbout87Point3Db)
{
    // A sine of amplitude 32767 has the mean square 32767² / 2: 87.3 dB at calibration 0, range 1.
    TempDir dir;
    synthOk(dir, {"-dur", "2", "-sine", "1000", "87.29"});   // 87.3 would clip
    const auto records = allRecords(readLevelFiles(findOneSession(dir.path())));
    EXPECT_NEAR(records.back().leqA, dbOf(32767.0 * 32767.0 / 2.0), kSineTolDb);
}

struct StepCase {
    const char* timeWeighting;
    double tauSeconds;
};

class TimeWeightingStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(TimeWeightingStepTest, SplFollowsTheExponentialOnAndOff)
{
    // A 1 kHz burst switched on at 1.0 s and off at 5.0 s on digital silence: the time-weighted
    // mean square rises as 1 − e^(−t/τ) and falls as e^(−t/τ).
    const StepCase c = GetParam();
    TempDir dir;
    synthOk(dir, {"-dur", "8", "-tw", c.timeWeighting, "-burst", "1", "4", "1000", "80"});
    const auto records = allRecords(readLevelFiles(findOneSession(dir.path())));
    ASSERT_EQ(records.size(), 80U);
    // Record index k covers (k/10, (k+1)/10] seconds.
    for (const double t : {0.1, 0.2, 0.5, 1.0, 2.0}) {
        const auto k = static_cast<size_t>(std::lround((1.0 + t) * 10.0)) - 1;
        const double expected = 80.0 + dbOf(1.0 - std::exp(-t / c.tauSeconds));
        if (expected < 60.0)
            continue;
        EXPECT_NEAR(records[k].splA, expected, kStepTolDb) << "on " << t;
        EXPECT_NEAR(records[k].splC, expected, kStepTolDb) << "on " << t;
    }
    for (const double t : {0.1, 0.3, 1.0}) {
        const auto k = static_cast<size_t>(std::lround((5.0 + t) * 10.0)) - 1;
        const double before = 1.0 - std::exp(-4.0 / c.tauSeconds);
        const double expected = 80.0 + dbOf(before * std::exp(-t / c.tauSeconds));
        if (expected < 60.0)
            continue;
        EXPECT_NEAR(records[k].splA, expected, kStepTolDb) << "off " << t;
    }
    // The Leq of a record is not time-weighted: the first full record of the burst reads 80.
    EXPECT_NEAR(records[10].leqA, 80.0, kStepTolDb);
    EXPECT_NEAR(records[48].leqA, 80.0, kStepTolDb);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeWeightingStepTest,
                         ::testing::Values(StepCase{"F", 0.125}, StepCase{"S", 1.0}));

TEST(SynthLevels, WhiteNoiseThroughTheWeightings)
{
    TempDir dir;
    synthOk(dir, {"-dur", "20", "-seed", "7", "-white", "60"});
    const structSession s = findOneSession(dir.path());
    std::string printed;
    const auto walked = walkSession(s, printed);
    double sum = 0.0;
    std::vector<structLevelRecord> records;
    for (const auto& w : walked) {
        sum += w.meanSquare;
        records.push_back(w.record);
    }
    EXPECT_NEAR(dbOf(sum / static_cast<double>(walked.size())), 60.0, 0.1);

    const auto flat = [](double) { return 1.0; };
    EXPECT_NEAR(energyMeanDb(records, 1, &structLevelRecord::leqA), 60.0 + weightedOffsetDb(flat, true, 0.0),
                kNoiseTolDb);
    EXPECT_NEAR(energyMeanDb(records, 1, &structLevelRecord::leqC), 60.0 + weightedOffsetDb(flat, false, 0.0),
                kNoiseTolDb);
}

TEST(SynthLevels, PinkNoiseHasItsLevelAndFallsThreeDbPerOctave)
{
    TempDir dir;
    synthOk(dir, {"-dur", "20", "-seed", "7", "-pink", "60"});
    std::string printed;
    const auto walked = walkSession(findOneSession(dir.path()), printed);
    double sum = 0.0;
    std::vector<structLevelRecord> records;
    for (const auto& w : walked) {
        sum += w.meanSquare;
        records.push_back(w.record);
    }
    EXPECT_NEAR(dbOf(sum / static_cast<double>(walked.size())), 60.0, 0.1);

    // A 1/f spectrum: A minus C hardly depends on where the spectrum stops at the bottom, and is
    // far from white noise's +1.4 dB.
    const auto pink = [](double f) { return 1.0 / f; };
    const double expected = weightedOffsetDb(pink, true, 10.0) - weightedOffsetDb(pink, false, 10.0);
    const double measured = energyMeanDb(records, 1, &structLevelRecord::leqA) -
                            energyMeanDb(records, 1, &structLevelRecord::leqC);
    EXPECT_NEAR(measured, expected, kNoiseTolDb);
}

TEST(SynthLevels, DigitalSilenceReadsTheFloorWhileTheTimeWeightingDecays)
{
    TempDir dir;
    synthOk(dir, {"-dur", "8", "-sine", "1000", "60", "-silence", "2", "5"});
    const structSession s = findOneSession(dir.path());
    const auto lines = testsupport::splitCrlfLines(testsupport::readFile(s.directory + "/" + s.levelFiles[0]));
    // Row 6 + k holds record k. The weighting filters ring out within the first half second
    // of silence; from then on every record's Leq is the floor.
    for (unsigned k = 25; k < 70; ++k)
        EXPECT_NE(lines.at(6 + k).find(",-100.0,-100.0,0,"), std::string::npos) << lines[6 + k];
    EXPECT_NE(lines.at(6 + 75).find(",60.0,60.0,0,"), std::string::npos) << lines[6 + 75];
    // Meanwhile the F-weighted level falls by 10·log10(e) / 0.125 s = 34.7 dB per second, and
    // at 100 dB below its start it rests on the floor.
    const auto records = allRecords(readLevelFiles(s));
    EXPECT_NEAR(records[24].splA - records[34].splA, 10.0 * std::log10(std::exp(1.0)) / 0.125, 0.15);
    EXPECT_NE(lines.at(6 + 69).find("-100.0,-100.0,-100.0,-100.0,0,"), std::string::npos) << lines[6 + 69];
    std::string printed;
    for (const auto& w : walkSession(s, printed)) {
        if (stampTenths(w.record) > 20 && stampTenths(w.record) <= 70) {
            EXPECT_EQ(w.peak, 0);
        }
    }
}

} // namespace
