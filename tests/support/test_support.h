// Helpers shared by the tests: temporary directories, small file writers, running a program.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// A fresh directory under the system's temporary directory, removed with its contents
// when the object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

// Writes bytes to path, creating missing parent directories.
void writeFile(const std::string& path, const std::string& bytes);
// The whole file, or an empty string when it cannot be read.
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
void makeDirectories(const std::string& path);
// Every regular file below root, as paths relative to root, sorted.
std::vector<std::string> listFilesRecursive(const std::string& root);

struct RunResult {
    int exitStatus = -1;     // the shell's view: 0..255, or -1 when the program did not exit
    std::string output;      // standard output
    std::string errors;      // standard error
};

// Runs program with the arguments (no shell), in workingDirectory when it is not empty.
RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingDirectory = "");

// Splits text into lines at "\r\n".
std::vector<std::string> splitCrlfLines(const std::string& text);

} // namespace testsupport
