// The hourly summary files: level files in the logger's own per-hour layout ("YYYYMMDD_HH.csv",
// unquoted fields, the logger's header), rebuilt from the audio. Run thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/calendar.h"
#include "platform/status.h"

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

// Reads the "Session Name" line of an existing hourly file at path into sessionName. False when
// there is no file of that name. A file that cannot be read or has no such line gives its own
// name (it is someone else's file, never to be replaced).
bool readHourlySessionName(const std::string& path, std::string& sessionName);

// The whole file content: the logger's header, then one "m:s.t,SPL-A,SPL-C,LEQ-A,LEQ-C,condition,
// battery" line per row, in the order given.
std::string formatHourlySummary(const structHourlyFileHeader& header, const std::vector<structHourlyRow>& rows);

// Writes the hour's file at path in one write, replacing any file of that name. Ok when written
// in full; else the failure, after "Unable to open %s : %s" or "Unable to write %s : %s".
Status saveHourlySummary(const std::string& path, const structHourlyFileHeader& header,
                         const std::vector<structHourlyRow>& rows);
