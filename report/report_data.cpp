// Session page data: series as columns of numbers (times in seconds from the first row), so a
// week of 1 s values stays a few megabytes and is parsed by the browser in one go.
#include "report/report_data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <limits>
#include <map>
#include <memory>

#include "sonalib/meter_settings.h"

using nlohmann::json;

namespace {

int64_t floorDiv(int64_t a, int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Levels are printed with one decimal in the result files; computed means keep two. Dividing
// by a whole power of ten gives the double nearest the decimal, which prints short ("58.3").
json level(double value, double perDb = 10.0)
{
    if (!std::isfinite(value))
        return nullptr;
    return std::round(value * perDb) / perDb;
}

const char* kindText(ResultKind kind)
{
    switch (kind) {
    case ResultKind::General: return "general statistics";
    case ResultKind::Leq: return "broadband Leq series";
    case ResultKind::BandLeq: return "band Leq series";
    case ResultKind::Band: return "band statistics";
    case ResultKind::Filtered: return "filtered channel";
    case ResultKind::Unknown: break;
    }
    return "result file";
}

std::string headerValue(const structResultFile& file, const char* key)
{
    auto it = file.header.find(key);
    return it == file.header.end() ? std::string() : it->second;
}

// Times of rows as offsets from t0, and the t0 itself (seconds of the clock).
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
        v.push_back(level(row.values[column]));
    return v;
}

class FileLog {
public:
    explicit FileLog(json& files, json& problems) : files_(files), problems_(problems) {}
    // rows: the rows read, when the file was read row by row (file->rows is then empty).
    void add(const structFoundFile& found, const structResultFile* file, const char* part = nullptr,
             size_t rows = SIZE_MAX)
    {
        json entry = {{"name", found.fileName},
                      {"what", found.kind == ResultKind::Unknown ? "result file" : kindText(found.kind)}};
        if (part)
            entry["what"] = std::string(kindText(found.kind)) + ", " + part;
        std::string problem = found.problem;
        if (file) {
            entry["rows"] = rows == SIZE_MAX ? file->rows.size() : rows;
            if (problem.empty())
                problem = file->problem;
        }
        if (!problem.empty()) {
            const bool partial = file && file->headerRead;
            entry["problem"] = problem;
            entry["partial"] = partial;
            problems_.push_back(found.fileName + (partial ? " was read in part: " : " could not be read: ") + problem + ".");
        }
        files_.push_back(entry);
    }

private:
    json& files_;
    json& problems_;
};

// Reads the part files of a series one row at a time, in time order: a row not later than the
// last one (the parts overlap) is not repeated. Returns the header of the first readable part.
structResultFile streamParts(const std::vector<structFoundFile>& parts, FileLog& log,
                             const std::function<void(const structResultRow&)>& onRow)
{
    structResultFile first;
    ClockSeconds last = std::numeric_limits<ClockSeconds>::min();
    for (size_t i = 0; i < parts.size(); ++i) {
        size_t partRows = 0;
        // A part of other columns than the first readable one is not used.
        auto sameColumns = [&](const structResultFile& header) {
            return !first.headerRead || header.valueColumns == first.valueColumns;
        };
        structResultFile file = streamResultFile(parts[i].path, [&](const structResultRow& row) {
            ++partRows;
            if (row.endTime <= last)
                return;
            last = row.endTime;
            onRow(row);
        }, sameColumns);
        log.add(parts[i], &file, parts.size() > 1 ? (i == 0 ? "first part" : "continued") : nullptr, partRows);
        if (file.headerRead && !first.headerRead)
            first = std::move(file);
    }
    return first;
}

// Column widths of the overview of a long series: the smallest of these that gives at most
// kOverviewColumns columns over the session.
constexpr int64_t kOverviewColumns = 4000;
int64_t overviewWidth(ClockSeconds start, ClockSeconds stop, int stepSeconds)
{
    static const int64_t kWidths[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 14400, 21600, 43200, 86400};
    const int64_t span = std::max<int64_t>(1, stop - start);
    for (int64_t w : kWidths)
        if (w >= stepSeconds && span / w <= kOverviewColumns)
            return w;
    return 86400;
}

// A long series on its way to the page. Short series go whole into the page data; long ones go
// out one day per script file (<page>.chunks/<name>-<day>.js, loaded by the page when zoomed in)
// with an overview in the page data: per column of the overview's width the lowest and highest
// value of each column of values. The overview is made for every series; the survey page draws
// it.
class SeriesOut {
public:
    SeriesOut(std::string name, size_t width, bool chunked, int64_t overviewSeconds, const structChunkSink* sink)
        : name_(std::move(name)), width_(width), chunked_(chunked && sink), overview_(overviewSeconds), sink_(sink)
    {
    }

