// Reading the CSV result files: quoted fields, a 20-line header block (the title may hold line
// breaks inside its quotes), the column header, then one row per interval or series value.
#include "report/result_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// One record as RecordReader splits it: its fields unquoted, with the physical line it starts on
// and whether a line end closed it.
struct structRecord {
    std::vector<std::string> fields;
    size_t line = 0;          // physical line where the record starts, from 1
    bool complete = false;    // ended by a line end
};

// Splits the next record off text at pos: fields in double quotes (a doubled quote inside
// stands for one) or bare, separated by commas, ended by "\r\n" or "\n" outside quotes.
class RecordReader {
public:
    // The reader keeps a reference to the text, so the text must outlive it; pos_ and line_ carry
    // over from one call of next to the following one.
    explicit RecordReader(const std::string& text) : text_(text) {}
    bool next(structRecord& record)
    {
        // Returns false only at the end of the text, so a text that ends with a line end gives no
        // extra empty record after it.
        if (pos_ >= text_.size())
            return false;
        record.fields.clear();
        // The start line is taken before reading, so a title with line breaks inside its quotes is
        // reported at the line it begins on.
        record.line = line_;
        record.complete = false;
        std::string field;
        bool quoted = false;
        bool wasQuoted = false;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (quoted) {
                // Inside quotes, a doubled quote adds one quote and a single one closes the field:
                // "a""b" gives a"b.
                if (c == '"') {
                    if (pos_ < text_.size() && text_[pos_] == '"') {
                        field += '"';
                        ++pos_;
                    } else {
                        quoted = false;
                    }
                } else {
                    // A line end inside quotes stays in the field but still counts as a physical
                    // line, so later records keep their true line numbers.
                    if (c == '\n')
                        ++line_;
                    field += c;
                }
                continue;
            }
            // A quote opens quoting only at the start of a field and only once: in ab"c, or after
            // a closed quoted part, it is kept as a plain character.
            if (c == '"' && !wasQuoted && field.empty()) {
                quoted = wasQuoted = true;
            } else if (c == ',') {
                record.fields.push_back(field);
                field.clear();
                wasQuoted = false;
            } else if (c == '\r' || c == '\n') {
                // "\r\n" is taken as one line end; a lone "\r" or "\n" also ends the record.
                if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n')
                    ++pos_;
                ++line_;
                record.complete = true;
                break;
            } else {
                field += c;
            }
        }
        // The last field is kept when the record has other fields, text in it, or quotes. An empty
        // line gives no fields, a line of "" gives one empty field, and "a," gives "a" and "".
        if (!record.fields.empty() || !field.empty() || wasQuoted)
            record.fields.push_back(field);
        if (quoted)
            record.complete = false;    // the text ended inside a quoted field
        return true;
    }

    // After the last record read, position() is the offset of the text that follows and line() is
    // its physical line; parseResult hands both on as the start of the rows.
    size_t position() const { return pos_; }
    size_t line() const { return line_; }

private:
    const std::string& text_;
    size_t pos_ = 0;
    size_t line_ = 1;
};

// A row's date and time, "05/03/2026" and "14:05", "14:05:00" or "'14:05:00.0", of a day that
// exists (29/02 only in leap years).
bool parseRowClock(const std::string& date, const std::string& time, ClockSeconds& t)
{
    structClockTime c;
    if (!parseRowDate(date, c) || !parseRowTime(time, c) || !isClockTime(c))
        return false;
    t = clockSeconds(c);
    return true;
}

// The header's "05/03/2026 - 13:50:00".
bool parseHeaderClock(const std::string& text, ClockSeconds& t)
{
    structClockTime c;
    if (!parseHeaderStamp(text, c) || !isClockTime(c))
        return false;
    t = clockSeconds(c);
    return true;
}

// The whole text must be a number: an empty text or trailing characters, as in "62.3 ", refuse the
// field.
bool parseLevel(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size())
        return false;
    // "-inf" or "nan" are levels the writer could print; they are drawn as missing values.
    value = std::isfinite(v) ? v : std::nan("");
    return true;
}

std::string lineText(size_t line)
{
    return "line " + std::to_string(line);
}

} // namespace

// A linear search that gives the first column of that name.
int structResultFile::column(const std::string& name) const
{
    for (size_t i = 0; i < valueColumns.size(); ++i)
        if (valueColumns[i] == name)
            return static_cast<int>(i);
    return -1;
}

