#include "sonalib/narrow_band.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

#include "sonalib/dsp.h"

namespace Sonalib {

namespace {

// FFTW's planner keeps process-wide state and is not thread-safe; executing a plan is.
std::mutex& plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

NarrowBandSpectrum::NarrowBandSpectrum() : window_(kPoints), powerSum_(kLines, 0.0)
{
    pending_.reserve(kPoints);
    double sumSquares = 0.0;
    for (unsigned i = 0; i < kPoints; ++i) {
        // Periodic Hann window: its half-overlapped frames weight every sample alike.
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / kPoints);
        window_[i] = static_cast<float>(w);
        sumSquares += w * w;
    }
    scale_ = 2.0 / (static_cast<double>(kPoints) * sumSquares);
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
        const unsigned take = std::min<unsigned>(n, kPoints - static_cast<unsigned>(pending_.size()));
        pending_.insert(pending_.end(), x, x + take);
        x += take;
        n -= take;
        if (pending_.size() == kPoints) {
            transformFrame();
            // The second half starts the next frame.
            pending_.erase(pending_.begin(), pending_.begin() + kHop);
        }
    }
}

void NarrowBandSpectrum::transformFrame()
{
    for (unsigned i = 0; i < kPoints; ++i)
        in_[i] = pending_[i] * window_[i];
    fftwf_execute(static_cast<fftwf_plan>(plan_));
    const auto* out = static_cast<const fftwf_complex*>(out_);
    for (unsigned k = 0; k < kLines; ++k) {
        const double re = out[k][0];
        const double im = out[k][1];
        // DC and Nyquist have no mirror line to fold in.
        const double fold = (k == 0 || k == kLines - 1) ? 0.5 : 1.0;
        powerSum_[k] += fold * scale_ * (re * re + im * im);
    }
    ++frames_;
}

LpafSeries::LpafSeries() : aWeight_(48000), fWeight_(TWeight::F, 48000, kStepSamples)
{
    aWeight_.init(FWeight::A, 48000);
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
    for (unsigned i = 0; i < n; ++i)
        weighted_[i] *= weighted_[i];
    fWeight_.process(weighted_.data(), n);
    if (!counted)
        return;
    for (unsigned i = 0; i < n; ++i) {
        if (++sinceStep_ == kStepSamples) {
            sinceStep_ = 0;
            levels_.push_back(Dsp::powerToDb(weighted_[i]));
        }
    }
}

} // namespace Sonalib
