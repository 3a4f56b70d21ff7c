// Session discovery in a results directory: classify every CSV file by its header, derive the
// session name from the file name and the kind, and gather the files of each session.
#include "report/session_scan.h"

#include <algorithm>
#include <limits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "results/meter_vocabulary.h"

namespace fs = std::filesystem;

namespace {

// The header block and column header fit well inside this (titles are at most 80 characters).
constexpr size_t kHeaderBytes = 16384;

bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool isDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "<base>" or "<base>_<n>": the part file number n, 0 for the first part.
std::string stripPartNumber(const std::string& stem)
{
    const size_t us = stem.find_last_of('_');
    if (us != std::string::npos && isDigits(stem.substr(us + 1)))
        return stem.substr(0, us);
    return stem;
}

std::string readPrefix(const std::string& path, bool& readable)
{
    std::ifstream in(path, std::ios::binary);
    readable = static_cast<bool>(in);
    std::string text(kHeaderBytes, '\0');
    if (readable) {
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(in.gcount()));
    } else {
        text.clear();
    }
    return text;
}

// Reads the header of a file that looks like a result file. Returns false for other files
// (hourly level files, anything else), which the report leaves alone.
bool examineFile(const fs::path& path, structFoundFile& found)
{
    found.path = path.string();
    found.fileName = path.filename().string();
    bool readable = false;
    const std::string prefix = readPrefix(found.path, readable);
    if (!readable) {
        found.problem = "the file cannot be opened";
        return true;
    }
    if (prefix.empty()) {
        found.problem = "the file is empty";
        return true;
    }
    if (!looksLikeResultFile(prefix))
        return false;
    // Noise event files (-events) hold events, not intervals: not read here.
    const std::string eventTitle = std::string("\"") + kLoggerTitle + kEventTitle;
    if (prefix.compare(0, eventTitle.size(), eventTitle) == 0)
        return false;
    // Nor is the rating file (-rating), which has columns of its own.
    const std::string ratingTitle = std::string("\"") + kLoggerTitle + kRatingTitleEnd + "\"";
    if (prefix.compare(0, ratingTitle.size(), ratingTitle) == 0)
        return false;
    const structResultFile file = parseResultText(found.path, prefix);
    if (!file.headerRead) {
        found.problem = file.problem;
        return true;
    }
    found.kind = file.kind;
    found.bandName = file.bandName;
    found.bandHz = bandFrequencyHz(file.bandName);
    // A part without rows (ob_cmd opens the next part as soon as one is full) goes after the
    // parts with rows, not before them at the session's start.
    found.firstRow = file.rows.empty() ? std::numeric_limits<ClockSeconds>::max() : file.rows.front().endTime;
    found.intervalSeconds = file.intervalSeconds;
    auto value = [&](const char* key) {
        auto it = file.header.find(key);
        return it == file.header.end() ? std::string() : it->second;
    };
    found.groupKey = value(kKeyFrequencyWeighting) + "|" + value(kKeyTimeAveraging) + "|" +
                     value(kKeyStatisticalInterval) + "|" + value(kKeyShortTermLeqLength) + "|" + value(kKeyStarted);
    return true;
}

// The session name in a plain-layout file name, from the file's kind; empty when the name does
// not fit the kind.
std::string plainSessionName(const structFoundFile& file)
{
    const std::string stem = fs::path(file.fileName).stem().string();
    switch (file.kind) {
    case ResultKind::General: return stem;
    case ResultKind::Leq: {
        const std::string base = stripPartNumber(stem);
        const std::string tail = std::string("_") + kLeqTag;
        return endsWith(base, tail) ? base.substr(0, base.size() - tail.size()) : std::string();
    }
    case ResultKind::BandLeq: {
        const std::string base = stripPartNumber(stem);
        for (const BandSet set : {BandSet::Octave, BandSet::ThirdOctave}) {
            const std::string tail = std::string("_") + kLeqTag + bandSetFileTag(set);
            if (endsWith(base, tail))
                return base.substr(0, base.size() - tail.size());
        }
        return std::string();
    }
    case ResultKind::Band:
    case ResultKind::Filtered: {
        const std::string tail = "_" + file.bandName;
        return endsWith(stem, tail) ? stem.substr(0, stem.size() - tail.size()) : std::string();
    }
    case ResultKind::Unknown: break;
    }
    return std::string();
}