std::string formatClock(ClockSeconds t, bool withSeconds)
{
    // Floor division keeps times before day 0 right: t = -1 gives day -1 and rest 86399, so
    // 23:59:59; t = 90061 gives day 1 and rest 3661, so 01:01:01.
    const int64_t days = (t >= 0 ? t : t - 86399) / 86400;
    const int64_t rest = t - days * 86400;
    int year;
    unsigned month, day;
    civilFromDays(days, year, month, day);
    char text[48];
    if (withSeconds)
        std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u", year, month, day,
                      static_cast<unsigned>(rest / 3600), static_cast<unsigned>(rest / 60 % 60),
                      static_cast<unsigned>(rest % 60));
    else
        std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u", year, month, day,
                      static_cast<unsigned>(rest / 3600), static_cast<unsigned>(rest / 60 % 60));
    return text;
}

std::string formatDate(ClockSeconds t)
{
    // The first ten characters of formatClock are the year, month and day.
    return formatClock(t).substr(0, 10);
}

// Only the bytes both strings have are compared, so a short start that matches counts, and an
// empty one never does.
bool looksLikeResultFile(const std::string& firstBytes)
{
    const std::string start = std::string("\"") + kLoggerTitle;
    const size_t n = std::min(firstBytes.size(), start.size());
    return n > 0 && firstBytes.compare(0, n, start, 0, n) == 0;
}

structResultFile readResultFile(const std::string& path)
{
    // The file is read in binary so that "\r\n" reaches RecordReader unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        structResultFile file;
        file.path = path;
        file.fileName = path.substr(path.find_last_of('/') + 1);
        file.problem = "the file cannot be opened";
        return file;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        structResultFile file;
        file.path = path;
        file.fileName = path.substr(path.find_last_of('/') + 1);
        file.problem = "the file cannot be read";
        return file;
    }
    return parseResultText(path, text);
}

namespace {

// Blank rows are skipped; BrokenOff (no line end) and Bad stop the reading and keep the rows
// before them.
enum class RowVerdict { Row, Blank, BrokenOff, Bad };

// One row record: the date, the time, one field per level column, the overload, then an empty
// last field or the error marker.
RowVerdict parseRow(const structRecord& record, size_t levelCount, structResultRow& row)
{
    // Checked first: a last row with good fields but no line end is still broken off.
    if (!record.complete)
        return RowVerdict::BrokenOff;
    const std::vector<std::string>& f = record.fields;
    if (f.empty() || (f.size() == 1 && f[0].empty()))
        return RowVerdict::Blank;
    // A row has levelCount + 4 fields: with 3 value columns, 7 fields, the overload at index 5 and
    // the marker field at index 6.
    bool good = f.size() == levelCount + 4 && parseRowClock(f[0], f[1], row.endTime) &&
                parseWholeNumber(f[2 + levelCount], row.overload) && (f.back().empty() || f.back() == kErrorMarker);
    // The values are resized before parsing; on Bad the row is only partly filled, and the callers
    // do not use it.
    row.values.resize(levelCount);
    for (size_t i = 0; good && i < levelCount; ++i)
        good = parseLevel(f[2 + i], row.values[i]);
    if (!good)
        return RowVerdict::Bad;
    // The last field has passed the check above, so a non-empty one is the error marker.
    row.errorMarker = !f.back().empty();
    return RowVerdict::Row;
}

std::string rowProblem(RowVerdict verdict, size_t line)
{
    return verdict == RowVerdict::BrokenOff ? "the file breaks off in " + lineText(line) + "; the rows before it are shown"
                                            : lineText(line) + " is not a row of this file; the rows before it are shown";
}

// A header that cannot be used: nothing of the file is.
bool refuse(structResultFile& file, std::string problem)
{
    // Returning false lets a refusal end a chain of || and && tests, as in readTitle.
    file.problem = std::move(problem);
    file.kind = ResultKind::Unknown;
    return false;
}

// The title line: a general or Leq file (the column header tells them apart), a band file or a
// filtered channel file.
bool readTitle(RecordReader& reader, structResultFile& file)
{
    structRecord record;
    // The title must be one complete record of one field that starts with kLoggerTitle.
    if (!reader.next(record) || record.fields.size() != 1 || !record.complete ||
        record.fields[0].compare(0, std::strlen(kLoggerTitle), kLoggerTitle) != 0)
        return refuse(file, "line 1 is not the title line of a result file");
    file.title = record.fields[0];
    const std::string rest = file.title.substr(std::strlen(kLoggerTitle));
    const std::string separator = kTitleSeparator;
    const size_t s = separator.size();
    // A suffixed title must be the separator, a band name of at least one character and the
    // suffix; the name is what lies between them.
    auto named = [&](const std::string& suffix, ResultKind kind) {
        if (rest.size() <= s + suffix.size() || rest.compare(0, s, separator) != 0 ||
            rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) != 0)
            return false;
        file.kind = kind;
        file.bandName = rest.substr(s, rest.size() - s - suffix.size());
        return true;
    };
    // A bare title is General for now; readHeaderBlock settles it from the first value column.
    if (rest.empty()) {
        file.kind = ResultKind::General;
        return true;
    }
    return named(kBandTitleEnd, ResultKind::Band) || named(kChannelTitleEnd, ResultKind::Filtered) ||
           refuse(file, "line 1 is not the title line of a result file");
}

