// The report's files. Sessions are read and written one at a time, so a survey of many long
// sessions needs the memory of one. Nothing is written outside <results dir>/report/, and the
// result files are only ever opened for reading.
#include "report/report_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/child_process.h"
#include "platform/console.h"
#include "report/report_assets.h"
#include "report/report_data.h"
#include "report/series_out.h"
#include "report/session_scan.h"

namespace fs = std::filesystem;

namespace {

// Accepts a decimal whole number from 0 to 23 and nothing after it: "7" gives 7, while "7h" fails
// at the trailing character and "24" fails the range check. On failure hour keeps its old value.
bool parseHour(const char* text, unsigned& hour)
{
    char* end = nullptr;
    // strtol sets errno only on an error, so it is cleared first; otherwise a value left by an
    // earlier call would reject a good number.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno || end == text || *end || value < 0 || value > 23)
        return false;
    hour = static_cast<unsigned>(value);
    return true;
}

// Also parses the -above levels and the -wind limit, so each of them is limited to finite values
// of at most 100 in size. "inf" and "nan" parse but fail isfinite, and an out-of-range value such
// as "1e-400" fails through errno.
bool parsePenalty(const char* text, double& db)
{
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text, &end);
    if (errno || end == text || *end || !std::isfinite(value) || std::fabs(value) > 100.0)
        return false;
    db = value;
    return true;
}

// Each character is handled once, so the '&' of an inserted entity is never escaped again. Only
// these four characters change; every other byte, single quotes included, is copied unchanged.
std::string htmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Callers pass the data script's file name (for example "site.data.js") as dataScript, and that
// name is what stands for {{DATA}}. Every occurrence of each key is replaced.
std::string fillTemplate(std::string_view page, const std::string& title, const std::string& dataScript)
{
    std::string text(page);
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{{TITLE}}", htmlEscape(title)},
                                     std::pair<std::string, std::string>{"{{DATA}}", htmlEscape(dataScript)}}) {
        // The next search starts after the inserted text, so a value that itself contains the key
        // is not replaced again. For example, "{{TITLE}}" replaced by "A &amp; B" resumes 9
        // characters after the match.
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    }
    return text;
}

// Writes a whole file; prints why when it cannot.
bool writeWholeFile(const fs::path& path, std::string_view text)
{
    // A link left in the report folder is replaced, never followed out of it.
    std::error_code ec;
    // A regular file is not removed here; it is overwritten in place by the truncating open below.
    if (fs::is_symlink(path, ec))
        fs::remove(path, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // The stream is tested after close, so errors from the final flush count as a failure too.
    if (!out) {
        consolePrint("ERR: Unable to write %s\r\n", path.string().c_str());
        return false;
    }
    return true;
}

// The report folder: what this run writes, and the files of earlier runs that it removes, so the
// folder holds this run's report only. Only files of the kinds the report writes are removed.
class ReportFolder {
public:
    // dir_ is the report folder. written_ holds the names this run wrote or claimed, relative to
    // that folder.
    explicit ReportFolder(fs::path dir) : dir_(std::move(dir)) {}
    const fs::path& path() const { return dir_; }
    // The name is recorded before writing, so removeStale leaves the file whether or not the write
    // succeeded.
    bool write(const std::string& name, std::string_view text)
    {
        written_.insert(name);
        return writeWholeFile(dir_ / name, text);
    }
    // Claims a name written by other code (a chunk folder or a PDF) so that removeStale does not
    // delete it.
    void keep(const std::string& name) { written_.insert(name); }
    // Removes only names that were not claimed: links of any kind, regular files with one of the
    // listed extensions, and folders whose names end in ".chunks". For example, "old.csv" goes,
    // while "notes.json" and a folder "data" stay.
    void removeStale() const
    {
        static const std::set<std::string> kKinds = {".html", ".js", ".css", ".csv", ".txt", ".pdf"};
        std::error_code ec;
        std::vector<fs::path> stale;
        // Entries are only gathered while iterating and are removed afterwards, so the removals do
        // not disturb the directory iteration. A listing error simply ends the scan.
        for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (written_.count(name))
                continue;
            std::error_code typeError;
            // directory_entry::is_symlink tests the entry itself, and remove_all does not follow
            // links, so only the link is removed and never its target.
            if (it->is_symlink(typeError) || (it->is_regular_file(typeError) && kKinds.count(it->path().extension().string())))
                stale.push_back(it->path());
            else if (it->is_directory(typeError) && name.size() > 7 && name.compare(name.size() - 7, 7, ".chunks") == 0)
                stale.push_back(it->path());
        }
        for (const fs::path& path : stale)
            fs::remove_all(path, ec);
    }

private:
    fs::path dir_;
    std::set<std::string> written_;
};

