// The process environment, read once where the program needs a value from it.
#pragma once

#include <optional>
#include <string>

// The value of the environment variable name, or nothing when it is not set (an empty value
// is a value).
std::optional<std::string> environmentValue(const char* name);
