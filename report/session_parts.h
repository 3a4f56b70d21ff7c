// The readers of a session page: one per kind of result file, each reading its files and
// returning its part of the page's data. buildSessionReport puts the parts together.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "report/assessment.h"
#include "report/events.h"
#include "report/exclusions.h"
#include "report/page_json.h"
#include "report/periods.h"
#include "report/series_out.h"
#include "report/session_scan.h"

// The general statistics file, whole: its header and rows. headerRead false when there is none
// or it cannot be read (the log says why).
structResultFile readGeneralFile(const structReportSession& session, FileLog& log);

// The broadband Leq series, read row by row. Each value stands for the Leq length before its time
// (never reaching back before the value before it). It gives what the general rows cannot: where
// the records of a row at a gap begin and end, to the second, and the hours, periods and gaps to
// its resolution.
struct structLeqPart {
    bool read = false;                   // a header was read and it has rows
    structResultFile header;             // of the first readable part
    structHourSums hours;                // the levels per clock hour
    structHourSums kept;                 // the same without the excluded seconds
    std::vector<structFinerCover> cover; // per general row: what the series holds inside it
    nlohmann::json gaps = nlohmann::json::array();
    size_t gapCount = 0;
    ClockSeconds resultsEnd = 0;         // the end of its last value
    nlohmann::json data;                 // the page's "leq"
    bool chunksFailed = false;
};
structLeqPart readLeqSeries(const structReportSession& session, const structResultFile& general,
                            const std::vector<structSecondSpan>& excluded, const structChunkSink* sink, FileLog& log);

// The general rows as the page draws them ("general", "quality", "hourly", "periods",
// "coverage") with the period rows, from the finest series' hour sums: the Leq series when it
// covers what the rows cover, else the rows themselves.
void addGeneralRows(const structResultFile& general, const structLeqPart& leq, const std::vector<structSecondSpan>& excluded,
                    const structPeriodSettings& settings, nlohmann::json& data, std::vector<structPeriodRow>& periods);

// The band Leq series as the spectrogram ("spectrogram"), with the seconds of audio over the
// overload threshold that its Overload column counts (the "clipped" entries of quality) and the
// seconds of audio its values cover. Null when the session has none.
nlohmann::json readSpectrogram(const structReportSession& session, const structChunkSink* sink, FileLog& log,
                               nlohmann::json& quality, bool& chunksFailed, ClockSeconds& audioSeconds);
// Per band of the band statistics files the session Leq (energy mean weighted by the rows'
// durations) and the highest Lmax ("spectrum"); null without band files.
// With intervalEnds, also each of those statistics intervals' band Leq ("intervals": "end" and
// "levels", null where a band has no row).
nlohmann::json readSpectrum(const structReportSession& session, FileLog& log,
                            const std::vector<ClockSeconds>& intervalEnds = {});
// The filtered channel's rows ("filtered"); null without one.
nlohmann::json readFiltered(const structReportSession& session, FileLog& log);

// The session's events file and its band spectra, as read.
struct structEventsPart {
    bool found = false;
    structEventsFile events;
    structEventSpectra spectra;
};
structEventsPart readEventFiles(const structReportSession& session, FileLog& log);

// The events as the page lists them ("events"): the list, the counts above levels per period
// (also returned in above) and the loudest event of each night measured.
nlohmann::json eventsPageData(const structReportSession& session, const structEventsPart& part,
                              const std::vector<structPeriodRow>& periods, const std::vector<double>& aboveLevels,
                              std::vector<structAboveCount>& above);

// The assessment per period ("assessment"): reads the session's rating file when there is one
// (named in the files read) and returns the rows, also in rows.
nlohmann::json assessmentData(const structReportSession& session, const structResultFile& general,
                              const std::vector<structPeriodRow>& periods, const std::vector<structSecondSpan>& excluded,
                              FileLog& log, std::vector<structAssessmentRow>& rows);
