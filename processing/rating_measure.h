// The rating's measure of one piece of a work item: its audio conditioned as for the level meter
// and fed to the narrow-band spectrum and the LpAF series.
#pragma once

#include "processing/processing_setup.h"
#include "processing/work_item.h"
#include "sonalib/narrow_band.h"
#include "sonalib/sonameter.h"
#include "statistics/rating.h"

// The rating's measure taken from the audio a level meter is fed: set it as the meter's tap before
// the piece is fed. Where the meter A-weights (its bands or its extra channel), LpAF comes from
// that signal; otherwise the series weights the audio itself. Throws std::bad_alloc (no memory, or
// no FFT plan).
class RatingTap final : public Sonalib::MeterTap {
public:
    RatingTap();
    void tap(const float* x, const double* aWeighted, unsigned n, bool counted) override;
    // The piece's measure: the spectrum's frames and one LpAF value per 10 ms of its audio,
    // stamped from its audioStart.
    structRatingMeasure take(const structWorkPiece& piece);

private:
    Sonalib::NarrowBandSpectrum spectrum_;
    Sonalib::LpafSeries lpaf_;
};

// The rating alone, with no meter: the warm-up audio runs the LpAF filters uncounted; the piece's
// own audio gives the spectrum's frames and one LpAF value per 10 ms, stamped from the piece's
// audioStart. Throws std::bad_alloc (no memory, or no FFT plan).
structRatingMeasure measureRating(const structWorkPiece& piece, const structWorkerSettings& settings);
