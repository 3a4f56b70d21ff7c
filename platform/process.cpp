/*
 * Reports how many processors and how much resident memory the process has, and fixes the C
 * library's threshold for large blocks.
 */
#include "platform/process.h"

#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sched.h>
#include <unistd.h>

unsigned logicalProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask can be narrower than the online processors (under taskset, for example).
    // An empty mask or a failed call falls back to the online count, and then to 1.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return static_cast<unsigned>(n);
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1U;
}

uint64_t residentSetBytes()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr)
        return 0;
    unsigned long long sizePages = 0;
    unsigned long long residentPages = 0;
    const int fields = std::fscanf(f, "%llu %llu", &sizePages, &residentPages);
    std::fclose(f);
    if (fields != 2)
        return 0;
    // In statm the second field is resident pages, so multiplying it by the page size gives bytes.
    return static_cast<uint64_t>(residentPages) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

void returnLargeBlocksToSystem()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}
