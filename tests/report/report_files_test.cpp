// Reading result files in both layouts, and what the report does with bad input: no result
// files, a truncated or malformed file among good ones. The result files are never changed.
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "report/report_data.h"
#include "report/session_scan.h"
#include "support/test_support.h"

namespace {

using testsupport::TempDir;

// A result file as ob_cmd writes it: title line, eighteen key lines, an empty line, the column
// header, rows with a trailing comma, CRLF.
std::string resultText(const std::string& titleTail, const std::string& weighting, int intervalMin,
                       const std::string& leqLength, const std::vector<std::string>& columns,
                       const std::vector<std::string>& rows)
{
    auto line = [](const std::string& key, const std::string& value) {
        return "\"" + key + "\",\"\",\"\",\"\",\"" + value + "\"\r\n";
    };
    std::string text = "\"Halvard -  Type 1 Environmental Noise Logger" + titleTail + "\"\r\n";
    text += line("Logger Serial Number", "KS0042") + line("Measurement Title", "Survey") +
            line("Measurement started at", "05/03/2026 - 13:50:00") +
            line("Measurement stopped at", "05/03/2026 - 14:10:00") + line("Frequency Weighting", weighting) +
            line("Time Averaging", "Fast") + line("Statistical Interval", std::to_string(intervalMin) + " min");
    for (const char* key : {"Auxiliary Power", "Tape Recorder", "Short Term Leq"})
        text += line(key, "Not Applicable");
    text += line("Short Term Leq Length", leqLength);
    for (const char* key : {"Start Trigger", "Stop Trigger", "Master Timer", "Sub Timer", "Pre-measurement Reference",
                            "Post-measurement Reference"})
        text += line(key, "Not Applicable");
    text += line("Engineering Units", "dB SPL") + "\r\n";
    for (size_t i = 0; i < columns.size(); ++i)
        text += "\"" + columns[i] + "\"" + (i + 1 < columns.size() ? "," : "\r\n");
    for (const std::string& row : rows)
        text += row + "\r\n";
    return text;
}

const std::vector<std::string> kGeneralColumns = {"Date", "Time", "Leq", "Lmax", "L10", "L90", "Lmin", "Temp", "Battery", "Overload"};

std::string generalFile(double leq)
{
    char row1[200], row2[200];
    std::snprintf(row1, sizeof row1, "\"05/03/2026\",\"13:55\",\"%.1f\",\"70.0\",\"55.0\",\"40.0\",\"38.0\",\"11.5\",\"7.3\",\"0\",", leq);
    std::snprintf(row2, sizeof row2, "\"05/03/2026\",\"14:00\",\"%.1f\",\"72.0\",\"56.0\",\"41.0\",\"39.0\",\"11.5\",\"7.2\",\"1\",\"Errors Found in Interval\"", leq);
    return resultText("", "A-Weighted", 5, "Not Applicable", kGeneralColumns, {row1, row2});
}

std::string leqFile(const std::vector<std::string>& times)
{
    std::vector<std::string> rows;
    for (const std::string& t : times)
        rows.push_back("\"05/03/2026\",\"'" + t + ".0\",\"45.0\",\"0\",");
    return resultText("", "A-Weighted", 5, "10 sec", {"Date", "Time", "AP Leq", "Overload"}, rows);
}

std::string bandFile(const std::string& band, double leq)
{
    char row[200];
    std::snprintf(row, sizeof row, "\"05/03/2026\",\"13:55:00\",\"%.1f\",\"60.0\",\"50.0\",\"30.0\",\"28.0\",\"11.5\",\"7.3\",\"0\",", leq);
    return resultText(" - " + band + " Octave Band Results", "Z-Weighted", 5, "Not Applicable", kGeneralColumns, {row});
}

std::string filteredFile()
{
    return resultText(" - BPF Results", "A-Weighted", 5, "Not Applicable",
                      {"Date", "Time", "Leq", "Lmax", "L10", "L90", "Lmin", "Lpeak", "Temp", "Battery", "Overload"},
                      {"\"05/03/2026\",\"13:55\",\"45.6\",\"61.2\",\"46.6\",\"33.3\",\"32.5\",\"72.2\",\"11.5\",\"7.3\",\"0\","});
}

std::string hourlyFile()
{
    return "Session Name,,Survey\r\nLogger Serial Number,,KS0042\r\nDate,,05/03/2026\r\nHour,,14\r\n"
           "Temperature,, 11.5\r\nTime,SPL-A,SPL-C,LEQ-A,LEQ-C,Signal Condition,Battery\r\n0:0.0,39.8,43.1,39.9,43.2,0,7.3\r\n";
}

const structReportSession* sessionNamed(const std::vector<structReportSession>& sessions, const std::string& name)
{
    for (const structReportSession& s : sessions)
        if (s.name == name)
            return &s;
    return nullptr;
}

std::vector<std::string> names(const std::vector<structFoundFile>& files)
{
    std::vector<std::string> out;
    for (const structFoundFile& f : files)
        out.push_back(f.fileName);
    return out;
}

// Both layouts in one directory, with part files and an hourly file that is not a result file.
void writeBothLayouts(const TempDir& dir)
{
    testsupport::writeFile(dir / "Site_A.csv", generalFile(50.0));
    testsupport::writeFile(dir / "Site_A_LEQ_1.csv", leqFile({"14:00:10", "14:00:20"}));
    testsupport::writeFile(dir / "Site_A_LEQ.csv", leqFile({"13:59:50", "14:00:00"}));
    testsupport::writeFile(dir / "Site_A_1kHz.csv", bandFile("1kHz", 40.0));
    testsupport::writeFile(dir / "Site_A_31.5Hz.csv", bandFile("31.5Hz", 30.0));
    testsupport::writeFile(dir / "Site_A_BPF.csv", filteredFile());
    testsupport::writeFile(dir / "20260305_14.csv", hourlyFile());
    testsupport::writeFile(dir / "Site B/GEN_A_5_F.csv", generalFile(60.0));
    testsupport::writeFile(dir / "Site B/LEQ_A_10_F.csv", leqFile({"13:50:10"}));
    testsupport::writeFile(dir / "Site B/3OCT1kHz_Z_5_F.csv", bandFile("1kHz", 41.0));
    testsupport::writeFile(dir / "Site B/BPF-250-1000_A_5_F.csv", filteredFile());
}

TEST(ReportFiles, BothLayoutsAreRead)
{
    TempDir dir;
    writeBothLayouts(dir);
    std::vector<structReportSession> sessions;
    std::string message;
    ASSERT_TRUE(findReportSessions(dir.path(), sessions, message)) << message;
    ASSERT_EQ(sessions.size(), 2u);

    const structReportSession* a = sessionNamed(sessions, "Site_A");
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->folderLayout);
    EXPECT_EQ(names(a->general), std::vector<std::string>{"Site_A.csv"});
    // Part files in time order whatever their names sort as.
    EXPECT_EQ(names(a->leq), (std::vector<std::string>{"Site_A_LEQ.csv", "Site_A_LEQ_1.csv"}));
    EXPECT_EQ(names(a->bands), (std::vector<std::string>{"Site_A_31.5Hz.csv", "Site_A_1kHz.csv"}));
    EXPECT_EQ(names(a->filtered), std::vector<std::string>{"Site_A_BPF.csv"});
    EXPECT_TRUE(a->unreadable.empty());

