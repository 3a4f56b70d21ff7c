// Every row holds the records of its own interval: an interval closes at its own end when the
// record on its boundary is missing (a gap across the end) and at the session's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/level_session.h"
#include "support/run_fixture.h"
#include "support/test_support.h"

namespace {

using namespace testsupport;

struct RecordRun {
    unsigned hour, minute, second, tenth, count;   // consecutive records from hh:mm:ss.t on
};

// The fields of the data rows (after the 21 header lines), quotes and the leading ' removed.
std::vector<std::vector<std::string>> dataRows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    const auto lines = splitCrlfLines(text);
    for (size_t k = 21; k < lines.size(); ++k) {
        std::vector<std::string> fields;
        const std::string& line = lines[k];
        for (size_t start = 0; start < line.size();) {
            const size_t comma = std::min(line.find(',', start), line.size());
            std::string f = line.substr(start, comma - start);
            start = comma + 1;
            if (f.size() >= 2 && f.front() == '"')
                f = f.substr(1, f.size() - 2);
            if (!f.empty() && f.front() == '\'')
                f = f.substr(1);
            fields.push_back(f);
        }
        rows.push_back(fields);
    }
    return rows;
}

// Each interval's records carry a level of their own (the interval's end minute of the day,
// modulo 50, plus 30), so a row that mixed two intervals would show it in its Lmax and Leq.
float levelOfInterval(unsigned hour, unsigned minute, unsigned second, unsigned tenth, unsigned interval)
{
    const unsigned tenths = ((hour * 60 + minute) * 60 + second) * 10 + tenth;
    const unsigned length = interval * 600;
    const unsigned end = (tenths + length - 1) / length * length;
    return 30.0F + static_cast<float>(end / 600 % 50);
}

class IntervalCloseTest : public ProgramRunTest {};

