// Audio at its own time: whatever level records or audio are missing, a burst shows in the band
// results where the level records show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "input/audio_map.h"
#include "support/run_fixture.h"
#include "input/wave_format.h"
#include "support/test_support.h"

namespace {

using namespace testsupport;

// Tenths of the day of a clock time "hh:mm:ss.t".
unsigned tenthsOf(const std::string& clock)
{
    unsigned h = 0, m = 0, s = 0, t = 0;
    std::sscanf(clock.c_str(), "%u:%u:%u.%u", &h, &m, &s, &t);
    return ((h * 60 + m) * 60 + s) * 10 + t;
}

// Removes the level records stamped from..to (inclusive) from every level file of the session.
void dropRecords(const std::string& session, const std::string& from, const std::string& to)
{
    for (const std::string& name : listFilesRecursive(session)) {
        if (name.size() < 4 || name.substr(name.size() - 4) != ".csv")
            continue;
        const std::string path = session + "/" + name;
        const std::string text = readFile(path);
        const unsigned hour = static_cast<unsigned>(std::stoul(name.substr(name.size() - 6, 2)));
        std::string kept;
        for (size_t start = 0; start < text.size();) {
            const size_t end = std::min(text.find("\r\n", start), text.size());
            const std::string line = text.substr(start, end - start);
            start = end + 2;
            unsigned m = 0, s = 0, t = 0;
            char sep1 = 0, sep2 = 0;
            if (std::sscanf(line.c_str(), "%u%c%u%c%u,", &m, &sep1, &s, &sep2, &t) == 5 && sep1 == ':' && sep2 == '.') {
                const unsigned at = ((hour * 60 + m) * 60 + s) * 10 + t;
                if (at >= tenthsOf(from) && at <= tenthsOf(to))
                    continue;
            }
            kept += line + "\r\n";
        }
        writeFile(path, kept);
    }
}

// The times of the rows of a result file whose column (named in the column header) is above level.
std::set<std::string> loudRows(const std::string& path, const std::string& name, double level)
{
    std::set<std::string> times;
    const auto lines = splitCrlfLines(readFile(path));
    if (lines.size() < 21)
        return times;
    const size_t at = lines[20].find("\"" + name + "\"");
    if (at == std::string::npos)
        return times;
    const auto column = static_cast<size_t>(std::count(lines[20].begin(), lines[20].begin() + static_cast<long>(at), ','));
    for (size_t k = 21; k < lines.size(); ++k) {
        std::vector<std::string> fields;
        for (size_t start = 0; start < lines[k].size();) {
            const size_t comma = std::min(lines[k].find(',', start), lines[k].size());
            std::string f = lines[k].substr(start, comma - start);
            if (f.size() >= 2 && f.front() == '"')
                f = f.substr(1, f.size() - 2);
            if (!f.empty() && f.front() == '\'')
                f = f.substr(1);
            fields.push_back(f);
            start = comma + 1;
        }
        if (fields.size() > column && std::stod(fields[column]) > level)
            times.insert(fields[1]);
    }
    return times;
}

class AudioTimeTest : public ProgramRunTest {};

TEST_F(AudioTimeTest, ABurstShowsInTheBandsWhereTheLevelRecordsShowIt)
{
    struct Case {
        const char* what;
        std::vector<std::string> synth;        // after -o, -name, -start 10:00:00 and the pink noise
        std::vector<std::pair<const char*, const char*>> drop;   // level records removed
        std::string damagedLine;               // a level record line made malformed
        bool audioStartsLate;                  // the second audio file begins 30 s after the first ends
    } cases[] = {
        {"tenths missing", {"-dur", "4m", "-burst", "10:02:00", "2", "1000", "80"}, {{"10:00:30.1", "10:00:30.4"}}, "", false},
        {"seconds missing", {"-dur", "4m", "-burst", "10:02:00", "2", "1000", "80"}, {{"10:00:10.1", "10:00:17.0"}}, "", false},
        {"minutes missing across interval ends",
         {"-dur", "7m", "-burst", "10:05:00", "2", "1000", "80"},
         {{"10:01:00.1", "10:03:30.0"}}, "", false},
        {"a damaged line", {"-dur", "3m", "-burst", "10:02:00", "2", "1000", "80"}, {}, "10:00:20.5", false},
        {"an hour's level file missing",
         {"-start", "2026-03-05T10:59:00", "-dur", "3m", "-burst", "11:01:00", "2", "1000", "80"},
         {{"10:59:00.1", "10:59:59.9"}}, "", false},
        {"audio that starts later than the file before ended",
         {"-dur", "3m", "-split", "60", "-burst", "10:02:10", "2", "1000", "80"}, {}, "", true},
        {"a triggered recording with a record gap",
         {"-dur", "4m", "-trigger", "10:00:30", "180", "-burst", "10:02:30", "2", "1000", "80"},
         {{"10:01:00.1", "10:01:20.0"}}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = dir_ / c.what;
        std::vector<std::string> synth = {"-o", dir, "-name", "T", "-pink", "45", "-start", "2026-03-05T10:00:00"};
        synth.insert(synth.end(), c.synth.begin(), c.synth.end());
        const RunResult made = runProgram(OB_SYNTH_PATH, synth);
        ASSERT_EQ(made.exitStatus, 0) << made.output;
        const std::string session = dir + "/T";
        for (const auto& [from, to] : c.drop)
            dropRecords(session, from, to);
        if (!c.damagedLine.empty()) {
            const std::string path = session + "/data.000/20260305_10.csv";
            std::string text = readFile(path);
            const std::string mmss = c.damagedLine.substr(3);   // "00:20.5"
            const size_t at = text.find(std::to_string(std::stoul(mmss.substr(0, 2))) + ":" + mmss.substr(3, 2) +
                                        "." + mmss.substr(6, 1) + ",");
            ASSERT_NE(at, std::string::npos);
            text.replace(at, text.find("\r\n", at) - at, "0:20.5,45");
            writeFile(path, text);
        }
        if (c.audioStartsLate) {
            // The continuation 10:01:00-10:02:00 loses its first 30 s and becomes a recording of its
            // own, starting at 10:01:30.
            const std::string from = session + "/data.000/20260305_100000_001.wav";
            const std::string bytes = readFile(from);
            FileHandle file = kInvalidHandle;
            ASSERT_TRUE(openFile(from.c_str(), FileAccess::Read, file).isOk());
            structWaveLayout layout;
            ASSERT_TRUE(readWaveLayout(file, layout));
            static_cast<void>(closeFile(file));
            const auto* first = reinterpret_cast<const int16_t*>(bytes.data() + layout.dataOffset) + 30 * 48000;
            const std::vector<int16_t> rest(first, first + 30 * 48000);
            ASSERT_EQ(std::remove(from.c_str()), 0);
            writeFile(session + "/data.000/20260305_100130.wav", formatWave(rest));
            // The last continuation then begins a recording of its own, at its own time.
            ASSERT_EQ(std::rename((session + "/data.000/20260305_100000_002.wav").c_str(),
                                  (session + "/data.000/20260305_100200.wav").c_str()),
                      0);
        }
        std::vector<std::string> args = {"-s", dir, "-d", dir + "/out", "-i", "1", "-leq", "1", "-oct", "3", "A", "F"};
        const RunResult r = runProgram(OB_CMD_PATH, args);
        ASSERT_EQ(r.exitStatus, 0) << r.output;
        // The broadband series (from the records) and the 1 kHz band of the band series (from the
        // audio) are loud in the same rows; so are the general and 1 kHz statistics rows.
        const std::set<std::string> broadband = loudRows(dir + "/out/T_LEQ.csv", "AP Leq", 70.0);
        ASSERT_FALSE(broadband.empty());
        const std::set<std::string> band = loudRows(dir + "/out/T_LEQ3OCT.csv", "1kHz", 70.0);
        EXPECT_EQ(band, broadband);
        const std::set<std::string> general = loudRows(dir + "/out/T.csv", "Lmax", 70.0);
        std::set<std::string> bandRows;
        for (const auto& t : loudRows(dir + "/out/T_1kHz.csv", "Lmax", 70.0))
            bandRows.insert(t.substr(0, 5));
        EXPECT_EQ(bandRows, general);
    }
}

} // namespace