    const structReportSession* b = sessionNamed(sessions, "Site B");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->folderLayout);
    EXPECT_EQ(names(b->general), std::vector<std::string>{"GEN_A_5_F.csv"});
    EXPECT_EQ(names(b->leq), std::vector<std::string>{"LEQ_A_10_F.csv"});
    EXPECT_EQ(names(b->bands), std::vector<std::string>{"3OCT1kHz_Z_5_F.csv"});
    EXPECT_EQ(names(b->filtered), std::vector<std::string>{"BPF-250-1000_A_5_F.csv"});

    // The page data: rows of both Leq parts, the error marker and overload of the general file,
    // the band-pass edges from the folder layout's file name.
    const structSessionReport ra = buildSessionReport(*a, structPeriodSettings());
    EXPECT_EQ(ra.data["leq"]["t"].size(), 4u);
    EXPECT_EQ(ra.data["general"]["errors"], nlohmann::json::array({1}));
    EXPECT_EQ(ra.data["general"]["overload"], nlohmann::json::array({1}));
    EXPECT_EQ(ra.data["title"], "Survey");
    EXPECT_EQ(ra.data["weighting"], "A");
    EXPECT_TRUE(ra.data["problems"].empty());
    const structSessionReport rb = buildSessionReport(*b, structPeriodSettings());
    EXPECT_NE(rb.data["filtered"]["name"].get<std::string>().find("250–1000 Hz"), std::string::npos);
    EXPECT_DOUBLE_EQ(rb.data["spectrum"]["leq"][0].get<double>(), 41.0);
}

