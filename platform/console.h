// Console output: everything the program tells its user or a controlling program goes to
// standard output through consolePrint, one write per call so lines of worker threads stay whole.
#pragma once

#include <cstddef>

// Makes standard output unbuffered and ignores SIGPIPE. Called first thing in main.
void initialiseConsole();

// printf-style print to standard output; returns the characters written, as printf would.
int consolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Somewhere else for the console's text to go, one whole consolePrint text per call (from any
// thread, one call at a time).
class ConsoleSink {
public:
    virtual ~ConsoleSink() = default;
    virtual void write(const char* text, size_t length) = 0;
};

// From now on consolePrint writes to sink instead of standard output; nullptr: standard output
// again. Returns the sink installed before. The sink must outlive its installation.
ConsoleSink* installConsoleSink(ConsoleSink* sink);