// Prints pages to PDF with headless Chromium: each page opened from file:// in print mode (charts
// sized to the paper, no toolbars or sliders), with no network (no name resolution, a closed
// proxy) and a profile of its own that is removed afterwards. Returns false with a message when
// Chromium is missing or a page could not be printed.
bool printPdfs(const fs::path& reportDir, const std::vector<std::pair<std::string, std::string>>& pages, ReportFolder& folder)
{
    // Two program names are tried in turn.
    std::string browser = findProgram("chromium");
    if (browser.empty())
        browser = findProgram("chromium-browser");
    if (browser.empty()) {
        consolePrint("ERR: -pdf needs headless Chromium (Debian package chromium), which is not installed: no PDF was written\r\n");
        return false;
    }
    // The profile folder also receives Chromium's log (see below), so removing the folder at the
    // end removes the log with it.
    const std::string profile = makeTemporaryDirectory("ob_report_pdf.");
    if (profile.empty()) {
        consolePrint("ERR: Unable to make a temporary folder for Chromium: no PDF was written\r\n");
        return false;
    }
    std::error_code ec;
    // The page URLs and --print-to-pdf need absolute paths, because Chromium runs with its own
    // working directory.
    const fs::path absolute = fs::absolute(reportDir, ec);
    bool all = true;
    for (const auto& [page, pdf] : pages) {
        const fs::path out = absolute / pdf;
        // The old PDF is removed first, so the check after the run cannot mistake a previous run's
        // file for this run's output.
        fs::remove(out, ec);
        std::vector<std::string> argv = {browser, "--headless", "--disable-gpu", "--no-first-run",
                                         "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                         "--disable-default-apps", "--disable-extensions", "--mute-audio",
                                         "--user-data-dir=" + profile, "--host-resolver-rules=MAP * ~NOTFOUND",
                                         "--proxy-server=http://127.0.0.1:9", "--no-pdf-header-footer",
                                         "--virtual-time-budget=30000", "--print-to-pdf=" + out.string(),
                                         "file://" + (absolute / page).string() + "#print"};
        // Chromium's sandbox does not start as root, so when running as root --no-sandbox goes in
        // right after the program path.
        if (runningAsRoot())
            argv.insert(argv.begin() + 1, "--no-sandbox");
        const int status = runChildProcess(argv, 180, profile + "/chromium.log");
        // The name is claimed whether or not printing succeeded.
        folder.keep(pdf);
        // A page counts as printed only when the exit status is 0 and a non-empty regular file
        // exists. A failure is reported and the remaining pages are still printed.
        if (status != 0 || !fs::is_regular_file(out, ec) || fs::file_size(out, ec) == 0) {
            consolePrint("ERR: Chromium could not print %s to %s\r\n", page.c_str(), out.string().c_str());
            all = false;
        }
    }
    // Reached after every page is tried, so the profile folder is removed on failure too.
    removeTemporaryDirectory(profile);
    return all;
}

// The data of a page as a script: file:// pages may not fetch JSON, but they may load scripts.
std::string dataScript(const char* variable, const nlohmann::json& data)
{
    // Titles come from the logger and may hold bytes that are not UTF-8: they are replaced.
    return std::string("window.") + variable + " = " +
           data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ";\n";
}