bool csvName(const fs::path& path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == kCsvExtension;
}

std::vector<fs::path> sortedEntries(const fs::path& dir, bool directories, std::error_code& ec)
{
    std::vector<fs::path> paths;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        const bool isDir = it->is_directory(typeError);
        if (directories ? isDir : (!isDir && it->is_regular_file(typeError) && csvName(it->path())))
            paths.push_back(it->path());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Puts a file into its place in the session.
void addFile(structReportSession& session, const structFoundFile& file)
{
    switch (file.kind) {
    case ResultKind::General: session.general.push_back(file); break;
    case ResultKind::Leq: session.leq.push_back(file); break;
    case ResultKind::BandLeq: session.bandLeq.push_back(file); break;
    case ResultKind::Band: session.bands.push_back(file); break;
    case ResultKind::Filtered: session.filtered.push_back(file); break;
    case ResultKind::Unknown: session.unreadable.push_back(file); break;
    }
}

// Keeps the files of one run: a results directory that received several runs may hold files of
// other settings (a Leq series of another length, bands of another weighting).
void keepOneGroup(std::vector<structFoundFile>& files, const char* what, std::vector<std::string>& notes)
{
    if (files.empty())
        return;
    std::map<std::string, size_t> counts;
    for (const structFoundFile& f : files)
        ++counts[f.groupKey];
    std::string best = files.front().groupKey;
    for (const auto& [key, count] : counts)
        if (count > counts[best])
            best = key;
    std::vector<structFoundFile> kept;
    for (const structFoundFile& f : files) {
        if (f.groupKey == best)
            kept.push_back(f);
        else
            notes.push_back(f.fileName + " is a " + what + " of other settings and is not shown.");
    }
    files = kept;
}

void orderSession(structReportSession& session)
{
    keepOneGroup(session.leq, "Leq series file", session.notes);
    keepOneGroup(session.bandLeq, "band Leq series file", session.notes);
    keepOneGroup(session.bands, "band file", session.notes);
    auto byFirstRow = [](const structFoundFile& a, const structFoundFile& b) {
        return a.firstRow != b.firstRow ? a.firstRow < b.firstRow : a.fileName < b.fileName;
    };
    std::stable_sort(session.leq.begin(), session.leq.end(), byFirstRow);
    std::stable_sort(session.bandLeq.begin(), session.bandLeq.end(), byFirstRow);
    std::stable_sort(session.bands.begin(), session.bands.end(),
                     [](const structFoundFile& a, const structFoundFile& b) { return a.bandHz < b.bandHz; });
    // One file per band.
    auto same = std::unique(session.bands.begin(), session.bands.end(),
                            [](const structFoundFile& a, const structFoundFile& b) { return a.bandName == b.bandName; });
    session.bands.erase(same, session.bands.end());
    if (session.general.size() > 1)
        for (size_t i = 1; i < session.general.size(); ++i)
            session.notes.push_back(session.general[i].fileName + " is a second general statistics file and is not shown.");
    if (session.filtered.size() > 1)
        for (size_t i = 1; i < session.filtered.size(); ++i)
            session.notes.push_back(session.filtered[i].fileName + " is a second filtered channel file and is not shown.");
}

void scanFolder(const fs::path& dir, std::vector<structReportSession>& sessions)
{
    std::error_code ec;
    std::vector<structFoundFile> files;
    for (const fs::path& path : sortedEntries(dir, false, ec)) {
        structFoundFile found;
        if (examineFile(path, found))
            files.push_back(found);
    }
    if (files.empty())
        return;
    const std::string name = dir.filename().string();
    std::vector<structFoundFile> generals;
    for (const structFoundFile& f : files)
        if (f.kind == ResultKind::General)
            generals.push_back(f);
    // One report session per general statistics file; the other files join the one whose
    // statistics interval they share.
    std::vector<structReportSession> found(std::max<size_t>(1, generals.size()));
    for (size_t i = 0; i < found.size(); ++i) {
        found[i].name = name;
        found[i].directory = dir.string();
        found[i].folderLayout = true;
        if (!generals.empty()) {
            found[i].general.push_back(generals[i]);
            if (generals.size() > 1)
                found[i].resultSet = std::to_string(generals[i].intervalSeconds / 60) + " min statistics (" +
                                     fs::path(generals[i].fileName).stem().string() + ")";
        }
    }
    auto interval = [](const structFoundFile& f) {
        const std::string& key = f.groupKey;
        const size_t a = key.find('|', key.find('|') + 1);
        return key.substr(a + 1, key.find('|', a + 1) - a - 1);
    };
    for (const structFoundFile& f : files) {
        if (f.kind == ResultKind::General)
            continue;
        bool placed = false;
        for (size_t i = 0; i < found.size(); ++i) {
            if (f.kind == ResultKind::Unknown || generals.empty() || interval(f) == interval(generals[i])) {
                addFile(found[i], f);
                placed = true;
            }
        }
        if (!placed)
            found[0].notes.push_back(f.fileName + " belongs to no general statistics file of this folder and is not shown.");
    }
    for (structReportSession& s : found)
        sessions.push_back(std::move(s));
}

} // namespace

