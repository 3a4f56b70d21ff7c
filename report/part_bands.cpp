// The bands of a session page: the spectrogram of the band Leq series and the spectrum of the
// band statistics files.
#include <algorithm>
#include <cmath>
#include <map>

#include "report/session_parts.h"

using nlohmann::json;

namespace {

// Spans of overloaded band Leq values: values that follow each other make one span.
class ClippedSpans {
public:
    // Rows must come in time order, each covering the leqSeconds that end at its endTime.
    void add(const structResultRow& row, int leqSeconds)
    {
        const ClockSeconds start = row.endTime - leqSeconds;
        if (row.overload > 0) {
            // A gap between this row's start and the previous row's end closes the open span.
            // close does nothing while no span is open.
            if (count_ == 0 || start > previous_)
                close();
            if (count_ == 0)
                from_ = std::max(start, previous_);
            to_ = row.endTime;
            // row.overload is added both to the span's count and to the session's total.
            count_ += row.overload;
            seconds_ += row.overload;
        } else {
            // A row without overload ends any open span.
            close();
        }
        previous_ = row.endTime;
    }
    void close()
    {
        if (count_ == 0)
            return;
        // Only the first kListedSpans spans are listed, but spans_ counts all of them.
        if (listed_.size() < kListedSpans)
            listed_.push_back({{"from", formatClock(from_, true)}, {"to", formatClock(to_, true)}, {"t", to_}, {"seconds", count_}});
        ++spans_;
        count_ = 0;
    }
    void addTo(json& quality)
    {
        // addTo must come after the last close, or the span still open is missing from these
        // figures.
        quality["clipped"] = listed_;
        quality["clippedSpans"] = spans_;
        quality["clippedSeconds"] = seconds_;
    }

private:
    json listed_ = json::array();
    size_t spans_ = 0;
    int64_t seconds_ = 0;
    ClockSeconds from_ = 0, to_ = 0, previous_ = 0;
    int64_t count_ = 0;
};

} // namespace

json readSpectrogram(const structReportSession& session, const structChunkSink* sink, FileLog& log, json& quality,
                     bool& chunksFailed, ClockSeconds& audioSeconds)
{
    if (session.bandLeq.empty())
        return nullptr;
    // The first part's header alone decides which columns and names the spectrogram has.
    const structResultFile firstHeader = firstPartHeader(session.bandLeq);
    std::vector<size_t> columns;
    json names = json::array();
    for (size_t c = 0; c < firstHeader.valueColumns.size(); ++c)
        if (bandFrequencyHz(firstHeader.valueColumns[c]) > 0.0) {
            columns.push_back(c);
            names.push_back(firstHeader.valueColumns[c]);
        }
    if (!firstHeader.headerRead || columns.empty()) {
        // The parts are still streamed so that each file appears in the list with its problems.
        // The rows are thrown away.
        streamParts(session.bandLeq, log, [](const structResultRow&) {});
        return nullptr;
    }
    SeriesOut out("spectrogram", columns.size(), chunkSeries(firstHeader, columns.size()),
                  overviewWidth(firstHeader.sessionStart, firstHeader.sessionStop, firstHeader.leqSeconds), sink);
    std::vector<double> values(columns.size());
    ClippedSpans clipped;
    size_t rows = 0;
    const structResultFile bandLeq = streamParts(session.bandLeq, log, [&](const structResultRow& row) {
        for (size_t c = 0; c < columns.size(); ++c)
            values[c] = row.values[columns[c]];
        out.add(row.endTime, values.data());
        ++rows;
        // The overload spans see the same rows, in the same order, as the spectrogram.
        clipped.add(row, firstHeader.leqSeconds);
    });
    clipped.close();
    // Rows were already logged and the spans already closed, but without rows or a header nothing
    // is shown.
    if (!bandLeq.headerRead || rows == 0)
        return nullptr;
    json spectrogram = out.finish();
    // chunksFailed is or-ed, so a failure from another part of the page is kept.
    chunksFailed = chunksFailed || out.failed();
    // The audio time is the rows read times the Leq length: 3600 rows of 1 second give 3600.
    audioSeconds = static_cast<ClockSeconds>(rows) * bandLeq.leqSeconds;
    spectrogram["bands"] = names;
    spectrogram["seconds"] = bandLeq.leqSeconds;
    spectrogram["weighting"] = weightingLetter(headerValue(bandLeq, kKeyFrequencyWeighting));
    clipped.addTo(quality);
    return spectrogram;
}

