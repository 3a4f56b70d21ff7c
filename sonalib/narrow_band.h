// Narrow-band power spectrum of the level meter: Hann-windowed FFT frames of 16,384 points one
// after the other, their line powers summed over all the audio given; and LpAF every 10 ms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sonalib/fweight.h"

namespace Sonalib {

// 16-bit samples conditioned as the level meter conditions them (Sonameter::preCondition: sample ×
// range multiplier × calibration gain, in that order, in single precision).
void conditionSamples(const int16_t* samples, float* out, size_t count, float rangeMultiplier, float gain);

// Line k (0 ≤ k ≤ points/2) holds the power at k · sampleRate / points Hz, scaled so that the
// lines of a frame sum to the frame's mean square (Hann window, one-sided: a steady sine of
// amplitude a gives a²/2 over its main lobe, white noise of variance σ² gives σ² · Δf / (fs/2)
// per line). Frames follow one another without overlap: over the minutes of an interval the
// average is as steady as with overlapped frames, at half the transforms. Audio that ends before a
// frame fills is left out. The transform is FFTW's single-precision real-to-complex plan, made once per object
// (planning is serialised: FFTW's planner is process-wide); sums are double.
class NarrowBandSpectrum {
public:
    static constexpr unsigned kPoints = 16384;
    static constexpr unsigned kLines = kPoints / 2 + 1;

    // Sums the lines up to highestHz (those above stay 0). Throws std::bad_alloc when FFTW gives
    // no plan.
    explicit NarrowBandSpectrum(double highestHz = 24000.0);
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
    unsigned filled_ = 0;            // samples of the frame being filled, windowed, in in_
    std::vector<double> powerSum_;
    uint64_t frames_ = 0;
    unsigned summedLines_ = kLines;
    std::vector<double> lineScales_; // 2 / (points · Σw²), half that at DC and Nyquist
    float* in_ = nullptr;            // FFTW's own aligned buffers
    void* out_ = nullptr;
    void* plan_ = nullptr;
};

// LpAF every 10 ms: the A-weighted signal squared, F time weighted (125 ms) and taken at the end
// of each 480-sample step (48 kHz), in dB (reference 1.0, Dsp's floor). The A weighting is the
// meter's FWeight; the time weighting is TWeight's recursion y[n] = d·y[n−1] + (1 − d)·x[n] taken
// a stretch of samples at once, y[n+m] = d^m·y[n] + Σ (1 − d)·d^(m−1−i)·x[n+1+i], which is the same
// sum with no dependency from sample to sample. Warm-up samples run the filters without giving
// values; steps go on across calls. The *Weighted calls take audio A-weighted already (by a meter
// whose A weighting has seen the same audio from the start), in place of the plain calls.
class LpafSeries {
public:
    static constexpr unsigned kStepSamples = 480;

    LpafSeries();
    void warmUp(const float* x, unsigned n);
    void addSamples(const float* x, unsigned n);
    void warmUpWeighted(const double* a, unsigned n) { runWeighted(a, n, false); }
    void addWeighted(const double* a, unsigned n) { runWeighted(a, n, true); }
    // The values since the last take.
    std::vector<float> takeLevels() { return std::move(levels_); }

private:
    void run(const float* x, unsigned n, bool counted);
    void runWeighted(const double* a, unsigned n, bool counted);

    FWeight aWeight_;
    std::vector<double> weighted_;
    std::vector<double> weights_;    // (1 − d)·d^(kStepSamples − 1 − i): sample i of a whole step
    std::vector<double> decays_;     // d^m, m ≤ kStepSamples
    double state_ = 0.0;
    unsigned sinceStep_ = 0;
    std::vector<float> levels_;
};

} // namespace Sonalib
