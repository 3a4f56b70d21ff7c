// The broadband Leq series of a session page.
#include <algorithm>
#include <cmath>
#include <memory>

#include "report/session_parts.h"

using nlohmann::json;

// Streams every Leq part file row by row. In one pass it fills the hour sums, the hour sums of
// kept time, the listed gaps, the error stretches and the finer cover of each general row, and it
// sends each value to the series output. The result has read false when there are no files, no
// header or no rows.
structLeqPart readLeqSeries(const structReportSession& session, const structResultFile& general,
                            const std::vector<structSecondSpan>& excluded, const structChunkSink* sink, FileLog& log)
{
    structLeqPart part;
    if (session.leq.empty())
        return part;
    const size_t generalRows = general.headerRead ? general.rows.size() : 0;
    // One cover entry per general row: measuredSpans uses the cover only when its size equals the
    // row count.
    part.cover.resize(generalRows);
    // The header decides how the series goes out: whole, or in day files.
    const structResultFile firstHeader = firstPartHeader(session.leq);
    std::unique_ptr<SeriesOut> out;
    const int leqSeconds = firstHeader.leqSeconds;
    // Without a readable first header, out stays null and the callback drops every row.
    if (firstHeader.headerRead)
        out = std::make_unique<SeriesOut>("leq", 1, chunkSeries(firstHeader, 1),
                                          overviewWidth(firstHeader.sessionStart, firstHeader.sessionStop, leqSeconds), sink);
    ClockSeconds previousEnd = 0;
    size_t g = 0;
    // Stretches of values with error records (signal condition 3, the Overload column),
    // consecutive values joined: the page shades them and draws the series through them dashed.
    json errorSpans = json::array();
    ClockSeconds errorFrom = 0, errorTo = 0;
    const auto closeError = [&]() {
        if (errorTo > errorFrom && errorSpans.size() < kListedSpans)
            errorSpans.push_back({errorFrom, errorTo});
        errorFrom = errorTo = 0;
    };
    part.header = streamParts(session.leq, log, [&](const structResultRow& row) {
        if (!out)
            return;
        const ClockSeconds end = row.endTime;
        ClockSeconds start = end - leqSeconds;
        // There is a gap when a row starts after the end of the previous row. Only the first
        // kListedSpans gaps are listed, but every gap is counted.
        if (previousEnd != 0 && start > previousEnd) {
            if (part.gaps.size() < kListedSpans)
                part.gaps.push_back(spanEntry(previousEnd, start));
            ++part.gapCount;
        }
        // Rows that overlap the previous row are clipped to start where it ended, so no second is
        // summed twice.
        if (previousEnd != 0)
            start = std::max(start, previousEnd);
        previousEnd = end;
        if (row.overload != 0) {
            // An overload row extends the open stretch only when it starts exactly where that
            // stretch ends. Otherwise the open stretch is closed and a new one starts at this row.
            if (errorTo != start)
                closeError();
            if (errorTo == 0)
                errorFrom = start;
            errorTo = end;
        }
        const double value = row.values.empty() ? std::nan("") : row.values[0];
        part.hours.add(start, end, value);
        addKept(part.kept, start, end, value, excluded);
        // g only moves forward, so rows are matched to general rows in time order.
        while (g < generalRows && general.rows[g].endTime < end)
            ++g;
        // General row g covers the interval ending at its end time. A value counts toward that row
        // only if its end falls inside the interval and the value is not NaN.
        if (g < generalRows && general.rows[g].endTime - general.intervalSeconds < end && !std::isnan(value)) {
            structFinerCover& c = part.cover[g];
            // The first start is taken as it stands on the first contribution; after that, the
            // earliest start is kept.
            c.first = c.seconds ? std::min(c.first, start) : start;
            c.last = std::max(c.last, end);
            c.seconds += end - start;
        }
        out->add(end, &value);
    });
    // Closes the stretch still open after the last row.
    closeError();
    // The series counts as read only when the header was read and at least one row set
    // previousEnd.
    part.read = part.header.headerRead && previousEnd != 0;
    if (!part.read)
        return part;
    part.resultsEnd = previousEnd;
    part.data = out->finish();
    part.chunksFailed = out->failed();
    part.data["seconds"] = part.header.leqSeconds;
    part.data["errorSpans"] = std::move(errorSpans);
    part.data["weighting"] = weightingLetter(headerValue(part.header, kKeyFrequencyWeighting));
    return part;
}
