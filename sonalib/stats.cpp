#include "sonalib/stats.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace Sonalib {

namespace {

// The index k of the level exceeded for percent % of n levels sorted descending.
size_t exceedanceRank(size_t n, double percent)
{
    // The product first: 10 % of 10 values must give exactly k = 0, not ceil(1.0000000001) − 1.
    double position = std::ceil(percent * static_cast<double>(n) / 100.0) - 1.0;
    if (!(position > 0.0))
        position = 0.0;
    return std::min(static_cast<size_t>(std::min(position, static_cast<double>(n))), n - 1);
}

} // namespace

float exceedanceLevel(std::vector<float>& levels, double percent)
{
    const size_t k = exceedanceRank(levels.size(), percent);
    std::nth_element(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(k), levels.end(),
                     std::greater<float>());
    return levels[k];
}

void exceedanceLevels(std::vector<float>& levels, const double* percents, size_t count, float* out)
{
    // Ranks ascending: after selecting rank k, every level after position k is ranked below it,
    // so the next larger rank is selected among those alone.
    std::vector<std::pair<size_t, size_t>> ranks(count);   // (rank, index into percents)
    for (size_t i = 0; i < count; ++i)
        ranks[i] = {exceedanceRank(levels.size(), percents[i]), i};
    std::sort(ranks.begin(), ranks.end());
    size_t from = 0;
    for (const auto& [k, i] : ranks) {
        if (k >= from) {
            std::nth_element(levels.begin() + static_cast<std::ptrdiff_t>(from),
                             levels.begin() + static_cast<std::ptrdiff_t>(k), levels.end(), std::greater<float>());
            from = k + 1;
        }
        out[i] = levels[k];
    }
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
    const std::vector<double> percents(percents_.begin(), percents_.begin() + n);
    exceedanceLevels(work, percents.data(), n, values);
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
