// The rating's measure of one piece of a work item: its audio conditioned as for the level meter
// and fed to the narrow-band spectrum and the LpAF series.
#pragma once

#include "processing/processing_setup.h"
#include "processing/work_item.h"
#include "statistics/rating.h"

// The warm-up audio runs the LpAF filters uncounted; the piece's own audio gives the spectrum's
// frames and one LpAF value per 10 ms, stamped from the piece's audioStart. Throws std::bad_alloc
// (no memory, or no FFT plan).
structRatingMeasure measureRating(const structWorkPiece& piece, const structWorkerSettings& settings);
