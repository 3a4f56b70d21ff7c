// Session discovery: turns the search paths of the command line into the session table, one
// structSession per session directory found, with its settings and sorted data file lists.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "input/session.h"

constexpr unsigned kSessionTableLimit = 1024;

// The search of one run: its search paths, how to search them and the session table found.
class SessionSearch {
public:
    // Adds a search path. A path equal to an earlier one, or made of leading whole components of
    // one ("/logs" after "/logs/site1"), is dropped with "MSG: Duplicate Search Path Given - ...".
    // True when added or dropped, false when memory could not be had.
    bool addSearchPath(const char* path);
    // Walk below the first level of each search path (option -r).
    void setRecursiveSearch() { recursive_ = true; }
    // Gather each session's *.wav files as well.
    void enableAudioFiles() { audioFiles_ = true; }
    bool audioFilesEnabled() const { return audioFiles_; }
    // Walks the search paths, fills the session table and returns the number of sessions in it.
    unsigned findSessions();
    // Copies session index into session: true, or false (nothing copied) when index is not in
    // the table.
    bool getSession(unsigned index, structSession& session) const;
    unsigned sessionCount() const { return static_cast<unsigned>(sessions_.size()); }
    // The sessions found but not taken into the table (an information file that cannot be read,
    // a full table), by the name shown when they were found.
    const std::vector<std::string>& unreadableSessions() const { return unreadable_; }

private:
    enum class How { Found, Given };
    bool markVisited(const std::string& path);
    // Adds the session at path (found: fullPath is its full path; given: path as typed). True
    // when added or reported as a duplicate, false when it is not a session or cannot be added.
    bool addSession(const std::string& path, How how, const std::string& fullPath, const std::string& shownName);
    // Looks at every sub-directory of listPath (fullPath as it is stored), and with the recursive
    // switch below them too. True when a session was added or reported as a duplicate below it.
    bool walkDirectory(const std::string& listPath, const std::string& fullPath);

    std::vector<std::string> searchPaths_;
    bool recursive_ = false;
    bool audioFiles_ = false;
    std::vector<structSession> sessions_;
    std::vector<std::string> unreadable_;
    // Directories already looked at during the walk of one search path: a link loop ends here.
    std::set<std::pair<uint64_t, uint64_t>> visited_;
};

// The order of the data file lists: byte-wise with '/' taken as a backslash (so "data.000/..."
// sorts after "data.0001/..."), the shorter first when one is a leading part of the other.
bool dataFileOrderLess(std::string_view a, std::string_view b);
// True when a is b or made of leading whole path components of b; trailing '/' are ignored.
bool isLeadingPathPart(std::string_view a, std::string_view b);
