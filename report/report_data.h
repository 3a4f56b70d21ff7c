// What a session page shows, read from the session's result files and handed to the page as
// JSON: the session's information, the series to draw at full resolution, the spectrum, the
// hourly and period tables and the data-quality notes.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "report/periods.h"
#include "report/session_scan.h"

struct structSessionReport {
    nlohmann::json data;                     // everything the session page draws
    nlohmann::json summary;                  // the session's entry on the index page
    std::vector<structPeriodRow> periods;
    bool hasGeneral = false;                 // a general statistics file was read
};

// Reads every file of the session (one at a time) and builds its page data. A file that cannot
// be read, or is read only in part, is named with the reason; the rest is shown.
structSessionReport buildSessionReport(const structReportSession& session, const structPeriodSettings& settings);

// The weighting letter of a "Frequency Weighting" header value: "A-Weighted" gives "A".
std::string weightingLetter(const std::string& headerValue);
