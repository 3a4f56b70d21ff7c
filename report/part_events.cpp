// The noise events of a session page: the events file and its band spectra, the counts above
// levels and the loudest event of each night.
#include <algorithm>
#include <filesystem>

#include "report/session_parts.h"

using nlohmann::json;

namespace {

// The session's events file and its band spectra file: "<session>_EVENTS.csv" beside the other
// results, or "EVENTS_<settings>.csv" in the session's folder (the first by name when there are
// several). Empty when there is none.
std::pair<std::string, std::string> eventFiles(const structReportSession& session)
{
    namespace fs = std::filesystem;
    // The error_code makes filesystem failures give "not found" instead of throwing.
    std::error_code ec;
    const fs::path dir(session.directory);
    if (!session.folderLayout) {
        const std::string stem = session.name + "_" + kEventsTag;
        const fs::path events = dir / (stem + kCsvExtension);
        // Without an events file the spectra file is not looked for either.
        if (!fs::is_regular_file(events, ec))
            return {};
        // The third-octave spectra are looked for first and the octave spectra second.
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
    // A folder that cannot be read ends the loop with no names, so no events are found.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The name must start with kEventsTag and "_", end with the CSV extension, and have
        // something between them.
        if (name.compare(0, start.size(), start) == 0 && name.size() > start.size() + csv.size() &&
            name.compare(name.size() - csv.size(), csv.size(), csv) == 0)
            names.push_back(name);
    }
    if (names.empty())
        return {};
    // Sorting makes the choice among several events files the first by name, not the order the
    // directory gives.
    std::sort(names.begin(), names.end());
    // settings keeps everything after the tag and "_", extension included. An events file
    // "<tag>_x.csv" is therefore paired with "<tag><band tag>_x.csv".
    const std::string settings = names.front().substr(start.size());
    for (const BandSet set : {BandSet::ThirdOctave, BandSet::Octave}) {
        const std::string spectra = std::string(kEventsTag) + bandSetFileTag(set) + "_" + settings;
        if (fs::is_regular_file(dir / spectra, ec))
            return {(dir / names.front()).string(), (dir / spectra).string()};
    }
    return {(dir / names.front()).string(), std::string()};
}

// The entry of an events file in the page's list of files, and its problem line.
void logEventFile(FileLog& log, const std::string& path, const char* what, size_t rows, const std::string& problem,
                  bool partial)
{
    // The list shows the file name only, without its folder.
    const std::string name = std::filesystem::path(path).filename().string();
    json entry = {{"name", name}, {"what", what}, {"rows", rows}};
    std::string line;
    if (!problem.empty()) {
        entry["problem"] = problem;
        entry["partial"] = partial;
        line = name + (partial ? " was read in part: " : " could not be read: ") + problem + ".";
    }
    log.addEntry(entry, line);
}

json eventList(const std::vector<structReportEvent>& events)
{
    json list = json::array();
    for (const structReportEvent& e : events)
        list.push_back({{"n", e.number}, {"start", clockText(e.start)}, {"startT", clockJson(e.start)},
                        {"endT", clockJson(e.end)}, {"duration", pageLevel(e.duration)}, {"laeq", pageLevel(e.laeq)},
                        {"lae", pageLevel(e.lae)}, {"lamax", pageLevel(e.lamax)}, {"lamaxT", clockJson(e.lamaxTime)},
                        {"lcmax", pageLevel(e.lcmax)}, {"flags", e.flags}, {"clip", e.clip}, {"excluded", e.excluded}});
    return list;
}

// The loudest event not excluded of each night that was measured.
json loudestPerNight(const std::vector<structReportEvent>& events, const std::vector<structPeriodRow>& periods)
{
    json nights = json::array();
    for (const structPeriodRow& p : periods) {
        // Only night periods with measured time are listed.
        if (p.kind != PeriodKind::Night || p.measuredSeconds == 0)
            continue;
        const structReportEvent* loudest = nullptr;
        for (const structReportEvent& e : events)
            if (!e.excluded && e.lamaxTime >= static_cast<double>(p.start) && e.lamaxTime < static_cast<double>(p.end) &&
                (!loudest || e.lamax > loudest->lamax))
                loudest = &e;
        // A night without a counted event still gets a row, with a null level and an empty time.
        nights.push_back({{"day", formatDate(p.day)}, {"lamax", loudest ? pageLevel(loudest->lamax) : json(nullptr)},
                          {"at", loudest ? clockText(loudest->lamaxTime) : std::string()}});
    }
    return nights;
}

} // namespace

