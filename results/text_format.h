// printf-style formatting into a growing std::string, so no row or header is ever cut short.
#pragma once

#include <string>

// Appends the formatted text to out.
void appendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
