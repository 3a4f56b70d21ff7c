/*
 * Formats and parses the text pieces of the CSV layout: titles, header key lines, unit values, the
 * start trigger, percentile column names, and date and time fields. The parsers share parseWhole
 * and splitNumbers, which accept digits only. They also share setDate and setTime, which clamp
 * each number to 16 bits and leave range checks to the caller.
 */
#include "results/result_layout.h"

#include <algorithm>
#include <cstdlib>

#include "results/text_format.h"

namespace {

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A whole number of at most nine digits and nothing else.
bool parseWhole(const std::string& text, unsigned& value)
{
    // Nine digits reach at most 999999999, which fits in unsigned, so the loop cannot overflow; an
    // empty text is rejected.
    if (text.empty() || text.size() > 9)
        return false;
    unsigned v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    value = v;
    return true;
}

// "a<sep>b<sep>c" with count whole numbers.
bool splitNumbers(const std::string& text, char sep, unsigned* out, size_t count)
{
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        // Each number but the last ends at the next separator, and the last runs to the end of the
        // text. "05/03/2026" gives 5, 3 and 2026; a missing separator fails on npos, and a
        // trailing one fails parseWhole on the empty piece.
        const size_t end = i + 1 < count ? text.find(sep, start) : text.size();
        if (end == std::string::npos || !parseWhole(text.substr(start, end - start), out[i]))
            return false;
        start = end + 1;
    }
    return true;
}

void setDate(structClockTime& t, const unsigned dmy[3])
{
    // Values past 16 bits are kept out of range rather than wrapped into a valid date.
    t.day = static_cast<uint16_t>(std::min(dmy[0], 0xFFFFU));
    t.month = static_cast<uint16_t>(std::min(dmy[1], 0xFFFFU));
    t.year = static_cast<uint16_t>(std::min(dmy[2], 0xFFFFU));
}

void setTime(structClockTime& t, const unsigned hms[3])
{
    t.hour = static_cast<uint16_t>(std::min(hms[0], 0xFFFFU));
    t.minute = static_cast<uint16_t>(std::min(hms[1], 0xFFFFU));
    t.second = static_cast<uint16_t>(std::min(hms[2], 0xFFFFU));
}

} // namespace

bool parseWholeNumber(const std::string& text, unsigned& value)
{
    return parseWhole(text, value);
}

const char* filterTypeName(FilterType filterType)
{
    static const char* const kNames[] = {"ERR", "LPF", "HPF", "BPF", "BSF", "IIR", "APF"};
    const auto code = static_cast<uint32_t>(filterType);
    // Code 0 and any code past the table both give "ERR".
    return code < sizeof kNames / sizeof kNames[0] ? kNames[code] : "ERR";
}

std::string bandTitle(const char* band)
{
    return std::string(kLoggerTitle) + kTitleSeparator + band + kBandTitleEnd;
}

std::string channelTitle(const char* filterType)
{
    return std::string(kLoggerTitle) + kTitleSeparator + filterType + kChannelTitleEnd;
}

std::string eventsTitle()
{
    return std::string(kLoggerTitle) + kEventTitle + kChannelTitleEnd;
}

std::string eventSpectraTitle(bool thirdOctaves)
{
    // True gives " - Noise Event Third Octave Band Results", false " - Noise Event Octave Band
    // Results".
    return std::string(kLoggerTitle) + kEventTitle + (thirdOctaves ? " Third" : "") + kBandTitleEnd;
}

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

std::string formatUnitValue(uint32_t value, const char* unit)
{
    return std::to_string(value) + unit;
}

bool parseUnitValue(const std::string& text, const char* unit, unsigned& value)
{
    const std::string end = unit;
    // At least one character must come before the unit: "10 sec" with " sec" gives 10, while "
    // sec" alone gives false.
    return text.size() > end.size() && endsWith(text, end) && parseWhole(text.substr(0, text.size() - end.size()), value);
}

