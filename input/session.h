// One measurement session as the rest of the program sees it: where it lives, the settings of
// its information file and the sorted lists of its level and audio files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/calendar.h"

constexpr size_t kSessionNameLimit = 80;   // a session name holds at most 79 characters

struct structSession {
    std::string name;                 // "SESSION NAME" value; empty when the file has none
    std::string directory;            // found: full path, no trailing '/'; given: as typed plus '/'
    uint32_t timeWeightingMs = 0;     // 125, or the "TWEIGHT" seconds times 1000
    structCalendarTime startTime;     // day of week and milliseconds stay 0
    structCalendarTime endTime;
    float calibration = 0.0f;         // dB, sign kept
    float rangeMultiplier = 0.0f;
    bool triggerOn = false;           // "TRIG SETTING" begins with "ON"
    uint32_t preRecordSeconds = 0;    // 0 for a time-triggered session
    std::vector<std::string> levelFiles;   // "data.000/20260305_14.csv", relative to directory, sorted
    std::vector<std::string> audioFiles;   // the same for *.wav; empty unless audio is wanted
};
