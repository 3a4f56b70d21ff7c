/*
 * Session discovery happens in two steps. addSearchPath collects search paths and drops any path
 * that is a leading part of an earlier one. findSessions then walks each path's sub-directories,
 * and their sub-directories too when the recursive switch is on. Any directory holding a
 * "data.000" sub-directory is a session and goes through addSession, which rejects duplicates,
 * reads the information file, gathers level files (and audio files when enabled) and appends it to
 * the table. visited_ holds device/inode pairs for one search path's walk only, so link loops end.
 * A search path becomes a session itself only when nothing was added below it.
 */
#include "input/discovery.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "input/audio_time.h"
#include "input/information_file.h"
#include "platform/console.h"
#include "platform/directory.h"
#include "platform/file_identity.h"
#include "platform/files.h"

namespace {

// A search path that is not a directory yields no session and the run goes on with the others;
// said when the path is given, so that "Found 0 Session(s)" is not the only word about it.
void explainSearchPath(const char* path)
{
    // Nothing is printed for a directory. If the identity can still be read, the path exists but
    // is something other than a directory.
    if (isDirectory(path))
        return;
    structFileIdentity identity;
    const Status reached = fileIdentity(path, identity);
    if (reached.isOk()) {
        consolePrint("MSG: Search path \"%s\" is not a directory - No sessions will be found there\r\n", path);
        return;
    }
    const int error = reached.errorNumber();
    // Both errors mean some part of the path is missing. Any other error is printed with its
    // system text.
    if (error == ENOENT || error == ENOTDIR)
        consolePrint("MSG: Search path \"%s\" does not exist - No sessions will be found there\r\n", path);
    else
        consolePrint("MSG: Search path \"%s\" cannot be reached (%s) - No sessions will be found there\r\n", path,
                     errorText(error).c_str());
}

// The full path of a search path: made absolute against the current directory, with "." and
// ".." folded and no trailing '/', as the current directory reads after changing into it.
std::string fullPathOf(const std::string& path)
{
    std::string absolute = path;
    // An empty or relative path is joined onto the current directory. If that cannot be read, the
    // empty result makes joinPath give found sessions their bare names.
    if (absolute.empty() || absolute[0] != '/') {
        std::string current;
        if (!getCurrentDirectory(current).isOk())
            return std::string();
        absolute = joinPath(current, path);
    }
    std::vector<std::string> parts;
    size_t pos = 0;
    // The `<=` also takes the part after the last '/'. For example, "/a/./b/../c/" yields the
    // parts a and c, giving "/a/c". A ".." at the root is dropped.
    while (pos <= absolute.size()) {
        size_t next = absolute.find('/', pos);
        if (next == std::string::npos)
            next = absolute.size();
        const std::string part = absolute.substr(pos, next - pos);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = next + 1;
    }
    std::string full;
    for (const auto& part : parts)
        full += "/" + part;
    // Every part folded away, as in "/..", leaves the root "/".
    return full.empty() ? std::string("/") : full;
}

bool isSessionDirectory(const std::string& dir)
{
    std::vector<structDirEntry> entries;
    // A directory that cannot be listed is not a session.
    if (!listDirectory(dir.c_str(), "*.*", entries))
        return false;
    for (const auto& e : entries)
        if (e.isDirectory && e.name == "data.000")
            return true;
    return false;
}

// Gathers the files matching pattern in every sub-directory of the session whose name begins
// with "data", as "<sub-directory>/<file>", sorted. Returns true when any was found.
bool collectDataFiles(const std::string& directory, const char* pattern, std::vector<std::string>& list)
{
    list.clear();
    std::vector<structDirEntry> subdirectories;
    if (!listDirectory(directory.c_str(), "*.*", subdirectories))
        return false;
    std::vector<structDirEntry> files;
    for (const auto& sub : subdirectories) {
        // The name only has to begin with "data", so "data.000", "data.001" and the like are all
        // searched. A sub-directory that cannot be listed is skipped.
        if (!sub.isDirectory || sub.name.compare(0, 4, "data") != 0)
            continue;
        if (!listDirectory(joinPath(directory, sub.name).c_str(), pattern, files))
            continue;
        for (const auto& f : files)
            if (!f.isDirectory)
                list.push_back(sub.name + "/" + f.name);
    }
    std::sort(list.begin(), list.end(),
              [](const std::string& a, const std::string& b) { return dataFileOrderLess(a, b); });
    return !list.empty();
}

std::string_view withoutTrailingSlashes(std::string_view s)
{
    // A lone "/" is kept so that the root stays non-empty.
    while (s.size() > 1 && s.back() == '/')
        s.remove_suffix(1);
    return s;
}

} // namespace

bool dataFileOrderLess(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // '/' is read as '\\', which sorts above '.', the digits and capital letters. So a
        // sub-directory name that goes on sorts before one that ends at the separator.
        const auto ua = static_cast<unsigned char>(a[i] == '/' ? '\\' : a[i]);
        const auto ub = static_cast<unsigned char>(b[i] == '/' ? '\\' : b[i]);
        if (ua != ub)
            return ua < ub;
    }
    // When all shared bytes are equal, the shorter string sorts first.
    return a.size() < b.size();
}

