// Session page data: the parts read from each kind of result file, put together, and the
// session's entry on the index page.
#include "report/report_data.h"

#include <algorithm>
#include <filesystem>

#include "report/session_parts.h"

using nlohmann::json;

namespace {

json settingsData(const structPeriodSettings& settings)
{
    unsigned lengths[3];
    periodLengths(settings, lengths);
    return {{"dayStart", settings.dayStartHour},
            {"eveningStart", settings.eveningStartHour},
            {"nightStart", settings.nightStartHour},
            {"hours", {lengths[0], lengths[1], lengths[2]}},
            {"penalties", {settings.dayPenaltyDb, settings.eveningPenaltyDb, settings.nightPenaltyDb}}};
}

// The session's information: title, serial number, start and stop, and a note when the results
// end before the session did (the run that wrote them was stopped).
void addSessionInformation(const structResultFile& info, ClockSeconds resultsEnd, int endSlack, json& data)
{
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
    data["title"] = headerValue(info, kKeyTitle);
    data["serial"] = headerValue(info, kKeySerialNumber);
    data["start"] = formatClock(info.sessionStart, true);
    data["stop"] = formatClock(info.sessionStop, true);
}

// The session's entry on the index page, and on the survey page its finest broadband series (the
// overview of its Leq series, else its statistics rows where they were measured) and its periods
// over the whole survey.
json indexEntry(const structReportSession& session, const json& data, const std::vector<structPeriodRow>& periods)
{
    json summary = {{"name", session.name}, {"page", session.pageName + ".html"}, {"problems", data["problems"].size()}};
    for (const char* key : {"title", "start", "stop", "weighting", "timeWeighting", "intervalMinutes", "periods", "resultsEnd",
                            "assessment"})
        if (data.contains(key))
            summary[key] = data[key];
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
    for (const structPeriodSummary& p : summarisePeriods(periods))
        survey.push_back({{"period", p.name},
                          {"composite", p.composite},
                          {"days", p.days},
                          {"leq", p.hasLevel ? unroundedLevel(p.leqDb) : json(nullptr)},
                          {"measured", p.measuredMinutes},
                          {"length", p.periodMinutes}});
    summary["survey"] = survey;
    return summary;
}

} // namespace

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
    data["settings"] = settingsData(settings);
    FileLog log(data["files"], data["problems"]);

    // The session's information comes from the general statistics file, or from the first
    // readable file when that one is missing.
    structResultFile general = readGeneralFile(session, log);
    report.hasGeneral = general.headerRead;
    structResultFile info;
    if (report.hasGeneral) {
        std::vector<structResultRow> rows;
        rows.swap(general.rows);
        info = general;
        rows.swap(general.rows);
        data["weighting"] = weightingLetter(headerValue(general, kKeyFrequencyWeighting));
        data["timeWeighting"] = headerValue(general, kKeyTimeAveraging);
        data["intervalMinutes"] = general.intervalSeconds / 60;
    }

    // Events, and what is left out: the exclusion file's spans, the intervals the weather
    // readings touch and the events marked Exclude.
    structEventsPart events = readEventFiles(session, log);
    report.hasEvents = events.events.read;
    std::vector<structExclusion> exclusions = options.exclusions;
    if (!options.weather.empty()) {
        std::vector<ClockSeconds> intervalEnds;
        for (const structResultRow& row : general.rows)
            intervalEnds.push_back(row.endTime);
        const std::string fileName = std::filesystem::path(options.weatherFile).filename().string();
        for (structExclusion& x : weatherExclusions(options.weather, options.windLimitMs, fileName, session.name,
                                                    intervalEnds, general.intervalSeconds))
            exclusions.push_back(std::move(x));
    }
    const std::vector<structSecondSpan> excluded = excludedSeconds(exclusions, events.events.events);

    structLeqPart leq = readLeqSeries(session, general, excluded, sink, log);
    ClockSeconds resultsEnd = leq.resultsEnd;
    int endSlack = 0;
    if (leq.read) {
        report.chunksFailed = report.chunksFailed || leq.chunksFailed;
        data["leq"] = std::move(leq.data);
        endSlack = leq.header.leqSeconds;
        if (!info.headerRead)
            info = leq.header;
    }
    if (report.hasGeneral) {
        addGeneralRows(general, leq, excluded, settings, data, report.periods);
        data["assessment"] = assessmentData(session, general, report.periods, excluded, log, report.assessment);
        report.intervalSeconds = general.intervalSeconds;
        if (!general.rows.empty()) {
            resultsEnd = general.rows.back().endTime;
            endSlack = 0;
        }
    }
    std::vector<structResultRow>().swap(general.rows);

    json clipped = json::object();
    ClockSeconds audioSeconds = 0;
    json spectrogram = readSpectrogram(session, sink, log, clipped, report.chunksFailed, audioSeconds);
    if (!spectrogram.is_null()) {
        data["spectrogram"] = std::move(spectrogram);
        for (auto& [key, value] : clipped.items())
            data["quality"][key] = value;
    }
    // The intervals of the largest Kt: the page draws their spectra beside the session's.
    std::vector<ClockSeconds> toneIntervals;
    for (const structAssessmentRow& row : report.assessment)
        if (row.hasRating && std::find(toneIntervals.begin(), toneIntervals.end(), row.ktEnd) == toneIntervals.end())
            toneIntervals.push_back(row.ktEnd);
    json spectrum = readSpectrum(session, log, toneIntervals);
    if (!spectrum.is_null()) {
        // The band levels are of the audio: where the band Leq series tells how much there was
        // (a triggered session's recordings), that is the spectrum's time.
        if (audioSeconds > 0)
            spectrum["seconds"] = audioSeconds;
        data["spectrum"] = std::move(spectrum);
    }
    json filtered = readFiltered(session, log);
    if (!filtered.is_null())
        data["filtered"] = std::move(filtered);
    for (const structFoundFile& found : session.unreadable)
        log.add(found, nullptr);

    if (info.headerRead)
        addSessionInformation(info, resultsEnd, endSlack, data);
    if (report.hasEvents)
        data["events"] = eventsPageData(session, events, report.periods, options.aboveLevels, report.above);
    const std::vector<structReportEvent>& list = events.events.events;
    if (!options.exclusionFile.empty() || !exclusions.empty() ||
        std::any_of(list.begin(), list.end(), [](const structReportEvent& e) { return e.excluded; }))
        data["exclusions"] = {{"file", options.exclusionFile}, {"spans", exclusionList(exclusions)}};
    report.summary = indexEntry(session, data, report.periods);
    return report;
}
