/*
 * Checks GeneralFile, the main results file, on several points. It checks the full layout with the
 * gap marker, and how the file name, interval line and percentile columns follow the settings. It
 * checks that any session name becomes a single path element inside the output directory, that an
 * older, longer file is replaced, and that long texts are cut. It also checks how open and write
 * failures are reported. Every test writes into a fresh temporary directory and compares the bytes
 * on disk with the header block from expected_text.h plus column and row lines.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/console.h"
#include "support/console_capture.h"
#include "results/general_file.h"
#include "support/test_support.h"
#include "tests/results/expected_text.h"

namespace {

using testsupport::TempDir;


// These are the columns for the eight percentiles of expected::headerInfo; every line, header rows
// included, ends in CRLF.
const char* const kDefaultColumns =
    "\"Date\",\"Time\",\"Leq\",\"Lmax\",\"L1\",\"L5\",\"L10\",\"L25\",\"L50\",\"L75\",\"L90\",\"L99\","
    "\"Lmin\",\"Temp\",\"Battery\",\"Overload\"\r\n";

structIntervalResult sampleRow()
{
    structIntervalResult r;
    r.time = {2026, 1, 2, 14, 30, 0};
    r.leq = 54.26F;
    r.lmax = 70.04F;
    r.percentileValues = {68.0F, 64.5F, 60.1F, 56.0F, 52.0F, 48.0F, 45.2F, 41.06F};
    r.lmin = 40.96F;
    r.temperature = 21.5F;
    r.battery = 12.34F;
    r.overload = 0;
    r.error = 0;
    return r;
}

// Appends the separator the writer expects after the output directory.
structOutputNaming naming(const std::string& out, const std::string& session, bool bin = false)
{
    return {out + "/", session, bin};
}

TEST(GeneralFileTest, WholeFileMatchesTheLayout)
{
    TempDir dir;
    GeneralFile file;
    ASSERT_TRUE(file.open(naming(dir.path(), "Night 1"), FrequencyWeighting::A, 15, TimeWeighting::F).isOk());
    ASSERT_TRUE(file.writeHeader(expected::headerInfo(), TimeWeighting::F));
    structIntervalResult row = sampleRow();
    ASSERT_TRUE(file.writeRow(row));
    row.time.minute = 45;
    // A row with error set ends in the marker text, where a clean row has an empty last field.
    row.error = 1;      // a gap: overload 1 and the marker
    row.overload = 1;
    ASSERT_TRUE(file.writeRow(row));
    file.close();

    // The date prints as DD/MM/YYYY and the time as HH:MM. Levels are rounded to one decimal:
    // 54.26 becomes 54.3, 41.06 becomes 41.1, 40.96 becomes 41.0, and battery 12.34 becomes 12.3.
    const std::string rows =
        "\"02/01/2026\",\"14:30\",\"54.3\",\"70.0\",\"68.0\",\"64.5\",\"60.1\",\"56.0\",\"52.0\",\"48.0\",\"45.2\","
        "\"41.1\",\"41.0\",\"21.5\",\"12.3\",\"0\",\r\n"
        "\"02/01/2026\",\"14:45\",\"54.3\",\"70.0\",\"68.0\",\"64.5\",\"60.1\",\"56.0\",\"52.0\",\"48.0\",\"45.2\","
        "\"41.1\",\"41.0\",\"21.5\",\"12.3\",\"1\",\"Errors Found in Interval\"\r\n";
    const std::string text = testsupport::readFile(dir / "Night 1.csv");
    EXPECT_EQ(text, expected::header({}) + kDefaultColumns + rows);
    const auto lines = testsupport::splitCrlfLines(text);
    ASSERT_GE(lines.size(), 21U);
    // The column line is at index 20 because the header block takes exactly 20 lines.
    EXPECT_EQ(lines[20] + "\r\n", kDefaultColumns);   // the column header is line 21
}

TEST(GeneralFileTest, NamesIntervalsAndPercentileColumns)
{
    struct Case {
        bool bin;
        uint32_t interval;
        FrequencyWeighting frequencyWeighting;
        TimeWeighting timeWeighting;
        std::vector<float> percentiles;
        const char* file;
        const char* intervalLine;
        const char* columns;
    };
    // Percentile labels drop their fraction (2.5 as L2, 99.9 as L99), and with no percentiles only
    // Leq, Lmax and Lmin remain. An interval of 0 appears as 60 min, and as 60 in the bin name
    // GEN_weighting_interval_timeweighting.
    const Case cases[] = {
        {false, 15, FrequencyWeighting::A, TimeWeighting::F, {10.0F}, "Night 1.csv", "15 min",
         "\"Date\",\"Time\",\"Leq\",\"Lmax\",\"L10\",\"Lmin\",\"Temp\",\"Battery\",\"Overload\"\r\n"},
        {true, 15, FrequencyWeighting::A, TimeWeighting::F, {2.5F, 90.0F}, "Night 1/GEN_A_15_F.csv", "15 min",
         "\"Date\",\"Time\",\"Leq\",\"Lmax\",\"L2\",\"L90\",\"Lmin\",\"Temp\",\"Battery\",\"Overload\"\r\n"},
        {true, 0, FrequencyWeighting::C, TimeWeighting::S, {}, "Night 1/GEN_C_60_S.csv", "60 min",
         "\"Date\",\"Time\",\"Leq\",\"Lmax\",\"Lmin\",\"Temp\",\"Battery\",\"Overload\"\r\n"},
        {false, 0, FrequencyWeighting::Z, TimeWeighting::S, {99.9F}, "Night 1.csv", "60 min",
         "\"Date\",\"Time\",\"Leq\",\"Lmax\",\"L99\",\"Lmin\",\"Temp\",\"Battery\",\"Overload\"\r\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        GeneralFile file;
        structHeaderInfo info = expected::headerInfo();
        info.statisticsInterval = c.interval;
        info.frequencyWeighting = c.frequencyWeighting;
        info.percentiles = c.percentiles;
        ASSERT_TRUE(file.open(naming(dir.path(), "Night 1", c.bin), c.frequencyWeighting, c.interval,
                              c.timeWeighting).isOk())
            << c.file;
        ASSERT_TRUE(file.writeHeader(info, c.timeWeighting));
        file.close();
        expected::HeaderValues v;
        v.interval = c.intervalLine;
        // The header's weighting and averaging lines follow each case's settings.
        v.frequencyWeighting = c.frequencyWeighting == FrequencyWeighting::C   ? "C-Weighted"
                                  : c.frequencyWeighting == FrequencyWeighting::Z ? "Z-Weighted"
                                                                                  : "A-Weighted";
        v.timeAveraging = c.timeWeighting == TimeWeighting::F ? "Fast" : "Slow";
        EXPECT_EQ(testsupport::listFilesRecursive(dir.path()), std::vector<std::string>{c.file});
        EXPECT_EQ(testsupport::readFile(dir / c.file), expected::header(v) + c.columns) << c.file;
    }
}

TEST(GeneralFileTest, SessionNamesNeverLeaveTheOutputDirectory)
{
    struct Case {
        const char* session;
        bool bin;
        const char* file;   // relative to the output directory
    };
    // Path separators, CR, LF and DEL turn into underscores. A name made only of dots has each dot
    // replaced, but dots inside a longer name stay, so ../escape becomes .._escape.
    const Case cases[] = {
        {"../escape", false, ".._escape.csv"},        {"../escape", true, ".._escape/GEN_A_15_F.csv"},
        {"a/b", false, "a_b.csv"},                    {"a\\b", true, "a_b/GEN_A_15_F.csv"},
        {"..", false, "__.csv"},                      {"..", true, "__/GEN_A_15_F.csv"},
        {".", true, "_/GEN_A_15_F.csv"},              {"line\r\nbreak\x7F", false, "line__break_.csv"},
        {"/etc/passwd", false, "_etc_passwd.csv"},
    };
    for (const auto& c : cases) {
        TempDir root;
        GeneralFile file;
        const std::string out = root / "out";
        testsupport::makeDirectories(out);
        ASSERT_TRUE(file.open(naming(out, c.session, c.bin), FrequencyWeighting::A, 15, TimeWeighting::F).isOk()) << c.file;
        structHeaderInfo info = expected::headerInfo();
        info.title = c.session;   // the header keeps the name as it stands
        ASSERT_TRUE(file.writeHeader(info, TimeWeighting::F));
        file.close();
        // The listing runs from the parent of out, so it shows that exactly one file was made and
        // that it lies inside out.
        EXPECT_EQ(testsupport::listFilesRecursive(root.path()), std::vector<std::string>{std::string("out/") + c.file});
        expected::HeaderValues v;
        v.title = c.session;
        EXPECT_EQ(testsupport::readFile(out + "/" + c.file), expected::header(v) + kDefaultColumns) << c.file;
    }
}

TEST(GeneralFileTest, AnExistingLongerFileIsReplacedWithoutStaleTail)
{
    TempDir dir;
    GeneralFile file;
    // A 5000-byte file already sits at the target. After the shorter write it holds only the new
    // text, so open truncates rather than overwriting in place.
    testsupport::writeFile(dir / "Night 1.csv", std::string(5000, 'x'));
    ASSERT_TRUE(file.open(naming(dir.path(), "Night 1"), FrequencyWeighting::A, 15, TimeWeighting::F).isOk());
    ASSERT_TRUE(file.writeHeader(expected::headerInfo(), TimeWeighting::F));
    file.close();
    EXPECT_EQ(testsupport::readFile(dir / "Night 1.csv"), expected::header({}) + kDefaultColumns);
}

TEST(GeneralFileTest, LongTextsAreCutToTheirFieldsAndManyPercentilesFitARow)
{
    TempDir dir;
    GeneralFile file;
    structHeaderInfo info = expected::headerInfo();
    // An 11-character serial comes out as its first 6 characters, and a 90-character title as 80.
    info.serialNumber = "K0123456789";
    info.title = std::string(90, 'T');
    info.percentiles.clear();
    structIntervalResult row = sampleRow();
    row.percentileValues.clear();
    std::string columns = "\"Date\",\"Time\",\"Leq\",\"Lmax\",";
    std::string values;
    // Forty percentiles in steps of 2.4, with labels truncated to whole numbers (p = 1 gives L2).
    // The values run from 99 down to 60, all on one row.
    for (int p = 1; p <= 40; ++p) {
        info.percentiles.push_back(static_cast<float>(p) * 2.4F);
        row.percentileValues.push_back(100.0F - static_cast<float>(p));
        columns += "\"L" + std::to_string(static_cast<int>(static_cast<float>(p) * 2.4F)) + "\",";
        values += "\"" + std::to_string(100 - p) + ".0\",";
    }
    columns += "\"Lmin\",\"Temp\",\"Battery\",\"Overload\"\r\n";
    ASSERT_TRUE(file.open(naming(dir.path(), "Night 1"), FrequencyWeighting::A, 15, TimeWeighting::F).isOk());
    ASSERT_TRUE(file.writeHeader(info, TimeWeighting::F));
    ASSERT_TRUE(file.writeRow(row));
    file.close();
    expected::HeaderValues v;
    v.serial = "K01234";
    v.title = std::string(80, 'T');
    const std::string rowText = "\"02/01/2026\",\"14:30\",\"54.3\",\"70.0\"," + values +
                                "\"41.0\",\"21.5\",\"12.3\",\"0\",\r\n";
    EXPECT_EQ(testsupport::readFile(dir / "Night 1.csv"), expected::header(v) + columns + rowText);
}

TEST(GeneralFileTest, FailuresAreReported)
{
    TempDir dir;
    GeneralFile file;
    // Output directory below a regular file: the file cannot be created.
    testsupport::writeFile(dir / "plain", "x");
    beginConsoleCapture();
    // open fails and the system's reason is printed to the console; the header write then reports
    // failure.
    EXPECT_FALSE(file.open(naming(dir / "plain", "Night 1"), FrequencyWeighting::A, 15, TimeWeighting::F).isOk());
    const std::string message = endConsoleCapture();
    EXPECT_EQ(message, "Unable to open " + dir.path() + "/plain/Night 1.csv : Not a directory\r\n");
    EXPECT_FALSE(file.writeHeader(expected::headerInfo(), TimeWeighting::F));
    EXPECT_TRUE(file.writeRow(sampleRow()));   // no file: nothing to write

    // A full device: the header and the rows report the short write.
    ASSERT_EQ(::symlink("/dev/full", (dir / "Full.csv").c_str()), 0);
    ASSERT_TRUE(file.open(naming(dir.path(), "Full"), FrequencyWeighting::A, 15, TimeWeighting::F).isOk());
    beginConsoleCapture();
    EXPECT_FALSE(file.writeHeader(expected::headerInfo(), TimeWeighting::F));
    EXPECT_FALSE(file.writeRow(sampleRow()));
    EXPECT_EQ(endConsoleCapture(), "Unable to write " + dir.path() + "/Full.csv : No space left on device\r\n");   // once
    file.close();
}

} // namespace
