// The general statistics rows of a session page: the levels over time, the data quality, the
// hourly table and the periods.
#include <cmath>

#include "report/session_parts.h"

using nlohmann::json;

namespace {

// The level columns (Leq, Lmax, the percentile levels and Lmin) over the spans their records
// cover ("from", "to"), with the rows that carry overload or the gap marker.
json generalSeries(const structResultFile& general, const std::vector<structLevelSpan>& spans)
{
    const ClockSeconds t0 = general.rows.empty() ? general.sessionStart : general.rows.front().endTime;
    json columns = json::array();
    json values = json::array();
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
    for (size_t i = 0; i < general.rows.size(); ++i) {
        if (general.rows[i].overload)
            overload.push_back(i);
        if (general.rows[i].errorMarker)
            errors.push_back(i);
    }
    return {{"t0", t0},
            {"t", timeColumn(general.rows, t0)},
            {"from", from},
            {"to", to},
            {"columns", columns},
            {"values", values},
            {"overload", overload},
            {"errors", errors},
            {"intervalSeconds", general.intervalSeconds}};
}

// Data quality: the rows whose Overload column is set (error records or gaps in their interval),
// the rows with the gap marker, the lowest battery value.
void addQuality(const structResultFile& general, json& quality)
{
    json overloadTimes = json::array();
    json errorTimes = json::array();
    for (const structResultRow& row : general.rows) {
        if (row.overload)
            overloadTimes.push_back(formatClock(row.endTime));
        if (row.errorMarker)
            errorTimes.push_back(formatClock(row.endTime));
    }
    quality["overload"] = overloadTimes;
    quality["errors"] = errorTimes;
    const int battery = general.column(kColumnBattery);
    if (battery < 0)
        return;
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
        quality["lowestBattery"] = {{"value", pageLevel(lowest)}, {"at", formatClock(at)}};
}

json hourlyTable(const structResultFile& general, const std::vector<structLevelSpan>& spans, const structHourSums& hours)
{
    json hourly = json::array();
    for (const structHourRow& h : computeHourly(hours, general, spans))
        hourly.push_back({{"hour", formatClock(h.hour)},
                          {"minutes", pageLevel(static_cast<double>(h.measuredSeconds) / 60.0)},
                          {"leq", unroundedLevel(h.leqDb)},
                          {"lmax", pageLevel(h.lmaxDb)},
                          {"l90Low", pageLevel(h.l90LowDb)},
                          {"l90High", pageLevel(h.l90HighDb)}});
    return hourly;
}

json periodsTable(const std::vector<structPeriodRow>& rows)
{
    json periods = json::array();
    for (const structPeriodRow& p : rows)
        periods.push_back({{"day", formatDate(p.day)},
                           {"period", p.name},
                           {"composite", p.kind == PeriodKind::Den},
                           {"start", formatClock(p.start)},
                           {"end", formatClock(p.end)},
                           {"leq", p.hasLevel ? unroundedLevel(p.leqDb) : json(nullptr)},
                           {"measured", p.measuredMinutes},
                           {"length", p.periodMinutes},
                           {"leqKept", p.hasKeptLevel ? unroundedLevel(p.keptLeqDb) : json(nullptr)},
                           {"excludedMin", pageLevel(static_cast<double>(p.excludedSeconds) / 60.0)}});
    return periods;
}

} // namespace

structResultFile readGeneralFile(const structReportSession& session, FileLog& log)
{
    if (session.general.empty()) {
        log.addProblem("No general statistics file was found for this session.");
        return structResultFile();
    }
    structResultFile general = readResultFile(session.general.front().path);
    log.add(session.general.front(), &general);
    return general;
}

void addGeneralRows(const structResultFile& general, const structLeqPart& leq, const std::vector<structSecondSpan>& excluded,
                    const structPeriodSettings& settings, json& data, std::vector<structPeriodRow>& periods)
{
    const std::vector<structLevelSpan> spans =
        measuredSpans(general, general.column(kColumnLeq), leq.read ? leq.cover : std::vector<structFinerCover>());
    structHourSums rowHours, rowKept;
    for (const structLevelSpan& span : spans) {
        rowHours.add(span.start, span.end, span.levelDb);
        // Without a finer series a row keeps its level over the share of its time not left out.
        addKept(rowKept, span.start, span.end, span.levelDb, excluded);
    }
    // The Leq series is the finest series when it covers what the rows cover (audio the whole
    // session); a triggered session has a Leq series only where it recorded audio.
    const bool fromLeq = leq.read && leq.hours.seconds() * 100 >= rowHours.seconds() * 98;
    const structHourSums& hours = fromLeq ? leq.hours : rowHours;
    const int leqSeconds = leq.header.leqSeconds;
    data["coverage"] = {{"source", fromLeq ? "the " + std::to_string(leqSeconds) + " s Leq series"
                                           : "the " + std::to_string(general.intervalSeconds / 60) + " min statistics rows"},
                        {"resolution", fromLeq ? leqSeconds : general.intervalSeconds}};
    data["general"] = generalSeries(general, spans);
    addQuality(general, data["quality"]);
    data["hourly"] = hourlyTable(general, spans, hours);
    periods = computePeriods(hourSpans(hours), settings);
    addWithoutExcluded(periods, fromLeq ? leq.kept : rowKept, settings);
    data["periods"] = periodsTable(periods);

    json gaps = json::array();
    size_t gapCount = 0;
    if (fromLeq) {
        gaps = leq.gaps;
        gapCount = leq.gapCount;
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
}
