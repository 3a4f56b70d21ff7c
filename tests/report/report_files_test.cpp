// Reading result files in both layouts, and what the report does with bad input: no result
// files, a truncated or malformed file among good ones. The result files are never changed.
#include <cmath>
#include <filesystem>
#include <iterator>
#include <set>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "report/report_data.h"
#include "report/session_scan.h"
#include "support/test_support.h"
#include "written_results.h"

namespace {

using testsupport::TempDir;

using testresults::Row;
using testresults::WrittenSession;

ClockSeconds at(unsigned hour, unsigned minute, unsigned second = 0)
{
    return clockFromCivil(2026, 3, 5, hour, minute, second);
}

// A 13:50 to 14:10 session with 5-minute rows at 13:55 and 14:00, the second with overload and
// the gap marker.
const std::vector<Row> kGeneralRows(double leq)
{
    return {{at(13, 55), leq}, {at(14, 0), leq, 1, true}};
}

WrittenSession survey(const std::string& dir, const std::string& name, bool bin, unsigned intervalMinutes = 5)
{
    return WrittenSession(dir, name, bin, at(13, 50), at(14, 10), intervalMinutes);
}

// The text of the general file of kGeneralRows(leq), as ob_cmd writes it.
std::string generalFile(double leq, const std::string& title = "Survey")
{
    TempDir dir;
    WrittenSession session = survey(dir.path(), "S", false);
    session.header().title = title;
    session.general(kGeneralRows(leq));
    return testsupport::readFile(dir / "S.csv");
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

// Both layouts in one directory, with Leq part files and an hourly file that is not a result file.
void writeBothLayouts(const TempDir& dir)
{
    WrittenSession a = survey(dir.path(), "Site_A", false);
    a.general(kGeneralRows(50.0));
    a.bandLeq({{at(13, 55), 40.0, 2}});     // before the broadband series, which replaces its empty one
    a.leq({{at(13, 59, 50), 45.0}, {at(14, 0), 45.0}, {at(14, 0, 10), 45.0}, {at(14, 0, 20), 45.0}}, 23);
    a.bands({{at(13, 55), 40.0}});
    a.filtered({{at(13, 55), 45.6}});
    testsupport::writeFile(dir / "20260305_14.csv", hourlyFile());
    WrittenSession b = survey(dir.path(), "Site B", true);
    b.general(kGeneralRows(60.0));
    b.leq({{at(13, 50, 10), 45.0}});
    b.bands({{at(13, 55), 41.0}});
    b.filtered({{at(13, 55), 45.6}});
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
    // Part files in time order whatever their names sort as; the part opened empty when the one
    // before it filled comes last.
    EXPECT_EQ(names(a->leq), (std::vector<std::string>{"Site_A_LEQ.csv", "Site_A_LEQ_1.csv", "Site_A_LEQ_2.csv"}));
    // The octave band files in frequency order whatever their names sort as.
    ASSERT_EQ(a->bands.size(), 12u);
    for (size_t i = 1; i < a->bands.size(); ++i)
        EXPECT_LT(a->bands[i - 1].bandHz, a->bands[i].bandHz) << a->bands[i].fileName;
    EXPECT_EQ(names(a->filtered), std::vector<std::string>{"Site_A_BPF.csv"});
    EXPECT_TRUE(a->unreadable.empty());

    const structReportSession* b = sessionNamed(sessions, "Site B");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->folderLayout);
    EXPECT_EQ(names(b->general), std::vector<std::string>{"GEN_A_5_F.csv"});
    EXPECT_EQ(names(b->leq), std::vector<std::string>{"LEQ_A_10_F.csv"});
    EXPECT_EQ(b->bands.size(), 12u);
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
    WrittenSession session = survey(dir.path(), "S", false);
    session.general(kGeneralRows(50.0));
    session.bands({{at(13, 55), 40.0}, {at(14, 0), 50.0}, {at(14, 10), 50.0}});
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
    const structResultFile file = parseResultText("S.csv", generalFile(50.0, "North\r\nGate \"B\""));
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
    survey(dir.path(), "Site B", true).general(kGeneralRows(60.0));
    survey(dir.path(), "Site B", true, 15).general(kGeneralRows(61.0));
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
    const ClockSeconds night = at(2, 0), end = at(4, 0);
    const std::vector<Row> general = {{at(2, 15), 50.0, 1, true}, {at(3, 45), 60.0, 1, true}, {at(4, 0), 60.0}};
    std::vector<Row> leq, bands;
    for (ClockSeconds t = night + 1; t <= end; ++t)
        if (t <= night + 600 || t > at(3, 40))
            leq.push_back({t, t < at(3, 0) ? 50.0 : 60.0});
    for (ClockSeconds t = night + 10; t <= night + 600; t += 10)
        bands.push_back({t, 40.0, t == night + 310 ? 3u : t == night + 320 ? 2u : 0u});
    TempDir dir;
    // The band Leq file comes with an empty broadband file, which the 1 s series then replaces.
    WrittenSession(dir.path(), "WithSeries", false, night, end, 15, 10).bandLeq(bands);
    WrittenSession series(dir.path(), "WithSeries", false, night, end, 15, 1);
    series.general(general);
    series.leq(leq);
    WrittenSession(dir.path(), "RowsOnly", false, night, end, 15).general(general);
    const testsupport::RunResult run = testsupport::runProgram(OB_REPORT_PATH, {dir.path()});
    ASSERT_EQ(run.exitStatus, 0) << run.output;

    const ClockSeconds two = night;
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

namespace {

// Every object key of page data, but the event numbers that key the events' spectra.
void collectKeys(const nlohmann::json& value, std::set<std::string>& keys, bool numbered = false)
{
    if (value.is_object()) {
        for (const auto& [key, inner] : value.items()) {
            if (!numbered)
                keys.insert(key);
            collectKeys(inner, keys, key == "levels" && inner.is_object());
        }
    } else if (value.is_array()) {
        for (const nlohmann::json& inner : value)
            collectKeys(inner, keys);
    }
}

TEST(ReportFiles, PageDataKeysAreTheListedOnes)
{
    // Every kind of file, events with the Exclude column, two result sets of one session and an
    // exclusion file: the keys of all page data are keys of report/page/data-keys.json, which the
    // Node test holds report.js to.
    TempDir dir;
    writeBothLayouts(dir);
    survey(dir.path(), "Site B", true, 15).general(kGeneralRows(61.0));
    survey(dir.path(), "Site B", true).rating({{at(13, 55), 60.0, 0.0, 0.0}, {at(14, 0), 60.0, 2.0, 1.0}});
    structEventSettings settings;
    settings.thresholdTenths = 700;
    const double start = static_cast<double>(at(13, 58));
    testsupport::writeFile(dir / "Site_A_EVENTS.csv",
                           testresults::withExcludeColumn(
                               testresults::eventsText(settings, {{start, start + 4.0, start + 1.5, 68.0, 74.0, false}}), {"1"}));
    testsupport::writeFile(dir / "x.csv", "Session,Start,End,Reason\r\nSite_A,2026-03-05 13:51:00,2026-03-05 13:52:00,dog\r\n");
    const testsupport::RunResult run = testsupport::runProgram(OB_REPORT_PATH, {dir.path(), "-exclude", dir / "x.csv"});
    ASSERT_EQ(run.exitStatus, 0) << run.output;

    const nlohmann::json schema = nlohmann::json::parse(testsupport::readFile(std::string(OB_SOURCE_DIR) + "/report/page/data-keys.json"));
    const auto listed = schema["keys"].get<std::set<std::string>>();
    std::set<std::string> written;
    for (const std::string& file : testsupport::listFilesRecursive(dir / "report"))
        if (file.size() > 8 && file.compare(file.size() - 8, 8, ".data.js") == 0)
            collectKeys(pageData(dir / ("report/" + file)), written);
    const nlohmann::json a = pageData(dir / "report/Site_A.data.js");
    ASSERT_EQ(a["events"]["list"].size(), 1u);
    EXPECT_TRUE(a["events"]["list"][0]["excluded"].get<bool>());
    std::vector<std::string> unlisted;
    std::set_difference(written.begin(), written.end(), listed.begin(), listed.end(), std::back_inserter(unlisted));
    EXPECT_TRUE(unlisted.empty()) << "keys written but not in data-keys.json: " << nlohmann::json(unlisted).dump();
    // And the list holds no key that nothing writes (but a long series' day files, problems and
    // the events' band spectra).
    std::vector<std::string> stale;
    std::set_difference(listed.begin(), listed.end(), written.begin(), written.end(), std::back_inserter(stale));
    EXPECT_EQ(stale, (std::vector<std::string>{"chunks", "partial", "problem", "spectra"}));

    // A refused exclusion file: exit status 1, nothing of it applied, and the index counts it among
    // every session's problems instead of saying "all files read".
    testsupport::writeFile(dir / "x.csv", "Session,Start,End,Reason\r\nNowhere,2026-03-05 13:51:00,2026-03-05 13:52:00,dog\r\n");
    const testsupport::RunResult refused = testsupport::runProgram(OB_REPORT_PATH, {dir.path(), "-exclude", dir / "x.csv"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_NE(refused.output.find("ERROR - nothing of"), std::string::npos) << refused.output;
    const nlohmann::json index = pageData(dir / "report/index.data.js");   // outlives the loop
    for (const nlohmann::json& entry : index["sessions"])
        EXPECT_GE(entry["problems"].get<int>(), 1) << entry["name"];
    EXPECT_TRUE(pageData(dir / "report/Site_A.data.js")["exclusions"]["spans"].empty());
}

} // namespace
