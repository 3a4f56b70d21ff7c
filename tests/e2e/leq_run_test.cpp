// The built program's broadband Leq file on level-only sessions the tests write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "support/level_session.h"
#include "support/run_fixture.h"
#include "support/test_support.h"

namespace {

using namespace testsupport;

float varied(unsigned i)
{
    return 40.0F + static_cast<float>((i * 53) % 300) / 10.0F;
}

struct ExpectedValue {
    unsigned hour, minute, second;
    double levelDb;
    bool overload;
};

// Groups the written records into Leq steps of the given seconds: a step ends with the record
// stamped at a whole multiple of the step (tenth 0), which belongs to it.
std::vector<ExpectedValue> expectedValues(const std::vector<Rec>& recs, unsigned stepSeconds)
{
    std::vector<ExpectedValue> out;
    double energy = 0.0;
    unsigned count = 0;
    bool overload = false;
    for (const auto& r : recs) {
        energy += std::pow(10.0, std::round(static_cast<double>(r.leq) * 10.0) / 100.0);
        ++count;
        overload = overload || r.condition == 3;
        if (r.tenth == 0 && r.second % stepSeconds == 0) {
            out.push_back({r.hour, r.minute, r.second, 10.0 * std::log10(energy / count), overload});
            energy = 0.0;
            count = 0;
            overload = false;
        }
    }
    return out;
}

std::string leqRow(const ExpectedValue& v, bool error)
{
    char b[128];
    std::snprintf(b, sizeof b, "\"05/03/2026\",\"'%02u:%02u:%02u.0\",\"%.1f\",\"%u\",", v.hour, v.minute, v.second,
                  v.levelDb, v.overload ? 1U : 0U);
    return std::string(b) + (error ? "\"Errors Found in Interval\"\r\n" : "\r\n");
}

using LeqRunTest = ProgramRunTest;

TEST_F(LeqRunTest, ValuesOverloadGapsAndTheSessionTail)
{
    // 14:00:00.1 .. 14:20:00.0. One record missing in the first interval and one after the last
    // interval end; a signal condition 3 record at 14:02:03.4.
    auto recs = records(14, 0, 0, 1, 12000, varied);
    recs[1233].condition = 3;
    recs.erase(recs.begin() + 10500);
    recs.erase(recs.begin() + 4000);
    writeSession(session("s1"), recs);
    const RunResult r = run({"-leq", "10"});
    ASSERT_EQ(r.exitStatus, 0) << r.output;

    const auto values = expectedValues(recs, 10);
    ASSERT_EQ(values.size(), 120U);
    std::string expected = headerBlock("Test Session", "A-Weighted", "125 ms", 15, "10 sec") +
                           "\"Date\",\"Time\",\"AP Leq\",\"Overload\"\r\n";
    for (size_t k = 0; k < values.size(); ++k)
        expected += leqRow(values[k], true);   // both parts of the session saw a gap
    EXPECT_EQ(readFile(out() + "/Test Session_LEQ.csv"), expected);
    EXPECT_TRUE(values[12].overload);   // the step 14:02:00 .. 14:02:10 holds the flagged record
    EXPECT_FALSE(values[13].overload);
}

TEST_F(LeqRunTest, CleanSessionHasNoMarkerAndMinuteStepsEndAtSecondZero)
{
    const auto recs = records(14, 0, 0, 1, 9000 + 1200, varied);
    writeSession(session("s1"), recs);
    ASSERT_EQ(run({"-leq", "60", "-bin"}).exitStatus, 0);
    const auto values = expectedValues(recs, 60);
    ASSERT_EQ(values.size(), 17U);
    std::string expected = headerBlock("Test Session", "A-Weighted", "125 ms", 15, "60 sec") +
                           "\"Date\",\"Time\",\"AP Leq\",\"Overload\"\r\n";
    for (const auto& v : values) {
        EXPECT_EQ(v.second, 0U);
        expected += leqRow(v, false);
    }
    EXPECT_EQ(readFile(out() + "/Test Session/LEQ_A_60_F.csv"), expected);
}

TEST_F(LeqRunTest, TwoSessionsDoNotMix)
{
    InfoFile first;
    first.name = "First";
    // The first session ends at 14:15:05.0: its tail values stay in its own file, the last step
    // cut short there.
    const auto a = records(14, 0, 0, 1, 9050, [](unsigned) { return 50.0F; });
    writeSession(session("a"), a, first);
    InfoFile second;
    second.name = "Second";
    // The second starts mid-step at 14:15:05.1: its first value holds only its own records.
    const auto b = records(14, 15, 5, 1, 9000, [](unsigned) { return 70.0F; });
    writeSession(session("b"), b, second);
    ASSERT_EQ(run({"-leq", "10"}).exitStatus, 0);

    const auto firstLines = splitCrlfLines(readFile(out() + "/First_LEQ.csv"));
    ASSERT_EQ(firstLines.size(), 21U + 91U);
    EXPECT_EQ(firstLines[firstLines.size() - 2], "\"05/03/2026\",\"'14:15:00.0\",\"50.0\",\"0\",");
    EXPECT_EQ(firstLines.back(), "\"05/03/2026\",\"'14:15:05.0\",\"50.0\",\"0\",");
    const auto secondLines = splitCrlfLines(readFile(out() + "/Second_LEQ.csv"));
    ASSERT_GT(secondLines.size(), 22U);
    EXPECT_EQ(secondLines[21], "\"05/03/2026\",\"'14:15:10.0\",\"70.0\",\"0\",");
    for (size_t k = 21; k < secondLines.size(); ++k)
        EXPECT_NE(secondLines[k].find("\"70.0\""), std::string::npos) << secondLines[k];
}

} // namespace
