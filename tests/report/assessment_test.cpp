// The assessment per period against closed-form figures: the background as the mode of the
// intervals' L90 in 1 dB classes (ties to the lower), LAr = LAeq + Kt + KI, the rating file read
// back as ob_cmd writes it, and excluded intervals left out.
#include <cmath>

#include <gtest/gtest.h>

#include "report/report_data.h"
#include "support/test_support.h"
#include "written_results.h"

namespace {

using testresults::RatingRow;
using testresults::Row;
using testresults::WrittenSession;

ClockSeconds at(unsigned day, unsigned hour, unsigned minute)
{
    return clockFromCivil(2026, 3, day, hour, minute, 0);
}

TEST(Assessment, BackgroundIsTheModalClassTiesToTheLower)
{
    struct Case {
        std::vector<double> l90;
        bool empty;
        int mode, lowest;
        std::vector<int> counts;
    };
    const Case cases[] = {
        {{40, 41, 41, 42, 45}, false, 41, 40, {1, 2, 1, 0, 0, 1}},
        {{40, 41, 42, 45}, false, 40, 40, {1, 1, 1, 0, 0, 1}},   // all once: the lowest
        {{42.6, 43.4, 40.0, 40.4}, false, 40, 40, {2, 0, 0, 2}},   // 42.6 and 43.4 are both class 43
        {{NAN}, true, 0, 0, {}},
    };
    for (const Case& c : cases) {
        const structLevelClasses classes = levelClasses(c.l90);
        EXPECT_EQ(classes.empty, c.empty);
        EXPECT_EQ(classes.modeDb, c.mode);
        EXPECT_EQ(classes.lowestDb, c.lowest);
        EXPECT_EQ(classes.counts, c.counts);
    }
}

// A night of five 15-minute intervals, L90 40, 41, 41, 42, 45 dB and Leq 50 dB, read from the files
// ob_cmd writes; the rating file holds Kt 3 at 23:30 and Kt 1 with KI 2.7 at 23:45.
std::string nightAssessment(bool withRating, const std::vector<structExclusion>& exclusions)
{
    testsupport::TempDir dir;
    WrittenSession session(dir.path(), "S", false, at(5, 23, 0), at(6, 0, 15), 15);
    const double l90[] = {40, 41, 41, 42, 45};
    std::vector<Row> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back({at(5, 23, 0) + 900 * (i + 1), 50.0, 0, false, l90[i]});
    session.general(rows);
    if (withRating)
        session.rating({{at(5, 23, 15), 50.0, 0.0, 0.0}, {at(5, 23, 30), 50.0, 3.0, 0.0}, {at(5, 23, 45), 50.0, 1.0, 2.7}});
    std::vector<structReportSession> sessions;
    std::string message;
    EXPECT_TRUE(findReportSessions(dir.path(), sessions, message)) << message;
    EXPECT_EQ(sessions.size(), 1U);
    structEventOptions options;
    options.exclusions = exclusions;
    const structSessionReport report = buildSessionReport(sessions.at(0), structPeriodSettings(), nullptr, &options);
    EXPECT_EQ(report.data["problems"].size(), 0U) << report.data["problems"].dump();
    const std::string csv = formatAssessmentCsv(report.assessment, report.intervalSeconds);
    const size_t night = csv.find("2026-03-05,night,");
    return night == std::string::npos ? csv : csv.substr(night, csv.find("\r\n", night) - night);
}

TEST(Assessment, NightRowFromTheWrittenFiles)
{
    // LAr = 50.0 + 3.0 + 2.7; less the background of 41.
    EXPECT_EQ(nightAssessment(true, {}),
              "2026-03-05,night,50.0,41,5,3.0,2026-03-05 23:15-23:30,2.7,2026-03-05 23:30-23:45,55.7,14.7");
    EXPECT_EQ(nightAssessment(false, {}), "2026-03-05,night,50.0,41,5,,,,,,");
    // Leaving out 23:20-23:25 leaves out the interval 23:15-23:30 whole: L90 40, 41, 42, 45, each once.
    structExclusion x;
    x.session = "*";
    x.start = static_cast<double>(at(5, 23, 20));
    x.end = static_cast<double>(at(5, 23, 25));
    EXPECT_EQ(nightAssessment(true, {x}),
              "2026-03-05,night,50.0,40,4,1.0,2026-03-05 23:30-23:45,2.7,2026-03-05 23:30-23:45,53.7,13.7");
}

TEST(Assessment, LaeqReadsAsInThePeriodTable)
{
    // _periods.csv gives 45.85 for 45.8496: the period table reads 45.9, and so does the assessment.
    struct Case { double leq, kt, ki, laeq, lar; };
    const Case cases[] = {{45.8496, 0.0, 0.0, 45.9, 45.9}, {45.8449, 2.04, 1.06, 45.8, 48.9}, {62.87, 6.0, 8.6, 62.9, 77.5}};
    for (const Case& c : cases) {
        structAssessmentRow row;
        row.hasLeq = row.hasRating = true;
        row.leqDb = c.leq;
        row.ktDb = c.kt;
        row.kiDb = c.ki;
        const structAssessmentFigures f = assessmentFigures(row);
        EXPECT_DOUBLE_EQ(f.leqDb, c.laeq) << c.leq;
        EXPECT_DOUBLE_EQ(f.larDb, c.lar) << c.leq;   // LAeq + Kt + KI of the printed figures
        EXPECT_TRUE(std::isnan(f.larMinusBackgroundDb));   // no background
    }
}

TEST(Assessment, RatingFileHeaderAndRowsAreChecked)
{
    EXPECT_FALSE(parseRatingText("\"Date\",\"Time\"\r\n").read);
    const structRatingRead bad = parseRatingText(
        "\"Date\",\"Time\",\"LAeq\",\"Tonal Bands\",\"Tone Hz\",\"Tone dB\",\"Masking dB\",\"dLta\",\"Kt\",\"Impulse Time\","
        "\"Onset Rate\",\"Level Difference\",\"P\",\"KI\",\"LAr\",\"Audio s\"\r\n"
        "\"05/03/2026\",\"23:15\",\"50.0\",\"\",\"\",\"\",\"\",\"\",\"x\",\"\",\"\",\"\",\"\",\"0.0\",\"50.0\",\"900.0\"\r\n");
    EXPECT_TRUE(bad.read);
    EXPECT_EQ(bad.problem, "line 2 is not a row of the rating file");
}

} // namespace
