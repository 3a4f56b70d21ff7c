// Console output: everything the program tells its user or a controlling program goes to
// standard output through consolePrint, one write per call so lines of worker threads stay whole.
#pragma once

#include <string>

// Makes standard output unbuffered and ignores SIGPIPE. Called first thing in main.
void initialiseConsole();

// printf-style print to standard output; returns the characters written, as printf would.
int consolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Test hook: while capturing, consolePrint appends to a buffer instead of writing.
void beginConsoleCapture();
std::string endConsoleCapture();
