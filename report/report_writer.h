// Writing the report: <results dir>/report/ with index.html, one page and one data script per
// session, <session>_periods.csv per session, and the style sheet, script and chart library.
#pragma once

#include <string>
#include <vector>

#include "report/periods.h"

struct structReportOptions {
    std::string resultsDirectory;
    structPeriodSettings periods;
    bool help = false;          // -h: the usage text only
    bool pdf = false;           // -pdf: also every page as PDF, printed by headless Chromium
    std::vector<double> aboveLevels = {60.0, 65.0, 70.0, 75.0, 80.0};   // -above: levels events are counted above
    std::string excludeFile;    // -exclude: spans of time left out of the assessment
    std::string weatherFile;    // -weather: wind and rain readings that leave intervals out
    double windLimitMs = 5.0;   // -wind: wind above it leaves an interval out
};

// Parses "ob_report <results dir> [-periods d e n] [-penalties pd pe pn] [-above l ...]
// [-exclude file] [-weather file] [-wind m/s] [-pdf]" or "-h". Prints what is
// wrong and returns false for a bad command line.
bool parseReportOptions(int argc, char** argv, structReportOptions& options);
void printReportUsage();

// Writes the report. Returns the exit status: 0 when written, 1 when the directory holds no
// result files, a report file could not be written, or the exclusion or weather file was refused
// (the report is then written without it). Prints where the index is.
int writeReport(const structReportOptions& options);
