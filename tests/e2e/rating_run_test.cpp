// -rating end to end on sessions made by ob_synth: a fan and a pile driver that start part-way, and
// a triggered session whose intervals hold part of their audio or none.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/run_fixture.h"
#include "support/test_support.h"

namespace {

using namespace testsupport;

// The quoted fields of a data row.
std::vector<std::string> fields(const std::string& row)
{
    std::vector<std::string> out;
    size_t p = 0;
    while (p < row.size() && row[p] == '"') {
        const size_t close = row.find('"', p + 1);
        out.push_back(row.substr(p + 1, close - p - 1));
        p = close + 2;
    }
    return out;
}

class RatingRunTest : public ProgramRunTest {
protected:
    void synth(const std::vector<std::string>& words) const
    {
        std::vector<std::string> args = {"-o", dir_.path() + "/sessions", "-start", "2026-03-05T14:00:00"};
        args.insert(args.end(), words.begin(), words.end());
        const RunResult made = runProgram(OB_SYNTH_PATH, args);
        ASSERT_EQ(made.exitStatus, 0) << made.output;
    }
    // The data rows of a result file, as fields.
    std::vector<std::vector<std::string>> rows(const std::string& file, const std::string& outName = "out") const
    {
        std::vector<std::vector<std::string>> out;
        const auto lines = splitCrlfLines(readFile(this->out(outName) + "/" + file));
        for (size_t i = 21; i < lines.size(); ++i)
            if (!lines[i].empty())
                out.push_back(fields(lines[i]));
        return out;
    }
};

enum Column { kDate, kTime, kLAeq, kBands, kToneHz, kToneDb, kMasking, kDLta, kKt, kImpulse, kRate, kLD, kP, kKI, kLAr, kAudio };

// Pink noise; a 500 Hz fan from 14:07 and a pile driver (a blow every 2 s) from 14:12, 5-minute
// intervals. Every row adds up; the rows before the fan carry no adjustment, those with it Kt 6
// at 500 Hz; the fan switched on at once is an onset of a few dB (a small KI), the pile driver's
// blows of some 11 dB a large one; the general file's Leq is each row's LAeq; one
// worker writes the same file as many.
TEST_F(RatingRunTest, FanAndPileDriverStartPartWay)
{
    synth({"-name", "Site", "-dur", "20m", "-pink", "45", "-burst", "7m", "13m", "500", "50", "-impulses", "1800",
           "70", "5", "60", "-from", "12m"});
    const std::vector<std::string> options = {"-i", "5", "-rating"};
    const RunResult r = run(options);
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_NE(r.output.find("\r\nMSG: Session Site - rating of 4 intervals (3 tonal, 3 impulsive)\r\n"),
              std::string::npos) << r.output;

    const auto lines = splitCrlfLines(readFile(out() + "/Site_RATING.csv"));
    ASSERT_GE(lines.size(), 21U);
    EXPECT_EQ(lines[0], "\"Halvard -  Type 1 Environmental Noise Logger - Rating Results\"");
    EXPECT_EQ(lines[20], "\"Date\",\"Time\",\"LAeq\",\"Tonal Bands\",\"Tone Hz\",\"Tone dB\",\"Masking dB\",\"dLta\","
                         "\"Kt\",\"Impulse Time\",\"Onset Rate\",\"Level Difference\",\"P\",\"KI\",\"LAr\",\"Audio s\"");
    const auto rating = rows("Site_RATING.csv");
    const auto general = rows("Site.csv");
    ASSERT_EQ(rating.size(), 4U);
    ASSERT_EQ(general.size(), 4U);
    for (size_t i = 0; i < rating.size(); ++i) {
        const auto& f = rating[i];
        ASSERT_EQ(f.size(), 16U);
        EXPECT_EQ(f[kTime], general[i][1]);
        EXPECT_EQ(f[kLAeq], general[i][2]) << f[kTime];
        EXPECT_NEAR(std::stod(f[kLAr]), std::stod(f[kLAeq]) + std::stod(f[kKt]) + std::stod(f[kKI]), 1e-9) << f[kTime];
        EXPECT_EQ(f[kAudio], "300.0");
        const bool fan = i >= 1, pileDriver = i >= 2;
        EXPECT_EQ(f[kBands], fan ? "500Hz" : "") << f[kTime];
        if (fan) {
            EXPECT_NEAR(std::stod(f[kToneHz]), 500.0, 1.0);
            EXPECT_EQ(f[kKt], "6.0");
        } else {
            EXPECT_EQ(f[kToneHz], "");
            EXPECT_EQ(f[kKt], "0.0");
        }
        const double ki = std::stod(f[kKI]);
        EXPECT_TRUE(pileDriver ? ki > 5.0 : (fan ? ki > 0.0 && ki < 5.0 : ki == 0.0)) << f[kTime] << " KI " << ki;
    }

    std::vector<std::string> args = {"-c", "0", OB_CMD_PATH, "-s", dir_.path() + "/sessions", "-d", out("one")};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_EQ(runProgram("/usr/bin/taskset", args).exitStatus, 0);
    EXPECT_EQ(readFile(out("one") + "/Site_RATING.csv"), readFile(out() + "/Site_RATING.csv"));

    // With band analysis the rating takes its audio from the meter, and LpAF from the meter's A
    // weighting where the bands or the extra channel have one: the same rows within 0.05 dB.
    const std::vector<std::vector<std::string>> meters = {
        {"-oct", "3", "A", "F"}, {"-bpf", "250", "1000", "A", "F"}, {"-oct", "1", "Z", "S", "-bpf", "250", "1000", "A", "F"},
        {"-oct", "3", "Z", "F"}};
    for (size_t m = 0; m < meters.size(); ++m) {
        const std::string name = "meter" + std::to_string(m);
        args = {"-s", dir_.path() + "/sessions", "-d", out(name)};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), meters[m].begin(), meters[m].end());
        ASSERT_EQ(runProgram(OB_CMD_PATH, args).exitStatus, 0) << name;
        const auto with = rows("Site_RATING.csv", name);
        ASSERT_EQ(with.size(), rating.size()) << name;
        for (size_t i = 0; i < rating.size(); ++i)
            for (size_t c = kLAeq; c < kAudio; ++c) {
                if (c == kBands || c == kImpulse || rating[i][c].empty())
                    EXPECT_EQ(with[i][c], rating[i][c]) << name << " " << rating[i][kTime] << " column " << c;
                else
                    EXPECT_NEAR(std::stod(with[i][c]), std::stod(rating[i][c]), 0.05)
                        << name << " " << rating[i][kTime] << " column " << c;
            }
    }
}

// Two recordings of 30 and 45 s: the intervals that hold them have a row each saying so, the
// interval between has none.
TEST_F(RatingRunTest, TriggeredIntervalsSayTheirAudio)
{
    synth({"-name", "Trig", "-dur", "15m", "-pink", "45", "-trigger", "3m", "30", "-trigger", "11m", "45"});
    const RunResult r = run({"-i", "5", "-rating"});
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    const auto rating = rows("Trig_RATING.csv");
    ASSERT_EQ(rating.size(), 2U);
    EXPECT_EQ(rating[0][kTime], "14:05");
    EXPECT_EQ(rating[0][kAudio], "30.0");
    EXPECT_EQ(rating[1][kTime], "14:15");
    EXPECT_EQ(rating[1][kAudio], "45.0");
    EXPECT_EQ(rows("Trig.csv").size(), 3U);
}

} // namespace
