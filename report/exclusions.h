// Spans of time left out of the assessment: the exclusion file given with -exclude, and the noise
// events marked Exclude; the seconds they leave out of the hour sums of a session's levels.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "report/events.h"
#include "report/periods.h"

// A span of time left out of the assessment.
struct structExclusion {
    std::string session;         // a session's name or "*"
    double start = 0.0;          // clock seconds with tenths
    double end = 0.0;
    std::string reason;
    size_t line = 0;             // its line in the exclusion file
    std::string source;          // where it comes from when not the exclusion file ("weather.csv lines 4-6")
};

// The lines after the header of a CSV file written by hand (exclusions, weather): fields trimmed,
// blank lines left out. The first line must be header (its fields joined by commas); a wrong or
// missing header is named in problems as "<file> line <n>: ...".
std::vector<structCsvLine> readHandWrittenCsv(const std::string& fileName, const std::string& text, const std::string& header,
                                              std::vector<std::string>& problems);

// "YYYY-MM-DD hh:mm:ss[.t]" as clock seconds with tenths; false when it is no such time.
bool parseIsoClock(const std::string& text, double& t);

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

// What a session leaves out: its spans (by its name or "*") and its events marked Exclude, each
// widened to whole seconds, sorted and merged. An event whose LAmax lies in a span is marked
// excluded with it.
std::vector<structSecondSpan> excludedSeconds(const std::vector<structExclusion>& exclusions,
                                              std::vector<structReportEvent>& events);
// The spans as the page lists them: "from", "to" (with tenths), "fromT", "toT", "reason", "source"
// ("line <n>" of the exclusion file, or the file and lines of another source, with "file": true).
nlohmann::json exclusionList(const std::vector<structExclusion>& exclusions);
