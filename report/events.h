// Noise events in the report: the events file of ob_cmd -events read back (with the Exclude
// column a user may add), the counts of events above levels per assessment day and period, and
// the spans of time left out of the assessment (an exclusion file and excluded events).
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

// A span of time left out of the assessment.
struct structExclusion {
    std::string session;         // a session's name or "*"
    double start = 0.0;          // clock seconds with tenths
    double end = 0.0;
    std::string reason;
    size_t line = 0;             // its line in the exclusion file
};

// Reads an exclusion file ("Session,Start,End,Reason", times "YYYY-MM-DD hh:mm:ss[.t]"). sessions
// holds each session's name with its start and stop. Every bad line is named in problems as
// "<file> line <n>: ..."; with any problem nothing is returned.
struct structSessionTimes {
    ClockSeconds start = 0;
    ClockSeconds stop = 0;
};
std::vector<structExclusion> parseExclusionText(const std::string& fileName, const std::string& text,
                                                const std::multimap<std::string, structSessionTimes>& sessions,
                                                std::vector<std::string>& problems);

// Whole seconds left out: the spans widened to whole seconds, sorted and merged.
struct structSecondSpan {
    ClockSeconds start = 0;
    ClockSeconds end = 0;
};
std::vector<structSecondSpan> mergeSpans(std::vector<structSecondSpan> spans);

// Adds [start, end) at levelDb to sums without the seconds of the (merged) excluded spans.
void addKept(structHourSums& sums, ClockSeconds start, ClockSeconds end, double levelDb,
             const std::vector<structSecondSpan>& excluded);

// Fills each period row's level and minutes without the excluded seconds, from the hour sums of
// what was kept.
void addWithoutExcluded(std::vector<structPeriodRow>& rows, const structHourSums& kept,
                        const structPeriodSettings& settings);
