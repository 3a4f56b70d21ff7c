// Design of the extra channel's filter.
#include "sonalib/sig_filter.h"

#include <stdexcept>
#include <utility>

namespace Sonalib {

std::vector<structBiquad> SigFilter::design(FilterType type, const float* edgesHz, double sampleRateHz)
{
    // The all-pass type returns no sections before edgesHz is checked, so a null pointer is
    // accepted for it.
    if (type == AllPass)
        return {};
    if (edgesHz == nullptr)
        throw std::invalid_argument("filter edges missing");
    double lower = edgesHz[0];
    // Only band-pass and band-stop read edgesHz[1]; for low- and high-pass, upper stays 0 and is
    // never used.
    double upper = type == BandPass || type == BandStop ? static_cast<double>(edgesHz[1]) : 0.0;
    // Edges given as 2000 and 500 become lower 500 and upper 2000 before the band designs.
    if (upper < lower && (type == BandPass || type == BandStop))
        std::swap(lower, upper);
    switch (type) {
    case LowPass: return butterworthLowPass(kOrder, lower, sampleRateHz);
    case HighPass: return butterworthHighPass(kOrder, lower, sampleRateHz);
    case BandPass: return butterworthBandPass(kOrder, lower, upper, sampleRateHz);
    case BandStop: return butterworthBandStop(kOrder, lower, upper, sampleRateHz);
    // Any other type throws here.
    default: throw std::invalid_argument("unknown filter type");   // none, or no such code
    }
}

} // namespace Sonalib
