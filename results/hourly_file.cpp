/*
 * Builds, reads back and writes the per-hour level files. hourlyFileName derives the path from the
 * header's date and hour. readHourlySessionName tells whether a file already sits at that path and
 * which session it names. saveHourlySummary writes the text that formatHourlySummary builds,
 * through a ResultFile, in one write that replaces any file of that name.
 */
#include "results/hourly_file.h"

#include <cerrno>

#include "platform/files.h"
#include "results/result_file.h"
#include "results/text_format.h"

std::string hourlyFileName(const std::string& outputDirectory, const structHourlyFileHeader& header)
{
    std::string name = outputDirectory;
    // The year is printed as is, and month, day and hour with two digits. Nothing is inserted
    // between the directory and the name, so outputDirectory must already end in '/'.
    appendFormat(name, "%u%02u%02u_%02u.csv", header.time.year, header.time.month, header.time.day,
                 header.time.hour);
    return name;
}

bool readHourlySessionName(const std::string& path, std::string& sessionName)
{
    FileHandle file = kInvalidHandle;
    const Status opened = openFile(path.c_str(), FileAccess::Read, file);
    // Only ENOENT counts as no file; any other open failure still means something of that name is
    // there.
    if (!opened.isOk() && opened.errorNumber() == ENOENT)
        return false;
    // The default answer is the file's own name after the last '/'. With no '/' at all, npos + 1
    // wraps to 0 and the whole path is kept.
    sessionName = path.substr(path.find_last_of('/') + 1);
    if (!opened.isOk())
        return true;
    // The first line is short: the session name of a level file holds at most 99 characters.
    char text[256];
    size_t got = 0;
    const Status read = readFile(file, text, sizeof text, got);
    static_cast<void>(closeFile(file));
    // A failed read gives an empty head, so the file's own name stands.
    const std::string head(text, read.isOk() ? got : 0);
    const std::string key = "Session Name,,";
    const size_t end = head.find("\r\n");
    // The key must open the file and a CRLF must fall within the first 256 bytes; otherwise the
    // file's own name stands.
    if (head.compare(0, key.size(), key) == 0 && end != std::string::npos)
        sessionName = head.substr(key.size(), end - key.size());
    return true;
}

std::string formatHourlySummary(const structHourlyFileHeader& header, const std::vector<structHourlyRow>& rows)
{
    std::string text;
    text.reserve(256 + 48 * rows.size());
    appendFormat(text,
                 "Session Name,,%s\r\nLogger Serial Number,,%s\r\nDate,,%02u/%02u/%04u\r\nHour,,%02u\r\n"
                 "Temperature,,%5.1f\r\nTime,SPL-A,SPL-C,LEQ-A,LEQ-C,Signal Condition,Battery\r\n",
                 header.sessionName.c_str(), header.serialNumber.c_str(), header.time.day, header.time.month,
                 header.time.year, header.time.hour, static_cast<double>(header.temperature));
    for (const structHourlyRow& row : rows)
        appendFormat(text, "%u:%u.%u,%.1f,%.1f,%.1f,%.1f,%u,%.1f\r\n", row.time.minute, row.time.second, row.time.tenth,
                     static_cast<double>(row.splA), static_cast<double>(row.splC), static_cast<double>(row.leqA),
                     static_cast<double>(row.leqC), row.signalCondition, static_cast<double>(row.battery));
    return text;
}

Status saveHourlySummary(const std::string& path, const structHourlyFileHeader& header,
                         const std::vector<structHourlyRow>& rows)
{
    // A lost hour is said by the file; the caller counts it and goes on with the next hour.
    ResultFile file;
    Status saved = file.open(path);
    if (saved.isOk())
        saved = file.writeRow(formatHourlySummary(header, rows));
    saved.update(file.close());
    return saved;
}