    void add(ClockSeconds t, const double* values)
    {
        if (t0_ == kNone)
            t0_ = t;
        if (chunked_) {
            // A value belongs to the day its span begins in (the one stamped 00:00:00 to the day before).
            const int64_t day = floorDiv(t - 1, 86400);
            if (day != day_)
                flushDay();
            day_ = day;
            if (dayT_.empty())
                dayT0_ = t;
            dayT_.push_back(t - dayT0_);
            for (size_t c = 0; c < width_; ++c)
                dayV_.push_back(level(values[c]));
        } else {
            t_.push_back(t - t0_);
            for (size_t c = 0; c < width_; ++c)
                v_.push_back(level(values[c]));
        }
        // Overview column: the lowest and highest value per column of values.
        const int64_t column = floorDiv(t - 1, overview_);
        if (column != column_)
            flushColumn();
        column_ = column;
        if (low_.empty()) {
            low_.assign(width_, NAN);
            high_.assign(width_, NAN);
        }
        for (size_t c = 0; c < width_; ++c) {
            low_[c] = std::fmin(low_[c], values[c]);
            high_[c] = std::fmax(high_[c], values[c]);
        }
    }

    // The page data of the series: "t0", and "t" with "v" (whole), or "days" (chunked), and the
    // "overview": "w" seconds a column, "t" the columns' ends from t0, "low" and "high".
    json finish()
    {
        flushDay();
        flushColumn();
        json out;
        out["t0"] = t0_ == kNone ? 0 : t0_;
        if (chunked_) {
            out["chunks"] = sink_->directory;
            out["days"] = days_;
        } else {
            out["t"] = std::move(t_);
            out["v"] = std::move(v_);
        }
        out["overview"] = {{"w", overview_}, {"t", std::move(ovT_)}, {"low", std::move(ovLow_)}, {"high", std::move(ovHigh_)}};
        return out;
    }
    bool failed() const { return failed_; }

private:
    static constexpr ClockSeconds kNone = std::numeric_limits<ClockSeconds>::min();

    void flushDay()
    {
        if (dayT_.empty())
            return;
        const std::string day = formatDate(day_ * 86400);
        const std::string file = name_ + "-" + day + ".js";
        json chunk = {{"t0", dayT0_}, {"t", std::move(dayT_)}, {"v", std::move(dayV_)}};
        const std::string text = "obChunk(" + json(sink_->directory).dump() + ", " + json(name_ + "-" + day).dump() + ", " +
                                 chunk.dump(-1, ' ', false, json::error_handler_t::replace) + ");\n";
        failed_ = !sink_->write(file, text) || failed_;
        days_.push_back(day);
        dayT_ = json::array();
        dayV_ = json::array();
    }

    void flushColumn()
    {
        if (column_ == kNone || low_.empty())
            return;
        ovT_.push_back((column_ + 1) * overview_ - t0_);
        for (size_t c = 0; c < width_; ++c) {
            ovLow_.push_back(level(low_[c]));
            ovHigh_.push_back(level(high_[c]));
        }
        low_.clear();
        high_.clear();
    }

