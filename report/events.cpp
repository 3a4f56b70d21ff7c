// Events and counts above levels of the report.
#include "report/events.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "report/report_time.h"

namespace {

// Takes a number only if strtod reads the whole text and the value is finite. Empty text fails
// before strtod runs, because strtod would otherwise accept it as 0.
bool parseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

// "05/03/2026".
bool parseDmy(const std::string& text, ClockSeconds& day)
{
    // Fails unless the row date parses and forms a valid clock time.
    structClockTime c;
    if (!parseRowDate(text, c) || !isClockTime(c))
        return false;
    day = clockSeconds(c);
    return true;
}

} // namespace

// Columns are found by their trimmed names, so their order may vary, and only the five checked
// below are required. The first bad row stops reading and sets problem, but the events already
// read are kept.
structEventsFile parseEventsText(const std::string& text)
{
    structEventsFile file;
    const std::vector<structCsvLine> lines = readCsvLines(text);
    // The header block: the title, key lines, an empty line; then the column names.
    size_t at = 0;
    for (; at < lines.size(); ++at) {
        const std::vector<std::string>& f = lines[at].fields;
        // The trigger's parse result is discarded, so an unreadable trigger leaves relative and
        // thresholdDb at their defaults.
        if (!f.empty() && f[0] == kKeyStartTrigger && f.size() >= 5)
            static_cast<void>(parseStartTrigger(f[4], file.relative, file.thresholdDb));
        if (!f.empty() && f[0] == kColumnEvent)
            break;
    }
    if (at == lines.size()) {
        file.problem = "it has no line of column names (\"Event\",\"Date\",...)";
        return file;
    }
    std::map<std::string, size_t> column;
    for (size_t c = 0; c < lines[at].fields.size(); ++c)
        column.emplace(trimField(lines[at].fields[c]), c);
    for (const char* name : {kColumnDate, kColumnStart, kColumnEnd, kColumnLAmax, kColumnLAmaxTime})
        if (!column.count(name)) {
            file.problem = std::string("it has no column \"") + name + "\"";
            return file;
        }
    file.hasExcludeColumn = column.count("Exclude") > 0;
    file.read = true;
    // An absent column or a short line yields an empty text, which parseNumber rejects, so missing
    // optional numbers end as NaN.
    auto field = [&](const structCsvLine& line, const char* name) -> std::string {
        auto it = column.find(name);
        return it == column.end() || it->second >= line.fields.size() ? std::string() : trimField(line.fields[it->second]);
    };
    for (size_t i = at + 1; i < lines.size(); ++i) {
        const structCsvLine& line = lines[i];
        if (line.fields.empty() || (line.fields.size() == 1 && line.fields[0].empty()))
            continue;
        structReportEvent e;
        ClockSeconds day = 0;
        double start = 0, end = 0, peak = 0;
        double number = 0;
        if (!line.complete || !parseNumber(field(line, kColumnEvent), number) || !parseDmy(field(line, kColumnDate), day) ||
            !parseTimeOfDay(field(line, kColumnStart), start) || !parseTimeOfDay(field(line, kColumnEnd), end) ||
            !parseTimeOfDay(field(line, kColumnLAmaxTime), peak) || !parseNumber(field(line, kColumnLAmax), e.lamax)) {
            file.problem = "line " + std::to_string(line.line) + " is not an event row; the events after it are not shown";
            break;
        }
        // The event number is truncated toward zero, so "3.7" becomes 3.
        e.number = static_cast<unsigned>(number);
        // End and LAmax time carry no date: past midnight they read earlier than the start.
        e.start = static_cast<double>(day) + start;
        // Example: start 23:58:00 and end 00:01:30 make end smaller than start, so a day is added
        // and the end falls at 00:01:30 on the next day.
        e.end = static_cast<double>(day) + end + (end < start ? kSecondsPerDay : 0);
        e.lamaxTime = static_cast<double>(day) + peak + (peak < start ? kSecondsPerDay : 0);
        for (auto [name, value] : {std::pair{kColumnDuration, &e.duration}, std::pair{kColumnLAeq, &e.laeq},
                                   std::pair{kColumnLAE, &e.lae}, std::pair{kColumnLCmax, &e.lcmax}})
            if (!parseNumber(field(line, name), *value))
                *value = std::nan("");
        e.flags = field(line, kColumnFlags);
        e.clip = field(line, kColumnClip);
        // A clip name never leads out of the clip folder.
        if (e.clip.find('/') != std::string::npos || e.clip.find('\\') != std::string::npos || e.clip.find("..") == 0)
            e.clip.clear();
        // Only an Exclude field of exactly "1" after trimming excludes the event; any other value
        // keeps it.
        e.excluded = field(line, "Exclude") == "1";
        file.events.push_back(e);
    }
    return file;
}

