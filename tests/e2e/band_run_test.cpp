// The built program on sessions with audio: band files, the filtered channel and the band Leq
// file, checked against closed-form signals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>

#include "input/wave_format.h"
#include "support/level_session.h"
#include "support/session_writer.h"
#include "support/run_fixture.h"
#include "support/test_support.h"

namespace {

using namespace testsupport;

constexpr double kPi = 3.14159265358979323846;
constexpr double kBandTolDb = 0.2;   // band filter ripple at a mid-band plus A-weighting at 1 kHz

// Samples of a sum of sines, amplitudes in 16-bit units.
std::vector<int16_t> sines(double seconds, const std::vector<std::pair<double, double>>& parts)
{
    const size_t n = static_cast<size_t>(seconds * 48000.0);
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        double v = 0.0;
        for (const auto& [f, a] : parts)
            v += a * std::sin(2.0 * kPi * f * static_cast<double>(i) / 48000.0);
        out[i] = static_cast<int16_t>(std::lround(v));
    }
    return out;
}

double sineLevelDb(double amplitude)
{
    return 10.0 * std::log10(amplitude * amplitude / 2.0);
}

// The quoted fields of a CSV row.
std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> out;
    size_t p = 0;
    while ((p = line.find('"', p)) != std::string::npos) {
        const size_t q = line.find('"', p + 1);
        out.push_back(line.substr(p + 1, q - p - 1));
        p = q + 1;
    }
    return out;
}

double field(const std::string& line, size_t index)
{
    return std::stod(fields(line).at(index));
}

class BandRunTest : public ProgramRunTest {
protected:
    // A session from 14:00:00 with the audio given, level records covering it.
    void writeAudioSession(const std::string& name, const std::vector<int16_t>& audio, InfoFile info = InfoFile{})
    {
        const std::string dir = session(name);
        const unsigned records = static_cast<unsigned>(audio.size() / 4800);
        writeSession(dir, testsupport::records(14, 0, 0, 1, records, [](unsigned) { return 50.0F; }), info);
        writeFile(dir + "/data.000/20260305_140000.wav", formatWave(audio));
    }
    // The data rows of a result file (after its 20-line header block and column header).
    std::vector<std::string> rows(const std::string& file, const std::string& outName = "out") const
    {
        auto lines = splitCrlfLines(readFile(out(outName) + "/" + file));
        if (lines.size() <= 21)
            return {};
        return std::vector<std::string>(lines.begin() + 21, lines.end());
    }
};

TEST_F(BandRunTest, ToneReadsItsLevelInItsBandsAndTheBandPassChannel)
{
    const double amplitude = 10000.0;
    writeAudioSession("s1", sines(120.0, {{1000.0, amplitude}}));
    const RunResult r = run({"-i", "1", "-oct", "3", "A", "F", "-bpf", "800", "1250", "A", "F"});
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    const double expected = sineLevelDb(amplitude);
    const auto kHz = rows("Test Session_1kHz.csv");
    ASSERT_EQ(kHz.size(), 2U) << r.output;
    for (const auto& row : kHz) {
        EXPECT_NEAR(field(row, 2), expected, kBandTolDb) << row;   // Leq
        EXPECT_NEAR(field(row, 3), expected, kBandTolDb) << row;   // Lmax
    }
    EXPECT_EQ(fields(kHz[0])[1], "14:01:00");
    EXPECT_EQ(fields(kHz[1])[1], "14:02:00");
    // Two bands away the filters take at least 40 dB off.
    for (const char* band : {"630Hz", "1.6kHz"})
        for (const auto& row : rows(std::string("Test Session_") + band + ".csv"))
            EXPECT_LT(field(row, 2), expected - 40.0) << band;
    const auto bpf = rows("Test Session_BPF.csv");
    ASSERT_EQ(bpf.size(), 2U);
    for (const auto& row : bpf)
        EXPECT_NEAR(field(row, 2), expected, kBandTolDb) << row;
}

