// Runs that share the sessions out (OB_SHARD_INDEX, OB_SHARD_COUNT): the hours for which a session
// writes hourly level files, the union of the shards against one run, and refused settings.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "input/audio_hours.h"
#include "support/run_fixture.h"
#include "support/test_support.h"
#include "tools/synth_fixtures.h"

namespace {

using namespace testsupport;

// ob_cmd with the two variables set as given (nullopt: removed from the environment).
RunResult runSharded(std::optional<std::string> index, std::optional<std::string> count,
                     const std::vector<std::string>& arguments)
{
    std::vector<std::string> words;
    std::vector<std::string> settings;
    for (const auto& [name, value] : {std::pair{"OB_SHARD_INDEX", index}, std::pair{"OB_SHARD_COUNT", count}}) {
        if (value)
            settings.push_back(std::string(name) + "=" + *value);
        else
            words.insert(words.end(), {"-u", name});
    }
    words.insert(words.end(), settings.begin(), settings.end());
    words.push_back(OB_CMD_PATH);
    words.insert(words.end(), arguments.begin(), arguments.end());
    return runProgram("/usr/bin/env", words);
}

// The hours of the files named YYYYMMDD_HH.csv below directory, as yyyymmddhh.
// The hours of the logger-named hourly files in directory and its session folders, each once.
std::vector<uint64_t> hourlyFilesIn(const std::string& directory)
{
    std::vector<uint64_t> hours;
    for (std::string file : listFilesRecursive(directory)) {
        file = file.substr(file.find_last_of('/') + 1);
        const bool hourly = file.size() == 15 && file[8] == '_' && file.compare(11, 4, ".csv") == 0 &&
                            file.find_first_not_of("0123456789", 0) == 8 &&
                            file.find_first_not_of("0123456789", 9) == 11;
        if (hourly)
            hours.push_back(static_cast<uint64_t>(std::stoull(file.substr(0, 8) + file.substr(9, 2))));
    }
    std::sort(hours.begin(), hours.end());
    hours.erase(std::unique(hours.begin(), hours.end()), hours.end());
    return hours;
}

struct HourCase {
    const char* what;
    std::vector<std::string> synth;     // after -o and -name
    std::vector<std::string> options;   // ob_cmd options besides -s, -d and -csv
    std::vector<uint64_t> hours;        // worked out by hand from the record stamps
};

// Records are stamped with the end of their 100 ms; every record with audio reaches the hourly
// files, whether a boundary, a gap, a recording's end or the session's end hands it over.
const HourCase kHourCases[] = {
    {"hour boundary inside", {"-start", "2026-03-05T13:58:00", "-dur", "4m"}, {"-i", "1"},
     {2026030513, 2026030514}},
    {"audio ends on the hour: the record 14:00:00.0 opens hour 14",
     {"-start", "2026-03-05T13:56:00", "-dur", "4m"}, {"-i", "5"}, {2026030513, 2026030514}},
    {"no boundary in the session: the session's end hands its records over",
     {"-start", "2026-03-05T13:56:30", "-dur", "3m"}, {"-i", "5"}, {2026030513}},
    {"starts on the hour", {"-start", "2026-03-05T14:00:00", "-dur", "3m"}, {"-i", "1"},
     {2026030514}},
    {"the only boundary falls in a gap: the interval closes at it all the same",
     {"-start", "2026-03-05T13:57:00", "-dur", "6m", "-gap", "13:59:30", "60"}, {"-i", "5"},
     {2026030513, 2026030514}},
    {"continuation files start where the recording so far ends",
     {"-start", "2026-03-05T13:58:00", "-dur", "4m", "-split", "60"}, {"-i", "1"},
     {2026030513, 2026030514}},
    {"the pre-record is taken off the start",
     {"-start", "2026-03-05T13:58:00", "-dur", "4m", "-trigger", "14:00:01", "10", "-pre", "2"}, {"-i", "1"},
     {2026030513, 2026030514}},
    {"continual: a recording up to the session end ends with it",
     {"-start", "2026-03-05T13:58:00", "-dur", "4m", "-trigger", "14:01:50", "10"}, {"-i", "1", "-trg", "C"},
     {2026030514}},
    {"split: the last boundary hands it over",
     {"-start", "2026-03-05T13:58:00", "-dur", "4m", "-trigger", "14:01:50", "10"}, {"-i", "1", "-trg", "S"},
     {2026030514}},
};

void PrintTo(const HourCase& c, std::ostream* os)
{
    *os << c.what;
}

class HourlyFileHoursTest : public ::testing::TestWithParam<HourCase> {};

TEST_P(HourlyFileHoursTest, NamesAndLengthsGiveTheHoursTheRunWrites)
{
    const HourCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> synth = {"-name", "S", "-pink", "45"};
    synth.insert(synth.end(), c.synth.begin(), c.synth.end());
    synthfixtures::synthOk(dir, synth);
    const structSession session = synthfixtures::findOneSession(dir.path());
    EXPECT_EQ(hourlyFileHours(session), c.hours);

    std::vector<std::string> args = {"-s", dir.path(), "-d", dir / "out", "-csv"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult r = runSharded(std::nullopt, std::nullopt, args);
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_EQ(hourlyFilesIn(dir / "out"), c.hours) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Sessions, HourlyFileHoursTest, ::testing::ValuesIn(kHourCases),
                         [](const auto& param) { return "case" + std::to_string(param.index); });

// Eight sessions in discovery order: s1 .. s7 found below the first search path, where s1 to s3
// share hours 13 and 14, s4 is triggered, s5 has a gap, s6 goes on in continuation files and s7
// has no interval end (its only row closes at the session's end); then a second session named s2, given as a search path of its own,
// whose result files replace those of the first s2.
class ShardContractTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        survey_ = new TempDir;
        const std::vector<std::vector<std::string>> sessions = {
            {"-name", "s1", "-start", "2026-03-05T13:56:00", "-dur", "7m", "-pink", "40"},
            {"-name", "s2", "-start", "2026-03-05T13:57:00", "-dur", "5m", "-pink", "50"},
            {"-name", "s3", "-start", "2026-03-05T14:01:00", "-dur", "3m", "-sine", "1000", "60"},
            {"-name", "s4", "-start", "2026-03-05T14:58:00", "-dur", "4m", "-pink", "45", "-trigger", "14:59:30",
             "40", "-pre", "3"},
            {"-name", "s5", "-start", "2026-03-05T12:58:00", "-dur", "5m", "-pink", "45", "-gap", "12:59:30", "45"},
            {"-name", "s6", "-start", "2026-03-05T13:59:00", "-dur", "3m", "-pink", "42", "-split", "50"},
            {"-name", "s7", "-start", "2026-03-05T16:10:10", "-dur", "40", "-pink", "42"},
            {"-name", "s2", "-start", "2026-03-05T15:30:00", "-dur", "3m", "-pink", "55"},
        };
        for (const auto& s : sessions) {
            std::vector<std::string> args = {"-o", survey_->path() + (s == sessions.back() ? "/extra" : "/sessions")};
            args.insert(args.end(), s.begin(), s.end());
            const RunResult r = runProgram(OB_SYNTH_PATH, args);
            ASSERT_EQ(r.exitStatus, 0) << r.output;
        }
    }
    static void TearDownTestSuite()
    {
        delete survey_;
        survey_ = nullptr;
    }

