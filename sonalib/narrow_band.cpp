#include "sonalib/narrow_band.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

#include "sonalib/clones.h"
#include "sonalib/dsp.h"
#include "sonalib/tweight.h"

namespace Sonalib {

namespace {

// FFTW's planner keeps process-wide state and is not thread-safe; executing a plan is.
std::mutex& plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

SONALIB_CLONES
void windowInto(const float* __restrict x, const float* __restrict window, float* __restrict out, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = x[i] * window[i];
}

// Σ w[i]·a[i]² over m samples, four lanes side by side.
SONALIB_CLONES
double weightedSquares(const double* __restrict a, const double* __restrict w, unsigned m)
{
    v4d sum = {0.0, 0.0, 0.0, 0.0};
    unsigned i = 0;
    for (; i + 4 <= m; i += 4) {
        v4d va, vw;
        loadV4(va, a + i);
        loadV4(vw, w + i);
        sum += vw * va * va;
    }
    double total = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    for (; i < m; ++i)
        total += w[i] * a[i] * a[i];
    return total;
}

// sums[k] += scales[k] · |z[k]|² over the first m lines (z: interleaved real and imaginary parts).
SONALIB_CLONES
void addLinePowers(const float* __restrict z, const double* __restrict scales, double* __restrict sums, unsigned m)
{
    for (unsigned k = 0; k < m; ++k) {
        const double re = z[2 * k];
        const double im = z[2 * k + 1];
        sums[k] += scales[k] * (re * re + im * im);
    }
}

} // namespace

SONALIB_CLONES
void conditionSamples(const int16_t* __restrict samples, float* __restrict out, size_t count, float rangeMultiplier,
                      float gain)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(samples[i]) * rangeMultiplier * gain;
}

NarrowBandSpectrum::NarrowBandSpectrum(double highestHz) : window_(kPoints), powerSum_(kLines, 0.0)
{
    summedLines_ = std::min<unsigned>(kLines, static_cast<unsigned>(std::max(0.0, highestHz / (48000.0 / kPoints))) + 1);
    double sumSquares = 0.0;
    for (unsigned i = 0; i < kPoints; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / kPoints);
        window_[i] = static_cast<float>(w);
        sumSquares += w * w;
    }
    const double scale = 2.0 / (static_cast<double>(kPoints) * sumSquares);
    // DC and Nyquist have no mirror line to fold in.
    lineScales_.assign(summedLines_, scale);
    lineScales_[0] = 0.5 * scale;
    if (summedLines_ == kLines)
        lineScales_[kLines - 1] = 0.5 * scale;
    std::lock_guard<std::mutex> lock(plannerMutex());
    in_ = fftwf_alloc_real(kPoints);
    out_ = fftwf_alloc_complex(kLines);
    // FFTW_ESTIMATE: the same plan on every run and machine load, so results repeat to the bit.
    if (in_ != nullptr && out_ != nullptr)
        plan_ = fftwf_plan_dft_r2c_1d(static_cast<int>(kPoints), in_, static_cast<fftwf_complex*>(out_),
                                      FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    if (plan_ == nullptr) {
        fftwf_free(in_);
        fftwf_free(out_);
        throw std::bad_alloc();
    }
    // The plan may destroy its input (FFTW_DESTROY_INPUT): each frame writes all of it anew.
}

NarrowBandSpectrum::~NarrowBandSpectrum()
{
    std::lock_guard<std::mutex> lock(plannerMutex());
    fftwf_destroy_plan(static_cast<fftwf_plan>(plan_));
    fftwf_free(in_);
    fftwf_free(out_);
}

void NarrowBandSpectrum::addSamples(const float* x, unsigned n)
{
    while (n > 0) {
        const unsigned take = std::min(n, kPoints - filled_);
        windowInto(x, window_.data() + filled_, in_ + filled_, take);
        filled_ += take;
        x += take;
        n -= take;
        if (filled_ == kPoints) {
            transformFrame();
            filled_ = 0;
        }
    }
}

void NarrowBandSpectrum::transformFrame()
{
    fftwf_execute(static_cast<fftwf_plan>(plan_));
    addLinePowers(static_cast<const float*>(out_), lineScales_.data(), powerSum_.data(), summedLines_);
    ++frames_;
}

LpafSeries::LpafSeries() : aWeight_(48000), weights_(kStepSamples), decays_(kStepSamples + 1)
{
    aWeight_.init(FWeight::A, 48000);
    const double d = TWeight::decayFactor(TWeight::F, 48000.0);
    decays_[0] = 1.0;
    for (unsigned m = 1; m <= kStepSamples; ++m)
        decays_[m] = decays_[m - 1] * d;
    for (unsigned i = 0; i < kStepSamples; ++i)
        weights_[i] = (1.0 - d) * decays_[kStepSamples - 1 - i];
}

void LpafSeries::warmUp(const float* x, unsigned n)
{
    run(x, n, false);
}

void LpafSeries::addSamples(const float* x, unsigned n)
{
    run(x, n, true);
}

void LpafSeries::run(const float* x, unsigned n, bool counted)
{
    weighted_.resize(n);
    aWeight_.process(x, weighted_.data(), n);
    runWeighted(weighted_.data(), n, counted);
}

void LpafSeries::runWeighted(const double* a, unsigned n, bool counted)
{
    unsigned done = 0;
    while (done < n) {
        // Up to the end of the current step (warm-up: any stretch of at most a step).
        const unsigned m = std::min(n - done, counted ? kStepSamples - sinceStep_ : kStepSamples);
        // Sample i of a stretch of m that ends the step weighs (1 − d)·d^(m−1−i).
        state_ = decays_[m] * state_ + weightedSquares(a + done, weights_.data() + (kStepSamples - m), m);
        done += m;
        if (!counted)
            continue;
        sinceStep_ += m;
        if (sinceStep_ == kStepSamples) {
            sinceStep_ = 0;
            levels_.push_back(Dsp::powerToDb(state_));
        }
    }
}

} // namespace Sonalib
