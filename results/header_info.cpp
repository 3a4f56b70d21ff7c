#include "results/header_info.h"

#include "results/text_format.h"

const char* const kLoggerTitle = "Halvard -  Type 1 Environmental Noise Logger";

namespace {

constexpr size_t kSerialNumberWidth = 6;
constexpr size_t kTitleWidth = 80;

void appendKeyLine(std::string& out, const char* key, const std::string& value)
{
    out += '"';
    out += key;
    out += "\",\"\",\"\",\"\",\"";
    // Values from the logger's files (serial number, title) may hold anything: a quote is
    // doubled, so the quoted field stays whole.
    for (const char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += "\"\r\n";
}

std::string formatStamp(const structCalendarTime& t)
{
    std::string text;
    appendFormat(text, "%02u/%02u/%02u - %02u:%02u:%02u", t.day, t.month, t.year, t.hour, t.minute, t.second);
    return text;
}

// A percentile column name carries the level cut to a whole number (2.5 gives L2).
int percentileName(float level)
{
    if (!(level > -1000.0F && level < 1000.0F))
        return 0;
    return static_cast<int>(level);
}

} // namespace

std::string safeSessionName(const std::string& sessionName)
{
    if (sessionName == ".")
        return "_";
    if (sessionName == "..")
        return "__";
    std::string safe = sessionName;
    for (char& c : safe) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F)
            c = '_';
    }
    return safe;
}

uint32_t printedInterval(uint32_t interval)
{
    return interval == 0 ? 60 : interval;
}

std::string resultNamePrefix(const structOutputNaming& naming)
{
    std::string prefix = naming.outputDirectory + safeSessionName(naming.sessionName);
    if (naming.binMode) {
        prefix += '/';
        // An existing directory is fine; opening the files reports the rest.
        static_cast<void>(createDirectory(prefix.c_str()));
    }
    return prefix;
}

std::string formatHeaderBlock(const structHeaderInfo& header, const structHeaderLines& lines)
{
    std::string out;
    out.reserve(1024);
    out += '"';
    out += lines.titleLine;
    out += "\"\r\n";
    const std::string notApplicable = "Not Applicable";
    std::string interval;
    appendFormat(interval, "%u min", printedInterval(header.statisticsInterval));
    appendKeyLine(out, "Logger Serial Number", header.serialNumber.substr(0, kSerialNumberWidth));
    appendKeyLine(out, "Measurement Title", header.title.substr(0, kTitleWidth));
    appendKeyLine(out, "Measurement started at", formatStamp(header.sessionStart));
    appendKeyLine(out, "Measurement stopped at", formatStamp(header.sessionEnd));
    appendKeyLine(out, "Frequency Weighting", lines.frequencyWeighting);
    appendKeyLine(out, "Time Averaging", lines.timeAveraging);
    appendKeyLine(out, "Statistical Interval", interval);
    appendKeyLine(out, "Auxiliary Power", notApplicable);
    appendKeyLine(out, "Tape Recorder", notApplicable);
    appendKeyLine(out, "Short Term Leq", notApplicable);
    appendKeyLine(out, "Short Term Leq Length", lines.shortTermLeqLength);
    appendKeyLine(out, "Start Trigger", lines.startTrigger);
    appendKeyLine(out, "Stop Trigger", lines.stopTrigger);
    appendKeyLine(out, "Master Timer", notApplicable);
    appendKeyLine(out, "Sub Timer", notApplicable);
    appendKeyLine(out, "Pre-measurement Reference", notApplicable);
    appendKeyLine(out, "Post-measurement Reference", notApplicable);
    appendKeyLine(out, "Engineering Units", "dB SPL");
    out += "\r\n";
    return out;
}

std::string formatStatisticsColumns(const std::vector<float>& percentiles, bool withLpeak)
{
    std::string out = "\"Date\",\"Time\",\"Leq\",\"Lmax\",";
    for (const float level : percentiles)
        appendFormat(out, "\"L%d\",", percentileName(level));
    out += withLpeak ? "\"Lmin\",\"Lpeak\",\"Temp\",\"Battery\",\"Overload\"\r\n"
                     : "\"Lmin\",\"Temp\",\"Battery\",\"Overload\"\r\n";
    return out;
}

std::string formatStatisticsRow(const structIntervalResult& r, RowTime time, bool withLpeak, bool errorMarker)
{
    std::string out;
    out.reserve(128 + 12 * r.percentileValues.size());
    appendFormat(out, "\"%02u/%02u/%u\",", r.day, r.month, r.year);
    if (time == RowTime::HourMinute)
        appendFormat(out, "\"%02u:%02u\",", r.hour, r.minute);
    else
        appendFormat(out, "\"%02u:%02u:%02u\",", r.hour, r.minute, r.second);
    appendFormat(out, "\"%.1f\",\"%.1f\",", static_cast<double>(r.leq), static_cast<double>(r.lmax));
    for (const float value : r.percentileValues)
        appendFormat(out, "\"%.1f\",", static_cast<double>(value));
    appendFormat(out, "\"%.1f\",", static_cast<double>(r.lmin));
    if (withLpeak)
        appendFormat(out, "\"%.1f\",", static_cast<double>(r.lpeak));
    appendFormat(out, "\"%.1f\",\"%.1f\",\"%u\",", static_cast<double>(r.temperature),
                 static_cast<double>(r.battery), r.overload);
    out += errorMarker && r.error == 1 ? "\"Errors Found in Interval\"\r\n" : "\r\n";
    return out;
}
