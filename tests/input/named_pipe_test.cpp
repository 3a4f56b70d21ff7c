#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "input/named_pipe.h"
#include "support/test_support.h"

namespace {

using testsupport::TempDir;

TEST(ProgressMessageTest, LittleEndianKindLengthAndPercent)
{
    uint8_t m[12];
    buildProgressMessage(100.0F, m);
    const uint8_t expected[12] = {0, 0, 0, 0, 12, 0, 0, 0, 0x00, 0x00, 0xC8, 0x42};   // 100.0f = 0x42C80000
    EXPECT_EQ(std::memcmp(m, expected, 12), 0);
}

TEST(NamedPipeTest, NotConnectedWithoutAListeningFifo)
{
    TempDir dir;
    EXPECT_FALSE(NamedPipe("").isConnected());
    EXPECT_FALSE(NamedPipe(dir / "missing").isConnected());
    // A regular file is never written to as a progress pipe.
    testsupport::writeFile(dir / "plain", "");
    NamedPipe plain(dir / "plain");
    EXPECT_FALSE(plain.isConnected());
    uint8_t m[12];
    buildProgressMessage(50.0F, m);
    EXPECT_FALSE(plain.writeMessage(m, 12));
    EXPECT_EQ(testsupport::readFile(dir / "plain"), "");
    // A FIFO without a reader: not connected, and the open does not block.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(NamedPipe(dir / "fifo").isConnected());
}

TEST(NamedPipeTest, MessagesReachAListener)
{
    TempDir dir;
    const std::string path = dir / "fifo";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    NamedPipe pipe(path);
    ASSERT_TRUE(pipe.isConnected());
    uint8_t m[12];
    buildProgressMessage(25.0F, m);
    EXPECT_TRUE(pipe.writeMessage(m, 12));
    uint8_t got[12] = {};
    EXPECT_EQ(::read(reader, got, 12), 12);
    EXPECT_EQ(std::memcmp(m, got, 12), 0);
    // The listener goes away: writes fail quietly (SIGPIPE is ignored by the program; here the
    // test ignores it too).
    ::signal(SIGPIPE, SIG_IGN);
    ::close(reader);
    EXPECT_FALSE(pipe.writeMessage(m, 12));
    pipe.close();
    EXPECT_FALSE(pipe.isConnected());
}

} // namespace