// A file name from a session name: characters that cannot stand in a file name become '_'.
std::string safeFileName(const std::string& name)
{
    // Casting to unsigned char keeps bytes of 0x80 and above (UTF-8) from counting as control
    // characters; only '/', '\' and bytes below 0x20 become '_'. For example, "a/b" gives "a_b".
    std::string out;
    for (char c : name)
        out += (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    // The names "" and ".." become "_" and "_..", so the result is never empty and never the
    // current or parent folder.
    if (out.empty() || out == "." || out == "..")
        out = "_" + out;
    return out;
}


// The exclusion file, checked whole before anything of it is used: one bad line and none of it
// applies. Each problem is printed and kept in problems.
std::vector<structExclusion> readExclusions(const std::string& excludeFile, const std::vector<structReportSession>& sessions,
                                            std::vector<std::string>& problems)
{
    // Without -exclude, the function returns empty and adds no problems.
    std::vector<structExclusion> exclusions;
    if (excludeFile.empty())
        return exclusions;
    // A multimap, because sessions of the same name (of different result sets) each add their own
    // start and stop.
    std::multimap<std::string, structSessionTimes> times;
    for (const structReportSession& session : sessions) {
        // A session's times come from the first of its general files whose header reads, else from
        // its first Leq file, with at most one entry per session.
        for (const auto* files : {&session.general, &session.leq}) {
            if (files->empty())
                continue;
            const structResultFile header = firstPartHeader({files->front()});
            if (header.headerRead) {
                times.emplace(session.name, structSessionTimes{header.sessionStart, header.sessionStop});
                break;
            }
        }
    }
    std::string text;
    if (!readWholeText(excludeFile, text))
        problems.push_back(excludeFile + ": the file cannot be opened");
    else
        exclusions = parseExclusionText(excludeFile, text, times, problems);
    // Problems are printed here, so writeSessionPage later keeps these problems off the console.
    for (const std::string& problem : problems)
        consolePrint("ERROR - %s\r\n", problem.c_str());
    if (!problems.empty())
        consolePrint("ERROR - nothing of %s was applied\r\n", excludeFile.c_str());
    return exclusions;
}

// The weather file, checked whole before anything of it is used, as the exclusion file is.
std::vector<structWeatherReading> readWeather(const std::string& weatherFile, std::vector<std::string>& problems)
{
    std::vector<structWeatherReading> readings;
    // Without -weather, the function returns empty and adds no problems.
    if (weatherFile.empty())
        return readings;
    std::string text;
    if (!readWholeText(weatherFile, text))
        problems.push_back(weatherFile + ": the file cannot be opened");
    else
        readings = parseWeatherText(weatherFile, text, problems);
    for (const std::string& problem : problems)
        consolePrint("ERROR - %s\r\n", problem.c_str());
    if (!problems.empty())
        consolePrint("ERROR - nothing of %s was applied\r\n", weatherFile.c_str());
    return readings;
}

// What the run refused: the problems of the exclusion and weather files, each said on every page.
struct structRefusedFiles {
    // The exit code is 1 whenever any() is true, even if every file was written.
    std::vector<std::string> exclusionProblems;
    std::vector<std::string> weatherProblems;
    bool any() const { return !exclusionProblems.empty() || !weatherProblems.empty(); }
};
// These suffixes mark the page copies of the refused-file problems; writeSessionPage searches for
// them so those lines are not printed a second time.
constexpr const char* kExclusionsRefused = " (nothing of the exclusion file was applied)";
constexpr const char* kWeatherRefused = " (nothing of the weather file was applied)";

// One session's page, data script, day files and CSV files; its entry goes into sessions of the
// index. False when a file could not be written.
bool writeSessionPage(const structReportSession& session, const structReportOptions& options,
                      const std::vector<structExclusion>& exclusions, const std::vector<structWeatherReading>& weather,
                      const structRefusedFiles& refused,
                      const nlohmann::json& resultSets, ReportFolder& folder, std::set<std::string>& periodFiles,
                      nlohmann::json& sessions)
{
    const fs::path& reportDir = folder.path();
    bool written = true;
    // Day files of long series go into a folder of the page's own, made anew each run.
    const std::string chunkDir = session.pageName + ".chunks";
    std::error_code chunkError;
    fs::remove_all(reportDir / chunkDir, chunkError);
    // The chunk folder is made only on the first day-file write and only then claimed. A session
    // without long series leaves no folder, and the old one is already gone.
    bool chunkDirMade = false;
    structChunkSink sink;
    sink.directory = chunkDir;
    // The lambda captures locals by reference, so the sink is valid only during this call;
    // buildSessionReport is the only user of it.
    sink.write = [&](const std::string& name, const std::string& text) {
        if (!chunkDirMade) {
            std::error_code ec2;
            // An error here is ignored; the write that follows then fails and reports the path.
            fs::create_directory(reportDir / chunkDir, ec2);
            chunkDirMade = true;
            folder.keep(chunkDir);
        }
        return writeWholeFile(reportDir / chunkDir / name, text);
    };
    structEventOptions eventOptions;
    eventOptions.aboveLevels = options.aboveLevels;
    eventOptions.exclusionFile = options.excludeFile;
    eventOptions.weather = weather;
    eventOptions.weatherFile = options.weatherFile;
    eventOptions.windLimitMs = options.windLimitMs;
    // An exclusion applies to this session when its session is "*" or matches the name exactly.
    for (const structExclusion& x : exclusions)
        if (x.session == "*" || x.session == session.name)
            eventOptions.exclusions.push_back(x);
    structSessionReport report = buildSessionReport(session, options.periods, &sink, &eventOptions);
    for (const std::string& problem : refused.exclusionProblems)
        report.data["problems"].push_back(problem + kExclusionsRefused);
    for (const std::string& problem : refused.weatherProblems)
        report.data["problems"].push_back(problem + kWeatherRefused);
    // The index counts a refused exclusion or weather file among the session's problems too.
    report.summary["problems"] = report.data["problems"].size();
    written = !report.chunksFailed && written;
    if (!session.resultSet.empty()) {
        report.data["resultSet"] = session.resultSet;
        report.data["resultSets"] = resultSets;
        report.summary["resultSet"] = session.resultSet;
    }
    const std::string dataName = session.pageName + ".data.js";
    // The write comes first in each "&&", so every file is still attempted after an earlier
    // failure.
    written = folder.write(dataName, dataScript("obReport", report.data)) && written;
    // Falls back to the session's name when no header gave a title.
    const std::string title = report.data.value("title", session.name);
    written = folder.write(session.pageName + ".html",
                             fillTemplate(reportAsset("session.html"), title, dataName)) && written;
    if (report.hasGeneral) {
        std::string csvName = safeFileName(session.name) + "_periods.csv";
        // periodFiles is shared by all sessions. When two names give the same safe name (for
        // example "a/b" and "a_b", or one name in two result sets), the later session uses its
        // page name instead.
        if (!periodFiles.insert(csvName).second) {
            csvName = session.pageName + "_periods.csv";
            periodFiles.insert(csvName);
        }
        written = folder.write(csvName, formatPeriodsCsv(report.periods)) && written;
        if (report.hasEvents) {
            // Cuts off the 12 characters of "_periods.csv": "site_periods.csv" gives
            // "site_events_per_period.csv", and the same stem gives "site_assessment.csv".
            const std::string stem = csvName.substr(0, csvName.size() - 12);
            written = folder.write(stem + "_events_per_period.csv", formatAboveCsv(report.above)) && written;
        }
        written = folder.write(csvName.substr(0, csvName.size() - 12) + "_assessment.csv",
                               formatAssessmentCsv(report.assessment, report.intervalSeconds)) && written;
    }
    // The refused files were said once already.
    for (const auto& problem : report.data["problems"]) {
        const std::string& text = problem.get<std::string>();
        if (text.find(kExclusionsRefused) == std::string::npos && text.find(kWeatherRefused) == std::string::npos)
            consolePrint("%s: %s\r\n", session.name.c_str(), text.c_str());
    }
    sessions.push_back(report.summary);
    return written;
}

} // namespace

