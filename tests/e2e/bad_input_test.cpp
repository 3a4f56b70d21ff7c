// The built program on hostile input: cut and garbage files, odd information files, entries
// that are not what they claim to be, output that cannot be written, link loops, more sessions
// than the table holds and unsafe names. Every run must end with its exit status, say what it
// skipped, process the good sessions completely and write nothing outside the output directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "input/wave_format.h"
#include "support/level_session.h"
#include "support/session_writer.h"
#include "support/test_support.h"

namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// Every entry below root, links not followed, as relative paths with a type mark.
std::vector<std::string> tree(const std::string& root, const std::string& skip = "")
{
    std::vector<std::string> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string rel = it->path().lexically_relative(root).string();
        if (!skip.empty() && (rel == skip || rel.rfind(skip + "/", 0) == 0))
            continue;
        const char mark = it->is_symlink(ec) ? 'l' : (it->is_directory(ec) ? 'd' : 'f');
        entries.push_back(std::string(1, mark) + " " + rel + " " +
                          (mark == 'f' ? std::to_string(fs::file_size(it->path(), ec)) : ""));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Bytes that are the same on every run: a small linear congruential generator.
std::string garbage(size_t size, uint32_t seed)
{
    std::string out(size, '\0');
    for (auto& c : out) {
        seed = seed * 1664525U + 1013904223U;
        c = static_cast<char>(seed >> 24);
    }
    return out;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class BadInputTest : public ::testing::Test {
protected:
    std::string sessions() const { return dir_ / "sessions"; }
    std::string session(const std::string& name) const { return sessions() + "/" + name; }
    std::string out() const { return dir_ / "out"; }

    // One-minute statistics, so that 600 records make a row.
    RunResult run(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args = {"-s", sessions(), "-d", out(), "-i", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        before_ = tree(dir_.path(), "out");
        return runProgram(OB_CMD_PATH, args);
    }

    // A complete session: records from 14:00:00.1 to 14:01:00.0 at 50 dB, one row at 14:01.
    void writeGood(const std::string& dirName, const std::string& title)
    {
        InfoFile info;
        info.name = title;
        writeSession(session(dirName), records(14, 0, 0, 1, 600, [](unsigned) { return 50.0F; }), info);
    }
    static std::string goodLevelFile(const std::string& title = "Test Session", unsigned hour = 14,
                                     unsigned count = 600)
    {
        LevelFileHeaderValues header;
        header.sessionName = title;
        header.hour = hour;
        return formatLevelFile(header, consecutiveRows(0, 0, 1, count, [](unsigned) { return 50.0F; }));
    }

    // The general statistics file of title holds its header, the serial number and title of its
    // level files, and exactly the rows at the given times, each of 50 dB.
    void expectRows(const std::string& fileName, const std::string& title, const std::vector<std::string>& times)
    {
        SCOPED_TRACE(fileName);
        const auto lines = splitCrlfLines(readFile(out() + "/" + fileName));
        ASSERT_EQ(lines.size(), 21U + times.size());
        EXPECT_EQ(lines[1], "\"Logger Serial Number\",\"\",\"\",\"\",\"KS1234\"");
        EXPECT_EQ(lines[2], "\"Measurement Title\",\"\",\"\",\"\",\"" + title + "\"");
        for (size_t k = 0; k < times.size(); ++k) {
            const std::string start = "\"05/03/2026\",\"" + times[k] + "\",\"50.0\",\"50.0\",";
            EXPECT_EQ(lines[21 + k].substr(0, start.size()), start) << k;
        }
    }
    void expectComplete(const std::string& title) { expectRows(title + ".csv", title, {"14:01"}); }

    // Nothing but the output directory changed.
    void expectNothingOutside() { EXPECT_EQ(tree(dir_.path(), "out"), before_); }

    TempDir dir_;
    std::vector<std::string> before_;
};

TEST_F(BadInputTest, EmptyCutAndHeaderlessLevelFiles)
{
    writeGood("good", "Good");
    // Sorted before the good file of each session, so it is also the first file the run opens.
    const std::string level = goodLevelFile();
    const std::string headerEnd = "Battery\r\n";
    const size_t recordsStart = level.find(headerEnd) + headerEnd.size();
    const struct {
        const char* dir;
        std::string firstFile;
        const char* message;
        const char* title;   // from the first level file with a header
    } cases[] = {
        {"empty", "", "ERR: No header in level file ", "empty"},
        {"headercut", level.substr(0, level.find("Hour")) + "Ho", "ERR: No header in level file ", "headercut"},
        {"headeronly", level.substr(0, recordsStart), nullptr, "Test Session"},
        // Cut inside its third record, the rest of the block zeros, as a card pulled mid-write leaves it.
        {"recordcut", level.substr(0, recordsStart + 80) + std::string(512, '\0'),
         "ERR: Malformed level record - ", "Test Session"},
    };
    for (const auto& c : cases) {
        InfoFile info;
        info.name = c.dir;
        writeSession(session(c.dir), records(14, 0, 0, 1, 600, [](unsigned) { return 50.0F; }), info);
        writeFile(session(c.dir) + "/data.000/20260305_13.csv", c.firstFile);
    }
    const RunResult r = run();
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "Processed 5 out of 5 sessions\r\n")) << r.output;
    expectComplete("Good");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        // The title and serial number come from the first level file that has a header.
        expectRows(std::string(c.dir) + ".csv", c.title, {"14:01"});
        if (c.message != nullptr) {
            EXPECT_TRUE(contains(r.output, std::string(c.message) + session(c.dir) + "/data.000/20260305_13.csv"))
                << r.output;
        }
    }
    expectNothingOutside();
}

