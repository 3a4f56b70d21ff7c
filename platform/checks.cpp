/*
 * Reports a broken rule on standard error, then aborts without unwinding.
 */
#include "platform/checks.h"

#include <cstdio>
#include <cstdlib>

void ruleBroken(const char* file, int line, const char* rule)
{
    std::fprintf(stderr, "Broken rule at %s:%d - %s\n", file, line, rule);
    std::abort();
}
