/*
 * Builds level-only test sessions and the text a test expects back. records produces consecutive
 * Rec values a tenth of a second apart, carrying into seconds, minutes and hours. writeSession
 * groups the records by hour and writes the information file plus one level file per hour through
 * the session_writer formatters. headerBlock builds the quoted, CRLF-ended header block of a
 * result file, and f1 formats a value with one decimal.
 */
#include "support/level_session.h"

#include <algorithm>
#include <cstdio>

#include "support/test_support.h"

namespace testsupport {

// Records from hh:mm:ss.t on, consecutive, values from the function.
std::vector<Rec> records(unsigned hour, unsigned minute, unsigned second, unsigned tenth, unsigned count,
                         const std::function<float(unsigned)>& level, unsigned condition, float battery)
{
    std::vector<Rec> out;
    for (unsigned i = 0; i < count; ++i) {
        // spl and leq get the same value. The clock advances after the push, so record i carries
        // the start time plus i tenths: from 14:59:59.9, record 1 is 15:00:00.0, with the tenth,
        // second and minute all carrying.
        const float l = level(i);
        out.push_back({hour, minute, second, tenth, l, l, condition, battery});
        if (++tenth == 10) {
            tenth = 0;
            if (++second == 60) {
                second = 0;
                if (++minute == 60) {
                    minute = 0;
                    // The hour is never wrapped, so a run past 23 yields hour 24 and up.
                    ++hour;
                }
            }
        }
    }
    return out;
}

// Writes a session directory with one level file per hour that the records touch.
void writeSession(const std::string& dir, const std::vector<Rec>& recs, InfoFile info,
                  float cOffset)
{
    writeFile(dir + "/session.inf", formatInfoFile(info));
    // Hours are kept in first-seen order with duplicates dropped, so each hour gets exactly one
    // file.
    std::vector<unsigned> hours;
    for (const auto& r : recs)
        if (std::find(hours.begin(), hours.end(), r.hour) == hours.end())
            hours.push_back(r.hour);
    for (unsigned h : hours) {
        LevelFileHeaderValues header;
        // Only the session name and hour are set; serial, date and temperature keep the header's
        // defaults.
        header.sessionName = info.name;
        header.hour = h;
        std::vector<LevelRow> rows;
        for (const auto& r : recs) {
            if (r.hour != h)
                continue;
            LevelRow row;
            row.minute = r.minute;
            row.second = r.second;
            row.tenth = r.tenth;
            row.splA = r.spl;
            row.leqA = r.leq;
            // With the default cOffset of 3.0, an A level of 70.0 is written as a C level of 73.0.
            row.splC = r.spl + cOffset;
            row.leqC = r.leq + cOffset;
            row.condition = r.condition;
            row.battery = r.battery;
            rows.push_back(row);
        }
        char name[64];
        // %02u pads the hour, so hour 9 ends the name in _09.csv; writeFile creates the data.000
        // subdirectory on first use.
        std::snprintf(name, sizeof name, "/data.000/20260305_%02u.csv", h);
        writeFile(dir + name, formatLevelFile(header, rows));
    }
}

std::string headerBlock(const std::string& title, const std::string& fw, const std::string& tw, unsigned interval,
                        const std::string& leqLength)
{
    auto line = [](const std::string& key, const std::string& value) {
        // Each line holds the quoted key, three empty quoted fields and the quoted value: "Time
        // Averaging","","","","F" followed by CRLF.
        return "\"" + key + "\",\"\",\"\",\"\",\"" + value + "\"\r\n";
    };
    std::string out = "\"Halvard -  Type 1 Environmental Noise Logger\"\r\n";
    out += line("Logger Serial Number", "KS1234");
    out += line("Measurement Title", title);
    out += line("Measurement started at", "05/03/2026 - 14:00:00");
    out += line("Measurement stopped at", "05/03/2026 - 15:00:00");
    out += line("Frequency Weighting", fw);
    out += line("Time Averaging", tw);
    // The interval is in minutes, so 15 gives "15 min".
    out += line("Statistical Interval", std::to_string(interval) + " min");
    for (const char* key : {"Auxiliary Power", "Tape Recorder", "Short Term Leq"})
        out += line(key, "Not Applicable");
    out += line("Short Term Leq Length", leqLength);
    for (const char* key : {"Start Trigger", "Stop Trigger", "Master Timer", "Sub Timer", "Pre-measurement Reference",
                            "Post-measurement Reference"})
        out += line(key, "Not Applicable");
    out += line("Engineering Units", "dB SPL");
    // A blank CRLF line closes the block.
    out += "\r\n";
    return out;
}

std::string f1(double v)
{
    char b[32];
    // One decimal with printf rounding, so 73.46 gives "73.5".
    std::snprintf(b, sizeof b, "%.1f", v);
    return b;
}

} // namespace testsupport
