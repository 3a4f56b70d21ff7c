/*
 * Wraps POSIX process calls: a program lookup on PATH, a child run in its own process group with a
 * polled deadline, and temporary directories. runChildProcess forks, redirects the child's
 * standard streams, polls every 50 ms without reaping, and kills the whole group before reaping.
 */
#include "platform/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/environment.h"

std::string findProgram(const std::string& name)
{
    if (name.empty())
        return std::string();
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0 ? name : std::string();
    // When PATH is unset, a default list is searched; empty entries are skipped rather than
    // meaning the current directory.
    const std::string path = environmentValue("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    size_t start = 0;
    // The <= lets the loop reach a trailing empty entry; after the last entry, start becomes size
    // + 1 and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string dir = path.substr(start, end - start);
        if (!dir.empty()) {
            const std::string candidate = dir + "/" + name;
            struct stat st;
            if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

int runChildProcess(const std::vector<std::string>& argv, int timeoutSeconds, const std::string& logPath)
{
    if (argv.empty())
        return -1;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // Parent and child both set the group, so it exists before either goes on, whichever runs
        // first.
        setpgid(0, 0);
        // If the log cannot be opened, the inherited output stays in place; exit status 127
        // reports a failed execv.
        const int out = open(logPath.empty() ? "/dev/null" : logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        if (in >= 0)
            dup2(in, 0);
        execv(args[0], args.data());
        _exit(127);
    }
    setpgid(pid, pid);
    const time_t deadline = time(nullptr) + timeoutSeconds;
    int status = 0;
    for (;;) {
        // Seen ended but not yet reaped, so its process group id cannot be taken by another.
        siginfo_t info{};
        const int seen = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (seen == 0 && info.si_pid == pid)
            break;
        // EINTR retries; any other waitid error returns -1 without ending the group.
        if (seen < 0 && errno != EINTR)
            return -1;
        // On timeout the group gets SIGTERM, two seconds, then SIGKILL; the child is reaped and -1
        // returned even if it exited meanwhile.
        if (time(nullptr) >= deadline) {
            // Only the group this call started is ended.
            kill(-pid, SIGTERM);
            sleep(2);
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(50 * 1000);
    }
    // Helpers the program left running in its group are ended with it.
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool runningAsRoot()
{
    return geteuid() == 0;
}

std::string makeTemporaryDirectory(const char* prefix)
{
    std::string base = environmentValue("TMPDIR").value_or("/tmp");
    if (base.empty())
        base = "/tmp";
    // mkdtemp replaces the six X's in place, so pattern then holds the created path.
    std::string pattern = base + "/" + prefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return std::string();
    return pattern;
}

void removeTemporaryDirectory(const std::string& path)
{
    if (path.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}
