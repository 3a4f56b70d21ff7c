// The assessment of a session: per assessment day and period the background (the mode of the
// intervals' L90), the period's LAeq, the largest tonal and impulse adjustments of its intervals
// from the rating file (-rating), the rating level LAr = LAeq + Kt + KI and LAr less background.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "report/exclusions.h"
#include "report/periods.h"
#include "report/result_file.h"

// The rating file as the report uses it: per interval (by its end time) Kt and KI.
struct structRatingInterval {
    ClockSeconds end = 0;
    double ktDb = 0.0;
    double kiDb = 0.0;
    double toneHz = 0.0;                        // the most audible tone; NaN when none stands out
    double impulseTime = 0.0;                   // clock seconds of its most prominent onset; NaN when none
};
struct structRatingRead {
    bool read = false;                          // the column header was found
    std::string problem;                        // empty when every row was read
    std::vector<structRatingInterval> rows;
};
// Reads the text of "<session>_RATING.csv": the header block, the column header (the rating
// file's columns, in their order) and its rows; a bad row stops reading and is named.
structRatingRead parseRatingText(const std::string& text);

// The mode of levels in 1 dB classes (class n holds n - 0.5 <= L < n + 0.5), ties to the lower
// class; with the count of every class from the lowest to the highest. NaN values are not counted.
struct structLevelClasses {
    bool empty = true;
    int modeDb = 0;
    int lowestDb = 0;
    std::vector<int> counts;                    // counts[i]: class lowestDb + i
};
structLevelClasses levelClasses(const std::vector<double>& levelsDb);

// One assessment row: a day, evening or night period of one assessment day.
struct structAssessmentRow {
    ClockSeconds day = 0;
    std::string period;
    ClockSeconds start = 0, end = 0;
    bool hasLeq = false;
    double leqDb = 0.0;                         // the period's LAeq without the excluded seconds
    structLevelClasses background;              // of the L90 of the intervals kept
    int intervals = 0;                          // intervals kept with an L90
    bool hasRating = false;                     // a rating row of an interval kept
    double ktDb = 0.0, kiDb = 0.0;
    ClockSeconds ktEnd = 0, kiEnd = 0;          // the end of the interval each comes from
    double ktToneHz = 0.0;                      // the tone of the Kt interval; NaN when none
    double kiImpulseTime = 0.0;                 // the onset of the KI interval; NaN when none
};

// The rows per period of the periods given (composite rows left out). An interval (a general row)
// belongs to the period its start lies in; one that any excluded span reaches into is left out
// whole. rating null: no rating file.
std::vector<structAssessmentRow> assessPeriods(const std::vector<structPeriodRow>& periods, const structResultFile& general,
                                               const std::vector<structSecondSpan>& excluded,
                                               const structRatingRead* rating);

// Each of LAeq, Kt and KI to 0.1 dB and LAr their sum, so the printed row adds up; NaN where a
// figure is missing. LAeq is the period's unrounded level rounded once, as the page's period table
// rounds it.
struct structAssessmentFigures {
    double leqDb, ktDb, kiDb, larDb, backgroundDb, larMinusBackgroundDb;
};
structAssessmentFigures assessmentFigures(const structAssessmentRow& row);

// "Day,Period,LAeq,Background LA90,Intervals,Kt,Kt At,KI,KI At,LAr,LAr minus background" and a
// line per row, CRLF; the intervals named "2026-03-05 14:00-14:15".
std::string formatAssessmentCsv(const std::vector<structAssessmentRow>& rows, int intervalSeconds);
// The interval ending at end as "2026-03-05 14:00-14:15".
std::string intervalText(ClockSeconds end, int intervalSeconds);
