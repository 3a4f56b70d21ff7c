// The logger's level files (*.csv, one per hour): a six-line header and one level record per
// 100 ms. A file is read whole and parsed into a queue of records taken one by one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/calendar.h"

constexpr size_t kSerialNumberLimit = 25;       // characters kept of the serial number
constexpr size_t kLevelSessionNameLimit = 99;   // characters kept of the session name

struct structLevelFileHeader {
    structClockTime time;             // the date and the hour of the day that the file covers
    std::string serialNumber;         // at most kSerialNumberLimit characters
    std::string sessionName;          // at most kLevelSessionNameLimit characters
    float temperature = 0.0f;
};

struct structLevelRecord {
    uint16_t minute = 0;              // within the file's hour
    uint16_t second = 0;
    uint16_t tenth = 0;
    float splA = 0.0f;                // dB, never negative
    float splC = 0.0f;
    float leqA = 0.0f;
    float leqC = 0.0f;
    float battery = 0.0f;
    uint32_t errorFlag = 0;           // signal condition 3
    uint32_t overloadFlag = 0;        // signal condition 2
};

// The level file reader of one session: reads a file whole and hands out its records one by one.
class LevelReader {
public:
    // Reads the level file at path whole and queues its records. True when it was read whole
    // (also when its header does not parse: then it yields no records), false when it could not
    // be opened or read. The queue of the file before is always emptied. What is skipped is said:
    // "ERR: Unable to open level file <path> - <reason>", "ERR: No header in level file <path> -
    // file skipped", "ERR: Unreadable record at line <n> of level file <path> - rest of file skipped".
    bool open(const std::string& path);
    // True and the next record of the file loaded last; false when no file is open or none is left.
    bool takeRecord(structLevelRecord& record);
    void close() { open_ = false; }
    // The header of the file loaded last.
    const structLevelFileHeader& header() const { return header_; }
    // Whether the file loaded last had a header that parsed (an empty or cut file has none).
    bool hasHeader() const { return headerRead_; }

private:
    bool open_ = false;
    bool headerRead_ = false;
    structLevelFileHeader header_;
    std::vector<structLevelRecord> records_;
    size_t next_ = 0;   // index of the next record to take
};

// Parses level file contents (for openLevelFile and for tests): fills header and appends the
// records. Returns false when the header does not parse: header is cleared, no records. A
// malformed data line costs only itself: the records after it are read on. When badLine is given
// it is set to the 1-based line number of the first malformed line, else to 0; badCount to the
// number of malformed lines.
bool parseLevelFile(const char* data, size_t size, structLevelFileHeader& header,
                    std::vector<structLevelRecord>& records, size_t* badLine = nullptr,
                    size_t* badCount = nullptr);