TEST_F(BadInputTest, LastRecordsCutMidWriteKeepEveryCompleteInterval)
{
    // Two minutes of records, cut in the middle of a record of the second minute.
    InfoFile info;
    info.name = "Cut";
    writeSession(session("cut"), records(14, 0, 0, 1, 1200, [](unsigned) { return 50.0F; }), info);
    const std::string path = session("cut") + "/data.000/20260305_14.csv";
    const std::string whole = readFile(path);
    writeFile(path, whole.substr(0, whole.size() * 3 / 4 + 7));
    const RunResult r = run();
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    expectRows("Cut.csv", "Cut", {"14:01", "14:02"});
    EXPECT_TRUE(contains(r.output, "ERR: Malformed level record - " + path + " line ")) << r.output;
    EXPECT_TRUE(contains(r.output, "100.0 % Complete\r\n")) << r.output;
}

// A damaged record inside an hour costs only itself: the records after it are in the results,
// and the row that lost it carries the gap marker.
TEST_F(BadInputTest, ADamagedLineCostsOnlyItself)
{
    InfoFile info;
    info.name = "Damaged";
    writeSession(session("damaged"), records(14, 0, 0, 1, 1200, [](unsigned) { return 50.0F; }), info);
    const std::string path = session("damaged") + "/data.000/20260305_14.csv";
    std::string text = readFile(path);
    const size_t line = text.find("0:30.0,");
    ASSERT_NE(line, std::string::npos);
    text.replace(line, text.find("\r\n", line) - line, "0:30.0,50.0,5");
    writeFile(path, text);
    const RunResult r = run();
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "ERR: Malformed level record - " + path + " line ")) << r.output;
    expectRows("Damaged.csv", "Damaged", {"14:01", "14:02"});
    const auto lines = splitCrlfLines(readFile(out() + "/Damaged.csv"));
    ASSERT_EQ(lines.size(), 23U);
    EXPECT_TRUE(contains(lines[21], "\"1\",\"Errors Found in Interval\"")) << lines[21];
    EXPECT_FALSE(contains(lines[22], "Errors Found")) << lines[22];
}

