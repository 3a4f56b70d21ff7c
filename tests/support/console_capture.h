// The tests' capture of the console: a sink installed in place of standard output between
// beginConsoleCapture and endConsoleCapture. Header only, so the fuzz harnesses use it too.
#pragma once

#include <string>
#include <utility>

#include "platform/console.h"

namespace testsupport {

class ConsoleCapture final : public ConsoleSink {
public:
    // The console calls this one text at a time, under its own lock.
    void write(const char* text, size_t length) override { text_.append(text, length); }
    std::string take() { return std::exchange(text_, std::string()); }

private:
    std::string text_;
};

inline ConsoleCapture& consoleCapture()
{
    static ConsoleCapture capture;
    return capture;
}

} // namespace testsupport

// From now on the console's text is kept instead of printed.
inline void beginConsoleCapture()
{
    installConsoleSink(nullptr);
    testsupport::consoleCapture().take();
    installConsoleSink(&testsupport::consoleCapture());
}

// Prints to standard output again; returns what was kept.
inline std::string endConsoleCapture()
{
    installConsoleSink(nullptr);
    return testsupport::consoleCapture().take();
}
