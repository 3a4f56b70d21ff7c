// File and directory access: the thin layer between the program and the operating system.
// Results follow one convention: byte counts on success, the negated error number on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

using FileHandle = int;
constexpr FileHandle kInvalidHandle = -1;    // 0 is standard input here, never "no file"

enum class FileAccess {
    Read,   // an existing file only
    Write,  // opened or created, and cut to length 0
};

// Returns a handle, or kInvalidHandle with the error in lastError().
FileHandle openFile(const char* name, FileAccess access);
// Closes the handle (if valid) and sets it to kInvalidHandle.
void closeFile(FileHandle& handle);
// Reads up to count bytes, looping over short reads and EINTR until count or end of file.
// Returns the bytes read, or the negated error number.
int64_t readFile(FileHandle handle, void* buffer, size_t count);
// Writes count bytes, looping over short writes and EINTR. Returns the bytes written
// (count unless the device is full), or the negated error number.
int64_t writeFile(FileHandle handle, const void* buffer, size_t count);
// Reads up to count bytes at offset without moving the file position (safe from several
// threads on one handle). Returns the bytes read, or the negated error number.
int64_t readFileAt(FileHandle handle, void* buffer, size_t count, uint64_t offset);
// Size of the open file in bytes, or the negated error number.
int64_t fileSize(FileHandle handle);
// Moves the file position by offset from the current position; returns the new position
// or the negated error number.
int64_t seekFileRelative(FileHandle handle, int64_t offset);

// Removes a file; returns 1 when it was removed.
int deleteFile(const char* name);
// Creates one directory level. Returns 0 on success, else the error number (EEXIST when
// something of that name is already there).
int createDirectory(const char* path);
// Removes an empty directory; returns 1 when it was removed.
int removeDirectory(const char* path);
// True when path names a directory (following links).
bool isDirectory(const char* path);

// The error number of the last failed call of this thread, and its text.
int lastError();
std::string errorText(int error);

// Current directory of the process. Returns false when it cannot be read.
bool getCurrentDirectory(std::string& path);
// Returns false when path cannot be entered.
bool setCurrentDirectory(const char* path);
