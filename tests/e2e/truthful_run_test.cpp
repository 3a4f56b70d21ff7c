// What the built program says about time: band Leq rows around gaps, and a run stopped by a
// signal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/run_fixture.h"
#include "support/test_support.h"

namespace {

using namespace testsupport;

class TruthfulRunTest : public ProgramRunTest {
protected:
    void synth(const std::vector<std::string>& words) const
    {
        std::vector<std::string> args = {"-o", dir_.path() + "/sessions"};
        args.insert(args.end(), words.begin(), words.end());
        const RunResult made = runProgram(OB_SYNTH_PATH, args);
        ASSERT_EQ(made.exitStatus, 0) << made.output;
    }
};

// The time column of every data row of a Leq file, and a second column when asked.
std::vector<std::string> column(const std::string& text, size_t index)
{
    std::vector<std::string> out;
    const auto lines = splitCrlfLines(text);
    for (size_t k = 21; k < lines.size(); ++k) {
        size_t start = 0;
        for (size_t c = 0; c < index && start != std::string::npos; ++c)
            start = lines[k].find(',', start) + 1;
        out.push_back(lines[k].substr(start, lines[k].find(',', start) - start));
    }
    return out;
}

// Gaps in the first and the last work item, one at a series step boundary, one inside a step:
// both series have the same rows, stamped at the step ends or where the records before a gap
// ended (the 5 s before the first gap make a row of their own at 11:31:05.0), never inside a
// gap, and the burst shows in the same row in both files.
TEST_F(TruthfulRunTest, BandLeqRowsAroundGapsCarryTheBroadbandTimes)
{
    synth({"-name", "G", "-start", "2026-03-05T11:30:00", "-dur", "10m", "-pink", "50", "-burst", "11:30:30", "5",
           "1000", "80", "-gap", "11:31:05", "60", "-gap", "11:37:00", "35"});
    const RunResult r = run({"-i", "5", "-leq", "10", "-oct", "1", "A", "F"});
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    const std::string broadband = readFile(out() + "/G_LEQ.csv");
    const std::string bands = readFile(out() + "/G_LEQ1OCT.csv");
    const std::vector<std::string> expected = column(broadband, 1);
    ASSERT_GT(expected.size(), 7U);
    EXPECT_EQ(expected[6], "\"'11:31:05.0\"");
    EXPECT_EQ(column(bands, 1), expected);
    const auto broadbandLevels = column(broadband, 2);
    const auto band1k = column(bands, 9);
    ASSERT_GT(broadbandLevels.size(), 3U);
    EXPECT_EQ(column(broadband, 1)[3], "\"'11:30:40.0\"");
    EXPECT_EQ(broadbandLevels[3], "\"77.0\"");
    EXPECT_EQ(band1k[3], "\"77.0\"");
}

// A real signal to the running program, once its first level file is done: it stops handing
// over work, writes no partial row, says which session is incomplete and dies of the signal
// (with OB_STRICT_EXIT=1 too).
TEST_F(TruthfulRunTest, ASignalEndsTheRunAndSaysWhatIsIncomplete)
{
    // One minute in the first level file, half an hour of third-octave work in the second: the
    // signal arrives while that is read.
    synth({"-name", "Long", "-start", "2026-03-05T13:59:00", "-dur", "31m", "-pink", "50"});
    for (int signal : {SIGINT, SIGTERM}) {
        const std::string outDir = out("out" + std::to_string(signal));
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        // Strict or not, an interrupted run ends by its signal, never with 0.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (signal == SIGTERM)
                setenv("OB_STRICT_EXIT", "1", 1);
            dup2(pipeFds[1], 1);
            close(pipeFds[0]);
            close(pipeFds[1]);
            execl(OB_CMD_PATH, OB_CMD_PATH, "-s", (dir_.path() + "/sessions").c_str(), "-d", outDir.c_str(), "-i", "1",
                  "-oct", "3", "A", "F", "-leq", "1", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        std::string output;
        bool signalled = false;
        char buffer[4096];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
            output.append(buffer, static_cast<size_t>(n));
            if (!signalled && output.find("% Complete\r\n") != std::string::npos) {
                kill(child, signal);
                signalled = true;
            }
        }
        close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(signalled) << output;
        ASSERT_TRUE(WIFSIGNALED(status)) << output;
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_NE(output.find("MSG: Interrupted - the results of session Long are incomplete\r\n"), std::string::npos)
            << output;
        EXPECT_NE(output.find("Processed 0 out of 1 sessions\r\n"), std::string::npos) << output;
        EXPECT_EQ(output.find("100.0 % Complete"), std::string::npos) << output;
        // Whole rows only, fewer than a full run's 31, in every file written.
        for (const std::string& name : listFilesRecursive(outDir)) {
            const std::string text = readFile(outDir + "/" + name);
            ASSERT_EQ(text.substr(text.size() - 2), "\r\n") << name;
            const auto lines = splitCrlfLines(text);
            for (size_t k = 21; k < lines.size(); ++k)
                EXPECT_EQ(lines[k].back(), ',') << name << " line " << k;
        }
        const auto general = splitCrlfLines(readFile(outDir + "/Long.csv"));
        EXPECT_LT(general.size(), 21U + 31U);
    }
}

} // namespace
