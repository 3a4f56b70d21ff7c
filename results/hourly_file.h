// The hourly summary files: level files in the logger's own per-hour layout ("YYYYMMDD_HH.csv",
// unquoted fields, the logger's header), rebuilt from the audio. Run thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/calendar.h"

// One 100 ms row with its own true time.
struct structHourlyRow {
    structClockTime time;
    float splA = 0.0F;               // dB, A-weighted, time-weighted
    float leqA = 0.0F;               // dB
    float splC = 0.0F;               // dB
    float leqC = 0.0F;               // dB
    uint32_t signalCondition = 0;
    float battery = 0.0F;
};

// Header values of the level file that held the rows.
struct structHourlyFileHeader {
    std::string sessionName;
    std::string serialNumber;
    structClockTime time;            // the date and hour
    float temperature = 0.0F;
};

// Name of the hour's file: "<out><year><month><day>_<hour>.csv" (outputDirectory ends in '/').
std::string hourlyFileName(const std::string& outputDirectory, const structHourlyFileHeader& header);

// The whole file content: the logger's header, then one "m:s.t,SPL-A,SPL-C,LEQ-A,LEQ-C,condition,
// battery" line per row, in the order given.
std::string formatHourlySummary(const structHourlyFileHeader& header, const std::vector<structHourlyRow>& rows);

// Writes the hour's file in one write, replacing any file of that name. True when written in
// full; false after "Unable to open %s : %u" or "Unable to write %s : %u".
bool saveHourlySummary(const std::string& outputDirectory, const structHourlyFileHeader& header,
                       const std::vector<structHourlyRow>& rows);
