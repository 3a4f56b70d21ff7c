// Exponential time weighting.
#include "sonalib/tweight.h"

#include <cmath>

namespace Sonalib {

double TWeight::tauSeconds(unsigned code)
{
    switch (code) {
    case F: return 0.125;
    case S: return 1.0;
    default: return 0.0;
    }
}

double TWeight::decayFactor(unsigned code, double sampleRate)
{
    const double tau = tauSeconds(code);
    // A zero tau or rate gives d = 0, so the output just follows the input. For F at 48000 Hz, d =
    // exp(−1/6000) ≈ 0.99983.
    return tau > 0.0 && sampleRate > 0.0 ? std::exp(-1.0 / (tau * sampleRate)) : 0.0;
}

// An unknown code is stored as N, so process leaves the values untouched whatever decay was
// computed.
TWeight::TWeight(unsigned code, unsigned sampleRate, unsigned /*blockSize*/)
    : code_(code == F || code == S ? code : N), decay_(decayFactor(code, sampleRate))
{
}

void TWeight::process(float* meanSquare, unsigned count)
{
    // N changes neither the values nor state_.
    if (code_ == N)
        return;
    const double gain = 1.0 - decay_;
    double y = state_;
    for (unsigned i = 0; i < count; ++i) {
        // The filter runs in double even for float input, and the final y is kept in state_ for
        // the next call.
        y += gain * (static_cast<double>(meanSquare[i]) - y);
        meanSquare[i] = static_cast<float>(y);
    }
    state_ = y;
}

void TWeight::process(double* meanSquare, unsigned count)
{
    if (code_ == N)
        return;
    const double gain = 1.0 - decay_;
    double y = state_;
    for (unsigned i = 0; i < count; ++i) {
        y += gain * (meanSquare[i] - y);
        meanSquare[i] = y;
    }
    state_ = y;
}

} // namespace Sonalib
