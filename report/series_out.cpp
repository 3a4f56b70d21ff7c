// Series as columns of numbers (times in seconds from the first row), so a week of 1 s values
// stays a few megabytes and is parsed by the browser in one go.
#include "report/series_out.h"

#include <algorithm>
#include <cmath>

#include "report/report_time.h"

using nlohmann::json;

namespace {

// A series of more values than this goes out in day files.
constexpr int64_t kWholeSeriesValues = 200000;
constexpr int64_t kOverviewColumns = 4000;

} // namespace

structResultFile streamParts(const std::vector<structFoundFile>& parts, FileLog& log,
                             const std::function<void(const structResultRow&)>& onRow)
{
    structResultFile first;
    ClockSeconds last = std::numeric_limits<ClockSeconds>::min();
    for (size_t i = 0; i < parts.size(); ++i) {
        size_t partRows = 0;
        // A part of other columns than the first readable one is not used.
        auto sameColumns = [&](const structResultFile& header) {
            return !first.headerRead || header.valueColumns == first.valueColumns;
        };
        structResultFile file = streamResultFile(parts[i].path, [&](const structResultRow& row) {
            ++partRows;
            if (row.endTime <= last)
                return;
            last = row.endTime;
            onRow(row);
        }, sameColumns);
        log.add(parts[i], &file, parts.size() > 1 ? (i == 0 ? "first part" : "continued") : nullptr, partRows);
        if (file.headerRead && !first.headerRead)
            first = std::move(file);
    }
    return first;
}

structResultFile firstPartHeader(const std::vector<structFoundFile>& parts)
{
    structResultFile header;
    for (const structFoundFile& part : parts) {
        header = streamResultFile(part.path, [](const structResultRow&) {}, [](const structResultFile&) { return false; });
        if (header.headerRead)
            break;
    }
    return header;
}

int64_t overviewWidth(ClockSeconds start, ClockSeconds stop, int stepSeconds)
{
    // The smallest of these widths that gives at most kOverviewColumns columns over the session.
    static const int64_t kWidths[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 14400, 21600, 43200, 86400};
    const int64_t span = std::max<int64_t>(1, stop - start);
    for (int64_t w : kWidths)
        if (w >= stepSeconds && span / w <= kOverviewColumns)
            return w;
    return 86400;
}

bool chunkSeries(const structResultFile& header, size_t width)
{
    const int64_t span = std::max<int64_t>(0, header.sessionStop - header.sessionStart);
    return header.leqSeconds > 0 && span / header.leqSeconds * static_cast<int64_t>(width) > kWholeSeriesValues;
}

void SeriesOut::add(ClockSeconds t, const double* values)
{
    if (t0_ == kNone)
        t0_ = t;
    if (chunked_) {
        // A value belongs to the day its span begins in (the one stamped 00:00:00 to the day before).
        const int64_t day = floorDiv(t - 1, kSecondsPerDay);
        if (day != day_)
            flushDay();
        day_ = day;
        if (dayT_.empty())
            dayT0_ = t;
        dayT_.push_back(t - dayT0_);
        for (size_t c = 0; c < width_; ++c)
            dayV_.push_back(pageLevel(values[c]));
    } else {
        t_.push_back(t - t0_);
        for (size_t c = 0; c < width_; ++c)
            v_.push_back(pageLevel(values[c]));
    }
    // Overview column: the lowest and highest value per column of values.
    const int64_t column = floorDiv(t - 1, overview_);
    if (column != column_)
        flushColumn();
    column_ = column;
    if (low_.empty()) {
        low_.assign(width_, NAN);
        high_.assign(width_, NAN);
    }
    for (size_t c = 0; c < width_; ++c) {
        low_[c] = std::fmin(low_[c], values[c]);
        high_[c] = std::fmax(high_[c], values[c]);
    }
}

json SeriesOut::finish()
{
    flushDay();
    flushColumn();
    json out;
    out["t0"] = t0_ == kNone ? 0 : t0_;
    if (chunked_) {
        out["chunks"] = sink_->directory;
        out["days"] = days_;
    } else {
        out["t"] = std::move(t_);
        out["v"] = std::move(v_);
    }
    out["overview"] = {{"w", overview_}, {"t", std::move(ovT_)}, {"low", std::move(ovLow_)}, {"high", std::move(ovHigh_)}};
    return out;
}

void SeriesOut::flushDay()
{
    if (dayT_.empty())
        return;
    const std::string day = formatDate(day_ * kSecondsPerDay);
    const std::string file = name_ + "-" + day + ".js";
    json chunk = {{"t0", dayT0_}, {"t", std::move(dayT_)}, {"v", std::move(dayV_)}};
    const std::string text = "obChunk(" + json(sink_->directory).dump() + ", " + json(name_ + "-" + day).dump() + ", " +
                             chunk.dump(-1, ' ', false, json::error_handler_t::replace) + ");\n";
    failed_ = !sink_->write(file, text) || failed_;
    days_.push_back(day);
    dayT_ = json::array();
    dayV_ = json::array();
}

void SeriesOut::flushColumn()
{
    if (column_ == kNone || low_.empty())
        return;
    ovT_.push_back((column_ + 1) * overview_ - t0_);
    for (size_t c = 0; c < width_; ++c) {
        ovLow_.push_back(pageLevel(low_[c]));
        ovHigh_.push_back(pageLevel(high_[c]));
    }
    low_.clear();
    high_.clear();
}
