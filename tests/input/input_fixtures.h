// Writers of small session trees for the input tests: information files, level files and
// wave files built byte by byte, so every field a reader looks at is under the test's control.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "input/wave_format.h"
#include "support/test_support.h"

namespace inputfixtures {

// An information file with the logger's keys; lineEnd "\r\n" as the logger writes, or "\n".
inline std::string informationText(const std::string& sessionName, const std::string& lineEnd = "\r\n")
{
    return "SESSION NAME: " + sessionName + lineEnd + "SESSION START: 05/03/2026 14:00:00" + lineEnd +
           "SESSION END: 05/03/2026 15:00:00" + lineEnd + "TWEIGHT: 1" + lineEnd + "CALIBRATION: 0.5" + lineEnd +
           "RANGE MULTIPLIER: 1.0" + lineEnd + "TRIG SETTING: OFF" + lineEnd;
}

// A level record line as the logger writes it ("%u:%u.%u,%.1f,%.1f,%.1f,%.1f,%u,%.1f\r\n").
inline std::string levelLine(unsigned minute, unsigned second, unsigned tenth, double splA = 45.2,
                             double splC = 52.0, double leqA = 47.1, double leqC = 53.3, unsigned condition = 0,
                             double battery = 7.1, const char* end = "\r\n")
{
    char line[160];
    std::snprintf(line, sizeof line, "%u:%u.%u,%.1f,%.1f,%.1f,%.1f,%u,%.1f%s", minute, second, tenth, splA, splC,
                  leqA, leqC, condition, battery, end);
    return line;
}

// The six header lines of a level file.
inline std::string levelHeader(unsigned day, unsigned month, unsigned year, unsigned hour,
                               const std::string& serial = "KS-0042", const std::string& title = "Site A",
                               const char* end = "\r\n")
{
    char text[512];
    std::snprintf(text, sizeof text,
                  "Session Name,,%s%sLogger Serial Number,,%s%sDate,,%02u/%02u/%04u%sHour,,%02u%sTemperature,,%5.1f%s"
                  "Time,SPL-A,SPL-C,LEQ-A,LEQ-C,Signal Condition,Battery%s",
                  title.c_str(), end, serial.c_str(), end, day, month, year, end, hour, end, 21.5, end, end);
    return text;
}

// Level records every tenth of a second from minute:second.0 on.
inline std::string levelRecords(unsigned minute, unsigned second, unsigned count)
{
    std::string text;
    unsigned tenth = 0;
    for (unsigned i = 0; i < count; ++i) {
        text += levelLine(minute, second, tenth);
        if (++tenth == 10) {
            tenth = 0;
            if (++second == 60) {
                second = 0;
                minute = (minute + 1) % 60;
            }
        }
    }
    return text;
}

// count samples, sample i = base + i (wrapping in 16 bits): every position is recognisable.
inline std::vector<int16_t> rampSamples(size_t count, int base)
{
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(static_cast<uint16_t>(base + static_cast<int>(i % 65536)));
    return samples;
}

// A session directory with an information file and one level file in data.000.
inline void writeSession(const std::string& dir, const std::string& sessionName,
                         const std::vector<std::string>& levelFiles = {"data.000/20260305_14.csv"})
{
    testsupport::writeFile(dir + "/session.inf", informationText(sessionName));
    testsupport::makeDirectories(dir + "/data.000");
    for (const auto& f : levelFiles)
        testsupport::writeFile(dir + "/" + f, levelHeader(5, 3, 2026, 14) + levelRecords(0, 0, 10));
}

} // namespace inputfixtures
