// The level meter's extra filtered channel: low-pass, high-pass, band-pass, band-stop or none.
#pragma once

#include <vector>

#include "sonalib/iir.h"

namespace Sonalib {

// Butterworth filters with their -3 dB points at the given edges: low- and high-pass of order 4
// (two sections), band-pass and band-stop from the order-4 prototype (eight poles, four
// sections). The all-pass type has no sections: the channel is the weighted broadband signal.
struct SigFilter {
    enum SigFitlerType : unsigned { LowPass = 1, HighPass = 2, BandPass = 3, BandStop = 4, AllPass = 6 };
    static constexpr unsigned kOrder = 4;

    // edgesHz: cut-off in edgesHz[0] for low- and high-pass; lower and upper edge for band-pass
    // and band-stop (given the other way round they are swapped); not read for the all-pass
    // type. Throws std::invalid_argument for an unknown type or edges outside (0, Nyquist).
    static std::vector<structBiquad> design(unsigned type, const float* edgesHz, double sampleRateHz);
};

} // namespace Sonalib