TEST_F(BandRunTest, SteadyMultiToneHasLminCloseToLeqInEveryRow)
{
    // Sines at the mid-bands of bands an octave apart: no two in neighbouring bands, no beats.
    const std::vector<std::pair<double, double>> tones = {{125.89, 3000.0}, {251.19, 3000.0}, {501.19, 3000.0},
                                                          {1000.0, 3000.0}, {1995.26, 3000.0}, {3981.07, 3000.0}};
    writeAudioSession("s1", sines(180.0, tones));
    ASSERT_EQ(run({"-i", "1", "-oct", "3", "A", "F"}).exitStatus, 0);
    for (const char* band : {"125Hz", "250Hz", "500Hz", "1kHz", "2kHz", "4kHz"}) {
        const auto bandRows = rows(std::string("Test Session_") + band + ".csv");
        ASSERT_EQ(bandRows.size(), 3U) << band;
        for (size_t k = 0; k < bandRows.size(); ++k) {
            const auto f = fields(bandRows[k]);
            const double leq = std::stod(f[2]);
            const double lmin = std::stod(f[12]);
            // No start-up dip, not even in the session's first row: its meter starts settled.
            EXPECT_NEAR(lmin, leq, 0.5) << band << " " << bandRows[k];
        }
    }
}

// Steady tones from the first sample of the audio in the lowest bands, whose filters ring for
// seconds: the first whole interval reads as every later one (the meters, the filtered channel's
// and the hourly files' weightings start as if they had been on, not at rest), at the session's
// start and at a triggered recording that starts after a stretch without audio.
TEST_F(BandRunTest, FirstIntervalOfSteadyTonesReadsLikeTheLaterOnes)
{
    const double amplitude = std::sqrt(2.0) * std::pow(10.0, 70.0 / 20.0);   // 70 dB each
    const std::vector<std::pair<double, double>> tones = {{8.0, amplitude}, {16.0, amplitude}, {31.5, amplitude},
                                                          {63.0, amplitude}};
    struct Case {
        const char* bands;
        const char* timeWeighting;
        bool triggered;
    };
    const Case cases[] = {{"1", "F", false}, {"3", "F", false}, {"1", "S", false}, {"3", "S", false},
                          {"1", "F", true},  {"3", "F", true},  {"1", "S", true},  {"3", "S", true}};
    int run = 0;
    for (const Case& c : cases) {
        const std::string label = std::string("-oct ") + c.bands + " " + c.timeWeighting +
                                  (c.triggered ? " triggered" : " session start");
        const std::string dir = session("s" + std::to_string(++run));
        if (run > 1)
            std::filesystem::remove_all(session("s" + std::to_string(run - 1)));
        // Session start: the tones from 14:00:00. Triggered: 10 s of 1 kHz from 14:00:00, level
        // records without audio, then the tones from 14:01:00.
        InfoFile info;
        info.trigSetting = c.triggered ? "ON" : "OFF";
        writeSession(dir, testsupport::records(14, 0, 0, 1, c.triggered ? 2400 : 1800, [](unsigned) { return 50.0F; }),
                     info);
        if (c.triggered) {
            writeFile(dir + "/data.000/20260305_140000.wav", formatWave(sines(10.0, {{1000.0, amplitude}})));
            writeFile(dir + "/data.000/20260305_140100.wav", formatWave(sines(180.0, tones)));
        } else {
            writeFile(dir + "/data.000/20260305_140000.wav", formatWave(sines(180.0, tones)));
        }
        const std::string outName = "out" + std::to_string(run);
        const RunResult r = this->run({"-i", "1", "-oct", c.bands, "Z", c.timeWeighting, "-lpf", "25", "C",
                                       c.timeWeighting, "-p", "90", "99", "-csv"},
                                      outName);
        ASSERT_EQ(r.exitStatus, 0) << label << r.output;
        // Rows of the tones: the first whole interval, then at least two later ones.
        const size_t first = c.triggered ? 1 : 0;
        for (const char* band : {"8Hz", "16Hz", "31.5Hz", "63Hz", "LPF"}) {
            const auto bandRows = rows(std::string("Test Session_") + band + ".csv", outName);
            ASSERT_GE(bandRows.size(), first + 3) << label << " " << band;
            for (size_t k = first + 1; k < bandRows.size(); ++k)
                for (size_t column : {4, 5, 6})   // L90, L99, Lmin
                    EXPECT_NEAR(field(bandRows[first], column), field(bandRows[k], column), 0.3)
                        << label << " " << band << "\n" << bandRows[first] << "\n" << bandRows[k];
        }
        // The hourly file: the tones' first 2 s (their common period) of F-weighted levels as a
        // minute later, once the 125 ms detector has forgotten its warm-up (from 0.3 s on): the
        // broadband detectors warm up on the start reversed in time, whose tones run backwards,
        // not on the bands' loop (from rest, 0.3 s would still read 0.4 dB low).
        std::vector<std::vector<double>> hourly;
        const auto lines = splitCrlfLines(readFile(out(outName) + "/20260305_14.csv"));
        for (size_t k = 6; k < lines.size(); ++k) {
            std::stringstream ss(lines[k]);
            std::string time, splA, splC;
            std::getline(ss, time, ',');
            std::getline(ss, splA, ',');
            std::getline(ss, splC, ',');
            hourly.push_back({std::stod(splA), std::stod(splC)});
        }
        const size_t tonesFrom = c.triggered ? 100 : 0;
        ASSERT_GE(hourly.size(), tonesFrom + 620) << label;
        for (size_t k = tonesFrom + 2; k < tonesFrom + 20; ++k)
            for (size_t level : {0, 1})
                EXPECT_NEAR(hourly[k][level], hourly[k + 600][level], 0.3) << label << " hourly row " << k;
    }
}

