#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

FileHandle openFile(const char* name, FileAccess access)
{
    if (name == nullptr || name[0] == '\0') {
        errno = ENOENT;
        return kInvalidHandle;
    }
    const int flags = access == FileAccess::Read ? O_RDONLY : (O_WRONLY | O_CREAT | O_TRUNC);
    int fd;
    // Opened without blocking: a named pipe given as a file name must not stall the run
    // (reading waits for a writer; writing fails with ENXIO when no one reads).
    do {
        fd = ::open(name, flags | O_CLOEXEC | O_NONBLOCK, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return kInvalidHandle;
    if (access == FileAccess::Read) {
        // A directory opens for reading on Linux; as a data file it is unreadable. Nor is
        // anything else that is not a plain file: a pipe or a device such as /dev/zero would
        // never end.
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            ::close(fd);
            errno = error;
            return kInvalidHandle;
        }
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void closeFile(FileHandle& handle)
{
    if (handle != kInvalidHandle)
        ::close(handle);
    handle = kInvalidHandle;
}

namespace {

// Reads up to count bytes through read(buffer, count, done), looping over short reads and EINTR
// until count or the end of the file: the bytes read, or the negated error number.
template <typename ReadSome>
int64_t readFully(FileHandle handle, void* buffer, size_t count, ReadSome readSome)
{
    if (handle == kInvalidHandle)
        return -EBADF;
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = readSome(out + done, count - done, done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done > 0 ? static_cast<int64_t>(done) : -errno;
        }
        if (n == 0)
            break;   // end of file
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

} // namespace

int64_t readFile(FileHandle handle, void* buffer, size_t count)
{
    return readFully(handle, buffer, count,
                     [handle](char* out, size_t n, size_t) { return ::read(handle, out, n); });
}

int64_t readFileAt(FileHandle handle, void* buffer, size_t count, uint64_t offset)
{
    return readFully(handle, buffer, count, [handle, offset](char* out, size_t n, size_t done) {
        return ::pread(handle, out, n, static_cast<off_t>(offset + done));
    });
}

int64_t writeFile(FileHandle handle, const void* buffer, size_t count)
{
    if (handle == kInvalidHandle)
        return -EBADF;
    const auto* in = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(handle, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done > 0 ? static_cast<int64_t>(done) : -errno;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t fileSize(FileHandle handle)
{
    struct stat st {};
    if (::fstat(handle, &st) != 0)
        return -errno;
    return static_cast<int64_t>(st.st_size);
}

int64_t seekFileRelative(FileHandle handle, int64_t offset)
{
    const off_t pos = ::lseek(handle, static_cast<off_t>(offset), SEEK_CUR);
    if (pos < 0)
        return -errno;
    return static_cast<int64_t>(pos);
}

int deleteFile(const char* name)
{
    return ::unlink(name) == 0 ? 1 : 0;
}

int createDirectory(const char* path)
{
    if (::mkdir(path, 0755) == 0)
        return 0;
    return errno;
}

int removeDirectory(const char* path)
{
    return ::rmdir(path) == 0 ? 1 : 0;
}

bool isDirectory(const char* path)
{
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int lastError()
{
    return errno;
}

std::string errorText(int error)
{
    return std::strerror(error);
}

bool getCurrentDirectory(std::string& path)
{
    std::vector<char> buffer(PATH_MAX + 1);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr)
        return false;
    path = buffer.data();
    return true;
}

bool setCurrentDirectory(const char* path)
{
    return path != nullptr && ::chdir(path) == 0;
}