void printReportUsage()
{
    consolePrint("Usage: ob_report <results dir> [-periods <day start> <evening start> <night start>]\r\n"
                 "                 [-penalties <day> <evening> <night>] [-above <dB> ...] [-exclude <file>]\r\n"
                 "                 [-weather <file> [-wind <m/s>]] [-pdf]\r\n"
                 "Writes <results dir>/report/index.html and one page per session from the result files of ob_cmd.\r\n"
                 "  -periods    start hours of the day, evening and night periods (default 7 19 23)\r\n"
                 "  -penalties  dB added to each period in Lden (default 0 5 10)\r\n"
                 "  -above      count the noise events whose LAmax exceeds each level (default 60 65 70 75 80)\r\n"
                 "  -exclude    a CSV file Session,Start,End,Reason of spans left out of the period levels\r\n"
                 "  -weather    a CSV file Time,Wind m/s,Rain mm (times YYYY-MM-DD hh:mm[:ss], in time order); each\r\n"
                 "              reading holds until the next, the last for the median time between readings;\r\n"
                 "              every statistics interval a reading of wind above the limit or of rain above\r\n"
                 "              0 mm touches is left out whole; an empty cell is not measured\r\n"
                 "  -wind       the wind limit of -weather in m/s (default 5)\r\n"
                 "  -pdf        also report/<session>.pdf and report/index.pdf, printed by headless Chromium\r\n");
}

