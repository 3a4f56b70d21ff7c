// The small pieces every part of a session page's data is made of: levels and clock times as the
// page shows them, the columns of a file's rows, and the page's list of files read with their
// problems.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "report/result_file.h"
#include "report/session_scan.h"

// Levels are printed with one decimal in the result files; computed means keep two (perDb 100).
// Not a number gives null.
nlohmann::json pageLevel(double value, double perDb = 10.0);
// A computed level as it is, for the page to round once where it prints it (a figure rounded to
// 0.01 dB and then to 0.1 dB can read 0.1 dB high); not a number gives null.
nlohmann::json unroundedLevel(double value);
// Clock seconds with tenths: the number to a tenth, and "2026-03-05 14:00:00.3".
nlohmann::json clockJson(double t);
std::string clockText(double t);
// A span as the page lists it: "from", "to" and "seconds".
nlohmann::json spanEntry(ClockSeconds from, ClockSeconds to);
// At most this many spans of one kind are listed; the rest are counted.
inline constexpr size_t kListedSpans = 500;

// A header value by its key; empty when the header has none.
std::string headerValue(const structResultFile& file, const char* key);
// The weighting letter of a "Frequency Weighting" header value: "A-Weighted" gives "A".
std::string weightingLetter(const std::string& headerValue);
// Times of rows as offsets from t0, and one value column of the rows.
nlohmann::json timeColumn(const std::vector<structResultRow>& rows, ClockSeconds t0);
nlohmann::json valueColumn(const std::vector<structResultRow>& rows, size_t column);
// A whole file's text; false when it cannot be read.
bool readWholeText(const std::string& path, std::string& text);

// The page's list of the files read ("files") and what went wrong with them ("problems").
class FileLog {
public:
    FileLog(nlohmann::json& files, nlohmann::json& problems) : files_(files), problems_(problems) {}
    // A result file; rows: the rows read, when the file was read row by row (file->rows is then
    // empty). part: "first part" or "continued" for a series in parts.
    void add(const structFoundFile& found, const structResultFile* file, const char* part = nullptr,
             size_t rows = SIZE_MAX);
    // Another kind of file (events): its entry, and the problem line when it has one.
    void addEntry(const nlohmann::json& entry, const std::string& problemLine);
    // A problem of the session that no file entry carries.
    void addProblem(const std::string& line) { problems_.push_back(line); }

private:
    nlohmann::json& files_;
    nlohmann::json& problems_;
};
