#include "processing/rating_measure.h"

#include <algorithm>

#include "sonalib/narrow_band.h"

structRatingMeasure measureRating(const structWorkPiece& piece, const structWorkerSettings& settings)
{
    const float r = settings.rangeMultiplier;
    const float g = settings.calibrationGain;
    // The rating reads lines up to the 12.5 kHz band's upper edge (14.1 kHz).
    Sonalib::NarrowBandSpectrum spectrum(kRatingHighestLineHz);
    Sonalib::LpafSeries lpaf;
    std::vector<float> buffer(static_cast<size_t>(kSamplesPerSecond));
    auto condition = [&](const int16_t* samples, size_t n) {
        Sonalib::conditionSamples(samples, buffer.data(), n, r, g);
        return buffer.data();
    };
    const auto& warm = piece.warmUpSamples;
    for (size_t p = 0; p < warm.size(); p += kSamplesPerSecond) {
        const size_t n = std::min<size_t>(kSamplesPerSecond, warm.size() - p);
        lpaf.warmUp(condition(warm.data() + p, n), static_cast<unsigned>(n));
    }
    const auto& samples = piece.samples;
    for (size_t p = 0; p < samples.size(); p += kSamplesPerSecond) {
        const size_t n = std::min<size_t>(kSamplesPerSecond, samples.size() - p);
        const float* x = condition(samples.data() + p, n);
        spectrum.addSamples(x, static_cast<unsigned>(n));
        lpaf.addSamples(x, static_cast<unsigned>(n));
    }
    structRatingMeasure measure;
    measure.powerSum = spectrum.powerSum();
    measure.frames = spectrum.frames();
    measure.audioSamples = samples.size();
    structRatingMeasure::structLpafRun run;
    run.firstValueEnd = piece.audioStart + kTicksPerSecond / 100;
    run.levels = lpaf.takeLevels();
    measure.lpaf.push_back(std::move(run));
    return measure;
}
