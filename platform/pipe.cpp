#include "platform/pipe.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int connectFifo(const std::string& path)
{
    if (path.empty())
        return -1;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode))
        return -1;
    // O_NONBLOCK: with no reader the open fails (ENXIO) instead of waiting for one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // The node might have been swapped between stat and open: check what was opened.
    if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

long writeFifo(int fd, const void* message, size_t length)
{
    if (fd < 0)
        return -1;
    ssize_t n;
    do {
        n = ::write(fd, message, length);
    } while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
}

void closeFifo(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}
