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
        EXPECT_EQ(openFile(c.name.c_str(), FileAccess::Read), kInvalidHandle) << c.name;
        EXPECT_EQ(lastError(), c.error) << c.name;
    }
}

TEST(FilesSpecialTest, PipeWithoutReaderFailsForWritingAndPlainFilesStillBlockNormally)
{
    TempDir dir;
    const std::string fifo = dir / "result.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(openFile(fifo.c_str(), FileAccess::Write), kInvalidHandle);
    EXPECT_EQ(lastError(), ENXIO);

    FileHandle h = openFile((dir / "plain.csv").c_str(), FileAccess::Write);
    ASSERT_NE(h, kInvalidHandle);
    EXPECT_EQ(writeFile(h, "abc", 3), 3);
    closeFile(h);
    h = openFile((dir / "plain.csv").c_str(), FileAccess::Read);
    ASSERT_NE(h, kInvalidHandle);
    char buffer[4] = {};
    EXPECT_EQ(readFile(h, buffer, sizeof buffer), 3);
    closeFile(h);
}

} // namespace
