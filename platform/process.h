// Facts about the running process that the work queue sizes itself by.
#pragma once

#include <cstdint>

// Logical processors this process may run on (its affinity mask), at least 1.
unsigned logicalProcessorCount();
// Resident set size of the process in bytes (0 when it cannot be read).
uint64_t residentSetBytes();
// Blocks of a megabyte or more (a work piece's audio) come straight from the system and go back
// to it when freed. The C library otherwise raises its threshold for that after the first such
// block is freed and serves later ones from its heap, where a freed block below a live one stays
// resident: a long run's memory then swings by tens of megabytes. Called once at start.
void returnLargeBlocksToSystem();