TEST_F(BandRunTest, FilesAreIdenticalWhateverTheNumberOfWorkers)
{
    writeAudioSession("s1", sines(300.0, {{1000.0, 8000.0}, {63.0, 2000.0}}));
    const std::vector<std::string> options = {"-i", "1", "-oct", "1", "A", "F", "-leq", "10", "-lpf", "1000", "C", "S"};
    ASSERT_EQ(run(options, "many").exitStatus, 0);
    // One processor: one work item at a time.
    std::vector<std::string> args = {"-c", "0", OB_CMD_PATH, "-s", dir_.path() + "/sessions", "-d", dir_.path() + "/one"};
    args.insert(args.end(), options.begin(), options.end());
    const RunResult single = runProgram("/usr/bin/taskset", args);
    ASSERT_EQ(single.exitStatus, 0) << single.output;
    const auto files = listFilesRecursive(dir_.path() + "/many");
    EXPECT_EQ(files.size(), 1U + 1U + 1U + 12U + 1U);   // general, Leq, band Leq, 12 bands, LPF
    EXPECT_EQ(files, listFilesRecursive(dir_.path() + "/one"));
    for (const auto& f : files)
        EXPECT_EQ(readFile(dir_.path() + "/many/" + f), readFile(dir_.path() + "/one/" + f)) << f;
    EXPECT_EQ(rows("Test Session_LEQ1OCT.csv", "many").size(), 30U);
}

