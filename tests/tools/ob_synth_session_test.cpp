// ob_synth's session directory read back with the program's own readers: layout and time
// stamps, the same bytes for the same seed, gaps, signal conditions, triggered recordings with
// pre-record and continuation files, the battery, long level-only sessions, bad command lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "synth_fixtures.h"

namespace {

using namespace synthfixtures;
using testsupport::listFilesRecursive;
using testsupport::readFile;
using testsupport::splitCrlfLines;

// Every record stamped one tenth after the one before, across files and hours.
void expectConsecutive(const std::vector<LevelFileRead>& files)
{
    // Both counters start from the first record of the first file, so any start time works. The
    // file list and the first file's records must not be empty, because front() is called on them.
    unsigned expectedHour = files.front().header.time.hour;
    unsigned expected = stampTenths(files.front().records.front());
    for (const auto& f : files) {
        for (const auto& r : f.records) {
            // An hour holds 36,000 tenths: after stamp 35999 the count wraps to 0:0.0 and the hour
            // steps on modulo 24, so hour 23 is followed by hour 0 at midnight.
            const unsigned hourTenths = 36000;
            EXPECT_EQ(f.header.time.hour, expectedHour) << f.entry;
            EXPECT_EQ(stampTenths(r), expected) << f.entry;
            if (++expected == hourTenths) {
                expected = 0;
                expectedHour = (expectedHour + 1) % 24;
            }
        }
    }
}

// A record counts when the walk got a full record of samples for it from the audio reader.
size_t countWithAudio(const std::vector<structWalkedRecord>& walked)
{
    return static_cast<size_t>(std::count_if(walked.begin(), walked.end(), [](const auto& w) { return w.audio; }));
}

TEST(SynthSession, MidHourSessionLayoutAndStamps)
{
    TempDir dir;
    // Starting at 13:59:30 for one minute crosses 14:00, so two hourly level files are written
    // beside one audio file named by the start second.
    synthOk(dir, {"-name", "Site A", "-serial", "KS0042", "-temp", "11.5", "-start", "2026-03-05T13:59:30", "-dur",
                  "1m", "-pink", "45"});
    EXPECT_EQ(listFilesRecursive(dir.path()),
              (std::vector<std::string>{"Site A/data.000/20260305_13.csv", "Site A/data.000/20260305_135930.wav",
                                        "Site A/data.000/20260305_14.csv", "Site A/session.inf"}));
    const structSession s = findOneSession(dir.path());
    EXPECT_EQ(s.name, "Site A");
    // No -tw was given, so the 125 ms comes from the default time weighting.
    EXPECT_EQ(s.timeWeightingMs, 125U);
    EXPECT_EQ(s.startTime.hour, 13);
    EXPECT_EQ(s.startTime.minute, 59);
    EXPECT_EQ(s.startTime.second, 30);
    EXPECT_EQ(s.endTime.hour, 14);
    EXPECT_EQ(s.endTime.minute, 0);
    // The end is the start plus the 60 s duration: 13:59:30 + 1m = 14:00:30.
    EXPECT_EQ(s.endTime.second, 30);
    EXPECT_FALSE(s.triggerOn);
    EXPECT_FLOAT_EQ(s.calibration, 0.0F);
    EXPECT_FLOAT_EQ(s.rangeMultiplier, 1.0F);

    const auto files = readLevelFiles(s);
    ASSERT_EQ(files.size(), 2U);
    for (const auto& f : files) {
        EXPECT_EQ(f.header.sessionName, "Site A");
        EXPECT_EQ(f.header.serialNumber, "KS0042");
        EXPECT_EQ(f.header.time.day, 5);
        EXPECT_EQ(f.header.time.month, 3);
        EXPECT_EQ(f.header.time.year, 2026);
        EXPECT_FLOAT_EQ(f.header.temperature, 11.5F);
    }
    // Records carry the end of their 100 ms: 13:59:30.1 first, 14:00:00.0 opens hour 14.
    ASSERT_EQ(files[0].records.size(), 299U);
    // The minute's 600 records split 299 and 301: hour 13 holds 30.1 to 59.9, and hour 14 holds
    // 0.0 to 30.0.
    ASSERT_EQ(files[1].records.size(), 301U);
    EXPECT_EQ(files[0].header.time.hour, 13);
    // (59 × 60 + 30) × 10 + 1 = 35701 tenths into hour 13.
    EXPECT_EQ(stampTenths(files[0].records.front()), (59U * 60U + 30U) * 10U + 1U);
    EXPECT_EQ(stampTenths(files[0].records.back()), 35999U);
    EXPECT_EQ(files[1].header.time.hour, 14);
    EXPECT_EQ(stampTenths(files[1].records.front()), 0U);
    EXPECT_EQ(stampTenths(files[1].records.back()), 300U);
    expectConsecutive(files);
    // The hour 14 file is compared byte for byte up to the first record's stamp: CRLF line ends, a
    // day/month/year date, a blank before the temperature, and the record stamped 0:0.0.
    const std::string text = readFile(s.directory + "/" + s.levelFiles[1]);
    const std::string header = "Session Name,,Site A\r\nLogger Serial Number,,KS0042\r\nDate,,05/03/2026\r\n"
                               "Hour,,14\r\nTemperature,, 11.5\r\n"
                               "Time,SPL-A,SPL-C,LEQ-A,LEQ-C,Signal Condition,Battery\r\n0:0.0,";
    EXPECT_EQ(text.substr(0, header.size()), header);

    // The audio file covers the session exactly, one record's samples per record.
    ASSERT_EQ(s.audioFiles, std::vector<std::string>{"data.000/20260305_135930.wav"});
    // A 44-byte header plus 96,000 bytes a second (48,000 samples of 2 bytes) for 60 s.
    EXPECT_EQ(readFile(s.directory + "/" + s.audioFiles[0]).size(), 44U + 60U * 96000U);
    std::string printed;
    const auto walked = walkSession(s, printed);
    // The walk captures the console, so printed holds the audio reader's line for the file with
    // its time span.
    EXPECT_EQ(printed, "20260305_135930.wav - 2026-03-05 13:59:30.00 -> 2026-03-05 14:00:30.00\r\n");
    // All 600 records of the minute got their 4,800 samples.
    EXPECT_EQ(countWithAudio(walked), 600U);
}

TEST(SynthSession, LongLevelOnlySessionStreamsAcrossHoursAndMidnight)
{
    TempDir dir;
    // 23:59:00 plus 1h2m ends at 01:01:00 the next day, so the level files run through hours 23, 0
    // and 1.
    synthOk(dir, {"-noaudio", "-start", "2026-03-05T23:59:00", "-dur", "1h2m", "-sine", "500", "60"});
    const structSession s = findOneSession(dir.path());
    EXPECT_TRUE(s.audioFiles.empty());
    EXPECT_EQ(s.endTime.day, 6);
    EXPECT_EQ(s.endTime.hour, 1);
    EXPECT_EQ(s.endTime.minute, 1);
    const auto files = readLevelFiles(s);
    ASSERT_EQ(files.size(), 3U);
    EXPECT_EQ(files[0].entry, "data.000/20260305_23.csv");
    EXPECT_EQ(files[1].entry, "data.000/20260306_00.csv");
    EXPECT_EQ(files[2].entry, "data.000/20260306_01.csv");
    EXPECT_EQ(files[1].header.time.day, 6);
    EXPECT_EQ(files[1].header.time.hour, 0);
    // 599 + 36,000 + 601 = 37,200 records, 62 minutes at 600 a minute, with hour 0 full.
    EXPECT_EQ(files[0].records.size(), 599U);
    EXPECT_EQ(files[1].records.size(), 36000U);
    EXPECT_EQ(files[2].records.size(), 601U);
    // The stamps must run on across the hour change and across midnight.
    expectConsecutive(files);
    // A steady sine all along (50 whole cycles a record): no record strays from its level.
    for (const auto& f : files)
        for (size_t i = f.entry == files[0].entry ? 1 : 0; i < f.records.size(); ++i)
            ASSERT_NEAR(f.records[i].leqC, 60.0F, 0.05F) << f.entry << " " << i;
}

TEST(SynthSession, SameSeedWritesTheSameBytes)
{
    // Two noise parts and a passing vehicle make the random samples that the seed decides; -list
    // adds a LIST chunk to the audio.
    const std::vector<std::string> args = {"-dur", "30", "-pink", "50", "-white", "40", "-vehicle", "15", "70",
                                           "-width", "2", "-list"};
    TempDir a, b, c;
    auto with = [&](std::string seed) {
        auto v = args;
        v.insert(v.end(), {"-seed", seed});
        return v;
    };
    synthOk(a, with("5"));
    synthOk(b, with("5"));
    synthOk(c, with("6"));
    const auto names = listFilesRecursive(a.path());
    // A 30 s session from the default 14:00:00 start gives the information file, one level file
    // and one audio file.
    ASSERT_EQ(names.size(), 3U);
    EXPECT_EQ(listFilesRecursive(b.path()), names);
    for (const auto& n : names) {
        EXPECT_EQ(readFile(a / n), readFile(b / n)) << n;
        // A different seed must change the audio and the levels; the information file is compared
        // only between the two runs with seed 5.
        if (n.ends_with(".wav") || n.ends_with(".csv")) {
            EXPECT_NE(readFile(a / n), readFile(c / n)) << n;
        }
    }
}

TEST(SynthSession, GapCutsTheRecordsAndTheAudio)
{
    TempDir dir;
    // A 5 s gap from 30 s, then a 1 s, 1 kHz burst at 40 s, after the gap.
    synthOk(dir, {"-dur", "2m", "-gap", "30", "5", "-burst", "40", "1", "1000", "70"});
    const structSession s = findOneSession(dir.path());
    // The gap splits the audio in two: the second file is named by 14:00:35, where the audio
    // resumes.
    EXPECT_EQ(s.audioFiles,
              (std::vector<std::string>{"data.000/20260305_140000.wav", "data.000/20260305_140035.wav"}));
    std::string printed;
    const auto walked = walkSession(s, printed);
    EXPECT_EQ(printed, "20260305_140000.wav - 2026-03-05 14:00:00.00 -> 2026-03-05 14:00:30.00\r\n"
                       "20260305_140035.wav - 2026-03-05 14:00:35.00 -> 2026-03-05 14:02:00.00\r\n");
    // Two minutes make 1,200 records, and the 5 s gap takes 50 of them out.
    ASSERT_EQ(walked.size(), 1200U - 50U);
    // 14:00:30.0 is followed by 14:00:35.1: the records 30.1 to 35.0 are missing.
    EXPECT_EQ(stampTenths(walked[299].record), 300U);
    EXPECT_EQ(stampTenths(walked[300].record), 351U);
    // After the gap the audio still lines up with its records: the burst starts with 40.1.
    for (const auto& w : walked) {
        ASSERT_TRUE(w.audio);
        const unsigned t = stampTenths(w.record);
        // The burst fills 40.0 to 41.0 s, so only the records stamped 401 to 410 tenths have
        // non-zero samples; the rest of the session is digital silence.
        EXPECT_EQ(w.peak > 0, t > 400 && t <= 410) << t;
    }
}

// One signal-condition case. Its options are appended to a 20 s session, and from and to are
// indices of walked records, record k covering the 100 ms that end (k + 1) tenths after the start.
struct ConditionCase {
    const char* name;
    std::vector<std::string> args;
    unsigned from, to;        // records [from, to) carry the condition
    unsigned condition;       // 2 or 3
};

// Test names show the case's name, not its bytes.
void PrintTo(const ConditionCase& c, std::ostream* os)
{
    *os << c.name;
}

class SynthConditionTest : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(SynthConditionTest, MarksExactlyTheRecordsConcerned)
{
    const ConditionCase c = GetParam();
    TempDir dir;
    std::vector<std::string> args = {"-dur", "20"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    synthOk(dir, args);
    std::string printed;
    const auto walked = walkSession(findOneSession(dir.path()), printed);
    ASSERT_EQ(walked.size(), 200U);
    for (unsigned k = 0; k < walked.size(); ++k) {
        const bool inside = k >= c.from && k < c.to;
        const structLevelRecord& r = walked[k].record;
        // Condition 3 shows as the error flag and condition 2 as the overload flag; records
        // outside the range carry neither.
        EXPECT_EQ(r.errorFlag, inside && c.condition == 3 ? 1U : 0U) << k;
        EXPECT_EQ(r.overloadFlag, inside && c.condition == 2 ? 1U : 0U) << k;
        if (c.condition == 2) {
            // In the overload cases, a raw peak above 27,600 must match the flagged records
            // exactly.
            EXPECT_EQ(walked[k].peak > 27600, inside) << k;
        }
    }
}

// -error 5 2 covers 5.0 to 7.0 s, the records stamped 5.1 to 7.0, indices 50 to 69. -clip 10 1
// covers 100 to 109, and the burst at 3 s for 1.5 s covers 30 to 44. justUnder expects no record.
INSTANTIATE_TEST_SUITE_P(
    Cases, SynthConditionTest,
    ::testing::Values(
        ConditionCase{"error", {"-sine", "1000", "70", "-error", "5", "2"}, 50, 70, 3},
        // Raised by 30 dB, the sine's 4,472 peak is clipped at full scale.
        ConditionCase{"clip", {"-sine", "1000", "70", "-clip", "10", "1", "30"}, 100, 110, 2},
        // A 1 kHz sine's samples hit its peak exactly: 27,650 is an overload, 27,550 is not.
        ConditionCase{"justOver", {"-burst", "3", "1.5", "1000", "85.8236"}, 30, 45, 2},
        ConditionCase{"justUnder", {"-burst", "3", "1.5", "1000", "85.7921"}, 0, 0, 2}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SynthSession, ClippingHoldsTheSamplesAtFullScale)
{
    TempDir dir;
    // A 70 dB sine raised by 30 dB from 1 s for 1 s: its peak of about 141,421 goes far past full
    // scale.
    synthOk(dir, {"-dur", "3", "-sine", "1000", "70", "-clip", "1", "1", "30"});
    const structSession s = findOneSession(dir.path());
    std::string printed;
    const auto walked = walkSession(s, printed);
    EXPECT_EQ(walked[15].peak, 32768);   // the negative half reaches -32768
    // Record 5, before the clip, keeps the unclipped peak √2 × 10^(70/20) ≈ 4,472.
    EXPECT_NEAR(walked[5].peak, std::sqrt(2.0) * std::pow(10.0, 3.5), 1.0);
}

TEST(SynthSession, TriggeredRecordingsWithPreRecordAndContinuationFiles)
{
    TempDir dir;
    // Triggers at 14:01:00 for 30 s and at 14:02:00 for 20 s, each with 5 s of pre-record, give
    // recordings of 35 s and 25 s. Cut into 10 s files, they make 10, 10, 10, 5 and 10, 10, 5
    // seconds.
    synthOk(dir, {"-dur", "3m", "-trigger", "1m", "30", "-trigger", "14:02:00", "20", "-pre", "5", "-split", "10",
                  "-list", "-burst", "70", "1", "1000", "70"});
    const structSession s = findOneSession(dir.path());
    EXPECT_TRUE(s.triggerOn);
    EXPECT_EQ(s.preRecordSeconds, 5U);
    // Each recording is named by its trigger moment and starts 5 s before it.
    const std::vector<std::string> expectedFiles = {
        "data.000/20260305_140100.wav",     "data.000/20260305_140100_001.wav", "data.000/20260305_140100_002.wav",
        "data.000/20260305_140100_003.wav", "data.000/20260305_140200.wav",     "data.000/20260305_140200_001.wav",
        "data.000/20260305_140200_002.wav"};
    ASSERT_EQ(s.audioFiles, expectedFiles);
    const unsigned seconds[] = {10, 10, 10, 5, 10, 10, 5};
    for (size_t i = 0; i < expectedFiles.size(); ++i) {
        const std::string bytes = readFile(s.directory + "/" + expectedFiles[i]);
        // 72 header bytes: the 44 of a plain file plus a 28-byte LIST chunk, an 8-byte head and 20
        // bytes of content.
        EXPECT_EQ(bytes.size(), 72U + seconds[i] * 96000U) << expectedFiles[i];
        // The LIST chunk follows the 12 bytes of the RIFF head, so the fmt chunk starts at 12 + 28
        // = 40.
        EXPECT_EQ(bytes.substr(12, 8), std::string("LIST\x14\0\0\0", 8)) << expectedFiles[i];
        EXPECT_EQ(bytes.substr(40, 4), "fmt ");
    }
    std::string printed;
    const auto walked = walkSession(s, printed);
    // The walk meets all 1,800 records of the 3 minutes, whether they have audio or not.
    ASSERT_EQ(walked.size(), 1800U);
    const auto lines = splitCrlfLines(printed);
    ASSERT_GE(lines.size(), 7U);
    EXPECT_EQ(lines[0], "20260305_140100.wav - 2026-03-05 14:00:55.00 -> 2026-03-05 14:01:05.00");
    EXPECT_EQ(lines[3], "20260305_140100_003.wav - 2026-03-05 14:01:25.00 -> 2026-03-05 14:01:30.00");
    EXPECT_EQ(lines[4], "20260305_140200.wav - 2026-03-05 14:01:55.00 -> 2026-03-05 14:02:05.00");
    // Audio for exactly the records inside the recordings, lined up with them: the burst at
    // 70 s is in the samples of record 70.1 on, not before.
    for (unsigned k = 0; k < walked.size(); ++k) {
        // The recordings span 14:00:55 to 14:01:30 and 14:01:55 to 14:02:20, which are records 550
        // to 899 and 1150 to 1399.
        const bool inside = (k >= 550 && k < 900) || (k >= 1150 && k < 1400);
        EXPECT_EQ(walked[k].audio, inside) << k;
        if (inside) {
            // The burst at 70 s (14:01:10) fills records 700 to 709.
            EXPECT_EQ(walked[k].peak > 0, k >= 700 && k < 710) << k;
        }
    }
}

TEST(SynthSession, TimeTriggeredRecordingHasNoPreRecord)
{
    TempDir dir;
    // A time trigger at 60 s for 30 s: the audio starts at the trigger itself, 14:01:00, with no
    // pre-record.
    synthOk(dir, {"-dur", "2m", "-trigtype", "Time", "-trigger", "60", "30", "-pink", "40"});
    const structSession s = findOneSession(dir.path());
    EXPECT_TRUE(s.triggerOn);
    EXPECT_EQ(s.audioFiles, std::vector<std::string>{"data.000/20260305_140100.wav"});
    std::string printed;
    const auto walked = walkSession(s, printed);
    // Only records 600 to 899, stamped 60.1 to 90.0, have audio.
    for (unsigned k = 0; k < walked.size(); ++k)
        EXPECT_EQ(walked[k].audio, k >= 600 && k < 900) << k;
}

TEST(SynthSession, BatteryFallsFromFirstToLastRecord)
{
    TempDir dir;
    synthOk(dir, {"-noaudio", "-dur", "100", "-battery", "7.5", "6.5"});
    const auto records = allRecords(readLevelFiles(findOneSession(dir.path())));
    ASSERT_EQ(records.size(), 1000U);
    EXPECT_FLOAT_EQ(records.front().battery, 7.5F);
    EXPECT_FLOAT_EQ(records.back().battery, 6.5F);
    // Record 500 of 0 to 999 lies 500/999 of the way down: 7.5 − 0.5005 ≈ 6.9995.
    EXPECT_NEAR(records[500].battery, 7.0F, 0.051F);
    // The value never rises from one record to the next.
    for (size_t i = 1; i < records.size(); ++i)
        ASSERT_LE(records[i].battery, records[i - 1].battery) << i;
}

TEST(SynthSession, ClockTimesAreTakenAfterTheStartEvenPastMidnight)
{
    TempDir dir;
    // Started at 23:59:50, the clock time 00:00:05 is taken after midnight, 15 s into the session.
    synthOk(dir, {"-noaudio", "-start", "2026-03-05T23:59:50", "-dur", "20", "-burst", "00:00:05", "1", "1000",
                  "70"});
    const auto files = readLevelFiles(findOneSession(dir.path()));
    ASSERT_EQ(files.size(), 2U);
    // Hour 0 holds the stamps 0.0 to 10.0, 101 records, with index i stamped i tenths.
    ASSERT_EQ(files[1].records.size(), 101U);
    // The burst fills 00:00:05.0 to 00:00:06.0: the records stamped 5.1 to 6.0.
    EXPECT_LT(files[1].records[50].leqA, 0.1F);   // -100 dB reads as 0
    EXPECT_NEAR(files[1].records[51].leqA, 70.0F, 0.05F);
    EXPECT_NEAR(files[1].records[60].leqA, 70.0F, 0.05F);
    EXPECT_LT(files[1].records[65].leqA, 40.0F);
}

// Four bursts in 20 minutes at 12 an hour, from 150 s on every 300 s, 5, 6, 7 and 8 s long.
TEST(SynthSession, BurstSeriesSpreadsItsBurstsOverTheSession)
{
    TempDir dir;
    // 12 bursts an hour for 20 minutes, 5 to 10 s long, at 1 kHz and 70 dB.
    synthOk(dir, {"-noaudio", "-dur", "20m", "-bursts", "12", "5", "10", "1000", "70"});
    const auto records = allRecords(readLevelFiles(findOneSession(dir.path())));
    ASSERT_EQ(records.size(), 12000U);
    std::vector<size_t> loud;
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].leqA > 69.0F)
            loud.push_back(i);
    // 50 + 60 + 70 + 80 = 260 loud records.
    ASSERT_EQ(loud.size(), 260U);
    // Record i stands for the 100 ms ending (i + 1) tenths after the start.
    EXPECT_EQ(loud.front(), 1500U);
    // loud[50] opens the second burst, after the first burst's 50 records; loud[110] and loud[180]
    // open the third and the fourth.
    EXPECT_EQ(loud[50], 4500U);
    EXPECT_EQ(loud[110], 7500U);
    EXPECT_EQ(loud[180], 10500U);
    // The fourth burst starts at 10,500 tenths and lasts 80, so its last record is index 10579.
    EXPECT_EQ(loud.back(), 10579U);
}

TEST(SynthSession, RefusesToWriteOverAnExistingSession)
{
    TempDir dir;
    // Both runs use the default name, so they aim at the same session directory.
    synthOk(dir, {"-dur", "5", "-sine", "1000", "60"});
    const std::string before = readFile(dir / "Synth Session/data.000/20260305_140000.wav");
    const RunResult r = synth(dir, {"-dur", "5", "-sine", "1000", "70"});
    // Exit status 1 means a file could not be written, as against 255 for a refused command line.
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.output.find("exists already"), std::string::npos) << r.output;
    // The first session's audio is left as it was.
    EXPECT_EQ(readFile(dir / "Synth Session/data.000/20260305_140000.wav"), before);
}

