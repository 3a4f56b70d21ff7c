// Levels, times and file entries of the session page's data.
#include "report/page_json.h"

#include <cmath>
#include <fstream>
#include <sstream>

using nlohmann::json;

namespace {

const char* kindText(ResultKind kind)
{
    switch (kind) {
    // Any value not handled in the switch, ResultKind::Unknown included, falls through to the
    // generic text.
    case ResultKind::General: return "general statistics";
    case ResultKind::Leq: return "broadband Leq series";
    case ResultKind::BandLeq: return "band Leq series";
    case ResultKind::Band: return "band statistics";
    case ResultKind::Filtered: return "filtered channel";
    case ResultKind::Unknown: break;
    }
    return "result file";
}

} // namespace

json pageLevel(double value, double perDb)
{
    // Non-finite values become null before rounding. With perDb 10, 54.26 gives 54.3; with perDb
    // 100 it stays 54.26.
    if (!std::isfinite(value))
        return nullptr;
    // Dividing by a whole power of ten gives the double nearest the decimal, which prints short.
    return std::round(value * perDb) / perDb;
}

json unroundedLevel(double value)
{
    return std::isfinite(value) ? json(value) : json(nullptr);
}

json clockJson(double t)
{
    return std::round(t * 10.0) / 10.0;
}

std::string clockText(double t)
{
    const ClockSeconds whole = static_cast<ClockSeconds>(std::floor(t));
    // The tenth is the rounded fraction of the second, and % 10 keeps it to one digit.
    const int tenths = static_cast<int>(std::lround((t - static_cast<double>(whole)) * 10.0)) % 10;
    return formatClock(whole, true) + "." + std::to_string(tenths);
}

json spanEntry(ClockSeconds from, ClockSeconds to)
{
    // "seconds" is the whole-second length to - from, and "fromT" and "toT" are the same clock
    // times given as numbers.
    return {{"from", formatClock(from, true)}, {"to", formatClock(to, true)}, {"fromT", clockJson(static_cast<double>(from))},
            {"toT", clockJson(static_cast<double>(to))}, {"seconds", to - from}};
}

std::string headerValue(const structResultFile& file, const char* key)
{
    auto it = file.header.find(key);
    return it == file.header.end() ? std::string() : it->second;
}

std::string weightingLetter(const std::string& headerValue)
{
    const size_t dash = headerValue.find("-Weighted");
    // A value without "-Weighted" is returned whole.
    return dash == std::string::npos ? headerValue : headerValue.substr(0, dash);
}

json timeColumn(const std::vector<structResultRow>& rows, ClockSeconds t0)
{
    json t = json::array();
    for (const structResultRow& row : rows)
        t.push_back(row.endTime - t0);
    return t;
}

json valueColumn(const std::vector<structResultRow>& rows, size_t column)
{
    json v = json::array();
    for (const structResultRow& row : rows)
        v.push_back(pageLevel(row.values[column]));
    return v;
}

bool readWholeText(const std::string& path, std::string& text)
{
    // Binary mode reads the bytes unchanged, with no line-ending translation.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return static_cast<bool>(in) || in.eof();
}

void FileLog::add(const structFoundFile& found, const structResultFile* file, const char* part, size_t rows)
{
    json entry = {{"name", found.fileName},
                  {"what", found.kind == ResultKind::Unknown ? "result file" : kindText(found.kind)}};
    // A part of a series overrides "what" with the kind's text followed by the part.
    if (part)
        entry["what"] = std::string(kindText(found.kind)) + ", " + part;
    std::string problem = found.problem;
    if (file) {
        // SIZE_MAX, the default, means the file was read whole, so its own rows are counted.
        entry["rows"] = rows == SIZE_MAX ? file->rows.size() : rows;
        // The problem found while locating the file takes precedence over the problem met while
        // reading it.
        if (problem.empty())
            problem = file->problem;
    }
    std::string line;
    if (!problem.empty()) {
        // A file whose header was read keeps the rows read before the problem, so it is reported
        // as read in part.
        const bool partial = file && file->headerRead;
        entry["problem"] = problem;
        entry["partial"] = partial;
        line = found.fileName + (partial ? " was read in part: " : " could not be read: ") + problem + ".";
    }
    addEntry(entry, line);
}

void FileLog::addEntry(const json& entry, const std::string& problemLine)
{
    // files_ and problems_ refer to the caller's JSON arrays, so every entry lands straight in the
    // page data. The log must not outlive those arrays.
    if (!problemLine.empty())
        problems_.push_back(problemLine);
    files_.push_back(entry);
}