    std::string name_;
    size_t width_;
    bool chunked_;
    int64_t overview_;
    const structChunkSink* sink_;
    ClockSeconds t0_ = kNone;
    json t_ = json::array(), v_ = json::array();
    int64_t day_ = kNone;
    ClockSeconds dayT0_ = 0;
    json dayT_ = json::array(), dayV_ = json::array();
    json days_ = json::array();
    int64_t column_ = kNone;
    std::vector<double> low_, high_;
    json ovT_ = json::array(), ovLow_ = json::array(), ovHigh_ = json::array();
    bool failed_ = false;
};

// A series of more values than this goes out in day files.
constexpr int64_t kWholeSeriesValues = 200000;

bool chunkSeries(const structResultFile& header, size_t width)
{
    const int64_t span = std::max<int64_t>(0, header.sessionStop - header.sessionStart);
    return header.leqSeconds > 0 && span / header.leqSeconds * static_cast<int64_t>(width) > kWholeSeriesValues;
}

// Spans of time as the page lists them.
json spanEntry(ClockSeconds from, ClockSeconds to)
{
    return {{"from", formatClock(from, true)}, {"to", formatClock(to, true)}, {"seconds", to - from}};
}

// At most this many spans of one kind are listed; the rest are counted.
constexpr size_t kListedSpans = 500;

// The general rows as the page draws them: each over the span its records cover (from, to), with
// their flags, the hourly table and the periods from the finest series' hour sums.
void addGeneral(const structResultFile& general, const std::vector<structLevelSpan>& spans, const structHourSums& hours,
                const structHourSums& kept, structSessionReport& report, const structPeriodSettings& settings)
{
    json& data = report.data;
    const ClockSeconds t0 = general.rows.empty() ? general.sessionStart : general.rows.front().endTime;
    json columns = json::array();
    json values = json::array();
    // The level columns: Leq, Lmax, the percentile levels and Lmin.
    for (size_t c = 0; c < general.valueColumns.size(); ++c) {
        const std::string& name = general.valueColumns[c];
        if (name == kColumnTemp || name == kColumnBattery)
            continue;
        columns.push_back(name);
        values.push_back(valueColumn(general.rows, c));
    }
    // Rows that cover nothing once cut (a row wholly after the stop time) are drawn nowhere.
    json from = json::array(), to = json::array();
    size_t s = 0;
    for (size_t i = 0; i < general.rows.size(); ++i) {
        while (s < spans.size() && spans[s].row < i)
            ++s;
        if (s < spans.size() && spans[s].row == i) {
            from.push_back(spans[s].start - t0);
            to.push_back(spans[s].end - t0);
        } else {
            from.push_back(nullptr);
            to.push_back(nullptr);
        }
    }
    json overload = json::array();
    json errors = json::array();
    json overloadTimes = json::array();
    json errorTimes = json::array();
    for (size_t i = 0; i < general.rows.size(); ++i) {
        if (general.rows[i].overload) {
            overload.push_back(i);
            overloadTimes.push_back(formatClock(general.rows[i].endTime));
        }
        if (general.rows[i].errorMarker) {
            errors.push_back(i);
            errorTimes.push_back(formatClock(general.rows[i].endTime));
        }
    }
    data["general"] = {{"t0", t0},
                       {"t", timeColumn(general.rows, t0)},
                       {"from", from},
                       {"to", to},
                       {"columns", columns},
                       {"values", values},
                       {"overload", overload},
                       {"errors", errors},
                       {"intervalSeconds", general.intervalSeconds}};

    // Data quality: the rows whose Overload column is set (error records or gaps in their
    // interval), the rows with the gap marker, the lowest battery value.
    json& quality = data["quality"];
    quality["overload"] = overloadTimes;
    quality["errors"] = errorTimes;
    const int battery = general.column(kColumnBattery);
    if (battery >= 0) {
        double lowest = NAN;
        ClockSeconds at = 0;
        for (const structResultRow& row : general.rows) {
            const double v = row.values[static_cast<size_t>(battery)];
            if (std::isfinite(v) && !(v >= lowest)) {
                lowest = v;
                at = row.endTime;
            }
        }
        if (std::isfinite(lowest))
            quality["lowestBattery"] = {{"value", level(lowest)}, {"at", formatClock(at)}};
    }

    json hourly = json::array();
    for (const structHourRow& h : computeHourly(hours, general, spans))
        hourly.push_back({{"hour", formatClock(h.hour)},
                          {"minutes", level(static_cast<double>(h.measuredSeconds) / 60.0)},
                          {"leq", level(h.leqDb, 100.0)},
                          {"lmax", level(h.lmaxDb)},
                          {"l90Low", level(h.l90LowDb)},
                          {"l90High", level(h.l90HighDb)}});
    data["hourly"] = hourly;

    report.periods = computePeriods(hourSpans(hours), settings);
    addWithoutExcluded(report.periods, kept, settings);
    json periods = json::array();
    for (const structPeriodRow& p : report.periods)
        periods.push_back({{"day", formatDate(p.day)},
                           {"period", p.name},
                           {"composite", p.kind == PeriodKind::Den},
                           {"start", formatClock(p.start)},
                           {"end", formatClock(p.end)},
                           {"leq", p.hasLevel ? level(p.leqDb, 100.0) : json(nullptr)},
                           {"measured", p.measuredMinutes},
                           {"length", p.periodMinutes},
                           {"leqKept", p.hasKeptLevel ? level(p.keptLeqDb, 100.0) : json(nullptr)},
                           {"excludedMin", level(static_cast<double>(p.excludedSeconds) / 60.0)}});
    data["periods"] = periods;
}

// "BPF" and, with -bin names, the edges: "BPF-250-1000_A_5_F.csv".
std::string filterLabel(const structFoundFile& found, const structResultFile& file)
{
    static const std::map<std::string, std::string> kNames = {{filterTypeName(FilterType::LowPass), "Low-pass"},
                                                              {filterTypeName(FilterType::HighPass), "High-pass"},
                                                              {filterTypeName(FilterType::BandPass), "Band-pass"},
                                                              {filterTypeName(FilterType::BandStop), "Band-stop"},
                                                              {filterTypeName(FilterType::AllPass), "All-pass"}};
    auto it = kNames.find(file.bandName);
    std::string label = it == kNames.end() ? file.bandName : it->second + " (" + file.bandName + ")";
    const std::string prefix = file.bandName + "-";
    if (found.fileName.compare(0, prefix.size(), prefix) == 0) {
        unsigned f1 = 0, f2 = 0;
        if (std::sscanf(found.fileName.c_str() + prefix.size(), "%u-%u_", &f1, &f2) == 2) {
            const auto is = [&](FilterType type) { return file.bandName == filterTypeName(type); };
            if (is(FilterType::LowPass) || is(FilterType::HighPass))
                label += " " + std::to_string(f1) + " Hz";
            else if (is(FilterType::BandPass) || is(FilterType::BandStop))
                label += " " + std::to_string(f1) + "–" + std::to_string(f2) + " Hz";
        }
    }
    return label + ", " + weightingLetter(headerValue(file, kKeyFrequencyWeighting)) + "-weighted, " +
           headerValue(file, kKeyTimeAveraging);
}

bool readWholeText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return static_cast<bool>(in) || in.eof();
}

