// Progress pipe: the client end of a FIFO that a controlling program creates and reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Connects once, at construction, without blocking: a name with a '/' is the FIFO's path,
// any other names the FIFO of that name in /tmp. No name, no FIFO, no reader, or something that
// is not a FIFO: not connected, nothing printed, every write fails.
class NamedPipe {
public:
    explicit NamedPipe(const std::string& name);
    ~NamedPipe();
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool isConnected() const { return fd_ >= 0; }
    // Writes the whole message in one write; true when every byte went out. A full pipe is a
    // failed write: nothing is queued or retried.
    bool writeMessage(const void* message, size_t length);
    void close();

private:
    int fd_ = -1;
};

// The 12-byte progress message: kind 0, length 12, percentage as a float, little-endian.
void buildProgressMessage(float percent, uint8_t message[12]);