// The band header is the first line with more than one field whose first field is kColumnEvent.
// Each later row is an event number followed by one level per band. Levels are stored by the
// truncated event number, so a repeated number replaces the earlier spectrum. The first bad row
// stops reading.
structEventSpectra parseEventSpectraText(const std::string& text)
{
    structEventSpectra spectra;
    const std::vector<structCsvLine> lines = readCsvLines(text);
    size_t at = 0;
    while (at < lines.size() && !(lines[at].fields.size() > 1 && lines[at].fields[0] == kColumnEvent))
        ++at;
    if (at == lines.size()) {
        spectra.problem = "it has no line of band names";
        return spectra;
    }
    for (size_t c = 1; c < lines[at].fields.size(); ++c)
        if (!lines[at].fields[c].empty())
            spectra.bands.push_back(lines[at].fields[c]);
    for (size_t i = at + 1; i < lines.size(); ++i) {
        const structCsvLine& line = lines[i];
        double number = 0;
        if (line.fields.empty() || (line.fields.size() == 1 && line.fields[0].empty()))
            continue;
        // Extra fields past the last band are ignored; an unreadable level becomes NaN instead of
        // rejecting the row.
        if (!line.complete || !parseNumber(line.fields[0], number) || line.fields.size() < spectra.bands.size() + 1) {
            spectra.problem = "line " + std::to_string(line.line) + " is not a spectrum row";
            break;
        }
        std::vector<double> levels(spectra.bands.size());
        for (size_t b = 0; b < levels.size(); ++b)
            if (!parseNumber(line.fields[b + 1], levels[b]))
                levels[b] = std::nan("");
        spectra.levels[static_cast<unsigned>(number)] = levels;
    }
    return spectra;
}

// Returns one entry per non-Den period and level. An event counts when it is not excluded, its
// LAmax is strictly above the level, and its LAmax time lies in [start, end).
std::vector<structAboveCount> countAbove(const structEventsFile& events, const std::vector<structPeriodRow>& periods,
                                         const std::vector<double>& levels)
{
    std::vector<structAboveCount> out;
    for (const structPeriodRow& p : periods) {
        if (p.kind == PeriodKind::Den)
            continue;
        for (double level : levels) {
            structAboveCount c;
            c.day = p.day;
            c.period = p.name;
            c.level = level;
            // Below a fixed threshold the quieter events were never found.
            c.counted = p.measuredSeconds > 0 && (events.relative || level >= events.thresholdDb);
            if (c.counted)
                for (const structReportEvent& e : events.events)
                    if (!e.excluded && e.lamax > level && e.lamaxTime >= static_cast<double>(p.start) &&
                        e.lamaxTime < static_cast<double>(p.end))
                        ++c.count;
            out.push_back(c);
        }
    }
    return out;
}

std::string formatAboveCsv(const std::vector<structAboveCount>& counts)
{
    std::string text = "Day,Period,Above,Count\r\n";
    for (const structAboveCount& c : counts) {
        char line[120];
        // %g prints 70 as "70" and 72.5 as "72.5". An uncounted entry leaves Count empty, not 0.
        std::snprintf(line, sizeof line, "%s,%s,%g,%s\r\n", formatDate(c.day).c_str(), c.period.c_str(), c.level,
                      c.counted ? std::to_string(c.count).c_str() : "");
        text += line;
    }
    return text;
}
