/*
 * Checks LeqFiles, which writes a broadband Leq CSV and, for a band set other than None, a band
 * CSV. Each test constructs it with a band set and the shared part numbers, then calls open,
 * writeHeaders and writeRow in that order. It finishes with closeBroadband and closeBand and reads
 * the files back. In these tests a row's level count picks its file: one level goes to the
 * broadband file, 13 or 36 levels to the band file, and none to no file. Header text is built by
 * expected::header so only the changed values need stating.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/console.h"
#include "support/console_capture.h"
#include "results/leq_file.h"
#include "support/test_support.h"
#include "tests/results/expected_text.h"

namespace {

using testsupport::TempDir;

constexpr auto kA = FrequencyWeighting::A;
constexpr auto kZ = FrequencyWeighting::Z;
constexpr auto kFast = TimeWeighting::F;
constexpr auto kSlow = TimeWeighting::S;
// Data rows under these columns add a trailing comma after Overload, followed by the error marker
// when the row has one.
const char* const kBroadbandColumns = "\"Date\",\"Time\",\"AP Leq\",\"Overload\"\r\n";
// Only the band columns; the extra channel's name and Overload follow, appended by the test.
const char* const kOctaveColumns =
    "\"Date\",\"Time\",\"8Hz\",\"16Hz\",\"31.5Hz\",\"63Hz\",\"125Hz\",\"250Hz\",\"500Hz\",\"1kHz\",\"2kHz\",\"4kHz\","
    "\"8kHz\",\"16kHz\",";

// Part numbers as they are when the program starts.
class LeqFileTest : public ::testing::Test {
protected:
    // Shared by every LeqFiles a test makes. The part-file test shows its numbers keep counting
    // from one session's files to the next.
    structLeqPartNumbers parts_;
};

// All rows fall at 14:30 on 5 March 2026 with tenth 0, written as '14:30:SS.0. Only the second,
// levels, overload and error vary.
structLeqRow leqRow(uint16_t second, std::vector<float> levels, uint32_t overload = 0, uint32_t error = 0)
{
    structLeqRow row;
    row.time = {2026, 3, 5, 14, 30, second, 0};
    row.levels = std::move(levels);
    row.overload = overload;
    row.error = error;
    return row;
}

// The defaults match a 10 s interval with fast weighting, shown in the header as 125 ms.
expected::HeaderValues broadbandValues(const char* timeAveraging = "125 ms", const char* length = "10 sec")
{
    expected::HeaderValues v;
    v.timeAveraging = timeAveraging;
    v.leqLength = length;
    return v;
}

// A row with an error gets the marker text after its overload count. A row with no levels makes
// writeRow return false and adds no line.
TEST_F(LeqFileTest, BroadbandFileRowsAndErrorMarker)
{
    TempDir dir;
    LeqFiles files(BandSet::None, parts_);
    ASSERT_TRUE(files.open({dir.path() + "/", "Night 1", false}, 10, kA, kFast, kA, kFast).isOk());
    ASSERT_TRUE(files.writeHeaders(expected::headerInfo(), ""));
    EXPECT_TRUE(files.writeRow(leqRow(10, {55.25F})));
    EXPECT_TRUE(files.writeRow(leqRow(20, {60.06F}, 1, 1)));
    EXPECT_FALSE(files.writeRow(leqRow(30, {})));   // no level: written nowhere
    files.closeBroadband();
    const std::string rows = "\"05/03/2026\",\"'14:30:10.0\",\"55.2\",\"0\",\r\n"
                             "\"05/03/2026\",\"'14:30:20.0\",\"60.1\",\"1\",\"Errors Found in Interval\"\r\n";
    EXPECT_EQ(testsupport::listFilesRecursive(dir.path()), std::vector<std::string>{"Night 1_LEQ.csv"});
    EXPECT_EQ(testsupport::readFile(dir / "Night 1_LEQ.csv"), expected::header(broadbandValues()) + kBroadbandColumns + rows);
}

// An interval of 0 shows as 60 sec in both headers. The band header takes the band's Z weighting
// and Slow time weighting, and the name passed to writeHeaders ("LPF") becomes a column before
// Overload. Levels 30 to 42 cover the 13 octave bands.
TEST_F(LeqFileTest, BandFileNamesEveryBandAndTheExtraChannel)
{
    TempDir dir;
    LeqFiles files(BandSet::Octave, parts_);
    structHeaderInfo info = expected::headerInfo();
    info.bandFrequencyWeighting = kZ;
    info.bandTimeWeighting = kSlow;
    info.leqInterval = 0;
    ASSERT_TRUE(files.open({dir.path() + "/", "Night 1", false}, 0, kA, kFast, kZ, kSlow).isOk());
    ASSERT_TRUE(files.writeHeaders(info, "LPF"));
    std::vector<float> levels;
    std::string values;
    for (int b = 0; b < 13; ++b) {
        levels.push_back(30.0F + static_cast<float>(b));
        values += "\"" + std::to_string(30 + b) + ".0\",";
    }
    EXPECT_TRUE(files.writeRow(leqRow(0, levels, 3)));
    files.closeBand();
    files.closeBroadband();

    expected::HeaderValues v = broadbandValues("No Time Weighting", "60 sec");
    v.frequencyWeighting = "Z-Weighted";
    v.timeAveraging = "Slow";
    EXPECT_EQ(testsupport::readFile(dir / "Night 1_LEQ1OCT.csv"),
              expected::header(v) + kOctaveColumns + "\"LPF\",\"Overload\"\r\n" +
                  "\"05/03/2026\",\"'14:30:00.0\"," + values + "\"3\",\r\n");
    EXPECT_EQ(testsupport::readFile(dir / "Night 1_LEQ.csv"),
              expected::header(broadbandValues("125 ms", "60 sec")) + kBroadbandColumns);
}

// Without bin, files sit in the directory as session_LEQ.csv plus LEQ1OCT or LEQ3OCT for bands.
// With bin, a folder named after the session holds names carrying weighting letter, interval (0
// written as 60) and time weighting letter. BandSet::None makes no band file.
TEST_F(LeqFileTest, FileNames)
{
    struct Case {
        BandSet bands;
        bool bin;
        uint32_t leqInterval;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {BandSet::None, false, 10, {"Night 1_LEQ.csv"}},
        {BandSet::ThirdOctave, false, 10, {"Night 1_LEQ.csv", "Night 1_LEQ3OCT.csv"}},
        {BandSet::Octave, true, 10, {"Night 1/LEQ1OCT_Z_10_S.csv", "Night 1/LEQ_A_10_F.csv"}},
        {BandSet::ThirdOctave, true, 0, {"Night 1/LEQ3OCT_Z_60_S.csv", "Night 1/LEQ_A_60_F.csv"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        LeqFiles files(c.bands, parts_);
        ASSERT_TRUE(files.open({dir.path() + "/", "Night 1", c.bin}, c.leqInterval, kA, kFast, kZ, kSlow).isOk());
        files.closeBroadband();
        files.closeBand();
        EXPECT_EQ(testsupport::listFilesRecursive(dir.path()), c.files);
    }
}

// The 10000 ms weighting appears in full in the header.
TEST_F(LeqFileTest, LongTimeWeightingTextIsKeptWhole)
{
    TempDir dir;
    LeqFiles files(BandSet::None, parts_);
    structHeaderInfo info = expected::headerInfo();
    info.sessionTimeWeightingMs = 10000;
    ASSERT_TRUE(files.open({dir.path() + "/", "Night 1", false}, 10, kA, kFast, kA, kFast).isOk());
    ASSERT_TRUE(files.writeHeaders(info, ""));
    files.closeBroadband();
    EXPECT_EQ(testsupport::readFile(dir / "Night 1_LEQ.csv"),
              expected::header(broadbandValues("10000 ms")) + kBroadbandColumns);
}

TEST_F(LeqFileTest, FullFilesContinueInPartFilesNumberedAcrossSessions)
{
    TempDir dir;
    const std::string head = expected::header(broadbandValues()) + kBroadbandColumns;
    // Pads the second to two digits, matching the file's time format.
    auto rowText = [](int second) {
        return "\"05/03/2026\",\"'14:30:" + std::string(second < 10 ? "0" : "") + std::to_string(second) +
               ".0\",\"50.0\",\"0\",\r\n";
    };
    for (const char* session : {"One", "Two"}) {
        // With a limit of 24 lines, three rows fill each file. Rows 4 and 5 go to a part file that
        // repeats the header. Session One's part is numbered 1 and Two's is 2 because both share
        // parts_.
        LeqFiles files(BandSet::None, parts_, 24);   // the header's 21 lines and three rows
        ASSERT_TRUE(files.open({dir.path() + "/", session, false}, 10, kA, kFast, kA, kFast).isOk());
        ASSERT_TRUE(files.writeHeaders(expected::headerInfo(), ""));
        for (uint16_t s = 1; s <= 5; ++s)
            files.writeRow(leqRow(s, {50.0F}));
        files.closeBroadband();
    }
    EXPECT_EQ(testsupport::listFilesRecursive(dir.path()),
              (std::vector<std::string>{"One_LEQ.csv", "One_LEQ_1.csv", "Two_LEQ.csv", "Two_LEQ_2.csv"}));
    EXPECT_EQ(testsupport::readFile(dir / "One_LEQ.csv"), head + rowText(1) + rowText(2) + rowText(3));
    EXPECT_EQ(testsupport::readFile(dir / "One_LEQ_1.csv"), head + rowText(4) + rowText(5));
    EXPECT_EQ(testsupport::readFile(dir / "Two_LEQ_2.csv"), head + rowText(4) + rowText(5));
    EXPECT_EQ(testsupport::splitCrlfLines(testsupport::readFile(dir / "Two_LEQ.csv")).size(), 24U);
}

// Four threads write at once. Thread 0 sends one-level rows to the broadband file and threads 1 to
// 3 send 36-level rows to the third-octave file. Each band line must hold one thread's digit in
// its time and in all 36 levels, so a row mixed with another thread's would fail. That gives 21 +
// 3 × 200 band lines.
TEST_F(LeqFileTest, RowsFromManyThreadsStayWhole)
{
    TempDir dir;
    LeqFiles files(BandSet::ThirdOctave, parts_);
    ASSERT_TRUE(files.open({dir.path() + "/", "Night 1", false}, 10, kA, kFast, kA, kFast).isOk());
    ASSERT_TRUE(files.writeHeaders(expected::headerInfo(), ""));
    constexpr int kThreads = 4;
    constexpr int kRowsEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &files] {
            for (int i = 0; i < kRowsEach; ++i)
                files.writeRow(leqRow(static_cast<uint16_t>(t), std::vector<float>(t == 0 ? 1 : 36, 40.0F + static_cast<float>(t))));
        });
    for (auto& thread : threads)
        thread.join();
    files.closeBroadband();
    files.closeBand();
    const auto bandLines = testsupport::splitCrlfLines(testsupport::readFile(dir / "Night 1_LEQ3OCT.csv"));
    ASSERT_EQ(bandLines.size(), 21U + (kThreads - 1) * kRowsEach);
    for (size_t i = 21; i < bandLines.size(); ++i) {
        const std::string& line = bandLines[i];
        ASSERT_GT(line.size(), 22U);
        const char t = line[22];   // the second's last digit is the thread number
        std::string levels;
        for (int b = 0; b < 36; ++b)
            levels += std::string("\"4") + t + ".0\",";
        ASSERT_EQ(line, std::string("\"05/03/2026\",\"'14:30:0") + t + ".0\"," + levels + "\"0\",") << i;
    }
    EXPECT_EQ(testsupport::splitCrlfLines(testsupport::readFile(dir / "Night 1_LEQ.csv")).size(), 21U + kRowsEach);
}

// After open fails, writeHeaders and writeRow return false instead of writing.
TEST_F(LeqFileTest, UncreatableFileIsReported)
{
    TempDir dir;
    LeqFiles files(BandSet::None, parts_);
    beginConsoleCapture();
    EXPECT_FALSE(files.open({dir.path() + "/missing/", "Night 1", false}, 10, kA, kFast, kA, kFast).isOk());
    EXPECT_EQ(endConsoleCapture(), "Unable to open " + dir.path() + "/missing/Night 1_LEQ.csv : No such file or directory\r\n");
    EXPECT_FALSE(files.writeHeaders(expected::headerInfo(), ""));
    EXPECT_FALSE(files.writeRow(leqRow(10, {50.0F})));
}

} // namespace
