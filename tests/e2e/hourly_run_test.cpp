// The built program's hourly level files (-csv), recomputed from audio the test writes.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>

#include "input/wave_format.h"
#include "sonalib/dsp.h"
#include "sonalib/fweight.h"
#include "sonalib/tweight.h"
#include "support/level_session.h"
#include "support/session_writer.h"
#include "support/run_fixture.h"
#include "support/test_support.h"

namespace {

using namespace testsupport;

constexpr double kPi = 3.14159265358979323846;
// A- and C-weighting at 1 kHz are 0.0 and -0.06 dB; rows print one decimal.
constexpr double kLevelTolDb = 0.15;

std::vector<int16_t> sine(double seconds, double amplitude)
{
    std::vector<int16_t> out(static_cast<size_t>(seconds * 48000.0));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * kPi * 1000.0 * static_cast<double>(i) / 48000.0)));
    return out;
}

std::vector<std::vector<std::string>> dataRows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    const auto lines = splitCrlfLines(text);
    for (size_t k = 6; k < lines.size(); ++k) {
        std::vector<std::string> f;
        std::stringstream ss(lines[k]);
        std::string part;
        while (std::getline(ss, part, ','))
            f.push_back(part);
        rows.push_back(f);
    }
    return rows;
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

using HourlyRunTest = ProgramRunTest;

TEST_F(HourlyRunTest, FilesPerClockHourWithTrueTimesAndLevelsFromTheAudio)
{
    // 13:58:00 to 14:02:00, one-minute intervals: four work items, the hour boundary inside.
    const std::string dir = dir_.path() + "/sessions/a";
    auto recs = records(13, 58, 0, 1, 2400, [](unsigned) { return 50.0F; });
    // Each row carries its own record's signal condition, as the logger writes it: one error
    // record does not mark its whole work item, and an overload stays 2.
    recs[100].condition = 3;
    recs[1900].condition = 2;
    recs[1500].battery = 6.5F;
    writeSession(dir, recs);
    const double amplitude = 5000.0;
    writeFile(dir + "/data.000/20260305_135800.wav", formatWave(sine(240.0, amplitude)));
    const RunResult r = run({"-i", "1", "-csv"});
    ASSERT_EQ(r.exitStatus, 0) << r.output;

    const std::string first = readFile(out() + "/20260305_13.csv");
    const std::string second = readFile(out() + "/20260305_14.csv");
    EXPECT_EQ(first.substr(0, first.find("Time,")),
              "Session Name,,Test Session\r\nLogger Serial Number,,KS1234\r\nDate,,05/03/2026\r\nHour,,13\r\n"
              "Temperature,, 21.5\r\n");
    EXPECT_NE(second.find("Hour,,14\r\nTemperature,, 21.5\r\nTime,SPL-A,SPL-C,LEQ-A,LEQ-C,Signal Condition,Battery\r\n"),
              std::string::npos);
    const auto rows13 = dataRows(first);
    const auto rows14 = dataRows(second);
    ASSERT_EQ(rows13.size(), 1199U);   // 58:0.1 .. 59:59.9
    ASSERT_EQ(rows14.size(), 1201U);   // 0:0.0 .. 2:0.0
    EXPECT_EQ(rows13.front()[0], "58:0.1");
    EXPECT_EQ(rows13.back()[0], "59:59.9");
    EXPECT_EQ(rows14.front()[0], "0:0.0");
    EXPECT_EQ(rows14.back()[0], "2:0.0");
    const double expected = 10.0 * std::log10(amplitude * amplitude / 2.0);
    std::vector<std::vector<std::string>> all = rows13;
    all.insert(all.end(), rows14.begin(), rows14.end());
    for (size_t k = 0; k < all.size(); ++k) {
        ASSERT_EQ(all[k].size(), 7U);
        const auto& recK = recs[k];
        char time[16];
        std::snprintf(time, sizeof time, "%u:%u.%u", recK.minute, recK.second, recK.tenth);
        EXPECT_EQ(all[k][0], time);
        EXPECT_NEAR(std::stod(all[k][3]), expected, kLevelTolDb) << time;   // LEQ-A
        EXPECT_NEAR(std::stod(all[k][4]), expected - 0.06, kLevelTolDb) << time;   // LEQ-C
        if (k >= 20) {   // the F time weighting has settled after 2 s
            EXPECT_NEAR(std::stod(all[k][1]), expected, kLevelTolDb) << time;
            EXPECT_NEAR(std::stod(all[k][2]), expected - 0.06, kLevelTolDb) << time;
        }
        const char* condition = k == 100 ? "3" : (k == 1900 ? "2" : "0");
        EXPECT_EQ(all[k][5], condition) << time;
        EXPECT_EQ(all[k][6], k == 1500 ? "6.5" : "7.0") << time;
    }
}

