// What a run makes of a session whose results could not be written: the message where it
// happened, the line naming the sessions with errors, and the exit status with and without
// OB_STRICT_EXIT.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "app/run_options.h"
#include "app/session_run.h"
#include "input/wave_format.h"
#include "support/console_capture.h"
#include "support/level_session.h"
#include "support/run_fixture.h"
#include "support/test_support.h"

namespace {

using namespace testsupport;

class SessionOutcomeTest : public ProgramRunTest {
protected:
    void SetUp() override
    {
        for (const char* name : {"Good", "Bad"}) {
            InfoFile info;
            info.name = name;
            writeSession(session(name[0] == 'G' ? "a_good" : "b_bad"),
                         records(14, 0, 0, 1, 600, [](unsigned) { return 50.0F; }), info);
        }
    }
    void TearDown() override { unsetenv("OB_STRICT_EXIT"); }
};

TEST_F(SessionOutcomeTest, AFailedResultFileNamesItsSessionAndFailsAStrictRun)
{
    const struct {
        const char* what;
        std::vector<std::string> extra;
        std::function<void(const std::string& out)> obstruct;   // done to the output directory first
        std::string message;                                    // after the output directory
        std::string errors;                                     // the additive line, or nothing
    } cases[] = {
        {"nothing fails", {}, [](const std::string&) {}, "", ""},
        {"general file cannot be created", {}, [](const std::string& out) { makeDirectories(out + "/Bad.csv"); },
         "/Bad.csv : Is a directory", "MSG: 1 session(s) with errors: Bad\r\n"},
        {"Leq file cannot be created", {"-leq", "10"},
         [](const std::string& out) { makeDirectories(out + "/Bad_LEQ.csv"); }, "/Bad_LEQ.csv : Is a directory",
         "MSG: 1 session(s) with errors: Bad\r\n"},
        {"disk full", {},
         [](const std::string& out) {
             makeDirectories(out);
             ASSERT_EQ(::symlink("/dev/full", (out + "/Bad.csv").c_str()), 0);
         },
         "/Bad.csv : No space left on device", "MSG: 1 session(s) with errors: Bad\r\n"},
        {"both sessions fail", {},
         [](const std::string& out) {
             makeDirectories(out + "/Good.csv");
             makeDirectories(out + "/Bad.csv");
         },
         "/Good.csv : Is a directory", "MSG: 2 session(s) with errors: Good, Bad\r\n"},
    };
    int k = 0;
    for (const auto& c : cases) {
        for (const bool strict : {false, true}) {
            const std::string outName = "out" + std::to_string(k++);
            c.obstruct(out(outName));
            if (strict)
                setenv("OB_STRICT_EXIT", "1", 1);
            else
                unsetenv("OB_STRICT_EXIT");
            const RunResult r = run(c.extra, outName);
            const bool fails = !c.errors.empty();
            EXPECT_EQ(r.exitStatus, strict && fails ? 1 : 0) << c.what << (strict ? ", strict" : "");
            const std::string processed = "Processed 2 out of 2 sessions\r\n";
            const size_t at = r.output.find(processed);
            ASSERT_NE(at, std::string::npos) << c.what << r.output;
            // The line comes last, and only after a failure.
            EXPECT_EQ(r.output.substr(at + processed.size()), c.errors) << c.what;
            if (fails) {
                EXPECT_NE(r.output.find(out(outName) + c.message + "\r\n"), std::string::npos) << c.what << r.output;
            }
        }
    }
}

// Input that cannot be read, an events or hourly file that cannot be written: the session counts
// as one with errors, and a session with an unreadable level file still gives the rest.
TEST_F(SessionOutcomeTest, EveryFailureOfASessionCounts)
{
    const struct {
        const char* what;
        std::vector<std::string> extra;
        std::function<void(const std::string& out)> obstruct;
        std::string message;   // said where it happened
        std::string errors;
    } cases[] = {
        {"information file broken", {},
         [this](const std::string&) {
             writeSession(session("c_broken"), records(14, 0, 0, 1, 600, [](unsigned) { return 50.0F; }));
             writeFile(session("c_broken") + "/session.inf", "SESSION NAME: Broken\r\nTWEIGHT: fast\r\n");
         },
         "ERR: Malformed session INF file - ", "MSG: 1 session(s) with errors: c_broken\r\n"},
        {"information file names no session", {},
         [this](const std::string&) {
             writeSession(session("c_noname"), records(14, 0, 0, 1, 600, [](unsigned) { return 50.0F; }));
             writeFile(session("c_noname") + "/session.inf", "TWEIGHT: 1\r\n");
         },
         "ERR: Session INF file names no session - ", "MSG: 1 session(s) with errors: c_noname\r\n"},
        {"level file unreadable", {},
         [this](const std::string&) {
             InfoFile info;
             info.name = "Bad";
             writeSession(session("b_bad"), records(14, 59, 0, 1, 1200, [](unsigned) { return 50.0F; }), info);
             const std::string level = session("b_bad") + "/data.000/20260305_15.csv";
             ASSERT_EQ(::unlink(level.c_str()), 0);
             ASSERT_EQ(::symlink((level + ".gone").c_str(), level.c_str()), 0);
         },
         "ERR: Unable to open level file ", "MSG: 1 session(s) with errors: Bad\r\n"},
        {"events file cannot be created", {"-events", "40"},
         [](const std::string& out) { makeDirectories(out + "/Bad_EVENTS.csv"); },
         "/Bad_EVENTS.csv : Is a directory", "MSG: 1 session(s) with errors: Bad\r\n"},
        {"hourly file cannot be written", {"-csv"},
         [this](const std::string& out) {
             writeFile(session("b_bad") + "/data.000/20260305_140000.wav", formatWave(std::vector<int16_t>(48000 * 60, 100)));
             // Something not of this session under the logger's name: the session's own name is taken.
             makeDirectories(out + "/20260305_14.csv");
             makeDirectories(out + "/Bad_20260305_14.csv");
         },
         "/Bad_20260305_14.csv : Is a directory", "MSG: 1 session(s) with errors: Bad\r\n"},
    };
    for (const auto& c : cases) {
        for (const bool strict : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (strict ? ", strict" : ""));
            std::filesystem::remove_all(session(""));
            SetUp();   // the sessions afresh
            const std::string outName = std::string("out_") + c.what + (strict ? "_strict" : "");
            c.obstruct(out(outName));
            if (strict)
                setenv("OB_STRICT_EXIT", "1", 1);
            else
                unsetenv("OB_STRICT_EXIT");
            const RunResult r = run(c.extra, outName);
            EXPECT_EQ(r.exitStatus, strict ? 1 : 0);
            EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
            const std::string processed = "Processed 2 out of 2 sessions\r\n";
            const size_t at = r.output.find(processed);
            ASSERT_NE(at, std::string::npos) << r.output;
            EXPECT_EQ(r.output.substr(at + processed.size()), c.errors);
            // Both sessions that could be read give their rows, the one missing an hour too.
            EXPECT_EQ(splitCrlfLines(readFile(out(outName) + "/Good.csv")).size(), 22U);
            EXPECT_GE(splitCrlfLines(readFile(out(outName) + "/Bad.csv")).size(), 22U);
        }
    }
}

