// What every CSV result file shares: the header information record, the header block with its
// quoted key/value lines, the statistics column header and row layout and the file naming rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/calendar.h"
#include "platform/files.h"
#include "results/meter_vocabulary.h"
#include "results/result_layout.h"
#include "statistics/interval_result.h"

// Filled once per session when its first level file has been opened.
struct structHeaderInfo {
    std::string serialNumber;            // printed with at most 6 characters
    std::string title;                   // printed with at most 80 characters
    FrequencyWeighting frequencyWeighting = FrequencyWeighting::Z;       // of the general statistics
    FrequencyWeighting bandFrequencyWeighting = FrequencyWeighting::Z;   // of the filter bank
    uint32_t statisticsInterval = 0;     // minutes, 0 means 60
    uint32_t leqInterval = 0;            // seconds, 0 means 60; printed by the Leq files only
    uint32_t sessionTimeWeightingMs = 0; // the session's own time weighting
    TimeWeighting bandTimeWeighting = TimeWeighting::N;                  // of the filter bank
    structCalendarTime sessionStart;
    structCalendarTime sessionEnd;
    std::vector<float> percentiles;      // ascending
};

// Where the result files of a session go.
struct structOutputNaming {
    std::string outputDirectory;         // ends in '/'
    std::string sessionName;             // as the session information file gives it
    bool binMode = false;                // one sub-directory per session, descriptive file names
};

// The values of a header block that differ between file kinds.
struct structHeaderLines {
    std::string titleLine;               // without quotes and line end
    std::string frequencyWeighting;      // "Frequency Weighting" value
    std::string timeAveraging;           // "Time Averaging" value
    std::string shortTermLeqLength = kNotApplicable;   // "Short Term Leq Length" value
    std::string startTrigger = kNotApplicable;         // "Start Trigger" value
    std::string stopTrigger = kNotApplicable;          // "Stop Trigger" value
};

// Session name made safe as a file name part: '/', '\\' and control characters become '_',
// "." and ".." become "_" and "__", so no result file lands outside the output directory.
std::string safeSessionName(const std::string& sessionName);

// Interval as the files print it: 0 stands for 60.
uint32_t printedInterval(uint32_t interval);

// Start of every result file name of the session: "<out><name>" without bin mode; with bin mode
// "<out><name>/", the session sub-directory.
std::string resultNamePrefix(const structOutputNaming& naming);
// In bin mode, creates the session sub-directory that holds the session's result files (it may
// exist already); each writer calls it as it opens its file. Nothing without bin mode.
void createSessionFolder(const structOutputNaming& naming);

// The twenty header lines (title line, eighteen key lines, one empty line: kHeaderBlockLines).
std::string formatHeaderBlock(const structHeaderInfo& header, const structHeaderLines& lines);

// Column header line of a statistics file: Date, Time, Leq, Lmax, L<n>..., Lmin, [Lpeak,]
// Temp, Battery, Overload.
std::string formatStatisticsColumns(const std::vector<float>& percentiles, bool withLpeak);

enum class RowTime { HourMinute, HourMinuteSecond };

// One data row of a statistics file, "\r\n" included; the error marker only when allowed.
std::string formatStatisticsRow(const structIntervalResult& result, RowTime time, bool withLpeak,
                                bool errorMarker);
