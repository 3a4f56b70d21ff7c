#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

std::string errorText(int errnum)
{
    return std::strerror(errnum);
}

namespace {

// The failure of a system call that just set errno.
Status systemError(const char* what)
{
    return Status::ioError(what, errno);
}

} // namespace

Status openFile(const char* name, FileAccess access, FileHandle& handle)
{
    handle = kInvalidHandle;
    if (name == nullptr || name[0] == '\0')
        return Status::ioError("", ENOENT);
    const int flags = access == FileAccess::Read ? O_RDONLY : (O_WRONLY | O_CREAT | O_TRUNC);
    int fd;
    // Opened without blocking: a named pipe given as a file name must not stall the run
    // (reading waits for a writer; writing fails with ENXIO when no one reads).
    do {
        fd = ::open(name, flags | O_CLOEXEC | O_NONBLOCK, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return systemError(name);
    if (access == FileAccess::Read) {
        // A directory opens for reading on Linux; as a data file it is unreadable. Nor is
        // anything else that is not a plain file: a pipe or a device such as /dev/zero would
        // never end.
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            ::close(fd);
            return Status::ioError(name, error);
        }
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    handle = fd;
    return Status::ok();
}

Status closeFile(FileHandle& handle)
{
    if (handle == kInvalidHandle)
        return Status::ok();
    const int result = ::close(handle);
    handle = kInvalidHandle;
    // Linux releases the descriptor even when close is interrupted; EINTR loses nothing.
    if (result != 0 && errno != EINTR)
        return systemError("close");
    return Status::ok();
}

namespace {

// Reads up to count bytes through readSome(buffer, count, done), looping over short reads and
// EINTR until count or the end of the file.
template <typename ReadSome>
Status readFully(FileHandle handle, void* buffer, size_t count, size_t& done, ReadSome readSome)
{
    done = 0;
    if (handle == kInvalidHandle)
        return Status::ioError("read", EBADF);
    auto* out = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = readSome(out + done, count - done, done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return systemError("read");
        }
        if (n == 0)
            break;   // end of file
        done += static_cast<size_t>(n);
    }
    return Status::ok();
}

} // namespace

Status readFile(FileHandle handle, void* buffer, size_t count, size_t& done)
{
    return readFully(handle, buffer, count, done,
                     [handle](char* out, size_t n, size_t) { return ::read(handle, out, n); });
}

Status readFileAt(FileHandle handle, void* buffer, size_t count, uint64_t offset, size_t& done)
{
    return readFully(handle, buffer, count, done, [handle, offset](char* out, size_t n, size_t already) {
        return ::pread(handle, out, n, static_cast<off_t>(offset + already));
    });
}

Status writeFile(FileHandle handle, const void* buffer, size_t count)
{
    if (handle == kInvalidHandle)
        return Status::ioError("write", EBADF);
    const auto* in = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(handle, in + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return systemError("write");
        }
        if (n == 0)
            return Status::ioError("write", ENOSPC);   // the device takes no more
        done += static_cast<size_t>(n);
    }
    return Status::ok();
}

Status fileSize(FileHandle handle, uint64_t& size)
{
    size = 0;
    struct stat st {};
    if (::fstat(handle, &st) != 0)
        return systemError("size");
    size = static_cast<uint64_t>(st.st_size);
    return Status::ok();
}

Status seekFileRelative(FileHandle handle, int64_t offset)
{
    if (::lseek(handle, static_cast<off_t>(offset), SEEK_CUR) < 0)
        return systemError("seek");
    return Status::ok();
}

Status deleteFile(const char* name)
{
    return ::unlink(name) == 0 ? Status::ok() : systemError(name);
}

Status createDirectory(const char* path)
{
    return ::mkdir(path, 0755) == 0 ? Status::ok() : systemError(path);
}

Status createDirectoryPath(const std::string& path, std::vector<std::string>& created)
{
    created.clear();
    if (path.empty())
        return Status::ioError(path, ENOENT);
    // Each leading part in turn, "a", "a/b", "a/b/c": one that exists must be a directory.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end == std::string::npos ? path.size() : end);
        if (!part.empty() && part.back() != '/') {
            if (::mkdir(part.c_str(), 0755) == 0) {
                created.push_back(part);
            } else if (errno != EEXIST) {
                return systemError(part.c_str());
            } else if (Status there = checkDirectory(part.c_str()); !there.isOk()) {
                return there;
            }
        }
        if (end == std::string::npos)
            return Status::ok();
    }
}

Status renameFile(const char* from, const char* to)
{
    return ::rename(from, to) == 0 ? Status::ok() : systemError(to);
}

Status removeDirectory(const char* path)
{
    return ::rmdir(path) == 0 ? Status::ok() : systemError(path);
}

Status checkDirectory(const char* path)
{
    struct stat st {};
    if (::stat(path, &st) != 0)
        return systemError(path);
    return S_ISDIR(st.st_mode) ? Status::ok() : Status::ioError(path, ENOTDIR);
}

Status getCurrentDirectory(std::string& path)
{
    std::vector<char> buffer(PATH_MAX + 1);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr)
        return systemError("current directory");
    path = buffer.data();
    return Status::ok();
}

Status setCurrentDirectory(const char* path)
{
    if (path == nullptr)
        return Status::ioError("", ENOENT);
    return ::chdir(path) == 0 ? Status::ok() : systemError(path);
}
