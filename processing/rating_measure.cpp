/*
 * Gathers a piece's rating measure: RatingTap takes conditioned audio, sends counted audio to the
 * narrow-band spectrum and all of it to the LpAF series, and take packs both into one measure;
 * measureRating drives the same tap without a meter, warm-up first, in one-second blocks.
 */
#include "processing/rating_measure.h"

#include <algorithm>

// The rating reads lines up to the 12.5 kHz band's upper edge (14.1 kHz).
RatingTap::RatingTap() : spectrum_(kRatingHighestLineHz) {}

void RatingTap::tap(const float* x, const double* aWeighted, unsigned n, bool counted)
{
    if (counted)
        spectrum_.addSamples(x, n);
    // With the meter's A-weighted signal at hand, LpAF reuses it instead of weighting x again;
    // uncounted audio only settles the filters.
    if (aWeighted != nullptr) {
        if (counted)
            lpaf_.addWeighted(aWeighted, n);
        else
            lpaf_.warmUpWeighted(aWeighted, n);
    } else if (counted) {
        lpaf_.addSamples(x, n);
    } else {
        lpaf_.warmUp(x, n);
    }
}

structRatingMeasure RatingTap::take(const structWorkPiece& piece)
{
    structRatingMeasure measure;
    measure.powerSum = spectrum_.powerSum();
    measure.frames = spectrum_.frames();
    measure.audioSamples = piece.samples.size();
    structRatingMeasure::structLpafRun run;
    // The first LpAF value closes the piece's first 10 ms, so it is stamped one hundredth of a
    // second after audioStart.
    run.firstValueEnd = piece.audioStart + kTicksPerSecond / 100;
    run.levels = lpaf_.takeLevels();
    measure.lpaf.push_back(std::move(run));
    return measure;
}

structRatingMeasure measureRating(const structWorkPiece& piece, const structWorkerSettings& settings)
{
    const float r = settings.rangeMultiplier;
    const float g = settings.calibrationGain;
    RatingTap rating;
    std::vector<float> buffer(static_cast<size_t>(kAudioSampleRateHz));
    auto feed = [&](const std::vector<int16_t>& samples, bool counted) {
        for (size_t p = 0; p < samples.size(); p += kAudioSampleRateHz) {
            const size_t n = std::min<size_t>(kAudioSampleRateHz, samples.size() - p);
            Sonalib::conditionSamples(samples.data() + p, buffer.data(), n, r, g);
            rating.tap(buffer.data(), nullptr, static_cast<unsigned>(n), counted);
        }
    };
    feed(piece.warmUpSamples, false);
    feed(piece.samples, true);
    return rating.take(piece);
}