bool parseReportOptions(int argc, char** argv, structReportOptions& options)
{
    // Resets to the defaults, so nothing from an earlier call remains.
    options = structReportOptions();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // -h returns at once: the arguments after it are not checked, and no results directory is
        // needed.
        if (arg == "-h") {
            options.help = true;
            return true;
        }
        if (arg == "-periods") {
            // i + 3 >= argc makes sure three arguments follow the option.
            if (i + 3 >= argc || !parseHour(argv[i + 1], options.periods.dayStartHour) ||
                !parseHour(argv[i + 2], options.periods.eveningStartHour) ||
                !parseHour(argv[i + 3], options.periods.nightStartHour)) {
                consolePrint("ERROR - -periods needs three whole hours from 0 to 23\r\n");
                return false;
            }
            unsigned lengths[3];
            // With the defaults 7 19 23 the lengths are 12, 4 and 8 hours. Starts such as 19 7 23,
            // which do not run day, evening, night around the clock, are refused.
            if (!periodLengths(options.periods, lengths)) {
                consolePrint("ERROR - the periods must follow each other around the clock: day, evening, night\r\n");
                return false;
            }
            i += 3;
        } else if (arg == "-penalties") {
            if (i + 3 >= argc || !parsePenalty(argv[i + 1], options.periods.dayPenaltyDb) ||
                !parsePenalty(argv[i + 2], options.periods.eveningPenaltyDb) ||
                !parsePenalty(argv[i + 3], options.periods.nightPenaltyDb)) {
                consolePrint("ERROR - -penalties needs three numbers of decibels\r\n");
                return false;
            }
            i += 3;
        } else if (arg == "-above") {
            // The default levels are dropped. Every following argument that parses as a positive
            // number of at most 100 is taken as a level; the first one that does not parse ends
            // the list and is read as the next argument. "-above 60 70 out" gives 60 and 70, and
            // "out" becomes the results directory.
            options.aboveLevels.clear();
            double db = 0.0;
            while (i + 1 < argc && parsePenalty(argv[i + 1], db) && db > 0.0) {
                options.aboveLevels.push_back(db);
                ++i;
            }
            // The count is checked before duplicates are removed, so 21 arguments fail even when
            // they repeat.
            if (options.aboveLevels.empty() || options.aboveLevels.size() > 20) {
                consolePrint("ERROR - -above needs one to 20 levels in dB\r\n");
                return false;
            }
            // Sorted and with duplicates removed: "-above 70 60 70" gives 60 and 70.
            std::sort(options.aboveLevels.begin(), options.aboveLevels.end());
            options.aboveLevels.erase(std::unique(options.aboveLevels.begin(), options.aboveLevels.end()), options.aboveLevels.end());
        } else if (arg == "-exclude") {
            // Only an empty argument is refused; the next argument is taken as the file name even
            // if it begins with '-'.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                consolePrint("ERROR - -exclude needs the name of an exclusion file\r\n");
                return false;
            }
            options.excludeFile = argv[++i];
        } else if (arg == "-weather") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                consolePrint("ERROR - -weather needs the name of a weather file\r\n");
                return false;
            }
            options.weatherFile = argv[++i];
        } else if (arg == "-wind") {
            // parsePenalty caps the limit at 100, and negative speeds are refused here.
            if (i + 1 >= argc || !parsePenalty(argv[i + 1], options.windLimitMs) || options.windLimitMs < 0.0) {
                consolePrint("ERROR - -wind needs a wind speed in m/s of 0 or more\r\n");
                return false;
            }
            ++i;
        } else if (arg == "-pdf") {
            options.pdf = true;
        } else if (!arg.empty() && arg[0] == '-') {
            consolePrint("ERROR - unknown option %s\r\n", arg.c_str());
            return false;
        } else if (options.resultsDirectory.empty()) {
            options.resultsDirectory = arg;
        } else {
            consolePrint("ERROR - one results directory only: %s\r\n", arg.c_str());
            return false;
        }
    }
    if (options.resultsDirectory.empty()) {
        consolePrint("ERROR - no results directory given\r\n");
        return false;
    }
    return true;
}

