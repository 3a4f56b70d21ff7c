/*
 * Parses a level file held whole in memory. The file starts with six header lines; the first five
 * carry the session name, serial number, date, hour and temperature after their first comma, and
 * the sixth is skipped. One record per line follows: minute:second.tenth, four levels, a condition
 * code and a battery value. parseLevelFile fills the header, appends the records and counts
 * damaged lines, which it skips. LevelReader::open reads the file whole, parses it and reports
 * problems, then takeRecord hands the records out in file order.
 */
#include "input/level_file.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "input/information_file.h"
#include "platform/console.h"
#include "platform/files.h"

namespace {

struct structLine {
    const char* begin;
    const char* end;   // the line feed, never past the data
};

// The line starting at p; false when the data end before its line feed.
bool nextLine(const char* p, const char* end, structLine& line)
{
    const char* q = p;
    while (q != end && *q != '\n')
        ++q;
    // A last line without a line feed does not count, so each of the six header lines needs one.
    if (q == end)
        return false;
    line = {p, q};
    return true;
}

// Where a header value starts: after the line's first comma and any commas and spaces after it.
bool headerValue(const structLine& line, const char*& value)
{
    const char* p = line.begin;
    while (p != line.end && *p != ',')
        ++p;
    if (p == line.end)
        return false;
    // For example, "Name,, Site" gives a value starting at "Site".
    while (p != line.end && (*p == ',' || *p == ' '))
        ++p;
    value = p;
    return true;
}

// A text value runs to the next comma or the line end; only a carriage return at its end is
// dropped (the logger's CRLF), and it is cut to the field.
std::string headerText(const char* p, const char* end, size_t limit)
{
    const char* q = p;
    while (q != end && *q != ',')
        ++q;
    if (q != p && q[-1] == '\r')
        --q;
    return std::string(p, std::min(static_cast<size_t>(q - p), limit));
}

bool parseHeader(const char*& p, const char* end, structLevelFileHeader& header)
{
    structLine lines[6];
    // Six lines are always consumed. The sixth is only skipped.
    for (auto& line : lines) {
        if (!nextLine(p, end, line))
            return false;
        p = line.end + 1;
    }
    const char* value[5];
    for (int i = 0; i < 5; ++i)
        if (!headerValue(lines[i], value[i]))
            return false;
    header.sessionName = headerText(value[0], lines[0].end, kLevelSessionNameLimit);
    header.serialNumber = headerText(value[1], lines[1].end, kSerialNumberLimit);

    // Date: day, one separator, month, one separator, year.
    const char* q = value[2];
    uint16_t* date[3] = {&header.time.day, &header.time.month, &header.time.year};
    // Any single character between the numbers is skipped, except '-', which sets the error mark.
    // A missing number reads as 0, since digits are not required here.
    for (int i = 0; i < 3; ++i) {
        const structUnsignedRead n = parseUnsigned(q, lines[2].end);
        if (n.errorMark)
            return false;
        *date[i] = static_cast<uint16_t>(n.value);
        q = n.stop;
        if (i < 2 && q != lines[2].end)
            ++q;
    }
    const structUnsignedRead hour = parseUnsigned(value[3], lines[3].end);
    if (hour.errorMark)
        return false;
    header.time.hour = static_cast<uint16_t>(hour.value);
    // A missing or malformed temperature reads as whatever parseDecimal returns, 0 when there are
    // no digits.
    header.temperature = parseDecimal(value[4], lines[4].end).value;
    return true;
}

// One unsigned field with its digit, followed by separator.
bool readUnsignedField(const char*& p, const char* end, char separator, uint32_t& value)
{
    const structUnsignedRead n = parseUnsigned(p, end);
    // The field needs a digit, no trailing '-', and exactly the expected separator after it.
    if (!n.anyDigit || n.errorMark || n.stop == end || *n.stop != separator)
        return false;
    value = n.value;
    p = n.stop + 1;
    return true;
}

// One level field; a negative value is stored as 0.
bool readLevelField(const char*& p, const char* end, float& value)
{
    const structDecimalRead n = parseDecimal(p, end);
    if (!n.anyDigit || n.errorMark || n.stop == end || *n.stop != ',')
        return false;
    // signbit also catches -0.0.
    value = std::signbit(n.value) ? 0.0f : n.value;
    p = n.stop + 1;
    return true;
}

bool parseRecord(const char*& p, const char* end, structLevelRecord& r)
{
    uint32_t minute = 0, second = 0, tenth = 0, condition = 0;
    // The time is read as minute, ':', second, '.', tenth, ','.
    if (!readUnsignedField(p, end, ':', minute) || !readUnsignedField(p, end, '.', second) ||
        !readUnsignedField(p, end, ',', tenth))
        return false;
    if (!readLevelField(p, end, r.splA) || !readLevelField(p, end, r.splC) || !readLevelField(p, end, r.leqA) ||
        !readLevelField(p, end, r.leqC))
        return false;
    if (!readUnsignedField(p, end, ',', condition))
        return false;
    const structDecimalRead battery = parseDecimal(p, end);
    // The battery value must be followed by CR or LF. A final record with no line end therefore
    // fails and is counted as damaged.
    if (!battery.anyDigit || battery.errorMark || battery.stop == end ||
        (*battery.stop != '\r' && *battery.stop != '\n'))
        return false;
    r.minute = static_cast<uint16_t>(minute);
    r.second = static_cast<uint16_t>(second);
    r.tenth = static_cast<uint16_t>(tenth);
    // Condition 3 marks an error and 2 an overload. Any other code sets neither flag.
    r.errorFlag = condition == 3 ? 1 : 0;
    r.overloadFlag = condition == 2 ? 1 : 0;
    r.battery = battery.value;
    p = battery.stop;
    // Any run of CR and LF is skipped, so blank lines between records cost nothing.
    while (p != end && (*p == '\r' || *p == '\n'))
        ++p;
    return true;
}

} // namespace

