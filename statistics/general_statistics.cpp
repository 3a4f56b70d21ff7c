/*
 * Turns the logger's 100 ms records into broadband interval results. accumulate feeds each
 * record's level and Leq into one Stats accumulator, keeping the lowest real battery reading and
 * whether any error flag was 1. computeResult reads the interval's figures, and reset clears
 * everything for the next interval.
 */
#include "statistics/general_statistics.h"

#include <cmath>

#include "sonalib/dsp.h"
#include "sonalib/leq.h"

bool isStatisticsIntervalEnd(unsigned intervalMinutes, unsigned minute, unsigned second, unsigned tenth)
{
    if (tenth != 0 || second != 0)
        return false;
    // With 15-minute intervals, 10:30:00.0 closes one; with 0, only minute 0 does.
    return intervalMinutes == 0 ? minute == 0 : minute % intervalMinutes == 0;
}

void GeneralStatistics::reset()
{
    stats_.reset();
    minimumBattery_ = 0.0F;
    overload_ = false;
}

void GeneralStatistics::accumulate(float level, float leq, float battery, uint32_t errorFlag)
{
    Sonalib::Leq hundredMs;
    // The dB Leq is wrapped as a one-record Leq so stats_ averages it by energy.
    hundredMs.AddSamples(&leq, 1, true);
    stats_.addSample(hundredMs);
    stats_.addSample(level);
    // A battery of exactly 0.0 or nan is "no reading" and never lowers the interval's value.
    if (battery != 0.0F && !std::isnan(battery) && (minimumBattery_ == 0.0F || battery < minimumBattery_))
        minimumBattery_ = battery;
    if (errorFlag == 1)
        overload_ = true;
}

bool GeneralStatistics::computeResult(const std::vector<float>& percentiles, structIntervalResult& result)
{
    if (stats_.levelCount() == 0)
        return false;
    // Percentiles must be set up before getPercentiles fills the vector sized to match.
    stats_.setUpPercentiles(percentiles.data(), static_cast<unsigned>(percentiles.size()));
    const Sonalib::structResult general = stats_.getGenResults();
    result.percentileValues.assign(percentiles.size(), 0.0F);
    stats_.getPercentiles(result.percentileValues.data(), static_cast<unsigned>(percentiles.size()));
    result.lmin = general.lmin;
    result.lmax = general.lmax;
    const double power = stats_.getLeq();
    // A nan Leq is reported as 0 dB.
    result.leq = std::isnan(power) ? 0.0F : Sonalib::Dsp::powerToDb(power);
    result.battery = minimumBattery_;
    result.overload = overload_ ? 1U : 0U;
    return true;
}
