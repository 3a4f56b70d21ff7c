/*
 * Accumulates powers, or dB levels turned into powers, as an energy sum and a sample count.
 * Accumulators merge by adding both, and the mean power is their ratio.
 */
#include "sonalib/leq.h"

#include <cmath>
#include <limits>

namespace Sonalib {

void Leq::AddSamples(const float* values, uint64_t n, bool valuesAreDb)
{
    double sum = 0.0;
    if (valuesAreDb) {
        for (uint64_t i = 0; i < n; ++i)
            sum += std::pow(10.0, static_cast<double>(values[i]) / 10.0);
    } else {
        for (uint64_t i = 0; i < n; ++i)
            sum += static_cast<double>(values[i]);
    }
    energy_ += sum;
    count_ += n;
}

void Leq::AddSamples(const std::vector<Leq>& others)
{
    for (const Leq& other : others) {
        energy_ += other.energy_;
        count_ += other.count_;
    }
}

double Leq::GetLeq() const
{
    // With no samples the result is NaN, not a division by zero.
    if (count_ == 0)
        return std::numeric_limits<double>::quiet_NaN();
    return energy_ / static_cast<double>(count_);
}

void Leq::Reset()
{
    energy_ = 0.0;
    count_ = 0;
    overload = false;
}

} // namespace Sonalib
