// The event clips' Opus settings: for each encoder complexity and bit rate, the real-time factor
// of encoding 10 s of pink noise (48 kHz mono) and how far the decoded clip's third-octave band
// levels stray from the recorded ones over the bands 20 Hz to 16 kHz (largest difference, in dB),
// and in the 20 kHz band alone (it reaches 22.4 kHz, past the codec's 20 kHz: about -2.9 dB of
// pink noise lies above).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <opusfile.h>
#include <random>
#include <string>
#include <vector>

#include "bench/pink_noise.h"
#include "processing/event_audio.h"
#include "results/meter_vocabulary.h"
#include "sonalib/sonameter.h"

namespace {

constexpr unsigned kRate = 48000;
constexpr unsigned kSeconds = 10;
constexpr unsigned kFirstBand = 5;    // 20 Hz, of the 36 third octaves from 6.3 Hz
constexpr unsigned kLastBand = 34;    // 16 kHz

const std::vector<int16_t>& pinkSamples()
{
    static const std::vector<int16_t> samples = pinkNoise(static_cast<size_t>(kRate) * kSeconds, 7, 1500.0, 0.25);
    return samples;
}

// Each third octave's Leq (Z weighting) of the samples, by the level meter the band statistics use.
std::vector<float> spectrum(const std::vector<int16_t>& s)
{
    Sonalib::Sonameter meter;
    Sonalib::structMeterSettings settings;
    settings.octave = {FrequencyWeighting::Z, TimeWeighting::F, BandSet::ThirdOctave};
    static_cast<void>(meter.configure(settings));
    std::vector<float> x(kRate);
    for (size_t p = 0; p < s.size(); p += kRate) {
        const auto n = static_cast<unsigned>(std::min<size_t>(kRate, s.size() - p));
        meter.preCondition(s.data() + p, x.data(), nullptr, n, 1.0F, 1.0F);
        meter.addSamples(x.data(), n, n / 10, 0);
    }
    std::vector<float> levels(36, 0.0F);
    for (unsigned b = 0; b < levels.size(); ++b)
        meter.getStatistics(Sonalib::Sonameter::kFirstThirdOctaveBand + b, &levels[b], nullptr, nullptr, nullptr,
                            nullptr);
    return levels;
}

void BM_EncodeClip(benchmark::State& state)
{
    const auto complexity = static_cast<int>(state.range(0));
    const auto bitRate = static_cast<int32_t>(state.range(1));
    const std::vector<int16_t>& samples = pinkSamples();
    const std::string path = std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") +
                             "/event_clip_bench.opus";
    std::string reason;
    for (auto _ : state)
        if (!encodeOpusClip(path, samples.data(), samples.size(), bitRate, complexity, 1, reason))
            state.SkipWithError(reason.c_str());

    OggOpusFile* clip = op_open_file(path.c_str(), nullptr);
    if (clip == nullptr) {
        state.SkipWithError("the clip does not decode");
        return;
    }
    std::vector<int16_t> decoded(samples.size());
    size_t got = 0;
    for (int n = 1; got < decoded.size() && n > 0; got += static_cast<size_t>(std::max(n, 0)))
        n = op_read(clip, decoded.data() + got, static_cast<int>(decoded.size() - got), nullptr);
    op_free(clip);
    const std::vector<float> recorded = spectrum(samples);
    const std::vector<float> heard = spectrum(decoded);
    double worst = 0.0;
    for (unsigned b = kFirstBand; b <= kLastBand; ++b)
        worst = std::max(worst, std::fabs(static_cast<double>(heard[b] - recorded[b])));
    state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(kSeconds) * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
    state.counters["band_err_db"] = worst;
    state.counters["band20k_db"] = static_cast<double>(heard[35] - recorded[35]);
}
BENCHMARK(BM_EncodeClip)
    ->ArgsProduct({{0, 2, 5, 8, 10}, {64000, 96000, 128000}})
    ->ArgNames({"complexity", "bitrate"})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
