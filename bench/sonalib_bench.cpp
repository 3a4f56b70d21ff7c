// Speed of one Sonameter as the program configures it, fed 60 s of pink noise in 1 s blocks.
// Counters: real-time factor (audio seconds per CPU second), beside the cost of merely
// converting the 16-bit samples and summing their squares.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/pink_noise.h"
#include "sonalib/fweight.h"
#include "sonalib/iir.h"
#include "sonalib/octave_filter.h"
#include "sonalib/sonameter.h"

using namespace Sonalib;

namespace {

constexpr unsigned kRate = 48000;
constexpr unsigned kSeconds = 60;

const std::vector<int16_t>& pinkSamples()
{
    // The static is built once, on first use, and shared by every benchmark, so making the noise
    // stays outside all timings. That is 48000 × 60 = 2,880,000 samples.
    static const std::vector<int16_t> samples = pinkNoise(static_cast<size_t>(kRate) * kSeconds, 3, 2000.0, 1.0);
    return samples;
}

// kConversionOnly configures no bands, and its loop stops after preconditioning. It gives the
// baseline cost of conversion alone.
enum Setup { kThirdOctaves, kThirdOctavesWithAux, kOctaves, kConversionOnly };

void runMeter(benchmark::State& state, Setup setup)
{
    setFlushDenormals();
    const std::vector<int16_t>& samples = pinkSamples();
    std::vector<float> x(samples.size());
    // There is one all-zero flag per 4800 samples (100 ms at 48 kHz): 2,880,000 / 4800 = 600
    // flags.
    const std::vector<int32_t> flags(samples.size() / 4800, 0);
    const std::vector<int32_t> percents = {1, 5, 10, 25, 50, 75, 90, 99};
    double sink = 0.0;
    for (auto _ : state) {
        // The meter is constructed and configured inside the loop, so each timed iteration also
        // pays for setup and starts with fresh filter state.
        Sonameter m(kRate, 1, kRate);
        structMeterSettings settings;
        settings.octave.bandSet = setup == kOctaves ? BandSet::Octave
                                                    : (setup == kConversionOnly ? BandSet::None : BandSet::ThirdOctave);
        if (setup == kThirdOctavesWithAux) {
            settings.aux.filterType = FilterType::BandPass;   // -bpf 250 1000 A F
            settings.aux.edges[0] = 223.872F;
            settings.aux.edges[1] = 1122.018F;
            settings.aux.frequencyWeighting = FrequencyWeighting::A;
            settings.aux.timeWeighting = TimeWeighting::F;
        }
        settings.percentiles = percents;
        // The result of configure is discarded; the run assumes the settings are accepted.
        static_cast<void>(m.configure(settings));
        // The whole 60 s is converted into x in one call before any band work, so every setup pays
        // this cost.
        m.preCondition(samples.data(), x.data(), flags.data(), samples.size(), 1.0F, 1.0F);
        if (setup == kConversionOnly) {
            double e = 0.0;
            // Squares are summed in double, so 2.88 million terms lose little precision. The total
            // goes to sink so the loop cannot be dropped.
            for (float v : x)
                e += static_cast<double>(v) * static_cast<double>(v);
            sink += e;
        } else {
            for (unsigned s = 0; s < kSeconds; ++s)
                m.addSamples(x.data() + static_cast<size_t>(s) * kRate, kRate, kRate / 10, kRate);
            float leq = 0.0F;
            std::vector<float> p(percents.size());
            // The band index differs between octave and third-octave banks. Only leq feeds the
            // sink; the percentiles land in p.
            m.getStatistics(setup == kOctaves ? 2 : 14, &leq, nullptr, nullptr, &p, nullptr);
            sink += static_cast<double>(leq);
        }
        benchmark::DoNotOptimize(sink);
    }
    // Each iteration counts all 2,880,000 input samples.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(samples.size()));
    // Audio seconds per CPU second.
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(kSeconds) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_ThirdOctavesAF(benchmark::State& state) { runMeter(state, kThirdOctaves); }
void BM_ThirdOctavesAFWithBandPassAux(benchmark::State& state) { runMeter(state, kThirdOctavesWithAux); }
void BM_OctavesAF(benchmark::State& state) { runMeter(state, kOctaves); }
void BM_ConvertAndSumOnly(benchmark::State& state) { runMeter(state, kConversionOnly); }

// The parts alone, over the same audio: the A weighting and the third-octave filter bank.
void BM_AWeightingOnly(benchmark::State& state)
{
    setFlushDenormals();
    const std::vector<int16_t>& samples = pinkSamples();
    std::vector<float> x(samples.begin(), samples.end());
    // One chunk-sized output buffer is reused; each chunk overwrites it.
    std::vector<double> y(OctaveFilter::kChunk);
    double sink = 0.0;
    for (auto _ : state) {
        // A fresh weighting filter each iteration keeps state from carrying over between runs.
        FWeight w(kRate);
        w.init(FWeight::A, kRate);
        for (size_t off = 0; off < x.size(); off += OctaveFilter::kChunk) {
            // The last chunk is shorter when 2,880,000 is not a multiple of kChunk; min clamps n
            // to what is left.
            const unsigned n = static_cast<unsigned>(std::min<size_t>(OctaveFilter::kChunk, x.size() - off));
            w.process(x.data() + off, y.data(), n);
            sink += y[0];
        }
        benchmark::DoNotOptimize(sink);
    }
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(kSeconds) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// The filter bank alone (octaves: bandsPerOctave 1, third octaves: 3), on one core.
void runBank(benchmark::State& state, unsigned bandsPerOctave)
{
    setFlushDenormals();
    const std::vector<int16_t>& samples = pinkSamples();
    // The bank takes double input, so the samples are widened once, outside the timed loop.
    std::vector<double> x(samples.begin(), samples.end());
    double sink = 0.0;
    for (auto _ : state) {
        // A new bank per iteration means construction cost is included, and no filter state
        // survives between iterations.
        OctaveFilter bank(bandsPerOctave, kRate);
        for (size_t off = 0; off < x.size(); off += OctaveFilter::kChunk) {
            const unsigned n = static_cast<unsigned>(std::min<size_t>(OctaveFilter::kChunk, x.size() - off));
            bank.process(x.data() + off, nullptr, n);
            // Reading the first output sample of band 0 after each chunk keeps the bank's work
            // observable.
            sink += static_cast<double>(bank.output(0)[0]);
        }
        benchmark::DoNotOptimize(sink);
    }
    state.counters["realtime_x"] =
        benchmark::Counter(static_cast<double>(kSeconds) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_ThirdOctaveBankOnly(benchmark::State& state) { runBank(state, 3); }
void BM_OctaveBankOnly(benchmark::State& state) { runBank(state, 1); }

// MeasureProcessCPUTime times CPU use of the whole process across all threads, not wall time.
// realtime_x is therefore audio seconds per CPU second.
BENCHMARK(BM_ThirdOctavesAF)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ThirdOctavesAFWithBandPassAux)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_OctavesAF)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ConvertAndSumOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AWeightingOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ThirdOctaveBankOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_OctaveBankOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

BENCHMARK_MAIN();
