// Exponential time weighting of the level meter: F (125 ms), S (1 s) or none.
#pragma once

#include "sonalib/meter_settings.h"

namespace Sonalib {

// Runs over a squared signal (mean square): y[n] = y[n−1] + (1 − d)·(x[n] − y[n−1]) with
// d = exp(−1 / (tau · sampleRate)), tau 0.125 s (F) or 1 s (S). The state is double and carries
// from block to block. N (no time weighting) leaves the values as they are: the level meter
// then takes the mean square over each statistics step instead.
class TWeight {
public:
    enum TWeightEnum : unsigned { N = 0, F = 2, S = 3 };

    // An unknown code behaves as N. blockSize is the usual block length (not a limit).
    TWeight(unsigned code = F, unsigned sampleRate = 48000, unsigned blockSize = 48000);
    explicit TWeight(TimeWeighting weighting, unsigned sampleRate = 48000, unsigned blockSize = 48000)
        : TWeight(codeOf(weighting), sampleRate, blockSize)
    {
    }
    // The code of a setting (an unknown one gives S + 1, which is none of them).
    static constexpr unsigned codeOf(TimeWeighting weighting)
    {
        switch (weighting) {
        case TimeWeighting::N: return N;
        case TimeWeighting::F: return F;
        case TimeWeighting::S: return S;
        }
        return S + 1;
    }

    // In place: squared values in, time-weighted mean squares out. Cannot fail.
    void process(float* meanSquare, unsigned count);
    void process(double* meanSquare, unsigned count);

    void reset() { state_ = 0.0; }
    // Starts the weighting from a known mean square instead of silence.
    void setState(double meanSquare) { state_ = meanSquare; }
    double state() const { return state_; }
    unsigned code() const { return code_; }
    // Time constant of a code in seconds, 0 for N or an unknown code.
    static double tauSeconds(unsigned code);
    // Per-sample decay factor d at sampleRate (0 for N: no memory).
    static double decayFactor(unsigned code, double sampleRate);


private:
    unsigned code_ = F;
    double decay_ = 0.0;
    double state_ = 0.0;
};

} // namespace Sonalib
