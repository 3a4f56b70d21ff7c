// Day, evening and night levels, hourly rows and energy means of statistics file rows.
#include "report/periods.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "report/report_time.h"

namespace {

// Seconds that the span shares with [start, end), never below zero.
int64_t overlap(const structLevelSpan& span, ClockSeconds start, ClockSeconds end)
{
    return std::max<int64_t>(0, std::min(span.end, end) - std::max(span.start, start));
}

// Whole minutes, rounded to the nearest: a session may start at any second.
int64_t roundedMinutes(int64_t seconds)
{
    // Integer rounding: 89 s gives 119 / 60 = 1 minute, and 90 s gives 120 / 60 = 2 minutes.
    return (seconds + 30) / 60;
}

} // namespace

void structEnergySum::add(double levelDb, int64_t durationSeconds)
{
    // NaN levels and durations of zero or less add nothing, so they affect neither the energy nor
    // the seconds.
    if (durationSeconds <= 0 || std::isnan(levelDb))
        return;
    // Time-weighted energy: 60 s at 60 dB plus 60 s at 70 dB gives 6e7 + 6e8 = 6.6e8 over 120 s.
    energy += static_cast<double>(durationSeconds) * std::pow(10.0, levelDb / 10.0);
    seconds += durationSeconds;
}

double structEnergySum::leqDb() const
{
    if (seconds == 0)
        return std::nan("");
    // The mean energy is turned back into a level: 6.6e8 / 120 = 5.5e6, which gives about 67.4 dB.
    return 10.0 * std::log10(energy / static_cast<double>(seconds));
}

// Each row covers the interval that ends at its end time. The first row is clipped to the session
// start and each later row to the end of the previous kept row. When the stop time is after the
// start time, every row is also clipped to the stop time.
std::vector<structLevelSpan> rowSpans(const structResultFile& file, int levelColumn)
{
    std::vector<structLevelSpan> spans;
    spans.reserve(file.rows.size());
    ClockSeconds previousEnd = 0;
    for (size_t i = 0; i < file.rows.size(); ++i) {
        const structResultRow& row = file.rows[i];
        structLevelSpan span;
        span.end = row.endTime;
        span.start = row.endTime - file.intervalSeconds;
        if (spans.empty())
            span.start = std::max(span.start, file.sessionStart);
        else
            span.start = std::max(span.start, previousEnd);
        if (file.sessionStop > file.sessionStart)
            span.end = std::min(span.end, file.sessionStop);
        // Rows out of time order or repeated are not counted twice.
        if (span.end <= span.start)
            continue;
        // A negative column gives NaN, which the energy sums skip.
        span.levelDb = levelColumn >= 0 ? row.values[static_cast<size_t>(levelColumn)] : std::nan("");
        // The row index lets callers look up the other columns of the row this span came from.
        span.row = i;
        // Only kept spans move previousEnd, so a skipped row does not shift the next start.
        previousEnd = span.end;
        spans.push_back(span);
    }
    return spans;
}

std::vector<structLevelSpan> measuredSpans(const structResultFile& file, int levelColumn,
                                           const std::vector<structFinerCover>& finer)
{
    std::vector<structLevelSpan> spans = rowSpans(file, levelColumn);
    // Finer cover of the wrong size, such as the empty cover used when no Leq series was read,
    // leaves the row spans unchanged.
    if (finer.size() != file.rows.size())
        return spans;
    for (structLevelSpan& span : spans) {
        const structFinerCover& cover = finer[span.row];
        // Only rows with the gap marker and with some finer cover are narrowed, to the first and
        // last seconds the finer series measured in them.
        if (!file.rows[span.row].errorMarker || cover.seconds == 0)
            continue;
        span.start = std::max(span.start, cover.first);
        span.end = std::min(span.end, cover.last);
    }
    // A cut row never holds less than one second of what its records measured.
    spans.erase(std::remove_if(spans.begin(), spans.end(), [](const structLevelSpan& s) { return s.end <= s.start; }),
                spans.end());
    return spans;
}

void structHourSums::add(ClockSeconds start, ClockSeconds end, double levelDb)
{
    // Splits the span at hour boundaries: start 3500, end 3700 adds 100 s to hour 0 and 100 s to
    // hour 1. floorDiv keeps this correct for negative times.
    while (start < end) {
        const int64_t hour = floorDiv(start, kSecondsPerHour);
        const ClockSeconds hourEnd = (hour + 1) * kSecondsPerHour;
        hours[hour].add(levelDb, std::min(end, hourEnd) - start);
        start = hourEnd;
    }
}