int writeReport(const structReportOptions& options)
{
    std::vector<structReportSession> sessions;
    std::string message;
    if (!findReportSessions(options.resultsDirectory, sessions, message)) {
        consolePrint("%s\r\n", message.c_str());
        return 1;
    }
    const fs::path reportDir = fs::path(options.resultsDirectory) / "report";
    std::error_code ec;
    // An error here is ignored; the two checks that follow decide.
    fs::create_directory(reportDir, ec);
    // An existing link named report is refused rather than written through.
    if (fs::is_symlink(reportDir, ec)) {
        consolePrint("ERR: %s is a link; the report is written only into a folder of the results directory\r\n",
                     reportDir.string().c_str());
        return 1;
    }
    if (!fs::is_directory(reportDir, ec)) {
        consolePrint("ERR: Unable to create %s\r\n", reportDir.string().c_str());
        return 1;
    }
    ReportFolder folder(reportDir);
    bool written = true;

    structRefusedFiles refused;
    // The exclusion file is read after the sessions are found, because its times are checked
    // against each session's start and stop.
    const std::vector<structExclusion> exclusions = readExclusions(options.excludeFile, sessions, refused.exclusionProblems);
    const std::vector<structWeatherReading> weather = readWeather(options.weatherFile, refused.weatherProblems);
    // The assets are written again on every run. reportAsset gives an empty view for an unknown
    // name, and that would write an empty file.
    for (const char* asset : {"report.css", "report.js", "echarts.min.js", "echarts-LICENSE.txt",
                              "echarts-NOTICE.txt", "echarts-LICENSE-d3.txt", "echarts-LICENSE-zrender.txt"})
        written = folder.write(asset, reportAsset(asset)) && written;

    // The result sets of each session: every page of one session offers the others.
    std::map<std::string, nlohmann::json> resultSets;
    // Grouped by session name; sessions without a result set add nothing. Each page's list
    // includes the page itself.
    for (const structReportSession& session : sessions)
        if (!session.resultSet.empty())
            resultSets[session.name].push_back({{"label", session.resultSet}, {"page", session.pageName + ".html"}});

    nlohmann::json index;
    index["directory"] = fs::absolute(options.resultsDirectory, ec).lexically_normal().string();
    index["sessions"] = nlohmann::json::array();
    std::set<std::string> periodFiles;
    for (const structReportSession& session : sessions)
        written = writeSessionPage(session, options, exclusions, weather, refused, resultSets[session.name], folder,
                                   periodFiles, index["sessions"]) && written;
    // The index is written last because it holds each session's entry, which writeSessionPage
    // appends.
    written = folder.write("index.data.js", dataScript("obIndex", index)) && written;
    written = folder.write("index.html",
                             fillTemplate(reportAsset("index.html"), "Session reports", "index.data.js")) && written;
    // The PDFs are printed after every page and data script is written, because Chromium opens
    // those files.
    if (options.pdf) {
        std::vector<std::pair<std::string, std::string>> pages;
        for (const structReportSession& session : sessions)
            pages.emplace_back(session.pageName + ".html", session.pageName + ".pdf");
        pages.emplace_back("index.html", "index.pdf");
        if (printPdfs(reportDir, pages, folder)) {
            // Every PDF is named: each session's page is a file of its own beside the index.
            for (const auto& [page, pdf] : pages)
                if (pdf != "index.pdf")
                    consolePrint("PDF: %s\r\n", (reportDir / pdf).string().c_str());
            consolePrint("PDF of every page: %s\r\n", (reportDir / "index.pdf").string().c_str());
        } else {
            written = false;
        }
    }
    // Removal comes last, after the PDFs and chunk folders are claimed. A run without -pdf
    // therefore removes earlier PDFs.
    folder.removeStale();
    consolePrint("Report of %zu session(s): %s\r\n", sessions.size(), (reportDir / "index.html").string().c_str());
    // Exit code 0 only when every file was written and neither the exclusion file nor the weather
    // file was refused. A bad exclusion line gives 1 even though the report is complete.
    return written && !refused.any() ? 0 : 1;
}
