// The assessment per period: background, LAeq, the largest adjustments and the rating level.
#include "report/assessment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "report/report_time.h"

namespace {

// Accepts only text that strtod reads to its very end and that gives a finite number, so "inf",
// "nan", "12dB" and "12 " all fail; on failure value may already have been overwritten, and
// callers trim the text first.
bool parseNumber(const std::string& text, double& value)
{
    // Without this check, strtod would read nothing from an empty text, end would sit on the
    // terminating '\0', and the empty field would be accepted as 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(value);
}

// To 0.1 dB, halves up, as the page rounds (Math.round): rounded once from the unrounded figure,
// a period reads the same here and in the page's period table.
double tenths(double value) { return std::floor(value * 10.0 + 0.5) / 10.0; }

std::string figure(double value)
{
    // A missing figure (NaN) prints as an empty CSV field rather than "nan".
    if (!std::isfinite(value))
        return std::string();
    char text[32];
    // Negative zero compares equal to 0.0, so it is replaced by positive zero and prints "0.0",
    // not "-0.0".
    std::snprintf(text, sizeof text, "%.1f", value == 0.0 ? 0.0 : value);
    return text;
}

} // namespace

// Everything before the first line whose trimmed fields match kRatingColumns one for one is
// skipped as the header block. Each later non-blank line must be a row. The first bad row sets
// problem and returns, keeping the rows read before it.
structRatingRead parseRatingText(const std::string& text)
{
    structRatingRead file;
    const std::vector<structCsvLine> lines = readCsvLines(text);
    size_t at = 0;
    for (; at < lines.size(); ++at) {
        const std::vector<std::string>& f = lines[at].fields;
        // The size test comes first, so the three-iterator std::equal reads no further than
        // kRatingColumnCount column names.
        if (f.size() == kRatingColumnCount &&
            std::equal(f.begin(), f.end(), kRatingColumns, [](const std::string& a, const char* b) { return trimField(a) == b; }))
            break;
    }
    // No header line: read stays false and rows stays empty.
    if (at == lines.size()) {
        file.problem = "its column header was not found";
        return file;
    }
    file.read = true;
    // Columns are taken by position, because the header matched the column names exactly and in
    // order.
    constexpr size_t kToneHz = 4, kKt = 8, kImpulseTime = 9, kKI = 13;
    for (++at; at < lines.size(); ++at) {
        const structCsvLine& line = lines[at];
        if (line.fields.size() == 1 && trimField(line.fields[0]).empty())
            continue;
        structClockTime c;
        structRatingInterval row;
        // Date, time, Kt and KI are required; the tone and the onset are optional and become NaN
        // when absent.
        if (!line.complete || line.fields.size() != kRatingColumnCount || !parseRowDate(trimField(line.fields[0]), c) ||
            !parseRowTime(trimField(line.fields[1]), c) || !isClockTime(c) ||
            !parseNumber(trimField(line.fields[kKt]), row.ktDb) || !parseNumber(trimField(line.fields[kKI]), row.kiDb)) {
            file.problem = "line " + std::to_string(line.line) + " is not a row of the rating file";
            return file;
        }
        if (!parseNumber(trimField(line.fields[kToneHz]), row.toneHz))
            row.toneHz = std::nan("");
        // The row's date and time are the end of its interval, which assessPeriods matches against
        // the general rows' end times.
        row.end = clockSeconds(c);
        // "'hh:mm:ss.t" within the interval, which may have begun the day before.
        std::string onset = trimField(line.fields[kImpulseTime]);
        if (!onset.empty() && onset[0] == '\'')
            onset.erase(0, 1);
        double secondOfDay = 0.0;
        row.impulseTime = std::nan("");
        if (parseTimeOfDay(onset, secondOfDay)) {
            // The onset's own day is the day of the interval end. Example: end 00:15:00 and onset
            // 23:59:30 gives the same day at 86370 s, which is later than the end, so a day is
            // subtracted and the onset falls the evening before.
            row.impulseTime = static_cast<double>(row.end - row.end % kSecondsPerDay) + secondOfDay;
            if (row.impulseTime > static_cast<double>(row.end))
                row.impulseTime -= static_cast<double>(kSecondsPerDay);
        }
        file.rows.push_back(row);
    }
    return file;
}

// std::map keeps the classes in ascending order, so the first key is the lowest class and counts
// spans lowest to highest, with zero for classes that hold no values. Example: 40.2, 40.4, 41.5,
// 41.6 give classes 40:2 and 42:2, so counts is [2,0,2] and the mode is 40.
structLevelClasses levelClasses(const std::vector<double>& levelsDb)
{
    structLevelClasses classes;
    std::map<int, int> counts;
    for (double level : levelsDb)
        if (std::isfinite(level))
            ++counts[static_cast<int>(std::floor(level + 0.5))];
    // With no finite level, empty stays true and modeDb, lowestDb and counts keep their defaults.
    if (counts.empty())
        return classes;
    classes.empty = false;
    classes.lowestDb = counts.begin()->first;
    classes.counts.assign(static_cast<size_t>(counts.rbegin()->first - classes.lowestDb + 1), 0);
    int best = 0;
    for (const auto& [level, n] : counts) {
        classes.counts[static_cast<size_t>(level - classes.lowestDb)] = n;
        if (n > best) {   // strictly more: a tie keeps the lower class
            best = n;
            classes.modeDb = level;
        }
    }
    return classes;
}