// A 15-minute interval runs as three pieces of 5 minutes on the workers; one-minute intervals of
// the same audio run as one piece each. Both give the same band Leq series row for row, and the
// long interval's row is the energy mean and the largest of the minutes' rows: a piece lost,
// repeated, written out of order or warmed up on the wrong audio would show.
TEST_F(BandRunTest, AnIntervalOfSeveralPiecesReadsAsItsMinutes)
{
    // A 63 Hz tone under a 1 kHz tone whose level steps every minute by 3 to 12 dB.
    auto audio = sines(900.0, {{63.0, 2000.0}});
    const auto tone = sines(60.0, {{1000.0, 1.0}});
    for (size_t i = 0; i < audio.size(); ++i) {
        const double amplitude = 1000.0 * std::pow(2.0, static_cast<double>((i / 2880000 * 3) % 5) / 2.0);
        audio[i] = static_cast<int16_t>(audio[i] + std::lround(amplitude * tone[i % tone.size()]));
    }
    writeAudioSession("s1", audio);
    const std::vector<std::string> bands = {"-oct", "1", "A", "F", "-leq", "10"};
    std::vector<std::string> longArgs = {"-i", "15"}, shortArgs = {"-i", "1"};
    longArgs.insert(longArgs.end(), bands.begin(), bands.end());
    shortArgs.insert(shortArgs.end(), bands.begin(), bands.end());
    ASSERT_EQ(run(longArgs, "pieces").exitStatus, 0);
    ASSERT_EQ(run(shortArgs, "whole").exitStatus, 0);

    const auto pieces = rows("Test Session_LEQ1OCT.csv", "pieces");
    const auto whole = rows("Test Session_LEQ1OCT.csv", "whole");
    ASSERT_EQ(pieces.size(), 90U);
    ASSERT_EQ(whole.size(), 90U);
    // The bands of the tones (the 63 Hz and 1 kHz columns); bands 60 dB and more below them read
    // their meters' different warm-ups (a minute's meter starts every minute).
    for (size_t k = 0; k < pieces.size(); ++k) {
        const auto a = fields(pieces[k]), b = fields(whole[k]);
        ASSERT_EQ(a.size(), 2U + 12U + 1U);
        ASSERT_EQ(a.size(), b.size());
        EXPECT_EQ(a[1], b[1]) << "row " << k;
        for (size_t f : {2U + 3U, 2U + 7U})   // the tenth may round the other way, no more
            EXPECT_NEAR(std::stod(a[f]), std::stod(b[f]), 0.11) << "row " << k << " field " << f;
    }
    for (const char* band : {"63Hz", "1kHz"}) {
        const auto interval = rows(std::string("Test Session_") + band + ".csv", "pieces");
        const auto minutes = rows(std::string("Test Session_") + band + ".csv", "whole");
        ASSERT_EQ(interval.size(), 1U) << band;
        ASSERT_EQ(minutes.size(), 15U) << band;
        double energy = 0.0, lmax = -100.0;
        for (const auto& row : minutes) {
            energy += std::pow(10.0, field(row, 2) / 10.0) / 15.0;
            lmax = std::max(lmax, field(row, 3));
        }
        EXPECT_NEAR(field(interval[0], 2), 10.0 * std::log10(energy), 0.1) << band;
        EXPECT_NEAR(field(interval[0], 3), lmax, 0.11) << band;
    }
}

TEST_F(BandRunTest, WrongSampleRateDisablesRawData)
{
    const std::string dir = dir_.path() + "/sessions/s1";
    writeSession(dir, testsupport::records(14, 0, 0, 1, 600, [](unsigned) { return 50.0F; }));
    writeFile(dir + "/data.000/20260305_140000.wav", formatWave(std::vector<int16_t>(44100 * 60), {.sampleRateHz = 44100}));
    const RunResult r = run({"-i", "1", "-oct", "3", "A", "F"});
    ASSERT_EQ(r.exitStatus, 0);
    EXPECT_NE(r.output.find("Raw Data Disabled - Error Opening PCM Data file\r\n"), std::string::npos) << r.output;
    EXPECT_TRUE(rows("Test Session_1kHz.csv").empty());
    EXPECT_EQ(rows("Test Session.csv").size(), 1U);   // the general statistics go on
}

// A file the meter cannot use (44.1 kHz) between two good ones costs its own minute only: it is
// said once, and the band work goes on with the next file, the bad file's records without audio
// as in a gap.
TEST_F(BandRunTest, AnUnusableAudioFileCostsItsOwnSpanOnly)
{
    struct Case {
        const char* what;
        const char* interval;
        std::vector<std::string> rowTimes;   // the 1 kHz band rows
    } cases[] = {
        {"minute intervals", "1", {"14:01:00", "14:03:00"}},
        {"the bad file inside an interval", "5", {"14:05:00"}},
    };
    const std::vector<int16_t> tone = sines(60.0, {{1000.0, 10000.0}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = session(std::string("s") + c.interval);
        writeSession(dir, testsupport::records(14, 0, 0, 1, 1800, [](unsigned) { return 50.0F; }));
        writeFile(dir + "/data.000/20260305_140000.wav", formatWave(tone));
        writeFile(dir + "/data.000/20260305_140100.wav",
                  formatWave(std::vector<int16_t>(44100 * 60), {.sampleRateHz = 44100}));
        writeFile(dir + "/data.000/20260305_140200.wav", formatWave(tone));
        const std::string outName = std::string("out") + c.interval;
        const RunResult r = runProgram(OB_CMD_PATH, {"-s", dir, "-d", out(outName), "-i", c.interval, "-oct", "1", "A", "F"});
        ASSERT_EQ(r.exitStatus, 0);
        const std::string said = "Raw Data Disabled - Error Opening PCM Data file\r\n";
        EXPECT_NE(r.output.find(said), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find(said), r.output.rfind(said)) << r.output;
        std::vector<std::string> times;
        for (const auto& row : rows("Test Session_1kHz.csv", outName)) {
            times.push_back(fields(row).at(1));
            EXPECT_NEAR(field(row, 2), sineLevelDb(10000.0), kBandTolDb) << row;   // the tone's minutes only
        }
        EXPECT_EQ(times, c.rowTimes) << r.output;
    }
}

TEST_F(BandRunTest, AudioEndingBeforeTheLevelRecords)
{
    // 90 s of audio, 180 s of level records: rows for the intervals with audio only.
    const std::string dir = dir_.path() + "/sessions/s1";
    writeSession(dir, testsupport::records(14, 0, 0, 1, 1800, [](unsigned) { return 50.0F; }));
    writeFile(dir + "/data.000/20260305_140000.wav", formatWave(sines(90.0, {{1000.0, 10000.0}})));
    const RunResult r = run({"-i", "1", "-oct", "3", "A", "F"});
    ASSERT_EQ(r.exitStatus, 0);
    const auto kHz = rows("Test Session_1kHz.csv");
    ASSERT_EQ(kHz.size(), 2U) << r.output;
    EXPECT_NEAR(field(kHz[0], 2), sineLevelDb(10000.0), kBandTolDb);
    EXPECT_NEAR(field(kHz[1], 2), sineLevelDb(10000.0), kBandTolDb);   // 30 s of it
    EXPECT_EQ(rows("Test Session.csv").size(), 3U);
}

} // namespace

