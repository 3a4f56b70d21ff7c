#include "processing/block_conditioning.h"

#include <algorithm>
#include <cmath>

float overloadThreshold(float rangeMultiplier, float gain)
{
    const float scaled = rangeMultiplier * 27600.0F;
    return scaled * gain;
}

void checkBlockOverload(const float* block, uint64_t n, uint32_t leqSeconds, float threshold,
                        std::vector<int32_t>& flags)
{
    if (leqSeconds == 0)
        return;
    float largest = 0.0F;
    for (uint64_t i = 0; i < n; ++i)
        largest = std::max(largest, std::fabs(block[i]));   // a nan never wins the comparison
    flags.push_back(largest > threshold ? 1 : 0);
}

void processWorkItem(const structThrdParam& item, Sonalib::Sonameter& meter, const structWorkerSettings& settings,
                     std::vector<int32_t>& overloadFlags)
{
    const float r = settings.rangeMultiplier;
    const float g = settings.calibrationGain;
    const float threshold = overloadThreshold(r, g);
    const uint64_t records = item.samples.size() / kSamplesPerRecord;
    std::vector<float> buffer(static_cast<size_t>(std::min(records, kRecordsPerChunk) * kSamplesPerRecord));

    if (!item.warmUpSamples.empty()) {
        std::vector<float> warm(item.warmUpSamples.size());
        meter.preCondition(item.warmUpSamples.data(), warm.data(), nullptr, warm.size(), r, g);
        for (size_t p = 0; p < warm.size(); p += kSamplesPerSecond) {
            const size_t n = std::min<size_t>(kSamplesPerSecond, warm.size() - p);
            meter.warmUp(warm.data() + p, static_cast<unsigned>(n));
        }
    }

    const uint64_t remainder = records % kRecordsPerChunk;
    uint64_t firstRecord = 0;
    uint64_t chunkRecords = remainder != 0 ? remainder : kRecordsPerChunk;
    while (firstRecord < records) {
        chunkRecords = std::min(chunkRecords, records - firstRecord);
        const uint64_t first = firstRecord * kSamplesPerRecord;
        const uint64_t length = chunkRecords * kSamplesPerRecord;
        meter.preCondition(item.samples.data() + first, buffer.data(), item.recordFlags.data() + firstRecord, length,
                           r, g);
        for (uint64_t p = 0; p < length; p += kSamplesPerSecond) {
            const uint64_t n = std::min(kSamplesPerSecond, length - p);
            meter.addSamples(buffer.data() + p, static_cast<unsigned>(n), static_cast<unsigned>(n / 10),
                             settings.leqSeconds != 0 ? static_cast<unsigned>(n) : 0U);
            checkBlockOverload(buffer.data() + p, n, settings.leqSeconds, threshold, overloadFlags);
        }
        firstRecord += chunkRecords;
        chunkRecords = kRecordsPerChunk;
    }
}