bool parseLevelFile(const char* data, size_t size, structLevelFileHeader& header,
                    std::vector<structLevelRecord>& records, size_t* badLine, size_t* badCount)
{
    // The counters are set to zero first, so the caller sees 0 even when the header fails.
    if (badLine != nullptr)
        *badLine = 0;
    if (badCount != nullptr)
        *badCount = 0;
    const char* p = data;
    const char* end = data + size;
    structLevelFileHeader read;
    if (!parseHeader(p, end, read)) {
        // Only the header is reset. Records already in the vector are left alone.
        header = structLevelFileHeader();   // nothing of another file's header stays current
        return false;
    }
    header = std::move(read);
    structLevelRecord r;
    while (p != end) {
        const char* line = p;
        if (parseRecord(p, end, r)) {
            records.push_back(r);
            continue;
        }
        // A damaged line (a record written in part, say) costs only itself.
        if (badLine != nullptr && *badLine == 0)
            *badLine = 1 + static_cast<size_t>(std::count(data, line, '\n'));
        if (badCount != nullptr)
            ++*badCount;
        // Reading resumes after the next line feed, or stops at the end of the data.
        p = std::find(line, end, '\n');
        if (p != end)
            ++p;
    }
    return true;
}

bool LevelReader::open(const std::string& path)
{
    // State is reset before anything can fail, so a failed open leaves a closed, empty reader.
    open_ = false;
    records_.clear();
    next_ = 0;
    headerRead_ = false;
    FileHandle file = kInvalidHandle;
    uint64_t size = 0;
    Status status = openFile(path.c_str(), FileAccess::Read, file);
    if (status.isOk())
        status = fileSize(file, size);
    if (!status.isOk()) {
        static_cast<void>(closeFile(file));
        consolePrint("ERR: Unable to open level file %s - %s\r\n", path.c_str(), errorText(status.errorNumber()).c_str());
        return false;
    }
    // The whole file is read into memory at once.
    std::vector<char> data(static_cast<size_t>(size));
    size_t got = 0;
    status = readFile(file, data.data(), data.size(), got);
    static_cast<void>(closeFile(file));   // read whole: the records live in memory from here on
    // A short read skips the file, so a half-read record never gets parsed.
    if (!status.isOk() || got != size) {
        consolePrint("ERR: Unable to read level file %s whole - file skipped\r\n", path.c_str());
        return false;
    }
    records_.reserve(data.size() / 40);
    size_t badLine = 0;
    size_t badCount = 0;
    headerRead_ = parseLevelFile(data.data(), data.size(), header_, records_, &badLine, &badCount);
    if (!headerRead_)
        consolePrint("ERR: No header in level file %s - file skipped\r\n", path.c_str());
    else if (badCount == 1)
        consolePrint("ERR: Malformed level record - %s line %zu skipped\r\n", path.c_str(), badLine);
    else if (badCount > 1)
        consolePrint("ERR: Malformed level record - %s line %zu skipped, %zu malformed lines in all\r\n",
                     path.c_str(), badLine, badCount);
    // Without a header the reader still opens and returns true, but it holds no records, so
    // takeRecord returns false at once.
    open_ = true;
    return true;
}

bool LevelReader::takeRecord(structLevelRecord& record)
{
    // Records are handed out once each, in file order. There is no rewind apart from calling open
    // again.
    if (!open_ || next_ >= records_.size())
        return false;
    record = records_[next_++];
    return true;
}