TEST_F(BadInputTest, BinaryGarbageNamedCsvAndInf)
{
    writeGood("good", "Good");
    // A level file of garbage after a good one: the session's rows are the good file's.
    writeGood("garbagecsv", "Garbage Csv");
    writeFile(session("garbagecsv") + "/data.000/20260305_15.csv", garbage(4096, 1));
    // An information file of garbage: not a session, and the run says so.
    writeGood("garbageinf", "Garbage Inf");
    writeFile(session("garbageinf") + "/session.inf", garbage(4096, 2));
    // A session of nothing but garbage.
    writeFile(session("allgarbage") + "/session.inf", garbage(1000, 3));
    writeFile(session("allgarbage") + "/data.000/20260305_14.csv", garbage(70000, 4));
    const RunResult r = run();
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "Processed 2 out of 2 sessions\r\n")) << r.output;
    expectComplete("Good");
    expectComplete("Garbage Csv");
    EXPECT_TRUE(contains(r.output, "ERR: No header in level file " + session("garbagecsv") +
                                       "/data.000/20260305_15.csv - file skipped\r\n"))
        << r.output;
    for (const char* name : {"garbageinf", "allgarbage"})
        EXPECT_TRUE(contains(r.output, "ERR: Malformed session INF file - " + session(name) + "/session.inf\r\n"))
            << r.output;
    EXPECT_EQ(listFilesRecursive(out()), (std::vector<std::string>{"Garbage Csv.csv", "Good.csv"}));
    expectNothingOutside();
}

TEST_F(BadInputTest, InformationFileLimits)
{
    writeGood("good", "Good");
    const struct {
        const char* dir;
        std::string text;
        const char* title;   // the session's title when it is added, else nullptr
    } cases[] = {
        {"key49", std::string(49, 'K') + ": value\r\nSESSION NAME: Key49\r\n", "Key49"},
        {"key50", std::string(50, 'K') + ": value\r\nSESSION NAME: Key50\r\n", nullptr},
        // Long lines are read in pieces: the rest of this one is a key that matches nothing.
        {"line300", "SESSION NAME: Line300\r\nCALIBRATION: 1.0" + std::string(284, ' ') + "\r\n", "Line300"},
        {"name79", "SESSION NAME: " + std::string(79, 'n') + "\r\n", "name79"},
        {"name80", "SESSION NAME: " + std::string(80, 'n') + "\r\n", nullptr},
        {"name200", "SESSION NAME: " + std::string(200, 'n') + "\r\n", nullptr},
        {"nonascii", "SESSION NAME: Caf\xC3\xA9 \xCE\xA9\xFF\xFE\x80\r\nTWEIGHT: 125\r\n",
         "Caf\xC3\xA9 \xCE\xA9\xFF\xFE\x80"},
        {"nonasciikey", "SESSION \xC3\x89ND: x\r\nSESSION NAME: Odd Key\r\n\xFF\xFE: \x01\r\n", "Odd Key"},
    };
    for (const auto& c : cases) {
        writeSession(session(c.dir), records(14, 0, 0, 1, 600, [](unsigned) { return 50.0F; }));
        writeFile(session(c.dir) + "/session.inf", c.text);
    }
    const RunResult r = run();
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    expectComplete("Good");
    unsigned added = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        const std::string refused = "ERR: Malformed session INF file - " + session(c.dir) + "/session.inf\r\n";
        if (c.title == nullptr) {
            EXPECT_TRUE(contains(r.output, refused)) << r.output;
            continue;
        }
        ++added;
        EXPECT_FALSE(contains(r.output, refused)) << r.output;
        // The title line of the result file is the level file's; the file name the information file's.
        if (std::string(c.dir) != "name79")
            expectRows(std::string(c.title) + ".csv", "Test Session", {"14:01"});
    }
    // "name79": the longest name that fits.
    EXPECT_TRUE(fileExists(out() + "/" + std::string(79, 'n') + ".csv"));
    EXPECT_FALSE(contains(r.output, session("name79") + "/session.inf"));
    EXPECT_TRUE(contains(r.output, "Processed " + std::to_string(added) + " out of " + std::to_string(added)))
        << r.output;
    expectNothingOutside();
}

