// File and directory access: the thin layer between the program and the operating system.
// Every call that can fail returns a Status (the error number and what failed); what a call
// yields besides comes back through its reference arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/status.h"

using FileHandle = int;
constexpr FileHandle kInvalidHandle = -1;    // 0 is standard input here, never "no file"

enum class FileAccess {
    Read,   // an existing file only
    Write,  // opened or created, and cut to length 0
};

// Opens name; handle is kInvalidHandle on failure. The status names the file.
Status openFile(const char* name, FileAccess access, FileHandle& handle);
// Closes the handle (if valid) and sets it to kInvalidHandle. A failure here can mean that
// written data was lost (a network file system reports a full disk only at close).
Status closeFile(FileHandle& handle);
// Reads up to count bytes, looping over short reads and EINTR until count or end of file; done
// is the bytes read, fewer than count at the end of the file or when the status failed.
Status readFile(FileHandle handle, void* buffer, size_t count, size_t& done);
// Reads up to count bytes at offset without moving the file position (safe from several
// threads on one handle); done as for readFile.
Status readFileAt(FileHandle handle, void* buffer, size_t count, uint64_t offset, size_t& done);
// Writes count bytes, looping over short writes and EINTR. A device that takes no more
// (a full disk) fails with ENOSPC.
Status writeFile(FileHandle handle, const void* buffer, size_t count);
// Size of the open file in bytes.
Status fileSize(FileHandle handle, uint64_t& size);
// Moves the file position by offset from the current position.
Status seekFileRelative(FileHandle handle, int64_t offset);

Status deleteFile(const char* name);
// Creates one directory level; fails with EEXIST when something of that name is already there.
Status createDirectory(const char* path);
// Creates path and every missing directory above it (as mkdir -p); created receives the
// directories made, outermost first. On failure the status names the part that could not be
// made (or the part that exists and is not a directory, ENOTDIR).
Status createDirectoryPath(const std::string& path, std::vector<std::string>& created);
// Removes an empty directory.
Status removeDirectory(const char* path);
// Renames from to to in one step, replacing a file named to.
Status renameFile(const char* from, const char* to);
// Ok when path names a directory (following links); else ENOTDIR or why it cannot be looked at.
Status checkDirectory(const char* path);
inline bool isDirectory(const char* path)
{
    return checkDirectory(path).isOk();
}

// Current directory of the process.
Status getCurrentDirectory(std::string& path);
Status setCurrentDirectory(const char* path);