TEST(ReportFiles, BandFileSpectrumIsTheDurationWeightedEnergyMean)
{
    // Rows at 13:55 (5 minutes from the 13:50 start) at 40 dB and 14:00 at 50 dB, then 14:10 after a
    // gap at 50 dB: 10 log10((5 * 10^4 + 5 * 10^5 + 5 * 10^5) / 15) = 48.45 dB.
    TempDir dir;
    std::vector<std::string> rows;
    for (const auto& [time, leq] : {std::pair<const char*, const char*>{"13:55:00", "40.0"}, {"14:00:00", "50.0"}, {"14:10:00", "50.0"}})
        rows.push_back(std::string("\"05/03/2026\",\"") + time + "\",\"" + leq +
                       "\",\"60.0\",\"50.0\",\"30.0\",\"28.0\",\"11.5\",\"7.3\",\"0\",");
    testsupport::writeFile(dir / "S.csv", generalFile(50.0));
    testsupport::writeFile(dir / "S_1kHz.csv", resultText(" - 1kHz Octave Band Results", "Z-Weighted", 5, "Not Applicable", kGeneralColumns, rows));
    std::vector<structReportSession> sessions;
    std::string message;
    ASSERT_TRUE(findReportSessions(dir.path(), sessions, message));
    const structSessionReport r = buildSessionReport(sessions.at(0), structPeriodSettings());
    EXPECT_NEAR(r.data["spectrum"]["leq"][0].get<double>(), 10.0 * std::log10((5e4 + 5e5 + 5e5) / 15.0), 0.005);
}

TEST(ReportFiles, EveryCutOfAFileIsReadCleanly)
{
    // A run stopped while writing leaves a file cut anywhere: the reader keeps the whole rows
    // before the cut and says so, or refuses the header, and never takes a partial row.
    const std::string text = generalFile(50.0);
    const structResultFile whole = parseResultText("S.csv", text);
    ASSERT_TRUE(whole.problem.empty()) << whole.problem;
    ASSERT_EQ(whole.rows.size(), 2u);
    TempDir dir;
    for (size_t length = 0; length < text.size(); ++length) {
        const structResultFile cut = parseResultText("S.csv", text.substr(0, length));
        SCOPED_TRACE(length);
        // The row by row reader of long series sees the same rows and says the same.
        testsupport::writeFile(dir / "S.csv", text.substr(0, length));
        size_t streamed = 0;
        const structResultFile stream = streamResultFile(dir / "S.csv", [&](const structResultRow& row) {
            ASSERT_LT(streamed, cut.rows.size());
            EXPECT_EQ(row.endTime, cut.rows[streamed].endTime);
            EXPECT_EQ(row.values, cut.rows[streamed].values);
            ++streamed;
        });
        EXPECT_EQ(streamed, cut.rows.size());
        EXPECT_EQ(stream.problem, cut.problem);
        // Silence about a shortened file only where the cut falls at a line end.
        const bool atLineEnd = length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r');
        EXPECT_FALSE(cut.problem.empty() && cut.rows.size() < whole.rows.size() && !atLineEnd);
        if (cut.headerRead && !cut.rows.empty()) {
            EXPECT_DOUBLE_EQ(cut.rows[0].values[0], 50.0);
        }
    }
}

TEST(ReportFiles, TitleWithALineBreakInsideItsQuotes)
{
    std::string text = generalFile(50.0);
    const size_t at = text.find("Survey");
    text.replace(at, 6, "North\r\nGate \"\"B\"\"");
    const structResultFile file = parseResultText("S.csv", text);
    EXPECT_TRUE(file.problem.empty()) << file.problem;
    EXPECT_EQ(file.header.at("Measurement Title"), "North\r\nGate \"B\"");
    EXPECT_EQ(file.rows.size(), 2u);
}

