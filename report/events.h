// Noise events in the report: the events file of ob_cmd -events read back (with the Exclude
// column a user may add) and the counts of events above levels per assessment day and period.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "report/periods.h"
#include "report/result_file.h"

struct structReportEvent {
    unsigned number = 0;
    double start = 0.0;          // clock seconds with tenths
    double end = 0.0;
    double duration = 0.0;
    double laeq = 0.0, lae = 0.0, lamax = 0.0, lcmax = 0.0;
    double lamaxTime = 0.0;      // clock seconds with tenths
    std::string flags;
    std::string clip;            // file name in <session>_EVENTS/, empty without one
    bool excluded = false;       // the Exclude column holds 1
};

struct structEventsFile {
    bool read = false;           // false: nothing of the file can be used (problem says why)
    std::string problem;         // empty when the whole file was read
    bool relative = false;       // threshold "+N": N dB above the hour's background
    double thresholdDb = 0.0;    // the fixed threshold, or N
    bool hasExcludeColumn = false;
    std::vector<structReportEvent> events;
};
structEventsFile parseEventsText(const std::string& text);

// The events' band spectra: band names and per event number its levels.
struct structEventSpectra {
    std::vector<std::string> bands;
    std::map<unsigned, std::vector<double>> levels;
    std::string problem;
};
structEventSpectra parseEventSpectraText(const std::string& text);

// Per assessment day, period (day, evening, night) and level: how many events not excluded have
// an LAmax above the level, by the time of their LAmax. counted false: the level is below a fixed
// threshold, so the events under it were never looked for; a period not measured is not counted
// either.
struct structAboveCount {
    ClockSeconds day = 0;
    std::string period;
    double level = 0.0;
    bool counted = false;
    int count = 0;
};
std::vector<structAboveCount> countAbove(const structEventsFile& events, const std::vector<structPeriodRow>& periods,
                                         const std::vector<double>& levels);
// "Day,Period,Above,Count", CRLF; a count not made is left empty.
std::string formatAboveCsv(const std::vector<structAboveCount>& counts);
