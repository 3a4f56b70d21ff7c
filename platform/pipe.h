// Client end of a progress FIFO created by a controlling program.
#pragma once

#include <cstddef>
#include <string>

// Connects without blocking for writing to the FIFO at path; returns the descriptor, or -1
// when there is no such FIFO, no reader, or path is not a FIFO (never a regular file).
int connectFifo(const std::string& path);
// Writes the message in one write (atomic on a FIFO up to its buffer size); returns the bytes
// written, 0 or less on failure (a full pipe included: nothing is queued).
long writeFifo(int fd, const void* message, size_t length);
void closeFifo(int& fd);
