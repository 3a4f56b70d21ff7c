// The built program on sessions the tests write (level files only): the general statistics
// file, the console output and the progress pipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "support/level_session.h"
#include "support/session_writer.h"
#include "support/run_fixture.h"
#include "support/test_support.h"

namespace {

using namespace testsupport;

// Builds the column-title line of the statistics file: Date, Time, Leq and Lmax, then one "L"
// title per percentile with its fraction cut off (12.5 gives "L12"), then Lmin, Temp, Battery and
// Overload, ending in CRLF.
std::string columnHeader(const std::vector<float>& percentiles)
{
    std::string out = "\"Date\",\"Time\",\"Leq\",\"Lmax\",";
    for (float p : percentiles)
        out += "\"L" + std::to_string(static_cast<int>(p)) + "\",";
    return out + "\"Lmin\",\"Temp\",\"Battery\",\"Overload\"\r\n";
}

// The row the test expects for the records of one interval, derived from first principles.
std::string expectedRow(const std::vector<Rec>& interval, const std::vector<float>& percentiles, unsigned hour,
                        unsigned minute, bool gap, bool useC = false)
{
    // Sum of linear energies, so Leq is the log of their mean rather than a mean of decibels.
    double energy = 0.0;
    std::vector<float> levels;
    bool condition3 = false;
    float battery = 0.0F;
    for (const auto& r : interval) {
        const float leq = useC ? r.leq + 3.0F : r.leq;
        // Each Leq is first rounded to 0.1 dB and then turned into energy: 50.04 becomes
        // round(500.4) / 100 = 5.0, so 10^5.0.
        energy += std::pow(10.0, std::round(static_cast<double>(leq) * 10.0) / 100.0);
        // With useC both the Leq and the SPL are raised by 3 dB, and each level is rounded to 0.1
        // dB like the values in the file.
        levels.push_back(std::round((useC ? r.spl + 3.0F : r.spl) * 10.0F) / 10.0F);
        condition3 = condition3 || r.condition == 3;
        // Battery keeps the smallest non-zero reading; it stays 0.0 when every record reads zero.
        if (r.battery != 0.0F && (battery == 0.0F || r.battery < battery))
            battery = r.battery;
    }
    // Sorted from loudest to quietest, so front() is Lmax, back() is Lmin, and a low percentile is
    // a level that few records exceed.
    std::sort(levels.begin(), levels.end(), std::greater<float>());
    const double n = static_cast<double>(levels.size());
    char head[64];
    // The row is stamped with the interval's end time, hours and minutes zero-padded.
    std::snprintf(head, sizeof head, "\"05/03/2026\",\"%02u:%02u\",", hour, minute);
    std::string row = head;
    row += "\"" + f1(10.0 * std::log10(energy / n)) + "\",\"" + f1(levels.front()) + "\",";
    for (float p : percentiles) {
        // Index ceil(p·n/100) − 1: with n = 9000 and p = 10 it is 899, the 900th-loudest level; p
        // = 100 gives n − 1, the same as Lmin.
        long k = static_cast<long>(std::ceil(static_cast<double>(p) * n / 100.0)) - 1;
        // The clamp keeps the index in range when p·n/100 rounds up to 0 (p = 0 would give −1).
        k = std::clamp(k, 0L, static_cast<long>(levels.size()) - 1);
        row += "\"" + f1(levels[static_cast<size_t>(k)]) + "\",";
    }
    row += "\"" + f1(levels.back()) + "\",\"21.5\",\"" + f1(battery) + "\",\"" +
           std::string(condition3 || gap ? "1" : "0") + "\",";
    row += gap ? "\"Errors Found in Interval\"\r\n" : "\r\n";
    return row;
}

// Copies the half-open range [from, to); needs from ≤ to ≤ recs.size().
std::vector<Rec> slice(const std::vector<Rec>& recs, size_t from, size_t to)
{
    return std::vector<Rec>(recs.begin() + static_cast<long>(from), recs.begin() + static_cast<long>(to));
}

// Eight values, matching the "Configured 8 percentiles" line the program prints by default.
const std::vector<float> kDefaultPercentiles = {1, 5, 10, 25, 50, 75, 90, 99};

using GeneralRunTest = ProgramRunTest;

float varied(unsigned i)
{
    // 37 and 400 share no factor, so any 400 consecutive indices give each tenth from 40.0 to 79.9
    // exactly once; i = 11 gives 407 % 400 = 7, so 40.7.
    return 40.0F + static_cast<float>((i * 37) % 400) / 10.0F;   // 40.0 .. 79.9 in a scrambled order
}

TEST_F(GeneralRunTest, KnownDistributionAcrossTwoHours)
{
    // 14:00:00.1 to 15:15:00.0: five 15-minute intervals, the last in the next hour's file,
    // then a partial interval that makes a row at its own end, 15:30.
    const auto recs = records(14, 0, 0, 1, 45000 + 1234, varied);
    writeSession(session("s1"), recs);
    const RunResult r = run({});
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    std::string expected = headerBlock("Test Session", "A-Weighted", "Fast", 15) + columnHeader(kDefaultPercentiles);
    // Six rows at 9000 records each: k = 4 ends at minute 75 (15:15), and k = 5 takes the last
    // 1234 records (45000 to 46234) and is stamped 15:30.
    for (unsigned k = 0; k < 6; ++k) {
        const unsigned endMinute = 15 * (k + 1);
        expected += expectedRow(slice(recs, 9000 * k, std::min<size_t>(recs.size(), 9000 * (k + 1))),
                                kDefaultPercentiles, 14 + endMinute / 60, endMinute % 60, false);
    }
    EXPECT_EQ(readFile(out() + "/Test Session.csv"), expected);
    EXPECT_EQ(r.errors, "");
}

TEST_F(GeneralRunTest, ConsoleOutputInOrder)
{
    const auto recs = records(14, 0, 0, 1, 9000, [](unsigned) { return 50.0F; });
    writeSession(session("s1"), recs);
    const RunResult r = run({});
    ASSERT_EQ(r.exitStatus, 0);
    // The whole console output is compared; both empty lines after the progress line are part of
    // it.
    const std::string expected = "Using Fast time weighting\r\nConfigured 8 percentiles\r\n"
                                 "Using 15min statistics interval length\r\n"
                                 "Finding Sessions...\r\n"
                                 "MSG: Added - \"s1\".\r\n"
                                 "Found 1 Session(s)\r\n"
                                 "100.0 % Complete\r\n"
                                 "\r\n"
                                 "\r\n"
                                 "Processed 1 out of 1 sessions\r\n";
    EXPECT_EQ(r.output, expected);
}

TEST_F(GeneralRunTest, GapAndSignalCondition)
{
    // Interval 1 (to 14:15): one record missing; interval 2 (to 14:30): one record with signal
    // condition 3; interval 3 (to 14:45): clean.
    auto recs = records(14, 0, 0, 1, 27000, varied);
    // Record 5000 falls in the interval that already has the gap, so only record 12000 shows the
    // condition-3 flag alone.
    recs[5000].condition = 3;
    recs[12000].condition = 3;
    recs[12001].battery = 6.4F;
    auto written = recs;
    // Removing record 4000 leaves 8999 records in the first interval and shifts every later slice
    // down by one.
    written.erase(written.begin() + 4000);
    writeSession(session("s1"), written);
    ASSERT_EQ(run({}).exitStatus, 0);
    const auto lines = splitCrlfLines(readFile(out() + "/Test Session.csv"));
    // The header block and column titles take 21 lines, so rows start at index 21; three intervals
    // give 24.
    ASSERT_EQ(lines.size(), 24U);
    // The gap sets Overload to 1 and appends the error text after the trailing comma.
    EXPECT_EQ(lines[21] + "\r\n", expectedRow(slice(written, 0, 8999), kDefaultPercentiles, 14, 15, true));
    // This row holds both the condition-3 record and the 6.4 battery reading, which is its
    // minimum.
    EXPECT_EQ(lines[22] + "\r\n", expectedRow(slice(written, 8999, 17999), kDefaultPercentiles, 14, 30, false));
    EXPECT_EQ(lines[23] + "\r\n", expectedRow(slice(written, 17999, 26999), kDefaultPercentiles, 14, 45, false));
}

TEST_F(GeneralRunTest, CWeightingOneMinuteAndTwentyPercentiles)
{
    const auto recs = records(14, 0, 0, 1, 1800, varied);
    writeSession(session("s1"), recs);
    std::vector<std::string> args = {"-w", "C", "-i", "1", "-p"};
    std::vector<float> percentiles;
    // Twenty percentiles, 5 to 100 in steps of 5; L100 comes out equal to Lmin.
    for (int p = 5; p <= 100; p += 5) {
        percentiles.push_back(static_cast<float>(p));
        args.push_back(std::to_string(p));
    }
    ASSERT_EQ(run(args).exitStatus, 0);
    std::string expected = headerBlock("Test Session", "C-Weighted", "Fast", 1) + columnHeader(percentiles);
    for (unsigned k = 0; k < 3; ++k)
        expected += expectedRow(slice(recs, 600 * k, 600 * (k + 1)), percentiles, 14, k + 1, false, true);
    EXPECT_EQ(readFile(out() + "/Test Session.csv"), expected);
}

TEST_F(GeneralRunTest, HourlyIntervalSlowTimeWeightingAndBinNames)
{
    const auto recs = records(14, 0, 0, 1, 36000, varied);
    InfoFile info;
    // A time weighting of "1" in the info file is expected to show as "Slow" in the header.
    info.tweight = "1";
    writeSession(session("s1"), recs, info);
    // With -bin the file goes into the session's folder under a name built from weighting,
    // interval and time weighting.
    const RunResult r = run({"-i", "60", "-bin"});
    ASSERT_EQ(r.exitStatus, 0);
    const std::string expected = headerBlock("Test Session", "A-Weighted", "Slow", 60) +
                                 columnHeader(kDefaultPercentiles) +
                                 expectedRow(recs, kDefaultPercentiles, 15, 0, false);
    EXPECT_EQ(readFile(out() + "/Test Session/GEN_A_60_S.csv"), expected);
    EXPECT_NE(r.output.find("data.000/20260305_14.csv Complete\r\n"), std::string::npos) << r.output;
}

TEST_F(GeneralRunTest, TwoSessionsAndUnsafeNames)
{
    InfoFile escape;
    // The slash in this name must not become a path: it turns into an underscore in the file name,
    // and the title keeps the raw name.
    escape.name = "../escape";
    escape.crlf = false;
    writeSession(session("a"), records(14, 0, 0, 1, 9000, [](unsigned) { return 50.0F; }), escape);
    InfoFile crlf;
    crlf.name = "Night 1";
    writeSession(session("b"), records(14, 0, 0, 1, 9000, [](unsigned) { return 60.0F; }), crlf);
    const RunResult r = run({});
    ASSERT_EQ(r.exitStatus, 0);
    EXPECT_NE(r.output.find("Processed 2 out of 2 sessions\r\n"), std::string::npos);
    // Nothing outside the output directory; the title keeps the real name.
    EXPECT_FALSE(fileExists(dir_.path() + "/escape.csv"));
    const auto files = listFilesRecursive(out());
    ASSERT_EQ(files.size(), 2U) << files[0];
    EXPECT_EQ(files[0], ".._escape.csv");
    EXPECT_EQ(files[1], "Night 1.csv");   // no carriage return from the CRLF information file
    EXPECT_NE(readFile(out() + "/.._escape.csv").find("\"Measurement Title\",\"\",\"\",\"\",\"../escape\""),
              std::string::npos);
    const auto night = splitCrlfLines(readFile(out() + "/Night 1.csv"));
    ASSERT_EQ(night.size(), 22U);
    // A constant 60 dB makes every level and percentile 60.0.
    EXPECT_EQ(night[21], "\"05/03/2026\",\"14:15\",\"60.0\",\"60.0\",\"60.0\",\"60.0\",\"60.0\",\"60.0\",\"60.0\","
                         "\"60.0\",\"60.0\",\"60.0\",\"60.0\",\"21.5\",\"7.0\",\"0\",");
}

TEST_F(GeneralRunTest, ProgressReachesAListeningFifo)
{
    // Four level files (14:00 to 17:59): 25, 50, 75, 100 on the pipe.
    writeSession(session("s1"), records(14, 0, 0, 1, 4 * 36000 - 1, [](unsigned) { return 50.0F; }));
    const std::string fifo = dir_.path() + "/progress";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The read end is opened without blocking before the run so that the program's open for
    // writing finds a reader waiting.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string received;
    std::thread listener([&] {
        char buffer[256];
        // Stops after 48 bytes (four 12-byte messages) or after 400 passes; an empty pass sleeps
        // 25 ms, so the wait is about 10 s.
        for (int idle = 0; idle < 400 && received.size() < 48; ++idle) {
            const ssize_t n = ::read(reader, buffer, sizeof buffer);
            if (n > 0)
                received.append(buffer, static_cast<size_t>(n));
            else
                ::usleep(25000);
        }
    });
    const RunResult r = run({"-bin", "-npn", fifo});
    // join() must come before received is read, because the listener thread writes it.
    listener.join();
    ::close(reader);
    ASSERT_EQ(r.exitStatus, 0);
    ASSERT_EQ(received.size(), 48U);
    const float expected[] = {25.0F, 50.0F, 75.0F, 100.0F};
    for (int k = 0; k < 4; ++k) {
        uint32_t kind = 0;
        uint32_t length = 0;
        float percent = 0.0F;
        // Each message is kind, length and percent as 4-byte fields in host byte order, copied out
        // with memcpy to avoid misaligned reads.
        std::memcpy(&kind, received.data() + 12 * k, 4);
        std::memcpy(&length, received.data() + 12 * k + 4, 4);
        std::memcpy(&percent, received.data() + 12 * k + 8, 4);
        EXPECT_EQ(kind, 0U);
        EXPECT_EQ(length, 12U);
        EXPECT_EQ(percent, expected[k]);
    }
}

TEST_F(GeneralRunTest, RejectedCommandLineShowsUsage)
{
    // -d has no value, so the command line is rejected.
    const RunResult r = runProgram(OB_CMD_PATH, {"-s", "x", "-d"});
    EXPECT_EQ(r.exitStatus, 255);
    // rfind with position 0 checks the prefix: the time-weighting line is printed before the usage
    // text.
    EXPECT_EQ(r.output.rfind("Using Fast time weighting\r\n", 0), 0U);
    EXPECT_NE(r.output.find("\r\nHalvard\r\nOrbanel - Kestrin Session Post Processing Command Line Tool\r\n\r\n"
                            "Version :  V3.50\r\n\r\n"),
              std::string::npos);
    const std::string tail = "                           Defaults to Split type handling\r\n\r\n";
    ASSERT_GE(r.output.size(), tail.size());
    EXPECT_EQ(r.output.substr(r.output.size() - tail.size()), tail);
    // Usage goes to standard output; standard error stays empty.
    EXPECT_EQ(r.errors, "");
}

TEST_F(GeneralRunTest, NoSessionFound)
{
    // The only directory has no session in it, which still ends with exit status 0.
    testsupport::makeDirectories(dir_.path() + "/sessions/empty");
    const RunResult r = run({});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_NE(r.output.find("Found 0 Session(s)\r\n\r\nProcessed 0 out of 0 sessions\r\n"), std::string::npos);
}

} // namespace

