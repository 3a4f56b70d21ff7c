// Session page data: series as columns of numbers (times in seconds from the first row), so a
// week of 1 s values stays a few megabytes and is parsed by the browser in one go.
#include "report/report_data.h"

#include <cmath>
#include <cstdio>
#include <map>

using nlohmann::json;

namespace {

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
    void add(const structFoundFile& found, const structResultFile* file, const char* part = nullptr)
    {
        json entry = {{"name", found.fileName},
                      {"what", found.kind == ResultKind::Unknown ? "result file" : kindText(found.kind)}};
        if (part)
            entry["what"] = std::string(kindText(found.kind)) + ", " + part;
        std::string problem = found.problem;
        if (file) {
            entry["rows"] = file->rows.size();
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

// Reads the part files of a Leq series into one file (rows in time order, header of the first).
structResultFile readParts(const std::vector<structFoundFile>& parts, FileLog& log)
{
    structResultFile joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        structResultFile file = readResultFile(parts[i].path);
        log.add(parts[i], &file, parts.size() > 1 ? (i == 0 ? "first part" : "continued") : nullptr);
        if (!file.headerRead)
            continue;
        if (!joined.headerRead) {
            joined = std::move(file);
            continue;
        }
        if (file.valueColumns != joined.valueColumns)
            continue;
        // Parts follow each other; a row not later than the last one is not repeated.
        for (structResultRow& row : file.rows)
            if (joined.rows.empty() || row.endTime > joined.rows.back().endTime)
                joined.rows.push_back(std::move(row));
    }
    return joined;
}

void addGeneral(const structResultFile& general, structSessionReport& report, const structPeriodSettings& settings)
{
    json& data = report.data;
    const ClockSeconds t0 = general.rows.empty() ? general.sessionStart : general.rows.front().endTime;
    json columns = json::array();
    json values = json::array();
    // The level columns: Leq, Lmax, the percentile levels and Lmin.
    for (size_t c = 0; c < general.valueColumns.size(); ++c) {
        const std::string& name = general.valueColumns[c];
        if (name == "Temp" || name == "Battery")
            continue;
        columns.push_back(name);
        values.push_back(valueColumn(general.rows, c));
    }
    json overload = json::array();
    json errors = json::array();
    for (size_t i = 0; i < general.rows.size(); ++i) {
        if (general.rows[i].overload)
            overload.push_back(i);
        if (general.rows[i].errorMarker)
            errors.push_back(i);
    }
    data["general"] = {{"t0", t0},
                       {"t", timeColumn(general.rows, t0)},
                       {"columns", columns},
                       {"values", values},
                       {"overload", overload},
                       {"errors", errors},
                       {"intervalSeconds", general.intervalSeconds}};

    // Data quality: overloaded intervals, intervals the logger clock found a gap in, the lowest
    // battery value, and stretches without rows of at least one whole interval.
    json quality;
    json overloadTimes = json::array();
    json errorTimes = json::array();
    for (size_t i = 0; i < general.rows.size(); ++i) {
        if (general.rows[i].overload)
            overloadTimes.push_back(formatClock(general.rows[i].endTime));
        if (general.rows[i].errorMarker)
            errorTimes.push_back(formatClock(general.rows[i].endTime));
    }
    quality["overload"] = overloadTimes;
    quality["errors"] = errorTimes;
    const int battery = general.column("Battery");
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
    json gaps = json::array();
    for (size_t i = 1; i < general.rows.size(); ++i) {
        const ClockSeconds from = general.rows[i - 1].endTime;
        const ClockSeconds to = general.rows[i].endTime - general.intervalSeconds;
        if (to - from >= general.intervalSeconds)
            gaps.push_back({{"from", formatClock(from)}, {"to", formatClock(to)}, {"minutes", (to - from) / 60}});
    }
    quality["gaps"] = gaps;
    data["quality"] = quality;

    json hourly = json::array();
    for (const structHourRow& h : computeHourly(general))
        hourly.push_back({{"hour", formatClock(h.hour)},
                          {"minutes", h.measuredMinutes},
                          {"leq", level(h.leqDb, 100.0)},
                          {"lmax", level(h.lmaxDb)},
                          {"l90Low", level(h.l90LowDb)},
                          {"l90High", level(h.l90HighDb)}});
    data["hourly"] = hourly;

    report.periods = computePeriods(rowSpans(general, general.column("Leq")), settings);
    json periods = json::array();
    for (const structPeriodRow& p : report.periods)
        periods.push_back({{"day", formatDate(p.day)},
                           {"period", periodName(p.kind)},
                           {"start", formatClock(p.start)},
                           {"end", formatClock(p.end)},
                           {"leq", p.hasLevel ? level(p.leqDb, 100.0) : json(nullptr)},
                           {"measured", p.measuredMinutes},
                           {"length", p.periodMinutes}});
    data["periods"] = periods;
}

void addLeq(const structResultFile& leq, json& data)
{
    if (!leq.headerRead || leq.rows.empty())
        return;
    const ClockSeconds t0 = leq.rows.front().endTime;
    json overload = json::array();
    for (size_t i = 0; i < leq.rows.size(); ++i)
        if (leq.rows[i].overload)
            overload.push_back(i);
    data["leq"] = {{"t0", t0},
                   {"t", timeColumn(leq.rows, t0)},
                   {"v", valueColumn(leq.rows, 0)},
                   {"overload", overload},
                   {"seconds", leq.leqSeconds},
                   {"weighting", weightingLetter(headerValue(leq, "Frequency Weighting"))}};
}

void addSpectrogram(const structResultFile& bandLeq, json& data)
{
    if (!bandLeq.headerRead || bandLeq.rows.empty())
        return;
    std::vector<size_t> columns;
    json names = json::array();
    for (size_t c = 0; c < bandLeq.valueColumns.size(); ++c)
        if (bandFrequencyHz(bandLeq.valueColumns[c]) > 0.0) {
            columns.push_back(c);
            names.push_back(bandLeq.valueColumns[c]);
        }
    if (columns.empty())
        return;
    const ClockSeconds t0 = bandLeq.rows.front().endTime;
    json v = json::array();
    for (const structResultRow& row : bandLeq.rows)
        for (size_t c : columns)
            v.push_back(level(row.values[c]));
    data["spectrogram"] = {{"t0", t0},
                           {"t", timeColumn(bandLeq.rows, t0)},
                           {"bands", names},
                           {"v", v},
                           {"seconds", bandLeq.leqSeconds},
                           {"weighting", weightingLetter(headerValue(bandLeq, "Frequency Weighting"))}};
}

// "BPF" and, with -bin names, the edges: "BPF-250-1000_A_5_F.csv".
std::string filterLabel(const structFoundFile& found, const structResultFile& file)
{
    static const std::map<std::string, std::string> kNames = {
        {"LPF", "Low-pass"}, {"HPF", "High-pass"}, {"BPF", "Band-pass"}, {"BSF", "Band-stop"}, {"APF", "All-pass"}};
    auto it = kNames.find(file.bandName);
    std::string label = it == kNames.end() ? file.bandName : it->second + " (" + file.bandName + ")";
    const std::string prefix = file.bandName + "-";
    if (found.fileName.compare(0, prefix.size(), prefix) == 0) {
        unsigned f1 = 0, f2 = 0;
        if (std::sscanf(found.fileName.c_str() + prefix.size(), "%u-%u_", &f1, &f2) == 2) {
            if (file.bandName == "LPF" || file.bandName == "HPF")
                label += " " + std::to_string(f1) + " Hz";
            else if (file.bandName == "BPF" || file.bandName == "BSF")
                label += " " + std::to_string(f1) + "–" + std::to_string(f2) + " Hz";
        }
    }
    return label + ", " + weightingLetter(headerValue(file, "Frequency Weighting")) + "-weighted, " +
           headerValue(file, "Time Averaging");
}

} // namespace

std::string weightingLetter(const std::string& headerValue)
{
    const size_t dash = headerValue.find("-Weighted");
    return dash == std::string::npos ? headerValue : headerValue.substr(0, dash);
}

structSessionReport buildSessionReport(const structReportSession& session, const structPeriodSettings& settings)
{
    structSessionReport report;
    json& data = report.data;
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
    const structResultFile* info = nullptr;
    structResultFile general;
    if (!session.general.empty()) {
        general = readResultFile(session.general.front().path);
        log.add(session.general.front(), &general);
        if (general.headerRead) {
            info = &general;
            report.hasGeneral = true;
            data["weighting"] = weightingLetter(headerValue(general, "Frequency Weighting"));
            data["timeWeighting"] = headerValue(general, "Time Averaging");
            data["intervalMinutes"] = general.intervalSeconds / 60;
            addGeneral(general, report, settings);
        }
    } else {
        data["problems"].push_back("No general statistics file was found for this session.");
    }

    // The long series are let go as soon as their page data is made.
    structResultFile leq = readParts(session.leq, log);
    addLeq(leq, data);
    std::vector<structResultRow>().swap(leq.rows);
    if (!info && leq.headerRead)
        info = &leq;

    structResultFile bandLeq = readParts(session.bandLeq, log);
    addSpectrogram(bandLeq, data);
    std::vector<structResultRow>().swap(bandLeq.rows);

    // Spectrum: per band the session Leq (energy mean weighted by the rows' durations) and the
    // highest Lmax.
    json bandNames = json::array(), bandLeqs = json::array(), bandLmax = json::array();
    std::string bandWeighting, bandTimeWeighting;
    for (const structFoundFile& found : session.bands) {
        const structResultFile band = readResultFile(found.path);
        log.add(found, &band);
        if (!band.headerRead || band.rows.empty())
            continue;
        const int lmaxColumn = band.column("Lmax");
        structEnergySum sum;
        for (const structLevelSpan& span : rowSpans(band, band.column("Leq")))
            sum.add(span.levelDb, span.end - span.start);
        double highest = NAN;
        for (const structResultRow& row : band.rows)
            if (lmaxColumn >= 0)
                highest = std::fmax(highest, row.values[static_cast<size_t>(lmaxColumn)]);
        bandNames.push_back(band.bandName);
        bandLeqs.push_back(level(sum.leqDb(), 100.0));
        bandLmax.push_back(level(highest));
        bandWeighting = weightingLetter(headerValue(band, "Frequency Weighting"));
        bandTimeWeighting = headerValue(band, "Time Averaging");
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
        const int leqColumn = filtered.column("Leq");
        const int lmaxColumn = filtered.column("Lmax");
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

    if (info) {
        data["title"] = headerValue(*info, "Measurement Title");
        data["serial"] = headerValue(*info, "Logger Serial Number");
        data["start"] = formatClock(info->sessionStart, true);
        data["stop"] = formatClock(info->sessionStop, true);
    }

    json summary = {{"name", session.name},
                    {"page", session.pageName + ".html"},
                    {"problems", data["problems"].size()}};
    for (const char* key : {"title", "start", "stop", "weighting", "timeWeighting", "intervalMinutes", "periods"})
        if (data.contains(key))
            summary[key] = data[key];
    report.summary = summary;
    return report;
}