bool isLeadingPathPart(std::string_view a, std::string_view b)
{
    a = withoutTrailingSlashes(a);
    b = withoutTrailingSlashes(b);
    if (a.empty() || a.size() > b.size() || b.compare(0, a.size(), a) != 0)
        return false;
    // A match must end at a component boundary: "/logs" leads "/logs/site1" but not "/logs2".
    // After stripping, a.back() is '/' only for the root, which leads any absolute path.
    return a.size() == b.size() || a.back() == '/' || b[a.size()] == '/';
}

// True the first time a directory is seen during the current walk.
bool SessionSearch::markVisited(const std::string& path)
{
    structFileIdentity id;
    // A directory whose identity cannot be read counts as seen, so the walk skips it.
    if (!fileIdentity(path.c_str(), id).isOk())
        return false;
    return visited_.insert({id.device, id.inode}).second;
}

bool SessionSearch::addSession(const std::string& path, How how, const std::string& fullPath,
                               const std::string& shownName)
{
    for (const auto& s : sessions_) {
        // Given paths are duplicates when they lead a stored directory (its trailing '/' is
        // ignored). Found sessions are compared only by their directory name, so equal names under
        // different parents count as one session.
        const bool duplicate = how == How::Given ? isLeadingPathPart(path, s.directory) : shownName == s.name;
        if (duplicate) {
            consolePrint("MSG: Duplicate Session Found - \"%s\". Using first instance\r\n", shownName.c_str());
            return true;
        }
    }
    structSession session;
    if (how == How::Given)
        session.directory = (!path.empty() && path.back() == '/') ? path : path + "/";
    else
        session.directory = fullPath;
    // The reader keeps directory but clears every other field, so the session starts empty.
    if (!readSessionInformation(session)) {
        unreadable_.push_back(shownName);   // said by the reader
        return false;
    }
    // Every result file is named after the session: without a name they would be ".csv",
    // "_LEQ.csv" … in the output directory, or with -bin loose in it, not in a folder of their own.
    if (session.name.empty()) {
        consolePrint("ERR: Session INF file names no session - %s\r\n", session.directory.c_str());
        unreadable_.push_back(shownName);
        return false;
    }
    // A session without level files is dropped silently and is not listed among the unreadable
    // ones.
    if (!collectDataFiles(session.directory, "*.csv", session.levelFiles))
        return false;
    // Missing audio files do not stop the session from being added.
    if (audioFiles_)
        collectDataFiles(session.directory, "*.wav", session.audioFiles);
    // The limit is checked only after the information file and file lists are read. A session over
    // the limit is listed as unreadable.
    if (sessions_.size() >= kSessionTableLimit) {
        consolePrint("MSG: Session table full (%u sessions) - \"%s\" not added.\r\n", kSessionTableLimit,
                     shownName.c_str());
        unreadable_.push_back(shownName);
        return false;
    }
    sessions_.push_back(std::move(session));
    consolePrint("MSG: Added - \"%s\".\r\n", shownName.c_str());
    return true;
}

bool SessionSearch::walkDirectory(const std::string& listPath, const std::string& fullPath)
{
    std::vector<structDirEntry> entries;
    // listPath is used for every file system access. fullPath only names what gets stored.
    if (!listDirectory(listPath.c_str(), "*.*", entries))
        return false;
    bool result = false;
    for (const auto& e : entries) {
        if (!e.isDirectory || e.name == "." || e.name == "..")
            continue;
        const std::string childList = joinPath(listPath, e.name);
        // The check comes first, so a directory reached again through a link is neither tested nor
        // walked twice.
        if (!markVisited(childList))
            continue;
        const std::string childFull = joinPath(fullPath, e.name);
        // A session directory is still walked below with the recursive switch, so sessions nested
        // inside sessions are found too.
        if (isSessionDirectory(childList) && addSession(childList, How::Found, childFull, e.name))
            result = true;
        if (recursive_ && walkDirectory(childList, childFull))
            result = true;
    }
    return result;
}

bool SessionSearch::addSearchPath(const char* path)
{
    // The try block covers only the copy and the list insertion. Running out of memory there
    // returns false.
    try {
        const std::string text(path);
        for (const auto& earlier : searchPaths_) {
            // Only the new path is tested as a leading part. A longer path given after a shorter
            // one is kept.
            if (isLeadingPathPart(text, earlier)) {
                consolePrint("MSG: Duplicate Search Path Given - \"%s\".\r\n", path);
                return true;
            }
        }
        searchPaths_.push_back(text);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // A path that is not a directory stays in the list. It only gets a message.
    explainSearchPath(path);
    return true;
}

unsigned SessionSearch::findSessions()
{
    for (const auto& path : searchPaths_) {
        // The set is cleared for each search path, so a directory under two search paths is walked
        // from both. The second find then reaches addSession as a duplicate.
        visited_.clear();
        // The search path is marked itself, so a link back to it ends the walk there.
        markVisited(path);
        // The search path itself is tried only when its walk added or reported nothing. It is
        // shown as typed.
        if (!walkDirectory(path, fullPathOf(path)) && isSessionDirectory(path))
            addSession(path, How::Given, std::string(), path);
    }
    visited_.clear();
    return static_cast<unsigned>(sessions_.size());
}

bool SessionSearch::getSession(unsigned index, structSession& session) const
{
    if (index >= sessions_.size())
        return false;
    session = sessions_[index];
    return true;
}
