// One result file of any kind: opened afresh (a file of that name is replaced), written in whole
// texts, closed when the object goes. Every call returns its Status; the file keeps its first
// failure for the session's outcome and says each kind of failure once on the console. With a
// line limit it continues in numbered part files that repeat the header.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"

class ResultFile {
public:
    ResultFile() = default;
    ~ResultFile() { static_cast<void>(close()); }   // closed explicitly wherever the result counts
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;
    ResultFile(ResultFile&& other) noexcept;
    ResultFile& operator=(ResultFile&& other) noexcept;

    // Creates name, closing the file held before. On failure prints "Unable to open %s : %s\r\n"
    // (the name, the system's text for the error) and returns that.
    Status open(const std::string& name);
    // After lines lines (header included) the file continues in "<name>_<n>.csv", n taken from
    // partNumber counted up once per part; partNumber must outlive this object.
    void continueInParts(uint32_t lines, uint32_t& partNumber);
    bool isOpen() const { return file_ != kInvalidHandle; }
    const std::string& name() const { return name_; }

    // Writes the header and keeps it for the part files; headerLines counts its lines.
    Status writeHeader(std::string header, uint32_t headerLines);
    // Writes one row (or any text) whole. Fails when the file is not open or the write failed;
    // the first failed write of the file prints "Unable to write %s : %s\r\n" (a write that fell
    // short without an error number counts as a full disk, ENOSPC).
    Status writeRow(const std::string& text);
    // Closes the file. A close that fails loses what the system still held of the file: said as
    // a failed write when none was said before.
    Status close();

    // The first failure of this file and its parts: ok when every open, write and close went well.
    const Status& failure() const { return failure_; }

private:
    Status writeText(const std::string& text);
    Status openPart(uint32_t part);
    Status writeFailed(int errnum);

    FileHandle file_ = kInvalidHandle;
    std::string baseName_;         // the name as opened; parts insert "_<n>" before ".csv"
    std::string name_;             // the name of the file open now
    std::string header_;           // written again at the top of every part
    uint32_t headerLines_ = 0;
    uint32_t lineCount_ = 0;
    uint32_t lineLimit_ = 0;       // 0: one file, however long
    uint32_t* partNumber_ = nullptr;
    bool writeFailed_ = false;     // said once per file
    Status failure_;
};
