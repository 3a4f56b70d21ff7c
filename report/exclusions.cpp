// Exclusion spans: read from the exclusion file, widened to whole seconds and taken out of the
// hour sums of a session's levels.
#include "report/exclusions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/page_json.h"

using nlohmann::json;

// The first non-blank line is taken as the header whatever it holds, and it is never returned as a
// row. A file that lacks its header therefore loses its first data line as well as reporting the
// problem.
std::vector<structCsvLine> readHandWrittenCsv(const std::string& fileName, const std::string& text, const std::string& header,
                                              std::vector<std::string>& problems)
{
    std::vector<structCsvLine> rows;
    bool headerSeen = false;
    for (structCsvLine line : readCsvLines(text)) {
        for (std::string& s : line.fields)
            s = trimField(s);
        // A blank line reads as a single empty field. Skipping it here keeps blank lines before
        // the header from being taken for the header.
        if (line.fields.empty() || (line.fields.size() == 1 && line.fields[0].empty()))
            continue;
        if (headerSeen) {
            rows.push_back(std::move(line));
            continue;
        }
        headerSeen = true;
        // The trimmed fields are joined again with commas, so " Session , Start,End,Reason" still
        // matches the header.
        std::string first;
        for (const std::string& s : line.fields)
            first += (first.empty() ? "" : ",") + s;
        if (first != header)
            problems.push_back(fileName + " line " + std::to_string(line.line) + ": the first line must be the header " + header);
    }
    // Only blank lines or no text at all reach this point.
    if (!headerSeen)
        problems.push_back(fileName + " line 1: the file is empty; the header " + header + " is missing");
    return rows;
}

bool parseIsoClock(const std::string& text, double& t)
{
    int y = 0;
    unsigned mo = 0, d = 0;
    int used = 0;
    // %n records how many characters the date and the whitespace after it used. Requiring 11, with
    // dashes at positions 4 and 7, allows exactly "YYYY-MM-DD " and rejects short years or
    // one-digit months. For example, "2026-03-05 14:00:00.3" gives y 2026, mo 3, d 5, used 11.
    if (text.size() < 19 || std::sscanf(text.c_str(), "%4d-%2u-%2u %n", &y, &mo, &d, &used) != 3 || used != 11 ||
        text[4] != '-' || text[7] != '-' || !isCalendarDate(y, mo, d))
        return false;
    double sec = 0.0;
    if (!parseTimeOfDay(text.substr(11), sec))
        return false;
    // Midnight of the date is converted to clock seconds, then the time of day is added:
    // 14:00:00.3 adds 50400.3.
    t = static_cast<double>(clockFromCivil(y, mo, d, 0, 0, 0)) + sec;
    return true;
}

std::vector<structExclusion> parseExclusionText(const std::string& fileName, const std::string& text,
                                                const std::multimap<std::string, structSessionTimes>& sessions,
                                                std::vector<std::string>& problems)
{
    std::vector<structExclusion> out;
    // problems may already hold the caller's entries. Only the entries added here decide whether
    // the exclusions are dropped.
    const size_t before = problems.size();
    auto bad = [&](size_t line, const std::string& what) {
        problems.push_back(fileName + " line " + std::to_string(line) + ": " + what);
    };
    // A wrong or missing header also adds a problem, so it discards every line of the file.
    for (const structCsvLine& line : readHandWrittenCsv(fileName, text, "Session,Start,End,Reason", problems)) {
        const std::vector<std::string>& f = line.fields;
        // The checks run in order and the first one that fails is the only problem named for that
        // line.
        if (!line.complete) {
            bad(line.line, "a quoted field is not closed");
            continue;
        }
        if (f.size() != 4) {
            bad(line.line, "is not a CSV line of four fields (Session,Start,End,Reason)");
            continue;
        }
        structExclusion x;
        x.session = f[0];
        x.reason = f[3];
        x.line = line.line;
        if (!parseIsoClock(f[1], x.start)) {
            bad(line.line, "the start \"" + f[1] + "\" is not a time YYYY-MM-DD hh:mm:ss[.t]");
            continue;
        }
        if (!parseIsoClock(f[2], x.end)) {
            bad(line.line, "the end \"" + f[2] + "\" is not a time YYYY-MM-DD hh:mm:ss[.t]");
            continue;
        }
        if (x.end <= x.start) {
            bad(line.line, "the end " + f[2] + " is not after the start " + f[1]);
            continue;
        }
        if (x.session.empty()) {
            bad(line.line, "no session named (a session's name or *)");
            continue;
        }
        if (x.session != "*" && !sessions.count(x.session)) {
            bad(line.line, "there is no session \"" + x.session + "\" in the results");
            continue;
        }
        // A span counts as inside when it overlaps a matching session's [start, stop). A span that
        // only touches an edge does not count. For "*" any session is enough, and a name listed
        // several times in the multimap needs only one overlapping entry.
        bool inside = false;
        for (const auto& [name, times] : sessions)
            if ((x.session == "*" || name == x.session) && x.start < static_cast<double>(times.stop) &&
                x.end > static_cast<double>(times.start))
                inside = true;
        if (!inside) {
            bad(line.line, "the span " + f[1] + " to " + f[2] + " lies outside " +
                               (x.session == "*" ? std::string("every session") : "the session \"" + x.session + "\""));
            continue;
        }
        out.push_back(x);
    }
    // Exclusions are all or nothing: a single bad line leaves none in force.
    if (problems.size() != before)
        out.clear();
    return out;
}