std::vector<structAssessmentRow> assessPeriods(const std::vector<structPeriodRow>& periods, const structResultFile& general,
                                               const std::vector<structSecondSpan>& excluded,
                                               const structRatingRead* rating)
{
    std::vector<structAssessmentRow> rows;
    // A negative index is taken as no L90 column: then no interval adds a background level and
    // intervals stays 0.
    const int l90 = general.column(percentileColumn(90.0F));
    const ClockSeconds length = general.intervalSeconds;
    // Rows are keyed by end time; if two rows share an end, the later one wins. The pointers point
    // into rating->rows and are used only within this call.
    std::map<ClockSeconds, const structRatingInterval*> ratingAt;
    if (rating)
        for (const structRatingInterval& r : rating->rows)
            ratingAt[r.end] = &r;
    for (const structPeriodRow& p : periods) {
        if (p.kind == PeriodKind::Den)
            continue;
        structAssessmentRow row;
        row.day = p.day;
        row.period = p.name;
        row.start = p.start;
        row.end = p.end;
        row.hasLeq = p.hasKeptLevel;
        row.leqDb = p.keptLeqDb;
        std::vector<double> background;
        for (const structResultRow& g : general.rows) {
            // An interval belongs to the period its start lies in. Example: with 15-minute
            // intervals and a day period of 07:00-19:00, the row ending 19:00 starts at 18:45 and
            // counts for the day period, while the row ending 07:00 starts at 06:45 and does not.
            const ClockSeconds start = g.endTime - length;
            if (start < p.start || start >= p.end)
                continue;
            // A span counts as overlapping only if it reaches strictly inside the interval.
            // Example: a span ending exactly at 14:00 leaves the interval 14:00-14:15 kept, while
            // a span from 14:10 to 14:12 drops it.
            if (std::any_of(excluded.begin(), excluded.end(),
                            [&](const structSecondSpan& s) { return s.start < g.endTime && s.end > start; }))
                continue;
            if (l90 >= 0 && std::isfinite(g.values[static_cast<size_t>(l90)])) {
                background.push_back(g.values[static_cast<size_t>(l90)]);
                ++row.intervals;
            }
            // The rating is looked up even when the interval has no finite L90, so such an
            // interval can still supply Kt or KI.
            const auto r = ratingAt.find(g.endTime);
            if (r == ratingAt.end())
                continue;
            // The first rating found sets Kt and KI both. After that, only a strictly larger value
            // replaces one, so ties keep the earlier interval. Kt and KI are tracked apart and may
            // come from different intervals.
            if (!row.hasRating || r->second->ktDb > row.ktDb) {
                row.ktDb = r->second->ktDb;
                row.ktEnd = g.endTime;
                row.ktToneHz = r->second->toneHz;
            }
            if (!row.hasRating || r->second->kiDb > row.kiDb) {
                row.kiDb = r->second->kiDb;
                row.kiEnd = g.endTime;
                row.kiImpulseTime = r->second->impulseTime;
            }
            row.hasRating = true;
        }
        row.background = levelClasses(background);
        rows.push_back(row);
    }
    return rows;
}

// Each part is rounded once and LAr is rounded again from the rounded parts, which clears
// floating-point remainders from the sum. Example: LAeq 55.24 and Kt 2.96 with KI 0 give 55.2 +
// 3.0 + 0.0 = 58.2. With a rating but no LAeq, the NaN carries through into LAr and into LAr minus
// background.
structAssessmentFigures assessmentFigures(const structAssessmentRow& row)
{
    const double nan = std::nan("");
    structAssessmentFigures f{nan, nan, nan, nan, nan, nan};
    if (row.hasLeq)
        f.leqDb = tenths(row.leqDb);
    if (row.hasRating) {
        f.ktDb = tenths(row.ktDb);
        f.kiDb = tenths(row.kiDb);
        f.larDb = tenths(f.leqDb + f.ktDb + f.kiDb);
    }
    if (!row.background.empty) {
        f.backgroundDb = row.background.modeDb;
        f.larMinusBackgroundDb = tenths(f.larDb - f.backgroundDb);
    }
    return f;
}

std::string intervalText(ClockSeconds end, int intervalSeconds)
{
    const std::string to = formatClock(end);
    // The end's date is dropped (its first 11 characters), so an interval ending at midnight shows
    // only the start's day.
    return formatClock(end - intervalSeconds) + "-" + to.substr(11);
}

std::string formatAssessmentCsv(const std::vector<structAssessmentRow>& rows, int intervalSeconds)
{
    // NaN figures become empty fields. The background prints as the integer mode class. The At
    // columns stay empty without a rating.
    std::string out = "Day,Period,LAeq,Background LA90,Intervals,Kt,Kt At,KI,KI At,LAr,LAr minus background\r\n";
    for (const structAssessmentRow& row : rows) {
        const structAssessmentFigures f = assessmentFigures(row);
        out += formatDate(row.day) + "," + row.period + "," + figure(f.leqDb) + "," +
               (row.background.empty ? std::string() : std::to_string(row.background.modeDb)) + "," +
               std::to_string(row.intervals) + "," + figure(f.ktDb) + "," +
               (row.hasRating ? intervalText(row.ktEnd, intervalSeconds) : std::string()) + "," + figure(f.kiDb) + "," +
               (row.hasRating ? intervalText(row.kiEnd, intervalSeconds) : std::string()) + "," + figure(f.larDb) + "," +
               figure(f.larMinusBackgroundDb) + "\r\n";
    }
    return out;
}
