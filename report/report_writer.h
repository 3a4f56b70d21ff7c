// Writing the report: <results dir>/report/ with index.html, one page and one data script per
// session, <session>_periods.csv per session, and the style sheet, script and chart library.
#pragma once

#include <string>

#include "report/periods.h"

struct structReportOptions {
    std::string resultsDirectory;
    structPeriodSettings periods;
    bool help = false;          // -h: the usage text only
    bool pdf = false;           // -pdf: also every page as PDF, printed by headless Chromium
};

// Parses "ob_report <results dir> [-periods d e n] [-penalties pd pe pn] [-pdf]" or "-h". Prints what is
// wrong and returns false for a bad command line.
bool parseReportOptions(int argc, char** argv, structReportOptions& options);
void printReportUsage();

// Writes the report. Returns the exit status: 0 when written, 1 when the directory holds no
// result files or a report file could not be written. Prints where the index is.
int writeReport(const structReportOptions& options);
