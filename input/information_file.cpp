/*
 * Reads a session's information file byte by byte, cuts it into lines and fills the session from
 * every line whose key (the text before ':') begins with a known keyword. parseUnsigned and
 * parseDecimal are the number readers shared with the other text formats. structInfReader holds
 * the session being filled, the running result and whether a time trigger has been seen. Lines are
 * handled in file order, and a malformed line only sets the result to false, so later lines are
 * still read. Whatever the order of lines, a time trigger leaves the pre-record length at 0.
 */
#include "input/information_file.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/directory.h"
#include "platform/files.h"

namespace {

// A piece handed to the reader is at most this long, counting its line feed.
constexpr size_t kLineLimit = 259;   // longer lines are handled as several lines
// Longer keys set the result to false, even when no keyword matches.
constexpr size_t kKeyLimit = 49;     // a key of 50 characters or more makes the file malformed

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char upperAscii(char c)
{
    // Only ASCII letters are folded, so other bytes must match exactly.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool beginsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (upperAscii(text[i]) != upperAscii(prefix[i]))
            return false;
    return true;
}

enum class Keyword { SessionStart, SessionEnd, TWeight, SessionName, Calibration, RangeMultiplier,
                     TrigSetting, TrigPreRecLength, TrigType, None };

// Compared in this order; a key matches the first keyword it begins with.
const std::pair<std::string_view, Keyword> kKeywords[] = {
    {"SESSION START", Keyword::SessionStart},   {"SESSION END", Keyword::SessionEnd},
    {"TWEIGHT", Keyword::TWeight},              {"SESSION NAME", Keyword::SessionName},
    {"CALIBRATION", Keyword::Calibration},      {"RANGE MULTIPLIER", Keyword::RangeMultiplier},
    {"TRIG SETTING", Keyword::TrigSetting},     {"TRIG PRE REC LENGTH", Keyword::TrigPreRecLength},
    {"TRIG TYPE", Keyword::TrigType},
};

Keyword matchKeyword(std::string_view key)
{
    for (const auto& [word, keyword] : kKeywords)
        if (beginsWithNoCase(key, word))
            return keyword;
    return Keyword::None;
}

// Six numbers day, month, year, hour, minute, second, each but the last followed by exactly one
// separator that is neither a digit nor '-'. Every number must have a digit.
bool parseDateTime(const char* p, const char* end, structCalendarTime& time)
{
    // Fields are read into a copy and written to time only after all six succeed, so a failed
    // parse leaves time unchanged.
    uint16_t* fields[6] = {&time.day, &time.month, &time.year, &time.hour, &time.minute, &time.second};
    structCalendarTime read;
    uint16_t* target[6] = {&read.day, &read.month, &read.year, &read.hour, &read.minute, &read.second};
    for (int i = 0; i < 6; ++i) {
        const structUnsignedRead n = parseUnsigned(p, end);
        if (!n.anyDigit || n.errorMark)
            return false;
        *target[i] = static_cast<uint16_t>(n.value);
        p = n.stop;
        if (i < 5) {
            // Each separator is exactly one character. For example, "d/m/y h:m:s" passes, while
            // "d//m" fails because the second '/' leaves no digit for the month.
            if (p == end || isDigit(*p) || *p == '-')
                return false;
            ++p;
        }
    }
    for (int i = 0; i < 6; ++i)
        *fields[i] = *target[i];
    // The weekday and milliseconds are not in the file, so they are set to 0.
    time.dayOfWeek = 0;
    time.milliseconds = 0;
    return true;
}

struct structInfReader {
    structSession& session;
    bool result = true;
    bool timeTrigger = false;