// Eighteen key lines, one empty line and the column header.
bool readHeaderBlock(RecordReader& reader, structResultFile& file)
{
    structRecord record;
    // Each key line has five fields, the key first and the value fifth; a key that comes twice
    // keeps its later value.
    for (size_t i = 0; i < kHeaderKeyLines; ++i) {
        if (!reader.next(record) || !record.complete)
            return refuse(file, "the file ends inside its header block");
        if (record.fields.size() != 5 || record.fields[0].empty())
            return refuse(file, lineText(record.line) + " of the header block is not a key and a value");
        file.header[record.fields[0]] = record.fields[4];
    }
    // The empty line may come as no fields or as one empty field.
    if (!reader.next(record) || !record.complete ||
        !(record.fields.empty() || (record.fields.size() == 1 && record.fields[0].empty())))
        return refuse(file, "the header block does not end with an empty line");
    if (!reader.next(record) || !record.complete)
        return refuse(file, "the file ends before its column header");
    const std::vector<std::string>& names = record.fields;
    // At least four names leave at least one value column, so valueColumns[0] below exists.
    if (names.size() < 4 || names[0] != kColumnDate || names[1] != kColumnTime || names.back() != kColumnOverload)
        return refuse(file, lineText(record.line) + " is not the column header");
    file.valueColumns.assign(names.begin() + 2, names.end() - 1);
    // A General file whose first value column is kColumnApLeq becomes Leq; kColumnLeq keeps it
    // General, and any other name makes it BandLeq.
    if (file.kind == ResultKind::General) {
        if (file.valueColumns[0] == kColumnApLeq)
            file.kind = ResultKind::Leq;
        else if (file.valueColumns[0] != kColumnLeq)
            file.kind = ResultKind::BandLeq;
    }
    return true;
}

// The session's start and stop, and the statistics interval or the Leq length of the file's kind.
bool readHeaderValues(structResultFile& file)
{
    // operator[] adds a missing key to file.header with an empty value before it is parsed.
    if (!parseHeaderClock(file.header[kKeyStarted], file.sessionStart) ||
        !parseHeaderClock(file.header[kKeyStopped], file.sessionStop))
        return refuse(file, "the header block has no readable start and stop time");
    unsigned number = 0;
    // Both lengths are read for every kind, from 1 to 60: an interval of 15 minutes gives 900 s.
    // Only the one of the file's kind is required below.
    if (parseUnitValue(file.header[kKeyStatisticalInterval], kMinutesUnit, number) && number > 0 && number <= 60)
        file.intervalSeconds = static_cast<int>(number) * 60;
    if (parseUnitValue(file.header[kKeyShortTermLeqLength], kSecondsUnit, number) && number > 0 && number <= 60)
        file.leqSeconds = static_cast<int>(number);
    const bool isLeq = file.kind == ResultKind::Leq || file.kind == ResultKind::BandLeq;
    if (isLeq ? file.leqSeconds == 0 : file.intervalSeconds == 0)
        return refuse(file, isLeq ? "the header block has no readable Leq length"
                                  : "the header block has no readable statistics interval");
    return true;
}