    static std::vector<std::string> arguments(const std::string& out, bool bin)
    {
        std::vector<std::string> a = {"-s", survey_->path() + "/sessions", survey_->path() + "/extra/s2",
                                      "-d", out, "-i", "1", "-csv", "-leq", "10"};
        if (bin)
            a.push_back("-bin");
        return a;
    }

    static std::map<std::string, std::string> contents(const std::string& root)
    {
        std::map<std::string, std::string> files;
        for (const std::string& f : listFilesRecursive(root))
            files[f] = readFile(root + "/" + f);
        return files;
    }

    // Every shard into its own directory or all into one; the shards run last index first, so
    // a name taken by whichever session wrote an hour first would differ from one run's.
    static std::map<std::string, std::string> shardedRun(const TempDir& work, unsigned count, bool shared, bool bin)
    {
        std::map<std::string, std::string> files;
        for (unsigned k = count; k-- > 0;) {
            const std::string out = work / (shared ? std::string("shared") : "shard" + std::to_string(k));
            const RunResult r = runSharded(std::to_string(k), std::to_string(count), arguments(out, bin));
            EXPECT_EQ(r.exitStatus, 0) << r.output;
            // The second s2 goes with the first, at position 1.
            unsigned takes = 0;
            for (const unsigned position : {0U, 1U, 2U, 3U, 4U, 5U, 6U, 1U})
                takes += position % count == k ? 1 : 0;
            const std::string shardLine = "Found 8 Session(s)\r\nShard " + std::to_string(k) + " of " +
                                          std::to_string(count) + " takes " + std::to_string(takes) +
                                          " of 8 Session(s)\r\n";
            EXPECT_NE(r.output.find(shardLine), std::string::npos) << r.output;
            if (shared)
                continue;
            for (const auto& [name, text] : contents(out))
                EXPECT_TRUE(files.emplace(name, text).second) << name << " written by two shards";
        }
        return shared ? contents(work / "shared") : files;
    }

