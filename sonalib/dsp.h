// Power to level conversions of the level meter.
#pragma once

#include "sonalib/clones.h"

namespace Sonalib {

// The square of a sample or a scale, and of four samples side by side (out of by-value
// signatures, as every v4d): every mean square and energy of the meter is a sum of these.
inline double square(double v)
{
    return v * v;
}
inline __attribute__((always_inline)) void square(const v4d& v, v4d& q)
{
    q = v * v;
}

// A level is 10·log10 of a mean power (reference 1.0). A power of 1e-10 or less, and anything
// that is not a number, reads -100 dB, so no -inf or nan ever reaches a result file.
struct Dsp {
    static constexpr float kFloorDb = -100.0F;
    static constexpr double kFloorPower = 1e-10;

    static float powerToDb(double power);
    // In place: powers in, levels in dB out.
    static void GetdB_I(float* values, unsigned count);
    static void GetPwrdB_I(float* values, unsigned count);
    // Powers from input, levels in dB to output.
    static void GetPwrdB(const float* input, float* output, unsigned count);
};

} // namespace Sonalib
