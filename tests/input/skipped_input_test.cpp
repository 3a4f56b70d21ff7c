// What the readers say when they skip input: a malformed information file, a level file that
// cannot be opened, has no header, or ends in a record that cannot be read.
#include <gtest/gtest.h>

#include "input/information_file.h"
#include "input/level_file.h"
#include "platform/console.h"
#include "support/console_capture.h"
#include "support/session_writer.h"
#include "support/test_support.h"

namespace {

using testsupport::TempDir;

std::string levelFile(unsigned rows)
{
    // Every row has all levels at 50. The cases' find calls show the rows run 0:0.1, 0:0.2 and
    // onward, one tenth apart.
    return testsupport::formatLevelFile({}, testsupport::consecutiveRows(0, 0, 1, rows,
                                                                         [](unsigned) { return 50.0F; }));
}

TEST(SkippedInputTest, ParseLevelFileSkipsOnlyMalformedLines)
{
    const std::string good = levelFile(3);   // six header lines, records on lines 7 to 9
    const struct {
        const char* what;
        std::string data;
        bool header;
        size_t records;
        size_t badLine;
    } cases[] = {
        {"whole", good, true, 3, 0},
        {"blank lines after the last record", good + "\r\n\r\n", true, 3, 0},
        {"last record without its line end", good.substr(0, good.size() - 2), true, 2, 9},
        {"zeros after the records", good + std::string(64, '\0'), true, 3, 10},
        {"missing field", good.substr(0, good.find("0:0.2,")) + "0:0.2,50.0,50.0\r\n", true, 1, 8},
        {"a damaged line among good ones",
         good.substr(0, good.find("0:0.2,")) + "0:0.2,50.0,5\r\n" + good.substr(good.find("0:0.3,")), true, 2, 8},
        {"header only", good.substr(0, good.find("0:0.1,")), true, 0, 0},
        {"cut in the header", good.substr(0, 40), false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        structLevelFileHeader header;
        std::vector<structLevelRecord> records;
        // 99 is never a valid answer, so every case, including a header cut short, checks that
        // parseLevelFile writes badLine.
        size_t badLine = 99;
        EXPECT_EQ(parseLevelFile(c.data.data(), c.data.size(), header, records, &badLine), c.header);
        EXPECT_EQ(records.size(), c.records);
        EXPECT_EQ(badLine, c.badLine);
    }
}

TEST(SkippedInputTest, OpenLevelFileSaysWhatItSkipped)
{
    TempDir dir;
    const std::string good = levelFile(2);
    const struct {
        const char* name;
        std::string data;   // none: the file is not written
        int result;
        bool header;
        std::string message;
    } cases[] = {
        {"good.csv", good, 1, true, ""},
        {"missing.csv", "", 0, false, "ERR: Unable to open level file %s - No such file or directory\r\n"},
        {"empty.csv", "", 1, false, "ERR: No header in level file %s - file skipped\r\n"},
        {"cut.csv", good.substr(0, good.size() - 5), 1, true,
         "ERR: Malformed level record - %s line 8 skipped\r\n"},
        {"damaged.csv", levelFile(1) + "0:0.2,5\r\n0:0.3,x,1\r\n" + levelFile(3).substr(levelFile(2).size()), 1, true,
         "ERR: Malformed level record - %s line 8 skipped, 2 malformed lines in all\r\n"},
    };
    // One reader serves every case, so hasHeader must be reset by each open.
    LevelReader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / c.name;
        if (std::string(c.name) != "missing.csv")
            testsupport::writeFile(path, c.data);
        beginConsoleCapture();
        EXPECT_EQ(reader.open(path) ? 1 : 0, c.result);
        const std::string printed = endConsoleCapture();
        std::string expected = c.message;
        // The placeholder is replaced by the full path, since each message names the file it
        // skipped.
        if (const size_t at = expected.find("%s"); at != std::string::npos)
            expected.replace(at, 2, path);
        EXPECT_EQ(printed, expected);
        EXPECT_EQ(reader.hasHeader(), c.header);
    }
}

TEST(SkippedInputTest, MalformedInformationFileIsNamed)
{
    TempDir dir;
    structSession session;
    session.directory = dir.path() + "/";
    testsupport::writeFile(dir / "session.inf", "SESSION NAME: Fine\r\nTWEIGHT: 125\r\n");
    beginConsoleCapture();
    EXPECT_TRUE(readSessionInformation(session));
    // A file that reads cleanly prints nothing.
    EXPECT_EQ(endConsoleCapture(), "");
    testsupport::writeFile(dir / "session.inf", "SESSION NAME: " + std::string(80, 'n') + "\r\n");
    beginConsoleCapture();
    EXPECT_FALSE(readSessionInformation(session));
    // The message names the full path of the rejected file.
    EXPECT_EQ(endConsoleCapture(), "ERR: Malformed session INF file - " + dir.path() + "/session.inf\r\n");
}

} // namespace
