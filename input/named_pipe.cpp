/*
 * Connects to a FIFO once, at construction, writes each message with a single write, and builds
 * the 12-byte progress message as three little-endian 32-bit words.
 */
#include "input/named_pipe.h"

#include <cstring>

#include "platform/pipe.h"

NamedPipe::NamedPipe(const std::string& name)
{
    if (name.empty())
        return;
    // A bare name such as "progress" becomes "/tmp/progress"; a name holding any '/' is used
    // unchanged.
    const std::string path = name.find('/') != std::string::npos ? name : "/tmp/" + name;
    fd_ = connectFifo(path);
}

NamedPipe::~NamedPipe()
{
    close();
}

bool NamedPipe::writeMessage(const void* message, size_t length)
{
    if (fd_ < 0)
        return false;
    return writeFifo(fd_, message, length) == static_cast<long>(length);
}

void NamedPipe::close()
{
    closeFifo(fd_);
}

namespace {
void putLittleEndian32(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}
} // namespace

void buildProgressMessage(float percent, uint8_t message[12])
{
    uint32_t bits = 0;
    // The float's bit pattern is copied as it is, not converted to an integer value.
    std::memcpy(&bits, &percent, sizeof bits);
    putLittleEndian32(message, 0);
    putLittleEndian32(message + 4, 12);
    putLittleEndian32(message + 8, bits);
}
