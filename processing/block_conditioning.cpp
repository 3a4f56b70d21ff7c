#include "processing/block_conditioning.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

float overloadThreshold(float rangeMultiplier, float gain)
{
    const float scaled = rangeMultiplier * 27600.0F;
    return scaled * gain;
}

void checkBlockOverload(const int16_t* samples, uint64_t n, uint32_t leqSeconds, float rangeMultiplier, float gain,
                        std::vector<int32_t>& flags)
{
    if (leqSeconds == 0)
        return;
    // Conditioning is monotonic in the magnitude (and symmetric in the sign), so the largest
    // conditioned magnitude is the largest 16-bit magnitude conditioned. The extremes are found
    // on the integers, sixteen side by side in two vectors of eight (GCC vector extension:
    // packed 16-bit minima and maxima in any x86-64 build; 16-byte vectors stay in registers
    // there, where a 32-byte one would go through memory on every step).
    typedef int16_t v8s __attribute__((vector_size(16)));
    v8s lo[2] = {}, hi[2] = {};
    uint64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        for (unsigned h = 0; h < 2; ++h) {
            v8s v;
            std::memcpy(&v, samples + i + 8 * h, sizeof v);
            lo[h] = v < lo[h] ? v : lo[h];
            hi[h] = v > hi[h] ? v : hi[h];
        }
    }
    int32_t largest = 0;
    for (unsigned h = 0; h < 2; ++h)
        for (unsigned k = 0; k < 8; ++k)
            largest = std::max({largest, -static_cast<int32_t>(lo[h][k]), static_cast<int32_t>(hi[h][k])});
    for (; i < n; ++i)
        largest = std::max(largest, std::abs(static_cast<int32_t>(samples[i])));
    const float conditioned = std::fabs(static_cast<float>(largest) * rangeMultiplier * gain);
    flags.push_back(conditioned > overloadThreshold(rangeMultiplier, gain) ? 1 : 0);
}

void processWorkItem(const structWorkPiece& piece, Sonalib::Sonameter& meter, const structWorkerSettings& settings,
                     std::vector<int32_t>& overloadFlags)
{
    const float r = settings.rangeMultiplier;
    const float g = settings.calibrationGain;
    const uint64_t records = piece.samples.size() / kSamplesPerRecord;
    // Conditioning goes sample by sample, so one block is converted at a time: a second of
    // floats instead of a chunk's.
    std::vector<float> buffer(static_cast<size_t>(kAudioSampleRateHz));
    auto condition = [&](const int16_t* samples, uint64_t n, const int32_t* flags) {
        meter.preCondition(samples, buffer.data(), flags, n, r, g);
        return buffer.data();
    };

    const auto& warm = piece.warmUpSamples;
    for (size_t p = 0; p < warm.size(); p += kAudioSampleRateHz) {
        const size_t n = std::min<size_t>(kAudioSampleRateHz, warm.size() - p);
        meter.warmUp(condition(warm.data() + p, n, nullptr), static_cast<unsigned>(n));
    }

    if (piece.continuesItem && !warm.empty())
        meter.continueSteps();

    const uint64_t remainder = records % kRecordsPerChunk;
    uint64_t firstRecord = 0;
    uint64_t chunkRecords = remainder != 0 ? remainder : kRecordsPerChunk;
    while (firstRecord < records) {
        chunkRecords = std::min(chunkRecords, records - firstRecord);
        const uint64_t first = firstRecord * kSamplesPerRecord;
        const uint64_t length = chunkRecords * kSamplesPerRecord;
        for (uint64_t p = 0; p < length; p += kAudioSampleRateHz) {
            const uint64_t n = std::min(kAudioSampleRateHz, length - p);
            const int16_t* samples = piece.samples.data() + first + p;
            const float* x = condition(samples, n, piece.recordFlags.data() + firstRecord + p / kSamplesPerRecord);
            meter.addSamples(x, static_cast<unsigned>(n), static_cast<unsigned>(n / 10),
                             settings.leqSeconds != 0 || settings.bandSeconds ? static_cast<unsigned>(n) : 0U);
            checkBlockOverload(samples, n, settings.leqSeconds, r, g, overloadFlags);
        }
        firstRecord += chunkRecords;
        chunkRecords = kRecordsPerChunk;
    }
    const auto& next = piece.lookaheadSamples;
    for (size_t p = 0; p < next.size(); p += kAudioSampleRateHz) {
        const size_t n = std::min<size_t>(kAudioSampleRateHz, next.size() - p);
        meter.closeStepsWith(condition(next.data() + p, n, nullptr), static_cast<unsigned>(n));
    }
}

uint64_t firstPieceRecords(uint64_t records)
{
    const uint64_t remainder = records % kRecordsPerPiece;
    return remainder != 0 ? remainder : std::min(records, kRecordsPerPiece);
}

std::vector<structPiecePlan> planPieces(const std::vector<structAudioStretch>& stretches)
{
    std::vector<structPiecePlan> plans;
    uint64_t itemRecord = 0;
    for (const auto& stretch : stretches) {
        if (stretch.records == 0)
            continue;
        const FileTime stretchStart = stretch.lastRecord - stretch.records * kTicksPerRecord;
        for (uint64_t first = 0, count = firstPieceRecords(stretch.records); first < stretch.records;
             first += count, count = kRecordsPerPiece) {
            structPiecePlan plan;
            plan.firstRecord = itemRecord + first;
            plan.count = count;
            plan.audioStart = stretchStart + first * kTicksPerRecord;
            plan.stretchOffset = first;
            plan.startsStretch = first == 0;
            plans.push_back(plan);
        }
        itemRecord += stretch.records;
    }
    if (!plans.empty())
        plans.back().lastOfItem = true;
    return plans;
}

