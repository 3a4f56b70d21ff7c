// Facts about the running process that the work queue sizes itself by.
#pragma once

#include <cstdint>

// Logical processors this process may run on (its affinity mask), at least 1.
unsigned logicalProcessorCount();
// Resident set size of the process in bytes (0 when it cannot be read).
uint64_t residentSetBytes();
