/*
 * Lists the entries of a directory that match a wildcard pattern and sorts them into a fixed
 * order. matchPattern lets "*" and "*.*" match everything and hands any other pattern to a glob
 * matcher with one backtrack point. listDirectory reads each entry, filters it by the pattern,
 * decides whether it is a directory, then sorts the list with directoryOrderLess.
 */
#include "platform/directory.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

namespace {

char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool matchFrom(const char* p, const char* n)
{
    // Iterative glob with one backtrack point: linear enough for file names.
    const char* starP = nullptr;
    const char* starN = nullptr;
    while (*n != '\0') {
        // A '*' records where to resume. On a later mismatch the star takes one more name
        // character and matching restarts just after it: "*.inf" against "a.b.inf" fails at ".b",
        // then retries from "b", and so on.
        if (*p == '*') {
            starP = p++;
            starN = n;
        } else if (*p == '?' || (*p != '\0' && upperAscii(*p) == upperAscii(*n))) {
            ++p;
            ++n;
        } else if (starP != nullptr) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over after the whole name is used match nothing, so "a*" matches "a".
    while (*p == '*')
        ++p;
    return *p == '\0';
}

} // namespace

bool matchPattern(const char* pattern, const char* name)
{
    // These patterns match names without a dot too, which the glob "*.*" on its own would reject.
    if (std::string(pattern) == "*.*" || std::string(pattern) == "*")
        return true;
    return matchFrom(pattern, name);
}

bool directoryOrderLess(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto ua = static_cast<unsigned char>(upperAscii(a[i]));
        const auto ub = static_cast<unsigned char>(upperAscii(b[i]));
        if (ua != ub)
            return ua < ub;
    }
    // The names are equal as far as the shorter one goes, so the shorter one sorts first: "AB"
    // before "ab1".
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;   // names that differ only in case: byte-wise
}

bool listDirectory(const char* dir, const char* pattern, std::vector<structDirEntry>& entries)
{
    entries.clear();
    DIR* d = ::opendir(dir);
    if (d == nullptr)
        return false;
    const std::string base = std::string(dir) + "/";
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(d);
        if (e == nullptr)
            break;
        if (!matchPattern(pattern, e->d_name))
            continue;
        structDirEntry entry;
        entry.name = e->d_name;
        if (e->d_type == DT_DIR) {
            entry.isDirectory = true;
        } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st {};
            entry.isDirectory = ::stat((base + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(d);
    std::sort(entries.begin(), entries.end(),
              [](const structDirEntry& a, const structDirEntry& b) { return directoryOrderLess(a.name, b.name); });
    return true;
}