    // Handles one line (without terminator, carriage returns before line feeds already dropped).
    void handleLine(std::string_view line)
    {
        // The line is a C string to the original reader: a NUL byte ends it.
        line = line.substr(0, line.find('\0'));
        const size_t colon = line.find(':');
        // Without a colon, the whole line is the key.
        const std::string_view key = line.substr(0, colon);
        // Every line passes this check first, so an overlong key fails even on a line with no
        // keyword.
        if (key.size() > kKeyLimit) {
            result = false;
            return;
        }
        const Keyword keyword = matchKeyword(key);
        if (keyword == Keyword::None)
            return;
        const char* begin = line.data();
        const char* end = begin + line.size();
        // Number keywords need no colon, because their value is searched for from the first digit
        // of the line.
        switch (keyword) {
        case Keyword::SessionStart:
        case Keyword::SessionEnd:
        case Keyword::TWeight:
        case Keyword::Calibration:
        case Keyword::RangeMultiplier:
        case Keyword::TrigPreRecLength:
            handleNumber(keyword, begin, end);
            return;
        default:
            break;
        }
        if (colon == std::string_view::npos) {
            result = false;   // a text key without ':' has no value to take
            return;
        }
        // The value begins after the colon and one space; never past the line's end.
        const std::string_view value = line.substr(std::min(colon + 2, line.size()));
        switch (keyword) {
        case Keyword::SessionName: {
            // The piece still ends in its line feed, which is cut off here. A name of
            // kSessionNameLimit characters or more is malformed.
            const std::string_view name = value.substr(0, value.find('\n'));
            if (name.size() >= kSessionNameLimit) {
                result = false;
                return;
            }
            session.name.assign(name);
            return;
        }
        case Keyword::TrigSetting:
            // Any value starting with "ON" in any case switches the trigger on. Every other value
            // switches it off.
            session.triggerOn = beginsWithNoCase(value, "ON");
            return;
        case Keyword::TrigType:
            // Other trigger types leave the settings as they are.
            if (beginsWithNoCase(value, "Time")) {
                session.preRecordSeconds = 0;
                timeTrigger = true;
            }
            return;
        default:
            return;
        }
    }

    void handleNumber(Keyword keyword, const char* begin, const char* end)
    {
        // Once a time trigger has set the length to 0, a later length line is ignored.
        if (keyword == Keyword::TrigPreRecLength && timeTrigger)
            return;
        // Numbers start at the line's first digit: the keywords hold none.
        const char* digit = begin;
        // The search starts at the line's start, so any digit in the text before the value would
        // be taken.
        while (digit != end && !isDigit(*digit))
            ++digit;
        // A number keyword with no digit on its line is malformed.
        if (digit == end) {
            result = false;
            return;
        }
        switch (keyword) {
        case Keyword::SessionStart:
        case Keyword::SessionEnd:
            if (!parseDateTime(digit, end, keyword == Keyword::SessionStart ? session.startTime : session.endTime))
                result = false;
            return;
        case Keyword::Calibration:
        case Keyword::RangeMultiplier: {
            // A calibration keeps a '-' written directly before its first digit: -6 dB is a gain of
            // one half, not two. The range multiplier stays unsigned.
            const char* from = digit;
            // For example, "Calibration: -6" reads -6.0, but "Range Multiplier: -2" reads 2.
            if (keyword == Keyword::Calibration && digit != begin && digit[-1] == '-')
                --from;
            // An error mark is set only when a '-' follows the digits without a '.'.
            const structDecimalRead n = parseDecimal(from, end);
            if (n.errorMark) {
                result = false;
                return;
            }
            (keyword == Keyword::Calibration ? session.calibration : session.rangeMultiplier) = n.value;
            return;
        }
        default: {
            const structUnsignedRead n = parseUnsigned(digit, end);
            if (n.errorMark) {
                result = false;
                return;
            }
            if (keyword == Keyword::TWeight)
                session.timeWeightingMs = n.value == 125 ? 125U : n.value * 1000U;
            else
                session.preRecordSeconds = n.value;
            return;
        }
        }
    }
};

} // namespace

structUnsignedRead parseUnsigned(const char* text, const char* end)
{
    structUnsignedRead r;
    const char* p = text;
    while (p != end && isDigit(*p)) {
        r.value = r.value * 10U + static_cast<uint32_t>(*p - '0');
        r.anyDigit = true;
        ++p;
    }
    r.stop = p;
    // stop is left on the '-', so callers reject the field rather than read on.
    r.errorMark = p != end && *p == '-';
    return r;
}