int64_t structHourSums::seconds() const
{
    int64_t total = 0;
    for (const auto& [hour, sum] : hours)
        total += sum.seconds;
    return total;
}

// Each hour becomes one span that starts at the hour and lasts its measured seconds, at the hour's
// mean level. This keeps each hour's energy but not where in the hour it was measured. The row
// field is not set.
std::vector<structLevelSpan> hourSpans(const structHourSums& sums)
{
    std::vector<structLevelSpan> spans;
    for (const auto& [hour, sum] : sums.hours) {
        if (sum.empty())
            continue;
        structLevelSpan span;
        span.start = hour * kSecondsPerHour;
        span.end = span.start + sum.seconds;
        span.levelDb = sum.leqDb();
        spans.push_back(span);
    }
    return spans;
}

bool periodLengths(const structPeriodSettings& settings, unsigned lengthsHours[3])
{
    if (settings.dayStartHour > 23 || settings.eveningStartHour > 23 || settings.nightStartHour > 23)
        return false;
    // Period starts are taken relative to the day start, with wraparound. Day 7, evening 19 and
    // night 23 give evening 12 and night 16, so the lengths are 12, 4 and 8 hours.
    const unsigned evening = (settings.eveningStartHour + 24 - settings.dayStartHour) % 24;
    const unsigned night = (settings.nightStartHour + 24 - settings.dayStartHour) % 24;
    // It fails when any hour is above 23 or when, counted from the day start, the evening would
    // begin after the night.
    if (evening > night)
        return false;
    // All three at one hour: the whole day is night.
    lengthsHours[0] = evening;
    lengthsHours[1] = night - evening;
    lengthsHours[2] = 24 - night;
    return true;
}

const char* periodName(PeriodKind kind)
{
    switch (kind) {
    case PeriodKind::Day: return "day";
    case PeriodKind::Evening: return "evening";
    case PeriodKind::Night: return "night";
    case PeriodKind::Den: return "den";
    }
    return "?";
}

// Uses one letter for each period of nonzero length: evening equal to night gives "dn". Invalid
// settings fall back to "den".
std::string compositeName(const structPeriodSettings& settings)
{
    unsigned lengths[3];
    if (!periodLengths(settings, lengths))
        return "den";
    std::string name;
    for (int p = 0; p < 3; ++p)
        if (lengths[p] > 0)
            name += "den"[p];
    return name;
}

