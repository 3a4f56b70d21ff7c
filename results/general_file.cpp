#include "results/general_file.h"

#include <cerrno>

#include "platform/console.h"
#include "results/text_format.h"
#include "sonalib/fweight.h"
#include "sonalib/tweight.h"

namespace {
FileHandle generalFile = kInvalidHandle;   // run thread only
std::string generalName;                   // its name, for the message of a failed write
bool writeFailed = false;                  // said once per file

// Writes text whole; a short or failed write (a full disk) is reported once per file.
bool writeGeneral(const std::string& text)
{
    const int64_t written = writeFile(generalFile, text.data(), text.size());
    if (written == static_cast<int64_t>(text.size()))
        return true;
    if (!writeFailed)
        consolePrint("Unable to write %s : %u\r\n", generalName.c_str(),
                     static_cast<unsigned>(written < 0 ? -written : ENOSPC));
    writeFailed = true;
    return false;
}
} // namespace

int openGeneralFile(const structOutputNaming& naming, uint32_t frequencyWeighting, uint32_t statisticsInterval,
                    uint32_t generalTimeWeighting)
{
    closeGeneralFile();
    std::string name = resultNamePrefix(naming);
    if (naming.binMode)
        appendFormat(name, "GEN_%s_%u_%s.csv", Sonalib::FWeight::shortName(frequencyWeighting),
                     printedInterval(statisticsInterval), Sonalib::TWeight::shortName(generalTimeWeighting));
    else
        name += ".csv";
    generalFile = openResultFile(name);
    generalName = name;
    writeFailed = false;
    return generalFile != kInvalidHandle ? 1 : 0;
}

int writeGeneralHeader(const structHeaderInfo& header, uint32_t generalTimeWeighting)
{
    if (generalFile == kInvalidHandle)
        return 0;
    structHeaderLines lines;
    lines.titleLine = kLoggerTitle;
    lines.frequencyWeighting = Sonalib::FWeight::longName(header.frequencyWeighting);
    lines.timeAveraging = Sonalib::TWeight::longName(generalTimeWeighting);
    lines.shortTermLeqLength = "Not Applicable";
    const std::string text = formatHeaderBlock(header, lines) + formatStatisticsColumns(header.percentiles, false);
    return writeGeneral(text) ? 1 : 0;
}

int writeGeneralRow(const structIntervalResult& result)
{
    if (generalFile == kInvalidHandle)
        return 1;
    return writeGeneral(formatStatisticsRow(result, RowTime::HourMinute, false, true)) ? 1 : 0;
}

void closeGeneralFile()
{
    closeFile(generalFile);
}