TEST_F(BadInputTest, EntriesThatAreNotWhatTheyClaim)
{
    writeGood("good", "Good");
    makeDirectories(sessions());
    // Entries of the search path that cannot be read as directories.
    ASSERT_EQ(::symlink((dir_ / "nowhere").c_str(), session("dangling").c_str()), 0);
    writeFile(session("plainfile"), "not a directory");
    // "data.000" is a file; a level file is a directory: neither is a session.
    writeFile(session("datafile") + "/session.inf", formatInfoFile(InfoFile{}));
    writeFile(session("datafile") + "/data.000", goodLevelFile());
    writeFile(session("csvdir") + "/session.inf", formatInfoFile(InfoFile{}));
    makeDirectories(session("csvdir") + "/data.000/20260305_14.csv");
    // Information files that cannot be read: a dangling link, an endless device, a pipe.
    writeGood("infdangling", "Inf Dangling");
    fs::remove(session("infdangling") + "/session.inf");
    ASSERT_EQ(::symlink((dir_ / "nowhere.inf").c_str(), (session("infdangling") + "/session.inf").c_str()), 0);
    writeGood("infzero", "Inf Zero");
    fs::remove(session("infzero") + "/session.inf");
    ASSERT_EQ(::symlink("/dev/zero", (session("infzero") + "/session.inf").c_str()), 0);
    writeGood("inffifo", "Inf Fifo");
    fs::remove(session("inffifo") + "/session.inf");
    ASSERT_EQ(::mkfifo((session("inffifo") + "/session.inf").c_str(), 0644), 0);
    // Level files that cannot be read, sorted before a good one: a dangling link, /dev/zero, a pipe.
    writeGood("levels", "Levels");
    ASSERT_EQ(::symlink((dir_ / "gone.csv").c_str(), (session("levels") + "/data.000/20260305_11.csv").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", (session("levels") + "/data.000/20260305_12.csv").c_str()), 0);
    ASSERT_EQ(::mkfifo((session("levels") + "/data.000/20260305_13.csv").c_str(), 0644), 0);

    const RunResult r = run();
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "Found 2 Session(s)\r\n")) << r.output;
    EXPECT_TRUE(contains(r.output, "Processed 2 out of 2 sessions\r\n")) << r.output;
    expectComplete("Good");
    expectComplete("Levels");
    EXPECT_TRUE(contains(r.output, "Error opening session INF file - No such file or directory\r\n")) << r.output;
    EXPECT_TRUE(contains(r.output, "Error opening session INF file - Invalid argument\r\n")) << r.output;
    for (const char* file : {"11", "12", "13"})
        EXPECT_TRUE(contains(r.output, "ERR: Unable to open level file " + session("levels") + "/data.000/20260305_" +
                                           file + ".csv - "))
            << r.output;
    // Only the file that opened reports progress: the last of four.
    EXPECT_TRUE(contains(r.output, "100.0 % Complete\r\n")) << r.output;
    EXPECT_FALSE(contains(r.output, "25.0 % Complete")) << r.output;
    expectNothingOutside();

    // Search paths that are not directories find nothing.
    const RunResult none = runProgram(OB_CMD_PATH, {"-s", session("dangling"), session("plainfile"), "-d", out()});
    EXPECT_EQ(none.exitStatus, 0);
    EXPECT_TRUE(contains(none.output, "Found 0 Session(s)\r\n")) << none.output;
}

TEST_F(BadInputTest, ResultFilesThatCannotBeWritten)
{
    writeGood("good", "Good");
    writeGood("full", "Full");
    writeGood("isdir", "Is Dir");
    writeGood("pipe", "Pipe");
    // A full disk, a directory and a pipe where the result files would go.
    makeDirectories(out());
    ASSERT_EQ(::symlink("/dev/full", (out() + "/Full.csv").c_str()), 0);
    makeDirectories(out() + "/Is Dir.csv");
    ASSERT_EQ(::mkfifo((out() + "/Pipe.csv").c_str(), 0644), 0);
    const RunResult r = run({"-leq", "10"});
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "Processed 4 out of 4 sessions\r\n")) << r.output;
    expectComplete("Good");
    EXPECT_TRUE(contains(r.output, "Unable to write " + out() + "/Full.csv : No space left on device\r\n")) << r.output;
    EXPECT_TRUE(contains(r.output, "Unable to open " + out() + "/Is Dir.csv : Is a directory\r\n")) << r.output;
    EXPECT_TRUE(contains(r.output, "Unable to open " + out() + "/Pipe.csv : No such device or address\r\n")) << r.output;
    // The Leq series of the good session is whole too.
    EXPECT_EQ(splitCrlfLines(readFile(out() + "/Good_LEQ.csv")).size(), 21U + 6U);
    expectNothingOutside();
}

