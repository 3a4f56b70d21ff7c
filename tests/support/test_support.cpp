/*
 * Implements the tests' filesystem and process helpers: a temporary directory that removes itself,
 * file writing and reading, a sorted recursive file listing, and runProgram. runProgram forks and
 * execs a program with standard output on a pipe and standard error in a temporary file, then
 * returns both along with the exit status. Most filesystem errors land in error codes and are
 * ignored. Creating the temporary directory, writing a file and creating the pipe throw
 * std::runtime_error instead. splitCrlfLines splits CRLF text into lines.
 */
#include "support/test_support.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

TempDir::TempDir()
{
    // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable, NUL-terminated copy
    // rather than the string's own data.
    std::string base = fs::temp_directory_path().string() + "/ob_test_XXXXXX";
    std::vector<char> buffer(base.begin(), base.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = buffer.data();
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Give back permissions a test may have taken away, so everything can be removed.
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Only real directories get owner_all back, since removing their entries needs write and
        // search permission. Skipping symlinks keeps fs::permissions from following one out of the
        // tree.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    // Every error goes to ec, so the destructor never throws and removal is best effort.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void makeDirectories(const std::string& path)
{
    std::error_code ec;
    // Errors are ignored here; a failure shows up when writeFile opens the file.
    fs::create_directories(path, ec);
}

void writeFile(const std::string& path, const std::string& bytes)
{
    const fs::path p(path);
    // A bare file name has no parent path, so no directory is made for it.
    if (p.has_parent_path())
        makeDirectories(p.parent_path().string());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, this catches both a failed open and a failed write, because a
    // failed open leaves the stream bad.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // When the file cannot be opened, no characters are extracted and the result is empty.
    s << in.rdbuf();
    return s.str();
}

bool fileExists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

std::vector<std::string> listFilesRecursive(const std::string& root)
{
    std::vector<std::string> files;
    std::error_code ec;
    // The first error, including a missing root, ends the walk and returns whatever was gathered.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec))
            files.push_back(fs::relative(it->path(), root).string());
    }
    // Sorting makes the result independent of the order in which the directory entries are
    // returned.
    std::sort(files.begin(), files.end());
    return files;
}

namespace {
std::string drain(int fd)
{
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried. End of file (0) or any other error ends the
        // loop.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}
} // namespace

RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingDirectory)
{
    // Standard error goes to a temporary file so that neither pipe can fill and block.
    char errName[] = "/tmp/ob_stderr_XXXXXX";
    const int errFd = ::mkstemp(errName);
    int outPipe[2];
    if (errFd < 0 || ::pipe(outPipe) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    // In the child, the original pipe ends are closed after dup2, so the parent sees end of file
    // once the child exits.
    if (pid == 0) {
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        // A failed chdir exits with 127, the same code as a failed execv.
        if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0)
            ::_exit(127);
        std::vector<char*> argv;
        // argv[0] is the program path. const_cast is needed only because execv takes char* const*;
        // the strings are not written.
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    RunResult result;
    // The parent closes its write end first, because otherwise this read would never see end of
    // file.
    result.output = drain(outPipe[0]);
    ::close(outPipe[0]);
    int status = 0;
    // waitpid is retried while a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal reports -1.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ::lseek(errFd, 0, SEEK_SET);
    // Standard error is read only after the wait, from the start of the temporary file.
    result.errors = drain(errFd);
    ::close(errFd);
    ::unlink(errName);
    return result;
}

std::vector<std::string> splitCrlfLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        // Only CRLF splits, so a lone \n stays inside a line. A trailing CRLF adds no empty line:
        // "a\r\nb\r\n" and "a\r\nb" both give {"a","b"}, and an empty text gives none.
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            if (start < text.size())
                lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

} // namespace testsupport
