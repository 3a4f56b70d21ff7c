// One CSV result file of ob_cmd as the report reads it: the header block, the column names and
// the rows with their times, levels, overload and error marker. Reading never changes the file.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/calendar.h"
#include "results/result_layout.h"

enum class ResultKind { Unknown, General, Leq, BandLeq, Band, Filtered };

struct structResultRow {
    ClockSeconds endTime = 0;      // the time printed in the row: the end of its interval
    std::vector<double> values;    // the level, temperature and battery columns, in column order
    unsigned overload = 0;
    bool errorMarker = false;      // kErrorMarker: the logger clock found a gap
};

struct structResultFile {
    std::string path;              // as found
    std::string fileName;          // the name inside its directory
    ResultKind kind = ResultKind::Unknown;
    std::string title;             // the first line, unquoted
    std::map<std::string, std::string> header;   // "Measurement Title" -> value, ...
    std::vector<std::string> valueColumns;       // column names between Time and Overload
    std::vector<structResultRow> rows;
    std::string bandName;          // band files: "1.25kHz"; filtered channel: "BPF"
    std::string problem;           // empty when the whole file was read
    bool headerRead = false;       // false: nothing of the file can be used

    ClockSeconds sessionStart = 0; // "Measurement started at"
    ClockSeconds sessionStop = 0;  // "Measurement stopped at"
    int intervalSeconds = 0;       // "Statistical Interval" (general, band and filtered files)
    int leqSeconds = 0;            // "Short Term Leq Length" (Leq files)

    // Index of a value column ("Leq", "L90", a band name), or -1.
    int column(const std::string& name) const;
};

// "2026-03-05 14:00" (withSeconds adds ":SS").
std::string formatClock(ClockSeconds t, bool withSeconds = false);
// "2026-03-05".
std::string formatDate(ClockSeconds t);

// The records of a CSV text: fields in double quotes (a doubled quote inside stands for one) or
// bare, separated by commas; line is the physical line a record starts on (from 1), complete
// false when the text ends inside a quoted field.
struct structCsvLine {
    std::vector<std::string> fields;
    size_t line = 0;
    bool complete = false;
};
std::vector<structCsvLine> readCsvLines(const std::string& text);
// A field without the spaces and tabs around it.
std::string trimField(const std::string& field);
// "hh:mm:ss[.t]" as seconds of the day with tenths; false when it is no time of day.
bool parseTimeOfDay(const std::string& text, double& seconds);

// True when the first bytes of a file are the first bytes of a result file's title line.
bool looksLikeResultFile(const std::string& firstBytes);

// Reads a whole result file. A file whose header block cannot be read has headerRead false and
// a problem; a file whose rows break off or go wrong keeps the rows before the first bad line
// and says where reading stopped.
structResultFile readResultFile(const std::string& path);
// The same from text already in memory (the tests use it).
structResultFile parseResultText(const std::string& path, const std::string& text);
// Reads a result file row by row without keeping its rows: onRow sees each row in file order;
// the returned file has the header and a problem as readResultFile would, and no rows. A long
// series of months is read in the memory of one row.
// onHeader, when given, sees the header first and may refuse the rows (returns false).
structResultFile streamResultFile(const std::string& path, const std::function<void(const structResultRow&)>& onRow,
                                  const std::function<bool(const structResultFile&)>& onHeader = nullptr);
