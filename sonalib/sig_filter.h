// The level meter's extra filtered channel: low-pass, high-pass, band-pass, band-stop or none.
#pragma once

#include <vector>

#include "sonalib/iir.h"
#include "sonalib/meter_settings.h"

namespace Sonalib {

// Butterworth filters with their -3 dB points at the given edges: low- and high-pass of order 4
// (two sections), band-pass and band-stop from the order-4 prototype (eight poles, four
// sections). The all-pass type has no sections: the channel is the weighted broadband signal.
struct SigFilter {
    static constexpr FilterType LowPass = FilterType::LowPass;
    static constexpr FilterType HighPass = FilterType::HighPass;
    static constexpr FilterType BandPass = FilterType::BandPass;
    static constexpr FilterType BandStop = FilterType::BandStop;
    static constexpr FilterType AllPass = FilterType::AllPass;
    static constexpr unsigned kOrder = 4;

    // edgesHz: cut-off in edgesHz[0] for low- and high-pass; lower and upper edge for band-pass
    // and band-stop (given the other way round they are swapped); not read for the all-pass
    // type. Throws std::invalid_argument for an unknown type or edges outside (0, Nyquist).
    static std::vector<structBiquad> design(FilterType type, const float* edgesHz, double sampleRateHz);
};

} // namespace Sonalib
