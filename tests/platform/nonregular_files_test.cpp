// Names that are not plain files: a data file that is a named pipe or a device must fail to
// open at once instead of stalling the run or reading without end.
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

#include "platform/files.h"
#include "support/test_support.h"

namespace {

using testsupport::TempDir;

TEST(FilesSpecialTest, OnlyPlainFilesOpenForReading)
{
    TempDir dir;
    const std::string fifo = dir / "levels.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const struct {
        std::string name;
        int error;
    } cases[] = {{fifo, EINVAL}, {"/dev/zero", EINVAL}, {"/dev/null", EINVAL}, {dir.path(), EISDIR}};
    for (const auto& c : cases) {
        FileHandle h = 0;
        EXPECT_EQ(openFile(c.name.c_str(), FileAccess::Read, h).errorNumber(), c.error) << c.name;
        EXPECT_EQ(h, kInvalidHandle) << c.name;
    }
}

TEST(FilesSpecialTest, PipeWithoutReaderFailsForWritingAndPlainFilesStillBlockNormally)
{
    TempDir dir;
    const std::string fifo = dir / "result.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    FileHandle h = kInvalidHandle;
    EXPECT_EQ(openFile(fifo.c_str(), FileAccess::Write, h).errorNumber(), ENXIO);

    ASSERT_TRUE(openFile((dir / "plain.csv").c_str(), FileAccess::Write, h).isOk());
    EXPECT_TRUE(writeFile(h, "abc", 3).isOk());
    EXPECT_TRUE(closeFile(h).isOk());
    ASSERT_TRUE(openFile((dir / "plain.csv").c_str(), FileAccess::Read, h).isOk());
    char buffer[4] = {};
    size_t done = 0;
    EXPECT_TRUE(readFile(h, buffer, sizeof buffer, done).isOk());
    EXPECT_EQ(done, 3U);
    EXPECT_TRUE(closeFile(h).isOk());
}

} // namespace
