// Finding the sessions in a results directory in both layouts: plain names side by side
// ("<session>.csv", "<session>_LEQ.csv", "<session>_1kHz.csv" ...) and one folder per session
// ("<session>/GEN_A_15_F.csv" ...). Only the header of each file is read here.
#pragma once

#include <string>
#include <vector>

#include "report/result_file.h"

// A result file found for a session: its path, what its header says, or why it cannot be used.
struct structFoundFile {
    std::string path;
    std::string fileName;
    ResultKind kind = ResultKind::Unknown;
    std::string bandName;       // band files: the band; filtered channel: the filter type
    std::string problem;        // the header cannot be read
    std::string groupKey;       // files of one run and one analysis share it
    double bandHz = 0.0;        // band files: the nominal mid-band frequency
    ClockSeconds firstRow = 0;
    int intervalSeconds = 0;    // statistics files: the statistics interval
};

struct structReportSession {
    std::string name;           // the session name as ob_cmd used it in the file names
    std::string pageName;       // the session page's file name stem, unique in the report
    // A folder holding the results of several runs of one session (-i 15 and -i 60 into one
    // -bin folder): one report session per result set, all with the session's name, told apart
    // by this label ("15 min statistics"); empty when the session has one result set.
    std::string resultSet;
    std::string directory;
    bool folderLayout = false;  // written with -bin
    std::vector<structFoundFile> general;     // at most one used; more are named in the notes
    std::vector<structFoundFile> leq;         // part files in time order
    std::vector<structFoundFile> bandLeq;     // part files in time order
    std::vector<structFoundFile> bands;       // in frequency order
    std::vector<structFoundFile> filtered;
    std::vector<structFoundFile> unreadable;  // result files whose header cannot be read
    std::vector<std::string> notes;
};

// The nominal frequency of a band name: "31.5Hz" 31.5, "1.25kHz" 1250; 0 when it is none.
double bandFrequencyHz(const std::string& name);

// Every session of the directory (and of its sub-directories one level down), sorted by name and
// the result sets of one session by their statistics interval.
// Returns false with a message when the directory cannot be read.
bool findReportSessions(const std::string& directory, std::vector<structReportSession>& sessions,
                        std::string& message);
