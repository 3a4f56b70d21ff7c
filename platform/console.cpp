#include "platform/console.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <unistd.h>
#include <vector>

#include "platform/files.h"

namespace {
// Standard output is one per process, and so is what stands in for it: every thread's messages
// go through here.
std::mutex gSinkMutex;              // guards gSink and serialises the calls into it
ConsoleSink* gSink = nullptr;
} // namespace

void initialiseConsole()
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::signal(SIGPIPE, SIG_IGN);
}

int consolePrint(const char* format, ...)
{
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return length;
    }
    const char* text = small;
    std::vector<char> large;
    if (static_cast<size_t>(length) >= sizeof small) {
        large.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        text = large.data();
    }
    va_end(again);
    {
        std::lock_guard<std::mutex> lock(gSinkMutex);
        if (gSink != nullptr) {
            gSink->write(text, static_cast<size_t>(length));
            return length;
        }
    }
    // A console that is gone (a closed pipe, a full disk behind a redirection) has no one to
    // tell; the run goes on as printf's would.
    static_cast<void>(writeFile(STDOUT_FILENO, text, static_cast<size_t>(length)));
    return length;
}

ConsoleSink* installConsoleSink(ConsoleSink* sink)
{
    std::lock_guard<std::mutex> lock(gSinkMutex);
    ConsoleSink* before = gSink;
    gSink = sink;
    return before;
}