    static TempDir* survey_;
};

TempDir* ShardContractTest::survey_ = nullptr;

TEST_F(ShardContractTest, ShardsTogetherWriteWhatOneRunWrites)
{
    for (const bool bin : {false, true}) {
        TempDir one;
        const RunResult r = runSharded(std::nullopt, std::nullopt, arguments(one / "out", bin));
        ASSERT_EQ(r.exitStatus, 0) << r.output;
        EXPECT_EQ(r.output.find("Shard"), std::string::npos);
        const auto expected = contents(one / "out");
        // Hours 12 to 16 are written, 13, 14 and 15 by more than one session.
        ASSERT_EQ(hourlyFilesIn(one / "out"),
                  (std::vector<uint64_t>{2026030512, 2026030513, 2026030514, 2026030515, 2026030516}));
        // With -bin the same files are shared (the hourly files, the folder of s2): one count below
        // and one above the number of sessions suffice.
        const std::vector<unsigned> counts = bin ? std::vector<unsigned>{3, 9} : std::vector<unsigned>{1, 2, 3, 9};
        for (const unsigned count : counts)
            for (const bool shared : {true, false}) {
                SCOPED_TRACE("count " + std::to_string(count) + (shared ? " shared" : " separate") +
                             (bin ? " -bin" : ""));
                const TempDir work;
                EXPECT_EQ(shardedRun(work, count, shared, bin), expected);
            }
    }
}

struct BadShard {
    std::optional<std::string> index;
    std::optional<std::string> count;
    const char* message;
};

TEST(ShardSettingsTest, RefusedSettingsEndTheRunBeforeAnythingIsWritten)
{
    const BadShard cases[] = {
        {"1", std::nullopt, "ERROR - OB_SHARD_INDEX is set but OB_SHARD_COUNT is not; set both or neither\r\n"},
        {std::nullopt, "2", "ERROR - OB_SHARD_COUNT is set but OB_SHARD_INDEX is not; set both or neither\r\n"},
        {"x", "2", "ERROR - OB_SHARD_INDEX=\"x\" is not a whole number\r\n"},
        {"", "2", "ERROR - OB_SHARD_INDEX=\"\" is not a whole number\r\n"},
        {"-1", "2", "ERROR - OB_SHARD_INDEX=\"-1\" is not a whole number\r\n"},
        {" 1", "2", "ERROR - OB_SHARD_INDEX=\" 1\" is not a whole number\r\n"},
        {"1", "2.0", "ERROR - OB_SHARD_COUNT=\"2.0\" is not a whole number\r\n"},
        {"0", "4294967296", "ERROR - OB_SHARD_COUNT=\"4294967296\" is not a whole number\r\n"},
        {"0", "0", "ERROR - OB_SHARD_COUNT must be at least 1\r\n"},
        {"2", "2", "ERROR - OB_SHARD_INDEX=2 is not below OB_SHARD_COUNT=2\r\n"},
        {"7", "3", "ERROR - OB_SHARD_INDEX=7 is not below OB_SHARD_COUNT=3\r\n"},
    };
    TempDir dir;
    makeDirectories(dir / "sessions");
    for (const BadShard& c : cases) {
        SCOPED_TRACE(c.message);
        const RunResult r = runSharded(c.index, c.count, {"-s", dir / "sessions", "-d", dir / "out/new"});
        EXPECT_EQ(r.exitStatus, 255);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Finding Sessions"), std::string::npos);
        EXPECT_FALSE(fileExists(dir / "out"));
    }
}

} // namespace
