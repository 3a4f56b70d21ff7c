// Running another program and waiting for it: ob_report prints its pages to PDF through a
// headless browser.
#pragma once

#include <string>
#include <vector>

// The full path of a program found on PATH (names with a '/' are taken as they are), or "".
std::string findProgram(const std::string& name);

// Runs argv[0] with the arguments argv, its output and errors going to logPath (or nowhere when
// empty), in a process group of its own. Waits at most timeoutSeconds; then the group is ended.
// Returns the exit status, or -1 when it could not be started, ended by a signal or timed out.
int runChildProcess(const std::vector<std::string>& argv, int timeoutSeconds, const std::string& logPath);

// True when the process runs as root.
bool runningAsRoot();

// A new empty directory under the system's temporary folder ("" when none can be made), and
// removing it with everything in it.
std::string makeTemporaryDirectory(const char* prefix);
void removeTemporaryDirectory(const std::string& path);