namespace {

class TriggeredRunTest : public BandRunTest,
                         public ::testing::WithParamInterface<const char*> {};

// Recordings of a triggered session: an overlap (the second file starts 30 s before the first
// ends) and a recording split into a first file and a continuation file. Every stretch must give
// its own row, read from its own audio.
TEST_P(TriggeredRunTest, EveryStretchGivesARow)
{
    const std::string dir = dir_.path() + "/sessions/s1";
    InfoFile info;
    info.trigSetting = "ON";
    writeSession(dir, testsupport::records(14, 0, 0, 1, 6000, [](unsigned) { return 50.0F; }), info);
    writeFile(dir + "/data.000/20260305_140100.wav", formatWave(sines(60.0, {{1000.0, 1000.0}}), {.listChunk = true}));
    writeFile(dir + "/data.000/20260305_140130.wav", formatWave(sines(90.0, {{1000.0, 2000.0}})));
    writeFile(dir + "/data.000/20260305_140500.wav", formatWave(sines(60.0, {{1000.0, 4000.0}})));
    writeFile(dir + "/data.000/20260305_140500_1.wav", formatWave(sines(30.0, {{1000.0, 8000.0}})));
    const RunResult r = run({"-oct", "3", "A", "F", "-trg", GetParam()});
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_NE(r.output.find("20260305_140130.wav - 2026-03-05 14:01:30.00 -> 2026-03-05 14:03:00.00\r\n"),
              std::string::npos) << r.output;
    const auto kHz = rows("Test Session_1kHz.csv");
    ASSERT_EQ(kHz.size(), 4U) << r.output;
    const char* times[] = {"14:02:00", "14:03:00", "14:06:00", "14:06:30"};
    const double amplitudes[] = {1000.0, 2000.0, 4000.0, 8000.0};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(fields(kHz[k])[1], times[k]);
        EXPECT_NEAR(field(kHz[k], 2), sineLevelDb(amplitudes[k]), kBandTolDb) << kHz[k];
    }
}

INSTANTIATE_TEST_SUITE_P(SplitAndContinual, TriggeredRunTest, ::testing::Values("S", "C"));

} // namespace

namespace {

// Pink noise by Kellet's refined filter of white noise (within 0.05 dB of -3 dB per octave
// from 9 Hz to Nyquist at 48 kHz).
std::vector<int16_t> pinkNoise(double seconds, double rms, unsigned seed)
{
    const size_t n = static_cast<size_t>(seconds * 48000.0);
    std::vector<double> v(n);
    uint64_t state = seed;
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    double sumSquares = 0.0;
    for (size_t i = 0; i < n; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double white = static_cast<double>(state >> 11) / 9007199254740992.0 * 2.0 - 1.0;
        b0 = 0.99886 * b0 + white * 0.0555179;
        b1 = 0.99332 * b1 + white * 0.0750759;
        b2 = 0.96900 * b2 + white * 0.1538520;
        b3 = 0.86650 * b3 + white * 0.3104856;
        b4 = 0.55000 * b4 + white * 0.5329522;
        b5 = -0.7616 * b5 - white * 0.0168980;
        v[i] = b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362;
        b6 = white * 0.115926;
        sumSquares += v[i] * v[i];
    }
    const double scale = rms / std::sqrt(sumSquares / static_cast<double>(n));
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(v[i] * scale, -32767.0, 32767.0)));
    return out;
}

