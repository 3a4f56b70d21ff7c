// Noise events end to end: a tone burst in a synthesized session is found, measured, heard in
// its clip and seen in its spectrum; without audio the event stays, without clip or spectrum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <opusfile.h>
#include <string>
#include <vector>

#include "support/run_fixture.h"
#include "support/test_support.h"

namespace {

using namespace testsupport;

constexpr double kLevelTolDb = 0.2;      // the logger's F weighting at the burst's edges
constexpr double kClipEnergyTolDb = 0.5;
constexpr uint64_t kRate = 48000;

// The quoted fields of a data row.
std::vector<std::string> fields(const std::string& row)
{
    std::vector<std::string> out;
    size_t p = 0;
    while (p < row.size() && row[p] == '"') {
        const size_t close = row.find('"', p + 1);
        out.push_back(row.substr(p + 1, close - p - 1));
        p = close + 2;   // past the quote and the comma
    }
    return out;
}

double meanSquare(const int16_t* s, uint64_t n)
{
    double sum = 0.0;
    for (uint64_t i = 0; i < n; ++i)
        sum += static_cast<double>(s[i]) * static_cast<double>(s[i]);
    return sum / static_cast<double>(n);
}

// Seconds after midnight of "hh:mm:ss.t".
double clockSeconds(const std::string& t)
{
    return std::stod(t.substr(0, 2)) * 3600 + std::stod(t.substr(3, 2)) * 60 + std::stod(t.substr(6));
}

class EventsRunTest : public ProgramRunTest {
protected:
    void synth(const std::vector<std::string>& words) const
    {
        std::vector<std::string> args = {"-o", dir_.path() + "/sessions", "-start", "2026-03-05T13:00:00", "-dur",
                                         "2m", "-pink", "40", "-burst", "13:00:30", "10", "1000", "80"};
        args.insert(args.end(), words.begin(), words.end());
        const RunResult made = runProgram(OB_SYNTH_PATH, args);
        ASSERT_EQ(made.exitStatus, 0) << made.output;
    }
};

// A 10 s 1 kHz burst of 80 dB over 40 dB: one event of LAmax 80 dB and LAE 90 dB; its clip
// decodes to the recorded samples' energy and lasts the event and 2 s either side; its 1 kHz
// band holds the burst's energy over the event's whole seconds.
TEST_F(EventsRunTest, BurstIsFoundMeasuredAndHeard)
{
    synth({"-name", "Ev"});
    const RunResult r = run({"-i", "1", "-oct", "1", "A", "F", "-events", "65"});
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_NE(r.output.find("\r\nMSG: Session Ev - 1 events above 65.0 dB\r\n"), std::string::npos) << r.output;

    const auto lines = splitCrlfLines(readFile(out() + "/Ev_EVENTS.csv"));
    ASSERT_EQ(lines.size(), 22U);
    EXPECT_EQ(lines[20], "\"Event\",\"Date\",\"Start\",\"End\",\"Duration\",\"LAeq\",\"LAE\",\"LAmax\",\"LAmax Time\","
                         "\"LCmax\",\"Duration 10dB\",\"LAE 10dB\",\"Threshold\",\"Flags\",\"Clip\"");
    const auto f = fields(lines[21]);
    ASSERT_EQ(f.size(), 15U) << lines[21];
    EXPECT_EQ(f[0], "1");
    EXPECT_EQ(f[1], "05/03/2026");
    EXPECT_EQ(f[2], "13:00:30.0");
    const double duration = std::stod(f[4]);
    EXPECT_NEAR(duration, 10.0, 0.5);   // the F weighting's decay below 65 dB
    EXPECT_NEAR(clockSeconds(f[3]) - clockSeconds(f[2]), duration, 1e-6);
    EXPECT_NEAR(std::stod(f[6]), 90.0, kLevelTolDb);   // LAE
    EXPECT_NEAR(std::stod(f[7]), 80.0, kLevelTolDb);   // LAmax
    EXPECT_EQ(f[12], "65.0");
    EXPECT_EQ(f[13], "");
    ASSERT_EQ(f[14], "E0001_20260305_130030.opus");

    // The clip against the recorded samples of the same stretch.
    OggOpusFile* clip = op_open_file((out() + "/Ev_EVENTS/" + f[14]).c_str(), nullptr);
    ASSERT_NE(clip, nullptr);
    std::vector<int16_t> decoded(static_cast<size_t>(op_pcm_total(clip, -1)));
    size_t got = 0;
    while (got < decoded.size()) {
        const int n = op_read(clip, decoded.data() + got, static_cast<int>(decoded.size() - got), nullptr);
        ASSERT_GT(n, 0);
        got += static_cast<size_t>(n);
    }
    op_free(clip);
    EXPECT_NEAR(static_cast<double>(decoded.size()) / kRate, duration + 4.0, 1e-6);
    const std::string wave = readFile(session("Ev") + "/data.000/20260305_130000.wav");
    const size_t data = wave.find("data") + 8;
    const auto first = static_cast<uint64_t>(std::llround((clockSeconds(f[2]) - 2.0 - 13 * 3600) * kRate));
    ASSERT_LE(data + (first + decoded.size()) * 2, wave.size());
    std::vector<int16_t> recorded(decoded.size());
    std::memcpy(recorded.data(), wave.data() + data + first * 2, recorded.size() * 2);
    EXPECT_NEAR(10 * std::log10(meanSquare(decoded.data(), decoded.size()) /
                                meanSquare(recorded.data(), recorded.size())),
                0.0, kClipEnergyTolDb);

    // A second run writes the same clip, byte for byte.
    const std::string clipBytes = readFile(out() + "/Ev_EVENTS/" + f[14]);
    ASSERT_EQ(run({"-i", "1", "-oct", "1", "A", "F", "-events", "65"}).exitStatus, 0);
    EXPECT_TRUE(readFile(out() + "/Ev_EVENTS/" + f[14]) == clipBytes);

    // 10 s of the burst in the 11 whole seconds 13:00:30 to 13:00:41.
    const auto spectra = splitCrlfLines(readFile(out() + "/Ev_EVENTS1OCT.csv"));
    ASSERT_EQ(spectra.size(), 22U);
    const auto bands = fields(spectra[21]);
    ASSERT_EQ(bands.size(), 13U);
    EXPECT_EQ(bands[0], "1");
    EXPECT_NEAR(std::stod(bands[1 + 7]), 80.0 + 10 * std::log10(10.0 / 11.0), kLevelTolDb);   // 1 kHz: 8 Hz is band 0
}

// The clip of a triggered recording stays inside it: the recording runs from 13:00:28 (2 s of
// pre-record) to 13:00:41, so the clip of the event 13:00:30.0 to about 13:00:40.4 is cut to
// 13 s; its whole seconds lie inside, so it has its spectrum. In bin mode, in the session's folder.
TEST_F(EventsRunTest, TriggeredClipStaysInsideItsRecording)
{
    synth({"-name", "Trig", "-trigger", "13:00:30", "11", "-pre", "2"});
    const RunResult r = run({"-bin", "-oct", "1", "A", "F", "-events", "65"});
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    const auto lines = splitCrlfLines(readFile(out() + "/Trig/EVENTS_65_1_2.csv"));
    ASSERT_EQ(lines.size(), 22U);
    const auto f = fields(lines[21]);
    ASSERT_EQ(f.size(), 15U);
    EXPECT_EQ(f[2], "13:00:30.0");
    ASSERT_EQ(f[14], "E0001_20260305_130030.opus");
    OggOpusFile* clip = op_open_file((out() + "/Trig/Trig_EVENTS/" + f[14]).c_str(), nullptr);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(op_pcm_total(clip, -1), static_cast<ogg_int64_t>(13 * kRate));
    op_free(clip);
    EXPECT_EQ(splitCrlfLines(readFile(out() + "/Trig/EVENTS1OCT_65_1_2.csv")).size(), 22U);
}

// Without audio the event is still found; it has no clip and no spectrum row.
TEST_F(EventsRunTest, EventWithoutAudioHasNoClipAndNoSpectrum)
{
    synth({"-name", "Quiet", "-noaudio"});
    const RunResult r = run({"-oct", "3", "A", "F", "-events", "+30", "2", "1", "-bin"});
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_NE(r.output.find("MSG: Session Quiet - 1 events above L90 + 30.0 dB\r\n"), std::string::npos) << r.output;
    const auto lines = splitCrlfLines(readFile(out() + "/Quiet/EVENTS_+30_2_1.csv"));
    ASSERT_EQ(lines.size(), 22U);
    const auto f = fields(lines[21]);
    ASSERT_EQ(f.size(), 15U);
    EXPECT_EQ(f[14], "");
    // The hour's L90 lies a little below the pink noise's 40 dB (A weighting, F fluctuation).
    EXPECT_GT(std::stod(f[12]), 60.0);
    EXPECT_LT(std::stod(f[12]), 70.5);
    EXPECT_NEAR(std::stod(f[7]), 80.0, kLevelTolDb);
    EXPECT_EQ(splitCrlfLines(readFile(out() + "/Quiet/EVENTS3OCT_+30_2_1.csv")).size(), 21U);
    EXPECT_FALSE(fileExists(out() + "/Quiet/Quiet_EVENTS"));
}

// The clip folder holds exactly the clips that the events file names: earlier clips of the
// session, and what a stopped run left under a temporary name, go when the file is written again.
TEST_F(EventsRunTest, TheClipFolderHoldsOnlyTheClipsOfItsEventsFile)
{
    synth({"-name", "Ev", "-burst", "13:01:10", "5", "1000", "80"});
    const std::string folder = out() + "/Ev_EVENTS";
    const struct {
        const char* what;
        std::vector<std::string> leftOver;   // put into the folder before the run
        const char* threshold;
        size_t events;
    } cases[] = {
        {"first run", {}, "65", 2},
        {"stopped run's leftovers", {"E0007_20260305_130150.opus", "E0003_20260305_130140.opus.part"}, "65", 2},
        {"no events any more", {}, "83", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& f : c.leftOver)
            writeFile(folder + "/" + f, "x");
        const RunResult r = run({"-i", "1", "-events", c.threshold});
        ASSERT_EQ(r.exitStatus, 0) << r.output;
        std::vector<std::string> named;
        const auto lines = splitCrlfLines(readFile(out() + "/Ev_EVENTS.csv"));
        ASSERT_EQ(lines.size(), 21U + c.events);
        for (size_t k = 21; k < lines.size(); ++k)
            named.push_back(fields(lines[k]).at(14));
        EXPECT_EQ(named.size(), c.events);
        const std::vector<std::string> held = fileExists(folder) ? listFilesRecursive(folder) : std::vector<std::string>{};
        EXPECT_EQ(held, named);
    }
}

} // namespace
