#include "results/hourly_file.h"

#include "results/result_file.h"
#include "results/text_format.h"

std::string hourlyFileName(const std::string& outputDirectory, const structHourlyFileHeader& header)
{
    std::string name = outputDirectory;
    appendFormat(name, "%u%02u%02u_%02u.csv", header.time.year, header.time.month, header.time.day,
                 header.time.hour);
    return name;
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

bool saveHourlySummary(const std::string& outputDirectory, const structHourlyFileHeader& header,
                       const std::vector<structHourlyRow>& rows)
{
    // A lost hour is said by the file; the caller goes on with the next hour.
    ResultFile file;
    return file.open(hourlyFileName(outputDirectory, header)).isOk() &&
           file.writeRow(formatHourlySummary(header, rows)).isOk() && file.close().isOk();
}