struct BadCase {
    std::vector<std::string> args;
    const char* message;
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.message;
}

class SynthBadCommandLineTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(SynthBadCommandLineTest, IsRefusedWithAMessageAndWritesNothing)
{
    TempDir dir;
    const RunResult r = synth(dir, GetParam().args);
    // 255 marks a refused command line; no file exists because the options are checked before
    // anything is written.
    EXPECT_EQ(r.exitStatus, 255);
    EXPECT_NE(r.output.find(std::string("ERROR - ") + GetParam().message), std::string::npos) << r.output;
    EXPECT_TRUE(listFilesRecursive(dir.path()).empty());
}

// -gap 8 5 ends at 13 s in a 10 s session, and triggers 10–30 and 25–35 overlap. A 5 s pre-record
// before a trigger at 2 s starts before the session, and 50 + 20 ends past 60. 10.5 s is not a
// whole second with audio, 0.05 s is half a tenth, and 3 h in 10 s files takes 1,080 files.
INSTANTIATE_TEST_SUITE_P(
    Cases, SynthBadCommandLineTest,
    ::testing::Values(BadCase{{"-bogus"}, "Unknown option"},
                      BadCase{{"-start", "2026-02-30T10:00:00"}, "Bad start"},
                      BadCase{{"-start", "2026-03-05"}, "Bad start"},
                      BadCase{{"-sine", "24000", "60"}, "Bad frequency"},
                      BadCase{{"-sine", "1000"}, "Bad number"},
                      BadCase{{"-dur", "0"}, "Empty session"},
                      BadCase{{"-dur", "10", "-gap", "8", "5"}, "A stretch runs past the session end"},
                      BadCase{{"-dur", "60", "-trigger", "10", "20", "-trigger", "25", "10"}, "Triggered recordings overlap"},
                      BadCase{{"-dur", "60", "-trigger", "2", "5", "-pre", "5"}, "A trigger's pre-record starts"},
                      BadCase{{"-dur", "60", "-trigger", "50", "20"}, "A triggered recording runs past"},
                      BadCase{{"-pre", "5"}, "-pre needs -trigger"},
                      BadCase{{"-trigtype", "Time", "-trigger", "10", "5", "-pre", "2"}, "A time-triggered session"},
                      BadCase{{"-dur", "10.5", "-sine", "1000", "60"}, "With audio"},
                      BadCase{{"-burst", "1", "0.05", "1000", "60"}, "Bad length"},
                      BadCase{{"-burst", "25:00:00", "1", "1000", "60"}, "Bad time"},
                      BadCase{{"-name", "a,b"}, "Bad text"},
                      BadCase{{"-range", "0"}, "Range multiplier"},
                      BadCase{{"-width", "2"}, "-width follows a -vehicle"},
                      BadCase{{"-split", "10", "-dur", "3h"}, "A recording needs more than 999"}));

