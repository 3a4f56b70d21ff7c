// A long series on its way to the page: read from its part files one row at a time, and written
// whole into the page data or one day per script file with an overview for the survey page.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "report/page_json.h"
#include "report/session_scan.h"

// Where the day files of a long series go: a folder beside the page (its name as the page links
// it) and the function that writes one file into it. Without a sink every series stays whole.
struct structChunkSink {
    std::string directory;
    std::function<bool(const std::string& name, const std::string& text)> write;
};

// Reads the part files of a series one row at a time, in time order: a row not later than the
// last one (the parts overlap) is not repeated. Returns the header of the first readable part.
structResultFile streamParts(const std::vector<structFoundFile>& parts, FileLog& log,
                             const std::function<void(const structResultRow&)>& onRow);
// The header of the first part whose header can be read (headerRead false when none can).
structResultFile firstPartHeader(const std::vector<structFoundFile>& parts);

// The overview's column width for a series of stepSeconds over start..stop: at most 4000 columns.
int64_t overviewWidth(ClockSeconds start, ClockSeconds stop, int stepSeconds);
// True when a series of width values per row goes out in day files.
bool chunkSeries(const structResultFile& header, size_t width);

// Short series go whole into the page data; long ones go out one day per script file
// (<page>.chunks/<name>-<day>.js, loaded by the page when zoomed in) with an overview in the page
// data: per column of the overview's width the lowest and highest value of each column of values.
// The overview is made for every series; the survey page draws it.
class SeriesOut {
public:
    SeriesOut(std::string name, size_t width, bool chunked, int64_t overviewSeconds, const structChunkSink* sink)
        : name_(std::move(name)), width_(width), chunked_(chunked && sink), overview_(overviewSeconds), sink_(sink)
    {
    }
    void add(ClockSeconds t, const double* values);
    // The page data of the series: "t0", and "t" with "v" (whole), or "days" (chunked), and the
    // "overview": "w" seconds a column, "t" the columns' ends from t0, "low" and "high".
    nlohmann::json finish();
    bool failed() const { return failed_; }

private:
    static constexpr ClockSeconds kNone = std::numeric_limits<ClockSeconds>::min();
    void flushDay();
    void flushColumn();

    std::string name_;
    size_t width_;
    bool chunked_;
    int64_t overview_;
    const structChunkSink* sink_;
    ClockSeconds t0_ = kNone;
    nlohmann::json t_ = nlohmann::json::array(), v_ = nlohmann::json::array();
    int64_t day_ = kNone;
    ClockSeconds dayT0_ = 0;
    nlohmann::json dayT_ = nlohmann::json::array(), dayV_ = nlohmann::json::array();
    nlohmann::json days_ = nlohmann::json::array();
    int64_t column_ = kNone;
    std::vector<double> low_, high_;
    nlohmann::json ovT_ = nlohmann::json::array(), ovLow_ = nlohmann::json::array(), ovHigh_ = nlohmann::json::array();
    bool failed_ = false;
};