std::string formatStartTrigger(bool relative, double thresholdDb, double minimumSeconds)
{
    std::string text;
    appendFormat(text, relative ? "SPL-A above L90 + %.1f dB for at least %.1f s" : "SPL-A above %.1f dB for at least %.1f s",
                 thresholdDb, minimumSeconds);
    return text;
}

bool parseStartTrigger(const std::string& text, bool& relative, double& thresholdDb)
{
    const size_t above = text.find("above ");
    if (above == std::string::npos)
        return false;
    // 6 is the length of "above ".
    std::string rest = text.substr(above + 6);
    relative = rest.compare(0, 4, "L90 ") == 0;
    if (relative)
        rest = rest.substr(rest.find('+') == std::string::npos ? 4 : rest.find('+') + 1);
    // strtod skips leading spaces and stops at the first non-number. A text without a number still
    // returns true, with a threshold of 0.0.
    thresholdDb = std::strtod(rest.c_str(), nullptr);
    return true;
}

std::string percentileColumn(float level)
{
    // The cast cuts toward zero: 2.5 gives "L2" and -2.5 gives "L-2". Out-of-range levels and NaN,
    // which fails both comparisons, give "L0".
    const int whole = level > -1000.0F && level < 1000.0F ? static_cast<int>(level) : 0;
    return "L" + std::to_string(whole);
}

void appendRowDate(std::string& out, const structClockTime& t)
{
    // Day and month have two digits; the year is printed unpadded.
    appendFormat(out, "%02u/%02u/%u", t.day, t.month, t.year);
}

void appendRowTime(std::string& out, const structClockTime& t, bool withSeconds)
{
    if (withSeconds)
        appendFormat(out, "%02u:%02u:%02u", t.hour, t.minute, t.second);
    else
        appendFormat(out, "%02u:%02u", t.hour, t.minute);
}

void appendTenthTime(std::string& out, const structClockTime& t)
{
    appendFormat(out, "%02u:%02u:%02u.%01u", t.hour, t.minute, t.second, t.tenth);
}

std::string formatHeaderStamp(const structClockTime& t)
{
    std::string text;
    // %02u only pads, so a four-digit year is printed in full.
    appendFormat(text, "%02u/%02u/%02u - %02u:%02u:%02u", t.day, t.month, t.year, t.hour, t.minute, t.second);
    return text;
}

bool parseRowDate(const std::string& text, structClockTime& t)
{
    unsigned dmy[3];
    if (!splitNumbers(text, '/', dmy, 3))
        return false;
    setDate(t, dmy);
    return true;
}

bool parseRowTime(std::string text, structClockTime& t)
{
    if (!text.empty() && text[0] == '\'')
        text.erase(0, 1);
    unsigned tenth = 0;
    const size_t dot = text.find('.');
    if (dot != std::string::npos) {
        // One digit, as written: "00.05" is not half a second.
        if (text.size() != dot + 2 || !parseWhole(text.substr(dot + 1), tenth))
            return false;
        text.erase(dot);
    }
    unsigned hms[3] = {0, 0, 0};
    // Two or three parts are accepted. "14:05" fills the hour and minute, and the second stays 0
    // from the initialiser.
    const size_t parts = static_cast<size_t>(std::count(text.begin(), text.end(), ':')) + 1;
    if (parts < 2 || parts > 3 || !splitNumbers(text, ':', hms, parts))
        return false;
    setTime(t, hms);
    t.tenth = static_cast<uint16_t>(std::min(tenth, 0xFFFFU));
    return true;
}

bool parseHeaderStamp(const std::string& text, structClockTime& t)
{
    const size_t dash = text.find(" - ");
    if (dash == std::string::npos)
        return false;
    unsigned dmy[3], hms[3];
    if (!splitNumbers(text.substr(0, dash), '/', dmy, 3) || !splitNumbers(text.substr(dash + 3), ':', hms, 3))
        return false;
    setDate(t, dmy);
    setTime(t, hms);
    // Header stamps carry no tenth, so it is set to 0.
    t.tenth = 0;
    return true;
}
