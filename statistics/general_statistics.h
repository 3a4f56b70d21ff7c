// Broadband statistics per interval from the logger's 100 ms level records.
#pragma once

#include <cstdint>
#include <vector>

#include "sonalib/stats.h"
#include "statistics/interval_result.h"

// Where a record stands: the level file's date and hour with the record's own minute,
// second and tenth.
using structRecordStamp = structClockTime;

// True when the record stamped minute:second.tenth closes a statistics interval of the given
// length in minutes (0 = one hour): tenth 0, second 0, minute a whole multiple of the length.
bool isStatisticsIntervalEnd(unsigned intervalMinutes, unsigned minute, unsigned second, unsigned tenth);

// The run-wide accumulator of the general statistics.
class GeneralStatistics {
public:
    // Clears the accumulator and the battery and overload tracked for the interval.
    void reset();
    // One record: its selected level (SPL) and 100 ms Leq in dB, its battery value and its
    // error flag (signal condition 3).
    void accumulate(float level, float leq, float battery, uint32_t errorFlag);
    // Fills Leq, Lmax, Lmin, the percentile levels, battery and overload (without the gap) of
    // the interval so far. False when the interval holds no record: nothing to report yet.
    bool computeResult(const std::vector<float>& percentiles, structIntervalResult& result);

private:
    Sonalib::Stats stats_;
    float minimumBattery_ = 0.0F;   // 0.0 until a battery value that is neither 0.0 nor nan
    bool overload_ = false;
};
