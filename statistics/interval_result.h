// Result records shared by the statistics and the result file writers.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/calendar.h"

// One row of a statistics file (general, band or filtered channel).
struct structIntervalResult {
    structClockTime time;        // the row's time: the end of its interval (no tenth)
    uint32_t error = 0;          // 1: the record clock found a gap in the interval
    uint32_t overload = 0;       // 0 or 1
    float temperature = 0.0F;
    float battery = 0.0F;
    float lmin = 0.0F;           // dB
    float lmax = 0.0F;           // dB
    float leq = 0.0F;            // dB
    float lpeak = 0.0F;          // dB, band path only
    std::vector<float> percentileValues;   // dB, in the order of the configured percentile list
};

// One row of a Leq file: one level (broadband) or one per band (band file).
struct structLeqRow {
    structClockTime time;        // the row's time, to the tenth
    uint32_t error = 0;
    uint32_t overload = 0;
    std::vector<float> levels;   // dB when written
};
