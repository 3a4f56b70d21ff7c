// Narrow-band power spectrum of the level meter: Hann-windowed FFT frames of 16,384 points with
// half overlap, their line powers summed over all the audio given.
#pragma once

#include <cstdint>
#include <vector>

#include "sonalib/fweight.h"
#include "sonalib/tweight.h"

namespace Sonalib {

// Line k (0 ≤ k ≤ points/2) holds the power at k · sampleRate / points Hz, scaled so that the
// lines of a frame sum to the frame's mean square (Hann window, one-sided: a steady sine of
// amplitude a gives a²/2 over its main lobe, white noise of variance σ² gives σ² · Δf / (fs/2)
// per line). Frames start every points/2 counted samples; audio that ends before a frame fills
// is left out. The transform is FFTW's single-precision real-to-complex plan, made once per object
// (planning is serialised: FFTW's planner is process-wide); sums are double.
class NarrowBandSpectrum {
public:
    static constexpr unsigned kPoints = 16384;
    static constexpr unsigned kHop = kPoints / 2;
    static constexpr unsigned kLines = kPoints / 2 + 1;

    NarrowBandSpectrum();   // throws std::bad_alloc when FFTW gives no plan
    ~NarrowBandSpectrum();
    NarrowBandSpectrum(const NarrowBandSpectrum&) = delete;
    NarrowBandSpectrum& operator=(const NarrowBandSpectrum&) = delete;

    void addSamples(const float* x, unsigned n);
    // Sum of the frames' line powers; frames() frames went into it.
    const std::vector<double>& powerSum() const { return powerSum_; }
    uint64_t frames() const { return frames_; }

private:
    void transformFrame();

    std::vector<float> window_;
    std::vector<float> pending_;     // the samples of the frame being filled
    std::vector<double> powerSum_;
    uint64_t frames_ = 0;
    double scale_ = 0.0;             // 2 / (points · Σw²)
    float* in_ = nullptr;            // FFTW's own aligned buffers
    void* out_ = nullptr;
    void* plan_ = nullptr;
};

// LpAF every 10 ms: the A-weighted signal squared, F time weighted (125 ms) and taken at the end
// of each 480-sample step (48 kHz), in dB (reference 1.0, Dsp's floor). Built from the meter's own
// FWeight and TWeight. Warm-up samples run the filters without giving values; steps go on across
// calls.
class LpafSeries {
public:
    static constexpr unsigned kStepSamples = 480;

    LpafSeries();
    void warmUp(const float* x, unsigned n);
    void addSamples(const float* x, unsigned n);
    // The values since the last take.
    std::vector<float> takeLevels() { return std::move(levels_); }

private:
    void run(const float* x, unsigned n, bool counted);

    FWeight aWeight_;
    TWeight fWeight_;
    std::vector<double> weighted_;
    unsigned sinceStep_ = 0;
    std::vector<float> levels_;
};

} // namespace Sonalib
