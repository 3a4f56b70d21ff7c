/*
 * Converts powers to levels in dB one value at a time through powerToDb, either in place or from
 * one array into another; GetPwrdB_I does exactly what GetdB_I does.
 */
#include "sonalib/dsp.h"

#include <cmath>

namespace Sonalib {

float Dsp::powerToDb(double power)
{
    if (!(power > kFloorPower))   // also catches nan
        return kFloorDb;
    // For example, a power of 0.01 gives -20 dB.
    return static_cast<float>(10.0 * std::log10(power));
}

void Dsp::GetdB_I(float* values, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        values[i] = powerToDb(values[i]);
}

void Dsp::GetPwrdB_I(float* values, unsigned count)
{
    GetdB_I(values, count);
}

void Dsp::GetPwrdB(const float* input, float* output, unsigned count)
{
    for (unsigned i = 0; i < count; ++i)
        output[i] = powerToDb(input[i]);
}

} // namespace Sonalib
