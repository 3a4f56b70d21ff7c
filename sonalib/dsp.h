// Power to level conversions of the level meter.
#pragma once

namespace Sonalib {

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
