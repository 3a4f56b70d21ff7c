/*
 * Tests directory listing, pattern matching and the file-handle calls against a temporary
 * directory. A listing must include "." and "..", sort names with letters folded to upper case,
 * and flag directories, including links that point to them. Each file call returns a Status. On
 * failure the Status carries IoError, the system's error number, and a message: the path for calls
 * that take a path, the call's name for calls that take a handle. A successful closeFile resets
 * the handle it is given to kInvalidHandle.
 */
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
    // "*.*" matches names without a dot, and even ".", so it selects everything. An extension must
    // end the name ("session.info" and "a.csv.bak" fail) and needs its dot ("wav" fails), while
    // case is ignored on both sides.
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
    // B.CSV and b.csv fold to the same name, so their order comes from the raw bytes: 'B' (0x42)
    // sorts before 'b' (0x62). "10.csv" sorts before "9.csv" because names compare character by
    // character, not as numbers.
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
    // The link is made after "real", and the pattern "l*" selects only the link, so the flag must
    // come from the link's target.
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
    // The 100-byte file written first makes any missing truncation visible in the read-back below.
    testsupport::writeFile(name, std::string(100, 'x'));
    FileHandle h = kInvalidHandle;
    ASSERT_TRUE(openFile(name.c_str(), FileAccess::Write, h).isOk());
    EXPECT_TRUE(writeFile(h, "abc", 3).isOk());
    EXPECT_TRUE(closeFile(h).isOk());
    EXPECT_EQ(h, kInvalidHandle);
    EXPECT_EQ(testsupport::readFile(name), "abc");   // no stale tail of the longer old file

    ASSERT_TRUE(openFile(name.c_str(), FileAccess::Read, h).isOk());
    uint64_t size = 0;
    EXPECT_TRUE(fileSize(h, size).isOk());
    EXPECT_EQ(size, 3U);
    char buffer[10] = {};
    // done starts at 99 to show that every read overwrites it. The second read returns 0 bytes at
    // end of file. readFileAt then reads 2 bytes from offset 1 without depending on the current
    // position.
    size_t done = 99;
    EXPECT_TRUE(readFile(h, buffer, sizeof buffer, done).isOk());
    EXPECT_EQ(done, 3U);
    EXPECT_TRUE(readFile(h, buffer, sizeof buffer, done).isOk());
    EXPECT_EQ(done, 0U);
    EXPECT_TRUE(readFileAt(h, buffer, 2, 1, done).isOk());
    EXPECT_EQ(std::string(buffer, done), "bc");
    EXPECT_TRUE(closeFile(h).isOk());
}

// Every kind of call fails with the error number the system gave and names what failed.
TEST(FilesTest, FailuresGiveTheErrorNumber)
{
    TempDir dir;
    const std::string missing = dir / "missing";
    const std::string d = dir / "d";
    ASSERT_TRUE(createDirectory(d.c_str()).isOk());
    // Closing through a copy leaves stale holding the old descriptor value, because closeFile
    // resets only the variable it is handed.
    FileHandle stale = kInvalidHandle;
    ASSERT_TRUE(openFile((dir / "s").c_str(), FileAccess::Write, stale).isOk());
    FileHandle copy = stale;
    ASSERT_TRUE(closeFile(copy).isOk());   // stale now names a closed descriptor
    // handle starts at 0 rather than kInvalidHandle, so the check after the loop shows that a
    // failed open resets it.
    FileHandle handle = 0;
    size_t done = 0;
    char byte = 0;
    const struct {
        const char* call;
        Status status;
        int errnum;
        std::string message;
    } cases[] = {
        {"open missing", openFile(missing.c_str(), FileAccess::Read, handle), ENOENT, missing},
        {"open directory", openFile(dir.path().c_str(), FileAccess::Read, handle), EISDIR, dir.path()},
        {"read invalid", readFile(kInvalidHandle, &byte, 1, done), EBADF, "read"},
        {"write invalid", writeFile(kInvalidHandle, "x", 1), EBADF, "write"},
        {"close stale", closeFile(stale), EBADF, "close"},   // close's result is not dropped
        {"create existing", createDirectory(d.c_str()), EEXIST, d},
        {"check file", checkDirectory((dir / "s").c_str()), ENOTDIR, dir / "s"},
        {"remove missing", removeDirectory(missing.c_str()), ENOENT, missing},
        {"delete missing", deleteFile(missing.c_str()), ENOENT, missing},
        {"enter missing", setCurrentDirectory(missing.c_str()), ENOENT, missing},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.status.code(), Status::Code::IoError) << c.call;
        EXPECT_EQ(c.status.errorNumber(), c.errnum) << c.call;
        EXPECT_EQ(c.status.message(), c.message) << c.call;
    }
    EXPECT_EQ(handle, kInvalidHandle);
    FileHandle full = kInvalidHandle;
    // On Linux /dev/full opens for writing, but every write to it fails with ENOSPC. The check
    // runs only where the device opens.
    if (openFile("/dev/full", FileAccess::Write, full).isOk()) {
        EXPECT_EQ(writeFile(full, "abc", 3).errorNumber(), ENOSPC);
        EXPECT_TRUE(closeFile(full).isOk());
    }
}

} // namespace
