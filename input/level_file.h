// The logger's level files (*.csv, one per hour): a six-line header and one level record per
// 100 ms. A file is read whole and parsed into a queue of records taken one by one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kSerialNumberLimit = 25;       // characters kept of the serial number
constexpr size_t kLevelSessionNameLimit = 99;   // characters kept of the session name

struct structLevelFileHeader {
    uint16_t day = 0;
    uint16_t month = 0;
    uint16_t year = 0;
    uint16_t hour = 0;                // the hour of the day that the file covers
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

// Reads the level file at path whole and queues its records. Returns 1 when it was read whole
// (also when its header does not parse: then it yields no records), 0 when it could not be
// opened or read. The queue of the file before is always emptied. What is skipped is said:
// "ERR: Unable to open level file <path> - <reason>", "ERR: No header in level file <path> -
// file skipped", "ERR: Unreadable record at line <n> of level file <path> - rest of file skipped".
int openLevelFile(const std::string& path);
// 1 and the next record of the file loaded last; 0 when no file is open or none is left.
int takeLevelRecord(structLevelRecord& record);
void closeLevelFile();
// Closes the file and forgets its header, its records and the record taken last.
void resetLevelReader();
const structLevelFileHeader& currentLevelFileHeader();
// Whether the file loaded last had a header that parsed (an empty or cut file has none).
bool currentLevelFileHasHeader();
// The record taken last with takeLevelRecord.
const structLevelRecord& currentLevelRecord();

// Parses level file contents (for openLevelFile and for tests): fills header and appends the
// records. Returns false when the header does not parse: header is cleared, no records. When
// badLine is given it is set to the 1-based line number of a faulty data line that ended the
// records before the end of the data, else to 0.
bool parseLevelFile(const char* data, size_t size, structLevelFileHeader& header,
                    std::vector<structLevelRecord>& records, size_t* badLine = nullptr);
