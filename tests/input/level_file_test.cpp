/*
 * Tests the level-file parser and LevelReader. parse runs parseLevelFile over in-memory text and
 * returns the records and whether the header parsed. The LevelReader cases write files under a
 * temporary directory, open them, and take records one at a time. The fixtures build the six
 * header lines and record lines in the logger's format, so each case changes one field, line end
 * or cut. The last test cuts the file at every length and overwrites every byte with several
 * characters, checking that record counts stay bounded.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "input/level_file.h"
#include "input_fixtures.h"

namespace {

using inputfixtures::levelHeader;
using inputfixtures::levelLine;
using testsupport::TempDir;

std::vector<structLevelRecord> parse(const std::string& text, structLevelFileHeader& header, bool& headerOk)
{
    std::vector<structLevelRecord> records;
    // headerOk is parseLevelFile's own return value, and the records are appended to the local
    // vector.
    headerOk = parseLevelFile(text.data(), text.size(), header, records);
    return records;
}

TEST(LevelFileTest, ReadsHeaderAndRecordAsTheLoggerWritesThem)
{
    TempDir dir;
    const std::string path = dir / "data.000/20260305_14.csv";
    testsupport::writeFile(path, levelHeader(5, 3, 2026, 14) + levelLine(12, 34, 5, 45.2, 52.0, 47.1, 53.3, 2, 7.1));
    LevelReader reader;
    ASSERT_TRUE(reader.open(path));
    const structLevelFileHeader& h = reader.header();
    EXPECT_EQ(h.sessionName, "Site A");
    EXPECT_EQ(h.serialNumber, "KS-0042");
    EXPECT_EQ(h.time.day, 5);
    EXPECT_EQ(h.time.month, 3);
    EXPECT_EQ(h.time.year, 2026);
    EXPECT_EQ(h.time.hour, 14);
    EXPECT_FLOAT_EQ(h.temperature, 21.5f);
    structLevelRecord r;
    ASSERT_TRUE(reader.takeRecord(r));
    EXPECT_EQ(r.minute, 12);
    EXPECT_EQ(r.second, 34);
    EXPECT_EQ(r.tenth, 5);
    EXPECT_FLOAT_EQ(r.splA, 45.2f);
    EXPECT_FLOAT_EQ(r.splC, 52.0f);
    EXPECT_FLOAT_EQ(r.leqA, 47.1f);
    EXPECT_FLOAT_EQ(r.leqC, 53.3f);
    EXPECT_FLOAT_EQ(r.battery, 7.1f);
    // Conditions map to flags: 2 sets overload only, 3 sets error only
    // (SignalConditionsAndNegativeLevels), and 1 sets neither.
    EXPECT_EQ(r.overloadFlag, 1U);
    EXPECT_EQ(r.errorFlag, 0U);
    // The file holds one record, so a second take fails.
    EXPECT_FALSE(reader.takeRecord(r));
}

TEST(LevelFileTest, SignalConditionsAndNegativeLevels)
{
    structLevelFileHeader h;
    bool ok = false;
    const auto records = parse(levelHeader(1, 1, 2026, 0) + levelLine(0, 0, 0, -1.0, 50, -0.0, 50, 3) +
                                   levelLine(0, 0, 1, 40, 50, 40, 50, 1) + "0:0.2,-0.0,1,1,1,0,-2.0\r\n",
                               h, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(records.size(), 3U);
    // A negative SPL-A of -1.0 is stored as 0, so negative levels are clamped. A written -0.0 also
    // comes out without a sign bit.
    EXPECT_EQ(records[0].splA, 0.0f);
    EXPECT_FALSE(std::signbit(records[0].leqA));   // -0.0 is stored as 0 too
    EXPECT_EQ(records[0].errorFlag, 1U);
    EXPECT_EQ(records[0].overloadFlag, 0U);
    EXPECT_EQ(records[1].errorFlag, 0U);
    EXPECT_EQ(records[1].overloadFlag, 0U);
    EXPECT_FALSE(std::signbit(records[2].splA));
    EXPECT_FLOAT_EQ(records[2].battery, -2.0f);   // the battery value is kept as written
}

TEST(LevelFileTest, AFaultyLineCostsOnlyItself)
{
    const std::string good = levelLine(0, 0, 0) + levelLine(0, 0, 1);
    struct Case {
        std::string tail;
        size_t records;
    };
    // A line missing a field or holding an empty field is dropped, while the lines after it still
    // count. A last line without a line end is not counted. LF alone ends a line, so both records
    // in that case count, giving 4.
    const Case cases[] = {
        {"", 2},
        {levelLine(0, 0, 2), 3},
        {"0:0.2,45.2,52.0,47.1,0,7.1\r\n" + levelLine(0, 0, 3), 3},      // a level missing
        {"0:0.2,45.2,,47.1,53.3,0,7.1\r\n", 2},                          // an empty field
        {"0:0.2,45.2,52.0,47.1,53.3,0,7.1", 2},                          // last line without end
        {"0:0.2,45.2,52.0,47.1,53.3,0,", 2},
        {"0-0.2,45.2,52.0,47.1,53.3,0,7.1\r\n", 2},
        {"0:0.2,45.2,52.0,47.1,53.3,0,7.1\n" + levelLine(0, 0, 3), 4},  // LF alone ends a line
        {"\r\n\r\n" + levelLine(0, 0, 2), 3},                             // blank lines between records
        {"garbage\r\n" + levelLine(0, 0, 2), 3},
    };
    for (const auto& c : cases) {
        structLevelFileHeader h;
        bool ok = false;
        const auto records = parse(levelHeader(1, 1, 2026, 0) + good + c.tail, h, ok);
        // The header parses no matter what tail follows it.
        EXPECT_TRUE(ok);
        EXPECT_EQ(records.size(), c.records) << c.tail;
    }
}

TEST(LevelFileTest, HeaderTextValues)
{
    struct Case {
        std::string title;
        std::string serial;
        const char* end;
        std::string wantTitle;
        std::string wantSerial;
    };
    // A comma ends a header value. Values are cut to 99 characters for the title and 25 for the
    // serial, while values at exactly those lengths are kept.
    const Case cases[] = {
        {"Site A", "KS-0042", "\r\n", "Site A", "KS-0042"},
        {"Site A", "KS-0042", "\n", "Site A", "KS-0042"},              // LF only: no character lost
        {"", "", "\r\n", "", ""},                                       // empty values
        {"", "", "\n", "", ""},
        {"North, pit", "KS", "\r\n", "North", "KS"},                    // a comma ends the value
        {std::string(150, 't'), std::string(40, 's'), "\r\n", std::string(99, 't'), std::string(25, 's')},
        {std::string(99, 't'), std::string(25, 's'), "\n", std::string(99, 't'), std::string(25, 's')},
    };
    for (const auto& c : cases) {
        structLevelFileHeader h;
        bool ok = false;
        const auto records = parse(levelHeader(5, 3, 2026, 14, c.serial, c.title, c.end) + levelLine(0, 0, 0), h, ok);
        ASSERT_TRUE(ok) << c.title;
        EXPECT_EQ(h.sessionName, c.wantTitle);
        EXPECT_EQ(h.serialNumber, c.wantSerial);
        EXPECT_EQ(h.time.hour, 14);
        EXPECT_EQ(records.size(), 1U);
    }
}

TEST(LevelFileTest, HeaderThatDoesNotParseYieldsNoRecordsAndEmptiesTheQueue)
{
    TempDir dir;
    testsupport::writeFile(dir / "a.csv", levelHeader(5, 3, 2026, 14) + inputfixtures::levelRecords(0, 0, 5));
    // b.csv has a first line without the ",," separator, and c.csv stops after two header lines;
    // neither header parses.
    testsupport::writeFile(dir / "b.csv", "Session Name Site\r\n" + inputfixtures::levelRecords(0, 0, 5));
    testsupport::writeFile(dir / "c.csv", "Session Name,,Site\r\nLogger Serial Number,,K\r\n");
    structLevelRecord r;
    LevelReader reader;
    for (const char* bad : {"b.csv", "c.csv"}) {
        ASSERT_TRUE(reader.open(dir / "a.csv"));
        ASSERT_TRUE(reader.takeRecord(r));
        // open still returns true for a file whose header fails. No record can then be taken and
        // the header year is reset to 0, so the records queued from a.csv are discarded.
        EXPECT_TRUE(reader.open(dir / bad)) << bad;
        EXPECT_FALSE(reader.takeRecord(r)) << bad;
        EXPECT_EQ(reader.header().time.year, 0) << bad;
    }
    // A missing file returns false and also leaves nothing to take.
    EXPECT_FALSE(reader.open(dir / "missing.csv"));
    EXPECT_FALSE(reader.takeRecord(r));
    ASSERT_TRUE(reader.open(dir / "a.csv"));
    // close likewise empties the queue of records.
    reader.close();
    EXPECT_FALSE(reader.takeRecord(r));
}

TEST(LevelFileTest, EveryCutAndEveryFlippedByteIsHandled)
{
    // Starting at 59:59, the twelve records run through 59:59.9 and wrap to 0:0.0 and 0:0.1.
    const std::string file = levelHeader(5, 3, 2026, 14) + inputfixtures::levelRecords(59, 59, 12);
    size_t previous = 0;
    for (size_t length = 0; length <= file.size(); ++length) {
        // A cut copy in a buffer of exactly its size, so a read past the end is caught by ASan.
        std::vector<char> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length));
        structLevelFileHeader h;
        std::vector<structLevelRecord> records;
        parseLevelFile(cut.data(), cut.size(), h, records);
        EXPECT_GE(records.size(), previous);
        EXPECT_LE(records.size(), 12U);
        previous = records.size();
    }
    EXPECT_EQ(previous, 12U);
    for (size_t i = 0; i < file.size(); ++i) {
        for (char flip : {'\0', '-', ',', '\n', '9'}) {
            std::vector<char> bytes(file.begin(), file.end());
            bytes[i] = flip;
            structLevelFileHeader h;
            std::vector<structLevelRecord> records;
            parseLevelFile(bytes.data(), bytes.size(), h, records);
            // The point is that no overwritten byte may cause a crash or an out-of-bounds read.
            // The bound of 13 allows one record more than the twelve written.
            EXPECT_LE(records.size(), 13U);
        }
    }
}

} // namespace
