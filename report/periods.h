// Levels over time periods from the rows of a statistics file: the day, evening and night levels
// with Lden, the hourly table, and the energy mean of a band. Each row stands for the interval
// that ends at its time; the first one is cut at the session start, and a row never reaches back
// before the previous row's end. Nothing is extrapolated: a period holds what was measured in it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "report/result_file.h"

// One row's interval and level.
struct structLevelSpan {
    ClockSeconds start = 0;
    ClockSeconds end = 0;
    double levelDb = 0.0;       // NaN: the row has no level and counts as not measured
    size_t row = 0;             // index of the row in its file
};

// Energy sum of levels weighted by their duration.
struct structEnergySum {
    double energy = 0.0;        // sum of seconds * 10^(L/10)
    int64_t seconds = 0;
    void add(double levelDb, int64_t durationSeconds);
    bool empty() const { return seconds == 0; }
    double leqDb() const;       // 10 log10(energy / seconds); NaN when empty
};

// The spans of a statistics file's rows, using the level column given (-1: no level, NaN): each
// row's interval, cut at the session's start and stop.
std::vector<structLevelSpan> rowSpans(const structResultFile& file, int levelColumn);

// What a finer series (a Leq series) holds inside one statistics row's interval.
struct structFinerCover {
    ClockSeconds first = 0;     // start of its first value in the interval
    ClockSeconds last = 0;      // end of its last value in the interval
    int64_t seconds = 0;        // 0: none
};

// The spans the rows' records cover: rowSpans, and a row carrying the gap marker (its interval
// misses records) cut to the first and last second the finer series holds in it. finer holds one
// entry per row of the file (or is empty).
std::vector<structLevelSpan> measuredSpans(const structResultFile& file, int levelColumn,
                                           const std::vector<structFinerCover>& finer);

// Energy and seconds per clock hour of levels over time spans, the form in which the finest
// series of a session is kept: a year of 1 s values in a few thousand entries.
struct structHourSums {
    std::map<int64_t, structEnergySum> hours;   // by hour: seconds since 1970 / 3600
    void add(ClockSeconds start, ClockSeconds end, double levelDb);   // split at the hour ends
    int64_t seconds() const;
};

// Spans standing for hour sums, one per hour with data: [hour, hour + seconds) at the hour's
// energy mean. Period boundaries fall on whole hours, so periods computed from them are exact.
std::vector<structLevelSpan> hourSpans(const structHourSums& sums);

// Period boundaries in whole hours of the clock and the penalties added in Lden.
struct structPeriodSettings {
    unsigned dayStartHour = 7;
    unsigned eveningStartHour = 19;
    unsigned nightStartHour = 23;
    double dayPenaltyDb = 0.0;
    double eveningPenaltyDb = 5.0;
    double nightPenaltyDb = 10.0;
};

// Lengths of the three periods in hours (day, evening, night; they add up to 24), or false when
// the hours are out of range or not in the order day, evening, night around the clock.
bool periodLengths(const structPeriodSettings& settings, unsigned lengthsHours[3]);

enum class PeriodKind { Day, Evening, Night, Den };
const char* periodName(PeriodKind kind);     // "day", "evening", "night", "den"
// The composite row's name: the initials of the periods it combines, those of non-zero length
// ("den"; "dn" when the evening has no hours).
std::string compositeName(const structPeriodSettings& settings);

struct structPeriodRow {
    ClockSeconds day = 0;            // 00:00 of the assessment day
    PeriodKind kind = PeriodKind::Day;
    std::string name;                // "day", "evening", "night", or the composite's name
    ClockSeconds start = 0;
    ClockSeconds end = 0;
    bool hasLevel = false;
    double leqDb = 0.0;              // Lday, Levening, Lnight or Lden
    int64_t measuredMinutes = 0;
    int64_t periodMinutes = 0;
    int64_t measuredSeconds = 0;
    // Without the excluded spans (the same as measured when nothing is excluded).
    bool hasKeptLevel = false;
    double keptLeqDb = 0.0;
    int64_t excludedSeconds = 0;
};

// One row per period of non-zero length and assessment day, then the day's den row, for every
// assessment day from the first span's to the last span's. An assessment day begins at the day
// period's start, so a night belongs to the day on which it began. Settings must be valid.
std::vector<structPeriodRow> computePeriods(const std::vector<structLevelSpan>& spans,
                                            const structPeriodSettings& settings);

// Fills each period row's level and minutes without the excluded seconds, from the hour sums of
// what was kept: the periods of the kept hours, computed as computePeriods does.
void addWithoutExcluded(std::vector<structPeriodRow>& rows, const structHourSums& kept,
                        const structPeriodSettings& settings);

// A session's periods over a whole survey: per period (day, evening, night) the energy mean of its
// levels weighted by the seconds measured in each (so a night measured for 30 minutes weighs what
// it measured, not as much as a whole night); the composite, a whole day's figure, as the energy
// mean of the days that have one. With how many days that is and the minutes measured of them.
struct structPeriodSummary {
    std::string name;
    bool composite = false;
    int days = 0;
    bool hasLevel = false;
    double leqDb = 0.0;
    int64_t measuredMinutes = 0;
    int64_t periodMinutes = 0;
};
std::vector<structPeriodSummary> summarisePeriods(const std::vector<structPeriodRow>& rows);

// "Day,Period,Start,End,Leq,Measured min,Period min,Leq without excluded,Excluded min" and one
// line per row, CRLF line ends as in
// every other result file.
std::string formatPeriodsCsv(const std::vector<structPeriodRow>& rows);

// Per clock hour: the energy mean of Leq, the highest Lmax and the lowest and highest L90 of the
// rows that reach into it.
struct structHourRow {
    ClockSeconds hour = 0;
    int64_t measuredMinutes = 0;
    int64_t measuredSeconds = 0;
    double leqDb = 0.0;
    double lmaxDb = 0.0;             // NaN when the file has no Lmax
    double l90LowDb = 0.0;           // NaN when the file has no L90
    double l90HighDb = 0.0;
};
std::vector<structHourRow> computeHourly(const structResultFile& general);
// The same with Leq and measured time from hour sums of a finer series, and Lmax and L90 from the
// general rows whose spans (from measuredSpans) reach into the hour.
std::vector<structHourRow> computeHourly(const structHourSums& sums, const structResultFile& general,
                                         const std::vector<structLevelSpan>& spans);
