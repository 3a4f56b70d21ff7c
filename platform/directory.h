// Directory enumeration with the original platform's wildcard and ordering rules.
#pragma once

#include <string>
#include <vector>

struct structDirEntry {
    std::string name;
    bool isDirectory = false;   // decided with stat (links followed) when the type is unknown
};

// Wildcard match of a file name: "*.*" matches every name; otherwise '*' matches any run and
// '?' any one character, ASCII letters compared without case ("*.inf" matches "A.INF").
bool matchPattern(const char* pattern, const char* name);

// Lists the entries of dir that match pattern, "." and ".." included when they match,
// sorted by name with ASCII letters folded to upper case, ties byte-wise: the order in which
// the original platform's file system returned them, and reproducible from run to run.
// Returns false when the directory cannot be read.
bool listDirectory(const char* dir, const char* pattern, std::vector<structDirEntry>& entries);

// The ordering used by listDirectory: true when a sorts before b.
bool directoryOrderLess(const std::string& a, const std::string& b);