// The session's events file and its band spectra file: "<session>_EVENTS.csv" beside the other
// results, or "EVENTS_<settings>.csv" in the session's folder (the first by name when there are
// several). Empty when there is none.
std::pair<std::string, std::string> eventFiles(const structReportSession& session)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir(session.directory);
    if (!session.folderLayout) {
        const std::string stem = session.name + "_" + kEventsTag;
        const fs::path events = dir / (stem + kCsvExtension);
        if (!fs::is_regular_file(events, ec))
            return {};
        for (const BandSet set : {BandSet::ThirdOctave, BandSet::Octave}) {
            const fs::path spectra = dir / (stem + bandSetFileTag(set) + kCsvExtension);
            if (fs::is_regular_file(spectra, ec))
                return {events.string(), spectra.string()};
        }
        return {events.string(), std::string()};
    }
    const std::string start = std::string(kEventsTag) + "_";
    const std::string csv = kCsvExtension;
    std::vector<std::string> names;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, start.size(), start) == 0 && name.size() > start.size() + csv.size() &&
            name.compare(name.size() - csv.size(), csv.size(), csv) == 0)
            names.push_back(name);
    }
    if (names.empty())
        return {};
    std::sort(names.begin(), names.end());
    const std::string settings = names.front().substr(start.size());
    for (const BandSet set : {BandSet::ThirdOctave, BandSet::Octave}) {
        const std::string spectra = std::string(kEventsTag) + bandSetFileTag(set) + "_" + settings;
        if (fs::is_regular_file(dir / spectra, ec))
            return {(dir / names.front()).string(), (dir / spectra).string()};
    }
    return {(dir / names.front()).string(), std::string()};
}

json clockJson(double t)
{
    return std::round(t * 10.0) / 10.0;
}

std::string clockText(double t)
{
    const ClockSeconds whole = static_cast<ClockSeconds>(std::floor(t));
    const int tenths = static_cast<int>(std::lround((t - static_cast<double>(whole)) * 10.0)) % 10;
    return formatClock(whole, true) + "." + std::to_string(tenths);
}

} // namespace

std::string weightingLetter(const std::string& headerValue)
{
    const size_t dash = headerValue.find("-Weighted");
    return dash == std::string::npos ? headerValue : headerValue.substr(0, dash);
}