json readSpectrum(const structReportSession& session, FileLog& log, const std::vector<ClockSeconds>& intervalEnds)
{
    json bandNames = json::array(), bandLeqs = json::array(), bandLmax = json::array();
    json intervals = json::array();
    // Each interval end gets one level per band file added below, in the same order as bandNames.
    for (ClockSeconds end : intervalEnds)
        intervals.push_back({{"end", end}, {"levels", json::array()}});
    std::string bandWeighting, bandTimeWeighting;
    // The time the band levels cover (the audio's: all of a session's band files share it); the
    // page compares it with the time measured to tell a spectrum of part of the session.
    ClockSeconds covered = 0;
    for (const structFoundFile& found : session.bands) {
        const structResultFile band = readResultFile(found.path);
        log.add(found, &band);
        // A file without a header or rows is logged but adds no band, so the interval levels stay
        // aligned with the bands.
        if (!band.headerRead || band.rows.empty())
            continue;
        const int lmaxColumn = band.column(kColumnLmax);
        structEnergySum sum;
        ClockSeconds bandCovered = 0;
        for (const structLevelSpan& span : rowSpans(band, band.column(kColumnLeq))) {
            // The energy sum weights each span by its length. Spans with no level are left out of
            // the time covered.
            sum.add(span.levelDb, span.end - span.start);
            if (!std::isnan(span.levelDb))
                bandCovered += span.end - span.start;
        }
        // covered is the largest time any band file covers.
        covered = std::max(covered, bandCovered);
        // fmax ignores NaN, so the first Lmax found replaces the NaN start. Without an Lmax column
        // the result stays NaN and prints as null.
        double highest = NAN;
        for (const structResultRow& row : band.rows)
            if (lmaxColumn >= 0)
                highest = std::fmax(highest, row.values[static_cast<size_t>(lmaxColumn)]);
        // One pass over the rows for every interval asked for.
        const int leqColumn = band.column(kColumnLeq);
        // Every end is preset to null, so an interval with no row of that end time shows null.
        std::map<ClockSeconds, json> levelAt;
        for (ClockSeconds end : intervalEnds)
            levelAt[end] = nullptr;
        for (const structResultRow& row : band.rows) {
            auto it = levelAt.find(row.endTime);
            if (it != levelAt.end() && leqColumn >= 0)
                it->second = pageLevel(row.values[static_cast<size_t>(leqColumn)]);
        }
        for (json& interval : intervals)
            interval["levels"].push_back(levelAt[interval["end"].get<ClockSeconds>()]);
        bandNames.push_back(band.bandName);
        // The band's Leq over the whole file keeps two decimals.
        bandLeqs.push_back(pageLevel(sum.leqDb(), 100.0));
        bandLmax.push_back(pageLevel(highest));
        // The weighting and time averaging shown are those of the last band file read.
        bandWeighting = weightingLetter(headerValue(band, kKeyFrequencyWeighting));
        bandTimeWeighting = headerValue(band, kKeyTimeAveraging);
    }
    if (bandNames.empty())
        return nullptr;
    return {{"bands", bandNames}, {"leq", bandLeqs}, {"lmax", bandLmax}, {"weighting", bandWeighting},
            {"timeWeighting", bandTimeWeighting}, {"seconds", covered}, {"intervals", intervals}};
}
