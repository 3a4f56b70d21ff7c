#include "results/general_file.h"

#include "results/text_format.h"
#include "sonalib/fweight.h"
#include "sonalib/tweight.h"

bool GeneralFile::open(const structOutputNaming& naming, uint32_t frequencyWeighting, uint32_t statisticsInterval,
                       uint32_t generalTimeWeighting)
{
    std::string name = resultNamePrefix(naming);
    if (naming.binMode)
        appendFormat(name, "GEN_%s_%u_%s.csv", Sonalib::FWeight::shortName(frequencyWeighting),
                     printedInterval(statisticsInterval), Sonalib::TWeight::shortName(generalTimeWeighting));
    else
        name += ".csv";
    return file_.open(name).isOk();
}

bool GeneralFile::writeHeader(const structHeaderInfo& header, uint32_t generalTimeWeighting)
{
    structHeaderLines lines;
    lines.titleLine = kLoggerTitle;
    lines.frequencyWeighting = Sonalib::FWeight::longName(header.frequencyWeighting);
    lines.timeAveraging = Sonalib::TWeight::longName(generalTimeWeighting);
    lines.shortTermLeqLength = "Not Applicable";
    return file_.writeHeader(formatHeaderBlock(header, lines) + formatStatisticsColumns(header.percentiles, false),
                             kHeaderBlockLines + 1).isOk();
}

bool GeneralFile::writeRow(const structIntervalResult& result)
{
    if (!file_.isOpen())
        return true;
    return file_.writeRow(formatStatisticsRow(result, RowTime::HourMinute, false, true)).isOk();
}
