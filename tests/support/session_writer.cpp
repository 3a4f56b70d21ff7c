/*
 * Formats the logger's session files as strings: the information file's key lines, and a level
 * file with a five-line header, a column line and one CSV row per LevelRow. consecutiveRows builds
 * rows a tenth of a second apart, for tests that write level files directly. appendf, a
 * printf-style helper, formats every line of the level file.
 */
#include "support/session_writer.h"

#include <cstdarg>
#include <cstdio>

namespace testsupport {

namespace {
void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    // Each call formats into the stack buffer and appends the n characters that vsnprintf reports.
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    out.append(buffer, static_cast<size_t>(n));
}

} // namespace

std::string formatInfoFile(const InfoFile& info)
{
    // crlf chooses the line end for every key line, so tests can write either form.
    const char* eol = info.crlf ? "\r\n" : "\n";
    std::string out;
    out += "SESSION NAME: " + info.name + eol;
    out += "SESSION START: " + info.start + eol;
    out += "SESSION END: " + info.end + eol;
    out += "TWEIGHT: " + info.tweight + eol;
    out += "CALIBRATION: " + info.calibration + eol;
    out += "RANGE MULTIPLIER: " + info.rangeMultiplier + eol;
    out += "TRIG SETTING: " + info.trigSetting + eol;
    out += "TRIG TYPE: " + info.trigType + eol;
    out += "TRIG PRE REC LENGTH: " + info.preRecord + eol;
    return out;
}

std::string formatLevelFile(const LevelFileHeaderValues& h, const std::vector<LevelRow>& rows)
{
    std::string out;
    appendf(out, "Session Name,,%s\r\n", h.sessionName.c_str());
    appendf(out, "Logger Serial Number,,%s\r\n", h.serial.c_str());
    // The zero padding gives a two-digit day and month and a four-digit year.
    appendf(out, "Date,,%02u/%02u/%04u\r\n", h.day, h.month, h.year);
    appendf(out, "Hour,,%02u\r\n", h.hour);
    // %5.1f right-aligns the temperature in five characters, so 21.5 prints with one leading
    // space.
    appendf(out, "Temperature,,%5.1f\r\n", static_cast<double>(h.temperature));
    out += "Time,SPL-A,SPL-C,LEQ-A,LEQ-C,Signal Condition,Battery\r\n";
    for (const auto& r : rows)
        appendf(out, "%u:%u.%u,%.1f,%.1f,%.1f,%.1f,%u,%.1f\r\n", r.minute, r.second, r.tenth,
                static_cast<double>(r.splA), static_cast<double>(r.splC), static_cast<double>(r.leqA),
                static_cast<double>(r.leqC), r.condition, static_cast<double>(r.battery));
    return out;
}

std::vector<LevelRow> consecutiveRows(unsigned startMinute, unsigned startSecond, unsigned startTenth, unsigned count,
                                      float (*levelOf)(unsigned index), unsigned condition)
{
    std::vector<LevelRow> rows;
    unsigned m = startMinute, s = startSecond, t = startTenth;
    for (unsigned i = 0; i < count; ++i) {
        LevelRow r;
        r.minute = m;
        r.second = s;
        r.tenth = t;
        const float level = levelOf(i);
        r.splA = level;
        // C levels are always the level plus 3 dB here, the same as writeSession's default
        // cOffset.
        r.splC = level + 3.0F;
        r.leqA = level;
        r.leqC = level + 3.0F;
        r.condition = condition;
        // The battery keeps LevelRow's default of 7.0.
        rows.push_back(r);
        if (++t == 10) {
            t = 0;
            if (++s == 60) {
                s = 0;
                // The minute wraps from 59 to 0 with no hour carry, so 59:59.9 is followed by
                // 0:0.0 in the same row list.
                m = (m + 1) % 60;
            }
        }
    }
    return rows;
}

} // namespace testsupport