std::vector<structPeriodRow> computePeriods(const std::vector<structLevelSpan>& spans,
                                            const structPeriodSettings& settings)
{
    std::vector<structPeriodRow> rows;
    unsigned lengths[3];
    if (spans.empty() || !periodLengths(settings, lengths))
        return rows;
    const int64_t dayOffset = static_cast<int64_t>(settings.dayStartHour) * kSecondsPerHour;
    // Days are shifted by the day start hour, so each day runs from the day start to the same hour
    // on the next day.
    const int64_t firstDay = floorDiv(spans.front().start - dayOffset, kSecondsPerDay);
    // Taking end - 1 stops a span that ends exactly on a day boundary from opening an empty extra
    // day.
    const int64_t lastDay = floorDiv(spans.back().end - 1 - dayOffset, kSecondsPerDay);
    const double penalties[3] = {settings.dayPenaltyDb, settings.eveningPenaltyDb, settings.nightPenaltyDb};
    const PeriodKind kinds[3] = {PeriodKind::Day, PeriodKind::Evening, PeriodKind::Night};
    const std::string composite = compositeName(settings);

    size_t firstSpan = 0;
    for (int64_t day = firstDay; day <= lastDay; ++day) {
        const ClockSeconds dayStart = day * kSecondsPerDay + dayOffset;
        ClockSeconds bounds[4];
        bounds[0] = dayStart;
        bounds[1] = dayStart + lengths[0] * kSecondsPerHour;
        bounds[2] = bounds[1] + lengths[1] * kSecondsPerHour;
        bounds[3] = dayStart + kSecondsPerDay;
        structEnergySum sums[3];
        // firstSpan only moves forward, which relies on the spans being in time order.
        while (firstSpan < spans.size() && spans[firstSpan].end <= dayStart)
            ++firstSpan;
        // Every span that reaches into this day is split across the three periods by overlap.
        // Spans outside a period add nothing, because add skips zero durations.
        for (size_t s = firstSpan; s < spans.size() && spans[s].start < bounds[3]; ++s)
            for (int p = 0; p < 3; ++p)
                sums[p].add(spans[s].levelDb, overlap(spans[s], bounds[p], bounds[p + 1]));

        structPeriodRow den;
        // The date is the day index at midnight, without the day start offset. addWithoutExcluded
        // uses it together with the kind as the key.
        den.day = day * kSecondsPerDay;
        den.kind = PeriodKind::Den;
        den.name = composite;
        den.start = bounds[0];
        den.end = bounds[3];
        den.periodMinutes = 24 * 60;
        double denEnergy = 0.0;
        bool denComplete = true;
        for (int p = 0; p < 3; ++p) {
            if (lengths[p] == 0)
                continue;    // a period of no length drops out of the table and of Lden
            structPeriodRow row;
            row.day = den.day;
            row.kind = kinds[p];
            row.name = periodName(kinds[p]);
            row.start = bounds[p];
            row.end = bounds[p + 1];
            row.hasLevel = !sums[p].empty();
            row.leqDb = sums[p].leqDb();
            row.measuredMinutes = roundedMinutes(sums[p].seconds);
            row.measuredSeconds = sums[p].seconds;
            row.hasKeptLevel = row.hasLevel;
            row.keptLeqDb = row.leqDb;
            row.periodMinutes = static_cast<int64_t>(lengths[p]) * 60;
            rows.push_back(row);
            den.measuredMinutes += row.measuredMinutes;
            // Lden adds each period's energy, with its penalty, weighted by its length in hours,
            // then divides by 24. With 12 h at 60 dB, 4 h at 60 + 5 dB and 8 h at 50 + 10 dB, the
            // total is 3.265e7, and 3.265e7 / 24 gives about 61.3 dB.
            if (row.hasLevel)
                denEnergy += lengths[p] * std::pow(10.0, (row.leqDb + penalties[p]) / 10.0);
            else
                denComplete = false;
        }
        // The composite level exists only when every period of nonzero length has a level.
        den.hasLevel = denComplete;
        den.leqDb = denComplete ? 10.0 * std::log10(denEnergy / 24.0) : std::nan("");
        den.hasKeptLevel = den.hasLevel;
        den.keptLeqDb = den.leqDb;
        for (int p = 0; p < 3; ++p)
            den.measuredSeconds += sums[p].seconds;
        rows.push_back(den);
    }
    return rows;
}

void addWithoutExcluded(std::vector<structPeriodRow>& rows, const structHourSums& kept, const structPeriodSettings& settings)
{
    // The periods of what was kept, computed as the measured ones are; the hour sums are of
    // energy, so adding each hour at its mean keeps the energy.
    std::map<std::pair<ClockSeconds, PeriodKind>, const structPeriodRow*> keptRows;
    // The pointers stay valid while keptPeriods, which is never changed, is in scope.
    const std::vector<structPeriodRow> keptPeriods = computePeriods(hourSpans(kept), settings);
    for (const structPeriodRow& row : keptPeriods)
        keptRows[{row.day, row.kind}] = &row;
    int64_t denExcluded = 0;
    for (structPeriodRow& row : rows) {
        auto it = keptRows.find({row.day, row.kind});
        const structPeriodRow* k = it == keptRows.end() ? nullptr : it->second;
        row.hasKeptLevel = k && k->hasLevel;
        row.keptLeqDb = k ? k->leqDb : std::nan("");
        // A composite row takes the excluded seconds added up since the previous composite row.
        // This relies on computePeriods pushing each day's composite row after that day's periods.
        if (row.kind == PeriodKind::Den) {
            row.excludedSeconds = denExcluded;
            denExcluded = 0;
            continue;
        }
        // The excluded time is the measured seconds minus the kept measured seconds, never below
        // zero. A period with no kept row counts all its measured time as excluded.
        row.excludedSeconds = std::max<int64_t>(0, row.measuredSeconds - (k ? k->measuredSeconds : 0));
        denExcluded += row.excludedSeconds;
    }
}