structSessionReport buildSessionReport(const structReportSession& session, const structPeriodSettings& settings,
                                       const structChunkSink* sink, const structEventOptions* eventOptions)
{
    structSessionReport report;
    json& data = report.data;
    const structEventOptions defaultOptions;
    const structEventOptions& options = eventOptions ? *eventOptions : defaultOptions;
    data["name"] = session.name;
    data["page"] = session.pageName;
    data["folder"] = session.folderLayout;
    data["files"] = json::array();
    data["problems"] = json::array();
    data["notes"] = session.notes;
    FileLog log(data["files"], data["problems"]);
    unsigned lengths[3];
    periodLengths(settings, lengths);
    data["settings"] = {{"dayStart", settings.dayStartHour},
                        {"eveningStart", settings.eveningStartHour},
                        {"nightStart", settings.nightStartHour},
                        {"hours", {lengths[0], lengths[1], lengths[2]}},
                        {"penalties", {settings.dayPenaltyDb, settings.eveningPenaltyDb, settings.nightPenaltyDb}}};

    // The session's information comes from the general statistics file, or from the first
    // readable file when that one is missing.
    structResultFile info;
    structResultFile general;
    if (!session.general.empty()) {
        general = readResultFile(session.general.front().path);
        log.add(session.general.front(), &general);
        if (general.headerRead) {
            std::vector<structResultRow> rows;
            rows.swap(general.rows);
            info = general;
            rows.swap(general.rows);
            report.hasGeneral = true;
            data["weighting"] = weightingLetter(headerValue(general, kKeyFrequencyWeighting));
            data["timeWeighting"] = headerValue(general, kKeyTimeAveraging);
            data["intervalMinutes"] = general.intervalSeconds / 60;
        }
    } else {
        data["problems"].push_back("No general statistics file was found for this session.");
    }
    const size_t generalRows = report.hasGeneral ? general.rows.size() : 0;

    // Events, and what is left out: the exclusion file's spans and the events marked Exclude,
    // each widened to whole seconds.
    structEventsFile events;
    structEventSpectra spectra;
    const auto [eventsPath, spectraPath] = eventFiles(session);
    if (!eventsPath.empty()) {
        structFoundFile found;
        found.path = eventsPath;
        found.fileName = std::filesystem::path(eventsPath).filename().string();
        std::string text;
        if (!readWholeText(eventsPath, text))
            events.problem = "the file cannot be opened";
        else
            events = parseEventsText(text);
        json entry = {{"name", found.fileName}, {"what", "noise events"}, {"rows", events.events.size()}};
        if (!events.problem.empty()) {
            entry["problem"] = events.problem;
            entry["partial"] = events.read;
            data["problems"].push_back(found.fileName + (events.read ? " was read in part: " : " could not be read: ") +
                                       events.problem + ".");
        }
        data["files"].push_back(entry);
        report.hasEvents = events.read;
        if (!spectraPath.empty()) {
            const std::string name = std::filesystem::path(spectraPath).filename().string();
            if (!readWholeText(spectraPath, text))
                spectra.problem = "the file cannot be opened";
            else
                spectra = parseEventSpectraText(text);
            json spectraEntry = {{"name", name}, {"what", "noise event spectra"}, {"rows", spectra.levels.size()}};
            if (!spectra.problem.empty()) {
                spectraEntry["problem"] = spectra.problem;
                spectraEntry["partial"] = !spectra.bands.empty();
                data["problems"].push_back(name + " was read in part: " + spectra.problem + ".");
            }
            data["files"].push_back(spectraEntry);
        }
    }
    std::vector<structSecondSpan> excluded;
    json exclusionList = json::array();
    for (const structExclusion& x : options.exclusions) {
        excluded.push_back({static_cast<ClockSeconds>(std::floor(x.start)), static_cast<ClockSeconds>(std::ceil(x.end))});
        exclusionList.push_back({{"from", clockText(x.start)}, {"to", clockText(x.end)}, {"fromT", clockJson(x.start)},
                                 {"toT", clockJson(x.end)}, {"reason", x.reason}, {"source", "line " + std::to_string(x.line)}});
    }
    // An event inside an excluded span is left out with it.
    for (structReportEvent& e : events.events)
        for (const structExclusion& x : options.exclusions)
            if (e.lamaxTime >= x.start && e.lamaxTime < x.end)
                e.excluded = true;
    for (const structReportEvent& e : events.events)
        if (e.excluded)
            excluded.push_back({static_cast<ClockSeconds>(std::floor(e.start)), static_cast<ClockSeconds>(std::ceil(e.end))});
    excluded = mergeSpans(std::move(excluded));

    // The broadband Leq series, read row by row. Each value stands for the Leq length before its
    // time (never reaching back before the value before it). It gives what the general rows
    // cannot: where the records of a row at a gap begin and end, to the second, and the hours,
    // periods and gaps to its resolution.
    std::vector<structFinerCover> cover(generalRows);
    structHourSums leqHours, leqKept;
    json leqGaps = json::array();
    size_t leqGapCount = 0;
    ClockSeconds previousEnd = 0;
    ClockSeconds resultsEnd = 0;
    int endSlack = 0;
    size_t g = 0;
    std::unique_ptr<SeriesOut> leqOut;
    int leqSeconds = 0;
    auto onLeqRow = [&](const structResultRow& row) {
        const ClockSeconds end = row.endTime;
        ClockSeconds start = end - leqSeconds;
        if (previousEnd != 0 && start > previousEnd) {
            if (leqGaps.size() < kListedSpans)
                leqGaps.push_back(spanEntry(previousEnd, start));
            ++leqGapCount;
        }
        if (previousEnd != 0)
            start = std::max(start, previousEnd);
        previousEnd = end;
        resultsEnd = end;
        const double value = row.values.empty() ? std::nan("") : row.values[0];
        leqHours.add(start, end, value);
        addKept(leqKept, start, end, value, excluded);
        while (g < generalRows && general.rows[g].endTime < end)
            ++g;
        if (g < generalRows && general.rows[g].endTime - general.intervalSeconds < end && !std::isnan(value)) {
            structFinerCover& c = cover[g];
            c.first = c.seconds ? std::min(c.first, start) : start;
            c.last = std::max(c.last, end);
            c.seconds += end - start;
        }
        leqOut->add(end, &value);
    };
    structResultFile leq;
    if (!session.leq.empty()) {
        // The header decides how the series goes out: whole, or in day files.
        structResultFile firstHeader;
        for (const structFoundFile& part : session.leq) {
            firstHeader = streamResultFile(part.path, [](const structResultRow&) {}, [](const structResultFile&) { return false; });
            if (firstHeader.headerRead)
                break;
        }
        if (firstHeader.headerRead) {
            leqSeconds = firstHeader.leqSeconds;
            leqOut = std::make_unique<SeriesOut>("leq", 1, chunkSeries(firstHeader, 1),
                                                 overviewWidth(firstHeader.sessionStart, firstHeader.sessionStop, leqSeconds), sink);
        }
        leq = streamParts(session.leq, log, [&](const structResultRow& row) {
            if (leqOut)
                onLeqRow(row);
        });
    }
    const bool hasLeq = leq.headerRead && previousEnd != 0;
    if (hasLeq) {
        json out = leqOut->finish();
        report.chunksFailed = report.chunksFailed || leqOut->failed();
        out["seconds"] = leq.leqSeconds;
        out["weighting"] = weightingLetter(headerValue(leq, kKeyFrequencyWeighting));
        data["leq"] = std::move(out);
        endSlack = leq.leqSeconds;
        if (!info.headerRead)
            info = leq;
    }
    leqOut.reset();

    if (report.hasGeneral) {
        const std::vector<structLevelSpan> spans = measuredSpans(general, general.column(kColumnLeq), hasLeq ? cover : std::vector<structFinerCover>());
        structHourSums rowHours, rowKept;
        for (const structLevelSpan& span : spans) {
            rowHours.add(span.start, span.end, span.levelDb);
            // Without a finer series a row keeps its level over the share of its time not left out.
            addKept(rowKept, span.start, span.end, span.levelDb, excluded);
        }
        // The Leq series is the finest series when it covers what the rows cover (audio the
        // whole session); a triggered session has a Leq series only where it recorded audio.
        const bool fromLeq = hasLeq && leqHours.seconds() * 100 >= rowHours.seconds() * 98;
        const structHourSums& hours = fromLeq ? leqHours : rowHours;
        const int resolution = fromLeq ? leq.leqSeconds : general.intervalSeconds;
        data["coverage"] = {{"source", fromLeq ? "the " + std::to_string(leq.leqSeconds) + " s Leq series"
                                               : "the " + std::to_string(general.intervalSeconds / 60) + " min statistics rows"},
                            {"resolution", resolution}};
        addGeneral(general, spans, hours, fromLeq ? leqKept : rowKept, report, settings);
        json gaps = json::array();
        size_t gapCount = 0;
        if (fromLeq) {
            gaps = std::move(leqGaps);
            gapCount = leqGapCount;
        } else {
            for (size_t i = 1; i < spans.size(); ++i)
                if (spans[i].start > spans[i - 1].end) {
                    if (gaps.size() < kListedSpans)
                        gaps.push_back(spanEntry(spans[i - 1].end, spans[i].start));
                    ++gapCount;
                }
        }
        data["quality"]["gaps"] = gaps;
        data["quality"]["gapCount"] = gapCount;
        if (!general.rows.empty()) {
            resultsEnd = general.rows.back().endTime;
            endSlack = 0;
        }
    }
    std::vector<structResultRow>().swap(general.rows);

    // The band Leq series: the spectrogram, and the seconds of audio over the overload threshold
    // that its Overload column counts.
    if (!session.bandLeq.empty()) {
        structResultFile firstHeader;
        for (const structFoundFile& part : session.bandLeq) {
            firstHeader = streamResultFile(part.path, [](const structResultRow&) {}, [](const structResultFile&) { return false; });
            if (firstHeader.headerRead)
                break;
        }
        std::vector<size_t> columns;
        json names = json::array();
        for (size_t c = 0; c < firstHeader.valueColumns.size(); ++c)
            if (bandFrequencyHz(firstHeader.valueColumns[c]) > 0.0) {
                columns.push_back(c);
                names.push_back(firstHeader.valueColumns[c]);
            }
        if (firstHeader.headerRead && !columns.empty()) {
            SeriesOut out("spectrogram", columns.size(), chunkSeries(firstHeader, columns.size()),
                          overviewWidth(firstHeader.sessionStart, firstHeader.sessionStop, firstHeader.leqSeconds), sink);
            std::vector<double> values(columns.size());
            json clipped = json::array();
            size_t clippedSpans = 0;
            int64_t clippedSeconds = 0;
            ClockSeconds clipFrom = 0, clipTo = 0, previous = 0;
            int64_t clipCount = 0;
            auto closeClip = [&]() {
                if (clipCount == 0)
                    return;
                if (clipped.size() < kListedSpans)
                    clipped.push_back({{"from", formatClock(clipFrom, true)}, {"to", formatClock(clipTo, true)},
                                       {"t", clipTo}, {"seconds", clipCount}});
                ++clippedSpans;
                clipCount = 0;
            };
            size_t rows = 0;
            const structResultFile bandLeq = streamParts(session.bandLeq, log, [&](const structResultRow& row) {
                for (size_t c = 0; c < columns.size(); ++c)
                    values[c] = row.values[columns[c]];
                out.add(row.endTime, values.data());
                ++rows;
                const ClockSeconds start = row.endTime - firstHeader.leqSeconds;
                if (row.overload > 0) {
                    // Overloaded values that follow each other make one span.
                    if (clipCount == 0 || start > previous)
                        closeClip();
                    if (clipCount == 0)
                        clipFrom = std::max(start, previous);
                    clipTo = row.endTime;
                    clipCount += row.overload;
                    clippedSeconds += row.overload;
                } else {
                    closeClip();
                }
                previous = row.endTime;
            });
            closeClip();
            if (bandLeq.headerRead && rows > 0) {
                json spectrogram = out.finish();
                report.chunksFailed = report.chunksFailed || out.failed();
                spectrogram["bands"] = names;
                spectrogram["seconds"] = bandLeq.leqSeconds;
                spectrogram["weighting"] = weightingLetter(headerValue(bandLeq, kKeyFrequencyWeighting));
                data["spectrogram"] = std::move(spectrogram);
                data["quality"]["clipped"] = clipped;
                data["quality"]["clippedSpans"] = clippedSpans;
                data["quality"]["clippedSeconds"] = clippedSeconds;
            }
        } else {
            streamParts(session.bandLeq, log, [](const structResultRow&) {});
        }
    }

    // Spectrum: per band the session Leq (energy mean weighted by the rows' durations) and the
    // highest Lmax.
    json bandNames = json::array(), bandLeqs = json::array(), bandLmax = json::array();
    std::string bandWeighting, bandTimeWeighting;
    for (const structFoundFile& found : session.bands) {
        const structResultFile band = readResultFile(found.path);
        log.add(found, &band);
        if (!band.headerRead || band.rows.empty())
            continue;
        const int lmaxColumn = band.column(kColumnLmax);
        structEnergySum sum;
        for (const structLevelSpan& span : rowSpans(band, band.column(kColumnLeq)))
            sum.add(span.levelDb, span.end - span.start);
        double highest = NAN;
        for (const structResultRow& row : band.rows)
            if (lmaxColumn >= 0)
                highest = std::fmax(highest, row.values[static_cast<size_t>(lmaxColumn)]);
        bandNames.push_back(band.bandName);
        bandLeqs.push_back(level(sum.leqDb(), 100.0));
        bandLmax.push_back(level(highest));
        bandWeighting = weightingLetter(headerValue(band, kKeyFrequencyWeighting));
        bandTimeWeighting = headerValue(band, kKeyTimeAveraging);
    }
    if (!bandNames.empty())
        data["spectrum"] = {{"bands", bandNames},
                            {"leq", bandLeqs},
                            {"lmax", bandLmax},
                            {"weighting", bandWeighting},
                            {"timeWeighting", bandTimeWeighting}};

    if (!session.filtered.empty()) {
        const structFoundFile& found = session.filtered.front();
        const structResultFile filtered = readResultFile(found.path);
        log.add(found, &filtered);
        const int leqColumn = filtered.column(kColumnLeq);
        const int lmaxColumn = filtered.column(kColumnLmax);
        if (filtered.headerRead && !filtered.rows.empty() && leqColumn >= 0 && lmaxColumn >= 0) {
            const ClockSeconds t0 = filtered.rows.front().endTime;
            data["filtered"] = {{"name", filterLabel(found, filtered)},
                                {"t0", t0},
                                {"t", timeColumn(filtered.rows, t0)},
                                {"leq", valueColumn(filtered.rows, static_cast<size_t>(leqColumn))},
                                {"lmax", valueColumn(filtered.rows, static_cast<size_t>(lmaxColumn))},
                                {"intervalSeconds", filtered.intervalSeconds}};
        }
    }
    for (const structFoundFile& found : session.unreadable)
        log.add(found, nullptr);

    if (info.headerRead) {
        if (resultsEnd > 0 && resultsEnd + endSlack < info.sessionStop) {
            const bool sameDay = formatDate(resultsEnd) == formatDate(info.sessionStop);
            auto when = [&](ClockSeconds t) {
                const std::string text = formatClock(t, t % 60 != 0);
                return sameDay ? text.substr(11) : text;
            };
            data["resultsEnd"] = "results end at " + when(resultsEnd) + ", the session ran to " + when(info.sessionStop);
            data["notes"].insert(data["notes"].begin(), "The " + data["resultsEnd"].get<std::string>() +
                                 " (the run that wrote them was stopped before it finished).");
        }
        data["title"] = headerValue(info, "Measurement Title");
        data["serial"] = headerValue(info, "Logger Serial Number");
        data["start"] = formatClock(info.sessionStart, true);
        data["stop"] = formatClock(info.sessionStop, true);
    }

    if (report.hasEvents) {
        json list = json::array();
        for (const structReportEvent& e : events.events)
            list.push_back({{"n", e.number}, {"start", clockText(e.start)}, {"startT", clockJson(e.start)},
                            {"endT", clockJson(e.end)}, {"duration", level(e.duration)}, {"laeq", level(e.laeq)},
                            {"lae", level(e.lae)}, {"lamax", level(e.lamax)}, {"lamaxT", clockJson(e.lamaxTime)},
                            {"lcmax", level(e.lcmax)}, {"flags", e.flags}, {"clip", e.clip}, {"excluded", e.excluded}});
        // The clips as the page links them: relative to the report folder, one level down.
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path clipDir = fs::path(session.directory) / (session.name + "_" + kEventsTag);
        const fs::path reportDir = fs::absolute(fs::path(session.directory) / (session.folderLayout ? ".." : "") / "report", ec);
        const fs::path relative = fs::absolute(clipDir, ec).lexically_normal().lexically_relative(reportDir.lexically_normal());
        json eventsData = {{"list", list}, {"relative", events.relative}, {"threshold", events.thresholdDb},
                           {"clipDir", relative.generic_string()}, {"excludeColumn", events.hasExcludeColumn}};
        if (!spectra.bands.empty()) {
            json byNumber = json::object();
            for (const auto& [n, levels] : spectra.levels) {
                json v = json::array();
                for (double l : levels)
                    v.push_back(level(l));
                byNumber[std::to_string(n)] = v;
            }
            eventsData["spectra"] = {{"bands", spectra.bands}, {"levels", byNumber}};
        }
        report.above = countAbove(events, report.periods, options.aboveLevels);
        json above = json::array();
        for (size_t i = 0; i < report.above.size(); i += options.aboveLevels.size()) {
            json counts = json::array();
            for (size_t k = 0; k < options.aboveLevels.size(); ++k)
                counts.push_back(report.above[i + k].counted ? json(report.above[i + k].count) : json(nullptr));
            above.push_back({{"day", formatDate(report.above[i].day)}, {"period", report.above[i].period}, {"counts", counts}});
        }
        eventsData["above"] = {{"levels", options.aboveLevels}, {"rows", above}};
        // The loudest event of each night that was measured.
        json nights = json::array();
        for (const structPeriodRow& p : report.periods) {
            if (p.kind != PeriodKind::Night || p.measuredSeconds == 0)
                continue;
            const structReportEvent* loudest = nullptr;
            for (const structReportEvent& e : events.events)
                if (!e.excluded && e.lamaxTime >= static_cast<double>(p.start) && e.lamaxTime < static_cast<double>(p.end) &&
                    (!loudest || e.lamax > loudest->lamax))
                    loudest = &e;
            nights.push_back({{"day", formatDate(p.day)}, {"lamax", loudest ? level(loudest->lamax) : json(nullptr)},
                              {"at", loudest ? clockText(loudest->lamaxTime) : std::string()}});
        }
        eventsData["nights"] = nights;
        data["events"] = std::move(eventsData);
    }
    if (!options.exclusionFile.empty() || !exclusionList.empty() ||
        std::any_of(events.events.begin(), events.events.end(), [](const structReportEvent& e) { return e.excluded; }))
        data["exclusions"] = {{"file", options.exclusionFile}, {"spans", exclusionList}};

    json summary = {{"name", session.name},
                    {"page", session.pageName + ".html"},
                    {"problems", data["problems"].size()}};
    for (const char* key : {"title", "start", "stop", "weighting", "timeWeighting", "intervalMinutes", "periods", "resultsEnd"})
        if (data.contains(key))
            summary[key] = data[key];
    // The survey page: the session's finest broadband series (the overview of its Leq series, else
    // its statistics rows where they were measured) and its periods over the whole survey.
    if (data.contains("leq")) {
        const json& leqData = data["leq"];
        summary["series"] = {{"kind", "leq"}, {"seconds", leqData["seconds"]}, {"t0", leqData["t0"]}, {"overview", leqData["overview"]}};
    } else if (data.contains("general")) {
        const json& rowsData = data["general"];
        const auto columns = rowsData["columns"].get<std::vector<std::string>>();
        const auto leqAt = std::find(columns.begin(), columns.end(), kColumnLeq);
        if (leqAt != columns.end())
            summary["series"] = {{"kind", "rows"}, {"t0", rowsData["t0"]}, {"from", rowsData["from"]}, {"to", rowsData["to"]},
                                 {"v", rowsData["values"][static_cast<size_t>(leqAt - columns.begin())]},
                                 {"intervalSeconds", rowsData["intervalSeconds"]}};
    }
    if (data.contains("coverage"))
        summary["coverage"] = data["coverage"];
    json survey = json::array();
    for (const structPeriodSummary& p : summarisePeriods(report.periods))
        survey.push_back({{"period", p.name},
                          {"composite", p.composite},
                          {"days", p.days},
                          {"leq", p.hasLevel ? level(p.leqDb, 100.0) : json(nullptr)},
                          {"measured", p.measuredMinutes},
                          {"length", p.periodMinutes}});
    summary["survey"] = survey;
    report.summary = summary;
    return report;
}