TEST(ReportFiles, NoResultFilesIsAnErrorWithExitStatusOne)
{
    TempDir dir;
    testsupport::writeFile(dir / "20260305_14.csv", hourlyFile());
    testsupport::writeFile(dir / "notes.txt", "not a result\n");
    const testsupport::RunResult run = testsupport::runProgram(OB_REPORT_PATH, {dir.path()});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.output.find("No result files of ob_cmd in"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "report"));

    const testsupport::RunResult bad = testsupport::runProgram(OB_REPORT_PATH, {dir.path(), "-periods", "7", "19"});
    EXPECT_EQ(bad.exitStatus, 255);
}

TEST(ReportFiles, BadFilesAreNamedOnTheirSessionsPageOnly)
{
    TempDir dir;
    writeBothLayouts(dir);
    const std::string good = generalFile(50.0);
    struct Case {
        const char* name;
        std::string text;
        const char* problem;
        bool partial;           // the rows before the fault are shown
    };
    const std::vector<Case> cases = {
        {"cut inside a row", good.substr(0, good.size() - 20), "the file breaks off in line 23", true},
        {"cut inside the header", good.substr(0, 300), "the file ends inside its header block", false},
        {"a row with a word for a level", good.substr(0, good.find("\"50.0\"")) + "\"loud\"" + good.substr(good.find("\"50.0\"") + 6), "line 22 is not a row", true},
        {"empty", "", "the file is empty", false},
        {"a date that does not exist", good.substr(0, good.find("05/03/2026\",\"13:55")) + "29/02/2025" +
         good.substr(good.find("05/03/2026\",\"13:55") + 10), "line 22 is not a row", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(dir / "Site B/GEN_A_5_F.csv", c.text);
        const auto before = testsupport::listFilesRecursive(dir.path());
        std::vector<std::string> contents;
        for (const std::string& f : before)
            contents.push_back(testsupport::readFile(dir / f));

        const testsupport::RunResult run = testsupport::runProgram(OB_REPORT_PATH, {dir.path()});
        EXPECT_EQ(run.exitStatus, 0) << run.output;
        const std::string pageB = testsupport::readFile(dir / "report/Site_B.data.js");
        const std::string pageA = testsupport::readFile(dir / "report/Site_A.data.js");
        EXPECT_NE(pageB.find("GEN_A_5_F.csv " + std::string(c.partial ? "was read in part: " : "could not be read: ") + c.problem),
                  std::string::npos) << pageB.substr(0, 600);
        EXPECT_NE(pageB.find("\"leq\":{"), std::string::npos);          // the rest is shown
        EXPECT_EQ(pageA.find("\"problem\""), std::string::npos);    // the other session is unaffected
        EXPECT_NE(pageA.find("\"periods\":["), std::string::npos);
        EXPECT_TRUE(testsupport::fileExists(dir / "report/Site_A_periods.csv"));

        // Every result file is as it was.
        for (size_t i = 0; i < before.size(); ++i)
            if (before[i].rfind("report/", 0) != 0) {
                EXPECT_EQ(testsupport::readFile(dir / before[i]), contents[i]) << before[i];
            }
    }
}

TEST(ReportFiles, OneSessionTwoResultSetsAndOnlyThisRunsFiles)
{
    // -i 5 and -i 15 runs into one -bin folder; a report of an earlier run left in report/; the
    // rows end at 14:00 of a session that ran to 14:10; the evening has no hours.
    TempDir dir;
    testsupport::writeFile(dir / "Site B/GEN_A_5_F.csv", generalFile(60.0));
    std::string fifteen = generalFile(61.0);
    fifteen.replace(fifteen.find("\"5 min\""), 7, "\"15 min\"");
    testsupport::writeFile(dir / "Site B/GEN_A_15_F.csv", fifteen);
    testsupport::writeFile(dir / "report/Old_Site.html", "earlier run");
    testsupport::writeFile(dir / "report/Old_Site_periods.csv", "earlier run");
    testsupport::writeFile(dir / "report/my notes.odt", "kept");
    const testsupport::RunResult run = testsupport::runProgram(OB_REPORT_PATH, {dir.path(), "-periods", "7", "23", "23"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_FALSE(testsupport::fileExists(dir / "report/Old_Site.html"));
    EXPECT_FALSE(testsupport::fileExists(dir / "report/Old_Site_periods.csv"));
    EXPECT_TRUE(testsupport::fileExists(dir / "report/my notes.odt"));

    const std::string index = testsupport::readFile(dir / "report/index.data.js");
    EXPECT_EQ(index.find("Site B ("), std::string::npos) << "a result set shown as a session of its own";
    EXPECT_NE(index.find("\"resultSet\":\"5 min statistics (GEN_A_5_F)\""), std::string::npos);
    EXPECT_NE(index.find("\"resultSet\":\"15 min statistics (GEN_A_15_F)\""), std::string::npos);
    EXPECT_NE(index.find("\"resultsEnd\":\"results end at 14:00, the session ran to 14:10\""), std::string::npos);

    const std::string csv = testsupport::readFile(dir / "report/Site B_periods.csv");
    EXPECT_NE(csv.find("\r\n2026-03-05,day,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n2026-03-05,dn,"), std::string::npos) << csv;
    EXPECT_EQ(csv.find("evening"), std::string::npos) << csv;

    // -pdf without Chromium on the path: said plainly, exit status 1, the pages written.
    std::filesystem::remove(dir / "report/index.html");
    const testsupport::RunResult noBrowser =
        testsupport::runProgram("/usr/bin/env", {"PATH=" + dir.path() + "/no-such-dir", OB_REPORT_PATH, dir.path(), "-pdf"});
    EXPECT_EQ(noBrowser.exitStatus, 1);
    EXPECT_NE(noBrowser.output.find("-pdf needs headless Chromium"), std::string::npos) << noBrowser.output;
    EXPECT_TRUE(testsupport::fileExists(dir / "report/index.html"));
    EXPECT_FALSE(testsupport::fileExists(dir / "report/index.pdf"));
}

// The page data of a session page: the object its data script assigns.
nlohmann::json pageData(const std::filesystem::path& script)
{
    const std::string text = testsupport::readFile(script);
    const size_t start = text.find('{');
    const size_t end = text.rfind('}');
    return nlohmann::json::parse(text.substr(start, end - start + 1));
}

TEST(ReportFiles, RowsAtAGapAreDrawnWhereTheirRecordsAre)
{
    // A night session 02:00:00 to 04:00:00 with no records from 02:10:00 to 03:40:00: 15-minute
    // rows at 02:15 (records to 02:10:00), 03:45 (from 03:40:00) and 04:00, both rows beside the
    // gap carrying the gap marker; a 1 s Leq series at 50 dB before the gap and 60 dB after it;
    // a 10 s band Leq series whose Overload counts 3 and 2 seconds of clipped audio at 02:05.
    auto night = [](std::string text) {
        text.replace(text.find("05/03/2026 - 13:50:00"), 21, "05/03/2026 - 02:00:00");
        text.replace(text.find("05/03/2026 - 14:10:00"), 21, "05/03/2026 - 04:00:00");
        return text;
    };
    auto clock = [](int seconds) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
        return std::string(text);
    };
    const std::vector<std::string> general = {
        "\"05/03/2026\",\"02:15\",\"50.0\",\"70.0\",\"55.0\",\"40.0\",\"38.0\",\"11.5\",\"7.3\",\"1\",\"Errors Found in Interval\"",
        "\"05/03/2026\",\"03:45\",\"60.0\",\"70.0\",\"55.0\",\"40.0\",\"38.0\",\"11.5\",\"7.3\",\"1\",\"Errors Found in Interval\"",
        "\"05/03/2026\",\"04:00\",\"60.0\",\"70.0\",\"55.0\",\"40.0\",\"38.0\",\"11.5\",\"7.2\",\"0\","};
    std::vector<std::string> leq, bands;
    for (int t = 2 * 3600 + 1; t <= 4 * 3600; ++t)
        if (t <= 2 * 3600 + 600 || t > 3 * 3600 + 2400)
            leq.push_back("\"05/03/2026\",\"'" + clock(t) + ".0\",\"" + (t < 3 * 3600 ? "50.0" : "60.0") + "\",\"0\",");
    for (int t = 2 * 3600 + 10; t <= 2 * 3600 + 600; t += 10) {
        const int over = t == 2 * 3600 + 310 ? 3 : t == 2 * 3600 + 320 ? 2 : 0;
        bands.push_back("\"05/03/2026\",\"'" + clock(t) + ".0\",\"40.0\",\"80.0\",\"" + std::to_string(over) + "\",");
    }
    TempDir dir;
    testsupport::writeFile(dir / "WithSeries.csv", night(resultText("", "A-Weighted", 15, "Not Applicable", kGeneralColumns, general)));
    testsupport::writeFile(dir / "WithSeries_LEQ.csv", night(resultText("", "A-Weighted", 15, "1 sec", {"Date", "Time", "AP Leq", "Overload"}, leq)));
    testsupport::writeFile(dir / "WithSeries_LEQ3OCT.csv",
                           night(resultText("", "A-Weighted", 15, "10 sec", {"Date", "Time", "1kHz", "1.25kHz", "Overload"}, bands)));
    testsupport::writeFile(dir / "RowsOnly.csv", night(resultText("", "A-Weighted", 15, "Not Applicable", kGeneralColumns, general)));
    const testsupport::RunResult run = testsupport::runProgram(OB_REPORT_PATH, {dir.path()});
    ASSERT_EQ(run.exitStatus, 0) << run.output;

    const ClockSeconds two = clockFromCivil(2026, 3, 5, 2, 0, 0);
    struct Case {
        const char* session;
        std::vector<std::pair<int, int>> drawn;      // each row's span, seconds from 02:00
        const char* coverage;
        std::vector<double> hourMinutes;             // hours 02 and 03
        std::vector<double> hourLeq;
        std::pair<std::string, std::string> gap;
        double nightLeq;
        int nightMinutes;
    };
    // With the series the rows beside the gap hold what their records cover; without it they
    // reach to the ends of their own intervals.
    const double withSeries = 10.0 * std::log10((600.0 * 1e5 + 1200.0 * 1e6) / 1800.0);
    const double rowsOnly = 10.0 * std::log10((900.0 * 1e5 + 1800.0 * 1e6) / 2700.0);
    const std::vector<Case> cases = {
        {"WithSeries", {{0, 600}, {6000, 6300}, {6300, 7200}}, "the 1 s Leq series", {10.0, 20.0}, {50.0, 60.0},
         {"2026-03-05 02:10:00", "2026-03-05 03:40:00"}, withSeries, 30},
        {"RowsOnly", {{0, 900}, {5400, 6300}, {6300, 7200}}, "the 15 min statistics rows", {15.0, 30.0}, {50.0, 60.0},
         {"2026-03-05 02:15:00", "2026-03-05 03:30:00"}, rowsOnly, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.session);
        const nlohmann::json d = pageData(dir / ("report/" + std::string(c.session) + ".data.js"));
        const nlohmann::json& g = d["general"];
        ASSERT_EQ(g["from"].size(), c.drawn.size());
        for (size_t i = 0; i < c.drawn.size(); ++i) {
            EXPECT_EQ(g["t0"].get<ClockSeconds>() + g["from"][i].get<ClockSeconds>(), two + c.drawn[i].first) << i;
            EXPECT_EQ(g["t0"].get<ClockSeconds>() + g["to"][i].get<ClockSeconds>(), two + c.drawn[i].second) << i;
        }
        EXPECT_EQ(d["coverage"]["source"], c.coverage);
        ASSERT_EQ(d["hourly"].size(), 2u);
        for (size_t h = 0; h < 2; ++h) {
            EXPECT_DOUBLE_EQ(d["hourly"][h]["minutes"].get<double>(), c.hourMinutes[h]);
            EXPECT_NEAR(d["hourly"][h]["leq"].get<double>(), c.hourLeq[h], 0.005);
        }
        ASSERT_EQ(d["quality"]["gaps"].size(), 1u);
        EXPECT_EQ(d["quality"]["gaps"][0]["from"], c.gap.first);
        EXPECT_EQ(d["quality"]["gaps"][0]["to"], c.gap.second);
        const nlohmann::json& nightRow = d["periods"][2];
        EXPECT_EQ(nightRow["period"], "night");
        EXPECT_NEAR(nightRow["leq"].get<double>(), c.nightLeq, 0.005);
        EXPECT_EQ(nightRow["measured"], c.nightMinutes);
    }
    // The clipped seconds the band Leq series counts: one stretch of 5 s, listed and marked.
    const nlohmann::json d = pageData(dir / "report/WithSeries.data.js");
    EXPECT_EQ(d["quality"]["clippedSeconds"], 5);
    ASSERT_EQ(d["quality"]["clipped"].size(), 1u);
    EXPECT_EQ(d["quality"]["clipped"][0]["from"], "2026-03-05 02:05:00");
    EXPECT_EQ(d["quality"]["clipped"][0]["to"], "2026-03-05 02:05:20");
}

} // namespace
