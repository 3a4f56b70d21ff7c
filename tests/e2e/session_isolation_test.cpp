// One session's failures stay inside it: an output whose file cannot be created or whose audio
// cannot be opened is off for that session only, and a result file that cannot be written says
// so once without costing any other file its header or rows.
#include <gtest/gtest.h>

#include <unistd.h>

#include "input/wave_format.h"
#include "support/level_session.h"
#include "support/run_fixture.h"
#include "support/session_writer.h"

namespace {

using namespace testsupport;

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class SessionIsolationTest : public ProgramRunTest {
protected:
    // A minute of level records at 50 dB and a minute of audio from 14:00:00.
    void writeMinute(const std::string& dirName, const std::string& title, uint32_t sampleRate = 48000)
    {
        InfoFile info;
        info.name = title;
        writeSession(session(dirName), records(14, 0, 0, 1, 600, [](unsigned) { return 50.0F; }), info);
        writeFile(session(dirName) + "/data.000/20260305_140000.wav",
                  formatWave(std::vector<int16_t>(sampleRate * 60, 1000), {.sampleRateHz = sampleRate}));
    }
};

TEST_F(SessionIsolationTest, ALaterSessionKeepsTheOutputsAnEarlierOneLost)
{
    struct Case {
        const char* what;
        std::vector<std::string> options;
        const char* blocked;          // a directory where the first session's file would go; none: bad audio
        const char* laterFile;        // must have its header and rows in the later session
        size_t laterLines;
    };
    const Case cases[] = {
        {"Leq file", {"-leq", "10"}, "First_LEQ.csv", "Later_LEQ.csv", 21 + 6},
        {"band file", {"-oct", "1", "A", "F"}, "First_1kHz.csv", "Later_1kHz.csv", 21 + 1},
        {"filtered file", {"-lpf", "1000", "A", "F"}, "First_LPF.csv", "Later_LPF.csv", 21 + 1},
        {"audio", {"-oct", "1", "A", "F"}, nullptr, "Later_1kHz.csv", 21 + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string outName = std::string("out_") + std::to_string(&c - cases);
        writeMinute("a_first", "First", c.blocked == nullptr ? 44100 : 48000);
        writeMinute("b_later", "Later");
        if (c.blocked != nullptr)
            makeDirectories(out(outName) + "/" + c.blocked);
        std::vector<std::string> options = {"-i", "1"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        const RunResult r = run(options, outName);
        ASSERT_EQ(r.exitStatus, 0) << r.output;
        const std::string failure = c.blocked != nullptr ? "Unable to open " + out(outName) + "/" + c.blocked
                                                         : "Raw Data Disabled - Error Opening PCM Data file";
        EXPECT_EQ(occurrences(r.output, failure), 1U) << r.output;
        EXPECT_EQ(splitCrlfLines(readFile(out(outName) + "/" + c.laterFile)).size(), c.laterLines) << r.output;
    }
}

TEST_F(SessionIsolationTest, AFailedWriteIsSaidOnceAndLeavesTheOtherFilesWhole)
{
    writeMinute("s", "Full");
    const std::vector<std::string> options = {"-i", "1", "-leq", "10", "-oct", "1", "A", "F", "-lpf", "1000", "A", "F"};
    const RunResult reference = run(options, "ref");
    ASSERT_EQ(reference.exitStatus, 0) << reference.output;
    const std::vector<std::string> files = listFilesRecursive(out("ref"));
    ASSERT_EQ(files.size(), 1U + 2U + 12U + 1U);   // general, two Leq, twelve bands, filtered

    for (const char* full : {"Full_LEQ.csv", "Full_LEQ1OCT.csv", "Full_8Hz.csv", "Full_1kHz.csv", "Full_LPF.csv"}) {
        SCOPED_TRACE(full);
        const std::string outName = std::string("full_") + full;
        makeDirectories(out(outName));
        ASSERT_EQ(::symlink("/dev/full", (out(outName) + "/" + full).c_str()), 0);
        const RunResult r = run(options, outName);
        ASSERT_EQ(r.exitStatus, 0) << r.output;
        EXPECT_EQ(occurrences(r.output, "Unable to write "), 1U) << r.output;
        EXPECT_EQ(occurrences(r.output, "Unable to write " + out(outName) + "/" + full + " : No space left on device\r\n"), 1U)
            << r.output;
        for (const auto& f : files) {
            if (f != full) {
                EXPECT_EQ(readFile(out(outName) + "/" + f), readFile(out("ref") + "/" + f)) << f;
            }
        }
    }
}

} // namespace