TEST_F(BadInputTest, HostileAudioFiles)
{
    // One second of sound per session, one minute of level records; octave bands switch the
    // audio on. Audio refused outright switches the band output off for its own session only.
    const std::string wav = formatWave(std::vector<int16_t>(48000, 1000));
    auto patched = [&](size_t offset, uint32_t value, size_t bytes) {
        std::string w = wav;
        for (size_t i = 0; i < bytes; ++i)
            w[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return w;
    };
    const struct {
        const char* dir;
        std::string audio;
        const char* message;   // printed for this session, when any
    } cases[] = {
        {"a_good", wav, nullptr},
        {"b_truncated", wav.substr(0, 30), nullptr},   // the last file of a list fails quietly
        {"c_cut", wav.substr(0, 44 + 48000), "ERR: File size mismatch on data.000/20260305_140000.wav"},
        {"d_bigger", patched(40, 0x7FFFFFFFU, 4), "ERR: File size mismatch on data.000/20260305_140000.wav"},
        {"e_hugefmt", patched(16, 0xFFFFFFF0U, 4), nullptr},
        {"f_nodata", wav.substr(0, 36), nullptr},
        {"y_zeroavg", patched(28, 0, 4), "Raw Data Disabled - Error Opening PCM Data file"},
        {"z_rate", patched(24, 44100, 4), "Raw Data Disabled - Error Opening PCM Data file"},
    };
    for (const auto& c : cases) {
        writeGood(c.dir, c.dir);
        writeFile(session(c.dir) + "/data.000/20260305_140000.wav", c.audio);
    }
    const RunResult r = run({"-oct", "1", "A", "F"});
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "Processed 8 out of 8 sessions\r\n")) << r.output;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        expectRows(std::string(c.dir) + ".csv", c.dir, {"14:01"});
        if (c.message != nullptr) {
            const size_t at = r.output.find("MSG: Added - \"" + std::string(c.dir));
            EXPECT_NE(r.output.find(c.message, at), std::string::npos) << r.output;
        }
    }
    // The good session, first in the run, has its band files.
    EXPECT_FALSE(readFile(out() + "/a_good_1kHz.csv").empty());
    expectNothingOutside();
}

TEST_F(BadInputTest, LinkLoopsUnderRecursiveSearch)
{
    writeGood("site/a", "A");
    writeGood("site/b/deep", "Deep");
    ASSERT_EQ(::symlink("..", (session("site/a") + "/up").c_str()), 0);
    ASSERT_EQ(::symlink(".", (session("site/b") + "/self").c_str()), 0);
    ASSERT_EQ(::symlink(sessions().c_str(), (session("site/b/deep/data.000") + "/root").c_str()), 0);
    ASSERT_EQ(::symlink("loop2", session("loop1").c_str()), 0);
    ASSERT_EQ(::symlink("loop1", session("loop2").c_str()), 0);
    const RunResult r = run({"-r"});
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    EXPECT_TRUE(contains(r.output, "Found 2 Session(s)\r\n")) << r.output;
    EXPECT_TRUE(contains(r.output, "Processed 2 out of 2 sessions\r\n")) << r.output;
    expectComplete("A");
    expectComplete("Deep");
    expectNothingOutside();
}

TEST_F(BadInputTest, MoreSessionsThanTheTableHolds)
{
    // 1,100 sessions of ten records each, every one closing a minute at 14:01:00.0.
    for (unsigned k = 0; k < 1100; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "s%04u", k);
        InfoFile info;
        info.name = std::string("T") + name;
        writeSession(session(name), records(14, 0, 59, 1, 10, [](unsigned) { return 50.0F; }), info);
    }
    const RunResult r = run();
    ASSERT_EQ(r.exitStatus, 0) << r.output.substr(0, 2000);
    EXPECT_TRUE(contains(r.output, "Found 1024 Session(s)\r\n"));
    EXPECT_TRUE(contains(r.output, "Processed 1024 out of 1024 sessions\r\n"));
    size_t refused = 0;
    for (size_t at = 0; (at = r.output.find("MSG: Session table full (1024 sessions) - \"s", at)) != std::string::npos;
         ++at)
        ++refused;
    EXPECT_EQ(refused, 76U);
    const auto files = listFilesRecursive(out());
    ASSERT_EQ(files.size(), 1024U);
    for (const auto& file : files) {
        const auto lines = splitCrlfLines(readFile(out() + "/" + file));
        ASSERT_EQ(lines.size(), 22U) << file;
        EXPECT_EQ(lines[21].rfind("\"05/03/2026\",\"14:01\",\"50.0\",", 0), 0U) << file;
    }
}

