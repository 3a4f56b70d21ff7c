// What a session page shows, read from the session's result files and handed to the page as
// JSON: the session's information, the series to draw at full resolution, the spectrum, the
// hourly and period tables and the data-quality notes.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "report/assessment.h"
#include "report/events.h"
#include "report/exclusions.h"
#include "report/periods.h"
#include "report/series_out.h"
#include "report/session_scan.h"
#include "report/weather.h"

// The events and exclusions asked for on the command line.
struct structEventOptions {
    std::vector<double> aboveLevels = {60.0, 65.0, 70.0, 75.0, 80.0};
    std::vector<structExclusion> exclusions;  // this session's spans (by its name or "*")
    std::string exclusionFile;                // as given with -exclude; empty without one
    std::vector<structWeatherReading> weather;  // -weather: readings that leave intervals out
    std::string weatherFile;
    double windLimitMs = 5.0;                 // -wind: wind above it leaves an interval out
};

struct structSessionReport {
    nlohmann::json data;                     // everything the session page draws
    nlohmann::json summary;                  // the session's entry on the index page
    std::vector<structPeriodRow> periods;
    bool hasGeneral = false;                 // a general statistics file was read
    bool chunksFailed = false;               // a day file of a long series could not be written
    bool hasEvents = false;                  // an events file was read
    std::vector<structAboveCount> above;     // counts of events above levels per day and period
    std::vector<structAssessmentRow> assessment;   // per day and period (with a general file)
    int intervalSeconds = 0;                 // the general file's statistics interval
};

// Reads every file of the session (one at a time) and builds its page data. A file that cannot
// be read, or is read only in part, is named with the reason; the rest is shown.
// Long series are read row by row and never held whole.
structSessionReport buildSessionReport(const structReportSession& session, const structPeriodSettings& settings,
                                       const structChunkSink* sink = nullptr,
                                       const structEventOptions* events = nullptr);