// Groups rows by name, in the order each name first appears. Period rows are weighted by their
// measured seconds and composite rows weigh one per day. Rows without a level still create their
// group but add nothing to it.
std::vector<structPeriodSummary> summarisePeriods(const std::vector<structPeriodRow>& rows)
{
    std::vector<structPeriodSummary> out;
    std::vector<double> energy, weight;
    for (const structPeriodRow& row : rows) {
        size_t i = 0;
        while (i < out.size() && out[i].name != row.name)
            ++i;
        if (i == out.size()) {
            structPeriodSummary entry;
            entry.name = row.name;
            entry.composite = row.kind == PeriodKind::Den;
            out.push_back(entry);
            energy.push_back(0.0);
            weight.push_back(0.0);
        }
        if (!row.hasLevel)
            continue;
        out[i].days += 1;
        const double w = row.kind == PeriodKind::Den ? 1.0 : static_cast<double>(row.measuredSeconds);
        energy[i] += w * std::pow(10.0, row.leqDb / 10.0);
        weight[i] += w;
        out[i].measuredMinutes += row.measuredMinutes;
        out[i].periodMinutes += row.periodMinutes;
    }
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].hasLevel = out[i].days > 0;
        // A group with no level-bearing row gets NaN; otherwise the weight is above zero.
        out[i].leqDb = out[i].hasLevel ? 10.0 * std::log10(energy[i] / weight[i]) : std::nan("");
    }
    return out;
}

std::string formatPeriodsCsv(const std::vector<structPeriodRow>& rows)
{
    // Lines end in CRLF. A missing level leaves its field empty.
    std::string text = "Day,Period,Start,End,Leq,Measured min,Period min,Leq without excluded,Excluded min\r\n";
    for (const structPeriodRow& row : rows) {
        char leq[32] = "";
        if (row.hasLevel)
            std::snprintf(leq, sizeof leq, "%.2f", row.leqDb);
        char kept[32] = "";
        if (row.hasKeptLevel)
            std::snprintf(kept, sizeof kept, "%.2f", row.keptLeqDb);
        char line[200];
        // Excluded minutes keep a decimal: a 10 s event left out is not "0".
        std::snprintf(line, sizeof line, "%s,%s,%s,%s,%s,%lld,%lld,%s,%.1f\r\n", formatDate(row.day).c_str(),
                      row.name.c_str(), formatClock(row.start).c_str(), formatClock(row.end).c_str(), leq,
                      static_cast<long long>(row.measuredMinutes), static_cast<long long>(row.periodMinutes), kept,
                      static_cast<double>(row.excludedSeconds) / 60.0);
        text += line;
    }
    return text;
}

std::vector<structHourRow> computeHourly(const structHourSums& sums, const structResultFile& general,
                                         const std::vector<structLevelSpan>& spans)
{
    std::vector<structHourRow> hours;
    // A negative column index switches off that statistic, which then stays NaN for every hour.
    const int lmax = general.column(kColumnLmax);
    const int l90 = general.column(percentileColumn(90.0F));
    size_t firstSpan = 0;
    for (const auto& [hour, sum] : sums.hours) {
        if (sum.empty())
            continue;    // hours inside a gap are left out of the table
        const ClockSeconds start = hour * kSecondsPerHour;
        const ClockSeconds end = start + kSecondsPerHour;
        structHourRow row;
        row.hour = start;
        row.leqDb = sum.leqDb();
        row.measuredSeconds = sum.seconds;
        row.measuredMinutes = roundedMinutes(sum.seconds);
        row.lmaxDb = row.l90LowDb = row.l90HighDb = std::nan("");
        // firstSpan only moves forward, because the map gives the hours in ascending order.
        while (firstSpan < spans.size() && spans[firstSpan].end <= start)
            ++firstSpan;
        for (size_t s = firstSpan; s < spans.size() && spans[s].start < end; ++s) {
            // Spans that only touch the hour boundary share no seconds with the hour and are
            // skipped.
            if (overlap(spans[s], start, end) == 0)
                continue;
            const std::vector<double>& values = general.rows[spans[s].row].values;
            // fmax/fmin keep the number when the other side is NaN.
            if (lmax >= 0)
                row.lmaxDb = std::fmax(row.lmaxDb, values[static_cast<size_t>(lmax)]);
            if (l90 >= 0) {
                row.l90LowDb = std::fmin(row.l90LowDb, values[static_cast<size_t>(l90)]);
                row.l90HighDb = std::fmax(row.l90HighDb, values[static_cast<size_t>(l90)]);
            }
        }
        hours.push_back(row);
    }
    return hours;
}

// Builds the hour sums straight from the row spans, without finer cover or kept time.
std::vector<structHourRow> computeHourly(const structResultFile& general)
{
    const std::vector<structLevelSpan> spans = rowSpans(general, general.column(kColumnLeq));
    structHourSums sums;
    for (const structLevelSpan& span : spans)
        sums.add(span.start, span.end, span.levelDb);
    return computeHourly(sums, general, spans);
}