structEventsPart readEventFiles(const structReportSession& session, FileLog& log)
{
    structEventsPart part;
    const auto [eventsPath, spectraPath] = eventFiles(session);
    // Without an events file, found stays false and nothing is logged.
    if (eventsPath.empty())
        return part;
    part.found = true;
    std::string text;
    if (!readWholeText(eventsPath, text))
        part.events.problem = "the file cannot be opened";
    else
        part.events = parseEventsText(text);
    // partial follows read: a problem after some rows still keeps those rows.
    logEventFile(log, eventsPath, "noise events", part.events.events.size(), part.events.problem, part.events.read);
    // A spectra file is only looked for alongside an events file.
    if (spectraPath.empty())
        return part;
    if (!readWholeText(spectraPath, text))
        part.spectra.problem = "the file cannot be opened";
    else
        part.spectra = parseEventSpectraText(text);
    // A spectra file is always said to be read in part: the events are shown without what it lacks.
    const std::string name = std::filesystem::path(spectraPath).filename().string();
    json entry = {{"name", name}, {"what", "noise event spectra"}, {"rows", part.spectra.levels.size()}};
    std::string line;
    if (!part.spectra.problem.empty()) {
        entry["problem"] = part.spectra.problem;
        // The entry is partial when band names were read.
        entry["partial"] = !part.spectra.bands.empty();
        line = name + " was read in part: " + part.spectra.problem + ".";
    }
    log.addEntry(entry, line);
    return part;
}

json eventsPageData(const structReportSession& session, const structEventsPart& part,
                    const std::vector<structPeriodRow>& periods, const std::vector<double>& aboveLevels,
                    std::vector<structAboveCount>& above)
{
    const structEventsFile& events = part.events;
    // The clips as the page links them: relative to the report folder, one level down.
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path clipDir = fs::path(session.directory) / (session.name + "_" + kEventsTag);
    // The report folder is "report" inside the session's folder, or beside it in the folder
    // layout. For a session in /m/s1 the clips then link as "../<session>_<tag>" or
    // "../s1/<session>_<tag>".
    const fs::path reportDir = fs::absolute(fs::path(session.directory) / (session.folderLayout ? ".." : "") / "report", ec);
    // Both paths are normalized before lexically_relative, which compares paths text by text and
    // would not resolve "..".
    const fs::path relative = fs::absolute(clipDir, ec).lexically_normal().lexically_relative(reportDir.lexically_normal());
    json data = {{"list", eventList(events.events)}, {"relative", events.relative}, {"threshold", events.thresholdDb},
                 {"clipDir", relative.generic_string()}, {"excludeColumn", events.hasExcludeColumn}};
    if (!part.spectra.bands.empty()) {
        json byNumber = json::object();
        for (const auto& [n, levels] : part.spectra.levels) {
            json v = json::array();
            for (double l : levels)
                v.push_back(pageLevel(l));
            // JSON object keys are strings, so the event numbers are written as text.
            byNumber[std::to_string(n)] = v;
        }
        data["spectra"] = {{"bands", part.spectra.bands}, {"levels", byNumber}};
    }
    above = countAbove(events, periods, aboveLevels);
    json rows = json::array();
    // above is read in groups of aboveLevels.size(), one group per day and period, each group in
    // the order of aboveLevels.
    for (size_t i = 0; i < above.size(); i += aboveLevels.size()) {
        json counts = json::array();
        for (size_t k = 0; k < aboveLevels.size(); ++k)
            counts.push_back(above[i + k].counted ? json(above[i + k].count) : json(nullptr));
        rows.push_back({{"day", formatDate(above[i].day)}, {"period", above[i].period}, {"counts", counts}});
    }
    data["above"] = {{"levels", aboveLevels}, {"rows", rows}};
    data["nights"] = loudestPerNight(events.events, periods);
    return data;
}
