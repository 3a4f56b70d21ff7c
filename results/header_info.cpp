/*
 * Builds the text shared by the statistics files: safe name parts and path prefixes from the
 * naming record, the header block from the session's header information plus per-file lines, and a
 * column header whose columns match the rows. Writers call createSessionFolder and
 * resultNamePrefix when opening. They then write formatHeaderBlock plus formatStatisticsColumns as
 * the header and formatStatisticsRow for each interval.
 */
#include "results/header_info.h"

#include <iterator>
#include <utility>

#include "results/text_format.h"

namespace {

constexpr size_t kSerialNumberWidth = 6;
constexpr size_t kTitleWidth = 80;

} // namespace

std::string safeSessionName(const std::string& sessionName)
{
    // The whole names "." and ".." are replaced first, because replacing single characters would
    // leave them naming the output directory or its parent.
    if (sessionName == ".")
        return "_";
    if (sessionName == "..")
        return "__";
    std::string safe = sessionName;
    for (char& c : safe) {
        // Comparing as unsigned char leaves bytes of 0x80 and above, such as UTF-8 sequences,
        // unchanged; only ASCII control characters and DEL are replaced.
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
    const std::string prefix = naming.outputDirectory + safeSessionName(naming.sessionName);
    // Only bin mode adds the separator, so non-bin writers append their "_<tag>" or the extension
    // directly after the session name.
    return naming.binMode ? prefix + '/' : prefix;
}

void createSessionFolder(const structOutputNaming& naming)
{
    // An existing directory is fine; opening the files reports the rest.
    if (naming.binMode)
        static_cast<void>(createDirectory(resultNamePrefix(naming).c_str()));
}

std::string formatHeaderBlock(const structHeaderInfo& header, const structHeaderLines& lines)
{
    // The serial number and title are cut to 6 and 80 characters. The order of this table is the
    // order of the key lines in the file.
    const std::pair<const char*, std::string> keyLines[] = {
        {kKeySerialNumber, header.serialNumber.substr(0, kSerialNumberWidth)},
        {kKeyTitle, header.title.substr(0, kTitleWidth)},
        {kKeyStarted, formatHeaderStamp(clockTimeOf(header.sessionStart))},
        {kKeyStopped, formatHeaderStamp(clockTimeOf(header.sessionEnd))},
        {kKeyFrequencyWeighting, lines.frequencyWeighting},
        {kKeyTimeAveraging, lines.timeAveraging},
        {kKeyStatisticalInterval, formatUnitValue(printedInterval(header.statisticsInterval), kMinutesUnit)},
        {kKeyAuxiliaryPower, kNotApplicable},
        {kKeyTapeRecorder, kNotApplicable},
        {kKeyShortTermLeq, kNotApplicable},
        {kKeyShortTermLeqLength, lines.shortTermLeqLength},
        {kKeyStartTrigger, lines.startTrigger},
        {kKeyStopTrigger, lines.stopTrigger},
        {kKeyMasterTimer, kNotApplicable},
        {kKeySubTimer, kNotApplicable},
        {kKeyPreReference, kNotApplicable},
        {kKeyPostReference, kNotApplicable},
        {kKeyEngineeringUnits, kEngineeringUnits}};
    // Keeps the table the same length as kHeaderKeyLines, which is part of the kHeaderBlockLines
    // count the writers pass on.
    static_assert(std::size(keyLines) == kHeaderKeyLines);
    std::string out;
    out.reserve(1024);
    out += '"';
    out += lines.titleLine;
    out += "\"\r\n";
    for (const auto& [key, value] : keyLines)
        appendKeyLine(out, key, value);
    out += "\r\n";
    return out;
}

std::string formatStatisticsColumns(const std::vector<float>& percentiles, bool withLpeak)
{
    std::string out;
    for (const char* name : {kColumnDate, kColumnTime, kColumnLeq, kColumnLmax})
        appendFormat(out, "\"%s\",", name);
    for (const float level : percentiles)
        appendFormat(out, "\"%s\",", percentileColumn(level).c_str());
    appendFormat(out, "\"%s\",", kColumnLmin);
    if (withLpeak)
        appendFormat(out, "\"%s\",", kColumnLpeak);
    appendFormat(out, "\"%s\",\"%s\",\"%s\"\r\n", kColumnTemp, kColumnBattery, kColumnOverload);
    return out;
}

std::string formatStatisticsRow(const structIntervalResult& r, RowTime time, bool withLpeak, bool errorMarker)
{
    std::string out;
    out.reserve(128 + 12 * r.percentileValues.size());
    out += '"';
    appendRowDate(out, r.time);
    out += "\",\"";
    appendRowTime(out, r.time, time == RowTime::HourMinuteSecond);
    out += "\",";
    appendFormat(out, "\"%.1f\",\"%.1f\",", static_cast<double>(r.leq), static_cast<double>(r.lmax));
    for (const float value : r.percentileValues)
        appendFormat(out, "\"%.1f\",", static_cast<double>(value));
    appendFormat(out, "\"%.1f\",", static_cast<double>(r.lmin));
    if (withLpeak)
        appendFormat(out, "\"%.1f\",", static_cast<double>(r.lpeak));
    appendFormat(out, "\"%.1f\",\"%.1f\",\"%u\",", static_cast<double>(r.temperature),
                 static_cast<double>(r.battery), r.overload);
    // The Overload field keeps its trailing comma. When the marker is allowed and error is 1, the
    // marker fills one more quoted field before the CRLF.
    out += errorMarker && r.error == 1 ? std::string("\"") + kErrorMarker + "\"\r\n" : std::string("\r\n");
    return out;
}