// Under OB_STRICT_EXIT=1 a command line not taken as given ends the run with status 2 after its
// usual message, before anything is searched or written; without it the run goes on.
TEST_F(SessionOutcomeTest, AStrictRunTakesTheCommandLineExactlyOrNotAtAll)
{
    const struct {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{"-i", "7"}, "ERROR - 7 is an invalid interval - Using default\r\n"},
        {{"-leq", "5"}, "ERROR - 5 is an invalid Leq interval - Using default\r\n"},
        {{"-oct", "3", "A"}, "MSG: -oct needs three words"},
        {{"-events", "65dB"}, "ERROR - 65dB is an invalid event threshold - No events\r\n"},
        {{"-w", "Z"}, "ERROR - Z is an invalid frequency weighting - Using default\r\n"},
        {{"-p", "10", "x"}, "ERROR - Unable to set percentiles - Using defaults\r\n"},
        {{"-bpf", "250", "A", "F"}, "ERROR - A is an invalid frequency - Disabling Additional Filtering\r\n"},
        {{"-trg", "X"}, "ERROR - X is an invalid selection for triggered file handling - Using default\r\n"},
        {{"-npn"}, "MSG: -npn needs a pipe name after it - No progress pipe\r\n"},
        {{"-s", "nosuch"}, "MSG: Search path \"nosuch\" does not exist - No sessions will be found there\r\n"},
    };
    int k = 0;
    for (const auto& c : cases) {
        for (const bool strict : {false, true}) {
            SCOPED_TRACE(c.words.front() + (strict ? ", strict" : ""));
            const std::string outName = "out" + std::to_string(k++) + "/new";
            if (strict)
                setenv("OB_STRICT_EXIT", "1", 1);
            else
                unsetenv("OB_STRICT_EXIT");
            const RunResult r = run(c.words, outName);
            EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
            EXPECT_EQ(r.exitStatus, strict ? 2 : 0) << r.output;
            EXPECT_EQ(r.output.find("Finding Sessions") == std::string::npos, strict) << r.output;
            EXPECT_EQ(fileExists(out(outName)), !strict);
        }
    }
}

// Any other value is refused before anything is searched, like a bad shard setting.
TEST_F(SessionOutcomeTest, AStrictExitValueOtherThanZeroOrOneIsRefused)
{
    setenv("OB_STRICT_EXIT", "yes", 1);
    const RunResult r = run({});
    EXPECT_EQ(r.exitStatus, 255);
    EXPECT_NE(r.output.find("ERROR - OB_STRICT_EXIT=\"yes\" is not 0 or 1\r\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Finding Sessions"), std::string::npos) << r.output;
    EXPECT_FALSE(fileExists(out()));
}

// The session directory gone between the search and the run: the general file is created, then
// the session fails without a message of its own.
TEST_F(SessionOutcomeTest, ASessionDirectoryThatCannotBeEnteredIsAFailure)
{
    beginConsoleCapture();
    structRunOptions options;
    ASSERT_TRUE(initialiseRunOptions(options));
    options.outputDirectory = dir_.path() + "/";
    structSession gone;
    gone.name = "Gone";
    gone.directory = dir_ / "gone";
    NamedPipe pipe("");
    structLeqPartNumbers parts;
    WorkerPool workers(1);
    structSessionContext context{pipe, parts, {}, workers};
    const Status outcome = runSession(options, gone, context);
    endConsoleCapture();
    EXPECT_EQ(outcome.code(), Status::Code::IoError);
    EXPECT_EQ(outcome.errorNumber(), ENOENT);
    EXPECT_TRUE(fileExists(dir_ / "Gone.csv"));
}

} // namespace
