// From 16-bit samples to the level meter: chunks of at most 60 s are conditioned into floats
// and fed in one-second blocks, each block also tested for overload.
#pragma once

#include <cstdint>
#include <vector>

#include "processing/processing_setup.h"
#include "processing/work_item.h"
#include "sonalib/sonameter.h"

// The overload threshold in conditioned units: (r × 27600) × g in single precision, which is
// a 16-bit magnitude of 27,600.
float overloadThreshold(float rangeMultiplier, float gain);

// Appends 1 to flags when the block's largest magnitude is above the threshold, else 0 (a nan
// maximum gives 0). Nothing when leqSeconds is 0: no band series, no flags needed.
void checkBlockOverload(const float* block, uint64_t n, uint32_t leqSeconds, float threshold,
                        std::vector<int32_t>& flags);

// Feeds the item's audio to the meter: first the warm-up audio (uncounted), then the chunks
// (the first holds the remainder of records when the count is not a multiple of 600, every
// later one 600 records), each fed in blocks of at most one second with one statistics step per
// record and, with the band series on, one short Leq per block. overloadFlags gets one entry per
// block.
void processWorkItem(const structThrdParam& item, Sonalib::Sonameter& meter, const structWorkerSettings& settings,
                     std::vector<int32_t>& overloadFlags);