double bandFrequencyHz(const std::string& name)
{
    double scale = 0.0;
    std::string number;
    if (endsWith(name, "kHz")) {
        scale = 1000.0;
        number = name.substr(0, name.size() - 3);
    } else if (endsWith(name, "Hz")) {
        scale = 1.0;
        number = name.substr(0, name.size() - 2);
    } else {
        return 0.0;
    }
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    if (number.empty() || end != number.c_str() + number.size())
        return 0.0;
    return value * scale;
}

bool findReportSessions(const std::string& directory, std::vector<structReportSession>& sessions,
                        std::string& message)
{
    sessions.clear();
    const fs::path dir(directory);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        message = directory + " is not a directory";
        return false;
    }
    const std::vector<fs::path> csvFiles = sortedEntries(dir, false, ec);
    if (ec) {
        message = directory + " cannot be read: " + ec.message();
        return false;
    }

    // Plain layout: the session name is the file name less what the kind adds to it.
    std::map<std::string, structReportSession> plain;
    std::vector<structFoundFile> unplaced;
    for (const fs::path& path : csvFiles) {
        structFoundFile found;
        if (!examineFile(path, found))
            continue;
        const std::string name = plainSessionName(found);
        if (name.empty()) {
            if (found.kind != ResultKind::Unknown)
                found.problem = "its name does not fit what its header says it holds";
            found.kind = ResultKind::Unknown;
            unplaced.push_back(found);
            continue;
        }
        addFile(plain[name], found);
    }
    // A file whose header cannot be read joins the session with the longest name that its name
    // begins with; failing that it stands for a session of its own (a broken general file).
    for (structFoundFile& found : unplaced) {
        const std::string stem = fs::path(found.fileName).stem().string();
        std::string best;
        bool matched = false;
        for (const auto& [name, session] : plain) {
            if ((stem == name || stem.compare(0, name.size() + 1, name + "_") == 0) &&
                (!matched || name.size() > best.size())) {
                best = name;
                matched = true;
            }
        }
        addFile(plain[matched ? best : stem], found);
    }
    for (auto& [name, session] : plain) {
        session.name = name;
        session.directory = dir.string();
        sessions.push_back(std::move(session));
    }

    // Folder layout: one folder per session.
    for (const fs::path& sub : sortedEntries(dir, true, ec))
        scanFolder(sub, sessions);

    auto interval = [](const structReportSession& s) { return s.general.empty() ? 0 : s.general.front().intervalSeconds; };
    std::stable_sort(sessions.begin(), sessions.end(), [&](const structReportSession& a, const structReportSession& b) {
        return a.name != b.name ? a.name < b.name : interval(a) < interval(b);
    });
    std::set<std::string> used;
    for (size_t i = 0; i < sessions.size(); ++i) {
        orderSession(sessions[i]);
        // Page names: the session name with only plain characters, numbered to stay unique.
        std::string stem;
        for (char c : sessions[i].name)
            stem += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.') ? c : '_';
        if (stem.empty() || stem[0] == '.')
            stem = "session" + stem;
        if (!sessions[i].resultSet.empty() && i > 0 && sessions[i - 1].name == sessions[i].name)
            stem += "-" + std::to_string(interval(sessions[i]) / 60) + "min";
        std::string page = stem;
        for (int n = 2; used.count(page) || page == "index"; ++n)
            page = stem + "-" + std::to_string(n);
        used.insert(page);
        sessions[i].pageName = page;
    }
    if (sessions.empty()) {
        message = "No result files of ob_cmd in " + directory;
        return false;
    }
    return true;
}
