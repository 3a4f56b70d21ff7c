// Expected result file texts, spelled out line by line for the writer tests.
#pragma once

#include <string>
#include <vector>

#include "results/header_info.h"

namespace expected {

// The values that change between header blocks; every other line is fixed.
struct HeaderValues {
    // The defaults match what headerInfo produces, so a test overrides only the lines it is about.
    std::string titleLine = "Halvard -  Type 1 Environmental Noise Logger";
    std::string serial = "K01234";
    std::string title = "Night 1";
    std::string started = "05/03/2026 - 22:00:00";
    std::string stopped = "06/03/2026 - 06:30:15";
    std::string frequencyWeighting = "A-Weighted";
    std::string timeAveraging = "Fast";
    std::string interval = "15 min";
    std::string leqLength = "Not Applicable";
};

inline std::string header(const HeaderValues& v)
{
    return "\"" + v.titleLine + "\"\r\n"
           "\"Logger Serial Number\",\"\",\"\",\"\",\"" + v.serial + "\"\r\n"
           "\"Measurement Title\",\"\",\"\",\"\",\"" + v.title + "\"\r\n"
           "\"Measurement started at\",\"\",\"\",\"\",\"" + v.started + "\"\r\n"
           "\"Measurement stopped at\",\"\",\"\",\"\",\"" + v.stopped + "\"\r\n"
           "\"Frequency Weighting\",\"\",\"\",\"\",\"" + v.frequencyWeighting + "\"\r\n"
           "\"Time Averaging\",\"\",\"\",\"\",\"" + v.timeAveraging + "\"\r\n"
           "\"Statistical Interval\",\"\",\"\",\"\",\"" + v.interval + "\"\r\n"
           "\"Auxiliary Power\",\"\",\"\",\"\",\"Not Applicable\"\r\n"
           "\"Tape Recorder\",\"\",\"\",\"\",\"Not Applicable\"\r\n"
           "\"Short Term Leq\",\"\",\"\",\"\",\"Not Applicable\"\r\n"
           "\"Short Term Leq Length\",\"\",\"\",\"\",\"" + v.leqLength + "\"\r\n"
           "\"Start Trigger\",\"\",\"\",\"\",\"Not Applicable\"\r\n"
           "\"Stop Trigger\",\"\",\"\",\"\",\"Not Applicable\"\r\n"
           "\"Master Timer\",\"\",\"\",\"\",\"Not Applicable\"\r\n"
           "\"Sub Timer\",\"\",\"\",\"\",\"Not Applicable\"\r\n"
           "\"Pre-measurement Reference\",\"\",\"\",\"\",\"Not Applicable\"\r\n"
           "\"Post-measurement Reference\",\"\",\"\",\"\",\"Not Applicable\"\r\n"
           "\"Engineering Units\",\"\",\"\",\"\",\"dB SPL\"\r\n"
           "\r\n";
}

// Header information matching HeaderValues' defaults.
inline structHeaderInfo headerInfo()
{
    structHeaderInfo h;
    // The serial and title fit their fields; longer ones are cut when written, as
    // general_file_test shows.
    h.serialNumber = "K01234";
    h.title = "Night 1";
    h.frequencyWeighting = FrequencyWeighting::A;
    h.bandFrequencyWeighting = FrequencyWeighting::A;
    // Interval 15 prints as 15 min, and the eight percentiles give the L1 to L99 columns of the
    // default layout.
    h.statisticsInterval = 15;
    h.leqInterval = 10;
    h.sessionTimeWeightingMs = 125;
    h.bandTimeWeighting = TimeWeighting::F;
    // The day and time fields print as 05/03/2026 - 22:00:00 and 06/03/2026 - 06:30:15.
    h.sessionStart = {2026, 3, 4, 5, 22, 0, 0, 0};
    h.sessionEnd = {2026, 3, 5, 6, 6, 30, 15, 0};
    h.percentiles = {1, 5, 10, 25, 50, 75, 90, 99};
    return h;
}

} // namespace expected
