#include "results/band_files.h"

#include <vector>

#include "results/text_format.h"
#include "sonalib/fweight.h"
#include "sonalib/octave_filter.h"
#include "sonalib/tweight.h"

namespace {

uint32_t bandFileCount = 12;
std::vector<FileHandle> bandFiles;   // entry i is band i's file; written under the results mutex

bool thirdOctaves()
{
    return bandFileCount == 36;
}

const char* bandName(uint32_t band)
{
    return thirdOctaves() ? Sonalib::OctaveFilter::getThirdName(band) : Sonalib::OctaveFilter::getFullName(band);
}

} // namespace

void configureBandFiles(uint32_t bandCount)
{
    closeBandFiles();
    bandFileCount = bandCount == 36 ? 36 : 12;
    bandFiles.assign(bandFileCount, kInvalidHandle);
}

bool openBandFiles(const structOutputNaming& naming, uint32_t frequencyWeighting, uint32_t statisticsInterval,
                   uint32_t timeWeighting)
{
    if (bandFiles.size() != bandFileCount)
        bandFiles.assign(bandFileCount, kInvalidHandle);
    const std::string prefix = resultNamePrefix(naming);
    for (uint32_t i = 0; i < bandFileCount; ++i) {
        std::string name = prefix;
        if (naming.binMode)
            appendFormat(name, "%s%s_%s_%u_%s.csv", thirdOctaves() ? "3OCT" : "1OCT", bandName(i),
                         Sonalib::FWeight::shortName(frequencyWeighting), printedInterval(statisticsInterval),
                         Sonalib::TWeight::shortName(timeWeighting));
        else
            appendFormat(name, "_%s.csv", bandName(i));
        closeFile(bandFiles[i]);
        bandFiles[i] = openResultFile(name);
        if (bandFiles[i] == kInvalidHandle)
            return false;
    }
    return true;
}

int writeBandHeaders(const structHeaderInfo& header)
{
    structHeaderLines lines;
    lines.frequencyWeighting = Sonalib::FWeight::longName(header.bandFrequencyWeighting);
    lines.timeAveraging = Sonalib::TWeight::longName(header.bandTimeWeighting);
    lines.shortTermLeqLength = "Not Applicable";
    const std::string columns = formatStatisticsColumns(header.percentiles, false);
    for (uint32_t i = 0; i < bandFiles.size(); ++i) {
        lines.titleLine = kLoggerTitle;
        appendFormat(lines.titleLine, " - %s Octave Band Results", bandName(i));
        if (!writeWhole(bandFiles[i], formatHeaderBlock(header, lines) + columns))
            return 0;
    }
    return bandFiles.empty() ? 0 : 1;
}

int writeBandRow(const structIntervalResult& result, uint32_t band)
{
    if (band >= bandFiles.size())
        return 0;
    if (bandFiles[band] == kInvalidHandle)
        return 1;
    return writeWhole(bandFiles[band], formatStatisticsRow(result, RowTime::HourMinuteSecond, false, false)) ? 1 : 0;
}

void closeBandFiles()
{
    for (FileHandle& file : bandFiles)
        closeFile(file);
}