namespace {

TEST_F(GeneralRunTest, DiscoveryMessagesOfTheBinary)
{
    // Session directory b is named like the session found before it in directory a (its
    // "SESSION NAME" is b), and the search path is given twice.
    InfoFile info;
    info.name = "b";
    writeSession(session("a"), records(14, 0, 0, 1, 100, [](unsigned) { return 50.0F; }), info);
    info.name = "Other";
    writeSession(session("b"), records(14, 0, 0, 1, 100, [](unsigned) { return 50.0F; }), info);
    const std::string sessions = dir_.path() + "/sessions";
    // The same search path is given twice, which is reported before the search starts.
    const RunResult r = runProgram(OB_CMD_PATH, {"-s", sessions, sessions, "-d", out()});
    ASSERT_EQ(r.exitStatus, 0);
    const std::string expected = "Using Fast time weighting\r\nConfigured 8 percentiles\r\n"
                                 "Using 15min statistics interval length\r\n"
                                 "MSG: Duplicate Search Path Given - \"" + sessions + "\".\r\n"
                                 "Finding Sessions...\r\n"
                                 "MSG: Added - \"a\".\r\n"
                                 "MSG: Duplicate Session Found - \"b\". Using first instance\r\n"
                                 "Found 1 Session(s)\r\n";
    // Only the start of the output is compared, up to the session count.
    EXPECT_EQ(r.output.substr(0, expected.size()), expected);
}

} // namespace