std::vector<structSecondSpan> mergeSpans(std::vector<structSecondSpan> spans)
{
    // Merging needs the spans in order of start, so it can compare each span only with the last
    // span kept.
    std::sort(spans.begin(), spans.end(), [](const structSecondSpan& a, const structSecondSpan& b) { return a.start < b.start; });
    std::vector<structSecondSpan> out;
    for (const structSecondSpan& s : spans) {
        // Empty or reversed spans are dropped rather than kept as zero-length spans.
        if (s.end <= s.start)
            continue;
        // Spans that touch merge as well: [10,20) and [20,30) give [10,30).
        if (!out.empty() && s.start <= out.back().end)
            out.back().end = std::max(out.back().end, s.end);
        else
            out.push_back(s);
    }
    return out;
}

void addKept(structHourSums& sums, ClockSeconds start, ClockSeconds end, double levelDb,
             const std::vector<structSecondSpan>& excluded)
{
    // excluded must be sorted and merged, as mergeSpans returns it, so the span ends rise and
    // upper_bound can be used. The search finds the first span ending after start. For example,
    // with spans [100,110) and [120,130), adding [105,125) keeps only 110 to 120.
    auto it = std::upper_bound(excluded.begin(), excluded.end(), start,
                               [](ClockSeconds t, const structSecondSpan& s) { return t < s.end; });
    // The walk stops at the first span that starts at or after end, or once nothing is left to
    // add.
    for (; it != excluded.end() && it->start < end && start < end; ++it) {
        if (it->start > start)
            sums.add(start, it->start, levelDb);
        start = std::max(start, it->end);
    }
    if (start < end)
        sums.add(start, end, levelDb);
}

std::vector<structSecondSpan> excludedSeconds(const std::vector<structExclusion>& exclusions,
                                              std::vector<structReportEvent>& events)
{
    std::vector<structSecondSpan> excluded;
    // Each span is widened outward to whole seconds: 10.3 to 12.1 becomes [10, 13).
    for (const structExclusion& x : exclusions)
        excluded.push_back({static_cast<ClockSeconds>(std::floor(x.start)), static_cast<ClockSeconds>(std::ceil(x.end))});
    // Events are marked in the caller's vector. An event whose LAmax lies in a half-open span
    // [start, end) is marked, and an event already marked by its Exclude column stays marked.
    for (structReportEvent& e : events)
        for (const structExclusion& x : exclusions)
            if (e.lamaxTime >= x.start && e.lamaxTime < x.end)
                e.excluded = true;
    // Every marked event, marked by its column or by a span, leaves out its whole duration widened
    // to whole seconds, not only the moment of its LAmax.
    for (const structReportEvent& e : events)
        if (e.excluded)
            excluded.push_back({static_cast<ClockSeconds>(std::floor(e.start)), static_cast<ClockSeconds>(std::ceil(e.end))});
    return mergeSpans(std::move(excluded));
}

json exclusionList(const std::vector<structExclusion>& exclusions)
{
    json list = json::array();
    for (const structExclusion& x : exclusions) {
        json item = {{"from", clockText(x.start)}, {"to", clockText(x.end)}, {"fromT", clockJson(x.start)},
                     {"toT", clockJson(x.end)}, {"reason", x.reason}, {"source", "line " + std::to_string(x.line)}};
        // A source given by another file replaces the "line n" text.
        if (!x.source.empty()) {
            item["source"] = x.source;
            item["file"] = true;
        }
        list.push_back(item);
    }
    return list;
}