structDecimalRead parseDecimal(const char* text, const char* end)
{
    structDecimalRead r;
    const char* p = text;
    float sign = 1.0f;
    if (p != end && *p == '-') {
        sign = -1.0f;
        ++p;
    }
    float value = 0.0f;
    while (p != end && isDigit(*p)) {
        value = value * 10.0f + static_cast<float>(*p - '0');
        r.anyDigit = true;
        ++p;
    }
    // The sign is applied to the integer part and again to each fraction digit. For example,
    // "-1.5" gives -1 + -0.5 = -1.5.
    value *= sign;
    if (p != end && *p == '.') {
        ++p;
        float scale = 1.0f;
        while (p != end && isDigit(*p)) {
            // The scale is built in single precision, so fractions such as 0.1 are close, not
            // exact.
            scale *= 0.1f;
            value += sign * static_cast<float>(*p - '0') * scale;
            r.anyDigit = true;
            ++p;
        }
    } else if (p != end && *p == '-') {
        r.errorMark = true;
    }
    r.value = value;
    r.stop = p;
    return r;
}

bool readSessionInformation(structSession& session)
{
    {
        // Building a fresh session clears every field a previous read may have set, while keeping
        // the directory and file lists.
        structSession cleared;
        cleared.directory = std::move(session.directory);
        cleared.levelFiles = std::move(session.levelFiles);
        cleared.audioFiles = std::move(session.audioFiles);
        session = std::move(cleared);
    }
    std::vector<structDirEntry> entries;
    // The first non-directory match in listing order is used. Any other .inf files are ignored.
    if (!listDirectory(session.directory.c_str(), "*.inf", entries))
        return false;
    const structDirEntry* inf = nullptr;
    for (const auto& e : entries)
        if (!e.isDirectory) {
            inf = &e;
            break;
        }
    if (inf == nullptr)
        return false;
    std::string path = session.directory;
    // Found sessions are stored without a trailing '/', so one is added here.
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += inf->name;
    FileHandle file = kInvalidHandle;
    const Status opened = openFile(path.c_str(), FileAccess::Read, file);
    if (!opened.isOk()) {
        consolePrint("Error opening session INF file - %s\r\n", errorText(opened.errorNumber()).c_str());
        return false;
    }

    structInfReader reader{session};
    // Read as bytes; a carriage return directly before a line feed is dropped (the logger writes
    // CRLF), and lines are cut into pieces of at most kLineLimit characters.
    std::string line;
    line.reserve(kLineLimit + 1);
    // A carriage return's fate depends on the next byte, which may arrive in the next chunk, so
    // this flag lives outside the read loop.
    bool pendingCr = false;
    auto put = [&](char c) {
        line += c;
        // A piece is handed over at its line feed or at the length limit. A 300-character line
        // gives one piece of 259, then one of 41 plus the line feed, whose start is read as a new
        // key.
        if (c == '\n' || line.size() == kLineLimit) {
            reader.handleLine(line);
            line.clear();
        }
    };
    char chunk[65536];
    for (;;) {
        size_t got = 0;
        // A read failure ends the read with false and no malformed-file message.
        if (!readFile(file, chunk, sizeof chunk, got).isOk()) {
            static_cast<void>(closeFile(file));
            return false;
        }
        if (got == 0)
            break;
        for (size_t i = 0; i < got; ++i) {
            const char c = chunk[i];
            if (pendingCr) {
                pendingCr = false;
                // A carriage return not followed by a line feed is kept as data.
                if (c != '\n')
                    put('\r');
            }
            if (c == '\r')
                pendingCr = true;
            else
                put(c);
        }
    }
    // A carriage return at the very end of the file is kept as well.
    if (pendingCr)
        put('\r');
    // A last line with no line feed is still handled.
    if (!line.empty())
        reader.handleLine(line);
    static_cast<void>(closeFile(file));   // read only: nothing to lose
    if (!reader.result)
        consolePrint("ERR: Malformed session INF file - %s\r\n", path.c_str());
    return reader.result;
}
