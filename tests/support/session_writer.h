// Writes small logger sessions for the tests: the information file, hourly level files from
// records the test chooses, and WAV audio.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct LevelRow {
    unsigned minute = 0, second = 0, tenth = 0;
    float splA = 0, splC = 0, leqA = 0, leqC = 0;
    unsigned condition = 0;
    float battery = 7.0F;
};

struct InfoFile {
    std::string name = "Test Session";
    std::string start = "05/03/2026 14:00:00";
    std::string end = "05/03/2026 15:00:00";
    std::string tweight = "125";
    std::string calibration = "0.0";
    std::string rangeMultiplier = "1.0";
    std::string trigSetting = "OFF";
    std::string trigType = "Level";
    std::string preRecord = "0";
    bool crlf = true;
};

// "SESSION NAME: …" and the other keys, with CRLF or LF ends.
std::string formatInfoFile(const InfoFile& info);

struct LevelFileHeaderValues {
    std::string sessionName = "Test Session";
    std::string serial = "KS1234";
    unsigned day = 5, month = 3, year = 2026, hour = 14;
    float temperature = 21.5F;
};

// A level file in the logger's layout.
std::string formatLevelFile(const LevelFileHeaderValues& header, const std::vector<LevelRow>& rows);

// count consecutive rows from minute:second.tenth on, every value from the function.
std::vector<LevelRow> consecutiveRows(unsigned startMinute, unsigned startSecond, unsigned startTenth, unsigned count,
                                      float (*levelOf)(unsigned index), unsigned condition = 0);


} // namespace testsupport
