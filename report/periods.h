// Levels over time periods from the rows of a statistics file: the day, evening and night levels
// with Lden, the hourly table, and the energy mean of a band. Each row stands for the interval
// that ends at its time; the first one is cut at the session start, and a row never reaches back
// before the previous row's end. Nothing is extrapolated: a period holds what was measured in it.
#pragma once

#include <cstdint>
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

// The spans of a statistics file's rows, using the level column given (-1: no level, NaN).
std::vector<structLevelSpan> rowSpans(const structResultFile& file, int levelColumn);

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

struct structPeriodRow {
    ClockSeconds day = 0;            // 00:00 of the assessment day
    PeriodKind kind = PeriodKind::Day;
    ClockSeconds start = 0;
    ClockSeconds end = 0;
    bool hasLevel = false;
    double leqDb = 0.0;              // Lday, Levening, Lnight or Lden
    int64_t measuredMinutes = 0;
    int64_t periodMinutes = 0;
};

// One row per period of non-zero length and assessment day, then the day's den row, for every
// assessment day from the first span's to the last span's. An assessment day begins at the day
// period's start, so a night belongs to the day on which it began. Settings must be valid.
std::vector<structPeriodRow> computePeriods(const std::vector<structLevelSpan>& spans,
                                            const structPeriodSettings& settings);

// "Day,Period,Start,End,Leq,Measured min,Period min" and one line per row, "\n" line ends.
std::string formatPeriodsCsv(const std::vector<structPeriodRow>& rows);

// Per clock hour: the energy mean of Leq, the highest Lmax and the lowest and highest L90 of the
// rows that reach into it.
struct structHourRow {
    ClockSeconds hour = 0;
    int64_t measuredMinutes = 0;
    double leqDb = 0.0;
    double lmaxDb = 0.0;             // NaN when the file has no Lmax
    double l90LowDb = 0.0;           // NaN when the file has no L90
    double l90HighDb = 0.0;
};
std::vector<structHourRow> computeHourly(const structResultFile& general);