uint64_t pieceWarmUpLength(uint64_t available, uint64_t fedBefore)
{
    if (fedBefore <= available)
        return fedBefore;
    const uint64_t behind = (available % kDecimationCycle + kDecimationCycle - fedBefore % kDecimationCycle) % kDecimationCycle;
    return available - behind;
}

namespace {

// How unlike the audio's start the audio `period` samples on is over `match` samples: the squared
// difference relative to the energy of both (0 alike, 1 unrelated, 2 opposite; silence is 0).
template <typename T>
double loopMismatch(const T* x, uint64_t period, uint64_t match)
{
    // Four partial sums side by side: one chain of sums would wait on itself every step.
    double difference[4] = {};
    double energy[4] = {};
    uint64_t t = 0;
    for (; t + 4 <= match; t += 4) {
        for (unsigned k = 0; k < 4; ++k) {
            const double a = x[t + k];
            const double b = x[period + t + k];
            difference[k] += (a - b) * (a - b);
            energy[k] += a * a + b * b;
        }
    }
    for (; t < match; ++t) {
        const double a = x[t];
        const double b = x[period + t];
        difference[0] += (a - b) * (a - b);
        energy[0] += a * a + b * b;
    }
    const double d = (difference[0] + difference[1]) + (difference[2] + difference[3]);
    const double e = (energy[0] + energy[1]) + (energy[2] + energy[3]);
    return e > 0.0 ? d / e : 0.0;
}

// The period in [shortest, longest] after which x repeats its first `match` values best; the
// first of equals.
template <typename T>
uint64_t bestLoop(const T* x, uint64_t shortest, uint64_t longest, uint64_t match)
{
    uint64_t best = shortest;
    double least = 3.0;
    for (uint64_t period = shortest; period <= longest; ++period) {
        const double m = loopMismatch(x, period, match);
        if (m < least) {
            least = m;
            best = period;
        }
    }
    return best;
}

} // namespace

std::vector<int16_t> settledWarmUp(const std::vector<int16_t>& samples)
{
    constexpr uint64_t kCoarse = 48;   // the search runs on 1 ms sums first, then to the sample
    const uint64_t n = samples.size();
    if (n < 8 * kCoarse)   // too little to find a loop in: the start reversed
        return std::vector<int16_t>(samples.rbegin(), samples.rend());
    const uint64_t match = std::min(kAudioSampleRateHz, n / 4);
    const uint64_t longest = std::min(kPieceWarmUpSamples, n - match);
    const uint64_t shortest = longest / 2;

    // 1 ms sums find the loop of the low frequencies, whose filters ring longest.
    const uint64_t sums = (longest + match) / kCoarse;
    std::vector<double> coarse(static_cast<size_t>(sums));
    for (uint64_t k = 0; k < sums; ++k)
        for (uint64_t j = 0; j < kCoarse; ++j)
            coarse[k] += samples[k * kCoarse + j];
    const uint64_t coarseLoop = bestLoop(coarse.data(), (shortest + kCoarse - 1) / kCoarse,
                                         longest / kCoarse, match / kCoarse);
    // Then to the sample within 1 ms either side, for the higher frequencies (0.1 s holds ten
    // periods and more of every one the 1 ms sums leave out).
    const uint64_t from = std::max(shortest, coarseLoop * kCoarse - std::min(coarseLoop * kCoarse, kCoarse));
    const uint64_t to = std::min(longest, coarseLoop * kCoarse + kCoarse);
    const uint64_t period = bestLoop(samples.data(), from, to, std::min(match, kSamplesPerRecord));

    // The start repeated with that period, ending where the audio begins.
    std::vector<int16_t> warmUp(static_cast<size_t>(kPieceWarmUpSamples));
    uint64_t at = (period - kPieceWarmUpSamples % period) % period;
    for (auto& v : warmUp) {
        v = samples[at];
        at = at + 1 == period ? 0 : at + 1;
    }
    return warmUp;
}

std::shared_ptr<structWorkPiece> pieceOf(std::shared_ptr<const structWorkItem> item, uint64_t firstRecord,
                                         uint64_t count)
{
    auto piece = std::make_shared<structWorkPiece>();
    const auto from = static_cast<std::ptrdiff_t>(firstRecord);
    const auto to = static_cast<std::ptrdiff_t>(firstRecord + count);
    piece->recordFlags.assign(item->recordFlags.begin() + from, item->recordFlags.begin() + to);
    if (item->records.size() == item->recordFlags.size())
        piece->records.assign(item->records.begin() + from, item->records.begin() + to);
    piece->item = std::move(item);
    return piece;
}

structPieceResults measurePiece(const structWorkPiece& piece, Sonalib::Sonameter& meter,
                                const structWorkerSettings& settings)
{
    structPieceResults results;
    processWorkItem(piece, meter, settings, results.overloadFlags);
    const unsigned bandCount = piece.item->octave.bandCount();
    const unsigned firstBand = firstMeterBand(piece.item->octave.bandSet);
    results.bands.reserve(bandCount + 1);
    for (unsigned b = 0; b < bandCount; ++b)
        results.bands.push_back(meter.takeBandTotals(firstBand + b));
    if (piece.item->aux.filterType != FilterType::None)
        results.bands.push_back(meter.takeBandTotals(Sonalib::Sonameter::kAuxBand));
    return results;
}

void appendPiece(structPieceResults& results, structPieceResults&& next)
{
    if (results.bands.empty())
        results.bands = std::move(next.bands);
    else
        for (size_t b = 0; b < results.bands.size() && b < next.bands.size(); ++b)
            Sonalib::appendBandTotals(results.bands[b], std::move(next.bands[b]));
    results.overloadFlags.insert(results.overloadFlags.end(), next.overloadFlags.begin(), next.overloadFlags.end());
}
