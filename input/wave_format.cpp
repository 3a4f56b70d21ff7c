/*
 * Builds wave file bytes in memory: formatWaveHeader lays out the RIFF chunks with every size and
 * count little-endian, and formatWave appends the 16-bit samples after that header.
 */
#include "input/wave_format.h"

#include <cstring>

namespace {

// Writes the low bytes of value, least significant first; higher bits are dropped, which cuts
// sizes to 32 bits.
void putLe(std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

std::string formatWaveHeader(const structWaveSpec& spec, uint64_t dataBytes)
{
    const uint64_t avg = spec.avgBytesPerSecond >= 0
                             ? static_cast<uint64_t>(spec.avgBytesPerSecond)
                             : uint64_t{spec.sampleRateHz} * spec.channels * spec.bitsPerSample / 8;
    std::string out = "RIFF";
    // The RIFF size counts everything after its own field: 4 for "WAVE", 24 for the fmt chunk, 8
    // for the data chunk header, plus 28 for the LIST chunk's header and body.
    putLe(out, 36 + dataBytes + (spec.listChunk ? 28 : 0), 4);
    out += "WAVE";
    if (spec.listChunk) {
        // The logger writes 20 bytes: "INFO", then an ISFT entry of 8 bytes, NUL-terminated.
        out += "LIST";
        putLe(out, 20, 4);
        out += "INFOISFT";
        putLe(out, 8, 4);
        char software[8] = {};
        std::strncpy(software, spec.software, sizeof software - 1);
        out.append(software, sizeof software);
    }
    out += "fmt ";
    putLe(out, 16, 4);
    putLe(out, 1, 2);   // PCM
    putLe(out, spec.channels, 2);
    putLe(out, spec.sampleRateHz, 4);
    putLe(out, avg, 4);
    putLe(out, uint64_t{spec.channels} * spec.bitsPerSample / 8, 2);
    putLe(out, spec.bitsPerSample, 2);
    out += "data";
    putLe(out, spec.dataSizeField >= 0 ? static_cast<uint64_t>(spec.dataSizeField) : dataBytes, 4);
    return out;
}

std::string formatWave(const std::vector<int16_t>& samples, const structWaveSpec& spec)
{
    std::string out = formatWaveHeader(spec, samples.size() * 2);
    out.reserve(out.size() + samples.size() * 2);
    for (const int16_t s : samples)
        putLe(out, static_cast<uint16_t>(s), 2);
    return out;
}