TEST_F(BadInputTest, UnsafeSessionAndDirectoryNames)
{
    writeGood("good", "Good");
    const struct {
        const char* dir;
        const char* title;
        const char* file;   // the result file name in the output directory
    } cases[] = {
        {"up", "..", "__.csv"},
        {"dot", ".", "_.csv"},
        {"escape", "../../escape", ".._.._escape.csv"},
        {"absolute", "/tmp/abs", "_tmp_abs.csv"},
        {"backslash", "a\\b\\..\\c", "a_b_.._c.csv"},
        {"control", "ctl\x01\x1b[2J\x7f", "ctl__[2J_.csv"},
        {"back\\slash dir", "Back Dir", "Back Dir.csv"},
        {"ctl\x07\x1b dir", "Ctl Dir", "Ctl Dir.csv"},
        {"..dots", "Dots Dir", "Dots Dir.csv"},
        {"quote", "say \"hi\"\rthere", "say \"hi\"_there.csv"},
    };
    for (const auto& c : cases)
        writeGood(c.dir, c.title);
    for (const bool bin : {false, true}) {
        SCOPED_TRACE(bin ? "bin mode" : "plain");
        fs::remove_all(out());
        const RunResult r = run(bin ? std::vector<std::string>{"-bin"} : std::vector<std::string>{});
        ASSERT_EQ(r.exitStatus, 0) << r.output;
        EXPECT_TRUE(contains(r.output, "Processed 11 out of 11 sessions\r\n")) << r.output;
        std::vector<std::string> expected;
        for (const auto& c : cases) {
            const std::string file = c.file;
            expected.push_back(bin ? file.substr(0, file.size() - 4) + "/GEN_A_1_F.csv" : file);
        }
        expected.push_back(bin ? "Good/GEN_A_1_F.csv" : "Good.csv");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listFilesRecursive(out()), expected);
        for (const auto& c : cases) {
            // The title keeps the name as it was, but for what would break the quoted field.
            if (!bin && std::string(c.dir) != "quote")
                expectRows(c.file, c.title, {"14:01"});
        }
        if (!bin)
            expectRows("say \"hi\"_there.csv", "say \"\"hi\"\"\rthere", {"14:01"});
        expectNothingOutside();
    }
}

TEST_F(BadInputTest, RejectedOutputDirectories)
{
    writeGood("good", "Good");
    writeFile(dir_ / "plain", "a file");
    ASSERT_EQ(::symlink((dir_ / "nowhere").c_str(), (dir_ / "dangling").c_str()), 0);
    // A path the platform could create, but longer than the output directory may be.
    const std::string tooLong = dir_.path() + "/" + std::string(255, 'd');
    const std::string cases[] = {dir_ / "plain", dir_ / "plain/sub", dir_ / "dangling", "/dev/full", tooLong};
    for (const auto& d : cases) {
        SCOPED_TRACE(d);
        const auto before = tree(dir_.path());
        const RunResult r = runProgram(OB_CMD_PATH, {"-s", sessions(), "-d", d});
        EXPECT_EQ(r.exitStatus, 255);
        EXPECT_TRUE(contains(r.output, "ERROR - " + d + " is an invalid output directory\r\n")) << r.output;
        EXPECT_TRUE(contains(r.output, "USAGE   :  ob_cmd [options] -s <session dir> -d <output dir>\r\n"));
        EXPECT_FALSE(contains(r.output, "Finding Sessions"));
        std::vector<std::string> after = tree(dir_.path());
        // The too long path is made before its length is known, and removed again.
        EXPECT_EQ(after, before);
    }
}

} // namespace
