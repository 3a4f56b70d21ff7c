// Weather readings given with -weather: every statistics interval that a reading of wind above the
// limit, or of any rain, touches is left out of the assessment whole, as an exclusion with its
// reason.
#pragma once

#include <string>
#include <vector>

#include "report/exclusions.h"

// One reading, holding from its time until the next reading; the last one for the median time
// between readings.
struct structWeatherReading {
    double start = 0.0;          // clock seconds
    double end = 0.0;
    double windMs = 0.0;         // NaN when its cell is empty
    double rainMm = 0.0;         // NaN when its cell is empty
    size_t line = 0;             // its line in the weather file
};

// Reads a weather file ("Time,Wind m/s,Rain mm", times "YYYY-MM-DD hh:mm[:ss]", one row per
// reading in time order). Every bad line is named in problems as "<file> line <n>: ..."; with any
// problem nothing is returned.
std::vector<structWeatherReading> parseWeatherText(const std::string& fileName, const std::string& text,
                                                   std::vector<std::string>& problems);

// The exclusions of one session: each stretch of readings above the limits (wind above windLimitMs,
// rain above 0 mm) widened to the statistics intervals it touches (intervalEnds: the ends of the
// session's intervals of intervalSeconds, in time order). A reading touches an interval when their
// spans overlap: one that starts at an interval's end touches the interval it starts, not the one
// that ended. Without intervals the readings' own spans are left out.
std::vector<structExclusion> weatherExclusions(const std::vector<structWeatherReading>& readings, double windLimitMs,
                                               const std::string& fileName, const std::string& session,
                                               const std::vector<ClockSeconds>& intervalEnds, int intervalSeconds);
