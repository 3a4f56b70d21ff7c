// Speed of the rating's blocks: one FFTW real-to-complex transform of 16,384 points in single and
// in double precision (why the narrow-band spectrum uses the float plan), and the narrow-band
// spectrum and LpAF series on a second of pink noise (items processed: samples).
#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <cstdint>
#include <vector>

#include "bench/pink_noise.h"
#include "sonalib/narrow_band.h"

namespace {

constexpr unsigned kPoints = 16384;
constexpr unsigned kRate = 48000;

void fftFloat(benchmark::State& state)
{
    float* in = fftwf_alloc_real(kPoints);
    // A real-to-complex transform of 16,384 points yields only the non-negative frequencies: 16384
    // / 2 + 1 = 8193 complex bins.
    fftwf_complex* out = fftwf_alloc_complex(kPoints / 2 + 1);
    // Arg 0 plans with FFTW_ESTIMATE and Arg 1 with FFTW_MEASURE. FFTW_MEASURE times trial
    // transforms and overwrites the arrays while planning, so the input is filled only after the
    // plan exists.
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(kPoints, in, out, state.range(0) == 0 ? FFTW_ESTIMATE : FFTW_MEASURE);
    for (unsigned i = 0; i < kPoints; ++i)
        in[i] = static_cast<float>(i % 97) / 97.0F;
    for (auto _ : state) {
        fftwf_execute(plan);
        // Reading one output bin after each run keeps the transform from being optimized away.
        benchmark::DoNotOptimize(out[1][0]);
    }
    // Each iteration counts the 16,384 points it transformed.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPoints);
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
}

void fftDouble(benchmark::State& state)
{
    double* in = fftw_alloc_real(kPoints);
    fftw_complex* out = fftw_alloc_complex(kPoints / 2 + 1);
    // The double plan is always FFTW_ESTIMATE, so its fair match is the float run with Arg 0.
    fftw_plan plan = fftw_plan_dft_r2c_1d(kPoints, in, out, FFTW_ESTIMATE);
    for (unsigned i = 0; i < kPoints; ++i)
        in[i] = static_cast<double>(i % 97) / 97.0;
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out[1][0]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPoints);
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}

std::vector<float> pinkSecond()
{
    // The 16-bit values become floats without scaling, so they keep their integer range. kRate
    // samples make one second at 48 kHz.
    const std::vector<int16_t> s = pinkNoise(kRate, 5, 2000.0, 1.0);
    return std::vector<float>(s.begin(), s.end());
}

void narrowBandSpectrum(benchmark::State& state)
{
    const std::vector<float> x = pinkSecond();
    Sonalib::NarrowBandSpectrum spectrum;
    for (auto _ : state) {
        // The same second is fed on every pass, so the spectrum object keeps accumulating over the
        // whole run rather than starting afresh.
        spectrum.addSamples(x.data(), kRate);
        benchmark::DoNotOptimize(spectrum.frames());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRate);
}

void lpafSeries(benchmark::State& state)
{
    const std::vector<float> x = pinkSecond();
    Sonalib::LpafSeries lpaf;
    for (auto _ : state) {
        lpaf.addSamples(x.data(), kRate);
        // The levels are taken on each pass, so their retrieval is part of the timed work.
        benchmark::DoNotOptimize(lpaf.takeLevels());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRate);
}

} // namespace

BENCHMARK(fftFloat)->Arg(0)->Arg(1);
BENCHMARK(fftDouble);
BENCHMARK(narrowBandSpectrum);
BENCHMARK(lpafSeries);

namespace {
void aWeightOnly(benchmark::State& state)
{
    const std::vector<float> x = pinkSecond();
    std::vector<float> y(kRate);
    Sonalib::FWeight w(48000);
    // The weighting is set to A at the same 48 kHz rate the constructor received.
    w.init(Sonalib::FWeight::A, 48000);
    for (auto _ : state) {
        // The whole second is weighted in one call, into a separate output buffer.
        w.process(x.data(), y.data(), kRate);
        benchmark::DoNotOptimize(y[5]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRate);
}
} // namespace
BENCHMARK(aWeightOnly);
BENCHMARK_MAIN();