// Two positions recorded over the same two hours (13:59 to 14:01). Each session's hourly files
// must hold exactly what a run of that session alone writes: no file mixes or replaces another
// session's records, in one run or over several runs into the same directory.
TEST_F(HourlyRunTest, TwoPositionsOverTheSameHoursKeepEveryHourlyFile)
{
    for (const char* name : {"A", "B"}) {
        InfoFile info;
        info.name = std::string("Position ") + name;
        const std::string dir = session(std::string("pos") + name);
        writeSession(dir, records(13, 59, 0, 1, 1200, [](unsigned) { return 50.0F; }), info);
        writeFile(dir + "/data.000/20260305_135900.wav", formatWave(sine(120.0, name[0] == 'A' ? 3000.0 : 1000.0)));
    }
    auto runOn = [&](const std::vector<std::string>& positions, const std::string& outName, bool bin) {
        std::vector<std::string> args;
        for (const std::string& p : positions)
            args.insert(args.end(), {"-s", session("pos" + p)});
        args.insert(args.end(), {"-d", out(outName), "-i", "1", "-csv"});
        if (bin)
            args.push_back("-bin");
        const RunResult r = runProgram(OB_CMD_PATH, args);
        EXPECT_EQ(r.exitStatus, 0) << r.output;
        return r.output;
    };
    const std::string hours[] = {"20260305_13.csv", "20260305_14.csv"};
    std::map<std::string, std::string> alone;   // "A/20260305_13.csv": the file of A run alone
    for (const std::string p : {"A", "B"}) {
        runOn({p}, "alone" + p, false);
        for (const std::string& h : hours) {
            alone[p + "/" + h] = readFile(out("alone" + p) + "/" + h);
            ASSERT_EQ(alone[p + "/" + h].rfind("Session Name,,Position " + p + "\r\n", 0), 0U) << h;
        }
    }
    const std::string bNamed = "MSG: Hourly files of Position B are named Position B_YYYYMMDD_HH.csv - Position A "
                               "has the same hours\r\n";
    const std::string aNamed = "MSG: Hourly files of Position A are named Position A_YYYYMMDD_HH.csv - Position B "
                               "has the same hours\r\n";
    const struct {
        const char* what;
        std::vector<std::vector<std::string>> runs;   // positions of each run, in turn, into one directory
        bool bin;
        std::string prefixOfA, prefixOfB;             // before each session's hourly file names
        std::string message;                          // said by the last run, once
    } cases[] = {
        {"one run", {{"A", "B"}}, false, "", "Position B_", bNamed},
        {"one run, run again", {{"A", "B"}, {"A", "B"}}, false, "", "Position B_", bNamed},
        {"B alone before", {{"B"}, {"A"}}, false, "Position A_", "", aNamed},
        {"B alone after", {{"A", "B"}, {"B"}}, false, "", "Position B_", bNamed},
        {"bin", {{"A", "B"}}, true, "Position A/", "Position B/", ""},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string outName = "two" + std::to_string(k++);
        std::string said;
        for (const auto& positions : c.runs)
            said = runOn(positions, outName, c.bin);
        std::vector<std::string> expected;
        for (const std::string& h : hours) {
            expected.push_back(c.prefixOfA + h);
            expected.push_back(c.prefixOfB + h);
            EXPECT_EQ(readFile(out(outName) + "/" + c.prefixOfA + h), alone["A/" + h]) << h;
            EXPECT_EQ(readFile(out(outName) + "/" + c.prefixOfB + h), alone["B/" + h]) << h;
        }
        std::vector<std::string> hourly;
        for (const std::string& f : listFilesRecursive(out(outName)))
            if (f.find("20260305_1") != std::string::npos)
                hourly.push_back(f);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(hourly, expected);
        EXPECT_EQ(occurrences(said, "MSG: Hourly files of"), c.message.empty() ? 0U : 1U) << said;
        if (!c.message.empty()) {
            EXPECT_NE(said.find(c.message), std::string::npos) << said;
        }
    }
}

} // namespace

