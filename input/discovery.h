// Session discovery: turns the search paths of the command line into the session table, one
// structSession per session directory found, with its settings and sorted data file lists.
#pragma once

#include <string_view>

#include "input/session.h"

constexpr unsigned kSessionTableLimit = 1024;

// Adds a search path. A path equal to an earlier one, or made of leading whole components of
// one ("/logs" after "/logs/site1"), is dropped with "MSG: Duplicate Search Path Given - ...".
// Returns 1 when added or dropped, 0 when memory could not be had.
int addSearchPath(const char* path);
// Walk below the first level of each search path (option -r).
void setRecursiveSearch();
// Gather each session's *.wav files as well.
void enableAudioFiles();
bool audioFilesEnabled();
// Forgets the search paths, the sessions found and the recursive flag (not the audio flag).
void resetSessionSearch();
// Walks the search paths, fills the session table and returns the number of sessions in it.
unsigned findSessions();
// Copies session index into session: 1, or 0 (nothing copied) when index is not in the table.
int getSession(unsigned index, structSession& session);

// The order of the data file lists: byte-wise with '/' taken as a backslash (so "data.000/..."
// sorts after "data.0001/..."), the shorter first when one is a leading part of the other.
bool dataFileOrderLess(std::string_view a, std::string_view b);
// True when a is b or made of leading whole path components of b; trailing '/' are ignored.
bool isLeadingPathPart(std::string_view a, std::string_view b);