TEST(SynthSession, CommandLineWithoutOutputDirectoryOrWithHelp)
{
    // Without -o the line is refused by the check that needs the whole command line.
    RunResult r = testsupport::runProgram(OB_SYNTH_PATH, {"-dur", "10"});
    EXPECT_EQ(r.exitStatus, 255);
    EXPECT_NE(r.output.find("ERROR - No output directory"), std::string::npos) << r.output;
    // -h stops parsing and prints the usage with exit status 0.
    r = testsupport::runProgram(OB_SYNTH_PATH, {"-h"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_NE(r.output.find("ob_synth -o <dir> [options]\r\n"), std::string::npos);
}

TEST(SynthSession, ProgramProcessesTheSessionAtTheSynthesizedLevel)
{
    // The synthesizer as a fixture for whole runs: the general statistics of a 70 dB sine.
    TempDir dir;
    // A 2-minute 70 dB sine run through the main program gives two dated rows, at 14:01 and 14:02,
    // whose first two level columns read 70.0.
    synthOk(dir, {"-dur", "2m", "-sine", "1000", "70"});
    const RunResult r =
        testsupport::runProgram(OB_CMD_PATH, {"-s", dir.path(), "-d", dir.path() + "/out", "-i", "1"});
    ASSERT_EQ(r.exitStatus, 0) << r.output;
    const auto lines = splitCrlfLines(readFile(dir / "out/Synth Session.csv"));
    std::vector<std::string> rows;
    for (const auto& l : lines)
        if (l.starts_with("\"05/03/2026\""))
            rows.push_back(l);
    ASSERT_EQ(rows.size(), 2U) << r.output;
    EXPECT_TRUE(rows[0].starts_with("\"05/03/2026\",\"14:01\",\"70.0\",\"70.0\",")) << rows[0];
    EXPECT_TRUE(rows[1].starts_with("\"05/03/2026\",\"14:02\",\"70.0\",\"70.0\",")) << rows[1];
}

} // namespace
