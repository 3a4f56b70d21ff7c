// Events, counts above levels and exclusions of the report.
#include "report/events.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kSecondsPerHour = 3600;

int64_t floorDiv(int64_t a, int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

bool parseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

// "hh:mm:ss[.t]" as seconds of the day with tenths.
bool parseTimeOfDay(const std::string& text, double& seconds)
{
    structClockTime c{2000, 1, 1, 0, 0, 0, 0};   // any day: only the time of day is checked here
    if (!parseRowTime(text, c) || !isClockTime(c))
        return false;
    seconds = c.hour * 3600.0 + c.minute * 60.0 + c.second + c.tenth / 10.0;
    return true;
}

// "YYYY-MM-DD hh:mm:ss[.t]".
bool parseIsoClock(const std::string& text, double& t)
{
    int y = 0;
    unsigned mo = 0, d = 0;
    int used = 0;
    if (text.size() < 19 || std::sscanf(text.c_str(), "%4d-%2u-%2u %n", &y, &mo, &d, &used) != 3 || used != 11 ||
        text[4] != '-' || text[7] != '-' || !isCalendarDate(y, mo, d))
        return false;
    double sec = 0.0;
    if (!parseTimeOfDay(text.substr(11), sec))
        return false;
    t = static_cast<double>(clockFromCivil(y, mo, d, 0, 0, 0)) + sec;
    return true;
}

// "05/03/2026".
bool parseDmy(const std::string& text, ClockSeconds& day)
{
    structClockTime c;
    if (!parseRowDate(text, c) || !isClockTime(c))
        return false;
    day = clockSeconds(c);
    return true;
}

std::string trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return std::string();
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

} // namespace

structEventsFile parseEventsText(const std::string& text)
{
    structEventsFile file;
    const std::vector<structCsvLine> lines = readCsvLines(text);
    // The header block: the title, key lines, an empty line; then the column names.
    size_t at = 0;
    for (; at < lines.size(); ++at) {
        const std::vector<std::string>& f = lines[at].fields;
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
        column.emplace(trim(lines[at].fields[c]), c);
    for (const char* name : {kColumnDate, kColumnStart, kColumnEnd, kColumnLAmax, kColumnLAmaxTime})
        if (!column.count(name)) {
            file.problem = std::string("it has no column \"") + name + "\"";
            return file;
        }
    file.hasExcludeColumn = column.count("Exclude") > 0;
    file.read = true;
    auto field = [&](const structCsvLine& line, const char* name) -> std::string {
        auto it = column.find(name);
        return it == column.end() || it->second >= line.fields.size() ? std::string() : trim(line.fields[it->second]);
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
        e.number = static_cast<unsigned>(number);
        // End and LAmax time carry no date: past midnight they read earlier than the start.
        e.start = static_cast<double>(day) + start;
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
        e.excluded = field(line, "Exclude") == "1";
        file.events.push_back(e);
    }
    return file;
}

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
        std::snprintf(line, sizeof line, "%s,%s,%g,%s\r\n", formatDate(c.day).c_str(), c.period.c_str(), c.level,
                      c.counted ? std::to_string(c.count).c_str() : "");
        text += line;
    }
    return text;
}

std::vector<structExclusion> parseExclusionText(const std::string& fileName, const std::string& text,
                                                const std::multimap<std::string, structSessionTimes>& sessions,
                                                std::vector<std::string>& problems)
{
    std::vector<structExclusion> out;
    const size_t before = problems.size();
    auto bad = [&](size_t line, const std::string& what) {
        problems.push_back(fileName + " line " + std::to_string(line) + ": " + what);
    };
    const std::vector<structCsvLine> lines = readCsvLines(text);
    bool headerSeen = false;
    for (const structCsvLine& line : lines) {
        std::vector<std::string> f = line.fields;
        for (std::string& s : f)
            s = trim(s);
        if (f.empty() || (f.size() == 1 && f[0].empty()))
            continue;
        if (!headerSeen) {
            headerSeen = true;
            if (f.size() == 4 && f[0] == "Session" && f[1] == "Start" && f[2] == "End" && f[3] == "Reason")
                continue;
            bad(line.line, "the first line must be the header Session,Start,End,Reason");
            continue;
        }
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
    if (!headerSeen)
        problems.push_back(fileName + " line 1: the file is empty; the header Session,Start,End,Reason is missing");
    if (problems.size() != before)
        out.clear();
    return out;
}

std::vector<structSecondSpan> mergeSpans(std::vector<structSecondSpan> spans)
{
    std::sort(spans.begin(), spans.end(), [](const structSecondSpan& a, const structSecondSpan& b) { return a.start < b.start; });
    std::vector<structSecondSpan> out;
    for (const structSecondSpan& s : spans) {
        if (s.end <= s.start)
            continue;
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
    auto it = std::upper_bound(excluded.begin(), excluded.end(), start,
                               [](ClockSeconds t, const structSecondSpan& s) { return t < s.end; });
    for (; it != excluded.end() && it->start < end && start < end; ++it) {
        if (it->start > start)
            sums.add(start, it->start, levelDb);
        start = std::max(start, it->end);
    }
    if (start < end)
        sums.add(start, end, levelDb);
}

void addWithoutExcluded(std::vector<structPeriodRow>& rows, const structHourSums& kept, const structPeriodSettings& settings)
{
    const double penalties[3] = {settings.dayPenaltyDb, settings.eveningPenaltyDb, settings.nightPenaltyDb};
    double denEnergy = 0.0;
    bool denComplete = true;
    int64_t denExcluded = 0;
    for (structPeriodRow& row : rows) {
        if (row.kind == PeriodKind::Den) {
            row.hasKeptLevel = denComplete;
            row.keptLeqDb = denComplete ? 10.0 * std::log10(denEnergy / 24.0) : std::nan("");
            row.excludedSeconds = denExcluded;
            denEnergy = 0.0;
            denComplete = true;
            denExcluded = 0;
            continue;
        }
        structEnergySum sum;
        for (int64_t hour = floorDiv(row.start, kSecondsPerHour); hour * kSecondsPerHour < row.end; ++hour) {
            auto it = kept.hours.find(hour);
            if (it != kept.hours.end() && !it->second.empty())
                sum.add(it->second.leqDb(), it->second.seconds);
        }
        // The hour sums are of energy: adding each hour at its mean keeps the energy.
        row.hasKeptLevel = !sum.empty();
        row.keptLeqDb = sum.leqDb();
        row.excludedSeconds = std::max<int64_t>(0, row.measuredSeconds - sum.seconds);
        denExcluded += row.excludedSeconds;
        const int p = row.kind == PeriodKind::Day ? 0 : row.kind == PeriodKind::Evening ? 1 : 2;
        if (row.hasKeptLevel)
            denEnergy += static_cast<double>(row.periodMinutes) / 60.0 * std::pow(10.0, (row.keptLeqDb + penalties[p]) / 10.0);
        else
            denComplete = false;
    }
}
