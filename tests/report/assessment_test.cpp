// The assessment per period against closed-form figures: the background as the mode of the
// intervals' L90 in 1 dB classes (ties to the lower), LAr = LAeq + Kt + KI, the rating file read
// back as ob_cmd writes it, and excluded intervals left out.
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "report/report_data.h"
#include "report/weather.h"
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

// A night of five 15-minute intervals, L90 40, 41, 41, 42, 45 dB and Leq 50 dB (the second and
// third leqDb), read from the files ob_cmd writes; the rating file holds Kt 3 at 23:30 and Kt 1
// with KI 2.7 at 23:45. With weather the night's period row is returned too, after a '|'.
std::string nightAssessment(bool withRating, const std::vector<structExclusion>& exclusions,
                            const std::string& weather = std::string(), double leqDb = 50.0)
{
    testsupport::TempDir dir;
    WrittenSession session(dir.path(), "S", false, at(5, 23, 0), at(6, 0, 15), 15);
    const double l90[] = {40, 41, 41, 42, 45};
    std::vector<Row> rows;
    for (int i = 0; i < 5; ++i)
        rows.push_back({at(5, 23, 0) + 900 * (i + 1), i == 1 || i == 2 ? leqDb : 50.0, 0, false, l90[i]});
    session.general(rows);
    if (withRating)
        session.rating({{at(5, 23, 15), 50.0, 0.0, 0.0}, {at(5, 23, 30), 50.0, 3.0, 0.0}, {at(5, 23, 45), 50.0, 1.0, 2.7}});
    std::vector<structReportSession> sessions;
    std::string message;
    EXPECT_TRUE(findReportSessions(dir.path(), sessions, message)) << message;
    EXPECT_EQ(sessions.size(), 1U);
    structEventOptions options;
    options.exclusions = exclusions;
    options.weatherFile = "w.csv";
    std::vector<std::string> problems;
    options.weather = parseWeatherText("w.csv", weather, problems);
    EXPECT_TRUE(weather.empty() || problems.empty()) << problems.at(0);
    const structSessionReport report = buildSessionReport(sessions.at(0), structPeriodSettings(), nullptr, &options);
    EXPECT_EQ(report.data["problems"].size(), 0U) << report.data["problems"].dump();
    const std::string csv = formatAssessmentCsv(report.assessment, report.intervalSeconds);
    const size_t night = csv.find("2026-03-05,night,");
    std::string out = night == std::string::npos ? csv : csv.substr(night, csv.find("\r\n", night) - night);
    if (!weather.empty()) {
        const std::string periods = formatPeriodsCsv(report.periods);
        const size_t p = periods.find("2026-03-05,night,");
        out += "|" + periods.substr(p, periods.find("\r\n", p) - p);
        for (const auto& span : report.data["exclusions"]["spans"])
            out += "|" + span["from"].get<std::string>().substr(11, 5) + "-" + span["to"].get<std::string>().substr(11, 5) +
                   " " + span["reason"].get<std::string>() + " (" + span["source"].get<std::string>() + ")";
    }
    return out;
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

// Wind of 6 m/s from 23:15 to 23:45 (the interval's second and third of five 15-minute
// intervals, at 60 dB) leaves out exactly those two; the readings may start inside an interval or
// at its end, and the calm reading at 23:45 touches only the interval it starts.
TEST(Assessment, WindLeavesOutTheIntervalsItTouches)
{
    // Kept: three intervals at 50 dB, L90 40, 42, 45 (each once: the lowest); measured: two of five at 60 dB.
    const double measured = 10.0 * std::log10((3 * std::pow(10.0, 5.0) + 2 * std::pow(10.0, 6.0)) / 5.0);
    char period[120];
    std::snprintf(period, sizeof period, "2026-03-05,night,2026-03-05 23:00,2026-03-06 07:00,%.2f,75,480,50.00,30.0",
                  measured);
    // The rating rows left: 23:00-23:15 with Kt and KI 0.
    const std::string row = "2026-03-05,night,50.0,40,3,0.0,2026-03-05 23:00-23:15,0.0,2026-03-05 23:00-23:15,50.0,10.0|" +
                            std::string(period);
    struct Case {
        const char* name;
        std::string weather;
        std::string expected;
    };
    const Case cases[] = {
        {"15-minute readings, CRLF, empty rain cells",
         "Time,Wind m/s,Rain mm\r\n2026-03-05 23:00,3.0,\r\n2026-03-05 23:15,6.0,\r\n2026-03-05 23:30,6.0,0\r\n"
         "2026-03-05 23:45,2.0,\r\n2026-03-06 00:00,2.0,\r\n",
         row + "|23:15-23:45 wind up to 6.0 m/s (2 readings) (w.csv lines 3-4)"},
        {"one reading from inside the first interval, to the second",
         "Time,Wind m/s,Rain mm\n2026-03-05 22:50:00,3,0\n2026-03-05 23:20:00,6.0,0\n2026-03-05 23:40:00,5.0,0\n",
         row + "|23:15-23:45 wind 6.0 m/s (w.csv line 3)"},
        {"the last reading holds for the median time between readings (15 min, to 23:35)",
         "Time,Wind m/s,Rain mm\n2026-03-05 22:30,0,0\n2026-03-05 22:45,0,0\n2026-03-05 23:00,0,\n2026-03-05 23:20,0,0.4\n",
         row + "|23:15-23:45 rain 0.4 mm (w.csv line 5)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nightAssessment(true, {}, c.weather, 60.0), c.expected) << c.name;
}

TEST(Assessment, BadWeatherFilesAreRefusedWithTheLine)
{
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"Time,Wind,Rain\n", "w.csv line 1: the first line must be the header Time,Wind m/s,Rain mm"},
        {"Time,Wind m/s,Rain mm\n2026-03-05 23:00,1,0\n2026-03-05 22:50,1,0\n",
         "w.csv line 3: the time 2026-03-05 22:50 does not follow the reading before it (line 2): readings must be in time order"},
        {"Time,Wind m/s,Rain mm\n2026-03-05 23:00,1,0\n2026-03-05 23:10,-1,0\n",
         "w.csv line 3: the wind \"-1\" is not a speed of 0 m/s or more"},
        {"Time,Wind m/s,Rain mm\n2026-03-05 23:00,1,0\n05/03/2026 23:10,1,0\n",
         "w.csv line 3: the time \"05/03/2026 23:10\" is not a time YYYY-MM-DD hh:mm[:ss]"},
        {"Time,Wind m/s,Rain mm\n2026-03-05 23:00,1,0\n",
         "w.csv: one reading alone does not say how long it holds; at least two are needed"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        EXPECT_TRUE(parseWeatherText("w.csv", c.text, problems).empty()) << c.text;
        ASSERT_EQ(problems.size(), 1U) << c.text;
        EXPECT_EQ(problems[0], c.problem);
    }
}

TEST(Assessment, LaeqIsRoundedOnceFromTheUnroundedLevel)
{
    // 45.849 reads 45.8: not 45.85 first and then 45.9. LAr adds the printed figures.
    struct Case { double leq, kt, ki, laeq, lar; };
    const Case cases[] = {{45.849, 0.0, 0.0, 45.8, 45.8}, {45.8496, 2.04, 1.06, 45.8, 48.9}, {62.87, 6.0, 8.6, 62.9, 77.5}};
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
