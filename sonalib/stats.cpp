#include "sonalib/stats.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace Sonalib {

float exceedanceLevel(std::vector<float>& levels, double percent)
{
    const size_t n = levels.size();
    // The product first: 10 % of 10 values must give exactly k = 0, not ceil(1.0000000001) − 1.
    double position = std::ceil(percent * static_cast<double>(n) / 100.0) - 1.0;
    if (!(position > 0.0))
        position = 0.0;
    const size_t k = std::min(static_cast<size_t>(std::min(position, static_cast<double>(n))), n - 1);
    std::nth_element(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(k), levels.end(),
                     std::greater<float>());
    return levels[k];
}

void Stats::addSample(float levelDb)
{
    if (levels_.empty()) {
        lmin_ = levelDb;
        lmax_ = levelDb;
    } else {
        lmin_ = std::min(lmin_, levelDb);
        lmax_ = std::max(lmax_, levelDb);
    }
    levels_.push_back(levelDb);
}

void Stats::addSample(const Leq& leq)
{
    leq_.AddSamples(leq);
}

void Stats::setUpPercentiles(const float* percents, unsigned count)
{
    percents_.assign(percents, percents + count);
}

structResult Stats::getGenResults() const
{
    structResult result;
    if (!levels_.empty()) {
        result.lmin = lmin_;
        result.lmax = lmax_;
    }
    return result;
}

unsigned Stats::getPercentiles(float* values, unsigned count)
{
    if (levels_.empty())
        return 0;
    const unsigned n = std::min<unsigned>(count, static_cast<unsigned>(percents_.size()));
    std::vector<float> work = levels_;
    for (unsigned i = 0; i < n; ++i)
        values[i] = exceedanceLevel(work, percents_[i]);
    return n;
}

void Stats::reset()
{
    leq_.Reset();
    levels_.clear();
    lmin_ = 0.0F;
    lmax_ = 0.0F;
}

} // namespace Sonalib