namespace {

// The recomputed hourly files against the level records that the synthesizer computed from
// the same audio, the way the logger does: the same time weighting running since the session
// start, the same 100 ms Leq.
TEST_F(HourlyRunTest, AgreesWithTheLevelRecordsOfTheSynthesizedSession)
{
    const RunResult made = runProgram(OB_SYNTH_PATH, {"-o", dir_.path() + "/sessions", "-name", "Synth", "-seed", "5",
                                                      "-start", "2026-03-05T13:58:30", "-dur", "3m", "-pink", "55",
                                                      "-sine", "250", "60", "-vehicle", "13:59:50", "75"});
    ASSERT_EQ(made.exitStatus, 0) << made.output;
    ASSERT_EQ(run({"-i", "1", "-csv"}).exitStatus, 0);
    // Every record up to the last interval end (14:01:00.0) is in a work item and gets a row.
    for (const char* hour : {"13", "14"}) {
        const std::string logger = readFile(dir_.path() + "/sessions/Synth/data.000/20260305_" + hour + ".csv");
        const std::string ours = readFile(out() + "/20260305_" + std::string(hour) + ".csv");
        ASSERT_FALSE(ours.empty()) << hour;
        const auto loggerRows = dataRows(logger);
        const auto ourRows = dataRows(ours);
        size_t compared = 0;
        size_t at = 0;
        for (const auto& row : ourRows) {
            while (at < loggerRows.size() && loggerRows[at][0] != row[0])
                ++at;
            ASSERT_LT(at, loggerRows.size()) << "no logger record at " << row[0];
            // The synthesized logger's meter is switched on at the session's first sample, ours
            // starts settled: their first second differs by that start.
            if (std::string(hour) == "13" && at < 10)
                continue;
            // Both print one decimal: values computed alike differ by at most one step.
            for (size_t c = 1; c <= 4; ++c)
                EXPECT_NEAR(std::stod(row[c]), std::stod(loggerRows[at][c]), 0.11) << hour << " " << row[0] << " col " << c;
            ++compared;
        }
        EXPECT_GT(compared, 500U) << hour;
    }
}

// A session whose audio starts part-way through a longer sound: its first hourly records read
// what a meter that had heard the sound before them reads, not the sound of seconds later. White
// noise whose level swings 3 dB (peak to peak) every 4 s, the records starting at four phases of
// the swing, with no audio before them or with 2 s of it (the audio file starts earlier).
TEST_F(HourlyRunTest, FirstRecordsFollowTheSoundBeforeThem)
{
    constexpr double kFollowTolDb = 0.5;      // the detector's 125 ms memory of a mirrored slope
    constexpr unsigned kChecked = 20;         // 2 s: ten time constants of the F detector
    constexpr size_t kRecord = 4800;
    const struct {
        unsigned lead;     // seconds of sound before the first record
        unsigned inFile;   // of which the audio file holds the last ones
    } cases[] = {{10, 0}, {11, 0}, {12, 0}, {13, 0}, {11, 2}};
    for (const auto [lead, inFile] : cases) {
        SCOPED_TRACE(std::to_string(lead) + " s before, " + std::to_string(inFile) + " s of it recorded");
        std::mt19937 random(lead);
        std::normal_distribution<double> noise(0.0, 3000.0);
        std::vector<int16_t> sound((lead + 20) * 48000);
        for (size_t i = 0; i < sound.size(); ++i) {
            const double swingDb = 1.5 * std::sin(2.0 * kPi * static_cast<double>(i) / (4.0 * 48000.0));
            sound[i] = static_cast<int16_t>(std::lround(noise(random) * std::pow(10.0, swingDb / 20.0)));
        }
        // The reference: A and C weightings and F detectors run over all of the sound.
        std::vector<float> x(sound.begin(), sound.end());
        std::vector<double> a(x.size()), c(x.size());
        Sonalib::FWeight weightA(48000), weightC(48000);
        weightA.init(Sonalib::FWeight::A, 48000);
        weightC.init(Sonalib::FWeight::C, 48000);
        Sonalib::TWeight timeA(Sonalib::TWeight::F, 48000, 48000), timeC(Sonalib::TWeight::F, 48000, 48000);
        for (size_t at = 0; at < x.size(); at += 48000) {
            weightA.process(x.data() + at, a.data() + at, 48000);
            weightC.process(x.data() + at, c.data() + at, 48000);
            for (size_t i = at; i < at + 48000; ++i) {
                a[i] = Sonalib::square(a[i]);
                c[i] = Sonalib::square(c[i]);
            }
            timeA.process(a.data() + at, 48000);
            timeC.process(c.data() + at, 48000);
        }

        const std::string name = "lead" + std::to_string(lead) + "_" + std::to_string(inFile);
        const std::string dir = session(name);
        writeSession(dir, records(14, 0, inFile, 1, 200, [](unsigned) { return 50.0F; }));
        writeFile(dir + "/data.000/20260305_140000.wav",
                  formatWave(std::vector<int16_t>(sound.begin() + (lead - inFile) * 48000, sound.end())));
        const RunResult r = runProgram(OB_CMD_PATH, {"-s", dir, "-d", out(name), "-csv"});
        ASSERT_EQ(r.exitStatus, 0) << r.output;
        const auto rows = dataRows(readFile(out(name) + "/20260305_14.csv"));
        ASSERT_GE(rows.size(), kChecked);
        for (size_t k = 0; k < kChecked; ++k) {
            const size_t last = lead * 48000 + (k + 1) * kRecord - 1;
            EXPECT_NEAR(std::stod(rows[k][1]), Sonalib::Dsp::powerToDb(a[last]), kFollowTolDb) << rows[k][0];
            EXPECT_NEAR(std::stod(rows[k][2]), Sonalib::Dsp::powerToDb(c[last]), kFollowTolDb) << rows[k][0];
        }
    }
}

} // namespace
