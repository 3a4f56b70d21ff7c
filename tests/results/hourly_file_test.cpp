/*
 * Checks the CSV summary written for one logger hour. Each test builds the same header with
 * hourHeader and rows with hourRow. It then passes hourlyFileName's path, the header and the rows
 * to saveHourlySummary, and reads the file back to compare it byte for byte. The expected text
 * shows CRLF line ends and six head lines. Levels are written to one decimal and row times as
 * minute:second.tenth. The failure test wraps each save in beginConsoleCapture/endConsoleCapture
 * to check the printed message.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/console.h"
#include "support/console_capture.h"
#include "results/hourly_file.h"
#include "support/test_support.h"

namespace {

using testsupport::TempDir;

// The date and hour here give the file name 20260305_14.csv that every test expects, and the date
// is written day first, as 05/03/2026.
structHourlyFileHeader hourHeader()
{
    structHourlyFileHeader h;
    h.sessionName = "Night 1";
    h.serialNumber = "K01234";
    h.time = {2026, 3, 5, 14};
    h.temperature = 21.5F;
    return h;
}

structHourlyRow hourRow(uint16_t minute, uint16_t second, uint16_t tenth, uint32_t condition)
{
    structHourlyRow r;
    r.time = {2026, 3, 5, 14, minute, second, tenth};
    r.splA = 45.25F;
    r.leqA = 44.04F;
    r.splC = 60.06F;
    r.leqC = 59.0F;
    r.signalCondition = condition;
    r.battery = 13.8F;
    return r;
}

// Each file's head: four key lines with an empty middle field, the temperature with a leading
// space, then the column names.
const char* const kHead = "Session Name,,Night 1\r\nLogger Serial Number,,K01234\r\nDate,,05/03/2026\r\nHour,,14\r\n"
                          "Temperature,, 21.5\r\nTime,SPL-A,SPL-C,LEQ-A,LEQ-C,Signal Condition,Battery\r\n";

TEST(HourlyFileTest, RowsKeepTheirTrueTimes)
{
    TempDir dir;
    // A partial hour from 14:20:05.0: times as they are, no leading zeros.
    const std::vector<structHourlyRow> rows = {hourRow(20, 5, 0, 0), hourRow(20, 5, 1, 2), hourRow(59, 59, 9, 3)};
    // The directory is given with a trailing slash because hourlyFileName appends the name to it
    // directly, and the listing shows no other file is made.
    ASSERT_TRUE(saveHourlySummary(hourlyFileName(dir.path() + "/", hourHeader()), hourHeader(), rows).isOk());
    EXPECT_EQ(testsupport::listFilesRecursive(dir.path()), std::vector<std::string>{"20260305_14.csv"});
    EXPECT_EQ(testsupport::readFile(dir / "20260305_14.csv"),
              std::string(kHead) + "20:5.0,45.2,60.1,44.0,59.0,0,13.8\r\n"
                                   "20:5.1,45.2,60.1,44.0,59.0,2,13.8\r\n"
                                   "59:59.9,45.2,60.1,44.0,59.0,3,13.8\r\n");
}

// 60 minutes × 60 seconds × 10 tenths gives 36000 rows, so data starts at index 6 after the head
// and the last row is 59:59.9.
TEST(HourlyFileTest, AFullHourHasThirtySixThousandRows)
{
    TempDir dir;
    std::vector<structHourlyRow> rows;
    for (uint16_t m = 0; m < 60; ++m)
        for (uint16_t s = 0; s < 60; ++s)
            for (uint16_t t = 0; t < 10; ++t)
                rows.push_back(hourRow(m, s, t, 0));
    ASSERT_TRUE(saveHourlySummary(hourlyFileName(dir.path() + "/", hourHeader()), hourHeader(), rows).isOk());
    const auto lines = testsupport::splitCrlfLines(testsupport::readFile(dir / "20260305_14.csv"));
    ASSERT_EQ(lines.size(), 6U + 36000U);
    EXPECT_EQ(lines[6], "0:0.0,45.2,60.1,44.0,59.0,0,13.8");
    EXPECT_EQ(lines.back(), "59:59.9,45.2,60.1,44.0,59.0,0,13.8");
}

// The second save uses the same name with a new session and temperature. Only its single row
// remains, so a save replaces the file and does not append, and the earlier 50 rows are gone.
TEST(HourlyFileTest, ALaterSaveReplacesTheFile)
{
    TempDir dir;
    std::vector<structHourlyRow> rows(50, hourRow(1, 2, 3, 0));
    ASSERT_TRUE(saveHourlySummary(hourlyFileName(dir.path() + "/", hourHeader()), hourHeader(), rows).isOk());
    structHourlyFileHeader later = hourHeader();
    later.sessionName = "Night 2";
    later.temperature = -4.0F;
    ASSERT_TRUE(saveHourlySummary(hourlyFileName(dir.path() + "/", later), later, {hourRow(0, 0, 0, 0)}).isOk());
    EXPECT_EQ(testsupport::readFile(dir / "20260305_14.csv"),
              "Session Name,,Night 2\r\nLogger Serial Number,,K01234\r\nDate,,05/03/2026\r\nHour,,14\r\n"
              "Temperature,, -4.0\r\nTime,SPL-A,SPL-C,LEQ-A,LEQ-C,Signal Condition,Battery\r\n"
              "0:0.0,45.2,60.1,44.0,59.0,0,13.8\r\n");
}

// Open and write failures give different messages, each followed by the system's error text. A
// missing directory is not created.
TEST(HourlyFileTest, FailuresAreReported)
{
    TempDir dir;
    beginConsoleCapture();
    EXPECT_FALSE(saveHourlySummary(hourlyFileName(dir.path() + "/missing/", hourHeader()), hourHeader(), {hourRow(0, 0, 0, 0)}).isOk());
    EXPECT_EQ(endConsoleCapture(), "Unable to open " + dir.path() + "/missing/20260305_14.csv : No such file or directory\r\n");

    // A link to /dev/full lets the open succeed while every write fails with no space left, so the
    // write error path is reached.
    ASSERT_EQ(::symlink("/dev/full", (dir / "20260305_14.csv").c_str()), 0);
    beginConsoleCapture();
    EXPECT_FALSE(saveHourlySummary(hourlyFileName(dir.path() + "/", hourHeader()), hourHeader(), {hourRow(0, 0, 0, 0)}).isOk());
    EXPECT_EQ(endConsoleCapture(), "Unable to write " + dir.path() + "/20260305_14.csv : No space left on device\r\n");
}

} // namespace
