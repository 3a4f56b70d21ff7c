/*
 * Reads one environment variable, telling an unset variable apart from an empty one.
 */
#include "platform/environment.h"

#include <cstdlib>

std::optional<std::string> environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}
