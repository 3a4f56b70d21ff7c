#include <gtest/gtest.h>

#include "platform/directory.h"
#include "platform/files.h"
#include "support/test_support.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::TempDir;

TEST(DirectoryTest, PatternsMatchExtensionsWithoutCase)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.*", "anything", true},     {"*.*", ".", true},           {"*.inf", "session.inf", true},
        {"*.inf", "SESSION.INF", true}, {"*.inf", "session.info", false}, {"*.csv", "20260305_14.csv", true},
        {"*.csv", "a.csv.bak", false}, {"*.wav", "x.WaV", true},     {"*.wav", "wav", false},
        {"data*", "data.000", true},   {"data*", "Data.000", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchPattern(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

TEST(DirectoryTest, EntriesComeSortedWithLettersFoldedToUpperCase)
{
    TempDir dir;
    for (const char* name : {"b.csv", "A.csv", "a_.csv", "_x.csv", "B.CSV", "10.csv", "9.csv"})
        testsupport::writeFile(dir / name, "x");
    testsupport::makeDirectories(dir / "data.000");
    std::vector<structDirEntry> entries;
    ASSERT_TRUE(listDirectory(dir.path().c_str(), "*.*", entries));
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.name);
    // '_' (0x5F) sorts after the upper-case letters once letters are folded; ties byte-wise.
    const std::vector<std::string> expected = {".", "..", "10.csv", "9.csv", "A.csv", "a_.csv", "B.CSV", "b.csv",
                                               "data.000", "_x.csv"};
    EXPECT_EQ(names, expected);
    for (const auto& e : entries)
        EXPECT_EQ(e.isDirectory, e.name == "." || e.name == ".." || e.name == "data.000") << e.name;
}

TEST(DirectoryTest, LinksToDirectoriesCountAsDirectories)
{
    TempDir dir;
    testsupport::makeDirectories(dir / "real");
    ASSERT_EQ(::symlink((dir / "real").c_str(), (dir / "link").c_str()), 0);
    std::vector<structDirEntry> entries;
    ASSERT_TRUE(listDirectory(dir.path().c_str(), "l*", entries));
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_TRUE(entries[0].isDirectory);
}

TEST(DirectoryTest, MissingDirectoryFails)
{
    std::vector<structDirEntry> entries;
    EXPECT_FALSE(listDirectory("/nonexistent/ob_cmd/dir", "*.*", entries));
}

TEST(FilesTest, WriteTruncatesAndReadReturnsWhatWasWritten)
{
    TempDir dir;
    const std::string name = dir / "f.bin";
    testsupport::writeFile(name, std::string(100, 'x'));
    FileHandle h = openFile(name.c_str(), FileAccess::Write);
    ASSERT_NE(h, kInvalidHandle);
    EXPECT_EQ(writeFile(h, "abc", 3), 3);
    closeFile(h);
    EXPECT_EQ(h, kInvalidHandle);
    EXPECT_EQ(testsupport::readFile(name), "abc");   // no stale tail of the longer old file

    h = openFile(name.c_str(), FileAccess::Read);
    ASSERT_NE(h, kInvalidHandle);
    EXPECT_EQ(fileSize(h), 3);
    char buffer[10] = {};
    EXPECT_EQ(readFile(h, buffer, sizeof buffer), 3);
    EXPECT_EQ(readFile(h, buffer, sizeof buffer), 0);
    closeFile(h);
}

TEST(FilesTest, FailuresGiveTheErrorNumber)
{
    TempDir dir;
    EXPECT_EQ(openFile((dir / "missing").c_str(), FileAccess::Read), kInvalidHandle);
    EXPECT_EQ(lastError(), ENOENT);
    EXPECT_EQ(openFile(dir.path().c_str(), FileAccess::Read), kInvalidHandle);
    EXPECT_EQ(readFile(kInvalidHandle, nullptr, 1), -EBADF);
    EXPECT_EQ(createDirectory((dir / "d").c_str()), 0);
    EXPECT_EQ(createDirectory((dir / "d").c_str()), EEXIST);
    EXPECT_TRUE(isDirectory((dir / "d").c_str()));
    FileHandle full = openFile("/dev/full", FileAccess::Write);
    if (full != kInvalidHandle) {
        EXPECT_EQ(writeFile(full, "abc", 3), -ENOSPC);
        closeFile(full);
    }
}

} // namespace