TEST_F(IntervalCloseTest, EveryRowHoldsTheRecordsOfItsOwnInterval)
{
    struct Case {
        const char* what;
        unsigned interval;
        std::vector<RecordRun> runs;
        std::vector<std::string> rows;   // "HH:MM" with " gap" where the row carries the marker
    } cases[] = {
        {"a gap across one end", 15, {{2, 0, 0, 1, 6000}, {3, 40, 0, 1, 12000}}, {"02:15 gap", "03:45 gap", "04:00"}},
        {"a gap across several ends", 1, {{10, 0, 0, 1, 1500}, {10, 5, 30, 1, 900}},
         {"10:01", "10:02", "10:03 gap", "10:06 gap", "10:07"}},
        {"an hour interval", 60, {{10, 0, 0, 1, 12000}, {12, 30, 0, 1, 18000}}, {"11:00 gap", "13:00 gap"}},
        {"a gap that ends on a boundary", 15, {{2, 0, 0, 1, 6000}, {2, 30, 0, 1, 9000}}, {"02:15 gap", "02:45"}},
        {"only the boundary record missing", 15, {{2, 0, 0, 1, 8999}, {2, 15, 0, 1, 9000}}, {"02:15 gap", "02:30"}},
        {"a gap inside an interval", 15, {{2, 3, 0, 1, 1200}, {2, 6, 0, 1, 5400}}, {"02:15 gap"}},
        {"the session ends mid-interval", 15, {{2, 0, 0, 1, 12000}}, {"02:15", "02:30"}},
        {"the session ends on a boundary", 15, {{2, 0, 0, 1, 18000}}, {"02:15", "02:30"}},
        {"one record after the last boundary", 5, {{2, 0, 0, 1, 3001}}, {"02:05", "02:10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Rec> recs;
        for (const auto& run : c.runs) {
            auto part = records(run.hour, run.minute, run.second, run.tenth, run.count, [](unsigned) { return 0.0F; });
            recs.insert(recs.end(), part.begin(), part.end());
        }
        for (auto& r : recs)
            r.spl = r.leq = levelOfInterval(r.hour, r.minute, r.second, r.tenth, c.interval);
        const std::string dir = dir_ / c.what;
        writeSession(dir + "/session", recs);
        const RunResult r = runProgram(OB_CMD_PATH, {"-s", dir + "/session", "-d", dir + "/out", "-i",
                                                     std::to_string(c.interval), "-leq", "10"});
        ASSERT_EQ(r.exitStatus, 0) << r.output;
        EXPECT_EQ(r.output.find("in no statistics row"), std::string::npos) << r.output;
        std::vector<std::string> got;
        for (const auto& row : dataRows(readFile(dir + "/out/Test Session.csv"))) {
            ASSERT_GE(row.size(), 16U);
            const unsigned hour = static_cast<unsigned>(std::stoul(row[1].substr(0, 2)));
            const unsigned minute = static_cast<unsigned>(std::stoul(row[1].substr(3, 2)));
            const float level = levelOfInterval(hour, minute, 0, 0, c.interval);
            EXPECT_EQ(row[2], f1(level)) << row[1] << " Leq";
            EXPECT_EQ(row[3], f1(level)) << row[1] << " Lmax";
            EXPECT_EQ(row[15] == "1", row.size() > 16 && row[16] == "Errors Found in Interval") << row[1];
            got.push_back(row[1] + (row[15] == "1" ? " gap" : ""));
        }
        EXPECT_EQ(got, c.rows);
        // The broadband Leq series: no value mixes two intervals, and the last one before a gap
        // or the session's end is stamped at the last record.
        const Rec& last = recs.back();
        char lastStamp[16];
        std::snprintf(lastStamp, sizeof lastStamp, "%02u:%02u:%02u.%u", last.hour, last.minute, last.second,
                      last.tenth);
        const auto leqRows = dataRows(readFile(dir + "/out/Test Session_LEQ.csv"));
        ASSERT_FALSE(leqRows.empty());
        EXPECT_EQ(leqRows.back()[1], lastStamp);
        for (const auto& row : leqRows) {
            const unsigned h = static_cast<unsigned>(std::stoul(row[1].substr(0, 2)));
            const unsigned m = static_cast<unsigned>(std::stoul(row[1].substr(3, 2)));
            const unsigned s = static_cast<unsigned>(std::stoul(row[1].substr(6, 2)));
            const unsigned t = static_cast<unsigned>(std::stoul(row[1].substr(9, 1)));
            EXPECT_EQ(row[2], f1(levelOfInterval(h, m, s, t, c.interval))) << row[1];
        }
    }
}

// With audio: the band statistics rows of an interval closed before a gap or at the session's end
// are stamped at that interval's end, as the general rows are, and hold its own sound.
TEST_F(IntervalCloseTest, BandRowsCloseWithTheirGeneralRows)
{
    struct Case {
        const char* what;
        std::vector<std::string> synth;
        std::vector<std::string> options;
        std::vector<std::string> bandTimes;
        size_t burstRow;   // the row whose interval or recording holds the burst, before the gap
    } cases[] = {
        {"untriggered",
         {"-start", "2026-03-05T10:00:00", "-dur", "5m30s", "-gap", "10:01:30", "120", "-burst", "10:01:20", "5",
          "1000", "80"},
         {"-i", "1"},
         {"10:01:00", "10:02:00", "10:04:00", "10:05:00", "10:06:00"},
         1},
        {"split recording",
         {"-start", "2026-03-05T10:00:00", "-dur", "5m", "-trigger", "10:00:30", "200", "-gap", "10:01:50", "30",
          "-burst", "10:01:40", "5", "1000", "80"},
         {"-i", "1", "-trg", "S"},
         {"10:01:00", "10:02:00", "10:03:00", "10:03:50"},
         1},
        // The gap parts the audio into two recordings; the second ends with the session.
        {"continual recording ending with the session",
         {"-start", "2026-03-05T10:00:00", "-dur", "4m", "-trigger", "10:02:30", "90", "-gap", "10:02:50", "30",
          "-burst", "10:02:40", "5", "1000", "80"},
         {"-i", "1", "-trg", "C"},
         {"10:03:20", "10:04:00"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = dir_ / c.what;
        std::vector<std::string> synth = {"-o", dir, "-name", "S", "-pink", "45"};
        synth.insert(synth.end(), c.synth.begin(), c.synth.end());
        const RunResult made = runProgram(OB_SYNTH_PATH, synth);
        ASSERT_EQ(made.exitStatus, 0) << made.output;
        std::vector<std::string> args = {"-s", dir, "-d", dir + "/out", "-oct", "1", "A", "F"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult r = runProgram(OB_CMD_PATH, args);
        ASSERT_EQ(r.exitStatus, 0) << r.output;
        std::vector<std::string> times;
        bool burstSeen = false;
        for (const auto& row : dataRows(readFile(dir + "/out/S_1kHz.csv"))) {
            times.push_back(row[1]);
            const bool loud = std::stof(row[3]) > 70.0F;
            burstSeen = burstSeen || loud;
            EXPECT_EQ(loud, times.size() - 1 == c.burstRow) << row[1];
        }
        EXPECT_TRUE(burstSeen);
        EXPECT_EQ(times, c.bandTimes) << r.output;
    }
}

} // namespace
