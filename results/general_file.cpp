/*
 * Creates, heads and fills the single general statistics file through one ResultFile. open names
 * it, writeHeader writes the shared header block with the logger title and columns without Lpeak,
 * and writeRow appends rows with an hour:minute time.
 */
#include "results/general_file.h"

#include "results/text_format.h"

Status GeneralFile::open(const structOutputNaming& naming, FrequencyWeighting frequencyWeighting,
                       uint32_t statisticsInterval, TimeWeighting generalTimeWeighting)
{
    createSessionFolder(naming);
    std::string name = resultNamePrefix(naming);
    // In bin mode the name inside the session folder carries the weightings and the printed
    // interval (0 prints as 60). Otherwise the prefix takes only the extension.
    if (naming.binMode)
        appendFormat(name, "GEN_%s_%u_%s%s", shortName(frequencyWeighting),
                     printedInterval(statisticsInterval), shortName(generalTimeWeighting), kCsvExtension);
    else
        name += kCsvExtension;
    return file_.open(name);
}

bool GeneralFile::writeHeader(const structHeaderInfo& header, TimeWeighting generalTimeWeighting)
{
    structHeaderLines lines;
    lines.titleLine = kLoggerTitle;
    lines.frequencyWeighting = longName(header.frequencyWeighting);
    lines.timeAveraging = longName(generalTimeWeighting);
    return file_.writeHeader(formatHeaderBlock(header, lines) + formatStatisticsColumns(header.percentiles, false),
                             kHeaderBlockLines + 1).isOk();
}

bool GeneralFile::writeRow(const structIntervalResult& result)
{
    if (!file_.isOpen())
        return true;
    // Unlike the band and filtered files, this file asks for the error marker, so an interval with
    // error 1 gets one extra quoted field.
    return file_.writeRow(formatStatisticsRow(result, RowTime::HourMinute, false, true)).isOk();
}
