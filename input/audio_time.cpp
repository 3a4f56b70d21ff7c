/*
 * Converts between file-time ticks and 48 kHz sample counts in exact integer steps of 3 samples
 * per 625 ticks, and also builds a clock-hour key and joins directory paths.
 */
#include "input/audio_time.h"

namespace {

// 48,000 samples in 10^7 ticks: 3 samples in 625 ticks.
constexpr uint64_t kSamplesPerGroup = 3;
constexpr uint64_t kTicksPerGroup = 625;
static_assert(kSamplesPerGroup * kTicksPerSecond == kTicksPerGroup * kAudioSampleRateHz);

} // namespace

uint64_t samplesBetween(FileTime from, FileTime to)
{
    if (to <= from)
        return 0;
    const uint64_t ticks = to - from;
    // Whole groups and the leftover ticks are converted separately, so the multiplication stays
    // small and rounding down happens once. For example, 1,000,000 ticks (100 ms) is 1,600 groups,
    // giving 4,800 samples with no remainder.
    return ticks / kTicksPerGroup * kSamplesPerGroup + ticks % kTicksPerGroup * kSamplesPerGroup / kTicksPerGroup;
}

FileTime timeAfterSamples(FileTime t, uint64_t count)
{
    // Leftover samples round up: 1 extra sample adds (625 + 2) / 3 = 209 ticks, so the returned
    // time never falls before the sample.
    return t + count / kSamplesPerGroup * kTicksPerGroup +
           (count % kSamplesPerGroup * kTicksPerGroup + kSamplesPerGroup - 1) / kSamplesPerGroup;
}

uint64_t clockHourKey(uint64_t year, uint64_t month, uint64_t day, uint64_t hour)
{
    return ((year * 100 + month) * 100 + day) * 100 + hour;
}

std::string joinPath(const std::string& directory, const std::string& entry)
{
    if (directory.empty())
        return entry;
    return directory.back() == '/' ? directory + entry : directory + "/" + entry;
}
