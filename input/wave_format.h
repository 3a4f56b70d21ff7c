// The logger's audio file layout, written: a RIFF wave header ("RIFF", optionally the logger's
// 20-byte LIST chunk, "fmt ", "data") and little-endian 16-bit samples. The one writer of the
// tools that make sessions and of the tests; the reader is the audio map.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/audio_time.h"

struct structWaveSpec {
    uint32_t sampleRateHz = kAudioSampleRateHz;
    uint16_t channels = 1;
    uint16_t bitsPerSample = 16;
    int64_t avgBytesPerSecond = -1;   // -1: rate * channels * bits / 8
    int64_t dataSizeField = -1;       // -1: the true data size
    bool listChunk = false;           // the logger's 20-byte LIST chunk before "fmt "
    const char* software = "logger";  // the LIST chunk's ISFT text; at most 7 characters are kept
};

// The header of a file of dataBytes sample bytes (the RIFF and data sizes cut to 32 bits).
std::string formatWaveHeader(const structWaveSpec& spec, uint64_t dataBytes);

// A whole file: the header and the samples.
std::string formatWave(const std::vector<int16_t>& samples, const structWaveSpec& spec = {});