// The header block and column header; with rowsOffset, stops there and gives the offset of the
// first row and the line it is on.
structResultFile parseResult(const std::string& path, const std::string& text, size_t* rowsOffset, size_t* rowsLine)
{
    structResultFile file;
    file.path = path;
    file.fileName = path.substr(path.find_last_of('/') + 1);
    // An empty file gets a problem but keeps kind Unknown and headerRead false.
    if (text.empty()) {
        file.problem = "the file is empty";
        return file;
    }
    RecordReader reader(text);
    if (!readTitle(reader, file) || !readHeaderBlock(reader, file) || !readHeaderValues(file))
        return file;
    // Set only once the title, the header block and its values have all been read.
    file.headerRead = true;
    // Header-only mode for streamResultFile: no rows are parsed here.
    if (rowsOffset) {
        *rowsOffset = reader.position();
        *rowsLine = reader.line();
        return file;
    }

    // Rows: the date, the time, one field per value column, the overload, then an empty last
    // field or the error marker.
    structRecord record;
    structResultRow row;
    // The row is reused for each record and copied into rows; the first row that is not Blank and
    // not good ends the reading and keeps the rows before it.
    while (reader.next(record)) {
        const RowVerdict verdict = parseRow(record, file.valueColumns.size(), row);
        if (verdict == RowVerdict::Blank)
            continue;
        if (verdict != RowVerdict::Row) {
            file.problem = rowProblem(verdict, record.line);
            break;
        }
        file.rows.push_back(row);
    }
    return file;
}

} // namespace

structResultFile parseResultText(const std::string& path, const std::string& text)
{
    return parseResult(path, text, nullptr, nullptr);
}

structResultFile streamResultFile(const std::string& path, const std::function<void(const structResultRow&)>& onRow,
                                  const std::function<bool(const structResultFile&)>& onHeader)
{
    std::ifstream in(path, std::ios::binary);
    structResultFile file;
    file.path = path;
    file.fileName = path.substr(path.find_last_of('/') + 1);
    if (!in) {
        file.problem = "the file cannot be opened";
        return file;
    }
    // The header block fits well inside the first 64 kB (titles are at most 80 characters).
    std::string head(65536, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // head holds only the bytes read; when the header block reaches past them, parseResult finds
    // the file ending inside it and refuses it.
    head.resize(static_cast<size_t>(in.gcount()));
    size_t offset = 0, line = 1;
    file = parseResult(path, head, &offset, &line);
    // When onHeader refuses, the file comes back with its header, no rows and no problem.
    if (!file.headerRead || (onHeader && !onHeader(file)))
        return file;
    // A file shorter than the buffer set eof and fail while it was read; without clear, seekg
    // would fail too.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    const size_t levelCount = file.valueColumns.size();
    std::string text;
    structRecord record;
    structResultRow row;
    // Each physical line is parsed on its own, and line counts on from the line of the column
    // header's end.
    for (; std::getline(in, text); ++line) {
        // A line that getline ends at the end of the file had no line end, so it is broken off;
        // the '\n' put back lets RecordReader mark the others complete and handle a "\r" before
        // it.
        const bool complete = !in.eof();
        if (complete)
            text += '\n';
        RecordReader reader(text);
        // A text that gives no record is taken as an empty record with the line's completeness.
        if (!reader.next(record)) {
            record.fields.clear();
            record.complete = complete;
        }
        record.line = line;
        const RowVerdict verdict = parseRow(record, levelCount, row);
        if (verdict == RowVerdict::Blank)
            continue;
        if (verdict != RowVerdict::Row) {
            file.problem = rowProblem(verdict, line);
            break;
        }
        onRow(row);
    }
    // bad() reports a read error, not the end of the file.
    if (in.bad())
        file.problem = "the file cannot be read";
    return file;
}

// Every record is kept, incomplete ones too, with its start line.
std::vector<structCsvLine> readCsvLines(const std::string& text)
{
    std::vector<structCsvLine> lines;
    RecordReader reader(text);
    structRecord record;
    while (reader.next(record))
        lines.push_back({record.fields, record.line, record.complete});
    return lines;
}

// A field of only spaces and tabs gives an empty text: " 12:00\t" gives "12:00", " \t " gives "".
std::string trimField(const std::string& field)
{
    const size_t a = field.find_first_not_of(" \t");
    if (a == std::string::npos)
        return std::string();
    return field.substr(a, field.find_last_not_of(" \t") - a + 1);
}

bool parseTimeOfDay(const std::string& text, double& seconds)
{
    structClockTime c{2000, 1, 1, 0, 0, 0, 0};   // any day: only the time of day is checked here
    if (!parseRowTime(text, c) || !isClockTime(c))
        return false;
    // Hour 14, minute 5, second 30 and tenth 5 give 50400 + 300 + 30 + 0.5 = 50730.5.
    seconds = c.hour * 3600.0 + c.minute * 60.0 + c.second + c.tenth / 10.0;
    return true;
}
