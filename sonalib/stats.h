// Statistics of a stream of levels: Leq, Lmin, Lmax and statistical (exceedance) levels.
#pragma once

#include <cstdint>
#include <cstddef>
#include <vector>

#include "sonalib/leq.h"

namespace Sonalib {

// The general result of an interval: fields 1 to 3 are Lmin, Lmax and battery, field 6 the
// overload flag. The library knows nothing of batteries or overloads: it leaves them 0.
struct structResult {
    float lmin = 0.0F;
    float lmax = 0.0F;
    float battery = 0.0F;
    float reserved4 = 0.0F;
    float reserved5 = 0.0F;
    bool overload = false;
};

// The level exceeded for percent % of the values: with the levels sorted descending
// v[0] >= v[1] >= ..., v[k] with k = ceil(percent/100 · n) − 1 clamped to [0, n−1]
// (0 % or less gives the maximum, 100 % or more the minimum). Reorders levels (selection,
// not a full sort). levels must not be empty.
float exceedanceLevel(std::vector<float>& levels, double percent);
// The same for count percents at once into out[0 … count−1], in any order: each selection works
// only on the part the ones before left unordered.
void exceedanceLevels(std::vector<float>& levels, const double* percents, std::size_t count, float* out);

// Accumulates an interval: the Leq from energy (the 100 ms Leq values), Lmin, Lmax and the
// percentiles from the levels added one by one (dB).
class Stats {
public:
    void addSample(float levelDb);
    void addSample(const Leq& leq);

    // The percentile list for getPercentiles.
    void setUpPercentiles(const float* percents, unsigned count);
    // Lmin and Lmax of the levels added (0 when none).
    structResult getGenResults() const;
    // Fills one level per configured percentile, in order; returns how many (0 when no level
    // was added).
    unsigned getPercentiles(float* values, unsigned count);
    // Mean power of the energy added; not a number when none.
    double getLeq() const { return leq_.GetLeq(); }
    uint64_t levelCount() const { return levels_.size(); }
    void reset();

private:
    Leq leq_;
    std::vector<float> levels_;
    std::vector<float> percents_;
    float lmin_ = 0.0F;
    float lmax_ = 0.0F;
};

} // namespace Sonalib
