// What a run makes of a session whose results could not be written: the message where it
// happened, the line naming the sessions with errors, and the exit status with and without
// OB_STRICT_EXIT.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <unistd.h>

#include "app/run_options.h"
#include "app/session_run.h"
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
    structSessionContext context{pipe, parts, {}};
    const Status outcome = runSession(options, gone, context);
    endConsoleCapture();
    EXPECT_EQ(outcome.code(), Status::Code::IoError);
    EXPECT_EQ(outcome.errorNumber(), ENOENT);
    EXPECT_TRUE(fileExists(dir_ / "Gone.csv"));
}

} // namespace