TEST_F(BandRunTest, PinkNoiseHasEqualThirdOctaveBandLevels)
{
    writeAudioSession("s1", pinkNoise(60.0, 2000.0, 7));
    ASSERT_EQ(run({"-i", "1", "-oct", "3", "Z", "F"}).exitStatus, 0);
    const char* bands[] = {"63Hz", "125Hz", "250Hz", "500Hz", "1kHz", "2kHz", "4kHz", "8kHz"};
    std::vector<double> levels;
    for (const char* band : bands) {
        const auto bandRows = rows(std::string("Test Session_") + band + ".csv");
        ASSERT_EQ(bandRows.size(), 1U) << band;
        levels.push_back(field(bandRows[0], 2));
    }
    // Pink noise has the same power in every band of constant relative width; a minute of it
    // scatters the low bands' levels by a few tenths.
    for (size_t k = 1; k < levels.size(); ++k)
        EXPECT_NEAR(levels[k], levels[0], 1.0) << bands[k];
}

TEST_F(BandRunTest, OverloadedSecondsAreCountedInTheBandLeqFile)
{
    auto audio = sines(60.0, {{1000.0, 3000.0}});
    // Clipped from 14:00:10.5 to 14:00:12.5: seconds 10, 11 and 12 go over 27,600.
    for (size_t i = 10 * 48000 + 24000; i < 12 * 48000 + 24000; ++i)
        audio[i] = static_cast<int16_t>(audio[i] >= 0 ? 30000 : -30000);
    writeAudioSession("s1", audio);
    ASSERT_EQ(run({"-i", "1", "-oct", "1", "A", "F", "-leq", "10"}).exitStatus, 0);
    const auto leqRows = rows("Test Session_LEQ1OCT.csv");
    ASSERT_EQ(leqRows.size(), 6U);
    const int expectedOverload[] = {0, 3, 0, 0, 0, 0};   // blocks 10, 11 and 12 all end in :20
    for (size_t k = 0; k < leqRows.size(); ++k) {
        const auto f = fields(leqRows[k]);
        ASSERT_EQ(f.size(), 2U + 12U + 1U);
        char time[16];
        std::snprintf(time, sizeof time, "'14:00:%02u.0", static_cast<unsigned>((k + 1) * 10 % 60));
        EXPECT_EQ(f[1], k == 5 ? std::string("'14:01:00.0") : std::string(time));
        EXPECT_EQ(std::stoi(f[14]), expectedOverload[k]) << leqRows[k];
    }
}

} // namespace

namespace {

TEST_F(BandRunTest, BinModeNamesEveryFileAfterItsSettings)
{
    writeAudioSession("s1", sines(60.0, {{1000.0, 3000.0}}));
    ASSERT_EQ(run({"-bin", "-i", "1", "-oct", "3", "A", "F", "-bpf", "250", "1000", "C", "S", "-leq", "10"}).exitStatus, 0);
    const auto files = listFilesRecursive(dir_.path() + "/out");
    ASSERT_EQ(files.size(), 3U + 36U + 1U);
    std::set<std::string> names(files.begin(), files.end());
    for (const char* name : {"Test Session/GEN_A_1_F.csv", "Test Session/LEQ_A_10_F.csv",
                             "Test Session/LEQ3OCT_A_10_F.csv", "Test Session/3OCT1kHz_A_1_F.csv",
                             "Test Session/3OCT6.3Hz_A_1_F.csv", "Test Session/BPF-223-1122_C_1_S.csv"})
        EXPECT_EQ(names.count(name), 1U) << name;
    const auto bpf = splitCrlfLines(readFile(dir_.path() + "/out/Test Session/BPF-223-1122_C_1_S.csv"));
    ASSERT_EQ(bpf.size(), 22U);
}

} // namespace
